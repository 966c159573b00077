#pragma once

#include "platform/rtl/TDateTime.h"
#include "sales/foundation/KVUItensVendidos.h"

#include <memory>
#include <string>
#include <vector>

class TDataSet;
class TDbDataSet;
class TDocumentoPedix;

// The DAV's pricing, a part of its document: the price tables the DAV and the screen use, the state of a table
// change, and the routines that price the items from the price and promotion queries (PrecosPedix.cpp). The
// item's own pricing, costs, agreements and the items' field rules are the document's; the table box is shown
// through the document's screen.
class TPrecosPedix {
public:
    explicit TPrecosPedix(TDocumentoPedix& pDocumento) : documento(pDocumento) {}
    TPrecosPedix(const TPrecosPedix&) = delete;
    TPrecosPedix& operator=(const TPrecosPedix&) = delete;

    // The DAV takes its plan's ideal values when its prices are recalculated.
    bool FRecalcula = false;
    // The table the screen shows and the one whose code the combo shows; the table is checked against the
    // header's before the promotions are kept.
    std::string FilialPrecoTela, CodigoPrecoTela, CodigoTabelaMostrada;
    bool ChecaTabelaPreco = false;
    // Previous table (empty for a new DAV); the last switch changed the table; the current table asks for the
    // DAV's total quantity, for the screen and for the save.
    std::string FilialPrecoAnterior, CodigoPrecoAnterior;
    bool TabelaAlterada = false, ExigeQuantidadeTela = false, ExigeQuantidadeGravacao = false;
    // Reprice at the end of the load; the session table to compare at saving.
    bool ReprecificaPedido = false;
    std::string FilialPrecoComparar, CodigoPrecoComparar;

    // The promotion and sale-price queries of a grade cell (loaded, not opened).
    void CarregaQueryPromocao(const std::string& FILMAT, const std::string& CODMAT, const std::string& CODCOR,
                              const std::string& CODTAM, const std::string& FILPRE, const std::string& CODPRE,
                              const std::string& FILPGT, const std::string& CODPGT, const std::string& FILLOT,
                              const std::string& SEQLOT, TDbDataSet& Query, const std::string& CODFIL,
                              double Quantidade);
    void CarregaQueryPrecoVenda(const std::string& FILMAT, const std::string& CODMAT, const std::string& CODCOR,
                                const std::string& CODTAM, const std::string& FILPRE, const std::string& CODPRE,
                                const std::string& FILPGT, const std::string& CODPGT, const std::string& FILLOT,
                                const std::string& SEQLOT, TDbDataSet& Query, const std::string& CODFIL,
                                double Quantidade);
    // The quantity a promotion has already taken since Desde, other than this item's.
    double QuantidadeVendidaPromocao(const std::string& FILMAT, const std::string& CODMAT, const std::string& CODCOR,
                                     const std::string& CODTAM, TDateTime Desde, const std::string& CODFIL,
                                     const std::string& NUMPED, const std::string& TIPPED, int NUMITE,
                                     const std::string& FILLOT, const std::string& SEQLOT, bool PorLote);
    // The quota test: a quota of 0 or less is unlimited; Vendida is what other rows have taken already.
    static bool PromocaoDisponivel(double Cota, double Quantidade, double Vendida);
    // The price of the current item from its cell, table, plan, lot and tint (the body of AtualizaPreco): the
    // promotion if its quota allows, the agreement, the calculated fields and the two reference plans.
    void PrecoDoItem(const std::string& FILMAT, const std::string& CODMAT, const std::string& CODCOR,
                     const std::string& CODTAM, const std::string& FILPRE, const std::string& CODPRE,
                     const std::string& FILPGT, const std::string& CODPGT, const std::string& CODFIL, double ValorItem,
                     const std::string& Promocao, const std::string& FILLOT, const std::string& SEQLOT, double DESIDE,
                     double INDDES, bool AvisaLote, const std::string& FILTIN, const std::string& SEQTIN,
                     bool MantemValorTinta, double Quantidade);
    // The DAV's quantity per grade cell.
    static std::unique_ptr<TItensVendidosList> ListaItensVendidos(TDataSet& Itens);
    // Every item priced again (the loop of AtualizaTodosPrecos), and every item priced in a new table (the loop
    // of TrocaTabela).
    void PrecosDeCadaItem(const std::string& CampoValor, bool VerificaPrecos, bool DescontoIdeal);
    void PrecosDaTabela(const std::string& FILPRE, const std::string& CODPRE);
    // The minimum-quantity promotions re-applied to every item (the loop of Aplica_PromocaoQuantidadeMinima);
    // true when an item's price changed.
    bool PromocoesQuantidadeMinima();
    // The items' total and promotional total under a plan (Recalcula: the items read again).
    void TotaisProdutoPromocao(const std::string& FILPGT, const std::string& CODPGT, double& TotalItens,
                               double& TotalPromocao, bool Recalcula);
    // The description of a price table; empty when there is none.
    void TabelaPrecos(const std::string& pFilial, const std::string& pCodigo, std::string& pDescricao);

private:
    TDocumentoPedix& documento;
    // A row's price in the table PrecosDaTabela changes to.
    void PrecoDaTabelaNaLinha(const std::string& FILPRE, const std::string& CODPRE, const TItensVendidosList& lista);
    // The promotional total's cache: the items of the last rebuild, and the statement and parameter values
    // qr_SomaPmc last ran.
    struct TItemPromocao {
        std::string FILMAT, CODMAT, CODCOR, CODTAM;
        double QTDITE = 0, VLRDES = 0;
    };
    std::vector<TItemPromocao> itensPromocao_;
    std::string somaPmcSql_;
    std::vector<std::string> somaPmcValores_;
};

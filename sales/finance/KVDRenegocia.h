#pragma once

#include "platform/data/TDbDataSet.h"
#include "platform/rtl/TDateTime.h"
#include "sales/finance/CondicoesRenegociacao.h"
#include "sales/foundation/KVUUpSQL.h"

#include <string>
#include <vector>

class TDbConnection;

// Who and where of a save: the workstation branch, the user, the server date (PAGAME) and the business unit.
struct TGravacaoRenegociacao {
    std::string CodFil, FilUsu, CodUsu, CodCtr;
    TDateTime Pagamento;
    // KV_REN.DATSEQ: the second due date, or the first when there are no instalments after the entry.
    TDateTime DatSeq;
};

// Sums of the instalments to renegotiate: value (VLRPAR), updated (JUROS) and base (VLRBASE).
struct TSomasRenegociacao {
    double Valor = 0, Atualizado = 0, Base = 0;
};

// The data module of the renegotiation, on the main connection "Geral": the customer's open sales and
// instalments, the ones to renegotiate, the plans with their working columns and the new schedule.
class TdmRenegocia {
public:
    explicit TdmRenegocia(TDbConnection* pConexao = nullptr);

    TDbDataSet qrClientes, qrVendas, qrParcelas, qrRenegocia, qrItens, qrPlanos, qrApos, qr_VenApos, qr_ProxVen,
        qrGeral;
    TKORVELUpdateSQL UpdRenegocia, UpdApos, up_VenApos, UpdVendas, UpdPlanos;

    std::vector<TDataSet*> DataSets() {
        return {&qrClientes, &qrVendas, &qrParcelas, &qrRenegocia, &qrItens,
                &qrPlanos,   &qrApos,   &qr_VenApos, &qr_ProxVen,  &qrGeral};
    }
    TDbConnection& Conexao();
    void UsaConexao(TDbConnection* pConexao) { conexao_ = pConexao; }

    // The customer's name and open sales; false (the sales closed) when there are none. Then the open
    // instalments and items; the instalments to renegotiate and the plans closed.
    bool AbreCliente(const std::string& pFilCli, const std::string& pCodCli);
    // The instalments of the ticked sales; false (closed) when none is ticked.
    bool FiltraParcelasSelecionadas();
    // PERCENTUAL of every sale: its share of the ticked sales' VLRLIQ, to 4 decimals.
    void CalculaPercentualVenda();
    // Sums over the instalments to renegotiate (the footer of "&3 - A Renegociar").
    TSomasRenegociacao SomasRenegociacao();
    // Every plan row with its total and default conditions at today's date; false when there is no plan.
    bool PreparaPlanos(const TSomasRenegociacao& pSomas, TDateTime pHoje);
    // The plan of the current row of qrPlanos.
    static TPlanoRenegociacao PlanoDaLinha(TDataSet& pPlanos);
    static TCondicoes CondicoesDaLinha(TDataSet& pPlanos);
    // VLRBASE of every instalment to renegotiate: its share of the plan's base by its updated value.
    void DistribuiValorBase(double pBasePlano, double pSomaAtualizada);
    // The new schedule of the current plan row into qrApos; the sale key stays empty until the save makes it.
    void MontaSituacaoApos(TDateTime pAgora);
    // The renegotiated sale of series pCodSer into qr_VenApos (one inserted row in the cache), its number and key
    // drawn outside any saving transaction; the addresses of the current row of qrVendas.
    void CriaVendaRenegociada(const TGravacaoRenegociacao& pGravacao, const std::string& pCodSer);
    // In the cache: every instalment to renegotiate closed into the new sale, and the new sale's totals.
    void MarcaRenegociadas(const TGravacaoRenegociacao& pGravacao);
    // The highest RENEGO of the sale's instalments as a number, -1 when none.
    int MaiorRenego(const std::string& pCodFil, const std::string& pSequen);
    // The cached rows, the KV_REN row and the ticked sales in one transaction of the connection; rolled back and
    // raised again on any error.
    void AplicaRenegociacao(const TGravacaoRenegociacao& pGravacao);
    void Fecha();

private:
    void AbreParaCliente(TDbDataSet& pQuery, const std::string& pFilCli, const std::string& pCodCli);
    TDbConnection* conexao_;
    std::string filCli_, codCli_;
};

TdmRenegocia& dmRenegocia();
void RegistraModuloRenegocia();

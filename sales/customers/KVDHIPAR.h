#pragma once

#include "platform/data/TDbDataSet.h"
#include "platform/rtl/TDateTime.h"
#include "sales/foundation/KVUUpSQL.h"

#include <string>
#include <utility>
#include <vector>

class TDbConnection;

// One event kind of the history: its text, its code and the name of its view ("TV_" + name, also the alias).
struct TTipoEvento {
    const char* Texto;
    const char* Valor;
    const char* Visao;
    std::vector<int> Grupos; // the filter groups it builds, numbered 1 to 10
};
const std::vector<TTipoEvento>& TiposEvento();
// The kind of a code ("02"); null when none has it.
const TTipoEvento* TipoEventoPorValor(const std::string& pValor);

// A state of a filter group: its caption and the letters it adds; "Sem Pagto." also asks for open instalments.
struct TEstadoFiltro {
    const char* Texto;
    const char* Letras;
    bool SemPagamento = false;
};
// A filter group of the state tree: root caption, tag prefix, states in sequence, event kinds it selects (empty:
// the three letters after "EVE_" of the view).
struct TGrupoFiltro {
    const char* Texto;
    const char* Prefixo;
    std::vector<TEstadoFiltro> Estados;
    const char* Tipos;
};
// Groups 1 to 10 at index 0 to 9.
const std::vector<TGrupoFiltro>& GruposFiltro();

// What the tree says of one tagged group: the checked states, by index in the group's sequence.
struct TFiltroGrupo {
    int Grupo = 0; // 1 to 10
    std::vector<int> Marcados;
};

// The file of an attachment in the public file store: the stored name is relative with "\" separators, a leading
// "\" naming the store's root; empty when the store or the name is empty, or the name is absolute ("/", a drive)
// or has a ".." part.
std::string CaminhoAnexo(const std::string& pPasta, const std::string& pAnexo);

// The screen's values a search of events is made of.
struct TFiltroHistorico {
    std::string Visao;          // "EVE_VEN"
    std::string FilCli, CodCli; // the code as typed; padded here
    std::string FilialEvento;   // empty: every branch
    bool Periodo = false;
    TDateTime DataInicial, DataFinal;
    std::vector<TFiltroGrupo> Grupos;
    bool Produto = false; // the product condition applies
    std::string FilMat, CodMat, CodCor, CodTam;
    int Ordem = 0; // 0 to 4
};

// The state list of a group: the letters of its checked states, quoted, in sequence ("'A','Q','A'").
std::string ListaEstados(const TFiltroGrupo& pFiltro);

// The data module of the customer history: the partner, the events and their details, the summary, the chart,
// the debts and the prints' data sets, on the database "Geral".
class TdmHistParc {
public:
    explicit TdmHistParc(TDbConnection* pConexao = nullptr);

    TDbDataSet Parceiro, qrDevedor, DimEventos, Itens, Parcelas, Produto, DimGrafico, RFP, qr_IndCli, qr_Divida,
        DimHistorico, DimHistoricoItem, Detalhes;

    // NOMCLI, ULTNOM, NUMDOC, FILCLI and CODCLI of the partner, the code left-padded with blanks to 6.
    void AbreParceiro(const std::string& pFilial, const std::string& pCodigo);
    // Debt records still in force (REGEXC empty) of the partner.
    int ContaDevedor(const std::string& pFilial, const std::string& pCodigo);
    // The product of a grade reference (TV_IPR).
    void AbreProduto(const std::string& pReferencia);
    // Text and parameters of the events query; nothing is sent.
    void MontaEventos(const TFiltroHistorico& pFiltro);
    // Text of the debts of every partner of the document's root (a CNPJ's first 8 characters, a CPF's 11), or of
    // the partner alone without a document; nothing is sent.
    void MontaDivida(const std::string& pDocumento, const std::string& pFilial, const std::string& pCodigo);
    // The summary and the indicators of the partner, opened again.
    void AbreResumo(const std::string& pFilial, const std::string& pCodigo);
    // The debts opened again; their total.
    double AbreDivida();

    // The mail of an event and its attachments, and the rows of a re-send, applied in one transaction.
    TDbDataSet qr_Mai, qr_Anx, qr_IncMai, qr_IncAnx, qr_SeqMail;
    TKORVELUpdateSQL upd_incMai, upd_incAnx;
    void AbreMail(const std::string& pCodFil, const std::string& pSequen);
    // The next mail number of the sequence, blank-padded to 10.
    std::string ProximoMail();

    // A dictionary query of the event's details (layout code, condition with named parameters) opened for the
    // parameter values given; an open query whose text and values are unchanged is left as it is. True when it was
    // (re)opened.
    bool AbreDetalhe(TDbDataSet& pQuery, const std::string& pTipo, const std::string& pCondicao,
                     const std::vector<std::pair<std::string, std::string>>& pParametros);

    TDbConnection& Conexao() { return *FConexao; }

    std::vector<TDataSet*> DataSets();

    // The prints' data (KVDHIPAR_Impressao.cpp).
    TDbDataSet qrContatos;
    // What a print of the history reads besides the screen's filter: the Venda and Compra state lists ("'A','Q'";
    // empty filters nothing).
    struct TEstadosImpressao {
        std::string Venda, Compra;
    };
    // DimHistorico of kind 0 (purchases with their payables), 1 (sales with their instalments) or 2 (the
    // registration record), opened.
    void AbreImpressao(int pTipo, const TFiltroHistorico& pFiltro, const TEstadosImpressao& pEstados);
    // The sold items of the sales kind 1 reads, opened into DimHistoricoItem.
    void AbreItensVendidos(const TFiltroHistorico& pFiltro, const TEstadosImpressao& pEstados);
    void AbreContatos(const std::string& pFilial, const std::string& pCodigo);
    // The monthly sales and purchases of the chart, opened.
    void AbreGrafico(const TFiltroHistorico& pFiltro);
    // The registration sheet: one row per address of the partner and of its guarantor (pTodosEnderecos), or the
    // partner with its main address and its guarantor's; the code is padded here.
    static void MontaFichaCadastral(TDbDataSet& pQuery, const std::string& pFilial, const std::string& pCodigo,
                                    bool pTodosEnderecos = true);

private:
    TDbConnection* FConexao;
};

// The application's instance (registered on first use when the start-up has not).
TdmHistParc& dmHistParc();
void RegistraModuloHistParc();

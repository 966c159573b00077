#pragma once

#include "platform/data/TDbDataSet.h"
#include "platform/rtl/TDateTime.h"

#include <string>
#include <vector>

class TDbConnection;

// The DAV movement screen's filters as they stand when a search starts; a filter counts only while checked.
struct TFiltrosMovimentacao {
    std::string FilCli, CodCli; // both given: the customer filter (no check box)
    bool Situacao = false;
    std::string CodSituacao; // A, C, E
    bool Vendedor = false;
    std::string CodVendedor; // FILUSU followed by CODUSU
    bool Periodo = false;
    TDateTime De, Ate;
    bool Orcamento = false;
    std::string FilOrc, NumPed;
    bool SituacaoRomaneio = false;
    std::string CodSituacaoRomaneio;
    bool SituacaoSeparacao = false;
    std::string CodSituacaoSeparacao;
    bool Regiao = false;
    std::string CodRegiao;
    bool Titulo = false;
    std::string CodTitulo; // O, S
};

// The checks of a search in their sequence: the message and the control to focus; empty when it may go on.
struct TValidacaoMovimentacao {
    std::string Aviso;
    std::string Foco;
    bool Nenhuma = false; // no filter in force: "Selecione pelo menos uma condição!" (a warning)
};
TValidacaoMovimentacao ValidaFiltros(const TFiltrosMovimentacao& pFiltros);

// The DAV number as the screen keeps it: a short text left-padded with "0" to 8, a longer one (typed with the two
// leading zeros of the DAV screen) its characters 3 to 10.
std::string NumeroDav(const std::string& pTexto);

// The data module of the DAV movement screen: the DAV list and the details of its current DAV.
class TdmHistoricoOrcamento {
public:
    explicit TdmHistoricoOrcamento(TDbConnection* pConexao = nullptr);

    TDbDataSet qrOrcamento;
    TDbDataSet qrItensOrcamento, qrNotas, qrRomaneios, qrItemRomaneio, qr_Ivo;
    // The DAV print of the current DAV: header, fiscal documents, marked goods items, payment suggestions (none),
    // services and additional services; the customer's indicators, relatives and other contacts; the DAV's tasks
    // and sellers.
    TDbDataSet qrPedido{qrOrcamento.Connection()}, qrDocFis{qrOrcamento.Connection()},
        qrdyn_Item{qrOrcamento.Connection()}, qr_Sug{qrOrcamento.Connection()}, qr_Servicos{qrOrcamento.Connection()},
        qr_SrvAdicionais{qrOrcamento.Connection()};
    TDbDataSet qr_IndCli{qrOrcamento.Connection()}, qr_Parentes{qrOrcamento.Connection()},
        qr_Contatos{qrOrcamento.Connection()}, qr_Tarefas{qrOrcamento.Connection()},
        qr_MultVendedor{qrOrcamento.Connection()};
    // Opens the print's datasets of a DAV for the item numbers given.
    void AbreImpressao(const std::string& pFilial, const std::string& pTipo, const std::string& pNumero,
                       const std::vector<int>& pItens);

    // VINCULA_ROMANEIO in a transaction of its own; the error text, empty on success (rolled back on an error).
    std::string VinculaRomaneio();
    // The DAV query of the filters in force, text and parameters; nothing is sent.
    void MontaPesquisa(const TFiltrosMovimentacao& pFiltros);
    // The five detail queries of the current DAV, closed and reopened.
    void AbreDetalhes();
    // The sum of VLRTOT, each DAV (branch, kind, number) once however many rows it has.
    double TotalDavs();
    void FechaTudo();
    // NOMCLI and ULTNOM of a partner; false when the key finds none.
    bool LeCliente(const std::string& pFilCli, const std::string& pCodCli, std::string& pNome, std::string& pSobrenome);

    std::vector<TDataSet*> DataSets() {
        return {&qrOrcamento, &qrItensOrcamento, &qrNotas, &qrRomaneios, &qrItemRomaneio, &qr_Ivo};
    }

private:
    TDbConnection& conexao_;
};

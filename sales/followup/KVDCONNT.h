#pragma once

#include "platform/data/TDbDataSet.h"
#include "sales/foundation/KVUUpSQL.h"

#include <string>
#include <vector>

class TDbConnection;

// How the item list shows kits: the components, the headers, or what the invoice printed.
enum TModoKit { mkItens = 0, mkHeaders = 1, mkImpresso = 2 };

// The data module of the document maintenance: the document row, its items, instalments, payments, addresses,
// sellers and the history tabs' queries.
class TDmConsultaNota {
public:
    explicit TDmConsultaNota(TDbConnection* pConexao = nullptr);

    TDbDataSet Venda;
    TDbDataSet qrDin_Itens, qrDin_Parcelas, qrCheques, qrLanca;
    TDbDataSet qrEndEnt, qrEndFat, qrEndCob;
    TDbDataSet qrVendedores, qr_Parceiro, qu_Serie, qrBusca;
    TDbDataSet qrNotaTP, qr_Log, qr_Aut, qr_Ope, qrVendasFaturadas, qrCartaConsulta;

    // The writes of the save: the document (every written column compared with the value read, so that a row
    // changed by another user meanwhile updates nothing), the current-account entries, the extra sellers, the items.
    TKORVELUpdateSQL upVenda, upLanca, upVendedores, up_ive;
    // The second copy's print: branch, customer, instalments (all and the second and third columns), ICMS base,
    // carrier, invoice items and additional services of the loaded document.
    TDbDataSet qr_fil{Venda.Connection()}, qrCliente{Venda.Connection()}, qrRec1{Venda.Connection()},
        qrRec2{Venda.Connection()}, qrRec3{Venda.Connection()}, qrBaseICMS{Venda.Connection()},
        qrTra{Venda.Connection()}, qrItensPedido{Venda.Connection()}, qr_Consulta_SAV{Venda.Connection()};

    TDbConnection& Conexao() const { return conexao_; }

    // The document of a key into Venda (closed first, pending changes dropped); false without a row.
    bool AbreVenda(const std::string& pFilial, const std::string& pSerie, const std::string& pEcf,
                   const std::string& pNumero, int pCro);
    // The item query of the loaded document for the kit mode, rebuilt and opened.
    void AbreItens(TModoKit pModo);
    // The related-billing line of the loaded document; empty when it has none.
    std::string TextoNotaRelacionada();
    // The instalments by the receivables layout, the text replaced only when it differs.
    void AbreParcelas();
    void AbreCheques();
    void AbreLancamentos();
    void AbreVendedores();
    void AbreOperacoes();
    // The customer's addresses into one of the three address queries.
    void AbreEnderecos(TDbDataSet& pQuery, const std::string& pFilCli, const std::string& pCodCli);
    void AbreNotaTP();
    void AbreVendasFaturadas();
    void AbreLog();
    void AbreAutorizacoes();
    void AbreIndicador(const std::string& pFilPar, const std::string& pCodPar);
    void AbreCartas();
    // The sale's commissions already paid or authorised.
    int ComissoesPagas();
    // Cancels the sale's commissions not yet cancelled (inside the caller's transaction).
    void ReabreComissoes();
    // KV_CFG.MULT_VENDEDORES is 'T'.
    bool MultiplosVendedores();
    std::vector<std::string> Series();

    // The branch's issuer data and the document's additional services, for the print.
    void AbreFilial(const std::string& pFilial);
    void AbreServicosAdicionais();
    // Opens the print's datasets of the loaded document (items by name in the alphabetical mode) and returns
    // the net value in words, in upper case.
    std::string ConfigRelatorio(bool pAlfabetica);
    // Everything but the series list closed.
    void FechaTudo();
    std::vector<TDataSet*> DataSets();

private:
    std::string Campo(const char* pNome);
    TDbConnection& conexao_;
};

// The application's instance (registered on first use when the start-up has not).
TDmConsultaNota& DmConsultaNota();
void RegistraModuloConsultaNota();

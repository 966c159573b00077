#pragma once

#include "platform/data/TDbDataSet.h"
#include "sales/foundation/KVUUpSQL.h"

#include <string>
#include <vector>

class TDbConnection;

// The data module of the bonus redemption, on the connection of dmGeral (or the one given): the customer, the bonus
// settings, the balance and consumable bonus rows, the product look-up, the memory rows typed on the screen and the
// current-account and financial postings of a redemption.
class TdmResgateBonus {
public:
    explicit TdmResgateBonus(TDbConnection* pConexao = nullptr);

    TDbDataSet qrParceiro, qrSaldoBonus, qrCFG, qrFilial, qrEndereco, qrReferencia, qrBonus, qrCCC, qrFIN, qrContas,
        qrGeral;
    // The bonus DAV: header, items (the DAV item query), the product detail of an item and the ICMS apportioning.
    TDbDataSet qrDAV, qrItemDAV, qrDetalhe, qrUpiseicm;
    // Memory rows: the products to redeem and the entry of a current-account redemption.
    TDataSet qrResgateProduto, qrResgateCC;
    TKORVELUpdateSQL updBonus, updCCC, updFIN, updDAV, updItemDAV;

    std::vector<TDataSet*> DataSets() {
        return {&qrParceiro, &qrSaldoBonus, &qrCFG,     &qrFilial,  &qrEndereco,       &qrReferencia,
                &qrBonus,    &qrCCC,        &qrFIN,     &qrContas,  &qrResgateProduto, &qrResgateCC,
                &qrGeral,    &qrDAV,        &qrItemDAV, &qrDetalhe, &qrUpiseicm};
    }
    TDbConnection& Conexao();
    void UsaConexao(TDbConnection* pConexao) { conexao_ = pConexao; }

    void AbreConfiguracao(const std::string& pCodFil);
    void AbreParceiro(const std::string& pFilCli, const std::string& pCodCli);
    // The balance of the customer: one row with SALDO.
    void AbreSaldo(const std::string& pFilCli, const std::string& pCodCli);
    // The consumable bonus rows, oldest first; with pAjuste none (only the new row is written).
    void AbreBonus(const std::string& pFilCli, const std::string& pCodCli, bool pAjuste);
    // The bonus grid items of a reference; false when there are none.
    bool AbreReferencia(const std::string& pRefPro, const std::string& pCodFil);
    // The managerial and cash accounts of a bonus redemption for the branch's terminal '000'.
    void AbreContas(const std::string& pCodFil);
    void AbreCabecalhoDAV(const std::string& pCodFil, const std::string& pTipPed, const std::string& pNumPed);
    // The next value of a database sequence, through pConexao (the main menu's general connection) when given.
    std::string ProximoValorSequencia(const std::string& pSequencia, TDbConnection* pConexao);

private:
    void PreparaDAV();
    TDbConnection* conexao_;
};

TdmResgateBonus& dmResgateBonus();
void RegistraModuloResgateBonus();

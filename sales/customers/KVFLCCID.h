#pragma once

#include "sales/customers/PesquisaDescricao.h"

#include <string>

// The disease register's data module (TV_CID).
class Tdmlccid : public TdmPesquisaDescricao {
public:
    explicit Tdmlccid(TDbConnection* pConexao = nullptr);
};

// "Pesquisa Doenças": the disease look-up of the customer screen.
class Tfrmlccid : public TfrmPesquisaDescricao {
public:
    explicit Tfrmlccid(QWidget* pParent = nullptr);

    // True, with the chosen code and description set, when the code exists; otherwise the choice stays.
    bool LocalizaCodigo(const std::string& pCodigo);

    // The choice, kept until the next one.
    std::string Codigo, Descricao;

protected:
    void Escolhe(TDataSet& pLinha) override;
};

Tdmlccid& dmlccid();
Tfrmlccid& frmlccid();
void RegistraLccid();

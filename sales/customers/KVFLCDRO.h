#pragma once

#include "sales/customers/PesquisaDescricao.h"

#include <string>

// The medicine register's data module (TV_DRO).
class Tdmlcdro : public TdmPesquisaDescricao {
public:
    explicit Tdmlcdro(TDbConnection* pConexao = nullptr);
};

// "Pesquisa Remédios": the medicine look-up of the customer screen.
class Tfrmlcdro : public TfrmPesquisaDescricao {
public:
    explicit Tfrmlcdro(QWidget* pParent = nullptr);

    // True, with the chosen code and description set, when the code exists; otherwise the choice stays.
    bool LocalizaCodigo(int pCodigo);

    // The choice, kept until the next one.
    int Codigo = 0;
    std::string Descricao;

protected:
    void Escolhe(TDataSet& pLinha) override;
};

Tdmlcdro& dmlcdro();
Tfrmlcdro& frmlcdro();
void RegistraLcdro();

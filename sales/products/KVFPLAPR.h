#pragma once

#include <QWidget>

#include <string>

class QLabel;
class QLineEdit;
class TDbGrid;
class TdmPlanoseProduto;

// "Valores do Produto por Plano de Pagamentos": one product's price under every payment plan of the company.
class TfrmPlanoseProdutos : public QWidget {
public:
    explicit TfrmPlanoseProdutos(QWidget* pParent = nullptr);
    ~TfrmPlanoseProdutos() override;

    // Opens the product of the grade reference and its plans in the price table; true when the product exists
    // (the caller then shows the form). The categories are the customer's (empty: none); with pTinta the
    // formula (pFilTin, pSeqTin) gives the texts and the price.
    bool apresentaProduto(const std::string& REFPRO, const std::string& FILPRE, const std::string& CODPRE,
                          bool pAtualiza, const std::string& CATEG1, const std::string& CATEG2,
                          const std::string& CATEG3, bool pTinta, const std::string& FILTIN, const std::string& SEQTIN);
    // Fills the plan values of the open plans (the reference is not used); the titles of the DAV's two
    // reference-plan columns come from the DAV screen's values.
    void CalculeTotal(const std::string& pReferencia, bool pAtualiza, bool pTinta, const std::string& FILTIN,
                      const std::string& SEQTIN, const std::string& FILPRE, const std::string& CODPRE);

    TdmPlanoseProduto& dm;
    QLineEdit *DBREFPRO, *DBDescricao, *DBEspecificacao, *DBITEMDIV, *DBITEMSUB, *DBVlrItem;
    QLabel *lblnomdiv, *lblnomsub;
    TDbGrid* GridPlanos;

protected:
    void showEvent(QShowEvent* pEvento) override;
    void keyPressEvent(QKeyEvent* pEvento) override;

private:
    void MostraProduto();
    double precoTinta_ = 0;
};

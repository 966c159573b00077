#pragma once

#include <QWidget>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;
class TMappedComboBox;

// One row read for the CNAE tree.
struct TCodigoNAE {
    std::string NOME; // CODNAE + " - " + NOMNAE
    std::string CODNAE;
    uint8_t NIVNAE = 0;
};

// Takes the chosen CNAE text ("CODNAE - NOMNAE"); false refuses it and keeps the window open.
using TReceptorCNAE = std::function<bool(const std::string&)>;

// "Pesquisa CNAE - Classificação Nacional de Atividades Econômicas": the codes of one section as a tree, shown
// beside the partner registration (not modal).
class TfrmCNAE : public QWidget {
public:
    explicit TfrmCNAE(QWidget* pParent = nullptr);
    ~TfrmCNAE() override;

    // Shows the window; the choice goes to the receiver (the partner screen's SelecionaCNAE).
    void Exibe(TReceptorCNAE pReceptor);

    void FormShow();
    void db_nivel1CloseUp();
    void TreeViewChange();
    void TreeViewDblClick();
    void btOkClick();
    void bt_cancelaClick();
    void BtContrairTudoClick();
    void BtExpandirTudoClick();
    // The codes starting with the first 2 characters of the section's text.
    void CarregaArvoreCNAE(const std::string& pSecao);
    // The rows in code order, so that every parent comes before its children: level 1 a root, level L a child
    // of the last node of level L - 1.
    void MontaArvore(std::vector<TCodigoNAE> pCodigos);
    QTreeWidgetItem* AdicionaNoCNAE(const TCodigoNAE& pCodigo, QTreeWidgetItem* (&pNiveis)[7]);

    const std::string& TextoSelecionado() const { return selecionado_; }

    TMappedComboBox* db_nivel1;
    QTreeWidget* TreeView;
    QPushButton *BtContrairTudo, *BtExpandirTudo, *bt_cancela, *btOk;

protected:
    void showEvent(QShowEvent* pEvento) override;

private:
    TReceptorCNAE receptor_;
    std::string selecionado_;
};

TfrmCNAE& frmCNAE();

#pragma once

#include "platform/data/TDataSet.h"
#include "sales/ui/DialogoPesquisa.h"

#include <string>

class QLineEdit;
class QPushButton;
class TDbGrid;
class TMappedComboBox;
class Tdmlccla;

// The look-up of a product classification (KV_CLA) by description and external code.
class Tfrmlccla : public TDialogoPesquisa {
public:
    explicit Tfrmlccla(QWidget* pParent = nullptr);
    ~Tfrmlccla() override;

    // True when the branch and sequence (untrimmed) exist: the arguments then hold the row's key and the dialog
    // is not shown. Otherwise the dialog is shown and the arguments take the chosen key (empty when none).
    bool PesquisaClassificacao(std::string& pFilial, std::string& pSequencia);

    // "&Pesquisar" and F4.
    void Pesquisa();
    // "O&K", F12 and a double click: true when a key is chosen (the dialog then closes with OK). Closing the
    // dialog in any way runs it once more.
    bool Confirma();
    // Esc: closes the result when it is open, otherwise the dialog.
    void Escape();
    void AtualizaChave();

    std::string Filial, Sequencia; // the chosen key

    QLineEdit *ed_descla, *ed_codext;
    QPushButton *bt_pesq, *bt_ok;
    TDbGrid* gd_cla;
    TMappedComboBox* cb_codfil; // hidden: the branch names shown in the grid

    void done(int pResultado) override;

protected:
    void showEvent(QShowEvent* pEvento) override;

private:
    bool PassoOk();

    Tdmlccla& dm_;
    TDataLink link_;
};

Tfrmlccla& frmlccla();
void RegistraJanelaLccla();

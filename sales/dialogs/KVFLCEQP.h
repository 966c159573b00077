#pragma once

#include "sales/dialogs/KVDLCEQP.h"

#include <QDialog>

#include <string>

class QCheckBox;
class QLineEdit;
class QPushButton;
class QTextEdit;
class TComboDlg;
class TDbGrid;
class TMappedComboBox;
class TTreeComboBox;
class TTreeComboNode;

// "Busca Equipamento": a piece of equipment of a customer, filtered by a type of the type tree or by a type and
// every type below it.
class TfrmBusEqui : public QDialog {
public:
    explicit TfrmBusEqui(QWidget* pParent = nullptr);
    ~TfrmBusEqui() override;

    // The equipment of the key; when there is none the search is shown and the key becomes the one chosen
    // there. True when the last query holds equipment.
    bool LeEquipamento(std::string& CODFIL, std::string& SEQUEN);

    void FormShow();
    void FormClose();
    void ed_codcliExit();
    void ed_codcliCustomDlg();
    void ck_teqClick();
    // False when a check stopped the search or nothing was found.
    bool bt_pesquisarClick();
    void gd_eqpCellChanged();
    void bt_okClick();
    // The warnings of a blank branch or code, one per line; empty when both are filled.
    std::string ValidaClienteEquipamento() const;
    bool TemEquipamento() const;
    void DefineEquipamento();
    void CarregaTiposEquipamento(TTreeComboNode* pPai);
    void ConfirmaClienteEquipamento(const std::string& pFilial, const std::string& pCodigo);

    // The equipment under the cursor.
    std::string EscolhaFilial, EscolhaSequen;

    TMappedComboBox* cb_filcli;
    TComboDlg* ed_codcli;
    QLineEdit* ed_nomcli;
    TTreeComboBox* cb_equi;
    QCheckBox *ck_teq, *ck_filho;
    QPushButton *bt_pesquisar, *bt_ok;
    TDbGrid* gd_eqp;
    QTextEdit* mm_observ;

protected:
    void showEvent(QShowEvent* pEvento) override;

public:
    void done(int pResultado) override;

private:
    TdmBusEqui& dm_;
    TDataLink link_;
    bool fechando_ = false;
};

TfrmBusEqui& frmBusEqui();

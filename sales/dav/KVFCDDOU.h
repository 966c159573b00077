#pragma once

#include "platform/data/TDbDataSet.h"
#include "sales/foundation/KVUUpSQL.h"

#include <QDialog>

#include <string>

class QLineEdit;
class QToolButton;
class TMappedComboBox;

// The doctor being registered and its update object.
class Tdmcaddou {
public:
    Tdmcaddou();
    TDbDataSet qr_dou;
    TKORVELUpdateSQL up_dou;
};

// "Cadastro de Médicos": registers a new doctor in KV_DOU.
class Tfrmcaddou : public QDialog {
public:
    explicit Tfrmcaddou(QWidget* pParent = nullptr);

    // Set before showing: the form starts on a new doctor.
    bool NovoRegistro = false;
    // The name of the doctor saved last; emptied by "&Desfaz".
    std::string NomeGravado;

    void FormShow();
    void bt_novoClick();
    void bt_desfazClick();
    void bt_okClick();
    void HabilitaCampos(bool Enabled);
    bool ConsisteCampos(std::string& Msg);
    // True when the key was taken.
    bool FormKeyDown(int Key);

    Tdmcaddou dm;
    TMappedComboBox *cb_codfil, *cb_uf_crm;
    QLineEdit *ed_nomdou, *ed_codcrm;
    QToolButton *bt_novo, *bt_desfaz, *bt_ok;

protected:
    void showEvent(QShowEvent* pEvento) override;
    void keyPressEvent(QKeyEvent* pEvento) override;
    bool eventFilter(QObject* pObjeto, QEvent* pEvento) override;
};

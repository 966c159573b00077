/*
 * Dialog that adds a doctor to KV_DOU through a cached dataset. A new record opens the empty
 * dataset and appends a row, while the user types into controls that are not bound to it. Saving
 * checks those controls, copies them into the row and writes it in one transaction; undoing drops
 * the row and closes the dataset. HabilitaCampos switches between idle and editing, and the
 * keyboard handling reads that state back from bt_desfaz.
 */
#include "sales/dav/KVFCDDOU.h"

#include "platform/data/EditMode.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/StrUtils.h"
#include "platform/ui/Controls.h"
#include "platform/ui/EventGuard.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/TMappedComboBox.h"
#include "sales/foundation/KVDDOMIN.h"
#include "sales/shell/KVFPRINC.h"
#include "sales/ui/FuncoesTela.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

TDbConnection& ConexaoGeral() {
    TfrmMenu* menu = frmMenu();
    if (!menu)
        throw Exception("A janela principal não está aberta");
    return menu->DBGeral;
}

} // namespace

// The CRM and its state are NUMCRM and SIGEST of the table.
Tdmcaddou::Tdmcaddou() {
    // The false condition brings back the columns without any row, as the dialog only appends. The
    // aliases CODCRM and UF_CRM are the field names that the update statements use as parameters.
    qr_dou.SQL().SetText("SELECT CODFIL, SEQUEN, NOMDOU, NUMCRM AS CODCRM, SIGEST AS UF_CRM FROM KV_DOU WHERE 1 = 0");
    qr_dou.SetCachedUpdates(true);
    up_dou.SetDataSet(&qr_dou);
    // SEQUEN is left out, so the program supplies no value for it on insert.
    up_dou.InsertSQL().Add("INSERT INTO KV_DOU (CODFIL, NUMCRM, NOMDOU, SIGEST) VALUES (:CODFIL, :CODCRM, :NOMDOU, "
                           ":UF_CRM)");
    up_dou.ModifySQL().Add("UPDATE KV_DOU SET NUMCRM = :CODCRM, NOMDOU = :NOMDOU, SIGEST = :UF_CRM");
    up_dou.ModifySQL().Add(" WHERE CODFIL = :OLD_CODFIL AND SEQUEN = :OLD_SEQUEN");
}

Tfrmcaddou::Tfrmcaddou(QWidget* pParent)
    : QDialog(pParent), cb_codfil(new TMappedComboBox(this)), cb_uf_crm(new TMappedComboBox(this)),
      ed_nomdou(new QLineEdit(this)), ed_codcrm(new QLineEdit(this)), bt_novo(new QToolButton(this)),
      bt_desfaz(new QToolButton(this)), bt_ok(new QToolButton(this)) {
    setObjectName("frmcaddou");
    setWindowTitle("Cadastro de Médicos");
    // With CustomizeWindowHint only the listed hints apply, so the title bar has no close button;
    // the dialog is left through FormKeyDown.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint);
    cb_codfil->setObjectName("cb_codfil");
    cb_uf_crm->setObjectName("cb_uf_crm");
    ed_nomdou->setObjectName("ed_nomdou");
    ed_codcrm->setObjectName("ed_codcrm");
    bt_novo->setObjectName("bt_novo");
    bt_desfaz->setObjectName("bt_desfaz");
    bt_ok->setObjectName("bt_ok");
    bt_novo->setText("&Novo");
    bt_desfaz->setText("&Desfaz");
    bt_ok->setText("&OK");
    bt_novo->setToolTip("Insere um Novo Médico. Via Teclado use F10.");
    bt_desfaz->setToolTip("Desfaz Alterações.Via Teclado use ESC.");
    bt_ok->setToolTip("Grava Registro. Via Teclado use F12.");
    ed_codcrm->setMaxLength(6);
    ed_nomdou->setMaxLength(60);
    // The focused control sees a key before the dialog does, so the filter is what lets F10, F12
    // and Esc act from inside an editor.
    for (QWidget* w : std::initializer_list<QWidget*>{cb_codfil, ed_nomdou, ed_codcrm, cb_uf_crm})
        w->installEventFilter(this);
    auto* campos = new QFormLayout;
    campos->addRow("Filial:", cb_codfil);
    campos->addRow("Nome:", ed_nomdou);
    campos->addRow("CRM:", ed_codcrm);
    campos->addRow("UF:", cb_uf_crm);
    auto* botoes = new QHBoxLayout;
    for (QToolButton* b : {bt_novo, bt_desfaz, bt_ok})
        botoes->addWidget(b);
    botoes->addStretch();
    auto* tudo = new QVBoxLayout(this);
    tudo->addLayout(botoes);
    tudo->addLayout(campos);
    connect(bt_novo, &QToolButton::clicked, this, [this] { RunGuarded([this] { bt_novoClick(); }); });
    connect(bt_desfaz, &QToolButton::clicked, this, [this] { RunGuarded([this] { bt_desfazClick(); }); });
    connect(bt_ok, &QToolButton::clicked, this, [this] { RunGuarded([this] { bt_okClick(); }); });
    AplicaGlifosBotoes(this);
    HabilitaCampos(false);
}

void Tfrmcaddou::showEvent(QShowEvent* pEvento) {
    QDialog::showEvent(pEvento);
    RunGuarded([this] { FormShow(); });
}

void Tfrmcaddou::FormShow() {
    TdmDominio dominio(&ConexaoGeral());
    dominio.CarregaComboPadrao(*cb_uf_crm, 53);
    dominio.CarregaComboPadrao(*cb_codfil, 31);
    if (NovoRegistro)
        bt_novoClick();
}

// Exactly one side is enabled at a time: bt_novo when idle, the fields with bt_desfaz and bt_ok
// while editing.
void Tfrmcaddou::HabilitaCampos(bool Enabled) {
    for (QWidget* w : std::initializer_list<QWidget*>{cb_codfil, ed_nomdou, ed_codcrm, cb_uf_crm}) {
        w->setEnabled(Enabled);
        SetControlColor(w, Enabled ? clWindow : clBtnFace);
    }
    bt_desfaz->setEnabled(Enabled);
    bt_ok->setEnabled(Enabled);
    bt_novo->setEnabled(!Enabled);
}

void Tfrmcaddou::bt_novoClick() {
    TDbDataSet& q = dm.qr_dou;
    // The connection is set here and not at construction, because ConexaoGeral throws while there
    // is no main window.
    q.SetConnection(&ConexaoGeral());
    dm.up_dou.SetConnection(&ConexaoGeral());
    if (!q.Active())
        q.Open();
    q.Append();
    HabilitaCampos(true);
}

void Tfrmcaddou::bt_desfazClick() {
    // Leaves no name behind from an earlier save once the user has undone.
    NomeGravado.clear();
    if (dm.qr_dou.Active())
        dm.qr_dou.CancelUpdates();
    dm.qr_dou.Close();
    HabilitaCampos(false);
}

// Adds one line to Msg for each blank field and returns true only if it added none, so text
// already in Msg does not count as an error. With branch and state chosen, an empty name and a CRM
// of three spaces, it adds "Informe o nome\rInforme o CRM\r" and returns false.
bool Tfrmcaddou::ConsisteCampos(std::string& Msg) {
    const size_t antes = Msg.size();
    if (Trim(cb_codfil->Value()).empty())
        Msg += "Informe a Filial\r";
    if (Trim(ed_nomdou->text().toStdString()).empty())
        Msg += "Informe o nome\r";
    if (Trim(ed_codcrm->text().toStdString()).empty())
        Msg += "Informe o CRM\r";
    if (Trim(cb_uf_crm->Value()).empty())
        Msg += "Informe a Unidade Federativa\r";
    return Msg.size() == antes;
}

void Tfrmcaddou::bt_okClick() {
    std::string msg;
    if (!ConsisteCampos(msg)) {
        ShowMessageBox({msg, "Aviso", miWarning, mbOK});
        return;
    }
    TDbDataSet& q = dm.qr_dou;
    // F12 calls this method even when bt_ok is disabled; with no record open there is nothing to
    // write.
    if (!q.Active())
        return;
    TDbConnection& db = ConexaoGeral();
    try {
        db.StartTransaction();
        // After a failed attempt the row may already have been posted, so a retry has to put it
        // back into edit before setting fields.
        EnsureEditing(q);
        q.FieldByName("CODFIL").SetAsString(cb_codfil->Value());
        q.FieldByName("NOMDOU").SetAsString(ed_nomdou->text().toStdString());
        q.FieldByName("CODCRM").SetAsString(ed_codcrm->text().toStdString());
        q.FieldByName("UF_CRM").SetAsString(cb_uf_crm->Value());
        q.Post();
        q.ApplyUpdates();
        NomeGravado = q.FieldByName("NOMDOU").AsString();
        db.Commit();
        // The cached change is released only after the database commit; a failure earlier skips
        // this line.
        q.CommitUpdates();
    } catch (const std::exception& e) {
        ShowMessageBox({std::string("Não foi Possível Gravar Médico.\n") + e.what(), "Erro", miError, mbOK});
        if (db.InTransaction())
            db.Rollback();
        // Leaves the dataset open and the fields enabled, so the user can correct the data and try
        // again.
        return;
    }
    q.Close();
    HabilitaCampos(false);
}

// Returns true when the key was used up. Esc while editing only undoes, and a second Esc closes;
// when idle, any key other than F10 closes the dialog.
bool Tfrmcaddou::FormKeyDown(int Key) {
    if (Key == Qt::Key_F10) {
        bt_novoClick();
        return true;
    }
    if (Key == Qt::Key_F12) {
        bt_okClick();
        // bt_okClick returns no result, so the button state tells the outcome: a refused or failed
        // save leaves bt_desfaz enabled and the dialog stays open.
        if (!bt_desfaz->isEnabled())
            close();
        return true;
    }
    if (Key == Qt::Key_Escape && bt_desfaz->isEnabled()) {
        bt_desfazClick();
        return true;
    }
    if (!bt_desfaz->isEnabled()) {
        close();
        return true;
    }
    return false;
}

void Tfrmcaddou::keyPressEvent(QKeyEvent* pEvento) {
    bool tomada = false;
    RunGuarded([&] { tomada = FormKeyDown(pEvento->key()); });
    if (!tomada)
        QDialog::keyPressEvent(pEvento);
}

// Takes only the three command keys, since passing on every key would keep none of the typing
// rules apart. Returning true stops the key there, so keyPressEvent does not handle it a second
// time.
bool Tfrmcaddou::eventFilter(QObject* pObjeto, QEvent* pEvento) {
    if (pEvento->type() == QEvent::KeyPress) {
        const int tecla = static_cast<QKeyEvent*>(pEvento)->key();
        if (tecla == Qt::Key_F10 || tecla == Qt::Key_F12 || tecla == Qt::Key_Escape) {
            bool tomada = false;
            RunGuarded([&] { tomada = FormKeyDown(tecla); });
            if (tomada)
                return true;
        }
    }
    return QDialog::eventFilter(pObjeto, pEvento);
}

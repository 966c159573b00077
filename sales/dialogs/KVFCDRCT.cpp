/*
 * Enters a new prescription into KV_RCT and finds the prescription that belongs to a typed number.
 * The dialog switches between an idle and an editing state through HabilitaEdicao: New inserts a
 * row into the cached dataset of the shared data module, OK validates, posts and applies it in one
 * transaction, and Undo drops it. LocalizaReceita works without the dialog, but the two share the
 * static members: NovaReceita decides how it searches, and the GeraNumeroReceita it stores decides
 * how the next New numbers its row.
 */
#include "sales/dialogs/KVFCDRCT.h"

#include "platform/data/EditMode.h"
#include "platform/db/TDbQuery.h"
#include "platform/rtl/StrUtils.h"
#include "platform/ui/Controls.h"
#include "platform/ui/KeyPressFilter.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/OptionalDateEdit.h"
#include "platform/ui/QtText.h"
#include "platform/ui/TMappedComboBox.h"
#include "sales/dialogs/ConexaoGeral.h"
#include "sales/dialogs/KVDCDRCT.h"
#include "sales/dialogs/KVFLRCT.h"
#include "sales/dialogs/PadraoPesquisa.h"
#include "sales/foundation/KVDDOMIN.h"
#include "sales/foundation/KVUDialetoBanco.h"
#include "sales/shell/Sessao.h"

#include <QCloseEvent>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

// Static because they must outlive a single dialog: the look-up that runs after the register has
// closed still depends on them.
bool TfrmCadRct::NovaReceita = false;
std::string TfrmCadRct::NumeroGravado;
bool TfrmCadRct::GeraNumeroReceita = false;

namespace {} // namespace

TfrmCadRct::TfrmCadRct(TDbConnection* pConexao, QWidget* pParent)
    : QDialog(pParent), cb_codfil(new TMappedComboBox(this)), ed_numrct(new QLineEdit(this)),
      cb_datrct(new TOptionalDateEdit(this)), ed_nompac(new QLineEdit(this)), ed_rg_pac(new QLineEdit(this)),
      bt_novo(new QPushButton("&Novo", this)), bt_desfaz(new QPushButton("&Desfaz", this)),
      bt_ok(new QPushButton("O&K", this)), conexao_(pConexao), dm_(dmCadRct()) {
    setObjectName("frmCadRct");
    setWindowTitle("Cadastro de Receitas");
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint);
    cb_codfil->setObjectName("cb_codfil");
    ed_numrct->setObjectName("ed_numrct");
    cb_datrct->setObjectName("cb_datrct");
    ed_nompac->setObjectName("ed_nompac");
    ed_rg_pac->setObjectName("ed_rg_pac");
    bt_novo->setObjectName("bt_novo");
    bt_desfaz->setObjectName("bt_desfaz");
    bt_ok->setObjectName("bt_ok");
    bt_novo->setToolTip("Insere nova Receita. Via Teclado use F10.");
    bt_desfaz->setToolTip("Desfaz Alterações. Via Teclado ESC.");
    bt_ok->setToolTip("Grava Registro. Via Teclado use F12.");
    ed_numrct->setMaxLength(20);
    ed_nompac->setMaxLength(60);
    ed_rg_pac->setMaxLength(20);
    for (QPushButton* b : {bt_novo, bt_desfaz, bt_ok})
        b->setAutoDefault(false);
    // The RG field takes the same digits-only filter as the number. The filter acts on typed keys,
    // so texts that the program sets itself may hold letters.
    for (QLineEdit* e : {ed_numrct, ed_rg_pac})
        InstallKeyPressHandler(e, [](QWidget*, char32_t& pTecla) { ed_numrctKeyPress(pTecla); });
    // The focused field receives a key before the dialog does, so the shortcuts have to be caught
    // at the fields as well.
    for (QWidget* w : std::initializer_list<QWidget*>{cb_codfil, ed_numrct, cb_datrct, ed_nompac, ed_rg_pac})
        w->installEventFilter(this);

    auto* campos = new QFormLayout;
    campos->addRow("Filial:", cb_codfil);
    campos->addRow("Nº Receita:", ed_numrct);
    campos->addRow("Data Receita:", cb_datrct);
    campos->addRow("Comprador:", ed_nompac);
    campos->addRow("RG Comprador:", ed_rg_pac);
    auto* botoes = new QHBoxLayout;
    botoes->addStretch();
    for (QPushButton* b : {bt_novo, bt_desfaz, bt_ok})
        botoes->addWidget(b);
    auto* tudo = new QVBoxLayout(this);
    tudo->addLayout(campos);
    tudo->addLayout(botoes);
    setFixedSize(420, 230);

    connect(bt_novo, &QPushButton::clicked, this, [this] { bt_novoClick(); });
    connect(bt_desfaz, &QPushButton::clicked, this, [this] { bt_desfazClick(); });
    connect(bt_ok, &QPushButton::clicked, this, [this] { bt_okClick(); });
    HabilitaEdicao(false);
}

TDbConnection& TfrmCadRct::Conexao() {
    return ConexaoGeral(conexao_);
}

void TfrmCadRct::showEvent(QShowEvent* pEvento) {
    QDialog::showEvent(pEvento);
    FormShow();
}

void TfrmCadRct::FormShow() {
    dm_.Liga(Conexao());
    // The branches must be in the list before bt_novoClick runs, because it selects the session's
    // branch there.
    TdmDominio(&Conexao()).CarregaComboPadrao(*cb_codfil, 31);
    if (NovaReceita)
        bt_novoClick();
}

// Switches the whole form between idle and editing. The enabled state of bt_desfaz also serves as
// the editing flag that FormKeyDown reads, so it must change together with the fields.
void TfrmCadRct::HabilitaEdicao(bool pHabilita) {
    for (QWidget* w : std::initializer_list<QWidget*>{cb_codfil, ed_numrct, cb_datrct, ed_nompac, ed_rg_pac}) {
        w->setEnabled(pHabilita);
        SetControlColor(w, pHabilita ? clWindow : clBtnFace);
    }
    bt_desfaz->setEnabled(pHabilita);
    bt_ok->setEnabled(pHabilita);
    bt_novo->setEnabled(!pHabilita);
}

void TfrmCadRct::bt_novoClick() {
    HabilitaEdicao(true);
    dm_.Liga(Conexao());
    TDataSet& r = dm_.qr_rct;
    if (!r.Active())
        r.Open();
    r.Insert();
    std::string numero = NumeroDigitado;
    // The generated number replaces the typed one: a sequence value of 57 gives "RCE57". It is
    // drawn when New is pressed and not when the row is saved, so an undone prescription still
    // uses up its number.
    if (GeraNumeroReceita) {
        TDbQuery q(&Conexao());
        q.SQL().Add(vendalo::SQLProximoValorSequencia("sqNUMRCT"));
        q.Open();
        numero = "RCE" + q.Fields(0).AsString();
    }
    std::string paciente, rg;
    if (Pedido && Pedido->Active()) {
        // When both names are empty this leaves a single space, which ValidaReceita trims away and
        // reports as a missing name.
        paciente = Pedido->FieldByName("NOMCLI").AsString() + " " + Pedido->FieldByName("ULTNOM").AsString();
        rg = Pedido->FieldByName("CLI_INSEST").AsString();
    }
    cb_codfil->SetValue(Sessao().CodigoLoja);
    ed_numrct->setText(ToQString(numero));
    cb_datrct->SetDate(TDateTime());
    ed_nompac->setText(ToQString(paciente));
    ed_rg_pac->setText(ToQString(rg));
    ed_numrct->setFocus();
}

void TfrmCadRct::ed_numrctKeyPress(char32_t& pTecla) {
    if ((pTecla < U'0' || pTecla > U'9') && pTecla != 8)
        pTecla = 7;
}

// Gathers all the gaps instead of stopping at the first, so one message tells the user everything.
// With the date and RG missing, the result is "Informe a Data da Receita\rInforme o RG do
// Paciente\r".
std::string TfrmCadRct::ValidaReceita() {
    std::string faltas;
    if (Trim(cb_codfil->Value()).empty())
        faltas += "Informe a Filial\r";
    if (Trim(ToStdString(ed_numrct->text())).empty())
        faltas += "Informe o Número da Receita\r";
    if (!cb_datrct->HasDate())
        faltas += "Informe a Data da Receita\r";
    if (Trim(ToStdString(ed_nompac->text())).empty())
        faltas += "Informe o nome do Paciente\r";
    if (Trim(ToStdString(ed_rg_pac->text())).empty())
        faltas += "Informe o RG do Paciente\r";
    return faltas;
}

void TfrmCadRct::bt_okClick() {
    TDataSet& r = dm_.qr_rct;
    // Without an open dataset no prescription is being entered. F12 reaches this method in the
    // idle state too, where the button itself is disabled.
    if (!r.Active())
        return;
    const std::string faltas = ValidaReceita();
    if (!faltas.empty()) {
        ShowMessageBox({faltas, "Aviso", miWarning, mbOK});
        return;
    }
    // After a failed save the row has already been posted to the cache, so it must return to the
    // edit state before its fields can be assigned again.
    EnsureEditing(r);
    r.FieldByName("CODFIL").SetAsString(cb_codfil->Value());
    r.FieldByName("NUMRCT").SetAsString(ToStdString(ed_numrct->text()));
    r.FieldByName("DATRCT").SetAsDateTime(cb_datrct->Date());
    r.FieldByName("NOMPAC").SetAsString(ToStdString(ed_nompac->text()));
    r.FieldByName("RG_PAC").SetAsString(ToStdString(ed_rg_pac->text()));
    // Post reaches only the cached dataset; ApplyUpdates does the writing. CommitUpdates comes
    // after the database commit, so that a failure leaves the row pending and the user can correct
    // it and press OK again.
    r.Post();
    TDbConnection& db = Conexao();
    try {
        db.StartTransaction();
        r.ApplyUpdates();
        NumeroGravado = r.FieldByName("NUMRCT").AsString();
        db.Commit();
        r.CommitUpdates();
    } catch (const std::exception& e) {
        ShowMessageBox({std::string("Não foi possível gravar receita.\n") + e.what(), "Erro", miError, mbOK});
        // The exception may come from StartTransaction itself, in which case there is nothing to
        // roll back.
        if (db.InTransaction())
            db.Rollback();
        return;
    }
    r.Close();
    HabilitaEdicao(false);
}

void TfrmCadRct::bt_desfazClick() {
    if (dm_.qr_rct.Active())
        dm_.qr_rct.CancelUpdates();
    dm_.qr_rct.Close();
    HabilitaEdicao(false);
}

// The order of the tests matters, since the commands change the editing state that is tested
// afterwards. F10 in the idle form starts a row, so the form stays open. F12 with a successful
// save returns the form to idle, and the last test then closes it, whereas a click on OK leaves it
// open. If validation or writing fails, editing is still on and the form stays.
bool TfrmCadRct::FormKeyDown(int pTecla) {
    bool tomada = false;
    if (pTecla == Qt::Key_F10) {
        bt_novoClick();
        tomada = true;
    } else if (pTecla == Qt::Key_F12) {
        bt_okClick();
        tomada = true;
    }
    if (pTecla == Qt::Key_Escape && bt_desfaz->isEnabled()) {
        bt_desfazClick();
        return true;
    }
    // while nothing is being typed any key closes the register
    if (!bt_desfaz->isEnabled()) {
        close();
        return true;
    }
    return tomada;
}

void TfrmCadRct::keyPressEvent(QKeyEvent* pEvento) {
    if (!FormKeyDown(pEvento->key()))
        QDialog::keyPressEvent(pEvento);
}

bool TfrmCadRct::eventFilter(QObject* pObjeto, QEvent* pEvento) {
    if (pEvento->type() == QEvent::KeyPress) {
        const int tecla = static_cast<QKeyEvent*>(pEvento)->key();
        // Just these three keys are taken from the fields; the others must pass through or nothing
        // could be typed.
        if ((tecla == Qt::Key_F10 || tecla == Qt::Key_F12 || tecla == Qt::Key_Escape) && FormKeyDown(tecla))
            return true;
    }
    return QDialog::eventFilter(pObjeto, pEvento);
}

// Drops a row that was not saved, because the data module is shared and would otherwise keep it
// after the dialog has closed.
void TfrmCadRct::FormClose() {
    if (dm_.qr_rct.Active())
        dm_.qr_rct.CancelUpdates();
    dm_.qr_rct.Close();
}

void TfrmCadRct::closeEvent(QCloseEvent* pEvento) {
    FormClose();
    QDialog::closeEvent(pEvento);
}

bool LocalizaReceita(bool GeraNumero, const std::string& Numero, std::string& Filial, std::string& Sequencia,
                     std::string& Paciente, TDbConnection* pConexao) {
    TDbConnection& db = ConexaoGeral(pConexao);
    const std::string numero = Trim(Numero);
    // Both sides are trimmed, so blanks stored around the number do not hide a match. An empty
    // pOrdem adds no ORDER BY.
    auto consulta = [&db, &numero](const char* pOrdem) {
        auto q = std::make_unique<TDbQuery>(&db);
        q->SQL().Add("SELECT CODFIL, SEQUEN, NOMPAC FROM KV_RCT WHERE TRIM(NUMRCT) = :NUMRCT");
        if (*pOrdem)
            q->SQL().Add(pOrdem);
        q->ParamByName("NUMRCT").SetAsString(numero);
        q->Open();
        return q;
    };
    auto q = consulta("");
    // NovaReceita is only read here. While it is set, the chooser is skipped even if the number
    // has several prescriptions.
    if (!TfrmCadRct::NovaReceita && !q->Eof()) {
        TdmCadRct& dm = dmCadRct();
        dm.Liga(db);
        dm.AbreReceitas(numero);
        {
            // The dialog is gone when the block ends; the choice survives as the current row of
            // qrDin_rct, which belongs to the data module.
            TfrmAchaRCT escolha(dm.qrDin_rct);
            ExibeDialogo(escolha);
        }
        Filial = dm.qrDin_rct.FieldByName("CODFIL").AsString();
        Sequencia = dm.qrDin_rct.FieldByName("SEQUEN").AsString();
        Paciente = dm.qrDin_rct.FieldByName("NOMPAC").AsString();
    } else {
        // Descending order puts the highest SEQUEN first, so the first row is the latest
        // prescription. With no row at all the three outputs keep what the caller passed in, so
        // they should arrive empty if false is to mean "not found".
        q = consulta("ORDER BY SEQUEN DESC");
        TfrmCadRct::GeraNumeroReceita = GeraNumero;
        if (!q->Eof()) {
            Filial = q->FieldByName("CODFIL").AsString();
            Sequencia = q->FieldByName("SEQUEN").AsString();
            Paciente = q->FieldByName("NOMPAC").AsString();
        }
    }
    return !Filial.empty() && !Sequencia.empty();
}

/*
 * Takes one lost sale in two stages and writes it as a single row. First the customer and a
 * product, or a complement for goods outside the register, are looked up into dm_.qrDinCliente and
 * dm_.qrDinProduto. HabilitaVenda then locks the reference, opens the sale fields, and NovaLinha
 * adds the pending row in dm_.qrVendas. btOkClick checks the password, fills that row, validates
 * it and applies it in a transaction. Undoing or closing cancels the pending row instead, after
 * asking when LinhaAlterada finds one. FormShow must run before any of this, since it binds the
 * queries to the connection.
 */
#include "sales/dialogs/KVFVENPE.h"

#include "platform/data/EditMode.h"
#include "platform/rtl/StrUtils.h"
#include "platform/rtl/TDateTime.h"
#include "platform/ui/Controls.h"
#include "platform/ui/EventGuard.h"
#include "platform/ui/QtText.h"
#include "platform/ui/TComboDlg.h"
#include "platform/ui/TDbEdit.h"
#include "platform/ui/TMappedComboBox.h"
#include "sales/customers/BuscaParceiro.h"
#include "sales/dialogs/ConexaoGeral.h"
#include "sales/dialogs/KVDVENPE.h"
#include "sales/foundation/FuncoesGerais.h"
#include "sales/foundation/KVDDOMIN.h"
#include "sales/foundation/KVUMensagem.h"
#include "sales/foundation/KVUTipoMensagem.h"
#include "sales/foundation/KVUUsuarios.h"
#include "sales/products/KVFLCGRA.h"
#include "sales/shell/Sessao.h"
#include "sales/ui/FuncoesTela.h"
#include "shared/base/KVUFuncoes.h"

#include <QCloseEvent>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

// Static, so a caller can still read the outcome once the dialog is destroyed. All instances share
// it, and btOkClick resets it at the start of each attempt.
bool TfrmVendasPerdidas::VendaGravada = false;

namespace {

// Enables and colours in one step so the two never disagree. A disabled control gets clBtnFace
// whatever pCorLigado says.
void Cor(QWidget* pControle, bool pHabilita, const QColor& pCorLigado) {
    pControle->setEnabled(pHabilita);
    SetControlColor(pControle, pHabilita ? pCorLigado : clBtnFace);
}

} // namespace

// The widgets belong to their Qt parents and need no delete. dm_ is a reference to the data module
// that dmVendPerd() hands out, so the dialog does not own the queries it opens and closes.
TfrmVendasPerdidas::TfrmVendasPerdidas(TDbConnection* pConexao, QWidget* pParent)
    : QDialog(pParent), RefPro(new TComboDlg(this)), CodigoCliente(new TComboDlg(this)),
      edComplemento(new QLineEdit(this)), edNome(new QLineEdit(this)), edSenha(new QLineEdit(this)),
      dbFilCli(new TMappedComboBox(this)), dbMotivo(new TMappedComboBox(this)), DBCODCTR(new TMappedComboBox(this)),
      edQTDPerd(new TDbEdit(this)), dbObs(new QPlainTextEdit(this)), GroupVendas(new QGroupBox(this)),
      btDesfaz(new QPushButton("  &Desfaz  ", this)), btOk(new QPushButton("   O&K", this)), conexao_(pConexao),
      dm_(dmVendPerd()) {
    setObjectName("frmVendasPerdidas");
    setWindowTitle("Vendas Não Efetivadas");
    RefPro->setObjectName("RefPro");
    CodigoCliente->setObjectName("CodigoCliente");
    edComplemento->setObjectName("edComplemento");
    edNome->setObjectName("edNome");
    edSenha->setObjectName("edSenha");
    dbFilCli->setObjectName("dbFilCli");
    dbMotivo->setObjectName("dbMotivo");
    DBCODCTR->setObjectName("DBCODCTR");
    edQTDPerd->setObjectName("edQTDPerd");
    dbObs->setObjectName("dbObs");
    GroupVendas->setObjectName("GroupVendas");
    btDesfaz->setObjectName("btDesfaz");
    btOk->setObjectName("btOk");
    btDesfaz->setToolTip("Cancela. Via teclado use Esc");
    btOk->setToolTip("Grava as informações da venda não efetivada. Via teclado use F12.");
    // Auto-default buttons would let Enter in a field press one of them, while keyPressEvent uses
    // Enter to move to the next field.
    btDesfaz->setAutoDefault(false);
    btOk->setAutoDefault(false);
    edQTDPerd->setMaxLength(8);
    // Ten characters is also the width to which edNomeExit pads a numeric name; change both
    // together.
    edNome->setMaxLength(10);
    CampoMaiusculo(edNome);
    // the password as typed: it is checked against the digest of what the user chose
    edSenha->setEchoMode(QLineEdit::Password);

    auto* produto = new QGroupBox("Identificação do produto", this);
    auto* fp = new QFormLayout(produto);
    fp->addRow("Referência", RefPro);
    fp->addRow("Complemento", edComplemento);
    auto* cliente = new QGroupBox("Cliente", this);
    auto* fc = new QFormLayout(cliente);
    fc->addRow("Filial", dbFilCli);
    fc->addRow("Código Cliente", CodigoCliente);
    auto* fv = new QFormLayout(GroupVendas);
    fv->addRow("Motivo:", dbMotivo);
    fv->addRow("Quantidade Perdida", edQTDPerd);
    fv->addRow("Unidade de Negócios:", DBCODCTR);
    fv->addRow("Observações:", dbObs);
    auto* autorizacao = new QGroupBox("Autorização", this);
    auto* fa = new QFormLayout(autorizacao);
    fa->addRow("Usuário", edNome);
    fa->addRow("Senha de Sistema", edSenha);
    auto* botoes = new QHBoxLayout;
    botoes->addStretch();
    botoes->addWidget(btDesfaz);
    botoes->addWidget(btOk);
    auto* tudo = new QVBoxLayout(this);
    for (QWidget* w : std::initializer_list<QWidget*>{produto, cliente, GroupVendas, autorizacao})
        tudo->addWidget(w);
    tudo->addLayout(botoes);
    resize(460, 520);

    // editingFinished fires on Enter as well as on leaving the field, so one entry can run its
    // handler more than once. The handlers must bear repetition, which is why NovaLinha appends
    // only to an empty dataset.
    connect(RefPro, &QLineEdit::editingFinished, this, [this] { RefProExit(); });
    RefPro->OnCustomDlg = [this](TComboDlg&) { RefProCustomDlg(); };
    connect(CodigoCliente, &QLineEdit::editingFinished, this, [this] { CodigoClienteExit(); });
    CodigoCliente->OnCustomDlg = [this](TComboDlg&) { CodigoClienteCustomDlg(); };
    connect(edComplemento, &QLineEdit::editingFinished, this, [this] { edComplementoExit(); });
    connect(edQTDPerd, &QLineEdit::editingFinished, this, [this] { edQTDPerdExit(); });
    connect(edNome, &QLineEdit::editingFinished, this, [this] { edNomeExit(); });
    connect(btOk, &QPushButton::clicked, this, [this] { btOkClick(); });
    connect(btDesfaz, &QPushButton::clicked, this, [this] { btDesfazClick(); });
}

TDbConnection& TfrmVendasPerdidas::Conexao() {
    return ConexaoGeral(conexao_);
}

void TfrmVendasPerdidas::showEvent(QShowEvent* pEvento) {
    QDialog::showEvent(pEvento);
    FormShow();
}

// Runs at each show, so a reused dialog starts blank and locked. Liga comes first because the
// steps after it use the data module's queries.
void TfrmVendasPerdidas::FormShow() {
    dm_.Liga(Conexao());
    edQTDPerd->SetDataField(&dm_.qrVendas, "QTDPER");
    HabilitaVenda(false);
    TdmDominio dominio(&Conexao());
    dominio.CarregaComboPadrao(*dbFilCli, 31);
    dominio.CarregaComboPadrao(*dbMotivo, 54);
    dominio.CarregaCombo(*DBCODCTR, 38, "CTRATI = 'T'");
    LimpaCampos();
    CarregaClientePadrao();
}

// Leaves the customer and the quantity alone: both callers follow with CarregaClientePadrao, which
// overwrites the customer, and the quantity comes from the row through its data field.
void TfrmVendasPerdidas::LimpaCampos() {
    RefPro->clear();
    edComplemento->clear();
    dbMotivo->setCurrentIndex(-1);
    DBCODCTR->setCurrentIndex(-1);
    dbObs->clear();
    edNome->clear();
    edSenha->clear();
}

// The default customer is read from qrDinCliente, the dataset the confirmations test for
// emptiness. When it yields a row, a product can therefore be confirmed without touching the
// customer fields.
void TfrmVendasPerdidas::CarregaClientePadrao() {
    dm_.AbreClientePadrao();
    dbFilCli->SetValue(dm_.qrDinCliente.FieldByName("VC_FILCLI").AsString());
    CodigoCliente->setText(ToQString(dm_.qrDinCliente.FieldByName("VC_CODCLI").AsString()));
}

// Switches between the two stages. RefPro is enabled exactly when the sale fields are not, so the
// reference cannot change under an open sale; the user has to undo first. keyPressEvent and
// FormCloseQuery read the enabled state of btDesfaz and btOk as the sign that a sale is open.
void TfrmVendasPerdidas::HabilitaVenda(bool pHabilita) {
    btOk->setEnabled(pHabilita);
    btDesfaz->setEnabled(pHabilita);
    GroupVendas->setEnabled(pHabilita);
    RefPro->setEnabled(!pHabilita);
    if (pHabilita) {
        for (QWidget* w : std::initializer_list<QWidget*>{dbMotivo, edQTDPerd, DBCODCTR})
            Cor(w, true, clInfoBk);
        Cor(dbObs, true, clWindow);
    } else {
        // RefPro was enabled just above, which it must be to take the focus; the visibility test
        // skips this while the dialog is hidden.
        if (RefPro->isVisible())
            RefPro->setFocus();
        SetControlColor(RefPro, clWindow);
        for (QWidget* w : std::initializer_list<QWidget*>{dbMotivo, edQTDPerd, DBCODCTR, dbObs})
            Cor(w, false, clBtnFace);
    }
}

// Makes sure there is exactly one pending row to fill. A second call, for example after the
// complement is edited again, finds the row or its edit state and appends nothing, so what was
// typed survives.
void TfrmVendasPerdidas::NovaLinha() {
    dm_.AbreVendas();
    TDataSet& v = dm_.qrVendas;
    if (v.IsEmpty() && !IsEditing(v)) {
        v.Append();
        v.FieldByName("QTDPER").SetAsString("0,00");
    }
    DefineFormatoCampo(v.FieldByName("QTDPER"), 12, 4, false, 4);
    edQTDPerd->Refresh();
}

// A blank code runs no new lookup and goes on with whatever customer is already loaded. The sale
// opens only when a customer is found together with either a loaded product or a non-blank
// complement; otherwise it waits for the other half.
void TfrmVendasPerdidas::ConfirmaCliente() {
    const std::string codigo = Trim(ToStdString(CodigoCliente->text()));
    if (!codigo.empty())
        dm_.AbreCliente(dbFilCli->Value(), PadLeft(codigo, 6));
    if (dm_.qrDinCliente.IsEmpty())
        return;
    if (!dm_.qrDinProduto.Active() || dm_.qrDinProduto.IsEmpty()) {
        if (!Trim(ToStdString(edComplemento->text())).empty())
            HabilitaVenda(true);
    } else {
        HabilitaVenda(true);
    }
}

void TfrmVendasPerdidas::CodigoClienteExit() {
    ConfirmaCliente();
}

void TfrmVendasPerdidas::CodigoClienteCustomDlg() {
    // Local copies let the search change both values; the fields are touched only when it returns
    // true.
    std::string filial = dbFilCli->Value(), codigo = ToStdString(CodigoCliente->text());
    if (!PesquisaParceiro(filial, codigo, false))
        return;
    dbFilCli->SetValue(filial);
    CodigoCliente->setText(ToQString(codigo));
    // setText does not raise editingFinished, so the chosen customer has to be confirmed
    // explicitly.
    ConfirmaCliente();
}

// A blank reference means "let the user search": PesquisaGrade supplies it, and a cancelled search
// changes nothing. The product is loaded even when no customer is known yet, so that
// ConfirmaCliente can find it later. RefPro receives the trimmed or chosen reference only once
// both are present.
void TfrmVendasPerdidas::ConfirmaProduto(const std::string& pReferencia) {
    std::string referencia = Trim(pReferencia);
    if (referencia.empty() && !frmAchaGra().PesquisaGrade(referencia))
        return;
    dm_.AbreProduto(referencia);
    if (dm_.qrDinCliente.IsEmpty() || dm_.qrDinProduto.IsEmpty())
        return;
    HabilitaVenda(true);
    NovaLinha();
    RefPro->setText(ToQString(referencia));
}

void TfrmVendasPerdidas::RefProExit() {
    // Skipping blanks matters here, because ConfirmaProduto takes a blank as a request for the
    // search and would open it each time the user tabbed through the empty field.
    if (!Trim(ToStdString(RefPro->text())).empty())
        ConfirmaProduto(ToStdString(RefPro->text()));
}

void TfrmVendasPerdidas::RefProCustomDlg() {
    ConfirmaProduto("");
}

// The path for goods that are not in the register: a description plus a loaded customer is enough
// to open the sale, with no product row.
void TfrmVendasPerdidas::edComplementoExit() {
    if (!dm_.qrDinCliente.Active() || dm_.qrDinCliente.IsEmpty() || Trim(ToStdString(edComplemento->text())).empty())
        return;
    HabilitaVenda(true);
    NovaLinha();
    focusNextChild();
}

// Moves the typed quantity into the row and posts it. A null quantity leaves the row in edit
// state. The post stays local to the dataset until btOkClick applies the updates, and
// LinhaAlterada still reports it through UpdatesPending.
void TfrmVendasPerdidas::edQTDPerdExit() {
    TDataSet& v = dm_.qrVendas;
    if (!IsEditing(v))
        return;
    edQTDPerd->UpdateRecord();
    if (v.FieldByName("QTDPER").IsNull())
        return;
    DefineFormatoCampo(v.FieldByName("QTDPER"), 12, 4, false, 4);
    v.Post();
}

// Only the name is normalised, so " ana " is looked up as "ANA"; the password goes to the check
// exactly as typed.
std::string TfrmVendasPerdidas::NormalizaUsuario(const std::string& pUsuario) {
    return UpperCase(Trim(pUsuario));
}

// Numeric names are zero-filled to ten places, so "42" becomes "0000000042". A name with any other
// character stays as typed.
void TfrmVendasPerdidas::edNomeExit() {
    const std::string nome = ToStdString(edNome->text());
    if (!nome.empty() && IsDigitText(nome))
        edNome->setText(ToQString(PreencheEsquerda(nome, U'0', 10)));
}

// Covers both forms of unsaved work: a row still being edited and one posted but not yet applied.
// A row just appended by NovaLinha counts too, even if the user has typed nothing in it.
bool TfrmVendasPerdidas::LinhaAlterada() {
    const TDataSet& v = dm_.qrVendas;
    return v.Active() && (v.UpdatesPending() || IsEditing(v));
}

// Works in order: credentials, filling the row, checking it, writing it. The checks read several
// values back from the row, so the filling has to come first. A failed check keeps the row with
// its values, and EnsureEditing picks it up at the next OK.
void TfrmVendasPerdidas::btOkClick() {
    // Cleared before the first early return, so that every exit without a write reads as not
    // saved, even after an earlier success.
    VendaGravada = false;
    if (ToStdString(edNome->text()).empty()) {
        ExibeMensagem("Informe o usuário!", "Mensagem", TTipoMensagem::Aviso);
        edNome->setFocus();
        return;
    }
    if (ToStdString(edSenha->text()).empty()) {
        ExibeMensagem("Informe a senha!", "Mensagem", TTipoMensagem::Aviso);
        edSenha->setFocus();
        return;
    }
    const TValidacaoUsuario usuario =
        ValidaSenhaUsuario(Conexao(), NormalizaUsuario(ToStdString(edNome->text())), ToStdString(edSenha->text()));
    if (!usuario.Aceito) {
        ExibeMensagem("Usuário ou senha não conferem!", "Mensagem", TTipoMensagem::Aviso);
        edSenha->setFocus();
        return;
    }
    TDataSet& v = dm_.qrVendas;
    if (!v.Active())
        return;
    EnsureEditing(v);
    // Stores an empty text as null, which the IsNull checks further down rely on to detect a
    // missing customer or user.
    auto campo = [&v](const char* pNome, const std::string& pValor) {
        if (pValor.empty())
            v.FieldByName(pNome).Clear();
        else
            v.FieldByName(pNome).SetAsString(pValor);
    };
    // F12 can arrive while the quantity still has the focus, before edQTDPerdExit has run, so the
    // typed value is moved into the row here.
    edQTDPerd->UpdateRecord();
    campo("COMPLE", Trim(ToStdString(edComplemento->text())));
    // The branch is that of the logged-in user, whereas FILVDD and CODVDD below take the user who
    // typed the password; the two may differ.
    campo("CODFIL", Sessao().UsuarioFilial);
    if (dm_.qrDinProduto.Active() && !dm_.qrDinProduto.IsEmpty())
        for (const char* c : {"FILMAT", "CODMAT", "CODCOR", "CODTAM"})
            campo(c, dm_.qrDinProduto.FieldByName(c).AsString());
    campo("CODVPE", dbMotivo->Value());
    // Taken from the loaded customer rather than the screen, so a code typed but never found is
    // not stored.
    campo("FILCLI", dm_.qrDinCliente.Active() ? dm_.qrDinCliente.FieldByName("FILCLI").AsString() : std::string());
    campo("CODCLI", dm_.qrDinCliente.Active() ? dm_.qrDinCliente.FieldByName("CODCLI").AsString() : std::string());
    campo("FILVDD", usuario.Filial);
    campo("CODVDD", usuario.Codigo);
    v.FieldByName("DATVPE").SetAsDateTime(Date());
    campo("CODCTR", DBCODCTR->Value());
    campo("OBSERV", TextoRtf(dbObs));

    // Gathers all the missing items into one message. With both reason and business unit absent,
    // the two lines appear and the focus goes to DBCODCTR, the last one set.
    std::string faltas;
    QWidget* foco = nullptr;
    if (dbMotivo->Value().empty()) {
        faltas += "Informe um motivo para a não efetivação desta compra\r\n";
        foco = dbMotivo;
    }
    if (Trim(ToStdString(RefPro->text())).empty() && Trim(v.FieldByName("COMPLE").AsString()).empty())
        faltas += "Informe um produto ou informe um produto não existente no cadastro (complemento).\r\n";
    if (v.FieldByName("FILCLI").IsNull())
        faltas += "Informe um cliente.\r\n";
    if (v.FieldByName("FILVDD").IsNull())
        faltas += "Informe um usuário.\r\n";
    if (!(v.FieldByName("QTDPER").AsCurrency() > Currency()))
        faltas += "Informe uma quantidade perdida.\r\n";
    if (DBCODCTR->Value().empty()) {
        faltas += "Informe a unidade de negócios.\r\n";
        foco = DBCODCTR;
    }
    if (!faltas.empty()) {
        if (foco)
            foco->setFocus();
        ExibeMensagem(faltas, "Aviso", TTipoMensagem::Aviso);
        return;
    }

    TDbConnection& db = Conexao();
    // CommitUpdates follows the database commit, so a failure before that point leaves the row
    // pending in the dataset for another try. The rollback is guarded because the exception may
    // come when no transaction is open.
    try {
        db.StartTransaction();
        v.ApplyUpdates();
        db.Commit();
        v.CommitUpdates();
        HabilitaVenda(false);
        VendaGravada = true;
        dm_.Fecha();
    } catch (const std::exception& e) {
        if (db.InTransaction())
            db.Rollback();
        HandleUnhandledError(e);
    }
    if (VendaGravada)
        done(QDialog::Accepted);
}

// Answering anything but Yes keeps the row and the fields as they are. Yes drops the row and
// returns to the first stage with the default customer, leaving the dialog open.
void TfrmVendasPerdidas::btDesfazClick() {
    if (LinhaAlterada() && ExibeMensagem("Foi informado dados para venda não efetivada. Deseja abandonar estas "
                                         "informações?",
                                         "Abandono de alteração", TTipoMensagem::SimNao) != idYes)
        return;
    if (dm_.qrVendas.Active())
        dm_.qrVendas.CancelUpdates();
    dm_.Fecha();
    HabilitaVenda(false);
    LimpaCampos();
    CarregaClientePadrao();
}

void TfrmVendasPerdidas::keyPressEvent(QKeyEvent* pEvento) {
    switch (pEvento->key()) {
    case Qt::Key_F12:
        btOkClick();
        return;
    case Qt::Key_Escape:
        // One Esc can do both steps: when the undo goes through, it disables btDesfaz and the next
        // test closes the dialog. If the user declines the undo, the button stays enabled and the
        // dialog remains.
        if (btDesfaz->isEnabled())
            btDesfazClick();
        if (!btDesfaz->isEnabled())
            close();
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Enter acts like Tab everywhere except in the notes, where it must remain available for
        // line breaks.
        if (!dbObs->hasFocus()) {
            focusNextChild();
            return;
        }
        break;
    default:
        break;
    }
    QDialog::keyPressEvent(pEvento);
}

// Yes closes only if btOkClick really wrote the row, so a wrong password or a missing field keeps
// the dialog open. No allows closing, and FormClose then discards the row.
bool TfrmVendasPerdidas::FormCloseQuery() {
    if (!LinhaAlterada() || !btOk->isEnabled())
        return true;
    switch (
        ExibeMensagem("Dados informados. Salvar informações antes de fechar?", "Aviso", TTipoMensagem::SimNaoCancela)) {
    case idYes:
        btOkClick();
        return VendaGravada;
    case idNo:
        return true;
    default:
        return false;
    }
}

// Cancels the pending row before closing the queries. After a successful Yes this runs once
// btOkClick has already called Fecha, so Fecha has to tolerate a second call.
void TfrmVendasPerdidas::FormClose() {
    if (dm_.qrVendas.Active())
        dm_.qrVendas.CancelUpdates();
    dm_.Fecha();
}

// reject holds the whole decision; a dialog still visible afterwards means the user chose to stay,
// so the close event is refused.
void TfrmVendasPerdidas::closeEvent(QCloseEvent* pEvento) {
    reject();
    if (isVisible())
        pEvento->ignore();
    else
        pEvento->accept();
}

void TfrmVendasPerdidas::reject() {
    if (!FormCloseQuery())
        return;
    FormClose();
    // a Yes that wrote the row has closed the dialog with OK already
    if (isVisible())
        QDialog::reject();
}

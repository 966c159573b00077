/*
 * Locks the program for a user and releases it again, through one dialog with two modes told apart
 * by liberando_. Locking checks the name and password against the register and hands the caller
 * the user and a digest of the password; the caller keeps both and passes them back for the
 * release. The release accepts that user by the digest, or a supervisor by the register, and until
 * one of them succeeds the dialog refuses to be dismissed.
 */
#include "sales/customers/KVFBLOQUEIO.h"

#include "platform/crypto/Digest.h"
#include "platform/crypto/Hex.h"
#include "platform/db/TDbQuery.h"
#include "platform/rtl/Encoding.h"
#include "platform/rtl/StrUtils.h"
#include "platform/ui/QtText.h"
#include "sales/foundation/KVUDadosServidor.h"
#include "sales/foundation/KVUMensagem.h"
#include "sales/foundation/KVUTipoMensagem.h"
#include "sales/foundation/KVUUsuarios.h"
#include "sales/shell/KVFPRINC.h"
#include "sales/shell/ServicosTelas.h"

#include <QCloseEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShortcut>
#include <QVBoxLayout>

#include <algorithm>

// Upper case makes the digest ignore the case of the password, and the fixed Windows-1252 encoding
// gives the same bytes for the same letters at lock and at release. The 32 bytes of SHA-256 come
// out as 64 hex characters.
std::string ResumoSenhaBloqueio(const std::string& pSenha) {
    const std::string bytes = Utf8ToWin1252(UpperCase(pSenha));
    TDigest resumo("SHA256");
    resumo.Update(bytes.data(), bytes.size());
    return BytesToHex(resumo.Final());
}

TfrmBloqueio::TfrmBloqueio(TDbConnection* pConexao, QWidget* pParent) : QDialog(pParent), conexao_(pConexao) {
    setObjectName("frmBloqueio");
    setModal(true);
    // CustomizeWindowHint with the title alone leaves the window without a close button.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    auto* coluna = new QVBoxLayout(this);
    auto* quadro = new QGroupBox("Korvel", this);
    auto* campos = new QVBoxLayout(quadro);
    laLibera = new QLabel(quadro);
    laLibera->setObjectName("laLibera");
    laLibera->setWordWrap(true);
    edNome = new QLineEdit(quadro);
    edNome->setObjectName("edNome");
    edSenha = new QLineEdit(quadro);
    edSenha->setObjectName("edSenha");
    edSenha->setEchoMode(QLineEdit::Password);
    campos->addWidget(laLibera);
    campos->addWidget(new QLabel(QString::fromUtf8("Usuário"), quadro));
    campos->addWidget(edNome);
    campos->addWidget(new QLabel("Senha", quadro));
    campos->addWidget(edSenha);
    coluna->addWidget(quadro);
    auto* botoes = new QHBoxLayout();
    btCancelar = new QPushButton("&Cancelar", this);
    btCancelar->setObjectName("btCancelar");
    btOk = new QPushButton("    O&K", this);
    btOk->setObjectName("btOk");
    botoes->addWidget(btCancelar);
    botoes->addWidget(btOk);
    coluna->addLayout(botoes);
    connect(edNome, &QLineEdit::editingFinished, this, [this] { edNomeExit(); });
    connect(edNome, &QLineEdit::returnPressed, this, [this] { edSenha->setFocus(); });
    connect(edSenha, &QLineEdit::returnPressed, this, [this] {
        if (!edNome->text().isEmpty() && !edSenha->text().isEmpty())
            btOkClick();
        else if (edNome->isEnabled())
            edNome->setFocus();
    });
    connect(btOk, &QPushButton::clicked, this, [this] { btOkClick(); });
    connect(btCancelar, &QPushButton::clicked, this, [this] { reject(); });
    auto* f12 = new QShortcut(QKeySequence(Qt::Key_F12), this);
    connect(f12, &QShortcut::activated, this, [this] {
        if (!edNome->text().isEmpty() && !edSenha->text().isEmpty())
            btOkClick();
    });
}

// Looked up at each call, so the main form is needed only when no connection was given.
TDbConnection& TfrmBloqueio::Conexao() {
    return conexao_ ? *conexao_ : frmMenu()->DBGeral;
}

// Esc arrives here as well as btCancelar, so hiding the button would not be enough.
void TfrmBloqueio::reject() {
    // a pending release cannot be dismissed
    if (!liberando_)
        QDialog::reject();
}

// Covers a close request that does not pass through the buttons. ConfereLiberacao clears
// liberando_ before accept(), so a successful release is not held back.
void TfrmBloqueio::closeEvent(QCloseEvent* pEvento) {
    if (liberando_ && result() != QDialog::Accepted) {
        pEvento->ignore();
        return;
    }
    QDialog::closeEvent(pEvento);
}

// A name made only of digits is taken for a code and padded to ten: "42" becomes "0000000042". A
// name with any other character, or with ten or more, stays as typed, so a second run changes
// nothing.
void TfrmBloqueio::edNomeExit() {
    const std::string nome = Trim(ToStdString(edNome->text()));
    if (!nome.empty() && nome.size() < 10 &&
        std::all_of(nome.begin(), nome.end(), [](char c) { return c >= '0' && c <= '9'; }))
        edNome->setText(QString::fromStdString(std::string(10 - nome.size(), '0') + nome));
}

bool TfrmBloqueio::Preenchido() {
    if (edNome->text().isEmpty()) {
        ExibeMensagem("Informe o usuário!", "Mensagem", TTipoMensagem::Aviso);
        edNome->setFocus();
        return false;
    }
    if (edSenha->text().isEmpty()) {
        ExibeMensagem("Informe a senha!", "Mensagem", TTipoMensagem::Aviso);
        edSenha->setFocus();
        return false;
    }
    return true;
}

void TfrmBloqueio::btOkClick() {
    if (!Preenchido())
        return;
    // F12 does not move the focus out of edNome, so editingFinished may not have padded the code
    // yet.
    edNomeExit();
    if (liberando_)
        ConfereLiberacao();
    else
        ConfereBloqueio();
}

void TfrmBloqueio::ConfereBloqueio() {
    if (ConfereSenhaUsuario(Conexao(), UpperCase(Trim(ToStdString(edNome->text()))), ToStdString(edSenha->text()))) {
        accept();
        return;
    }
    ExibeMensagem("Nome ou senha não conferem!", "Mensagem", TTipoMensagem::Aviso);
    edSenha->setFocus();
}

// The owner of the database counts as a supervisor, and so does a user whose SIGNAT is null or not
// negative and whose NIVUSU is 0. The password is not looked at here; ConfereLiberacao checks it
// next.
bool TfrmBloqueio::Supervisor(const std::string& pNome) {
    if (ToStdString(edNome->text()) == ObtemDonoBanco(Conexao(), false))
        return true;
    const TUsuarioLocalizado u = LocalizaUsuario(Conexao(), pNome);
    if (!u.Encontrado)
        return false;
    TDbQuery qr_Usuario(&Conexao());
    qr_Usuario.SQL().Add("SELECT * FROM KV_USU");
    qr_Usuario.SQL().Add(" WHERE FILUSU = :FILUSU AND CODUSU = :CODUSU AND COALESCE(SIGNAT, 0) >= 0");
    qr_Usuario.ParamByName("FILUSU").SetAsString(u.Filial);
    qr_Usuario.ParamByName("CODUSU").SetAsString(u.Codigo);
    qr_Usuario.Open();
    // An unset NIVUSU is turned down before its value is read, so that only a stored 0 makes a
    // supervisor.
    return !qr_Usuario.IsEmpty() && !qr_Usuario.FieldByName("NIVUSU").IsNull() &&
           qr_Usuario.FieldByName("NIVUSU").AsInteger() == 0;
}

void TfrmBloqueio::ConfereLiberacao() {
    const std::string nome = UpperCase(Trim(ToStdString(edNome->text())));
    // the locker is known by the digest kept from the lock; anyone else must be a supervisor of the register
    const bool bloqueador =
        nome == bloqueador_ && !resumo_.empty() && ResumoSenhaBloqueio(ToStdString(edSenha->text())) == resumo_;
    // For the locker the digest decides and no query is run. For anyone else the rank and the
    // password must both hold, and the password is checked only once the rank is confirmed.
    if (bloqueador || (Supervisor(nome) && ConfereSenhaUsuario(Conexao(), nome, ToStdString(edSenha->text())))) {
        liberando_ = false;
        accept();
        return;
    }
    ExibeMensagem("Senha não confere!", "Mensagem", TTipoMensagem::Aviso);
    edSenha->setFocus();
}

// Puts the dialog back into lock mode first, since LiberaAcesso on the same object would have left
// the button hidden and the locker's name in place. The two output strings are written only when
// the dialog is accepted, and pSenha receives the digest, not the password.
bool TfrmBloqueio::ImpedeAcesso(std::string& pUsuario, std::string& pSenha) {
    liberando_ = false;
    bloqueador_.clear();
    resumo_.clear();
    edNome->clear();
    edSenha->clear();
    edNome->setEnabled(true);
    laLibera->clear();
    btCancelar->show();
    setWindowTitle("Impede acesso");
    edNome->setFocus();
    if (exec() != QDialog::Accepted)
        return false;
    pUsuario = UpperCase(Trim(ToStdString(edNome->text())));
    pSenha = ResumoSenhaBloqueio(Trim(ToStdString(edSenha->text())));
    edSenha->clear();
    return true;
}

int TfrmBloqueio::LiberaAcesso(const std::string& pUsuario, const std::string& pResumo) {
    bloqueador_ = UpperCase(Trim(pUsuario));
    resumo_ = pResumo;
    edNome->setText(QString::fromStdString(pUsuario));
    edSenha->clear();
    laLibera->setText(QString::fromStdString("Este programa está bloqueado somente podendo ser liberado por " +
                                             pUsuario + " ou um supervisor."));
    btCancelar->hide();
    setWindowTitle("Libera acesso");
    // Set before exec(), so that reject() and closeEvent() refuse from the start; only a
    // successful ConfereLiberacao clears it.
    liberando_ = true;
    edSenha->setFocus();
    const int resultado = exec();
    edSenha->clear();
    bloqueador_.clear();
    resumo_.clear();
    return resultado;
}

// Each call has a dialog of its own, so nothing is remembered between lock and release: the caller
// must keep both strings.
bool ImpedeAcesso(std::string& pUsuario, std::string& pSenha) {
    TfrmBloqueio bloqueio;
    return bloqueio.ImpedeAcesso(pUsuario, pSenha);
}

int LiberaAcesso(const std::string& pUsuario, const std::string& pResumo) {
    TfrmBloqueio bloqueio;
    return bloqueio.LiberaAcesso(pUsuario, pResumo);
}

namespace {

class TBloqueioAcesso final : public IBloqueioAcesso {
public:
    // The :: is needed, as the bare name would find this member and call it without end.
    // LiberaAcesso below also drops the dialog's result code.
    bool ImpedeAcesso(std::string& pUsuario, std::string& pSenha) override { return ::ImpedeAcesso(pUsuario, pSenha); }
    void LiberaAcesso(const std::string& pUsuario, const std::string& pSenha) override {
        ::LiberaAcesso(pUsuario, pSenha);
    }
};

} // namespace

IBloqueioAcesso& BloqueioAcessoClientes() {
    // Created at the first call and shared by all later ones, so the returned reference stays
    // valid after the function ends.
    static TBloqueioAcesso bloqueio;
    return bloqueio;
}

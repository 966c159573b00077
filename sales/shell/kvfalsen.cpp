/*
 * Decides after a login whether the user has to change the password, and carries out the change
 * there or from the menu. AbreAlterarSenha checks the login's password and shows the reason box
 * when the change is compulsory; that box's visibility is the only mark of a forced change.
 * Showing the dialog fills the user list, and bt_OkClick proves the old password, validates the
 * new one and stores it. When a forced dialog closes, done() copies the shared completion flag
 * into the session's Conectado. User lookups go through one shared data set, so each lookup
 * replaces the one before.
 */
#include "sales/shell/kvfalsen.h"

#include "platform/rtl/Exception.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/StrUtils.h"
#include "platform/rtl/TDateTime.h"
#include "platform/ui/EventGuard.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/QtText.h"
#include "platform/ui/TMappedComboBox.h"
#include "sales/foundation/GeraMD5.h"
#include "sales/foundation/KVDDOMIN.h"
#include "sales/foundation/KVUDadosServidor.h"
#include "sales/foundation/KVUMensagem.h"
#include "sales/foundation/KVUTipoMensagem.h"
#include "sales/foundation/KVUUsuarios.h"
#include "sales/shell/Sessao.h"
#include "sales/shell/kvdalsen.h"
#include "sales/ui/FuncoesTela.h"
#include "shared/system/KVUIdentidadePrograma.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <cmath>
#include <memory>

namespace {

// Throws when the main window does not exist, so callers can use the reference without a test.
TDbConnection& Conexao() {
    TfrmMenu* menu = frmMenu();
    if (!menu)
        throw Exception("Janela principal não criada.");
    return menu->DBGeral;
}

// Reopens the shared qr_Usuario for one login name. An unknown name gives an empty data set rather
// than an error, so callers test IsEmpty, and the row is valid only until the next call.
TDbDataSet& AbreUsuario(const std::string& pApelido) {
    TDbDataSet& q = dmAlterarSenha().qr_Usuario;
    q.Close();
    q.SetConnection(&Conexao());
    q.ParamByName("APEUSU").SetAsString(pApelido);
    q.Open();
    return q;
}

// Only unaccented letters and digits count as password characters; backspace, tab and line ends
// are let through because they edit or navigate.
bool CaracterDeSenha(QChar c) {
    const char16_t u = c.unicode();
    return (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || (u >= '0' && u <= '9') || u == '\b' || u == '\t' ||
           u == '\r' || u == '\n';
}

// Qt tells no lock-key state, so the platform answers "off" and the panel stays hidden.
bool CapsLockLigado() {
    return false;
}

} // namespace

// One flag for all instances, false at first. bt_OkClick and bt_CancelaClick set it before
// closing, and done() reads it.
bool& TfrmAlterarSenha::TrocaForcadaConcluida() {
    static bool concluida = false;
    return concluida;
}

TfrmAlterarSenha::TfrmAlterarSenha(QWidget* pParent) : QDialog(pParent) {
    setObjectName("frmAlterarSenha");
    setWindowTitle(QString::fromUtf8("Alteração de Senha"));
    gb_Korvel = new QGroupBox("Korvel", this);
    gb_Korvel->setObjectName("gb_Korvel");
    cb_Usuario = new TMappedComboBox(gb_Korvel);
    cb_Usuario->setObjectName("cb_Usuario");
    ed_SenhaAntiga = new QLineEdit(gb_Korvel);
    ed_SenhaAntiga->setObjectName("ed_SenhaAntiga");
    ed_SenhaNova = new QLineEdit(gb_Korvel);
    ed_SenhaNova->setObjectName("ed_SenhaNova");
    ed_SenhaNova->setToolTip("Nova senha para o banco e para o sistema");
    ed_ConfirmaSenha = new QLineEdit(gb_Korvel);
    ed_ConfirmaSenha->setObjectName("ed_ConfirmaSenha");
    ed_ConfirmaSenha->setToolTip("Confirma a nova senha");
    auto* grade = new QGridLayout(gb_Korvel);
    const char* rotulos[] = {"Usuário", "Senha Antiga", "Nova Senha", "Confirmação"};
    QWidget* campos[] = {cb_Usuario, ed_SenhaAntiga, ed_SenhaNova, ed_ConfirmaSenha};
    for (int i = 0; i < 4; ++i) {
        grade->addWidget(new QLabel(QString::fromUtf8(rotulos[i]), gb_Korvel), i, 0);
        grade->addWidget(campos[i], i, 1);
    }
    // The filter sees the keys before the fields do, which lets eventFilter handle Enter, Escape
    // and F12 and drop characters that a password may not contain.
    for (QLineEdit* e : {ed_SenhaAntiga, ed_SenhaNova, ed_ConfirmaSenha}) {
        e->setEchoMode(QLineEdit::Password);
        e->installEventFilter(this);
    }
    cb_Usuario->installEventFilter(this);
    gb_Korvel->hide();

    gb_Motivo = new QGroupBox(" Motivo ", this);
    gb_Motivo->setObjectName("gb_Motivo");
    lb_Motivo = new QLabel(gb_Motivo);
    lb_Motivo->setObjectName("lb_Motivo");
    (new QVBoxLayout(gb_Motivo))->addWidget(lb_Motivo);
    gb_Motivo->hide();

    pn_CapsLock = new QLabel(QString::fromUtf8("CAPS LOCK está ativo!"), this);
    pn_CapsLock->setObjectName("pn_CapsLock");
    pn_CapsLock->hide();

    pn_Botoes = new QWidget(this);
    pn_Botoes->setObjectName("pn_Botoes");
    bt_Ok = new QPushButton("O&K", pn_Botoes);
    bt_Ok->setObjectName("bt_Ok");
    bt_Ok->setToolTip(QString::fromUtf8("Grava alteração da senha"));
    // Without auto-default, Enter does not press a button by itself; eventFilter decides what
    // Enter does.
    bt_Ok->setAutoDefault(false);
    bt_Cancela = new QPushButton("&Cancelar", pn_Botoes);
    bt_Cancela->setObjectName("bt_Cancela");
    bt_Cancela->setToolTip("Cancela alteração de senha");
    bt_Cancela->setAutoDefault(false);
    auto* botoes = new QHBoxLayout(pn_Botoes);
    botoes->addStretch();
    botoes->addWidget(bt_Ok);
    botoes->addWidget(bt_Cancela);
    pn_Botoes->hide();

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(gb_Motivo);
    layout->addWidget(gb_Korvel);
    layout->addWidget(pn_CapsLock);
    layout->addWidget(pn_Botoes);
    ed_SenhaNova->setMinimumWidth(200);
    // The dialog follows its size hint, so it grows and shrinks as the reason box and the other
    // groups are shown or hidden.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    CarregaGlifoBotao(bt_Ok, 50, 16);
    CarregaGlifoBotao(bt_Cancela, 12, 16);
    connect(bt_Ok, &QPushButton::clicked, this, [this] { RunGuarded([this] { bt_OkClick(); }); });
    connect(bt_Cancela, &QPushButton::clicked, this, [this] { bt_CancelaClick(); });
}

// The comparison ignores case, and blanks around the given name do not count.
bool TfrmAlterarSenha::EhDono(const std::string& pApelido) {
    return UpperCase(Trim(pApelido)) == UpperCase(ObtemDonoBanco(Conexao(), false));
}

// isHidden() reports the box's own state, so the answer is right even before the dialog is on
// screen, when isVisible() would still be false.
bool TfrmAlterarSenha::Forcada() const {
    return !gb_Motivo->isHidden();
}

// Hiding the reason box is what makes Forcada() answer false. AbreAlterarSenha also starts here,
// so a reason left from an earlier login cannot turn a new change into a forced one.
void TfrmAlterarSenha::PreparaVoluntaria() {
    gb_Motivo->hide();
    cb_Usuario->setEnabled(true);
    // the instance is reused from one login to the next
    ed_SenhaAntiga->clear();
    ed_SenhaNova->clear();
    ed_ConfirmaSenha->clear();
}

// Starts from "must be shown" and looks for grounds not to. An ordinary user is spared when CSENHA
// is filled and the password is valid and not expired, unless he accepts the offer to change it
// early. For the owner, a valid password is stored again through AlteraSenha without the dialog,
// and only an error is reported. The answer true does not by itself mean a forced change.
bool TfrmAlterarSenha::AbreAlterarSenha(const std::string& pSenha) {
    PreparaVoluntaria();
    TDbConnection& conn = Conexao();
    const std::string usuario = Trim(Sessao().UsuarioApelido);
    TDbDataSet& q = AbreUsuario(usuario);
    const std::string apelido = q.IsEmpty() ? usuario : q.FieldByName("APEUSU").AsString();
    bool mostra = true;
    if (!EhDono(usuario)) {
        if (!q.FieldByName("CSENHA").AsString().empty() && ValidaSenha(conn, apelido, pSenha, pSenha).empty() &&
            !SenhaExpirada(conn, apelido)) {
            mostra = false;
            TDbDataSet& hoje = dmAlterarSenha().qr_UsoGeral;
            hoje.Close();
            hoje.SetConnection(&conn);
            hoje.SQL().Clear();
            // Today's date comes from the database, so a wrong clock on the workstation does not
            // shift the expiry warning.
            hoje.SQL().Add("SELECT TO_CHAR(AGORA(),'DD/MM/YYYY') AS DATA_HOJE FROM DUAL");
            hoje.Open();
            const TDateTime dia = StrToDate(hoje.FieldByName("DATA_HOJE").AsString());
            hoje.Close();
            if (!q.FieldByName("VALSEN").IsNull()) {
                // Whole days are compared, whatever time VALSEN carries. With VALSEN on 10/03 and
                // today 05/03 the difference is 5 and the question appears; with 0 or 8 it does
                // not.
                const double dias = std::floor(q.FieldByName("VALSEN").AsDateTime().Val) - std::floor(dia.Val);
                if (dias >= 1 && dias <= 7) {
                    const std::string pergunta = "Senha expira em " + std::to_string(static_cast<int>(dias)) +
                                                 " dia(s)" + "\r\n" + "Deseja alterá-la agora?";
                    if (ShowMessageBox(
                            {pergunta, QString::fromUtf8("Confirmação").toStdString(), miQuestion, mbYesNo}) == idYes)
                        mostra = true;
                }
            }
        }
    } else {
        if (ValidaSenha(conn, apelido, pSenha, pSenha).empty()) {
            const std::string mensagem = AlteraSenha(conn, apelido, pSenha);
            mostra = false;
            if (!mensagem.empty())
                ExibeMensagem(mensagem, "Erro", TTipoMensagem::Erro);
        }
    }
    if (mostra) {
        // At login the owner may change only his own password; FormShow locks the list for
        // everyone else.
        if (EhDono(usuario))
            cb_Usuario->setEnabled(false);
        // The rules are tested before the expiry, so a password that fails both is reported as
        // "Senha insegura". If neither fails, as after a yes to the early offer, no reason is
        // shown and the change stays voluntary.
        if (!ValidaSenha(conn, apelido, pSenha, pSenha).empty()) {
            lb_Motivo->setText("Senha insegura");
            gb_Motivo->show();
        } else if (SenhaExpirada(conn, apelido)) {
            lb_Motivo->setText("Senha expirada");
            gb_Motivo->show();
        }
    }
    dmAlterarSenha().qr_Usuario.Close();
    return mostra;
}

// Runs at each showing. It only ever disables the user list, so the state chosen by
// PreparaVoluntaria or AbreAlterarSenha survives for the owner.
void TfrmAlterarSenha::FormShow() {
    const std::string usuario = Trim(Sessao().UsuarioApelido);
    dmDominio().CarregaComboPadrao(*cb_Usuario, 39);
    cb_Usuario->SetValue(usuario);
    // When the logged-in user is not in the list, the first entry is selected, provided there is
    // one.
    if (cb_Usuario->currentIndex() < 0 && cb_Usuario->count() > 0)
        cb_Usuario->setCurrentIndex(0);
    if (!EhDono(ToStdString(cb_Usuario->currentText())))
        cb_Usuario->setEnabled(false);
    gb_Korvel->show();
    pn_Botoes->show();
    VerificaCapsLock();
    // The focus goes to the user list when it can be changed, otherwise straight to the old
    // password.
    for (QWidget* w : {static_cast<QWidget*>(cb_Usuario), static_cast<QWidget*>(ed_SenhaAntiga)})
        if (w->isEnabled()) {
            w->setFocus();
            break;
        }
}

void TfrmAlterarSenha::showEvent(QShowEvent* pEvento) {
    QDialog::showEvent(pEvento);
    FormShow();
}

void TfrmAlterarSenha::VerificaCapsLock() {
    pn_CapsLock->setVisible(CapsLockLigado());
}

// Each check that fails shows its message and returns with the dialog still open; AlteraSenha is
// reached only when all of them have passed.
void TfrmAlterarSenha::bt_OkClick() {
    TDbConnection& conn = Conexao();
    const std::string selecionado = Trim(ToStdString(cb_Usuario->currentText()));
    const std::string antiga = Trim(ToStdString(ed_SenhaAntiga->text()));
    const std::string nova = Trim(ToStdString(ed_SenhaNova->text()));
    const std::string confirmacao = Trim(ToStdString(ed_ConfirmaSenha->text()));
    auto recusa = [](const std::string& pMensagem) { ExibeMensagem(pMensagem, "Erro", TTipoMensagem::Erro); };

    TDbDataSet& q = AbreUsuario(selecionado);
    if (!EhDono(selecionado)) {
        const std::string csenha = q.IsEmpty() ? std::string() : q.FieldByName("CSENHA").AsString();
        if (!csenha.empty()) {
            // A filled CSENHA is compared with the hexadecimal MD5 of the typed old password.
            if (csenha != MD5ParaHexa(GeraMD5(antiga)))
                return recusa("Senha do sistema inválida!");
        } else {
            // With CSENHA empty, the old password is encoded twice, with 1 and with 2, and must
            // match both SENHA1 and SENHA2; an unknown user is refused as well.
            const std::string filusu = q.IsEmpty() ? std::string() : q.FieldByName("FILUSU").AsString();
            const std::string codusu = q.IsEmpty() ? std::string() : q.FieldByName("CODUSU").AsString();
            if (q.IsEmpty() || CodificaSenha(filusu, codusu, 1, antiga) != q.FieldByName("SENHA1").AsString() ||
                CodificaSenha(filusu, codusu, 2, antiga) != q.FieldByName("SENHA2").AsString())
                return recusa("Senha de acesso ao sistema não confere com a do banco de dados!");
        }
    }
    q.Close();
    if (antiga == nova)
        return recusa("Senha nova deve ser diferente da senha antiga!");
    // ValidaSenha and AlteraSenha both answer with an error text, and an empty one means success.
    if (std::string m = ValidaSenha(conn, selecionado, nova, confirmacao); !m.empty())
        return recusa(m);
    if (std::string m = AlteraSenha(conn, selecionado, nova); !m.empty())
        return recusa(m);

    // The owner may be changing someone else's password, in which case the session's own must stay
    // as it is.
    if (SameText(selecionado, Trim(Sessao().UsuarioApelido)))
        Sessao().UsuarioSenha = ToStdString(ed_SenhaNova->text());
    // The flag has to be set before accept(), because accept() runs done(), which reads it at
    // once.
    if (Forcada()) {
        TrocaForcadaConcluida() = true;
        accept();
        return;
    }
    if (ExisteUsuarioBanco(conn, selecionado))
        ExibeMensagem("Senha alterada com sucesso!", "Atenção", TTipoMensagem::Aviso);
    else
        ExibeMensagem("Apenas a senha do sistema foi alterada!\r\nPara criar um usuário de banco é preciso alterar a "
                      "senha através do cadastro de usuários",
                      "Aviso", TTipoMensagem::Informacao);
    // An enabled list means the owner is working through several users, so the fields are emptied
    // for the next one; anybody else is finished and the dialog closes.
    if (cb_Usuario->isEnabled()) {
        ed_SenhaAntiga->clear();
        ed_SenhaNova->clear();
        ed_ConfirmaSenha->clear();
        focusNextChild();
    } else
        accept();
}

// A forced change that is given up lowers the flag first, so done() marks the session as not
// connected. A voluntary one leaves the flag alone.
void TfrmAlterarSenha::bt_CancelaClick() {
    if (Forcada())
        TrocaForcadaConcluida() = false;
    reject();
}

// accept() and reject() both end here. Only a forced change touches Conectado; cancelling a
// voluntary one keeps the user logged in.
void TfrmAlterarSenha::done(int pResultado) {
    if (Forcada())
        Sessao().Conectado = TrocaForcadaConcluida();
    QDialog::done(pResultado);
}

bool TfrmAlterarSenha::eventFilter(QObject* pObjeto, QEvent* pEvento) {
    if (pEvento->type() != QEvent::KeyPress)
        return QDialog::eventFilter(pObjeto, pEvento);
    auto* tecla = static_cast<QKeyEvent*>(pEvento);
    VerificaCapsLock();
    // Handled here so that Escape takes the same path as the cancel button instead of the dialog's
    // plain rejection.
    if (tecla->key() == Qt::Key_Escape) {
        bt_CancelaClick();
        return true;
    }
    if (tecla->key() == Qt::Key_F12) {
        if (bt_Ok->isEnabled())
            RunGuarded([this] { bt_OkClick(); });
        return true;
    }
    const bool enter = tecla->key() == Qt::Key_Return || tecla->key() == Qt::Key_Enter;
    if (enter) {
        // Enter saves only from the confirmation field with all four fields filled; anywhere else
        // it moves on to the next field.
        if (pObjeto == ed_ConfirmaSenha && !cb_Usuario->currentText().isEmpty() && !ed_SenhaAntiga->text().isEmpty() &&
            !ed_SenhaNova->text().isEmpty() && !ed_ConfirmaSenha->text().isEmpty())
            RunGuarded([this] { bt_OkClick(); });
        else
            focusNextChild();
        return true;
    }
    // The user list is exempt, since names may hold other characters. Keys without text, such as
    // the arrows, pass in the password fields too.
    if (pObjeto != cb_Usuario) {
        const QString texto = tecla->text();
        if (!texto.isEmpty() && !CaracterDeSenha(texto.at(0)))
            return true;
    }
    return QDialog::eventFilter(pObjeto, pEvento);
}

// Uses an instance of its own, apart from the one prepared at login, and frees it on return even
// if an exception passes through.
void AbreAlteracaoSenhaVoluntaria() {
    auto frm = std::make_unique<TfrmAlterarSenha>();
    frm->PreparaVoluntaria();
    frm->exec();
}

/*
 * Runs the login dialog, from the texts the user types or the program receives as parameters to an
 * open main-window connection and a filled Sessao(). FormCreate and FormShow offer the stored
 * profiles and last choices, FormActivate clears the passwords and applies the parameters, and
 * every way of confirming ends in btnOKClick and Tentativa. Tentativa calls the checking steps in
 * a fixed order, since each one relies on the connection, the open Usuario query or the fields
 * left by the step before. A failed step tells the user itself and leaves the dialog open, or
 * closes it through Abandona. When the branch is still to be chosen the attempt stops halfway, and
 * lembrados_ lets the next OK resume from there.
 */
#include "sales/shell/KVFSENHA.h"

#include "platform/rtl/Exception.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/Paths.h"
#include "platform/rtl/StrUtils.h"
#include "platform/rtl/TIniFile.h"
#include "platform/ui/EventGuard.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/QtText.h"
#include "platform/ui/TMappedComboBox.h"
#include "sales/foundation/FuncoesGerais.h"
#include "sales/foundation/GeraMD5.h"
#include "sales/foundation/KVDDB.h"
#include "sales/foundation/KVDDOMIN.h"
#include "sales/foundation/KVUCodigosPermissao.h"
#include "sales/foundation/KVUDadosServidor.h"
#include "sales/foundation/KVUDialetoBanco.h"
#include "sales/foundation/KVUMensagem.h"
#include "sales/foundation/KVUTipoMensagem.h"
#include "sales/foundation/KVUUsuarios.h"
#include "sales/foundation/KVUVerificaBanco.h"
#include "sales/shell/KVFDUMMY.h"
#include "sales/shell/KVFPRINC.h"
#include "sales/shell/KVFSEMBDE.h"
#include "sales/shell/ParametrosPrograma.h"
#include "sales/shell/PerfisConexao.h"
#include "sales/shell/Sessao.h"
#include "sales/shell/Versao.h"
#include "sales/ui/FuncoesTela.h"
#include "shared/dao/KVURegistroAcesso.h"
#include "shared/db/KVUSQLAD.h"
#include "shared/system/KVUIdentidadePrograma.h"

#include <QFocusEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <filesystem>

namespace {

// Start value of lembrados_. It stands for "no attempt has been verified yet", so the typed texts
// differ from it and Tentativa goes through the whole connection and checking sequence.
const char* const kSujeira = "##SUJEIRA##";

std::string Titulo() {
    return IdentidadeVendalo().Titulo;
}

// Raises instead of returning null, so the callers can use the result directly. DBGeral() passes
// through here too, which means that nothing in this dialog can reach the database before the main
// window exists.
TfrmMenu& Menu() {
    TfrmMenu* menu = frmMenu();
    if (!menu)
        throw Exception("Janela principal não criada.");
    return *menu;
}

TDbConnection& DBGeral() {
    return Menu().DBGeral;
}

// The branch list entry of list 31 whose code is pCodigo; an empty list when none.
TStringList FiliaisComCodigo(const std::string& pCodigo) {
    // List items have the form text, tab, code. The comparison is exact on what follows the first
    // tab: an item ending in tab and 001 is found by "001" but not by "1", and an item without a
    // tab is passed over.
    TStringList todas, uma;
    dmDominio().CarregaComboPadrao(todas, 31);
    for (const std::string& item : todas) {
        const auto tab = item.find('\t');
        if (tab != std::string::npos && item.substr(tab + 1) == pCodigo)
            uma.Add(item);
    }
    return uma;
}

// The connection error's text as the user is told it.
std::string MensagemErroConexao(const std::string& pErro) {
    // Pos counts from 1 and gives 0 when nothing is found, so these tests find the code wherever
    // it stands in the driver's text. An error that matches none of them is shown whole after a
    // general sentence.
    if (Pos("ORA-06413", pErro) > 0)
        return "Conexão não aberta. Conexão cancelada.\r\nUma das causas deste problema é a existência de "
               "caracteres\r\n"
               "especiais no caminho (path) deste programa. Para tentar corrigir\r\nelimine do caminho todos os "
               "caracteres que não são letras e números\r\nSe o problema persistir contate o seu revendedor.";
    // ConectaSessao compares its message with this exact sentence to decide whether the focus goes
    // back to the user name. A change of wording here has to be made there as well.
    if (Pos("ORA-01017", pErro) > 0 || Pos("unknown user name or password", LowerCase(pErro)) > 0)
        return "Usuário ou senha inválida. Conexão cancelada!";
    if (Pos("ORA-12154", pErro) > 0)
        return "Servidor não encontrado. Conexão cancelada!";
    return "Não foi possível conectar ao banco de dados!\r\n\r\nErro: \r\n" + pErro;
}

} // namespace

// Builds the controls, connects them and calls FormCreate last, because FormCreate fills the combo
// boxes and selects a bank type, which shows and hides controls that must exist by then.
TfrmSenha::TfrmSenha(QWidget* pParent) : QDialog(pParent) {
    setObjectName("frmSenha");
    setWindowTitle(QString::fromUtf8("Inicialização"));

    rgTipoBanco = new QGroupBox("Tipo Banco", this);
    rgTipoBanco->setObjectName("rgTipoBanco");
    rbOracle = new QRadioButton("Oracle", rgTipoBanco);
    rbPostgreSQL = new QRadioButton("PostgreSQL", rgTipoBanco);
    auto* tipos = new QHBoxLayout(rgTipoBanco);
    tipos->addWidget(rbOracle);
    tipos->addWidget(rbPostgreSQL);

    lbServidor = new QLabel("Servidor", this);
    edtServidor = new QLineEdit(this);
    edtServidor->setObjectName("edtServidor");
    cbAlias = new TMappedComboBox(this);
    cbAlias->setObjectName("cbAlias");
    cbAlias->setEditable(true);
    cbAlias->setToolTip("Selecione aqui o local de trabalho");
    edtUsuario = new QLineEdit(this);
    edtUsuario->setObjectName("edtUsuario");
    edtSenha = new QLineEdit(this);
    edtSenha->setObjectName("edtSenha");
    edtSenha->setEchoMode(QLineEdit::Password);
    edtKorvel = new QLineEdit(this);
    edtKorvel->setObjectName("edtKorvel");
    edtKorvel->setEchoMode(QLineEdit::Password);
    EditFilial = new TMappedComboBox(this);
    EditFilial->setObjectName("EditFilial");
    EditFilial->setEditable(true);
    // Keeps a typed branch code from becoming a list item of its own. The typed text is looked up
    // in the branch list later, by PreparaFiliais.
    EditFilial->setInsertPolicy(QComboBox::NoInsert);
    btnOK = new QPushButton("O&K", this);
    btnOK->setObjectName("btnOK");
    btnOK->setToolTip(QString::fromUtf8("Checa o nome do usuário e senha para prosseguir"));
    // In a QDialog an auto-default button would be pressed by Enter. Here Enter moves to the next
    // control, as eventFilter arranges, so both buttons give that behaviour up.
    btnOK->setAutoDefault(false);
    btnSai = new QPushButton("&Sair", this);
    btnSai->setObjectName("btnSai");
    btnSai->setToolTip("Abandona o Korvel");
    btnSai->setAutoDefault(false);
    // upper-case edits: the user whoever sets the text; the server as it is typed (a socket folder given
    // as parameter keeps its case)
    connect(edtServidor, &QLineEdit::textEdited, edtServidor, [e = edtServidor](const QString& pTexto) {
        // setText puts the cursor at the end, which would disturb typing in the middle of a name,
        // so the position is saved and put back. textEdited is not emitted for setText, so this
        // handler does not call itself.
        const int cursor = e->cursorPosition();
        e->setText(pTexto.toUpper());
        e->setCursorPosition(cursor);
    });
    for (QLineEdit* e : {edtUsuario})
        connect(e, &QLineEdit::textChanged, e, [e](const QString& pTexto) {
            // textChanged is emitted for setText too, so this test ends the recursion: "ana" is
            // replaced by "ANA", the signal comes again, the text now equals its upper case and
            // the handler returns.
            if (pTexto == pTexto.toUpper())
                return;
            const int cursor = e->cursorPosition();
            e->setText(pTexto.toUpper());
            e->setCursorPosition(cursor);
        });

    auto* dados = new QGridLayout;
    dados->addWidget(lbServidor, 0, 0);
    dados->addWidget(edtServidor, 0, 1);
    // The alias list shares the grid cell of the server edit. rgTipoBancoClick keeps one of the
    // two visible according to the bank type.
    dados->addWidget(cbAlias, 0, 1);
    dados->addWidget(new QLabel(QString::fromUtf8("Usuário"), this), 1, 0);
    dados->addWidget(edtUsuario, 1, 1);
    dados->addWidget(new QLabel("Senha", this), 2, 0);
    dados->addWidget(edtSenha, 2, 1);
    auto* grupoKorvel = new QGroupBox("Korvel", this);
    auto* korvel = new QGridLayout(grupoKorvel);
    korvel->addWidget(new QLabel("Senha", grupoKorvel), 0, 0);
    korvel->addWidget(edtKorvel, 0, 1);
    korvel->addWidget(new QLabel("Filial", grupoKorvel), 1, 0);
    korvel->addWidget(EditFilial, 1, 1);
    auto* botoes = new QHBoxLayout;
    botoes->addStretch();
    botoes->addWidget(btnOK);
    botoes->addWidget(btnSai);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(rgTipoBanco);
    layout->addLayout(dados);
    layout->addWidget(grupoKorvel);
    layout->addLayout(botoes);
    edtUsuario->setMinimumWidth(220);
    // The dialog follows its size hint, so it shrinks or grows by itself when the bank type group
    // or one of the controls in the shared cell is hidden or shown.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    connect(btnOK, &QPushButton::clicked, this, [this] { RunGuarded([this] { btnOKClick(); }); });
    connect(btnSai, &QPushButton::clicked, this, [this] { btnSaiClick(); });
    // A change of choice makes both buttons emit toggled, one with false and one with true. Acting
    // on true alone runs rgTipoBancoClick once, after the new button is checked.
    for (QRadioButton* r : {rbOracle, rbPostgreSQL})
        connect(r, &QRadioButton::toggled, this, [this](bool pMarcado) {
            if (pMarcado)
                rgTipoBancoClick();
        });
    // the form sees every key before its controls
    for (QWidget* w : findChildren<QWidget*>())
        w->installEventFilter(this);
    FormCreate();
}

TfrmSenha::~TfrmSenha() = default;

int TfrmSenha::TipoBancoSelecionado() const {
    // Gives -1 when neither button is checked; 0 and 1 are the same type codes that ConectaSessao
    // takes.
    return rbOracle->isChecked() ? 0 : rbPostgreSQL->isChecked() ? 1 : -1;
}

void TfrmSenha::SelecionaTipoBanco(int pIndice) {
    (pIndice == 0 ? rbOracle : rbPostgreSQL)->setChecked(true);
    // Called directly because setChecked emits nothing when the button was already checked, and
    // the visible control and its label must match the type in that case too.
    rgTipoBancoClick();
}

void TfrmSenha::rgTipoBancoClick() {
    const bool oracle = rbOracle->isChecked();
    edtServidor->setVisible(oracle);
    lbServidor->setText(oracle ? "Servidor" : "Alias");
    cbAlias->setVisible(!oracle);
}

void TfrmSenha::FormCreate() {
    CarregaGlifoBotao(btnOK, 50, 16);
    CarregaGlifoBotao(btnSai, 71, 16);
    TIniFile ini(ObtemArquivoIni());
    // The profiles are scanned while the KorvelAlias key is absent, and it is written here only
    // when a profile of that fixed name exists. The number in an AliasBDE key is the profile's
    // index, so gaps are normal: with the PostgreSQL profile in second place the one key written
    // is AliasBDE1.
    if (!ini.ValueExists("GERAL", "KorvelAlias")) {
        const std::vector<TPerfilConexao> perfis = PerfisConexao();
        for (size_t n = 0; n < perfis.size(); ++n) {
            if (SameText(Copy(perfis[n].Driver, 1, 10), "PostgreSQL"))
                ini.WriteString("GERAL", "AliasBDE" + std::to_string(n), perfis[n].Nome);
            if (UpperCase(perfis[n].Nome) == "KORVEL")
                ini.WriteBool("GERAL", "KorvelAlias", true);
        }
    }
    // Lines come as name=value and are cut at the first equals sign, so an alias that contains one
    // itself keeps the rest of its text.
    TStringList geral, aliases;
    ini.ReadSectionValues("GERAL", geral);
    for (const std::string& linha : geral)
        if (Pos("AliasBDE", linha) > 0) {
            const auto igual = linha.find('=');
            aliases.Add(igual == std::string::npos ? std::string() : linha.substr(igual + 1));
        }
    cbAlias->SetItems(aliases);
    // The flag stands for the Oracle profile. The type choice appears when this flag and the
    // default PostgreSQL alias are both present; otherwise the type is settled here, Oracle when
    // the flag is set and PostgreSQL when it is not.
    const bool oracle = ini.ReadBool("GERAL", "KorvelAlias", false);
    const bool postgres = std::any_of(aliases.begin(), aliases.end(),
                                      [](const std::string& a) { return SameText(a, "KORVEL_POSTGRESQL"); });
    rgTipoBanco->setVisible(oracle && postgres);
    SelecionaTipoBanco(oracle ? 0 : 1);
    cbAlias->setEditText("KORVEL_POSTGRESQL");
    if (aliases.Count() == 0)
        cbAlias->setToolTip(QString::fromUtf8("Nenhum banco de dados configurado em ") +
                            ToQString(ArquivoPerfisConexao()));
}

// Puts back the type, server and user stored under the ULTIMO keys. A stored type other than "0"
// or "1", including none at all, leaves the choices made by FormCreate untouched.
void TfrmSenha::FormShow() {
    const TIniFile ini(ObtemArquivoIni());
    const std::string tipo = ini.ReadString("GERAL", "ULTIMO_TIPO_BANCO", "");
    const std::string usuario = ini.ReadString("GERAL", "ULTIMO_USUARIO", "");
    const std::string servidor = ini.ReadString("GERAL", "ULTIMO_SERVIDOR", "");
    if (tipo == "0") {
        SelecionaTipoBanco(0);
        edtServidor->setText(ToQString(servidor));
        edtUsuario->setText(ToQString(usuario));
        cbAlias->setEditText("");
    } else if (tipo == "1") {
        SelecionaTipoBanco(1);
        cbAlias->setEditText(ToQString(servidor));
        edtUsuario->setText(ToQString(usuario));
        // ConectaSessao prefers any text in this edit to the host of the profile, even while the
        // edit is hidden, so a leftover here would redirect the PostgreSQL connection.
        edtServidor->clear();
    }
}

void TfrmSenha::FormActivate() {
    edtSenha->clear();
    edtKorvel->clear();
    EditFilial->SetItems(TStringList());
    EditFilial->setCurrentIndex(-1);
    // before a user is known the branch is a plain typed code
    EditFilial->setStyleSheet("QComboBox::drop-down { width: 0px; border: none; }");
    // Marks that EditFilial holds at most a typed code and no list yet. The first attempt that
    // passes the user and password checks turns it into real items in PreparaFiliais and clears
    // the flag.
    listaPendente_ = true;
    lembrados_.fill(kSujeira);
    // Comes last, since the clearing above would otherwise wipe the passwords and the branch
    // received as parameters.
    BuscaParametros();
}

void TfrmSenha::BuscaParametros() {
    // The position in this array is the parameter order: user, server, password, system password,
    // branch. A blank parameter leaves its field as FormShow or FormActivate set it.
    QLineEdit* destinos[] = {edtUsuario, edtServidor, edtSenha, edtKorvel, EditFilial->lineEdit()};
    for (int n = 1; n <= 5; ++n) {
        const std::string p = ParametroPrograma(n);
        if (!Trim(p).empty())
            destinos[n - 1]->setText(ToQString(p));
    }
    auto preenchido = [](int n) { return !Trim(ParametroPrograma(n)).empty(); };
    // The unattended mode needs all five parameters; with four of them the dialog is merely filled
    // in and waits for the user.
    automatico_ = preenchido(5) && preenchido(1) && preenchido(2) && preenchido(4) && preenchido(3);
    // Focus goes to the first field still empty. The visibility test skips the server edit when
    // the alias list is in its place.
    if (Trim(ToStdString(edtServidor->text())).empty() && edtServidor->isEnabled() && edtServidor->isVisible())
        edtServidor->setFocus();
    else if (edtUsuario->text().isEmpty())
        edtUsuario->setFocus();
    else if (edtSenha->text().isEmpty())
        edtSenha->setFocus();
    else if (edtKorvel->text().isEmpty())
        edtKorvel->setFocus();
    else
        EditFilial->setFocus();
    if (automatico_) {
        RunGuarded([this] { btnOKClick(); });
        // A successful attempt has hidden the dialog by the time this runs, so nothing happens. If
        // it is still visible the attempt failed, and it is rejected instead of waiting for a user
        // who may not be there.
        QTimer::singleShot(0, this, [this] {
            if (isVisible())
                reject();
        });
    }
}

void TfrmSenha::showEvent(QShowEvent* pEvento) {
    QDialog::showEvent(pEvento);
    // Stored values go in first, so that the parameters written by the later FormActivate replace
    // them.
    FormShow();
    // after the window is up, so that an unattended attempt may close it
    QTimer::singleShot(0, this, [this] { RunGuarded([this] { FormActivate(); }); });
}

// Returning true consumes the key before the control or QDialog sees it. Escape is taken here so
// that it follows the path of the exit button, which also clears Conectado, rather than the plain
// reject of QDialog.
bool TfrmSenha::eventFilter(QObject* pObjeto, QEvent* pEvento) {
    if (pEvento->type() == QEvent::KeyPress) {
        auto* tecla = static_cast<QKeyEvent*>(pEvento);
        if (tecla->key() == Qt::Key_Escape) {
            btnSaiClick();
            return true;
        }
        if (tecla->key() == Qt::Key_F12) {
            RunGuarded([this] { btnOKClick(); });
            return true;
        }
        if (tecla->key() == Qt::Key_Return || tecla->key() == Qt::Key_Enter) {
            // in a list dropped down from a control Enter picks the item and closes the list
            if (auto* w = qobject_cast<QWidget*>(pObjeto); w && w->window() != this)
                return QDialog::eventFilter(pObjeto, pEvento);
            // Moving the focus on is what makes Enter complete the form: leaving edtSenha proposes
            // the system password, and leaving EditFilial starts the login through EditFilialExit.
            focusNextChild();
            return true;
        }
        // at most three characters typed; a chosen item shows its whole text
        QLineEdit* filial = EditFilial->lineEdit();
        if (pObjeto == filial && !tecla->text().isEmpty() && tecla->text().at(0).isPrint() &&
            filial->text().size() - filial->selectedText().size() >= 3)
            return true;
    } else if (pEvento->type() == QEvent::FocusOut) {
        // The two exits differ in their guard. Filling in a password is harmless at any time,
        // while leaving the branch can start a login and so must not react to the focus lost when
        // the dialog is being hidden.
        if (pObjeto == edtSenha)
            edtSenhaExit();
        else if (pObjeto == EditFilial && isVisible())
            RunGuarded([this] { EditFilialExit(); });
    }
    return QDialog::eventFilter(pObjeto, pEvento);
}

void TfrmSenha::edtSenhaExit() {
    // Proposes the database password as the system password, for users who have the same in both.
    // A value already typed or received as parameter is kept.
    if (edtKorvel->text().isEmpty())
        edtKorvel->setText(edtSenha->text());
}

void TfrmSenha::EditFilialExit() {
    // Leaving the branch confirms the dialog when user and password are filled in. For one fixed
    // user name the system password may still be empty here; Tentativa then sends the focus to
    // that field instead of connecting.
    const std::string usuario = Trim(ToStdString(edtUsuario->text()));
    if (!usuario.empty() && !Trim(ToStdString(edtSenha->text())).empty() &&
        (!Trim(ToStdString(edtKorvel->text())).empty() || UpperCase(usuario) == "KORVEL"))
        btnOKClick();
}

void TfrmSenha::btnSaiClick() {
    if (QWidget* foco = focusWidget())
        foco->clearFocus();
    Sessao().Conectado = false;
    reject();
}

void TfrmSenha::Abandona() {
    Sessao().Conectado = false;
    reject();
}

// Ends a refused step while keeping the dialog open. An empty message moves the focus without a
// box, which suits an unfilled field or a check that needs no text of its own from here.
void TfrmSenha::Para(const std::string& pMensagem, QWidget* pFoco) {
    if (!pMensagem.empty())
        ExibeMensagem(pMensagem, "Aviso", TTipoMensagem::Aviso);
    if (pFoco)
        pFoco->setFocus();
}

// Owner of the database objects in upper case; comparisons with it must put the other side in
// upper case too.
std::string TfrmSenha::Dono() {
    return UpperCase(ObtemDonoBanco(DBGeral(), false));
}

void TfrmSenha::btnOKClick() {
    btnOK->setEnabled(false);
    // The destructor enables the button again on every way out of Tentativa, its many early
    // returns and an exception included.
    struct TReabilita {
        QPushButton* Botao;
        ~TReabilita() { Botao->setEnabled(true); }
    } reabilita{btnOK};
    Tentativa();
}

// One complete login attempt. Changed credentials go through connection, access record, second
// connection, version, control tables, user and password; unchanged ones go straight to the
// branch. The session fields are filled after that, and Conectado becomes true once they are in
// place.
void TfrmSenha::Tentativa() {
    TSessao& s = Sessao();
    const bool listaPendente = listaPendente_;
    if (edtUsuario->text().isEmpty())
        return Para("Informe o usuário!", edtUsuario);
    if (edtSenha->text().isEmpty())
        return Para("", edtSenha);
    if (edtKorvel->text().isEmpty())
        return Para("", edtKorvel);
    Menu().LeIniFile();
    s.ConfiguracaoLida = true;

    // The order password, user, server, system password must be the one PreparaFiliais uses when
    // it fills lembrados_, because the arrays are compared element by element.
    const std::array<std::string, 4> textos = {ToStdString(edtSenha->text()), ToStdString(edtUsuario->text()),
                                               ToStdString(edtServidor->text()), ToStdString(edtKorvel->text())};
    // True after a pass that verified these same texts and stopped for the branch to be chosen.
    // The connection and the Usuario query are then used as that pass left them.
    const bool mesmaTentativa = textos == lembrados_;
    if (!mesmaTentativa) {
        const int tipo = rbOracle->isChecked() ? 0 : 1;
        if (!ConectaSessao(tipo))
            return;

        TDbConnection& bde = DBGeral();
        try {
            // The access record is committed before the second connection is opened, because the
            // two are matched through their access rows and another connection could not see an
            // uncommitted one. A transaction already open is used instead of starting another.
            if (!bde.InTransaction())
                bde.StartTransaction();
            RegistraAcesso(ObtemUsuarioWindows(), ObtemNomeComputador(), ObtemVersaoSistema(), IdentificadorSistema(),
                           bde, 5, "T", OpcoesRegistroVendalo(tipo));
            bde.Commit();
        } catch (const EDLLError& e) {
            // Handlers are tried in order, so this one stands before the general one: it also ends
            // the program, while the other just closes the login.
            if (bde.InTransaction())
                bde.Rollback();
            ExibeMensagem(e.what(), "Aviso", TTipoMensagem::Aviso);
            s.ConfiguracaoLida = false;
            Abandona();
            // the program cannot run against a database that demands newer signing routines
            EncerraAplicacao(1);
            return;
        } catch (const std::exception& e) {
            if (bde.InTransaction())
                bde.Rollback();
            ExibeMensagem(std::string("Falha ao carregar dados para a tabela de identificação.\r\n") + e.what(), "Erro",
                          TTipoMensagem::Erro);
            s.ConfiguracaoLida = false;
            Abandona();
            return;
        }

        // Each full attempt gets a new form. If the user leaves that form without OK, its EAbort
        // passes through here, the button is enabled again on the way, and the exception ends in
        // the RunGuarded that surrounds every call of btnOKClick.
        frmConexao_ = std::make_unique<TfrmConexaoSemBde>();
        if (!frmConexao_->ValidaConexaoSemBDE(s.ConexaoServidor, s.ConexaoBanco, ToStdString(EditFilial->currentText()),
                                              ToStdString(edtSenha->text()), ToStdString(edtUsuario->text()), tipo)) {
            ShowMessageBox({"Não foi possível estabelecer conexão com o banco via BDE.", Titulo(), miError, mbOK});
            return;
        }

        if (!VersaoConfere())
            return;
        AvisoDBA();
        // AvisoDBA returns nothing; a user who answers no to its question is recognised by the
        // connection it closed.
        if (!bde.Connected())
            return;
        AtivaTraceSQL(bde);
        if (!AbreTabelasControle())
            return;
        if (!ConfereUsuario())
            return;
        if (!ConfereSenhaSistema())
            return;
    }

    // Skipped on a resumed attempt, since filling the list again would lose the branch the user
    // has just picked.
    if (!mesmaTentativa && !PreparaFiliais(listaPendente))
        return;
    if (EditFilial->currentIndex() < 0) {
        EditFilial->setCurrentIndex(-1);
        return Para("É obrigatória a indicação do local de trabalho!", EditFilial);
    }

    TDbConnection& bde = DBGeral();
    // Replaces the provisional value that AbreTabelasControle took from CODLOJ.
    s.FilialAtual = EditFilial->Value();
    {
        TDbQuery dep(&bde);
        dep.SQL().Add("SELECT COALESCE(CODDEP,CODFIL) AS FILDEP FROM TD_FIL WHERE CODFIL = :CODFIL");
        dep.ParamByName("CODFIL").SetAsString(s.FilialAtual);
        dep.Open();
        // A branch without CODDEP is its own depot through the COALESCE, and a branch with no row
        // falls back to itself too. So branch 002 with a null CODDEP gives 002.
        s.FilialDeposito = dep.IsEmpty() ? s.FilialAtual : dep.FieldByName("FILDEP").AsString();
    }
    // A pass that got as far as the closing of Usuario further down may have been followed by
    // another one with unchanged texts. The SQL and the Nome parameter from AbreTabelasControle
    // are still set, so opening is enough.
    if (!Usuario.Active())
        Usuario.Open();

    const std::string apelido = UpperCase(Usuario.FieldByName("APEUSU").AsString());
    const std::string digitado = UpperCase(Trim(ToStdString(edtUsuario->text())));
    const bool dono = apelido == Dono() && digitado == Dono();
    const std::string permis = Usuario.FieldByName("PERMIS").AsString();
    // PERMIS has one character per permission, counted from 1, while the array counts from 0:
    // permission 310 is character 310 and element 309. A string that ends earlier denies the rest,
    // so 300 characters give false for 310. The owner has them all whatever the string says.
    for (int n = 1; n <= TSessao::QuantidadePermissoes; ++n)
        s.Permissoes[static_cast<size_t>(n - 1)] = dono || (n <= Length(permis) && Copy(permis, n, 1) == "S");

    // Must come after the loop above, since Permitido reads the array it fills. For a user without
    // this permission, a true answer from VerificaAcessoSimultaneo ends the attempt.
    if (!s.Permitido(Permissao::AcessoSimultaneo) &&
        VerificaAcessoSimultaneo(bde, UpperCase(ToStdString(edtUsuario->text()))))
        return Para("", edtUsuario);

    s.UsuarioApelido = Usuario.FieldByName("APEUSU").AsString();
    s.UsaBI = Usuario.FieldByName("USANDB").AsString() == "T";
    s.PastaConsultasBI = Trim(Usuario.FieldByName("PATNDB").AsString());
    if (s.PastaConsultasBI.empty())
        s.PastaConsultasBI = IncluiBarraFinal(ExecutableDirectory()) + "Consultas";
    s.UsuarioFilial = Usuario.FieldByName("FILUSU").AsString();
    s.UsuarioCodigo = Usuario.FieldByName("CODUSU").AsString();
    // The owner gets level 0 whatever NIVUSU holds.
    s.UsuarioNivel =
        UpperCase(ToStdString(edtUsuario->text())) == Dono() ? 0 : Usuario.FieldByName("NIVUSU").AsInteger();
    // Type and server are kept in the form FormShow understands: "0" goes with the server edit,
    // "1" with the alias name rather than a host.
    s.UltimoTipoBanco = rbOracle->isChecked() ? "0" : "1";
    s.UltimoServidor =
        UpperCase(rbOracle->isChecked() ? ToStdString(edtServidor->text()) : ToStdString(cbAlias->currentText()));
    s.UsuarioSenha = ToStdString(edtSenha->text());

    // The first three characters of the chosen item's text serve as the branch code for the title
    // and the panels, while FilialAtual comes from the item's mapped value.
    const std::string codigoFilial = Copy(ToStdString(EditFilial->currentText()), 1, 3);
    std::string nomfil, cgcfil;
    // Uses again the query that AbreTabelasControle prepared. It is closed before the parameter
    // changes so that Open fetches the row of the new branch.
    Filial.Close();
    Filial.ParamByName("FILIAL").SetAsString(codigoFilial);
    Filial.Open();
    if (!Filial.IsEmpty()) {
        nomfil = Filial.FieldByName("NOMFIL").AsString();
        cgcfil = Filial.FieldByName("CGCFIL").AsString();
    }
    Filial.Close();
    std::string titulo = Titulo() + " - " + nomfil;
    // Applies the CNPJ mask: 12345678000195 becomes 12.345.678/0001-95. A value of any other
    // length is left out of the title instead of being cut in the wrong places.
    if (Length(cgcfil) == 14)
        titulo += " - " + Copy(cgcfil, 1, 2) + "." + Copy(cgcfil, 3, 3) + "." + Copy(cgcfil, 6, 3) + "/" +
                  Copy(cgcfil, 9, 4) + "-" + Copy(cgcfil, 13, 2);
    TfrmMenu& menu = Menu();
    menu.setWindowTitle(ToQString(titulo));

    // A panel the main window does not have is passed over, and an empty hint keeps the tooltip
    // already there.
    auto painel = [&menu](const char* pNome, const std::string& pTexto, const std::string& pDica) {
        if (auto it = menu.Paineis.find(pNome); it != menu.Paineis.end()) {
            it->second->setText(ToQString(pTexto));
            if (!pDica.empty())
                it->second->setToolTip(ToQString(pDica));
        }
    };
    painel("pnFil", codigoFilial, "Unidade " + codigoFilial);
    painel("pnUsuario", s.UsuarioApelido, "");
    painel("pnEmpresa", nomfil, "Nome da Filial");
    const std::string exe = VersaoExecutavel();
    // The first character is the major number and up to three more are the decimals: "1234" is
    // shown as 1.234, and "5" as 5.0.
    const std::string decimais = Copy(exe, 2, 3);
    painel("pnVersao",
           "Versão: " + DetalheVersaoSistema + Copy(exe, 1, 1) + "." + (decimais.empty() ? "0" : decimais) + " " +
               ObtemRelease(false) + " " + ObtemBuild() + " " + ObtemVersaoBase(&bde),
           "Versão do Sistema");

    // Set before the remaining steps, which can still withdraw it through Abandona. The steps that
    // follow also depend on the user code, nickname and branch stored above.
    s.Conectado = true;
    ApagaTemporariosUsuario();
    PreparaCabecalhoRelatorio();
    s.VendedorFilial = s.UsuarioFilial;
    s.VendedorCodigo = s.UsuarioCodigo;
    RegraImpressoraFiscal();
    {
        // The default customer and payment plan for sales without an identified one. With no row
        // in KV_CFG the session keeps the values it had.
        TDbQuery cfg(&bde);
        cfg.SQL().Add("SELECT VC_FILCLI, VC_CODCLI, VC_FILPGT, VC_CODPGT FROM KV_CFG");
        cfg.Open();
        if (!cfg.IsEmpty()) {
            s.ConsumidorFilial = cfg.FieldByName("VC_FILCLI").AsString();
            s.ConsumidorCodigo = cfg.FieldByName("VC_CODCLI").AsString();
            s.ConsumidorPlanoFilial = cfg.FieldByName("VC_FILPGT").AsString();
            s.ConsumidorPlanoCodigo = cfg.FieldByName("VC_CODPGT").AsString();
        }
    }
    Usuario.Close();
    if (!VerificaVersaoPostgreSQL(bde))
        return Abandona();
    // RegraImpressoraFiscal returns nothing, so a login it has abandoned is recognised by the
    // cleared Conectado, and this check is then skipped.
    if (s.Conectado && !VerificaObjetosBanco(bde, UpperCase(ToStdString(edtUsuario->text())) == Dono()))
        return Abandona();
    VerificaEstatisticas(bde, true);
    // The result of a QDialog is Rejected from the start, so that value alone proves nothing. A
    // visible dialog is accepted, while one already closed by Abandona is both Rejected and hidden
    // and must keep its refusal.
    if (result() != QDialog::Rejected || isVisible())
        accept();
}

// Sets the session and the SQL dialect for the type, then opens the main connection. Errors are
// shown here and not passed on; the caller learns the outcome from the returned connection state.
bool TfrmSenha::ConectaSessao(int pTipo) {
    TSessao& s = Sessao();
    if (pTipo == 0) {
        s.AliasBanco = "KORVEL";
        s.BancoPostgreSQL = false;
        tipoTag_ = "ORA";
    } else {
        s.AliasBanco = ToStdString(cbAlias->currentText());
        s.BancoPostgreSQL = true;
        tipoTag_ = "PGSQL";
    }
    // Two separate dialect settings have to agree, and both are made before any statement of this
    // login is built, since SQL text depends on them.
    vendalo::SetTipoBancoSQL(static_cast<uint8_t>(pTipo));
    SetTipoBancoSQL(pTipo);

    TDbConnection& bde = DBGeral();
    // Closing the connection of an earlier attempt first keeps a failure below from returning true
    // on account of the old one, and lets the properties be set on a closed connection.
    bde.Close();
    try {
        TPerfilConexao perfil;
        const bool temPerfil = LocalizaPerfilConexao(s.AliasBanco, perfil);
        std::string servidor;
        // Oracle takes host:port:database, with 1521 when the profile has no port: host db1 and
        // database ORCL give db1:1521:ORCL. PostgreSQL takes host:port, or the host alone when the
        // port is 0, and gets its database through SetDatabase.
        if (temPerfil)
            servidor = pTipo == 0
                           ? perfil.Host + ":" + std::to_string(perfil.Porta ? perfil.Porta : 1521) + ":" + perfil.Banco
                           : perfil.Host + (perfil.Porta ? ":" + std::to_string(perfil.Porta) : std::string());
        // A typed server wins over the profile. The edit is read for PostgreSQL as well, where it
        // is hidden but may have been filled by the second parameter.
        if (!edtServidor->text().isEmpty()) {
            s.ServidorBanco = ToStdString(edtServidor->text());
            servidor = s.ServidorBanco;
        }
        // Raised inside the try so that it is shown like any connection error. With a server
        // given, a missing profile is acceptable and its fields keep their defaults.
        if (!temPerfil && servidor.empty())
            throw Exception("Alias não encontrado: " + s.AliasBanco + " (" + ArquivoPerfisConexao() + ")");
        bde.SetProviderName(pTipo == 0 ? "Oracle" : "PostgreSQL");
        bde.SetServer(servidor);
        bde.SetDatabase(perfil.Banco);
        bde.SetUsername(ToStdString(edtUsuario->text()));
        bde.SetPassword(ToStdString(edtSenha->text()));
        bde.SetLoginPrompt(false);
        // this connection and every later one of the program wait as the profile says (a server typed without
        // one, as a profile that says nothing), and go through the driver it names
        SetDefaultDbWaits(perfil.Esperas);
        bde.SetWaits(perfil.Esperas);
        if (temPerfil)
            SetDefaultDbTransport(TransportePerfil(perfil));
        bde.Open();
    } catch (const std::exception& e) {
        const std::string mensagem = MensagemErroConexao(e.what());
        ExibeMensagem(mensagem, "Atenção", TTipoMensagem::Aviso);
        if (mensagem == "Usuário ou senha inválida. Conexão cancelada!")
            edtUsuario->setFocus();
    }
    return bde.Connected();
}

// Compares the database's identification row with the program and refuses the login at the first
// difference. It also leaves the base version in verbas_ and the store code in the session for
// later steps.
bool TfrmSenha::VersaoConfere() {
    TSessao& s = Sessao();
    TDbConnection& bde = DBGeral();
    int resultado = 0;
    std::string base, configurada, detalhe, personalizada;
    try {
        TDbQuery idf(&bde);
        idf.SQL().Add("SELECT * FROM KV_IDF");
        idf.Open();
        s.CodigoLoja = idf.FieldByName("CODLOJ").AsString();
        base = idf.FieldByName("VERBAS").AsString();
        verbas_ = base;
        configurada = IdentidadeVendalo().VersaoBanco;
        detalhe = idf.FieldByName("VERDET").AsString();
        personalizada = idf.FieldByName("VERPER").AsString();
        const int releasePrograma = NumeroRelease();
        const int releaseBase = ObtemReleaseBase(&bde);
        // With equal versions a different release is a warning and does not refuse the login by
        // itself; the numbered checks below decide that.
        if (base == configurada && releasePrograma != releaseBase)
            ExibeMensagem(Format("Release do sistema (%s) está diferente da base de dados (%s).%sFaça a atualização.",
                                 IntToStr(releasePrograma), IntToStr(releaseBase), "\r\n\r\n"),
                          "Aviso", TTipoMensagem::Aviso);
        // Compared as numbers, so that 95 is less than 100. A text that is not a number counts as
        // 0. For example, base 410 against configured 405 gives result 1, and the reverse gives 2.
        const int b = StrToIntDef(base, 0);
        const int c = StrToIntDef(configurada, 0);
        if (b > c)
            resultado = 1;
        else if (c > b)
            resultado = 2;
        else if (detalhe != DetalheVersaoSistema)
            resultado = 3;
        else if (personalizada != VersaoPersonalizadaSistema)
            resultado = 4;
        else if (!VerificaBancoSessao(&bde))
            resultado = 5;
    } catch (const std::exception&) {
        ShowMessageBox({"Falha na checagem das filiais!", Titulo(), miError, mbOK});
        return false;
    }
    const std::string cr = "\r\n\r\n";
    std::string texto;
    switch (resultado) {
    case 0:
        return true;
    case 1:
        texto = Format("Versão da base de dados (%s) maior que a configurada para o sistema (%s).%sFaça o \"upgrade\" "
                       "do Korvel para continuar.",
                       base, configurada, cr);
        break;
    case 2:
        texto = Format("Versão configurada para o sistema (%s) maior que a da base (%s).%sEntre em contato com o "
                       "administrador do banco de dados para que ele faça a atualização.",
                       configurada, base, cr);
        break;
    case 3:
        texto = Format("Detalhe da versão configurada para o sistema (%s) é diferente da base (%s).%sUtilize a versão "
                       "correta do Korvel para continuar.",
                       DetalheVersaoSistema, detalhe, cr);
        break;
    case 4:
        texto = Format("Versão personalizada configurada para o sistema (%s) é diferente da base (%s).%sUtilize a "
                       "versão correta do Korvel para continuar.",
                       VersaoPersonalizadaSistema, personalizada, cr);
        break;
    // Result 5, where VerificaBancoSessao refused the database although all version fields agree.
    default:
        texto = "O banco de dados precisa ser atualizado para utilizar esta release.";
    }
    Para(texto, edtUsuario);
    return false;
}

// Warns a user who has DBA rights without being the owner of the objects. The owner, a dialect
// that supplies no query for this, and a user for whom the query finds no row all pass without a
// question.
void TfrmSenha::AvisoDBA() {
    TDbConnection& bde = DBGeral();
    try {
        const std::string usuario = ToStdString(edtUsuario->text());
        if (UpperCase(usuario) == UpperCase(ObtemDonoBanco(bde, true)))
            return;
        const std::string sql = vendalo::SQLUsuarioDBA();
        if (sql.empty())
            return;
        TDbQuery uso(&bde);
        uso.SQL().Add(sql);
        uso.ParamByName("GRANTEE").SetAsString(usuario);
        uso.Open();
        if (uso.IsEmpty())
            return;
        const int resposta = ShowMessageBox(
            {"Você possui privilégios de DBA, porém não é o proprietário dos objetos do Korvel 2000. Isso poderá "
             "provocar problemas de desempenho do aplicativo. Recomenda-se que você acesse esse aplicativo como "
             "proprietário ou como usuário comum.\rDeseja prosseguir mesmo assim?",
             Titulo(), miQuestion, mbYesNo});
        if (resposta == idNo) {
            // The query is closed before its connection. The closed connection is the refusal that
            // Tentativa tests for after this call.
            uso.Close();
            bde.Close();
        }
    } catch (const std::exception&) {
        // the DBA warning is advice only: its failures do not stop the login
    }
}

// Opens or prepares what the later steps read. Usuario stays open with the user's row for the user
// check, the password check, the branch choice and the session fields.
bool TfrmSenha::AbreTabelasControle() {
    TSessao& s = Sessao();
    TDbConnection& bde = DBGeral();
    try {
        Usuario.Close();
        Usuario.SetConnection(&bde);
        Usuario.SQL().Clear();
        // The database function supplies the string of permission characters as PERMIS beside the
        // columns of the user's row, so one query serves both.
        Usuario.SQL().Add("SELECT PERMISSOESUSUARIO(USU.FILUSU, USU.CODUSU) AS PERMIS, USU.*");
        Usuario.SQL().Add("  FROM KV_USU USU");
        Usuario.SQL().Add(" WHERE UPPER(USU.APEUSU) = :Nome");
        Usuario.ParamByName("Nome").SetAsString(UpperCase(ToStdString(edtUsuario->text())));
        Usuario.Open();
        // This query is prepared but not opened: its FILIAL parameter is set by each of its users,
        // first ConfereUsuario and later Tentativa.
        Filial.Close();
        Filial.SetConnection(&bde);
        Filial.SQL().Clear();
        Filial.SQL().Add("SELECT NOMFIL, CGCFIL, FILATI FROM TD_FIL WHERE CODFIL = :FILIAL");
        TDbQuery cfg(&bde);
        cfg.SQL().Add("SELECT * FROM KV_CFG");
        cfg.Open();
        TDbQuery idf(&bde);
        idf.SQL().Add("SELECT * FROM KV_IDF");
        idf.Open();
        Menu().CarregaListasDominio(Menu().QryTabela);
        // Provisional branch from the identification row, in force until the user's choice is
        // confirmed in Tentativa.
        s.FilialAtual = idf.FieldByName("CODLOJ").AsString();
        s.ValidadeOrcamento = cfg.IsEmpty() ? 0 : cfg.FieldByName("VLDORC").AsInteger();
        const std::string empresa = cfg.IsEmpty() ? std::string() : cfg.FieldByName("NOMEMP").AsString();
        Menu().setWindowTitle(ToQString(Titulo() + " - " + empresa));
    } catch (const std::exception& e) {
        ExibeMensagem(std::string("Não foi possível abrir tabelas de controle:\r\n") + e.what(), "Erro",
                      TTipoMensagem::Erro);
        return false;
    }
    return true;
}

// Refuses in this order: unknown user, inactive user, maintenance, missing access permission,
// deactivated branch. The empty test comes first because the others read fields of the row.
bool TfrmSenha::ConfereUsuario() {
    if (Usuario.IsEmpty()) {
        Para("Usuário não tem acesso ao " + Titulo() + ".", edtSenha);
        return false;
    }
    if (Usuario.FieldByName("SIGNAT").AsInteger() < 0) {
        Para("Usuário inativo não pode acessar o " + Titulo() + ".", edtSenha);
        return false;
    }
    if (VerificaManutencao(DBGeral())) {
        Para("", edtSenha);
        return false;
    }
    const bool dono = UpperCase(Usuario.FieldByName("APEUSU").AsString()) == Dono();
    const std::string permis = Usuario.FieldByName("PERMIS").AsString();
    // Character 310 of PERMIS must be S. A shorter string gives an empty copy and refuses as well;
    // the owner is exempt.
    if (!dono && Copy(permis, 310, 1) != "S") {
        Para("Usuário não possui a permissão 310 de acesso ao " + Titulo(), edtSenha);
        return false;
    }
    Filial.Close();
    Filial.ParamByName("FILIAL").SetAsString(ToStdString(EditFilial->currentText()));
    Filial.Open();
    const std::string filati = Filial.IsEmpty() ? std::string() : Filial.FieldByName("FILATI").AsString();
    Filial.Close();
    // Character 258 lets a user into a branch whose FILATI is F. When no branch row is found
    // filati is empty, and this test does not refuse.
    if (!dono && Copy(permis, 258, 1) != "S" && filati == "F") {
        Para("Usuário não tem permissão [258] - Logar em filial desativada ", edtSenha);
        return false;
    }
    return true;
}

// Checks the program's own password, as distinct from the one that opened the connection. The
// owner of the database is not asked for it.
bool TfrmSenha::ConfereSenhaSistema() {
    if (UpperCase(ToStdString(edtUsuario->text())) == Dono())
        return true;
    const std::string csenha = Usuario.FieldByName("CSENHA").AsString();
    // A filled CSENHA decides alone, by comparing the hexadecimal MD5 of the typed text. The older
    // pair SENHA1 and SENHA2 is consulted when it is empty.
    if (!csenha.empty()) {
        if (csenha == MD5ParaHexa(GeraMD5(ToStdString(edtKorvel->text()))))
            return true;
        Para("Senha de acesso ao " + Titulo() + " inválida!", edtKorvel);
        return false;
    }
    const std::string senha = Trim(ToStdString(edtKorvel->text()));
    const std::string filusu = Usuario.FieldByName("FILUSU").AsString();
    const std::string codusu = Usuario.FieldByName("CODUSU").AsString();
    // Both parts have to match. The coding takes in the user's branch and code, so the same
    // password gives different values for different users.
    if (CodificaSenha(filusu, codusu, 1, senha) != Usuario.FieldByName("SENHA1").AsString() ||
        CodificaSenha(filusu, codusu, 2, senha) != Usuario.FieldByName("SENHA2").AsString()) {
        Para("Senha de acesso ao " + Titulo() + " não confere com a do banco de dados!", edtKorvel);
        return false;
    }
    TDbConnection& bde = DBGeral();
    const std::string apelido = Usuario.FieldByName("APEUSU").AsString();
    std::string mensagem;
    // The password was right, so it is handed to AlteraSenha again as it stands. An expired one
    // must pass ValidaSenha first. A message from AlteraSenha is shown, but the login goes on.
    if (SenhaExpirada(bde, apelido)) {
        if (ValidaSenha(bde, apelido, senha, senha).empty())
            mensagem = AlteraSenha(bde, apelido, senha);
    } else
        mensagem = AlteraSenha(bde, apelido, senha);
    if (!mensagem.empty())
        ExibeMensagem(mensagem, "Aviso", TTipoMensagem::Aviso);
    return true;
}

// An empty code loads the whole branch list; any other leaves the entries with exactly that code,
// which may be none.
void TfrmSenha::PreencheFiliais(const std::string& pCodigo) {
    if (pCodigo.empty()) {
        TStringList todas;
        dmDominio().CarregaComboPadrao(todas, 31);
        EditFilial->SetItems(todas);
    } else
        EditFilial->SetItems(FiliaisComCodigo(pCodigo));
}

// Turns the typed branch into a selected list item and applies the user's fixed branch. False
// means that the attempt stops here, either for the user to choose or because the program is
// ending.
bool TfrmSenha::PreparaFiliais(bool pListaPendente) {
    bool preparada = !pListaPendente;
    if (pListaPendente && !Trim(ToStdString(EditFilial->currentText())).empty()) {
        const TStringList uma = FiliaisComCodigo(ToStdString(EditFilial->currentText()));
        EditFilial->SetItems(uma);
        // A typed code is settled when exactly one item has it. With no match or with duplicates
        // the list is filled again below and the choice is made there.
        preparada = uma.Count() == 1;
        if (preparada)
            EditFilial->setCurrentIndex(0);
    } else if (pListaPendente)
        preparada = false;
    listaPendente_ = false;
    EditFilial->setStyleSheet(QString());
    // Read before the list is replaced, so that it can be compared with the branch the user is
    // restricted to.
    const std::string digitada = ToStdString(EditFilial->currentText());

    const std::string filatv = Usuario.FieldByName("FILATV").AsString();
    if (filatv.empty()) {
        // The credentials are recorded now that all checks have passed, and before the return that
        // waits for a choice. The next OK then finds them equal and goes straight on with the
        // chosen branch.
        lembrados_ = {ToStdString(edtSenha->text()), ToStdString(edtUsuario->text()), ToStdString(edtServidor->text()),
                      ToStdString(edtKorvel->text())};
        if (!preparada)
            PreencheFiliais("");
        // Anything but a single item, an empty list included, needs the user, so the list is
        // opened and the attempt stops. An unattended start is handled separately below.
        if (EditFilial->count() != 1 && !automatico_) {
            ExibeMensagem("Indique o local de trabalho!", "Aviso", TTipoMensagem::Aviso);
            EditFilial->setCurrentIndex(-1);
            EditFilial->setFocus();
            EditFilial->showPopup();
            return false;
        }
        if (EditFilial->count() > 1 && automatico_ && !preparada) {
            // a launcher's DAVs must not land in a branch it did not name
            ExibeMensagem("É obrigatória a indicação do local de trabalho!", "Aviso", TTipoMensagem::Aviso);
            EditFilial->setCurrentIndex(-1);
            EncerraAplicacao(1);
            return false;
        }
        // What is left is a list with one item, which is selected, or an empty one, whose -1 is
        // refused by Tentativa.
        if (!preparada)
            EditFilial->setCurrentIndex(EditFilial->count() > 0 ? 0 : -1);
    } else {
        // FILATV ties the user to one branch, whatever was typed. A different text leads to a
        // warning, and the login continues in the permitted branch. A code that matches no item
        // gives -1, which Tentativa refuses.
        PreencheFiliais(filatv);
        EditFilial->setCurrentIndex(EditFilial->count() > 0 ? 0 : -1);
        const std::string nova = ToStdString(EditFilial->currentText());
        if (digitada != nova)
            ExibeMensagem("Usuário não tem acesso neste local de trabalho - " + digitada + "\n\r" +
                              "Local permitido - " + nova,
                          "Aviso", TTipoMensagem::Aviso);
    }
    return true;
}

void TfrmSenha::ApagaTemporariosUsuario() {
    const std::string pasta = ObtemDiretorioTemp();
    if (pasta.empty())
        return;
    // Temporary files are recognised by a dollar sign and the user code filled with zeros to three
    // places, so code 7 gives $007. The session's user code must therefore be set before this
    // runs.
    const std::string prefixo = "$" + PadLeft(Trim(Sessao().UsuarioCodigo), 3, U'0');
    std::vector<std::filesystem::path> arquivos;
    std::error_code ec;
    // The names are gathered before anything is deleted, because removing files while a directory
    // is being read may affect the entries still to come. With the error code overload, an
    // unreadable folder gives an empty loop instead of an exception.
    for (const auto& e : std::filesystem::directory_iterator(pasta, ec))
        if (e.is_regular_file(ec) && e.path().filename().string().rfind(prefixo, 0) == 0)
            arquivos.push_back(e.path());
    std::sort(arquivos.begin(), arquivos.end());
    // Goes from the last name to the first. A file that cannot be removed, for example because it
    // is in use, is left behind without stopping the login.
    for (auto it = arquivos.rbegin(); it != arquivos.rend(); ++it)
        std::filesystem::remove(*it, ec);
}

// Prepares a query of one row whose columns are all parameters, so that reports get the header
// values like ordinary fields. It is left closed with its parameters set. The casts give each
// parameter a text type and a width, which a bare parameter in a select list does not have.
void TfrmSenha::PreparaCabecalhoRelatorio() {
    TDUMMY* dummy = DUMMY();
    if (!dummy)
        return;
    TDbDataSet& q = dummy->IDFCFG;
    q.Close();
    q.SQL().Clear();
    q.SQL().Add("SELECT CAST(:VERSAO AS VARCHAR(200)) AS VERSAO,");
    q.SQL().Add("       CAST(:VEREXE AS VARCHAR(200)) AS VEREXE,");
    q.SQL().Add("       CAST(:VERBAS AS VARCHAR(200)) AS VERBAS,");
    q.SQL().Add("       CAST(:NOMEMP AS VARCHAR(200)) AS NOMEMP,");
    q.SQL().Add("       CAST(:APEUSU AS VARCHAR(200)) AS APEUSU,");
    q.SQL().Add("       CAST(:CODFIL AS VARCHAR(200)) AS CODFIL");
    q.SQL().Add("FROM DUAL");
    std::string nomemp;
    {
        TDbQuery cfg(&DBGeral());
        cfg.SQL().Add("SELECT NOMEMP FROM KV_CFG");
        cfg.Open();
        if (!cfg.IsEmpty())
            nomemp = cfg.FieldByName("NOMEMP").AsString();
    }
    // Joins program version, database tag and base version: 1234 on PostgreSQL with base 410 gives
    // 1234/PGSQL-410. The tag comes from ConectaSessao and verbas_ from VersaoConfere, so both
    // must have run.
    q.ParamByName("VERSAO").SetAsString(VersaoExecutavel() + "/" + tipoTag_ + "-" + verbas_);
    q.ParamByName("VEREXE").SetAsString(VersaoExecutavel());
    q.ParamByName("VERBAS").SetAsString(tipoTag_ + "-" + verbas_);
    q.ParamByName("NOMEMP").SetAsString(nomemp);
    q.ParamByName("APEUSU").SetAsString(Sessao().UsuarioApelido);
    q.ParamByName("CODFIL").SetAsString(Sessao().FilialAtual);
}

// For a branch in the state ES the DAVNFS flag is switched from T to F at login. Other states, a
// flag already different from T and a missing branch row leave the database untouched.
void TfrmSenha::RegraImpressoraFiscal() {
    TDbConnection& bde = DBGeral();
    TDbQuery fil(&bde);
    fil.SQL().Add("SELECT UFLOJA, DAVNFS FROM TD_FIL WHERE CODFIL = :CODFIL");
    fil.ParamByName("CODFIL").SetAsString(Sessao().FilialAtual);
    fil.Open();
    if (fil.IsEmpty() || Trim(fil.FieldByName("UFLOJA").AsString()) != "ES" ||
        fil.FieldByName("DAVNFS").AsString() != "T")
        return;
    try {
        if (!bde.InTransaction())
            bde.StartTransaction();
        TDbQuery grava(&bde);
        grava.SQL().Add("UPDATE TD_FIL SET DAVNFS = 'F' WHERE CODFIL = :CODFIL");
        grava.ParamByName("CODFIL").SetAsString(Sessao().FilialAtual);
        grava.ExecSQL();
        bde.Commit();
    } catch (const std::exception&) {
        // The update is undone before the message box, so that no transaction stays open while the
        // user reads it. Abandona then closes the dialog, and Tentativa notices this through
        // Conectado and the dialog result.
        if (bde.InTransaction())
            bde.Rollback();
        ShowMessageBox(
            {"Falha ao alterar dados para a Obrigatoriedade de Impressora Fiscal.", Titulo(), miError, mbOK});
        Sessao().ConfiguracaoLida = false;
        Abandona();
    }
}

/*
 * Asks for a user name and system password in a modal prompt, checks them with ValidaSenhaUsuario
 * and, when a permission number is given, decides whether that user may go ahead. Showing the
 * prompt runs FormShow, which clears the previous result; btnOKClick then fills filial_, codigo_
 * and permissoes_, and IdentificaUsuario copies them to the caller. SolicitaAutorizacao builds on
 * that with the permission checks. A single service object at the end offers this prompt and three
 * other dialogs to the program through interfaces.
 */
#include "sales/dialogs/KVFckaut.h"
#include "platform/ui/QtText.h"
#include "sales/dialogs/KVFLCNAE.h"

#include "platform/db/TDbQuery.h"
#include "platform/rtl/StrUtils.h"
#include "platform/ui/ModalDialog.h"
#include "sales/customers/ServicosParceiro.h"
#include "sales/dialogs/KVFATUIFC.h"
#include "sales/dialogs/KVFAUTRE.h"
#include "sales/dialogs/KVFDATPRO.h"
#include "sales/dialogs/kvfautor.h"
#include "sales/foundation/FuncoesGerais.h"
#include "sales/foundation/KVUDadosServidor.h"
#include "sales/foundation/KVUMensagem.h"
#include "sales/foundation/KVUTipoMensagem.h"
#include "sales/foundation/KVUUsuarios.h"
#include "sales/shell/KVFPRINC.h"
#include "sales/shell/RegistroFormularios.h"
#include "sales/shell/ServicosTelas.h"
#include "sales/shell/Sessao.h"
#include "sales/ui/FuncoesTela.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>

namespace {} // namespace

// A reference into the session, not a copy: btnOKClick writes through it and FormShow reads it at
// the next showing.
std::string& TfrmAutoriza::NomeLembrado() {
    return Sessao().UsuarioIdentificado;
}

std::string& TfrmAutoriza::VendedorLembrado() {
    return Sessao().VendedorIdentificado;
}

TfrmAutoriza::TfrmAutoriza(TDbConnection* pConexao, QWidget* pParent) : QDialog(pParent), conexao_(pConexao) {
    setObjectName("frmAutoriza");
    setWindowTitle(QString::fromUtf8("Autorização"));
    setModal(true);
    auto* coluna = new QVBoxLayout(this);
    coluna->setContentsMargins(6, 4, 6, 4);
    coluna->setSpacing(2);
    auto* quadro = new QGroupBox("Korvel", this);
    auto* grade = new QGridLayout(quadro);
    grade->setContentsMargins(6, 2, 6, 4);
    grade->setVerticalSpacing(1);
    lbVendedor = new QLabel("Vendedor", quadro);
    lbVendedor->setObjectName("lbVendedor");
    edVendedor = new QLineEdit(quadro);
    edVendedor->setObjectName("edVendedor");
    // Hidden widgets take no room in a Qt layout, so the prompt starts at the user name until a
    // caller shows both seller widgets.
    lbVendedor->hide();
    edVendedor->hide();
    Label1 = new QLabel(QString::fromUtf8("Usuário"), quadro);
    Label1->setObjectName("Label1");
    edNome = new QLineEdit(quadro);
    edNome->setObjectName("edNome");
    auto* rotuloSenha = new QLabel("Senha Sistema", quadro);
    edSenha = new QLineEdit(quadro);
    edSenha->setObjectName("edSenha");
    edSenha->setEchoMode(QLineEdit::Password);
    grade->addWidget(lbVendedor, 0, 0);
    grade->addWidget(edVendedor, 1, 0);
    grade->addWidget(Label1, 2, 0);
    grade->addWidget(edNome, 3, 0);
    grade->addWidget(rotuloSenha, 4, 0);
    grade->addWidget(edSenha, 5, 0);
    coluna->addWidget(quadro);
    // The buttons stand at fixed places, as FormShow puts them.
    auto* botoes = new QWidget(this);
    botoes->setFixedHeight(30);
    btnOk = new QPushButton("O&K", botoes);
    btnOk->setObjectName("btnOk");
    btnOk->setToolTip("Checar nome do supervisor e senha para prosseguir");
    // Without auto-default a focused button does not claim Enter, and the key goes on to
    // keyPressEvent.
    btnOk->setAutoDefault(false);
    btnSai = new QPushButton("Sair", botoes);
    btnSai->setObjectName("btnSai");
    btnSai->setAutoDefault(false);
    btnOk->setGeometry(34, 2, 88, 26);
    btnSai->setGeometry(127, 2, 88, 26);
    coluna->addWidget(botoes);
    CarregaGlifoBotao(btnOk, 50, 16);
    CarregaGlifoBotao(btnSai, 71, 16);
    CampoMaiusculo(edNome);
    CampoMaiusculo(edVendedor);
    connect(edNome, &QLineEdit::editingFinished, this, [this] { edNomeExit(); });
    connect(edVendedor, &QLineEdit::editingFinished, this, [this] { edVendedorExit(); });
    connect(btnOk, &QPushButton::clicked, this, [this] { btnOKClick(); });
    connect(btnSai, &QPushButton::clicked, this, [this] { btnSaiClick(); });
    // The layout may squeeze the rows to the prompt's fixed size.
    setMinimumSize(1, 1);
    resize(270, 158);
}

// The fallback is resolved at each call, so the main window need not exist yet when the prompt is
// constructed without a connection.
TDbConnection& TfrmAutoriza::Conexao() {
    return conexao_ ? *conexao_ : frmMenu()->DBGeral;
}

void TfrmAutoriza::showEvent(QShowEvent* pEvento) {
    QDialog::showEvent(pEvento);
    FormShow();
}

// Enter and Escape return without calling QDialog, so its own default-button and reject handling
// does not run on top of the two click handlers.
void TfrmAutoriza::keyPressEvent(QKeyEvent* pEvento) {
    switch (pEvento->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        btnOKClick();
        return;
    case Qt::Key_Escape:
        btnSaiClick();
        return;
    default:
        QDialog::keyPressEvent(pEvento);
    }
}

// Clears the typed name, the password and the last result, so a prompt object that is shown again
// does not carry over the earlier user. The session values go in last because the clearing above
// would wipe the name. edVendedor keeps its text unless the session holds a seller.
void TfrmAutoriza::FormShow() {
    edNome->clear();
    edSenha->clear();
    filial_.clear();
    codigo_.clear();
    permissoes_.clear();
    // isVisibleTo tells whether the caller left the field shown inside the dialog, whatever the
    // state of the dialog itself. This caption replaces the one IdentificaUsuario has set.
    if (edVendedor->isVisibleTo(this)) {
        Label1->setText(QString::fromUtf8("Responsável"));
        edVendedor->setFocus();
    } else
        edNome->setFocus();
    btnOk->move(34, btnOk->y());
    btnSai->move(127, btnSai->y());
    // The salesman rows a caller shows make the prompt taller than its own 158 pixels.
    resize(270, edVendedor->isVisibleTo(this) ? std::max(158, minimumSizeHint().height()) : 158);
    if (!Trim(VendedorLembrado()).empty())
        edVendedor->setText(ToQString(VendedorLembrado()));
    if (!Trim(NomeLembrado()).empty())
        edNome->setText(ToQString(NomeLembrado()));
}

// A name made only of digits is filled with zeros on the left to 10 characters: "123" gets 7 zeros
// and becomes "0000000123". Longer numbers and names with any other character stay as typed, and a
// second call changes nothing.
void TfrmAutoriza::edNomeExit() {
    const std::string nome = ToStdString(edNome->text());
    if (!nome.empty() && std::all_of(nome.begin(), nome.end(), [](char c) { return c >= '0' && c <= '9'; }))
        edNome->setText(ToQString(std::string(nome.size() < 10 ? 10 - nome.size() : 0, '0') + nome));
}

// Looks up the seller by nickname, trimmed and in upper case. The query is closed before its
// connection and SQL are replaced, and is left open afterwards so that callers can read the row.
void TfrmAutoriza::edVendedorExit() {
    qrDinVendedor.Close();
    qrDinVendedor.SetConnection(&Conexao());
    qrDinVendedor.SQL().SetText("SELECT FILUSU, CODUSU, PERMISSOESUSUARIO(FILUSU, CODUSU) AS PERMIS FROM KV_USU "
                                "WHERE APEUSU = :APEUSU");
    qrDinVendedor.ParamByName("APEUSU").SetAsString(UpperCase(Trim(ToStdString(edVendedor->text()))));
    qrDinVendedor.Open();
    if (qrDinVendedor.IsEmpty()) {
        ExibeMensagem("Vendedor não cadastrado!", "Mensagem", TTipoMensagem::Aviso);
        edVendedor->setFocus();
    }
}

// Each failed check shows a message, puts the focus on the field to correct and leaves the prompt
// open. The result members and the session change only after the password is accepted.
void TfrmAutoriza::btnOKClick() {
    if (edNome->text().isEmpty()) {
        ExibeMensagem("Informe o supervisor!", "Mensagem", TTipoMensagem::Aviso);
        edNome->setFocus();
        return;
    }
    if (edSenha->text().isEmpty()) {
        ExibeMensagem("Informe a senha!", "Mensagem", TTipoMensagem::Aviso);
        edSenha->setFocus();
        return;
    }
    // Pads a numeric name here as well, so the value checked does not depend on the field having
    // lost the focus first.
    edNomeExit();
    const std::string nome = UpperCase(Trim(ToStdString(edNome->text())));
    const TValidacaoUsuario v = ValidaSenhaUsuario(Conexao(), nome, ToStdString(edSenha->text()));
    if (!v.Aceito) {
        ExibeMensagem("Supervisor ou senha não conferem!", "Mensagem", TTipoMensagem::Aviso);
        edSenha->setFocus();
        return;
    }
    filial_ = v.Filial;
    codigo_ = v.Codigo;
    permissoes_ = v.Permissoes;
    // The seller is stored even when blank, which clears an earlier one from the session.
    VendedorLembrado() = UpperCase(Trim(ToStdString(edVendedor->text())));
    NomeLembrado() = nome;
    accept();
}

void TfrmAutoriza::btnSaiClick() {
    reject();
}

// pSupervisor only chooses the caption; it does not restrict who may identify himself. On cancel
// the three outputs keep the caller's values.
int TfrmAutoriza::IdentificaUsuario(std::string& pFilial, std::string& pCodigo, std::string& pPermissoes,
                                    bool pSupervisor) {
    Label1->setText(QString::fromUtf8(pSupervisor ? "Supervisor" : "Usuário"));
    if (ShowModalDialog(*this) != QDialog::Accepted)
        return 2;
    pFilial = filial_;
    pCodigo = codigo_;
    pPermissoes = permissoes_;
    return 0;
}

// Tries the cheap tests first: the database owner by name, then the permission letter, and only
// then a query for an owner who typed his external code. The outputs are already filled when the
// answer is 1, so a caller must go by the return value.
int TfrmAutoriza::SolicitaAutorizacao(std::string& pFilial, std::string& pCodigo, std::string& pPermissoes,
                                      int pPermissao, bool pSupervisor) {
    if (IdentificaUsuario(pFilial, pCodigo, pPermissoes, pSupervisor) != 0)
        return 2;
    // The field still holds the accepted name after the prompt closes, since only the next
    // FormShow clears it.
    const std::string nome = UpperCase(Trim(ToStdString(edNome->text())));
    const std::string dono = UpperCase(ObtemDonoBanco(Conexao(), true));
    if (nome == dono)
        return 0;
    // Permissions count from 1 and the string from 0: permission 3 in "NNS" reads index 2, finds
    // 'S' and passes. A number below 1 or past the end of the string grants nothing.
    if (pPermissao >= 1 && pPermissao <= static_cast<int>(pPermissoes.size()) && pPermissoes[pPermissao - 1] == 'S')
        return 0;
    // An owner identified by his external code passes too.
    TDbQuery q(&Conexao());
    q.SQL().Add("SELECT APEUSU FROM KV_USU WHERE CODEXT = :CODEXT");
    q.ParamByName("CODEXT").SetAsString(nome);
    q.Open();
    if (!q.Eof() && UpperCase(Trim(q.FieldByName("APEUSU").AsString())) == dono)
        return 0;
    ExibeMensagem("Você não possui privilégios suficientes para esta operação.\r\nPermissão: " +
                      ZerosEsquerda(pPermissao, 3),
                  "Mensagem", TTipoMensagem::Aviso);
    return 1;
}

int TfrmAutoriza::SolicitaAutorizacao(std::string& pFilial, std::string& pCodigo, int pPermissao, bool pSupervisor) {
    std::string permissoes;
    return SolicitaAutorizacao(pFilial, pCodigo, permissoes, pPermissao, pSupervisor);
}

namespace {

// The name must be the one RegistraServicosDialogos registers for this class.
TfrmAutoriza& Autoriza() {
    return JanelaAplicacao<TfrmAutoriza>("TfrmAutoriza");
}

class TServicosDialogos final : public IDialogosParceiro,
                                public IIdentificacaoUsuario,
                                public ISolicitacaoAutorizacao,
                                public IDataPromessa {
public:
    // the CNAE tree beside the partner screen, made again once it closed
    void ExibeCNAE(std::function<bool(const std::string&)> pReceptor) override {
        // WA_DeleteOnClose destroys the tree when it closes and QPointer then turns null, so the
        // next call builds a new one. While it is open, the same tree just gets the new receiver.
        static QPointer<TfrmCNAE> arvore;
        if (!arvore) {
            arvore = new TfrmCNAE();
            arvore->setAttribute(Qt::WA_DeleteOnClose);
        }
        arvore->Exibe(std::move(pReceptor));
    }
    void AtualizaSimulacaoCompra() override {
        // A fresh dialog for each call; with nothing pending it is never shown.
        TfrmAtualizaIFC atualiza;
        atualiza.Automatico = true;
        if (atualiza.QuantidadePendente() > 0)
            ShowModalDialog(atualiza);
    }
    int SolicitaAutorizacao(std::string& pFilial, std::string& pCodigo, std::string& pPermissoes, int pPermissao,
                            bool pSupervisor) override {
        return Autoriza().SolicitaAutorizacao(pFilial, pCodigo, pPermissoes, pPermissao, pSupervisor);
    }
    int IdentificaUsuario(std::string& pFilial, std::string& pCodigo, std::string& pPermissoes,
                          bool pSupervisor) override {
        return Autoriza().IdentificaUsuario(pFilial, pCodigo, pPermissoes, pSupervisor);
    }
    int InformaDataPromessa(const std::string& pCodFil, const std::string& pSequen, const std::string& pNumPar,
                            const std::string& pSubPar, std::function<void()> pRecarrega) override {
        TFrmDatPro dialogo;
        // The reload callback has to be in place before InformaDataPromessa runs the dialog.
        dialogo.RecarregaParcelas = std::move(pRecarrega);
        return dialogo.InformaDataPromessa(pCodFil, pSequen, pNumPar, pSubPar);
    }
};

// Built at the first call and kept until the program ends. The four accessors below return this
// same object, each through a different base, so callers must not delete it.
TServicosDialogos& Servicos() {
    static TServicosDialogos servicos;
    return servicos;
}

} // namespace

void RegistraServicosDialogos() {
    RegistraJanela<TfrmAutoriza>("TfrmAutoriza");
    RegistraJanela<TfrmAutorizacao>("TfrmAutorizacao");
    RegistraJanela<TfrmAutorizacaoRemota>("TfrmAutorizacaoRemota");
}

IDialogosParceiro& DialogosParceiro() {
    return Servicos();
}
IIdentificacaoUsuario& IdentificacaoUsuarioDialogos() {
    return Servicos();
}
ISolicitacaoAutorizacao& SolicitacaoAutorizacaoDialogos() {
    return Servicos();
}
IDataPromessa& DataPromessaDialogos() {
    return Servicos();
}

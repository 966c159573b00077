#include "sales/dialogs/KVFckaut.h"

#include "platform/db/TDbQuery.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/StrUtils.h"
#include "sales/foundation/FuncoesGerais.h"
#include "sales/foundation/KVUDadosServidor.h"
#include "sales/foundation/KVUMensagem.h"
#include "sales/foundation/KVUUsuarios.h"
#include "sales/shell/KVFPRINC.h"
#include "sales/shell/RegistroFormularios.h"
#include "sales/shell/ServicosTelas.h"
#include "sales/shell/Sessao.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

QString Q(const std::string& pTexto) {
    return QString::fromStdString(pTexto);
}

std::string S(const QString& pTexto) {
    return pTexto.toStdString();
}

} // namespace

std::string& TfrmAutoriza::NomeLembrado() {
    static std::string nome;
    return nome;
}

TfrmAutoriza::TfrmAutoriza(TDbConnection* pConexao, QWidget* pParent) : QDialog(pParent), conexao_(pConexao) {
    setObjectName("frmAutoriza");
    setWindowTitle(QString::fromUtf8("Autorização"));
    setModal(true);
    auto* coluna = new QVBoxLayout(this);
    auto* quadro = new QGroupBox("Korvel", this);
    auto* grade = new QGridLayout(quadro);
    Label1 = new QLabel(QString::fromUtf8("Usuário"), quadro);
    Label1->setObjectName("Label1");
    edNome = new QLineEdit(quadro);
    edNome->setObjectName("edNome");
    auto* rotuloSenha = new QLabel("Senha Sistema", quadro);
    edSenha = new QLineEdit(quadro);
    edSenha->setObjectName("edSenha");
    edSenha->setEchoMode(QLineEdit::Password);
    grade->addWidget(Label1, 0, 0);
    grade->addWidget(edNome, 1, 0);
    grade->addWidget(rotuloSenha, 2, 0);
    grade->addWidget(edSenha, 3, 0);
    coluna->addWidget(quadro);
    auto* botoes = new QHBoxLayout();
    btnOk = new QPushButton("O&K", this);
    btnOk->setObjectName("btnOk");
    btnOk->setToolTip("Checar nome do supervisor e senha para prosseguir");
    btnOk->setDefault(true);
    btnSai = new QPushButton("Sair", this);
    btnSai->setObjectName("btnSai");
    botoes->addWidget(btnOk);
    botoes->addWidget(btnSai);
    coluna->addLayout(botoes);
    connect(edNome, &QLineEdit::editingFinished, this, [this] { edNomeExit(); });
    connect(btnOk, &QPushButton::clicked, this, [this] { btnOKClick(); });
    connect(btnSai, &QPushButton::clicked, this, [this] { btnSaiClick(); });
    resize(270, 158);
}

TDbConnection& TfrmAutoriza::Conexao() {
    return conexao_ ? *conexao_ : frmMenu()->DBGeral;
}

void TfrmAutoriza::showEvent(QShowEvent* pEvento) {
    QDialog::showEvent(pEvento);
    FormShow();
}

void TfrmAutoriza::FormShow() {
    edNome->clear();
    edSenha->clear();
    filial_.clear();
    codigo_.clear();
    permissoes_.clear();
    if (!Trim(NomeLembrado()).empty())
        edNome->setText(Q(NomeLembrado()));
    edNome->setFocus();
}

void TfrmAutoriza::edNomeExit() {
    const std::string nome = S(edNome->text());
    if (!nome.empty() && std::all_of(nome.begin(), nome.end(), [](char c) { return c >= '0' && c <= '9'; }))
        edNome->setText(Q(std::string(nome.size() < 10 ? 10 - nome.size() : 0, '0') + nome));
}

void TfrmAutoriza::btnOKClick() {
    if (edNome->text().isEmpty()) {
        ExibeMensagem("Informe o supervisor!", "Mensagem", 1);
        edNome->setFocus();
        return;
    }
    if (edSenha->text().isEmpty()) {
        ExibeMensagem("Informe a senha!", "Mensagem", 1);
        edSenha->setFocus();
        return;
    }
    edNomeExit();
    const std::string nome = UpperCase(Trim(S(edNome->text())));
    const TValidacaoUsuario v = ValidaSenhaUsuario(Conexao(), nome, S(edSenha->text()));
    if (!v.Aceito) {
        ExibeMensagem("Supervisor ou senha não conferem!", "Mensagem", 1);
        edSenha->setFocus();
        return;
    }
    filial_ = v.Filial;
    codigo_ = v.Codigo;
    permissoes_ = v.Permissoes;
    NomeLembrado() = nome;
    accept();
}

void TfrmAutoriza::btnSaiClick() {
    reject();
}

int TfrmAutoriza::IdentificaUsuario(std::string& pFilial, std::string& pCodigo, std::string& pPermissoes,
                                    bool pSupervisor) {
    Label1->setText(QString::fromUtf8(pSupervisor ? "Supervisor" : "Usuário"));
    if (exec() != QDialog::Accepted)
        return 2;
    pFilial = filial_;
    pCodigo = codigo_;
    pPermissoes = permissoes_;
    return 0;
}

int TfrmAutoriza::SolicitaAutorizacao(std::string& pFilial, std::string& pCodigo, std::string& pPermissoes,
                                      int pPermissao, bool pSupervisor) {
    if (IdentificaUsuario(pFilial, pCodigo, pPermissoes, pSupervisor) != 0)
        return 2;
    const std::string nome = UpperCase(Trim(S(edNome->text())));
    const std::string dono = UpperCase(ObtemDonoBanco(Conexao(), true));
    if (nome == dono)
        return 0;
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
                  "Mensagem", 1);
    return 1;
}

int TfrmAutoriza::SolicitaAutorizacao(std::string& pFilial, std::string& pCodigo, int pPermissao, bool pSupervisor) {
    std::string permissoes;
    return SolicitaAutorizacao(pFilial, pCodigo, permissoes, pPermissao, pSupervisor);
}

void RegistraServicosDialogos() {
    RegistraJanela<TfrmAutoriza>("TfrmAutoriza");
    ServicosTelas().IdentificaUsuario = [](std::string& pFilial, std::string& pCodigo, std::string& pPermissoes,
                                           bool pSupervisor) {
        auto* autoriza = dynamic_cast<TfrmAutoriza*>(CriaFormulario("TfrmAutoriza").Janela());
        if (!autoriza)
            throw Exception("Formulário não disponível: TfrmAutoriza");
        const int resultado = autoriza->IdentificaUsuario(pFilial, pCodigo, pPermissoes, pSupervisor);
        if (resultado == 0)
            Sessao().UsuarioIdentificado = TfrmAutoriza::NomeLembrado();
        return resultado;
    };
}

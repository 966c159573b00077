/*
 * Opens a second, direct database connection next to the one the main window already holds, and
 * asks the user for server and database when the known names do not work. ValidaConexaoSemBDE
 * drives it: it looks up the names stored for the branch, tries them through ConectaSemBDE, shows
 * the dialog as a last resort and stores names that were missing or had to be replaced. The OK
 * button runs the same ConectaSemBDE, so the dialog can only be accepted with a connection that
 * passed the check. Type, user and password reach the button through fields filled before the
 * dialog opens.
 */
#include "sales/shell/KVFSEMBDE.h"

#include "platform/db/TDbQuery.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/StrUtils.h"
#include "platform/ui/EventGuard.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/QtText.h"
#include "sales/foundation/KVDDB.h"
#include "sales/foundation/KVUDialetoBanco.h"
#include "sales/foundation/KVUMensagem.h"
#include "sales/foundation/KVUTipoMensagem.h"
#include "sales/foundation/KVUVerificaBanco.h"
#include "sales/shell/KVFPRINC.h"
#include "sales/shell/Versao.h"
#include "shared/dao/KVURegistroAcesso.h"
#include "shared/log/KVULogErro.h"
#include "shared/system/KVUIdentidadePrograma.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Records the access through the direct connection, so that connection must already be open.
// Errors end in a message and are not passed on: a failed record does not stop the connection from
// being used.
void RegistraAcessoDireto(int pTipoBanco) {
    TDbConnection& db = dmGeral().Db;
    try {
        // A transaction already open is joined instead of starting another; the commit below then
        // ends that one too.
        if (!db.InTransaction())
            db.StartTransaction();
        RegistraAcesso(ObtemUsuarioWindows(), ObtemNomeComputador(), ObtemVersaoSistema(), IdentificadorSistema(), db,
                       5, "T", OpcoesRegistroVendalo(pTipoBanco));
        db.Commit();
    } catch (const EDLLError& e) {
        // The failure may have come before or after the transaction ended, hence the test before
        // rolling back.
        if (db.InTransaction())
            db.Rollback();
        ExibeMensagem(e.what(), "Aviso", TTipoMensagem::Aviso);
    } catch (const std::exception& e) {
        if (db.InTransaction())
            db.Rollback();
        ExibeMensagem(std::string("Falha ao carregar dados para a tabela de identificação.\r\n") + e.what(), "Erro",
                      TTipoMensagem::Erro);
    }
}

} // namespace

TfrmConexaoSemBde::TfrmConexaoSemBde(QWidget* pParent) : QDialog(pParent) {
    setObjectName("frmConexaoSemBde");
    setWindowTitle(QString::fromUtf8("Dados de Conexão"));
    auto* grupo = new QGroupBox(QString::fromUtf8("| Dados para Conexão |"), this);
    lbServidor = new QLabel("Servidor:", grupo);
    lbDataBase = new QLabel("Database:", grupo);
    edServidor = new QLineEdit(grupo);
    edServidor->setObjectName("edServidor");
    edDataBase = new QLineEdit(grupo);
    edDataBase->setObjectName("edDataBase");
    auto* grade = new QGridLayout(grupo);
    grade->addWidget(lbServidor, 0, 0);
    grade->addWidget(edServidor, 0, 1);
    grade->addWidget(lbDataBase, 1, 0);
    grade->addWidget(edDataBase, 1, 1);
    btn_Ok = new QPushButton("O&K", this);
    btn_Ok->setObjectName("btn_Ok");
    btn_Ok->setToolTip("Validar campos preenchidos");
    // Auto-default is off on both buttons so that Enter is not taken as a click on one of them;
    // keyPressEvent uses that key to move the focus.
    btn_Ok->setAutoDefault(false);
    btn_Sair = new QPushButton("&Sair", this);
    btn_Sair->setObjectName("btn_Sair");
    btn_Sair->setToolTip("Abandona Korvel");
    btn_Sair->setAutoDefault(false);
    auto* botoes = new QHBoxLayout;
    botoes->addStretch();
    botoes->addWidget(btn_Ok);
    botoes->addWidget(btn_Sair);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(grupo);
    layout->addLayout(botoes);
    edServidor->setMinimumWidth(260);
    // The window keeps the size its layout asks for and cannot be resized, so the minimum width of
    // the server field above decides how wide it is.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    connect(btn_Ok, &QPushButton::clicked, this, [this] { RunGuarded([this] { btn_OkClick(); }); });
    connect(btn_Sair, &QPushButton::clicked, this, [this] { btn_SairClick(); });
}

// The connection belongs to the main window; callers only borrow the reference, and the exception
// spares them a null test.
TDbConnection& TfrmConexaoSemBde::SessaoBDE() const {
    TfrmMenu* menu = frmMenu();
    if (!menu)
        throw Exception("Janela principal não criada.");
    return menu->DBGeral;
}

// Server and database are in-out: they bring the caller's defaults and leave with the names in
// use. Every path that reaches the return yields true; cancelling, a missing functionality row or
// a failed save leave by exception.
bool TfrmConexaoSemBde::ValidaConexaoSemBDE(std::string& pServidor, std::string& pBanco, std::string pFilial,
                                            const std::string& pSenha, const std::string& pUsuario, int pTipoBanco) {
    // Kept for btn_OkClick, which runs inside exec() and has no other way to get them.
    tipoBanco_ = pTipoBanco;
    usuario_ = pUsuario;
    senha_ = pSenha;
    TDbConnection& bde = SessaoBDE();
    bool resultado = false;
    bool salvar = false;
    bool dialogo = false;

    if (pFilial.empty()) {
        TDbQuery idf(&bde);
        idf.SQL().Add("SELECT CODLOJ FROM KV_IDF");
        idf.Open();
        pFilial = idf.IsEmpty() ? std::string() : idf.FieldByName("CODLOJ").AsString();
    }

    TDbQuery fun(&bde);
    fun.SQL().Add("SELECT COUNT(*) AS QTDE FROM KV_FUN WHERE NOMFUN = 'SEM_BDE'");
    fun.Open();
    if (fun.FieldByName("QTDE").AsInteger() == 0) {
        GravaLogErro("Não existe no banco a funcionalidade SEM_BDE.", "Erro", "ConectaSemBDE:");
        throw Exception("Não existe no banco a funcionalidade SEM_BDE");
    }

    TDbQuery fil(&bde);
    fil.SQL().Add("SELECT SERVID, DATBAS FROM TD_FIL WHERE CODFIL = :CODFIL");
    fil.ParamByName("CODFIL").SetAsString(pFilial);
    fil.Open();
    // A missing branch row and blank columns count the same: the caller's name stays and is marked
    // for saving. With SERVID "SRV1", DATBAS blank and pBanco "VENDAS" from the caller,
    // SRV1/VENDAS is tried and, if it connects, both are written to the row.
    const std::string servid = fil.IsEmpty() ? std::string() : fil.FieldByName("SERVID").AsString();
    const std::string datbas = fil.IsEmpty() ? std::string() : fil.FieldByName("DATBAS").AsString();
    fil.Close();
    if (!servid.empty())
        pServidor = servid;
    else
        salvar = true;
    if (!datbas.empty())
        pBanco = datbas;
    else
        salvar = true;

    // Only when both names are blank is the attempt skipped; with one of them filled the
    // connection is still tried.
    if (pServidor.empty() && pBanco.empty()) {
        salvar = true;
        dialogo = true;
    } else {
        std::string erro;
        ConectaSemBDE(pServidor, pBanco, erro, pTipoBanco, pSenha, pUsuario);
        if (erro.empty())
            resultado = true;
        else {
            salvar = true;
            dialogo = true;
        }
    }

    // Second chance before asking: the names are taken from the main window's own connection. On
    // success the dialog is dropped but salvar stays set, so the names found replace the ones that
    // failed.
    if (pTipoBanco == 1 && dialogo) {
        try {
            auto [servidor, banco] = GetConnDatabase(bde);
            std::string erro;
            ConectaSemBDE(servidor, banco, erro, pTipoBanco, pSenha, pUsuario);
            if (erro.empty()) {
                pServidor = servidor;
                pBanco = banco;
                resultado = true;
                dialogo = false;
            }
        } catch (const std::exception& e) {
            // the dialog asks instead
            GravaLogErro(e.what(), "Erro", "ConectaSemBDE:");
        }
    }

    if (dialogo) {
        edServidor->setText(ToQString(pServidor));
        edDataBase->setText(ToQString(pBanco));
        // Cancelling raises an exception instead of returning false, so nothing below runs: no
        // access record and no update.
        if (exec() != QDialog::Accepted)
            throw EAbort("");
        pServidor = ToStdString(edServidor->text());
        pBanco = ToStdString(edDataBase->text());
    }

    if (verificaAcesso_)
        RegistraAcessoDireto(pTipoBanco);

    if (salvar) {
        try {
            // The update goes through the main window's connection, not the direct one just
            // opened.
            if (!bde.InTransaction())
                bde.StartTransaction();
            TDbQuery grava(&bde);
            grava.SQL().Add("UPDATE TD_FIL SET SERVID = :SERVID, DATBAS = :DATBAS WHERE CODFIL = :CODFIL");
            grava.ParamByName("SERVID").SetAsString(pServidor);
            grava.ParamByName("DATBAS").SetAsString(pBanco);
            grava.ParamByName("CODFIL").SetAsString(pFilial);
            grava.ExecSQL();
            bde.Commit();
            resultado = true;
        } catch (const std::exception& e) {
            if (bde.InTransaction())
                bde.Rollback();
            const std::string texto =
                std::string(
                    "Erro ao gravar dados de conexão sem BDE na tabela de identificação do sistema [TD_FIL].\r\n") +
                e.what();
            GravaLogErro(texto, "Erro", "ConectaSemBDE:");
            throw Exception(texto);
        }
    }
    return resultado;
}

// Reports failure through pErro, empty meaning success, and does not throw for a refused
// connection. After connecting it proves that both connections reach the same database: it reads
// the session's open KV_UID row on the main window's side, looks up the same row on the direct
// side and compares ASSINA.
void TfrmConexaoSemBde::ConectaSemBDE(const std::string& pServidor, const std::string& pBanco, std::string& pErro,
                                      int pTipoBanco, const std::string& pSenha, const std::string& pUsuario) {
    pErro.clear();
    try {
        dmGeral().ConectaBanco(pTipoBanco, pServidor, pBanco, pUsuario, pSenha);
    } catch (const std::exception& e) {
        GravaLogErro(std::string("Erro ao realizar conexão sem BDE.\r\n") + e.what(), "Erro", "ConectaSemBDE:");
        pErro = e.what();
        return;
    }
    try {
        TDbQuery bde(&SessaoBDE());
        bde.SQL().Add("SELECT CODUID, SESSION_ID, ASSINA FROM KV_UID");
        bde.SQL().Add(" WHERE SESSION_ID = USERENV('SESSIONID') AND TERMIN = 'F'");
        // The session may have several open rows; the highest CODUID comes first and is the one
        // compared.
        bde.SQL().Add(" ORDER BY CODUID DESC");
        bde.Open();
        // without the session's own row nothing proves the two reach one database
        if (bde.IsEmpty()) {
            pErro = "Conexão informada aponta para outra base de dados.";
            return;
        }
        TDbQuery direta(&dmGeral().Db);
        direta.SQL().Add("SELECT ASSINA FROM KV_UID");
        direta.SQL().Add(" WHERE CODUID = :CODUID AND SESSION_ID = :SESSION_ID AND TERMIN = 'F'");
        direta.ParamByName("CODUID").SetAsInteger(bde.FieldByName("CODUID").AsInteger());
        direta.ParamByName("SESSION_ID").SetAsInteger(bde.FieldByName("SESSION_ID").AsInteger());
        direta.Open();
        // The same keys could exist in another database by chance, so finding the row is not
        // enough: its ASSINA must match as well.
        if (direta.IsEmpty() || direta.FieldByName("ASSINA").AsString() != bde.FieldByName("ASSINA").AsString())
            pErro = "Conexão informada aponta para outra base de dados.";
    } catch (const std::exception& e) {
        GravaLogErro(std::string("Erro ao validar integridade entre conexão Via BDE com Sem BDE\r\n") + e.what(),
                     "Erro", "Conecta:");
        pErro = e.what();
    }
}

// Runs at each showing rather than in the constructor, so the caption follows the database type
// known at that moment.
void TfrmConexaoSemBde::FormShow() {
    lbDataBase->setText(vendalo::GetTipoBancoSQL() == vendalo::tbOracle ? "SID" : "Database:");
}

void TfrmConexaoSemBde::showEvent(QShowEvent* pEvento) {
    QDialog::showEvent(pEvento);
    FormShow();
}

// A blank field or a failed connection leaves the dialog open with the typed text, ready for
// another try.
void TfrmConexaoSemBde::btn_OkClick() {
    const std::string servidor = ToStdString(edServidor->text());
    const std::string banco = ToStdString(edDataBase->text());
    if (servidor.empty() || banco.empty()) {
        ExibeMensagem("Preencher os campos vazios", "Aviso", TTipoMensagem::Aviso);
        return;
    }
    std::string erro;
    ConectaSemBDE(servidor, banco, erro, tipoBanco_, senha_, usuario_);
    if (!erro.empty()) {
        ShowMessageBox(
            {"Erro ao realizar conexão sem BDE.\r\n" + erro, ToStdString(windowTitle()), miInformation, mbOK});
        return;
    }
    accept();
}

void TfrmConexaoSemBde::btn_SairClick() {
    reject();
}

void TfrmConexaoSemBde::keyPressEvent(QKeyEvent* pEvento) {
    if (pEvento->key() == Qt::Key_Escape) {
        btn_SairClick();
        return;
    }
    // Enter walks through the fields like Tab; returning here keeps QDialog from handling the key
    // itself.
    if (pEvento->key() == Qt::Key_Return || pEvento->key() == Qt::Key_Enter) {
        focusNextChild();
        return;
    }
    QDialog::keyPressEvent(pEvento);
}

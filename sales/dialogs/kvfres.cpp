/*
 * Identifies a customer by an external code, typed or captured from a reader, and checks it for
 * restrictions before accepting it. Keys of the code field pass through the event filter to
 * mksequenKeyPress, which either lets them through or gathers them into a capture that Timer1Timer
 * turns into a code. btOkClick then looks for restrictions, finds the customer or imports it, and
 * fills Resultado. Resultado and the capture are static, so they outlive the dialog and are shared
 * by its instances.
 */
#include "sales/dialogs/kvfres.h"

#include "platform/db/TDbField.h"
#include "platform/db/TDbParam.h"
#include "platform/rtl/StrUtils.h"
#include "platform/ui/EventGuard.h"
#include "platform/ui/QtText.h"
#include "sales/customers/KVFPARCEIRO.h"
#include "sales/dialogs/KVFckaut.h"
#include "sales/foundation/KVUMensagem.h"
#include "sales/foundation/KVUTipoMensagem.h"
#include "sales/shell/KVFPRINC.h"
#include "sales/shell/Sessao.h"
#include "shared/base/KVUFuncoes.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace {} // namespace

Tfrmres::Tfrmres(TDbConnection* pConexao, QWidget* pParent)
    : QDialog(pParent), dmres(pConexao ? pConexao : &frmMenu()->DBGeral) {
    setObjectName("frmres");
    setWindowTitle(QString::fromUtf8("Verificação de Restrições"));
    setModal(true);
    auto* coluna = new QVBoxLayout(this);
    auto* linha = new QHBoxLayout();
    linha->addWidget(new QLabel(QString::fromUtf8("Código"), this));
    mksequen = new QLineEdit(this);
    mksequen->setObjectName("mksequen");
    linha->addWidget(mksequen);
    edNome = new QLineEdit(this);
    edNome->setObjectName("edNome");
    edNome->setReadOnly(true);
    edNome->setMaxLength(30);
    edNome->setMinimumWidth(220);
    linha->addWidget(edNome, 1);
    coluna->addLayout(linha);
    auto* botoes = new QHBoxLayout();
    btCancelar = new QPushButton("&Cancelar", this);
    btCancelar->setObjectName("btCancelar");
    btCancelar->setToolTip("Cancela. Via teclado use Esc");
    btCancelar->setAutoDefault(false);
    btOk = new QPushButton("    O&K", this);
    btOk->setObjectName("btOk");
    btOk->setToolTip("Escolhe o produto. Via teclado use F12");
    btOk->setAutoDefault(false);
    botoes->addStretch(1);
    botoes->addWidget(btCancelar);
    botoes->addWidget(btOk);
    coluna->addLayout(botoes);
    Timer1 = new QTimer(this);
    Timer1->setInterval(2000);
    // Single shot, started at the capture's first character and not restarted by later ones: the
    // whole reading has two seconds unless Enter ends it sooner.
    Timer1->setSingleShot(true);
    connect(Timer1, &QTimer::timeout, this, [this] { RunGuarded([this] { Timer1Timer(); }); });
    connect(btOk, &QPushButton::clicked, this, [this] { RunGuarded([this] { btOkClick(); }); });
    connect(btCancelar, &QPushButton::clicked, this, [this] { btCancelarClick(); });
    // The filter sees each key before the line edit does, which is what keeps captured characters
    // out of the field.
    mksequen->installEventFilter(this);
    mksequen->setFocus();
}

// The customer fields change only when btOkClick finds a customer, so they belong to the current
// showing only after an Accepted result.
TResultadoRestricao& Tfrmres::Resultado() {
    static TResultadoRestricao resultado;
    return resultado;
}

// Doubles as the state flag: empty means keys are ordinary typing, not empty means a capture is
// running.
std::string& Tfrmres::Captura() {
    static std::string captura;
    return captura;
}

bool Tfrmres::eventFilter(QObject* pObjeto, QEvent* pEvento) {
    if (pObjeto == mksequen && pEvento->type() == QEvent::KeyPress) {
        auto* tecla = static_cast<QKeyEvent*>(pEvento);
        QChar c;
        // Both Enter keys are reduced to a carriage return, the one end mark mksequenKeyPress
        // tests for. Keys without text, such as the arrows, leave c null and go on to the field.
        if (tecla->key() == Qt::Key_Return || tecla->key() == Qt::Key_Enter)
            c = QChar('\r');
        else if (!tecla->text().isEmpty())
            c = tecla->text().at(0);
        if (!c.isNull()) {
            // Stays false if the handler does not complete, so the key then follows its normal
            // route.
            bool engolida = false;
            RunGuarded([&] { engolida = mksequenKeyPress(c); });
            return engolida;
        }
    }
    return QDialog::eventFilter(pObjeto, pEvento);
}

void Tfrmres::keyPressEvent(QKeyEvent* pEvento) {
    if (pEvento->key() == Qt::Key_F12 && btOk->isEnabled()) {
        RunGuarded([this] { btOkClick(); });
        return;
    }
    // Reached when Enter is pressed outside the code field; inside it the filter has already
    // swallowed the key, so one press does not confirm twice.
    if (pEvento->key() == Qt::Key_Return || pEvento->key() == Qt::Key_Enter) {
        RunGuarded([this] { btOkClick(); });
        return;
    }
    QDialog::keyPressEvent(pEvento);
}

// Returns true when the key must not reach the field. Outside a capture, "@" or "%" starts one and
// Enter confirms; during a capture, Enter finishes it and any other character is appended.
bool Tfrmres::mksequenKeyPress(QChar pTecla) {
    std::string& captura = Captura();
    if (captura.empty()) {
        if (pTecla == '@' || pTecla == '%') {
            // the track's first character becomes "@", whichever the reader sends
            captura = "@";
            Timer1->start();
            return true;
        }
        if (pTecla == '\r') {
            btOkClick();
            return true;
        }
        return false;
    }
    if (pTecla == '\r') {
        Timer1Timer();
        return true;
    }
    captura += QString(pTecla).toStdString();
    return true;
}

void Tfrmres::Timer1Timer() {
    // Enter may have ended the capture before the timeout; a timer left running would fire again
    // on an empty capture and overwrite the code.
    Timer1->stop();
    // The code is the 17 characters from position 30, counting the leading "@" as position 1: a
    // 50-character capture gives characters 30 to 46.
    const std::string codigo = Copy(Captura(), 30, 17);
    // Emptying the capture returns the field to ordinary typing.
    Captura().clear();
    mksequen->setText(QString::fromStdString(codigo));
    TDbQuery& cli = dmres.qrcli;
    cli.Close();
    cli.ParamByName("CODEXT").SetAsString(codigo);
    cli.Open();
    if (!cli.IsEmpty())
        edNome->setText(QString::fromStdString(UpperCase(Copy(cli.FieldByName("NOMCLI").AsString(), 1, 30))));
}

void Tfrmres::btOkClick() {
    TResultadoRestricao& r = Resultado();
    // Reset before any early return, so an earlier import's answer does not carry over.
    r.CompletarCadastro = false;
    const std::string codigo = Trim(ToStdString(mksequen->text()));
    if (codigo.empty()) {
        ExibeMensagem("Preencha o Código!", "Aviso", TTipoMensagem::Aviso);
        return;
    }
    TDbQuery& res = dmres.qrres;
    res.Close();
    res.ParamByName("CODEXT").SetAsString(codigo);
    res.Open();
    // A restriction does not end the matter: the reason is shown and a user may authorise the
    // customer. Any result but 0 keeps this dialog open with the focus back on the code.
    if (!res.IsEmpty()) {
        ExibeMensagem("Cliente c/ restrições!\r\n" + res.FieldByName("MOTIVO").AsString(), "Aviso",
                      TTipoMensagem::Aviso);
        res.Close();
        TfrmAutoriza autoriza(&dmres.Conexao());
        autoriza.setWindowTitle(QString::fromUtf8("Usuário"));
        std::string filial, usuario;
        if (autoriza.SolicitaAutorizacao(filial, usuario, 31, false) != 0) {
            mksequen->setFocus();
            return;
        }
    }
    res.Close();
    TDbQuery& cli = dmres.qrcli;
    cli.Close();
    cli.ParamByName("CODEXT").SetAsString(codigo);
    cli.Open();
    if (cli.IsEmpty()) {
        cli.Close();
        ImportaCliente(codigo);
        // ImportaCliente leaves qrcli open on the new customer when it succeeds and closed when
        // the code is unknown, so this test tells the two apart.
        if (!cli.Active() || cli.IsEmpty())
            return;
    }
    r.FilCli = cli.FieldByName("FILCLI").AsString();
    r.CodCli = cli.FieldByName("CODCLI").AsString();
    r.NomCli = cli.FieldByName("NOMCLI").AsString();
    r.UltNom = cli.FieldByName("ULTNOM").AsString();
    cli.Close();
    done(QDialog::Accepted);
}

// Creates the customer and its address in one transaction, so neither is kept without the other.
// On success qrcli stays open on the new row, for PerguntaCompletarCadastro and then btOkClick to
// read.
void Tfrmres::ImportaCliente(const std::string& pCodigo) {
    TDbConnection& db = dmres.Conexao();
    const std::string filial = Sessao().CodigoLoja;
    db.StartTransaction();
    try {
        TDbQuery& ext = dmres.qrDinCliExt;
        ext.Close();
        ext.ParamByName("FILCLI").SetAsString(filial);
        ext.ParamByName("CODCLI").SetAsString(dmres.ProximoCodigoCliente(filial));
        ext.ParamByName("CODFIL").SetAsString(filial);
        ext.ParamByName("NUMEND").SetAsString("1");
        ext.ParamByName("CODEXT").SetAsString(pCodigo);
        ext.Open();
        if (ext.IsEmpty() || !dmres.InsereCliente()) {
            ext.Close();
            // Rolled back before the message, so the transaction is not held open while the user
            // reads it.
            db.Rollback();
            ExibeMensagem("Este Código não existe!", "Aviso", TTipoMensagem::Aviso);
            return;
        }
        TDbQuery& cli = dmres.qrcli;
        cli.Close();
        cli.ParamByName("CODEXT").SetAsString(pCodigo);
        // Reopened after the insert and on the same connection, so it finds the row not yet
        // committed.
        cli.Open();
        dmres.InsereEndereco();
        ext.Close();
        db.Commit();
    } catch (...) {
        dmres.qrcli.Close();
        // The failure may come when no transaction is active any more, hence the test. The
        // exception goes on to btOkClick's caller, so nothing is accepted.
        if (db.InTransaction())
            db.Rollback();
        throw;
    }
    PerguntaCompletarCadastro();
}

// Runs after the commit: whatever the user answers, the customer stays imported and btOkClick goes
// on to accept it.
void Tfrmres::PerguntaCompletarCadastro() {
    TDbQuery& cli = dmres.qrcli;
    const std::string filcli = cli.FieldByName("FILCLI").AsString(), codcli = cli.FieldByName("CODCLI").AsString();
    TDbQuery& end = dmres.qrend;
    end.Close();
    end.ParamByName("FILCLI").SetAsString(filcli);
    end.ParamByName("CODCLI").SetAsString(codcli);
    end.ParamByName("CODFIL").SetAsString(Sessao().CodigoLoja);
    end.Open();
    bool incompleto = false;
    // One blank among the five fields of any address is enough: an address complete but for COMPLE
    // raises the question. A customer with no address rows raises none.
    for (; !end.Eof() && !incompleto; end.Next())
        for (const char* c : {"ENDERE", "COMPLE", "CODCEP", "CODDDD", "NUMFON"})
            if (Trim(end.FieldByName(c).AsString()).empty())
                incompleto = true;
    end.Close();
    if (incompleto && ExibeMensagem("Completar dados cadastrais?", "Atenção", TTipoMensagem::SimNao) == idYes) {
        frmParceiro().MostraCliente(filcli, codcli);
        Resultado().CompletarCadastro = true;
    }
}

void Tfrmres::btCancelarClick() {
    done(QDialog::Rejected);
}

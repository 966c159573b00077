/*
 * Runs the database routines of the financial update from a dialog and lists the diagnostics found
 * in TV_DIA. bt_AtualizarClick drives the run step by step, and MostraEstado turns each outcome
 * into text, colours, picture and enabled buttons. A database error in a step does not stop the
 * run: its message is kept in ultimoErro_, which decides the final state. The enabled state of the
 * two buttons is also what F12 and Esc obey, so states must change through MostraEstado. Conexao()
 * has to run before qr_Dia is opened, because it gives the query its connection.
 */
#include "sales/finance/KVFAtualizaFinanc.h"

#include "platform/db/TDbConnection.h"
#include "platform/db/TDbQuery.h"
#include "platform/ui/TDbGrid.h"
#include "sales/dialogs/ConexaoGeral.h"
#include "sales/foundation/KVUDialetoBanco.h"
#include "sales/foundation/KVUMensagem.h"
#include "sales/foundation/KVUTipoMensagem.h"
#include "sales/shell/RegistroFormularios.h"
#include "sales/ui/FuncoesTela.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QTableView>
#include <QTextEdit>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Image indexes that MostraEstado hands to CarregaImagemLista; the alert picture is shared by four
// rows of kEstados.
constexpr int kFiguraInicio = 35, kFiguraAtualizando = 76, kFiguraAlerta = 97, kFiguraAtualizado = 50;

enum class TFonte { Projeto, PretoNegrito, VermelhoNegrito };
// Ambos also unlocks the grid. Nenhum blocks both a second run and leaving during one, and SoSair
// makes the user show the window again before another run.
enum class TBotoes { Ambos, Nenhum, SoSair };

// The look of each state: memo lines, font, picture, buttons; the grid follows the buttons.
struct TDefEstado {
    TEstadoAtualizacao Estado;
    const char* Linhas;
    TFonte Fonte;
    int Figura;
    TBotoes Botoes;
};

// One row for each state, found by its Estado value and not by position, so the order matters only
// for the first row, which DefEstado uses as its fallback. A new state needs a row here or it will
// look like Inicio.
constexpr TDefEstado kEstados[] = {
    {TEstadoAtualizacao::Inicio,
     "Rotina para atualização das tabelas\nutilizadas no processo financeiro.\nPressione o botão \"Atualizar "
     "financeiro\" para iniciar o processo.",
     TFonte::Projeto, kFiguraInicio, TBotoes::Ambos},
    {TEstadoAtualizacao::Atualizando, "\nAtualizando financeiro...", TFonte::PretoNegrito, kFiguraAtualizando,
     TBotoes::Nenhum},
    {TEstadoAtualizacao::SemTesouraria,
     "\nConta de tesouraria não informada para alguma filial.\nVerifique no KVConfig em: Outros > Filiais > "
     "Financeiro > Tesouraria",
     TFonte::VermelhoNegrito, kFiguraAlerta, TBotoes::Ambos},
    {TEstadoAtualizacao::SemChequeTroco,
     "\nConta de cheque-troco não informada para alguma filial.\nVerifique no KVConfig em: Outros > Filiais > "
     "Contas > Outros",
     TFonte::VermelhoNegrito, kFiguraAlerta, TBotoes::Ambos},
    {TEstadoAtualizacao::Auditoria,
     "A auditoria interna do sistema identificou que há operações não processadas. É necessário que as mesmas sejam "
     "verificadas. Enquanto estas operações não forem processadas, os relatórios e consultas podem apresentar "
     "informações desatualizadas.",
     TFonte::VermelhoNegrito, kFiguraAlerta, TBotoes::Ambos},
    {TEstadoAtualizacao::Atualizado, "\nAtualizado com sucesso!", TFonte::PretoNegrito, kFiguraAtualizado,
     TBotoes::SoSair},
    // a run in which a step failed: the last error takes the lines
    {TEstadoAtualizacao::Erro, "", TFonte::VermelhoNegrito, kFiguraAlerta, TBotoes::Ambos},
};

const TDefEstado& DefEstado(TEstadoAtualizacao pEstado) {
    for (const TDefEstado& d : kEstados)
        if (d.Estado == pEstado)
            return d;
    return kEstados[0];
}

// The SQL must return its count under the alias QTD. Database errors are not caught here, so each
// caller decides what a failed count means.
int Conta(TDbConnection& pConexao, const char* pSql) {
    TDbQuery q(&pConexao);
    q.SQL().Add(pSql);
    q.Open();
    return q.FieldByName("QTD").AsInteger();
}

// The rich-text viewer of a diagnostic's detail.
void MostraDetalhe(QWidget* pDono, const std::string& pTexto) {
    QDialog janela(pDono);
    janela.setObjectName("frmDetalheDiagnostico");
    janela.setWindowTitle(QStringLiteral("Detalhe"));
    auto* texto = new QTextEdit(&janela);
    texto->setReadOnly(true);
    // Set as plain text so that characters such as < in a database message are shown and not read
    // as markup.
    texto->setPlainText(QString::fromStdString(pTexto));
    auto* layout = new QVBoxLayout(&janela);
    layout->addWidget(texto);
    janela.resize(480, 260);
    janela.exec();
}

} // namespace

TfrmAtualizaFinanc::TfrmAtualizaFinanc(QWidget* pParent, TDbConnection* pConexao)
    : QDialog(pParent), conexao_(pConexao) {
    setObjectName("frmAtualizaFinanc");
    setWindowTitle(QString::fromUtf8("Atualização Financeira"));
    // no title-bar buttons
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    // The text is set once and the query stays closed until step 6 of a run. The selected columns
    // must cover those listed for the grid below and MSGERR, which the double click reads.
    qr_Dia.SQL().Add("SELECT MSGERR, TIPDIA, TIPERR, CODFIL, DATOPE, APEUSU FROM TV_DIA WHERE TIPDIA IN ('02','09')");

    auto* barra = new QToolBar(this);
    bt_Atualizar = new QToolButton(barra);
    bt_Atualizar->setObjectName("bt_Atualizar");
    bt_Atualizar->setText(QStringLiteral("&Atualizar financeiro"));
    bt_Sair = new QToolButton(barra);
    bt_Sair->setObjectName("bt_Sair");
    bt_Sair->setText(QStringLiteral("&Sair"));
    barra->addWidget(bt_Atualizar);
    barra->addWidget(bt_Sair);
    im_Status = new QLabel(this);
    im_Status->setObjectName("im_Status");
    im_Status->setFixedSize(32, 32);
    mm_Mensagem = new QTextEdit(this);
    mm_Mensagem->setObjectName("mm_Mensagem");
    mm_Mensagem->setReadOnly(true);
    mm_Mensagem->setFixedHeight(90);
    gd_Diag = new TDbGrid(this);
    gd_Diag->setObjectName("gd_Diag");
    gd_Diag->setToolTip(QStringLiteral("Duplo click para ver mais exibir mais detalhes"));
    gd_Diag->SetReadOnly(true);
    gd_Diag->SetRowSelect(true);
    for (const char* linha : {"TIPDIA\t5\tTipo\tT", "TIPERR\t25\tErro\tT", "CODFIL\t6\tFilial\tT",
                              "DATOPE\t16\tQuando\tT", "APEUSU\t10\tQuem\tT", "MSGERR\t40\tDetalhe\tT"})
        gd_Diag->Selected().Add(linha);
    gd_Diag->SetDataSet(&qr_Dia);

    auto* topo = new QHBoxLayout;
    topo->addWidget(im_Status, 0, Qt::AlignTop);
    topo->addWidget(mm_Mensagem, 1);
    auto* raiz = new QVBoxLayout(this);
    raiz->addWidget(barra);
    raiz->addLayout(topo);
    raiz->addWidget(gd_Diag, 1);
    resize(640, 420);

    connect(bt_Atualizar, &QToolButton::clicked, this, [this] { bt_AtualizarClick(); });
    connect(bt_Sair, &QToolButton::clicked, this, [this] { bt_SairClick(); });
    connect(gd_Diag->View(), &QAbstractItemView::doubleClicked, this, [this] { gd_DiagDblClick(); });
    // Comes last because it writes to the memo, the buttons, the picture and the grid, which must
    // exist by then.
    MostraEstado(TEstadoAtualizacao::Inicio);
}

TDbConnection& TfrmAtualizaFinanc::Conexao() {
    TDbConnection& c = ConexaoGeral(conexao_);
    // The connection is resolved again on each call and handed to qr_Dia, so the query follows the
    // connection in use and not the one present when the window was built.
    qr_Dia.SetConnection(&c);
    return c;
}

bool TfrmAtualizaFinanc::VerificaContasChequeTroco(TDbConnection* pConexao, std::string* pErro) {
    try {
        TDbConnection& c = ConexaoGeral(pConexao);
        // With no account marked CHETRO = 'T' the branches need no cheque-change account, and the
        // second count is skipped. Otherwise one active branch with any of the three key columns
        // null is enough for false: 2 marked accounts and 1 branch without SEQ_CT give a count of
        // 1, not 0.
        if (Conta(c, "SELECT COUNT(*) AS QTD FROM KV_CTB WHERE CHETRO = 'T'") <= 0)
            return true;
        return Conta(c,
                     "SELECT COUNT(*) AS QTD FROM TD_FIL WHERE FILATI = 'T' AND (FIL_CT IS NULL OR SEQ_CT IS NULL OR "
                     "TIP_CT IS NULL)") == 0;
    } catch (const std::exception& e) {
        const std::string mensagem = std::string("Erro verificando contas de cheque-troco. Erro: ") + e.what();
        ExibeMensagem(mensagem, "Aviso", TTipoMensagem::Erro);
        if (pErro)
            *pErro = mensagem;
        // An error counts as a pass, so a caller that must tell the two apart has to pass pErro
        // and test whether it is still empty.
        return true;
    }
}

void TfrmAtualizaFinanc::MostraEstado(TEstadoAtualizacao pEstado) {
    // For the Erro state ultimoErro_ must already hold the message, since the table row carries no
    // text of its own.
    estado_ = pEstado;
    const TDefEstado& d = DefEstado(pEstado);
    QFont fonte = font();
    QColor cor = palette().color(QPalette::Text);
    if (d.Fonte != TFonte::Projeto) {
        fonte.setBold(true);
        cor = d.Fonte == TFonte::VermelhoNegrito ? QColor(Qt::red) : QColor(Qt::black);
    }
    mm_Mensagem->setCurrentFont(fonte);
    mm_Mensagem->setFont(fonte);
    mm_Mensagem->setTextColor(cor);
    // The joined string is a temporary that lives until the end of the whole statement, so its
    // c_str() is still valid while fromUtf8 copies it.
    mm_Mensagem->setPlainText(
        QString::fromUtf8(pEstado == TEstadoAtualizacao::Erro ? ("\n" + ultimoErro_).c_str() : d.Linhas));
    QPalette p = mm_Mensagem->palette();
    p.setColor(QPalette::Text, cor);
    mm_Mensagem->setPalette(p);
    CarregaImagemLista(im_Status, d.Figura, 24);
    bt_Atualizar->setEnabled(d.Botoes == TBotoes::Ambos);
    bt_Sair->setEnabled(d.Botoes != TBotoes::Nenhum);
    // The grid is usable just where both buttons are. In Atualizado it is locked, and there are no
    // diagnostics to open there.
    const bool grade = d.Botoes == TBotoes::Ambos;
    if (pEstado == TEstadoAtualizacao::Atualizando)
        qr_Dia.Close();
    gd_Diag->setEnabled(grade);
    QPalette pg = gd_Diag->palette();
    pg.setColor(QPalette::Base, grade ? palette().color(QPalette::Base) : palette().color(QPalette::Button));
    gd_Diag->setPalette(pg);
}

void TfrmAtualizaFinanc::Repinta() {
    // The database calls block the event loop, so the new state would not be painted without this.
    // User input is held back to keep a click from entering the form in the middle of a run.
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void TfrmAtualizaFinanc::Falha(const std::string& pMensagem) {
    // A later failure replaces an earlier one, so the Erro state shows the last message, while
    // each was already shown in its own box.
    ultimoErro_ = pMensagem;
    ExibeMensagem(pMensagem, "Aviso", TTipoMensagem::Erro);
}

void TfrmAtualizaFinanc::CriaTEF() {
    TDbConnection& c = Conexao();
    try {
        c.StartTransaction();
        TDbQuery q(&c);
        q.SQL().Add(vendalo::BlocoProcedimentoSQL("CriaTEF", ""));
        q.ExecSQL();
        c.Commit();
    } catch (const std::exception& e) {
        // The error may come from StartTransaction itself, in which case there is nothing to roll
        // back.
        if (c.InTransaction())
            c.Rollback();
        Falha(std::string("Erro criando TEF. Erro: ") + e.what());
    }
}

int TfrmAtualizaFinanc::ContaFiliaisSemTesouraria() {
    try {
        return Conta(Conexao(),
                     "SELECT COUNT(*) AS QTD FROM TD_FIL WHERE TESFIL IS NULL OR TESSEQ IS NULL OR TESTIP IS NULL");
    } catch (const std::exception& e) {
        Falha(std::string("Erro verificando contas de tesouraria. Erro: ") + e.what());
        // The caller tests for a count above zero, so -1 lets the run go on; it still ends in Erro
        // because Falha stored the message.
        return -1;
    }
}

int TfrmAtualizaFinanc::ContaPendentes() {
    try {
        return Conta(Conexao(), "SELECT COUNT(*) AS QTD FROM TL_FIN WHERE FLGEST = 'N'");
    } catch (const std::exception& e) {
        Falha(std::string("Erro verificando número de atualizações. Erro: ") + e.what());
        // Zero makes the caller skip AtualizaFinanceiro, so nothing is processed on the strength
        // of a count that failed.
        return 0;
    }
}

void TfrmAtualizaFinanc::AtualizaFinanceiro() {
    TDbConnection& c = Conexao();
    try {
        // This transaction is separate from the one of CriaTEF: a failure here undoes just this
        // step and leaves the earlier commit in place.
        c.StartTransaction();
        TDbQuery q(&c);
        q.SQL().Add(vendalo::SqlExpressaoBanco("AtualizaFinanceiro()"));
        q.ExecSQL();
        c.Commit();
    } catch (const std::exception& e) {
        if (c.InTransaction())
            c.Rollback();
        Falha(std::string("Erro atualizando financeiro. Erro: ") + e.what());
    }
}

void TfrmAtualizaFinanc::bt_AtualizarClick() {
    // F12 calls this method directly, so the button's state has to be tested here to refuse a run
    // in a state that does not allow one.
    if (!bt_Atualizar->isEnabled())
        return;
    ultimoErro_.clear();
    // 1.
    MostraEstado(TEstadoAtualizacao::Atualizando);
    Repinta();
    // 2.
    CriaTEF();
    // 3.
    if (ContaFiliaisSemTesouraria() > 0) {
        // Leaving here keeps qr_Dia closed, as the Atualizando state left it, and nothing pending
        // is processed. An earlier error of CriaTEF was shown in its box but does not change this
        // final state.
        MostraEstado(TEstadoAtualizacao::SemTesouraria);
        return;
    }
    // 4.
    std::string erro;
    if (!VerificaContasChequeTroco(conexao_, &erro)) {
        MostraEstado(TEstadoAtualizacao::SemChequeTroco);
        return;
    }
    // Stored directly and not through Falha, because the check has already shown its message.
    if (!erro.empty())
        ultimoErro_ = erro;
    // 5.
    if (const int pendentes = ContaPendentes(); pendentes > 0) {
        // The count is added below the "Atualizando" text and painted before the long call starts;
        // with 12 pending rows the memo gains "12 lançamento(s)".
        mm_Mensagem->append(QString::fromStdString(std::to_string(pendentes) + " lançamento(s)"));
        Repinta();
        AtualizaFinanceiro();
    }
    // 6.
    try {
        // Called for its side effect of connecting qr_Dia; the returned reference is not needed.
        Conexao();
        qr_Dia.Close();
        qr_Dia.Open();
        gd_Diag->ApplySelected();
    } catch (const std::exception& e) {
        Falha(std::string("Erro atualizando financeiro. Erro: ") + e.what());
    }
    // An error outranks the diagnostics. The query may still be open with rows, and the grid is
    // enabled in Erro too, so they can be read there.
    if (!ultimoErro_.empty())
        MostraEstado(TEstadoAtualizacao::Erro);
    else
        MostraEstado(qr_Dia.Active() && !qr_Dia.IsEmpty() ? TEstadoAtualizacao::Auditoria
                                                          : TEstadoAtualizacao::Atualizado);
}

void TfrmAtualizaFinanc::bt_SairClick() {
    if (bt_Sair->isEnabled())
        reject();
}

void TfrmAtualizaFinanc::gd_DiagDblClick() {
    if (!qr_Dia.Active() || qr_Dia.IsEmpty())
        return;
    MostraDetalhe(this, qr_Dia.FieldByName("MSGERR").AsString());
}

void TfrmAtualizaFinanc::showEvent(QShowEvent* pEvento) {
    QDialog::showEvent(pEvento);
    // Each showing starts afresh, so neither the rows nor the error of the previous run remain
    // when the window is used again.
    qr_Dia.Close();
    ultimoErro_.clear();
    MostraEstado(TEstadoAtualizacao::Inicio);
}

void TfrmAtualizaFinanc::keyPressEvent(QKeyEvent* pEvento) {
    if (pEvento->key() == Qt::Key_F12) {
        bt_AtualizarClick();
        return;
    }
    // Handled here because QDialog would reject on Esc without looking at bt_Sair, which is
    // disabled while a run is in progress.
    if (pEvento->key() == Qt::Key_Escape) {
        bt_SairClick();
        return;
    }
    QDialog::keyPressEvent(pEvento);
}

void TfrmAtualizaFinanc::done(int pResultado) {
    // Both accept and reject pass through done, so the query is closed whichever way the dialog
    // ends.
    qr_Dia.Close();
    QDialog::done(pResultado);
}

void RegistraJanelaAtualizaFinanc() {
    // The name must be the same string that frmAtualizaFinanc() looks up.
    GaranteJanela<TfrmAtualizaFinanc>("TfrmAtualizaFinanc");
}

TfrmAtualizaFinanc& frmAtualizaFinanc() {
    return JanelaPesquisa<TfrmAtualizaFinanc>("TfrmAtualizaFinanc");
}

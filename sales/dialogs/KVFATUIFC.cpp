/*
 * Runs the pending supplier-tax updates and shows their progress in a small dialog. With
 * Automatico set, the first activation schedules ExecutaAtualizacao and the dialog closes itself
 * on success. The work is done by FDm inside one transaction on the general connection, while
 * MostraEstado and AjustaTamanho switch the picture, text and layout. A failure rolls back, shows
 * the error text and lets Enter start the run again.
 */
#include "sales/dialogs/KVFATUIFC.h"

#include "sales/foundation/KVDDB.h"
#include "sales/ui/FuncoesTela.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// The five states: picture of the shared 24-pixel list, message lines, bold red (error) or black text.
struct TEstadoIFC {
    char Estado;
    int Imagem;
    const char* Linhas[4];
    // Must match the filled entries of Linhas, because MostraEstado appends exactly this many.
    int NumLinhas;
    bool Negrito;
    // Besides choosing the red text, this decides whether Enter may start the update again.
    bool Erro;
};
const TEstadoIFC kEstados[] = {
    {'A', 35, {"", "Iniciando processo de atualização ", "de Impostos de Fornecedores...", ""}, 4, false, false},
    {'I', 76, {"", "Atualizando Impostos de Fornecedores..."}, 2, true, false},
    {'P', 76, {"", "Efetivando alterações..."}, 2, true, false},
    {'S', 50, {"", "Atualizado com sucesso!", ""}, 3, true, false},
    {'E',
     97,
     {"Ocorreu um erro ao tentar atualizar os Impostos de Fornecedores",
      "Pressione [ENTER] para tentar calcular novamente", "Pressione [ESC] para fechar esta tela"},
     3,
     true,
     true},
};

} // namespace

TfrmAtualizaIFC::TfrmAtualizaIFC(QWidget* pParent)
    : QDialog(pParent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::MSWindowsFixedSizeDialogHint),
      FDm(std::make_unique<TdmAtualizaIFC>(&dmGeral().Db)) {
    setObjectName("frmAtualizaIFC");
    setWindowTitle("Atualizando Simulação de Compra");
    auto* layout = new QVBoxLayout(this);
    auto* topo = new QHBoxLayout;
    img_Estado = new QLabel(this);
    img_Estado->setObjectName("img_Estado");
    img_Estado->setFixedSize(24, 24);
    mm_Mensagem = new QPlainTextEdit(this);
    mm_Mensagem->setObjectName("mm_Mensagem");
    mm_Mensagem->setReadOnly(true);
    mm_Mensagem->setFrameShape(QFrame::NoFrame);
    topo->addWidget(img_Estado, 0, Qt::AlignTop);
    topo->addWidget(mm_Mensagem, 1);
    layout->addLayout(topo, 1);
    pn_ProgressBar = new QWidget(this);
    pn_ProgressBar->setObjectName("pn_ProgressBar");
    auto* lp = new QVBoxLayout(pn_ProgressBar);
    lp->setContentsMargins(0, 0, 0, 0);
    ProgressBar = new QProgressBar(pn_ProgressBar);
    ProgressBar->setObjectName("ProgressBar");
    lp->addWidget(ProgressBar);
    layout->addWidget(pn_ProgressBar);
    mm_Log = new QPlainTextEdit(this);
    mm_Log->setObjectName("mm_Log");
    mm_Log->setReadOnly(true);
    layout->addWidget(mm_Log, 2);
    // The text boxes can hold the keyboard focus and would receive Enter and Esc before the dialog
    // does, so their key presses are filtered.
    mm_Mensagem->installEventFilter(this);
    mm_Log->installEventFilter(this);
    AjustaTamanho('A');
}

TfrmAtualizaIFC::~TfrmAtualizaIFC() = default;

int TfrmAtualizaIFC::QuantidadePendente() {
    return FDm->QuantidadePendente();
}

// A state that is not in the table changes nothing on the screen.
void TfrmAtualizaIFC::MostraEstado(char pEstado) {
    for (const auto& e : kEstados) {
        if (e.Estado != pEstado)
            continue;
        mm_Mensagem->clear();
        FImagem = e.Imagem;
        CarregaImagemLista(img_Estado, e.Imagem, 24);
        QFont fonte = mm_Mensagem->font();
        fonte.setBold(e.Negrito);
        mm_Mensagem->setFont(fonte);
        QPalette cores = mm_Mensagem->palette();
        cores.setColor(QPalette::Text, e.Erro ? Qt::red : Qt::black);
        mm_Mensagem->setPalette(cores);
        for (int i = 0; i < e.NumLinhas; ++i)
            mm_Mensagem->appendPlainText(QString::fromUtf8(e.Linhas[i]));
        FPermiteRetentar = e.Erro;
        return;
    }
}

// Only 'E' shows the log and the larger window; other states show the progress bar.
void TfrmAtualizaIFC::AjustaTamanho(char pEstado) {
    const bool erro = pEstado == 'E';
    pn_ProgressBar->setVisible(!erro);
    mm_Log->setVisible(erro);
    setFixedSize(erro ? QSize(450, 180) : QSize(280, 85));
}

// processEvents delivers waiting input as well as paints, so code after a Repinta call may run
// after a key was handled. Automatic runs skip it.
void TfrmAtualizaIFC::Repinta() {
    if (!Automatico)
        QApplication::processEvents();
}

void TfrmAtualizaIFC::ExecutaAtualizacao() {
    AjustaTamanho('A');
    // This also clears FPermiteRetentar before the first Repinta, so an Enter delivered there
    // cannot start a second run inside this one.
    MostraEstado('I');
    mm_Log->clear();
    Repinta();
    const int n = QuantidadePendente();
    if (n == 0) {
        // With nothing pending no transaction is opened; an automatic run leaves the success text
        // up for half a second before closing.
        MostraEstado('S');
        if (Automatico)
            QTimer::singleShot(500, this, [this] { close(); });
        return;
    }
    mm_Mensagem->appendPlainText(QString::number(n) + " lançamento(s)");
    ProgressBar->setRange(0, n);
    ProgressBar->setValue(0);
    TDbConnection& db = dmGeral().Db;
    try {
        // Marking, processing and deleting share one transaction, so a failure in any step undoes
        // the earlier ones and a retry finds the pending entries again. FDm's lists live in
        // memory, outside the rollback, and are emptied before each pass.
        db.StartTransaction();
        FDm->MarcaPendencias();
        const auto pendencias = FDm->AbrePendencias();
        FDm->LimpaListas();
        for (const auto& [origem, regist] : pendencias) {
            FDm->ProcessaRegistro(origem, regist);
            // The maximum was counted before the transaction began, so the list can be longer:
            // with a count of 3 and 4 entries the bar stays at 3.
            ProgressBar->setValue(std::min(ProgressBar->value() + 1, ProgressBar->maximum()));
        }
        MostraEstado('P');
        Repinta();
        FDm->ProcessaListas();
        FDm->ApagaProcessadas();
        db.Commit();
    } catch (const std::exception& e) {
        // StartTransaction itself may have failed, in which case there is nothing to roll back.
        if (db.InTransaction())
            db.Rollback();
        mm_Log->appendPlainText(QString::fromUtf8(e.what()));
        MostraEstado('E');
        AjustaTamanho('E');
        return;
    }
    MostraEstado('S');
    if (Automatico)
        close();
}

void TfrmAtualizaIFC::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    MostraEstado('A');
}

void TfrmAtualizaIFC::changeEvent(QEvent* e) {
    QDialog::changeEvent(e);
    // The event comes both when the window gains and when it loses activation; only gaining it
    // counts.
    if (e->type() == QEvent::ActivationChange && isActiveWindow())
        FormActivate();
}

void TfrmAtualizaIFC::FormActivate() {
    // Activation comes back after every message box: run once per showing.
    if (!Automatico || FAtivado)
        return;
    FAtivado = true;
    // The zero timer lets the activation event finish first and starts the work from the event
    // loop.
    QTimer::singleShot(0, this, [this] { ExecutaAtualizacao(); });
}

// Returns true when the key was used, which tells both callers not to pass it on.
bool TfrmAtualizaIFC::FormKeyDown(int pKey) {
    if (pKey == Qt::Key_Escape) {
        close();
        return true;
    }
    if ((pKey == Qt::Key_Return || pKey == Qt::Key_Enter) && FPermiteRetentar) {
        ExecutaAtualizacao();
        return true;
    }
    return false;
}

void TfrmAtualizaIFC::keyPressEvent(QKeyEvent* e) {
    if (!FormKeyDown(e->key()))
        QDialog::keyPressEvent(e);
}

// Returning true keeps the key from the text box; other events go on as usual.
bool TfrmAtualizaIFC::eventFilter(QObject* pObj, QEvent* e) {
    if (e->type() == QEvent::KeyPress && FormKeyDown(static_cast<QKeyEvent*>(e)->key()))
        return true;
    return QDialog::eventFilter(pObj, e);
}

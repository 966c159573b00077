/*
 * Polls the approval state of one DAV while a modal dialog counts the time waited. Showing it
 * binds the DAV's key to the query and starts two timers, one that redraws the clock each second
 * and one that reads the state again every five. A state other than 'E' ends the wait with result
 * 1, and giving up ends it with 2. Both ways go through done, which stops the timers before the
 * dialog closes.
 */
#include "sales/dialogs/KVFAUTRE.h"

#include "platform/rtl/Format.h"
#include "sales/shell/KVFPRINC.h"
#include "sales/ui/FuncoesTela.h"

#include <QFont>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

TfrmAutorizacaoRemota::TfrmAutorizacaoRemota(TDbConnection* pConexao, QWidget* pParent)
    : QDialog(pParent), conexao_(pConexao) {
    setObjectName("frmAutorizacaoRemota");
    setWindowTitle(QString::fromUtf8("Autorização Remota"));
    setModal(true);
    auto* coluna = new QVBoxLayout(this);
    lb_Mensagem = new QLabel(QString::fromUtf8("Aguardando autorização do supervisor..."), this);
    lb_Mensagem->setObjectName("lb_Mensagem");
    QFont grande = lb_Mensagem->font();
    grande.setPointSize(14);
    lb_Mensagem->setFont(grande);
    lb_Tempo = new QLabel("00:00", this);
    lb_Tempo->setObjectName("lb_Tempo");
    QFont negrito = lb_Tempo->font();
    negrito.setBold(true);
    lb_Tempo->setFont(negrito);
    lb_Tempo->setAlignment(Qt::AlignCenter);
    bt_Cancelar = new QPushButton("&Cancelar", this);
    bt_Cancelar->setObjectName("bt_Cancelar");
    bt_Cancelar->setToolTip("Parar de esperar pela autorização. Via teclado use Esc.");
    bt_Cancelar->setAutoDefault(false);
    CarregaGlifoBotao(bt_Cancelar, 12, 16);
    coluna->addWidget(lb_Mensagem);
    coluna->addWidget(lb_Tempo);
    auto* botoes = new QHBoxLayout();
    botoes->addStretch();
    botoes->addWidget(bt_Cancelar);
    botoes->addStretch();
    coluna->addLayout(botoes);

    Timer.setInterval(1000);
    TimerConsulta.setInterval(5000);
    connect(&Timer, &QTimer::timeout, this, [this] { TimerTimer(); });
    connect(&TimerConsulta, &QTimer::timeout, this, [this] { TimerConsultaTimer(); });
    connect(bt_Cancelar, &QPushButton::clicked, this, [this] { bt_CancelarClick(); });
    // Only the text is fixed here; FormShow adds the connection and the key, which the caller sets
    // after construction.
    qr_Aprova.SQL().SetText(
        "SELECT APROVA FROM KV_ORC WHERE CODFIL = :CODFIL AND TIPPED = :TIPPED AND NUMPED = :NUMPED");
}

TDbConnection& TfrmAutorizacaoRemota::Conexao() {
    return conexao_ ? *conexao_ : frmMenu()->DBGeral;
}

void TfrmAutorizacaoRemota::showEvent(QShowEvent* pEvento) {
    QDialog::showEvent(pEvento);
    FormShow();
}

// The key is copied into the parameters once per showing, so changing CodFil, TipPed or NumPed
// during the wait does not redirect the polling.
void TfrmAutorizacaoRemota::FormShow() {
    lb_Tempo->setText("00:00");
    inicio_ = Agora();
    qr_Aprova.SetConnection(&Conexao());
    qr_Aprova.ParamByName("CODFIL").SetAsString(CodFil);
    qr_Aprova.ParamByName("TIPPED").SetAsString(TipPed);
    qr_Aprova.ParamByName("NUMPED").SetAsString(NumPed);
    Timer.start();
    TimerConsulta.start();
}

void TfrmAutorizacaoRemota::TimerTimer() {
    // Minutes and seconds only: past an hour the display starts again at 00:00.
    lb_Tempo->setText(QString::fromStdString(FormatDateTime("nn:ss", Agora() - inicio_)));
}

void TfrmAutorizacaoRemota::TimerConsultaTimer() {
    // Closes the query on every way out, also when Open throws, so that the next tick opens it
    // afresh and reads the current state.
    struct TFecha {
        TDbDataSet& q;
        ~TFecha() { q.Close(); }
    } fecha{qr_Aprova};
    qr_Aprova.Open();
    // A DAV that is not found counts as undecided, and the wait goes on.
    if (!qr_Aprova.IsEmpty() && qr_Aprova.FieldByName("APROVA").AsString() != "E")
        done(1);
}

void TfrmAutorizacaoRemota::bt_CancelarClick() {
    done(2);
}

// QDialog's own reject would give 0, but callers expect 2.
void TfrmAutorizacaoRemota::reject() {
    bt_CancelarClick();
}

void TfrmAutorizacaoRemota::FormClose() {
    Timer.stop();
    TimerConsulta.stop();
}

void TfrmAutorizacaoRemota::done(int pResultado) {
    FormClose();
    QDialog::done(pResultado);
}

/*
 * Moves a reason and a free text between two widgets and the CODVPE and MSGVPE fields of the
 * dataset Pedido points to. Each showing runs FormShow, which fills the reason list, empties both
 * widgets and then loads the current values, so Pedido has to be set before the dialog is shown.
 * OK demands a reason, writes both values into the header's edit buffer and closes; posting the
 * record is left to the caller.
 */
#include "sales/dialogs/kvfvpdorc.h"

#include "platform/data/EditMode.h"
#include "platform/data/TDataSet.h"
#include "platform/ui/TMappedComboBox.h"
#include "sales/foundation/KVDDOMIN.h"
#include "sales/foundation/KVUMensagem.h"
#include "sales/foundation/KVUTipoMensagem.h"
#include "sales/ui/FuncoesTela.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

TfrmVendasPerdidasOrc::TfrmVendasPerdidasOrc(QWidget* pParent)
    : QDialog(pParent), dbMotivo(new TMappedComboBox(this)), dbObs(new QPlainTextEdit(this)),
      btOk(new QPushButton("O&K", this)) {
    setObjectName("frmVendasPerdidasOrc");
    setWindowTitle("Venda Perdida");
    dbMotivo->setObjectName("dbMotivo");
    dbObs->setObjectName("dbObs");
    btOk->setObjectName("btOk");
    btOk->setToolTip("Grava as informações da venda não efetivada. Via teclado use F12.");
    // the dialog handles no keys itself: Enter is no shortcut of OK
    btOk->setAutoDefault(false);
    CarregaGlifoBotao(btOk, 50, 16);
    auto* campos = new QFormLayout;
    campos->addRow("Motivo:", dbMotivo);
    campos->addRow("Observações:", dbObs);
    auto* botoes = new QHBoxLayout;
    botoes->addStretch();
    botoes->addWidget(btOk);
    auto* tudo = new QVBoxLayout(this);
    tudo->addLayout(campos);
    tudo->addLayout(botoes);
    resize(420, 220);
    connect(btOk, &QPushButton::clicked, this, [this] { btOkClick(); });
}

void TfrmVendasPerdidasOrc::FormShow() {
    // The list is filled before SetValue below, which needs entries to pick from. Clearing both
    // widgets next keeps the values of an earlier showing from staying when Pedido is null or
    // closed.
    dmDominio().CarregaComboPadrao(*dbMotivo, 54);
    dbMotivo->setCurrentIndex(-1);
    dbObs->clear();
    if (Pedido && Pedido->Active()) {
        dbMotivo->SetValue(Pedido->FieldByName("CODVPE").AsString());
        MostraTextoRtf(dbObs, Pedido->FieldByName("MSGVPE").AsString());
    }
}

void TfrmVendasPerdidasOrc::btOkClick() {
    if (dbMotivo->Value().empty()) {
        ExibeMensagem("Informe um motivo para a perda da venda.", "Erro!", TTipoMensagem::Informacao);
        return;
    }
    if (Pedido && Pedido->Active()) {
        // A header already being inserted or edited is left in that state, so its other pending
        // changes are kept.
        if (!IsEditing(*Pedido))
            Pedido->Edit();
        Pedido->FieldByName("CODVPE").SetAsString(dbMotivo->Value());
        // An empty text becomes a null MSGVPE, not an empty string.
        const std::string obs = TextoRtf(dbObs);
        if (obs.empty())
            Pedido->FieldByName("MSGVPE").Clear();
        else
            Pedido->FieldByName("MSGVPE").SetAsString(obs);
    }
    // Also reached without an active Pedido: the dialog then closes with OK and nothing is
    // written.
    accept();
}

void TfrmVendasPerdidasOrc::showEvent(QShowEvent* pEvento) {
    QDialog::showEvent(pEvento);
    FormShow();
}

/*
 * Shows one record of a given dataset in a modal panel and lets the user switch its layout by
 * radio button. ExibeRegistro binds the dataset and runs the dialog, showEvent opens the dataset
 * if it was closed, and done closes it again in that case. The flag abriu_ carries that fact from
 * one to the other, so a dataset its owner had open stays open.
 */
#include "sales/customers/RecordPanelDemo.h"

#include "platform/data/TDataSet.h"
#include "platform/rtl/StrUtils.h"
#include "platform/ui/ModalDialog.h"
#include "platform/ui/SearchKeys.h"
#include "platform/ui/TDbNavigator.h"
#include "sales/shell/RegistroFormularios.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QRadioButton>
#include <QShowEvent>
#include <QVBoxLayout>

TRecordPanelDemo::TRecordPanelDemo(QWidget* pParent) : TRecordViewDialog(pParent) {
    setObjectName("RecordPanelDemo");
    setWindowTitle(QStringLiteral("Detalhe"));
    Panel().SetReadOnly(true);
    Panel().MemoLines = 4;
    Navigator().SetVisibleButtons({nbFirst, nbPriorPage, nbPrior, nbNext, nbNextPage, nbLast});

    auto* grupo = new QGroupBox(QStringLiteral("Apresentação:"), this);
    auto* l = new QHBoxLayout(grupo);
    rbVertical = new QRadioButton(QStringLiteral("Vertical "), grupo);
    rbVerticalAjustado = new QRadioButton(QStringLiteral("Vertical Ajustado"), grupo);
    rbHorizontal = new QRadioButton(QStringLiteral("Horizontal"), grupo);
    // Checked before the signals are connected, so construction does not call DefineApresentacao.
    rbVertical->setChecked(true);
    int i = 0;
    for (QRadioButton* r : {rbVertical, rbVerticalAjustado, rbHorizontal}) {
        l->addWidget(r);
        // A change of choice fires toggled on two buttons, and only the newly checked one acts.
        // The index is captured by value because i goes on counting.
        connect(r, &QRadioButton::toggled, this, [this, i](bool pMarcado) {
            if (pMarcado)
                DefineApresentacao(i);
        });
        ++i;
    }
    if (auto* v = qobject_cast<QVBoxLayout*>(layout()))
        v->insertWidget(1, grupo);

    TSearchKeyActions teclas;
    teclas.Close = [this] { reject(); };
    teclas.EnterMovesFocus = false;
    InstallSearchKeys(this, std::move(teclas));
}

void TRecordPanelDemo::DefineApresentacao(int pIndice) {
    TRecordViewPanel& p = Panel();
    if (pIndice == 2)
        p.Style = rvsHorizontal;
    else {
        p.Style = rvsVertical;
        // True for index 1 only; the horizontal style leaves the setting untouched.
        p.ConsistentEditWidth = pIndice == 1;
    }
    // While hidden only the settings change, with no rebuild.
    if (isVisible())
        p.Rebuild();
}

void TRecordPanelDemo::ExibeRegistro(TDataSet* pDataSet, const std::string& pTitulo, bool pMostraNavegador) {
    // Drops the field selection left by an earlier use, as the dialog can be shown again for
    // another dataset.
    Panel().Selected().Clear();
    dataSet_ = pDataSet;
    SetDataSet(pDataSet);
    Navigator().setVisible(pMostraNavegador);
    if (!Trim(pTitulo).empty())
        setWindowTitle(QString::fromStdString(pTitulo));
    ShowModalDialog(*this);
}

void TRecordPanelDemo::showEvent(QShowEvent* pEvento) {
    // Spontaneous events come from the window system, such as a restore after minimising. Handling
    // them would find the dataset open, clear abriu_ and leave it open after the dialog closes.
    if (!pEvento->spontaneous() && dataSet_) {
        abriu_ = !dataSet_->Active();
        if (abriu_)
            dataSet_->Open();
    }
    TRecordViewDialog::showEvent(pEvento);
}

void TRecordPanelDemo::done(int pResultado) {
    TRecordViewDialog::done(pResultado);
    if (abriu_ && dataSet_)
        dataSet_->Close();
    abriu_ = false;
}

void RegistraRecordPanelDemo() {
    GaranteJanela<TRecordPanelDemo>("TRecordPanelDemo");
}

TRecordPanelDemo& RecordPanelDemo() {
    return JanelaPesquisa<TRecordPanelDemo>("TRecordPanelDemo");
}

/*
 * Lets the user choose one of the prescriptions in a dataset supplied by the caller. OK ends with
 * Accepted and leaves the dataset on the chosen record. "Novo" and "Desfaz" both end with Rejected
 * and differ only in what MarcaEscolha writes into the current record. Buttons, keys and
 * double-click all lead to the same few handlers.
 */
#include "sales/dialogs/KVFLRCT.h"

#include "platform/data/TDataSet.h"
#include "platform/ui/TDbGrid.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

// The dataset is kept by reference, so it must outlive the dialog.
TfrmAchaRCT::TfrmAchaRCT(TDataSet& pReceitas, QWidget* pParent)
    : QDialog(pParent), gridReceitas(new TDbGrid(this)), bt_Novo(new QPushButton("&Novo", this)),
      bt_desfaz(new QPushButton("&Desfaz", this)), btOK(new QPushButton("O&K", this)), receitas_(pReceitas) {
    setObjectName("frmAchaRCT");
    setWindowTitle("Busca Receita");
    gridReceitas->setObjectName("gridReceitas");
    bt_Novo->setObjectName("bt_Novo");
    bt_desfaz->setObjectName("bt_desfaz");
    btOK->setObjectName("btOK");
    btOK->setToolTip("Escolha a Receita. Via teclado use F12");
    for (QPushButton* b : {bt_Novo, bt_desfaz, btOK})
        b->setAutoDefault(false);
    gridReceitas->SetDataSet(&receitas_);
    for (const char* c :
         {"NUMRCT\t12\tNº Receita\tT", "NOMPAC\t30\tPaciente\tT", "DATRCT\t10\tData\tT", "RG_PAC\t14\tRG Paciente\tT"})
        gridReceitas->Selected().Add(c);
    // Read-only applies to the grid; MarcaEscolha still edits the dataset directly.
    gridReceitas->SetReadOnly(true);
    gridReceitas->SetRowSelect(true);
    gridReceitas->SetEditing(false);
    gridReceitas->ApplySelected();
    gridReceitas->OnKeyDown = [this](TDbGrid&, int& pTecla, Qt::KeyboardModifiers) {
        // Zero marks the key as used up, so the grid does not act on it as well.
        if (TrataTecla(pTecla))
            pTecla = 0;
    };
    connect(gridReceitas->View(), &QAbstractItemView::doubleClicked, this, [this] { gridReceitasDblClick(); });
    auto* botoes = new QHBoxLayout;
    botoes->addStretch();
    for (QPushButton* b : {bt_Novo, bt_desfaz, btOK})
        botoes->addWidget(b);
    auto* tudo = new QVBoxLayout(this);
    tudo->addWidget(gridReceitas);
    tudo->addLayout(botoes);
    resize(560, 300);
    connect(btOK, &QPushButton::clicked, this, [this] { btOKClick(); });
    connect(bt_Novo, &QPushButton::clicked, this, [this] { bt_NovoClick(); });
    connect(bt_desfaz, &QPushButton::clicked, this, [this] { bt_desfazClick(); });
}

void TfrmAchaRCT::btOKClick() {
    FormClose();
    done(QDialog::Accepted);
}

void TfrmAchaRCT::gridReceitasDblClick() {
    btOKClick();
}

// Writes the outcome into the current record: an empty pValor clears the three fields, any other
// text is stored in each of them. With a closed or empty dataset nothing is written and only
// Rejected comes back.
void TfrmAchaRCT::MarcaEscolha(const char* pValor) {
    if (receitas_.Active() && !receitas_.IsEmpty()) {
        receitas_.Edit();
        for (const char* c : {"CODFIL", "SEQUEN", "NOMPAC"}) {
            if (*pValor)
                receitas_.FieldByName(c).SetAsString(pValor);
            else
                receitas_.FieldByName(c).Clear();
        }
        receitas_.Post();
    }
    FormClose();
    // Calls done and not reject, which is overridden to run bt_desfazClick and would come back
    // here without end.
    done(QDialog::Rejected);
}

void TfrmAchaRCT::bt_NovoClick() {
    MarcaEscolha("");
}

void TfrmAchaRCT::bt_desfazClick() {
    MarcaEscolha("xxx");
}

void TfrmAchaRCT::FormClose() {
    // the chooser's edits are never written
}

// Shared by the grid and the dialog, so the keys work wherever the focus is. True means the key
// was handled and must go no further.
bool TfrmAchaRCT::TrataTecla(int pTecla) {
    switch (pTecla) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_F12:
        btOKClick();
        return true;
    case Qt::Key_F10:
        bt_NovoClick();
        return true;
    case Qt::Key_Escape:
        bt_desfazClick();
        return true;
    default:
        return false;
    }
}

void TfrmAchaRCT::keyPressEvent(QKeyEvent* pEvento) {
    if (!TrataTecla(pEvento->key()))
        QDialog::keyPressEvent(pEvento);
}

// QDialog also calls this when the window is closed by its frame, so closing counts as "Desfaz"
// and marks the record with "xxx".
void TfrmAchaRCT::reject() {
    bt_desfazClick();
}

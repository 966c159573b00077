/*
 * Builds the widgets that the grade dialogs have in common and stores pointers to them in a
 * TPainelGrade, through which the dialog later fills in the values. Each function appends to the
 * end of the caller's layout, so the order of the calls, and of what the dialog adds between them,
 * is the order on screen. The widgets belong to their Qt parents; the struct owns nothing.
 */
#include "sales/products/PainelGrade.h"

#include <QDialog>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

QLabel* Valor(QWidget* pai, const char* nome) {
    auto* l = new QLabel(pai);
    l->setObjectName(nome);
    return l;
}

} // namespace

void CriaTopoGrade(QDialog& pDialogo, QVBoxLayout& pRaiz, TPainelGrade& p, bool pComPreco) {
    auto* topo = new QFormLayout;
    p.edDesMat = new QLineEdit(&pDialogo);
    p.edDesMat->setObjectName("edDesMat");
    p.edEspMat = new QLineEdit(&pDialogo);
    p.edEspMat->setObjectName("edEspMat");
    for (QLineEdit* e : {p.edDesMat, p.edEspMat})
        e->setReadOnly(true);
    topo->addRow(QStringLiteral("Descrição:"), p.edDesMat);
    topo->addRow(QStringLiteral("Especificação:"), p.edEspMat);
    pRaiz.addLayout(topo);

    p.pn_Saldo = new QWidget(&pDialogo);
    p.pn_Saldo->setObjectName("pn_Saldo");
    auto* saldo = new QHBoxLayout(p.pn_Saldo);
    auto* ref = new QFormLayout;
    p.lbReferencia = Valor(p.pn_Saldo, "lbReferencia");
    p.lbPromocional = Valor(p.pn_Saldo, "lbPromocional");
    ref->addRow(QStringLiteral("Referência:"), p.lbReferencia);
    ref->addRow(QStringLiteral("Promocional:"), p.lbPromocional);
    // Without the price, lbPreco is not assigned and keeps its default null, so code shared
    // between dialogs must test it before use.
    if (pComPreco) {
        p.lbPreco = Valor(p.pn_Saldo, "lbPreco");
        ref->addRow(QStringLiteral("Preço:"), p.lbPreco);
    }
    saldo->addLayout(ref);
    auto* gbSaldo = new QGroupBox(QStringLiteral("Saldo"), p.pn_Saldo);
    auto* fs = new QFormLayout(gbSaldo);
    p.lbQtdEst = Valor(gbSaldo, "lbQtdEst");
    p.lbReserv = Valor(gbSaldo, "lbReserv");
    p.lbSalRea = Valor(gbSaldo, "lbSalRea");
    fs->addRow(QStringLiteral("Saldo Estoque:"), p.lbQtdEst);
    fs->addRow(QStringLiteral("Reservado:"), p.lbReserv);
    fs->addRow(QStringLiteral("Saldo Real:"), p.lbSalRea);
    p.lbEmbalagens = new QLabel(QStringLiteral("(Embalagens)"), gbSaldo);
    p.lbEmbalagens->setObjectName("lbEmbalagens");
    // A row with a single widget spans both the caption and the value column.
    fs->addRow(p.lbEmbalagens);
    saldo->addWidget(gbSaldo);
    pRaiz.addWidget(p.pn_Saldo);
}

// Nothing is connected here: the clicks, and the Esc and F12 keys the hints mention, are for the
// dialog to handle.
void CriaBotoesGrade(QDialog& pDialogo, QVBoxLayout& pRaiz, TPainelGrade& p, const char* pTextoOk) {
    auto* botoes = new QHBoxLayout;
    botoes->addStretch(1);
    p.btCancela = new QPushButton(QStringLiteral("&Cancelar"), &pDialogo);
    p.btCancela->setToolTip(QStringLiteral("Cancela edição do registro. Via teclado use Esc"));
    p.btOk = new QPushButton(QString::fromUtf8(pTextoOk), &pDialogo);
    p.btOk->setToolTip(QStringLiteral("Grava o registro. Via teclado use F12"));
    for (QPushButton* b : {p.btCancela, p.btOk}) {
        // Push buttons in a QDialog are auto-default unless told otherwise, and Enter in a field
        // could then press one of them.
        b->setAutoDefault(false);
        botoes->addWidget(b);
    }
    pRaiz.addLayout(botoes);
}

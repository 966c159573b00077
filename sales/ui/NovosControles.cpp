/*
 * Creates controls already named and owned by the parent passed in, which deletes them with
 * itself. Placing them in a layout and connecting their signals is left to the caller.
 */
#include "sales/ui/NovosControles.h"

#include "platform/ui/TMappedComboBox.h"
#include "sales/ui/FuncoesTela.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>

QLineEdit* NovoEdit(QWidget* pPai, const char* pNome, int pTamanho, bool pMaiusculas) {
    auto* e = new QLineEdit(pPai);
    e->setObjectName(pNome);
    // Zero leaves Qt's own length limit in place.
    if (pTamanho > 0)
        e->setMaxLength(pTamanho);
    if (pMaiusculas)
        CampoMaiusculo(e);
    return e;
}

QCheckBox* NovaCaixa(QWidget* pPai, const char* pNome, const QString& pTexto) {
    auto* c = new QCheckBox(pTexto, pPai);
    c->setObjectName(pNome);
    return c;
}

TMappedComboBox* NovaLista(QWidget* pPai, const char* pNome) {
    auto* c = new TMappedComboBox(pPai);
    c->setObjectName(pNome);
    return c;
}

QPushButton* NovoBotao(QWidget* pPai, const char* pNome, const QString& pTexto, const QString& pDica) {
    auto* b = new QPushButton(pTexto, pPai);
    b->setObjectName(pNome);
    b->setToolTip(pDica);
    // Push buttons in a dialog start as auto-default, so Enter could press one while the user is
    // typing in a field.
    b->setAutoDefault(false);
    return b;
}

QGroupBox* NovoGrupo(QWidget* pPai, const char* pNome, const QString& pTitulo) {
    auto* g = new QGroupBox(pTitulo, pPai);
    g->setObjectName(pNome);
    return g;
}

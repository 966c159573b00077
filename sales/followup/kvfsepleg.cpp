/*
 * Builds the colour legend dialog of the goods separation. Two constant tables hold the entries;
 * Pagina turns a table into a tab page, and the constructor adds both pages, separation at index 0
 * and checking at index 1. DefineConferencia only stores the mode, so it has to run before the
 * dialog is shown: showEvent then reads it and leaves a single page visible.
 */
#include "sales/followup/kvfsepleg.h"

#include "sales/shell/RegistroFormularios.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QShowEvent>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

// One legend line. Entries of one Grupo must stand together in a table, since Pagina starts a new
// box whenever the group differs from the line before.
struct TItemLegenda {
    const char* Grupo;
    QColor Cor;
    const char* Titulo;
};

// These colours repeat the values CoresSeparacao gives the grid rows; if one side changes, the
// other must follow.
const TItemLegenda kSeparacao[] = {
    {"Fonte", QColor(0x00, 0x00, 0x80), "Contém Nulo"},
    {"Fonte", QColor(0x80, 0x80, 0x00), "Contém < Quantidade"},
    {"Fonte", QColor(0x00, 0x00, 0x00), "Contém = Quantidade"},
    {"Linha", QColor(0xFF, 0xFF, 0xFF), "Não Separado"},
    {"Linha", QColor(0xFF, 0xFF, 0xE1), "Parcialmente Separado"},
    {"Linha", QColor(0xC0, 0xDC, 0xC0), "Separado"},
};
const TItemLegenda kConferencia[] = {
    {"Fonte", QColor(0xFF, 0x00, 0x00), "Conferido com Erros"},
    {"Fonte", QColor(0x00, 0x00, 0x00), "Conferência incompleta"},
    {"Linha", QColor(0xFF, 0xFB, 0xF0), "Não Conferido"},
    {"Linha", QColor(0xC0, 0xDC, 0xC0), "Conferido"},
};

// N is taken from the table itself, so a table can grow without a count to keep in step.
template <size_t N> QWidget* Pagina(QWidget* pPai, const char* pNome, const TItemLegenda (&pItens)[N]) {
    auto* pagina = new QWidget(pPai);
    pagina->setObjectName(pNome);
    auto* l = new QVBoxLayout(pagina);
    QGroupBox* grupo = nullptr;
    QVBoxLayout* lg = nullptr;
    for (const TItemLegenda& i : pItens) {
        const QString nome = QString::fromUtf8(i.Grupo);
        if (!grupo || grupo->title() != nome) {
            grupo = new QGroupBox(nome, pagina);
            lg = new QVBoxLayout(grupo);
            l->addWidget(grupo);
        }
        auto* linha = new QHBoxLayout;
        auto* amostra = new QLabel(grupo);
        amostra->setFixedSize(32, 16);
        amostra->setAutoFillBackground(true);
        QPalette p = amostra->palette();
        p.setColor(QPalette::Window, i.Cor);
        amostra->setPalette(p);
        amostra->setFrameShape(QFrame::Box);
        auto* titulo = new QLabel(QString::fromUtf8(i.Titulo), grupo);
        // Fonte entries also write their title in the colour, as the grid text does; Linha entries
        // show it in the sample alone.
        if (nome == QLatin1String("Fonte")) {
            QPalette t = titulo->palette();
            t.setColor(QPalette::WindowText, i.Cor);
            titulo->setPalette(t);
        }
        linha->addWidget(amostra);
        linha->addWidget(titulo, 1);
        lg->addLayout(linha);
    }
    l->addStretch();
    return pagina;
}

} // namespace

TfrmSepLeg::TfrmSepLeg(QWidget* pParent) : QDialog(pParent) {
    setObjectName("frmSepLeg");
    setWindowTitle(QString::fromUtf8("Legendas da Separação de Mercadorias"));
    auto* l = new QVBoxLayout(this);
    PageControl = new QTabWidget(this);
    PageControl->setObjectName("PageControl");
    PageControl->addTab(Pagina(PageControl, "Default", kSeparacao), QStringLiteral("Default"));
    PageControl->addTab(Pagina(PageControl, "Conferencia", kConferencia), QStringLiteral("Conferencia"));
    l->addWidget(PageControl);
    auto* ok = new QPushButton(QStringLiteral("O&K"), this);
    ok->setObjectName("btOk");
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    l->addWidget(ok, 0, Qt::AlignRight);
}

void TfrmSepLeg::DefineConferencia(bool pConferencia) {
    conferencia_ = pConferencia;
}

void TfrmSepLeg::showEvent(QShowEvent* pEvento) {
    QDialog::showEvent(pEvento);
    // only the page of the mode is shown
    PageControl->setTabVisible(0, !conferencia_);
    // The indexes follow the order of the addTab calls in the constructor.
    PageControl->setTabVisible(1, conferencia_);
    PageControl->setCurrentIndex(conferencia_ ? 1 : 0);
}

void RegistraJanelaSepLeg() {
    GaranteJanela<TfrmSepLeg>("TfrmSepLeg");
}

TfrmSepLeg& frmSepLeg() {
    return JanelaPesquisa<TfrmSepLeg>("TfrmSepLeg");
}

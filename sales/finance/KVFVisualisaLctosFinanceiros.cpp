/*
 * Shows the financial postings of one document in a modal, read-only window. Prepara fills
 * everything for the document key: it updates and opens the postings, then the note, the results
 * per account, the totals and the inconsistency warning. MostraLancamentos runs it and opens the
 * window only when there are postings. The grids and edits read the datasets of dm_, which stay
 * open while the window is up and are closed in done.
 */
#include "sales/finance/KVFVisualisaLctosFinanceiros.h"

#include "platform/rtl/Format.h"
#include "platform/ui/TDbEdit.h"
#include "platform/ui/TDbGrid.h"
#include "sales/finance/OrigensLancamento.h"
#include "sales/shell/RegistroFormularios.h"
#include "sales/ui/FuncoesTela.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

// The object name comes from the field, so "CODCLI" gives "ed_CODCLI". The edit is bound to the
// dataset but never writes to it.
TDbEdit* Campo(QWidget* pDono, TDataSet* pDados, const char* pCampo) {
    auto* e = new TDbEdit(pDono);
    e->setObjectName(QString("ed_") + pCampo);
    e->SetDataField(pDados, pCampo);
    e->SetEditReadOnly(true);
    return e;
}

// A plain edit bound to no dataset: Prepara has to write its text each time.
QLineEdit* Total(QWidget* pDono, const char* pNome) {
    auto* e = new QLineEdit(pDono);
    e->setObjectName(pNome);
    e->setReadOnly(true);
    e->setAlignment(Qt::AlignRight);
    return e;
}

// Four decimals, so 1234.5 is shown with 5000 after the decimal separator and small differences
// between the two totals stay visible.
std::string Valor(double pValor) {
    return FormatFloat("#,##0.0000", pValor);
}

} // namespace

// Without pDados the shared data module is used. dm_ is a reference, so a module passed in is not
// owned here and must outlive the window.
TfrmVisualisaLctosFinanceiros::TfrmVisualisaLctosFinanceiros(QWidget* pParent, TdmVisualisaLctosFinanceiros* pDados)
    : QDialog(pParent), dm_(pDados ? *pDados : dmVisualisaLctosFinanceiros()) {
    setObjectName("frmVisualisaLctosFinanceiros");
    setWindowTitle(QString::fromUtf8("Lançamentos Financeiros"));
    setModal(true);
    // The header edits, the account edits and the first grid all share this dataset, so the edits
    // show the posting selected in the grid.
    TDataSet* l = &dm_.qrLancamentos;

    auto* parceiro = new QGroupBox(QStringLiteral("Parceiro"), this);
    ed_CODCLI = Campo(parceiro, l, "CODCLI");
    ed_NOMCLI = Campo(parceiro, l, "NOMCLI");
    ed_ULTNOM = Campo(parceiro, l, "ULTNOM");
    lb_lcto = new QLabel(QString::fromUtf8("Lançamento"), parceiro);
    lb_lcto->setObjectName("lb_lcto");
    lb_incon = new QLabel(QStringLiteral("Inconsistente"), parceiro);
    lb_incon->setObjectName("lb_incon");
    for (QLabel* r : {lb_lcto, lb_incon})
        r->setStyleSheet("color: red; font-weight: bold;");
    auto* lp = new QHBoxLayout(parceiro);
    lp->addWidget(ed_CODCLI);
    lp->addWidget(ed_NOMCLI, 2);
    lp->addWidget(ed_ULTNOM, 2);
    lp->addWidget(lb_lcto);
    lp->addWidget(lb_incon);

    auto* documento = new QGroupBox(QStringLiteral("Documento"), this);
    ed_DOCUME = Campo(documento, l, "DOCUME");
    ed_TIPLAN = Campo(documento, l, "TIPLAN");
    ed_CODINT = Campo(documento, l, "CODINT");
    auto* ld = new QHBoxLayout(documento);
    ld->addWidget(new QLabel(QString::fromUtf8("Número"), documento));
    ld->addWidget(ed_DOCUME, 1);
    ld->addWidget(new QLabel(QStringLiteral("Tipo"), documento));
    ld->addWidget(ed_TIPLAN, 1);
    ld->addWidget(new QLabel(QString::fromUtf8("Cód. Interno"), documento));
    ld->addWidget(ed_CODINT, 2);

    pc_Paginas = new QTabWidget(this);
    pc_Paginas->setObjectName("pc_Paginas");
    auto* lancamentos = new QWidget(pc_Paginas);
    gd_Lancamentos = new TDbGrid(lancamentos);
    gd_Lancamentos->setObjectName("gd_Lancamentos");
    gd_Lancamentos->SetReadOnly(true);
    // Tab-separated column entries beginning with field, width and title; Prepara applies them
    // after the postings are open.
    for (const char* linha : {"CONTA\t30\tConta de Lançamento\tT", "CONTRA\t30\tConta de Contrapartida\tT",
                              "NUMPAR\t6\tParcela\tT", "SUBPAR\t6\tSub-parcela\tT", "DATLAN\t12\tData do~Lançamento\tT",
                              "VLRLAN\t14\tValor do~Lançamento\tT", "ATU_EM\t16\tData da~Atualização\tT"})
        gd_Lancamentos->Selected().Add(linha);
    gd_Lancamentos->SetDataSet(l);
    auto* plano = new QGroupBox(QStringLiteral("Plano de Contas"), lancamentos);
    ed_EST_CONTA = Campo(plano, l, "EST_CONTA");
    ed_EST_CONTRA = Campo(plano, l, "EST_CONTRA");
    auto* lpl = new QFormLayout(plano);
    lpl->addRow(QStringLiteral("Conta em:"), ed_EST_CONTA);
    lpl->addRow(QStringLiteral("Contrapartida em:"), ed_EST_CONTRA);
    auto* observacao = new QGroupBox(QString::fromUtf8("Observação"), lancamentos);
    mm_OBSERV = new QPlainTextEdit(observacao);
    mm_OBSERV->setObjectName("mm_OBSERV");
    mm_OBSERV->setReadOnly(true);
    mm_OBSERV->setMaximumHeight(80);
    auto* lo = new QVBoxLayout(observacao);
    lo->addWidget(mm_OBSERV);
    auto* baixo = new QHBoxLayout;
    baixo->addWidget(plano, 1);
    baixo->addWidget(observacao, 1);
    auto* ll = new QVBoxLayout(lancamentos);
    ll->addWidget(gd_Lancamentos, 3);
    ll->addLayout(baixo, 1);
    pc_Paginas->addTab(lancamentos, QString::fromUtf8("Lançamentos"));

    auto* resultados = new QWidget(pc_Paginas);
    gd_Resultados = new TDbGrid(resultados);
    gd_Resultados->setObjectName("gd_Resultados");
    gd_Resultados->SetReadOnly(true);
    for (const char* linha : {"CONTA\t40\tConta\tT", "LANCAMENTO\t16\tLançamento\tT\tValores",
                              "CONTRALANCAMENTO\t16\tContra~Lançamento\tT\tValores"})
        gd_Resultados->Selected().Add(linha);
    gd_Resultados->SetDataSet(&dm_.qrResultados);
    ed_de = Total(resultados, "ed_de");
    ed_para = Total(resultados, "ed_para");
    auto* lt = new QHBoxLayout;
    lt->addStretch(1);
    lt->addWidget(new QLabel(QStringLiteral("Total:"), resultados));
    lt->addWidget(ed_de);
    lt->addWidget(ed_para);
    auto* lr = new QVBoxLayout(resultados);
    lr->addWidget(gd_Resultados, 1);
    lr->addLayout(lt);
    pc_Paginas->addTab(resultados, QStringLiteral("Resultados"));

    auto* raiz = new QVBoxLayout(this);
    raiz->addWidget(parceiro);
    raiz->addWidget(documento);
    raiz->addWidget(pc_Paginas, 1);
    resize(900, 560);
}

// The order is part of the contract: the postings are updated before they are read, and a document
// without postings leaves before the note, results and warning are queried. Each step also
// overwrites what an earlier document left in the window.
bool TfrmVisualisaLctosFinanceiros::Prepara(const TDocumentoFinanceiro& pDoc) {
    // The result is dropped on purpose; the call is made for the error it raises on an unknown
    // origin, ahead of the update in step 1.
    OrigemLancamento(pDoc.Origem);
    // 1.
    dm_.AtualizaLancamentos(pDoc);
    // 2.
    if (!dm_.AbreLancamentos(pDoc))
        return false;
    gd_Lancamentos->ApplySelected();
    // 3.
    dm_.AbreObservacao(pDoc);
    // A document without a note passes an empty string, which avoids reading a field with no row
    // and clears the previous text.
    MostraTextoRtf(mm_OBSERV,
                   dm_.qrObservacao.IsEmpty() ? std::string() : dm_.qrObservacao.FieldByName("OBSERV").AsString());
    // 4.
    dm_.AbreResultados(pDoc);
    gd_Resultados->ApplySelected();
    // 5.
    ed_de->setText(QString::fromStdString(Valor(dm_.TotalLancamento())));
    ed_para->setText(QString::fromStdString(Valor(dm_.TotalContraLancamento())));
    // 6.
    const bool inconsistente = dm_.ContaInconsistentes(pDoc) >= 1;
    lb_lcto->setVisible(inconsistente);
    lb_incon->setVisible(inconsistente);
    for (TDbEdit* e : {ed_CODCLI, ed_NOMCLI, ed_ULTNOM, ed_DOCUME, ed_TIPLAN, ed_CODINT, ed_EST_CONTA, ed_EST_CONTRA})
        e->Refresh();
    // An earlier use may have ended on the results tab; each document starts on its postings.
    pc_Paginas->setCurrentIndex(0);
    return true;
}

// The five values are passed in the field order of TDocumentoFinanceiro, so a reordering there
// would silently mix up the key. Without postings it returns and no window appears.
void TfrmVisualisaLctosFinanceiros::MostraLancamentos(const std::string& pOrigem, const std::string& pCodFil,
                                                      const std::string& pSequen, const std::string& pNumPar,
                                                      const std::string& pSubPar) {
    if (!Prepara({pOrigem, pCodFil, pSequen, pNumPar, pSubPar}))
        return;
    // 7.
    exec();
}

// accept, reject and the window's close button all end in done, so closing the datasets here
// covers every way out of exec. They are closed before the base class hides the window and ends
// the modal loop.
void TfrmVisualisaLctosFinanceiros::done(int pResultado) {
    dm_.Fecha();
    QDialog::done(pResultado);
}

// Uses the same name string as frmVisualisaLctosFinanceiros below; the two must stay equal for the
// lookup to match the registration.
void RegistraJanelaVisualisaLctosFinanceiros() {
    GaranteJanela<TfrmVisualisaLctosFinanceiros>("TfrmVisualisaLctosFinanceiros");
}

TfrmVisualisaLctosFinanceiros& frmVisualisaLctosFinanceiros() {
    return JanelaPesquisa<TfrmVisualisaLctosFinanceiros>("TfrmVisualisaLctosFinanceiros");
}

/*
 * Lets the user pick a customer, restrict the periods and see in read-only grids what that
 * customer owes, with footers and a grand total. The queries and their totals belong to the module
 * returned by dm(); the constructor binds the grids to them once, and a search refills them
 * through Pesquisa. Trava keeps the window in one of two states: criteria open and results
 * disabled, or the reverse after a search that succeeded. btPesquisarClick needs an open customer
 * query, and changing the branch closes that query unless escolhendo_ says the program itself is
 * changing it.
 */
#include "sales/finance/KVFDebitos.h"

#include "platform/rtl/Format.h"
#include "platform/rtl/StrUtils.h"
#include "platform/rtl/TStringList.h"
#include "platform/ui/TComboDlg.h"
#include "platform/ui/TDbGrid.h"
#include "platform/ui/TMappedComboBox.h"
#include "platform/ui/WaitCursor.h"
#include "sales/customers/BuscaParceiro.h"
#include "sales/foundation/KVDDOMIN.h"
#include "sales/foundation/KVUMensagem.h"
#include "sales/foundation/KVUTipoMensagem.h"
#include "sales/shell/RegistroFormularios.h"
#include "sales/shell/kvcFiltroData.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QTextEdit>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

namespace {

constexpr int DominioFiliais = 31;

std::string Valor2(double v) {
    return FormatFloat("#,##0.00", v);
}

// Each column is one string with field name, width and title separated by tabs, and the order of
// the strings is the order of the columns. They are only stored here; Rodapes calls ApplySelected
// after a search, when the queries have fields to match them with.
TDbGrid* Grade(QWidget* pDono, const char* pNome, std::initializer_list<const char*> pColunas) {
    auto* g = new TDbGrid(pDono);
    g->setObjectName(pNome);
    for (const char* c : pColunas)
        g->Selected().Add(c);
    g->SetReadOnly(true);
    g->SetShowFooter(true);
    return g;
}

// Expands to a bare comma-separated list, so a grid can take it as it is or append columns of its
// own, as grdNaoFat does with COMPLE and NUMDOC. A change here reaches both invoice detail grids
// and grdNaoFat.
#define COLUNAS_DEBITO                                                                                                 \
    "DATOPE\t16\tData e Hora", "PLACAS\t8\tPlaca", "NOMMOT\t16\tMotorista", "QTDLIT\t8\tLitros",                       \
        "QTD_KM\t10\tQuilômetros", "VLRLAN\t12\tValor~Débito", "ORIGEM\t14\tOrigem", "DESTIN\t14\tDestino",            \
        "NOMFIL\t14\tFilial", "CUPFIS\t10\tCupom", "TIPDEB\t12\tTipo"

#define COLUNAS_AVISTA                                                                                                 \
    "DATHOR\t16\tData e Hora", "PLACAS\t8\tPlaca", "QTDLIT\t8\tLitros", "VLRLAN\t12\tValor",                           \
        "QTD_KM\t10\tQuilômetros", "CUPFIS\t18\tDocumento", "STATUS\t10\tStatus", "NOMFIL\t14\tFilial",                \
        "MEIOPG\t18\tMeio de Pagamento"

QToolButton* Botao(QToolBar* pBarra, const char* pNome, const char* pTexto) {
    auto* b = new QToolButton(pBarra);
    b->setObjectName(pNome);
    b->setText(QString::fromUtf8(pTexto));
    pBarra->addWidget(b);
    return b;
}

QLabel* Valor(QWidget* pDono, const char* pNome) {
    auto* l = new QLabel(pDono);
    l->setObjectName(pNome);
    l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return l;
}

std::vector<std::string> Condicoes(const TkvFiltroData& pFiltro) {
    TStringList lista;
    pFiltro.MontaFiltroSQL(lista);
    std::vector<std::string> c;
    for (int i = 0; i < lista.Count(); ++i)
        c.push_back(lista[i]);
    return c;
}

} // namespace

// Builds the widgets, binds the grids, connects the events and then calls Trava, which uses
// widgets created all along the way and so has to come last. The widgets belong to their Qt
// parents and need no deletion here.
TfrmDebitos::TfrmDebitos(QWidget* pParent) : QDialog(pParent) {
    setObjectName("frmDebitos");
    setWindowTitle(QString::fromUtf8("Resumo de Débitos"));
    auto* barra = new QToolBar(this);
    btPesquisar = Botao(barra, "btPesquisar", "&Pesquisar");
    btDesfaz = Botao(barra, "btDesfaz", "  &Desfaz  ");

    auto* cliente = new QGroupBox(QStringLiteral("Cliente"), this);
    cbCliFil = new TMappedComboBox(cliente);
    cbCliFil->setObjectName("cbCliFil");
    // lineEdit() returns null while a combo is not editable, so this call has to come before the
    // next one and before the textEdited connection below.
    cbCliFil->setEditable(true);
    cbCliFil->lineEdit()->setMaxLength(3);
    cbCliFil->setMaximumWidth(160);
    ComboDlgCli = new TComboDlg(cliente);
    ComboDlgCli->setObjectName("ComboDlgCli");
    ComboDlgCli->setMaximumWidth(100);
    ComboDlgCli->setMinimumWidth(90);
    DBNOMCLI = new QLineEdit(cliente);
    DBNOMCLI->setObjectName("DBNOMCLI");
    DBULTNOM = new QLineEdit(cliente);
    DBULTNOM->setObjectName("DBULTNOM");
    for (QLineEdit* e : {DBNOMCLI, DBULTNOM}) {
        e->setMinimumWidth(240);
        e->setReadOnly(true);
        e->setFocusPolicy(Qt::NoFocus);
    }
    cb_IgnorarOutrasFiliais =
        new QCheckBox(QString::fromUtf8("Ignorar débitos de outras filiais deste cliente"), cliente);
    cb_IgnorarOutrasFiliais->setObjectName("cb_IgnorarOutrasFiliais");
    auto* gc = new QGridLayout(cliente);
    gc->addWidget(new QLabel(QStringLiteral("Filial / Código:"), cliente), 0, 0);
    gc->addWidget(cbCliFil, 0, 1);
    gc->addWidget(ComboDlgCli, 0, 2);
    gc->addWidget(new QLabel(QString::fromUtf8("Nome/Razão Social:"), cliente), 1, 0);
    gc->addWidget(DBNOMCLI, 1, 1, 1, 3);
    gc->addWidget(new QLabel(QStringLiteral("Sobrenome/Nome Fantasia:"), cliente), 2, 0);
    gc->addWidget(DBULTNOM, 2, 1, 1, 3);
    gc->addWidget(cb_IgnorarOutrasFiliais, 3, 0, 1, 4);

    auto* grupoFat = new QGroupBox(QStringLiteral("Faturados Pagos"), this);
    FiltroDataFat = new TkvFiltroData(grupoFat);
    FiltroDataFat->setObjectName("FiltroDataFat");
    FiltroDataFat->AdicionaFaixa("Emissão", "DATHOR");
    FiltroDataFat->AdicionaFaixa("Vencimento", "DATVEN");
    (new QVBoxLayout(grupoFat))->addWidget(FiltroDataFat);
    auto* grupoAVista = new QGroupBox(QStringLiteral("A Vista"), this);
    FiltroDataAVista = new TkvFiltroData(grupoAVista);
    FiltroDataAVista->setObjectName("FiltroDataAVista");
    FiltroDataAVista->AdicionaFaixa("Data", "DATHOR");
    (new QVBoxLayout(grupoAVista))->addWidget(FiltroDataAVista);
    for (TkvFiltroData* f : {FiltroDataFat, FiltroDataAVista})
        f->setMinimumWidth(260);

    auto* grupoOrdem = new QGroupBox(QString::fromUtf8("Ordenação"), this);
    cbOrdem = new QComboBox(grupoOrdem);
    cbOrdem->setObjectName("cbOrdem");
    cbOrdem->addItems({QStringLiteral("Data"), QStringLiteral("Tipo")});
    cbOrdem->setCurrentIndex(0);
    (new QVBoxLayout(grupoOrdem))->addWidget(cbOrdem);

    grdFatAberto =
        Grade(this, "grdFatAberto",
              {"DOCUME\t16\tDocumento", "DATHOR\t16\tEmissão", "DATVEN\t10\tVencimento", "VLRFAT\t12\tValor~Fatura",
               "VLRLAN\t12\tValor~Parcela", "TIPO\t10\tTipo", "MEIOPG\t12\tMeio de~Pagamento", "APEUSU\t10\tUsuário",
               "NUMDOC\t16\tCPF/CNPJ", "COMPLE\t20\tObservações"});
    grdDetFatAberto = Grade(this, "grdDetFatAberto", {COLUNAS_DEBITO});
    grdFatPago = Grade(this, "grdFatPago",
                       {"DOCUME\t16\tDocumento", "DATHOR\t16\tEmissão", "DATVEN\t10\tVencimento",
                        "VLRPGT\t12\tValor Pago", "VLRFAT\t12\tValor~Fatura", "VLRLAN\t12\tValor~Parcela",
                        "TIPO\t10\tTipo", "MEIOPG\t12\tMeio de~Pagamento", "APEUSU\t10\tUsuário",
                        "NUMDOC\t16\tCPF/CNPJ", "COMPLE\t20\tObservações"});
    grdDetFatPago = Grade(this, "grdDetFatPago", {COLUNAS_DEBITO});
    grdNaoFat = Grade(this, "grdNaoFat", {COLUNAS_DEBITO, "COMPLE\t20\tObservações", "NUMDOC\t16\tCPF/CNPJ"});
    grdAVista_A = Grade(this, "grdAVista_A", {COLUNAS_AVISTA});
    grdAVista_Q = Grade(this, "grdAVista_Q", {COLUNAS_AVISTA});
    grdAVista_C = Grade(this, "grdAVista_C", {COLUNAS_AVISTA});
    grdCheques = Grade(this, "grdCheques",
                       {"FLGEST\t10\tSituação", "CHEQUE\t24\tCheque Agen.Banco.Conta.Cheque", "NUMDOC\t16\tCPF/CNPJ",
                        "DATVEN\t10\tVencimento", "VLRCHE\t12\tValor~Cheque", "PORTAD\t8\tPortador",
                        "DATOPE\t10\tData~de Depósito", "NUMDEP\t10\tNº Depósito", "ALINEA\t6\tAlinea",
                        "FILIAL\t6\tFilial", "NUMECF\t5\tECF", "PAGAME\t10\tData Cobrança"});
    grdLimite = Grade(this, "grdLimite",
                      {"NOMCLI\t24\tCliente", "NUMDOC\t16\tCPF/CNPJ", "DESCCC\t14\tTipo", "LIMCCC\t12\tLimite",
                       "VSALDO\t12\tSaldo a Faturar", "PLANO\t12\tPlano Fat.", "PROFAT\t10\tProx. Faturam.",
                       "PORTAD\t8\tPortador", "CARENC\t8\tCarência", "DESCON\t8\tDesconto", "OBSERV\t20\tObs."});
    for (TDbGrid* g : {grdDetFatAberto, grdDetFatPago})
        g->SetShowFooter(false);

    pcDebitos = new QTabWidget(this);
    pcDebitos->setObjectName("pcDebitos");
    // Moves widgets created with the dialog as parent into a new page and stacks them in the order
    // given. Tabs appear in the order of the calls.
    auto pagina = [this](std::initializer_list<QWidget*> pFilhos, const char* pTitulo) {
        auto* p = new QWidget(pcDebitos);
        auto* l = new QVBoxLayout(p);
        for (QWidget* w : pFilhos) {
            w->setParent(p);
            l->addWidget(w);
        }
        pcDebitos->addTab(p, QString::fromUtf8(pTitulo));
        return p;
    };
    pagina({grdFatAberto, grdDetFatAberto}, "&Faturados (Abertos)");
    pagina({grdFatPago, grdDetFatPago}, "Faturados (&Pagos)");
    lbPrxFat = Valor(this, "lbPrxFat");
    lbPrxFat->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    auto* prx = new QWidget(this);
    auto* lp = new QHBoxLayout(prx);
    lp->addWidget(new QLabel(QString::fromUtf8("Próximo Faturamento:"), prx));
    lp->addWidget(lbPrxFat, 1);
    pagina({grdNaoFat, prx}, "&Não Faturados");
    pcAVista = new QTabWidget(this);
    pcAVista->setObjectName("pcAVista");
    pcAVista->addTab(grdAVista_A, QStringLiteral("Abertas"));
    pcAVista->addTab(grdAVista_Q, QStringLiteral("Quitadas"));
    pcAVista->addTab(grdAVista_C, QStringLiteral("Canceladas"));
    pagina({pcAVista}, "&Vendas");
    pagina({grdCheques}, "Cheques Pendentes");
    pagina({grdLimite}, "Limite por C/C");
    auto* total = new QWidget(pcDebitos);
    auto* gt = new QGridLayout(total);
    lbFatAbertos = Valor(total, "lbFatAbertos");
    lbNaoFaturados = Valor(total, "lbNaoFaturados");
    lbChequesDevolvidos = Valor(total, "lbChequesDevolvidos");
    lbChequesPendentes = Valor(total, "lbChequesPendentes");
    lbVendasAbertas = Valor(total, "lbVendasAbertas");
    lbTotal = Valor(total, "lbTotal");
    int linha = 0;
    // The first element alone names std::pair; the list's type is deduced from it and the other
    // braces convert to that type. linha grows by one per pair, so after the six pairs it is 6,
    // the empty row that setRowStretch then lets absorb the spare height, keeping the amounts
    // together at the top.
    for (auto [texto, rotulo] : {std::pair{"Faturados Abertos:", lbFatAbertos},
                                 {"Não Faturados:", lbNaoFaturados},
                                 {"Cheques Devolvidos:", lbChequesDevolvidos},
                                 {"Cheques Pendentes:", lbChequesPendentes},
                                 {"Vendas Abertas:", lbVendasAbertas},
                                 {"Total:", lbTotal}}) {
        gt->addWidget(new QLabel(QString::fromUtf8(texto), total), linha, 0);
        gt->addWidget(rotulo, linha++, 1);
    }
    QFont negrito = lbTotal->font();
    negrito.setBold(true);
    lbTotal->setFont(negrito);
    gt->setRowStretch(linha, 1);
    gt->setColumnStretch(2, 1);
    pcDebitos->addTab(total, QString::fromUtf8("Total da Dívida"));

    auto* topo = new QHBoxLayout;
    topo->addWidget(cliente, 3);
    topo->addWidget(grupoFat, 2);
    topo->addWidget(grupoAVista, 2);
    topo->addWidget(grupoOrdem);
    auto* raiz = new QVBoxLayout(this);
    raiz->addWidget(barra);
    raiz->addLayout(topo);
    raiz->addWidget(pcDebitos, 1);
    resize(1000, 640);

    TdmDebitos& d = dm();
    grdFatAberto->SetDataSet(&d.qr_FatAberto);
    grdDetFatAberto->SetDataSet(&d.qr_DetFatAbertos);
    grdFatPago->SetDataSet(&d.qr_FatPago);
    grdDetFatPago->SetDataSet(&d.qr_DetFatPago);
    grdNaoFat->SetDataSet(&d.qr_NaoFat);
    grdAVista_A->SetDataSet(&d.qr_AVista_A);
    grdAVista_Q->SetDataSet(&d.qr_AVista_Q);
    grdAVista_C->SetDataSet(&d.qr_AVista_C);
    grdCheques->SetDataSet(&d.qr_cheques);
    grdLimite->SetDataSet(&d.qr_Limite);

    grdFatAberto->OnRowChanged = [this](TDbGrid&) { dm().AbreDebitosFatura(dm().qr_DetFatAbertos, dm().qr_FatAberto); };
    grdFatPago->OnRowChanged = [this](TDbGrid&) { dm().AbreDebitosFatura(dm().qr_DetFatPago, dm().qr_FatPago); };
    grdNaoFat->OnRowChanged = [this](TDbGrid&) { MostraProximoFaturamento(); };
    grdCheques->SetCellColor([this](TDataSet& pDados, TField&) {
        TField* f = pDados.FindField("FLGEST");
        return f && f->AsString() == "Devolvido" ? QColor(Qt::red) : palette().color(QPalette::Button);
    });
    // A customer belongs to the branch it was chosen with, so a branch typed or picked by the user
    // closes the customer query, and MostraCliente then blanks the names. Code that sets the
    // branch itself raises escolhendo_ first, because setEditText emits this signal too.
    connect(cbCliFil, &QComboBox::currentTextChanged, this, [this] {
        if (!escolhendo_)
            dm().qr_Cliente.Close();
        MostraCliente();
    });
    // setText emits textChanged but not textEdited, so the handler does not call itself. The
    // comparison spares text already in capitals, as setText would move the cursor to the end.
    connect(cbCliFil->lineEdit(), &QLineEdit::textEdited, this, [this](const QString& t) {
        if (t != t.toUpper())
            cbCliFil->lineEdit()->setText(t.toUpper());
    });
    // editingFinished comes with Enter and also with loss of focus. The modified flag limits the
    // search to a code the user really typed, and it is cleared before the search because a window
    // opened by it takes the focus and could bring the signal again.
    connect(ComboDlgCli, &QLineEdit::editingFinished, this, [this] {
        if (!ComboDlgCli->isModified())
            return;
        ComboDlgCli->setModified(false);
        ComboDlgCliExit();
    });
    ComboDlgCli->OnCustomDlg = [this](TComboDlg&) { ComboDlgCliCustomDlg(); };
    connect(btPesquisar, &QToolButton::clicked, this, [this] { btPesquisarClick(); });
    connect(btDesfaz, &QToolButton::clicked, this, [this] { btDesfazClick(); });
    Trava(false);
}

TdmDebitos& TfrmDebitos::dm() {
    return dmDebitos();
}

void TfrmDebitos::showEvent(QShowEvent* pEvento) {
    QDialog::showEvent(pEvento);
    if (!carregado_) {
        // the branches once, keeping a customer chosen before
        const QString filial = cbCliFil->currentText();
        // Both the load and the restored text can change the combo, and without the flag the
        // handler of currentTextChanged would close a customer opened before the first show.
        escolhendo_ = true;
        try {
            dmDominio().CarregaComboPadrao(*cbCliFil, DominioFiliais);
        } catch (const std::exception& e) {
            ExibeMensagem(std::string("Erro: ") + e.what(), "Erro", TTipoMensagem::Aviso);
        }
        cbCliFil->setEditText(filial);
        escolhendo_ = false;
        carregado_ = true;
        cbCliFil->setFocus();
    }
}

// The parameters are copies handed to PesquisaParceiro; whatever they hold when it returns true is
// what is shown and opened. On false the customer query is closed and the names are blanked, so a
// search cannot run for the previous customer while another code is on screen.
void TfrmDebitos::EscolheCliente(std::string pFilial, std::string pCodigo) {
    if (!PesquisaParceiro(pFilial, pCodigo, false)) {
        dm().qr_Cliente.Close();
        MostraCliente();
        return;
    }
    escolhendo_ = true; // the branch set here keeps the customer
    cbCliFil->setEditText(QString::fromStdString(pFilial));
    escolhendo_ = false;
    ComboDlgCli->setText(QString::fromStdString(pCodigo));
    try {
        dm().AbreCliente(pFilial, pCodigo);
    } catch (const std::exception& e) {
        ExibeMensagem(std::string("Erro: ") + e.what(), "Erro", TTipoMensagem::Erro);
    }
    MostraCliente();
}

// The branch is the mapped value of the combo when there is one, otherwise the first three
// characters of the trimmed text. The customer code is right-aligned to six characters with
// blanks: 123 becomes three blanks and 123, a code of six or more stays as it is, and an empty one
// stays empty, as in the search with no key.
void TfrmDebitos::ComboDlgCliExit() {
    const std::string escolhida = cbCliFil->Value();
    const std::string filial = escolhida.empty() ? Trim(cbCliFil->currentText().toStdString()).substr(0, 3) : escolhida;
    std::string codigo = Trim(ComboDlgCli->text().toStdString());
    if (!codigo.empty() && codigo.size() < 6)
        codigo = std::string(6 - codigo.size(), ' ') + codigo;
    EscolheCliente(filial, codigo);
}

void TfrmDebitos::ComboDlgCliCustomDlg() {
    EscolheCliente("", "");
}

void TfrmDebitos::MostraCliente() {
    TdmDebitos& d = dm();
    const bool aberto = d.ClienteAberto();
    DBNOMCLI->setText(aberto ? QString::fromStdString(d.qr_Cliente.FieldByName("NOMCLI").AsString()) : QString());
    DBULTNOM->setText(aberto ? QString::fromStdString(d.qr_Cliente.FieldByName("ULTNOM").AsString()) : QString());
}

// The steps depend on their order: Pesquisa fills both the lists and the totals that Rodapes and
// MostraTotal read, and Trava(true) comes last, so that an early return leaves the criteria open
// for another try.
void TfrmDebitos::btPesquisarClick() {
    TdmDebitos& d = dm();
    // 1.
    if (!d.ClienteAberto()) {
        ExibeMensagem("Selecione o cliente.", "Erro", TTipoMensagem::Aviso);
        return;
    }
    TPesquisaDebitos p;
    p.IgnorarOutrasFiliais = cb_IgnorarOutrasFiliais->isChecked();
    // Index 0 is Data and 1 is Tipo, in the order the constructor adds them; any other index, such
    // as the -1 of a combo with nothing selected, asks for no order. New items must keep these
    // positions.
    p.Ordem = cbOrdem->currentIndex() == 0   ? TOrdemDebitos::Data
              : cbOrdem->currentIndex() == 1 ? TOrdemDebitos::Tipo
                                             : TOrdemDebitos::Nenhuma;
    // 2.
    try {
        p.FiltroFaturados = Condicoes(*FiltroDataFat);
        p.FiltroAVista = Condicoes(*FiltroDataAVista);
        // Destroyed as the try block is left, so the wait cursor is over before the handler below
        // shows its message.
        TWaitCursor espera;
        d.Pesquisa(p);
    } catch (const std::exception& e) {
        // The failure may come after some of the lists were opened; closing them avoids showing
        // part of a result. The window stays in its unlocked state.
        d.FechaListas();
        ExibeMensagem(e.what(), "Erro", TTipoMensagem::Aviso);
        return;
    }
    Rodapes();
    MostraProximoFaturamento();
    // 3.
    MostraTotal();
    // 4.
    Trava(true);
}

// Takes the sums from Totais() and does not run through the grids. The column named in a call has
// to be one the grid displays: the paid invoices total VLRPGT, the amount paid, while the open
// ones total VLRLAN, the instalment.
void TfrmDebitos::Rodapes() {
    // the columns in their order again, now that the lists have their fields
    for (TDbGrid* g : {grdFatAberto, grdDetFatAberto, grdFatPago, grdDetFatPago, grdNaoFat, grdAVista_A, grdAVista_Q,
                       grdAVista_C, grdCheques, grdLimite})
        g->ApplySelected();
    const TTotaisDebitos& t = dm().Totais();
    grdFatPago->SetFooterValue("VLRPGT", Valor2(t.FatPago));
    grdFatAberto->SetFooterValue("VLRLAN", Valor2(t.FatAberto));
    grdNaoFat->SetFooterValue("VLRLAN", Valor2(t.NaoFat));
    grdAVista_A->SetFooterValue("VLRLAN", Valor2(t.AVistaA));
    grdAVista_Q->SetFooterValue("VLRLAN", Valor2(t.AVistaQ));
    grdAVista_C->SetFooterValue("VLRLAN", Valor2(t.AVistaC));
    grdCheques->SetFooterValue("VLRCHE", Valor2(t.ChequesDevolvidos + t.ChequesPendentes));
    grdLimite->SetFooterValue("VSALDO", Valor2(t.Limite));
}

// parcelas and rotulos run in parallel, so an amount added to one needs its label at the same
// index of the other and a new loop limit. Paid invoices, settled or cancelled sales and the
// limits do not enter the debt.
void TfrmDebitos::MostraTotal() {
    const TTotaisDebitos& t = dm().Totais();
    // The first two sums change sign, as a debt is shown positive: a FatAberto of -150 appears as
    // 150.00 and adds 150 to the total. The other three go in as they are.
    const double parcelas[] = {-t.FatAberto, -t.NaoFat, t.ChequesDevolvidos, t.ChequesPendentes, t.AVistaA};
    QLabel* rotulos[] = {lbFatAbertos, lbNaoFaturados, lbChequesDevolvidos, lbChequesPendentes, lbVendasAbertas};
    double total = 0;
    // Five amounts of 0.004 show as 0.00 and are rounded to 0 before they are added, so the total
    // is 0.00 as well; the raw sum of 0.02 would not match the column above it.
    for (int i = 0; i < 5; ++i) {
        rotulos[i]->setText(QString::fromStdString(Valor2(parcelas[i])));
        // the total sums the amounts as shown, to the cent
        total += std::round(parcelas[i] * 100) / 100;
    }
    lbTotal->setText(QString::fromStdString(Valor2(total)));
}

void TfrmDebitos::MostraProximoFaturamento() {
    TDataSet& n = dm().qr_NaoFat;
    lbPrxFat->setText(n.Active() && !n.IsEmpty() ? QString::fromStdString(n.FieldByName("PRXFAT").DisplayText())
                                                 : QString());
}

// The customer and the filters are disabled while results are shown, so they stay those that
// produced the lists. Disabling btPesquisar also turns off F4, as keyPressEvent asks for its
// state.
void TfrmDebitos::Trava(bool pTravado) {
    travado_ = pTravado;
    for (QWidget* w : std::initializer_list<QWidget*>{FiltroDataFat, FiltroDataAVista, btPesquisar, cbCliFil,
                                                      ComboDlgCli, cb_IgnorarOutrasFiliais})
        w->setEnabled(!pTravado);
    btDesfaz->setEnabled(pTravado);
    pcDebitos->setEnabled(pTravado);
}

// Leaves the branch, the code, the names and the filters as they were. Trava comes before setFocus
// because a disabled widget does not take the focus.
void TfrmDebitos::btDesfazClick() {
    dm().FechaListas();
    for (QLabel* l :
         {lbPrxFat, lbFatAbertos, lbNaoFaturados, lbChequesDevolvidos, lbChequesPendentes, lbVendasAbertas, lbTotal})
        l->clear();
    Trava(false);
    cbCliFil->setFocus();
}

// Enter moves to the next widget like Tab, except with Ctrl or Alt and in grids and multi-line
// edits, which need the key themselves. Escape goes through close(), so closeEvent gets to shut
// the queries.
void TfrmDebitos::keyPressEvent(QKeyEvent* pEvento) {
    if ((pEvento->key() == Qt::Key_Return || pEvento->key() == Qt::Key_Enter) &&
        !(pEvento->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
        QWidget* foco = QApplication::focusWidget();
        bool emGrade = false;
        // The focus inside a grid can rest on one of its inner widgets, so the chain of parents is
        // searched for a TDbGrid.
        for (QWidget* w = foco; w && !emGrade; w = w->parentWidget())
            emGrade = dynamic_cast<TDbGrid*>(w) != nullptr;
        if (foco && isAncestorOf(foco) && !emGrade && !qobject_cast<QPlainTextEdit*>(foco) &&
            !qobject_cast<QTextEdit*>(foco)) {
            focusNextChild();
            return;
        }
    }
    if (pEvento->key() == Qt::Key_F4 && btPesquisar->isEnabled()) {
        btPesquisarClick();
        return;
    }
    if (pEvento->key() == Qt::Key_Escape) {
        close();
        return;
    }
    QDialog::keyPressEvent(pEvento);
}

void TfrmDebitos::closeEvent(QCloseEvent* pEvento) {
    dm().Fecha();
    QDialog::closeEvent(pEvento);
}

// Uses the class name as the key, and frmDebitos() passes the same string; the two must stay
// alike.
void RegistraJanelaDebitos() {
    GaranteJanela<TfrmDebitos>("TfrmDebitos");
}

TfrmDebitos& frmDebitos() {
    return JanelaPesquisa<TfrmDebitos>("TfrmDebitos");
}

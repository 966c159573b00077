/*
 * Builds a modal dialog that searches DAV and pre-sale orders, with two pages of filters on one
 * side and the result above its items on the other. Each showing goes through showEvent and
 * Prepara, which reload the coded lists and the allowed types. Pesquisa takes a snapshot of the
 * controls with Criterios, has the data module build the query from it and opens it. A scroll link
 * on that query then reloads the items whenever the current row changes. Confirma accepts only
 * when the result has rows, and the chosen order is simply the current row of the result query,
 * which done leaves open.
 */
#include "sales/followup/KVFLCORD.h"

#include "platform/data/TField.h"
#include "platform/rtl/StrUtils.h"
#include "platform/rtl/TIniFile.h"
#include "platform/ui/Controls.h"
#include "platform/ui/GridCell.h"
#include "platform/ui/OptionalDateEdit.h"
#include "platform/ui/QtText.h"
#include "platform/ui/TDbGrid.h"
#include "platform/ui/TMappedComboBox.h"
#include "platform/ui/WaitCursor.h"
#include "sales/foundation/FuncoesGerais.h"
#include "sales/foundation/KVDDOMIN.h"
#include "sales/foundation/KVUDialetoBanco.h"
#include "sales/foundation/KVUMensagem.h"
#include "sales/foundation/KVUTipoMensagem.h"
#include "sales/products/KVDLCPAR.h"
#include "sales/products/KVFLCGRA.h"
#include "sales/products/KVFLCPAR.h"
#include "sales/shell/RegistroFormularios.h"
#include "sales/ui/ImagensCompartilhadas.h"
#include "shared/base/KVUFuncoes.h"

#include <QApplication>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QShowEvent>
#include <QSplitter>
#include <QTabWidget>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// Letra does double duty: MontaTipos looks for it in the caller's type string and also stores it
// as the combo item's code.
struct TTipoDav {
    char Letra;
    const char* Texto;
};
// The order here is the order in the combo, whatever the order of the caller's letters: "PS" still
// lists DAV-OS before Pré-Venda.
constexpr TTipoDav kTipos[] = {{'O', "DAV"}, {'S', "DAV-OS"}, {'P', "Pré-Venda"}};

// Items of the fixed combos: text, tab, code.
const char* const kSituacoes[] = {"Aberto\tA", "Cancelado\tC", "Vendido\tE"};
// Code E is a special case throughout the form: it hides the reason combo, leaves the type box
// unticked and keeps the periodic refresh running.
const char* const kAprovacoes[] = {"Aprovado\tA", "Reprovado\tR", "Em Aprovação\tE"};
// Used twice: by the filter combo and by the hidden DBAprCli, from which the grid takes the text
// it paints for APRCLI.
const char* const kAprovacoesCliente[] = {"Aberto\tA", "Aprovado\t1", "Reprovado\t2"};
// Code 0 is what chSituacaoClick picks when the box is ticked and nothing is chosen yet.
const char* const kTiposTarefa[] = {"Possui Tarefas\t0", "Não Possui Tarefas\t1"};
// Code 1 becomes ExcetoSituacao in Criterios, which turns the item situation filter from "this
// one" into "all but this one".
const char* const kExcetoSituacao[] = {"Situação\t0", "Exceto Situação\t1"};
// Labels for the result grid only; they include O, which the situation filter above does not
// offer.
const char* const kSituacoesGrade[] = {"Em aberto\tA", "Desistido\tC", "Vendido\tE", "Concluído\tO"};

// The result's columns: field, width, title; the vehicle ones only when the company uses plates.
struct TColuna {
    const char* Campo;
    int Largura;
    const char* Titulo;
    bool Veiculo;
};
// The order of the rows is the order of the grid's columns. CODFIL is shown but NUMPED is not,
// although AtualizaItens needs both from the query.
constexpr TColuna kColunasPedido[] = {
    {"FLGEST", 3, "Sit.", false},
    {"CODFIL", 3, "Filial", false},
    {"DES_TIPPED", 15, "Tipo", false},
    {"LPNPED", 10, "Número", false},
    {"APRCLI", 3, "Aprovação ~de Cliente", false},
    {"PED_EM", 18, "Data", false},
    {"DATENT", 10, "Entrega", false},
    {"DESENT", 30, "Tipo de Entrega", false},
    {"VLRTOT", 10, "Valor Total", false},
    {"CODCLI", 10, "Código Cliente", false},
    {"NOMCLI", 50, "Nome Cliente", false},
    {"APEUSU", 50, "Vendedor", false},
    {"PLACAS", 10, "Placas", true},
    {"QTD_KM", 10, "Qtd. Km", true},
    {"NUMBLO", 10, "Nº de Bloco", false},
};
// No row is marked as a vehicle column, so the flag passed to Colunas makes no difference for this
// table.
constexpr TColuna kColunasItem[] = {
    {"REFPRO", 13, "Referência", false}, {"NOMPRO", 38, "Produto", false}, {"NUMITE", 5, "Item", false},
    {"QTDITE", 5, "Qtd.", false},        {"VLRITE", 10, "Valor", false},   {"FLGEST", 1, "Sit.", false},
};

// Pictures of the situation codes in the shared 16-pixel list; an open DAV of bonus shows 106 instead.
struct TFiguraSituacao {
    char Codigo;
    // The two grids can differ for one code: T gives 91 for an order but 23 for an item, and R
    // gives 91 and 52.
    int Pedido;
    int Item;
};
constexpr TFiguraSituacao kFiguras[] = {
    {'C', 9, 9}, {'O', 50, 50}, {'A', 24, 24}, {'T', 91, 23}, {'E', 55, 55}, {'R', 91, 52},
};
constexpr int kFiguraBonus = 106;
// Used for any code not in the table, including an empty one or one longer than a single
// character.
constexpr int kFiguraOutra = 91;

// Taking the array by reference lets the compiler deduce its length, so adding a line to a list
// needs no count to be updated.
template <size_t N> TStringList Itens(const char* const (&pLinhas)[N]) {
    TStringList l;
    for (const char* s : pLinhas)
        l.Add(s);
    return l;
}

// Rebuilds the grid's column list from a table. Each entry is field, width, title and a flag
// joined by tabs, so VLRTOT becomes "VLRTOT", "10", "Valor Total", "T". The old list is cleared
// first, as Pesquisa calls this again on every search and the columns would otherwise pile up.
template <size_t N> void Colunas(TDbGrid& pGrade, const TColuna (&pColunas)[N], bool pVeiculo) {
    pGrade.Selected().Clear();
    for (const TColuna& c : pColunas)
        if (pVeiculo || !c.Veiculo)
            pGrade.Selected().Add(std::string(c.Campo) + "\t" + std::to_string(c.Largura) + "\t" + c.Titulo + "\tT");
    pGrade.ApplySelected();
}

// The Qt parent owns the combo and deletes it, so the pointers kept in the form are never deleted
// by hand. The same holds for Caixa and Edit below.
TMappedComboBox* Combo(QWidget* pPai, const char* pNome) {
    auto* c = new TMappedComboBox(pPai);
    c->setObjectName(pNome);
    return c;
}

QCheckBox* Caixa(QWidget* pPai, const char* pNome, const char* pTexto) {
    auto* c = new QCheckBox(QString::fromUtf8(pTexto), pPai);
    c->setObjectName(pNome);
    return c;
}

// A maximum of 0 leaves Qt's own limit in place. Read-only fields get the button colour, to look
// like output rather than input.
QLineEdit* Edit(QWidget* pPai, const char* pNome, int pMaximo = 0, bool pSomenteLeitura = false) {
    auto* e = new QLineEdit(pPai);
    e->setObjectName(pNome);
    if (pMaximo > 0)
        e->setMaxLength(pMaximo);
    if (pSomenteLeitura) {
        e->setReadOnly(true);
        SetControlColor(e, clBtnFace);
    }
    return e;
}

// The text of the combo's item with that code; empty when none has it.
std::string TextoMapeado(const TMappedComboBox& pCombo, const std::string& pCodigo) {
    const TStringList& itens = pCombo.Items();
    for (int i = 0; i < itens.Count(); ++i) {
        const std::string& item = itens[i];
        // The code is what follows the first tab: with "Aprovado", tab, "1", the code "1" returns
        // "Aprovado". An item without a tab can never match.
        const auto tab = item.find('\t');
        if (tab != std::string::npos && item.substr(tab + 1) == pCodigo)
            return item.substr(0, tab);
    }
    return std::string();
}

std::string Campo(TDataSet& d, const char* pNome) {
    return d.FieldByName(pNome).AsString();
}

} // namespace

// Creates the controls, wires their signals and binds the grids to the data module's queries.
// Lists that come from the database are not loaded here but in Prepara, so they are renewed at
// each showing.
TfrmAchaOrd::TfrmAchaOrd(QWidget* pParent) : TDialogoPesquisa(pParent), dm_(dmAchaOrd()) {
    setObjectName("frmAchaOrd");
    setWindowTitle(QString::fromUtf8("Pesquisa DAV/Pré-Venda"));
    auto* raiz = new QVBoxLayout(this);

    auto* botoes = new QHBoxLayout;
    btPesquisar = new QPushButton(QStringLiteral("&Pesquisar"), this);
    btPesquisar->setObjectName("btPesquisar");
    btOK = new QPushButton(QStringLiteral("   O&K"), this);
    btOK->setObjectName("btOK");
    for (QPushButton* b : {btPesquisar, btOK}) {
        // Inside a QDialog a push button is auto-default and would be pressed by Enter; here Enter
        // belongs to the key handler installed at the end.
        b->setAutoDefault(false);
        botoes->addWidget(b);
    }
    botoes->addStretch();
    raiz->addLayout(botoes);
    connect(btPesquisar, &QPushButton::clicked, this, [this] { Pesquisa(); });
    connect(btOK, &QPushButton::clicked, this, [this] { Confirma(); });

    auto* corpo = new QHBoxLayout;
    raiz->addLayout(corpo, 1);
    pcFiltros = new QTabWidget(this);
    corpo->addWidget(pcFiltros);
    tsFiltros = new QWidget;
    tsMaisFiltros = new QWidget;
    pcFiltros->addTab(tsFiltros, QStringLiteral("Filtros"));
    pcFiltros->addTab(tsMaisFiltros, QStringLiteral("+ Filtros"));

    // page Filtros
    auto* f = new QGridLayout(tsFiltros);
    // Running row of the grid layout. The last widget placed in a row uses linha++, so inserting a
    // widget after it would land on the next row.
    int linha = 0;
    chfilial = Caixa(tsFiltros, "chfilial", "Filial");
    cbFilial = Combo(tsFiltros, "cbFilial");
    f->addWidget(chfilial, linha, 0);
    f->addWidget(cbFilial, linha++, 1, 1, 3);
    ed_NumBlo = Edit(tsFiltros, "ed_NumBlo", 8);
    ed_NumRes = Edit(tsFiltros, "ed_NumRes", 20);
    f->addWidget(new QLabel(QString::fromUtf8("Nº Bloco"), tsFiltros), linha, 0);
    f->addWidget(ed_NumBlo, linha, 1);
    f->addWidget(new QLabel(QStringLiteral("Reserva"), tsFiltros), linha, 2);
    f->addWidget(ed_NumRes, linha++, 3);
    dtde = new TOptionalDateEdit(tsFiltros);
    dtde->setObjectName("dtde");
    dtate = new TOptionalDateEdit(tsFiltros);
    dtate->setObjectName("dtate");
    f->addWidget(new QLabel(QStringLiteral("De:"), tsFiltros), linha, 0);
    f->addWidget(dtde, linha, 1);
    f->addWidget(new QLabel(QString::fromUtf8("Até:"), tsFiltros), linha, 2);
    f->addWidget(dtate, linha++, 3);
    chVendedor = Caixa(tsFiltros, "chVendedor", "Vendedor");
    cbvendedor = Combo(tsFiltros, "cbvendedor");
    f->addWidget(chVendedor, linha, 0);
    f->addWidget(cbvendedor, linha++, 1, 1, 3);
    chCliente = Caixa(tsFiltros, "chCliente", "Cliente");
    cbfilcli = Combo(tsFiltros, "cbfilcli");
    cdcliente = Edit(tsFiltros, "cdcliente", 6);
    btCliente = new QPushButton(QStringLiteral("..."), tsFiltros);
    btCliente->setObjectName("btCliente");
    btCliente->setAutoDefault(false);
    f->addWidget(chCliente, linha, 0);
    f->addWidget(cbfilcli, linha, 1);
    f->addWidget(cdcliente, linha, 2);
    f->addWidget(btCliente, linha++, 3);
    ednome = Edit(tsFiltros, "ednome", 0, true);
    edsobrenome = Edit(tsFiltros, "edsobrenome", 0, true);
    f->addWidget(ednome, linha, 1, 1, 2);
    f->addWidget(edsobrenome, linha++, 3);
    ck_Operacao = Caixa(tsFiltros, "ck_Operacao", "Tipo");
    cb_Operacao = Combo(tsFiltros, "cb_Operacao");
    f->addWidget(ck_Operacao, linha, 0);
    f->addWidget(cb_Operacao, linha++, 1, 1, 3);
    ck_Situacao = Caixa(tsFiltros, "ck_Situacao", "Situação");
    cb_Situacao = Combo(tsFiltros, "cb_Situacao");
    cb_Situacao->SetItems(Itens(kSituacoes));
    f->addWidget(ck_Situacao, linha, 0);
    f->addWidget(cb_Situacao, linha++, 1, 1, 3);
    // linha now points one past the last row; giving that empty row the stretch keeps the filters
    // packed at the top.
    f->setRowStretch(linha, 1);

    // page + Filtros
    auto* m = new QGridLayout(tsMaisFiltros);
    linha = 0;
    gb_OS = new QGroupBox(QString::fromUtf8("Ordem de Serviço"), tsMaisFiltros);
    gb_OS->setObjectName("gb_OS");
    auto* os = new QGridLayout(gb_OS);
    chSituacao = Caixa(gb_OS, "chSituacao", "Situação das Tarefas");
    cbFlgSit = Combo(gb_OS, "cbFlgSit");
    cbTipFlgSit = Combo(gb_OS, "cbTipFlgSit");
    cbTipFlgSit->SetItems(Itens(kTiposTarefa));
    os->addWidget(chSituacao, 0, 0, 1, 2);
    os->addWidget(cbFlgSit, 1, 0);
    os->addWidget(cbTipFlgSit, 1, 1);
    m->addWidget(gb_OS, linha++, 0, 1, 4);
    chAprov = Caixa(tsMaisFiltros, "chAprov", "Aprovação de Crédito");
    cbAprova = Combo(tsMaisFiltros, "cbAprova");
    cbAprova->SetItems(Itens(kAprovacoes));
    lcDescAprova = Combo(tsMaisFiltros, "lcDescAprova");
    ck_TipoEntrega = Caixa(tsMaisFiltros, "ck_TipoEntrega", "Considerar o tipo");
    m->addWidget(chAprov, linha, 0);
    m->addWidget(cbAprova, linha++, 1, 1, 3);
    m->addWidget(lcDescAprova, linha, 1, 1, 2);
    m->addWidget(ck_TipoEntrega, linha++, 3);
    chAprCli = Caixa(tsMaisFiltros, "chAprCli", "Aprovação de Cliente");
    cbAprCli = Combo(tsMaisFiltros, "cbAprCli");
    cbAprCli->SetItems(Itens(kAprovacoesCliente));
    m->addWidget(chAprCli, linha, 0);
    m->addWidget(cbAprCli, linha++, 1, 1, 3);
    gb_Veiculo = new QGroupBox(QString::fromUtf8("Veículo"), tsMaisFiltros);
    gb_Veiculo->setObjectName("gb_Veiculo");
    auto* vei = new QHBoxLayout(gb_Veiculo);
    ed_Placas = Edit(gb_Veiculo, "ed_Placas", 7);
    // textEdited is emitted for typing only, not for setText, so the correction below does not
    // call itself again. setText moves the cursor to the end, hence the saved position; without
    // it, typing in the middle of a plate would jump.
    connect(ed_Placas, &QLineEdit::textEdited, ed_Placas, [this](const QString& t) {
        const QString u = t.toUpper();
        if (u != t) {
            const int p = ed_Placas->cursorPosition();
            ed_Placas->setText(u);
            ed_Placas->setCursorPosition(p);
        }
    });
    ed_Km = Edit(gb_Veiculo, "ed_Km", 15);
    vei->addWidget(new QLabel(QStringLiteral("Placas"), gb_Veiculo));
    vei->addWidget(ed_Placas);
    vei->addWidget(new QLabel(QStringLiteral("Km"), gb_Veiculo));
    vei->addWidget(ed_Km);
    m->addWidget(gb_Veiculo, linha++, 0, 1, 4);
    chProduto = Caixa(tsMaisFiltros, "chProduto", "Descrição");
    cdproduto = Edit(tsMaisFiltros, "cdproduto", 40);
    btProduto = new QPushButton(QStringLiteral("..."), tsMaisFiltros);
    btProduto->setObjectName("btProduto");
    btProduto->setAutoDefault(false);
    eddesmat = Edit(tsMaisFiltros, "eddesmat", 0, true);
    edespmat = Edit(tsMaisFiltros, "edespmat", 0, true);
    m->addWidget(chProduto, linha, 0);
    m->addWidget(cdproduto, linha, 1, 1, 2);
    m->addWidget(btProduto, linha++, 3);
    m->addWidget(eddesmat, linha, 1, 1, 2);
    m->addWidget(edespmat, linha++, 3);
    ckSituacaoItem = Caixa(tsMaisFiltros, "ckSituacaoItem", "Situação do Item");
    CBExcetoSituacao = Combo(tsMaisFiltros, "CBExcetoSituacao");
    CBExcetoSituacao->SetItems(Itens(kExcetoSituacao));
    // Starts on code 0, so ticking the box without touching this combo filters by the situation
    // instead of excluding it.
    CBExcetoSituacao->setCurrentIndex(0);
    CBSituacaoItem = Combo(tsMaisFiltros, "CBSituacaoItem");
    m->addWidget(ckSituacaoItem, linha, 0);
    m->addWidget(CBExcetoSituacao, linha, 1);
    m->addWidget(CBSituacaoItem, linha++, 2, 1, 2);
    ck_ctr = Caixa(tsMaisFiltros, "ck_ctr", "Unidade de Negócios do Vendedor");
    cb_ctr = Combo(tsMaisFiltros, "cb_ctr");
    m->addWidget(ck_ctr, linha, 0);
    m->addWidget(cb_ctr, linha++, 1, 1, 3);
    m->setRowStretch(linha, 1);

    // each box enables what it filters by
    const std::pair<QCheckBox*, std::vector<QWidget*>> ligacoes[] = {
        {chfilial, {cbFilial}},
        {chVendedor, {cbvendedor}},
        {chCliente, {cbfilcli, cdcliente, btCliente}},
        {ck_Operacao, {cb_Operacao}},
        {ck_Situacao, {cb_Situacao}},
        {chSituacao, {cbFlgSit, cbTipFlgSit}},
        {chAprCli, {cbAprCli}},
        {chProduto, {cdproduto, btProduto}},
        {ckSituacaoItem, {CBExcetoSituacao, CBSituacaoItem}},
        {ck_ctr, {cb_ctr}},
    };
    // chAprov is missing from the table because chAprovClick enables its controls and does more
    // besides.
    for (const auto& [caixa, controles] : ligacoes) {
        // The lambda captures the control list by copy. This matters because the table is a local
        // that is gone once the constructor returns, while the connection lives on.
        connect(caixa, &QCheckBox::toggled, this, [this, caixa, controles] { Habilita(caixa, controles); });
        // toggled is emitted only on a change, so the initial disabled state has to be set by
        // hand.
        Habilita(caixa, controles);
    }
    // A second connection on the same box. Qt runs slots in the order they were connected, so the
    // combos are already enabled when the default is filled in.
    connect(chSituacao, &QCheckBox::toggled, this, [this] { chSituacaoClick(); });
    connect(chAprov, &QCheckBox::toggled, this, [this] { chAprovClick(); });
    chAprovClick();
    cb_Operacao->OnCloseUp = [this](TMappedComboBox&, bool) { cb_OperacaoCloseUp(); };
    cbAprova->OnCloseUp = [this](TMappedComboBox&, bool) { cbAprovaCloseUp(); };
    // Unlike OnCloseUp, this signal also reports changes made by code, which is why cbAprovaChange
    // checks ativo_.
    connect(cbAprova, &QComboBox::currentIndexChanged, this, [this] { cbAprovaChange(); });
    // editingFinished comes with Enter and with loss of focus, so SaiDoControle can force this
    // lookup before a search.
    connect(cdcliente, &QLineEdit::editingFinished, this, [this] { cdclienteExit(); });
    connect(btCliente, &QPushButton::clicked, this, [this] { BuscaCliente(); });
    connect(cdproduto, &QLineEdit::editingFinished, this, [this] { cdprodutoExit(); });
    connect(btProduto, &QPushButton::clicked, this, [this] { ConfirmaGra(std::string()); });

    // the result above its items
    auto* grades = new QSplitter(Qt::Vertical, this);
    corpo->addWidget(grades, 1);
    gdPedido = new TDbGrid(grades);
    gdPedido->setObjectName("gdPedido");
    gdPedido->SetDataSet(&dm_.qrDin_Pes);
    gdPedido->SetReadOnly(true);
    gdPedido->SetRowSelect(true);
    gdPedido->SetEditing(false);
    Colunas(*gdPedido, kColunasPedido, true);
    // Stays disabled until a search has returned rows.
    gdPedido->setEnabled(false);
    // The situation column is painted as a picture and APRCLI as text; for other columns nothing
    // is drawn here. DBAprCli is created further down, which works because this runs only when the
    // grid paints.
    gdPedido->OnDrawDataCell = [this](TDbGrid&, TGridCanvas& c, TField& f, TGridDrawState) {
        if (DesenhaSituacao(c, f, false) || f.FieldName() != vendalo::IdentificadorBanco("APRCLI"))
            return;
        // the customer approval by its text, as its combo shows it
        c.FillCell();
        c.Painter().drawText(c.Rect().adjusted(2, 0, -2, 0), Qt::AlignLeft | Qt::AlignVCenter,
                             QString::fromStdString(TextoMapeado(*DBAprCli, f.AsString())));
    };
    // Lets eventFilter see when the result grid receives the focus.
    gdPedido->View()->installEventFilter(this);
    gd_Itens = new TDbGrid(grades);
    gd_Itens->setObjectName("gd_Itens");
    gd_Itens->SetDataSet(&dm_.qr_Item);
    gd_Itens->SetReadOnly(true);
    gd_Itens->SetRowSelect(true);
    gd_Itens->SetEditing(false);
    Colunas(*gd_Itens, kColunasItem, true);
    gd_Itens->OnDrawDataCell = [this](TDbGrid&, TGridCanvas& c, TField& f, TGridDrawState) {
        DesenhaSituacao(c, f, true);
    };
    grades->setStretchFactor(0, 3);
    grades->setStretchFactor(1, 2);
    pcFiltros->setMaximumWidth(420);
    // the coded columns as the users know them, under the pictures
    DBAprCli = Combo(this, "DBAprCli");
    DBAprCli->SetItems(Itens(kAprovacoesCliente));
    DBAprCli->setVisible(false);
    DBFLGEST = Combo(this, "DBFLGEST");
    DBFLGEST->SetItems(Itens(kSituacoesGrade));
    DBFLGEST->setVisible(false);
    gdPedido->AttachCellControl("APRCLI", DBAprCli);
    gdPedido->AttachCellControl("FLGEST", DBFLGEST);
    // Ties the items to the result: each move of the query's cursor reloads the lower grid,
    // whether it came from the mouse, the keyboard or code.
    link_ = TDataLink(dm_.qrDin_Pes, [this](TDataEvent e, TField*) {
        if (e == deDataSetScroll)
            AtualizaItens();
    });

    Timer1 = new QTimer(this);
    Timer1->setObjectName("Timer1");
    // In milliseconds, so one tick every 10 seconds once Pesquisa has started it.
    Timer1->setInterval(10000);
    connect(Timer1, &QTimer::timeout, this, [this] { Timer1Timer(); });

    TSearchKeyActions teclas;
    teclas.Search = [this] { Pesquisa(); };
    teclas.CanSearch = [this] { return btPesquisar->isEnabled(); };
    teclas.Confirm = [this] { Confirma(); };
    teclas.CanConfirm = [this] { return btOK->isEnabled(); };
    teclas.Close = [this] { reject(); };
    teclas.ResultView = gdPedido->View();
    // Enter confirms on the items too, and moves on elsewhere
    teclas.EnterMovesFocus = false;
    // Handles plain Enter, which confirms in the items grid and acts as Tab elsewhere. The Enter
    // of the numeric keypad carries KeypadModifier, so that bit is masked out; Shift+Enter and the
    // like return false and stay unhandled. Plain Enter returns true even when nothing happened,
    // for example with OK disabled.
    teclas.OtherKey = [this](int pTecla, Qt::KeyboardModifiers pMod) {
        if ((pTecla != Qt::Key_Return && pTecla != Qt::Key_Enter) || (pMod & ~Qt::KeypadModifier) != Qt::NoModifier)
            return false;
        // the form's own focus child: the application's is empty while the window is not yet active
        QWidget* foco = focusWidget();
        // The focus may be on the view itself or on a child widget inside it; both count as the
        // items grid.
        if (foco && (foco == gd_Itens->View() || gd_Itens->View()->isAncestorOf(foco))) {
            if (btOK->isEnabled())
                Confirma();
        } else if (foco) {
            // sendEvent delivers at once, so an event on the stack is enough; postEvent would need
            // one allocated on the heap.
            QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
            QApplication::sendEvent(foco, &tab);
        }
        return true;
    };
    InstalaTeclas(std::move(teclas));

    // Both dates begin as the current day. Prepara does not touch them, so a later showing of this
    // instance keeps what the user left.
    dtde->SetDate(Date());
    dtate->SetDate(Date());
    resize(1100, 620);
}

TfrmAchaOrd::~TfrmAchaOrd() = default;

// Changes only the enabled state and colour; the values stay. Criterios therefore reports each
// tick beside its value rather than relying on an empty field.
void TfrmAchaOrd::Habilita(QCheckBox* pCaixa, const std::vector<QWidget*>& pControles) {
    for (QWidget* w : pControles) {
        w->setEnabled(pCaixa->isChecked());
        SetControlColor(w, pCaixa->isChecked() ? clWindow : clBtnFace);
    }
}

// Runs the whole dialog for the given type letters; true means it closed through Confirma. The
// letters must be set before showing, because Prepara applies the stored tipos_ again during the
// show event.
bool TfrmAchaOrd::PesquisaDav(const std::string& pTipos) {
    MontaTipos(pTipos);
    return ExibeModal() == QDialog::Accepted;
}

// Fills the type combo with the permitted types. With "S" there is a single item, so the filter is
// ticked, chosen and locked; with "OSP" the three are offered and the filter starts unticked. A
// string with no known letter gives an empty list and takes the second branch.
void TfrmAchaOrd::MontaTipos(const std::string& pTipos) {
    tipos_ = pTipos;
    TStringList itens;
    for (const TTipoDav& t : kTipos)
        if (tipos_.find(t.Letra) != std::string::npos)
            itens.Add(std::string(t.Texto) + "\t" + t.Letra);
    cb_Operacao->SetItems(itens);
    if (itens.Count() == 1) {
        // Ticking the box may emit toggled, whose handler enables the combo and colours it white.
        // The lines that disable and grey it must therefore come afterwards.
        ck_Operacao->setChecked(true);
        ck_Operacao->setEnabled(false);
        cb_Operacao->setCurrentIndex(0);
        cb_Operacao->setEnabled(false);
        SetControlColor(cb_Operacao, clBtnFace);
        // Setting the index in code does not count on OnCloseUp, so the handler is called directly
        // to bring the service order group in line with the type.
        cb_OperacaoCloseUp();
        // The type box is disabled in this case, so the focus goes to the next filter of use.
        chfilial->setFocus();
    } else {
        ck_Operacao->setEnabled(true);
        // If the box was already unticked no signal is emitted, which is why the combo is disabled
        // explicitly below.
        ck_Operacao->setChecked(false);
        cb_Operacao->setEnabled(false);
        SetControlColor(cb_Operacao, clBtnFace);
        cb_OperacaoCloseUp();
        ck_Operacao->setFocus();
    }
}

// Brings the form up to date for each showing while keeping the user's earlier choices where it
// can. The exception is the type filter, which MontaTipos sets anew at the end.
void TfrmAchaOrd::Prepara() {
    setWindowTitle(QString::fromUtf8("Pesquisa DAV/Pré-Venda"));
    // cbAprovaChange ignores changes while the form is inactive, so the reasons are reloaded here
    // when their filter is on.
    if (chAprov->isChecked())
        AtualizaMotivos();
    const std::pair<TMappedComboBox*, int> listas[] = {{cbFilial, 31}, {cbfilcli, 31},       {cbvendedor, 55},
                                                       {cbFlgSit, 77}, {CBSituacaoItem, 80}, {cb_ctr, 38}};
    for (const auto& [combo, numero] : listas) {
        // Loading replaces the list, so the chosen code is kept aside and selected again by code,
        // not by position, which may have shifted.
        const std::string valor = combo->Value();
        dmDominio().CarregaComboPadrao(*combo, numero);
        combo->SetValue(valor);
    }
    ed_NumBlo->setEnabled(true);
    SetControlColor(ed_NumBlo, clWindow);
    // Any answer but "F" counts as using plates. The result decides both the vehicle filters here
    // and the vehicle columns in Pesquisa.
    usaPlaca_ = dm_.UsaPlacaOrcamento() != "F";
    gb_Veiculo->setVisible(usaPlaca_);
    MontaTipos(tipos_);
}

// The service order filters apply only to type S. For other types the task filter is also
// unticked, so that it cannot go on restricting the search from a disabled group.
void TfrmAchaOrd::cb_OperacaoCloseUp() {
    const bool os = cb_Operacao->Value() == "S";
    gb_OS->setEnabled(os);
    chSituacao->setEnabled(os);
    if (!os) {
        chSituacao->setChecked(false);
        // Needed when the box was already unticked, since then no toggled signal arrives to do it.
        Habilita(chSituacao, {cbFlgSit, cbTipFlgSit});
    }
}

void TfrmAchaOrd::chSituacaoClick() {
    if (chSituacao->isChecked() && cbTipFlgSit->Value().empty())
        cbTipFlgSit->SetValue("0");
}

// Dropping the focus makes a line edit emit editingFinished, so cdclienteExit or cdprodutoExit
// runs, lookup included, before the caller reads the controls.
void TfrmAchaOrd::SaiDoControle() {
    // a pending edit is taken as the focus moves on
    if (QWidget* w = focusWidget())
        w->clearFocus();
}

// Copies the state of the controls without judging it: values of unticked filters are included,
// and FiltrosEmVigor works out from the ticks what applies.
TCriteriosDav TfrmAchaOrd::Criterios() const {
    TCriteriosDav c;
    c.ckSituacao = ck_Situacao->isChecked();
    c.Situacao = cb_Situacao->Value();
    c.ckSituacaoItem = ckSituacaoItem->isChecked();
    c.ExcetoSituacao = CBExcetoSituacao->Value() == "1";
    c.SituacaoItem = CBSituacaoItem->Value();
    c.ckOperacao = ck_Operacao->isChecked();
    c.Tipo = cb_Operacao->Value();
    c.chFilial = chfilial->isChecked();
    c.Filial = cbFilial->Value();
    c.chVendedor = chVendedor->isChecked();
    c.Vendedor = cbvendedor->Value();
    c.chCliente = chCliente->isChecked();
    c.FilCli = cbfilcli->Value();
    c.CodCli = TextOf(cdcliente);
    c.chProduto = chProduto->isChecked();
    c.Referencia = TextOf(cdproduto);
    // These four come from the last grade search that succeeded, as split by ObtemPKGrade, not
    // from the text on screen.
    c.FILMAT = filmat_;
    c.CODMAT = codmat_;
    c.CODCOR = codcor_;
    c.CODTAM = codtam_;
    c.DataInicial = dtde->Date();
    c.DataFinal = dtate->Date();
    c.Bloco = TextOf(ed_NumBlo);
    c.Reserva = TextOf(ed_NumRes);
    c.Placas = TextOf(ed_Placas);
    c.Km = TextOf(ed_Km);
    c.chAprov = chAprov->isChecked();
    c.Aprova = cbAprova->Value();
    // isHidden, not isVisible: the latter is also false while the other filter page is in front,
    // which would drop the reason although it is in use.
    c.MotivoVisivel = !lcDescAprova->isHidden();
    c.Motivo = lcDescAprova->Value();
    c.ckTipoEntrega = ck_TipoEntrega->isChecked();
    c.chSituacao = chSituacao->isChecked();
    c.FlgSit = cbFlgSit->Value();
    c.TipFlgSit = cbTipFlgSit->Value();
    c.chAprCli = chAprCli->isChecked();
    c.AprCli = cbAprCli->Value();
    c.ckCtr = ck_ctr->isChecked();
    c.Ctr = cb_ctr->Value();
    // Read from the INI file on every search, so a changed setting takes effect without a restart;
    // a missing entry counts as false.
    c.OcultarComandas = TIniFile(ObtemArquivoIni()).ReadBool("Config", "OcultarComandas", false);
    return c;
}

// Validates, builds and opens the query, then loads the items of the first row. Returns false,
// after telling the user, when the dates are reversed, no condition is set or nothing was found.
bool TfrmAchaOrd::Pesquisa() {
    SaiDoControle();
    const TCriteriosDav c = Criterios();
    // Checked before the query is rebuilt, so a wrong period leaves the previous result as it was.
    if (c.DatasInvertidas()) {
        ExibeMensagem("Data inicial maior que data final.", "Aviso", TTipoMensagem::Aviso);
        return false;
    }
    const TFiltrosDav filtros = FiltrosEmVigor(c);
    dm_.MontaPesquisa(c, filtros);
    if (!PossuiCondicao(filtros)) {
        ExibeMensagem("Selecione pelo menos uma condição!", "Aviso", TTipoMensagem::Aviso);
        return false;
    }
    // Applied on each search because usaPlaca_ is known only after Prepara; the constructor set up
    // all columns.
    Colunas(*gdPedido, kColunasPedido, usaPlaca_);
    gdPedido->setEnabled(false);
    {
        // The inner block ends the wait cursor right after Open, before any message is shown.
        TWaitCursor espera;
        dm_.qrDin_Pes.Open();
    }
    // Started after every search, even an empty one. The first tick stops it again unless the
    // filter is on credit approval code E.
    Timer1->start();
    if (dm_.qrDin_Pes.IsEmpty()) {
        // With both queries closed, Confirma finds no active result and refuses to close the
        // dialog.
        dm_.qrDin_Pes.Close();
        dm_.qr_Item.Close();
        ExibeMensagem("Nenhum Pedido satisfaz a condição de pesquisa!", "Aviso", TTipoMensagem::Aviso);
        return false;
    }
    gdPedido->setEnabled(true);
    // the columns take their order once the fields exist
    gdPedido->ApplySelected();
    DefineFormatoCampo(dm_.qrDin_Pes.FieldByName("VLRTOT"), 12, 2, false, 0);
    // Taking the focus already loads the items through eventFilter, but this is skipped when the
    // grid is not visible. The explicit call below covers that case.
    if (gdPedido->isVisible())
        gdPedido->View()->setFocus();
    AtualizaItens();
    return true;
}

// Opens the items of the current order by its three-part key: branch, internal number and type.
// Without a current order the items are closed, so rows of an earlier one do not linger.
void TfrmAchaOrd::AtualizaItens() {
    TDataSet& p = dm_.qrDin_Pes;
    if (!p.Active() || p.IsEmpty()) {
        dm_.qr_Item.Close();
        return;
    }
    dm_.AbreItens(Campo(p, "CODFIL"), Campo(p, "NUMPED"), Campo(p, "TIPPED"));
    DefineFormatoCampo(dm_.qr_Item.FieldByName("VLRITE"), 12, 2, false, 0);
}

// Accepts the dialog with the current row as the choice; nothing is copied, so the caller depends
// on the query staying open and on that row.
void TfrmAchaOrd::Confirma() {
    SaiDoControle();
    if (dm_.qrDin_Pes.Active() && !dm_.qrDin_Pes.IsEmpty()) {
        accept();
        return;
    }
    ExibeMensagem("Nenhum pedido foi selecionado!", "Erro", TTipoMensagem::Erro);
}

void TfrmAchaOrd::LimpaProduto() {
    cdproduto->clear();
    eddesmat->clear();
    edespmat->clear();
}

// Runs the grade search and shows the chosen product. An empty reference, as the "..." button
// passes, starts it without a preset. False means the search ended without a choice; true is
// returned even when the product's details cannot be opened, in which case the fields are cleared.
bool TfrmAchaOrd::ConfirmaGra(const std::string& pReferencia) {
    // Working copy: the typed reference goes in, and the chosen one is read back from it.
    std::string referencia = pReferencia;
    if (!frmAchaGra().PesquisaGrade(referencia)) {
        LimpaProduto();
        return false;
    }
    TfrmAchaGra::ObtemPKGrade(referencia, filmat_, codmat_, codcor_, codtam_);
    cdproduto->setText(QString::fromStdString(Trim(referencia)));
    if (!dm_.AbreProduto(Trim(referencia))) {
        LimpaProduto();
        return true;
    }
    TDataSet& q = dm_.qr_Produto;
    eddesmat->setText(QString::fromStdString(Campo(q, "DESMAT")));
    const std::string divisao = Campo(q, "DIVISAO"), subdivisao = Campo(q, "SUBDIVISAO");
    const std::string juntas = divisao + " - " + subdivisao;
    // Both parts together decide: "NAO USA" twice is not shown, nor are two empty parts, while
    // "AZUL" and "M" give "AZUL - M". If just one part is "NAO USA", the whole text is still
    // shown.
    if (!(divisao.empty() && subdivisao.empty()) && juntas != "NAO USA - NAO USA")
        edespmat->setText(QString::fromStdString(juntas));
    return true;
}

// A non-blank reference goes through the grade search each time editing ends; a blank one only
// clears the descriptions.
void TfrmAchaOrd::cdprodutoExit() {
    const std::string referencia = Trim(TextOf(cdproduto));
    if (!referencia.empty()) {
        ConfirmaGra(referencia);
        return;
    }
    eddesmat->clear();
    edespmat->clear();
}

void TfrmAchaOrd::LimpaCliente() {
    // Index -1 selects no item, leaving the branch empty.
    cbfilcli->setCurrentIndex(-1);
    cdcliente->clear();
    ednome->clear();
    edsobrenome->clear();
}

void TfrmAchaOrd::cdclienteExit() {
    const std::string filial = cbfilcli->Value(), codigo = Trim(TextOf(cdcliente));
    // Branch and code form the key together, so a code typed with no branch chosen is cleared as
    // well.
    if (filial.empty() || codigo.empty()) {
        LimpaCliente();
        return;
    }
    // Codes are right-aligned to six characters before the lookup: "123" becomes three spaces
    // followed by "123".
    PesquisaCliente(filial, PreencheEsquerda(codigo, U' ', 6));
}

void TfrmAchaOrd::BuscaCliente() {
    PesquisaCliente(std::string(), std::string());
}

// The parameters are by value because they serve both ways: the key to look for goes in and the
// key of the customer found comes out. The names are then read from the search's own query, so
// this must follow directly after it.
void TfrmAchaOrd::PesquisaCliente(std::string pFilial, std::string pCodigo) {
    if (!frmAchaPar().PesquisaParceiro(pFilial, pCodigo, false)) {
        LimpaCliente();
        return;
    }
    cbfilcli->SetValue(pFilial);
    cdcliente->setText(QString::fromStdString(pCodigo));
    TDataSet& q = dmAchaPar().qr_par;
    ednome->setText(QString::fromStdString(Campo(q, "NOMCLI")));
    edsobrenome->setText(QString::fromStdString(Campo(q, "ULTNOM")));
}

// Switches the approval controls together. Ticking the filter with code A or R already chosen also
// ticks the type box; with E or no code that box is left as it is.
void TfrmAchaOrd::chAprovClick() {
    Habilita(chAprov, {cbAprova, lcDescAprova, ck_TipoEntrega});
    const std::string codigo = cbAprova->Value();
    if (chAprov->isChecked() && !codigo.empty() && codigo != "E")
        ck_TipoEntrega->setChecked(true);
}

// Here the type box follows the code both ways: A or R ticks it and E unticks it. An empty choice
// changes nothing.
void TfrmAchaOrd::cbAprovaCloseUp() {
    const std::string codigo = cbAprova->Value();
    if (!codigo.empty())
        ck_TipoEntrega->setChecked(codigo != "E");
}

// ativo_ is true only from the end of showEvent until done, so changes outside that span run no
// query; Prepara catches up at the next showing.
void TfrmAchaOrd::cbAprovaChange() {
    if (ativo_)
        AtualizaMotivos();
}

// Reloads the reasons for the chosen approval code. For E the query gets an empty code and the
// combo is hidden, which Criterios then reports through MotivoVisivel.
void TfrmAchaOrd::AtualizaMotivos() {
    const std::string codigo = cbAprova->Value();
    const bool emAprovacao = codigo == "E";
    dm_.AbreMotivos(emAprovacao ? std::string() : codigo);
    // Must be read before SetItems replaces the list; the same code is selected again afterwards.
    const std::string valor = lcDescAprova->Value();
    TStringList itens;
    TDataSet& q = dm_.qr_Aprova;
    for (q.First(); !q.Eof(); q.Next())
        itens.Add(Campo(q, "DESAPR") + "\t" + Campo(q, "CODTAB"));
    lcDescAprova->SetItems(itens);
    lcDescAprova->SetValue(valor);
    lcDescAprova->setVisible(!emAprovacao);
}

// Keeps the list of orders awaiting approval fresh by reopening the last built query. It looks at
// the controls as they are now, so changing the filter stops the refresh at the next tick, even
// without a new search.
void TfrmAchaOrd::Timer1Timer() {
    if (!(chAprov->isChecked() && cbAprova->Value() == "E")) {
        Timer1->stop();
        return;
    }
    // Closing and reopening reads the rows again; the number format is then set once more on the
    // reopened query.
    dm_.qrDin_Pes.Close();
    dm_.qrDin_Pes.Open();
    if (!dm_.qrDin_Pes.IsEmpty())
        DefineFormatoCampo(dm_.qrDin_Pes.FieldByName("VLRTOT"), 12, 2, false, 0);
    // Sounds at every refresh, whether or not the rows changed.
    QApplication::beep();
}

// The bonus case comes before the table, so "A" gives 106 with the bonus flag and 24 without it.
// "R" gives 52 in the items grid and 91 in the orders grid, and an unknown code gives 91.
int TfrmAchaOrd::FiguraSituacao(const std::string& pCodigo, bool pBonus, bool pGradeItens) {
    if (pCodigo == "A" && pBonus)
        return kFiguraBonus;
    for (const TFiguraSituacao& f : kFiguras)
        if (pCodigo.size() == 1 && pCodigo[0] == f.Codigo)
            return pGradeItens ? f.Item : f.Pedido;
    return kFiguraOutra;
}

// Returns true when it painted the cell, which tells the order grid's handler to do nothing more.
bool TfrmAchaOrd::DesenhaSituacao(TGridCanvas& pCanvas, TField& pCampo, bool pGradeItens) {
    if (pCampo.FieldName() != vendalo::IdentificadorBanco("FLGEST"))
        return false;
    TDataSet& p = dm_.qrDin_Pes;
    // The flag is read from the order query for both grids, so the open items of a bonus order
    // show the bonus picture too.
    const bool bonus = p.Active() && !p.IsEmpty() && Campo(p, "FLGBON") == "T";
    pCanvas.FillCell();
    pCanvas.DrawPicture(ImagensFormularios16().GetBitmap(FiguraSituacao(pCampo.AsString(), bonus, pGradeItens)),
                        clOlive);
    return true;
}

void TfrmAchaOrd::showEvent(QShowEvent* pEvento) {
    TDialogoPesquisa::showEvent(pEvento);
    // Spontaneous events come from the window system, such as restoring a minimised window.
    // Running Prepara then would reset the type filter in the middle of the user's work.
    if (pEvento->spontaneous())
        return;
    Prepara();
    ativo_ = true;
}

// Common end of accept and reject. It stops the refresh, so no tick reopens the query behind the
// caller's back, and closes the auxiliary queries, but leaves the result and its items open for
// the caller to read.
void TfrmAchaOrd::done(int pResultado) {
    ativo_ = false;
    Timer1->stop();
    dm_.qr_Aprova.Close();
    dm_.qr_Cfg.Close();
    TDialogoPesquisa::done(pResultado);
}

bool TfrmAchaOrd::eventFilter(QObject* pObjeto, QEvent* pEvento) {
    // Entering the result grid reloads the items even when the row has not moved, a case the
    // scroll link does not report. The event is still passed on, so the grid handles its focus as
    // usual.
    if (pObjeto == gdPedido->View() && pEvento->type() == QEvent::FocusIn && dm_.qrDin_Pes.Active())
        AtualizaItens();
    return TDialogoPesquisa::eventFilter(pObjeto, pEvento);
}

void RegistraJanelaAchaOrd() {
    GaranteJanela<TfrmAchaOrd>("TfrmAchaOrd");
}

// The name must match the one used in RegistraJanelaAchaOrd, as both refer to the same form.
TfrmAchaOrd& frmAchaOrd() {
    return JanelaPesquisa<TfrmAchaOrd>("TfrmAchaOrd");
}

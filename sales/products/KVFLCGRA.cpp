/*
 * Runs the product grid search dialog, in which a user filters items, sees the rows in a grid and
 * picks one reference or several with quantities. A caller enters through PesquisaGrade (one item,
 * tried by direct look-up before the dialog is shown) or SelecionaItensGrade (several items,
 * written to the caller's lists); both set the mode fields that the rest of the code reads.
 * FormShow prepares the controls, then a search goes through VerificaCriterios, LeCriterios and
 * MontaPesquisaGrade, which fills the shared dataset dm.qrDin_Grade that the grid, the side panels
 * and the buttons work on. btOKClick turns the current or ticked rows into the answer, and done
 * calls FormClose while that dataset is still open, so the grid layout can be saved.
 */
#include "sales/products/KVFLCGRA.h"

#include "platform/data/EditMode.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/StrUtils.h"
#include "platform/rtl/TIniFile.h"
#include "platform/rtl/TStringList.h"
#include "platform/ui/ModalDialog.h"
#include "platform/ui/QtText.h"
#include "platform/ui/TDbGrid.h"
#include "platform/ui/TMappedComboBox.h"
#include "sales/foundation/FuncoesGerais.h"
#include "sales/foundation/KVDDB.h"
#include "sales/foundation/KVDDOMIN.h"
#include "sales/foundation/KVUDialetoBanco.h"
#include "sales/foundation/KVUMensagem.h"
#include "sales/foundation/KVUPosicaoEstoque.h"
#include "sales/foundation/KVUTipoMensagem.h"
#include "sales/products/FiltrosPesquisaProduto.h"
#include "sales/products/KVFLCCLA.h"
#include "sales/products/KVFLCPAR.h"
#include "sales/products/KVFLOTPSQ.h"
#include "sales/products/KVFPLAPR.h"
#include "sales/products/ServicosProdutos.h"
#include "sales/shell/ConfiguracaoEstacao.h"
#include "sales/shell/KVSpliter.h"
#include "sales/shell/RegistroFormularios.h"
#include "sales/shell/Sessao.h"
#include "sales/ui/FuncoesTela.h"
#include "sales/ui/NovosControles.h"
#include "sales/ui/ServicosPesquisa.h"
#include "shared/base/KVUFuncoes.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTabWidget>
#include <QTableView>
#include <QTextEdit>
#include <QVBoxLayout>

#include <cmath>

namespace {

constexpr const char* CRLF = "\r\n";
// The answer of ExibeMensagem that counts as Yes; the SimNao questions in VerificaCriterios and
// btOKClick compare against it.
constexpr int mrYes = 6;
// The same pale yellow is used for the quantity cell of a ticked row in OnCalcCellColors, so both
// mark a place to type in.
const QString kInfoBk = QStringLiteral("background-color: #ffffe1;");
const QString kBranco = QStringLiteral("background-color: white;");

void Colore(QWidget* pControle, bool pAtivo, const QString& pCorAtiva = QString()) {
    ColoreFiltro(pControle, pAtivo, pCorAtiva);
}

double Campo(TDataSet& q, const char* pCampo) {
    return q.FieldByName(pCampo).AsFloat();
}

} // namespace

// Tests whether QTDITE is a whole multiple of QTDMUL and works out the next higher multiple. With
// 7 and 3 the scaled values are 700 and 300, the remainder is 100 and the suggestion is 700 + (300
// - 100) = 900, so 9. For positive quantities pArredonda does not change which ones pass; it only
// decides whether the error text also names the suggestion.
TChecagemMultiplo ChecaMultiplo(const std::string& DESMAT, double QTDITE, double QTDMUL, bool pArredonda) {
    // compared in hundredths
    const long long q = std::llround(ArredondaValor(QTDITE * 100, 0));
    // Whole numbers make the remainder exact: 2.4 and 0.8 become 240 and 80, which leave 0, where
    // a division of doubles could leave a tiny rest.
    const long long u = std::llround(ArredondaValor(QTDMUL * 100, 0));
    TChecagemMultiplo c;
    // The test u > 0 keeps a multiple that rounds to 0 hundredths out of the division; the
    // remainder is then 0 and the suggestion is the quantity itself.
    const long long resto = u > 0 ? q % u : 0;
    const long long sugerida = u > 0 ? (resto == 0 ? q : q + (u - resto)) : q;
    c.Sugerida = static_cast<double>(sugerida) / 100;
    const std::string linha =
        "- " + DESMAT + CRLF + "Múltiplo: " + FloatToStr(QTDMUL) + " / " + "Informada: " + FloatToStr(QTDITE);
    if (!pArredonda) {
        // The comparison with QTDMUL catches what the remainder misses: a quantity of 0 leaves no
        // remainder against 3, yet 3 > 0 makes it fail.
        c.Passa = !(QTDMUL > QTDITE || resto >= 1);
        if (!c.Passa)
            c.Erro = linha + CRLF + CRLF;
    } else {
        c.Passa = resto == 0 && !(QTDMUL > QTDITE);
        if (!c.Passa)
            c.Erro = linha + " / " + "Sugerida: " + FloatToStr(c.Sugerida) + CRLF + CRLF;
    }
    return c;
}

// Builds the whole dialog once and binds the grids to the datasets of the data module. The order
// matters: CriaCriterios lays out inside pnCriterios and CriaResultado inside tbGrid, so those
// widgets must exist first, and the window size is computed last, when the contents are complete.
TfrmAchaGra::TfrmAchaGra(QWidget* pParent) : TDialogoPesquisa(pParent), dm(dmAchaGra()) {
    setObjectName("frmAchaGra");
    setWindowTitle(QStringLiteral("Pesquisa grade"));
    auto* raiz = new QHBoxLayout(this);
    pnCriterios = new QWidget(this);
    pnCriterios->setObjectName("pnCriterios");
    pnCriterios->setFixedWidth(380);
    raiz->addWidget(pnCriterios);
    Splitter = new TkvSplitter("Splitter", TAlinhamento::Esquerda, this);
    Splitter->setFixedWidth(8);
    raiz->addWidget(Splitter);
    auto* direita = new QWidget(this);
    raiz->addWidget(direita, 1);
    CriaCriterios();
    auto* colunaDireita = new QVBoxLayout(direita);
    colunaDireita->setContentsMargins(0, 0, 0, 0);
    tbGrid = new QWidget(direita);
    colunaDireita->addWidget(tbGrid);
    auto* conteudo = new QHBoxLayout;
    colunaDireita->addLayout(conteudo, 1);
    auto* meio = new QVBoxLayout;
    conteudo->addLayout(meio, 1);
    GridItens = new TDbGrid(direita);
    GridItens->setObjectName("GridItens");
    GridItens->SetDataSet(&dm.qrDin_Grade);
    meio->addWidget(GridItens, 1);
    pn_Saldo = new QWidget(direita);
    pn_Saldo->setObjectName("pn_Saldo");
    auto* saldo = new QVBoxLayout(pn_Saldo);
    gd_Saldo = new TDbGrid(pn_Saldo);
    gd_Saldo->setObjectName("gd_Saldo");
    gd_Saldo->SetDataSet(&dm.qr_SaldoEstoque);
    gd_Saldo->SetReadOnly(true);
    saldo->addWidget(gd_Saldo);
    pn_Saldo->hide();
    meio->addWidget(pn_Saldo);
    freLotes1 = new TfreLotes(direita);
    freLotes1->setObjectName("freLotes1");
    freLotes1->hide();
    meio->addWidget(freLotes1);
    pnDireita = new QWidget(direita);
    pnDireita->setObjectName("pnDireita");
    auto* botoesDireita = new QVBoxLayout(pnDireita);
    btOkDireita = NovoBotao(pnDireita, "btOkDireita", QStringLiteral("   O&K"),
                            QStringLiteral("Escolhe o item de grade. Via teclado use F12"));
    btCancelarDireita = NovoBotao(pnDireita, "btCancelarDireita", QStringLiteral("&Cancelar"),
                                  QStringLiteral("Cancela as alterações. Via teclado use Esc."));
    botoesDireita->addWidget(btOkDireita);
    botoesDireita->addWidget(btCancelarDireita);
    botoesDireita->addStretch();
    pnDireita->hide();
    conteudo->addWidget(pnDireita);
    CriaResultado();

    GridItens->OnRowChanged = [this](TDbGrid&) { GridItensChanged(); };
    GridItens->OnCellChanged = [this](TDbGrid&) { GridItensChanged(); };
    // In mode 7 the rows are coloured to show where a quantity can be typed: the QTDITE cell of a
    // ticked row is pale yellow and the other cells are grey. The text is forced to black so it
    // stays legible on both. In other modes the style is left as it came.
    GridItens->OnCalcCellColors = [this](TDbGrid&, TField& f, TCellStyle& s, bool, TGridDrawState) {
        if (modo_ != 7)
            return;
        const bool marcado = dm.qrDin_Grade.FieldByName("VIRTUAL").AsString() == "T";
        s.Brush = f.FieldName() == vendalo::IdentificadorBanco("QTDITE") && marcado ? QColor(0xff, 0xff, 0xe1)
                                                                                    : QColor(0xf0, 0xf0, 0xf0);
        s.FontColor = Qt::black;
    };
    GridItens->OnDrawDataCell = [](TDbGrid&, TGridCanvas& c, TField& f, TGridDrawState) { DesenhaEstadoSignat(c, f); };

    // The search and confirm keys are tied to the enabled state of their buttons, so disabling
    // btPesquisar or btOk also switches off the shortcut. Keys without an action of their own here
    // go to TrataTecla.
    TSearchKeyActions teclas;
    teclas.Search = [this] { btPesquisarClick(); };
    teclas.CanSearch = [this] { return btPesquisar->isEnabled(); };
    teclas.Confirm = [this] { btOKClick(); };
    teclas.CanConfirm = [this] { return btOk->isEnabled(); };
    teclas.Close = [this] { reject(); };
    // Enter and the double click on the grid mark the row first in the multi-select (TrataTecla)
    teclas.EnterMovesFocus = false;
    teclas.OtherKey = [this](int pTecla, Qt::KeyboardModifiers pMod) { return TrataTecla(pTecla, pMod); };
    InstalaTeclas(std::move(teclas));
    connect(GridItens->View(), &QAbstractItemView::doubleClicked, this, [this](const QModelIndex& pCelula) {
        // a double click on the quantity edits it; elsewhere it takes the row
        if (multiSelecao_ && CampoDaColuna(pCelula.column()) == "QTDITE") {
            GridItens->View()->edit(pCelula);
            return;
        }
        GridItensDblClick();
    });
    // a click anywhere in the mark's cell ticks it, not only on the little box
    connect(GridItens->View(), &QAbstractItemView::pressed, this, [this](const QModelIndex& pCelula) {
        // Remembers the mark as it was when the mouse went down. The clicked handler toggles the
        // row only if the value is still the same; if the check box itself changed it between
        // press and release, a second toggle would undo the user's click.
        marcaAoPressionar_ = CampoDaColuna(pCelula.column()) == "VIRTUAL"
                                 ? dm.qrDin_Grade.FieldByName("VIRTUAL").AsString()
                                 : std::string("?");
    });
    connect(GridItens->View(), &QAbstractItemView::clicked, this, [this](const QModelIndex& pCelula) {
        if (multiSelecao_ && CampoDaColuna(pCelula.column()) == "VIRTUAL" &&
            dm.qrDin_Grade.FieldByName("VIRTUAL").AsString() == marcaAoPressionar_)
            AlternaMarca();
        // "?" is neither T nor F, so a click that did not start on a mark cell cannot match the
        // row's value and toggles nothing.
        marcaAoPressionar_ = "?";
    });
    connect(btOkDireita, &QPushButton::clicked, this, [this] { btOKClick(); });
    connect(btCancelarDireita, &QPushButton::clicked, this, [this] { btCancelarClick(); });
    // high enough for the whole criteria; on a lower screen the fit on showing lowers it and they scroll
    auto* rolagem = pnCriterios->findChild<QScrollArea*>("sbCriterios");
    // The minimum height is raised just long enough for minimumSizeHint to count the full
    // criteria, then set back to 0. Left in place, it would stop the dialog from shrinking on a
    // low screen; left out, the hint would ignore what the scroll area hides.
    rolagem->setMinimumHeight(Fichario->minimumSizeHint().height());
    const QSize inteiro = minimumSizeHint();
    rolagem->setMinimumHeight(0);
    resize(QSize(1000, 600).expandedTo(inteiro));
}

TfrmAchaGra::~TfrmAchaGra() = default;

// Builds the criteria column: the page with references and texts, the page with the look-up
// filters, and the sort order beneath the scroll area so that it stays in view. The signal wiring
// comes at the end, because it takes pointers to boxes and fields that must have been created by
// then.
void TfrmAchaGra::CriaCriterios() {
    auto* coluna = new QVBoxLayout(pnCriterios);
    coluna->setContentsMargins(0, 0, 0, 0);
    // the criteria scroll on a screen too low for them, so the dialog stays inside it
    auto* rolagem = new QScrollArea(pnCriterios);
    rolagem->setObjectName("sbCriterios");
    rolagem->setFrameShape(QFrame::NoFrame);
    rolagem->setWidgetResizable(true);
    rolagem->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    coluna->addWidget(rolagem, 1);
    Fichario = new QTabWidget;
    Fichario->setObjectName("Fichario");
    // as wide as the column, whatever its pages would take
    Fichario->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    rolagem->setWidget(Fichario);
    pgGeral = new QWidget(Fichario);
    pgOutros = new QWidget(Fichario);
    Fichario->addTab(pgGeral, QStringLiteral("&Geral"));
    Fichario->addTab(pgOutros, QStringLiteral("&Outros Filtros"));

    auto* geral = new QVBoxLayout(pgGeral);
    auto* busca = new QGroupBox(QStringLiteral("&Busca:"), pgGeral);
    auto* gBusca = new QGridLayout(busca);
    CheckBoxRef = NovaCaixa(busca, "CheckBoxRef", QStringLiteral("Referência Grade"));
    edReferencia = NovoEdit(busca, "edReferencia", 30, true);
    ckREFBAS = NovaCaixa(busca, "ckREFBAS", QStringLiteral("Referência Básica"));
    edREFBAS = NovoEdit(busca, "edREFBAS");
    edREFBAS->setToolTip(QStringLiteral("Utilize o sinal % para indicar referência parcial"));
    ckREFEAN = NovaCaixa(busca, "ckREFEAN", QStringLiteral("Referência Venda"));
    edREFEAN = NovoEdit(busca, "edREFEAN");
    ckREFFOR = NovaCaixa(busca, "ckREFFOR", QStringLiteral("Ref. Fornecedor"));
    edREFFOR = NovoEdit(busca, "edREFFOR");
    ckAtivos = NovaCaixa(busca, "ckAtivos", QStringLiteral("Desconsidera produtos desativados"));
    ckAtivos->setChecked(true);
    int linha = 0;
    // The label box and its field share a row because linha is increased only after the second
    // addWidget has used it. After the four pairs linha is 4, which is the row where ckAtivos is
    // placed below the loop.
    for (auto [caixa, edit] : {std::pair{CheckBoxRef, edReferencia}, std::pair{ckREFBAS, edREFBAS},
                               std::pair{ckREFEAN, edREFEAN}, std::pair{ckREFFOR, edREFFOR}}) {
        gBusca->addWidget(caixa, linha, 0);
        gBusca->addWidget(edit, linha++, 1);
        LigaCaixaReferencia(caixa, edit);
        Colore(edit, false);
    }
    gBusca->addWidget(ckAtivos, linha, 0, 1, 2);
    geral->addWidget(busca);

    // Creates a titled group with two labelled fields and stores the new widgets in the members
    // passed by reference. Those members are unset until the call for their group has run.
    auto grupoDuplo = [&](QGroupBox*& pGrupo, const QString& pTitulo, const QString& t1, QLineEdit*& e1, const char* n1,
                          const QString& t2, QLineEdit*& e2, const char* n2, int pTam) {
        pGrupo = new QGroupBox(pTitulo, pgGeral);
        auto* f = new QFormLayout(pGrupo);
        e1 = NovoEdit(pGrupo, n1, pTam, true);
        e2 = NovoEdit(pGrupo, n2, pTam, true);
        f->addRow(t1, e1);
        f->addRow(t2, e2);
        geral->addWidget(pGrupo);
    };
    grupoDuplo(gbNome, QStringLiteral("&Nome do produto:"), QStringLiteral("Inicia com"), edGradeInicia,
               "edGradeInicia", QStringLiteral("Contém"), edGradeCom, "edGradeCom", 30);
    grupoDuplo(gbGrade, QStringLiteral("&Grade:"), QStringLiteral("Divisão"), edDivisao, "edDivisao",
               QStringLiteral("Subdivisão"), edSubdivisao, "edSubdivisao", 10);
    grupoDuplo(gbMarca, QStringLiteral("&Marca:"), QStringLiteral("Inicia com"), edMarIni, "edMarIni",
               QStringLiteral("Contém"), edMarCon, "edMarCon", 0);
    grupoDuplo(gbEspecificacao, QStringLiteral("&Especificação:"), QStringLiteral("Inicia com"), edEspeIni, "edEspeIni",
               QStringLiteral("Contém"), edEspeCom, "edEspeCom", 30);
    gbPalavras = new QGroupBox(QStringLiteral("Palavras &associadas ao produto:"), pgGeral);
    auto* fPal = new QFormLayout(gbPalavras);
    edFonetica = NovoEdit(gbPalavras, "edFonetica", 30, true);
    ckGrafia = NovaCaixa(gbPalavras, "ckGrafia", QStringLiteral("Ignora grafia"));
    ckGrafia->setChecked(true);
    fPal->addRow(QStringLiteral("Palavras"), edFonetica);
    fPal->addRow(ckGrafia);
    geral->addWidget(gbPalavras);
    geral->addStretch();

    auto* outros = new QVBoxLayout(pgOutros);
    gbOutros = new QGroupBox(QStringLiteral("&Outros Filtros:"), pgOutros);
    auto* gOut = new QGridLayout(gbOutros);
    CheckBoxProdutor = NovaCaixa(gbOutros, "CheckBoxProdutor", QStringLiteral("Código"));
    edMarcaFil = NovaLista(gbOutros, "edMarcaFil");
    ComboDlgMarca = NovoEdit(gbOutros, "ComboDlgMarca", 6);
    auto* btMarca = NovoBotao(gbOutros, "btComboDlgMarca", QStringLiteral("..."), QString());
    DBNOMMAR = NovoEdit(gbOutros, "DBNOMMAR");
    DBNOMMAR->setReadOnly(true);
    gOut->addWidget(CheckBoxProdutor, 0, 0);
    gOut->addWidget(edMarcaFil, 0, 1);
    gOut->addWidget(ComboDlgMarca, 0, 2);
    gOut->addWidget(btMarca, 0, 3);
    gOut->addWidget(new QLabel(QStringLiteral("Nome do Produtor:"), gbOutros), 1, 0);
    gOut->addWidget(DBNOMMAR, 1, 1, 1, 3);
    CheckBoxDepto = NovaCaixa(gbOutros, "CheckBoxDepto", QStringLiteral("Departamento"));
    ComboDepto = NovaLista(gbOutros, "ComboDepto");
    gOut->addWidget(CheckBoxDepto, 2, 0);
    gOut->addWidget(ComboDepto, 2, 1, 1, 3);
    // Addresses of the members, not their values, because the widgets do not exist yet; the loop
    // creates each one and stores it through these pointers. Class i takes grid row 3 + i, so the
    // four classes fill rows 3 to 6.
    QCheckBox** caixas[] = {&CheckBoxClasse1, &CheckBoxClasse2, &CheckBoxClasse3, &CheckBoxClasse4};
    TMappedComboBox** listas[] = {&ComboClasse1, &ComboClasse2, &ComboClasse3, &ComboClasse4};
    for (int i = 0; i < 4; ++i) {
        const std::string n = std::to_string(i + 1);
        *caixas[i] = NovaCaixa(gbOutros, ("CheckBoxClasse" + n).c_str(), QString::fromStdString(n + "ª Classe"));
        *listas[i] = NovaLista(gbOutros, ("ComboClasse" + n).c_str());
        gOut->addWidget(*caixas[i], 3 + i, 0);
        gOut->addWidget(*listas[i], 3 + i, 1, 1, 3);
    }
    LigaCaixasClasse(this, gbOutros,
                     {CheckBoxDepto, CheckBoxClasse1, CheckBoxClasse2, CheckBoxClasse3, CheckBoxClasse4}, kBranco);
    // The classification filter starts at row 7, and the next filter is placed at a fixed row 10.
    // Its widgets therefore have to fit in rows 7 to 9, or they would overlap ck_ProprioTerceiro.
    const TFiltroBusca classificacao = CriaFiltroClassificacao(gbOutros, gOut, 7, ck_lpc, cb_lpc);
    ck_cla = classificacao.Caixa;
    cb_filcla = classificacao.Filial;
    cb_seqcla = classificacao.Codigo;
    ed_descla = classificacao.Nome;
    QPushButton* btCla = classificacao.Busca;
    ck_ProprioTerceiro = NovaCaixa(gbOutros, "ck_ProprioTerceiro", QString());
    cb_ProprioTerceiro = NovaLista(gbOutros, "cb_ProprioTerceiro");
    // Each item is the shown text, a tab and the stored code. PesquisaGrade selects by that code
    // with SetValue("P"), so a changed code has to be changed there too.
    TStringList proprio;
    proprio.Add("Produção Própria\tP");
    proprio.Add("Terceiro\tT");
    cb_ProprioTerceiro->SetItems(proprio);
    cb_ProprioTerceiro->setCurrentIndex(-1);
    gOut->addWidget(ck_ProprioTerceiro, 10, 0);
    gOut->addWidget(new QLabel(QStringLiteral("Próprio ou de Terceiros"), gbOutros), 10, 1);
    gOut->addWidget(cb_ProprioTerceiro, 10, 2, 1, 2);
    outros->addWidget(gbOutros);

    gbFornecedor = new QGroupBox(QStringLiteral("&Fornecedor:"), pgOutros);
    const TFiltroBusca fornecedor = CriaFiltroFornecedor(gbFornecedor);
    ckFornecedor = fornecedor.Caixa;
    edFilFor = fornecedor.Filial;
    edCodFor = fornecedor.Codigo;
    DBNOMCLI = fornecedor.Nome;
    DBULTNOM = fornecedor.Fantasia;
    QPushButton* btFor = fornecedor.Busca;
    outros->addWidget(gbFornecedor);

    gbValor = new QGroupBox(QStringLiteral("&Valor de Venda:"), pgOutros);
    auto* gVal = new QHBoxLayout(gbValor);
    ckPrecoVenda = NovaCaixa(gbValor, "ckPrecoVenda", QString());
    edPrecoDe = NovoEdit(gbValor, "edPrecoDe");
    edPrecoAte = NovoEdit(gbValor, "edPrecoAte");
    gVal->addWidget(ckPrecoVenda);
    gVal->addWidget(new QLabel(QStringLiteral("De"), gbValor));
    gVal->addWidget(edPrecoDe);
    gVal->addWidget(new QLabel(QStringLiteral("Até"), gbValor));
    gVal->addWidget(edPrecoAte);
    outros->addWidget(gbValor);
    outros->addStretch();

    auto* ordem = new QHBoxLayout;
    ordem->addWidget(new QLabel(QStringLiteral("Ordenar por:"), pnCriterios));
    dbOrdenar = new QComboBox(pnCriterios);
    dbOrdenar->setObjectName("dbOrdenar");
    // The position in this list is the value that goes into TCriteriosGrade::Ordem and into the
    // ini file under "Ordena". Reordering OrdensGrade therefore changes the meaning of a choice
    // that a user has already saved.
    for (const TOrdemGrade& o : OrdensGrade())
        dbOrdenar->addItem(QString::fromUtf8(o.Texto));
    dbOrdenar->setCurrentIndex(0);
    ordem->addWidget(dbOrdenar, 1);
    coluna->addLayout(ordem);

    // producer, supplier and classification look-ups
    LigaCaixasFiltro(this,
                     {{CheckBoxProdutor, {edMarcaFil, ComboDlgMarca}},
                      {ckFornecedor, {edFilFor, edCodFor}},
                      {ck_cla, {cb_filcla, cb_seqcla}},
                      {ck_lpc, {cb_lpc}},
                      {ck_ProprioTerceiro, {cb_ProprioTerceiro}},
                      {ckPrecoVenda, {edPrecoDe, edPrecoAte}}},
                     kBranco);
    LigaBusca(this, btMarca, edMarcaFil, ComboDlgMarca, 6,
              [this](const std::string& f, const std::string& c) { EscolheProdutor(f, c); });
    LigaBusca(this, btFor, edFilFor, edCodFor, 6,
              [this](const std::string& f, const std::string& c) { EscolheFornecedor(f, c); });
    LigaBusca(this, btCla, cb_filcla, cb_seqcla, 10,
              [this](const std::string& f, const std::string& c) { EscolheClassificacao(f, c); });
}

// Builds the button bar in tbGrid, which the constructor must have created already. Buttons that
// act on a result begin disabled or hidden, and the search or a row change turns them on.
void TfrmAchaGra::CriaResultado() {
    auto* barra = new QHBoxLayout(tbGrid);
    barra->setContentsMargins(0, 0, 0, 0);
    btPesquisar =
        NovoBotao(tbGrid, "btPesquisar", QStringLiteral("&Pesquisar"),
                  QStringLiteral("Localiza itens de grade conforme os dados informados. Via teclado use F4."));
    btOk = NovoBotao(tbGrid, "btOk", QStringLiteral("   O&K"),
                     QStringLiteral("Escolhe o item de grade. Via teclado use F12"));
    btCancelar = NovoBotao(tbGrid, "btCancelar", QStringLiteral("&Cancelar"),
                           QStringLiteral("Cancela as alterações. Via teclado use Esc."));
    btSimilar =
        NovoBotao(tbGrid, "btSimilar", QStringLiteral("&Similar"),
                  QStringLiteral("Localiza itens de grade que sejam similares ao selecionado. Via teclado use F6."));
    bt_InvSelecao = NovoBotao(tbGrid, "bt_InvSelecao", QStringLiteral("Inverter"),
                              QStringLiteral("Inverte a seleção das compras na grade."));
    bt_MarcaTodos = NovoBotao(tbGrid, "bt_MarcaTodos", QStringLiteral("Marcar"),
                              QStringLiteral("Marca todas as compras  na grade."));
    bt_DesmarcaTodos = NovoBotao(tbGrid, "bt_DesmarcaTodos", QStringLiteral("Desmarcar"),
                                 QStringLiteral("Desmarca todas as compras selecionadas na grade."));
    bt_MostraSaldo =
        NovoBotao(tbGrid, "bt_MostraSaldo", QStringLiteral("Saldo"), QStringLiteral("Mostra Saldo de Estoque."));
    bt_MostraLote =
        NovoBotao(tbGrid, "bt_MostraLote", QStringLiteral("Lote"), QStringLiteral("Mostra informações de lote"));
    btPlano = NovoBotao(tbGrid, "btPlano", QStringLiteral("Planos"),
                        QStringLiteral("Exibe produtos e planos de pagamento. Via Teclado use F7"));
    // Qt flips a checkable button by itself on a click. The click handlers set the state again
    // from the visibility of their panel, so button and panel cannot drift apart.
    for (QPushButton* b : {bt_MostraSaldo, bt_MostraLote})
        b->setCheckable(true);
    for (QPushButton* b : {btPesquisar, btOk, btCancelar, btSimilar, bt_InvSelecao, bt_MarcaTodos, bt_DesmarcaTodos,
                           bt_MostraSaldo, bt_MostraLote, btPlano})
        barra->addWidget(b);
    barra->addStretch();
    // These three work on the VIRTUAL mark, which matters in the multi-select; btPesquisarClick
    // shows them after a multi-select search.
    for (QPushButton* b : {bt_InvSelecao, bt_MarcaTodos, bt_DesmarcaTodos})
        b->hide();
    btSimilar->setEnabled(false);
    btPlano->setEnabled(false);
    connect(btPesquisar, &QPushButton::clicked, this, [this] { btPesquisarClick(); });
    connect(btOk, &QPushButton::clicked, this, [this] { btOKClick(); });
    connect(btCancelar, &QPushButton::clicked, this, [this] { btCancelarClick(); });
    connect(btSimilar, &QPushButton::clicked, this, [this] { btSimilarClick(); });
    connect(btPlano, &QPushButton::clicked, this, [this] { btPlanoClick(); });
    connect(bt_InvSelecao, &QPushButton::clicked, this, [this] { MarcaLinhas(0); });
    connect(bt_MarcaTodos, &QPushButton::clicked, this, [this] { MarcaLinhas(1); });
    connect(bt_DesmarcaTodos, &QPushButton::clicked, this, [this] { MarcaLinhas(2); });
    connect(bt_MostraSaldo, &QPushButton::clicked, this, [this] { bt_MostraSaldoClick(); });
    connect(bt_MostraLote, &QPushButton::clicked, this, [this] { bt_MostraLoteClick(); });
}

// Makes the four reference boxes exclude one another. Unticking another box fires its own toggled
// signal, which takes the else branch and resets the colour of its field; that branch unticks
// nothing, so the signals do not run in a circle. No box ticked remains a valid state, which
// exclusive radio buttons would not allow.
void TfrmAchaGra::LigaCaixaReferencia(QCheckBox* pCaixa, QLineEdit* pEdit) {
    connect(pCaixa, &QCheckBox::toggled, this, [this, pCaixa, pEdit](bool pMarcado) {
        if (pMarcado) {
            for (QCheckBox* outra : {CheckBoxRef, ckREFBAS, ckREFEAN, ckREFFOR})
                if (outra != pCaixa)
                    outra->setChecked(false);
            // A basic reference starts from empty criteria, but the groups stay visible and can be
            // filled again to narrow it. LimpaFiltros does not touch the reference fields, so text
            // already typed in edREFBAS survives.
            if (pCaixa == ckREFBAS)
                LimpaFiltros(false);
            Colore(pEdit, true, kInfoBk);
            pEdit->setFocus();
        } else {
            Colore(pEdit, false);
        }
        AtualizaGruposReferencia();
    });
}

// A grid reference or a sales reference identifies the item by itself, so the other groups are
// hidden. The basic and supplier references keep them, as they can be combined with more criteria.
// LeCriterios tests the same pair of boxes for its flag r; change both together.
void TfrmAchaGra::AtualizaGruposReferencia() {
    const bool referencia = CheckBoxRef->isChecked() || ckREFEAN->isChecked();
    for (QWidget* g :
         {static_cast<QWidget*>(gbNome), static_cast<QWidget*>(gbEspecificacao), static_cast<QWidget*>(gbMarca),
          static_cast<QWidget*>(gbGrade), static_cast<QWidget*>(gbOutros), static_cast<QWidget*>(gbFornecedor),
          static_cast<QWidget*>(gbPalavras), static_cast<QWidget*>(gbValor)})
        g->setVisible(!referencia);
}

// The leading :: picks the free function of the same name. Without it the call would be looked up
// in the class, where this method hides the free one. The two methods below do the same for
// supplier and classification.
void TfrmAchaGra::EscolheProdutor(const std::string& pFilial, const std::string& pCodigo) {
    ::EscolheProdutor(dm.Marca, *edMarcaFil, *ComboDlgMarca, *DBNOMMAR, pFilial, pCodigo);
}

void TfrmAchaGra::EscolheFornecedor(const std::string& pFilial, const std::string& pCodigo) {
    ::EscolheFornecedor(dm.Fornecedor, {ckFornecedor, edFilFor, edCodFor, nullptr, DBNOMCLI, DBULTNOM}, pFilial,
                        pCodigo);
}

void TfrmAchaGra::EscolheClassificacao(const std::string& pFilial, const std::string& pSequencia) {
    ::EscolheClassificacao(dm.qrClasse, *cb_filcla, *cb_seqcla, *ed_descla, pFilial, pSequencia);
}

// Finds one grid item. The mode fields are reset first, since values from an earlier call would
// otherwise steer this search. A direct hit on pReferencia returns true without showing the dialog
// and leaves the argument as it was; otherwise the dialog runs and pReferencia takes the chosen
// row. It returns false when the user gives up, and EAbort leaves through it when the filters
// cannot be prepared.
bool TfrmAchaGra::PesquisaGrade(std::string& pReferencia, const std::string& pTipo, bool pTentaTodos,
                                bool pProducaoPropria, bool pExcluiTipo1, bool pSomenteTipo1,
                                const std::string& pBonus) {
    TDataSet& grade = dm.qrDin_Grade;
    grade.SetFiltered(false);
    // The neutral start lets each condition be appended with AND. Type E with bonus T gives "1=1
    // AND FLGSER = 'E' AND USABON = 'T'", and a string still equal to "1=1" means there is nothing
    // to filter.
    std::string filtro = "1=1";
    tipo_ = pTipo;
    producaoPropria_ = pProducaoPropria;
    excluiTipo1_ = pExcluiTipo1;
    somenteTipo1_ = pSomenteTipo1;
    modo_ = 0;
    bonus_ = false;
    numLot_.clear();
    if (pTipo == "E") {
        setWindowTitle(QStringLiteral("Pesquisa grade - Requer Equipamento"));
        filtro += " AND FLGSER = 'E'";
    } else if (pTipo == "B") {
        setWindowTitle(QStringLiteral("Pesquisa grade - Cobertura"));
        filtro += " AND FLGSER = 'B'";
    }
    if (!Trim(pBonus).empty()) {
        setWindowTitle(QStringLiteral("Pesquisa grade - Bônus"));
        filtro += " AND USABON = " + QuotedStr(pBonus);
        // The filter accepts whatever bonus value was passed, but bonus_ is true for "T" alone. It
        // selects the message btPesquisarClick shows when nothing is found.
        bonus_ = pBonus == "T";
    }
    if (filtro != "1=1") {
        grade.SetFilter(filtro);
        grade.SetFiltered(true);
    }
    if (pTipo.empty() && Trim(pBonus).empty())
        setWindowTitle(QStringLiteral("Pesquisa grade"));
    repaint();
    if (LocalizaReferencia(pReferencia, pTipo, pBonus, pTentaTodos))
        return true;
    // Own production is preset and its box locked, so the user cannot lift the restriction.
    // FormShow unlocks it again when the dialog is next shown without producaoPropria_.
    if (pProducaoPropria) {
        ck_ProprioTerceiro->setChecked(true);
        cb_ProprioTerceiro->SetValue("P");
        ck_ProprioTerceiro->setEnabled(false);
        Colore(cb_ProprioTerceiro, false);
    }
    if (!ExibePesquisa())
        return false;
    pReferencia = referencia_;
    return true;
}

bool TfrmAchaGra::LocalizaReferencia(const std::string& pReferencia, const std::string& pTipo,
                                     const std::string& pBonus, bool pTentaTodos) {
    return dm.LocalizaReferencia(pReferencia, pTipo, pBonus, pTentaTodos);
}

bool TfrmAchaGra::ObtemPKGrade(const std::string& pReferencia, std::string& FILMAT, std::string& CODMAT,
                               std::string& CODCOR, std::string& CODTAM) {
    return TdmAchaGra::ObtemPKGrade(dmGeral().Db, pReferencia, FILMAT, CODMAT, CODCOR, CODTAM);
}

// Lets the user tick several rows and returns their references, with quantities unless
// pSemQuantidades is set. In that case modo_ is 0 and pQuantidades is left untouched; otherwise
// modo_ is 7 and the two lists match by index. The lists are filled by btOKClick, so on a false
// result they should not be read as a selection.
bool TfrmAchaGra::SelecionaItensGrade(TStringList& pReferencias, TStringList& pQuantidades,
                                      const std::string& pQtdInicial, bool pProducaoPropria, const std::string& pCodFil,
                                      const std::string& pFilPre, int pCodPre, const std::string& pFilPgt,
                                      const std::string& pCodPgt, bool pSemQuantidades, bool pExcluiTipo1,
                                      bool pSomenteTipo1, const std::string& pFilFor, const std::string& pCodFor,
                                      const std::string& pNumLot) {
    modo_ = pSemQuantidades ? 0 : 7;
    // From here to CODPRE_ an empty text, or a negative pCodPre, means not given: the field then
    // keeps the value of an earlier call instead of being cleared.
    if (!pCodFil.empty())
        CODFIL_ = pCodFil;
    if (!pFilPgt.empty())
        FILPGT_ = pFilPgt;
    if (!pCodPgt.empty())
        CODPGT_ = pCodPgt;
    if (!pFilPre.empty())
        FILPRE_ = pFilPre;
    if (pCodPre >= 0)
        CODPRE_ = pCodPre;
    bonus_ = false;
    numLot_ = pNumLot;
    qtdInicial_ = pQtdInicial;
    producaoPropria_ = pProducaoPropria;
    excluiTipo1_ = pExcluiTipo1;
    somenteTipo1_ = pSomenteTipo1;
    // Pointers to the caller's own lists, valid just while the dialog runs. They are reset after
    // both the normal and the failing end, because the lists may be gone once this method has
    // returned.
    referencias_ = &pReferencias;
    quantidades_ = modo_ == 7 ? &pQuantidades : nullptr;
    // Branch and code are both needed to preset a supplier. The branch list is loaded before
    // SetValue so the branch can be found in it. Without a supplier the box and both fields are
    // emptied, so the one from an earlier call does not limit this selection.
    const bool fornecedor = !pFilFor.empty() && !pCodFor.empty();
    ckFornecedor->setChecked(fornecedor);
    if (fornecedor)
        dmDominio().CarregaComboPadrao(*edFilFor, 31);
    edFilFor->SetValue(fornecedor ? pFilFor : "");
    if (!fornecedor)
        edFilFor->setCurrentIndex(-1);
    edCodFor->setText(QString::fromStdString(fornecedor ? pCodFor : ""));
    dm.qrDin_Grade.SetFiltered(false);
    // Must be set before the dialog is shown: FormShow uses it for the layout section, and in
    // batch mode FormShow already runs the search, which reads it too.
    multiSelecao_ = true;
    int resultado = QDialog::Rejected;
    try {
        // An exception from the dialog takes the same clean-up as a normal end and is then passed
        // on. Otherwise multiSelecao_ would stay true and the next PesquisaGrade would behave as a
        // multi-select.
        resultado = ShowModalDialog(*this);
    } catch (...) {
        referencias_ = quantidades_ = nullptr;
        multiSelecao_ = false;
        dm.qrDin_Grade.Close();
        throw;
    }
    referencias_ = quantidades_ = nullptr;
    multiSelecao_ = false;
    // Closed after the dialog has ended, not before, since FormClose saves the grid layout only
    // while this dataset is open.
    dm.qrDin_Grade.Close();
    return resultado == QDialog::Accepted;
}

// Sets up the four class filters from the configuration row: TAMCL1 to TAMCL4 decide whether a
// class can be used and CLASS1 to CLASS4 give its caption. With TAMCL3 = 0, for example, the third
// box is disabled. A database failure is reported here, so callers only need to stop when the
// result is false.
bool TfrmAchaGra::PreparaFiltros() {
    try {
        dm.AbreCFG();
        QCheckBox* caixas[] = {CheckBoxClasse1, CheckBoxClasse2, CheckBoxClasse3, CheckBoxClasse4};
        for (int i = 0; i < 4; ++i) {
            const std::string n = std::to_string(i + 1);
            caixas[i]->setEnabled(dm.CFG.FieldByName("TAMCL" + n).AsInteger() > 0);
            caixas[i]->setText(QString::fromStdString(dm.CFG.FieldByName("CLASS" + n).AsString()));
        }
        return true;
    } catch (const Exception&) {
        ExibeMensagem("Não foi possível preparar os filtros", "Erro", TTipoMensagem::Erro);
        return false;
    }
}

// Shows the dialog for a single choice. When the filters fail, PreparaFiltros has already told the
// user, so the EAbort carries an empty text; it sets the failure apart from a plain cancel, which
// returns false.
bool TfrmAchaGra::ExibePesquisa() {
    if (!PreparaFiltros())
        throw EAbort("");
    if (ShowModalDialog(*this) != QDialog::Accepted)
        return false;
    return true;
}

// CabeNaTela comes last because FormShow shows and hides panels and may run a search, which
// changes the size the dialog needs.
void TfrmAchaGra::showEvent(QShowEvent* pEvento) {
    TDialogoPesquisa::showEvent(pEvento);
    FormShow();
    CabeNaTela(this);
}

bool TfrmAchaGra::event(QEvent* pEvento) {
    const bool tratado = TDialogoPesquisa::event(pEvento);
    // a layout grown by what it shows (the multi-select's buttons, the balance and batch panels) may have widened
    // the dialog past the screen's edge
    if (pEvento->type() == QEvent::LayoutRequest && isVisible())
        CabeNaTela(this);
    return tratado;
}

// In QDialog, accept and reject both end in done, so FormClose runs for OK, Esc and the window's
// close button alike. It goes first, while the dialog is still visible and its widgets hold their
// final state.
void TfrmAchaGra::done(int pResultado) {
    FormClose();
    TDialogoPesquisa::done(pResultado);
}

// Prepares the dialog each time it is shown: lists, saved options, class captions and the visible
// panels. The instance is reused between calls, so it also undoes what an earlier use left behind,
// such as a folded splitter or a locked own-production box.
void TfrmAchaGra::FormShow() {
    TdmDominio& dominio = dmDominio();
    for (TMappedComboBox* c : {edMarcaFil, edFilFor, cb_filcla})
        dominio.CarregaComboPadrao(*c, 31);
    dominio.CarregaComboPadrao(*ComboDepto, 4);
    // The class lists use the domain numbers 0 to 3, so the fourth class loads number 3.
    TMappedComboBox* classes[] = {ComboClasse1, ComboClasse2, ComboClasse3, ComboClasse4};
    for (int i = 0; i < 4; ++i)
        dominio.CarregaComboPadrao(*classes[i], i);
    dominio.CarregaComboPadrao(*cb_lpc, 79);
    tbGrid->show();
    if (Splitter->Recolhido())
        Splitter->Expande();
    Fichario->setCurrentWidget(pgGeral);
    if (CheckBoxRef->isEnabled())
        CheckBoxRef->setFocus();
    // Each call overwrites ckGrafia and dbOrdenar with the values of its own section, or with the
    // defaults true and 0 when there are none. The section of ckGrafia has to come last: it is the
    // one FormClose writes, and a later call would replace the user's choice with defaults.
    for (QWidget* c : {static_cast<QWidget*>(GridItens), static_cast<QWidget*>(Fichario), static_cast<QWidget*>(this),
                       static_cast<QWidget*>(ckGrafia)})
        CarregaIni(c);
    // The section name ends in True or False for the multi-select, so both modes keep separate
    // column layouts. A search that finds rows sets the name again with the alias from
    // ObtemUsuarioLayout before the layout is loaded.
    GridItens->IniAttributes().Enabled = true;
    GridItens->IniAttributes().FileName = ObtemArquivoIni();
    GridItens->IniAttributes().SectionName =
        "_frmAchaGraGridItens" + Servico<IServicosPesquisa>().ApelidoUsuario() + (multiSelecao_ ? "True" : "False");
    PreparaFiltros();
    // The caption of the classification box comes from the database; when the query has no row,
    // the box keeps the caption it has.
    dm.qrNomeClassificacao.Close();
    dm.qrNomeClassificacao.Open();
    if (!dm.qrNomeClassificacao.IsEmpty())
        ck_cla->setText(QString::fromStdString(dm.qrNomeClassificacao.FieldByName("NOME_CLASSIFICACAO").AsString()));
    dm.qrNomeClassificacao.Close();
    // The balance and batch panels need a current row. A result that is still open from an earlier
    // showing leaves the buttons as they are.
    if (!dm.qrDin_Grade.Active() || dm.qrDin_Grade.IsEmpty()) {
        bt_MostraSaldo->setEnabled(false);
        bt_MostraLote->setEnabled(false);
    }
    if (!producaoPropria_ && !ck_ProprioTerceiro->isEnabled()) {
        ck_ProprioTerceiro->setChecked(false);
        cb_ProprioTerceiro->setCurrentIndex(-1);
        ck_ProprioTerceiro->setEnabled(true);
    }
    // With a batch number there is nothing to ask: the criteria are cleared, the search runs at
    // once and the criteria column gives way to the buttons on the right. The search passes with
    // empty criteria because VerificaCriterios does not demand one when numLot_ is set.
    if (!numLot_.empty()) {
        LimpaFiltros(true);
        btPesquisarClick();
        pnDireita->show();
        pnCriterios->hide();
        Splitter->hide();
    } else {
        pnDireita->hide();
        Splitter->show();
        pnCriterios->show();
    }
}

// Saves the layout and options and puts the dialog back into its resting state. The result dataset
// is left open here; SelecionaItensGrade closes it itself after the dialog returns.
void TfrmAchaGra::FormClose() {
    // Without an open result the grid has no loaded columns worth keeping, and saving them would
    // overwrite the user's layout.
    if (GridItens->IniAttributes().Enabled && !GridItens->IniAttributes().SectionName.empty() &&
        dm.qrDin_Grade.Active())
        GridItens->SaveToIniFile();
    SalvaIni(ckGrafia);
    // SelecionaItensGrade does not set tipo_, so a type left over from PesquisaGrade would limit
    // its next search.
    tipo_.clear();
    setWindowTitle(QStringLiteral("Pesquisa grade"));
    dm.qr_SaldoEstoque.Close();
    for (QWidget* w : {pn_Saldo, static_cast<QWidget*>(freLotes1)})
        w->hide();
    bt_MostraSaldo->setChecked(false);
    bt_MostraLote->setChecked(false);
    if (QWidget* f = focusWidget())
        f->clearFocus();
    for (TDataSet* q : {static_cast<TDataSet*>(&dm.CFG), static_cast<TDataSet*>(&dm.Marca),
                        static_cast<TDataSet*>(&dm.Fornecedor), static_cast<TDataSet*>(&dm.qrVarPreco)})
        q->Close();
}

// Restores the options of one container from a section named after the user and the container.
// children() returns direct children only, so a check box inside a nested group is not reached. A
// box without an entry keeps its state.
void TfrmAchaGra::CarregaIni(QWidget* pContainer) {
    const TIniFile ini(ObtemArquivoIni());
    const std::string secao =
        "_frmAchaGra" + Servico<IServicosPesquisa>().ApelidoUsuario() + pContainer->objectName().toStdString();
    for (QObject* o : pContainer->children()) {
        auto* caixa = qobject_cast<QCheckBox*>(o);
        if (caixa && !caixa->objectName().isEmpty()) {
            const std::string v = ini.ReadString(secao, caixa->objectName().toStdString(), "");
            if (!v.empty())
                caixa->setChecked(v == "True");
        }
    }
    ckGrafia->setChecked(ini.ReadBool(secao, "Grafia", true));
    const int ordem = ini.ReadInteger(secao, "Ordena", 0);
    // A saved position outside the present list falls back to the first order; with 5 entries, 5
    // or -1 becomes 0.
    dbOrdenar->setCurrentIndex(ordem >= 0 && ordem < dbOrdenar->count() ? ordem : 0);
}

void TfrmAchaGra::SalvaIni(QWidget* pContainer) {
    TIniFile ini(ObtemArquivoIni());
    const std::string secao =
        "_frmAchaGra" + Servico<IServicosPesquisa>().ApelidoUsuario() + pContainer->objectName().toStdString();
    // Only ticked boxes are written, so the section is emptied first; otherwise a box unticked
    // since the last save would keep its old "True".
    ini.EraseSection(secao);
    for (QObject* o : pContainer->children()) {
        auto* caixa = qobject_cast<QCheckBox*>(o);
        if (caixa && !caixa->objectName().isEmpty() && caixa->isChecked())
            ini.WriteString(secao, caixa->objectName().toStdString(), "True");
    }
    ini.WriteBool(secao, "Grafia", ckGrafia->isChecked());
    ini.WriteInteger(secao, "Ordena", dbOrdenar->currentIndex());
}

// Empties the criteria fields and lists; with pCompleto it also unticks the filter boxes listed
// below. The texts of the four reference fields stay, and so do ckAtivos, ckGrafia and the sort
// order, which are options and not criteria by themselves.
void TfrmAchaGra::LimpaFiltros(bool pCompleto) {
    for (QLineEdit* e : {edFonetica, edGradeInicia, edGradeCom, edEspeIni, edEspeCom, edMarIni, edMarCon, edPrecoDe,
                         edPrecoAte, edDivisao, edSubdivisao, edCodFor, ComboDlgMarca, cb_seqcla})
        e->clear();
    for (TMappedComboBox* c : {edFilFor, edMarcaFil, cb_filcla, ComboDepto, cb_lpc, cb_ProprioTerceiro, ComboClasse1,
                               ComboClasse2, ComboClasse3, ComboClasse4})
        c->setCurrentIndex(-1);
    if (pCompleto)
        for (QCheckBox* c :
             {CheckBoxRef, ckREFBAS, ckREFEAN, ckPrecoVenda, ckFornecedor, CheckBoxProdutor, ck_cla, CheckBoxDepto,
              ck_lpc, CheckBoxClasse1, CheckBoxClasse2, CheckBoxClasse3, CheckBoxClasse4, ck_ProprioTerceiro})
            c->setChecked(false);
}

// Tells whether a filter of the second page is in use, be it by its tick or, for most of them, by
// a value left in its field. VerificaCriterios uses it twice: to accept a search without texts and
// to skip the warning about short prefixes. The price is not tested here, because
// VerificaCriterios counts it with the texts. A locked own-production filter counts, since its
// list holds "P".
bool TfrmAchaGra::OutroFiltro() const {
    return CheckBoxProdutor->isChecked() || !cb_filcla->Value().empty() || !TrimmedTextOf(cb_seqcla).empty() ||
           ck_cla->isChecked() || !ComboDepto->currentText().isEmpty() || CheckBoxDepto->isChecked() ||
           !ComboClasse1->currentText().isEmpty() || CheckBoxClasse1->isChecked() ||
           !ComboClasse2->currentText().isEmpty() || CheckBoxClasse2->isChecked() ||
           !ComboClasse3->currentText().isEmpty() || CheckBoxClasse3->isChecked() ||
           !ComboClasse4->currentText().isEmpty() || CheckBoxClasse4->isChecked() || !cb_lpc->Value().empty() ||
           ckFornecedor->isChecked() || !cb_ProprioTerceiro->Value().empty();
}

// Decides whether the search may run and, if not, explains why and puts the focus on the field
// concerned. The checks go from ticked filters with missing values to the broader question of
// whether there is a criterion at all. It does not change the criteria.
bool TfrmAchaGra::VerificaCriterios() {
    // The page is switched before the focus is set, since a field on the hidden page could not
    // take it. Returning false lets a check report and leave in one statement.
    auto erro = [this](const std::string& pMensagem, QWidget* pPagina, QWidget* pFoco) {
        ExibeMensagem(pMensagem, "Erro", TTipoMensagem::Erro);
        Fichario->setCurrentWidget(pPagina);
        if (pFoco->isEnabled())
            pFoco->setFocus();
        return false;
    };
    const std::pair<QCheckBox*, QLineEdit*> referencias[] = {
        {CheckBoxRef, edReferencia}, {ckREFBAS, edREFBAS}, {ckREFEAN, edREFEAN}, {ckREFFOR, edREFFOR}};
    const char* mensagens[] = {"Entre com o código da referência", "Entre com o código da referência básica",
                               "Entre com o código da referência de venda",
                               "Entre com o código da referência fornecedor"};
    for (int i = 0; i < 4; ++i)
        if (referencias[i].first->isChecked() && TrimmedTextOf(referencias[i].second).empty())
            return erro(mensagens[i], pgGeral, referencias[i].second);
    // A ticked reference with text is criterion enough, so the remaining checks, including the
    // questions about slow searches, are skipped.
    for (const auto& r : referencias)
        if (r.first->isChecked())
            return true;
    if (CheckBoxProdutor->isChecked() && TrimmedTextOf(ComboDlgMarca).empty() && Trim(edMarcaFil->Value()).empty())
        return erro("Entre com a Filial e o Produtor", pgOutros, edMarcaFil);
    if (ckFornecedor->isChecked() && TrimmedTextOf(edCodFor).empty() && Trim(edFilFor->Value()).empty())
        return erro("Entre com a Filial e o Fornecedor", pgOutros, edFilFor);
    if (ckPrecoVenda->isChecked()) {
        auto aviso = [](const std::string& pMensagem, QLineEdit* pFoco) {
            ExibeMensagem(pMensagem, "Aviso", TTipoMensagem::Aviso);
            if (pFoco->isEnabled())
                pFoco->setFocus();
            return false;
        };
        if (TrimmedTextOf(edPrecoDe).empty())
            return aviso("Informe o preço do venda inicial.", edPrecoDe);
        if (TrimmedTextOf(edPrecoAte).empty())
            return aviso("Informe o preço do venda final.", edPrecoAte);
        // Equal limits are allowed, so 10 to 10 looks for one exact price; 10 to 5 is refused.
        if (StrToFloatDef(TrimmedTextOf(edPrecoAte), 0) < StrToFloatDef(TrimmedTextOf(edPrecoDe), 0))
            return aviso("O preço do venda inicial não pode ser maior que o final.", edPrecoDe);
    }
    const bool outro = OutroFiltro();
    if (numLot_.empty()) {
        const bool texto = !TrimmedTextOf(edGradeInicia).empty() || !TrimmedTextOf(edGradeCom).empty() ||
                           !TrimmedTextOf(edMarIni).empty() || !TrimmedTextOf(edMarCon).empty() ||
                           !TrimmedTextOf(edDivisao).empty() || !TrimmedTextOf(edSubdivisao).empty() ||
                           !TrimmedTextOf(edEspeIni).empty() || !TrimmedTextOf(edEspeCom).empty() ||
                           !TrimmedTextOf(edREFEAN).empty() || !TrimmedTextOf(edFonetica).empty() ||
                           ckPrecoVenda->isChecked();
        // No criterion at all would read the whole table. A result still open is closed so that
        // old rows do not look like the answer to this search.
        if (!texto && !outro) {
            ExibeMensagem("Preencha pelo menos uma das condições ao lado antes de iniciar a pesquisa", "Aviso",
                          TTipoMensagem::Aviso);
            Fichario->setCurrentWidget(pgGeral);
            CheckBoxRef->setFocus();
            if (dm.qrDin_Grade.Active() && !dm.qrDin_Grade.IsEmpty())
                dm.qrDin_Grade.Close();
            return false;
        }
        // A prefix of one or two characters matches many rows, so the user has to confirm it: "AB"
        // asks and "ABC" does not. An empty field has length 0 and is passed over, and another
        // filter already narrows the search, so then nothing is asked.
        if (!outro)
            for (QLineEdit* inicio : {edGradeInicia, edEspeIni}) {
                const int n = Length(TrimmedTextOf(inicio));
                if ((n == 1 || n == 2) && ExibeMensagem("Esta pesquisa fará uma busca demorada. Confirma mesmo assim?",
                                                        "Pesquisa grade", TTipoMensagem::SimNao) != mrYes)
                    return false;
            }
    }
    return true;
}

// Copies the screen into plain values, so that MontaPesquisaGrade does not depend on the widgets.
// Most filters consist of a flag and a value: the flag is true only when the box is ticked and the
// value is complete, while the value is copied either way. Read the flag first.
TCriteriosGrade TfrmAchaGra::LeCriterios() const {
    TCriteriosGrade c;
    // With a grid or sales reference the text criteria are returned empty, even if the hidden
    // groups still contain something, so that forgotten text cannot exclude the item asked for.
    const bool r = CheckBoxRef->isChecked() || ckREFEAN->isChecked();
    auto texto = [r](const QLineEdit* e) { return r ? std::string() : TextOf(e); };
    c.NomeInicia = texto(edGradeInicia);
    c.NomeContem = texto(edGradeCom);
    c.EspInicia = texto(edEspeIni);
    c.EspContem = texto(edEspeCom);
    c.Divisao = texto(edDivisao);
    c.Subdivisao = texto(edSubdivisao);
    c.MarcaInicia = texto(edMarIni);
    c.MarcaContem = texto(edMarCon);
    c.Palavras = texto(edFonetica);
    c.IgnoraGrafia = ckGrafia->isChecked();
    c.Produtor =
        !r && CheckBoxProdutor->isChecked() && !edMarcaFil->Value().empty() && !TrimmedTextOf(ComboDlgMarca).empty();
    c.FilMar = edMarcaFil->Value();
    c.CodMar = TextOf(ComboDlgMarca);
    c.Fornecedor =
        !r && ckFornecedor->isChecked() && !Trim(edFilFor->Value()).empty() && !TrimmedTextOf(edCodFor).empty();
    c.FilFor = edFilFor->Value();
    c.CodFor = TextOf(edCodFor);
    // Unlike Fornecedor, this flag does not look at r and does not need the branch, so a supplier
    // code is still known to a search by reference.
    c.FornecedorDaReferencia = ckFornecedor->isChecked() && !TrimmedTextOf(edCodFor).empty();
    c.Controlado = !r && ck_lpc->isChecked() && !cb_lpc->Value().empty();
    c.CodLpc = cb_lpc->Value();
    c.ProprioTerceiro = !r && ck_ProprioTerceiro->isChecked() && !cb_ProprioTerceiro->Value().empty();
    c.IIPTPR = cb_ProprioTerceiro->Value();
    c.Classificacao =
        !r && ck_cla->isChecked() && !Trim(cb_filcla->Value()).empty() && !TrimmedTextOf(cb_seqcla).empty();
    c.FilCla = cb_filcla->Value();
    c.SeqCla = TextOf(cb_seqcla);
    // Department and classes have no flag: the value alone is passed on, whether or not the box is
    // ticked.
    c.Depart = ComboDepto->Value();
    const TMappedComboBox* classes[] = {ComboClasse1, ComboClasse2, ComboClasse3, ComboClasse4};
    for (int i = 0; i < 4; ++i)
        c.Classes[i] = classes[i]->Value();
    c.ReferenciaVenda = ckREFEAN->isChecked() && !TrimmedTextOf(edREFEAN).empty();
    c.RefEan = TextOf(edREFEAN);
    c.ReferenciaFornecedor = ckREFFOR->isChecked() && !TrimmedTextOf(edREFFOR).empty();
    c.RefFor = TextOf(edREFFOR);
    c.Preco = ckPrecoVenda->isChecked() && !TrimmedTextOf(edPrecoDe).empty();
    c.PrecoDe = StrToFloatDef(TrimmedTextOf(edPrecoDe), 0);
    c.PrecoAte = StrToFloatDef(TrimmedTextOf(edPrecoAte), 0);
    c.Ativos = ckAtivos->isChecked();
    c.ReferenciaGrade = CheckBoxRef->isChecked();
    c.Referencia = TextOf(edReferencia);
    c.ReferenciaBasica = ckREFBAS->isChecked();
    c.RefBas = TextOf(edREFBAS);
    c.Ordem = dbOrdenar->currentIndex();
    return c;
}

// Lists the columns for the current mode, before ApplySelected puts them into the grid. An entry
// holds field, width, title and a read-only letter, separated by tabs; VIRTUAL and QTDITE have F
// because the user edits them.
void TfrmAchaGra::DefineColunas() {
    TStringList& colunas = GridItens->Selected();
    colunas.Clear();
    if (multiSelecao_)
        colunas.Add("VIRTUAL\t10\tSelecionar\tF");
    if (modo_ == 7) {
        for (const char* c :
             {"QTDITE\t10\tQuantidade\tF", "REFPRO\t20\tReferência\tT", "SIGNAT\t2\t \tT", "DESMAT\t30\tDescrição\tT",
              "ESPMAT\t30\tEspecificação\tT", "LOCALIZACAO\t30\tLocalização\tT", "DIVISAO\t15\tDivisão\tT",
              "SUBDIVISAO\t10\tSubdivisão\tT", "REFBAS\t20\tRef. Básica\tT", "MARCA\t30\tMarca\tT",
              "NOMCLI\t44\tProdutor\tT", "ULTNOM\t30\tNome Fantasia\tT", "PRECOV\t10\tPreço\tT",
              "SALREA\t10\tSaldo Loja\tT", "SALDEP\t10\tSaldo Depósito\tT"})
            colunas.Add(c);
        // One fixed column in the quantity mode keeps the first column, the mark, in view while
        // the many others scroll sideways.
        GridItens->SetFixedCols(1);
    } else {
        for (const char* c :
             {"REFPRO\t20\tReferência\tT", "SIGNAT\t2\t \tT", "DESMAT\t30\tDescrição\tT",
              "ESPMAT\t30\tEspecificação\tT", "DIVISAO\t15\tDivisão\tT", "SUBDIVISAO\t10\tSubdivisão\tT",
              "REFBAS\t20\tRef. Básica\tT", "MARCA\t30\tMarca\tT", "NOMCLI\t44\tProdutor\tT",
              "ULTNOM\t30\tNome Fantasia\tT", "CODEAN\t10\tReferência da venda\tT"})
            colunas.Add(c);
        GridItens->SetFixedCols(0);
    }
}

// Runs the search and readies the grid for the mode. The order is fixed: check, read the criteria,
// close the dataset, build its query, define the columns, open, and then set up the fields, which
// are looked up in the opened result. A refused check returns before the dataset is replaced.
void TfrmAchaGra::btPesquisarClick() {
    // Taking the focus away makes a field that is being edited finish, so that LeCriterios reads
    // its final value.
    if (QWidget* f = focusWidget())
        f->clearFocus();
    if (!VerificaCriterios())
        return;
    const TCriteriosGrade criterios = LeCriterios();
    // FormClose closes CFG, and PREZER is read from it just below, so it is opened here as well.
    dm.AbreCFG();
    TContextoGrade x;
    x.Modo = modo_;
    x.PREZER = dm.CFG.FieldByName("PREZER").AsString() == "T";
    x.Tipo = tipo_;
    x.ExcluiTipo1 = excluiTipo1_;
    x.SomenteTipo1 = somenteTipo1_;
    x.NumLot = numLot_;
    x.CODFIL = CODFIL_;
    x.FILPRE = FILPRE_;
    x.CODPRE = CODPRE_;
    x.FILPGT = FILPGT_;
    x.CODPGT = CODPGT_;
    x.QtdInicial = qtdInicial_;
    x.FilialLogin = Sessao().FilialAtual;
    x.Oracle = vendalo::GetTipoBancoSQL() == vendalo::tbOracle;
    // The deposit branch is looked up for the quantity mode, the one that shows the deposit
    // balance SALDEP.
    if (modo_ == 7)
        x.FILDEP = ObtemFilialDeposito(dm.qrUsoGeral, CODFIL_);
    TDbDataSet& grade = dm.qrDin_Grade;
    grade.Close();
    MontaPesquisaGrade(grade, criterios, x);
    DefineColunas();
    // Disabled while the rows are exchanged. In a single selection it is enabled again only when
    // rows were found, so an empty grid cannot take the focus.
    GridItens->setEnabled(false);
    grade.Open();
    if (multiSelecao_) {
        for (QPushButton* b : {bt_InvSelecao, bt_MarcaTodos, bt_DesmarcaTodos})
            b->show();
        GridItens->setEnabled(true);
        GridItens->SetReadOnly(false);
        GridItens->SetEditing(true);
        // The grid as a whole is editable here, so the fields are locked one by one, leaving just
        // the mark and the quantity open to the user.
        for (int i = 0; i < grade.FieldCount(); ++i) {
            TField& f = grade.Fields(i);
            f.SetReadOnly(f.FieldName() != vendalo::IdentificadorBanco("VIRTUAL") &&
                          f.FieldName() != vendalo::IdentificadorBanco("QTDITE"));
        }
        if (!numLot_.empty() && !Splitter->Recolhido())
            Splitter->Recolhe();
    } else {
        GridItens->SetReadOnly(true);
        GridItens->SetEditing(false);
    }
    DefineFormatoCampo(grade.FieldByName("PRECOV"), 12, 2, false, 0);
    if (modo_ == 7) {
        for (const char* c : {"SALREA", "SALDEP", "QTDITE"})
            DefineFormatoCampo(grade.FieldByName(c), 12, 4, false, 0);
        // a quantity changed to 0 is refused: the one it had stays
        grade.FieldByName("QTDITE").OnValidate = [](TField& f) {
            if (f.AsFloat() == 0)
                throw EAbort("");
        };
    }
    // Drops the choice of the previous search; GridItensChanged below sets it again from the
    // current row. In the multi-select it stays empty, which is why OK without a result ends in
    // the message that nothing was selected.
    referencia_.clear();
    GridItens->ApplySelected();
    // An empty result is closed, so the other methods, which test Active and IsEmpty, treat it
    // like no search at all.
    if (grade.IsEmpty()) {
        grade.Close();
        if (bonus_)
            ExibeMensagem(std::string("Nenhum item de grade configurado para bonificação!") + CRLF +
                              "Configuração realizada no modulo \"Backoffice >>> Principal >>> Produto >>> "
                              "Cadastro >>> Aba (Grade) >>> Coluna (Usa Bônus?)\"",
                          "Aviso", TTipoMensagem::Aviso);
        else
            ExibeMensagem("Nenhum item de grade satisfaz a condição", "Erro", TTipoMensagem::Erro);
    } else {
        GridItens->setEnabled(true);
        GridItens->IniAttributes().Enabled = true;
        GridItens->IniAttributes().FileName = ObtemArquivoIni();
        // ApplySelected has set the default columns by now, and the saved layout is loaded over
        // them. File and section have to be set before LoadFromIniFile, which reads from them.
        GridItens->IniAttributes().SectionName =
            "_frmAchaGraGridItens" + ObtemUsuarioLayout(dm.qrLayout) + (multiSelecao_ ? "True" : "False");
        GridItens->LoadFromIniFile();
        GridItens->View()->setFocus();
        bt_MostraSaldo->setEnabled(true);
        bt_MostraLote->setEnabled(true);
        // btCancelarClick disables both cancel buttons after closing a result, so a new result has
        // to enable them again.
        btCancelar->setEnabled(true);
        btCancelarDireita->setEnabled(true);
        GridItensChanged();
    }
    if (tbGrid->isVisibleTo(this))
        btPlano->setEnabled(grade.Active() && !grade.IsEmpty());
}

// Returns the alias whose grid layouts the logged-in user works with. The user's row may point
// through FILINI and CODINI to another user, whose alias is then used, so several users can share
// one layout. Without such a link the inner join gives no row and the user's own alias is
// returned, as it is for a blank alias.
std::string ObtemUsuarioLayout(TDbDataSet& q) {
    const std::string proprio = Servico<IServicosPesquisa>().ApelidoUsuario();
    try {
        q.Close();
        q.SQL().SetText("SELECT INT.APEUSU\n"
                        "FROM KV_USU USU\n"
                        "LEFT JOIN KV_INI INI ON INI.FILUSU = USU.FILUSU AND INI.CODUSU = USU.CODUSU\n"
                        "INNER JOIN KV_USU INT ON USU.FILINI = INT.FILUSU AND USU.CODINI = INT.CODUSU\n"
                        "WHERE USU.APEUSU = :APEUSU AND USU.FILUSU = :FILUSU AND USU.CODUSU = :CODUSU");
        q.ParamByName("APEUSU").SetAsString(proprio);
        q.ParamByName("FILUSU").SetAsString(Sessao().UsuarioFilial);
        q.ParamByName("CODUSU").SetAsString(Sessao().UsuarioCodigo);
        q.Open();
        const std::string outro = q.IsEmpty() ? "" : Trim(q.FieldByName("APEUSU").AsString());
        q.Close();
        return outro.empty() ? proprio : outro;
    } catch (const Exception&) {
        return proprio; // a failing look-up keeps the user's own layouts
    }
}

// Follows the grid's current row. In a single selection that row is the choice, so referencia_ is
// updated here and btOKClick has no need to read the grid; in the multi-select the marks decide
// and referencia_ is not touched.
void TfrmAchaGra::GridItensChanged() {
    TDataSet& grade = dm.qrDin_Grade;
    const bool linhas = grade.Active() && !grade.IsEmpty();
    if (!multiSelecao_) {
        referencia_ = linhas ? grade.FieldByName("REFPRO").AsString() : std::string();
        if (linhas)
            btSimilar->setEnabled(true);
    }
    if (!linhas)
        return;
    // The panels are refreshed only when open, which spares a query on each row the user passes.
    // isVisibleTo(this) asks whether the panel would show inside the dialog, so it also works
    // while the dialog itself is still hidden.
    if (pn_Saldo->isVisibleTo(this))
        CarregaSaldoSubestoques(dmGeral().Db, dm.qr_SaldoEstoque, *gd_Saldo, grade.FieldByName("REFPRO").AsString());
    if (freLotes1->isVisibleTo(this))
        freLotes1->AbreLotes(grade.FieldByName("FILMAT").AsString(), grade.FieldByName("CODMAT").AsString(),
                             grade.FieldByName("CODCOR").AsString(), grade.FieldByName("CODTAM").AsString());
}

// Ends the dialog with a choice. A single selection needs a filled referencia_. In the
// multi-select the ticked rows are checked and copied to the caller's lists, and the dialog stays
// open if the user wants to correct quantities. A quantity that is no valid multiple is never
// added as typed.
void TfrmAchaGra::btOKClick() {
    // Closes an open cell editor first, then Post stores the row, so a quantity still being typed
    // counts in the checks below.
    if (QWidget* f = focusWidget())
        f->clearFocus();
    TDataSet& grade = dm.qrDin_Grade;
    if (IsEditing(grade))
        grade.Post();
    if (!multiSelecao_ || !grade.Active() || grade.IsEmpty()) {
        if (!Trim(referencia_).empty())
            done(QDialog::Accepted);
        else
            ExibeMensagem("Nenhum item de grade foi selecionado", "Erro", TTipoMensagem::Erro);
        return;
    }
    if (!PreparaFiltros())
        return;
    // Emptied on each attempt: a first OK may have filled the lists and then returned to the grid
    // for a correction, and the rows would otherwise appear twice.
    referencias_->Clear();
    if (modo_ == 7 && quantidades_)
        quantidades_->Clear();
    const TBookmark atual = grade.GetBookmark();
    // Keeps the grid from following the loops row by row, which would also reload the open panels.
    // Each return further down has to call EnableControls first, or the grid would stay frozen.
    grade.DisableControls();
    grade.First();
    std::string erros;
    int contagem = 0;
    std::string ultimaRef;
    double ultimaSugerida = 0, ultimoMultiplo = 0;
    // OK with no row ticked takes the current one, as a double click does
    bool algumMarcado = false;
    // Next runs before the condition is tested again, so the loop stops one row past the ticked
    // one. The First further down is needed for the copy to start at the top.
    for (; !grade.Eof() && !algumMarcado; grade.Next())
        algumMarcado = grade.FieldByName("VIRTUAL").AsString() == "T";
    if (!algumMarcado && grade.BookmarkValid(atual)) {
        grade.GotoBookmark(atual);
        grade.Edit();
        grade.FieldByName("VIRTUAL").SetAsString("T");
        grade.Post();
    }
    grade.First();
    for (; !grade.Eof(); grade.Next()) {
        if (grade.FieldByName("VIRTUAL").AsString() != "T")
            continue;
        ++contagem;
        bool aceita = true;
        if (modo_ == 7) {
            const double qtd = Campo(grade, "QTDITE"), multiplo = Campo(grade, "QTDMUL");
            // Rows with no multiple, or with a quantity of 0 or less, are not checked and go into
            // the lists as they are.
            if (qtd > 0 && multiplo > 0) {
                const TChecagemMultiplo c = ChecaMultiplo(grade.FieldByName("DESMAT").AsString(), qtd, multiplo,
                                                          grade.FieldByName("ARREDONDAM").AsString() == "T");
                if (!c.Passa) {
                    aceita = false;
                    erros += c.Erro;
                    // Only the last refused row is remembered. That is enough because these values
                    // are used when a single row is ticked, and then it is that row.
                    ultimaRef = grade.FieldByName("REFPRO").AsString();
                    ultimaSugerida = c.Sugerida;
                    ultimoMultiplo = std::llround(ArredondaValor(multiplo * 100, 0)) / 100.0;
                }
            }
        }
        if (aceita) {
            referencias_->Add(grade.FieldByName("REFPRO").AsString());
            if (modo_ == 7 && quantidades_)
                quantidades_->Add(FloatToStr(Campo(grade, "QTDITE")));
        }
    }
    if (modo_ == 7 && !erros.empty()) {
        // contagem counts ticked rows, not refused ones, so this question appears when exactly one
        // row was ticked. Yes adds the item with the suggested quantity; No goes back to the grid.
        // With several rows the meaning turns round: Yes goes back, and No closes the dialog
        // without the refused rows, even if that leaves the lists empty.
        if (contagem == 1) {
            const std::string pergunta =
                "A quantidade informada para o produto deve ser um número múltiplo do número: " +
                FloatToStr(ArredondaValor(ultimoMultiplo, 2)) + "." + CRLF + "O sistema sugere " +
                FloatToStr(ArredondaValor(ultimaSugerida, 2)) + ". Deseja adicionar essa quantidade ao item?" + CRLF +
                CRLF + "Caso não seja informada uma quantidade múltipla válida, o item não será adicionado.";
            if (ExibeMensagem(pergunta, "Aviso", TTipoMensagem::SimNao) == mrYes) {
                referencias_->Add(ultimaRef);
                if (quantidades_)
                    quantidades_->Add(FloatToStr(ArredondaValor(ultimaSugerida, 2)));
            } else {
                grade.EnableControls();
                return;
            }
        } else {
            const std::string pergunta =
                std::string("Os seguintes produtos estão com a quantidade múltipla incorreta:") + CRLF + CRLF + erros +
                "Deseja retornar e alterar estes itens?" + CRLF +
                "Caso não sejam informadas quantidades válidas, os itens não serão "
                "adicionados.";
            if (ExibeMensagem(pergunta, "Aviso", TTipoMensagem::SimNao) == mrYes) {
                grade.EnableControls();
                return;
            }
        }
    }
    grade.First();
    grade.EnableControls();
    done(QDialog::Accepted);
}

// Changes the mark of every row in the result: 0 inverts, 1 ticks and 2 clears. The current row is
// restored at the end, and the grid is kept still meanwhile so it does not scroll through the
// result.
void TfrmAchaGra::MarcaLinhas(int pComo) {
    TDataSet& grade = dm.qrDin_Grade;
    if (!grade.Active() || grade.IsEmpty())
        return;
    const TBookmark atual = grade.GetBookmark();
    grade.DisableControls();
    for (grade.First(); !grade.Eof(); grade.Next()) {
        TField& marca = grade.FieldByName("VIRTUAL");
        const std::string novo = pComo == 0 ? (marca.AsString() == "T" ? "F" : "T") : (pComo == 1 ? "T" : "F");
        grade.Edit();
        marca.SetAsString(novo);
        grade.Post();
    }
    if (grade.BookmarkValid(atual))
        grade.GotoBookmark(atual);
    grade.EnableControls();
}

// The field shown in a column of the result, in upper case; empty outside the fields.
std::string TfrmAchaGra::CampoDaColuna(int pColuna) const {
    // With a model of another type, or a column that has no field, the name is empty and the
    // callers' comparisons simply fail. Upper case makes those comparisons independent of how the
    // database spells its names.
    const auto* modelo = dynamic_cast<const TDataSetModel*>(GridItens->View()->model());
    TField* f = modelo ? modelo->ColumnField(pColuna) : nullptr;
    return f ? UpperCase(f->FieldName()) : std::string();
}

// Takes the current row as the answer. In the multi-select the row is ticked first, and rows
// ticked earlier go along with it, because btOKClick collects them all.
void TfrmAchaGra::GridItensDblClick() {
    TDataSet& grade = dm.qrDin_Grade;
    if (!grade.Active() || grade.IsEmpty())
        return;
    if (multiSelecao_) {
        grade.Edit();
        grade.FieldByName("VIRTUAL").SetAsString("T");
        grade.Post();
    }
    btOKClick();
}

// Flips the mark of the current row. A value other than "T", an empty one included, counts as not
// ticked and becomes "T".
void TfrmAchaGra::AlternaMarca() {
    TDataSet& grade = dm.qrDin_Grade;
    if (!grade.Active() || grade.IsEmpty())
        return;
    TField& marca = grade.FieldByName("VIRTUAL");
    grade.Edit();
    marca.SetAsString(marca.AsString() == "T" ? "F" : "T");
    grade.Post();
}

// Discards the result and keeps the dialog open for a new search, with the criteria as they are;
// Esc is what closes the dialog. In batch mode the criteria are hidden and no other search is
// possible, so there the dialog is closed too.
void TfrmAchaGra::btCancelarClick() {
    if (QWidget* f = focusWidget())
        f->clearFocus();
    dm.qrDin_Grade.Close();
    dm.qr_SaldoEstoque.Close();
    btCancelar->setEnabled(false);
    btCancelarDireita->setEnabled(false);
    if (tbGrid->isVisibleTo(this))
        btPlano->setEnabled(false);
    pn_Saldo->hide();
    freLotes1->hide();
    bt_MostraSaldo->setChecked(false);
    bt_MostraLote->setChecked(false);
    bt_MostraSaldo->setEnabled(false);
    bt_MostraLote->setEnabled(false);
    if (!numLot_.empty())
        done(QDialog::Rejected);
}

// Offers items similar to the current one; the one picked replaces the current row as the answer
// and closes the dialog with OK. If none is picked, the dialog stays as it was.
void TfrmAchaGra::btSimilarClick() {
    if (QWidget* f = focusWidget())
        f->clearFocus();
    // The permissions are numbered from 1 and the array from 0, so permission 312 is at index 311.
    if (!Sessao().Permissoes[312 - 1]) {
        ExibeMensagem("Usuário sem permissão \"312 - Acessar produtos similares\"", "Aviso Permissão",
                      TTipoMensagem::Aviso);
        return;
    }
    std::string escolhida;
    if (Servico<IBuscaSimilar>().BuscaSimilar(referencia_, escolhida)) {
        referencia_ = escolhida;
        done(QDialog::Accepted);
    }
}

void TfrmAchaGra::btPlanoClick() {
    TDataSet& grade = dm.qrDin_Grade;
    if (!grade.Active() || grade.IsEmpty())
        return;
    TField& preco = grade.FieldByName("PRECOV");
    if (preco.IsNull() || !(preco.AsFloat() > 0.01)) {
        ExibeMensagem("Este produto está com preço zerado ou não informado.", "Aviso", TTipoMensagem::Aviso);
        return;
    }
    // The unique_ptr owns the window until it is shown, so it is destroyed here when
    // apresentaProduto returns false or throws. After release, WA_DeleteOnClose takes over;
    // keeping both owners would delete it twice.
    auto planos = std::make_unique<TfrmPlanoseProdutos>();
    planos->setAttribute(Qt::WA_DeleteOnClose, true);
    if (planos->apresentaProduto(grade.FieldByName("REFPRO").AsString(), ConfigTexto("Preco", "FilialPreco"),
                                 ConfigTexto("Preco", "CodigoPreco"), false, "", "", "", false, "", ""))
        planos.release()->show(); // frees itself when closed
}

// Opens or closes the balance panel. The visibility of the panel decides, not the button, which Qt
// has already flipped when this runs. On opening, the balance is loaded here, since
// GridItensChanged skips a hidden panel.
void TfrmAchaGra::bt_MostraSaldoClick() {
    TDataSet& grade = dm.qrDin_Grade;
    if (pn_Saldo->isVisibleTo(this)) {
        pn_Saldo->hide();
        bt_MostraSaldo->setChecked(false);
        return;
    }
    pn_Saldo->show();
    bt_MostraSaldo->setChecked(true);
    if (grade.Active() && !grade.IsEmpty())
        CarregaSaldoSubestoques(dmGeral().Db, dm.qr_SaldoEstoque, *gd_Saldo, grade.FieldByName("REFPRO").AsString());
}

// Works like the balance panel, for the batches of the current item. The item is identified by its
// four key fields here, where the balance uses the reference.
void TfrmAchaGra::bt_MostraLoteClick() {
    TDataSet& grade = dm.qrDin_Grade;
    if (freLotes1->isVisibleTo(this)) {
        freLotes1->hide();
        bt_MostraLote->setChecked(false);
        return;
    }
    if (grade.Active() && !grade.IsEmpty())
        freLotes1->AbreLotes(grade.FieldByName("FILMAT").AsString(), grade.FieldByName("CODMAT").AsString(),
                             grade.FieldByName("CODCOR").AsString(), grade.FieldByName("CODTAM").AsString());
    freLotes1->show();
    bt_MostraLote->setChecked(true);
}

// Handles the keys that InstalaTeclas passes on. True means the key was used up, false leaves it
// to the widget with the focus, so a key that matters in a text field must return false there.
bool TfrmAchaGra::TrataTecla(int pTecla, Qt::KeyboardModifiers pMod) {
    const bool ctrl = pMod & Qt::ControlModifier;
    TDataSet& grade = dm.qrDin_Grade;
    const bool linhas = grade.Active() && !grade.IsEmpty();
    const bool naGrade = GridItens->View()->hasFocus();
    switch (pTecla) {
    case Qt::Key_Return:
    case Qt::Key_Enter: {
        QWidget* foco = QApplication::focusWidget();
        // Multi-line fields need Enter for a new line.
        if (qobject_cast<QTextEdit*>(foco) || qobject_cast<QPlainTextEdit*>(foco))
            return false;
        // In the grid Enter does what a double click does; elsewhere it moves to the next field,
        // which lets the criteria be filled in without the mouse.
        if (btOk->isEnabled() && naGrade)
            GridItensDblClick();
        else
            focusNextChild();
        return true;
    }
    // F6 and F7 are used up even when there is nothing to do, so they do not reach the focused
    // widget.
    case Qt::Key_F6:
        if (btSimilar->isEnabled())
            btSimilarClick();
        return true;
    case Qt::Key_F7:
        if (linhas)
            btPlanoClick();
        return true;
    case Qt::Key_Space:
        // Outside the grid the space has to reach the text field or button that has the focus.
        if (!naGrade || !multiSelecao_)
            return false;
        AlternaMarca();
        return true;
    case Qt::Key_Left:
    case Qt::Key_Right:
        // Ctrl with an arrow folds or opens the criteria column, wherever the focus is.
        if (ctrl) {
            if (pTecla == Qt::Key_Left && !Splitter->Recolhido())
                Splitter->Recolhe();
            else if (pTecla == Qt::Key_Right)
                Splitter->Expande();
            return true;
        }
        // The arrows scroll the grid sideways by one step instead of changing the current cell. In
        // a text field they are passed on and move the cursor.
        if (naGrade) {
            QScrollBar* barra = GridItens->View()->horizontalScrollBar();
            barra->setValue(barra->value() + (pTecla == Qt::Key_Left ? -barra->singleStep() : barra->singleStep()));
            return true;
        }
        return false;
    default:
        return false;
    }
}

// The data module is registered ahead of the window, whose constructor asks for it through
// dmAchaGra().
void RegistraJanelaAchaGra() {
    RegistraModuloAchaGra();
    GaranteJanela<TfrmAchaGra>("TfrmAchaGra");
}

TfrmAchaGra& frmAchaGra() {
    return JanelaPesquisa<TfrmAchaGra>("TfrmAchaGra");
}

/*
 * Finds a product by many optional criteria and gives its branch and code back to the caller.
 * PesquisaProduto accepts a key that already exists; otherwise it opens the lookup datasets and
 * runs the dialog modally. The search button validates the controls, packs them into a
 * TCriteriosProduto with a TContextoProduto, and lets MontaPesquisaProduto write the query shown
 * in the grid. Moving in the grid refreshes FILMAT_ and CODMAT_ and, while Saldo is pressed, the
 * stock panel. Ticking a reference box hides the other criteria groups. Closing saves the grid
 * layout and closes the datasets, yet keeps the chosen key.
 */
#include "sales/products/KVFLCPRO.h"

#include "platform/rtl/Exception.h"
#include "platform/rtl/StrUtils.h"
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
#include "sales/products/KVFLCGRA.h"
#include "sales/products/KVFLCPAR.h"
#include "sales/shell/ConfiguracaoEstacao.h"
#include "sales/shell/KVSpliter.h"
#include "sales/shell/RegistroFormularios.h"
#include "sales/shell/Sessao.h"
#include "sales/ui/FuncoesTela.h"
#include "sales/ui/NovosControles.h"
#include "sales/ui/ServicosPesquisa.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

namespace {

// The answer of ExibeMensagem that counts as Yes; VerificaCriterios treats any other value as a
// refusal.
constexpr int mrYes = 6;
// Shared by Colore and the Liga helpers, so that a filter field looks the same whichever of them
// handles it.
const QString kInfoBk = QStringLiteral("background-color: #ffffe1;");

void Colore(QWidget* pControle, bool pAtivo) {
    ColoreFiltro(pControle, pAtivo, kInfoBk);
}

// A pair "Inicia com" / "Contém" in its group.
void Par(QGroupBox* pGrupo, QLineEdit*& pInicia, const char* pNomeInicia, QLineEdit*& pContem, const char* pNomeContem,
         int pTamanho) {
    auto* f = new QFormLayout(pGrupo);
    pInicia = NovoEdit(pGrupo, pNomeInicia, pTamanho, true);
    pContem = NovoEdit(pGrupo, pNomeContem, pTamanho, true);
    f->addRow(QStringLiteral("Inicia com"), pInicia);
    f->addRow(QStringLiteral("Contém"), pContem);
}

} // namespace

// The pages and the result part are created before the layout because the Cria methods set the
// member pointers used here: the splitter, the buttons and the grid come from CriaResultado. The
// reference boxes also reach groups on all three pages, so these must exist before a box can be
// toggled.
TfrmAchaPro::TfrmAchaPro(QWidget* pParent) : TDialogoPesquisa(pParent), dm(dmAchaPro()) {
    setObjectName("frmAchaPro");
    setWindowTitle(QStringLiteral("Pesquisa produtos"));
    auto* raiz = new QHBoxLayout(this);
    pnCriterios = new QWidget(this);
    pnCriterios->setObjectName("pnCriterios");
    pnCriterios->setFixedWidth(400);
    raiz->addWidget(pnCriterios);
    auto* coluna = new QVBoxLayout(pnCriterios);
    coluna->setContentsMargins(0, 0, 0, 0);
    Fichario = new QTabWidget(pnCriterios);
    Fichario->setObjectName("Fichario");
    coluna->addWidget(Fichario, 1);
    pgGeral = new QWidget(Fichario);
    pgOutros = new QWidget(Fichario);
    pgGrade = new QWidget(Fichario);
    Fichario->addTab(pgGeral, QStringLiteral("&Geral"));
    Fichario->addTab(pgOutros, QStringLiteral("Outros &Filtros"));
    Fichario->addTab(pgGrade, QStringLiteral("&Contendo Grade Com"));
    CriaGeral();
    CriaOutros();
    CriaGrade();
    CriaResultado();
    raiz->addWidget(Splitter);
    auto* direita = new QWidget(this);
    auto* colDireita = new QVBoxLayout(direita);
    colDireita->setContentsMargins(0, 0, 0, 0);
    auto* barra = new QHBoxLayout;
    for (QPushButton* b : {btPesquisar, btOK, bt_MostraSaldo})
        barra->addWidget(b);
    barra->addStretch();
    colDireita->addLayout(barra);
    colDireita->addWidget(GridProdutos, 1);
    colDireita->addWidget(pn_Saldo);
    raiz->addWidget(direita, 1);

    TSearchKeyActions teclas;
    teclas.Search = [this] { btPesquisarClick(); };
    teclas.CanSearch = [this] { return btPesquisar->isEnabled(); };
    teclas.Confirm = [this] { btOKClick(); };
    // F12 also needs an open result. FormClose and an empty search both close the dataset, which
    // turns the key off without touching the button.
    teclas.CanConfirm = [this] { return btOK->isEnabled() && dm.qrDin_Produto.Active(); };
    teclas.Close = [this] { reject(); };
    teclas.ResultView = GridProdutos->View();
    InstalaTeclas(std::move(teclas));
    FILMAT_.clear();
    CODMAT_.clear();
    resize(1000, 600);
}

TfrmAchaPro::~TfrmAchaPro() = default;

void TfrmAchaPro::CriaGeral() {
    auto* geral = new QVBoxLayout(pgGeral);
    gbNome = NovoGrupo(pgGeral, "gbNome", QStringLiteral("&Nome do produto:"));
    Par(gbNome, edProdutoInicia, "edProdutoInicia", edProdutoCom, "edProdutoCom", 30);
    gbREFBAS = NovoGrupo(pgGeral, "gbREFBAS", QStringLiteral("&Referência básica do produto:"));
    auto* lRef = new QHBoxLayout(gbREFBAS);
    ckREFBAS = NovaCaixa(gbREFBAS, "ckREFBAS", QStringLiteral("Código"));
    edREFBAS = NovoEdit(gbREFBAS, "edREFBAS");
    edREFBAS->setToolTip(QStringLiteral("Utilize o sinal % para indicar referência parcial"));
    lRef->addWidget(ckREFBAS);
    lRef->addWidget(edREFBAS, 1);
    // The box starts unticked and toggled has not fired yet, so the inactive look is set by hand.
    Colore(edREFBAS, false);
    connect(ckREFBAS, &QCheckBox::toggled, this, [this](bool pMarcado) {
        Colore(edREFBAS, pMarcado);
        if (pMarcado)
            edREFBAS->setFocus();
    });
    gbMarca = NovoGrupo(pgGeral, "gbMarca", QStringLiteral("&Marca:"));
    Par(gbMarca, edMarIni, "edMarIni", edMarCon, "edMarCon", 0);
    gbSituacao = NovoGrupo(pgGeral, "rgAtivos", QStringLiteral("&Situação"));
    auto* lSit = new QHBoxLayout(gbSituacao);
    rbTodos = new QRadioButton(QStringLiteral("Todos"), gbSituacao);
    rbAtivos = new QRadioButton(QStringLiteral("Ativos "), gbSituacao);
    rbDesativados = new QRadioButton(QStringLiteral("Desativados"), gbSituacao);
    rbTodos->setObjectName("rbTodos");
    rbAtivos->setObjectName("rbAtivos");
    rbDesativados->setObjectName("rbDesativados");
    for (QRadioButton* r : {rbTodos, rbAtivos, rbDesativados})
        lSit->addWidget(r);
    rbTodos->setChecked(true);
    gbEspecificacao = NovoGrupo(pgGeral, "gbEspecificacao", QStringLiteral("&Especificação:"));
    Par(gbEspecificacao, ed_EspIni, "ed_EspIni", ed_EspCon, "ed_EspCon", 30);
    for (QWidget* g : {gbNome, gbREFBAS, gbMarca, gbSituacao, gbEspecificacao})
        geral->addWidget(g);
    geral->addStretch();
}

void TfrmAchaPro::CriaOutros() {
    auto* outros = new QVBoxLayout(pgOutros);
    gbOutros = NovoGrupo(pgOutros, "gbOutros", QStringLiteral("&Outros filtros:"));
    auto* g = new QGridLayout(gbOutros);
    CheckBoxDepto = NovaCaixa(gbOutros, "CheckBoxDepto", QStringLiteral("Departamento"));
    ComboDepto = NovaLista(gbOutros, "ComboDepto");
    g->addWidget(CheckBoxDepto, 0, 0);
    g->addWidget(ComboDepto, 0, 1, 1, 3);
    // Arrays of member addresses let one loop create the four class filters and still fill the
    // separately named members. For i = 0 it makes CheckBoxClasse1, DBTextClass1 and ComboClasse1
    // in grid row 1; i = 3 ends in row 4. The box has no caption, because FormShow writes the
    // configured class name into the label beside it.
    QCheckBox** caixas[] = {&CheckBoxClasse1, &CheckBoxClasse2, &CheckBoxClasse3, &CheckBoxClasse4};
    TMappedComboBox** listas[] = {&ComboClasse1, &ComboClasse2, &ComboClasse3, &ComboClasse4};
    QLabel** nomes[] = {&DBTextClass1, &DBTextClass2, &DBTextClass3, &DBTextClass4};
    for (int i = 0; i < 4; ++i) {
        const std::string n = std::to_string(i + 1);
        *caixas[i] = NovaCaixa(gbOutros, ("CheckBoxClasse" + n).c_str(), QString());
        *nomes[i] = new QLabel(gbOutros);
        (*nomes[i])->setObjectName(QString::fromStdString("DBTextClass" + n));
        *listas[i] = NovaLista(gbOutros, ("ComboClasse" + n).c_str());
        g->addWidget(*caixas[i], 1 + i, 0);
        g->addWidget(*nomes[i], 1 + i, 1);
        g->addWidget(*listas[i], 1 + i, 2, 1, 2);
    }
    LigaCaixasClasse(this, gbOutros,
                     {CheckBoxDepto, CheckBoxClasse1, CheckBoxClasse2, CheckBoxClasse3, CheckBoxClasse4}, kInfoBk);
    CheckBoxMarca = NovaCaixa(gbOutros, "CheckBoxMarca", QStringLiteral("Produtor"));
    edMarcaFil = NovaLista(gbOutros, "edMarcaFil");
    ComboDlgMarca = NovoEdit(gbOutros, "ComboDlgMarca", 6);
    auto* btMarca = NovoBotao(gbOutros, "btComboDlgMarca", QStringLiteral("..."), QString());
    DBNOMMAR = NovoEdit(gbOutros, "DBNOMMAR");
    DBNOMMAR->setReadOnly(true);
    g->addWidget(CheckBoxMarca, 5, 0);
    g->addWidget(edMarcaFil, 5, 1);
    g->addWidget(ComboDlgMarca, 5, 2);
    g->addWidget(btMarca, 5, 3);
    g->addWidget(DBNOMMAR, 6, 1, 1, 3);
    // The helper starts at grid row 7 and returns its controls in a struct. ck_lpc and cb_lpc are
    // set through its arguments. Ck_estPos goes to row 10, so the helper has rows 7 to 9 to
    // itself.
    const TFiltroBusca classificacao = CriaFiltroClassificacao(gbOutros, g, 7, ck_lpc, cb_lpc);
    ck_cla = classificacao.Caixa;
    cb_filcla = classificacao.Filial;
    cb_seqcla = classificacao.Codigo;
    ed_descla = classificacao.Nome;
    QPushButton* btCla = classificacao.Busca;
    Ck_estPos = NovaCaixa(gbOutros, "Ck_estPos", QStringLiteral("Estoque Positivo"));
    g->addWidget(Ck_estPos, 10, 0, 1, 2);
    outros->addWidget(gbOutros);
    outros->addStretch();

    // Ties a box to the fields it governs. A filter made of branch and code lists both, so the two
    // change state together.
    LigaCaixasFiltro(
        this, {{CheckBoxMarca, {edMarcaFil, ComboDlgMarca}}, {ck_cla, {cb_filcla, cb_seqcla}}, {ck_lpc, {cb_lpc}}},
        kInfoBk);
    // The lambda leads to the member EscolheProdutor, which supplies the dataset and the name
    // field that the search button itself does not know.
    LigaBusca(this, btMarca, edMarcaFil, ComboDlgMarca, 6,
              [this](const std::string& f, const std::string& c) { EscolheProdutor(f, c); });
    LigaBusca(this, btCla, cb_filcla, cb_seqcla, 10,
              [this](const std::string& f, const std::string& c) { EscolheClassificacao(f, c); });
}

void TfrmAchaPro::CriaGrade() {
    auto* grade = new QVBoxLayout(pgGrade);
    gbReferencias = NovoGrupo(pgGrade, "gbReferencias", QStringLiteral("&Referências:"));
    auto* gRef = new QGridLayout(gbReferencias);
    CheckBoxRef = NovaCaixa(gbReferencias, "CheckBoxRef", QStringLiteral("de Grade"));
    edReferencia = NovoEdit(gbReferencias, "edReferencia", 30, true);
    ckREFEAN = NovaCaixa(gbReferencias, "ckREFEAN", QStringLiteral("de Venda"));
    edREFEAN = NovoEdit(gbReferencias, "edREFEAN");
    gRef->addWidget(CheckBoxRef, 0, 0);
    gRef->addWidget(edReferencia, 0, 1);
    gRef->addWidget(ckREFEAN, 1, 0);
    gRef->addWidget(edREFEAN, 1, 1);
    Colore(edReferencia, false);
    Colore(edREFEAN, false);
    // Called twice with the roles swapped, so that either box can switch the other off. After one
    // call alone the exclusion would work in one direction only.
    LigaCaixaReferencia(CheckBoxRef, edReferencia, ckREFEAN, edREFEAN);
    LigaCaixaReferencia(ckREFEAN, edREFEAN, CheckBoxRef, edReferencia);
    gbPalavras = NovoGrupo(pgGrade, "gbPalavras", QStringLiteral("Palavras &associadas ao produto:"));
    auto* fPal = new QFormLayout(gbPalavras);
    edFonetica = NovoEdit(gbPalavras, "edFonetica", 30, true);
    ckGrafia = NovaCaixa(gbPalavras, "ckGrafia", QStringLiteral("Ignora grafia"));
    // On from the start. It does not count as a criterion in VerificaCriterios, so it cannot start
    // a search without words or another filter.
    ckGrafia->setChecked(true);
    fPal->addRow(QStringLiteral("Palavras"), edFonetica);
    fPal->addRow(ckGrafia);
    gbGrade = NovoGrupo(pgGrade, "gbGrade", QStringLiteral("Gra&de:"));
    auto* fGra = new QFormLayout(gbGrade);
    edDivisao = NovoEdit(gbGrade, "edDivisao", 10, true);
    edSubdivisao = NovoEdit(gbGrade, "edSubdivisao", 10, true);
    fGra->addRow(QStringLiteral("Divisão"), edDivisao);
    fGra->addRow(QStringLiteral("Subdivisão"), edSubdivisao);
    gbFornecedor = NovoGrupo(pgGrade, "gbFornecedor", QStringLiteral("F&ornecedor:"));
    const TFiltroBusca fornecedor = CriaFiltroFornecedor(gbFornecedor);
    ckFornecedor = fornecedor.Caixa;
    edFilFor = fornecedor.Filial;
    edCodFor = fornecedor.Codigo;
    DBNOMCLI = fornecedor.Nome;
    DBULTNOM = fornecedor.Fantasia;
    QPushButton* btFor = fornecedor.Busca;
    LigaCaixasFiltro(this, {{ckFornecedor, {edFilFor, edCodFor}}}, kInfoBk);
    LigaBusca(this, btFor, edFilFor, edCodFor, 6,
              [this](const std::string& f, const std::string& c) { EscolheFornecedor(f, c); });
    for (QWidget* w : {gbReferencias, gbPalavras, gbGrade, gbFornecedor})
        grade->addWidget(w);
    grade->addStretch();
}

// Creates the parts that the constructor places afterwards. The grid stays disabled and the stock
// panel hidden until there is something to show.
void TfrmAchaPro::CriaResultado() {
    Splitter = new TkvSplitter("Splitter", TAlinhamento::Esquerda, this);
    Splitter->setFixedWidth(8);
    btPesquisar = NovoBotao(this, "btPesquisar", QStringLiteral("&Pesquisar"),
                            QStringLiteral("Localiza produtos conforme os dados informados. Via teclado use F4."));
    btOK = NovoBotao(this, "btOK", QStringLiteral("   O&K"), QStringLiteral("Escolhe o produto. Via teclado use F12"));
    bt_MostraSaldo =
        NovoBotao(this, "bt_MostraSaldo", QStringLiteral("Saldo"), QStringLiteral("Mostra Saldo de Estoque."));
    bt_MostraSaldo->setCheckable(true);
    connect(btPesquisar, &QPushButton::clicked, this, [this] { btPesquisarClick(); });
    connect(btOK, &QPushButton::clicked, this, [this] { btOKClick(); });
    connect(bt_MostraSaldo, &QPushButton::clicked, this, [this] { bt_MostraSaldoClick(); });

    GridProdutos = new TDbGrid(this);
    GridProdutos->setObjectName("GridProdutos");
    GridProdutos->SetDataSet(&dm.qrDin_Produto);
    // The first three columns are the ones SetFixedCols(3) keeps in view, so their place in the
    // list matters. A layout loaded after a search may rearrange what is set up here.
    for (const char* c :
         {"FILMAT\t3\tFilial\tT", "CODMAT\t5\tCódigo\tT", "SIGNAT\t2\t \tT", "DESMAT\t30\tDescrição\tT",
          "MARCA\t30\tMarca\tT", "ESPMAT\t30\tEspecificação\tT", "NOMGRA\t20\tGrade\tT", "NOMCLI\t64\tProdutor\tT",
          "ULTNOM\t30\tNome Fantasia\tT", "CODEAN\t30\tReferência da venda\tT"})
        GridProdutos->Selected().Add(c);
    GridProdutos->SetReadOnly(true);
    GridProdutos->SetRowSelect(true);
    GridProdutos->SetEditing(false);
    GridProdutos->SetFixedCols(3);
    GridProdutos->setEnabled(false);
    // Both events run GridProdutosChanged, which keeps the key and the stock panel on the current
    // row.
    GridProdutos->OnRowChanged = [this](TDbGrid&) { GridProdutosChanged(); };
    GridProdutos->OnCellChanged = [this](TDbGrid&) { GridProdutosChanged(); };
    GridProdutos->OnDrawDataCell = [](TDbGrid&, TGridCanvas& c, TField& f, TGridDrawState) {
        DesenhaEstadoSignat(c, f);
    };

    pn_Saldo = new QWidget(this);
    pn_Saldo->setObjectName("pn_Saldo");
    auto* saldo = new QVBoxLayout(pn_Saldo);
    saldo->setContentsMargins(0, 0, 0, 0);
    gd_Saldo = new TDbGrid(pn_Saldo);
    gd_Saldo->setObjectName("gd_Saldo");
    gd_Saldo->SetDataSet(&dm.qr_SaldoEstoque);
    gd_Saldo->SetReadOnly(true);
    saldo->addWidget(gd_Saldo);
    pn_Saldo->setMinimumHeight(150);
    pn_Saldo->hide();
}

// Makes the box exclusive with pOutra. With "de Grade" ticked, ticking "de Venda" activates its
// edit and unticks the other box, whose own handler runs nested and takes the unticked branch.
// That branch changes no box, so the chain stops there. Both boxes may be off at once.
void TfrmAchaPro::LigaCaixaReferencia(QCheckBox* pCaixa, QLineEdit* pEdit, QCheckBox* pOutra, QLineEdit* pOutroEdit) {
    connect(pCaixa, &QCheckBox::toggled, this, [this, pEdit, pOutra, pOutroEdit](bool pMarcado) {
        if (pMarcado) {
            Colore(pEdit, true);
            pOutra->setChecked(false);
            Colore(pOutroEdit, false);
        } else {
            Colore(pEdit, false);
        }
        AtualizaGruposReferencia();
    });
}

// With a reference box ticked, the groups listed here disappear and only gbReferencias stays.
// Their contents are kept, so unticking the box brings the earlier criteria back. A new criteria
// group has to be added to this list to follow the same rule.
void TfrmAchaPro::AtualizaGruposReferencia() {
    const bool referencia = CheckBoxRef->isChecked() || ckREFEAN->isChecked();
    for (QWidget* g :
         {gbSituacao, gbMarca, gbEspecificacao, gbNome, gbREFBAS, gbOutros, gbFornecedor, gbGrade, gbPalavras})
        g->setVisible(!referencia);
}

// The leading :: selects the free function; without it the name would find this member, which
// hides the free one.
void TfrmAchaPro::EscolheProdutor(const std::string& pFilial, const std::string& pCodigo) {
    ::EscolheProdutor(dm.Marca, *edMarcaFil, *ComboDlgMarca, *DBNOMMAR, pFilial, pCodigo);
}

void TfrmAchaPro::EscolheFornecedor(const std::string& pFilial, const std::string& pCodigo) {
    // a supplier not chosen or not found leaves no code behind
    if (::EscolheFornecedor(dm.Fornecedor, {ckFornecedor, edFilFor, edCodFor, nullptr, DBNOMCLI, DBULTNOM}, pFilial,
                            pCodigo) != TEscolhaBusca::Encontrada)
        edCodFor->clear();
}

void TfrmAchaPro::EscolheClassificacao(const std::string& pFilial, const std::string& pSequencia) {
    ::EscolheClassificacao(dm.qrUsoGeral, *cb_filcla, *cb_seqcla, *ed_descla, pFilial, pSequencia);
}

// The two type flags are stored because the search button needs them later, while the modal dialog
// is running. LocalizaCodigo does not look at them. When the key exists the caller's strings stay
// as passed; after a cancel they are unchanged as well.
bool TfrmAchaPro::PesquisaProduto(std::string& FILMAT, std::string& CODMAT, bool excluiTipo1, bool somenteTipo1) {
    // 1.
    excluiTipo1_ = excluiTipo1;
    somenteTipo1_ = somenteTipo1;
    // 2.
    if (LocalizaCodigo(FILMAT, CODMAT))
        return true;
    // 3.
    if (!ExibePesquisa())
        return false;
    FILMAT = FILMAT_;
    CODMAT = CODMAT_;
    return true;
}

// Tells whether the key exists in KV_PRO. A blank part answers false without a query. The product
// configured in KV_CFG as FILMAT_AUX and CODMAT_AUX is treated as not found, with a null branch
// counting as '000', so passing that key opens the dialog.
bool TfrmAchaPro::LocalizaCodigo(const std::string& FILMAT, const std::string& CODMAT) {
    if (Trim(FILMAT).empty() || Trim(CODMAT).empty())
        return false;
    TDbDataSet& q = dm.qrDin_Produto;
    q.Close();
    q.SQL().SetText("SELECT FILMAT,CODMAT \nFROM KV_PRO \nWHERE FILMAT = :FILMAT AND CODMAT = :CODMAT\n"
                    "and (FILMAT, CODMAT) not in \n(select Coalesce(FILMAT_AUX, '000'), CODMAT_AUX from KV_CFG) ");
    q.ParamByName("FILMAT").SetAsString(FILMAT);
    q.ParamByName("CODMAT").SetAsString(CODMAT);
    q.Open();
    const bool achou = !q.IsEmpty();
    // The grid shows this same dataset, so it is closed before returning and the dialog does not
    // start with the two-column lookup as its result. The answer is taken beforehand because
    // closing loses it.
    q.Close();
    return achou;
}

// Closing and reopening makes the filters work on present data; FormClose closes the three
// datasets again. They have to be open before the dialog appears, because FormShow reads the class
// names from CFG.
bool TfrmAchaPro::ExibePesquisa() {
    try {
        for (TDbDataSet* q : {&dm.CFG, &dm.Marca, &dm.Fornecedor}) {
            q->Close();
            q->Open();
        }
    } catch (const Exception&) {
        ExibeMensagem("Não foi possível preparar os filtros.", "Aviso", TTipoMensagem::Aviso);
        // Replaces the original exception once the user has been told. PesquisaProduto does not
        // catch it, so its caller gets neither true nor false but the EAbort.
        throw EAbort("");
    }
    return ShowModalDialog(*this) == QDialog::Accepted;
}

void TfrmAchaPro::showEvent(QShowEvent* pEvento) {
    TDialogoPesquisa::showEvent(pEvento);
    FormShow();
}

void TfrmAchaPro::done(int pResultado) {
    // closing the result moves no chosen key away
    const std::string filMat = FILMAT_, codMat = CODMAT_;
    // FormClose closes the result, and a grid event raised by that would run GridProdutosChanged,
    // which finds no rows and empties the key. With product 001/00123 chosen, PesquisaProduto
    // would then return true with two empty strings, hence the copies before and the restoring
    // after.
    FormClose();
    FILMAT_ = filMat;
    CODMAT_ = codMat;
    TDialogoPesquisa::done(pResultado);
}

void TfrmAchaPro::FormShow() {
    // The name edit is hidden while a reference box is still ticked from the last use; the focus
    // is then left alone.
    if (edProdutoInicia->isVisible() && edProdutoInicia->isEnabled())
        edProdutoInicia->setFocus();
    TdmDominio& dominio = dmDominio();
    for (TMappedComboBox* c : {edMarcaFil, cb_filcla, edFilFor})
        dominio.CarregaComboPadrao(*c, 31);
    dominio.CarregaComboPadrao(*ComboDepto, 4);
    // The domain number equals the index here: ComboClasse1 loads domain 0 and ComboClasse4 loads
    // domain 3.
    TMappedComboBox* classes[] = {ComboClasse1, ComboClasse2, ComboClasse3, ComboClasse4};
    for (int i = 0; i < 4; ++i)
        dominio.CarregaComboPadrao(*classes[i], i);
    dominio.CarregaComboPadrao(*cb_lpc, 79);
    rbTodos->setChecked(true);
    GridProdutos->IniAttributes().Enabled = true;
    GridProdutos->IniAttributes().FileName = ObtemArquivoIni();
    GridProdutos->IniAttributes().SectionName =
        "_frmAchaProGridProdutos" + Servico<IServicosPesquisa>().ApelidoUsuario() + "False";
    // ExibePesquisa normally has CFG open already; this covers a dialog shown by another route.
    if (!dm.CFG.Active())
        dm.CFG.Open();
    QLabel* nomes[] = {DBTextClass1, DBTextClass2, DBTextClass3, DBTextClass4};
    for (int i = 0; i < 4; ++i)
        nomes[i]->setText(QString::fromStdString(NomeClasse(i)));
    TDbDataSet& q = dm.qrUsoGeral;
    q.Close();
    // The database turns the configured name into capitalised words, so "LINHA DE PRODUTO" becomes
    // "Linha De Produto". A blank name or a missing row leaves the caption of the box as it is.
    q.SQL().SetText("SELECT INITCAP(LOWER(NOME_CLASSIFICACAO)) AS NOME_CLASSIFICACAO\nFROM KV_CFG");
    q.Open();
    if (!q.IsEmpty() && !Trim(q.FieldByName("NOME_CLASSIFICACAO").AsString()).empty())
        ck_cla->setText(QString::fromStdString(q.FieldByName("NOME_CLASSIFICACAO").AsString()));
    q.Close();
    // There is no product to show stock for until a search finds rows.
    bt_MostraSaldo->setEnabled(false);
}

// Index 0 reads the field CLASS1 and index 3 reads CLASS4. The result is empty when CFG is closed
// or has no row, so callers need a fallback: VerificaCriterios then uses the number of the class.
std::string TfrmAchaPro::NomeClasse(int pIndice) const {
    TDataSet& cfg = dm.CFG;
    if (!cfg.Active() || cfg.IsEmpty())
        return {};
    return Trim(cfg.FieldByName("CLASS" + std::to_string(pIndice + 1)).AsString());
}

void TfrmAchaPro::FormClose() {
    // The layout is saved only while a result is open, and before the loop below closes it. The
    // section is the one set by the last search, which is also where that search loaded the layout
    // from.
    if (GridProdutos->IniAttributes().Enabled && !GridProdutos->IniAttributes().SectionName.empty() &&
        dm.qrDin_Produto.Active())
        GridProdutos->SaveToIniFile();
    // The casts bring the different dataset classes to one common type so that the list can be
    // built.
    for (TDataSet* q :
         {static_cast<TDataSet*>(&dm.CFG), static_cast<TDataSet*>(&dm.Marca), static_cast<TDataSet*>(&dm.Fornecedor),
          static_cast<TDataSet*>(&dm.qr_SaldoEstoque), static_cast<TDataSet*>(&dm.qrDin_Produto)})
        q->Close();
    GridProdutos->setEnabled(false);
    pn_Saldo->hide();
    bt_MostraSaldo->setChecked(false);
}

// Checks in order and stops at the first problem, showing the message, the page and the field. A
// search by reference needs only the reference text: it skips the checks on the first two pages,
// the supplier, the minimum of one criterion and the slow-search question.
bool TfrmAchaPro::VerificaCriterios(bool pReferencia) {
    // Returns false in every case, so a check can report and leave in one statement. The page is
    // brought to the front first, otherwise the focus would go to a field the user cannot see.
    auto aviso = [this](const std::string& pMensagem, QWidget* pPagina, QWidget* pFoco) {
        ExibeMensagem(pMensagem, "Aviso", TTipoMensagem::Aviso);
        Fichario->setCurrentWidget(pPagina);
        if (pFoco->isEnabled())
            pFoco->setFocus();
        return false;
    };
    // 2.
    if (!pReferencia) {
        if (ckREFBAS->isChecked() && TrimmedTextOf(edREFBAS).empty())
            return aviso("Entre com o código da referência básica do Produto.", pgGeral, edREFBAS);
        // A ticked producer needs both parts, and the focus goes to the first one missing: with
        // the branch chosen and the code blank it lands on ComboDlgMarca. The cast gives both arms
        // of the conditional a common pointer type. The classification below works the same way.
        if (CheckBoxMarca->isChecked() && (edMarcaFil->Value().empty() || TrimmedTextOf(ComboDlgMarca).empty()))
            return aviso("Entre com o produtor.", pgOutros,
                         edMarcaFil->Value().empty() ? static_cast<QWidget*>(edMarcaFil) : ComboDlgMarca);
        if (ck_cla->isChecked() && (cb_filcla->Value().empty() || TrimmedTextOf(cb_seqcla).empty()))
            return aviso("Entre com a classe.", pgOutros,
                         cb_filcla->Value().empty() ? static_cast<QWidget*>(cb_filcla) : cb_seqcla);
        if (ck_lpc->isChecked() && cb_lpc->Value().empty())
            return aviso("Entre com o produto controlado.", pgOutros, cb_lpc);
        if (CheckBoxDepto->isChecked() && ComboDepto->Value().empty())
            return aviso("Entre com o departamento.", pgOutros, ComboDepto);
        QCheckBox* caixas[] = {CheckBoxClasse1, CheckBoxClasse2, CheckBoxClasse3, CheckBoxClasse4};
        TMappedComboBox* listas[] = {ComboClasse1, ComboClasse2, ComboClasse3, ComboClasse4};
        for (int i = 0; i < 4; ++i)
            if (caixas[i]->isChecked() && listas[i]->Value().empty()) {
                // Names the class as the user knows it from the label; without a configured name,
                // i = 1 gives "Entre com a classe 2."
                const std::string nome = NomeClasse(i);
                return aviso("Entre com a classe " + (nome.empty() ? std::to_string(i + 1) : nome) + ".", pgOutros,
                             listas[i]);
            }
    }
    // 3.
    if (CheckBoxRef->isChecked() && TrimmedTextOf(edReferencia).empty())
        return aviso("Entre com a referência de grade.", pgGrade, edReferencia);
    if (ckREFEAN->isChecked() && TrimmedTextOf(edREFEAN).empty())
        return aviso("Entre com a referência de venda.", pgGrade, edREFEAN);
    if (pReferencia)
        return true;
    // 4.
    if (ckFornecedor->isChecked() && (edFilFor->Value().empty() || TrimmedTextOf(edCodFor).empty()))
        return aviso("Entre com o fornecedor.", pgGrade, edFilFor);
    // 5.
    if (!ckREFBAS->isChecked()) {
        // Reached only when the basic reference is unticked, as that one is enough by itself and
        // its text was checked above. One ticked box or one filled text will do. The status and
        // Ck_estPos are left out of the list, so a search for positive stock alone is stopped
        // here.
        bool algum = CheckBoxMarca->isChecked() || ck_cla->isChecked() || ck_lpc->isChecked() ||
                     CheckBoxDepto->isChecked() || CheckBoxClasse1->isChecked() || CheckBoxClasse2->isChecked() ||
                     CheckBoxClasse3->isChecked() || CheckBoxClasse4->isChecked() || CheckBoxRef->isChecked() ||
                     ckREFEAN->isChecked() || ckFornecedor->isChecked();
        for (QLineEdit* e : {edProdutoInicia, edProdutoCom, ed_EspIni, ed_EspCon, edMarIni, edMarCon, edFonetica,
                             edDivisao, edSubdivisao})
            algum = algum || !TrimmedTextOf(e).empty();
        if (!algum) {
            ExibeMensagem("Preencha pelo menos uma das condições ao lado antes de iniciar a pesquisa.", "Aviso",
                          TTipoMensagem::Aviso);
            return false;
        }
    }
    // 6.
    const bool semContem =
        TrimmedTextOf(edProdutoCom).empty() && TrimmedTextOf(ed_EspCon).empty() && TrimmedTextOf(edMarCon).empty();
    // All three start texts must have at least three characters. "CAB" in the product name with a
    // blank specification and brand gives false, and the question below is asked.
    const bool iniciosLongos = Length(TrimmedTextOf(edProdutoInicia)) >= 3 && Length(TrimmedTextOf(ed_EspIni)) >= 3 &&
                               Length(TrimmedTextOf(edMarIni)) >= 3;
    // The question is skipped only when there is no "Contém" text, the start texts are long enough
    // and no associated words are given. It stands last so that the user is not asked about a
    // search that another check would stop.
    if (!(semContem && iniciosLongos && TrimmedTextOf(edFonetica).empty()) &&
        ExibeMensagem("Esta pesquisa fará uma busca demorada. Confirma mesmo assim?", "Pesquisa de produto",
                      TTipoMensagem::SimNao) != mrYes)
        return false;
    return true;
}

// Copies the controls into plain values for the query builder. r is true for a search by
// reference. The flags repeat the conditions of VerificaCriterios, so a half-filled pair is passed
// on as not set even if that check has not run.
TCriteriosProduto TfrmAchaPro::LeCriterios(bool r) const {
    TCriteriosProduto c;
    c.ReferenciaGrade = CheckBoxRef->isChecked() && !TrimmedTextOf(edReferencia).empty();
    c.Referencia = TrimmedTextOf(edReferencia);
    c.ReferenciaVenda = ckREFEAN->isChecked() && !TrimmedTextOf(edREFEAN).empty();
    c.RefEan = TrimmedTextOf(edREFEAN);
    // 0 stands for all, 1 for active and 2 for deactivated products.
    c.Situacao = rbAtivos->isChecked() ? 1 : rbDesativados->isChecked() ? 2 : 0;
    c.EstoquePositivo = Ck_estPos->isChecked();
    // What is above applies to both kinds of search. The criteria below keep their initial values
    // in a search by reference, although the hidden controls may still hold text.
    if (r)
        return c;
    c.ReferenciaBasica = ckREFBAS->isChecked();
    c.RefBas = TrimmedTextOf(edREFBAS);
    c.NomeInicia = TrimmedTextOf(edProdutoInicia);
    c.NomeContem = TrimmedTextOf(edProdutoCom);
    c.EspInicia = TrimmedTextOf(ed_EspIni);
    c.EspContem = TrimmedTextOf(ed_EspCon);
    c.MarcaInicia = TrimmedTextOf(edMarIni);
    c.MarcaContem = TrimmedTextOf(edMarCon);
    // The branch and code that follow are copied whether or not this flag is set, so the flag
    // decides if they count. The same holds for the classification, the controlled product and the
    // supplier.
    c.Produtor = CheckBoxMarca->isChecked() && !edMarcaFil->Value().empty() && !TrimmedTextOf(ComboDlgMarca).empty();
    c.FilMar = edMarcaFil->Value();
    c.CodMar = TextOf(ComboDlgMarca);
    c.Classificacao = ck_cla->isChecked() && !cb_filcla->Value().empty() && !TrimmedTextOf(cb_seqcla).empty();
    c.FilCla = cb_filcla->Value();
    c.SeqCla = TextOf(cb_seqcla);
    // Unlike the pairs, the department and the classes have no flag: an unticked box simply leaves
    // the value untouched.
    if (CheckBoxDepto->isChecked())
        c.Depart = ComboDepto->Value();
    const QCheckBox* caixas[] = {CheckBoxClasse1, CheckBoxClasse2, CheckBoxClasse3, CheckBoxClasse4};
    const TMappedComboBox* listas[] = {ComboClasse1, ComboClasse2, ComboClasse3, ComboClasse4};
    for (int i = 0; i < 4; ++i)
        if (caixas[i]->isChecked())
            c.Classes[i] = listas[i]->Value();
    c.Controlado = ck_lpc->isChecked() && !cb_lpc->Value().empty();
    c.CodLpc = cb_lpc->Value();
    c.Palavras = TrimmedTextOf(edFonetica);
    c.IgnoraGrafia = ckGrafia->isChecked();
    c.Divisao = TrimmedTextOf(edDivisao);
    c.Subdivisao = TrimmedTextOf(edSubdivisao);
    c.Fornecedor = ckFornecedor->isChecked() && !edFilFor->Value().empty() && !TrimmedTextOf(edCodFor).empty();
    c.FilFor = edFilFor->Value();
    c.CodFor = TextOf(edCodFor);
    return c;
}

void TfrmAchaPro::btPesquisarClick() {
    // 1.
    if (QWidget* f = focusWidget())
        f->clearFocus();
    // Read after the focus has been cleared, so that a pending edit is finished. The same value
    // goes to the checks and to LeCriterios, which keeps the two in agreement on the kind of
    // search.
    const bool referencia = CheckBoxRef->isChecked() || ckREFEAN->isChecked();
    // 2. to 6.
    if (!VerificaCriterios(referencia))
        return;
    // 7. and 8.
    TContextoProduto x;
    // Carries what does not come from the controls: the caller's type restrictions, the branch of
    // the session and whether the database is Oracle.
    x.ExcluiTipo1 = excluiTipo1_;
    x.SomenteTipo1 = somenteTipo1_;
    x.FilialLogin = Sessao().FilialAtual;
    x.Oracle = vendalo::GetTipoBancoSQL() == vendalo::tbOracle;
    TDbDataSet& q = dm.qrDin_Produto;
    q.Close();
    MontaPesquisaProduto(q, LeCriterios(referencia), x);
    GridProdutos->setEnabled(false);
    q.Open();
    // Clears whatever key the opening may have set through grid events, so that an empty result
    // leaves nothing for OK to accept.
    FILMAT_.clear();
    CODMAT_.clear();
    // Needs the open dataset, because the field belongs to the result, and comes before
    // ApplySelected, so that the columns are built with VIRTUAL already hidden. The query must
    // therefore return a field of that name.
    q.FieldByName("VIRTUAL").SetVisible(false);
    GridProdutos->SetReadOnly(true);
    GridProdutos->ApplySelected();
    // 9.
    if (q.IsEmpty()) {
        // The grid stays disabled from above, and the closed dataset also turns F12 off through
        // CanConfirm.
        q.Close();
        ExibeMensagem("Nenhum produto satisfaz a condição.", "Aviso", TTipoMensagem::Aviso);
        return;
    }
    GridProdutos->setEnabled(true);
    // The section name contains the user, so layouts are kept apart per user. Loading comes after
    // ApplySelected, since a stored layout is meant to override the standard columns.
    GridProdutos->IniAttributes().Enabled = true;
    GridProdutos->IniAttributes().FileName = ObtemArquivoIni();
    GridProdutos->IniAttributes().SectionName = "_frmAchaProGridProdutos" + ObtemUsuarioLayout(dm.qrUsoGeral) + "False";
    GridProdutos->LoadFromIniFile();
    GridProdutos->View()->setFocus();
    bt_MostraSaldo->setEnabled(true);
    // Takes the key of the first row at once, so that OK works without moving in the grid.
    GridProdutosChanged();
}

// Reads the key by field name, so the order of the columns does not matter. A closed or empty
// result empties the key. The stock follows afterwards because AtualizaSaldo queries with these
// two values.
void TfrmAchaPro::GridProdutosChanged() {
    TDataSet& q = dm.qrDin_Produto;
    const bool linhas = q.Active() && !q.IsEmpty();
    FILMAT_ = linhas ? q.FieldByName("FILMAT").AsString() : std::string();
    CODMAT_ = linhas ? q.FieldByName("CODMAT").AsString() : std::string();
    AtualizaSaldo();
}

// Does nothing while Saldo is not pressed, which spares a query on each row movement. The stock is
// loaded by reference and not by product: of the product's rows in KV_GRA the first by CODCOR and
// CODTAM supplies REFPRO, so with the pairs (1,2) and (1,1) it comes from (1,1). Without a row an
// empty reference is passed on.
void TfrmAchaPro::AtualizaSaldo() {
    if (!bt_MostraSaldo->isChecked())
        return;
    gd_Saldo->setEnabled(true);
    TDbDataSet& q = dm.qrUsoGeral;
    q.Close();
    q.SQL().SetText("SELECT REFPRO FROM KV_GRA WHERE FILMAT = :FILMAT AND CODMAT = :CODMAT ORDER BY CODCOR, CODTAM");
    q.ParamByName("FILMAT").SetAsString(FILMAT_);
    q.ParamByName("CODMAT").SetAsString(CODMAT_);
    q.Open();
    const std::string referencia = q.IsEmpty() ? std::string() : q.FieldByName("REFPRO").AsString();
    // qrUsoGeral is shared by several methods with different statements, so its value is copied
    // out and it is closed straight after use.
    q.Close();
    CarregaSaldoSubestoques(dmGeral().Db, dm.qr_SaldoEstoque, *gd_Saldo, referencia);
}

void TfrmAchaPro::bt_MostraSaldoClick() {
    // isVisibleTo(this) tells whether the panel would be seen with the form shown, so the switch
    // also works while the form itself is hidden.
    const bool mostra = !pn_Saldo->isVisibleTo(this);
    pn_Saldo->setVisible(mostra);
    // Qt has already flipped the checkable button when clicked arrives; this ties it to the
    // panel's actual state. It must come before AtualizaSaldo, which returns at once when the
    // button is not checked.
    bt_MostraSaldo->setChecked(mostra);
    if (mostra)
        AtualizaSaldo();
}

// Accepts when branch and code joined are not blank. done() closes the result, but it keeps the
// key that PesquisaProduto copies out afterwards. Without a key the dialog stays open.
void TfrmAchaPro::btOKClick() {
    if (QWidget* f = focusWidget())
        f->clearFocus();
    if (!Trim(FILMAT_ + CODMAT_).empty())
        done(QDialog::Accepted);
    else
        ExibeMensagem("Nenhum produto foi selecionado.", "Aviso", TTipoMensagem::Aviso);
}

// The data module is registered before the window, because the form's constructor asks for it
// through dmAchaPro().
void RegistraJanelaAchaPro() {
    RegistraModuloAchaPro();
    GaranteJanela<TfrmAchaPro>("TfrmAchaPro");
}

// The name must match the one used in RegistraJanelaAchaPro.
TfrmAchaPro& frmAchaPro() {
    return JanelaPesquisa<TfrmAchaPro>("TfrmAchaPro");
}

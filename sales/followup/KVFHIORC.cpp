/*
 * Searches DAVs by combined filters and shows, for the current one, its items, linked invoices,
 * delivery lists and separations, from which it can be printed. Prepara fills the lists when the
 * screen is shown; Pesquisa turns the controls into a TFiltrosMovimentacao, has it validated, and
 * lets dm_ build and open the main query. Modo then swaps the screen between editing filters and
 * browsing results, and Cancela swaps it back. Moving through the main grid calls AoRolar, which
 * loads and formats the details. The shared flag rolagem_ mutes that handler while the code itself
 * moves the cursor.
 */
#include "sales/followup/KVFHIORC.h"

#include "platform/data/TField.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/Paths.h"
#include "platform/rtl/StrUtils.h"
#include "platform/ui/Controls.h"
#include "platform/ui/EventGuard.h"
#include "platform/ui/ModalDialog.h"
#include "platform/ui/OptionalDateEdit.h"
#include "platform/ui/QtText.h"
#include "platform/ui/TDbGrid.h"
#include "platform/ui/TMappedComboBox.h"
#include "platform/ui/WaitCursor.h"
#include "sales/followup/KVDLCORD.h"
#include "sales/followup/KVFLCORD.h"
#include "sales/followup/KVRHIORC.h"
#include "sales/foundation/FuncoesGerais.h"
#include "sales/foundation/KVDDB.h"
#include "sales/foundation/KVDDOMIN.h"
#include "sales/foundation/KVUCodigosPermissao.h"
#include "sales/foundation/KVUDadosServidor.h"
#include "sales/foundation/KVUMensagem.h"
#include "sales/foundation/KVUTipoMensagem.h"
#include "sales/foundation/ValoresAtuais.h"
#include "sales/products/KVFLCPAR.h"
#include "sales/shell/KVFRELAT.h"
#include "sales/shell/RBPOPMEN.h"
#include "sales/shell/RegistroFormularios.h"
#include "sales/shell/Sessao.h"
#include "sales/ui/FuncoesTela.h"
#include "shared/base/KVUFuncoes.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QSplitter>
#include <QTabWidget>
#include <QTableView>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>

#include <utility>

namespace {

// An entry holds field name, width and title, split by tabs. Colunas appends a fourth part, so
// CODFIL, 3, Filial reaches the grid as CODFIL, 3, Filial, T; entries written here must stop at
// the title.
constexpr const char* kColunasOrcamento[] = {
    "CODFIL\t3\tFilial",
    "LPNPED\t10\tDAV",
    "SITUAC\t10\tSituação",
    "DESPGT\t15\tPlano de Pagamento",
    "APEVEN\t10\tVendedor",
    "PED_EM\t16\tData",
    "QTDPAR\t6\tQuantidade ~de Parcelas",
    "VLRPAR\t10\tValor~Parcelado",
    "VLRTOT\t12\tValor~Total",
    "VLRDES\t10\tValor do~Desconto",
    "DATENT\t16\tData de~Entrega",
    "APEAPR\t10\tAutorização",
    "PESBRU\t10\tPeso",
    "VOLUME\t10\tm³",
    "DESREG\t12\tRegião",
    "NOMCLI\t20\tCliente",
    "TITULO\t12\tTítulo",
    "ADIANTAMENTOCC\t10\tAdiantamento~C/C",
    "VLRADI\t10\tAdiantamento~Valor",
};

// Prepara removes the REPLICAR entry by its name and the tab after it. Renaming that field here
// without changing Prepara would bring the mark column onto the screen.
constexpr const char* kColunasItens[] = {
    "REPLICAR\t3\tImp.",
    "ORDITE\t4\tItem",
    "SITUAC\t10\tSituação",
    "REFPRO\t10\tCódigo",
    "DESMAT\t20\tDescrição",
    "ESPMAT\t15\tEspecificação",
    "QTDITE\t6\tQtd.",
    "VLRENT\t10\tValor Unitário~Sem Desc./Acrésc.",
    "VLRITE\t10\tValor Unitário~Com Desc./Acrésc.",
    "VLRDES\t10\tValor~Desc./Acrésc.",
    "TAXDES\t8\tDesc./Acrésc.(%)",
    "TOTDES\t10\tValor Total~Desc./Acrésc.",
    "VLRPGT\t10\tValor Total~Sem Desc./Acrésc.",
    "VLRCUS\t10\tValor Total~Com Desc./Acrésc.",
    "CODEQP\t10\tCódigo do~Equipamento",
    "DESEQP\t15\tDescrição do~Equipamento",
    "FILVEN\t4\tFilial da Venda",
    "NUMECF\t4\tECF da Venda",
    "CODSER\t4\tSérie da Venda",
    "ENTREG\t12\tPrevisão de Entrega",
    "PERENT\t8\tPeríodo de Entrega",
    "NUMNOT\t8\tDocumento da Venda",
    "NUMFOR\t8\tNum.~Externo",
    "ITEDIV\t8\tDivisão",
    "ITESUB\t8\tSubdivisão",
    "DESMAR\t10\tMarca",
};

constexpr const char* kColunasNotas[] = {
    "CODFIL\t3\tFilial",    "FLGEST\t8\tSituação",       "CODSER\t3\tSérie",          "NUMNOT\t8\tNúmero da Nota",
    "DATHOR\t16\tData",     "VLRLIQ\t10\tValor Líquido", "VLRNOT\t10\tValor da Nota", "DESCON\t10\tDesconto",
    "NATURE\t20\tNatureza", "APEUSU\t10\tUsuário",       "APEVDD\t10\tVendedor",
};

constexpr const char* kColunasRomaneios[] = {
    "CODFIL\t3\tFilial",
    "SEQUEN\t10\tCódigo",
    "DATOPE\t16\tData",
    "VLRFRE\t10\tValor do Frete",
    "PLACAS\t8\tPlaca",
    "OBSERV\t20\tObservação",
    "FLGEST\t8\tSituação",
    "APEUSU\t10\tUsuário",
    "NOMTRA\t15\tTransportadora~Razão Social",
    "ULTTRA\t10\tTransportadora~Fantasia",
    "NOMMOT\t10\tMotorista~Nome",
    "ULTMOT\t10\tMotorista~Sobrenome",
};

constexpr const char* kColunasItemRomaneio[] = {
    "REFPRO\t10\tReferência", "NOMPRO\t20\tProduto", "ITEDIV\t8\tDivisão",      "ITESUB\t8\tSubdivisão",
    "QTDITE\t8\tQuantidade",  "ENTREG\t8\tEntrega",  "SITUACAO\t10\tSeparação",
};

constexpr const char* kColunasIvo[] = {
    "FLGEST\t10\tSituação",
    "CARGAS\t15\tCarga",
    "DOCUME\t20\tOrçamento/NF",
    "DOCITE\t4\tItem",
    "REFPRO\t10\tRef.",
    "DESMAT\t20\tDescrição",
    "UNIMED\t4\tUn.",
    "CONTEM\t8\tQuantidade~Separado",
    "QTDFAL\t8\tQuantidade~Em Falta",
    "QTDEST\t8\tQuantidade~Estoque",
    "RESERV\t8\tQuantidade~Reservado",
    "PESBRU\t8\tPeso",
    "VOLUME\t8\tVolume (m³)",
    "DATSEP\t16\tData da~Separação",
};

// The array size is deduced, so a column list can grow without a count to maintain. Clearing first
// makes a repeated call replace the columns instead of doubling them.
template <size_t N> void Colunas(TDbGrid* pGrade, const char* const (&pColunas)[N]) {
    pGrade->Selected().Clear();
    for (const char* c : pColunas)
        pGrade->Selected().Add(std::string(c) + "\tT");
    pGrade->ApplySelected();
}

TDbGrid* Grade(QWidget* pPai, const char* pNome, TDataSet* pDados) {
    auto* g = new TDbGrid(pPai);
    g->setObjectName(pNome);
    g->SetDataSet(pDados);
    g->SetReadOnly(true);
    g->SetEditing(false);
    return g;
}

TStringList Lista(std::initializer_list<const char*> pItens) {
    TStringList l;
    for (const char* i : pItens)
        l.Add(i);
    return l;
}

// Returns the pointer with its own type, so a control can be created, named and assigned in one
// expression. The names matter at run time: FocaControle looks controls up by them.
template <class W> W* Nomeado(W* pControle, const char* pNome) {
    pControle->setObjectName(pNome);
    return pControle;
}

} // namespace

TfrmHistoricoOrcamento::TfrmHistoricoOrcamento(QWidget* pParent) : QWidget(pParent) {
    setObjectName("frmhistoricoorcamento");
    setWindowTitle(QString::fromUtf8("Movimentação de DAV - PAF/ECF Requisito XXVI"));
    // Only configured here: Prepara hands this query to the print menu as its DataSet, and the
    // destructor detaches it again.
    qr_CFG.SetConnection(&dmGeral().Db);
    qr_CFG.Name = "qr_CFG";
    qr_CFG.SQL().SetText("SELECT RBPATH FROM KV_CFG");
    auto* raiz = new QVBoxLayout(this);

    auto* botoes = new QHBoxLayout;
    btPesquisar = Nomeado(new QPushButton(QStringLiteral("&Pesquisar"), this), "btPesquisar");
    btCancelar = Nomeado(new QPushButton(QStringLiteral("&Cancelar"), this), "btCancelar");
    btImprime = Nomeado(new QPushButton(QStringLiteral("&Imprimir"), this), "btImprime");
    PopupImprime = new TRBPopupMenu(this);
    PopupImprime->setObjectName("PopupImprime");
    btImprime->setMenu(PopupImprime);
    pnlImprime = Nomeado(new QWidget(this), "pnlImprime");
    auto* li = new QHBoxLayout(pnlImprime);
    li->setContentsMargins(0, 0, 0, 0);
    li->addWidget(btImprime);
    for (QPushButton* b : {btPesquisar, btCancelar}) {
        b->setAutoDefault(false);
        botoes->addWidget(b);
    }
    botoes->addWidget(pnlImprime);
    ToolBar2 = Nomeado(new QToolBar(this), "ToolBar2");
    ToolBar2->addAction(QString::fromUtf8("Marca Todos"), this, [this] { MarcaItens('T'); });
    ToolBar2->addAction(QString::fromUtf8("Desmarca Todos"), this, [this] { MarcaItens('F'); });
    ToolBar2->addAction(QString::fromUtf8("Inverte a seleção"), this, [this] { MarcaItens('I'); });
    botoes->addWidget(ToolBar2);
    ToolBar3 = Nomeado(new QToolBar(this), "ToolBar3");
    btConsultaNota = Nomeado(new QPushButton(QStringLiteral("Consulta Nota"), ToolBar3), "btConsultaNota");
    ToolBar3->addWidget(btConsultaNota);
    botoes->addWidget(ToolBar3);
    botoes->addStretch();
    raiz->addLayout(botoes);
    connect(btPesquisar, &QPushButton::clicked, this, [this] { Pesquisa(); });
    connect(btCancelar, &QPushButton::clicked, this, [this] { Cancela(); });
    connect(btConsultaNota, &QPushButton::clicked, this, [this] { ConsultaNota(); });
    // The fixed entry names no template, which leaves ImprimeDav to look one up. The template
    // entries below pass the path chosen in the menu.
    PopupImprime->Items().Add("Padrao", "Padrão").OnClick = [this](TRBMenuItem&) {
        RunGuarded([this] { ImprimeDav(); });
    };
    PopupImprime->OnRBEventItem = [this](TRBMenuItem&) {
        RunGuarded([this] { ImprimeDav(PopupImprime->CaminhoEscolhido()); });
    };

    pnFiltros = Nomeado(new QWidget(this), "pnFiltros");
    auto* grade = new QGridLayout(pnFiltros);
    grade->setContentsMargins(0, 0, 0, 0);
    // Builds one filter box, a tick box beside its list, at the given grid cell. The two pointer
    // parameters are references, so the call also sets the class members that the rest of the
    // screen uses.
    auto caixaCombo = [&](const char* pTitulo, const char* pCaixa, const char* pCombo, QCheckBox*& pC,
                          TMappedComboBox*& pL, int pLinha, int pColuna) {
        auto* g = new QGroupBox(pnFiltros);
        auto* l = new QHBoxLayout(g);
        pC = Nomeado(new QCheckBox(QString::fromUtf8(pTitulo), g), pCaixa);
        pL = Nomeado(new TMappedComboBox(g), pCombo);
        l->addWidget(pC);
        l->addWidget(pL, 1);
        grade->addWidget(g, pLinha, pColuna);
    };
    caixaCombo("DAV", "ckSituacaoOrc", "cbSituacaoOrc", ckSituacaoOrc, cbSituacaoOrc, 0, 0);
    caixaCombo("Romaneio", "ckSituacaoRom", "cbSituacaoRom", ckSituacaoRom, cbSituacaoRom, 0, 1);
    caixaCombo("Separação", "ckSituacaoSep", "cbSituacaoSep", ckSituacaoSep, cbSituacaoSep, 0, 2);
    caixaCombo("Vendedor", "ckVendedor", "cbvendedor", ckVendedor, cbvendedor, 1, 0);
    caixaCombo("Região", "ckRegiao", "cbregiao", ckRegiao, cbregiao, 1, 1);
    caixaCombo("Título", "ckTitulo", "cbTitulo", ckTitulo, cbTitulo, 1, 2);
    // Text and code are split by a tab. Filtros hands on the code, and Prepara selects a title by
    // its one-letter code, so changing a letter here changes what is searched for, not just what
    // is displayed.
    cbSituacaoOrc->SetItems(Lista({"Aberto\tA", "Cancelado\tC", "Vendido\tE"}));
    cbSituacaoRom->SetItems(Lista({"Aberto\tA", "Entregue\tE", "Fechado\tF"}));
    cbSituacaoSep->SetItems(Lista({"Aberto\tA", "Cancelado\tC", "Devolver\tD", "Entregue\tE", "Em Falta\tF",
                                   "Não Separar\tN", "Encomendado\tO", "Separado\tP"}));
    cbTitulo->SetItems(Lista({"Orçamento\tO", "Ordem de Serviço\tS"}));

    auto* gPeriodo = new QGroupBox(pnFiltros);
    auto* lp = new QHBoxLayout(gPeriodo);
    ckPeriodo = Nomeado(new QCheckBox(QStringLiteral("DAV:"), gPeriodo), "ckPeriodo");
    dtde = Nomeado(new TOptionalDateEdit(gPeriodo), "dtde");
    dtate = Nomeado(new TOptionalDateEdit(gPeriodo), "dtate");
    lp->addWidget(ckPeriodo);
    lp->addWidget(dtde);
    lp->addWidget(new QLabel(QString::fromUtf8("até"), gPeriodo));
    lp->addWidget(dtate);
    grade->addWidget(gPeriodo, 2, 0);

    auto* gOrc = new QGroupBox(pnFiltros);
    auto* lo = new QHBoxLayout(gOrc);
    ckOrcamento = Nomeado(new QCheckBox(QStringLiteral("DAV"), gOrc), "ckOrcamento");
    cbFILORC = Nomeado(new TMappedComboBox(gOrc), "cbFILORC");
    cbNUMPED = Nomeado(new QLineEdit(gOrc), "cbNUMPED");
    cbNUMPED->setMaxLength(10);
    cbNUMPED->setMinimumWidth(90);
    btNUMPED = Nomeado(new QPushButton(QStringLiteral("..."), gOrc), "btNUMPED");
    btNUMPED->setAutoDefault(false);
    lo->addWidget(ckOrcamento);
    lo->addWidget(cbFILORC, 1);
    lo->addWidget(cbNUMPED, 1);
    lo->addWidget(btNUMPED);
    grade->addWidget(gOrc, 2, 1);
    connect(cbNUMPED, &QLineEdit::editingFinished, this, [this] { cbNUMPEDExit(); });
    connect(btNUMPED, &QPushButton::clicked, this, [this] { BuscaDav(); });

    auto* gCli = new QGroupBox(QStringLiteral("Cliente"), pnFiltros);
    auto* lc = new QHBoxLayout(gCli);
    cbfilcli = Nomeado(new TMappedComboBox(gCli), "cbfilcli");
    cdcliente = Nomeado(new QLineEdit(gCli), "cdcliente");
    // Six is also the width to which cdclienteExit pads the code; the two must change together.
    cdcliente->setMaxLength(6);
    cdcliente->setMinimumWidth(60);
    btCliente = Nomeado(new QPushButton(QStringLiteral("..."), gCli), "btCliente");
    btCliente->setAutoDefault(false);
    ednome = Nomeado(new QLineEdit(gCli), "ednome");
    edsobrenome = Nomeado(new QLineEdit(gCli), "edsobrenome");
    for (QLineEdit* e : {ednome, edsobrenome}) {
        e->setReadOnly(true);
        SetControlColor(e, clBtnFace);
    }
    lc->addWidget(cbfilcli, 1);
    lc->addWidget(cdcliente);
    lc->addWidget(btCliente);
    lc->addWidget(ednome, 2);
    lc->addWidget(edsobrenome, 2);
    grade->addWidget(gCli, 2, 2);
    connect(cdcliente, &QLineEdit::editingFinished, this, [this] { cdclienteExit(); });
    connect(btCliente, &QPushButton::clicked, this, [this] { BuscaCliente(); });
    raiz->addWidget(pnFiltros);

    auto* divisor = new QSplitter(Qt::Vertical, this);
    gridOrcamento = Grade(divisor, "gridOrcamento", &dm_.qrOrcamento);
    gridOrcamento->SetRowSelect(true);
    gridOrcamento->SetShowFooter(true);
    // The dataset reports moves made by code as well as by the user, which is why AoRolar looks at
    // rolagem_ before loading anything.
    dm_.qrOrcamento.AfterScroll = [this](TDataSet&) { AoRolar(); };
    divisor->addWidget(gridOrcamento);
    PageControl1 = Nomeado(new QTabWidget(divisor), "PageControl1");
    gridItensOrcamento = Grade(PageControl1, "gridItensOrcamento", &dm_.qrItensOrcamento);
    PageControl1->addTab(gridItensOrcamento, QStringLiteral("Itens"));
    gridNotas = Grade(PageControl1, "gridNotas", &dm_.qrNotas);
    PageControl1->addTab(gridNotas, QStringLiteral("Notas Vinculadas"));
    auto* romaneios = new QSplitter(Qt::Vertical, PageControl1);
    gridRomaneios = Grade(romaneios, "gridRomaneios", &dm_.qrRomaneios);
    // The item list is not queried again when the current delivery list changes; its filter is
    // simply evaluated anew against the new row.
    dm_.qrRomaneios.AfterScroll = [this](TDataSet&) { FiltraItensRomaneio(); };
    gdItemRomaneio = Grade(romaneios, "gdItemRomaneio", &dm_.qrItemRomaneio);
    romaneios->addWidget(gridRomaneios);
    romaneios->addWidget(gdItemRomaneio);
    PageControl1->addTab(romaneios, QStringLiteral("Romaneios"));
    auto* separacoes = new QWidget(PageControl1);
    auto* ls = new QVBoxLayout(separacoes);
    gd_Ivo = Grade(separacoes, "gd_Ivo", &dm_.qr_Ivo);
    // Never shown on its own: it serves the FLGEST column of the separation grid, and Prepara
    // loads its entries.
    cb_IvoFlgest = Nomeado(new TMappedComboBox(separacoes), "cb_IvoFlgest");
    cb_IvoFlgest->hide();
    gd_Ivo->AttachCellControl("FLGEST", cb_IvoFlgest);
    ls->addWidget(gd_Ivo);
    PageControl1->addTab(separacoes, QString::fromUtf8("Separações"));
    divisor->addWidget(PageControl1);
    raiz->addWidget(divisor, 1);

    // the item list of the delivery lists follows the current list
    dm_.qrItemRomaneio.OnFilterRecord = [this](TDataSet& d) {
        // Returning false hides the row, so without a current delivery list the item grid stays
        // empty instead of mixing the items of several lists.
        if (!dm_.qrRomaneios.Active() || dm_.qrRomaneios.IsEmpty())
            return false;
        return d.FieldByName("CODFIL").AsString() == dm_.qrRomaneios.FieldByName("CODFIL").AsString() &&
               d.FieldByName("SEQUEN").AsString() == dm_.qrRomaneios.FieldByName("SEQUEN").AsString();
    };

    // toggled is raised only by a change, so the initial unticked state has to be applied by hand;
    // otherwise the fields of an unticked filter would start out enabled.
    for (QCheckBox* c :
         {ckSituacaoOrc, ckSituacaoRom, ckSituacaoSep, ckVendedor, ckPeriodo, ckOrcamento, ckRegiao, ckTitulo}) {
        connect(c, &QCheckBox::toggled, this, [this, c] { Habilita(c); });
        Habilita(c);
    }
    Colunas();
    Modo(false);
    resize(1100, 700);
}

TfrmHistoricoOrcamento::~TfrmHistoricoOrcamento() {
    // the menu outlives the configuration query among the members
    PopupImprime->DataSet = nullptr;
    dm_.FechaTudo();
}

// The member hides the free template of the same name, hence the leading :: in the calls. The
// grids must already exist, which is why the constructor calls this near its end.
void TfrmHistoricoOrcamento::Colunas() {
    ::Colunas(gridOrcamento, kColunasOrcamento);
    ::Colunas(gridItensOrcamento, kColunasItens);
    ::Colunas(gridNotas, kColunasNotas);
    ::Colunas(gridRomaneios, kColunasRomaneios);
    ::Colunas(gdItemRomaneio, kColunasItemRomaneio);
    ::Colunas(gd_Ivo, kColunasIvo);
}

// Maps a filter's tick box to the controls it governs and enables and colours them to match. A box
// that is not in the chain leaves the list empty and nothing changes, so a new filter needs a
// branch here as well as a place in the loops of the constructor and Modo.
void TfrmHistoricoOrcamento::Habilita(QCheckBox* pCaixa) {
    std::vector<QWidget*> campos;
    if (pCaixa == ckSituacaoOrc)
        campos = {cbSituacaoOrc};
    else if (pCaixa == ckSituacaoRom)
        campos = {cbSituacaoRom};
    else if (pCaixa == ckSituacaoSep)
        campos = {cbSituacaoSep};
    else if (pCaixa == ckVendedor)
        campos = {cbvendedor};
    else if (pCaixa == ckPeriodo)
        campos = {dtde, dtate};
    else if (pCaixa == ckOrcamento)
        campos = {cbFILORC, cbNUMPED, btNUMPED};
    else if (pCaixa == ckRegiao)
        campos = {cbregiao};
    else if (pCaixa == ckTitulo)
        campos = {cbTitulo};
    // A ticked box that is itself disabled counts as off, so the result depends on the panel's
    // state as well as on the tick.
    const bool ligado = pCaixa->isChecked() && pCaixa->isEnabled();
    for (QWidget* w : campos) {
        w->setEnabled(ligado);
        SetControlColor(w, ligado ? clWindow : clBtnFace);
    }
}

// Switches between two exclusive states: false lets the user edit filters and search, true locks
// the filters and opens the results, the print button and Cancelar. The F4 and Esc keys read the
// enabled state of btPesquisar and btCancelar, so they follow this method too.
void TfrmHistoricoOrcamento::Modo(bool pResultado) {
    // This has to precede the Habilita loop. Habilita reads whether each box is enabled, so it
    // would take a ticked box for an inactive one if the panel were still locked. The loop then
    // closes the fields of unticked filters again.
    HabilitaControles(pnFiltros, !pResultado);
    // These two only display the customer's name, so they keep the button-face colour in both
    // states, whatever the panel call did to them.
    for (QLineEdit* e : {ednome, edsobrenome})
        SetControlColor(e, clBtnFace);
    if (!pResultado)
        for (QCheckBox* c :
             {ckSituacaoOrc, ckSituacaoRom, ckSituacaoSep, ckVendedor, ckPeriodo, ckOrcamento, ckRegiao, ckTitulo})
            Habilita(c);
    btPesquisar->setEnabled(!pResultado);
    btCancelar->setEnabled(pResultado);
    ToolBar3->setEnabled(pResultado);
    btImprime->setEnabled(pResultado);
    gridOrcamento->setEnabled(pResultado);
}

// Runs on each show made by the program, so its steps must bear repetition: the template list is
// cleared before it is filled, and removing the mark column a second time finds nothing. It ends
// with a search of its own when a current DAV key is available.
void TfrmHistoricoOrcamento::Prepara() {
    PopupImprime->SetRBIniVar("MOVDAV");
    PopupImprime->RBList.Clear();
    PopupImprime->RBList.Add("Grafico=MOVDAV");
    PopupImprime->DataSet = &qr_CFG;
    PopupImprime->AtualizaMenu();
    // The customer's branch and the DAV's branch load the same numbered list, so both offer the
    // same entries.
    for (const auto& [combo, numero] : {std::pair<TMappedComboBox*, int>{cbfilcli, 31},
                                        {cbFILORC, 31},
                                        {cbvendedor, 55},
                                        {cb_IvoFlgest, 84},
                                        {cbregiao, 85}})
        dmDominio().CarregaComboPadrao(*combo, numero);
    cbfilcli->setFocus();
    ToolBar2->hide();
    ToolBar3->hide();
    // the mark column is not shown on this screen
    TStringList& itens = gridItensOrcamento->Selected();
    // Walks backwards because a deletion moves the later entries down; going forwards would skip
    // the one after each deletion.
    for (int i = itens.Count() - 1; i >= 0; --i)
        if (StartsText("REPLICAR\t", itens[i]))
            itens.Delete(i);
    gridItensOrcamento->ApplySelected();
    // The value is read here as a DAV key: three characters of branch, one of title, then up to
    // eight of number. For example, 001O00000123 gives branch 001, title O and number 00000123. An
    // empty key leaves the screen waiting for filters.
    const std::string chave = ObtemProdutoAtual();
    if (chave.empty())
        return;
    // Ticking the boxes raises toggled, so Habilita opens the matching fields along with them.
    ckTitulo->setChecked(true);
    ckOrcamento->setChecked(true);
    cbFILORC->SetValue(chave.substr(0, 3));
    // substr throws when its start lies beyond the end of the string, so the size is tested first.
    // A key of only 001 yields the branch and leaves number and title empty.
    cbNUMPED->setText(QString::fromStdString(chave.size() > 4 ? chave.substr(4, 8) : std::string()));
    cbTitulo->SetValue(chave.size() > 3 ? chave.substr(3, 1) : std::string());
    Pesquisa();
}

// Takes a snapshot of the controls. Values are copied even when their box is unticked; the flag
// beside each one tells whether the filter applies. Customer branch and code have no flag, so only
// their content can tell whether they are in use.
TFiltrosMovimentacao TfrmHistoricoOrcamento::Filtros() const {
    TFiltrosMovimentacao f;
    f.FilCli = Trim(cbfilcli->Value());
    // Left untrimmed, unlike the branch above: cdclienteExit pads the code with blanks on the
    // left, and trimming would make it differ from the key that was looked up.
    f.CodCli = TextOf(cdcliente);
    f.Situacao = ckSituacaoOrc->isChecked();
    f.CodSituacao = cbSituacaoOrc->Value();
    f.Vendedor = ckVendedor->isChecked();
    f.CodVendedor = cbvendedor->Value();
    f.Periodo = ckPeriodo->isChecked();
    f.De = dtde->Date();
    f.Ate = dtate->Date();
    f.Orcamento = ckOrcamento->isChecked();
    f.FilOrc = cbFILORC->Value();
    f.NumPed = Trim(TextOf(cbNUMPED));
    f.SituacaoRomaneio = ckSituacaoRom->isChecked();
    f.CodSituacaoRomaneio = cbSituacaoRom->Value();
    f.SituacaoSeparacao = ckSituacaoSep->isChecked();
    f.CodSituacaoSeparacao = cbSituacaoSep->Value();
    f.Regiao = ckRegiao->isChecked();
    f.CodRegiao = cbregiao->Value();
    f.Titulo = ckTitulo->isChecked();
    f.CodTitulo = cbTitulo->Value();
    return f;
}

// Receives the control name that the validation supplies, which must equal the objectName set in
// the constructor. An unknown name leaves the focus where it is.
void TfrmHistoricoOrcamento::FocaControle(const std::string& pNome) {
    if (auto* w = findChild<QWidget*>(QString::fromStdString(pNome)))
        w->setFocus();
}

// Validates the filters, opens the main query and loads the first DAV's details. Returns true only
// when rows were found and the screen is in result mode; a refused filter or an empty result
// returns false with the filters editable.
bool TfrmHistoricoOrcamento::Pesquisa() {
    // the exit handlers of the field being left run first
    btPesquisar->setFocus();
    const TFiltrosMovimentacao f = Filtros();
    const TValidacaoMovimentacao v = ValidaFiltros(f);
    // Tested before the general case because it is answered differently: as a warning, and without
    // moving the focus to a control.
    if (v.Nenhuma) {
        ExibeMensagem(v.Aviso, "Aviso", TTipoMensagem::Aviso);
        return false;
    }
    if (!v.Aviso.empty()) {
        ExibeMensagem(v.Aviso, "Aviso", TTipoMensagem::Informacao);
        FocaControle(v.Foco);
        return false;
    }
    // A failure to link the delivery lists is reported but does not end the search, which carries
    // on after the message.
    const std::string erro = dm_.VinculaRomaneio();
    if (!erro.empty())
        ExibeMensagem("Erro ao executar função VINCULA_ROMANEIO. Erro: " + erro, "Erro", TTipoMensagem::Erro);
    // Opening the query can raise scroll events before the fields are formatted and the mode is
    // switched. Muting them avoids loading details at that point; the single AoRolar call further
    // down does it once everything is ready.
    rolagem_ = false;
    dm_.MontaPesquisa(f);
    {
        // The inner block limits the wait cursor to the opening of the query, so it is gone before
        // a message box can appear.
        TWaitCursor espera;
        dm_.qrOrcamento.Open();
    }
    for (int i = 0; i < dm_.qrOrcamento.FieldCount(); ++i)
        dm_.qrOrcamento.Fields(i).SetReadOnly(true);
    for (const char* c : {"VLRPAR", "VLRTOT", "VLRDES", "VLRADI"})
        DefineFormatoCampo(dm_.qrOrcamento.FieldByName(c), 12, 2, false, 0);
    DefineFormatoCampo(dm_.qrOrcamento.FieldByName("PESBRU"), 14, 4, false, 0);
    DefineFormatoCampo(dm_.qrOrcamento.FieldByName("VOLUME"), 15, 5, false, 0);
    const bool achou = !dm_.qrOrcamento.IsEmpty();
    // An empty result closes the queries and returns to filter mode with the user's values still
    // in place, ready to be adjusted. rolagem_ is switched back on here too, because this path
    // leaves before the normal reset.
    if (!achou) {
        dm_.FechaTudo();
        rolagem_ = true;
        ExibeMensagem("Nenhum DAV satisfaz a condição", "Aviso", TTipoMensagem::Informacao);
        Modo(false);
        cbfilcli->setFocus();
        return false;
    }
    Modo(true);
    gridOrcamento->ApplySelected();
    if (gridOrcamento->isVisible())
        gridOrcamento->View()->setFocus();
    // The flag must be on again before AoRolar is called, or that call would return at once and
    // the detail tabs would stay empty. Calling it explicitly loads the first DAV's details
    // whether or not First raises a scroll event.
    rolagem_ = true;
    dm_.qrOrcamento.First();
    AoRolar();
    AtualizaRodape();
    return true;
}

// Brings the detail tabs in line with the current DAV: the detail queries are opened first, then
// their fields formatted and the grid columns reapplied. Each query is touched only while active,
// so one that stayed closed is passed over.
void TfrmHistoricoOrcamento::AoRolar() {
    if (!rolagem_)
        return;
    dm_.AbreDetalhes();
    if (dm_.qrNotas.Active())
        for (const char* c : {"VLRLIQ", "VLRNOT", "DESCON"})
            DefineFormatoCampo(dm_.qrNotas.FieldByName(c), 12, 2, false, 0);
    if (dm_.qrRomaneios.Active())
        DefineFormatoCampo(dm_.qrRomaneios.FieldByName("VLRFRE"), 12, 2, false, 0);
    // one form per column: quantities with four decimals, amounts and rates with two
    const auto formata = [](TDataSet& pDados, std::initializer_list<const char*> pCampos, int pDecimais) {
        if (!pDados.Active())
            return;
        // FindField allows a listed column to be absent from the result; it is skipped. This lets
        // one list of names serve a query without matching its columns exactly.
        for (const char* c : pCampos)
            if (TField* f = pDados.FindField(c))
                DefineFormatoCampo(*f, 12, pDecimais, true, 0);
    };
    formata(dm_.qrItensOrcamento, {"QTDITE"}, 4);
    formata(dm_.qrItensOrcamento, {"VLRENT", "VLRITE", "VLRDES", "TAXDES", "VLRPGT", "VLRCUS", "TOTDES"}, 2);
    formata(dm_.qrItemRomaneio, {"QTDITE"}, 4);
    formata(dm_.qr_Ivo, {"QTDITE", "QTDSEP", "QTDFAL", "CONTEM", "CONFERIDO"}, 4);
    for (TDbGrid* g : {gridItensOrcamento, gridNotas, gridRomaneios, gd_Ivo})
        g->ApplySelected();
    // The delivery lists have just been loaded for another DAV, so the filter on their items must
    // be evaluated against the new current row.
    FiltraItensRomaneio();
}

void TfrmHistoricoOrcamento::FiltraItensRomaneio() {
    if (!dm_.qrItemRomaneio.Active())
        return;
    // The filter's outcome depends on the current row of qrRomaneios, a change the item dataset
    // cannot notice by itself. Switching the filter off and on makes it test its rows again.
    dm_.qrItemRomaneio.SetFiltered(false);
    dm_.qrItemRomaneio.SetFiltered(true);
    gdItemRomaneio->ApplySelected();
}

void TfrmHistoricoOrcamento::AtualizaRodape() {
    // the walk loads no details
    const bool rolagem = std::exchange(rolagem_, false);
    const double total = dm_.TotalDavs();
    // The earlier value is put back rather than a plain true, so a caller that had scrolling muted
    // still has it muted afterwards.
    rolagem_ = rolagem;
    gridOrcamento->SetFooterValue("VLRTOT", FormatFloat("#,##0.00", total));
}

// Leaves result mode without touching the filters, so the same search can be refined. The footer
// total was set by hand and does not vanish with the closed query, so it is emptied by hand.
void TfrmHistoricoOrcamento::Cancela() {
    dm_.FechaTudo();
    gridOrcamento->SetFooterValue("VLRTOT", "");
    Modo(false);
    cbfilcli->setFocus();
}

void TfrmHistoricoOrcamento::cbNUMPEDExit() {
    // An empty field stays empty; passing it through NumeroDav could turn no number into a number.
    if (cbNUMPED->text().isEmpty())
        return;
    cbNUMPED->setText(QString::fromStdString(NumeroDav(TextOf(cbNUMPED))));
}

// Picks a DAV in the search window and copies its key into the filter. The result is read from the
// search module's own query, so the fields must be taken before that query is closed. An accepted
// search without rows leaves the filter as it was.
void TfrmHistoricoOrcamento::BuscaDav() {
    TfrmAchaOrd& busca = frmAchaOrd();
    if (busca.ExibeModal() != QDialog::Accepted)
        return;
    TDataSet& r = dmAchaOrd().qrDin_Pes;
    if (r.Active() && !r.IsEmpty()) {
        cbFILORC->SetValue(r.FieldByName("CODFIL").AsString());
        // setText does not raise editingFinished, so the number arrives exactly as the query holds
        // it, without passing through cbNUMPEDExit.
        cbNUMPED->setText(QString::fromStdString(r.FieldByName("NUMPED").AsString()));
    }
    r.Close();
}

// Completes a typed customer key. Branch and code only count together: if either is missing, or
// the lookup fails, the key and both names are cleared, so no name is left beside a key it does
// not belong to.
void TfrmHistoricoOrcamento::cdclienteExit() {
    const std::string filial = Trim(cbfilcli->Value()), codigo = Trim(TextOf(cdcliente));
    if (filial.empty() || codigo.empty()) {
        cbfilcli->setCurrentIndex(-1);
        for (QLineEdit* e : {cdcliente, ednome, edsobrenome})
            e->clear();
        return;
    }
    // Works on copies because the lookup takes both parts as variables, and whatever they hold
    // afterwards is written back to the controls. The code is padded with blanks on the left to
    // six places: 123 becomes three blanks followed by 123.
    std::string f = filial, c = PreencheEsquerda(codigo, U' ', 6);
    if (!frmAchaPar().PesquisaParceiro(f, c, false)) {
        cbfilcli->setCurrentIndex(-1);
        for (QLineEdit* e : {cdcliente, ednome, edsobrenome})
            e->clear();
        return;
    }
    cbfilcli->SetValue(f);
    cdcliente->setText(QString::fromStdString(c));
    std::string nome, sobrenome;
    dm_.LeCliente(f, c, nome, sobrenome);
    ednome->setText(QString::fromStdString(nome));
    edsobrenome->setText(QString::fromStdString(sobrenome));
}

// Starts from an empty key, so the lookup is not narrowed by what was typed before. Giving up the
// search therefore removes the customer filter; the names are cleared in that case to match.
void TfrmHistoricoOrcamento::BuscaCliente() {
    cbfilcli->setCurrentIndex(-1);
    cdcliente->clear();
    std::string f, c;
    if (!frmAchaPar().PesquisaParceiro(f, c, false)) {
        for (QLineEdit* e : {ednome, edsobrenome})
            e->clear();
        return;
    }
    cbfilcli->SetValue(f);
    cdcliente->setText(QString::fromStdString(c));
    std::string nome, sobrenome;
    dm_.LeCliente(f, c, nome, sobrenome);
    ednome->setText(QString::fromStdString(nome));
    edsobrenome->setText(QString::fromStdString(sobrenome));
}

void TfrmHistoricoOrcamento::ConsultaNota() {
    if (!Sessao().Permitido(Permissao::ConsultarVendas)) {
        ExibeMensagem("Usuário sem permissão 038 - Consultar vendas", "Aviso", TTipoMensagem::Informacao);
        return;
    }
    TDataSet& n = dm_.qrNotas;
    // The three parts are joined before trimming, so a row counts as having no invoice only when
    // all three are blank.
    if (!n.Active() || n.IsEmpty() ||
        Trim(n.FieldByName("NUMECF").AsString() + n.FieldByName("CODSER").AsString() +
             n.FieldByName("NUMNOT").AsString())
            .empty())
        ExibeMensagem("DAV sem nota vinculada.", "Aviso", TTipoMensagem::Informacao);
}

void TfrmHistoricoOrcamento::MarcaItens(char pModo) {
    TDataSet& i = dm_.qrItensOrcamento;
    if (!i.Active())
        return;
    // The loop leaves the cursor at the end, so the bookmark returns the user to the item they
    // were on. Holding the controls off keeps the grid from following every step; it must be
    // paired with EnableControls.
    const TBookmark marca = i.GetBookmark();
    i.DisableControls();
    for (i.First(); !i.Eof(); i.Next()) {
        TField& f = i.FieldByName("REPLICAR");
        // Inverting turns F into T and anything else into F, so an empty mark ends up as F, not T.
        const std::string novo = pModo == 'I' ? (f.AsString() == "F" ? "T" : "F") : std::string(1, pModo);
        // The field may be read-only, which would refuse the value, so this is lifted before the
        // row is edited.
        f.SetReadOnly(false);
        i.Edit();
        f.SetAsString(novo);
        i.Post();
    }
    i.GotoBookmark(marca);
    i.EnableControls();
}

// Spontaneous shows come from the window system, for example when a minimised window is restored.
// Running Prepara then would load the lists again and could repeat the opening search over the
// user's work.
void TfrmHistoricoOrcamento::showEvent(QShowEvent* pEvento) {
    QWidget::showEvent(pEvento);
    if (!pEvento->spontaneous())
        Prepara();
}

void TfrmHistoricoOrcamento::closeEvent(QCloseEvent* pEvento) {
    dm_.qrItensOrcamento.Close();
    dm_.qrOrcamento.Close();
    QWidget::closeEvent(pEvento);
}

void TfrmHistoricoOrcamento::keyPressEvent(QKeyEvent* pEvento) {
    switch (pEvento->key()) {
    // The key obeys the same enabled state as the button, so F4 does nothing while a result is
    // displayed.
    case Qt::Key_F4:
        if (btPesquisar->isEnabled())
            Pesquisa();
        return;
    // Esc works in two stages: with a result on screen it goes back to the filters, and from the
    // filters it closes. The widget closed is the parent when there is one, otherwise the screen
    // itself.
    case Qt::Key_Escape:
        if (btCancelar->isEnabled())
            Cancela();
        else
            // closing frees the screen: not inside its own key handler
            QTimer::singleShot(0, parentWidget() ? parentWidget() : this,
                               [w = parentWidget() ? parentWidget() : this] { w->close(); });
        return;
    // Enter moves to the next control as Tab does, which also lets the field being left run its
    // exit handler.
    case Qt::Key_Return:
    case Qt::Key_Enter:
        focusNextChild();
        return;
    default:
        QWidget::keyPressEvent(pEvento);
    }
}

void RegistraJanelaHistoricoOrcamento() {
    GaranteJanela<TfrmHistoricoOrcamento>("TfrmHistoricoOrcamento");
}

// Prints the current DAV with its marked items. The item numbers are collected first, then the
// print datasets are opened for them, and the report form built on those datasets is given to the
// report window. An empty pModelo means the template is looked up.
void TfrmHistoricoOrcamento::ImprimeDav(const std::string& pModelo) {
    TDataSet& o = dm_.qrOrcamento;
    TDataSet& i = dm_.qrItensOrcamento;
    if (!o.Active() || o.IsEmpty())
        return;
    // 1. the marked items
    std::vector<int> itens;
    // With the item query closed the list stays empty, and the message below ends the print. The
    // bookmark keeps the walk from changing the user's current item.
    if (i.Active()) {
        const TBookmark marca = i.GetBookmark();
        i.DisableControls();
        for (i.First(); !i.Eof(); i.Next())
            if (i.FieldByName("REPLICAR").AsString() == "T")
                itens.push_back(i.FieldByName("NUMITE").AsInteger());
        i.GotoBookmark(marca);
        i.EnableControls();
    }
    if (itens.empty()) {
        ExibeMensagem("É necessário selecionar ao menos um item para impressão.", "Aviso", TTipoMensagem::Aviso);
        return;
    }
    // 2.-5. the report form over the print's datasets
    const std::string filial = o.FieldByName("CODFIL").AsString(), numero = o.FieldByName("NUMPED").AsString();
    // Comes before the report form because that form works over the datasets of dm_ prepared here
    // for this DAV and these items.
    dm_.AbreImpressao(filial, o.FieldByName("TIPPED").AsString(), numero, itens);
    // Declared with the base type because the report window's constructor takes this very pointer
    // variable by reference.
    std::unique_ptr<TFormularioRelatorio> formulario = std::make_unique<TfrmImpMovDav>(dm_);
    // 6. the report window
    const std::string recusa =
        Sessao().Permitido(Permissao::EditarReportDav) ? std::string() : "418 - Acessar a edição de Report de DAV";
    // Uses the first entry that Prepara put in the menu's list. An empty list gives an empty root
    // rather than an access beyond its end.
    const std::string raiz = PopupImprime->RBList.Count() ? PopupImprime->RBList[0] : std::string();
    const std::string modelo = pModelo.empty() ? ObtemCaminhoRelatorio(dmGeral().Db, raiz, "") : pModelo;
    TDataSet& p = dm_.qrPedido;
    // The number is passed before the branch here, the reverse of AbreImpressao; both are strings,
    // so the compiler would not notice a swap. The last argument is empty for a user allowed to
    // edit the report, and otherwise carries the text of the permission they lack.
    auto janela = std::make_unique<TFRMRELATORIOS>(
        this, TClasseFormularioRelatorio{}, formulario, "rpGraficoDAV", "dsGraficoDAV", modelo, "",
        p.FieldByName("FILCLI").AsString(), p.FieldByName("CODCLI").AsString(),
        IncludeTrailingPathDelimiter(ObtemDiretorioTemp()) + "imprime.txt", numero, filial, false, false, recusa);
    // The window may already have been shown during its construction; the modal display is started
    // only when it was not.
    if (!janela->isVisible())
        ShowModalDialog(*janela);
}

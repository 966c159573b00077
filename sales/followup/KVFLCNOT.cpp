/*
 * Lets the user find an issued invoice and hands its key back to the caller. LocalizaNota counts
 * the matches for the key it receives and opens the dialog unless exactly one exists. Showing runs
 * Prepara, which reloads the lists and, for a prefilled key, searches at once. Pesquisa turns the
 * filters into criteria, has the data module build and open the query, then locks the filters and
 * enables the grid. Moving in the grid keeps selecao_ equal to the current row, and Confirma
 * accepts it. An enabled btCancelar marks a result on screen, and preenchida_ marks a search
 * started from the caller's key.
 */
#include "sales/followup/KVFLCNOT.h"

#include "platform/data/TField.h"
#include "platform/rtl/MessageAnswerer.h"
#include "platform/rtl/StrUtils.h"
#include "platform/ui/Controls.h"
#include "platform/ui/GridCell.h"
#include "platform/ui/OptionalDateEdit.h"
#include "platform/ui/QtText.h"
#include "platform/ui/TDbEdit.h"
#include "platform/ui/TDbGrid.h"
#include "platform/ui/TMappedComboBox.h"
#include "platform/ui/WaitCursor.h"
#include "sales/foundation/FuncoesGerais.h"
#include "sales/foundation/KVDDOMIN.h"
#include "sales/foundation/KVUDialetoBanco.h"
#include "sales/foundation/KVUMensagem.h"
#include "sales/foundation/KVUTipoMensagem.h"
#include "sales/products/KVFLCPAR.h"
#include "sales/shell/KVSpliter.h"
#include "sales/shell/RegistroFormularios.h"
#include "sales/ui/FuncoesTela.h"
#include "sales/ui/ImagensCompartilhadas.h"
#include "shared/base/KVUFuncoes.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QTableView>
#include <QVBoxLayout>

namespace {

// The result's columns: field, width, title (a group before "~"), in the dialog's order.
constexpr const char* kColunas[] = {
    "FLGEST\t3\t ",
    "CODFIL\t3\tNota Fiscal~Filial",
    "NUMECF\t3\tNota Fiscal~ECF",
    "CODSER\t2\tNota Fiscal~Série",
    "NUMNOT\t6\tNota Fiscal~Número",
    "CNT_RO\t3\tNota Fiscal~CRO",
    "DATHOR\t18\tNota Fiscal~Data da Venda",
    "NATURE\t20\tNota Fiscal~Natureza",
    "VLRLIQ\t10\tNota Fiscal~Valor Líquido",
    "VLRNOT\t10\tNota Fiscal~Valor Total",
    "FILCLI\t10\tCliente~Filial",
    "CODCLI\t10\tCliente~Código",
    "NOMCLI\t10\tCliente~Nome",
    "FILVEN\t10\tVendedor~Filial",
    "CODVEN\t10\tVendedor~Código",
    "APEUSU\t10\tVendedor~Apelido",
};

// Pictures of the document situations in the shared 16-pixel list.
constexpr int kFiguraQuitada = 50;
constexpr int kFiguraCancelada = 9;
constexpr int kFiguraOutra = 24;

// The check boxes' tags: each enables the controls of its group that carry the same tag.
enum TTagFiltro {
    tfPeriodo = 1,
    tfDocumento = 2,
    tfNatureza = 3,
    tfCliente = 4,
    tfVendedor = 5,
    tfValor = 6,
    tfTipoEmissao = 7,
    // From here on only the box carries the tag. The matching fields are made with tag 0 and
    // switched one by one through HabilitaProprio, because two boxes share one group and must not
    // enable each other's field. The electronic correction box has no field at all.
    tfAvulsoIniciaCom = 9,
    tfAvulsoContem = 10,
    tfCartaCorrecao = 11,
    tfSerieSat = 12,
    tfNumeroCfe = 13
};

// The box carries the tag of its group, which HabilitaCaixa reads back to know which siblings to
// switch. The text is UTF-8 because several captions have accents.
QCheckBox* Caixa(QWidget* pPai, const char* pNome, const char* pTexto, int pTag) {
    auto* c = new QCheckBox(QString::fromUtf8(pTexto), pPai);
    c->setObjectName(pNome);
    SetTag(c, pTag);
    return c;
}

// Names and tags a control and returns it with its own type, so a control can be created, tagged
// and stored in its member in one expression.
template <class W> W* Marca(W* pControle, const char* pNome, int pTag) {
    pControle->setObjectName(pNome);
    SetTag(pControle, pTag);
    return pControle;
}

// A pMaximo of zero or less leaves Qt's own length limit in place. Tag 0 means the field belongs
// to no tagged group and has to be enabled by other means.
QLineEdit* Edit(QWidget* pPai, const char* pNome, int pTag, int pMaximo) {
    auto* e = Marca(new QLineEdit(pPai), pNome, pTag);
    if (pMaximo > 0)
        e->setMaxLength(pMaximo);
    return e;
}

QLabel* Rotulo(QWidget* pPai, const char* pTexto) {
    return new QLabel(QString::fromUtf8(pTexto), pPai);
}

} // namespace

TfrmLocalizaNF::TfrmLocalizaNF(QWidget* pParent) : TDialogoPesquisa(pParent), dm_(dmLocalizaNF()) {
    setObjectName("frmLocalizaNF");
    setWindowTitle(QString::fromUtf8("Busca de Notas Fiscais Emitidas"));
    auto* raiz = new QVBoxLayout(this);

    auto* botoes = new QHBoxLayout;
    btPesquisar = new QPushButton(QStringLiteral("&Pesquisar"), this);
    btPesquisar->setObjectName("btPesquisar");
    btCancelar = new QPushButton(QStringLiteral("&Cancelar"), this);
    btCancelar->setObjectName("btCancelar");
    btOk = new QPushButton(QStringLiteral("    O&K"), this);
    btOk->setObjectName("btOk");
    for (QPushButton* b : {btPesquisar, btCancelar, btOk}) {
        // Push buttons in a dialog are auto-default, so Enter in a filter field would click one of
        // them. The keys are handled by the actions installed at the end of the constructor
        // instead.
        b->setAutoDefault(false);
        botoes->addWidget(b);
    }
    botoes->addStretch();
    raiz->addLayout(botoes);
    connect(btPesquisar, &QPushButton::clicked, this, [this] { Pesquisa(); });
    connect(btCancelar, &QPushButton::clicked, this, [this] { Cancela(); });
    connect(btOk, &QPushButton::clicked, this, [this] { Confirma(); });

    pnFiltros = new QWidget(this);
    pnFiltros->setObjectName("pnFiltros");
    auto* grade = new QGridLayout(pnFiltros);
    grade->setContentsMargins(0, 0, 0, 0);

    auto* gbPeriodo = new QGroupBox(QString::fromUtf8("Período"), pnFiltros);
    auto* lp = new QHBoxLayout(gbPeriodo);
    ch_Periodo = Caixa(gbPeriodo, "ch_Periodo", "", tfPeriodo);
    dt_PerIni = Marca(new TOptionalDateEdit(gbPeriodo), "dt_PerIni", tfPeriodo);
    dt_PerFim = Marca(new TOptionalDateEdit(gbPeriodo), "dt_PerFim", tfPeriodo);
    lp->addWidget(ch_Periodo);
    lp->addWidget(Rotulo(gbPeriodo, "De"));
    lp->addWidget(dt_PerIni);
    lp->addWidget(Rotulo(gbPeriodo, "Até"));
    lp->addWidget(dt_PerFim);
    grade->addWidget(gbPeriodo, 0, 0);

    auto* gbDocumento = new QGroupBox(QString::fromUtf8("Documento"), pnFiltros);
    auto* ld = new QHBoxLayout(gbDocumento);
    ch_Documento = Caixa(gbDocumento, "ch_Documento", "", tfDocumento);
    cb_FilDoc = Marca(new TMappedComboBox(gbDocumento), "cb_FilDoc", tfDocumento);
    ed_SerDoc = Edit(gbDocumento, "ed_SerDoc", tfDocumento, 2);
    CampoMaiusculo(ed_SerDoc);
    ed_EcfDoc = Edit(gbDocumento, "ed_EcfDoc", tfDocumento, 3);
    ed_NumDoc = Edit(gbDocumento, "ed_NumDoc", tfDocumento, 6);
    ld->addWidget(ch_Documento);
    ld->addWidget(Rotulo(gbDocumento, "Filial"));
    ld->addWidget(cb_FilDoc, 2);
    ld->addWidget(Rotulo(gbDocumento, "Série"));
    ld->addWidget(ed_SerDoc);
    ld->addWidget(Rotulo(gbDocumento, "ECF"));
    ld->addWidget(ed_EcfDoc);
    ld->addWidget(Rotulo(gbDocumento, "Número"));
    ld->addWidget(ed_NumDoc);
    grade->addWidget(gbDocumento, 0, 1, 1, 2);
    // Left-pads the ECF to its three positions when the field is left: "1" becomes two blanks and
    // "1". setText does not emit editingFinished, so the handler does not call itself.
    connect(ed_EcfDoc, &QLineEdit::editingFinished, this,
            [this] { ed_EcfDoc->setText(QString::fromStdString(PreencheEsquerda(Trim(TextOf(ed_EcfDoc)), U' ', 3))); });
    // The same for the number with six positions: "123" becomes three blanks and "123". The width
    // equals the field's maximum length, so the padded text is not cut. Changing one of them means
    // changing the other.
    connect(ed_NumDoc, &QLineEdit::editingFinished, this,
            [this] { ed_NumDoc->setText(QString::fromStdString(PreencheEsquerda(Trim(TextOf(ed_NumDoc)), U' ', 6))); });

    auto* gbNatureza = new QGroupBox(QString::fromUtf8("Natureza "), pnFiltros);
    auto* ln = new QHBoxLayout(gbNatureza);
    ch_Natureza = Caixa(gbNatureza, "ch_Natureza", "", tfNatureza);
    cb_Nature = Marca(new QComboBox(gbNatureza), "cb_Nature", tfNatureza);
    ln->addWidget(ch_Natureza);
    ln->addWidget(cb_Nature, 1);
    grade->addWidget(gbNatureza, 1, 0);

    auto* gbCliente = new QGroupBox(QString::fromUtf8("Parceiro"), pnFiltros);
    auto* lc = new QHBoxLayout(gbCliente);
    ch_Cliente = Caixa(gbCliente, "ch_Cliente", "Código", tfCliente);
    cb_FilCli = Marca(new TMappedComboBox(gbCliente), "cb_FilCli", tfCliente);
    cd_CodCli = Edit(gbCliente, "cd_CodCli", tfCliente, 6);
    bt_CodCli = Marca(new QPushButton(QStringLiteral("..."), gbCliente), "bt_CodCli", tfCliente);
    bt_CodCli->setAutoDefault(false);
    // The name is display only: it is filled by the partner lookups. It carries no tag, so ticking
    // or clearing ch_Cliente does not touch it, and Cancela has to set its state by hand.
    ed_NomCli = new QLineEdit(gbCliente);
    ed_NomCli->setObjectName("ed_NomCli");
    ed_NomCli->setReadOnly(true);
    SetControlColor(ed_NomCli, clBtnFace);
    lc->addWidget(ch_Cliente);
    lc->addWidget(cb_FilCli, 1);
    lc->addWidget(cd_CodCli);
    lc->addWidget(bt_CodCli);
    lc->addWidget(ed_NomCli, 2);
    grade->addWidget(gbCliente, 1, 1, 1, 2);
    connect(cd_CodCli, &QLineEdit::editingFinished, this, [this] { cd_CodCliExit(); });
    connect(bt_CodCli, &QPushButton::clicked, this, [this] { BuscaCliente(); });

    auto* gbVendedor = new QGroupBox(QString::fromUtf8("Vendedor"), pnFiltros);
    auto* lv = new QHBoxLayout(gbVendedor);
    ch_Vendedor = Caixa(gbVendedor, "ch_Vendedor", "", tfVendedor);
    cb_ApeVen = Marca(new TMappedComboBox(gbVendedor), "cb_ApeVen", tfVendedor);
    lv->addWidget(ch_Vendedor);
    lv->addWidget(cb_ApeVen, 1);
    grade->addWidget(gbVendedor, 2, 0);

    auto* gbValor = new QGroupBox(QString::fromUtf8("Valor"), pnFiltros);
    auto* lvl = new QHBoxLayout(gbValor);
    ch_Valor = Caixa(gbValor, "ch_Valor", "", tfValor);
    ed_ValIni = Marca(new TDbEdit(gbValor), "ed_ValIni", tfValor);
    // The two amounts live in qr_Var and not in the edits. Typed text counts for the search only
    // once it has been written to the data set, which SaiDoControle does with UpdateRecord.
    ed_ValIni->SetDataField(&dm_.qr_Var, "VALOR1");
    ed_ValFim = Marca(new TDbEdit(gbValor), "ed_ValFim", tfValor);
    ed_ValFim->SetDataField(&dm_.qr_Var, "VALOR2");
    lvl->addWidget(ch_Valor);
    lvl->addWidget(Rotulo(gbValor, "De"));
    lvl->addWidget(ed_ValIni);
    lvl->addWidget(Rotulo(gbValor, "Até"));
    lvl->addWidget(ed_ValFim);
    grade->addWidget(gbValor, 2, 1);

    auto* gbTipoEmissao = new QGroupBox(QString::fromUtf8("Tipo de Emissão"), pnFiltros);
    auto* lt = new QHBoxLayout(gbTipoEmissao);
    ch_TipoEmissao = Caixa(gbTipoEmissao, "ch_TipoEmissao", "", tfTipoEmissao);
    cb_TipoEmissao = Marca(new QComboBox(gbTipoEmissao), "cb_TipoEmissao", tfTipoEmissao);
    cb_TipoEmissao->addItem(QString::fromUtf8("Interna (Emissão pelo Sistema)"));
    cb_TipoEmissao->addItem(QString::fromUtf8("Externa (Importação do XML)"));
    // Adding the first item to an empty combo box selects it, so the selection is removed to start
    // with no emission type chosen. The index is passed on as it is: -1 none, 0 internal, 1
    // external.
    cb_TipoEmissao->setCurrentIndex(-1);
    lt->addWidget(ch_TipoEmissao);
    lt->addWidget(cb_TipoEmissao, 1);
    grade->addWidget(gbTipoEmissao, 2, 2);

    auto* gbAvulso = new QGroupBox(QString::fromUtf8("Título Avulso"), pnFiltros);
    auto* la = new QGridLayout(gbAvulso);
    ch_CodAvulsoIniCom = Caixa(gbAvulso, "ch_CodAvulsoIniCom", "Inicia com", tfAvulsoIniciaCom);
    ed_CODAVUIniCom = Edit(gbAvulso, "ed_CODAVUIniCom", 0, 20);
    ch_CodAvulsoContem = Caixa(gbAvulso, "ch_CodAvulsoContem", "Contém", tfAvulsoContem);
    ed_CODAVUContem = Edit(gbAvulso, "ed_CODAVUContem", 0, 20);
    la->addWidget(ch_CodAvulsoIniCom, 0, 0);
    la->addWidget(ed_CODAVUIniCom, 0, 1);
    la->addWidget(ch_CodAvulsoContem, 1, 0);
    la->addWidget(ed_CODAVUContem, 1, 1);
    grade->addWidget(gbAvulso, 3, 0);

    auto* gbCarta = new QGroupBox(QString::fromUtf8("Ordenação"), pnFiltros);
    auto* lcc = new QVBoxLayout(gbCarta);
    ch_CartaCorrecao = Caixa(gbCarta, "ch_CartaCorrecao", "Com carta de correção eletrônica", tfCartaCorrecao);
    lcc->addWidget(ch_CartaCorrecao);
    grade->addWidget(gbCarta, 3, 1);

    auto* gbSat = new QGroupBox(QString::fromUtf8("SAT"), pnFiltros);
    auto* ls = new QGridLayout(gbSat);
    ck_FiltraSerieSat = Caixa(gbSat, "ck_FiltraSerieSat", "Série SAT", tfSerieSat);
    ed_FiltraSerieSat = Edit(gbSat, "ed_FiltraSerieSat", 0, 9);
    ck_FiltraNumeroCFeSat = Caixa(gbSat, "ck_FiltraNumeroCFeSat", "Núm. CF-e", tfNumeroCfe);
    ed_FiltraNumeroCFeSat = Edit(gbSat, "ed_FiltraNumeroCFeSat", 0, 9);
    ls->addWidget(ck_FiltraSerieSat, 0, 0);
    ls->addWidget(ed_FiltraSerieSat, 0, 1);
    ls->addWidget(ck_FiltraNumeroCFeSat, 1, 0);
    ls->addWidget(ed_FiltraNumeroCFeSat, 1, 1);
    grade->addWidget(gbSat, 3, 2);

    auto* gbOrdem = new QGroupBox(QString::fromUtf8("Ordenação"), pnFiltros);
    auto* lo = new QHBoxLayout(gbOrdem);
    cb_Ordem = new QComboBox(gbOrdem);
    cb_Ordem->setObjectName("cb_Ordem");
    cb_Ordem->addItem(QStringLiteral("Data da Venda"));
    cb_Ordem->addItem(QStringLiteral("Documento"));
    cb_Ordem->setCurrentIndex(0);
    lo->addWidget(cb_Ordem);
    grade->addWidget(gbOrdem, 1, 3);
    // the bar touches the panel it hides
    auto* filtros = new QVBoxLayout;
    filtros->setSpacing(0);
    filtros->addWidget(pnFiltros);
    Splitter = new TkvSplitter("Splitter", TAlinhamento::Topo, this);
    Splitter->setFixedHeight(8);
    filtros->addWidget(Splitter);
    raiz->addLayout(filtros);

    gd_NF = new TDbGrid(this);
    gd_NF->setObjectName("gd_NF");
    gd_NF->SetDataSet(&dm_.qr_DinLocalizaNF);
    gd_NF->SetReadOnly(true);
    gd_NF->SetRowSelect(true);
    gd_NF->SetEditing(false);
    Colunas();
    // The grid stays disabled until Pesquisa finds rows, and Cancela disables it again.
    gd_NF->setEnabled(false);
    gd_NF->OnDrawDataCell = [this](TDbGrid&, TGridCanvas& c, TField& f, TGridDrawState) { DesenhaSituacao(c, f); };
    gd_NF->OnRowChanged = [this](TDbGrid&) { AtualizaSelecao(); };
    gd_NF->OnCellChanged = [this](TDbGrid&) { AtualizaSelecao(); };
    // Without tracking, Qt reports mouse moves only while a button is held. The event filter below
    // needs the plain moves to refresh the selection.
    gd_NF->View()->viewport()->setMouseTracking(true);
    gd_NF->View()->viewport()->installEventFilter(this);
    raiz->addWidget(gd_NF, 1);

    // a box enables the tagged controls of its group; the loose-title and SAT boxes their own field
    for (QCheckBox* c : {ch_Periodo, ch_Documento, ch_Natureza, ch_Cliente, ch_Vendedor, ch_Valor, ch_TipoEmissao}) {
        // toggled fires only on a change, so the handler is also called once here to give the
        // unchecked boxes their disabled controls from the start.
        connect(c, &QCheckBox::toggled, this, [this, c] { HabilitaCaixa(c); });
        HabilitaCaixa(c);
    }
    const std::pair<QCheckBox*, QWidget*> proprios[] = {{ch_CodAvulsoIniCom, ed_CODAVUIniCom},
                                                        {ch_CodAvulsoContem, ed_CODAVUContem},
                                                        {ck_FiltraSerieSat, ed_FiltraSerieSat},
                                                        {ck_FiltraNumeroCFeSat, ed_FiltraNumeroCFeSat}};
    for (const auto& [caixa, campo] : proprios) {
        connect(caixa, &QCheckBox::toggled, this, [this, caixa, campo] { HabilitaProprio(caixa, campo); });
        HabilitaProprio(caixa, campo);
    }

    TSearchKeyActions teclas;
    teclas.Search = [this] { Pesquisa(); };
    teclas.CanSearch = [this] { return btPesquisar->isEnabled(); };
    teclas.Confirm = [this] { Confirma(); };
    teclas.CanConfirm = [this] { return btOk->isEnabled(); };
    // Closing takes two steps after a search by hand: the first goes back to the filters, the next
    // leaves the dialog. With a prefilled search the filter panel is hidden, so there is nothing
    // to go back to and the dialog is rejected at once.
    teclas.Close = [this] {
        if (!btCancelar->isEnabled() || preenchida_)
            reject();
        else
            Cancela();
    };
    teclas.ResultView = gd_NF->View();
    InstalaTeclas(std::move(teclas));

    // Starting state without a result. The key actions and Prepara read these enabled flags, so
    // they must change together with the result, as Pesquisa and Cancela do.
    btCancelar->setEnabled(false);
    btOk->setEnabled(false);
    resize(1100, 620);
}

TfrmLocalizaNF::~TfrmLocalizaNF() = default;

// Rebuilds the grid's column list from kColunas. The list is cleared first because Add appends,
// and a second call would show each column twice. LocalizaNota calls this at every use, which puts
// the columns back in their standard order.
void TfrmLocalizaNF::Colunas() {
    gd_NF->Selected().Clear();
    for (const char* c : kColunas)
        gd_NF->Selected().Add(std::string(c) + "\tT");
    gd_NF->ApplySelected();
}

// Switches the controls in the box's own group that carry its tag. It searches only below the
// box's parent, so a box must stay a direct child of the group it rules.
void TfrmLocalizaNF::HabilitaCaixa(QCheckBox* pCaixa) {
    HabilitaCamposPorTag(pCaixa->parentWidget(), Tag(pCaixa), pCaixa->isChecked());
    // the box itself carries the tag and stays usable
    pCaixa->setEnabled(true);
}

// Pairs one box with one field, for groups holding two independent boxes. The colour is set by
// hand here: window colour when the field can be edited, button face when it cannot.
void TfrmLocalizaNF::HabilitaProprio(QCheckBox* pCaixa, QWidget* pCampo) {
    pCampo->setEnabled(pCaixa->isChecked());
    SetControlColor(pCampo, pCaixa->isChecked() ? clWindow : clBtnFace);
}

// The four key parameters are both input and output. With exactly one match only pCro is filled,
// no dialog appears and the result is true. With none, the dialog opens on the ordinary filters.
// With two or more it opens already searched, so the user picks among them, for example by CRO.
// When the user gives up, the result is false and this method leaves the parameters unassigned.
bool TfrmLocalizaNF::LocalizaNota(std::string& pFilial, std::string& pSerie, std::string& pEcf, std::string& pNumero,
                                  int& pCro) {
    Colunas();
    const TdmLocalizaNF::TContagem contagem = dm_.ContaDocumentos(pFilial, pSerie, pEcf, pNumero);
    if (contagem.Quantidade == 1) {
        pCro = contagem.MenorCro;
        return true;
    }
    if (contagem.Quantidade >= 2) {
        // Prepara takes the document filters from here when the dialog shows, so both members must
        // be set before ExibeModal. The CRO is not known yet and starts at 0.
        selecao_ = {pFilial, pSerie, pEcf, pNumero, 0};
        preenchida_ = true;
    }
    const bool escolheu = ExibeModal() == QDialog::Accepted;
    // The flag may be cleared only after the dialog has closed, because Prepara and the close key
    // read it while it is open. The copy remembers whether there is a cleanup to do.
    const bool erapreenchida = preenchida_;
    preenchida_ = false;
    if (escolheu) {
        pFilial = selecao_.Filial;
        pSerie = selecao_.Serie;
        pEcf = selecao_.Ecf;
        pNumero = selecao_.Numero;
        pCro = selecao_.Cro;
    }
    // Only filters filled from the caller's key are wiped. Filters the user typed stay for the
    // next showing.
    if (erapreenchida)
        LimpaFiltros();
    return escolheu;
}

// Undoes what a prefilled search leaves behind: brings back the hidden filter panel, closes the
// result and empties the filters it covers. Cancela comes early so that the controls are unlocked
// and the query is closed before the values change.
void TfrmLocalizaNF::LimpaFiltros() {
    Splitter->show();
    Splitter->Expande();
    Cancela();
    dt_PerIni->SetDate(TDateTime());
    dt_PerFim->SetDate(TDateTime());
    cb_FilDoc->setCurrentIndex(-1);
    for (QLineEdit* e : {ed_SerDoc, ed_EcfDoc, ed_NumDoc, cd_CodCli, ed_NomCli})
        e->clear();
    cb_Nature->setCurrentIndex(-1);
    cb_FilCli->setCurrentIndex(-1);
    cb_ApeVen->setCurrentIndex(-1);
    // The amounts are bound to qr_Var, so they are renewed through the data set and not in the
    // edits. The Refresh calls then make the edits show the new content.
    if (dm_.qr_Var.Active())
        dm_.AbreValores();
    ed_ValIni->Refresh();
    ed_ValFim->Refresh();
    // Unchecking fires toggled, which disables the controls of each group through HabilitaCaixa.
    for (QCheckBox* c : {ch_Periodo, ch_Documento, ch_Natureza, ch_Cliente, ch_Vendedor, ch_Valor})
        c->setChecked(false);
    cb_Ordem->setCurrentIndex(0);
}

// Runs each time the program shows the dialog, since the object may be shown again with filters
// from the previous use. It reloads the lists without losing the chosen values, drops an old
// result and, for a prefilled key, fills the document filter and searches.
void TfrmLocalizaNF::Prepara() {
    for (const auto& [caixa, campo] : {std::pair<QCheckBox*, QWidget*>{ch_CodAvulsoIniCom, ed_CODAVUIniCom},
                                       {ch_CodAvulsoContem, ed_CODAVUContem},
                                       {ck_FiltraSerieSat, ed_FiltraSerieSat},
                                       {ck_FiltraNumeroCFeSat, ed_FiltraNumeroCFeSat}})
        HabilitaProprio(caixa, campo);
    for (const auto& [combo, numero] :
         {std::pair<TMappedComboBox*, int>{cb_FilDoc, 31}, {cb_FilCli, 31}, {cb_ApeVen, 55}}) {
        // The value is saved before the list is reloaded and set again afterwards, so the user's
        // earlier choice survives a new showing.
        const std::string valor = combo->Value();
        dmDominio().CarregaComboPadrao(*combo, numero);
        combo->SetValue(valor);
    }
    const QString natureza = cb_Nature->currentText();
    cb_Nature->clear();
    for (const std::string& n : dm_.Naturezas())
        cb_Nature->addItem(QString::fromStdString(n));
    // The nature is found again by its text, since its position may differ in the new list. If it
    // is no longer there, findText gives -1 and the combo is left without a choice.
    cb_Nature->setCurrentIndex(cb_Nature->findText(natureza));
    if (!dm_.qr_Var.Active())
        dm_.AbreValores();
    DefineFormatoCampo(dm_.qr_Var.FieldByName("VALOR1"), 12, 2, false, 0);
    DefineFormatoCampo(dm_.qr_Var.FieldByName("VALOR2"), 12, 2, false, 0);
    ed_ValIni->Refresh();
    ed_ValFim->Refresh();
    // A result left open by the last showing is closed, so the dialog starts with usable filters.
    if (btCancelar->isEnabled())
        Cancela();
    if (!preenchida_)
        return;
    // the bar finds the panel it hides by its place, which the layout gives
    if (layout())
        layout()->activate();
    Splitter->Recolhe();
    Splitter->hide();
    // Checking the box enables the document controls through toggled. The fields must be filled
    // before Pesquisa runs, because it clears selecao_ once the query is open.
    ch_Documento->setChecked(true);
    cb_FilDoc->SetValue(selecao_.Filial);
    ed_SerDoc->setText(QString::fromStdString(selecao_.Serie));
    ed_EcfDoc->setText(QString::fromStdString(selecao_.Ecf));
    ed_NumDoc->setText(QString::fromStdString(selecao_.Numero));
    Pesquisa();
}

// Takes a snapshot of the screen. Values are copied even when their box is unchecked, so whoever
// uses the result must look at the flag before the value. The amounts stay empty while qr_Var is
// closed, and the nature is empty when none is chosen. Call SaiDoControle first, or the field
// being edited may still hold unfinished text.
TCriteriosNota TfrmLocalizaNF::Criterios() const {
    TCriteriosNota c;
    c.Periodo = ch_Periodo->isChecked();
    c.DataInicial = dt_PerIni->Date();
    c.DataFinal = dt_PerFim->Date();
    c.Documento = ch_Documento->isChecked();
    c.FilDoc = cb_FilDoc->Value();
    c.SerDoc = TextOf(ed_SerDoc);
    c.EcfDoc = TextOf(ed_EcfDoc);
    c.NumDoc = TextOf(ed_NumDoc);
    c.Natureza = ch_Natureza->isChecked();
    c.NomeNatureza = cb_Nature->currentIndex() < 0 ? std::string() : cb_Nature->currentText().toStdString();
    c.Cliente = ch_Cliente->isChecked();
    c.FilCli = cb_FilCli->Value();
    c.CodCli = TextOf(cd_CodCli);
    c.Vendedor = ch_Vendedor->isChecked();
    c.CodVendedor = cb_ApeVen->Value();
    c.Valor = ch_Valor->isChecked();
    if (dm_.qr_Var.Active()) {
        c.ValorInicial = dm_.qr_Var.FieldByName("VALOR1").AsString();
        c.ValorFinal = dm_.qr_Var.FieldByName("VALOR2").AsString();
    }
    c.TipoEmissao = ch_TipoEmissao->isChecked();
    c.IndiceTipoEmissao = cb_TipoEmissao->currentIndex();
    c.AvulsoIniciaCom = ch_CodAvulsoIniCom->isChecked();
    c.TextoIniciaCom = TextOf(ed_CODAVUIniCom);
    c.AvulsoContem = ch_CodAvulsoContem->isChecked();
    c.TextoContem = TextOf(ed_CODAVUContem);
    c.CartaCorrecao = ch_CartaCorrecao->isChecked();
    c.SerieSat = ck_FiltraSerieSat->isChecked();
    c.TextoSerieSat = TextOf(ed_FiltraSerieSat);
    c.NumeroCfe = ck_FiltraNumeroCFeSat->isChecked();
    c.TextoNumeroCfe = TextOf(ed_FiltraNumeroCFeSat);
    c.OrdemDocumento = cb_Ordem->currentIndex() == 1;
    return c;
}

// Finishes the edit in progress before its values are read. Buttons and shortcut keys can act
// while the cursor is still in a field, and then neither the padding nor the partner lookup would
// have run. An amount edit is written to its data set first, and dropping the focus then triggers
// editingFinished.
void TfrmLocalizaNF::SaiDoControle() {
    // the exit handlers of the field being left run first
    if (QWidget* w = focusWidget()) {
        if (auto* e = dynamic_cast<TDbEdit*>(w))
            e->UpdateRecord();
        w->clearFocus();
    }
}

// Returns true only when rows were found. A validation warning or a "no" to the slow search
// question stops it before the query is touched, with the filters still open for correction. An
// empty result shows a message and goes back to the filters through Cancela.
bool TfrmLocalizaNF::Pesquisa() {
    SaiDoControle();
    // A checked period without an end date runs up to today. The date is put in the field and not
    // just in the criteria, so the user sees which limit was used.
    if (ch_Periodo->isChecked() && !dt_PerFim->HasDate())
        dt_PerFim->SetDate(Date());
    const TCriteriosNota c = Criterios();
    const TValidacaoNota v = ValidaCriterios(c);
    if (!v.Aviso.empty()) {
        ExibeMensagem(v.Aviso, "Aviso", TTipoMensagem::Aviso);
        return false;
    }
    if (v.Demorada && ExibeMensagem("Essa pesquisa fará uma busca demorada. Deseja continuar?", "Aviso",
                                    TTipoMensagem::SimNao) != idYes)
        return false;
    std::string codnat;
    if (c.Natureza) {
        try {
            codnat = dm_.CodigoNatureza(c.NomeNatureza);
        } catch (const std::exception&) {
            ExibeMensagem("Não foi possível obter a chave primária da tabela.", "Erro", TTipoMensagem::Erro);
        }
    }
    dm_.MontaPesquisa(c, codnat);
    {
        // The inner block limits the wait cursor to the opening of the query, so the message boxes
        // that follow appear with the normal one.
        TWaitCursor espera;
        dm_.qr_DinLocalizaNF.Open();
    }
    // The earlier key is forgotten before the new rows are read. Otherwise an empty result would
    // leave the old invoice selected.
    selecao_ = TChaveNota();
    DefineFormatoCampo(dm_.qr_DinLocalizaNF.FieldByName("VLRNOT"), 12, 2, false, 0);
    DefineFormatoCampo(dm_.qr_DinLocalizaNF.FieldByName("VLRLIQ"), 12, 2, false, 0);
    const bool achou = !dm_.qr_DinLocalizaNF.IsEmpty();
    if (!achou) {
        ExibeMensagem("Nenhum registro satisfaz a condição", "Erro", TTipoMensagem::Erro);
        Cancela();
    } else {
        // The filters are locked while the result is shown, so what they display keeps matching
        // the rows in the grid. Changing them requires Cancela first.
        btPesquisar->setEnabled(false);
        HabilitaControles(pnFiltros, false);
        btCancelar->setEnabled(true);
        btOk->setEnabled(true);
        gd_NF->setEnabled(true);
        gd_NF->ApplySelected();
        // The first row is selected explicitly, so OK works right after the search without the
        // user moving in the grid.
        AtualizaSelecao();
        if (gd_NF->isVisible())
            gd_NF->View()->setFocus();
    }
    AtualizaCoresCampos(pnFiltros);
    return achou;
}

// Closes the result and returns to the filters. It is also used after an empty search and by
// LimpaFiltros, so it must work when no result is open.
void TfrmLocalizaNF::Cancela() {
    dm_.qr_DinLocalizaNF.Close();
    gd_NF->setEnabled(false);
    btPesquisar->setEnabled(true);
    btCancelar->setEnabled(false);
    btOk->setEnabled(false);
    // This enables everything in the panel, including controls whose box is unchecked. The two
    // loops after it must therefore run afterwards to disable those again.
    HabilitaControles(pnFiltros, true);
    for (QCheckBox* c : {ch_Periodo, ch_Documento, ch_Natureza, ch_Cliente, ch_Vendedor, ch_Valor, ch_TipoEmissao})
        HabilitaCaixa(c);
    for (const auto& [caixa, campo] : {std::pair<QCheckBox*, QWidget*>{ch_CodAvulsoIniCom, ed_CODAVUIniCom},
                                       {ch_CodAvulsoContem, ed_CODAVUContem},
                                       {ck_FiltraSerieSat, ed_FiltraSerieSat},
                                       {ck_FiltraNumeroCFeSat, ed_FiltraNumeroCFeSat}})
        HabilitaProprio(caixa, campo);
    ed_NomCli->setEnabled(true);
    SetControlColor(ed_NomCli, clBtnFace);
    AtualizaCoresCampos(pnFiltros);
}

// Copies the key of the current row to selecao_. With the query closed or empty it returns without
// changing anything, so late grid or mouse events cannot replace the key with blanks.
void TfrmLocalizaNF::AtualizaSelecao() {
    TDataSet& q = dm_.qr_DinLocalizaNF;
    if (!q.Active() || q.IsEmpty())
        return;
    selecao_.Filial = q.FieldByName("CODFIL").AsString();
    selecao_.Serie = q.FieldByName("CODSER").AsString();
    selecao_.Ecf = q.FieldByName("NUMECF").AsString();
    selecao_.Numero = q.FieldByName("NUMNOT").AsString();
    selecao_.Cro = q.FieldByName("CNT_RO").AsInteger();
}

void TfrmLocalizaNF::Confirma() {
    SaiDoControle();
    // The key parts are joined and trimmed, so a key made only of blanks counts as no selection.
    // The CRO is left out because it is a number and would never look empty.
    if (!Trim(selecao_.Filial + selecao_.Serie + selecao_.Ecf + selecao_.Numero).empty()) {
        accept();
        return;
    }
    ExibeMensagem("Nenhum item foi selecionado", "Aviso", TTipoMensagem::Aviso);
}

// Completes a typed partner code when the field is left. The code is padded to six positions, so
// "45" is looked up as four blanks and "45", together with the branch in cb_FilCli. An empty code
// or a lookup that returns false leaves the fields as they are.
void TfrmLocalizaNF::cd_CodCliExit() {
    const std::string codigo = Trim(TextOf(cd_CodCli));
    if (codigo.empty())
        return;
    std::string filial = cb_FilCli->Value(), chave = PreencheEsquerda(codigo, U' ', 6);
    if (!frmAchaPar().PesquisaParceiro(filial, chave, false))
        return;
    cb_FilCli->SetValue(filial);
    cd_CodCli->setText(QString::fromStdString(chave));
    dm_.AbreParceiro(filial, chave);
    ed_NomCli->setText(QString::fromStdString(
        dm_.qr_Parceiro.IsEmpty() ? std::string() : dm_.qr_Parceiro.FieldByName("NOMCLI").AsString()));
}

// The "..." button: the lookup starts with an empty key and the chosen branch and code are written
// back. Setting the text does not fire editingFinished, so the name has to be loaded here as well.
void TfrmLocalizaNF::BuscaCliente() {
    std::string filial, codigo;
    if (!frmAchaPar().PesquisaParceiro(filial, codigo, false))
        return;
    cb_FilCli->SetValue(filial);
    cd_CodCli->setText(QString::fromStdString(codigo));
    dm_.AbreParceiro(filial, codigo);
    ed_NomCli->setText(QString::fromStdString(
        dm_.qr_Parceiro.IsEmpty() ? std::string() : dm_.qr_Parceiro.FieldByName("NOMCLI").AsString()));
}

// "Q" gives picture 50 and "C" picture 9. Any other code, an empty one included, gives 24, so each
// row has a picture.
int TfrmLocalizaNF::FiguraSituacao(const std::string& pCodigo) {
    if (pCodigo == "Q")
        return kFiguraQuitada;
    if (pCodigo == "C")
        return kFiguraCancelada;
    return kFiguraOutra;
}

// Replaces the letter in FLGEST with its picture. The field name is compared with what
// IdentificadorBanco returns, not with the plain literal. The cell is filled first so that the
// picture is drawn on a clean background. The grid hook ignores the result, and false means that
// nothing was drawn.
bool TfrmLocalizaNF::DesenhaSituacao(TGridCanvas& pCanvas, TField& pCampo) {
    if (pCampo.FieldName() != vendalo::IdentificadorBanco("FLGEST"))
        return false;
    pCanvas.FillCell();
    pCanvas.DrawPicture(ImagensFormularios16().GetBitmap(FiguraSituacao(pCampo.AsString())), clOlive);
    return true;
}

void TfrmLocalizaNF::showEvent(QShowEvent* pEvento) {
    TDialogoPesquisa::showEvent(pEvento);
    // Spontaneous events come from the window system, such as restoring a minimized window.
    // Running Prepara for them would close the result the user is looking at.
    if (pEvento->spontaneous())
        return;
    Prepara();
}

// Refreshes the selection on mouse moves over the rows. The event is still passed to the base
// class, so the grid and the dialog's own handling keep working.
bool TfrmLocalizaNF::eventFilter(QObject* pObjeto, QEvent* pEvento) {
    if (pObjeto == gd_NF->View()->viewport() && pEvento->type() == QEvent::MouseMove)
        AtualizaSelecao();
    return TDialogoPesquisa::eventFilter(pObjeto, pEvento);
}

void RegistraJanelaLocalizaNF() {
    GaranteJanela<TfrmLocalizaNF>("TfrmLocalizaNF");
}

// Uses the same name string as RegistraJanelaLocalizaNF above, and the two must stay equal.
TfrmLocalizaNF& frmLocalizaNF() {
    return JanelaPesquisa<TfrmLocalizaNF>("TfrmLocalizaNF");
}

/*
 * Builds the label-printing screen for products: tabbed filters on the left, the product grid and
 * print controls on the right. The constructor creates the widgets, connects them and loads the
 * class names, while the first display fills the lists and picks the starting mode. The chosen
 * selection mode governs the filters: ConfiguraSelecao reads a table with one letter per mode and
 * switches each input, often by calling the same handlers the check boxes use. Look-up fields pad
 * the typed code and then search with it. DesativaPesquisa locks the filters and, when it unlocks
 * them, reapplies the mode.
 */
#include "sales/products/KVFETQPR.h"

#include "platform/rtl/Exception.h"
#include "platform/rtl/StrUtils.h"
#include "platform/rtl/TStringList.h"
#include "platform/ui/Controls.h"
#include "platform/ui/EventGuard.h"
#include "platform/ui/QtText.h"
#include "platform/ui/TComboDlg.h"
#include "platform/ui/TDbGrid.h"
#include "platform/ui/TMappedComboBox.h"
#include "sales/foundation/FuncoesGerais.h"
#include "sales/foundation/KVDDOMIN.h"
#include "sales/foundation/KVUCaracterizacao.h"
#include "sales/foundation/KVUMensagem.h"
#include "sales/foundation/KVUTipoMensagem.h"
#include "sales/products/KVFLCPAR.h"
#include "sales/products/KVFLCPRO.h"
#include "sales/products/ServicosProdutos.h"
#include "sales/shell/RegistroFormularios.h"
#include "sales/shell/Sessao.h"
#include "sales/shell/kvcFiltroData.h"
#include "sales/ui/FuncoesTela.h"
#include "sales/ui/TravaControles.h"
#include "shared/base/KVUFuncoes.h"
#include "shared/db/KVUSQLAD.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QSpinBox>
#include <QStyle>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

// Domain lists of the screen.
constexpr int kListaFiliais = 31, kListaDepartamentos = 4, kListaEtiquetas = 5, kListaNaturezas = 60;

// "on": enabled and white; "off": disabled and grey.
void Liga(QWidget* w, bool pLigado) {
    w->setEnabled(pLigado);
    SetControlColor(w, pLigado ? clWindow : clBtnFace);
}

// An input behind a check box is on only while its box is ticked and enabled.
void Atras(QWidget* w, const QCheckBox* pCaixa) {
    Liga(w, pCaixa->isChecked() && pCaixa->isEnabled());
}

// Returns the pointer it receives, so a widget can be created, named and stored in one expression.
// The names matter at run time: CheckBoxClick finds its combo by object name.
template <class W> W* Nomeia(W* w, const char* pNome) {
    w->setObjectName(QString::fromLatin1(pNome));
    return w;
}

QCheckBox* Caixa(QWidget* pPai, const char* pNome, const char* pTexto) {
    return Nomeia(new QCheckBox(QString::fromUtf8(pTexto), pPai), pNome);
}

// A length of 0 leaves Qt's own limit in place.
QLineEdit* Edita(QWidget* pPai, const char* pNome, int pTamanho = 0, bool pMaiusculo = false) {
    auto* e = Nomeia(new QLineEdit(pPai), pNome);
    if (pTamanho > 0)
        e->setMaxLength(pTamanho);
    if (pMaiusculo)
        CampoMaiusculo(e);
    return e;
}

TMappedComboBox* Lista(QWidget* pPai, const char* pNome) {
    return Nomeia(new TMappedComboBox(pPai), pNome);
}

TComboDlg* Dialogo(QWidget* pPai, const char* pNome, int pTamanho) {
    auto* c = Nomeia(new TComboDlg(pPai), pNome);
    c->setMaxLength(pTamanho);
    return c;
}

// The trimmed text aligned right with blanks to n characters (a longer one stays).
std::string Alinha(const std::string& pTexto, int n) {
    // "42" with n = 6 becomes four blanks followed by 42. Because an empty field turns into
    // blanks, a later test for emptiness has to trim first, as DB_com_codforExit does.
    return PreencheEsquerda(Trim(pTexto), U' ', n);
}

// Inputs of the selection modes: on (S), off (N), behind its box (B), unchanged (U), enabled only when already
// ticked (T), off and unticked (X).
enum TEntrada {
    enComprada,
    enPeriodo,
    enEstoqueMenor,
    enInformada,
    enSomenteFilial,
    enListaFilial,
    enFormato,
    enTabelas,
    enOutrosFiltros,
    enProdutorDepartamento,
    enClasses,
    enNatureza,
    enNFEmitida,
    enNFCompra,
    enDAV,
    enCodigoProduto,
    // Has to stay last, since the static_assert below takes the number of inputs from it.
    enTextos,
};

struct TLinhaSelecao {
    TEntrada Entrada;
    const char* Modos; // one letter per mode 0 to 6
};

// Read a row across the modes: enSomenteFilial is "STSSNNN", so the box is on in modes 0, 2 and 3,
// kept only if ticked in mode 1 and off from mode 4 on. Row order counts where one input depends
// on another: enSomenteFilial must precede enListaFilial, because the branch list is switched by
// the state its box has just been given.
constexpr TLinhaSelecao kSelecao[] = {
    {enComprada, "SNNNNNN"},      {enPeriodo, "SSSSSNX"},
    {enEstoqueMenor, "SSSSNNN"},  {enInformada, "SSSSNSN"},
    {enSomenteFilial, "STSSNNN"}, {enListaFilial, "BUBBNBN"},
    {enFormato, "SSSSNSN"},       {enTabelas, "SSSSUSU"},
    {enOutrosFiltros, "SSSSUSU"}, {enProdutorDepartamento, "SSSSNSN"},
    {enClasses, "SSSSNSS"},       {enNatureza, "NNNSNNN"},
    {enNFEmitida, "NNNSNNN"},     {enNFCompra, "SSNNNNN"},
    {enDAV, "NNNNSNN"},           {enCodigoProduto, "NNNNNSS"},
    {enTextos, "SSSSNSN"},
};
// Compares the number of rows only: enTextos + 1 is 17. A repeated input or a string shorter than
// seven letters is not caught here, so a new mode needs a letter added to every row.
static_assert(std::size(kSelecao) == enTextos + 1, "one line per input");

// A label, a tab and the value stored by the combo. This entry and kItemOrcamento share the value
// 2, so AjustaOrdenacao must not leave both in the list.
const char* const kItemNumero = "Número do Item\t2";
// the filter pane's width, widened to what its widest page needs
constexpr int kLarguraFiltros = 300;
const char* const kItemOrcamento = "Itens do Orçamento\t2";

} // namespace

// The order of the steps matters: the pages are built before they are wrapped in scroll areas,
// every widget exists before ConectaEventos touches it, and FormCreate comes last because it
// writes to labels and check boxes.
TfrmEtiquetasProd::TfrmEtiquetasProd(QWidget* pParent) : QWidget(pParent), dm(dmEtiquetasProd()) {
    setObjectName("frmEtiquetasProd");
    setWindowTitle(QStringLiteral("Etiquetas de Produtos"));
    setMinimumWidth(758);
    resize(1000, 640);
    auto* raiz = new QHBoxLayout(this);
    pn_Esquerda = Nomeia(new QWidget(this), "pn_Esquerda");
    pn_Esquerda->setFixedWidth(kLarguraFiltros);
    auto* esquerda = new QVBoxLayout(pn_Esquerda);
    esquerda->setContentsMargins(0, 0, 0, 0);
    nb_Filtros = Nomeia(new QTabWidget(pn_Esquerda), "nb_Filtros");
    esquerda->addWidget(nb_Filtros);
    CriaFiltros();
    CriaProdutos();
    CriaPromocao();
    CriaOutros();
    // the filter pages scroll when the screen is short, so that the search and print buttons stay on it
    for (int i = 0; i < nb_Filtros->count(); ++i) {
        QWidget* pagina = nb_Filtros->widget(i);
        // Taken before removeTab, which discards the tab together with its title.
        const QString titulo = nb_Filtros->tabText(i);
        auto* rolagem = new QScrollArea(nb_Filtros);
        rolagem->setObjectName(pagina->objectName() + QStringLiteral("Rolagem"));
        rolagem->setWidgetResizable(true);
        rolagem->setFrameShape(QFrame::NoFrame);
        rolagem->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        // never narrower than its page beside the vertical bar: what does not fit would be cut off
        rolagem->setMinimumWidth(pagina->minimumSizeHint().width() +
                                 rolagem->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, rolagem));
        // The page leaves the tab widget before the scroll area takes it as its child. Inserting
        // the scroll area at the same index keeps the tab order and keeps i valid for the next
        // turn.
        nb_Filtros->removeTab(i);
        rolagem->setWidget(pagina);
        nb_Filtros->insertTab(i, rolagem, titulo);
    }
    // Removing and inserting tabs can move the current one, so the first page is selected again.
    nb_Filtros->setCurrentIndex(0);
    // Measured again now that the scroll areas carry their minimum widths: a hint of 340 widens
    // the pane to 340, a hint of 250 leaves it at 300.
    pn_Esquerda->setFixedWidth(std::max(kLarguraFiltros, pn_Esquerda->minimumSizeHint().width()));
    btPesquisa = Nomeia(new QPushButton(QStringLiteral("&Pesquisar"), pn_Esquerda), "btPesquisa");
    btPesquisa->setToolTip(
        QString::fromUtf8("Localizar informações conforme os dados informados. Via teclado use F4."));
    btPesquisa->setAutoDefault(false);
    esquerda->addWidget(btPesquisa);
    raiz->addWidget(pn_Esquerda);
    CriaGrade();
    raiz->addWidget(pnlGrid, 1);
    // boxes and buttons as wide as their text, so that a click beside the text does not tick them
    for (QAbstractButton* b : findChildren<QAbstractButton*>())
        if (qobject_cast<QCheckBox*>(b) || qobject_cast<QRadioButton*>(b))
            b->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    // Connected after the pages set their starting values, so that those assignments run no
    // handler.
    ConectaEventos();
    // Installed on the application because a key press goes to the focused child, not to this
    // window; eventFilter then narrows it down to this screen.
    qApp->installEventFilter(this);
    FormCreate();
}

TfrmEtiquetasProd::~TfrmEtiquetasProd() {
    // Taken off first, so that no key press reaches the filter while the window is being torn
    // down.
    qApp->removeEventFilter(this);
}

void TfrmEtiquetasProd::CriaFiltros() {
    TabSheet0 = Nomeia(new QWidget(nb_Filtros), "TabSheet0");
    nb_Filtros->addTab(TabSheet0, QStringLiteral("Filtros"));
    auto* v = new QVBoxLayout(TabSheet0);
    rbSelecao = Nomeia(new QGroupBox(QString::fromUtf8("Seleção"), TabSheet0), "rbSelecao");
    auto* vs = new QVBoxLayout(rbSelecao);
    grupoSelecao = new QButtonGroup(rbSelecao);
    const char* modos[] = {"Compra / Transferência",
                           "Reajuste Programado",
                           "Reajuste Efetivado",
                           "Venda / Notas emitidas",
                           "DAV",
                           "Cadastro",
                           "Nenhuma"};
    for (int i = 0; i < 7; ++i) {
        auto* b = new QRadioButton(QString::fromUtf8(modos[i]), rbSelecao);
        b->setObjectName(QStringLiteral("rbSelecao%1").arg(i));
        // The id is the mode number: ModoSelecao returns it and kSelecao uses it as the position
        // of the letter. Reordering the texts above without the table would give a mode the inputs
        // of another.
        grupoSelecao->addButton(b, i);
        vs->addWidget(b);
    }
    v->addWidget(rbSelecao);
    gbPeriodo = Nomeia(new QGroupBox(QString::fromUtf8("Período"), TabSheet0), "gbPeriodo");
    auto* gp = new QGridLayout(gbPeriodo);
    DateDe = Nomeia(new QDateEdit(gbPeriodo), "DateDe");
    DateAte = Nomeia(new QDateEdit(gbPeriodo), "DateAte");
    for (QDateEdit* d : {DateDe, DateAte}) {
        d->setDisplayFormat("dd/MM/yyyy");
        d->setCalendarPopup(true);
        d->setFixedWidth(146);
    }
    chkHoras = Caixa(gbPeriodo, "chkHoras", "Especificar Horas:");
    HoraDe = Edita(gbPeriodo, "HoraDe");
    HoraAte = Edita(gbPeriodo, "HoraAte");
    for (QLineEdit* h : {HoraDe, HoraAte}) {
        // The mask admits digits only and keeps the colon. It does not check the range of hours or
        // minutes.
        h->setInputMask("99:99");
        h->setText("00:00");
        h->setVisible(false);
    }
    // Together with the 00:00 set in the loop, this makes the untouched hours span the whole day.
    HoraAte->setText("23:59");
    gp->addWidget(DateDe, 0, 0);
    gp->addWidget(HoraDe, 0, 1);
    gp->addWidget(DateAte, 1, 0);
    gp->addWidget(HoraAte, 1, 1);
    gp->addWidget(chkHoras, 2, 0, 1, 2);
    v->addWidget(gbPeriodo);
    gbQuantidade = Nomeia(new QGroupBox(QStringLiteral("Quantidade"), TabSheet0), "gbQuantidade");
    auto* gq = new QGridLayout(gbQuantidade);
    // Qt's automatic exclusion works among radio buttons of the same parent, so the two container
    // widgets make two independent pairs. Exclusion across the pairs is done in
    // rbQTDinformadaClick and rbQTDestoqueClick.
    auto* grupo1 = new QWidget(gbQuantidade);
    auto* g1 = new QVBoxLayout(grupo1);
    g1->setContentsMargins(0, 0, 0, 0);
    rbQTDcomprada = Nomeia(new QRadioButton(QStringLiteral("Comprada / Transferida"), grupo1), "rbQTDcomprada");
    rbQTDestoque = Nomeia(new QRadioButton(QString::fromUtf8("Até saldo de estoque"), grupo1), "rbQTDestoque");
    g1->addWidget(rbQTDcomprada);
    g1->addWidget(rbQTDestoque);
    auto* grupo2 = new QWidget(gbQuantidade);
    auto* g2 = new QVBoxLayout(grupo2);
    g2->setContentsMargins(0, 0, 0, 0);
    rbQTDinformada = Nomeia(new QRadioButton(QStringLiteral("Informada"), grupo2), "rbQTDinformada");
    rbQTDinformada->setToolTip(QStringLiteral("Traz valor informado"));
    rbQTDmenorvalor = Nomeia(new QRadioButton(QStringLiteral("Menor valor"), grupo2), "rbQTDmenorvalor");
    rbQTDmenorvalor->setToolTip(QStringLiteral("Menor valor entre o saldo atual e o informado"));
    g2->addWidget(rbQTDinformada);
    g2->addWidget(rbQTDmenorvalor);
    QtdInformada = Nomeia(new QSpinBox(gbQuantidade), "QtdInformada");
    QtdInformada->setRange(0, 9999999);
    gq->addWidget(grupo1, 0, 0);
    gq->addWidget(grupo2, 0, 1);
    gq->addWidget(QtdInformada, 1, 1);
    v->addWidget(gbQuantidade);
    auto* f = new QFormLayout;
    chkFilial = Caixa(TabSheet0, "chkFilial", "Somente Filial");
    edFilial = Lista(TabSheet0, "edFilial");
    f->addRow(chkFilial, edFilial);
    luTabelaPreco = Nomeia(new QComboBox(TabSheet0), "luTabelaPreco");
    luTabelaSegundoPreco = Nomeia(new QComboBox(TabSheet0), "luTabelaSegundoPreco");
    f->addRow(QString::fromUtf8("Tabela de Preços"), luTabelaPreco);
    f->addRow(QString::fromUtf8("Tabela Segundo Preço"), luTabelaSegundoPreco);
    cb_Ordena = Lista(TabSheet0, "cb_Ordena");
    // Value 2 is left out here on purpose of the mode: AjustaOrdenacao adds it, with the fitting
    // label, when the mode has it.
    TStringList ordens;
    for (const char* o :
         {"Sem Ordenação\t0", "Descrição + Especificação\t1", "Especificação + Subdivisão + Divisão\t3",
          "Especificação + Divisão + Subdivisão\t4", "Descrição + Especificação + Divisão + Subdivisão\t5",
          "Descrição + Especificação + Subdivisão + Divisão\t6"})
        ordens.Add(o);
    cb_Ordena->SetItems(ordens);
    // Set after the items, since the value is looked up among them.
    cb_Ordena->SetValue("0");
    f->addRow(QString::fromUtf8("Ordenação"), cb_Ordena);
    cbReferencia = Nomeia(new QComboBox(TabSheet0), "cbReferencia");
    cbReferencia->addItems(
        {QStringLiteral("Qualquer tamanho"), QStringLiteral("Exceto EAN13"), QStringLiteral("Somente EAN13")});
    f->addRow(QString::fromUtf8("Tipo de referência"), cbReferencia);
    v->addLayout(f);
    v->addStretch();
}

void TfrmEtiquetasProd::CriaProdutos() {
    TabSheet1 = Nomeia(new QWidget(nb_Filtros), "TabSheet1");
    nb_Filtros->addTab(TabSheet1, QStringLiteral("Produtos"));
    auto* v = new QVBoxLayout(TabSheet1);
    gbProduto = Nomeia(new QGroupBox(TabSheet1), "gbProduto");
    auto* gp = new QGridLayout(gbProduto);
    ch_CodPro = Caixa(gbProduto, "ch_CodPro", "Código");
    cb_FilPro = Lista(gbProduto, "cb_FilPro");
    cd_CodPro = Dialogo(gbProduto, "cd_CodPro", 6);
    ed_DesPro = Edita(gbProduto, "ed_DesPro");
    ed_DesPro->setReadOnly(true);
    // Tag 2 marks the inputs that ch_CodProClick switches as a group. The description box has no
    // tag and stays a read-only display.
    SetTag(cb_FilPro, 2);
    SetTag(cd_CodPro, 2);
    gp->addWidget(ch_CodPro, 0, 0);
    gp->addWidget(cb_FilPro, 0, 1);
    gp->addWidget(cd_CodPro, 0, 2);
    gp->addWidget(ed_DesPro, 1, 0, 1, 3);
    v->addWidget(gbProduto);
    gbProdutor = Nomeia(new QGroupBox(TabSheet1), "gbProdutor");
    auto* gm = new QGridLayout(gbProdutor);
    CheckBoxMarca = Caixa(gbProdutor, "CheckBoxMarca", "Produtor");
    edMarcaFil = Lista(gbProdutor, "edMarcaFil");
    ComboDlgMarca = Dialogo(gbProdutor, "ComboDlgMarca", 6);
    DBNOMMAR = Edita(gbProdutor, "DBNOMMAR");
    DBNOMMAR->setReadOnly(true);
    gm->addWidget(CheckBoxMarca, 0, 0);
    gm->addWidget(edMarcaFil, 0, 1);
    gm->addWidget(ComboDlgMarca, 0, 2);
    gm->addWidget(DBNOMMAR, 1, 0, 1, 3);
    CheckBoxDepto = Caixa(gbProdutor, "CheckBoxDepto", "Departamento");
    ComboDepto = Lista(gbProdutor, "ComboDepto");
    gm->addWidget(CheckBoxDepto, 2, 0);
    gm->addWidget(ComboDepto, 2, 1, 1, 2);
    // The arrays count from 0 and the object names from 1, so index 0 holds CheckBoxClasse1 and
    // ComboClasse1. The numbers in the two names must agree, because CheckBoxClick derives one
    // from the other.
    for (int i = 0; i < 4; ++i) {
        const std::string n = std::to_string(i + 1);
        CheckBoxClasse[i] = Caixa(gbProdutor, ("CheckBoxClasse" + n).c_str(), "");
        ComboClasse[i] = Lista(gbProdutor, ("ComboClasse" + n).c_str());
        DBTextClass[i] = Nomeia(new QLabel(gbProdutor), ("DBTextClass" + n).c_str());
        gm->addWidget(CheckBoxClasse[i], 3 + i, 0);
        gm->addWidget(DBTextClass[i], 3 + i, 1);
        gm->addWidget(ComboClasse[i], 3 + i, 2);
    }
    v->addWidget(gbProdutor);
    // Creates a group with a "starts with" and a "contains" input. The pointers come in by
    // reference, so the widgets land directly in the members, and the group is appended to the
    // page in the order of the calls.
    auto grupo = [&](QGroupBox*& g, const char* pNome, const char* pTitulo, QLineEdit*& a, const char* na,
                     QLineEdit*& b, const char* nb) {
        g = Nomeia(new QGroupBox(QString::fromUtf8(pTitulo), TabSheet1), pNome);
        auto* f = new QFormLayout(g);
        a = Edita(g, na, 60, true);
        b = Edita(g, nb, 60, true);
        f->addRow(QStringLiteral("Inicia com"), a);
        f->addRow(QString::fromUtf8("Contém"), b);
        v->addWidget(g);
    };
    gbReferencia = Nomeia(new QGroupBox(TabSheet1), "gbReferencia");
    auto* gr = new QHBoxLayout(gbReferencia);
    ckREFBAS = Caixa(gbReferencia, "ckREFBAS", "Ref. Básica");
    edREFBAS = Edita(gbReferencia, "edREFBAS", 20, true);
    edREFBAS->setToolTip(QString::fromUtf8("Utilize o sinal % para indicar referência parcial"));
    gr->addWidget(ckREFBAS);
    gr->addWidget(edREFBAS);
    v->addWidget(gbReferencia);
    grupo(gbNome, "gbNome", "Produto", edProdutoInicia, "edProdutoInicia", edProdutoContem, "edProdutoContem");
    grupo(gbEspecificacao, "gbEspecificacao", "Especificação", edEspecificacaoInicia, "edEspecificacaoInicia",
          edEspecificacaoContem, "edEspecificacaoContem");
    grupo(gbMarca, "gbMarca", "Marca", edMarIni, "edMarIni", edMarCon, "edMarCon");
    v->addStretch();
}

void TfrmEtiquetasProd::CriaPromocao() {
    TabSheet2 = Nomeia(new QWidget(nb_Filtros), "TabSheet2");
    nb_Filtros->addTab(TabSheet2, QString::fromUtf8("Promoção"));
    auto* v = new QVBoxLayout(TabSheet2);
    gbPromocao = Nomeia(new QGroupBox(TabSheet2), "gbPromocao");
    auto* gp = new QGridLayout(gbPromocao);
    ChkFilPromo = Caixa(gbPromocao, "ChkFilPromo", "Filial");
    DBFilialPromo = Lista(gbPromocao, "DBFilialPromo");
    // Tag 2 puts this list under HabilitaCamposPorTag, which both promotion check boxes call.
    SetTag(DBFilialPromo, 2);
    ck_PromoSemFilial = Caixa(gbPromocao, "ck_PromoSemFilial", "Sem Filial Cadastrada");
    gp->addWidget(ChkFilPromo, 0, 0);
    gp->addWidget(DBFilialPromo, 0, 1);
    gp->addWidget(ck_PromoSemFilial, 1, 0, 1, 2);
    v->addWidget(gbPromocao);
    gbValidade = Nomeia(new QGroupBox(QStringLiteral("Validade"), TabSheet2), "gbValidade");
    auto* gv = new QVBoxLayout(gbValidade);
    FiltroData = Nomeia(new TkvFiltroData(gbValidade), "FiltroData");
    FiltroData->AdicionaFaixa("Inicial", "CPM3.DATINI");
    FiltroData->AdicionaFaixa("Final", "CPM3.DATFIM");
    gv->addWidget(FiltroData);
    v->addWidget(gbValidade);
    rgDataEntre = Nomeia(new QGroupBox(TabSheet2), "rgDataEntre");
    auto* gr = new QVBoxLayout(rgDataEntre);
    rbDentro = Nomeia(new QRadioButton(QString::fromUtf8("Somente promoções na validade abaixo."), rgDataEntre),
                      "rgDataEntre0");
    rbFora = Nomeia(new QRadioButton(QString::fromUtf8("Exceto promoções na validade abaixo."), rgDataEntre),
                    "rgDataEntre1");
    rbDentro->setChecked(true);
    gr->addWidget(rbDentro);
    gr->addWidget(rbFora);
    // Position 1 places the choice between the branch group and the validity group, so that
    // "abaixo" in its texts really refers to the dates under it.
    v->insertWidget(1, rgDataEntre);
    v->addStretch();
}

// The three document groups serve different modes, as kSelecao lays down: the issued invoice
// belongs to mode 3, the purchase invoice to modes 0 and 1, and the DAV to mode 4.
// ConfiguraSelecao turns them on and off, so nothing is enabled or disabled here.
void TfrmEtiquetasProd::CriaOutros() {
    TabSheet3 = Nomeia(new QWidget(nb_Filtros), "TabSheet3");
    nb_Filtros->addTab(TabSheet3, QStringLiteral("Outros Filtros"));
    auto* v = new QVBoxLayout(TabSheet3);
    gbNFEmitida = Nomeia(new QGroupBox(QStringLiteral("NF Emitida"), TabSheet3), "gbNFEmitida");
    auto* fe = new QFormLayout(gbNFEmitida);
    ed_CodFil = Lista(gbNFEmitida, "ed_CodFil");
    ed_CodSer = Edita(gbNFEmitida, "ed_CodSer", 2, true);
    ed_NumEcf = Edita(gbNFEmitida, "ed_NumEcf", 3);
    ed_NumNot = Edita(gbNFEmitida, "ed_NumNot", 8);
    fe->addRow(QStringLiteral("Filial"), ed_CodFil);
    fe->addRow(QString::fromUtf8("Série"), ed_CodSer);
    fe->addRow(QStringLiteral("ECF"), ed_NumEcf);
    fe->addRow(QString::fromUtf8("Número"), ed_NumNot);
    v->addWidget(gbNFEmitida);
    auto* f = new QFormLayout;
    ch_Natureza = Caixa(TabSheet3, "ch_Natureza", "Natureza");
    cb_Nature = Lista(TabSheet3, "cb_Nature");
    f->addRow(ch_Natureza, cb_Nature);
    ckFormato = Caixa(TabSheet3, "ckFormato", "Somente do Formato");
    cbGridFormato = Lista(TabSheet3, "cbGridFormato");
    f->addRow(ckFormato, cbGridFormato);
    v->addLayout(f);
    gbNFCompra = Nomeia(new QGroupBox(QStringLiteral("NF Compra"), TabSheet3), "gbNFCompra");
    auto* fc = new QFormLayout(gbNFCompra);
    ed_com_CodFil = Lista(gbNFCompra, "ed_com_CodFil");
    ed_com_filfor = Lista(gbNFCompra, "ed_com_filfor");
    DB_com_codfor = Dialogo(gbNFCompra, "DB_com_codfor", 6);
    ed_com_CodSer = Edita(gbNFCompra, "ed_com_CodSer", 2, true);
    ed_com_SubSer = Edita(gbNFCompra, "ed_com_SubSer", 3);
    ed_com_NumNot = Edita(gbNFCompra, "ed_com_NumNot", 9);
    fc->addRow(QStringLiteral("Filial"), ed_com_CodFil);
    auto* fornecedor = new QHBoxLayout;
    fornecedor->addWidget(ed_com_filfor);
    fornecedor->addWidget(DB_com_codfor);
    fc->addRow(QStringLiteral("Fornecedor"), fornecedor);
    fc->addRow(QString::fromUtf8("Série"), ed_com_CodSer);
    fc->addRow(QString::fromUtf8("Sub-série"), ed_com_SubSer);
    fc->addRow(QString::fromUtf8("Número"), ed_com_NumNot);
    v->addWidget(gbNFCompra);
    gbDAV = Nomeia(new QGroupBox(QStringLiteral("DAV"), TabSheet3), "gbDAV");
    auto* fd = new QFormLayout(gbDAV);
    cbFilOrc = Lista(gbDAV, "cbFilOrc");
    DBNUMORC = Dialogo(gbDAV, "DBNUMORC", 10);
    fd->addRow(QStringLiteral("Filial"), cbFilOrc);
    fd->addRow(QString::fromUtf8("Número"), DBNUMORC);
    v->addWidget(gbDAV);
    v->addStretch();
}

void TfrmEtiquetasProd::CriaGrade() {
    pnlGrid = Nomeia(new QWidget(this), "pnlGrid");
    auto* v = new QVBoxLayout(pnlGrid);
    ToolBar3 = Nomeia(new QToolBar(pnlGrid), "ToolBar3");
    btZoom = Nomeia(new QToolButton(ToolBar3), "btZoom");
    btZoom->setText(QStringLiteral("Zoom"));
    btZoom->setToolTip(QString::fromUtf8("Ativar exibição detalhada"));
    btnApagaRegistro = Nomeia(new QToolButton(ToolBar3), "btnApagaRegistro");
    btnApagaRegistro->setText(QStringLiteral("Excluir registro"));
    btnApagaRegistro->setToolTip(QStringLiteral("Excluir registro"));
    ToolBar3->addWidget(btZoom);
    ToolBar3->addWidget(btnApagaRegistro);
    v->addWidget(ToolBar3);
    grdProduto = Nomeia(new TDbGrid(pnlGrid), "grdProduto");
    v->addWidget(grdProduto, 1);
    pnlZoom = Nomeia(new QWidget(pnlGrid), "pnlZoom");
    auto* z = new QVBoxLayout(pnlZoom);
    lvProduto = Nomeia(new QTreeWidget(pnlZoom), "lvProduto");
    lvProduto->setColumnCount(5);
    lvProduto->setHeaderLabels({QString::fromUtf8("Descrição"), QString::fromUtf8("Especificação"),
                                QStringLiteral("Unid."), QString::fromUtf8("Divisão"),
                                QString::fromUtf8("Subdivisão")});
    const int larguras[] = {170, 165, 40, 80, 80};
    for (int i = 0; i < 5; ++i)
        lvProduto->setColumnWidth(i, larguras[i]);
    // The tree gets one empty row here, and hiding the root decoration below makes it look like a
    // flat line under the headings.
    lvProduto->addTopLevelItem(new QTreeWidgetItem(lvProduto));
    lvProduto->setRootIsDecorated(false);
    z->addWidget(lvProduto);
    // The detail panel starts hidden, so the grid has the full height until it is shown.
    pnlZoom->setVisible(false);
    v->addWidget(pnlZoom);
    auto* baixo = new QHBoxLayout;
    auto* rotulo = new QLabel(QString::fromUtf8("Formato da Etiqueta:"), pnlGrid);
    cbFormato = Lista(pnlGrid, "cbFormato");
    cbFormato->setToolTip(QString::fromUtf8("Relação de arquivos com formato\nde impressão de etiquetas"));
    btCancela = Nomeia(new QPushButton(QStringLiteral("&Cancelar"), pnlGrid), "btCancela");
    btCancela->setToolTip(QStringLiteral("Cancelar pesquisa. Via teclado ESC."));
    btImprime = Nomeia(new QPushButton(QStringLiteral("&Imprimir"), pnlGrid), "btImprime");
    btImprime->setToolTip(QString::fromUtf8("Imprimir etiquetas. Via teclado F8."));
    for (QPushButton* b : {btCancela, btImprime})
        b->setAutoDefault(false);
    baixo->addWidget(rotulo);
    baixo->addWidget(cbFormato, 1);
    baixo->addWidget(btCancela);
    baixo->addWidget(btImprime);
    v->addLayout(baixo);
}

// Most buttons share the clique helper, and fields that react to being left share saida. The
// signals are chosen so that a handler changing other controls does not set off a chain: clicked
// is raised by the user, not by setChecked.
void TfrmEtiquetasProd::ConectaEventos() {
    auto clique = [this](QAbstractButton* b, void (TfrmEtiquetasProd::*m)()) {
        // Qt does not support exceptions leaving a slot, so the handler runs inside RunGuarded.
        // The member pointer is captured by value because the connection outlives this method.
        connect(b, &QAbstractButton::clicked, this, [this, m] { RunGuarded([this, m] { (this->*m)(); }); });
    };
    clique(btPesquisa, &TfrmEtiquetasProd::btPesquisaClick);
    clique(btCancela, &TfrmEtiquetasProd::btCancelaClick);
    // Connected apart from the others because this handler takes the button as an argument, which
    // clique cannot pass.
    connect(btImprime, &QPushButton::clicked, this, [this] { RunGuarded([this] { btImprimeClick(btImprime); }); });
    clique(btZoom, &TfrmEtiquetasProd::btZoomClick);
    clique(btnApagaRegistro, &TfrmEtiquetasProd::btnApagaRegistroClick);
    // Edits in other columns are ignored; only a new reference starts the work of DBREFPROExit.
    grdProduto->OnFieldChanged = [this](TDbGrid&, TField& f) {
        if (f.FieldName() == "REFPRO")
            DBREFPROExit();
    };
    grdProduto->OnRowChanged = [this](TDbGrid&) { AtualizaDetalhe(); };
    grdProduto->OnCellChanged = [this](TDbGrid&) { AtualizaDetalhe(); };
    // idClicked reports clicks and not setChecked, which is why SelecionaModo has to call
    // rbSelecaoClick itself.
    connect(grupoSelecao, &QButtonGroup::idClicked, this, [this](int) { RunGuarded([this] { rbSelecaoClick(); }); });
    clique(chkFilial, &TfrmEtiquetasProd::chkFilialClick);
    clique(ckFormato, &TfrmEtiquetasProd::ckFormatoClick);
    clique(CheckBoxMarca, &TfrmEtiquetasProd::CheckBoxMarcaClick);
    clique(chkHoras, &TfrmEtiquetasProd::chkHorasClick);
    clique(ch_Natureza, &TfrmEtiquetasProd::ch_NaturezaClick);
    clique(ch_CodPro, &TfrmEtiquetasProd::ch_CodProClick);
    clique(ChkFilPromo, &TfrmEtiquetasProd::ChkFilPromoClick);
    clique(ck_PromoSemFilial, &TfrmEtiquetasProd::ck_PromoSemFilialClick);
    clique(ckREFBAS, &TfrmEtiquetasProd::ckREFBASClick);
    clique(rbQTDinformada, &TfrmEtiquetasProd::rbQTDinformadaClick);
    clique(rbQTDestoque, &TfrmEtiquetasProd::rbQTDestoqueClick);
    for (QCheckBox* c : {CheckBoxDepto, CheckBoxClasse[0], CheckBoxClasse[1], CheckBoxClasse[2], CheckBoxClasse[3]})
        connect(c, &QCheckBox::clicked, this, [this, c] { RunGuarded([this, c] { CheckBoxClick(c); }); });
    // This signal also fires when the program changes the entry, so the tooltip follows the
    // changes made by AjustaOrdenacao too.
    connect(cb_Ordena, &QComboBox::currentIndexChanged, this, [this] { cb_OrdenaChange(); });
    auto saida = [this](QLineEdit* e, void (TfrmEtiquetasProd::*m)()) {
        // editingFinished comes with Enter as well as with the loss of focus. The hasFocus test
        // drops the Enter case, so the padding and the search run when the field is really left.
        connect(e, &QLineEdit::editingFinished, this, [this, e, m] {
            if (!e->hasFocus())
                RunGuarded([this, m] { (this->*m)(); });
        });
    };
    saida(ComboDlgMarca, &TfrmEtiquetasProd::ComboDlgMarcaExit);
    saida(cd_CodPro, &TfrmEtiquetasProd::cd_CodProExit);
    saida(DB_com_codfor, &TfrmEtiquetasProd::DB_com_codforExit);
    saida(DBNUMORC, &TfrmEtiquetasProd::DBNUMORCExit);
    saida(ed_NumNot, &TfrmEtiquetasProd::ed_NumNotExit);
    saida(ed_NumEcf, &TfrmEtiquetasProd::ed_NumEcfExit);
    saida(ed_com_SubSer, &TfrmEtiquetasProd::ed_com_SubSerExit);
    saida(ed_com_NumNot, &TfrmEtiquetasProd::ed_com_NumNotExit);
    ComboDlgMarca->OnCustomDlg = [this](TComboDlg&) { RunGuarded([this] { ComboDlgMarcaCustomDlg(); }); };
    cd_CodPro->OnCustomDlg = [this](TComboDlg&) { RunGuarded([this] { cd_CodProCustomDlg(); }); };
    DB_com_codfor->OnCustomDlg = [this](TComboDlg&) { RunGuarded([this] { DB_com_codforCustomDlg(); }); };
    DBNUMORC->OnCustomDlg = [this](TComboDlg&) { RunGuarded([this] { DBNUMORCCustomDlg(); }); };
}

// Creation: the class names; without them the characterisation lists are not loaded.
void TfrmEtiquetasProd::FormCreate() {
    // If the settings cannot be opened, the user gets a message and the method returns early: the
    // class labels stay empty and criado_ is not set.
    try {
        dm.qr_CFG.Close();
        dm.qr_CFG.Open();
    } catch (const std::exception&) {
        ExibeMensagem("Não foi possível preparar os filtros", "Erro", TTipoMensagem::Erro);
        return;
    }
    // Index i pairs with the columns CLASS1 to CLASS4, hence the i + 1.
    for (int i = 0; i < 4; ++i) {
        const std::string n = std::to_string(i + 1);
        DBTextClass[i]->setText(ToQString(dm.qr_CFG.FieldByName("CLASS" + n).AsString()));
        CheckBoxClasse[i]->setEnabled(dm.qr_CFG.FieldByName("TAMCL" + n).AsInteger() > 0);
    }
    CarregaCaracterizacoes(caracterizacoes_, *dm.Conexao);
    criado_ = true;
}

void TfrmEtiquetasProd::showEvent(QShowEvent* pEvento) {
    QWidget::showEvent(pEvento);
    // A window receives a show event each time it reappears, and running FormShow again would
    // reset the filters the user has set. The flag is raised before the call, so a show event
    // arriving during FormShow does not start it twice.
    if (!mostrado_) {
        mostrado_ = true;
        RunGuarded([this] { FormShow(); });
    }
}

void TfrmEtiquetasProd::closeEvent(QCloseEvent* pEvento) {
    FormClose();
    QWidget::closeEvent(pEvento);
}

// Each entry shows DESPRE and carries branch, tab and table code as its data, for instance "01", a
// tab and "3". dm.qrConfig must be open already, because the starting entry is taken from it.
void TfrmEtiquetasProd::PreencheTabela(QComboBox* pLista, TDbDataSet& pTabelas) {
    pLista->clear();
    for (pTabelas.First(); !pTabelas.Eof(); pTabelas.Next())
        pLista->addItem(
            ToQString(pTabelas.FieldByName("DESPRE").AsString()),
            ToQString(pTabelas.FieldByName("CODFIL").AsString() + "\t" + pTabelas.FieldByName("CODPRE").AsString()));
    // the configured table
    const std::string configurada = dm.qrConfig.IsEmpty()
                                        ? ""
                                        : dm.qrConfig.FieldByName("FILPRE").AsString() + "\t" +
                                              std::to_string(dm.qrConfig.FieldByName("CODPRE").AsInteger());
    // The configured key has to be spelled exactly like the data of the entries to be found.
    // findData gives -1 when it is not, and max turns that into the first entry.
    pLista->setCurrentIndex(std::max(0, pLista->findData(ToQString(configurada))));
}

void TfrmEtiquetasProd::FormShow() {
    // 1.
    TdmDominio& d = dmDominio();
    // Branch lists are filled before any value is set, because SetValue can only choose an entry
    // that is there.
    for (TMappedComboBox* c : {edFilial, edMarcaFil, cb_FilPro, DBFilialPromo, cbFilOrc})
        d.CarregaCombo(*c, kListaFiliais, "");
    d.CarregaComboPadrao(*ComboDepto, kListaDepartamentos);
    // Here i is both the combo's index and the number of the domain list, so the four classes read
    // lists 0 to 3.
    for (int i = 0; i < 4; ++i)
        d.CarregaComboPadrao(*ComboClasse[i], i);
    edFilial->SetValue(Sessao().FilialAtual);
    // 2.
    dm.qrConfig.Close();
    // Opened ahead of the price tables, since both PreencheTabela calls read the configured table
    // from it.
    dm.qrConfig.Open();
    dm.qrTabelaPrecos.Close();
    dm.qrTabelaPrecos.Open();
    PreencheTabela(luTabelaPreco, dm.qrTabelaPrecos);
    dm.qrTabelaSegundoPreco.Close();
    dm.qrTabelaSegundoPreco.Open();
    PreencheTabela(luTabelaSegundoPreco, dm.qrTabelaSegundoPreco);
    // 3.
    d.CarregaComboPadrao(*cbGridFormato, kListaEtiquetas);
    // Only formats with ETIATI equal to T are offered for printing, while the filter list above
    // goes through the standard loading without this condition.
    d.CarregaCombo(*cbFormato, kListaEtiquetas, "ETIATI = 'T'");
    dm.qrCabecGrid.Close();
    dm.qrCabecGrid.Open();
    // 4.
    const QDateTime agora = QDateTime::currentDateTime();
    // Both ends start on today, taken from one reading of the clock so that they cannot fall on
    // different days around midnight.
    DateDe->setDate(agora.date());
    DateAte->setDate(agora.date());
    // Ticked before the mode is applied, so that the quantity choice is already settled when
    // ConfiguraSelecao looks at rbQTDcomprada.
    rbQTDinformada->setChecked(true);
    SelecionaModo(meCompra);
    edFilial->setEnabled(false);
    // 5.
    d.CarregaCombo(*ed_CodFil, kListaFiliais, "");
    d.CarregaCombo(*cb_Nature, kListaNaturezas, "");
    d.CarregaCombo(*ed_com_CodFil, kListaFiliais, "");
    d.CarregaCombo(*ed_com_filfor, kListaFiliais, "");
    cb_Ordena->setToolTip(cb_Ordena->currentText());
    // selecting
    pnlGrid->setEnabled(false);
    // These buttons sit inside pnlGrid and are already off through it. Their own flag keeps them
    // off when the panel alone is enabled again.
    btImprime->setEnabled(false);
    btCancela->setEnabled(false);
    Liga(cbFormato, false);
    ToolBar3->setEnabled(false);
}

// Releases the characterisation lists that FormCreate loaded, along with the product and settings
// queries.
void TfrmEtiquetasProd::FormClose() {
    dm.qrConfig.Close();
    dm.DinProduto.Close();
    LiberaCaracterizacoes(caracterizacoes_);
}

// checkedId is -1 while no mode is ticked, a value that ConfiguraSelecao turns away.
int TfrmEtiquetasProd::ModoSelecao() const {
    return grupoSelecao->checkedId();
}

// For a number without a button nothing is ticked, and the call simply reapplies the mode in
// force.
void TfrmEtiquetasProd::SelecionaModo(int Modo) {
    if (QAbstractButton* b = grupoSelecao->button(Modo))
        b->setChecked(true);
    rbSelecaoClick();
}

void TfrmEtiquetasProd::rbSelecaoClick() {
    ConfiguraSelecao(ModoSelecao());
}

// Applies one column of kSelecao to the screen. It can be called repeatedly for the same mode, and
// DesativaPesquisa relies on that to restore the inputs after a lock.
void TfrmEtiquetasProd::ConfiguraSelecao(int Modo) {
    // Modo becomes an index into seven-letter strings, so anything outside the table must stop
    // here.
    if (Modo < 0 || Modo > meNenhuma)
        return;
    for (const TLinhaSelecao& l : kSelecao) {
        const char c = l.Modos[Modo];
        // Unchanged inputs keep whatever the previous mode gave them, so their state in such a
        // mode depends on where the user came from.
        if (c == 'U')
            continue;
        // S and B both count as on. T is settled in its own case below, and N and X leave on
        // false.
        const bool on = c == 'S' || c == 'B';
        switch (l.Entrada) {
        case enComprada:
            rbQTDcomprada->setEnabled(on);
            if (!on && rbQTDcomprada->isChecked()) {
                // the button group keeps one ticked: hand it to the stock one's partner
                rbQTDcomprada->setAutoExclusive(false);
                rbQTDcomprada->setChecked(false);
                rbQTDcomprada->setAutoExclusive(true);
            }
            break;
        case enPeriodo:
            // Unticked before chkHorasClick runs, so that the hour inputs are hidden as well. With
            // N, as in mode 5, the tick survives and the hours merely turn grey.
            if (c == 'X')
                chkHoras->setChecked(false);
            for (QWidget* w : {static_cast<QWidget*>(DateDe), static_cast<QWidget*>(DateAte)})
                Liga(w, on);
            chkHoras->setEnabled(on);
            // Called by hand because changing the enabled state raises no click. It reads
            // chkHoras->isEnabled, so the line above has to come first.
            chkHorasClick();
            for (QLineEdit* h : {HoraDe, HoraAte})
                Liga(h, on && chkHoras->isChecked());
            break;
        case enEstoqueMenor:
            rbQTDestoque->setEnabled(on);
            rbQTDmenorvalor->setEnabled(on);
            break;
        case enInformada:
            rbQTDinformada->setEnabled(on);
            Liga(QtdInformada, on);
            break;
        case enSomenteFilial:
            // In mode 1 a ticked box stays available so that the user can still untick it, while
            // an unticked one is switched off.
            chkFilial->setEnabled(c == 'T' ? chkFilial->isChecked() : on);
            break;
        case enListaFilial:
            if (c == 'B')
                Atras(edFilial, chkFilial);
            else
                Liga(edFilial, false);
            break;
        case enFormato:
            ckFormato->setEnabled(on);
            // The box gets its new state first, since Atras reads both its tick and its enabled
            // flag.
            Atras(cbGridFormato, ckFormato);
            break;
        case enTabelas:
            Liga(luTabelaPreco, on);
            Liga(luTabelaSegundoPreco, on);
            break;
        case enOutrosFiltros:
            // Disabling a page disables everything on it in Qt, whatever the flags of the single
            // inputs, so this outranks the cases that follow for the same page.
            TabSheet3->setEnabled(on);
            break;
        case enProdutorDepartamento:
            CheckBoxMarca->setEnabled(on);
            CheckBoxDepto->setEnabled(on);
            CheckBoxMarcaClick();
            // Besides switching the combo, this clears its selection when the box is not ticked.
            CheckBoxClick(CheckBoxDepto);
            break;
        case enClasses:
            for (int i = 0; i < 4; ++i) {
                CheckBoxClasse[i]->setEnabled(on);
                // Uses Atras and not CheckBoxClick, so changing modes leaves the chosen class in
                // the combo even when its box is unticked.
                Atras(ComboClasse[i], CheckBoxClasse[i]);
            }
            break;
        case enNatureza:
            ch_Natureza->setEnabled(on);
            ch_NaturezaClick();
            break;
        case enNFEmitida:
            // The whole group is switched first; the loop then sets the same state on each input
            // to give it the matching colour.
            HabilitaControles(gbNFEmitida, on);
            for (QWidget* w : {static_cast<QWidget*>(ed_CodFil), static_cast<QWidget*>(ed_CodSer),
                               static_cast<QWidget*>(ed_NumEcf), static_cast<QWidget*>(ed_NumNot)})
                Liga(w, on);
            break;
        case enNFCompra:
            HabilitaControles(gbNFCompra, on);
            for (QWidget* w : {static_cast<QWidget*>(ed_com_CodFil), static_cast<QWidget*>(ed_com_filfor),
                               static_cast<QWidget*>(DB_com_codfor), static_cast<QWidget*>(ed_com_CodSer),
                               static_cast<QWidget*>(ed_com_SubSer), static_cast<QWidget*>(ed_com_NumNot)})
                Liga(w, on);
            break;
        case enDAV:
            HabilitaControles(gbDAV, on);
            Liga(cbFilOrc, on);
            Liga(DBNUMORC, on);
            break;
        case enCodigoProduto:
            ch_CodPro->setEnabled(on);
            // Reads the enabled flag set just above, so a ticked box in a mode without product
            // code still leaves its inputs off.
            ch_CodProClick();
            break;
        case enTextos:
            ckREFBAS->setEnabled(on);
            Atras(edREFBAS, ckREFBAS);
            for (QLineEdit* e :
                 {edProdutoInicia, edProdutoContem, edEspecificacaoInicia, edEspecificacaoContem, edMarIni, edMarCon})
                Liga(e, on);
            break;
        }
    }
    // Done last and outside the table, because the sorting list changes its entries and not its
    // enabled state.
    AjustaOrdenacao(Modo);
}

// The sorting entry with code 2 belongs to modes 0 and 4 only.
void TfrmEtiquetasProd::AjustaOrdenacao(int Modo) {
    // Saved before SetItems replaces the entries, as the selection may not survive that.
    const std::string valor = cb_Ordena->Value();
    TStringList itens = cb_Ordena->Items();
    for (const char* item : {kItemNumero, kItemOrcamento}) {
        const int i = itens.IndexOf(item);
        // Comparing pointers is enough here, because the loop hands out the very constants it
        // compares with.
        const bool proprio = (item == kItemNumero && Modo == meCompra) || (item == kItemOrcamento && Modo == meDav);
        if (i >= 0 && !proprio)
            itens.Delete(i);
        else if (i < 0 && proprio)
            itens.Add(item);
    }
    cb_Ordena->SetItems(itens);
    // Going from mode 0 to mode 3 removes the entry with value 2, so a selected "2" falls back to
    // "0", no sorting. Going from mode 0 to mode 4 swaps the entry for the other label, and "2"
    // stays selected with its new meaning.
    cb_Ordena->SetValue(itens.IndexOf(kItemNumero) < 0 && itens.IndexOf(kItemOrcamento) < 0 && valor == "2" ? "0"
                                                                                                            : valor);
}

// True locks the filters and false releases them. Locking is a blanket operation, while releasing
// has to bring back the state that belongs to the current mode.
void TfrmEtiquetasProd::DesativaPesquisa(bool Ativa) {
    // These groups go through TravaControles, with 0 to lock and 1 to release, instead of being
    // disabled as a whole.
    QGroupBox* travados[] = {gbProduto, gbValidade, gbReferencia, gbNome, gbEspecificacao, gbMarca, gbPromocao};
    if (Ativa) {
        for (QWidget* w :
             {static_cast<QWidget*>(chkHoras), static_cast<QWidget*>(chkFilial), static_cast<QWidget*>(ckFormato),
              static_cast<QWidget*>(rbSelecao), static_cast<QWidget*>(rbQTDcomprada),
              static_cast<QWidget*>(rbQTDestoque), static_cast<QWidget*>(rbQTDinformada),
              static_cast<QWidget*>(rbQTDmenorvalor), static_cast<QWidget*>(CheckBoxMarca),
              static_cast<QWidget*>(CheckBoxDepto), static_cast<QWidget*>(ch_Natureza),
              static_cast<QWidget*>(TabSheet0), static_cast<QWidget*>(TabSheet3), static_cast<QWidget*>(rgDataEntre)})
            w->setEnabled(false);
        for (QCheckBox* c : CheckBoxClasse)
            c->setEnabled(false);
        // This loop changes only colours. Inputs on TabSheet0 and TabSheet3 are already off
        // through their page but would otherwise keep their white background.
        for (QWidget* w :
             {static_cast<QWidget*>(edFilial), static_cast<QWidget*>(QtdInformada), static_cast<QWidget*>(DateDe),
              static_cast<QWidget*>(DateAte), static_cast<QWidget*>(HoraDe), static_cast<QWidget*>(HoraAte),
              static_cast<QWidget*>(luTabelaPreco), static_cast<QWidget*>(luTabelaSegundoPreco),
              static_cast<QWidget*>(cb_Ordena), static_cast<QWidget*>(cbReferencia), static_cast<QWidget*>(ComboDepto),
              static_cast<QWidget*>(edMarcaFil), static_cast<QWidget*>(ComboDlgMarca),
              static_cast<QWidget*>(cbGridFormato)})
            SetControlColor(w, clBtnFace);
        for (TMappedComboBox* c : ComboClasse)
            SetControlColor(c, clBtnFace);
        for (QGroupBox* g : travados)
            TravaControles(g, 0);
        return;
    }
    for (QGroupBox* g : travados)
        TravaControles(g, 1);
    // The pages and boxes are enabled without regard to the mode, which is corrected by the
    // ConfiguraSelecao call further down.
    rbSelecao->setEnabled(true);
    TabSheet0->setEnabled(true);
    TabSheet3->setEnabled(true);
    rgDataEntre->setEnabled(true);
    rbQTDcomprada->setEnabled(true);
    rbQTDinformada->setEnabled(true);
    chkHoras->setEnabled(true);
    chkFilial->setEnabled(true);
    ckFormato->setEnabled(true);
    // Must follow the blanket enabling above: in mode 3, for example, it switches rbQTDcomprada
    // off again.
    ConfiguraSelecao(ModoSelecao());
    // The sorting and reference-type lists have no row in kSelecao, so their colour and state are
    // restored by hand.
    Liga(cb_Ordena, true);
    Liga(cbReferencia, true);
}

// -- check boxes

void TfrmEtiquetasProd::chkFilialClick() {
    Atras(edFilial, chkFilial);
}

void TfrmEtiquetasProd::ckFormatoClick() {
    Atras(cbGridFormato, ckFormato);
}

// The branch and the code form one key, so both follow the same box.
void TfrmEtiquetasProd::CheckBoxMarcaClick() {
    Atras(edMarcaFil, CheckBoxMarca);
    Atras(ComboDlgMarca, CheckBoxMarca);
}

// One handler serves the department and the four classes, and the widget names are the only link
// between box and combo. Renaming either one breaks the pair.
void TfrmEtiquetasProd::CheckBoxClick(QCheckBox* pCaixa) {
    // "CheckBoxClasse1" gives "ComboClasse1", "CheckBoxDepto" gives "ComboDepto"
    const std::string nome = "Combo" + ToStdString(pCaixa->objectName()).substr(8);
    auto* combo = findChild<TMappedComboBox*>(ToQString(nome));
    if (!combo)
        combo = FindControlOf<TMappedComboBox>(this, nome);
    // A box without a combo of the matching name is left alone.
    if (!combo)
        return;
    Atras(combo, pCaixa);
    // An unticked filter keeps no old choice that would come back with the next tick.
    if (!pCaixa->isChecked())
        combo->setCurrentIndex(-1);
}

void TfrmEtiquetasProd::chkHorasClick() {
    const bool horas = chkHoras->isChecked();
    // The date fields shrink from 146 to 82 to make room for the hours beside them, and grow back
    // when the hours are hidden.
    for (QDateEdit* d : {DateDe, DateAte})
        d->setFixedWidth(horas ? 82 : 146);
    for (QLineEdit* h : {HoraDe, HoraAte}) {
        h->setVisible(horas);
        // Hidden hour inputs are left as they are; they get their state when they are shown.
        if (horas)
            Liga(h, chkHoras->isEnabled());
    }
}

void TfrmEtiquetasProd::ch_NaturezaClick() {
    Atras(cb_Nature, ch_Natureza);
}

void TfrmEtiquetasProd::ch_CodProClick() {
    // Tag 2 reaches cb_FilPro and cd_CodPro. The box must be enabled as well as ticked, because
    // ConfiguraSelecao can disable it without unticking it.
    HabilitaCamposPorTag(gbProduto, 2, ch_CodPro->isChecked() && ch_CodPro->isEnabled());
}

// A given branch and "no branch" contradict each other, so ticking one box unticks and disables
// the other. Unticking makes both available again.
void TfrmEtiquetasProd::ChkFilPromoClick() {
    const bool marcado = ChkFilPromo->isChecked();
    HabilitaCamposPorTag(gbPromocao, 2, marcado);
    if (marcado)
        ck_PromoSemFilial->setChecked(false);
    ck_PromoSemFilial->setEnabled(!marcado);
}

void TfrmEtiquetasProd::ck_PromoSemFilialClick() {
    const bool marcado = ck_PromoSemFilial->isChecked();
    if (marcado) {
        ChkFilPromo->setChecked(false);
        // Switched off here because setChecked raises no click, so ChkFilPromoClick does not run
        // to do it.
        HabilitaCamposPorTag(gbPromocao, 2, false);
    }
    ChkFilPromo->setEnabled(!marcado);
}

void TfrmEtiquetasProd::ckREFBASClick() {
    Atras(edREFBAS, ckREFBAS);
    // Focus is moved only to a field that can take it, which leaves out the case where its page is
    // not the one on display.
    if (ckREFBAS->isChecked() && edREFBAS->isEnabled() && edREFBAS->isVisible())
        edREFBAS->setFocus();
}

void TfrmEtiquetasProd::rbQTDinformadaClick() {
    // the two groups exclude each other by hand
    for (QRadioButton* b : {rbQTDestoque, rbQTDcomprada}) {
        // Qt refuses to untick the checked button of an exclusive group, so the exclusion is
        // lifted for the moment of the change and then put back.
        b->setAutoExclusive(false);
        b->setChecked(false);
        b->setAutoExclusive(true);
    }
}

// The counterpart of rbQTDinformadaClick: choosing the stock quantity clears the other pair.
void TfrmEtiquetasProd::rbQTDestoqueClick() {
    for (QRadioButton* b : {rbQTDinformada, rbQTDmenorvalor}) {
        b->setAutoExclusive(false);
        b->setChecked(false);
        b->setAutoExclusive(true);
    }
}

void TfrmEtiquetasProd::cb_OrdenaChange() {
    cb_Ordena->setToolTip(cb_Ordena->currentText());
}

// -- look-ups

void TfrmEtiquetasProd::ComboDlgMarcaCustomDlg() {
    // The look-up button passes no key, whereas leaving the field passes the branch and code
    // already entered.
    PesquisaProdutor("", "");
}

void TfrmEtiquetasProd::ComboDlgMarcaExit() {
    // The code is padded before the search, so that "42" is looked up as four blanks and 42.
    ComboDlgMarca->setText(ToQString(Alinha(ToStdString(ComboDlgMarca->text()), 6)));
    PesquisaProdutor(edMarcaFil->Value(), ToStdString(ComboDlgMarca->text()));
}

// Both ways into the producer search meet here. The local copies are needed because PesquisaMarca
// writes the chosen key back into them.
void TfrmEtiquetasProd::PesquisaProdutor(const std::string& pFilial, const std::string& pCodigo) {
    std::string filial = pFilial, codigo = pCodigo;
    // Without a choice the method returns before touching the fields or the query, and the
    // previous producer stays on screen.
    if (!frmAchaPar().PesquisaMarca(filial, codigo))
        return;
    edMarcaFil->SetValue(filial);
    ComboDlgMarca->setText(ToQString(codigo));
    // The query is closed before its parameters change, so that Open reads the new key.
    dm.Marca.Close();
    dm.Marca.ParamByName("FILMAR").SetAsString(filial);
    dm.Marca.ParamByName("CODMAR").SetAsString(codigo);
    dm.Marca.Open();
    DBNOMMAR->setText(dm.Marca.IsEmpty() ? QString() : ToQString(dm.Marca.FieldByName("NOMCLI").AsString()));
}

void TfrmEtiquetasProd::cd_CodProCustomDlg() {
    PesquisaProdutoFiltro("", "");
}

void TfrmEtiquetasProd::cd_CodProExit() {
    // The product code is padded to 5 and not to 6 like the partner codes: "42" gets three blanks.
    cd_CodPro->setText(ToQString(Alinha(ToStdString(cd_CodPro->text()), 5)));
    PesquisaProdutoFiltro(cb_FilPro->Value(), ToStdString(cd_CodPro->text()));
}

// Works like PesquisaProdutor: the search settles the key, the fields take it over, and the query
// fetches the description. An empty result clears the description.
void TfrmEtiquetasProd::PesquisaProdutoFiltro(const std::string& pFilial, const std::string& pCodigo) {
    std::string filial = pFilial, codigo = pCodigo;
    if (!frmAchaPro().PesquisaProduto(filial, codigo))
        return;
    cb_FilPro->SetValue(filial);
    cd_CodPro->setText(ToQString(codigo));
    dm.qr_Produto.Close();
    dm.qr_Produto.ParamByName("FILMAT").SetAsString(filial);
    dm.qr_Produto.ParamByName("CODMAT").SetAsString(codigo);
    dm.qr_Produto.Open();
    ed_DesPro->setText(dm.qr_Produto.IsEmpty() ? QString() : ToQString(dm.qr_Produto.FieldByName("DESMAT").AsString()));
}

void TfrmEtiquetasProd::DB_com_codforCustomDlg() {
    PesquisaFornecedorCompra("", "");
}

void TfrmEtiquetasProd::DB_com_codforExit() {
    DB_com_codfor->setText(ToQString(Alinha(ToStdString(DB_com_codfor->text()), 6)));
    // Alinha has filled an empty field with blanks, so the text is trimmed for the test; an empty
    // supplier starts no search.
    if (!Trim(ToStdString(DB_com_codfor->text())).empty())
        PesquisaFornecedorCompra(ed_com_filfor->Value(), ToStdString(DB_com_codfor->text()));
}

// Tries the typed key directly and turns to the search window only when no record has it, so a
// correct code costs the user no extra step.
void TfrmEtiquetasProd::PesquisaFornecedorCompra(const std::string& pFilial, const std::string& pCodigo) {
    auto abre = [this](const std::string& f, const std::string& c) {
        dm.qrCliente.Close();
        dm.qrCliente.ParamByName("PFILCLI").SetAsString(f);
        dm.qrCliente.ParamByName("PCODCLI").SetAsString(c);
        dm.qrCliente.Open();
    };
    abre(pFilial, pCodigo);
    if (dm.qrCliente.IsEmpty()) {
        std::string filial = pFilial, codigo = pCodigo;
        TfrmAchaPar& achaPar = frmAchaPar();
        achaPar.PesquisaFornecedor(filial, codigo);
        // Runs after the search and before the second reading, because it works on the same two
        // key variables that abre then uses.
        achaPar.ObtemPKParceiro(filial, codigo);
        abre(filial, codigo);
    }
    // Tested again because the second reading may find nothing either. In that case branch and
    // code are both cleared, so no half key is left.
    const bool achou = !dm.qrCliente.IsEmpty();
    ed_com_filfor->SetValue(achou ? dm.qrCliente.FieldByName("FILCLI").AsString() : std::string());
    DB_com_codfor->setText(achou ? ToQString(dm.qrCliente.FieldByName("CODCLI").AsString()) : QString());
}

void TfrmEtiquetasProd::DBNUMORCCustomDlg() {
    std::string filial, numero;
    // Leaves branch and number untouched when the search ends without a choice.
    if (!Servico<IPesquisaDavEtiquetas>().PesquisaDav(filial, numero))
        return;
    cbFilOrc->SetValue(filial);
    DBNUMORC->setText(ToQString(numero));
}

// Brings the number to eight digits: "123" becomes "00000123". A ten-character "0100004567" loses
// its first two characters, since Copy counts from 1 and starts at the third, and becomes
// "00004567".
void TfrmEtiquetasProd::DBNUMORCExit() {
    const std::string texto = ToStdString(DBNUMORC->text());
    if (Length(texto) < 9)
        DBNUMORC->setText(ToQString(PreencheEsquerda(Trim(texto), U'0', 8)));
    else
        DBNUMORC->setText(ToQString(Copy(texto, 3, 8)));
}

void TfrmEtiquetasProd::ed_NumNotExit() {
    // Pads to 6 although the field takes 8 characters; a number of seven or eight digits passes
    // unchanged.
    ed_NumNot->setText(ToQString(Alinha(ToStdString(ed_NumNot->text()), 6)));
}

void TfrmEtiquetasProd::ed_NumEcfExit() {
    ed_NumEcf->setText(ToQString(Alinha(ToStdString(ed_NumEcf->text()), 3)));
}

void TfrmEtiquetasProd::ed_com_SubSerExit() {
    ed_com_SubSer->setText(ToQString(Alinha(ToStdString(ed_com_SubSer->text()), 3)));
}

void TfrmEtiquetasProd::ed_com_NumNotExit() {
    // Nine is also the field's maximum length, so the result always fills it.
    ed_com_NumNot->setText(ToQString(Alinha(ToStdString(ed_com_NumNot->text()), 9)));
}

// -- keyboard

bool TfrmEtiquetasProd::eventFilter(QObject* pObjeto, QEvent* pEvento) {
    // The filter sees the events of the whole program, so the frequent uninteresting ones leave
    // first. The widget test also makes the cast below valid.
    if (pEvento->type() != QEvent::KeyPress || !pObjeto->isWidgetType())
        return false;
    auto* alvo = static_cast<QWidget*>(pObjeto);
    // Keys typed in other windows of the program pass through untouched.
    if (alvo != this && !isAncestorOf(alvo))
        return false;
    // While a modal window outside this one is open, the keys belong to it.
    if (QApplication::activeModalWidget() && !isAncestorOf(QApplication::activeModalWidget()))
        return false;
    // Starts as false, so a key whose handling breaks off before giving an answer still reaches
    // the widget.
    bool tratada = false;
    RunGuarded([&] { tratada = TrataTecla(alvo, static_cast<QKeyEvent*>(pEvento)->key()); });
    // True makes Qt stop here, and the focused widget does not see the key.
    return tratada;
}

void RegistraJanelaEtiquetasProd() {
    // The data module is registered ahead of the window, because the window's constructor asks for
    // it through dmEtiquetasProd.
    RegistraModuloEtiquetasProd();
    GaranteJanela<TfrmEtiquetasProd>("TfrmEtiquetasProd");
}

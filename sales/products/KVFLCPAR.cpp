/*
 * Lets the user find a partner by filters and hands its branch and code back to the caller. An
 * entry routine stores the kind and the caller's key, tries that key directly and shows the modal
 * dialog when it is blank or not found. A search packs the controls into a TFiltroParceiro, checks
 * it, has the data module build the query and opens it for the grid. Grid movement keeps SelFilial
 * and SelCodigo on the current row, and accepting the dialog copies them out. The open result can
 * outlast a call, as long as the view stays the same.
 */
#include "sales/products/KVFLCPAR.h"

#include "platform/rtl/MessageAnswerer.h"
#include "platform/rtl/StrUtils.h"
#include "platform/ui/Controls.h"
#include "platform/ui/KeyPressFilter.h"
#include "platform/ui/OptionalDateEdit.h"
#include "platform/ui/TDbGrid.h"
#include "platform/ui/TMappedComboBox.h"
#include "platform/ui/WaitCursor.h"
#include "sales/foundation/KVDDOMIN.h"
#include "sales/foundation/KVUMensagem.h"
#include "sales/foundation/KVUTipoMensagem.h"
#include "sales/foundation/ValoresAtuais.h"
#include "sales/shell/RegistroFormularios.h"
#include "sales/ui/ServicosPesquisa.h"

#include <QApplication>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QShowEvent>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// The texts each entry routine installs.
struct TTextosTipo {
    // Goes to both query builders of the data module and to the Vazio and BuscaDemorada checks, so
    // those checks can depend on the kind as well as on the filter.
    const char* Visao;
    // Also the caption of the slow-search question in Pesquisa.
    const char* Titulo;
    const char* NenhumSelecionado;
    const char* SemResultado;
    const char* NadaPreenchido;
    const char* DicaOk;
    const char* DicaPesquisa;
};

// Indexed directly by TTipo, so a row must stand at the position of its enum value: tpFornecedor
// is 2 and takes the TV_FOR row. The texts hold UTF-8, hence the QString::fromUtf8 wherever they
// are given to a widget.
constexpr TTextosTipo kTipos[] = {
    {"TV_PAR", "Pesquisa Parceiro", "Nenhum parceiro foi selecionado", "Nenhum parceiro satisfaz a condição",
     "Preencha pelo menos uma das condições para localizar o parceiro", "Escolhe o parceiro. Via teclado use F12",
     "Localiza parceiros conforme os dados informados. Via teclado use F4."},
    {"TV_MAR", "Pesquisa Produtor", "Nenhum produtor foi selecionado", "Nenhum produtor satisfaz a condição",
     "Preencha pelo menos uma das condições para localizar o produtor", "Escolhe o produtor. Via teclado use F12",
     "Localiza produtores conforme os dados informados. Via teclado use F4."},
    {"TV_FOR", "Pesquisa Fornecedor", "Nenhum fornecedor foi selecionado", "Nenhum fornecedor satisfaz a condição",
     "Preencha pelo menos uma das condições para localizar o fornecedor", "Escolhe o fornecedor. Via teclado use F12",
     "Localiza fornecedores conforme os dados informados. Via teclado use F4."},
    {"TV_TRA", "Pesquisa Transportadora", "Nenhuma transportadora foi selecionada",
     "Nenhuma transportadora satisfaz a condição",
     "Preencha pelo menos uma das condições para localizar a transportadora",
     "Escolhe a transportadora. Via teclado use F12",
     "Localiza transportadoras conforme os dados informados. Via teclado use F4."},
    {"TV_IND", "Pesquisa Indicador", "Nenhuma indicador foi selecionado", "Nenhuma indicador satisfaz a condição",
     "Preencha pelo menos uma das condições para localizar o indicador", "Escolhe o indicador. Via teclado use F12",
     "Localiza indicadores conforme os dados informados. Via teclado use F4."},
};

// The classification boxes with a kind letter (KV_REL.TIPPAR), in the order the letter list is built.
struct TCaixaTipo {
    const char* Nome;
    const char* Texto;
    char Letra;
};

// Row i belongs to cbTipos[i]: the constructor takes the caption and object name from it, and
// Filtro takes the letter. With Fornecedor and Motorista ticked, Filtro builds "FO".
constexpr TCaixaTipo kCaixasTipo[] = {
    {"cb_Produtor", "Produtor", 'M'},
    {"cb_Fornecedor", "Fornecedor", 'F'},
    {"cb_Transportador", "Transportador", 'T'},
    {"cb_CliTransportadora", "Cliente Transportadora", 'A'},
    {"cb_Representante", "Representante", 'R'},
    {"cb_Indicador", "Indicador de Vendas", 'I'},
    {"cb_Motorista", "Motorista", 'O'},
    {"cb_TecProprio", "Técnico Próprio", 'N'},
    {"cb_TecTerceirizado", "Técnico Terceirizado", 'X'},
    {"cb_AdmCartoes", "Administ. de Cartões", 'C'},
};
// The array in the header has a fixed size and the loops run over that size, so a row added on one
// side alone stops the build instead of leaving a box out.
static_assert(std::size(kCaixasTipo) == std::tuple_size_v<decltype(TfrmAchaPar::cbTipos)>);

// Entry n is the domain number that showEvent loads into cbxCategoria[n], so the positions must
// follow the three category lists.
constexpr int kDominiosCategoria[] = {23, 25, 26};

// Field, width and title, separated by tabs. The first three entries are the ones SetFixedCols(3)
// keeps in view. Their order does not affect the chosen key, which AtualizaSelecao takes from the
// field positions of the dataset itself.
const char* const kColunas[] = {
    "FILCLI\t6\tFilial\tT",
    "CODCLI\t6\tCódigo\tT",
    "SIGNAT\t2\t \tT",
    "NOMCLI\t23\tNome/Razão Social\tT",
    "ULTNOM\t23\tSobrenome/Nome Fantasia\tT",
    "NOMTRA\t23\tNome de Tratamento\tT",
    "NUMDOC\t15\tCPF/CNPJ\tT",
    "DATNAS\t18\tNascimento/Fundação\tT",
};

// The minimum width is measured in zeros of the current font: the length limit, capped at 20, plus
// one. A limit of 44 gives room for 21 digits and the plate's limit of 7 gives room for 8, with
// the margins and 8 pixels on top.
QLineEdit* Edit(QWidget* pPai, const char* pNome, int pMaximo, bool pMaiusculas) {
    auto* e = new QLineEdit(pPai);
    e->setObjectName(pNome);
    e->setMaxLength(pMaximo);
    // wide enough to show what is typed, up to a name's first words
    e->setMinimumWidth(e->fontMetrics().horizontalAdvance(QString(std::min(pMaximo, 20) + 1, QLatin1Char('0'))) +
                       e->textMargins().left() + e->textMargins().right() + 8);
    // textEdited reports typing but not setText, so writing the capitals back does not call this
    // handler again.
    if (pMaiusculas)
        QObject::connect(e, &QLineEdit::textEdited, e, [e](const QString& t) {
            const QString u = t.toUpper();
            if (u != t) {
                // setText puts the cursor at the end. The position is taken first and restored
                // afterwards, otherwise typing a small letter in the middle of a name would throw
                // the user to its end.
                const int p = e->cursorPosition();
                e->setText(u);
                e->setCursorPosition(p);
            }
        });
    return e;
}

// A group of "Inicia com" and "Contém".
QGroupBox* GrupoTexto(QWidget* pPai, const char* pTitulo, QLineEdit* pInicia, QLineEdit* pContem) {
    auto* g = new QGroupBox(QString::fromUtf8(pTitulo), pPai);
    auto* l = new QGridLayout(g);
    l->addWidget(new QLabel(QStringLiteral("Inicia com"), g), 0, 0);
    l->addWidget(pInicia, 0, 1);
    l->addWidget(new QLabel(QStringLiteral("Contém"), g), 1, 0);
    l->addWidget(pContem, 1, 1);
    pInicia->setParent(g);
    pContem->setParent(g);
    return g;
}

} // namespace

// Builds and wires the controls once; what differs per kind is set later by ConfiguraTipo. dm_ is
// a reference to the data module returned by dmAchaPar(), so the queries do not belong to this
// form.
TfrmAchaPar::TfrmAchaPar(QWidget* pParent) : TDialogoPesquisa(pParent), dm_(dmAchaPar()) {
    setObjectName("frmAchaPar");
    setWindowTitle(QStringLiteral("Pesquisa parceiros"));
    auto* raiz = new QVBoxLayout(this);

    pcFiltros = new QTabWidget(this);
    tsGeral = new QWidget;
    tsTipos = new QWidget;
    pcFiltros->addTab(tsGeral, QStringLiteral("Geral"));
    pcFiltros->addTab(tsTipos, QStringLiteral("Tipos"));

    // page Geral
    auto* geral = new QGridLayout(tsGeral);
    edNomeInicia = Edit(tsGeral, "edNomeInicia", 44, true);
    edNomeContem = Edit(tsGeral, "edNomeContem", 44, true);
    edSobreInicia = Edit(tsGeral, "edSobreInicia", 30, true);
    edSobreContem = Edit(tsGeral, "edSobreContem", 30, true);
    edNomeTratInicia = Edit(tsGeral, "edNomeTratInicia", 30, true);
    edNomeTratContem = Edit(tsGeral, "edNomeTratContem", 30, true);
    geral->addWidget(GrupoTexto(tsGeral, "Nome/Razão Social:", edNomeInicia, edNomeContem), 0, 0);
    geral->addWidget(GrupoTexto(tsGeral, "Sobrenome/Nome fantasia:", edSobreInicia, edSobreContem), 0, 1);
    geral->addWidget(GrupoTexto(tsGeral, "Nome de Tratamento:", edNomeTratInicia, edNomeTratContem), 0, 2);

    auto* gbDoc = new QGroupBox(QStringLiteral("Documento:"), tsGeral);
    auto* lDoc = new QHBoxLayout(gbDoc);
    edDocPar = Edit(gbDoc, "edDocPar", 15, false);
    lDoc->addWidget(new QLabel(QStringLiteral("CPF/CNPJ"), gbDoc));
    lDoc->addWidget(edDocPar);
    geral->addWidget(gbDoc, 1, 0);

    auto* gbSituacao = new QGroupBox(QStringLiteral("Situação"), tsGeral);
    auto* lSit = new QHBoxLayout(gbSituacao);
    rbTodos = new QRadioButton(QStringLiteral("Todos"), gbSituacao);
    rbAtivos = new QRadioButton(QStringLiteral("Ativos"), gbSituacao);
    rbDesativados = new QRadioButton(QStringLiteral("Desativados"), gbSituacao);
    rbTodos->setChecked(true);
    for (QRadioButton* r : {rbTodos, rbAtivos, rbDesativados})
        lSit->addWidget(r);
    geral->addWidget(gbSituacao, 1, 1);

    auto* gbOutrosFiltros = new QGroupBox(QStringLiteral("Outros Filtros"), tsGeral);
    auto* lOut = new QGridLayout(gbOutrosFiltros);
    ed_fone = Edit(gbOutrosFiltros, "ed_fone", 20, false);
    ed_codext = Edit(gbOutrosFiltros, "ed_codext", 20, false);
    ed_placa = Edit(gbOutrosFiltros, "ed_placa", 7, true);
    lOut->addWidget(new QLabel(QStringLiteral("Telefone:"), gbOutrosFiltros), 0, 0);
    lOut->addWidget(ed_fone, 0, 1);
    lOut->addWidget(new QLabel(QStringLiteral("Cód. Externo:"), gbOutrosFiltros), 0, 2);
    lOut->addWidget(ed_codext, 0, 3);
    lOut->addWidget(new QLabel(QStringLiteral("Placas:"), gbOutrosFiltros), 0, 4);
    lOut->addWidget(ed_placa, 0, 5);
    geral->addWidget(gbOutrosFiltros, 1, 2);
    // Digits and code 8, the backspace, pass unchanged; every other key becomes code 7. A hyphen
    // or a space in a phone number is therefore not passed on as typed.
    InstallKeyPressHandler(ed_fone, [](QWidget*, char32_t& k) {
        if (!(k >= U'0' && k <= U'9') && k != 8)
            k = 7;
    });
    InstallKeyPressHandler(ed_codext, [](QWidget*, char32_t& k) {
        if (k == U'\'')
            k = 0;
    });

    // page Tipos
    auto* tipos = new QGridLayout(tsTipos);
    gb_Outros = new QGroupBox(QStringLiteral("Outros"), tsTipos);
    gb_Outros->setObjectName("gb_Outros");
    auto* lOutros = new QVBoxLayout(gb_Outros);
    cbProspeccao = new QCheckBox(QStringLiteral("Em Prospecção"), gb_Outros);
    cbProspeccao->setObjectName("cb_Prospeccao");
    cbConjuge = new QCheckBox(QStringLiteral("Apresentar dados do cônjuge"), gb_Outros);
    cbConjuge->setObjectName("cb_Conjuge");
    cbContatos = new QCheckBox(QStringLiteral("Apresentar contatos do cliente"), gb_Outros);
    cbContatos->setObjectName("cb_Contatos");
    for (QCheckBox* c : {cbProspeccao, cbConjuge, cbContatos})
        lOutros->addWidget(c);
    tipos->addWidget(gb_Outros, 0, 0);

    gb_TipPar = new QGroupBox(QStringLiteral("Classificação"), tsTipos);
    gb_TipPar->setObjectName("gb_TipPar");
    auto* lTip = new QGridLayout(gb_TipPar);
    // The ten boxes fill columns of six rows: box 5 lands in row 5 of column 0, box 6 in row 0 of
    // column 1 and box 9 in row 3 of column 1. That leaves rows 4 and 5 of the second column for
    // Usuário and Cliente, and row 6 for the period. More rows in kCaixasTipo would collide with
    // those fixed cells.
    for (size_t i = 0; i < cbTipos.size(); ++i) {
        cbTipos[i] = new QCheckBox(QString::fromUtf8(kCaixasTipo[i].Texto), gb_TipPar);
        cbTipos[i]->setObjectName(kCaixasTipo[i].Nome);
        lTip->addWidget(cbTipos[i], static_cast<int>(i % 6), static_cast<int>(i / 6));
    }
    cbUsuario = new QCheckBox(QStringLiteral("Usuário"), gb_TipPar);
    cbUsuario->setObjectName("cb_Usuario");
    cbCliente = new QCheckBox(QStringLiteral("Cliente"), gb_TipPar);
    cbCliente->setObjectName("cb_Cliente");
    lTip->addWidget(cbUsuario, 4, 1);
    lTip->addWidget(cbCliente, 5, 1);
    gb_Periodo = new QGroupBox(QStringLiteral("Período de Vendas"), gb_TipPar);
    gb_Periodo->setObjectName("gb_Periodo");
    auto* lPer = new QHBoxLayout(gb_Periodo);
    edInicial = new TOptionalDateEdit(gb_Periodo);
    edInicial->setObjectName("edInicial");
    edFinal = new TOptionalDateEdit(gb_Periodo);
    edFinal->setObjectName("edFinal");
    lPer->addWidget(new QLabel(QStringLiteral("De"), gb_Periodo));
    lPer->addWidget(edInicial);
    lPer->addWidget(new QLabel(QStringLiteral("Até"), gb_Periodo));
    lPer->addWidget(edFinal);
    lTip->addWidget(gb_Periodo, 6, 0, 1, 2);
    tipos->addWidget(gb_TipPar, 0, 1, 2, 1);
    connect(cbCliente, &QCheckBox::toggled, this, [this] { HabilitaPeriodo(); });
    // toggled is emitted on a change and not on creation, so the starting state must be set by
    // hand.
    HabilitaPeriodo();

    auto* gbCategorias = new QGroupBox(QStringLiteral("Categorias"), tsTipos);
    auto* lCat = new QGridLayout(gbCategorias);
    for (int n = 0; n < 3; ++n) {
        cbCategoria[n] = new QCheckBox(gbCategorias);
        cbCategoria[n]->setObjectName(QStringLiteral("cb_Categoria%1").arg(n + 1));
        lbCategoria[n] = new QLabel(QStringLiteral("Categoria %1").arg(n + 1), gbCategorias);
        cbxCategoria[n] = new TMappedComboBox(gbCategorias);
        cbxCategoria[n]->setObjectName(QStringLiteral("cbx_Categoria%1").arg(n + 1));
        lCat->addWidget(cbCategoria[n], n, 0);
        lCat->addWidget(lbCategoria[n], n, 1);
        lCat->addWidget(cbxCategoria[n], n, 2);
        // n is captured by value because the loop variable is gone by the time the box is clicked.
        // HabilitaCategoria reads both the box and its list, so its first call has to wait until
        // the two exist.
        connect(cbCategoria[n], &QCheckBox::toggled, this, [this, n] { HabilitaCategoria(n); });
        HabilitaCategoria(n);
    }
    tipos->addWidget(gbCategorias, 1, 0);
    raiz->addWidget(pcFiltros);

    auto* botoes = new QHBoxLayout;
    bt_pesq = new QPushButton(QStringLiteral("&Pesquisar"), this);
    bt_ok = new QPushButton(QStringLiteral("O&K"), this);
    bt_novo = new QPushButton(QStringLiteral("&Novo"), this);
    bt_novo->setVisible(false);
    for (QPushButton* b : {bt_pesq, bt_ok, bt_novo}) {
        // Qt makes the push buttons of a dialog auto-default, which would let Enter in an edit
        // press one of them. Turning it off leaves Enter to the key actions installed below.
        b->setAutoDefault(false);
        botoes->addWidget(b);
    }
    botoes->addStretch();
    raiz->addLayout(botoes);
    connect(bt_pesq, &QPushButton::clicked, this, [this] { Pesquisa(); });
    connect(bt_ok, &QPushButton::clicked, this, [this] { Confirma(); });
    connect(bt_novo, &QPushButton::clicked, this, [this] { Novo(); });

    gd_par = new TDbGrid(this);
    gd_par->setObjectName("gd_par");
    gd_par->SetDataSet(&dm_.qr_par);
    for (const char* c : kColunas)
        gd_par->Selected().Add(c);
    gd_par->SetReadOnly(true);
    gd_par->SetFixedCols(3); // branch, code and state picture stay in view
    gd_par->SetRowSelect(true);
    gd_par->SetEditing(false);
    gd_par->ApplySelected();
    gd_par->setEnabled(false);
    gd_par->OnDrawDataCell = [](TDbGrid&, TGridCanvas& c, TField& f, TGridDrawState) { DesenhaEstadoSignat(c, f); };
    // Row changes, cell changes, dataset scrolls and focus entering the grid all end in
    // AtualizaSelecao. It merely reads the current row again, so two calls for one movement give
    // the same key.
    gd_par->OnRowChanged = [this](TDbGrid&) { AtualizaSelecao(); };
    gd_par->OnCellChanged = [this](TDbGrid&) { AtualizaSelecao(); };
    gd_par->View()->installEventFilter(this);
    raiz->addWidget(gd_par, 1);
    link_ = TDataLink(dm_.qr_par, [this](TDataEvent e, TField*) {
        if (e == deDataSetScroll)
            AtualizaSelecao();
    });

    TSearchKeyActions teclas;
    teclas.Search = [this] { Pesquisa(); };
    teclas.CanSearch = [this] { return bt_pesq->isEnabled(); };
    teclas.Confirm = [this] { Confirma(); };
    teclas.CanConfirm = [this] { return bt_ok->isEnabled(); };
    teclas.Close = [this] { reject(); };
    teclas.ResultView = gd_par->View();
    // Returning true reports the key as handled. F7 and F10 work only when the caller asked for
    // the new-partner option and no modifier is held; otherwise they are reported as not handled.
    teclas.OtherKey = [this](int pTecla, Qt::KeyboardModifiers pMod) {
        if (!mostraNovo_ || pMod != Qt::NoModifier)
            return false;
        if (pTecla == Qt::Key_F7) {
            DefineAtual();
            return true;
        }
        if (pTecla == Qt::Key_F10) {
            Novo();
            return true;
        }
        return false;
    };
    InstalaTeclas(std::move(teclas));
    resize(900, 560);
}

TfrmAchaPar::~TfrmAchaPar() = default;

// Enables the two dates only while Cliente is ticked. Unticking it does not erase them: Filtro
// still copies both dates, and the period check in Pesquisa depends on PeriodoVendas() of the
// filter.
void TfrmAchaPar::HabilitaPeriodo() {
    for (TOptionalDateEdit* e : {edInicial, edFinal}) {
        e->setEnabled(cbCliente->isChecked());
        SetControlColor(e, cbCliente->isChecked() ? clWindow : clBtnFace);
    }
}

// Unticking a category also drops its choice, index -1 being no selection. Ticking it again
// therefore starts without one, and the user has to choose anew before Pesquisa accepts the
// filter.
void TfrmAchaPar::HabilitaCategoria(int n) {
    const bool marcado = cbCategoria[n]->isChecked();
    cbxCategoria[n]->setEnabled(marcado);
    SetControlColor(cbxCategoria[n], marcado ? clWindow : clBtnFace);
    if (!marcado)
        cbxCategoria[n]->setCurrentIndex(-1);
}

// Prepares the form for one kind and must run before LocalizaDireto and Pesquisa, which rely on
// visao_ and tipo_. The old selection is cleared so that a key from an earlier call cannot be
// confirmed. The filter controls keep their contents.
void TfrmAchaPar::ConfiguraTipo(TTipo pTipo, const std::string& pFilial, const std::string& pCodigo) {
    SelFilial.clear();
    SelCodigo.clear();
    filial_ = pFilial;
    codigo_ = pCodigo;
    tipo_ = pTipo;
    const TTextosTipo& t = kTipos[pTipo];
    visao_ = t.Visao;
    setWindowTitle(QString::fromUtf8(t.Titulo));
    bt_ok->setToolTip(QString::fromUtf8(t.DicaOk));
    bt_pesq->setToolTip(QString::fromUtf8(t.DicaPesquisa));
}

// Looks the caller's key up in the view of the kind. A blank branch or code skips the query and
// leaves the dataset alone. Otherwise the lookup uses the same qr_par as the grid, so it replaces
// an earlier search result even when the key is not found.
bool TfrmAchaPar::LocalizaDireto() {
    if (Trim(filial_).empty() || Trim(codigo_).empty())
        return false;
    dm_.MontaLocalizaDireto(visao_, filial_, codigo_);
    dm_.qr_par.Open();
    return !dm_.qr_par.IsEmpty();
}

// The selection replaces the stored key only after an accepted dialog; on a cancel filial_ and
// codigo_ still hold what the caller passed.
bool TfrmAchaPar::ExibePesquisa() {
    if (ExibeModal() != QDialog::Accepted)
        return false;
    filial_ = SelFilial;
    codigo_ = SelCodigo;
    return true;
}

// Common path of the entry routines. A result from another view is closed first, because showEvent
// would otherwise offer, say, suppliers in a search for transporters. ConfiguraTipo then sets the
// view that LocalizaDireto needs. On a direct hit the caller's strings are left as passed, since
// they already hold the key.
bool TfrmAchaPar::Entrada(TTipo pTipo, std::string& Filial, std::string& Codigo) {
    const std::string visao = kTipos[pTipo].Visao;
    if (visao != ultimaVisao_) {
        dm_.qr_par.Close();
        ultimaVisao_ = visao;
    }
    ConfiguraTipo(pTipo, Filial, Codigo);
    if (LocalizaDireto())
        return true;
    if (!ExibePesquisa())
        return false;
    Filial = filial_;
    Codigo = codigo_;
    return true;
}

// The option is stored before Entrada because the dialog runs modally inside that call. The one
// flag governs the Novo button as well as the keys F7 and F10.
bool TfrmAchaPar::PesquisaParceiro(std::string& Filial, std::string& Codigo, bool MostraNovo) {
    const std::string visao = kTipos[tpParceiro].Visao;
    if (visao != ultimaVisao_) {
        dm_.qr_par.Close();
        ultimaVisao_ = visao;
    }
    mostraNovo_ = MostraNovo;
    bt_novo->setVisible(MostraNovo);
    return Entrada(tpParceiro, Filial, Codigo);
}

bool TfrmAchaPar::PesquisaMarca(std::string& Filial, std::string& Codigo) {
    return Entrada(tpMarca, Filial, Codigo);
}

bool TfrmAchaPar::PesquisaFornecedor(std::string& Filial, std::string& Codigo) {
    return Entrada(tpFornecedor, Filial, Codigo);
}

bool TfrmAchaPar::PesquisaTransportadora(std::string& Filial, std::string& Codigo) {
    return Entrada(tpTransportadora, Filial, Codigo);
}

bool TfrmAchaPar::PesquisaIndicador(std::string& Filial, std::string& Codigo) {
    return Entrada(tpIndicador, Filial, Codigo);
}

void TfrmAchaPar::ObtemPKParceiro(std::string& Filial, std::string& Codigo) const {
    Filial = SelFilial;
    Codigo = SelCodigo;
}

// Copies the controls without judging them; Pesquisa does the checks. Texts are taken as typed,
// without trimming. The code of a category is copied even when its box is unticked, so readers of
// the filter must look at Categoria[n] first.
TFiltroParceiro TfrmAchaPar::Filtro() const {
    auto texto = [](const QLineEdit* e) { return e->text().toStdString(); };
    TFiltroParceiro f;
    f.NomeInicia = texto(edNomeInicia);
    f.NomeContem = texto(edNomeContem);
    f.SobreInicia = texto(edSobreInicia);
    f.SobreContem = texto(edSobreContem);
    f.TratInicia = texto(edNomeTratInicia);
    f.TratContem = texto(edNomeTratContem);
    f.Documento = texto(edDocPar);
    f.Telefone = texto(ed_fone);
    f.CodExterno = texto(ed_codext);
    f.Placa = texto(ed_placa);
    f.Situacao = rbAtivos->isChecked()        ? TFiltroParceiro::Ativos
                 : rbDesativados->isChecked() ? TFiltroParceiro::Desativados
                                              : TFiltroParceiro::Todos;
    f.Prospeccao = cbProspeccao->isChecked();
    f.Conjuge = cbConjuge->isChecked();
    f.Contatos = cbContatos->isChecked();
    f.Usuario = cbUsuario->isChecked();
    f.Cliente = cbCliente->isChecked();
    for (size_t i = 0; i < cbTipos.size(); ++i)
        if (cbTipos[i]->isChecked())
            f.Letras += kCaixasTipo[i].Letra;
    f.Inicial = edInicial->Date();
    f.Final = edFinal->Date();
    for (int n = 0; n < 3; ++n) {
        f.Categoria[n] = cbCategoria[n]->isChecked();
        f.CodigoCategoria[n] = cbxCategoria[n]->Value();
    }
    return f;
}

bool TfrmAchaPar::Pesquisa() {
    // a pending edit is taken as the focus moves on
    if (QWidget* w = focusWidget())
        w->clearFocus();
    const TFiltroParceiro f = Filtro();
    const TTextosTipo& t = kTipos[tipo_];
    // Equal dates pass, which allows a period of one day: from the 10th to the 10th is accepted,
    // from the 11th to the 10th is not.
    if (f.PeriodoVendas() && f.Inicial.Val > f.Final.Val) {
        ExibeMensagem("Data final deve ser maior que a inicial.", "Aviso", TTipoMensagem::Aviso);
        return false;
    }
    for (int n = 0; n < 3; ++n)
        if (f.Categoria[n] && f.CodigoCategoria[n].empty()) {
            ExibeMensagem("Selecione uma categoria", "Aviso", TTipoMensagem::Aviso);
            return false;
        }
    if (f.Vazio(visao_)) {
        ExibeMensagem(t.NadaPreenchido, "Erro", TTipoMensagem::Erro);
        return false;
    }
    const bool nomeSobrenome = dm_.NomeSobrenome();
    // The question is asked only when the filter is judged slow, and any answer but Yes ends the
    // search. As all checks come before MontaPesquisa, a refused search leaves the previous rows
    // and selection in place.
    if (f.BuscaDemorada(visao_) && ExibeMensagem("Esta pesquisa fará uma busca demorada. Confirma mesmo assim?",
                                                 t.Titulo, TTipoMensagem::SimNao) != idYes)
        return false;

    dm_.MontaPesquisa(f, visao_, nomeSobrenome);
    gd_par->setEnabled(false);
    {
        // The block ends the wait cursor's lifetime as soon as the query is open, before a message
        // can appear.
        TWaitCursor espera;
        dm_.qr_par.Open();
    }
    // Opening can already move the dataset and so set a key through the data link. Clearing here
    // makes sure that an empty result leaves nothing to confirm; AtualizaSelecao fills the key
    // again when there are rows.
    SelFilial.clear();
    SelCodigo.clear();
    if (dm_.qr_par.IsEmpty()) {
        dm_.qr_par.Close();
        ExibeMensagem(t.SemResultado, "Erro", TTipoMensagem::Erro);
        return false;
    }
    // Enabling comes first because a disabled widget does not take the focus. The explicit
    // AtualizaSelecao covers a search run while the dialog is not shown, when no focus event
    // arrives.
    gd_par->setEnabled(true);
    gd_par->View()->setFocus();
    AtualizaSelecao();
    return true;
}

// Reads the key by position, so the queries of the data module must return the branch as field 0
// and the code as field 1. A closed, empty or too narrow dataset empties the selection.
void TfrmAchaPar::AtualizaSelecao() {
    TDataSet& q = dm_.qr_par;
    if (q.Active() && !q.IsEmpty() && q.FieldCount() >= 2) {
        SelFilial = q.Fields(0).AsString();
        SelCodigo = q.Fields(1).AsString();
    } else {
        SelFilial.clear();
        SelCodigo.clear();
    }
}

// Branch and code are joined before trimming, so the selection counts as missing only when both
// are blank. Accepting ends ExibeModal, and ExibePesquisa then picks up the key.
void TfrmAchaPar::Confirma() {
    if (!Trim(SelFilial + SelCodigo).empty()) {
        accept();
        return;
    }
    ExibeMensagem(kTipos[tipo_].NenhumSelecionado, "Erro", TTipoMensagem::Erro);
}

// Sets the pair "NEW", "NEW" as the current partner before calling the registration. The dialog
// closes as rejected, so the entry routine returns false and the caller's key stays as it was.
void TfrmAchaPar::Novo() {
    DefineParceiroAtual("NEW", "NEW");
    Servico<IServicosPesquisa>().CadastroParceiro();
    reject();
}

// Passes the current row on through DefineParceiroAtual instead of the entry routine's parameters:
// the dialog ends as rejected and the caller gets false. Without a row it does nothing and the
// dialog stays open.
void TfrmAchaPar::DefineAtual() {
    TDataSet& q = dm_.qr_par;
    if (!q.Active() || q.IsEmpty())
        return;
    DefineParceiroAtual(q.FieldByName("FILCLI").AsString(), q.FieldByName("CODCLI").AsString());
    reject();
}

// Must name the same groups as GravaFiltrosIni. The page Geral and the categories are not among
// them, so they are neither read nor written here.
void TfrmAchaPar::LeFiltrosIni() {
    for (QWidget* g :
         {static_cast<QWidget*>(gb_TipPar), static_cast<QWidget*>(gb_Outros), static_cast<QWidget*>(gb_Periodo)})
        LeGrupoIni(g);
}

void TfrmAchaPar::GravaFiltrosIni() {
    for (QWidget* g :
         {static_cast<QWidget*>(gb_TipPar), static_cast<QWidget*>(gb_Outros), static_cast<QWidget*>(gb_Periodo)})
        GravaGrupoIni(g);
}

// A spontaneous show event comes from the window system, for instance when a minimized window is
// restored. It must not reset the focus, the page or the filters in the middle of a search.
void TfrmAchaPar::showEvent(QShowEvent* pEvento) {
    TDialogoPesquisa::showEvent(pEvento);
    if (pEvento->spontaneous())
        return;
    DefineParceiroAtual("", "");
    if (edNomeInicia->isEnabled())
        edNomeInicia->setFocus();
    LeFiltrosIni();
    pcFiltros->setCurrentWidget(tsGeral);
    dm_.qr_cfg.Close();
    dm_.qr_cfg.Open();
    for (int n = 0; n < 3; ++n) {
        // Category n takes its caption from CATEG1 to CATEG3, so n = 0 reads CATEG1. Without a
        // configuration row the label becomes blank.
        const std::string nome =
            dm_.qr_cfg.IsEmpty() ? std::string() : dm_.qr_cfg.FieldByName("CATEG" + std::to_string(n + 1)).AsString();
        lbCategoria[n]->setText(QString::fromStdString(nome));
        dmDominio().CarregaComboPadrao(*cbxCategoria[n], kDominiosCategoria[n]);
        // Loading a list may leave an entry chosen, so an unticked category is put back to no
        // selection.
        if (!cbCategoria[n]->isChecked())
            cbxCategoria[n]->setCurrentIndex(-1);
    }
    // A result of the same view that is still open from an earlier call can be used again without
    // a new search.
    if (dm_.qr_par.Active() && !dm_.qr_par.IsEmpty())
        gd_par->setEnabled(true);
}

// accept() and reject() both pass through here, so the filters are saved after a cancel too.
// qr_par is deliberately not closed at this point: showEvent looks for its rows the next time.
void TfrmAchaPar::done(int pResultado) {
    GravaFiltrosIni();
    dm_.qr_cfg.Close();
    TDialogoPesquisa::done(pResultado);
}

// Needed when the dialog reopens over an earlier result: ConfiguraTipo has emptied the selection
// and no row changes, so entering the grid is what picks up the current row. The event is still
// passed on.
bool TfrmAchaPar::eventFilter(QObject* pObjeto, QEvent* pEvento) {
    if (pObjeto == gd_par->View() && pEvento->type() == QEvent::FocusIn)
        AtualizaSelecao();
    return TDialogoPesquisa::eventFilter(pObjeto, pEvento);
}

void RegistraJanelaAchaPar() {
    GaranteJanela<TfrmAchaPar>("TfrmAchaPar");
}

// Uses the same name as RegistraJanelaAchaPar; the two strings must stay equal for a registration
// at start-up to be found.
TfrmAchaPar& frmAchaPar() {
    return JanelaPesquisa<TfrmAchaPar>("TfrmAchaPar");
}

/*
 * Runs the screen that separates or checks the goods of a DAV, an invoice or a replenishment
 * order. The typed entry is cut into the document's key, its rows are opened and, where missing,
 * created in KV_IVO, and its situation decides whether it is accepted. documento_ selects the
 * query and grid in use, so MostraGrade has to run before rows are opened. carregado_, estado_ and
 * conferencia_ then steer buttons, columns, filter and colours. Counts are queued by GravaItem and
 * written one by one by CommitItem; closing the screen flushes that queue first.
 */
#include "sales/followup/kvfsepme.h"

#include "platform/data/TField.h"
#include "platform/db/TDbConnection.h"
#include "platform/db/TDbQuery.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/StrUtils.h"
#include "platform/rtl/TIniFile.h"
#include "platform/ui/EventGuard.h"
#include "platform/ui/FileDialogs.h"
#include "platform/ui/ModalDialog.h"
#include "platform/ui/TDbEdit.h"
#include "platform/ui/TDbGrid.h"
#include "platform/ui/TMappedComboBox.h"
#include "sales/followup/KVFCfgSeparacaoMer.h"
#include "sales/followup/kvfsepleg.h"
#include "sales/foundation/FuncoesGerais.h"
#include "sales/foundation/KVUDialetoBanco.h"
#include "sales/foundation/KVUMensagem.h"
#include "sales/foundation/KVUTipoMensagem.h"
#include "sales/shell/RBPOPMEN.h"
#include "sales/shell/RegistroFormularios.h"
#include "sales/shell/Sessao.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPixmap>
#include <QShowEvent>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <cmath>
#include <filesystem>

using vendalo::IdentificadorBanco;

namespace {

// The platform's standard colours of those names.
const QColor clNavy(0x00, 0x00, 0x80), clOliveTexto(0x80, 0x80, 0x00), clInfoText(0x00, 0x00, 0x00),
    clWindowText(0x00, 0x00, 0x00), clInfoBk(0xFF, 0xFF, 0xE1), clMoneyGreen(0xC0, 0xDC, 0xC0),
    clCream(0xFF, 0xFB, 0xF0), clWhite(0xFF, 0xFF, 0xFF), clRed(0xFF, 0x00, 0x00), clBlue(0x00, 0x00, 0xFF);

constexpr int kPermissaoParcial = 176;

// Rounds to four decimals so that sums in binary floating point can be compared: 0.1 + 0.2 becomes
// 0.3 here and Igual finds it equal to 0.3, which a plain == would not.
double R4(double v) {
    return std::round(v * 10000.0) / 10000.0;
}
bool Igual(double a, double b) {
    return R4(a) == R4(b);
}
// An empty value equals only another empty value, so nothing checked against a count of 0 is a
// difference.
bool MesmoValor(const std::optional<double>& a, const std::optional<double>& b) {
    if (!a || !b)
        return a.has_value() == b.has_value();
    return Igual(*a, *b);
}

// Field, width and title are parted by tabs; Colunas adds the fourth part. Only this list starts
// with CONFERIDO: in checking, MostraColuna inserts it into the other two. The first six columns
// must stay in place, because MostraColuna inserts at index 6, right after QTDITE.
constexpr const char* kColunasPed[] = {
    "REFPRO\t14\tReferência",   "DESMAT\t31\tDescrição",  "ESPMAT\t22\tEspecificação", "ITEDIV\t13\tDivisão",
    "ITESUB\t13\tSub-Divisão",  "QTDITE\t10\tQuantidade", "CONTEM\t10\tContém",        "QTDFAL\t10\tEm Falta",
    "CONFERIDO\t10\tConferido", "VLRSEP\t10\tSeparado",   "VLRTOT\t10\tTotal",         "LOCALI\t10\tLocalização",
    "QTDEST\t10\tSaldo",        "BOOVEN\t7\tVendido",
};
constexpr const char* kColunasNota[] = {
    "REFPRO\t14\tReferência",  "DESMAT\t31\tDescrição",  "ESPMAT\t22\tEspecificação", "ITEDIV\t13\tDivisão",
    "ITESUB\t13\tSub-Divisão", "QTDITE\t10\tQuantidade", "CONTEM\t10\tContém",        "QTDFAL\t10\tEm Falta",
    "VLRSEP\t10\tSeparado",    "VLRTOT\t10\tTotal",      "LOCALI\t10\tLocalização",   "QTDEST\t10\tSaldo",
};
constexpr const char* kColunasRep[] = {
    "REFPRO\t14\tReferência",  "DESMAT\t31\tDescrição",  "ESPMAT\t22\tEspecificação", "ITEDIV\t13\tDivisão",
    "ITESUB\t13\tSub-Divisão", "QTDITE\t10\tQuantidade", "CONTEM\t10\tContém",        "QTDFAL\t10\tEm Falta",
    "VLRSEP\t10\tSeparado",    "VLRTOT\t10\tTotal",      "LOCALI\t10\tLocalização",   "QTDEST\t20\tSaldo",
};

template <size_t N> void Colunas(TDbGrid* pGrade, const char* const (&pColunas)[N]) {
    pGrade->Selected().Clear();
    for (const char* c : pColunas)
        pGrade->Selected().Add(std::string(c) + "\tT");
    pGrade->ApplySelected();
}

QToolButton* Botao(QWidget* pPai, const char* pNome, const char* pTexto, bool pMarcavel = false) {
    auto* b = new QToolButton(pPai);
    b->setObjectName(pNome);
    b->setText(QString::fromUtf8(pTexto));
    b->setCheckable(pMarcavel);
    b->setToolButtonStyle(Qt::ToolButtonTextOnly);
    return b;
}

template <class W> W* Nomeado(W* pControle, const char* pNome) {
    pControle->setObjectName(pNome);
    return pControle;
}

// Keeps an empty field apart from a stored 0. CoresSeparacao relies on this: an empty CONTEM is a
// row not yet counted, a 0 is a count.
std::optional<double> Quantidade(TField& f) {
    if (f.IsNull())
        return std::nullopt;
    return f.AsFloat();
}

// Accepts digits only, after trimming both ends: " 123 " passes, while an empty text, "-5", "1.5"
// and "12 3" fail.
bool Inteiro(const std::string& s) {
    const std::string t = Trim(s);
    if (t.empty())
        return false;
    for (char c : t)
        if (c < '0' || c > '9')
            return false;
    return true;
}

std::string Numero(double v, int pDecimais) {
    return FormatFloat(pDecimais == 4 ? "#,##0.0000" : "#,##0.00", v);
}

void Pinta(QLabel* pRotulo, const QColor& pCor) {
    QPalette p = pRotulo->palette();
    p.setColor(QPalette::WindowText, pCor);
    pRotulo->setPalette(p);
}

} // namespace

// Chooses the colours of one row from its values alone. Separation colours the text by how far the
// row has come; both modes colour the background by count plus shortage; checking then replaces
// both, except on an untouched row of a non-zero quantity, which stays white. Comparing through R4
// keeps 4.99999 of 5 from looking incomplete.
TCoresSeparacao CoresSeparacao(const TCorLinhaSeparacao& l) {
    TCoresSeparacao c;
    // 1. a rebuild waits: as the grid paints
    if (l.Estado == 1) {
        c.Padrao = true;
        return c;
    }
    const double contem = l.Contem.value_or(0);
    // A shortage counts towards the quantity: with 5 ordered, 4 counted and 1 missing give 5, and
    // separation shows the row as done.
    const double soma = R4(contem + l.QtdFal);
    // A counted 0 is not nothing: for a quantity of 5 without shortage, CONTEM at 0 gives olive
    // text and an empty CONTEM navy.
    const bool nada = !l.Contem && Igual(l.QtdFal, 0);
    c.Texto = clWindowText;
    c.Fundo = clWhite;
    // 2. separation: the text
    if (!l.Conferencia) {
        // The order matters: navy for an untouched row, then olive whenever the sum misses the
        // quantity, too much included. With 6 counted of 5 the text is olive and the background
        // stays white, as none of the background tests below matches.
        if (nada)
            c.Texto = clNavy;
        else if (!Igual(soma, l.QtdIte))
            c.Texto = clOliveTexto;
        else if (R4(contem) > 0 || R4(l.QtdFal) > 0)
            c.Texto = clInfoText;
    }
    // 3. the background of both modes
    if (soma > 0 && soma < R4(l.QtdIte))
        c.Fundo = clInfoBk;
    else if (Igual(soma, l.QtdIte))
        c.Fundo = clMoneyGreen;
    else if (nada) {
        c.Fundo = clWhite;
        return c;
    }
    if (nada && c.Fundo == clWhite)
        return c;
    if (!l.Conferencia)
        return c;
    // 4. checking
    c.Texto = clWindowText;
    // The checked amount is compared only in state 3, or in state 0 once the check is saved.
    // Otherwise a counted row keeps the normal text whatever has been checked.
    if (l.Estado == 3 || (l.Estado == 0 && l.ConferenciaSalva)) {
        const bool difere = !MesmoValor(l.Conferido, l.Contem);
        if (difere)
            c.Texto = clRed;
        // With 5 counted and the check saved, 4 checked or an empty CONFERIDO gives red on cream,
        // and 5 checked falls through to green. If both are empty, on a row with just a shortage,
        // the background is cream without red text.
        if (!l.Conferido || difere) {
            c.Fundo = clCream;
            return c;
        }
    }
    c.Fundo = l.ConferenciaSalva ? clMoneyGreen : clCream;
    return c;
}

// Builds the controls in code and then connects them. dm_ refers to the program's shared data
// module, which this window does not own. The order counts: the grids must exist before Colunas
// fills them, and the controls before the event filters are installed.
TfrmSeparacaoMer::TfrmSeparacaoMer(QWidget* pParent) : QWidget(pParent), dm_(dmSeparacaoMer()) {
    setObjectName("frmSeparacaoMer");
    setWindowTitle(QString::fromUtf8("Separação de Mercadorias"));
    auto* raiz = new QVBoxLayout(this);

    // toolbar
    auto* barra = Nomeado(new QToolBar(this), "ToolBar1");
    bt_Pedido = Botao(barra, "bt_Pedido", "P&edido");
    bt_Reposicao = Botao(barra, "bt_Reposicao", "Rep&osição");
    bt_NF = Botao(barra, "bt_NF", "&Nota Fiscal");
    bt_configura = Botao(barra, "bt_configura", "Con&figurar");
    bt_imprime = Botao(barra, "bt_imprime", "&Impressão", true);
    bt_Recontagem = Botao(barra, "bt_Recontagem", "&Reconta", true);
    bt_Cancela = Botao(barra, "bt_Cancela", "&Cancela", true);
    tbConferir = Botao(barra, "tbConferir", "Atualizar");
    bt_Salva = Botao(barra, "bt_Salva", "O&K");
    // the report menu: "Salva", and "Salva e Imprime" with "Padrão" and the separation templates found
    PopupMenuPrincipal = new TRBPopupMenu(this);
    PopupMenuPrincipal->setObjectName("PopupMenuPrincipal");
    bt_Salva->setMenu(PopupMenuPrincipal);
    bt_Salva->setPopupMode(QToolButton::MenuButtonPopup);
    for (QToolButton* b :
         {bt_Pedido, bt_Reposicao, bt_NF, bt_configura, bt_imprime, bt_Recontagem, bt_Cancela, tbConferir, bt_Salva}) {
        QAction* a = barra->addWidget(b);
        // a tool bar shows and hides its widgets through their actions
        if (b == tbConferir)
            acConferir_ = a;
    }
    bt_imprime->setEnabled(false);
    raiz->addWidget(barra);

    // header
    auto* cabecalho = new QHBoxLayout;
    lb_LabelCabecalho = Nomeado(new QLabel(this), "lb_LabelCabecalho");
    lb_DataCabecalho = Nomeado(new QLabel(this), "lb_DataCabecalho");
    lb_NomeCliente = Nomeado(new QLabel(this), "lb_NomeCliente");
    cabecalho->addWidget(lb_LabelCabecalho);
    cabecalho->addWidget(lb_DataCabecalho);
    cabecalho->addWidget(lb_NomeCliente, 1);
    raiz->addLayout(cabecalho);

    // entry
    auto* entrada = new QHBoxLayout;
    entrada->addWidget(new QLabel(QStringLiteral("Entrada de dados"), this));
    ed_EntradaDado = Nomeado(new TMaskEdit(this), "ed_EntradaDado");
    // what the reader types, for an operator who types it by hand
    ed_EntradaDado->setToolTip(
        QString::fromUtf8("U e o crachá: identifica o operador; F11 e a senha: confirma o operador\n"
                          "F8 (Pedido): filial, tipo e número do DAV; F7: nota fiscal; F9: reposição\n"
                          "[quantidade X] referência ou código de barras: conta o produto"));
    entrada->addWidget(ed_EntradaDado, 1);
    raiz->addLayout(entrada);

    // product panel
    pnMensagem = Nomeado(new QWidget(this), "pnMensagem");
    auto* lm = new QHBoxLayout(pnMensagem);
    IMGPRO = Nomeado(new QLabel(pnMensagem), "IMGPRO");
    IMGPRO->setFixedSize(96, 96);
    IMGPRO->setScaledContents(true);
    lm->addWidget(IMGPRO);
    gb_Mensagem = Nomeado(new QGroupBox(QStringLiteral("Mensagem"), pnMensagem), "gb_Mensagem");
    auto* lg = new QVBoxLayout(gb_Mensagem);
    lb_DesProduto = Nomeado(new QLabel(gb_Mensagem), "lb_DesProduto");
    lb_Especificacao = Nomeado(new QLabel(gb_Mensagem), "lb_Especificacao");
    QFont grande = lb_DesProduto->font();
    grande.setPointSize(grande.pointSize() + 4);
    grande.setBold(true);
    lb_DesProduto->setFont(grande);
    lg->addWidget(lb_DesProduto);
    lg->addWidget(lb_Especificacao);
    pnDivisaoSubDivisao = Nomeado(new QWidget(gb_Mensagem), "pnDivisaoSubDivisao");
    auto* ld = new QHBoxLayout(pnDivisaoSubDivisao);
    ld->setContentsMargins(0, 0, 0, 0);
    lb_Divisao = Nomeado(new QLabel(pnDivisaoSubDivisao), "lb_Divisao");
    lb_SubDivisao = Nomeado(new QLabel(pnDivisaoSubDivisao), "lb_SubDivisao");
    ld->addWidget(lb_Divisao);
    ld->addWidget(lb_SubDivisao);
    lg->addWidget(pnDivisaoSubDivisao);
    pnLocalizacaoSaldo = Nomeado(new QWidget(gb_Mensagem), "pnLocalizacaoSaldo");
    auto* ll = new QHBoxLayout(pnLocalizacaoSaldo);
    ll->setContentsMargins(0, 0, 0, 0);
    lbLocalizacao = Nomeado(new QLabel(pnLocalizacaoSaldo), "lbLocalizacao");
    lbSaldo = Nomeado(new QLabel(pnLocalizacaoSaldo), "lbSaldo");
    ll->addWidget(lbLocalizacao);
    ll->addWidget(lbSaldo);
    lg->addWidget(pnLocalizacaoSaldo);
    lm->addWidget(gb_Mensagem, 1);
    grbProduto = Nomeado(new QGroupBox(QString::fromUtf8("Detalhes do Produto"), pnMensagem), "grbProduto");
    auto* lp = new QVBoxLayout(grbProduto);
    lvProduto = Nomeado(new QTreeWidget(grbProduto), "lvProduto");
    lvProduto->setHeaderHidden(true);
    lp->addWidget(lvProduto);
    lm->addWidget(grbProduto);
    raiz->addWidget(pnMensagem);

    // navigator, filter bar, legend
    auto* barras = new QHBoxLayout;
    nv_Navegador = Nomeado(new QToolBar(this), "nv_Navegador");
    const std::pair<const char*, void (TDataSet::*)()> movimentos[] = {
        {"|<", &TDataSet::First}, {"<", &TDataSet::Prior}, {">", &TDataSet::Next}, {">|", &TDataSet::Last}};
    // Linhas() is asked at the click, so one set of buttons serves the three documents and follows
    // the one in use. A closed query is left alone.
    for (const auto& [texto, passo] : movimentos)
        nv_Navegador->addAction(QString::fromLatin1(texto), this, [this, passo] {
            if (Linhas().Active())
                (Linhas().*passo)();
        });
    nv_Navegador->addAction(QStringLiteral("Legenda"), this, [this] { MostraLegenda(); })->setObjectName("nvLegenda");
    barras->addWidget(nv_Navegador);
    tbFiltro = Nomeado(new QToolBar(this), "tbFiltro");
    btFiltrar = Botao(tbFiltro, "btFiltrar", "Em Aberto", true);
    btFiltrar->setToolTip(QStringLiteral("Somente Em Aberto. Via teclado use F10"));
    tbFiltro->addWidget(btFiltrar);
    barras->addWidget(tbFiltro);
    bt_sepleg = Botao(this, "bt_sepleg", "Legendas");
    bt_sepleg->setToolTip(QStringLiteral("Legendas (F5)"));
    barras->addWidget(bt_sepleg);
    barras->addStretch();
    raiz->addLayout(barras);

    // the three grids
    const std::pair<TDbGrid**, std::pair<const char*, TDbDataSet*>> grades[] = {
        {&gd_ItemVolumePed, {"gd_ItemVolumePed", &dm_.qr_ItemVolumePed}},
        {&gd_ItemVolumeNota, {"gd_ItemVolumeNota", &dm_.qr_ItemVolumeNota}},
        {&gd_ItemVolumeRep, {"gd_ItemVolumeRep", &dm_.qr_ItemVolumeRep}}};
    // The table keeps the address of each grid member, because the pointers themselves are filled
    // in by this loop.
    for (const auto& [grade, dados] : grades) {
        auto* g = new TDbGrid(this);
        g->setObjectName(dados.first);
        g->SetDataSet(dados.second);
        g->SetReadOnly(true);
        g->SetEditing(false);
        g->SetRowSelect(true);
        g->SetShowFooter(true);
        g->OnCalcCellColors = [this](TDbGrid& pGrade, TField& pCampo, TCellStyle& pEstilo, bool, TGridDrawState) {
            CalculaCores(pGrade, pCampo, pEstilo);
        };
        g->OnRowChanged = [this](TDbGrid& pGrade) { gd_ItemVolumeRowChanged(&pGrade); };
        raiz->addWidget(g, 1);
        *grade = g;
    }
    Colunas(gd_ItemVolumePed, kColunasPed);
    Colunas(gd_ItemVolumeNota, kColunasNota);
    Colunas(gd_ItemVolumeRep, kColunasRep);

    lbAjuda = Nomeado(new QLabel(QString::fromUtf8("Ajuda da Separação de Mercadorias"), this), "lbAjuda");
    lbAjuda->setCursor(Qt::PointingHandCursor);
    lbAjuda->installEventFilter(this);
    Pinta(lbAjuda, clBlue);
    raiz->addWidget(lbAjuda, 0, Qt::AlignRight);

    connect(bt_Pedido, &QToolButton::clicked, this, [this] { Aguarda(TAguardando::Pedido); });
    connect(bt_NF, &QToolButton::clicked, this, [this] { Aguarda(TAguardando::Nota); });
    connect(bt_Reposicao, &QToolButton::clicked, this, [this] { Aguarda(TAguardando::Reposicao); });
    connect(bt_sepleg, &QToolButton::clicked, this, [this] { MostraLegenda(); });
    // toggled also fires when code changes the check mark, which is why LeFiltro blocks signals
    // while it restores the stored state.
    connect(btFiltrar, &QToolButton::toggled, this, [this] { RunGuarded([this] { AplicaFiltro(); }); });
    connect(ed_EntradaDado, &QLineEdit::returnPressed, this, [this] { RunGuarded([this] { EntradaConfirmada(); }); });
    // upper case as typed; a password as it is
    connect(ed_EntradaDado, &QLineEdit::textEdited, this, [this](const QString& t) {
        // setText moves the cursor to the end, so its position is put back; otherwise typing in
        // the middle of the text would jump. setText does not emit textEdited, so this handler
        // does not call itself.
        if (!modoSenha_ && t != t.toUpper()) {
            const int p = ed_EntradaDado->cursorPosition();
            ed_EntradaDado->setText(t.toUpper());
            ed_EntradaDado->setCursorPosition(p);
        }
    });
    // the form sees the keys before its controls
    installEventFilter(this);
    // findChildren lists the controls that exist now, so this has to come after they are created;
    // one added later would get its keys without passing through eventFilter. The help label is
    // listed again, but a filter installed twice is still called once.
    for (QWidget* w : findChildren<QWidget*>())
        w->installEventFilter(this);
    connect(bt_configura, &QToolButton::clicked, this, [this] { RunGuarded([this] { bt_configuraClick(); }); });
    bt_imprime->setToolTip(QString::fromUtf8("Exibir tela de seleção de impressora"));
    bt_configura->setToolTip(QString::fromUtf8("Configurar impressão de etiqueta"));
    connect(bt_imprime, &QToolButton::clicked, this, [this] { escolheImpressora_ = bt_imprime->isChecked(); });
    connect(bt_Cancela, &QToolButton::clicked, this, [this] { RunGuarded([this] { bt_CancelaClick(); }); });
    connect(bt_Salva, &QToolButton::clicked, this, [this] { RunGuarded([this] { bt_SalvaClick(); }); });
    connect(tbConferir, &QToolButton::clicked, this, [this] { RunGuarded([this] { tbConferirClick(); }); });
    // The menu entries share bt_SalvaClick and set its choices beforehand: no printing here, the
    // default layout with an empty modeloImpressao_, or the path of the chosen template.
    PopupMenuPrincipal->Items().Add("MenuItemSalva", "Salva").OnClick = [this](TRBMenuItem&) {
        salvaImprime_ = false;
        RunGuarded([this] { bt_SalvaClick(); });
    };
    PopupMenuPrincipal->Items().Add("MenuItemSalvaImprime", "Salva e Imprime").Add("Padrao", "Padrão").OnClick =
        [this](TRBMenuItem&) {
            salvaImprime_ = true;
            modeloImpressao_.clear();
            RunGuarded([this] { bt_SalvaClick(); });
        };
    PopupMenuPrincipal->OnRBEventItem = [this](TRBMenuItem&) {
        salvaImprime_ = true;
        modeloImpressao_ = PopupMenuPrincipal->CaminhoEscolhido();
        RunGuarded([this] { bt_SalvaClick(); });
    };
    qr_CFG.SetConnection(&dm_.Conexao());
    qr_CFG.SQL().SetText("SELECT RBPATH FROM KV_CFG");
    PopupMenuPrincipal->SetRBIniVar("Separacao");
    PopupMenuPrincipal->RBList.Add("MenuItemSalvaImprime=\\SEPARACAO");
    PopupMenuPrincipal->DataSet = &qr_CFG;

    // partial separation from the logged-in user; no save-and-print
    parcial_ = Permissao176();
    salvaImprime_ = false;
}

TfrmSeparacaoMer::~TfrmSeparacaoMer() {
    // the menu outlives the configuration query among the members
    PopupMenuPrincipal->DataSet = nullptr;
}

// Asks the session on each call, while parcial_ is a copy that each load sets anew. DefineColunas
// tests both: an invoice sets parcial_ to false, yet a user with the permission still sees CONTEM
// and QTDFAL in separation.
bool TfrmSeparacaoMer::Permissao176() const {
    return Sessao().Permitido(kPermissaoParcial);
}

// Falls back to the DAV rows when no document is chosen, so callers get a dataset in any case,
// though perhaps a closed one. GradeAtual makes the same choice; if the two differed, totals would
// go to the wrong grid.
TDbDataSet& TfrmSeparacaoMer::Linhas() {
    switch (documento_) {
    case TTipoDocumento::Nota:
        return dm_.qr_ItemVolumeNota;
    case TTipoDocumento::Reposicao:
        return dm_.qr_ItemVolumeRep;
    default:
        return dm_.qr_ItemVolumePed;
    }
}

TDbGrid* TfrmSeparacaoMer::GradeAtual() const {
    switch (documento_) {
    case TTipoDocumento::Nota:
        return gd_ItemVolumeNota;
    case TTipoDocumento::Reposicao:
        return gd_ItemVolumeRep;
    default:
        return gd_ItemVolumePed;
    }
}

// Upper-cases again because the handler in the constructor sees only typed text, not a value set
// by the program.
std::string TfrmSeparacaoMer::ValorEntrada() const {
    return UpperCase(ed_EntradaDado->Value());
}

// A pModo of 1 is checking, any other value separation. The mode is set first because the later
// steps read it. The stored filter is restored only for separation, but AplicaFiltro runs in both
// cases, since checking must also remove a filter left on.
void TfrmSeparacaoMer::DefineModoConferencia(int pModo) {
    conferencia_ = pModo == 1;
    frmSepLeg().DefineConferencia(conferencia_);
    acConferir_->setVisible(conferencia_);
    DefineColunas();
    tbFiltro->setVisible(!conferencia_);
    if (!conferencia_)
        LeFiltro();
    AplicaFiltro();
}

void TfrmSeparacaoMer::showEvent(QShowEvent* pEvento) {
    QWidget::showEvent(pEvento);
    // A spontaneous show comes from the window system, such as restoring a minimised window, and
    // the loaded document has to survive it. A show asked for by the program resets the screen.
    if (pEvento->spontaneous())
        return;
    RunGuarded([this] {
        dm_.qrConfig.Close();
        dm_.qrConfig.Open();
        // Read before AtualizaTela, whose call of FormataCampos applies this mask to LOCALI. An
        // empty result means no mask.
        mascaraLocal_ = dm_.qrConfig.Eof() ? std::string() : Trim(dm_.qrConfig.FieldByName("MASK_LOCALI").AsString());
        dm_.qrConfig.Close();
        carregado_ = false;
        AtualizaTela();
        LeConfiguracaoEtiqueta(nullptr);
        PopupMenuPrincipal->AtualizaMenu();
    });
}

// Loads the label settings into the members and, if a dialog is given, into its controls. If the
// file or its CFG_SM_IMPRIME key is missing, the settings are written instead: labels off and no
// format without a dialog, the dialog's present state with one.
void TfrmSeparacaoMer::LeConfiguracaoEtiqueta(TfrmCfgSeparacaoMer* pDialogo) {
    const std::string arquivo = ObtemArquivoIni();
    // 2. a workstation without the label settings gets them written (the program's file may be copied in first)
    if (!std::filesystem::exists(arquivo) || !TIniFile(arquivo).ValueExists("Config", "CFG_SM_IMPRIME"))
        return GravaConfiguracaoEtiqueta(pDialogo);
    // 1.
    TIniFile ini(arquivo);
    const bool ligadas = ini.ReadBool("Config", "CFG_SM_IMPRIME", false);
    const std::string formato = ini.ReadString("Config", "CFG_SM_FORMATO", "");
    if (pDialogo) {
        pDialogo->cb_Terminais->setChecked(ligadas);
        pDialogo->CarregaFormatos();
        pDialogo->cbFormato->SetValue(formato);
    }
    etiquetas_ = ligadas;
    formatoEtiqueta_ = formato;
    bt_imprime->setEnabled(etiquetas_);
}

void TfrmSeparacaoMer::GravaConfiguracaoEtiqueta(TfrmCfgSeparacaoMer* pDialogo) {
    TIniFile ini(ObtemArquivoIni());
    ini.WriteBool("Config", "CFG_SM_IMPRIME", pDialogo && pDialogo->cb_Terminais->isChecked());
    ini.WriteString("Config", "CFG_SM_FORMATO", pDialogo ? pDialogo->cbFormato->Value() : std::string());
    etiquetas_ = pDialogo && pDialogo->cb_Terminais->isChecked();
    formatoEtiqueta_ = pDialogo ? pDialogo->cbFormato->Value() : std::string();
    bt_imprime->setEnabled(etiquetas_);
    // The user cannot uncheck a disabled button, so the printer choice is dropped along with the
    // labels. setChecked does not emit clicked, hence the member is cleared by hand.
    if (!etiquetas_) {
        escolheImpressora_ = false;
        bt_imprime->setChecked(false);
    }
}

void TfrmSeparacaoMer::bt_configuraClick() {
    TfrmCfgSeparacaoMer dialogo(this);
    // Fills the dialog first: its content is written back even after a cancel, so an unfilled
    // dialog would replace the stored settings with its own defaults.
    LeConfiguracaoEtiqueta(&dialogo);
    ShowModalDialog(dialogo);
    // stored however the dialog closed
    GravaConfiguracaoEtiqueta(&dialogo);
}

void TfrmSeparacaoMer::closeEvent(QCloseEvent* pEvento) {
    // counts still queued are written before the screen goes
    QCoreApplication::sendPostedEvents(this, QEvent::MetaCall);
    if (!conferencia_)
        GravaFiltro();
    // Comes after the queue is flushed: a count that fails to write still needs the open rows to
    // show the stored value.
    dm_.FechaTudo();
    QWidget::closeEvent(pEvento);
}

// Lets a loader leave with a single return statement. It does not touch carregado_, so a document
// refused on loading leaves the screen free for another entry.
void TfrmSeparacaoMer::Recusa(const std::string& pLinha1, const std::string& pLinha2) {
    ExibeMensagemPainel(pLinha1, pLinha2, true);
}

// Uses the labels that otherwise show the product, so the division and location panels are hidden
// until gd_ItemVolumeRowChanged shows them again. An alert is red with a beep, a plain message
// blue and silent.
void TfrmSeparacaoMer::ExibeMensagemPainel(const std::string& pLinha1, const std::string& pLinha2, bool pAlerta) {
    lb_DesProduto->setText(QString::fromStdString(pLinha1));
    lb_Especificacao->setText(QString::fromStdString(pLinha2));
    pnDivisaoSubDivisao->setVisible(false);
    pnLocalizacaoSaldo->setVisible(false);
    gb_Mensagem->setTitle(pAlerta ? QStringLiteral("Mensagem de Alerta") : QStringLiteral("Mensagem"));
    for (QLabel* l : {lb_DesProduto, lb_Especificacao})
        Pinta(l, pAlerta ? clRed : clBlue);
    if (pAlerta)
        QApplication::beep();
}

// Loaders call this before opening rows, because Linhas, GradeAtual and DefineColunas go by
// documento_. The kind stays changed even if the document is refused afterwards.
void TfrmSeparacaoMer::MostraGrade(TTipoDocumento pTipo) {
    documento_ = pTipo;
    gd_ItemVolumePed->setVisible(pTipo == TTipoDocumento::Pedido || pTipo == TTipoDocumento::Nenhum);
    gd_ItemVolumeNota->setVisible(pTipo == TTipoDocumento::Nota);
    gd_ItemVolumeRep->setVisible(pTipo == TTipoDocumento::Reposicao);
}

// pLinhas must be the query of the current documento_, since the columns are set on GradeAtual.
// SALCODFIL takes the session's current branch, not the one in the document's key. AplicaFiltro
// comes last and also recomputes the footer for the new rows.
void TfrmSeparacaoMer::AbreLinhas(TDbDataSet& pLinhas,
                                  const std::vector<std::pair<std::string, std::string>>& pParametros) {
    pLinhas.Close();
    for (const auto& [nome, valor] : pParametros)
        pLinhas.ParamByName(nome).SetAsString(valor);
    pLinhas.ParamByName("SALCODFIL").SetAsString(Sessao().FilialAtual);
    pLinhas.Open();
    FormataCampos();
    DefineColunas();
    AplicaFiltro();
}

// Loading an invoice, steps 1 to 8.
void TfrmSeparacaoMer::AbreNota() {
    ed_EntradaDado->setFocus();
    const std::string valor = ValorEntrada();
    // 1.
    if (Length(valor) <= 9)
        return Recusa("Dados da NF inválidos");
    // Stands before MostraGrade, so that a refusal leaves the grid and keys of the document still
    // loaded as they are.
    if (carregado_)
        return Recusa("Primeiro salve a NF/Pedido!");
    // 2.
    MostraGrade(TTipoDocumento::Nota);
    parcial_ = false;
    // 3.
    const std::string filial = Copy(valor, 1, 3), serie = Copy(valor, 4, 2), ecf = Copy(valor, 6, 3);
    // The entry is cut by position: branch 1 to 3, series 4 to 5, ECF 6 to 8, number 9 to 14.
    // "001U1002123" gives 001, U1, 002 and 123, and the number is then padded on the left to six
    // characters.
    const std::string nota = Trim(Copy(valor, 9, 6));
    if (!Inteiro(nota))
        return Recusa("Número da NF inválido!");
    const std::string numero = PadLeft(nota, 6);
    // 4.
    TDbDataSet& n = dm_.qr_Nota;
    n.Close();
    n.ParamByName("CODFIL").SetAsString(filial);
    n.ParamByName("NUMECF").SetAsString(ecf);
    n.ParamByName("CODSER").SetAsString(serie);
    n.ParamByName("NUMNOT").SetAsString(numero);
    n.Open();
    if (n.Eof()) {
        n.Close();
        return Recusa("NF não encontrada!");
    }
    // The rows are keyed by branch and SEQUEN, not by the typed series and number, so this look-up
    // has to come before they are opened.
    chave1_ = n.FieldByName("CODFIL").AsString();
    chave2_ = n.FieldByName("SEQUEN").AsString();
    chave3_.clear();
    n.Close();
    // 5.
    linhasCriadas_ = false;
    AbreLinhas(dm_.qr_ItemVolumeNota, {{"CODFIL", chave1_}, {"SEQUEN", chave2_}});
    // No rows can mean a new invoice or one without goods. The second is refused before anything
    // is written; the first gets its rows, and linhasCriadas_ then keeps the cancel button
    // disabled.
    if (dm_.qr_ItemVolumeNota.IsEmpty()) {
        TDbDataSet& i = dm_.qr_ItemNota;
        i.Close();
        i.ParamByName("CODFIL").SetAsString(chave1_);
        i.ParamByName("SEQUEN").SetAsString(chave2_);
        i.Open();
        const bool semMercadorias = i.Eof();
        i.Close();
        if (semMercadorias)
            return Recusa("NF Não Encontrada!");
        GeraSeparacaoNota(chave1_, chave2_);
        linhasCriadas_ = true;
    }
    // 6.
    estado_ = 0;
    const std::string situacao = SituacaoDocumento();
    if (situacao == "Encaixotado")
        return Recusa("Esta NF já foi encaixotada!");
    // In separation a finished invoice is still loaded, but estado_ 1 holds it at the question:
    // the grid keeps its default colours and a change of row repeats the question. Checking goes
    // on in state 0, since separated goods are what it checks.
    if (!conferencia_ && situacao == "Separado") {
        Recusa("Esta NF já foi separada!", "Confirma refazer a separação?");
        estado_ = 1;
    }
    // 7.
    lb_LabelCabecalho->setText(QStringLiteral("Nota Fiscal:"));
    lb_DataCabecalho->setText(QString::fromStdString(filial + ", " + serie + " / " + ecf + " - " + numero));
    lb_NomeCliente->clear();
    // 8.
    carregado_ = true;
    AtualizaTela();
}

// Loading a DAV, steps 1 to 7.
void TfrmSeparacaoMer::AbrePedido() {
    ed_EntradaDado->setFocus();
    const std::string valor = Trim(ValorEntrada());
    if (Length(valor) <= 5)
        return Recusa("Dados do Pedido inválidos");
    if (carregado_)
        return Recusa("Primeiro salve a NF/Pedido!");
    MostraGrade(TTipoDocumento::Pedido);
    parcial_ = Permissao176();
    const std::string filial = Copy(valor, 1, 3), tipo = Copy(valor, 4, 1);
    // The number may be typed short: "0011123" is branch 001, type 1 and number 123, filled with
    // zeros to 00000123. DocumentoAberto and CancelaSeparacaoPedido fill it in the same way, and
    // the three must agree for the keys to match.
    const std::string numero = PadLeft(Trim(Copy(valor, 5, 8)), 8, U'0');
    chave1_ = filial;
    chave2_ = tipo;
    chave3_ = numero;
    linhasCriadas_ = false;
    AbreLinhas(dm_.qr_ItemVolumePed, {{"FILPED", filial}, {"TIPPED", tipo}, {"NUMPED", numero}});
    TDbDataSet& c = dm_.qr_cli;
    c.Close();
    c.ParamByName("CODFIL").SetAsString(filial);
    c.ParamByName("TIPPED").SetAsString(tipo);
    c.ParamByName("NUMPED").SetAsString(numero);
    c.Open();
    lb_NomeCliente->setText(c.Eof() ? QString() : QString::fromStdString(c.FieldByName("NOME").AsString()));
    c.Close();
    // 5. no rows, or items without rows
    TDbDataSet& novos = dm_.qr_ItensNovos;
    novos.Close();
    novos.ParamByName("CODFIL").SetAsString(filial);
    novos.ParamByName("TIPPED").SetAsString(tipo);
    novos.ParamByName("NUMPED").SetAsString(numero);
    novos.Open();
    const bool itensNovos = novos.FieldByName("QTD").AsInteger() > 0;
    novos.Close();
    // Unlike the other two loaders, this one also generates when rows exist, to pick up DAV items
    // that have none yet. GeraSeparacaoPedido leaves the rows of standing items alone, so their
    // counts are kept.
    if (dm_.qr_ItemVolumePed.IsEmpty() || itensNovos) {
        TDbDataSet& i = dm_.qr_ItemPedido;
        i.Close();
        i.ParamByName("CODFIL").SetAsString(filial);
        i.ParamByName("TIPPED").SetAsString(tipo);
        i.ParamByName("NUMPED").SetAsString(numero);
        i.Open();
        const bool semMercadorias = i.Eof();
        i.Close();
        if (semMercadorias) {
            // After an unknown DAV the operator is forgotten too; the other refusals in this
            // method leave the operator set.
            operadorCodigo_.clear();
            operadorSenha_.clear();
            return Recusa("Pedido Não Encontrado");
        }
        GeraSeparacaoPedido(filial, tipo, numero);
        linhasCriadas_ = true;
    }
    // 6.
    estado_ = 0;
    const std::string situacao = SituacaoDocumento();
    if (situacao == "Encaixotado")
        return Recusa("Este pedido já foi encaixotado!");
    if (situacao == "Faturado")
        return Recusa("Este Pedido já foi faturado!");
    if (situacao == "Cancelado")
        return Recusa("Este Pedido já foi cancelado!");
    if (!conferencia_ && situacao == "Separado") {
        Recusa("Esta NF/Pedido já foi separada!", "Confirma refazer a separação?");
        estado_ = 1;
    }
    // 7.
    lb_LabelCabecalho->setText(QStringLiteral("Pedido:"));
    lb_DataCabecalho->setText(QString::fromStdString(filial + ", " + tipo + " / " + numero));
    carregado_ = true;
    AtualizaTela();
}

// Loading a replenishment order, steps 1 to 6.
void TfrmSeparacaoMer::AbreReposicao() {
    if (ed_EntradaDado->isEnabled() && ed_EntradaDado->isVisible())
        ed_EntradaDado->setFocus();
    const std::string valor = ValorEntrada();
    if (Length(valor) <= 3)
        return Recusa("Dados do Pedido de Reposição inválidos");
    if (carregado_)
        return Recusa("Primeiro salve o Pedido de Reposição!");
    MostraGrade(TTipoDocumento::Reposicao);
    parcial_ = Permissao176();
    // Branch 1 to 3, number 4 to 11: "001123" gives 001 and 123. The number is padded to eight
    // with PadLeft's default character, while a DAV number is given zeros explicitly.
    const std::string filial = Copy(valor, 1, 3), numeroDigitado = Trim(Copy(valor, 4, 8));
    if (!Inteiro(numeroDigitado))
        return Recusa("Número do Pedido de Reposição inválido!");
    const std::string numero = PadLeft(numeroDigitado, 8);
    chave1_ = filial;
    chave2_ = numero;
    chave3_.clear();
    linhasCriadas_ = false;
    AbreLinhas(dm_.qr_ItemVolumeRep, {{"CODFIL", filial}, {"NUMPED", numero}});
    if (dm_.qr_ItemVolumeRep.IsEmpty()) {
        TDbDataSet& i = dm_.qr_ItemReposicao;
        i.Close();
        i.ParamByName("CODFIL").SetAsString(filial);
        i.ParamByName("NUMPED").SetAsString(numero);
        i.Open();
        const bool semMercadorias = i.Eof();
        i.Close();
        if (semMercadorias)
            return Recusa("Pedido de Reposição não encontrado!");
        GeraSeparacaoReposicao(filial, numero);
        linhasCriadas_ = true;
    }
    estado_ = 0;
    const std::string situacao = SituacaoDocumento();
    if (situacao == "Encaixotado")
        return Recusa("Este Pedido de Reposição já foi encaixotado!");
    // Encerrado leads to the question in checking as well, Separado only in separation. Either way
    // the order is loaded in state 1, not refused.
    if (situacao == "Encerrado" || (!conferencia_ && situacao == "Separado")) {
        Recusa("Este Pedido de Reposição já foi separado!", "Confirma refazer a separação?");
        estado_ = 1;
    }
    lb_LabelCabecalho->setText(QString::fromUtf8("Pedido de Reposição:"));
    lb_DataCabecalho->setText(QString::fromStdString(filial + " " + numero));
    lb_NomeCliente->clear();
    carregado_ = true;
    AtualizaTela();
}

// Tests the FLGEST of the typed DAV; while another kind of document is awaited the answer is true.
// An unknown DAV counts as open, which leaves it to AbrePedido to report it as not found. It reads
// the entry field, so it has to run while the typed key is still there.
bool TfrmSeparacaoMer::DocumentoAberto() {
    if (aguardando_ != TAguardando::Pedido)
        return true;
    const std::string valor = Trim(ValorEntrada());
    TDbDataSet& e = dm_.qr_EstadoPed;
    e.Close();
    e.ParamByName("CODFIL").SetAsString(Copy(valor, 1, 3));
    e.ParamByName("TIPPED").SetAsString(Copy(valor, 4, 1));
    e.ParamByName("NUMPED").SetAsString(PadLeft(Trim(Copy(valor, 5, 8)), 8, U'0'));
    e.Open();
    const bool aberto = e.Eof() || e.FieldByName("FLGEST").AsString() == "A";
    e.Close();
    return aberto;
}

// Gives the situation as a word the loaders compare. For a DAV the invoiced and separated queries
// answer first; after them a current row with FLGEST E means separated; only then are the rows
// walked. A walk leaves the cursor on the first row, not where it was.
std::string TfrmSeparacaoMer::SituacaoDocumento() {
    TDbDataSet& l = Linhas();
    // 1. the DAV itself
    if (documento_ == TTipoDocumento::Pedido) {
        for (TDbDataSet* q : {&dm_.qr_PedFaturado, &dm_.qr_PedSeparado}) {
            q->Close();
            const bool faturado = q == &dm_.qr_PedFaturado;
            q->ParamByName(faturado ? "CODFIL" : "FILPED").SetAsString(chave1_);
            q->ParamByName("TIPPED").SetAsString(chave2_);
            q->ParamByName("NUMPED").SetAsString(chave3_);
            q->Open();
            const bool achou = !q->Eof();
            q->Close();
            if (achou)
                return faturado ? "Faturado" : "Separado";
        }
    }
    if (!l.Active() || l.IsEmpty())
        return "Aberto";
    // 2. the current row
    if (l.FieldByName("FLGEST").AsString() == "E")
        return "Separado";
    // 3. the walk
    std::string situacao = "Aberto";
    l.DisableControls();
    for (l.First(); !l.Eof(); l.Next()) {
        const std::string estado = l.FieldByName("ESTADO").AsString();
        // The last row whose ESTADO is not A decides: C, A, E ends as Encerrado and E, A, C as
        // Cancelado. Rows with A change nothing.
        if (estado != "A")
            situacao = "Parcial";
        if (estado == "E")
            situacao = "Encerrado";
        if (estado == "C")
            situacao = "Cancelado";
        // One row with a volume settles it, whatever the other rows say, so the walk stops.
        if (!l.FieldByName("SEQVOL").IsNull()) {
            situacao = "Encaixotado";
            break;
        }
    }
    l.First();
    l.EnableControls();
    return situacao;
}

// Runs the steps as one unit and tells whether they were committed. A transaction already open is
// joined and committed as well, so a caller must not have unfinished work of its own in it. A
// standard exception undoes everything, is shown to the user and becomes false instead of being
// passed on.
bool TfrmSeparacaoMer::Transacao(const std::function<void(TDbConnection&)>& pPassos) {
    TDbConnection& c = dm_.Conexao();
    try {
        if (!c.InTransaction())
            c.StartTransaction();
        pPassos(c);
        c.Commit();
        return true;
    } catch (const std::exception& e) {
        if (c.InTransaction())
            c.Rollback();
        ExibeMensagem(std::string("Não foi possível completar a Transação. Erro: ") + e.what(), "Aviso",
                      TTipoMensagem::Aviso);
        return false;
    }
}

namespace {

// Each statement gets its own query on the caller's connection, so it takes part in the
// transaction Transacao opened. Values are bound by name as text, not joined into the statement.
void Executa(TDbConnection& c, const std::string& pSql, const std::vector<std::pair<std::string, std::string>>& pPar) {
    TDbQuery q(&c);
    q.SQL().SetText(pSql);
    for (const auto& [nome, valor] : pPar)
        q.ParamByName(nome).SetAsString(valor);
    q.ExecSQL();
}

} // namespace

// Opens the current document's query with the key parameters it already has, so the caller must
// have set them and documento_ must match. The invoice and replenishment generators use it to show
// the rows just inserted.
void TfrmSeparacaoMer::Reabre() {
    TDbDataSet& l = Linhas();
    l.Close();
    l.ParamByName("SALCODFIL").SetAsString(Sessao().FilialAtual);
    l.Open();
    FormataCampos();
    DefineColunas();
    AplicaFiltro();
}

// Brings the rows of a DAV in line with its items and leaves the rows of standing items alone.
// With goods items 1, 2 and 3 and rows for 1 and 2, only item 3 gets a row; a second run adds
// nothing.
void TfrmSeparacaoMer::GeraSeparacaoPedido(const std::string& pFilial, const std::string& pTipo,
                                           const std::string& pNumero) {
    const std::vector<std::pair<std::string, std::string>> chave = {
        {"FILPED", pFilial}, {"TIPPED", pTipo}, {"NUMPED", pNumero}};
    Transacao([&](TDbConnection& c) {
        // Rows whose item no longer exists go in any state, rows of a cancelled item only while
        // their own state is A.
        Executa(c,
                "DELETE FROM KV_IVO WHERE FILPED = :FILPED AND TIPPED = :TIPPED AND NUMPED = :NUMPED"
                " AND (NOT EXISTS (SELECT 1 FROM KV_IOR IOR WHERE IOR.CODFIL = KV_IVO.FILPED"
                " AND IOR.TIPPED = KV_IVO.TIPPED AND IOR.NUMPED = KV_IVO.NUMPED AND IOR.NUMITE = KV_IVO.NUMITE)"
                // an open row of an item cancelled since goes too: a cancelled item is never separated
                " OR (KV_IVO.FLGEST = 'A' AND EXISTS (SELECT 1 FROM KV_IOR IOR WHERE IOR.CODFIL = KV_IVO.FILPED"
                " AND IOR.TIPPED = KV_IVO.TIPPED AND IOR.NUMPED = KV_IVO.NUMPED AND IOR.NUMITE = KV_IVO.NUMITE"
                " AND IOR.FLGEST = 'C')))",
                chave);
        // The DELETE names just the three key parameters, so those the INSERT needs go into a
        // copy. In the INSERT, COALESCE reads an empty FLGEST as A; compared directly with C, an
        // empty value gives neither true nor false and the item would get no row.
        auto par = chave;
        par.insert(
            par.end(),
            {{"FILVOL", Sessao().FilialAtual}, {"FILUSU", Sessao().UsuarioFilial}, {"CODUSU", Sessao().UsuarioCodigo}});
        // only goods get rows, as only goods are separated
        Executa(c,
                "INSERT INTO KV_IVO (FILVOL, FILPED, TIPPED, NUMPED, NUMITE, FILUSU, CODUSU, FLGEST)"
                " SELECT :FILVOL, IOR.CODFIL, IOR.TIPPED, IOR.NUMPED, IOR.NUMITE, :FILUSU, :CODUSU, 'A'"
                "   FROM KV_IOR IOR"
                "   JOIN TV_IPR IPR ON IPR.FILMAT = IOR.FILMAT AND IPR.CODMAT = IOR.CODMAT"
                "    AND IPR.CODCOR = IOR.CODCOR AND IPR.CODTAM = IOR.CODTAM AND IPR.TIPPRO = 0"
                "  WHERE IOR.CODFIL = :FILPED AND IOR.TIPPED = :TIPPED AND IOR.NUMPED = :NUMPED"
                "    AND COALESCE(IOR.FLGEST, 'A') <> 'C'"
                "    AND NOT EXISTS (SELECT 1 FROM KV_IVO IVO WHERE IVO.FILPED = IOR.CODFIL"
                "    AND IVO.TIPPED = IOR.TIPPED AND IVO.NUMPED = IOR.NUMPED AND IVO.NUMITE = IOR.NUMITE)"
                "  ORDER BY IOR.NUMITE",
                par);
    });
    TDbDataSet& l = dm_.qr_ItemVolumePed;
    l.Close();
    l.ParamByName("FILPED").SetAsString(pFilial);
    l.ParamByName("TIPPED").SetAsString(pTipo);
    l.ParamByName("NUMPED").SetAsString(pNumero);
    l.ParamByName("SALCODFIL").SetAsString(Sessao().FilialAtual);
    l.Open();
    FormataCampos();
    DefineColunas();
    AplicaFiltro();
}

// Starts an invoice's rows over: the existing ones go, counts included, and new ones are made in
// state A. AbreNota calls it only when it found no rows. Delete and insert share a transaction, so
// a failed insert also takes back the delete.
void TfrmSeparacaoMer::GeraSeparacaoNota(const std::string& pFilial, const std::string& pSequencia) {
    Transacao([&](TDbConnection& c) {
        Executa(c, "DELETE FROM KV_IVO WHERE FILIVE = :FILIVE AND SEQIVE = :SEQIVE",
                {{"FILIVE", pFilial}, {"SEQIVE", pSequencia}});
        // The product is matched by EMBORI where the item has one and by CODTAM otherwise. The
        // inner join leaves out items whose product is not in TV_IPR.
        Executa(c,
                "INSERT INTO KV_IVO (FILVOL, FILIVE, SEQIVE, NUMIVE, FILUSU, CODUSU, FLGEST)"
                " SELECT :FILVOL, IVE.CODFIL, IVE.SEQUEN, IVE.NUMITE, :FILUSU, :CODUSU, 'A'"
                "   FROM KV_IVE IVE"
                "   JOIN TV_IPR IPR ON IPR.FILMAT = IVE.FILMAT AND IPR.CODMAT = IVE.CODMAT"
                "    AND IPR.CODCOR = IVE.CODCOR AND IPR.CODTAM = COALESCE(IVE.EMBORI, IVE.CODTAM)"
                "  WHERE IVE.CODFIL = :FILIVE AND IVE.SEQUEN = :SEQIVE ORDER BY IVE.NUMITE",
                {{"FILIVE", pFilial},
                 {"SEQIVE", pSequencia},
                 {"FILVOL", Sessao().FilialAtual},
                 {"FILUSU", Sessao().UsuarioFilial},
                 {"CODUSU", Sessao().UsuarioCodigo}});
    });
    TDbDataSet& l = dm_.qr_ItemVolumeNota;
    l.Close();
    l.ParamByName("CODFIL").SetAsString(pFilial);
    l.ParamByName("SEQUEN").SetAsString(pSequencia);
    Reabre();
}

// Replaces the rows as for an invoice, keyed by branch and order number. The keys are set on the
// query before Reabre, which itself sets SALCODFIL alone.
void TfrmSeparacaoMer::GeraSeparacaoReposicao(const std::string& pFilial, const std::string& pNumero) {
    Transacao([&](TDbConnection& c) {
        Executa(c, "DELETE FROM KV_IVO WHERE FILIPE = :FILIPE AND NUMIPE = :NUMIPE",
                {{"FILIPE", pFilial}, {"NUMIPE", pNumero}});
        Executa(c,
                "INSERT INTO KV_IVO (FILVOL, FILIPE, NUMIPE, ITEIPE, FILUSU, CODUSU, FLGEST)"
                " SELECT :FILVOL, IPE.CODFIL, IPE.NUMPED, IPE.NUMITE, :FILUSU, :CODUSU, 'A'"
                "   FROM KV_IPE IPE"
                "   JOIN TV_IPR IPR ON IPR.FILMAT = IPE.FILMAT AND IPR.CODMAT = IPE.CODMAT"
                "    AND IPR.CODCOR = IPE.CODCOR AND IPR.CODTAM = IPE.CODTAM"
                "  WHERE IPE.CODFIL = :FILIPE AND IPE.NUMPED = :NUMIPE ORDER BY IPE.NUMITE",
                {{"FILIPE", pFilial},
                 {"NUMIPE", pNumero},
                 {"FILVOL", Sessao().FilialAtual},
                 {"FILUSU", Sessao().UsuarioFilial},
                 {"CODUSU", Sessao().UsuarioCodigo}});
    });
    TDbDataSet& l = dm_.qr_ItemVolumeRep;
    l.Close();
    l.ParamByName("CODFIL").SetAsString(pFilial);
    l.ParamByName("NUMPED").SetAsString(pNumero);
    Reabre();
}

// Deletes the DAV's rows whatever their state, counts included; loading the DAV again creates them
// without counts. The number is trimmed and zero-filled, so 123 finds the rows of 00000123.
void TfrmSeparacaoMer::CancelaSeparacaoPedido(const std::string& pFilial, const std::string& pTipo,
                                              const std::string& pNumero) {
    Transacao([&](TDbConnection& c) {
        Executa(c, "DELETE FROM KV_IVO WHERE FILPED = :FILPED AND TIPPED = :TIPPED AND NUMPED = :NUMPED",
                {{"FILPED", pFilial}, {"TIPPED", pTipo}, {"NUMPED", PadLeft(Trim(pNumero), 8, U'0')}});
    });
}

// pSequencia is the SEQUEN that AbreNota looks up and keeps in chave2_, not the typed invoice
// number.
void TfrmSeparacaoMer::CancelaSeparacaoNota(const std::string& pFilial, const std::string& pSequencia) {
    Transacao([&](TDbConnection& c) {
        Executa(c, "DELETE FROM KV_IVO WHERE FILIVE = :FILIVE AND SEQIVE = :SEQIVE",
                {{"FILIVE", pFilial}, {"SEQIVE", pSequencia}});
    });
}

// Takes the number already padded to eight, as AbreReposicao keeps it in chave2_; unlike the DAV
// version it does no padding itself.
void TfrmSeparacaoMer::CancelaSeparacaoReposicao(const std::string& pFilial, const std::string& pNumero) {
    Transacao([&](TDbConnection& c) {
        Executa(c, "DELETE FROM KV_IVO WHERE FILIPE = :FILIPE AND NUMIPE = :NUMIPE",
                {{"FILIPE", pFilial}, {"NUMIPE", pNumero}});
    });
}

// Brings buttons and grids in line with carregado_: with a document loaded, choosing another is
// closed and saving is open; without one the screen is emptied. The operator is cleared in both
// cases, so one identified earlier does not carry over to a newly loaded document.
void TfrmSeparacaoMer::AtualizaTela() {
    operadorCodigo_.clear();
    operadorSenha_.clear();
    if (carregado_) {
        for (QToolButton* b : {bt_NF, bt_Pedido, bt_Reposicao})
            b->setEnabled(false);
        bt_Recontagem->setEnabled(estado_ == 0);
        // Cancelling needs rows that existed before this load: rows made just now hold no earlier
        // separation to undo. It is also closed in checking and while the question of state 1
        // waits.
        bt_Cancela->setEnabled(estado_ == 0 && !linhasCriadas_ && !conferencia_);
        for (QWidget* w : {static_cast<QWidget*>(bt_Salva), static_cast<QWidget*>(tbConferir),
                           static_cast<QWidget*>(gd_ItemVolumePed), static_cast<QWidget*>(gd_ItemVolumeNota),
                           static_cast<QWidget*>(gd_ItemVolumeRep)})
            w->setEnabled(true);
        return;
    }
    for (QToolButton* b : {bt_NF, bt_Pedido, bt_Reposicao}) {
        b->setEnabled(true);
        b->setChecked(false);
    }
    for (QToolButton* b : {bt_Recontagem, bt_Salva, tbConferir, bt_Cancela})
        b->setEnabled(false);
    bt_Recontagem->setChecked(false);
    bt_Cancela->setChecked(false);
    linhasCriadas_ = false;
    for (QLabel* l : {lb_DesProduto, lb_Especificacao, lb_Divisao, lb_SubDivisao, lbLocalizacao, lbSaldo,
                      lb_LabelCabecalho, lb_DataCabecalho, lb_NomeCliente})
        l->clear();
    // the three row queries with cleared parameters
    const std::pair<TDbDataSet*, std::vector<const char*>> consultas[] = {
        {&dm_.qr_ItemVolumePed, {"FILPED", "TIPPED", "NUMPED"}},
        {&dm_.qr_ItemVolumeNota, {"CODFIL", "SEQUEN"}},
        {&dm_.qr_ItemVolumeRep, {"CODFIL", "NUMPED"}}};
    // The queries are opened with cleared keys, not left closed, because FormataCampos skips a
    // closed query and DefineColunas can set a field's visibility only on an open one.
    for (const auto& [q, parametros] : consultas) {
        q->Close();
        for (const char* p : parametros)
            q->ParamByName(p).SetAsString("");
        q->ParamByName("SALCODFIL").SetAsString(Sessao().FilialAtual);
        q->Open();
    }
    FormataCampos();
    DefineColunas();
    IMGPRO->clear();
    for (TDbGrid* g : {gd_ItemVolumePed, gd_ItemVolumeNota, gd_ItemVolumeRep})
        g->setEnabled(false);
    grbProduto->setVisible(false);
    estado_ = 0;
    ed_EntradaDado->setFocus();
}

// Returns before the count is stored. The arguments and the mode are captured by value, so a
// switch to checking before the write runs cannot send a separation count to CONFERIDO.
void TfrmSeparacaoMer::GravaItem(const std::string& pFilial, const std::string& pSequencia, double pContagem) {
    // queued on the event loop: writes run in the order of the counts, before the next key acts
    QMetaObject::invokeMethod(
        this,
        [this, pFilial, pSequencia, pContagem, conferencia = conferencia_] {
            RunGuarded([&] { CommitItem(pFilial, pSequencia, pContagem, conferencia); });
        },
        Qt::QueuedConnection);
}

// One statement committed on its own; a failure shows the server's message and the stored value.
void TfrmSeparacaoMer::CommitItem(const std::string& pFilial, const std::string& pSequencia, double pContagem,
                                  bool pConferencia) {
    TDbDataSet& q = pConferencia ? dm_.qr_atualiza_conferido : dm_.qr_atualiza;
    // Names both the parameter and the column read back below. Being one of two constants, it can
    // be joined into that SELECT, where a column name cannot be a parameter.
    const char* campo = pConferencia ? "CONFERIDO" : "CONTEM";
    q.Close();
    q.ParamByName(campo).SetAsFloat(pContagem);
    q.ParamByName("FILVOL").SetAsString(pFilial);
    q.ParamByName("SEQUEN").SetAsString(pSequencia);
    try {
        q.ExecSQL();
        return;
    } catch (const std::exception& e) {
        TDbConnection& c = dm_.Conexao();
        // The failed statement may have left a transaction open. It is ended before the row is
        // read back, since some databases refuse further statements in a failed transaction.
        if (c.InTransaction())
            c.Rollback();
        ExibeMensagemPainel(e.what(), "", true);
    }
    // the row as stored
    TDbQuery lida(&dm_.Conexao());
    lida.SQL().SetText(std::string("SELECT ") + campo + " FROM KV_IVO WHERE FILVOL = :FILVOL AND SEQUEN = :SEQUEN");
    lida.ParamByName("FILVOL").SetAsString(pFilial);
    lida.ParamByName("SEQUEN").SetAsString(pSequencia);
    lida.Open();
    if (lida.Eof())
        return;
    const bool nulo = lida.FieldByName(campo).IsNull();
    const double guardado = nulo ? 0 : lida.FieldByName(campo).AsFloat();
    lida.Close();
    // Each open query is searched, as another document may be current by the time a queued write
    // fails.
    for (TDbDataSet* l : {&dm_.qr_ItemVolumePed, &dm_.qr_ItemVolumeNota, &dm_.qr_ItemVolumeRep}) {
        if (!l->Active() || !l->Locate("FILVOL;SEQUEN", {Variant(pFilial), Variant(pSequencia)}))
            continue;
        l->Edit();
        // An empty value goes back as empty: as 0 the row would look counted, and its text in
        // separation would turn from navy to olive.
        if (nulo)
            l->FieldByName(campo).Clear();
        else
            l->FieldByName(campo).SetAsFloat(guardado);
        l->Post();
    }
}

// Runs after the row queries are opened; closed queries and fields a query lacks are skipped.
// Quantities get four decimals, as R4 compares them, and values two. CONFERIDO takes the display
// width of QTDITE.
void TfrmSeparacaoMer::FormataCampos() {
    for (TDbDataSet* l : {&dm_.qr_ItemVolumePed, &dm_.qr_ItemVolumeNota, &dm_.qr_ItemVolumeRep}) {
        if (!l->Active())
            continue;
        for (const char* c : {"QTDITE", "CONTEM", "QTDFAL", "QTDEST", "CONFERIDO"})
            if (TField* f = l->FindField(IdentificadorBanco(c)))
                DefineFormatoCampo(*f, 12, 4, true, 4);
        for (const char* c : {"VLRSEP", "VLRTOT"})
            if (TField* f = l->FindField(IdentificadorBanco(c)))
                DefineFormatoCampo(*f, 12, 2, true, 2);
        // a mask the field cannot take leaves it without one
        if (TField* f = l->FindField(IdentificadorBanco("LOCALI"));
            f && !mascaraLocal_.empty() && f->DataType() == ftString)
            f->SetEditFormat(mascaraLocal_);
        TField* conferido = l->FindField(IdentificadorBanco("CONFERIDO"));
        TField* qtdite = l->FindField(IdentificadorBanco("QTDITE"));
        if (conferido && qtdite)
            conferido->SetDisplayWidth(qtdite->DisplayWidth());
    }
}

// Decides which optional columns the current grid shows. In checking, CONTEM and QTDFAL stay
// hidden until the check is saved, so the separated amount is not seen while checking; in
// separation they need parcial_ or the permission. Repeated calls do no harm, as columns are added
// only if absent.
void TfrmSeparacaoMer::DefineColunas() {
    // 1.
    if (((parcial_ || Permissao176()) && !conferencia_) || conferenciaSalva_) {
        MostraColuna("CONTEM", "Contém");
        MostraColuna("QTDFAL", "Em Falta");
    } else {
        OcultaColuna("CONTEM");
        OcultaColuna("QTDFAL");
    }
    // 2.
    if (conferencia_)
        MostraColuna("CONFERIDO", "Conferido");
    else
        OcultaColuna("CONFERIDO");
}

void TfrmSeparacaoMer::MostraColuna(const std::string& pCampo, const std::string& pTitulo) {
    TDbGrid* g = GradeAtual();
    const std::string nome = IdentificadorBanco(pCampo);
    bool presente = false;
    // The field name is what stands before the first tab: for CONTEM the tab is character 7, so
    // the first 6 are copied.
    for (int i = 0; i < g->Selected().Count(); ++i)
        if (IdentificadorBanco(Copy(g->Selected()[i], 1, Pos("\t", g->Selected()[i]) - 1)) == nome)
            presente = true;
    if (!presente) {
        // Index 6 is the place right after QTDITE, the sixth column of each list; min puts the
        // column at the end of a shorter list.
        const int posicao = std::min(6, g->Selected().Count());
        g->Selected().Insert(posicao, pCampo + "\t10\t" + pTitulo + "\tT");
        g->ApplySelected();
    }
    if (TDataSet* d = g->DataSet(); d && d->Active())
        if (TField* f = d->FindField(nome))
            f->SetVisible(true);
}

void TfrmSeparacaoMer::OcultaColuna(const std::string& pCampo) {
    TDbGrid* g = GradeAtual();
    const std::string nome = IdentificadorBanco(pCampo);
    // Runs from the end because Delete moves later entries down; going forward, the entry after a
    // deleted one would be skipped.
    for (int i = g->Selected().Count() - 1; i >= 0; --i)
        if (IdentificadorBanco(Copy(g->Selected()[i], 1, Pos("\t", g->Selected()[i]) - 1)) == nome) {
            g->Selected().Delete(i);
            g->ApplySelected();
        }
    if (TDataSet* d = g->DataSet(); d && d->Active())
        if (TField* f = d->FindField(nome))
            f->SetVisible(false);
}

// Shows the current row in the product panel. The grid passes itself when its row changes; a null
// pGrade marks a call from code, which also refreshes the footer, writes the product in blue and
// shows no picture. In state 1 the question takes the panel instead.
void TfrmSeparacaoMer::gd_ItemVolumeRowChanged(TDbGrid* pGrade) {
    // 1.
    if (estado_ == 1) {
        Recusa("Esta NF/Pedido já foi separada!", "Confirma refazer a separação?");
        return;
    }
    TDbDataSet& l = Linhas();
    if (!l.Active() || l.IsEmpty())
        return;
    // 2.
    if (!pGrade)
        AtualizaRodape();
    for (QLabel* r : {lb_DesProduto, lb_Especificacao})
        Pinta(r, pGrade ? palette().color(QPalette::WindowText) : clBlue);
    // 3.
    gb_Mensagem->setTitle(QStringLiteral("Produto"));
    pnDivisaoSubDivisao->setVisible(true);
    pnLocalizacaoSaldo->setVisible(true);
    lb_DesProduto->setText(QString::fromStdString(l.FieldByName("DESMAT").AsString()));
    lb_Especificacao->setText(QString::fromStdString(l.FieldByName("ESPMAT").AsString()));
    lb_Divisao->setText(QString::fromStdString(l.FieldByName("ITEDIV").AsString()));
    lb_SubDivisao->setText(QString::fromStdString(l.FieldByName("ITESUB").AsString()));
    lbLocalizacao->setText(QString::fromStdString(l.FieldByName("LOCALI").AsString()));
    TField& saldo = l.FieldByName("QTDEST");
    // An empty balance is shown as blank, so it cannot be taken for a stock of zero.
    lbSaldo->setText(saldo.IsNull() ? QString() : QString::fromStdString(FormatFloat("#,####0.0000", saldo.AsFloat())));
    // 4. the DAV grid
    const bool pedido = documento_ == TTipoDocumento::Pedido;
    grbProduto->setVisible(pedido);
    if (pedido) {
        for (const char* c : {"CONTEM", "QTDFAL"}) {
            TField& f = l.FieldByName(c);
            // With parcial_ both columns are made visible in separation, while checking sets only
            // title and width. Without it they are hidden until the check is saved, and after that
            // left as DefineColunas set them.
            if (parcial_) {
                f.SetDisplayLabel(c == std::string("CONTEM") ? "Contém" : "Em Falta");
                f.SetDisplayWidth(conferencia_ ? l.FieldByName("QTDITE").DisplayWidth() : 7);
                if (!conferencia_)
                    f.SetVisible(true);
            } else if (!conferenciaSalva_) {
                f.SetVisible(false);
            }
        }
        // 5.
        lvProduto->clear();
        auto* produtor = new QTreeWidgetItem(lvProduto, {QString::fromStdString(l.FieldByName("PRODUTOR").AsString())});
        new QTreeWidgetItem(produtor, {QString::fromStdString(l.FieldByName("MARCA").AsString())});
        produtor->setExpanded(true);
    }
    // 6.
    IMGPRO->clear();
    // The picture was cleared just before, so a product without an existing file shows none, not
    // the one of the previous row.
    if (pGrade) {
        const QString arquivo = QString::fromStdString(Trim(l.FieldByName("NOMIMG").AsString()));
        if (!arquivo.isEmpty() && QFileInfo::exists(arquivo))
            IMGPRO->setPixmap(QPixmap(arquivo));
    }
}

// Adds up five columns and writes them to the current grid's footer, quantities with four decimals
// and values with two. The walk moves the cursor, so a bookmark brings it back, and rodapeLigado_
// is off meanwhile to make a nested call return at once.
void TfrmSeparacaoMer::AtualizaRodape() {
    TDbDataSet& l = Linhas();
    TDbGrid* g = GradeAtual();
    if (!rodapeLigado_ || !l.Active())
        return;
    rodapeLigado_ = false;
    const TBookmark marca = l.GetBookmark();
    l.DisableControls();
    double soma[5] = {0, 0, 0, 0, 0};
    const char* campos[5] = {"QTDITE", "CONTEM", "QTDFAL", "VLRSEP", "VLRTOT"};
    for (l.First(); !l.Eof(); l.Next())
        for (int i = 0; i < 5; ++i)
            soma[i] += l.FieldByName(campos[i]).AsFloat();
    if (!l.IsEmpty())
        l.GotoBookmark(marca);
    l.EnableControls();
    for (int i = 0; i < 5; ++i)
        g->SetFooterValue(campos[i], Numero(soma[i], i < 3 ? 4 : 2));
    rodapeLigado_ = true;
}

// Reads the dataset's current row, so the grid must have the row being painted as the current one.
// CoresSeparacao decides; if it answers Padrao, the style stays as the grid prepared it.
void TfrmSeparacaoMer::CalculaCores(TDbGrid& pGrade, TField& pCampo, TCellStyle& pEstilo) {
    (void)pCampo;
    TDataSet* d = pGrade.DataSet();
    if (!d || !d->Active() || d->IsEmpty())
        return;
    TCorLinhaSeparacao linha;
    linha.Conferencia = conferencia_;
    linha.Estado = estado_;
    linha.Contem = Quantidade(d->FieldByName("CONTEM"));
    linha.QtdFal = d->FieldByName("QTDFAL").AsFloat();
    linha.QtdIte = d->FieldByName("QTDITE").AsFloat();
    linha.Conferido = Quantidade(d->FieldByName("CONFERIDO"));
    linha.ConferenciaSalva = conferenciaSalva_;
    const TCoresSeparacao cores = CoresSeparacao(linha);
    if (cores.Padrao)
        return;
    pEstilo.FontColor = cores.Texto;
    pEstilo.Brush = cores.Fundo;
}

void TfrmSeparacaoMer::MostraLegenda() {
    TfrmSepLeg& legenda = frmSepLeg();
    // Set before the dialog opens, because its showEvent picks the page from this mode.
    legenda.DefineConferencia(conferencia_);
    ShowModalDialog(legenda);
}

// Sets the filter on all three queries, so it holds whichever document comes next; checking turns
// it off. With 5 ordered, 3 counted and 2 short, the row stays listed as open, although
// CoresSeparacao gives it the background of a complete one.
void TfrmSeparacaoMer::AplicaFiltro() {
    for (TDbDataSet* l : {&dm_.qr_ItemVolumePed, &dm_.qr_ItemVolumeNota, &dm_.qr_ItemVolumeRep}) {
        const bool ligado = !conferencia_ && btFiltrar->isChecked();
        if (ligado) {
            // open rows: nothing counted or less than the quantity; a declared shortage does not count
            l->OnFilterRecord = [](TDataSet& d) {
                TField& contem = d.FieldByName("CONTEM");
                return contem.IsNull() || R4(contem.AsFloat()) < R4(d.FieldByName("QTDITE").AsFloat());
            };
        } else {
            l->OnFilterRecord = nullptr;
        }
        l->SetFiltered(ligado);
    }
    // The filter changes which rows are walked, so the totals are computed again.
    AtualizaRodape();
}

std::string TfrmSeparacaoMer::SecaoFiltro() const {
    return Sessao().UsuarioApelido + "SEPARACAOMERCADORIAS";
}

void TfrmSeparacaoMer::LeFiltro() {
    // Without the blocker, setChecked could emit toggled and run AplicaFiltro, which
    // DefineModoConferencia calls itself right after. A missing entry reads as off.
    const QSignalBlocker bloqueio(btFiltrar);
    btFiltrar->setChecked(TIniFile(ObtemArquivoIni()).ReadBool(SecaoFiltro(), "btFiltrar", false));
}

void TfrmSeparacaoMer::GravaFiltro() {
    TIniFile ini(ObtemArquivoIni());
    ini.WriteBool(SecaoFiltro(), "btFiltrar", btFiltrar->isChecked());
}

void TfrmSeparacaoMer::AbreAjuda() {
    // The entry in the file takes precedence; the built-in address is used when it is missing.
    OpenDocument(
        TIniFile(ObtemArquivoIni())
            .ReadString("Links", "SeparacaoMercadorias", "https://wiki.korvel.com.br/separacao-de-mercadorias"));
}

// Sees the events of the form and its controls first. The help label gets its colour and click
// here, and its events still go on to it. Elsewhere only key presses matter: one that TeclaTratada
// handles stops here, so the focused control does not act on it too.
bool TfrmSeparacaoMer::eventFilter(QObject* pObjeto, QEvent* pEvento) {
    if (pObjeto == lbAjuda) {
        if (pEvento->type() == QEvent::Enter)
            Pinta(lbAjuda, clRed);
        else if (pEvento->type() == QEvent::Leave)
            Pinta(lbAjuda, clBlue);
        else if (pEvento->type() == QEvent::MouseButtonRelease)
            RunGuarded([this] { AbreAjuda(); });
        return false;
    }
    if (pEvento->type() == QEvent::KeyPress && TeclaTratada(pObjeto, static_cast<QKeyEvent*>(pEvento)))
        return true;
    return QWidget::eventFilter(pObjeto, pEvento);
}

void RegistraJanelaSeparacaoMer() {
    GaranteJanela<TfrmSeparacaoMer>("TfrmSeparacaoMer");
}

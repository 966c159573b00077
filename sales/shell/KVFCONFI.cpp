/*
 * Lets an administrator set the values of the workstation: price table, operations offered,
 * printer sequences, defaults of new DAVs and the fields of the product combo. The constructor
 * builds the controls and loads a first part of the values; FormShow and the first FormActivate
 * bring the rest from session, INI and database. Edits stay in the form until bt_OkClick, which
 * checks the supervisor and the choices before it stores anything and closes the dialog. Position
 * ties the lists together: row n of cbTabPreco is tabelas_[n], and row n of cb_OperacoesDisp is
 * operacoes_[n] and marcadas_[n].
 */
#include "sales/shell/KVFCONFI.h"

#include "platform/db/TDbConnection.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/StrUtils.h"
#include "platform/rtl/TDateTime.h"
#include "platform/rtl/TIniFile.h"
#include "platform/rtl/TStringList.h"
#include "platform/ui/Controls.h"
#include "platform/ui/EventGuard.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/QtText.h"
#include "platform/ui/TMappedComboBox.h"
#include "sales/foundation/FuncoesGerais.h"
#include "sales/foundation/GeraMD5.h"
#include "sales/foundation/KVDDOMIN.h"
#include "sales/foundation/KVUDadosServidor.h"
#include "sales/foundation/KVUMensagem.h"
#include "sales/foundation/KVUTipoMensagem.h"
#include "sales/foundation/KVUUsuarios.h"
#include "sales/shell/ConfiguracaoEstacao.h"
#include "sales/shell/KVFPRINC.h"
#include "sales/shell/Sessao.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFocusEvent>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Filter for the list of cb_Transpor; an entry whose TIPENT is 4 does not pass.
constexpr const char* kCondicaoEntrega = " TIPENT IN ('0','1','2','3','5','6','7') ";

// The position in this list is what gets stored under the key Separa, so inserting or reordering
// items changes the meaning of settings already saved. New items belong at the end.
const char* const kItensSepara[] = {
    "Não Usa ",
    "Traz novo orç. como Separa e permite mudar ",
    "Traz novo orç. como Não Separa e permite mudar ",
    "Traz novo orç. como Separa e não permite mudar ",
    "Traz novo orç. como Não Separa e não permite mudar",
};

// Starting content of lstComboDescricao, kept when the session has no list of its own. The first
// row has a special place: the buttons neither remove it nor move it.
const char* const kCamposCombo[] = {"Descrição", "Especificação", "Ref.Bás.",   "Ref.Prod.",
                                    "Marca",     "Preço",         "Promocional"};

// The "error" boxes of this screen.
void Erro(const std::string& pTexto) {
    ShowMessageBox({pTexto, "Erro", miError, mbOK});
}

// The elements of a session list as the screen takes them: quotes dropped, split at the commas.
std::vector<std::string> ElementosLista(const std::vector<std::string>& pLista) {
    // An element that itself holds commas comes out as several: the single element Marca,Preço is
    // quoted by CommaText, loses its quotes and is then split into Marca and Preço.
    TStringList l;
    for (const std::string& e : pLista)
        l.Add(e);
    return SplitString(StringReplace(l.CommaText(), "\"", "", true), ",");
}

bool ContemItem(const QListWidget* pLista, const QString& pTexto) {
    return !pLista->findItems(pTexto, Qt::MatchExactly).isEmpty();
}

std::vector<std::string> ItensLista(const QListWidget* pLista) {
    std::vector<std::string> itens;
    for (int i = 0; i < pLista->count(); ++i)
        itens.push_back(ToStdString(pLista->item(i)->text()));
    return itens;
}

// The drop-down of the operations: a check box before each item; closing it after a choice flips that item.
class TComboOperacoes final : public QComboBox {
public:
    TComboOperacoes(QWidget* pPai, std::function<void()> pFechou) : QComboBox(pPai), fechou_(std::move(pFechou)) {}
    // Runs on a close without a choice too. The callback tells the two cases apart by
    // selecaoMudou_, which the activated signal has set by the time the delayed call runs.
    void hidePopup() override {
        QComboBox::hidePopup();
        // the item chosen in the list becomes current only after the list is hidden
        QTimer::singleShot(0, this, [this] { RunGuarded(fechou_); });
    }

private:
    std::function<void()> fechou_;
};

// Paints a row of the operations list in three layers: the style's own row without text, the check
// box, then the text moved to the right of the box. It draws the flags and does not change them;
// the flip happens in cb_OperacoesDispCloseUp.
class TDesenhoOperacao final : public QStyledItemDelegate {
public:
    TDesenhoOperacao(QObject* pPai, const std::vector<bool>& pMarcadas)
        : QStyledItemDelegate(pPai), marcadas_(pMarcadas) {}
    void paint(QPainter* pPintor, const QStyleOptionViewItem& pOpcao, const QModelIndex& pIndice) const override {
        QStyleOptionViewItem fundo = pOpcao;
        initStyleOption(&fundo, pIndice);
        // The text is emptied in this copy of the options, so the style paints the background and
        // the selection alone. Otherwise the name would appear twice, once beneath the check box.
        fundo.text.clear();
        QWidget* w = const_cast<QWidget*>(pOpcao.widget);
        QStyle* estilo = w ? w->style() : nullptr;
        if (!estilo)
            return;
        estilo->drawControl(QStyle::CE_ItemViewItem, &fundo, pPintor, w);
        const int linha = pIndice.row();
        QStyleOptionButton caixa;
        // The box is 14 by 14 pixels and centred in the height of the row: a row 20 high whose top
        // is at 40 gets its box at 40 + (20 - 14) / 2 = 43.
        caixa.rect = QRect(pOpcao.rect.left() + 1, pOpcao.rect.top() + (pOpcao.rect.height() - 14) / 2, 14, 14);
        // A row without a flag is drawn unchecked. CarregaOperacoes adds the item before it adds
        // the flag, so for a moment there can be one row more than there are flags.
        caixa.state =
            QStyle::State_Enabled |
            (linha >= 0 && linha < static_cast<int>(marcadas_.size()) && marcadas_[linha] ? QStyle::State_On
                                                                                          : QStyle::State_Off);
        caixa.features = QStyleOptionButton::Flat;
        estilo->drawPrimitive(QStyle::PE_IndicatorCheckBox, &caixa, pPintor, w);
        // The box covers pixels 1 to 14 of the row, so the text begins at 15.
        const QRect texto = pOpcao.rect.adjusted(15, 0, 0, 0);
        pPintor->setPen(
            pOpcao.palette.color((pOpcao.state & QStyle::State_Selected) ? QPalette::HighlightedText : QPalette::Text));
        pPintor->drawText(texto, Qt::AlignVCenter | Qt::AlignLeft, pIndice.data().toString());
    }

private:
    // A reference to the form's own vector, so a flipped flag shows at the next paint with nothing
    // to copy. The vector has to exist for as long as the list can be painted.
    const std::vector<bool>& marcadas_;
};

QLineEdit* Texto(QWidget* pPai, const char* pNome) {
    auto* e = new QLineEdit(pPai);
    e->setObjectName(pNome);
    return e;
}

QCheckBox* Caixa(QWidget* pPai, const char* pNome, const char* pTitulo) {
    auto* c = new QCheckBox(QString::fromUtf8(pTitulo), pPai);
    c->setObjectName(pNome);
    return c;
}

} // namespace

// CriaControles has to run before FormCreate, which writes into the controls and opens the first
// query.
TfrmConfigura::TfrmConfigura(TfrmMenu& pMenu, TDbConnection& pConexao, QWidget* pParent)
    : QDialog(pParent), qr_TabPreco(&pConexao), qr_Usuario(&pConexao), qr_Filial(&pConexao), qr_Ope(&pConexao),
      menu_(pMenu), conexao_(pConexao) {
    setObjectName("frmConfigura");
    setWindowTitle("Configurações");
    CriaControles();
    FormCreate();
}

TfrmConfigura::~TfrmConfigura() {
    qr_Ope.Close();
    qr_Filial.Close();
    // This runs however the dialog was closed, also after Cancelar. The guard is there because an
    // exception that leaves a destructor ends the program.
    RunGuarded([this] { menu_.GravaIniPedix(); });
}

std::string TfrmConfigura::CalculaControlePreco(const std::string& pTexto) {
    // The leading :: picks the free function of the same name; without it the method would call
    // itself without end.
    return ::CalculaControlePreco(pTexto);
}

// Builds the controls and connects their signals. Each widget has the dialog or a group box as its
// parent, which deletes it, so the destructor has none to free. The loop that installs the event
// filter has to stay last, since it finds just the controls that exist by then.
void TfrmConfigura::CriaControles() {
    auto* principal = new QVBoxLayout(this);

    // tool bar
    auto* barra = new QHBoxLayout;
    bt_Cancelar = new QPushButton("&Cancelar", this);
    bt_Cancelar->setObjectName("bt_Cancelar");
    bt_Cancelar->setToolTip("Cancela alterações. Via teclado use Esc.");
    bt_Ok = new QPushButton("   O&K", this);
    bt_Ok->setObjectName("bt_Ok");
    bt_Ok->setToolTip("Grava a tabela de preços. Via teclado use F12.");
    // Neither button may be the default one: a default button is pressed by Enter, and in this
    // form Enter moves to the next field, as FormKeyDown does it.
    for (QPushButton* b : {bt_Cancelar, bt_Ok}) {
        b->setAutoDefault(false);
        b->setDefault(false);
        barra->addWidget(b);
    }
    barra->addStretch();
    principal->addLayout(barra);
    connect(bt_Cancelar, &QPushButton::clicked, this, [this] { RunGuarded([this] { bt_CancelarClick(); }); });
    connect(bt_Ok, &QPushButton::clicked, this, [this] { RunGuarded([this] { bt_OkClick(); }); });

    auto* corpo = new QHBoxLayout;
    principal->addLayout(corpo);

    // left: the price table, its supervisor, the terminal's values and switches
    auto* esquerda = new QVBoxLayout;
    corpo->addLayout(esquerda, 3);
    auto* campos = new QGridLayout;
    esquerda->addLayout(campos);
    int linha = 0;
    // linha is captured by reference and moves on by one with each call, so the order of the calls
    // is the order of the rows on the screen.
    auto rotulo = [&](const char* pTitulo, QWidget* pControle, int pColunas = 2) {
        auto* l = new QLabel(QString::fromUtf8(pTitulo), this);
        l->setBuddy(pControle);
        campos->addWidget(l, linha, 0);
        campos->addWidget(pControle, linha, 1, 1, pColunas);
        ++linha;
    };

    cbTabPreco = new QComboBox(this);
    cbTabPreco->setObjectName("cbTabPreco");
    rotulo("Tabela:", cbTabPreco);

    edSupervisor = Texto(this, "edSupervisor");
    edSupervisor->setMaxLength(10);
    // textEdited comes from typing and not from setText, so writing the upper case text back does
    // not call this again. setText puts the cursor at the end, which would disturb typing in the
    // middle, so the position is kept and restored.
    connect(edSupervisor, &QLineEdit::textEdited, this, [this](const QString& t) {
        const int cursor = edSupervisor->cursorPosition();
        edSupervisor->setText(t.toUpper());
        edSupervisor->setCursorPosition(cursor);
    });
    edNomSup = Texto(this, "edNomSup");
    edNomSup->setReadOnly(true);
    // Without focus the field is skipped by Tab and by Enter, and the loop at the end gives it no
    // event filter.
    edNomSup->setFocusPolicy(Qt::NoFocus);
    SetControlColor(edNomSup, clBtnFace);
    {
        auto* l = new QLabel("Supervisor:", this);
        l->setBuddy(edSupervisor);
        campos->addWidget(l, linha, 0);
        campos->addWidget(edSupervisor, linha, 1);
        campos->addWidget(edNomSup, linha, 2);
        ++linha;
    }
    edSenhaSup = Texto(this, "edSenhaSup");
    edSenhaSup->setEchoMode(QLineEdit::Password);
    // Character 42 is the asterisk, shown in place of each typed character.
    edSenhaSup->setStyleSheet("lineedit-password-character: 42");
    rotulo("Senha de sistema:", edSenhaSup, 1);

    cbModulo = new QComboBox(this);
    cbModulo->setObjectName("cbModulo");
    // The letter is kept as the data of the item. FormCreate and FormActivate look the item up by
    // this letter, so the order and the wording of the items can change.
    cbModulo->addItem("Faz manutenção de Ordens de Serviço", "S");
    cbModulo->addItem("Gera Orçamentos", "O");
    rotulo("Forma de operação:", cbModulo);

    cb_OperacoesDisp = new TComboOperacoes(this, [this] { cb_OperacoesDispCloseUp(); });
    cb_OperacoesDisp->setObjectName("cb_OperacoesDisp");
    // The delegate gets marcadas_ by reference; refilling the vector is fine, but it cannot be
    // swapped for another object.
    cb_OperacoesDisp->setItemDelegate(new TDesenhoOperacao(cb_OperacoesDisp, marcadas_));
    connect(cb_OperacoesDisp, &QComboBox::activated, this, [this](int) { cb_OperacoesDispChange(); });
    rotulo("Operações disponíveis:", cb_OperacoesDisp);

    edBanner = Texto(this, "edBanner");
    rotulo("Mensagem do banner:", edBanner);
    edLocalRela80 = Texto(this, "edLocalRela80");
    edLocalRela80->setText("lpt1:");
    rotulo("Local impressão 80 colunas:", edLocalRela80);
    dbt_DirCheckout = Texto(this, "dbt_DirCheckout");
    dbt_DirCheckout->setReadOnly(true);
    dbt_DirCheckout->setFocusPolicy(Qt::NoFocus);
    SetControlColor(dbt_DirCheckout, clBtnFace);
    rotulo("Diretório de integração com o CheckOut:", dbt_DirCheckout);
    cb_Separa = new QComboBox(this);
    cb_Separa->setObjectName("cb_Separa");
    for (const char* item : kItensSepara)
        cb_Separa->addItem(QString::fromUtf8(item));
    rotulo("Separação e conferência de mercadorias:", cb_Separa);
    cb_plano_1 = new TMappedComboBox(this);
    cb_plano_1->setObjectName("cb_plano_1");
    rotulo("Exibir plano de pagamento 1 em DAV/PV:", cb_plano_1);
    cb_plano_2 = new TMappedComboBox(this);
    cb_plano_2->setObjectName("cb_plano_2");
    rotulo("Exibir plano de pagamento 2 em DAV/PV:", cb_plano_2);
    edMensagemVend = Texto(this, "edMensagemVend");
    edMensagemVend->setMaxLength(100);
    rotulo("Mensagem para Vendedor:", edMensagemVend);

    auto* chaves = new QGridLayout;
    esquerda->addLayout(chaves);
    ch_SenhaOpe = Caixa(this, "ch_SenhaOpe", "Exigir senha a cada operação");
    ch_UsaMontagem = Caixa(this, "ch_UsaMontagem", "Exibir coluna \"Usa montagem\"");
    ch_FilReserva = Caixa(this, "ch_FilReserva", "Sugere filial de reserva");
    // This starting value counts: FormActivate takes it as the default when the INI has no
    // FilialReserva key.
    ch_FilReserva->setChecked(true);
    ch_AprovCliente = Caixa(this, "ch_AprovCliente", "Controla aprovação de cliente");
    ch_TabAtu = Caixa(this, "ch_TabAtu", "Apresentar tabela de preços atual");
    ch_CalcMan = Caixa(this, "ch_CalcMan", "Cálculo manual de Entrada e Parcelas");
    ch_OcultarComandas = Caixa(this, "ch_OcultarComandas", "Ocultar Comandas");
    connect(ch_OcultarComandas, &QCheckBox::clicked, this,
            [this] { RunGuarded([this] { ch_OcultarComandasClick(); }); });
    ch_ProDup = Caixa(this, "ch_ProDup", "Avisa Produto Duplicado");
    ch_ProDup->setChecked(true);
    ck_GravaLog = Caixa(this, "ck_GravaLog", "Registrar Log ");
    ck_FreteApenasOrcamento =
        Caixa(this, "ck_FreteApenasOrcamento", "Frete para Venda ao Consumidor (Apenas Orçamento)");
    const QCheckBox* ordem[] = {
        ch_SenhaOpe, ch_UsaMontagem,     ch_FilReserva, ch_AprovCliente, ch_TabAtu,
        ch_CalcMan,  ch_OcultarComandas, ch_ProDup,     ck_GravaLog,     ck_FreteApenasOrcamento};
    // Two boxes to a row: index 3, ch_AprovCliente, goes to row 1, column 1. The 10 has to follow
    // the length of ordem.
    for (int i = 0; i < 10; ++i)
        chaves->addWidget(const_cast<QCheckBox*>(ordem[i]), i / 2, i % 2);
    esquerda->addStretch();

    // right: defaults of new DAVs, printer sequences, the product combo fields
    auto* direita = new QVBoxLayout;
    corpo->addLayout(direita, 2);
    auto* padroes = new QGroupBox("Padrões para novos DAV/PV", this);
    padroes->setObjectName("gb_Padroes");
    auto* lp = new QGridLayout(padroes);
    cb_Transpor = new TMappedComboBox(padroes);
    cb_Transpor->setObjectName("cb_Transpor");
    lp->addWidget(new QLabel("Como", padroes), 0, 0);
    lp->addWidget(cb_Transpor, 0, 1);
    ck_Reserva = Caixa(padroes, "ck_Reserva", "Sempre Reservar:");
    ck_exceto_apenas_orcamento = Caixa(padroes, "ck_exceto_apenas_orcamento", "  (Exceto 'Apenas Orçamento')");
    ck_VendaConsumidor = Caixa(padroes, "ck_VendaConsumidor", "Cliente - Venda ao Consumidor");
    ck_MostraHorario = Caixa(padroes, "ck_MostraHorario", "Mostrar Horário de Entrega");
    lp->addWidget(ck_Reserva, 1, 0);
    lp->addWidget(ck_exceto_apenas_orcamento, 1, 1);
    lp->addWidget(ck_VendaConsumidor, 2, 0, 1, 2);
    lp->addWidget(ck_MostraHorario, 3, 0, 1, 2);
    direita->addWidget(padroes);

    auto* impressao = new QGroupBox("Impressão", this);
    impressao->setObjectName("gb_Impressao");
    auto* li = new QGridLayout(impressao);
    // Each entry holds the address of a member pointer, so the loop below can create the edit and
    // store it in the form in one step. Until the loop has run these members point to no control.
    const struct {
        QLineEdit** Edit;
        const char* Nome;
        const char* Titulo;
    } sequencias[] = {
        {&edONExpandido, "edONExpandido", "Liga Expandido"},
        {&edOFFExpandido, "edOFFExpandido", "Desliga Expandido"},
        {&edONComprimido, "edONComprimido", "Liga Comprimido"},
        {&edOFFComprimido, "edOFFComprimido", "Desliga Comprimido"},
        {&edONOitavos, "edONOitavos", "Liga Oitavos"},
        {&edONSextos, "edONSextos", "Liga Sextos"},
    };
    for (int i = 0; i < 6; ++i) {
        *sequencias[i].Edit = Texto(impressao, sequencias[i].Nome);
        (*sequencias[i].Edit)->setToolTip("Para retornar o valor default, apague o valor atual do campo.");
        (*sequencias[i].Edit)->setMinimumWidth(130);
        // Each edit takes two columns, label and field: index 3, edOFFComprimido, has its label at
        // row 1, column 2 and its field at column 3.
        li->addWidget(new QLabel(sequencias[i].Titulo, impressao), i / 2, (i % 2) * 2);
        li->addWidget(*sequencias[i].Edit, i / 2, (i % 2) * 2 + 1);
    }
    direita->addWidget(impressao);

    auto* combo = new QGroupBox("Combo Descrição", this);
    combo->setObjectName("gb_ComboDescricao");
    auto* lc = new QGridLayout(combo);
    lstCampos = new QListWidget(combo);
    lstCampos->setObjectName("lstCampos");
    lstComboDescricao = new QListWidget(combo);
    lstComboDescricao->setObjectName("lstComboDescricao");
    for (QListWidget* l : {lstCampos, lstComboDescricao}) {
        l->setSelectionMode(QAbstractItemView::ExtendedSelection);
        l->setMinimumHeight(110);
    }
    for (const char* campo : kCamposCombo)
        lstComboDescricao->addItem(QString::fromUtf8(campo));
    auto seta = [combo](const char* pNome, const QString& pTexto, Qt::ArrowType pSeta) {
        auto* b = new QToolButton(combo);
        b->setObjectName(pNome);
        if (pSeta != Qt::NoArrow)
            b->setArrowType(pSeta);
        else
            b->setText(pTexto);
        return b;
    };
    bt_1 = seta("bt_1", ">", Qt::NoArrow);
    bt_2 = seta("bt_2", "<", Qt::NoArrow);
    btn1Up = seta("btn1Up", "", Qt::UpArrow);
    btn1Down = seta("btn1Down", "", Qt::DownArrow);
    auto* botoes = new QVBoxLayout;
    botoes->addStretch();
    botoes->addWidget(bt_1);
    botoes->addWidget(bt_2);
    botoes->addStretch();
    auto* spin = new QVBoxLayout;
    spin->addStretch();
    spin->addWidget(btn1Up);
    spin->addWidget(btn1Down);
    spin->addStretch();
    lc->addWidget(new QLabel("Campos Disponíveis", combo), 0, 0);
    lc->addWidget(new QLabel("Campos do Combo", combo), 0, 2);
    lc->addWidget(lstCampos, 1, 0);
    lc->addLayout(botoes, 1, 1);
    lc->addWidget(lstComboDescricao, 1, 2);
    lc->addLayout(spin, 1, 3);
    direita->addWidget(combo);
    direita->addStretch();
    connect(bt_1, &QToolButton::clicked, this, [this] { RunGuarded([this] { bt_1Click(); }); });
    connect(bt_2, &QToolButton::clicked, this, [this] { RunGuarded([this] { bt_2Click(); }); });
    connect(btn1Up, &QToolButton::clicked, this, [this] { RunGuarded([this] { btn1UpClick(); }); });
    connect(btn1Down, &QToolButton::clicked, this, [this] { RunGuarded([this] { btn1DownClick(); }); });

    // the keys of the form and the exit events
    for (QWidget* w : findChildren<QWidget*>())
        if (w->focusPolicy() != Qt::NoFocus && w->window() == this)
            w->installEventFilter(this);
}

// Loads the values that depend on neither the menu nor the display of the window. Most come from
// the configuration held in memory; the price tables and the three coded combos come from the
// database. UltFilial is already stored here, so it follows the current branch even when the user
// cancels.
void TfrmConfigura::FormCreate() {
    TSessao& s = Sessao();
    cbModulo->setCurrentIndex(cbModulo->findData("O"));
    // The user cannot change the form of operation here; the item shown is O until FormActivate
    // finds S or O in the session.
    cbModulo->setEnabled(false);
    SetControlColor(cbModulo, clBtnFace);
    edBanner->setText(ToQString(ConfigTexto("Banner", "Mensagem")));
    edLocalRela80->setText(ToQString(ConfigTexto("IMP", "LocalRela80")));
    ch_SenhaOpe->setChecked(ConfigTexto("Config", "SenhaOperacao") == "1");
    ck_Reserva->setChecked(ConfigLogico("Config", "SempreReserva"));
    ck_exceto_apenas_orcamento->setChecked(ConfigLogico("Config", "SempreReservaExcetoApenasOrcamento"));
    // bt_OkClick writes the key VandaConsumidor in this same spelling. Changing it on one side
    // alone would cut the check box off from its stored value.
    ck_VendaConsumidor->setChecked(ConfigLogico("Config", "VandaConsumidor"));
    ck_MostraHorario->setChecked(ConfigLogico("Config", "HorarioEntrega"));
    edONExpandido->setText(ToQString(ConfigTexto("Config", "ONExpandido")));
    edOFFExpandido->setText(ToQString(ConfigTexto("Config", "OFFExpandido")));
    edONComprimido->setText(ToQString(ConfigTexto("Config", "ONComprimido")));
    edOFFComprimido->setText(ToQString(ConfigTexto("Config", "OFFComprimido")));
    edONOitavos->setText(ToQString(ConfigTexto("Config", "ONOitavos")));
    edONSextos->setText(ToQString(ConfigTexto("Config", "ONSextos")));
    DefineConfig("Config", "UltFilial", s.FilialAtual);
    edSupervisor->clear();
    edSenhaSup->clear();
    edNomSup->clear();
    AbreTabelas();

    TdmDominio dominio(&conexao_);
    // A setting that was not saved yet comes as empty text and is turned into code 0, so SetValue
    // gets a code in each case. The combos are filled first because the value has to find its
    // item.
    auto valorOuZero = [](const std::string& pValor) { return pValor.empty() ? std::string("0") : pValor; };
    dominio.CarregaCombo(*cb_Transpor, 82, kCondicaoEntrega);
    cb_Transpor->SetValue(valorOuZero(ConfigTexto("Config", "Transportadora")));
    dominio.CarregaCombo(*cb_plano_1, 87, "");
    cb_plano_1->SetValue(valorOuZero(ConfigTexto("Config", "PlanoPagamento1")));
    dominio.CarregaCombo(*cb_plano_2, 87, "");
    cb_plano_2->SetValue(valorOuZero(ConfigTexto("Config", "PlanoPagamento2")));
}

// Fills cbTabPreco and tabelas_ in the same pass, which keeps their positions equal. Tables of all
// branches are read, provided the three category columns are null, and ORDER BY 3 sorts them by
// the third column, DESPRE. A table with a negative SIGNAT stays in the list with a suffix, so a
// workstation that still uses it shows its name, but bt_OkClick refuses to save it.
void TfrmConfigura::AbreTabelas() {
    qr_TabPreco.Close();
    qr_TabPreco.SQL().Clear();
    qr_TabPreco.SQL().Add("SELECT TPR.CODFIL, TPR.CODPRE,");
    qr_TabPreco.SQL().Add(
        "       COALESCE(TPR.DESPRE, '') || CASE WHEN TPR.SIGNAT < 0 THEN ' - DESATIVADA' ELSE '' END AS DESPRE,");
    // FILCODPRE is the branch followed directly by the code: branch 01 with code 5 gives 015.
    // FormActivate joins its two settings the same way to find the row again.
    qr_TabPreco.SQL().Add(
        "       TPR.SIGNAT, COALESCE(TPR.CODFIL, '') || COALESCE(TO_CHAR(TPR.CODPRE), '') AS FILCODPRE");
    qr_TabPreco.SQL().Add("  FROM KV_TPR TPR");
    qr_TabPreco.SQL().Add(" WHERE TPR.CATEG1 IS NULL AND TPR.CATEG2 IS NULL AND TPR.CATEG3 IS NULL");
    qr_TabPreco.SQL().Add(" ORDER BY 3");
    qr_TabPreco.Open();
    tabelas_.clear();
    cbTabPreco->clear();
    for (qr_TabPreco.First(); !qr_TabPreco.Eof(); qr_TabPreco.Next()) {
        TTabelaPreco t;
        t.CodFil = qr_TabPreco.FieldByName("CODFIL").AsString();
        t.CodPre = qr_TabPreco.FieldByName("CODPRE").AsString();
        t.FilCodPre = qr_TabPreco.FieldByName("FILCODPRE").AsString();
        t.Signat = qr_TabPreco.FieldByName("SIGNAT").AsInteger();
        tabelas_.push_back(t);
        cbTabPreco->addItem(ToQString(qr_TabPreco.FieldByName("DESPRE").AsString()));
    }
    // Adding the first item to an empty combo box makes it current. Going back to -1 keeps the
    // first table from passing as the user's choice.
    cbTabPreco->setCurrentIndex(-1);
}

// A code that is not in the list leaves the combo without a selection, and bt_OkClick then asks
// for a table instead of saving some other one.
void TfrmConfigura::SelecionaTabela(const std::string& pFilCodPre) {
    int indice = -1;
    for (size_t i = 0; i < tabelas_.size(); ++i)
        if (tabelas_[i].FilCodPre == pFilCodPre) {
            indice = static_cast<int>(i);
            break;
        }
    cbTabPreco->setCurrentIndex(indice);
}

void TfrmConfigura::showEvent(QShowEvent* pEvento) {
    QDialog::showEvent(pEvento);
    // A spontaneous event comes from the window system, for example when a minimized window
    // returns. Loading again then would overwrite what the user has changed.
    if (!pEvento->spontaneous())
        RunGuarded([this] { FormShow(); });
}

void TfrmConfigura::hideEvent(QHideEvent* pEvento) {
    QDialog::hideEvent(pEvento);
    // Hiding by the program ends this showing, so the next one loads the values anew in
    // FormActivate; minimizing does not count.
    if (!pEvento->spontaneous())
        ativado_ = false;
}

void TfrmConfigura::changeEvent(QEvent* pEvento) {
    QDialog::changeEvent(pEvento);
    // The same event type arrives when the window loses activation, hence the second test.
    if (pEvento->type() == QEvent::ActivationChange && isActiveWindow())
        RunGuarded([this] { FormActivate(); });
}

// Loads what comes from the menu, the stored Separa index and the two field lists of the session.
// It runs at each showing by the program, before the values of FormActivate are of use to the
// user.
void TfrmConfigura::FormShow() {
    TSessao& s = Sessao();
    if (QAction* montagem = menu_.Componente("mnMontagem"))
        ch_UsaMontagem->setChecked(montagem->isChecked());
    cb_Separa->setCurrentIndex(ConfigInteiro("Config", "Separa"));
    auto preenche = [](QListWidget* pLista, const std::vector<std::string>& pSessao) {
        // An empty session list leaves the widget as it is: on the first showing that is the seven
        // fields of kCamposCombo on the right and nothing on the left.
        if (pSessao.empty())
            return;
        pLista->clear();
        for (const std::string& e : ElementosLista(pSessao))
            pLista->addItem(ToQString(e));
    };
    preenche(lstComboDescricao, s.CamposCbProdutos);
    preenche(lstCampos, s.CamposDisponiveis);
}

// Does its work once per showing. Closing a message box activates the window again, and without
// ativado_ that would read the INI anew and throw away the edits made so far.
void TfrmConfigura::FormActivate() {
    if (ativado_)
        return;
    ativado_ = true;
    TSessao& s = Sessao();
    const TIniFile ini(ObtemArquivoIni());
    const struct {
        QCheckBox* Caixa;
        const char* Chave;
    } chaves[] = {
        {ch_FilReserva, "FilialReserva"},
        {ch_AprovCliente, "ControlaAprovacaoCliente"},
        {ch_TabAtu, "Tabela"},
        {ch_CalcMan, "ConfManual"},
        {ch_OcultarComandas, "OcultarComandas"},
        {ch_ProDup, "ProdutoDuplicado"},
        {ck_GravaLog, "GravaLog"},
    };
    for (const auto& c : chaves) {
        // a key missing from the file keeps the session value (its default) rather than turning it off
        const bool padrao = c.Caixa == ch_FilReserva ? ch_FilReserva->isChecked() : ConfigLogico("Config", c.Chave);
        const bool valor = ini.ReadBool("Config", c.Chave, padrao);
        // The value read also goes into the configuration in memory, so both agree from here on,
        // even if the dialog is cancelled later. With a key that reads false in the file and true
        // in memory, the file wins and the box is cleared.
        DefineConfig("Config", c.Chave, valor);
        c.Caixa->setChecked(valor);
    }
    s.OcultarComandas = ch_OcultarComandas->isChecked();
    edMensagemVend->setText(ToQString(ini.ReadString("Mensagem", "MensagemVendedor", "")));
    // This box takes its state from the configuration in memory; its key is not in the table above
    // that is read from the INI.
    ck_FreteApenasOrcamento->setChecked(ConfigLogico("Config", "FreteApenasOrcamento"));

    cbTabPreco->setFocus();
    SelecionaTabela(ConfigTexto("Preco", "FilialPreco") + ConfigTexto("Preco", "CodigoPreco"));
    // Any other text in ModuloPedix leaves the item O that FormCreate chose.
    if (s.ModuloPedix == "S" || s.ModuloPedix == "O")
        cbModulo->setCurrentIndex(cbModulo->findData(ToQString(s.ModuloPedix)));

    qr_Filial.Close();
    qr_Filial.SQL().Clear();
    qr_Filial.SQL().Add("SELECT * FROM TD_FIL WHERE CODFIL = :CODFIL");
    qr_Filial.ParamByName("CODFIL").SetAsString(s.FilialAtual);
    qr_Filial.Open();
    // Without a row for the branch the field is left empty, and bt_OkClick stores the text of this
    // field as Diretorio.
    dbt_DirCheckout->setText(qr_Filial.IsEmpty() ? QString() : ToQString(qr_Filial.FieldByName("PATPED").AsString()));

    // Gives up to three operations of the current branch, in the order set by ORDOPE. DAV needs
    // DAVFIS or DAVNFS at T, DAV-OS needs the same plus PERMITE_OS, and Pré-Venda needs PREVEN. A
    // branch with DAVFIS and PREVEN at T, while TIPSOFT is false, gets DAV and Pré-Venda. The
    // column names come from the first SELECT of the union.
    qr_Ope.Close();
    qr_Ope.SQL().Clear();
    qr_Ope.SQL().Add("SELECT TIPPED, NOMOPE FROM (");
    qr_Ope.SQL().Add("  SELECT 1 AS ORDOPE, 'O' AS TIPPED, 'DAV' AS NOMOPE FROM TD_FIL");
    qr_Ope.SQL().Add("   WHERE CODFIL = :CODFIL AND (DAVFIS = 'T' OR DAVNFS = 'T')");
    qr_Ope.SQL().Add("  UNION ALL");
    qr_Ope.SQL().Add("  SELECT 2, 'S', 'DAV-OS' FROM TD_FIL");
    qr_Ope.SQL().Add("   WHERE CODFIL = :CODFIL AND (DAVFIS = 'T' OR DAVNFS = 'T') AND :PERMITE_OS = 'T'");
    qr_Ope.SQL().Add("  UNION ALL");
    qr_Ope.SQL().Add("  SELECT 3, 'P', 'Pré-Venda' FROM TD_FIL WHERE CODFIL = :CODFIL AND PREVEN = 'T'");
    qr_Ope.SQL().Add(") OPE ORDER BY ORDOPE");
    qr_Ope.ParamByName("CODFIL").SetAsString(s.FilialAtual);
    qr_Ope.ParamByName("PERMITE_OS").SetAsString(s.TIPSOFT ? "T" : "F");
    qr_Ope.Open();
    CarregaOperacoes();
}

// Rebuilds the list and the flags from qr_Ope, which has to be open. With rows O, S, P and the
// session text O,P, the flags become true, false, true. A stored letter that the branch does not
// offer has no row, so it is dropped at the next save.
void TfrmConfigura::CarregaOperacoes() {
    std::vector<std::string> letras = SplitString(Sessao().OperacoesDisponiveis, ",");
    operacoes_.clear();
    marcadas_.clear();
    cb_OperacoesDisp->clear();
    for (qr_Ope.First(); !qr_Ope.Eof(); qr_Ope.Next()) {
        TOperacao o{qr_Ope.FieldByName("TIPPED").AsString(), qr_Ope.FieldByName("NOMOPE").AsString()};
        cb_OperacoesDisp->addItem(ToQString(o.Nomope));
        auto it = std::find(letras.begin(), letras.end(), o.Tipped);
        marcadas_.push_back(it != letras.end());
        // Each letter is used up by the row it marks, so it marks one row for each time it occurs
        // in the text.
        if (it != letras.end())
            letras.erase(it);
        operacoes_.push_back(o);
    }
    AtualizaResumo();
    // With index -1 the combo shows its placeholder, which is the summary, in place of an
    // operation's name.
    cb_OperacoesDisp->setCurrentIndex(-1);
}

// Two marked rows give "2 itens(s) selecionado(s)"; with none marked the text is empty. It has to
// be called after each change of marcadas_, as nothing else refreshes the placeholder.
void TfrmConfigura::AtualizaResumo() {
    const auto marcados = std::count(marcadas_.begin(), marcadas_.end(), true);
    resumo_ = marcados == 0 ? std::string() : std::to_string(marcados) + " itens(s) selecionado(s)";
    cb_OperacoesDisp->setPlaceholderText(ToQString(resumo_));
}

void TfrmConfigura::cb_OperacoesDispChange() {
    // activated is sent for a choice by the user and not for setCurrentIndex, so putting the index
    // back to -1 does not count as a choice.
    selecaoMudou_ = true;
}

// Flips the chosen row and gets the combo ready for the next choice. With flags true, false,
// picking row 1 gives true, true, and picking it again gives true, false. Closing the list without
// a choice finds selecaoMudou_ false and leaves the flags alone.
void TfrmConfigura::cb_OperacoesDispCloseUp() {
    const int indice = cb_OperacoesDisp->currentIndex();
    if (selecaoMudou_ && indice >= 0 && indice < static_cast<int>(marcadas_.size()))
        marcadas_[indice] = !marcadas_[indice];
    AtualizaResumo();
    selecaoMudou_ = false;
    cb_OperacoesDisp->setCurrentIndex(-1);
}

// Takes back everything a supervisor check may have left. Closing qr_Usuario matters most:
// ValidaSupervisor returns false until a new user row is open.
void TfrmConfigura::LimpaSupervisor() {
    qr_Usuario.Close();
    supervisorAceito_.clear();
    edSupervisor->clear();
    edSenhaSup->clear();
    edNomSup->clear();
    edSupervisor->setFocus();
}

// Finds the typed user, loads the row and checks the level. On success qr_Usuario stays open on
// that row, since ValidaSupervisor reads the password columns from it and bt_OkClick the branch
// and code. On refusal a message is shown and LimpaSupervisor empties the fields. An empty field
// is no error here; bt_OkClick reports it.
void TfrmConfigura::edSupervisorExit() {
    const std::string digitado = ToStdString(edSupervisor->text());
    if (digitado.empty())
        return;
    bt_Cancelar->setEnabled(true);
    supervisorAceito_.clear();
    // Closed before the search, so that a user who is not found cannot be taken for the one loaded
    // before.
    qr_Usuario.Close();
    const TUsuarioLocalizado u = LocalizaUsuario(conexao_, digitado);
    if (u.Encontrado) {
        // A user with a negative SIGNAT gives no row and is refused like an unknown one; a null
        // SIGNAT counts as 0.
        qr_Usuario.SQL().Clear();
        qr_Usuario.SQL().Add("SELECT PERMISSOESUSUARIO(USU.FILUSU,USU.CODUSU) AS PERMIS, USU.*");
        qr_Usuario.SQL().Add("  FROM KV_USU USU");
        qr_Usuario.SQL().Add(" WHERE USU.FILUSU = :FILUSU AND USU.CODUSU = :CODUSU");
        qr_Usuario.SQL().Add("   AND COALESCE(USU.SIGNAT,0) >= 0");
        qr_Usuario.ParamByName("FILUSU").SetAsString(u.Filial);
        qr_Usuario.ParamByName("CODUSU").SetAsString(u.Codigo);
        qr_Usuario.Open();
    }
    if (!qr_Usuario.Active() || qr_Usuario.IsEmpty()) {
        Erro("Usuário inválido!");
        LimpaSupervisor();
        return;
    }
    edNomSup->setText(ToQString(" " + qr_Usuario.FieldByName("NOMUSU").AsString()));
    const int nivel = qr_Usuario.FieldByName("NIVUSU").AsInteger();
    // the owner of the schema is compared as the login does, in upper case
    const bool dono = AnsiUpperCase(digitado) == AnsiUpperCase(ObtemDonoBanco(conexao_, false));
    // One of three conditions is enough: level 0, the owner of the schema, or an S at position 194
    // of PERMIS. Copy counts from 1 and returns empty text beyond the end, so a shorter PERMIS
    // means no permission.
    if (nivel != 0 && !dono && Copy(qr_Usuario.FieldByName("PERMIS").AsString(), 194, 1) != "S") {
        const char* nome = nivel == 1 ? "Operador" : nivel == 2 ? "Vendedor" : "Indefinido";
        Erro(std::string("Seu nível de usuário não é administrador\r\nNível cadastrado: ") + nome);
        LimpaSupervisor();
        return;
    }
    // Set last, so this text equals the field just when the present content has passed the whole
    // check. bt_OkClick compares the two to see whether a check is still due.
    supervisorAceito_ = digitado;
}

// Compares the typed password with the row that edSupervisorExit left open and runs no query of
// its own. When CSENHA is filled it decides alone; otherwise both SENHA1 and SENHA2 have to match
// the encodings made from branch, code and password.
bool TfrmConfigura::ValidaSupervisor() {
    if (!qr_Usuario.Active() || qr_Usuario.IsEmpty())
        return false;
    // Blanks around the password do not count.
    const std::string senha = Trim(ToStdString(edSenhaSup->text()));
    const std::string csenha = qr_Usuario.FieldByName("CSENHA").AsString();
    if (!csenha.empty())
        return csenha == MD5ParaHexa(GeraMD5(senha));
    const std::string filial = qr_Usuario.FieldByName("FILUSU").AsString();
    const std::string codigo = qr_Usuario.FieldByName("CODUSU").AsString();
    const std::string senha1 = CodificaSenha(filial, codigo, 1, senha);
    const std::string senha2 = CodificaSenha(filial, codigo, 2, senha);
    // An empty encoding is refused first, because it would otherwise equal an empty SENHA1 column.
    return !senha1.empty() && senha1 == qr_Usuario.FieldByName("SENHA1").AsString() &&
           senha2 == qr_Usuario.FieldByName("SENHA2").AsString();
}

// Does nothing while either field is empty, so the user can go back to the supervisor field
// without a message; bt_OkClick reports what is lacking. A wrong password is cleared and the focus
// returns to it, while the accepted supervisor stays.
void TfrmConfigura::edSenhaSupExit() {
    if (edSupervisor->text().isEmpty() || edSenhaSup->text().isEmpty())
        return;
    bt_Cancelar->setEnabled(true);
    if (!ValidaSupervisor()) {
        Erro("Senha inválida");
        edSenhaSup->clear();
        edSenhaSup->setFocus();
    }
}

// Gives a warning and changes nothing; the menu item is switched off in bt_OkClick, once the user
// confirms. The clicked signal is not sent by setChecked, so loading the form shows no message.
void TfrmConfigura::ch_OcultarComandasClick() {
    QAction* comanda = menu_.Componente("mnComanda");
    if (ch_OcultarComandas->isChecked() && comanda && comanda->isChecked())
        ExibeMensagem("Ao confirmar esta opção, Abrir Orçamento por Número de Comanda será desabilitada (Menu "
                      "Preferências->Pedidos)",
                      "Aviso", TTipoMensagem::Aviso);
}

// Every refusal returns before the first value is stored, so a failed confirmation leaves the
// settings as they were and the dialog open. After that the values go to the session and the
// configuration, the order screen is told if there is one, and the dialog closes.
void TfrmConfigura::bt_OkClick() {
    TSessao& s = Sessao();
    // 1. pending exit events run
    focusNextChild();
    // a supervisor typed but never checked (the text changed without leaving the field) is checked now
    if (!edSupervisor->text().isEmpty() && ToStdString(edSupervisor->text()) != supervisorAceito_)
        edSupervisorExit();

    // 2.
    if (edSupervisor->text().isEmpty()) {
        Erro("O código do administrador não foi informado");
        edSupervisor->setFocus();
        return;
    }
    if (edSenhaSup->text().isEmpty()) {
        Erro("A senha do administrador não foi informada");
        edSenhaSup->setFocus();
        return;
    }
    if (!ValidaSupervisor()) {
        Erro("Senha inválida");
        edSenhaSup->clear();
        edSenhaSup->setFocus();
        return;
    }
    if (cbModulo->currentIndex() < 0) {
        ExibeMensagem("A forma de operação não foi informada", "Aviso", TTipoMensagem::Aviso);
        return;
    }
    const int indiceTabela = cbTabPreco->currentIndex();
    if (indiceTabela < 0 || indiceTabela >= static_cast<int>(tabelas_.size())) {
        ExibeMensagem("A tabela de preços não foi informada", "Aviso", TTipoMensagem::Aviso);
        cbTabPreco->setFocus();
        return;
    }
    // The position in the combo is the position in tabelas_, because AbreTabelas fills both
    // together.
    const TTabelaPreco& tabela = tabelas_[indiceTabela];
    if (tabela.Signat < 0) {
        ExibeMensagem("Não é permitido gravar configurações com tabela de preços desativada.", "Aviso",
                      TTipoMensagem::Aviso);
        cbTabPreco->setFocus();
        return;
    }

    // 3.
    std::string letras;
    // Each letter is followed by a comma, the last one too: DAV and Pré-Venda give O,P, with a
    // comma at the end. CarregaOperacoes splits this text again.
    for (size_t i = 0; i < marcadas_.size() && i < operacoes_.size(); ++i)
        if (marcadas_[i])
            letras += operacoes_[i].Tipped + ",";
    if (letras.empty()) {
        ExibeMensagem("As operações disponíveis não foram informadas!", "Aviso", TTipoMensagem::Aviso);
        cb_OperacoesDisp->setFocus();
        return;
    }

    // 4. the DAV-OS columns follow from the letters
    s.OperacoesDisponiveis = letras;
    DefineConfig("Preco", "FilialPreco", tabela.CodFil);
    DefineConfig("Preco", "CodigoPreco", tabela.CodPre);
    // Branch and code come from the row still open in qr_Usuario, so the stored user is the one
    // whose password has just been checked.
    DefineConfig("Preco", "FilialUsuario", qr_Usuario.FieldByName("FILUSU").AsString());
    DefineConfig("Preco", "CodigoUsuario", qr_Usuario.FieldByName("CODUSU").AsString());
    DefineConfig("Config", "FilialReserva", ch_FilReserva->isChecked());
    DefineConfig("Config", "ControlaAprovacaoCliente", ch_AprovCliente->isChecked());
    // Stored as the text 1 or 0, since FormCreate compares it with 1. The explicit std::string
    // matters: a bare character pointer converts to bool more readily than to a string, and both
    // texts would become true.
    DefineConfig("Config", "SenhaOperacao", std::string(ch_SenhaOpe->isChecked() ? "1" : "0"));
    if (QAction* montagem = menu_.Componente("mnMontagem"))
        montagem->setChecked(ch_UsaMontagem->isChecked());
    // The clock is read once, so that date and time belong to the same moment even around
    // midnight. In the time pattern nn stands for the minutes.
    const TDateTime agora = Now();
    DefineConfig("Preco", "DataAlteracao", FormatDateTime("dd/mm/yyyy", agora));
    DefineConfig("Preco", "HoraAlteracao", FormatDateTime("hh:nn:ss", agora));
    DefineConfig("Config", "ONExpandido", ToStdString(edONExpandido->text()));
    DefineConfig("Config", "OFFExpandido", ToStdString(edOFFExpandido->text()));
    DefineConfig("Config", "ONComprimido", ToStdString(edONComprimido->text()));
    DefineConfig("Config", "OFFComprimido", ToStdString(edOFFComprimido->text()));
    DefineConfig("Config", "ONOitavos", ToStdString(edONOitavos->text()));
    DefineConfig("Config", "ONSextos", ToStdString(edONSextos->text()));
    const struct {
        TMappedComboBox* Combo;
        const char* Chave;
    } codigos[] = {{cb_Transpor, "Transportadora"}, {cb_plano_1, "PlanoPagamento1"}, {cb_plano_2, "PlanoPagamento2"}};
    // A combo without a code stores nothing, so the value saved earlier stays in force.
    for (const auto& c : codigos)
        if (const std::string codigo = c.Combo->Value(); !codigo.empty())
            DefineConfig("Config", c.Chave, codigo);
    const struct {
        QCheckBox* Caixa;
        const char* Chave;
    } chaves[] = {
        {ck_Reserva, "SempreReserva"},
        {ck_exceto_apenas_orcamento, "SempreReservaExcetoApenasOrcamento"},
        {ck_VendaConsumidor, "VandaConsumidor"},
        {ck_MostraHorario, "HorarioEntrega"},
        {ch_TabAtu, "Tabela"},
        {ch_CalcMan, "ConfManual"},
        {ch_OcultarComandas, "OcultarComandas"},
        {ch_ProDup, "ProdutoDuplicado"},
        {ck_GravaLog, "GravaLog"},
        {ck_FreteApenasOrcamento, "FreteApenasOrcamento"},
    };
    for (const auto& c : chaves)
        DefineConfig("Config", c.Chave, c.Caixa->isChecked());
    DefineConfig("Config", "Diretorio", ToStdString(dbt_DirCheckout->text()));
    DefineConfig("Config", "Separa", std::to_string(cb_Separa->currentIndex()));
    s.OcultarComandas = ch_OcultarComandas->isChecked();
    // Hiding the comandas also switches off opening by comanda number. The session flag, the
    // stored key and the menu item change together, so that none of them brings it back.
    if (s.OcultarComandas) {
        s.Comanda = false;
        DefineConfig("Config", "Comanda", false);
        if (QAction* comanda = menu_.Componente("mnComanda"))
            comanda->setChecked(false);
    }
    DefineConfig("Banner", "Mensagem", ToStdString(edBanner->text()));
    DefineConfig("IMP", "LocalRela80", ToStdString(edLocalRela80->text()));

    // 5.
    DefineConfig("Preco", "SenhaFilial", CalculaControlePreco(TextoControlePreco()));
    s.ConfiguracaoAlterada = false;

    // 6.
    if (s.TelaPedix)
        s.TelaPedix->AplicaConfiguracao();
    DefineConfig("Config", "UltFilial", s.FilialAtual);

    // 7.
    s.CamposCbProdutos = ItensLista(lstComboDescricao);
    // The order of the rows is kept; FormShow fills both lists from these values at the next
    // showing.
    s.CamposDisponiveis = ItensLista(lstCampos);

    // 8.
    TIniFile(ObtemArquivoIni()).WriteString("Mensagem", "MensagemVendedor", ToStdString(edMensagemVend->text()));
    accept();
}

void TfrmConfigura::bt_CancelarClick() {
    reject();
}

// Moves the selected fields to the end of the combo list. If the focused one is already there,
// nothing moves at all; another selected field that is already there just leaves this list, so the
// combo list gets no duplicate.
void TfrmConfigura::bt_1Click() {
    const QListWidgetItem* focado = lstCampos->currentItem();
    if (focado && ContemItem(lstComboDescricao, focado->text()))
        return;
    for (QListWidgetItem* item : lstCampos->selectedItems()) {
        // The text is copied first because the item is destroyed on the next line; takeItem hands
        // it over to the caller, who has to delete it.
        const QString texto = item->text();
        delete lstCampos->takeItem(lstCampos->row(item));
        if (!ContemItem(lstComboDescricao, texto))
            lstComboDescricao->addItem(texto);
    }
}

// The way back from bt_1Click, with one more rule: the first row stays where it is, even when
// selected, so the combo keeps at least one field.
void TfrmConfigura::bt_2Click() {
    const QListWidgetItem* focado = lstComboDescricao->currentItem();
    if (focado && ContemItem(lstCampos, focado->text()))
        return;
    for (QListWidgetItem* item : lstComboDescricao->selectedItems()) {
        // The row is asked for anew at each turn, because a removal shifts those below: with rows
        // 2 and 3 selected, the second item is at row 2 once the first is gone.
        const int linha = lstComboDescricao->row(item);
        if (linha == 0)
            continue;
        const QString texto = item->text();
        delete lstComboDescricao->takeItem(linha);
        if (!ContemItem(lstCampos, texto))
            lstCampos->addItem(texto);
    }
}

void TfrmConfigura::btn1UpClick() {
    const int linha = lstComboDescricao->currentRow();
    // Row 0 keeps its place, so row 1 cannot move above it. The test also covers -1, when no row
    // is current.
    if (linha < 2)
        return;
    QListWidgetItem* item = lstComboDescricao->takeItem(linha);
    lstComboDescricao->insertItem(linha - 1, item);
    // Taking the item out moved the current row elsewhere; setting it back lets repeated clicks
    // carry the same field further.
    lstComboDescricao->setCurrentItem(item);
}

void TfrmConfigura::btn1DownClick() {
    const int linha = lstComboDescricao->currentRow();
    // With seven rows, rows 1 to 5 can go down: row 0 keeps its place and row 6 is the last.
    if (linha < 1 || linha > lstComboDescricao->count() - 2)
        return;
    QListWidgetItem* item = lstComboDescricao->takeItem(linha);
    lstComboDescricao->insertItem(linha + 1, item);
    lstComboDescricao->setCurrentItem(item);
}

// Returns true when the key has been dealt with, which tells both callers not to pass it on. Enter
// acts like Tab, so it confirms nothing; F12 is the key that saves.
bool TfrmConfigura::FormKeyDown(int pTecla) {
    switch (pTecla) {
    case Qt::Key_F12:
        RunGuarded([this] { bt_OkClick(); });
        return true;
    case Qt::Key_Escape:
        bt_CancelarClick();
        return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        focusNextChild();
        return true;
    default:
        return false;
    }
}

// Takes the keys that reach the dialog itself. What FormKeyDown does not use goes on to QDialog.
void TfrmConfigura::keyPressEvent(QKeyEvent* pEvento) {
    if (!FormKeyDown(pEvento->key()))
        QDialog::keyPressEvent(pEvento);
}

// Sees the events of the focusable controls before they do. A key that FormKeyDown uses stops
// here, so F12, Esc and Enter act the same in each of these controls. A loss of focus is watched
// and then passed on, as the control still needs it.
bool TfrmConfigura::eventFilter(QObject* pObjeto, QEvent* pEvento) {
    if (pEvento->type() == QEvent::KeyPress && FormKeyDown(static_cast<QKeyEvent*>(pEvento)->key()))
        return true;
    if (pEvento->type() == QEvent::FocusOut) {
        // leaving for another window (a message box, a drop-down list) is no exit
        const Qt::FocusReason motivo = static_cast<QFocusEvent*>(pEvento)->reason();
        if (motivo != Qt::ActiveWindowFocusReason && motivo != Qt::PopupFocusReason) {
            // Leaving edMensagemVend runs the supervisor check too; with an empty supervisor field
            // it returns without a message.
            if (pObjeto == edSupervisor || pObjeto == edMensagemVend)
                RunGuarded([this] { edSupervisorExit(); });
            else if (pObjeto == edSenhaSup)
                RunGuarded([this] { edSenhaSupExit(); });
        }
    }
    return QDialog::eventFilter(pObjeto, pEvento);
}

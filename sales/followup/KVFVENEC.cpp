/*
 * Runs the e-commerce sales screen, which is in one of two modes: choosing filters or editing the
 * rows found. A search collects the filters into one structure, has it checked, opens
 * dm_.qr_Vendas and hands the grid over for editing. Changes stay pending in that dataset until
 * Confirma checks each row and Grava stores them; cancelling or closing drops them. Nearly all
 * methods share the dataset's single cursor, so those that walk the rows for bulk changes post the
 * open edit first and return to the starting row afterwards.
 */
#include "sales/followup/KVFVENEC.h"

#include "platform/data/EditMode.h"
#include "platform/data/TField.h"
#include "platform/rtl/StrUtils.h"
#include "platform/ui/Controls.h"
#include "platform/ui/OptionalDateEdit.h"
#include "platform/ui/TDbGrid.h"
#include "platform/ui/TMappedComboBox.h"
#include "platform/ui/WaitCursor.h"
#include "sales/followup/KVDHIORC.h"
#include "sales/followup/KVDLCORD.h"
#include "sales/followup/KVFLCORD.h"
#include "sales/foundation/FuncoesGerais.h"
#include "sales/foundation/KVDDOMIN.h"
#include "sales/foundation/KVUCodigosPermissao.h"
#include "sales/foundation/KVUMensagem.h"
#include "sales/foundation/KVUTipoMensagem.h"
#include "sales/foundation/ValoresAtuais.h"
#include "sales/shell/KVFPRINC.h"
#include "sales/shell/RegistroFormularios.h"
#include "sales/shell/Sessao.h"
#include "sales/ui/FuncoesTela.h"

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
#include <QMenu>
#include <QPushButton>
#include <QShowEvent>
#include <QTableView>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Each entry is field, width and title, parted by tabs. In the title the text before the first "~"
// is the group heading and the rest is the column's own title, where further "~" may follow.
// Pesquisa appends a fourth part, "F" for a column that can be edited and "T" for one that cannot.
constexpr const char* kColunas[] = {
    "VIRTUAL\t4\tReplicar",
    "CODFIL\t3\tPedido~Filial",
    "DESPED\t10\tPedido~Título",
    "NUMPED\t10\tPedido~DAV",
    "NOMCLI\t20\tPedido~Cliente",
    "PED_EM\t16\tPedido~Pedido em",
    "ENVECO\t4\tPedido~Pendente Envio",
    "DATENV\t16\tPedido~Data de Envio ~ ao Cliente",
    "PRZENT\t6\tPedido~Nº de Dias ~para Entrega",
    "CODRAS\t15\tPedido~Cód. de ~Rastreamento",
    "CODSVE\t6\tPedido~Cód. do Serviço ~dos Correios",
    "DESECO\t18\tPedido~Situação ~da DAV",
    "DESEST\t10\tPedido~Situação",
    "DESPGT\t15\tPedido~Plano de ~Pagamento",
    "QTDPAR\t6\tPedido~Quantidade ~de Parcelas",
    "VLRPAR\t10\tPedido~Valor das Parcelas",
    "VLRTOT\t10\tPedido~Valor Total",
    "VLRDES\t10\tPedido~Valor do Desconto",
    "DATENT\t16\tPedido~Data de Entrega",
    "TIPRDV\t4\tRecebimento~Tipo de Recebimento",
    "NUMDOC\t12\tRecebimento~Nº do Documento",
    "DATVEN\t16\tRecebimento~Data do Vencimento",
    "DATEMI\t16\tRecebimento~Data e Hora da Emissão",
    "VLRDOC\t10\tRecebimento~Valor do Documento",
    "QTDPAR_RDV\t6\tRecebimento~Nº de Parcelas",
    "VLRJUR\t10\tRecebimento~Valor de Juros",
    "DATPAG\t16\tRecebimento~Data e Hora do Pagamento",
    "NUMAUT\t8\tRecebimento~Nº de Autorização",
    "ID_TRN\t10\tRecebimento~NSU / Cód. de ~Identificação da Transacão",
    "NUMCPV\t8\tRecebimento~Nº do ~Comprovante",
    "NUMTRN\t10\tRecebimento~TID / Nº da ~Transacao",
    "NUMCAR\t6\tRecebimento~Nº do Cartão",
    "CODNAC\t6\tRecebimento~Cód. da Nacionalidade ~do Emissor",
    "LOGREF\t10\tRecebimento~LogRef",
    "BANEMI\t6\tRecebimento~Cód. do Banco ~do Emissor",
    "CIDTIT\t12\tRecebimento~Cidade do Titular",
    "ENDTIT\t15\tRecebimento~Endereço do Titular",
    "CEPTIT\t8\tRecebimento~CEP do Titular",
    "ESTTIT\t3\tRecebimento~Estado do Titular",
    "NUMECF\t4\tNota Fiscal Emitida~ECF da NF",
    "CODSER\t4\tNota Fiscal Emitida~Série da NF",
    "NUMNOT\t8\tNota Fiscal Emitida~Nº da NF",
    "APEUSU\t10\tNota Fiscal Emitida~Vendedor",
};

// The fields the user may change; the others are read-only in edit mode.
constexpr const char* kEditaveis[] = {"VIRTUAL", "ENVECO", "DATENV", "PRZENT", "CODRAS",
                                      "CODSVE",  "FLGECO", "DESECO", "FLGEST", "DESEST"};

// Ignores case. The same answer drives the fields' read-only flag, the grid's column flag and the
// cell colour, so the three agree. FLGECO has to pass although it is no grid column, because
// EscolheSituacao writes it together with DESECO.
bool Editavel(const std::string& pCampo) {
    for (const char* c : kEditaveis)
        if (SameText(pCampo, c))
            return true;
    return false;
}

// Returns the pointer it was given, so a control can be created, named and stored in one
// expression. The names matter at run time: Pesquisa finds the control to focus by its object
// name.
template <class W> W* Nomeado(W* pControle, const char* pNome) {
    pControle->setObjectName(pNome);
    return pControle;
}

std::string SemTil(std::string pTitulo) {
    pTitulo.erase(std::remove(pTitulo.begin(), pTitulo.end(), '~'), pTitulo.end());
    return pTitulo;
}

} // namespace

TfrmVendasECommerce::TfrmVendasECommerce(QWidget* pParent) : QWidget(pParent), dm_(dmVenECo()) {
    setObjectName("frmVendasECommerce");
    setWindowTitle(QString::fromUtf8("Controle de Vendas no E-Commerce"));
    auto* raiz = new QVBoxLayout(this);

    auto* botoes = new QHBoxLayout;
    bt_Pesquisar = Nomeado(new QPushButton(QStringLiteral("&Pesquisar"), this), "bt_Pesquisar");
    bt_cancelar = Nomeado(new QPushButton(QStringLiteral("&Cancelar"), this), "bt_cancelar");
    bt_confirmar = Nomeado(new QPushButton(QStringLiteral("  &OK"), this), "bt_confirmar");
    bt_InvSelecao = Nomeado(new QPushButton(QString::fromUtf8("Inverte a seleção"), this), "bt_InvSelecao");
    bt_MarcaTodos = Nomeado(new QPushButton(QStringLiteral("Marca Todos"), this), "bt_MarcaTodos");
    bt_DesmarcaTodos = Nomeado(new QPushButton(QStringLiteral("Desmarca Todos"), this), "bt_DesmarcaTodos");
    bt_HistoricoOrc = Nomeado(new QPushButton(QString::fromUtf8("Histórico"), this), "bt_HistoricoOrc");
    bt_HistoricoOrc->setToolTip(QString::fromUtf8("Mostra Histórico de Orçamentos"));
    bt_Replicar = Nomeado(new QToolButton(this), "bt_Replicar");
    bt_Replicar->setText(QStringLiteral("Replicar"));
    pm_Replicar = new QMenu(bt_Replicar);
    mi_ReplicarSitTodos = pm_Replicar->addAction(QStringLiteral("Replicar para todos"));
    mi_ReplicarSitTodos->setObjectName("mi_ReplicarSitTodos");
    mi_ReplicarSitmarcados = pm_Replicar->addAction(QStringLiteral("Replicar para marcados"));
    mi_ReplicarSitmarcados->setObjectName("mi_ReplicarSitmarcados");
    bt_Replicar->setMenu(pm_Replicar);
    // The button has no action of its own, so a click opens the menu at once.
    bt_Replicar->setPopupMode(QToolButton::InstantPopup);
    for (QPushButton* b :
         {bt_Pesquisar, bt_cancelar, bt_confirmar, bt_InvSelecao, bt_MarcaTodos, bt_DesmarcaTodos, bt_HistoricoOrc}) {
        b->setAutoDefault(false);
        botoes->addWidget(b);
    }
    botoes->addWidget(bt_Replicar);
    botoes->addStretch();
    raiz->addLayout(botoes);
    connect(bt_Pesquisar, &QPushButton::clicked, this, [this] { Pesquisa(); });
    connect(bt_cancelar, &QPushButton::clicked, this, [this] { Cancela(); });
    connect(bt_confirmar, &QPushButton::clicked, this, [this] { Confirma(); });
    // 'T' and 'F' are the very values Marca writes into VIRTUAL; 'I' asks it to flip each row.
    connect(bt_InvSelecao, &QPushButton::clicked, this, [this] { Marca('I'); });
    connect(bt_MarcaTodos, &QPushButton::clicked, this, [this] { Marca('T'); });
    connect(bt_DesmarcaTodos, &QPushButton::clicked, this, [this] { Marca('F'); });
    connect(bt_HistoricoOrc, &QPushButton::clicked, this, [this] { MostraHistorico(); });
    connect(mi_ReplicarSitTodos, &QAction::triggered, this, [this] { Replica(false); });
    connect(mi_ReplicarSitmarcados, &QAction::triggered, this, [this] { Replica(true); });

    pnFiltros = Nomeado(new QWidget(this), "pnFiltros");
    auto* grade = new QGridLayout(pnFiltros);
    grade->setContentsMargins(0, 0, 0, 0);
    auto* gCod = new QGroupBox(pnFiltros);
    auto* lc = new QHBoxLayout(gCod);
    ck_Codigo = Nomeado(new QCheckBox(QString::fromUtf8("Código"), gCod), "ck_Codigo");
    cb_CODFIL = Nomeado(new TMappedComboBox(gCod), "cb_CODFIL");
    cd_NUMPED = Nomeado(new QLineEdit(gCod), "cd_NUMPED");
    cd_NUMPED->setMaxLength(10);
    cd_NUMPED->setMinimumWidth(90);
    bt_NUMPED = Nomeado(new QPushButton(QStringLiteral("..."), gCod), "bt_NUMPED");
    bt_NUMPED->setAutoDefault(false);
    lc->addWidget(ck_Codigo);
    lc->addWidget(cb_CODFIL, 1);
    lc->addWidget(cd_NUMPED, 1);
    lc->addWidget(bt_NUMPED);
    grade->addWidget(gCod, 0, 0);
    connect(cd_NUMPED, &QLineEdit::editingFinished, this, [this] { cd_NUMPEDExit(); });
    connect(bt_NUMPED, &QPushButton::clicked, this, [this] { BuscaDav(); });
    // Builds one period filter in the first grid row. The last controls are taken as references to
    // pointers, so the call fills the window's own members.
    auto periodo = [&](const char* pTitulo, const char* pCaixa, const char* pDe, const char* pAte, QCheckBox*& pC,
                       TOptionalDateEdit*& pD, TOptionalDateEdit*& pA, int pColuna) {
        auto* g = new QGroupBox(QString::fromUtf8(pTitulo), pnFiltros);
        auto* l = new QHBoxLayout(g);
        pC = Nomeado(new QCheckBox(g), pCaixa);
        pD = Nomeado(new TOptionalDateEdit(g), pDe);
        pA = Nomeado(new TOptionalDateEdit(g), pAte);
        l->addWidget(pC);
        l->addWidget(new QLabel(QStringLiteral("De"), g));
        l->addWidget(pD);
        l->addWidget(new QLabel(QString::fromUtf8("Até"), g));
        l->addWidget(pA);
        grade->addWidget(g, 0, pColuna);
    };
    periodo("Pedido em", "ckFiltrarPedidoEm", "dt_dePedidoEm", "dt_atePEdidoEm", ckFiltrarPedidoEm, dt_dePedidoEm,
            dt_atePEdidoEm, 1);
    periodo("Enviado ao Cliente", "ckFiltrarEnviadoCliente", "dt_deEnviadoCliente", "dt_ateEnviadoCliente",
            ckFiltrarEnviadoCliente, dt_deEnviadoCliente, dt_ateEnviadoCliente, 2);
    // The same scheme for a box with a single list, placed in the second grid row.
    auto combo = [&](const char* pTitulo, const char* pCaixa, const char* pCombo, QCheckBox*& pC, TMappedComboBox*& pL,
                     int pColuna) {
        auto* g = new QGroupBox(pnFiltros);
        auto* l = new QHBoxLayout(g);
        pC = Nomeado(new QCheckBox(QString::fromUtf8(pTitulo), g), pCaixa);
        pL = Nomeado(new TMappedComboBox(g), pCombo);
        l->addWidget(pC);
        l->addWidget(pL, 1);
        grade->addWidget(g, 1, pColuna);
    };
    combo("Situação da DAV", "ck_SituacaoDAV", "cb_FLGECO", ck_SituacaoDAV, cb_FLGECO, 0);
    combo("Tipo de Recebimento", "ck_TipoRecebimento", "cb_TIPRDV", ck_TipoRecebimento, cb_TIPRDV, 1);
    auto* gOrdem = new QGroupBox(pnFiltros);
    auto* lo = new QHBoxLayout(gOrdem);
    lo->addWidget(new QLabel(QString::fromUtf8("Ordenação:"), gOrdem));
    // Filtros passes on the position of the chosen entry, not its text, so reordering these
    // entries changes the number that reaches MontaPesquisa.
    cb_Ordenacao = Nomeado(new QComboBox(gOrdem), "cb_Ordenacao");
    for (const char* o : {"Pedido Em", "Código do Rastreamento", "Situação da DAV", "Enviado ao Cliente"})
        cb_Ordenacao->addItem(QString::fromUtf8(o));
    cb_Ordenacao->setCurrentIndex(0);
    cb_Ordenacao->installEventFilter(this);
    lo->addWidget(cb_Ordenacao, 1);
    grade->addWidget(gOrdem, 1, 2);
    raiz->addWidget(pnFiltros);

    gr_Vendas = Nomeado(new TDbGrid(this), "gr_Vendas");
    gr_Vendas->SetDataSet(&dm_.qr_Vendas);
    gr_Vendas->SetFixedCols(1);
    // Rows come from the search alone; the user may change them but neither add nor remove any.
    gr_Vendas->AllowInsert = false;
    gr_Vendas->AllowDelete = false;
    DBFLGECO = Nomeado(new TMappedComboBox(this), "DBFLGECO");
    DBFLGECO->hide();
    DBFLGECO->OnCloseUp = [this](TMappedComboBox&, bool) { EscolheSituacao(); };
    // The drop-down sits on the description column, while its value is the situation code;
    // EscolheSituacao therefore writes both fields when the list closes.
    gr_Vendas->AttachCellControl("DESECO", DBFLGECO);
    DBFLGEST = Nomeado(new TMappedComboBox(this), "DBFLGEST");
    DBFLGEST->hide();
    DBFLGEST->setEnabled(false);
    gr_Vendas->OnRowChanged = [this](TDbGrid&) { AtualizaSituacoes(); };
    gr_Vendas->OnColEnter = [this](TDbGrid&) { EntraColuna(); };
    gr_Vendas->OnCellChanged = [this](TDbGrid&) { EntraColuna(); };
    // White cells can be edited, button-coloured ones cannot.
    gr_Vendas->SetCellColor(
        [](TDataSet&, TField& f) { return Editavel(f.FieldName()) ? QColor(Qt::white) : clBtnFace; });
    raiz->addWidget(gr_Vendas, 1);

    // Habilita runs before the focus moves because a disabled list cannot take the focus. The call
    // after each connect gives the fields their starting state, since toggled fires only on a
    // change.
    for (QCheckBox* c : {ck_Codigo, ckFiltrarPedidoEm, ckFiltrarEnviadoCliente, ck_SituacaoDAV, ck_TipoRecebimento}) {
        connect(c, &QCheckBox::toggled, this, [this, c] {
            Habilita(c);
            if (c == ck_Codigo && c->isChecked())
                cb_CODFIL->setFocus();
        });
        Habilita(c);
    }
    // Has to come after all the controls are created, because it enables or disables them.
    Modo(false);
    resize(1100, 650);
}

// Repeats the clean-up of closeEvent for a window destroyed without being closed. Pending changes
// are cancelled before the dataset is closed.
TfrmVendasECommerce::~TfrmVendasECommerce() {
    if (dm_.qr_Vendas.Active() && dm_.qr_Vendas.UpdatesPending())
        dm_.qr_Vendas.CancelUpdates();
    dm_.qr_Vendas.Close();
}

// Maps a filter box to the fields it governs. They are usable only while the box is both ticked
// and enabled, so ticking a box from code while the filters are locked does not open its fields. A
// box not listed here has no fields and nothing happens.
void TfrmVendasECommerce::Habilita(QCheckBox* pCaixa) {
    std::vector<QWidget*> campos;
    if (pCaixa == ck_Codigo)
        campos = {cb_CODFIL, cd_NUMPED, bt_NUMPED};
    else if (pCaixa == ckFiltrarPedidoEm)
        campos = {dt_dePedidoEm, dt_atePEdidoEm};
    else if (pCaixa == ckFiltrarEnviadoCliente)
        campos = {dt_deEnviadoCliente, dt_ateEnviadoCliente};
    else if (pCaixa == ck_SituacaoDAV)
        campos = {cb_FLGECO};
    else if (pCaixa == ck_TipoRecebimento)
        campos = {cb_TIPRDV};
    const bool ligado = pCaixa->isChecked() && pCaixa->isEnabled();
    for (QWidget* w : campos) {
        w->setEnabled(ligado);
        SetControlColor(w, ligado ? clWindow : clBtnFace);
    }
}

// Switches between filters (false) and grid (true); the two sides are never enabled together.
// After the panel is enabled each box is applied again, so that fields of unticked boxes do not
// stay open. F4, F12 and Escape test the state of these buttons, so it also decides what the keys
// do.
void TfrmVendasECommerce::Modo(bool pEdicao) {
    HabilitaControles(pnFiltros, !pEdicao);
    if (!pEdicao)
        for (QCheckBox* c : {ck_Codigo, ckFiltrarPedidoEm, ckFiltrarEnviadoCliente, ck_SituacaoDAV, ck_TipoRecebimento})
            Habilita(c);
    bt_Pesquisar->setEnabled(!pEdicao);
    for (QWidget* w : std::initializer_list<QWidget*>{bt_confirmar, bt_cancelar, bt_InvSelecao, bt_MarcaTodos,
                                                      bt_DesmarcaTodos, gr_Vendas, bt_HistoricoOrc})
        w->setEnabled(pEdicao);
    // Off in both modes at first; EntraColuna turns it on when the grid enters a column that can
    // be replicated.
    bt_Replicar->setEnabled(false);
}

// Runs at each real show. The mode follows the dataset, so a search still open comes back in edit
// mode.
void TfrmVendasECommerce::Prepara() {
    Modo(dm_.qr_Vendas.Active());
    for (const auto& [lista, numero] :
         {std::pair<TMappedComboBox*, int>{cb_CODFIL, 31}, {cb_FLGECO, 111}, {cb_TIPRDV, 112}}) {
        // The choice is saved before the list is loaded again and restored afterwards, so showing
        // the window again keeps the filter.
        const std::string valor = lista->Value();
        dmDominio().CarregaComboPadrao(*lista, numero);
        lista->SetValue(valor);
    }
    ck_Codigo->setFocus();
}

// Takes a plain snapshot without checking anything. Values are copied even when their box is
// unticked, so whoever reads the structure must look at the flag before the value.
TFiltrosECommerce TfrmVendasECommerce::Filtros() const {
    TFiltrosECommerce f;
    f.Codigo = ck_Codigo->isChecked();
    f.CodFil = cb_CODFIL->Value();
    f.NumPed = Trim(cd_NUMPED->text().toStdString());
    f.PedidoEm = ckFiltrarPedidoEm->isChecked();
    f.PedidoDe = dt_dePedidoEm->Date();
    f.PedidoAte = dt_atePEdidoEm->Date();
    f.Enviado = ckFiltrarEnviadoCliente->isChecked();
    f.EnviadoDe = dt_deEnviadoCliente->Date();
    f.EnviadoAte = dt_ateEnviadoCliente->Date();
    f.Situacao = ck_SituacaoDAV->isChecked();
    f.CodSituacao = cb_FLGECO->Value();
    f.TipoRecebimento = ck_TipoRecebimento->isChecked();
    f.CodTipoRecebimento = cb_TIPRDV->Value();
    f.Ordenacao = cb_Ordenacao->currentIndex();
    return f;
}

// Returns true only when rows were found and the grid is ready for editing. A failed check leaves
// the current mode alone, while an empty result closes the dataset and goes back to the filters.
bool TfrmVendasECommerce::Pesquisa() {
    // Takes the focus out of the number field, so that its editingFinished runs cd_NUMPEDExit
    // before Filtros reads the text. Without it, F4 pressed inside the field would search with the
    // number as typed.
    cb_Ordenacao->setFocus();
    const TFiltrosECommerce f = Filtros();
    const TValidacaoECommerce v = ValidaFiltros(f);
    // No filter at all gets a warning with no field to go to; any other complaint names in Foco
    // the control to correct.
    if (v.Nenhuma) {
        ExibeMensagem(v.Aviso, "Aviso", TTipoMensagem::Aviso);
        return false;
    }
    if (!v.Aviso.empty()) {
        ExibeMensagem(v.Aviso, "Aviso", TTipoMensagem::Informacao);
        if (auto* w = findChild<QWidget*>(QString::fromStdString(v.Foco)))
            w->setFocus();
        return false;
    }
    dm_.MontaPesquisa(f);
    {
        // The block limits the wait cursor to the opening of the query, so it is gone before any
        // message appears.
        TWaitCursor espera;
        dm_.qr_Vendas.Open();
    }
    if (dm_.qr_Vendas.IsEmpty()) {
        dm_.qr_Vendas.Close();
        ExibeMensagem("Nenhuma Venda do E-Commerce satisfaz a condição", "Aviso", TTipoMensagem::Informacao);
        Modo(false);
        ck_Codigo->setFocus();
        return false;
    }
    TDataSet& q = dm_.qr_Vendas;
    for (int i = 0; i < q.FieldCount(); ++i)
        q.Fields(i).SetReadOnly(!Editavel(q.Fields(i).FieldName()));
    // the card number is shown by its last four digits only and never written
    q.FieldByName("NUMCAR").SetReadOnly(true);
    Modo(true);
    // The column list is rebuilt at each search, otherwise the columns would be added again.
    // CODFIL becomes "CODFIL", 3, "Pedido~Filial", "T", while CODRAS ends in "F".
    gr_Vendas->Selected().Clear();
    for (const char* c : kColunas)
        gr_Vendas->Selected().Add(std::string(c) + (Editavel(SplitString(c, "\t")[0]) ? "\tF" : "\tT"));
    gr_Vendas->ApplySelected();
    q.First();
    // Called directly because First may find the cursor already on the first row, and then no row
    // change need be reported.
    AtualizaSituacoes();
    if (gr_Vendas->isVisible())
        gr_Vendas->View()->setFocus();
    return true;
}

void TfrmVendasECommerce::Cancela() {
    if (dm_.qr_Vendas.Active() && dm_.qr_Vendas.UpdatesPending())
        dm_.qr_Vendas.CancelUpdates();
    dm_.qr_Vendas.Close();
    Modo(false);
    cb_CODFIL->setFocus();
}

// Brings a half-finished edit into the dataset. The cell editor loses the focus first, so that
// what was typed can reach the field before the record is posted; in the reverse order the post
// could miss it. Does nothing on a closed dataset or a row not being edited.
void TfrmVendasECommerce::Posta() {
    if (QWidget* w = gr_Vendas->CellEditor())
        w->clearFocus();
    TDataSet& q = dm_.qr_Vendas;
    if (q.Active() && IsEditing(q))
        q.Post();
}

// Checks each row before anything is stored. A refusal returns at once with the cursor on the row
// at fault, so the user sees which one to correct. After a successful save the dataset stays open
// and the screen stays in edit mode.
bool TfrmVendasECommerce::Confirma() {
    Posta();
    TDataSet& q = dm_.qr_Vendas;
    if (!q.Active())
        return false;
    bool concordou = false;
    for (q.First(); !q.Eof(); q.Next()) {
        const std::string rastreio = Trim(q.FieldByName("CODRAS").AsString());
        if (q.FieldByName("FLGECO").AsString() == "E" && rastreio.empty()) {
            ExibeMensagem("Para selecionar o estado Produto Enviado digite um Código de Rastreamento.", "Aviso",
                          TTipoMensagem::Informacao);
            return false;
        }
        // Counted after trimming: five characters pass, six are refused.
        if (Trim(q.FieldByName("CODSVE").AsString()).size() > 5) {
            ExibeMensagem("O Código do Serviço dos Correios deve ter no máximo 5 dígitos.", "Aviso",
                          TTipoMensagem::Informacao);
            return false;
        }
        // A tracking code without sending date or delivery days is allowed after a confirmation.
        // One OK covers the remaining rows: with three such rows the question appears once. Cancel
        // stops the whole save.
        if (!concordou && !rastreio.empty() &&
            (q.FieldByName("DATENV").IsNull() || Trim(q.FieldByName("PRZENT").AsString()).empty())) {
            if (ExibeMensagem("Você informou um código de rastreamento sem informar os campos Enviado ao Cliente e Nº "
                              "de dias para Entrega. Deseja salvar?",
                              "Confirmação", TTipoMensagem::OkCancela) != idOK)
                return false;
            concordou = true;
        }
    }
    q.First();
    std::string recusa;
    // Grava may fail without a reason text; then no message is shown here and only the result
    // tells the caller.
    if (!dm_.Grava(recusa)) {
        if (!recusa.empty())
            ExibeMensagem(recusa, "Aviso", TTipoMensagem::Informacao);
        return false;
    }
    q.First();
    return true;
}

// Puts the number into the form NumeroDav gives. An empty field is left empty, so that leaving it
// does not create a number. setText does not emit editingFinished, so this does not call itself
// again.
void TfrmVendasECommerce::cd_NUMPEDExit() {
    if (cd_NUMPED->text().isEmpty())
        return;
    cd_NUMPED->setText(QString::fromStdString(NumeroDav(cd_NUMPED->text().toStdString())));
}

// Reuses the DAV search window, which leaves its choice as the current row of qrDin_Pes. Branch
// and number are copied before that dataset is closed. When the search is cancelled the filters
// keep their contents.
void TfrmVendasECommerce::BuscaDav() {
    if (frmAchaOrd().ExibeModal() != QDialog::Accepted)
        return;
    TDataSet& r = dmAchaOrd().qrDin_Pes;
    if (r.Active() && !r.IsEmpty()) {
        cb_CODFIL->SetValue(r.FieldByName("CODFIL").AsString());
        cd_NUMPED->setText(QString::fromStdString(r.FieldByName("NUMPED").AsString()));
    }
    r.Close();
}

// Reopens the situation domain and refills the drop-down at each row change. An item is the
// description, a tab and the code: the user sees the first and Value returns the second. The row's
// own code is then selected, so the list opens on its present situation.
void TfrmVendasECommerce::AtualizaSituacoes() {
    dm_.AbreSituacoes();
    TStringList itens;
    TDataSet& d = dm_.qr_DomFLGECO;
    for (d.First(); !d.Eof(); d.Next())
        itens.Add(d.FieldByName("DESDOM").AsString() + "\t" + d.FieldByName("CODCHR").AsString());
    DBFLGECO->SetItems(itens);
    if (dm_.qr_Vendas.Active() && !dm_.qr_Vendas.IsEmpty())
        DBFLGECO->SetValue(dm_.qr_Vendas.FieldByName("FLGECO").AsString());
}

// An empty code means nothing was picked and the row is left alone. Otherwise code and description
// are written together: the grid shows DESECO, but Confirma checks FLGECO. The record is left in
// edit state, to be posted later, for example by Posta.
void TfrmVendasECommerce::EscolheSituacao() {
    TDataSet& q = dm_.qr_Vendas;
    const std::string codigo = DBFLGECO->Value();
    if (!q.Active() || codigo.empty())
        return;
    if (q.State() != dsEdit)
        q.Edit();
    q.FieldByName("FLGECO").SetAsString(codigo);
    q.FieldByName("DESECO").SetAsString(DBFLGECO->currentText().toStdString());
}

// Decides whether the current column can be replicated and puts its title into the two menu
// entries. The mark column is excluded, and so are the two descriptions: Replica copies a single
// field, so a description would travel without its code.
void TfrmVendasECommerce::EntraColuna() {
    TField* f = gr_Vendas->SelectedField();
    if (!f || SameText(f->FieldName(), "VIRTUAL") || SameText(f->FieldName(), "DESECO") ||
        SameText(f->FieldName(), "DESEST")) {
        bt_Replicar->setEnabled(false);
        return;
    }
    bt_Replicar->setEnabled(!f->ReadOnly() && gr_Vendas->isEnabled());
    // The field name serves as title when the column is not in the table. PRZENT has "Pedido~Nº de
    // Dias ~para Entrega": cutting the group leaves "Nº de Dias ~para Entrega", and SemTil makes
    // it "Nº de Dias para Entrega".
    std::string titulo = f->FieldName();
    for (const char* c : kColunas) {
        const auto partes = SplitString(c, "\t");
        if (SameText(partes[0], f->FieldName())) {
            const size_t grupo = partes[2].find('~');
            titulo = grupo == std::string::npos ? partes[2] : partes[2].substr(grupo + 1);
        }
    }
    titulo = SemTil(titulo);
    mi_ReplicarSitTodos->setText(QString::fromStdString("Replicar '" + titulo + "' para todos"));
    mi_ReplicarSitmarcados->setText(QString::fromStdString("Replicar '" + titulo + "' para marcados"));
}

// Copies the selected cell of the current row to all rows, or only to those marked "T" in VIRTUAL.
// Posta comes first so that a value still being typed is the one copied. A closed dataset or a
// read-only column ends it without a message.
void TfrmVendasECommerce::Replica(bool pMarcados) {
    Posta();
    TDataSet& q = dm_.qr_Vendas;
    TField* campo = gr_Vendas->SelectedField();
    if (!q.Active() || !campo || campo->ReadOnly())
        return;
    // Name, type and value are taken before the loop, because the field shows the value of
    // whichever row the cursor is on.
    const std::string nome = campo->FieldName();
    const TFieldType tipo = campo->DataType();
    Variant valor;
    switch (tipo) {
    case ftString:
    case ftMemo:
        valor = Variant(campo->AsString());
        break;
    case ftSmallint:
    case ftInteger:
        // A null number is kept as null; reading it as an integer would spread a value the source
        // cell does not have.
        valor = campo->IsNull() ? Variant::Null() : Variant(campo->AsInteger());
        break;
    case ftBoolean:
        valor = Variant(campo->AsBoolean());
        break;
    case ftFloat:
    case ftCurrency:
    case ftBCD:
        valor = campo->IsNull() ? Variant::Null() : Variant(campo->AsFloat());
        break;
    case ftDate:
    case ftTime:
    case ftDateTime:
        valor = Variant(campo->AsDateTime());
        break;
    default:
        ExibeMensagem("Este tipo de dado não pode ser replicado!", "Aviso", TTipoMensagem::Aviso);
        return;
    }
    // A date or time with value 0 counts as blank, so the target fields are cleared instead of
    // receiving that value.
    const bool limpa = (tipo == ftDate || tipo == ftTime || tipo == ftDateTime) && campo->AsDateTime().Val == 0;
    const TBookmark marca = q.GetBookmark();
    // Keeps the grid from following the cursor through every row. The bookmark is restored before
    // the controls are enabled again, so the user stays on the same row.
    q.DisableControls();
    for (q.First(); !q.Eof(); q.Next()) {
        if (pMarcados && q.FieldByName("VIRTUAL").AsString() != "T")
            continue;
        q.Edit();
        if (limpa)
            q.FieldByName(nome).Clear();
        else
            q.FieldByName(nome).SetValue(valor);
        q.Post();
    }
    q.GotoBookmark(marca);
    q.EnableControls();
}

// Writes pModo itself into VIRTUAL for 'T' and 'F'. With 'I' a "T" becomes "F" and anything else,
// blank included, becomes "T". Every row is edited and posted, so the marks pass through the same
// dataset as the real changes.
void TfrmVendasECommerce::Marca(char pModo) {
    Posta();
    TDataSet& q = dm_.qr_Vendas;
    if (!q.Active())
        return;
    const TBookmark marca = q.GetBookmark();
    q.DisableControls();
    for (q.First(); !q.Eof(); q.Next()) {
        TField& f = q.FieldByName("VIRTUAL");
        const std::string novo = pModo == 'I' ? (f.AsString() == "T" ? "F" : "T") : std::string(1, pModo);
        q.Edit();
        f.SetAsString(novo);
        q.Post();
    }
    q.GotoBookmark(marca);
    q.EnableControls();
}

void TfrmVendasECommerce::MostraHistorico() {
    if (!Sessao().Permitido(Permissao::MovimentacaoDav)) {
        ExibeMensagem("Usuário sem permissão 324 - Acesso a Movimentação de DAV .", "Aviso", TTipoMensagem::Aviso);
        return;
    }
    TDataSet& q = dm_.qr_Vendas;
    if (!q.Active() || q.IsEmpty())
        return;
    // The history screen gets its DAV through the application's current value: branch, kind and
    // number joined without separators. It is set only around AbreTela and emptied right after, so
    // the screen has to read it while opening and later screens do not find an old key.
    DefineProdutoAtual(q.FieldByName("CODFIL").AsString() + q.FieldByName("TIPPED").AsString() +
                       q.FieldByName("NUMPED").AsString());
    if (TfrmMenu* menu = frmMenu())
        menu->AbreTela("frmhistoricoorcamento");
    DefineProdutoAtual("");
}

void TfrmVendasECommerce::showEvent(QShowEvent* pEvento) {
    QWidget::showEvent(pEvento);
    // Only a show made by the program prepares the screen; restoring a minimised window must not
    // move the focus or reload the lists.
    if (!pEvento->spontaneous())
        Prepara();
}

// Pending changes are discarded without a question, so only what Confirma has stored survives
// closing.
void TfrmVendasECommerce::closeEvent(QCloseEvent* pEvento) {
    if (dm_.qr_Vendas.Active() && dm_.qr_Vendas.UpdatesPending())
        dm_.qr_Vendas.CancelUpdates();
    dm_.qr_Vendas.Close();
    QWidget::closeEvent(pEvento);
}

// While a cell editor is open, F12 and F4 are swallowed and Escape is left to the default
// handling, so none of them saves, searches or cancels in the middle of an edit. Otherwise Escape
// works in two steps: it first leaves edit mode, and pressed again among the filters it closes the
// window.
void TfrmVendasECommerce::keyPressEvent(QKeyEvent* pEvento) {
    const bool editando = gr_Vendas->CellEditor() != nullptr;
    switch (pEvento->key()) {
    case Qt::Key_F12:
        if (!editando && bt_confirmar->isEnabled())
            Confirma();
        return;
    case Qt::Key_F4:
        if (!editando && bt_Pesquisar->isEnabled())
            Pesquisa();
        return;
    case Qt::Key_Escape:
        if (editando)
            break;
        if (bt_cancelar->isEnabled())
            Cancela();
        else
            QTimer::singleShot(0, parentWidget() ? parentWidget() : this,
                               [w = parentWidget() ? parentWidget() : this] { w->close(); });
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Enter acts like Tab outside the grid; inside it the key goes on to the default handling.
        if (!gr_Vendas->isAncestorOf(QApplication::focusWidget())) {
            focusNextChild();
            return;
        }
        break;
    default:
        break;
    }
    QWidget::keyPressEvent(pEvento);
}

bool TfrmVendasECommerce::eventFilter(QObject* pObjeto, QEvent* pEvento) {
    // Tab in the sort list goes back to the first filter
    if (pObjeto == cb_Ordenacao && pEvento->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(pEvento)->key() == Qt::Key_Tab) {
        // Returning true stops the normal Tab move. Shift+Tab arrives as another key, Key_Backtab,
        // and still goes backwards as usual.
        ck_Codigo->setFocus();
        return true;
    }
    return QWidget::eventFilter(pObjeto, pEvento);
}

void RegistraJanelaVendasECommerce() {
    GaranteJanela<TfrmVendasECommerce>("TfrmVendasECommerce");
}

/*
 * Lets the user pick a CNAE code from a tree and hands its text to a receiver. Closing the level-1
 * combo on an item loads the codes sharing that item's first two characters, and the rows become
 * tree nodes nested by NIVNAE. Each change of the current node is copied to selecionado_, which is
 * what OK and double-click pass on. Exibe has to supply the receiver first, since the window
 * returns no result of its own.
 */
#include "sales/dialogs/KVFLCNAE.h"

#include "platform/db/TDbQuery.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/StrUtils.h"
#include "platform/ui/TMappedComboBox.h"
#include "sales/dialogs/PadraoPesquisa.h"
#include "sales/foundation/KVDDOMIN.h"
#include "sales/foundation/KVUMensagem.h"
#include "sales/foundation/KVUTipoMensagem.h"
#include "sales/shell/KVFPRINC.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// A text handed over is a full code: 7 characters, " - " and the name.
bool CodigoCompleto(const std::string& pTexto) {
    // The text is turned into a QString so that positions count characters, not UTF-8 bytes. In
    // "1234567 - NOME" index 7 is the blank and index 8 the dash; "12 - NOME" has only 9
    // characters and an 'E' at index 8, so it is refused. The size test must come first, because
    // at(8) needs that position to exist.
    const QString t = QString::fromStdString(pTexto);
    return t.size() >= 9 && t.at(8) == QLatin1Char('-');
}

} // namespace

TfrmCNAE::TfrmCNAE(QWidget* pParent) : QWidget(pParent, Qt::Window) {
    setObjectName("frmCNAE");
    setWindowTitle(QStringLiteral("Pesquisa CNAE - Classificação Nacional de Atividades Econômicas"));
    auto* raiz = new QVBoxLayout(this);
    auto* topo = new QHBoxLayout;
    topo->addWidget(new QLabel(QStringLiteral("Código CNAE:"), this));
    db_nivel1 = new TMappedComboBox(this);
    db_nivel1->setObjectName("db_nivel1");
    topo->addWidget(db_nivel1, 1);
    raiz->addLayout(topo);
    TreeView = new QTreeWidget(this);
    TreeView->setObjectName("TreeView");
    TreeView->setHeaderHidden(true);
    raiz->addWidget(TreeView, 1);
    auto* botoes = new QHBoxLayout;
    BtContrairTudo = new QPushButton(QStringLiteral("&Contrai"), this);
    BtContrairTudo->setToolTip(QStringLiteral("Contrair árvore"));
    BtExpandirTudo = new QPushButton(QStringLiteral("&Expande"), this);
    BtExpandirTudo->setToolTip(QStringLiteral("Expandir árvore"));
    bt_cancela = new QPushButton(QStringLiteral("C&ancelar"), this);
    btOk = new QPushButton(QStringLiteral("&Ok"), this);
    for (QPushButton* b : {BtContrairTudo, BtExpandirTudo})
        botoes->addWidget(b);
    botoes->addStretch();
    for (QPushButton* b : {bt_cancela, btOk})
        botoes->addWidget(b);
    raiz->addLayout(botoes);

    db_nivel1->OnCloseUp = [this](TMappedComboBox&, bool) { db_nivel1CloseUp(); };
    connect(TreeView, &QTreeWidget::currentItemChanged, this, [this] { TreeViewChange(); });
    connect(TreeView, &QTreeWidget::itemDoubleClicked, this, [this] { TreeViewDblClick(); });
    connect(btOk, &QPushButton::clicked, this, [this] { btOkClick(); });
    connect(bt_cancela, &QPushButton::clicked, this, [this] { bt_cancelaClick(); });
    connect(BtContrairTudo, &QPushButton::clicked, this, [this] { BtContrairTudoClick(); });
    connect(BtExpandirTudo, &QPushButton::clicked, this, [this] { BtExpandirTudoClick(); });
    resize(640, 480);
}

TfrmCNAE::~TfrmCNAE() = default;

// The new receiver replaces the previous one. On a window that is already visible show() does
// nothing, so raise and activateWindow bring it to the front.
void TfrmCNAE::Exibe(TReceptorCNAE pReceptor) {
    receptor_ = std::move(pReceptor);
    show();
    raise();
    activateWindow();
}

void TfrmCNAE::showEvent(QShowEvent* pEvento) {
    QWidget::showEvent(pEvento);
    FormShow();
}

void TfrmCNAE::FormShow() {
    // Only level 1 is offered here, the level that AdicionaNoCNAE turns into root nodes. It is
    // filled again on every show event.
    dmDominio().CarregaCombo(*db_nivel1, 91, "NIVNAE = 1");
}

// Reacts to the list closing, whether or not the item changed, so closing it on the same section
// rebuilds the tree and drops the selection.
void TfrmCNAE::db_nivel1CloseUp() {
    const int i = db_nivel1->currentIndex();
    if (i < 0)
        return;
    const std::string texto = db_nivel1->itemText(i).toStdString();
    if (!Trim(texto).empty())
        CarregaArvoreCNAE(texto);
}

void TfrmCNAE::CarregaArvoreCNAE(const std::string& pSecao) {
    TfrmMenu* menu = frmMenu();
    if (!menu)
        throw Exception("Banco de dados Geral não disponível.");
    TDbQuery q(&menu->DBGeral);
    q.SQL().SetText("SELECT CODNAE || ' - ' || NOMNAE AS NOME, NIVNAE, CODNAE FROM KV_NAE WHERE CODNAE LIKE :PREFIXO "
                    "ORDER BY CODNAE");
    // A section text of "47 - NOME" gives the pattern "47%", which also matches the section's own
    // row, so the tree gets its root.
    q.ParamByName("PREFIXO").SetAsString(QString::fromStdString(pSecao).left(2).toStdString() + "%");
    q.Open();
    std::vector<TCodigoNAE> codigos;
    for (; !q.Eof(); q.Next())
        codigos.push_back({q.FieldByName("NOME").AsString(), q.FieldByName("CODNAE").AsString(),
                           static_cast<uint8_t>(q.FieldByName("NIVNAE").AsInteger())});
    MontaArvore(std::move(codigos));
}

void TfrmCNAE::MontaArvore(std::vector<TCodigoNAE> pCodigos) {
    // the shape follows the row order: in code order every parent comes first
    std::stable_sort(pCodigos.begin(), pCodigos.end(),
                     [](const TCodigoNAE& a, const TCodigoNAE& b) { return a.CODNAE < b.CODNAE; });
    TreeView->setUpdatesEnabled(false);
    TreeView->clear();
    // btOkClick passes this text on without looking at the tree, so it must not outlive the nodes
    // it came from.
    selecionado_.clear();
    // Slot n holds the last node added at level n. Slot 0 stays unused, because levels run from 1
    // to 6.
    QTreeWidgetItem* niveis[7] = {};
    for (const TCodigoNAE& c : pCodigos)
        AdicionaNoCNAE(c, niveis);
    TreeView->setUpdatesEnabled(true);
}

QTreeWidgetItem* TfrmCNAE::AdicionaNoCNAE(const TCodigoNAE& pCodigo, QTreeWidgetItem* (&pNiveis)[7]) {
    // Keeps the index inside pNiveis: a level of 0 becomes a root and a level of 9 is treated as
    // 6.
    const int nivel = std::clamp<int>(pCodigo.NIVNAE, 1, 6);
    QTreeWidgetItem* no;
    if (nivel == 1)
        no = new QTreeWidgetItem(TreeView);
    else {
        // When the level above has no node, the row hangs from the first root, or becomes a root
        // itself while the tree is still empty.
        QTreeWidgetItem* pai = pNiveis[nivel - 1] ? pNiveis[nivel - 1] : TreeView->topLevelItem(0);
        no = pai ? new QTreeWidgetItem(pai) : new QTreeWidgetItem(TreeView);
    }
    no->setText(0, QString::fromStdString(pCodigo.NOME));
    no->setData(0, Qt::UserRole, QString::fromStdString(Trim(pCodigo.CODNAE)));
    pNiveis[nivel] = no;
    // Forgets the deeper nodes of the branch just left. After levels 1, 2, 3, 2 slot 3 is empty
    // again, so a following level 4 row cannot land under the old level 3 node.
    for (int n = nivel + 1; n <= 6; ++n)
        pNiveis[n] = nullptr;
    return no;
}

void TfrmCNAE::TreeViewChange() {
    QTreeWidgetItem* no = TreeView->currentItem();
    selecionado_ = no ? no->text(0).toStdString() : std::string();
}

void TfrmCNAE::btOkClick() {
    // The receiver decides: false leaves the window open for another choice. Without a receiver
    // the click does nothing.
    if (receptor_ && receptor_(selecionado_))
        close();
}

void TfrmCNAE::TreeViewDblClick() {
    // Double-clicking a higher level, whose code is shorter, only lets the tree expand or collapse
    // it. The press has already made the node current, so selecionado_ is its text.
    if (!CodigoCompleto(selecionado_))
        return;
    if (receptor_)
        receptor_(selecionado_);
    close();
}

void TfrmCNAE::bt_cancelaClick() {
    close();
    ExibeMensagem("Nenhum código de CNAE foi selecionado!", "Aviso", TTipoMensagem::Aviso);
}

void TfrmCNAE::BtContrairTudoClick() {
    TreeView->collapseAll();
}

void TfrmCNAE::BtExpandirTudoClick() {
    TreeView->expandAll();
}

TfrmCNAE& frmCNAE() {
    return JanelaPesquisa<TfrmCNAE>("TfrmCNAE");
}

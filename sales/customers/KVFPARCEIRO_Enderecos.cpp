// The partner's addresses: adding, deleting, deactivating, kinds, return-of-mail marks, the main and preferred
// addresses, the limits' address list, the district check, the availability grid and the state and city fields.
#include "sales/customers/KVFPARCEIRO.h"

#include "platform/data/EditMode.h"
#include "platform/data/TDbDataSet.h"
#include "platform/db/TDbQuery.h"
#include "platform/rtl/StrUtils.h"
#include "platform/ui/CenterInParent.h"
#include "platform/ui/EventGuard.h"
#include "platform/ui/TDbEdit.h"
#include "platform/ui/TDbGrid.h"
#include "platform/ui/TLookupComboBox.h"
#include "platform/ui/TMappedComboBox.h"
#include "platform/ui/WidgetEventAction.h"
#include "sales/customers/KVDPARCEIRO.h"
#include "sales/foundation/KVDDOMIN.h"
#include "sales/foundation/KVUCodigosPermissao.h"
#include "sales/foundation/KVUMensagem.h"
#include "sales/shell/Sessao.h"
#include "sales/ui/ImagensCompartilhadas.h"
#include "shared/base/KVUFuncoes.h"

#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QTabWidget>
#include <QTableWidget>
#include <QToolButton>

#include <cstdio>

namespace {

std::string Texto(TDataSet& pDados, const char* pCampo) {
    return pDados.FieldByName(pCampo).AsString();
}

// A null SIGNAT counts as active, and so do 0 and positive values. bt_desativaendClick writes -1
// to deactivate and 0 to activate again.
bool Desativado(TDataSet& pEndereco) {
    TField& s = pEndereco.FieldByName("SIGNAT");
    return !s.IsNull() && s.AsInteger() < 0;
}

// Turns minutes since midnight into a clock text: 75 gives 01:15 and 1440 gives 24:00. The
// remainder by 100 keeps the hours to two digits, so the five characters and the terminator fit
// the buffer.
std::string Hora(int pMinutos) {
    char texto[8];
    std::snprintf(texto, sizeof texto, "%02d:%02d", pMinutos / 60 % 100, pMinutos % 60);
    return texto;
}

// Returns the control with its own type, so that creating, placing and assigning it to a typed
// member fit in one expression. The height is fixed at 22.
template <class W> W* Poe(W* pControle, const char* pNome, int pEsquerda, int pTopo, int pLargura) {
    pControle->setObjectName(pNome);
    pControle->setGeometry(pEsquerda, pTopo, pLargura, 22);
    return pControle;
}

// A look-up combo that runs a routine before its list opens, then reloads its items.
class TComboAntesDeAbrir : public TLookupComboBox {
public:
    using TLookupComboBox::TLookupComboBox;
    // Optional. For the city list it sets the state filter, for the main address it rebuilds the
    // rows; without it the popup just reloads.
    std::function<void()> AntesDeAbrir;
    void showPopup() override {
        if (AntesDeAbrir)
            RunGuarded([this] { AntesDeAbrir(); });
        // Must follow the routine, as the items are read from the rows it has just filtered or
        // rebuilt.
        Refresh();
        TLookupComboBox::showPopup();
    }
};

// Marked quarter-hours in money green, or the highlight when selected.
class TDelegateHoras : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* pPintor, const QStyleOptionViewItem& pOpcao, const QModelIndex& pIndice) const override {
        // Row 0 and column 0 hold the headings, so they go to the default painting. The letter
        // tested is the one MontaGradeDisponibilidade writes into a marked quarter; changing it
        // there means changing it here.
        if (pIndice.row() > 0 && pIndice.column() > 0 && pIndice.data().toString() == "M") {
            const bool selecionada = pOpcao.state & QStyle::State_Selected;
            pPintor->fillRect(pOpcao.rect, selecionada ? pOpcao.palette.highlight() : QBrush(QColor(0xC0, 0xDC, 0xC0)));
            pPintor->drawText(pOpcao.rect, Qt::AlignCenter, "M");
            return;
        }
        QStyledItemDelegate::paint(pPintor, pOpcao, pIndice);
    }
};

QToolButton* Botao(QWidget* pPai, const char* pNome, const char* pTexto, const char* pDica, int pEsquerda, int pTopo) {
    auto* b = new QToolButton(pPai);
    b->setObjectName(pNome);
    b->setText(QString::fromUtf8(pTexto));
    b->setToolTip(QString::fromUtf8(pDica));
    b->setGeometry(pEsquerda, pTopo, 70, 22);
    b->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    return b;
}

QLabel* Legenda(QWidget* pPai, const char* pTexto, int pEsquerda, int pTopo) {
    auto* l = new QLabel(QString::fromUtf8(pTexto), pPai);
    // Three pixels lower than the given top, so that the text lines up with the 22-pixel field
    // beside it.
    l->move(pEsquerda, pTopo + 3);
    return l;
}

} // namespace

// Widgets -----------------------------------------------------------------------------------------------------

void TfrmParceiro::MontaFichaEnderecos(QWidget* p) {
    // Builds the address page and then connects its events. The panel pnEnderecoCli, cbRegiao,
    // DBCODLOGCli and Fichario must exist beforehand. It belongs to the form's construction: a
    // second call would create the widgets again and connect the events of the older ones twice.
    TDataSet& e = dm.Enderecos;
    FicharioEnd = new QTabWidget(p);
    FicharioEnd->setObjectName("FicharioEnd");
    FicharioEnd->setGeometry(0, 0, 784, 196);
    auto* ficha = new QWidget;
    ficha->setObjectName("fgdFichaEnd");
    // The existing panel moves into the first tab with the fields it holds; from then on
    // fgdFichaEndResize centres it in that tab.
    pnEnderecoCli->setParent(ficha);
    pnEnderecoCli->move(0, 0);
    FicharioEnd->addTab(ficha, QString::fromUtf8("Endereço"));
    auto* disponibilidade = new QWidget;
    disponibilidade->setObjectName("tbDisponibilidade");
    // One heading row and 96 quarter-hours, 24 times 4; one column for the interval and seven for
    // the days. MontaGradeDisponibilidade counts on exactly these sizes.
    gdHoras = new QTableWidget(97, 8, disponibilidade);
    gdHoras->setObjectName("gdHoras");
    gdHoras->setGeometry(0, 0, 776, 166);
    gdHoras->horizontalHeader()->hide();
    gdHoras->verticalHeader()->hide();
    gdHoras->setEditTriggers(QAbstractItemView::NoEditTriggers);
    gdHoras->setItemDelegate(new TDelegateHoras(gdHoras));
    gdHoras->setColumnWidth(0, 110);
    gdHoras->verticalHeader()->setDefaultSectionSize(20);
    FicharioEnd->addTab(disponibilidade, "Disponibilidade");
    auto* personalizado = new QWidget;
    personalizado->setObjectName("fgdEnderecoTP");
    FicharioEnd->addTab(personalizado, "Personalizado");
    // Has to be created as TComboAntesDeAbrir, because the cast further down, which sets its
    // opening routine, relies on that type.
    DBCODIBG = Poe(new TComboAntesDeAbrir(pnEnderecoCli), "DBCODIBG", 470, 30, 200);
    DBCODIBG->SetLookupTable(&dm.qr_IBG);
    DBCODIBG->SetKeyField("CODIBG");
    DBCODIBG->Selected().SetText("VIRTUAL\t50\tCidade\tF");
    DBCODIBG->setToolTip(QStringLiteral("Cidade"));

    btIncluiEndereco = Botao(p, "btIncluiEndereco", "Inclui", "Incluir endereço", 8, 200);
    btIncluiEndereco->resize(60, 22);
    btExcluiEndereco = Botao(p, "btExcluiEndereco", "Exclui", "Excluir endereço", 70, 200);
    btExcluiEndereco->resize(60, 22);
    bt_desativaend = Botao(p, "bt_desativaend", "Desativar", "Desativar Endereço do Parceiro", 132, 200);
    bt_desativaend->resize(90, 22);
    gd_Enderecos = new TDbGrid(p);
    gd_Enderecos->setObjectName("gd_Enderecos");
    gd_Enderecos->setGeometry(8, 224, 214, 104);
    gd_Enderecos->Selected().SetText(std::string("DESEND\t30\t") + "Descrição" + "\tF");
    gd_Enderecos->SetDataSet(&e);
    gd_Enderecos->ApplySelected();
    // The grid serves to choose the current address; its row is the record of dm.Enderecos that
    // the fields and buttons of the page work on.
    gd_Enderecos->SetReadOnly(true);
    gd_Enderecos->SetRowSelect(true);
    // deactivated rows in button face with inactive-caption text
    gd_Enderecos->OnCalcCellColors = [this](TDbGrid&, TField&, TCellStyle& pEstilo, bool pRealce, TGridDrawState) {
        const QPalette& paleta = gd_Enderecos->palette();
        const bool desativado = Desativado(dm.Enderecos);
        // An active row keeps its highlight. A deactivated one is coloured even when highlighted,
        // so its state stays visible while it is selected. The state is read from the current
        // record of dm.Enderecos, not from an argument.
        if (pRealce && !desativado)
            return;
        pEstilo.Brush = desativado ? paleta.color(QPalette::Button) : paleta.color(QPalette::Base);
        pEstilo.FontColor =
            desativado ? paleta.color(QPalette::Disabled, QPalette::WindowText) : paleta.color(QPalette::Text);
    };

    Legenda(p, "Tipo:", 230, 200);
    DBDESEND = Poe(new TLookupComboBox(p), "DBDESEND", 290, 200, 200);
    DBDESEND->SetLookupTable(&dm.Tipo_Endereco);
    DBDESEND->SetKeyField("CODTAB");
    DBDESEND->Selected().SetText(std::string("DESEND\t20\t") + "Descrição" + "\tF\n" + "DESDOM\t14\tUso\tF\n" +
                                 "DUPLICIDADE\t10\tDuplicidade\tF\nSTATUS\t8\tStatus\tF");
    DBDESEND->SetShowColumns(true);
    Legenda(p, "A.R.C:", 230, 228);
    DBREGAR = Poe(new QComboBox(p), "DBREGAR", 290, 228, 200);
    // The text can be typed as well as picked, which is why DBREGARCloseUp looks it up again and
    // copes with one it does not find.
    DBREGAR->setEditable(true);
    gbEndPri = new QGroupBox(QString::fromUtf8("Endereço Principal"), p);
    gbEndPri->setObjectName("gbEndPri");
    gbEndPri->setGeometry(230, 256, 262, 52);
    // Kept under its own type until the opening routine is set; the plain look-up combo has no
    // such member.
    auto* principal = new TComboAntesDeAbrir(gbEndPri);
    DBENDPRI = Poe(principal, "DBENDPRI", 8, 22, 246);
    DBENDPRI->SetLookupTable(&dm.vtEnderecoPrincipal);
    DBENDPRI->SetKeyField("CODENDERECO");
    DBENDPRI->Selected().SetText("ENDCOMPLETO\t60\tEndereço\tF");
    principal->AntesDeAbrir = [this] { DBENDPRIBeforeDropDown(); };

    gbEndPref = new QGroupBox("Preferenciais", p);
    gbEndPref->setObjectName("gbEndPref");
    gbEndPref->setGeometry(500, 200, 280, 128);
    cbFilEndPref = Poe(new TMappedComboBox(gbEndPref), "cbFilEndPref", 8, 20, 80);
    cbEndPref = Poe(new TLookupComboBox(gbEndPref), "cbEndPref", 92, 20, 130);
    // No key field is set here: an address is told by branch and number together, so the close-up
    // handler goes by the row's position.
    cbEndPref->SetLookupTable(&dm.qrLEndPref);
    cbEndPref->Selected().SetText(std::string("DESEND\t30\t") + "Endereço" + "\tF");
    btIncluiEndPref = Botao(gbEndPref, "btIncluiEndPref", "+", "Incluir endereço preferencial", 226, 20);
    btIncluiEndPref->resize(22, 22);
    btExcluiEndPref = Botao(gbEndPref, "btExcluiEndPref", "-", "Excluir endereço preferencial", 250, 20);
    btExcluiEndPref->resize(22, 22);
    gdEndPref = new TDbGrid(gbEndPref);
    gdEndPref->setObjectName("gdEndPref");
    gdEndPref->setGeometry(8, 46, 264, 76);
    gdEndPref->Selected().SetText(std::string("FILPRE\t6\tFilial\tF\nDESEND\t30\t") + "Endereço" + "\tF");
    gdEndPref->SetDataSet(&dm.qrEndPref);
    gdEndPref->ApplySelected();
    gdEndPref->SetReadOnly(true);
    // read-only cells grey, the others window colour, black text
    gdEndPref->OnCalcCellColors = [this](TDbGrid& g, TField& pCampo, TCellStyle& pEstilo, bool pRealce,
                                         TGridDrawState) {
        if (pRealce)
            return;
        // A cell counts as fixed when the grid, its column or the field itself is read-only; one
        // of the three is enough.
        const bool fixa = g.ReadOnly() || g.ColumnReadOnly(pCampo.FieldName()) || pCampo.ReadOnly();
        pEstilo.Brush = fixa ? g.palette().color(QPalette::Button) : g.palette().color(QPalette::Base);
        pEstilo.FontColor = QColor(Qt::black);
    };
    new TWidgetEventAction(ficha, {QEvent::Resize, QEvent::Show}, [this] { fgdFichaEndResize(); });
    connect(cbRegiao, &QComboBox::activated, this, [this] {
        if (!FCarregando)
            RunGuarded([this] { cbRegiaoCloseUp(cbRegiao->currentText().toStdString()); });
    });

    // Wraps an action for a Qt signal. The action is captured by value because the connection
    // outlives this method, and FCarregando is tested when the signal arrives, so that signals
    // raised while a partner loads do nothing.
    const auto guarda = [this](std::function<void()> pAcao) {
        return [this, pAcao] {
            if (!FCarregando)
                RunGuarded(pAcao);
        };
    };
    connect(btIncluiEndereco, &QToolButton::clicked, this, guarda([this] {
                btIncluiEnderecoClick();
                // Called outright so that the fields show the current row after the attempt, even
                // if the grid reported no change of row.
                gd_EnderecosRowChanged();
            }));
    connect(btExcluiEndereco, &QToolButton::clicked, this, guarda([this] { btExcluiEnderecoClick(); }));
    connect(bt_desativaend, &QToolButton::clicked, this, guarda([this] { bt_desativaendClick(); }));
    gd_Enderecos->OnRowChanged = [this](TDbGrid&) {
        if (FCarregando)
            return;
        // During a save the cursor may move through the rows. The move is then merely noted in
        // FEnderecoMudou, and the costly refresh of the fields, which also reads the availability,
        // is not run in the middle of it.
        if (FGravando)
            FEnderecoMudou = true;
        else
            gd_EnderecosRowChanged();
    };
    DBDESEND->OnCloseUp = [this](TLookupComboBox& c, bool) {
        const Variant chave = c.KeyValue();
        if (!chave.IsClear())
            RunGuarded([this, &c] { DBDESENDCloseUp(c.KeyValue().AsInteger()); });
    };
    connect(DBREGAR, &QComboBox::activated, this,
            guarda([this] { DBREGARCloseUp(DBREGAR->currentText().toStdString()); }));
    // Qt sends this signal on Enter as well as on loss of focus, so the street code is checked in
    // both cases.
    connect(DBCODLOGCli, &QLineEdit::editingFinished, this, guarda([this] { DBCODLOGCliExit(); }));
    DBENDPRI->OnCloseUp = [this](TLookupComboBox& c, bool) {
        const Variant chave = c.KeyValue();
        if (!chave.IsClear())
            RunGuarded([this, chave] { DBENDPRICloseUp(chave.AsString()); });
    };
    connect(btIncluiEndPref, &QToolButton::clicked, this, guarda([this] { btIncluiEndPrefClick(); }));
    connect(btExcluiEndPref, &QToolButton::clicked, this, guarda([this] { btExcluiEndPrefClick(); }));
    connect(cbFilEndPref, &QComboBox::activated, this, guarda([this] { cbFilEndPrefCloseUp(cbFilEndPref->Value()); }));
    cbEndPref->OnCloseUp = [this](TLookupComboBox& c, bool) {
        TDataSet& l = dm.qrLEndPref;
        const int i = c.currentIndex();
        // The item number must fit the open list, since the row is found by position: item 0 is
        // record 1.
        if (i < 0 || !l.Active() || i >= l.RecordCount())
            return;
        RunGuarded([this, &l, i] {
            l.SetRecNo(i + 1);
            // Branch and number are read before the list goes back to its first row; the other way
            // round, the first address would be stored in place of the chosen one.
            cbEndPrefCloseUp(Texto(l, "CODFIL"), l.FieldByName("NUMEND").AsInteger());
            l.First();
        });
    };
    connect(gdHoras, &QTableWidget::cellDoubleClicked, this, guarda([this] { gdHorasDblClick(); }));
    static_cast<TComboAntesDeAbrir*>(DBCODIBG)->AntesDeAbrir = [this] { DBCODIBGBeforeDropDown(); };
    DBCODIBG->OnCloseUp = [this](TLookupComboBox& c, bool) {
        const Variant chave = c.KeyValue();
        // A close without a choice is passed on as an empty text and not skipped, because
        // DBCODIBGCloseUp also has to lift the state filter set on opening.
        RunGuarded([this, chave] { DBCODIBGCloseUp(chave.IsClear() ? std::string() : chave.AsString()); });
    };
    connect(FicharioEnd, &QTabWidget::currentChanged, this, [this](int pPagina) {
        // Index 2 is the third tab added above, so inserting or reordering tabs means changing
        // this number.
        if (pPagina == 2 && FEmEdicao)
            RunGuarded([this] { FiltraEnderecoPersonalizado(); });
    });
    connect(Fichario, &QTabWidget::currentChanged, this, [this](int pPagina) {
        if (pPagina == pgEnderecos)
            RunGuarded([this] { Ficha2Show(); });
    });
}

// Runs each time the page is selected: rights first, then the lists, and last the current row,
// whose display needs the lists filled. The rights are read anew each time.
void TfrmParceiro::Ficha2Show() {
    RegiaoEditavel();
    // The list is reloaded just when its dataset is open; showing the page does not open it.
    if (dm.Tipo_Endereco.Active())
        DBDESEND->Refresh();
    if (dm.qrLEndPref.Active())
        cbEndPref->Refresh();
    if (cbFilEndPref->count() == 0)
        dmDominio().CarregaComboPadrao(*cbFilEndPref, 31);
    // This merely greys the controls; the handlers ask PodeAlterarPreferencial again before they
    // write.
    const bool pref = PodeAlterarPreferencial();
    for (QWidget* w : std::initializer_list<QWidget*>{cbFilEndPref, cbEndPref, btIncluiEndPref, btExcluiEndPref})
        w->setEnabled(pref);
    bt_desativaend->setEnabled(Sessao().Permitido(Permissao::DesativarEndereco));
    gd_EnderecosRowChanged();
}

// Adding ------------------------------------------------------------------------------------------------------

void TfrmParceiro::btIncluiEnderecoClick() {
    // The document adds the row and answers whether it did. On false nothing has been added, and
    // the limits' list stays as it is.
    if (FDocumento.btIncluiEnderecoClick())
        CarregaEnderecosLimite();
}

void TfrmParceiro::btExcluiEnderecoClick() {
    TDataSet& e = dm.Enderecos;
    if (!e.Active() || e.IsEmpty())
        return;
    // NOVO holds T for an address not yet saved. A null or another value counts as saved, and such
    // a row can be deactivated but not deleted.
    if (Texto(e, "NOVO") != "T") {
        Mensagem("Endereço já gravado não pode ser excluído", "Informação", TTipoMensagem::Informacao);
        return;
    }
    e.Delete();
    // The limits' list holds copies of the address rows, so without a rebuild it would go on
    // offering the deleted one.
    CarregaEnderecosLimite();
}

// Deactivation ------------------------------------------------------------------------------------------------

void TfrmParceiro::bt_desativaendClick() {
    // Switches the current address between active and deactivated. Activation needs no further
    // check; deactivation is refused if an open invoice uses the address or if it is the
    // customer's main one. Either way the row is left in editing, not posted.
    TDataSet& e = dm.Enderecos;
    if (!e.Active() || e.IsEmpty() || !Sessao().Permitido(Permissao::DesativarEndereco))
        return;
    if (Desativado(e)) {
        EnsureEditing(e);
        e.FieldByName("SIGNAT").SetAsInteger(0);
        AtualizaBotaoDesativaEndereco();
        return;
    }
    // Counts the invoices billed to this address: FILCOB and ENDCOB are compared with the row's
    // CODFIL and NUMEND, next to the customer's own key. A single one is enough to refuse.
    TDbQuery q(dm.Clientes.Connection());
    q.SQL().Add("SELECT COUNT(*) FROM KV_VEN WHERE NUMECF = :NUMECF AND FILCLI = :FILCLI AND CODCLI = :CODCLI AND "
                "FILCOB = :FILCOB AND ENDCOB = :ENDCOB AND FLGEST = :FLGEST AND TIPNOT = :TIPNOT");
    q.ParamByName("NUMECF").SetAsString("000");
    q.ParamByName("FILCLI").SetAsString(Texto(e, "FILCLI"));
    q.ParamByName("CODCLI").SetAsString(Texto(e, "CODCLI"));
    q.ParamByName("FILCOB").SetAsString(Texto(e, "CODFIL"));
    q.ParamByName("ENDCOB").SetAsInteger(e.FieldByName("NUMEND").AsInteger());
    q.ParamByName("FLGEST").SetAsString("A");
    q.ParamByName("TIPNOT").SetAsString("F");
    q.Open();
    if (q.Fields(0).AsInteger() > 0) {
        Mensagem("Não é possível desativar um endereço que tenha alguma fatura em aberto!", "Aviso",
                 TTipoMensagem::Aviso);
        return;
    }
    // A row without its full text has no dependable key either, so both are composed now; the
    // comparison with the main address below needs the key.
    if (Trim(Texto(e, "ENDCOMPLETO")).empty()) {
        EnsureEditing(e);
        e.FieldByName("ENDCOMPLETO").SetAsString(TDocumentoParceiro::ComposicaoEndereco(e));
        // The key joins four parts of fixed width: 3 and 6 characters for the customer, 3 and 5
        // for the address, the branches filled with zeros and the numbers with blanks. Customer 42
        // of branch 1 with address 3 of branch 1 gives "001    42001    3".
        e.FieldByName("CODENDERECO")
            .SetAsString(PreencheEsquerda(Trim(Texto(e, "FILCLI")), U'0', 3) +
                         PreencheEsquerda(Trim(Texto(e, "CODCLI")), U' ', 6) +
                         PreencheEsquerda(Trim(Texto(e, "CODFIL")), U'0', 3) +
                         PreencheEsquerda(Trim(Texto(e, "NUMEND")), U' ', 5));
        e.Post();
    }
    // The customer record stores the main address under the same composed key, so comparing the
    // two texts is sufficient.
    if (Texto(e, "CODENDERECO") == Texto(dm.Clientes, "CODENDERECO")) {
        Mensagem("Não é possível desativar um endereço principal!", "Aviso", TTipoMensagem::Aviso);
        return;
    }
    // Needed again here, since the Post above may have ended the editing.
    EnsureEditing(e);
    e.FieldByName("SIGNAT").SetAsInteger(-1);
    AtualizaBotaoDesativaEndereco();
}

void TfrmParceiro::AtualizaBotaoDesativaEndereco() {
    // A closed or empty dataset counts as not deactivated, so the button then reads Desativar.
    const bool desativado = dm.Enderecos.Active() && !dm.Enderecos.IsEmpty() && Desativado(dm.Enderecos);
    if (bt_desativaend) {
        bt_desativaend->setText(desativado ? "Ativar" : "Desativar");
        bt_desativaend->setToolTip(
            QString::fromUtf8(desativado ? "Ativar Endereço do Parceiro" : "Desativar Endereço do Parceiro"));
        // 88 is the higher of the two image numbers used, so a list with more than 88 images holds
        // both. With a shorter list, or none, the button keeps its text and its icon is not
        // touched.
        if (const TImageList* lista = ListaImagensBotoes(); lista && lista->Count() > 88)
            bt_desativaend->setIcon(QIcon(lista->GetBitmap(desativado ? 88 : 9)));
    }
}

// Kind and row ------------------------------------------------------------------------------------------------

void TfrmParceiro::DBDESENDCloseUp(int pCodigo) {
    TDataSet& e = dm.Enderecos;
    TDataSet& t = dm.Tipo_Endereco;
    // A deactivated address keeps its kind; gd_EnderecosRowChanged disables the combo for such a
    // row as well.
    if (!e.Active() || e.IsEmpty() || Desativado(e))
        return;
    if (!t.Active())
        t.Open();
    if (!t.Locate("CODTAB", Variant(pCodigo)))
        return;
    // ENDATV refuses a kind just when it is F; null or another value lets it through. Code and
    // description are written together, because the grid shows the description and the combo goes
    // by the code.
    if (Texto(t, "ENDATV") != "F") {
        EnsureEditing(e);
        e.FieldByName("TIPEND").SetValue(t.FieldByName("CODTAB").Value());
        e.FieldByName("DESEND").SetValue(t.FieldByName("DESEND").Value());
        AtualizaBotaoDesativaEndereco();
        return;
    }
    Mensagem("Tipos de endereço desativados não podem ser utilizados", "Aviso", TTipoMensagem::Aviso);
    EnsureEditing(e);
    // A saved row returns to the kind it had before the edit. A new one has no earlier values to
    // return to, so both fields are emptied.
    if (Texto(e, "NOVO") != "T") {
        TField& tipo = e.FieldByName("TIPEND");
        tipo.SetValue(e.GetOldValue(tipo));
        TField& descricao = e.FieldByName("DESEND");
        descricao.SetValue(e.GetOldValue(descricao));
    } else {
        e.FieldByName("TIPEND").Clear();
        e.FieldByName("DESEND").Clear();
    }
}

// Brings the whole page in line with the current address. It runs on a change of row, on showing
// the page and after an addition, and does nothing without a row, so the fields then keep what
// they showed.
void TfrmParceiro::gd_EnderecosRowChanged() {
    TDataSet& e = dm.Enderecos;
    if (!e.Active() || e.IsEmpty())
        return;
    try {
        // The second argument is true unless FLGNAC is T, so a null field counts like any other
        // value.
        Brasileira(2, Texto(e, "FLGNAC") != "T");
        FiltraEnderecoPersonalizado();
        MostraARCEndereco();
        AtualizaBotaoDesativaEndereco();
        if (DBDESEND) {
            DBDESEND->setEnabled(!Desativado(e));
            if (DBDESEND->count() == 0 && dm.Tipo_Endereco.Active())
                DBDESEND->Refresh();
            // Signals are blocked while a stored value is shown; otherwise the display could pass
            // for a choice by the user and be written back to the row.
            const QSignalBlocker bloqueio(DBDESEND);
            DBDESEND->SetKeyValue(e.FieldByName("TIPEND").Value());
        }
        {
            const QSignalBlocker bloqueio(DBSIGESTCli);
            DBSIGESTCli->SetValue(Trim(Texto(e, "SIGEST")));
        }
        MostraCidadeEndereco();
        MontaGradeDisponibilidade();
        MostraRegiaoEndereco();
    } catch (const std::exception&) {
        if (DBNUMEROCli->isEnabled() && DBNUMEROCli->isVisible())
            DBNUMEROCli->setFocus();
    }
}

void TfrmParceiro::FiltraEnderecoPersonalizado() {
    FDocumento.FiltraEnderecoPersonalizado();
}

// Return-of-mail marks ----------------------------------------------------------------------------------------

void TfrmParceiro::CarregaTiposARC() {
    if (!DBREGAR)
        return;
    TDataSet& a = dm.qrAR;
    if (!a.Active())
        a.Open();
    // Emptying and filling the combo changes its current item repeatedly; with signals blocked
    // none of that reaches the handlers. Clearing first keeps a second call from doubling the
    // items.
    const QSignalBlocker bloqueio(DBREGAR);
    DBREGAR->clear();
    for (a.First(); !a.Eof(); a.Next())
        DBREGAR->addItem(QString::fromStdString(Texto(a, "DESARC")));
}

std::string TfrmParceiro::TextoARC() {
    TDataSet& e = dm.Enderecos;
    // A null TIPARC or a T means that no mail came back. The mark that DBREGARCloseUp sets is F,
    // with its code in CODARC.
    if (!e.Active() || e.IsEmpty() || e.FieldByName("TIPARC").IsNull() || Texto(e, "TIPARC") == "T")
        return "<Endereço OK>";
    TDataSet& a = dm.qrAR;
    if (!a.Active())
        a.Open();
    // A code without a row in the list gives an empty text, which MostraARCEndereco then has to
    // cope with.
    return a.Locate("CODTAB", e.FieldByName("CODARC").Value()) ? Texto(a, "DESARC") : std::string();
}

void TfrmParceiro::MostraARCEndereco() {
    if (!DBREGAR)
        return;
    const QString texto = QString::fromStdString(TextoARC());
    // Starts at the first item, so a text missing from the list shows that one. With three items
    // and no match the index stays 0; an empty list gives -1, which is no selection.
    int indice = 0;
    for (int i = 0; i < DBREGAR->count(); ++i)
        if (DBREGAR->itemText(i) == texto)
            indice = i;
    const QSignalBlocker bloqueio(DBREGAR);
    DBREGAR->setCurrentIndex(DBREGAR->count() > 0 ? indice : -1);
}

void TfrmParceiro::DBREGARCloseUp(const std::string& pTexto) {
    TDataSet& e = dm.Enderecos;
    if (!e.Active() || e.IsEmpty())
        return;
    TDbQuery q(dm.Clientes.Connection());
    q.SQL().Add("SELECT CODTAB FROM TD_ARC WHERE DESARC = :DESARC");
    q.ParamByName("DESARC").SetAsString(pTexto);
    q.Open();
    // A text without a row in TD_ARC gives 0, and both fields are then cleared. TextoARC reads
    // that null mark as an address in order, so choosing such a text removes the mark.
    const int codigo = q.Eof() ? 0 : q.Fields(0).AsInteger();
    EnsureEditing(e);
    if (codigo != 0) {
        e.FieldByName("CODARC").SetAsInteger(codigo);
        e.FieldByName("TIPARC").SetAsString("F");
    } else {
        e.FieldByName("CODARC").Clear();
        e.FieldByName("TIPARC").Clear();
    }
    // Post puts the mark into the row, and Edit opens the same row again so that the user can go
    // on with the address.
    e.Post();
    e.Edit();
}

// Street code and region --------------------------------------------------------------------------------------

void TfrmParceiro::DBCODLOGCliExit() {
    const std::string texto = Trim(DBCODLOGCli->text().toStdString());
    // It is the length that is tested, not the digits: one or two characters are refused, while an
    // empty code and one of three or more go on to BuscaCep.
    if (!texto.empty() && texto.size() <= 2) {
        Mensagem("Informe 3 digitos numéricos.", "Erro", TTipoMensagem::Erro);
        return;
    }
    BuscaCep(false);
}

// Sets the combo and returns the same answer, so Ficha2Show uses it for display and
// cbRegiaoCloseUp as the check before writing. The setting and the user's right must both allow
// it.
bool TfrmParceiro::RegiaoEditavel() {
    const bool editavel = Trim(FDocumento.Cfg("CLI_REGIAO")) != "2" && Sessao().Permitido(Permissao::CadastroParceiros);
    cbRegiao->setEnabled(editavel);
    return editavel;
}

// Limits' address list ----------------------------------------------------------------------------------------

void TfrmParceiro::CarregaEnderecosLimite() {
    TDataSet& e = dm.Enderecos;
    TDataSet& l = dm.EnderecoLim;
    if (!e.Active())
        return;
    const int atual = e.IsEmpty() ? 0 : e.FieldByName("NUMEND").AsInteger();
    // A pending edit is posted first, so that the copy contains it and the scan can leave the row.
    // The row is not put back into editing afterwards.
    if (IsEditing(e))
        e.Post();
    // The rows below are appended without a search for earlier ones, so the list has to come back
    // empty from this reopening or its entries would double.
    l.Close();
    l.Open();
    if (!dm.Tipo_Endereco.Active())
        dm.Tipo_Endereco.Open();
    for (e.First(); !e.Eof(); e.Next()) {
        std::string descricao;
        // An address with no kind, or with an unknown one, still gets a row, with an empty
        // description; if it is deactivated, the suffix alone is shown.
        if (!e.FieldByName("TIPEND").IsNull() && dm.Tipo_Endereco.Locate("CODTAB", e.FieldByName("TIPEND").Value()))
            descricao = Texto(dm.Tipo_Endereco, "DESEND");
        if (Desativado(e))
            descricao += " --> Desativado";
        l.Append();
        l.FieldByName("DESEND").SetAsString(descricao);
        // These four fields identify the address behind the text, since two addresses of the same
        // kind have the same description.
        for (const char* c : {"FILCLI", "CODCLI", "CODFIL", "NUMEND"})
            l.FieldByName(c).SetValue(e.FieldByName(c).Value());
        l.Post();
    }
    e.Locate("NUMEND", Variant(atual));
}

// Main address ------------------------------------------------------------------------------------------------

void TfrmParceiro::DBENDPRIBeforeDropDown() {
    // Rebuilds the choices for the main address when its list opens. Unlike
    // MostraEnderecoPrincipal, it also completes addresses that lack their text and key, which is
    // how newly added ones come into the list.
    TDataSet& e = dm.Enderecos;
    TDataSet& v = dm.vtEnderecoPrincipal;
    if (!e.Active() || e.IsEmpty())
        return;
    const std::string principal = Texto(dm.Clientes, "CODENDERECO");
    // Remembered because the scan needs the row posted; the last step opens editing again if it
    // was on before.
    const bool editando = IsEditing(e);
    if (editando)
        e.Post();
    if (!v.Active())
        v.Open();
    // Deletes the first row until none is left, so the copies start from an empty table.
    while (!v.IsEmpty()) {
        v.First();
        v.Delete();
    }
    for (e.First(); !e.Eof(); e.Next()) {
        // The key is composed as in bt_desativaendClick and has to keep the same widths, because
        // the customer record is compared with it as text.
        if (Trim(Texto(e, "ENDCOMPLETO")).empty()) {
            e.Edit();
            e.FieldByName("ENDCOMPLETO").SetAsString(TDocumentoParceiro::ComposicaoEndereco(e));
            e.FieldByName("CODENDERECO")
                .SetAsString(PreencheEsquerda(Trim(Texto(e, "FILCLI")), U'0', 3) +
                             PreencheEsquerda(Trim(Texto(e, "CODCLI")), U' ', 6) +
                             PreencheEsquerda(Trim(Texto(e, "CODFIL")), U'0', 3) +
                             PreencheEsquerda(Trim(Texto(e, "NUMEND")), U' ', 5));
            e.Post();
        }
        TField& s = e.FieldByName("SIGNAT");
        // Null and 0 pass; other values are left out, the -1 of a deactivated address among them,
        // so such an address is not offered as the main one.
        if (!s.IsNull() && s.AsInteger() != 0)
            continue;
        v.Append();
        for (const char* c : {"FILCLI", "CODCLI", "CODFIL", "ENDCOMPLETO", "CODENDERECO"})
            v.FieldByName(c).SetAsString(Texto(e, c));
        v.FieldByName("NUMEND").SetAsInteger(e.FieldByName("NUMEND").AsInteger());
        v.Post();
    }
    // The cursor ends on the main address, or on the first row if the key is not found, and not on
    // the row that was current before the list opened.
    if (!e.Locate("CODENDERECO", Variant(principal)))
        e.First();
    if (editando)
        e.Edit();
}

// Writes the chosen address into the customer record. The address cursor moves just to read the
// row and then returns to where it was.
void TfrmParceiro::DBENDPRICloseUp(const std::string& pChave) {
    TDataSet& e = dm.Enderecos;
    if (!e.Active() || e.IsEmpty())
        return;
    if (IsEditing(e))
        e.Post();
    // Taken after the Post above, so that it marks the row as saved and not one in the middle of
    // an edit.
    const TBookmark posicao = e.GetBookmark();
    EditaCliente();
    // If the key is not found, the customer keeps the previous main address, although the record
    // has already been put into editing.
    if (e.Locate("CODENDERECO", Variant(pChave))) {
        TDataSet& c = dm.Clientes;
        // Branch, number and composed key change together; the deactivation check reads the key
        // alone, so it must not lag behind the other two.
        c.FieldByName("FILEND").SetAsString(Texto(e, "CODFIL"));
        c.FieldByName("NUMEND").SetAsInteger(e.FieldByName("NUMEND").AsInteger());
        c.FieldByName("CODENDERECO").SetAsString(Texto(e, "CODENDERECO"));
        // Posted and opened again, as in DBREGARCloseUp, so that the choice is in the record and
        // the form stays in editing.
        c.Post();
        c.Edit();
    }
    if (e.BookmarkValid(posicao))
        e.GotoBookmark(posicao);
}

// Preferred addresses -----------------------------------------------------------------------------------------

bool TfrmParceiro::PodeAlterarPreferencial() {
    return Sessao().Permitido(Permissao::EnderecoPreferencial) && FDocumento.PodeAlterarParceiro();
}

void TfrmParceiro::btIncluiEndPrefClick() {
    // The new row stays open and empty; cbFilEndPrefCloseUp and cbEndPrefCloseUp fill it in, in
    // either order.
    if (PodeAlterarPreferencial() && dm.qrEndPref.Active())
        dm.qrEndPref.Append();
}

void TfrmParceiro::btExcluiEndPrefClick() {
    if (PodeAlterarPreferencial() && dm.qrEndPref.Active() && !dm.qrEndPref.IsEmpty())
        dm.qrEndPref.Delete();
}

void TfrmParceiro::cbFilEndPrefCloseUp(const std::string& pFilial) {
    TDataSet& p = dm.qrEndPref;
    // An empty dataset is accepted while inserting, because a row just appended may not count
    // until it is posted; without that exception the first preferred address could not be filled
    // in.
    if (!PodeAlterarPreferencial() || !p.Active() || (p.IsEmpty() && p.State() != dsInsert))
        return;
    EnsureEditing(p);
    p.FieldByName("FILPRE").SetAsString(pFilial);
}

void TfrmParceiro::cbEndPrefCloseUp(const std::string& pFilial, int pNumero) {
    TDataSet& p = dm.qrEndPref;
    if (!PodeAlterarPreferencial() || !p.Active() || (p.IsEmpty() && p.State() != dsInsert))
        return;
    EnsureEditing(p);
    // Three branches meet in this row: FILEND is that of the address, FILPRE the one picked in the
    // other combo, and CODFIL below the session's current branch.
    p.FieldByName("FILEND").SetAsString(pFilial);
    p.FieldByName("NUMEND").SetAsInteger(pNumero);
    // The customer's key is copied here, so an appended row has no owner until an address is
    // chosen.
    p.FieldByName("FILCLI").SetValue(dm.Clientes.FieldByName("FILCLI").Value());
    p.FieldByName("CODCLI").SetValue(dm.Clientes.FieldByName("CODCLI").Value());
    p.FieldByName("CODFIL").SetAsString(Sessao().FilialAtual);
}

// District check ----------------------------------------------------------------------------------------------

// Availability ------------------------------------------------------------------------------------------------

void TfrmParceiro::MontaGradeDisponibilidade() {
    FGradeHoras.assign(97, std::vector<std::string>(8));
    const char* dias[] = {"Inicio - Fim", " Dom", " Seg", " Ter", " Qua", " Qui", " Sex", " Sáb"};
    for (int c = 0; c < 8; ++c)
        FGradeHoras[0][c] = dias[c];
    for (int r = 1; r <= 96; ++r)
        FGradeHoras[r][0] = Hora((r - 1) * 15) + " - " + Hora(r * 15);
    TDataSet& e = dm.Enderecos;
    TDbDataSet& h = dm.qr_hre;
    if (e.Active() && !e.IsEmpty()) {
        // Closed before the parameters are set, so that Open runs the query for this address and
        // not the one before.
        h.Close();
        h.ParamByName("FILCLI").SetAsString(Texto(e, "FILCLI"));
        h.ParamByName("CODCLI").SetAsString(Texto(e, "CODCLI"));
        h.ParamByName("FILEND").SetAsString(Texto(e, "CODFIL"));
        h.ParamByName("NUMEND").SetAsInteger(e.FieldByName("NUMEND").AsInteger());
        h.Open();
        for (h.First(); !h.Eof(); h.Next()) {
            const int dia = h.FieldByName("DIASEM").AsInteger();
            // Days run from 0 for Sunday to 6 for Saturday and land one column to the right, after
            // the intervals. Other values would fall outside the row and are skipped.
            if (dia < 0 || dia > 6)
                continue;
            // The leading zero lets an empty text count as minute 0. A start at 480 gives 480 / 15
            // + 1 = 33, the row that begins at 08:00.
            const int inicio = std::stoi("0" + Trim(Texto(h, "HORINI"))) / 15 + 1;
            // the quarter in which the interval ends is marked too: 1439 reaches the last row
            const int fim = (std::stoi("0" + Trim(Texto(h, "HORFIM"))) + 14) / 15;
            // The bounds keep the marks off the heading row and inside the 96 quarters, whatever
            // minutes are stored.
            for (int r = std::max(inicio, 1); r <= std::min(fim, 96); ++r)
                FGradeHoras[r][dia + 1] = "M";
        }
    }
    // The texts in FGradeHoras are complete by now, even if the widget does not exist.
    if (!gdHoras)
        return;
    int primeira = 0;
    // the cells are kept from one address to the next: only a changed text is written
    for (int r = 0; r < 97; ++r)
        for (int c = 0; c < 8; ++c) {
            const QString texto = QString::fromStdString(FGradeHoras[r][c]);
            if (QTableWidgetItem* celula = gdHoras->item(r, c))
                celula->setText(texto);
            else
                gdHoras->setItem(r, c, new QTableWidgetItem(texto));
            // Rows form the outer loop, so this finds the earliest quarter of the day on whichever
            // weekday it falls, not the first one of Sunday.
            if (primeira == 0 && r > 0 && c > 0 && FGradeHoras[r][c] == "M")
                primeira = r;
        }
    // the first marked quarter in sight
    if (primeira > 0)
        gdHoras->scrollToItem(gdHoras->item(primeira, 0), QAbstractItemView::PositionAtTop);
}

void TfrmParceiro::gdHorasDblClick() {
    Mensagem("As disponibilidades devem ser marcadas em Principal -> Parceiro -> Disponibilidade de Entrega.", "Aviso",
             TTipoMensagem::Aviso);
}

// State and IBGE city -----------------------------------------------------------------------------------------

void TfrmParceiro::cbUFChange(const std::string& pEstado) {
    TDataSet& e = dm.Enderecos;
    if (Trim(pEstado).empty() || !e.Active() || e.IsEmpty())
        return;
    // Read before SIGEST is overwritten below, as the comparison needs the earlier state.
    const std::string anterior = Trim(Texto(e, "SIGEST"));
    EnsureEditing(e);
    // A city belongs to its state, so changing from SP to RJ clears code and name. Choosing the
    // same state again keeps them.
    if (Trim(pEstado) != anterior) {
        e.FieldByName("CODIBG").Clear();
        e.FieldByName("NOMCID").Clear();
    }
    e.FieldByName("SIGEST").SetAsString(pEstado);
}

void TfrmParceiro::cbUFExit(const std::string& pEstado) {
    TDataSet& e = dm.Enderecos;
    // Takes the opposite case to cbUFChange: it acts just when the state is left blank, where no
    // city code can apply.
    if (!Trim(pEstado).empty() || !e.Active() || e.IsEmpty())
        return;
    EnsureEditing(e);
    e.FieldByName("CODIBG").Clear();
}

void TfrmParceiro::MostraCidadeEndereco() {
    if (!DBCODIBG)
        return;
    if (!dm.qr_IBG.Active())
        dm.qr_IBG.Open();
    // The key can be shown only if its item exists, so an empty combo is filled first. One that
    // has items is not reloaded, which spares a full read at each change of address.
    if (DBCODIBG->count() == 0)
        DBCODIBG->Refresh();
    const QSignalBlocker bloqueio(DBCODIBG);
    DBCODIBG->SetKeyValue(dm.Enderecos.FieldByName("CODIBG").Value());
}

// Narrows the cities to the state of the current address before the list reloads. The filter stays
// on until DBCODIBGCloseUp removes it, so the two belong together.
void TfrmParceiro::DBCODIBGBeforeDropDown() {
    TDataSet& c = dm.qr_IBG;
    if (!c.Active())
        c.Open();
    const std::string estado =
        dm.Enderecos.Active() && !dm.Enderecos.IsEmpty() ? Trim(Texto(dm.Enderecos, "SIGEST")) : std::string();
    c.DisableControls();
    c.SetFiltered(false);
    // The state is captured by value, because the dataset calls this after the method has
    // returned. With a blank state no row passes, so the list opens empty.
    c.OnFilterRecord = [estado](TDataSet& d) {
        return Trim(d.FieldByName("ESTADO").AsString()) == estado && !estado.empty();
    };
    c.SetFilter("ESTADO = '" + estado + "'");
    // Switched off above and on again here, so that the new condition is applied afresh to the
    // rows; the controls are held meanwhile and do not follow the steps in between.
    c.SetFiltered(true);
    c.EnableControls();
}

void TfrmParceiro::DBCODIBGCloseUp(const std::string& pCodigo) {
    TDataSet& c = dm.qr_IBG;
    TDataSet& e = dm.Enderecos;
    if (!Trim(pCodigo).empty() && e.Active() && !e.IsEmpty() && c.Active() &&
        c.Locate("CODIBG", Variant(std::stoll(Trim(pCodigo))))) {
        EnsureEditing(e);
        e.FieldByName("CODIBG").SetValue(c.FieldByName("CODIBG").Value());
        // The name stored with the address is the one without accents, while the combo shows
        // another column.
        e.FieldByName("NOMCID").SetAsString(Texto(c, "NOMCID_SEM_ACENTO"));
    }
    c.DisableControls();
    // Done with or without a choice: MostraCidadeEndereco uses the same dataset for addresses of
    // other states and needs the cities unfiltered.
    c.SetFiltered(false);
    c.OnFilterRecord = nullptr;
    c.SetFilter("");
    c.EnableControls();
}

// Extra address fields ----------------------------------------------------------------------------------------

// Every address holding the customer's state registration loses it; the current address stays current.
void TfrmParceiro::LimpaInscricaoEnderecos() {
    TDataSet& e = dm.Enderecos;
    if (!e.Active() || e.IsEmpty())
        return;
    // Posted first, so that a registration just typed takes part in the comparison and the scan
    // can leave the row.
    if (IsEditing(e))
        e.Post();
    const TBookmark posicao = e.GetBookmark();
    const std::string inscricao = Texto(dm.Clientes, "INSEST");
    for (e.First(); !e.Eof(); e.Next())
        if (!e.FieldByName("INSEST").IsNull() && Texto(e, "INSEST") == inscricao) {
            e.Edit();
            e.FieldByName("INSEST").Clear();
            e.Post();
        }
    if (e.BookmarkValid(posicao))
        e.GotoBookmark(posicao);
}

// Layout, main address on load, region -------------------------------------------------------------------------

void TfrmParceiro::fgdFichaEndResize() {
    QWidget* ficha = pnEnderecoCli ? pnEnderecoCli->parentWidget() : nullptr;
    if (!ficha)
        return;
    CenterInParent(pnEnderecoCli, true);
}

// Shows the main address without changing dm.Enderecos: rows lacking their full text are left out
// here, whereas DBENDPRIBeforeDropDown would complete them. The address cursor returns to its row.
void TfrmParceiro::MostraEnderecoPrincipal() {
    TDataSet& e = dm.Enderecos;
    TDataSet& v = dm.vtEnderecoPrincipal;
    if (!DBENDPRI || !e.Active())
        return;
    if (!v.Active())
        v.Open();
    while (!v.IsEmpty()) {
        v.First();
        v.Delete();
    }
    // the saved rows as the list offers them; new rows join when the list is opened
    const TBookmark posicao = e.GetBookmark();
    for (e.First(); !e.Eof(); e.Next()) {
        TField& s = e.FieldByName("SIGNAT");
        if ((!s.IsNull() && s.AsInteger() != 0) || Trim(Texto(e, "ENDCOMPLETO")).empty())
            continue;
        v.Append();
        for (const char* c : {"FILCLI", "CODCLI", "CODFIL", "ENDCOMPLETO", "CODENDERECO"})
            v.FieldByName(c).SetAsString(Texto(e, c));
        v.FieldByName("NUMEND").SetAsInteger(e.FieldByName("NUMEND").AsInteger());
        v.Post();
    }
    if (e.BookmarkValid(posicao))
        e.GotoBookmark(posicao);
    const QSignalBlocker bloqueio(DBENDPRI);
    // The combo must hold the new rows before the key is set, or the key would have no item to
    // select.
    DBENDPRI->Refresh();
    const std::string principal = Texto(dm.Clientes, "CODENDERECO");
    // An empty key is passed as a null value, so the combo shows no selection and does not search
    // for an empty text.
    DBENDPRI->SetKeyValue(principal.empty() ? Variant() : Variant(principal));
}

void TfrmParceiro::MostraRegiaoEndereco() {
    TDataSet& e = dm.Enderecos;
    TDataSet& r = dm.Regiao;
    // Placed before the first exit, so it covers both the clearing and the selection; neither
    // should reach the handler as if the user had picked a region.
    const QSignalBlocker bloqueio(cbRegiao);
    if (!e.Active() || e.IsEmpty() || !r.Active() || e.FieldByName("REGIAO").IsNull() ||
        !r.Locate("CODTAB", e.FieldByName("REGIAO").Value())) {
        cbRegiao->setCurrentIndex(-1);
        return;
    }
    // The address stores the code while the combo holds names, so the code is translated through
    // dm.Regiao. A name missing from the combo gives -1, which again is no selection.
    cbRegiao->setCurrentIndex(cbRegiao->findText(QString::fromStdString(Texto(r, "REGIAO"))));
}

// The way back from MostraRegiaoEndereco: the chosen name is translated into its code. The right
// is checked again here, since the setting may have changed after the page was shown.
void TfrmParceiro::cbRegiaoCloseUp(const std::string& pRegiao) {
    TDataSet& e = dm.Enderecos;
    TDataSet& r = dm.Regiao;
    if (!RegiaoEditavel() || !e.Active() || e.IsEmpty() || !r.Active())
        return;
    EnsureEditing(e);
    // A name that dm.Regiao does not have clears the field, so the previous code does not remain
    // under a different text.
    if (r.Locate("REGIAO", Variant(pRegiao)))
        e.FieldByName("REGIAO").SetAsInteger(r.FieldByName("CODTAB").AsInteger());
    else
        e.FieldByName("REGIAO").Clear();
}

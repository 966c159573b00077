// The partner screen's relatives and other contacts: the grid of the customer's contacts and their rules.
#include "sales/customers/KVFPARCEIRO.h"

#include "platform/data/EditMode.h"
#include "platform/data/TDbDataSet.h"
#include "platform/rtl/StrUtils.h"
#include "platform/ui/Controls.h"
#include "platform/ui/EventGuard.h"
#include "platform/ui/TDbGrid.h"
#include "platform/ui/TMappedComboBox.h"
#include "sales/customers/KVDPARCEIRO.h"
#include "sales/foundation/KVUCodigosPermissao.h"
#include "sales/foundation/KVUMensagem.h"
#include "sales/shell/Sessao.h"

#include <QEvent>
#include <QGroupBox>
#include <QLineEdit>
#include <QPainter>
#include <QRegularExpressionValidator>
#include <QTabWidget>
#include <QTableView>
#include <QToolButton>

namespace {

// The grid's columns: field, width in characters, title, read-only.
constexpr const char* kColunasContato[] = {
    "CLASSIFICACAO\t16\tClassificação\tT",
    "CONTAT\t24\tContato\tF",
    "DATNAS\t10\tNascimento\tF",
    "SEXCON\t10\tSexo\tF",
    "CODDDI\t4\tDDI\tF",
    "DDDCON\t4\tDDD\tF",
    "TELCON\t10\tFone\tF",
    "DDDCEL\t4\tDDD\tF",
    "CELCON\t10\tCelular\tF",
    "DDDFAX\t4\tDDD\tF",
    "NUMFAX\t10\tFax\tF",
    "E_MAIL\t20\te-Mail\tF",
    "NOMTRA\t16\tNome de Tratamento\tF",
    "GRAU\t18\tGrau\tF",
    "DOCCON\t14\tDocumento\tF",
    "RETPRO\t8\tRetira Produto?\tF",
};

// A click on a control runs the action.
class TCliqueControle : public QObject {
public:
    // The control is the Qt parent, so the filter lives exactly as long as the control it watches
    // and the caller need not keep the pointer.
    TCliqueControle(QWidget* pControle, std::function<void()> pAcao) : QObject(pControle), acao_(std::move(pAcao)) {
        pControle->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* pObjeto, QEvent* pEvento) override {
        // The action runs on the press, before the control itself handles it. The event is then
        // handed to the base filter, which does not stop it, so the control still receives its
        // click.
        if (pEvento->type() == QEvent::MouseButtonPress)
            RunGuarded(acao_);
        return QObject::eventFilter(pObjeto, pEvento);
    }

private:
    std::function<void()> acao_;
};

bool P(int pNumero) {
    return Sessao().Permitido(pNumero);
}

} // namespace

// Builds the contacts grid over dm.Parentes. The editors are made hidden and then tied to their
// fields, so the grid can show them in its cells. The list of lcgrau stays empty here and is
// filled by CarregaGrausContato.
void TfrmParceiro::MontaContatos(QWidget* g) {
    btIncluiParentes = new QToolButton(g);
    btIncluiParentes->setObjectName("btIncluiParentes");
    btIncluiParentes->setText("Inclui");
    btIncluiParentes->setToolTip("Incluir contato");
    btIncluiParentes->setGeometry(8, 20, 70, 24);
    btExcluiParentes = new QToolButton(g);
    btExcluiParentes->setObjectName("btExcluiParentes");
    btExcluiParentes->setText("Exclui");
    btExcluiParentes->setToolTip("Excluir contato");
    btExcluiParentes->setGeometry(82, 20, 70, 24);
    gdParentes = new TDbGrid(g);
    gdParentes->setObjectName("gdParentes");
    gdParentes->setGeometry(8, 50, 744, 242);
    for (const char* c : kColunasContato)
        gdParentes->Selected().Add(c);
    gdParentes->SetDataSet(&dm.Parentes);
    gdParentes->ApplySelected();
    FLigaParentes = ColunasAoAbrir(gdParentes, dm.Parentes);
    // Makes one hidden cell editor. The digits pattern also matches an empty text, so a number can
    // be erased completely, and the validator belongs to the edit and goes away with it.
    const auto edita = [g](const char* pNome, int pTamanho, bool pDigitos) {
        auto* e = new QLineEdit(g);
        e->setObjectName(pNome);
        e->setMaxLength(pTamanho);
        if (pDigitos)
            e->setValidator(new QRegularExpressionValidator(QRegularExpression("[0-9]*"), e));
        e->hide();
        return e;
    };
    DBCONTAT = edita("DBCONTAT", 60, false);
    ddd = edita("ddd", 2, true);
    numfon = edita("numfon", 20, true);
    dddcel = edita("dddcel", 2, true);
    numcel = edita("numcel", 20, true);
    dddfax = edita("dddfax", 2, true);
    numfax = edita("numfax", 20, true);
    email = edita("email", 100, false);
    cbSexo = new TMappedComboBox(g);
    cbSexo->setObjectName("cbSexo");
    // Each item is a text, a tab and the stored value. The values must agree with the drawing
    // handler further down, which turns 1 into "Feminino".
    TStringList sexos;
    sexos.Add("Masculino\t0");
    sexos.Add("Feminino\t1");
    cbSexo->SetItems(sexos);
    cbSexo->hide();
    lcgrau = new TMappedComboBox(g);
    lcgrau->setObjectName("lcgrau");
    lcgrau->hide();
    const struct {
        const char* Campo;
        QWidget* Controle;
    } controles[] = {{"CONTAT", DBCONTAT}, {"SEXCON", cbSexo}, {"DDDCON", ddd},    {"TELCON", numfon},
                     {"DDDCEL", dddcel},   {"CELCON", numcel}, {"DDDFAX", dddfax}, {"NUMFAX", numfax},
                     {"E_MAIL", email},    {"GRAU", lcgrau}};
    for (const auto& c : controles)
        gdParentes->AttachCellControl(c.Campo, c.Controle);
    // the sex is shown by its text
    gdParentes->OnDrawDataCell = [](TDbGrid&, TGridCanvas& pTela, TField& pCampo, TGridDrawState) {
        // A null sex returns before anything is drawn, so no text is invented for it. A value
        // other than 1 is shown as "Masculino".
        if (UpperCase(pCampo.FieldName()) != "SEXCON" || pCampo.IsNull())
            return;
        pTela.FillCell();
        pTela.Painter().drawText(pTela.Rect().adjusted(2, 0, -2, 0), Qt::AlignLeft | Qt::AlignVCenter,
                                 QString::fromUtf8(pCampo.AsInteger() == 1 ? "Feminino" : "Masculino"));
    };
    gdParentes->OnFieldChanged = [this](TDbGrid&, TField& pCampo) { gdParentesFieldChanged(pCampo); };
    gdParentes->OnCellChanged = [this](TDbGrid&) { gdParentesCellChanged(); };
    gdParentes->OnKeyDown = [this](TDbGrid&, int& pTecla, Qt::KeyboardModifiers) { gdParentesKeyDown(pTecla); };
    // The brush and font colour of the style are passed by reference, so gdParentesCalcCellColors
    // changes the cell simply by assigning to its parameters.
    gdParentes->OnCalcCellColors = [this](TDbGrid&, TField& pCampo, TCellStyle& pEstilo, bool, TGridDrawState) {
        gdParentesCalcCellColors(pCampo, pEstilo.Brush, pEstilo.FontColor);
    };
    // Pressing the mouse in the name editor puts the contact into edit mode before the first
    // character is typed.
    new TCliqueControle(DBCONTAT, [this] { DBCONTATClick(); });
    connect(btIncluiParentes, &QToolButton::clicked, this, [this] { RunGuarded([this] { btIncluiParentesClick(); }); });
    connect(btExcluiParentes, &QToolButton::clicked, this, [this] { RunGuarded([this] { btExcluiParentesClick(); }); });
}

// The relation kinds of the choice list, by their texts.
void TfrmParceiro::CarregaGrausContato() {
    // Text and value of an item are the same, so GRAU receives the text itself and lcgrauCloseUp
    // finds the code from it later. With TabParCli closed the list becomes empty instead of
    // keeping old kinds.
    TStringList graus;
    TDbDataSet& t = dm.TabParCli;
    if (t.Active())
        for (t.First(); !t.Eof(); t.Next()) {
            const std::string grau = t.FieldByName("GRAU").AsString();
            graus.Add(grau + "\t" + grau);
        }
    lcgrau->SetItems(graus);
    gdParentesCellChanged();
}

// All three permissions are needed. The column lock and the cell colours both ask this method, so
// a column looks locked exactly when it is.
bool TfrmParceiro::PodeAlterarContatoRetirada() {
    return P(Permissao::CadastroParceiros) && P(Permissao::ConsultaParceiro) && P(Permissao::ContatoRetirada);
}

// The kind chosen in the list: its code and class copied; refused for a contact without a name.
void TfrmParceiro::lcgrauCloseUp() {
    TDbDataSet& c = dm.Parentes;
    TDbDataSet& t = dm.TabParCli;
    TField& grau = c.FieldByName("GRAU");
    if (Trim(c.FieldByName("CONTAT").AsString()).empty()) {
        Mensagem("Nome do Contato deve ser preenchido", "Erro", TTipoMensagem::Erro);
        // the text goes back to the contact's kind
        grau.SetValue(c.FieldByName("CODREL").IsNull() ? Variant::Null()
                                                       : t.Lookup("CODTAB", {c.FieldByName("CODREL").Value()}, "GRAU"));
        return;
    }
    // Locate also moves TabParCli to the chosen kind, and the code and class below are read from
    // that row. A text not found there leaves both unchanged.
    if (!t.Active() || !t.Locate("GRAU", Variant(grau.AsString())))
        return;
    if (!IsEditing(c))
        c.Edit();
    c.FieldByName("CODREL").SetValue(t.FieldByName("CODTAB").Value());
    TField& classe = c.FieldByName("CLASSIFICACAO");
    // The class follows from the kind, so its field is unlocked only for this write and locked
    // again right after.
    classe.SetReadOnly(false);
    classe.SetValue(t.FieldByName("CLASSIFICACAO").Value());
    classe.SetReadOnly(true);
}

void TfrmParceiro::btExcluiParentesClick() {
    TDbDataSet& c = dm.Parentes;
    if (!c.Active() || c.IsEmpty())
        return;
    TField& conbol = dm.Clientes.FieldByName("CONBOL");
    TField& numcon = c.FieldByName("NUMCON");
    // The contact named in CONBOL may not be deleted. Both sides are trimmed, so "3 " matches 3,
    // and an empty CONBOL or a null NUMCON blocks nothing.
    if (!Trim(conbol.AsString()).empty() && !numcon.IsNull() && Trim(conbol.AsString()) == Trim(numcon.AsString())) {
        Mensagem("Altere ou exclua seu contato para envio de boleto.", "Erro", TTipoMensagem::Erro);
        // The page is changed first because a widget on a hidden page is not visible, and the test
        // below would then skip the focus.
        Fichario->setCurrentIndex(pgFinanceiro);
        if (auto* combo = findChild<QWidget*>("dbCONBOL"); combo && combo->isVisible() && combo->isEnabled())
            combo->setFocus();
        return;
    }
    c.Delete();
}

// 1-2, and the relation kind chosen in its list.
void TfrmParceiro::gdParentesFieldChanged(TField& pCampo) {
    TDbDataSet& c = dm.Parentes;
    const std::string campo = UpperCase(pCampo.FieldName());
    // a row the grid had posted is posted again with what the checks left in it
    const bool postada = c.State() == dsBrowse;
    // The checks sit in a lambda called at once, so each of their returns still reaches the
    // closing post. For a row already posted, the e-mail "abc" reopens it, is cleared, and the row
    // is posted again; a row still being edited stays in edit mode.
    [&] {
        if (campo == "GRAU") {
            lcgrauCloseUp();
            return;
        }
        if (campo == "E_MAIL") {
            const std::string endereco = c.FieldByName("E_MAIL").AsString();
            // Only the presence of an "@" is tested, so "a@b" is kept, while a blank address is
            // accepted as none.
            if (!Trim(endereco).empty() && endereco.find('@') == std::string::npos) {
                if (!IsEditing(c))
                    c.Edit();
                c.FieldByName("E_MAIL").Clear();
                Mensagem("O endereço de e-mail digitado não é válido.", "Aviso", TTipoMensagem::Erro);
            }
            return;
        }
        if (campo == "RETPRO" && dm.Clientes.FieldByName("FLGTIP").AsString() == "0" &&
            c.FieldByName("RETPRO").AsString() == "T") {
            Mensagem("Não é permitido marcar Retira Produto em parentes de pessoa física.", "Aviso",
                     TTipoMensagem::Aviso);
            if (!IsEditing(c))
                c.Edit();
            TField& retpro = c.FieldByName("RETPRO");
            // The field may be locked at this moment, so its flag is remembered, lifted for the
            // write and put back as it was.
            const bool somenteLeitura = retpro.ReadOnly();
            retpro.SetReadOnly(false);
            retpro.SetAsString("F");
            retpro.SetReadOnly(somenteLeitura);
        }
    }();
    // Posts only when the row was in browse state on entry and a check reopened it, so a user's
    // unfinished edit is not posted early.
    if (postada && IsEditing(c))
        c.Post();
}

void TfrmParceiro::gdParentesCellChanged() {
    const bool pode = PodeAlterarContatoRetirada();
    for (const char* campo : {"DOCCON", "RETPRO"})
        gdParentes->SetColumnReadOnly(campo, !pode);
}

void TfrmParceiro::gdParentesCalcCellColors(TField& pCampo, QColor& pFundo, QColor& pFonte) {
    const std::string campo = UpperCase(pCampo.FieldName());
    // These two columns depend on the pickup permission alone. Returning here keeps the rules
    // below from recolouring them.
    if (campo == "DOCCON" || campo == "RETPRO") {
        if (!PodeAlterarContatoRetirada()) {
            pFundo = clBtnFace;
            pFonte = Qt::black;
        }
        return;
    }
    // Later assignments win: a read-only cell turns grey here, but the configured highlight below
    // can still replace that grey.
    if (pCampo.ReadOnly() || gdParentes->ColumnReadOnly(pCampo.FieldName()))
        pFundo = clBtnFace;
    // Without the consultation permission the highlights appear only while a new partner is being
    // entered.
    if (!P(Permissao::ConsultaParceiro) && !FDocumento.Carga.Novo)
        return;
    if (campo == "CONTAT" && FDocumento.Cfg("CLI_CONJUG") == "T")
        pFundo = clInfoBk;
    if ((campo == "DDDCON" || campo == "SEXCON" || campo == "TELCON" || campo == "E_MAIL") &&
        FDocumento.Cfg("CLI_CONTAT") == "T")
        pFundo = clInfoBk;
}

// Enter moves to the next column; without permission 32 the down arrow moves right and any key but the side
// arrows leaves the grid.
void TfrmParceiro::gdParentesKeyDown(int& pTecla) {
    if (P(Permissao::ConsultaParceiro)) {
        // Enter is swallowed only when ProximaColuna reports success; otherwise the key goes on
        // unchanged.
        if ((pTecla == Qt::Key_Return || pTecla == Qt::Key_Enter) && ProximaColuna(*gdParentes))
            pTecla = 0;
        return;
    }
    if (pTecla == Qt::Key_Down) {
        QTableView* vista = gdParentes->View();
        const QModelIndex atual = vista->currentIndex();
        // In the last column the cell stays where it is, yet the key is still cleared, so Down
        // does not move to another row from here.
        if (atual.isValid() && atual.column() + 1 < vista->model()->columnCount())
            vista->setCurrentIndex(vista->model()->index(atual.row(), atual.column() + 1));
        pTecla = 0;
        return;
    }
    if (pTecla != Qt::Key_Left && pTecla != Qt::Key_Right) {
        pTecla = 0;
        focusNextChild();
    }
}

// Called by the click filter on the name editor. A contact already being edited or inserted is
// left alone.
void TfrmParceiro::DBCONTATClick() {
    TDbDataSet& c = dm.Parentes;
    if (c.Active() && !IsEditing(c))
        c.Edit();
}

// The customer's commercial settings: the default plan, bearer and seller of its sales ("Vendas"), the discount on
// purchases from it ("Compras"), its bonus rules and its commercial agreements.
#include "sales/customers/KVFPARCEIRO.h"

#include "platform/data/EditMode.h"
#include "platform/data/TDbDataSet.h"
#include "platform/db/TDbQuery.h"
#include "platform/rtl/StrUtils.h"
#include "platform/ui/Controls.h"
#include "platform/ui/EventGuard.h"
#include "platform/ui/GridCell.h"
#include "platform/ui/TComboDlg.h"
#include "platform/ui/TDbGrid.h"
#include "platform/ui/TLookupComboBox.h"
#include "platform/ui/TMappedComboBox.h"
#include "sales/customers/KVDPARCEIRO.h"
#include "sales/customers/ServicosParceiro.h"
#include "sales/foundation/KVDDOMIN.h"
#include "sales/foundation/KVUCodigosPermissao.h"
#include "sales/foundation/KVUDialetoBanco.h"
#include "sales/foundation/KVUMensagem.h"
#include "sales/foundation/KVUTipoMensagem.h"
#include "sales/foundation/TControlesDesligados.h"
#include "sales/shell/Sessao.h"

#include <QDateEdit>
#include <QDoubleSpinBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QTabWidget>
#include <QToolButton>

#include <algorithm>

namespace {

// Domain lists of the editors.
constexpr int kDominioClasse1 = 0, kDominioFiliais = 31, kDominioTiposDesconto = 51;

// The parts of each line are split by tabs: the field comes first and its title third.
// TituloColuna relies on this order when it swaps a title.
constexpr const char* kColunasBonus[] = {
    "FILVEN\t6\tFilial\tF",    "CLASS1\t10\tClasse 1\tF",         "CLASS2\t10\tClasse 2\tF",
    "CLASS3\t10\tClasse 3\tF", "CLASS4\t10\tClasse 4\tF",         "QTDVEN\t10\tQuantidade ~Comprada até\tF",
    "QTDBON\t8\tBônus\tF",     "TIPPAR\t16\tTipo de Parceiro\tF",
};

// AjustaTitulosClasses finds the class columns by the words "Classe 1" to "Classe 4" in these
// lines, so a changed title here needs a change there too.
constexpr const char* kColunasDesconto[] = {
    "FILVEN\t6\tFilial\tF",          "REFPRO\t14\tReferência\tF",
    "DESMAT\t24\tDescrição\tT",      "CLASS1\t10\tClasse 1\tF",
    "CLASS2\t10\tClasse 2\tF",       "CLASS3\t10\tClasse 3\tF",
    "CLASS4\t10\tClasse 4\tF",       "TIPACO\t18\tTipo de Acordo\tF",
    "ACORDO\t10\tValor Acordado\tF", "DATVAL\t10\tData de Validade\tF",
    "APEPGT\t12\tPlano\tF",          "VLRVEN\t10\tVendas de no Mínimo\tF",
};

// The name goes through IdentificadorBanco before it is compared, so callers write the plain
// column name and the match follows the spelling the database dialect uses.
bool Campo(const TField& pCampo, const char* pNome) {
    return pCampo.FieldName() == vendalo::IdentificadorBanco(pNome);
}

// Active is asked first, so a closed dataset is never asked for its record count. The handlers use
// this as their guard before they touch a field.
bool TemLinha(const TDataSet& pDados) {
    return pDados.Active() && pDados.RecordCount() > 0;
}

// The purchase discount's spin: an empty text starts the spin from zero.
class TSpinDesconto final : public QDoubleSpinBox {
public:
    using QDoubleSpinBox::QDoubleSpinBox;
    // Optional hook of stepBy; while it is unset the spin steps as usual.
    std::function<void()> AntesDoGiro;
    // Arrow keys, wheel and buttons all reach the value through stepBy, so one override covers
    // them. The hook has to run before the base step, which then counts from the value the hook
    // has put in.
    void stepBy(int pPassos) override {
        if (AntesDoGiro)
            RunGuarded(AntesDoGiro);
        QDoubleSpinBox::stepBy(pPassos);
    }
    // lineEdit() is protected in Qt's spin boxes. The form needs the raw text because an empty
    // text stands for a null discount, which the numeric value alone cannot show.
    QLineEdit* Texto() const { return lineEdit(); }
};

TMappedComboBox* Editor(QWidget* pPai, const char* pNome) {
    auto* c = new TMappedComboBox(pPai);
    c->setObjectName(pNome);
    c->hide();
    return c;
}

// Only the length is bounded here. The sign and range of a number are checked after the change, in
// gridBonusFieldChanged and gdDescontoFieldChanged.
QLineEdit* Numero(QWidget* pPai, const char* pNome, int pTamanho) {
    auto* e = new QLineEdit(pPai);
    e->setObjectName(pNome);
    e->setMaxLength(pTamanho);
    e->hide();
    return e;
}

// The column array is taken as a reference of deduced type, so it keeps its length and the loop
// can walk it. The lines are gathered in Selected first and ApplySelected then puts them to use in
// one go.
TDbGrid* Grade(QWidget* pPai, const char* pNome, TDataSet& pDados, const auto& pColunas) {
    auto* g = new TDbGrid(pPai);
    g->setObjectName(pNome);
    g->setGeometry(4, 36, 770, 290);
    g->SetDataSet(&pDados);
    for (const char* l : pColunas)
        g->Selected().Add(l);
    g->ApplySelected();
    return g;
}

// The two buttons come back through the reference parameters, which the caller binds to the form's
// own members. The bar is their parent and deletes them with itself.
QFrame* Barra(QWidget* pPai, const char* pNome, QToolButton*& pInclui, const char* pNomeInclui, QToolButton*& pExclui,
              const char* pNomeExclui) {
    auto* barra = new QFrame(pPai);
    barra->setObjectName(pNome);
    barra->setGeometry(4, 4, 200, 28);
    auto* linha = new QHBoxLayout(barra);
    linha->setContentsMargins(0, 0, 0, 0);
    // The list holds the addresses of the caller's pointers, not their values, so the assignment
    // through botao fills the form's members.
    for (auto [botao, nome, texto] : {std::tuple{&pInclui, pNomeInclui, "Inclui"}, {&pExclui, pNomeExclui, "Exclui"}}) {
        *botao = new QToolButton(barra);
        (*botao)->setObjectName(nome);
        (*botao)->setText(texto);
        linha->addWidget(*botao);
    }
    linha->addStretch();
    return barra;
}

// The key column chosen here must hold the same kind of value that MostraPreferenciasVenda later
// passes to SetKeyValue: joined text for plan and seller, an integer for the bearer.
TLookupComboBox* Padrao(QWidget* pPai, const char* pNome, const char* pRotulo, int pTopo, TDataSet& pLista,
                        const char* pChave, const char* pColunas) {
    auto* r = new QLabel(QString::fromUtf8(pRotulo), pPai);
    r->move(12, pTopo + 3);
    auto* c = new TLookupComboBox(pPai);
    c->setObjectName(pNome);
    // A combo has a line edit only while it is editable, and MontaComercial connects to lineEdit()
    // of each of these.
    c->setEditable(true);
    c->setGeometry(90, pTopo, 260, 22);
    c->SetLookupTable(&pLista);
    c->SetKeyField(pChave);
    c->Selected().SetText(pColunas);
    c->SetShowColumns(true);
    return c;
}

// The row of pLista the combo's current item stands for; false without one.
bool PosicionaLista(TLookupComboBox& pCombo, TDataSet& pLista) {
    int i = pCombo.currentIndex();
    // Typed text can differ from the item that is still current, so the text decides and is looked
    // up again. Among items with equal text the first one wins.
    if (i < 0 || pCombo.itemText(i) != pCombo.currentText())
        i = pCombo.findText(pCombo.currentText());
    if (i < 0 || !pLista.Active() || i >= pLista.RecordCount())
        return false;
    // Items count from 0 and records from 1, so item 0 is record 1. This holds only while the
    // combo lists the rows in the dataset's own order.
    pLista.SetRecNo(i + 1);
    return true;
}

// A cell edited by a mapped combo shows its item's text, not the stored code.
void MostraTextoDoItem(TDbGrid& pGrade, TGridCanvas& pTela, TField& pCampo, TGridDrawState) {
    // Columns whose editor is no mapped combo give null here and are left alone, so the handler
    // can serve the whole grid.
    auto* combo = dynamic_cast<TMappedComboBox*>(pGrade.CellControl(pCampo.FieldName()));
    if (!combo || pCampo.IsNull())
        return;
    const std::string valor = Trim(pCampo.AsString());
    const TStringList& itens = combo->Items();
    // Each item is text, tab, code: with "Cliente\tC" a stored "C" is drawn as "Cliente". A code
    // that no item has draws nothing here.
    for (int i = 0; i < itens.Count(); ++i) {
        const auto tab = itens[i].find('\t');
        if (tab == std::string::npos || Trim(itens[i].substr(tab + 1)) != valor)
            continue;
        // The fill has to come before the text, which it would otherwise paint over.
        pTela.FillCell();
        pTela.Painter().drawText(pTela.Rect().adjusted(2, 0, -2, 0), Qt::AlignVCenter | Qt::AlignLeft,
                                 QString::fromStdString(itens[i].substr(0, tab)));
        return;
    }
}

// The class titles of KV_CFG, or pPadrao with the class number.
std::string TituloClasse(TDataSet& pCfg, int pClasse, const std::string& pPadrao) {
    const std::string nome = "CLASS" + std::to_string(pClasse);
    const std::string titulo = TemLinha(pCfg) ? pCfg.FieldByName(nome).AsString() : std::string();
    // The trim only tests for a blank title; a title that has text is returned with its own
    // spaces.
    return Trim(titulo).empty() ? pPadrao : titulo;
}

// The title of the column of pCampo in the grid's column lines set to pTitulo.
void TituloColuna(TDbGrid& pGrade, const std::string& pCampo, const std::string& pTitulo) {
    // With the title "Linha" the line "CLASS1\t10\tClasse 1\tF" becomes "CLASS1\t10\tLinha\tF".
    // The match is by field name, so a column can be retitled again and again. The caller has to
    // call ApplySelected afterwards.
    TStringList& linhas = pGrade.Selected();
    for (int i = 0; i < linhas.Count(); ++i) {
        std::vector<std::string> partes = SplitString(linhas[i], "\t");
        if (partes.size() < 3 || partes[0] != pCampo)
            continue;
        partes[2] = pTitulo;
        std::string linha;
        for (const std::string& p : partes)
            linha += (linha.empty() ? "" : "\t") + p;
        linhas.SetStrings(i, linha);
    }
}

} // namespace

// MontaContas creates pg_fin, so it has to run before this method. The bonus and agreement pages
// are taken from Paginas, which must be filled by then as well.
void TfrmParceiro::MontaComercial() {
    // "Vendas" and "Compras" of the financial page, before the credit references; "Compras" may hold the
    // supplier's notes already
    auto* compras = pg_fin->findChild<QWidget*>("tsCompras");
    // Inserting at count() - 1 puts the page before the last one: with "Geral", "Contas Bancárias"
    // and "Referências" it gets index 2 and "Referências" moves to 3.
    if (!compras) {
        compras = new QWidget();
        compras->setObjectName("tsCompras");
        pg_fin->insertTab(pg_fin->count() - 1, compras, "Compras");
    }
    auto* vendas = new QWidget();
    vendas->setObjectName("tsVendas");
    // Taking the index of "Compras" puts "Vendas" directly to its left, wherever that page stands.
    pg_fin->insertTab(pg_fin->indexOf(compras), vendas, "Vendas");

    cmbPlanos = Padrao(vendas, "cmbPlanos", "Plano:", 12, dm.qrPlanoVenda, "CHAVE",
                       "APEPGT\t14\tApelido\tF\nDESPGT\t30\tDescrição\tF");
    cmbPortador = Padrao(vendas, "cmbPortador", "Portador:", 42, dm.Portador, "CODTAB", "DESCOB\t30\tPortador\tF");
    cmbVendedor = Padrao(vendas, "cmbVendedor", "Vendedor:", 72, dm.Vendedor, "CHAVE",
                         "APEUSU\t14\tApelido\tF\nNOMUSU\t30\tNome\tF");
    const struct {
        TLookupComboBox* Combo;
        bool* Alterado;
        void (TfrmParceiro::*Saida)();
    } padroes[] = {{cmbPlanos, &FPlanoAlterado, &TfrmParceiro::cmbPlanosExit},
                   {cmbPortador, &FPortadorAlterado, &TfrmParceiro::cmbPortadorExit},
                   {cmbVendedor, &FVendedorAlterado, &TfrmParceiro::cmbVendedorExit}};
    // Two events mark a default as changed: a list closed with a new choice, and typing. Qt sends
    // textEdited only for edits by the user, so text set by the program does not raise the flag
    // that way.
    for (const auto& p : padroes) {
        bool* alterado = p.Alterado;
        p.Combo->OnCloseUp = [alterado](TLookupComboBox&, bool pModificado) {
            if (pModificado)
                *alterado = true;
        };
        connect(p.Combo->lineEdit(), &QLineEdit::textEdited, this, [alterado] { *alterado = true; });
        // editingFinished also comes when the focus merely leaves the combo. The exit methods
        // therefore test their flag first and do nothing for an untouched default.
        connect(p.Combo->lineEdit(), &QLineEdit::editingFinished, this, [this, saida = p.Saida] {
            if (!FCarregando)
                RunGuarded([this, saida] { (this->*saida)(); });
        });
    }

    auto* rotulo = new QLabel(QString::fromUtf8("% Desconto/Acréscimo:"), compras);
    rotulo->move(12, 15);
    rotulo->adjustSize();
    // PreencheZeroDesconto and MostraPreferenciasVenda cast DBDESCON back to TSpinDesconto without
    // a check, so it must be created as one.
    auto* spin = new TSpinDesconto(compras);
    DBDESCON = spin;
    DBDESCON->setObjectName("DBDESCON");
    DBDESCON->setRange(-999.99, 999.99);
    DBDESCON->setSingleStep(1);
    DBDESCON->setDecimals(2);
    // beside the caption, whatever its width in the font
    DBDESCON->setGeometry(std::max(150, rotulo->geometry().right() + 6), 12, 90, 22);
    spin->AntesDoGiro = [this] { PreencheZeroDesconto(); };
    auto* rotuloTipo = new QLabel("Tipo:", compras);
    rotuloTipo->move(DBDESCON->geometry().right() + 12, 15);
    rotuloTipo->adjustSize();
    cbTipoDesconto = new TMappedComboBox(compras);
    cbTipoDesconto->setObjectName("cbTipoDesconto");
    cbTipoDesconto->setGeometry(rotuloTipo->geometry().right() + 6, 12, 200, 22);
    // While the form loads, setValue also lands here, and FCarregando keeps the shown value from
    // being written back and putting the customer into edit. An empty text is stored as null, not
    // as 0.
    connect(DBDESCON, &QDoubleSpinBox::valueChanged, this, [this, spin](double pValor) {
        if (FCarregando || !TemLinha(dm.Clientes))
            return;
        RunGuarded([this, spin, pValor] {
            EditaCliente();
            if (spin->Texto()->text().isEmpty())
                dm.Clientes.FieldByName("DESCON").Clear();
            else
                dm.Clientes.FieldByName("DESCON").SetAsFloat(pValor);
        });
    });
    connect(DBDESCON, &QDoubleSpinBox::editingFinished, this, [this] {
        if (!FCarregando)
            RunGuarded([this] { DBDESCONExit(); });
    });
    // a kind chosen with the mouse or the keyboard
    connect(cbTipoDesconto, &QComboBox::activated, this, [this] {
        if (FCarregando || !TemLinha(dm.Clientes))
            return;
        RunGuarded([this] {
            EditaCliente();
            dm.Clientes.FieldByName("TIPDES").SetAsString(cbTipoDesconto->Value());
        });
    });

    // bonus rules
    QWidget* bonus = Paginas[pgBonus];
    tbBonus = Barra(bonus, "tbBonus", tbIncluiBonus, "tbIncluiBonus", tbExcluiBonus, "tbExcluiBonus");
    gridBonus = Grade(bonus, "gridBonus", dm.qrBonus, kColunasBonus);
    cbFilialBonus = Editor(gridBonus, "cbFilialBonus");
    gridBonus->AttachCellControl("FILVEN", cbFilialBonus);
    for (int i = 1; i <= 4; ++i) {
        TMappedComboBox* c = Editor(gridBonus, ("cbBonusClasse" + std::to_string(i)).c_str());
        // The order in the vector counts: CarregaListasComercial adds the index to the first class
        // domain, so class 1 must stand at index 0.
        cbBonusClasses.push_back(c);
        gridBonus->AttachCellControl("CLASS" + std::to_string(i), c);
    }
    cb_Qtdven = Numero(gridBonus, "cb_Qtdven", 9);
    cb_Qtdbon = Numero(gridBonus, "cb_Qtdbon", 6);
    gridBonus->AttachCellControl("QTDVEN", cb_Qtdven);
    gridBonus->AttachCellControl("QTDBON", cb_Qtdbon);
    cbTIPPAR = Editor(gridBonus, "cbTIPPAR");
    TStringList tipos;
    // The part after the tab is the code stored in TIPPAR. "C" is also the value
    // gridBonusFieldChanged gives to a row without a kind.
    tipos.SetText("Cliente\tC\nVendedor\tV\nIndicador de Venda\tI");
    cbTIPPAR->SetItems(tipos);
    gridBonus->AttachCellControl("TIPPAR", cbTIPPAR);
    gridBonus->OnFieldChanged = [this](TDbGrid&, TField& pCampo) { gridBonusFieldChanged(pCampo); };
    gridBonus->OnDrawDataCell = MostraTextoDoItem;
    connect(tbIncluiBonus, &QToolButton::clicked, this, [this] { RunGuarded([this] { tbIncluiBonusClick(); }); });
    connect(tbExcluiBonus, &QToolButton::clicked, this, [this] { RunGuarded([this] { tbExcluiBonusClick(); }); });

    // commercial agreements
    QWidget* acordos = Paginas[pgAcordos];
    tbDescontos = Barra(acordos, "tbDescontos", btAddDes, "btAddDes", btDelDes, "btDelDes");
    gdDesconto = Grade(acordos, "gdDesconto", dm.qrDesCon, kColunasDesconto);
    cbFilDescon = Editor(gdDesconto, "cbFilDescon");
    gdDesconto->AttachCellControl("FILVEN", cbFilDescon);
    cdRefProDes = new TComboDlg(gdDesconto);
    cdRefProDes->setObjectName("cdRefProDes");
    cdRefProDes->hide();
    gdDesconto->AttachCellControl("REFPRO", cdRefProDes);
    for (int i = 1; i <= 4; ++i) {
        TMappedComboBox* c = Editor(gdDesconto, ("cbCla" + std::to_string(i) + "Des").c_str());
        cbClassesDesconto.push_back(c);
        gdDesconto->AttachCellControl("CLASS" + std::to_string(i), c);
    }
    DBTIPACO = Editor(gdDesconto, "DBTIPACO");
    TStringList acordo;
    // gdDescontoFieldChanged tests the codes P and F by their letters, so a change here has to be
    // made there too.
    acordo.SetText("% Desconto/Acréscimo\tP\nValor de Desconto/Acréscimo\tV\nValor Fixo\tF");
    DBTIPACO->SetItems(acordo);
    gdDesconto->AttachCellControl("TIPACO", DBTIPACO);
    cb_acordo = Numero(gdDesconto, "cb_acordo", 9);
    gdDesconto->AttachCellControl("ACORDO", cb_acordo);
    DBDATVAL = new QDateEdit(gdDesconto);
    DBDATVAL->setObjectName("DBDATVAL");
    DBDATVAL->setCalendarPopup(true);
    DBDATVAL->setDisplayFormat("dd/MM/yyyy");
    DBDATVAL->hide();
    gdDesconto->AttachCellControl("DATVAL", DBDATVAL);
    cb_pgt = new TLookupComboBox(gdDesconto);
    cb_pgt->setObjectName("cb_pgt");
    cb_pgt->SetLookupTable(&dm.qr_pgt);
    cb_pgt->SetKeyField("");
    cb_pgt->Selected().SetText("APEPGT\t14\tApelido\tF\nDESPGT\t30\tDescrição\tF\nSTATUS\t10\tStatus\tF");
    cb_pgt->SetShowColumns(true);
    cb_pgt->hide();
    gdDesconto->AttachCellControl("APEPGT", cb_pgt);
    cb_pgt->OnCloseUp = [this](TLookupComboBox& c, bool pModificado) {
        // The order of the tests matters: PosicionaLista moves qr_pgt to the chosen row and comes
        // last, so the cursor stays put when nothing was chosen. cb_pgtCloseUp reads the plan from
        // that row.
        if (!pModificado || !TemLinha(dm.qrDesCon) || !PosicionaLista(c, dm.qr_pgt))
            return;
        RunGuarded([this, &c] {
            cb_pgtCloseUp();
            // the cell writes what the combo shows: a refused plan shows the one put back
            const QString plano = QString::fromStdString(dm.qrDesCon.FieldByName("APEPGT").AsString());
            if (c.currentText() != plano)
                c.setCurrentIndex(c.findText(plano));
        });
    };
    gdDesconto->OnFieldChanged = [this](TDbGrid&, TField& pCampo) { gdDescontoFieldChanged(pCampo); };
    gdDesconto->OnDrawDataCell = MostraTextoDoItem;
    gdDesconto->OnCalcCellColors = [](TDbGrid& pGrade, TField& pCampo, TCellStyle& pEstilo, bool, TGridDrawState) {
        // Read-only is tested first, so a locked TIPACO, ACORDO or VLRVEN is grey and not
        // highlighted.
        if (pCampo.ReadOnly() || pGrade.ColumnReadOnly(pCampo.FieldName()))
            pEstilo.Brush = clBtnFace;
        else if (Campo(pCampo, "TIPACO") || Campo(pCampo, "ACORDO") || Campo(pCampo, "VLRVEN"))
            pEstilo.Brush = clInfoBk;
        else
            pEstilo.Brush = clWindow;
        // Each branch sets a fixed background, so the text colour is fixed as well to stay
        // readable on it.
        pEstilo.FontColor = Qt::black;
    };
    // cdRefProDesEnter: the exit check only while the reference may be typed
    connect(cdRefProDes, &QLineEdit::editingFinished, this, [this] {
        // TemLinha stands before FieldByName, so the field is not looked up in a closed dataset.
        if (FCarregando || !TemLinha(dm.qrDesCon) || dm.qrDesCon.FieldByName("REFPRO").ReadOnly())
            return;
        RunGuarded([this] { cdRefProDesExit(); });
    });
    // The button searches with no reference, whereas leaving the cell passes on the typed one.
    cdRefProDes->OnCustomDlg = [this](TComboDlg&) { RunGuarded([this] { cdRefProDesCustomDlg(); }); };
    connect(btAddDes, &QToolButton::clicked, this, [this] { RunGuarded([this] { btAddDesClick(); }); });
    connect(btDelDes, &QToolButton::clicked, this, [this] { RunGuarded([this] { btDelDesClick(); }); });

    // the defaults follow the customer shown
    FLigaComercial = TDataLink(dm.Clientes, [this](TDataEvent pEvento, TField*) {
        // Field changes are skipped because the handlers above cause them: a redraw after each
        // write to DESCON would replace the text while the user is still typing. The price is that
        // a handler which changes another field, as DBDESCONExit does, must update its control
        // itself.
        if (pEvento != deFieldChange && dm.Clientes.Active())
            MostraPreferenciasVenda();
    });
}

// MostraPreferenciasVenda calls this on each redraw, so only empty combos are loaded. A list that
// was not available stays empty and is tried again next time.
void TfrmParceiro::CarregaListasComercial() {
    TdmDominio& dom = dmDominio();
    for (TMappedComboBox* c : {cbFilialBonus, cbFilDescon})
        if (c->count() == 0)
            dom.CarregaComboPadrao(*c, kDominioFiliais);
    // The index is added to the domain number: classes 1 to 4 use domains 0 to 3, for the bonus
    // rules and the agreements alike.
    for (const auto* lista : {&cbBonusClasses, &cbClassesDesconto})
        for (size_t i = 0; i < lista->size(); ++i)
            if ((*lista)[i]->count() == 0)
                dom.CarregaComboPadrao(*(*lista)[i], kDominioClasse1 + static_cast<int>(i));
    if (cbTipoDesconto->count() == 0)
        dom.CarregaComboPadrao(*cbTipoDesconto, kDominioTiposDesconto);
    // A lookup combo is refreshed only once its table is open; until then it stays empty for a
    // later call.
    for (TLookupComboBox* c : {cmbPlanos, cmbPortador, cmbVendedor, cb_pgt})
        if (c->count() == 0 && c->LookupTable() && c->LookupTable()->Active())
            c->Refresh();
}

void TfrmParceiro::MostraPreferenciasVenda() {
    // The old flag is kept and put back, not simply set to false, because this method can run
    // inside a load or inside another call that has already raised it.
    const bool antes = FCarregando;
    FCarregando = true;
    RunGuarded([this] {
        CarregaListasComercial();
        TDataSet& c = dm.Clientes;
        const bool linha = c.RecordCount() > 0;
        // Without a customer row each text is empty, so plan and seller become null and the kind
        // of discount is blank.
        const auto texto = [&](const char* pCampo) { return linha ? c.FieldByName(pCampo).AsString() : std::string(); };
        // The lists are keyed by CHAVE, one joined value, while the customer stores two columns.
        // FILPLA "01" and CODPLA "0007" are looked up as "010007", so the order of the two parts
        // must not change.
        const std::string plano = texto("FILPLA") + texto("CODPLA"), vendedor = texto("FILVEN") + texto("CODVEN");
        cmbPlanos->SetKeyValue(plano.empty() ? Variant::Null() : Variant(plano));
        cmbVendedor->SetKeyValue(vendedor.empty() ? Variant::Null() : Variant(vendedor));
        cmbPortador->SetKeyValue(!linha || c.FieldByName("PORPAD").IsNull()
                                     ? Variant::Null()
                                     : Variant(c.FieldByName("PORPAD").AsInteger()));
        // The flags are lowered after the combos have been set, so what is shown now counts as
        // untouched.
        FPlanoAlterado = FPortadorAlterado = FVendedorAlterado = false;
        auto* spin = static_cast<TSpinDesconto*>(DBDESCON);
        if (linha && !c.FieldByName("DESCON").IsNull())
            DBDESCON->setValue(c.FieldByName("DESCON").AsFloat());
        else {
            // The value is set before the text is cleared, since setValue writes its own text into
            // the line edit. The empty text is what tells a null discount from 0.
            DBDESCON->setValue(0);
            spin->Texto()->clear();
        }
        cbTipoDesconto->SetValue(texto("TIPDES"));
    });
    FCarregando = antes;
}

// Each default copies the keys of the chosen row; an emptied combo clears them. Untouched, nothing happens.
void TfrmParceiro::cmbPlanosExit() {
    // There are three outcomes: a blank text clears both keys, a text found in the list copies
    // that row's keys, and any other text changes no field. In the last case the redraw at the end
    // brings back the stored plan.
    if (!FPlanoAlterado || !TemLinha(dm.Clientes))
        return;
    FPlanoAlterado = false;
    TDataSet& c = dm.Clientes;
    if (Trim(cmbPlanos->currentText().toStdString()).empty()) {
        EditaCliente();
        c.FieldByName("FILPLA").Clear();
        c.FieldByName("CODPLA").Clear();
    } else if (PosicionaLista(*cmbPlanos, dm.qrPlanoVenda)) {
        // The list row is located before EditaCliente, whose notice can redraw the combo. The copy
        // then reads the row, not the combo's text.
        EditaCliente();
        c.FieldByName("FILPLA").SetAsString(dm.qrPlanoVenda.FieldByName("FILPGT").AsString());
        c.FieldByName("CODPLA").SetAsString(dm.qrPlanoVenda.FieldByName("CODPGT").AsString());
    }
    // the edit state's own notice may have shown the combo's old value meanwhile
    MostraPreferenciasVenda();
}

void TfrmParceiro::cmbPortadorExit() {
    // Works as cmbPlanosExit does, but TIPCOB goes along with the bearer: both fields are written
    // from the same row and cleared together, so the customer does not keep the type of a former
    // bearer.
    if (!FPortadorAlterado || !TemLinha(dm.Clientes))
        return;
    FPortadorAlterado = false;
    TDataSet& c = dm.Clientes;
    if (Trim(cmbPortador->currentText().toStdString()).empty()) {
        EditaCliente();
        c.FieldByName("TIPCOB").Clear();
        c.FieldByName("PORPAD").Clear();
    } else if (PosicionaLista(*cmbPortador, dm.Portador)) {
        EditaCliente();
        c.FieldByName("PORPAD").SetAsInteger(dm.Portador.FieldByName("CODTAB").AsInteger());
        c.FieldByName("TIPCOB").SetAsString(dm.Portador.FieldByName("TIPCOB").AsString());
    }
    // the edit state's own notice may have shown the combo's old value meanwhile
    MostraPreferenciasVenda();
}

void TfrmParceiro::cmbVendedorExit() {
    // Same course as cmbPlanosExit. The seller list names its keys FILUSU and CODUSU; in the
    // customer they become FILVEN and CODVEN, which joined in that order must equal the list's
    // CHAVE.
    if (!FVendedorAlterado || !TemLinha(dm.Clientes))
        return;
    FVendedorAlterado = false;
    TDataSet& c = dm.Clientes;
    if (Trim(cmbVendedor->currentText().toStdString()).empty()) {
        EditaCliente();
        c.FieldByName("FILVEN").Clear();
        c.FieldByName("CODVEN").Clear();
    } else if (PosicionaLista(*cmbVendedor, dm.Vendedor)) {
        EditaCliente();
        c.FieldByName("FILVEN").SetAsString(dm.Vendedor.FieldByName("FILUSU").AsString());
        c.FieldByName("CODVEN").SetAsString(dm.Vendedor.FieldByName("CODUSU").AsString());
    }
    // the edit state's own notice may have shown the combo's old value meanwhile
    MostraPreferenciasVenda();
}

// A discount asks for its kind; without one the kind goes.
void TfrmParceiro::DBDESCONExit() {
    if (!TemLinha(dm.Clientes))
        return;
    TDataSet& c = dm.Clientes;
    // Any discount other than 0, negative ones too, only highlights the kind as a field to fill
    // in; nothing is forced or written here.
    if (c.FieldByName("DESCON").AsFloat() != 0) {
        SetControlColor(cbTipoDesconto, clInfoBk);
        return;
    }
    SetControlColor(cbTipoDesconto, clWindow);
    EditaCliente();
    c.FieldByName("TIPDES").Clear();
    const bool antes = FCarregando;
    FCarregando = true;
    // The link to the customer ignores field changes, so clearing TIPDES does not redraw this
    // combo and it has to be emptied by hand.
    cbTipoDesconto->SetValue("");
    FCarregando = antes;
}

void TfrmParceiro::PreencheZeroDesconto() {
    auto* spin = static_cast<TSpinDesconto*>(DBDESCON);
    // Setting the value is not enough: when it is 0 already, setValue may leave the text empty.
    // The text is therefore written too, and with the step of 1 the first step up gives 1.
    if (spin->Texto()->text().isEmpty()) {
        DBDESCON->setValue(0);
        spin->Texto()->setText(DBDESCON->textFromValue(0));
    }
}

void TfrmParceiro::tbIncluiBonusClick() {
    // Only Active is asked, since a row can be added to an empty list; deleting needs a row and
    // uses TemLinha.
    if (dm.qrBonus.Active())
        dm.qrBonus.Append();
}

void TfrmParceiro::tbExcluiBonusClick() {
    if (TemLinha(dm.qrBonus))
        dm.qrBonus.Delete();
}

// 1-3.
void TfrmParceiro::gridBonusFieldChanged(TField& pCampo) {
    TDataSet& b = dm.qrBonus;
    // Looks only at the field that has just changed, so one edit does not bring up messages about
    // the other column.
    const auto positivo = [this, &b, &pCampo](const char* pNome, const char* pRotulo) {
        if (!Campo(pCampo, pNome))
            return;
        TField& f = b.FieldByName(pNome);
        // Null and negative values are replaced, while 0 is accepted: -3 becomes 0, and 0 stays.
        // Should writing the 0 raise the change notice again, it passes this test and the chain
        // ends.
        if (!f.IsNull() && f.AsFloat() >= 0)
            return;
        ExibeMensagem(std::string("Preencha o valor em \"") + pRotulo + "\", com valor positivo.", "Aviso",
                      TTipoMensagem::Informacao);
        EnsureEditing(b);
        f.SetAsFloat(0);
    };
    {
        // This object lives only inside the braces, so its hold on the dataset ends before the
        // default kind is written below.
        const TControlesDesligados desligados(b);
        positivo("QTDVEN", "quantidade comprada até");
        positivo("QTDBON", "Bônus");
    }
    // Runs for a change in any column, so a new rule gets its kind with the first value entered,
    // and a kind already chosen is kept.
    if (TemLinha(b) && b.FieldByName("TIPPAR").IsNull()) {
        EnsureEditing(b);
        b.FieldByName("TIPPAR").SetAsString("C");
    }
}

void TfrmParceiro::btAddDesClick() {
    if (dm.qrDesCon.Active())
        dm.qrDesCon.Append();
}

void TfrmParceiro::btDelDesClick() {
    if (TemLinha(dm.qrDesCon))
        dm.qrDesCon.Delete();
}

// 1-2: a negative sale value and an agreement out of its kind's range become 0; a negative P or V stays.
void TfrmParceiro::gdDescontoFieldChanged(TField& pCampo) {
    TDataSet& d = dm.qrDesCon;
    if (Campo(pCampo, "VLRVEN") && d.FieldByName("VLRVEN").AsFloat() < 0) {
        ExibeMensagem("O valor da venda não pode ser negativo!", "Aviso", TTipoMensagem::Aviso);
        EnsureEditing(d);
        d.FieldByName("VLRVEN").SetAsFloat(0);
    }
    // A new kind is checked as well as a new value: 250 is kept under V, but becomes 0 once the
    // kind is switched to P.
    if (!Campo(pCampo, "ACORDO") && !Campo(pCampo, "TIPACO"))
        return;
    TField& acordo = d.FieldByName("ACORDO");
    const std::string tipo = d.FieldByName("TIPACO").AsString();
    // 150 with P becomes 0, while 150 with V or F stays. After this reset the value is 0, so the
    // next test does not bring a second message.
    if (acordo.AsFloat() > 100 && tipo == "P") {
        ExibeMensagem("O percentual de acordo não pode ser maior que 100!", "Aviso", TTipoMensagem::Aviso);
        EnsureEditing(d);
        acordo.SetAsFloat(0);
    }
    if (acordo.AsFloat() < 0 && tipo == "F") {
        ExibeMensagem("O valor acordado não pode ser negativo!", "Aviso", TTipoMensagem::Aviso);
        EnsureEditing(d);
        acordo.SetAsFloat(0);
    }
}

void TfrmParceiro::cdRefProDesExit() {
    const std::string referencia = Trim(cdRefProDes->text().toStdString());
    // A blank cell opens no search and clears nothing, so the product already in the row stays.
    if (!referencia.empty())
        SelecionaProdutoDesconto(referencia);
}

void TfrmParceiro::cdRefProDesCustomDlg() {
    SelecionaProdutoDesconto("");
}

// 1-3: the grade search's choice and its product as the view knows it; a reference the view does not know leaves
// the product empty.
void TfrmParceiro::SelecionaProdutoDesconto(const std::string& pReferencia) {
    std::string referencia = pReferencia;
    // The search takes the reference as its starting point and replaces it with the choice, hence
    // the local copy. When it returns false the agreement is left as it was.
    if (!Servico<IPesquisaGradeParceiro>().PesquisaGrade(referencia))
        return;
    TDataSet& d = dm.qrDesCon;
    if (!d.Active())
        return;
    EnsureEditing(d);
    d.FieldByName("REFPRO").SetAsString(referencia);
    TDbQuery q(&dm.Conexao());
    q.SQL().Add("SELECT DESMAT, FILMAT, CODMAT, CODCOR, CODTAM FROM TV_IPR WHERE REFPRO = :REFPRO");
    q.ParamByName("REFPRO").SetAsString(referencia);
    q.Open();
    const bool achou = !q.IsEmpty();
    // The description is a read-only column for the user, so each field is unlocked for the write
    // and then gets back the setting it had. A null in the view clears the field, so nothing of
    // the former product remains.
    for (const char* campo : {"FILMAT", "CODMAT", "CODCOR", "CODTAM", "DESMAT"}) {
        TField& f = d.FieldByName(campo);
        const bool somenteLeitura = f.ReadOnly();
        f.SetReadOnly(false);
        if (achou && !q.FieldByName(campo).IsNull())
            f.SetAsString(q.FieldByName(campo).AsString());
        else
            f.Clear();
        f.SetReadOnly(somenteLeitura);
    }
    // An open cell editor still holds the typed text, which can differ from the reference chosen
    // in the search.
    if (cdRefProDes->isVisible())
        cdRefProDes->setText(QString::fromStdString(referencia));
}

void TfrmParceiro::cb_pgtCloseUp() {
    // Expects qr_pgt to stand on the chosen plan already; the OnCloseUp handler sees to that
    // through PosicionaLista.
    TDataSet& d = dm.qrDesCon;
    EnsureEditing(d);
    if (dm.qr_pgt.FieldByName("STATUS").AsString() != "Ativo") {
        ExibeMensagem("Planos desativados não podem ser utilizados", "Aviso", TTipoMensagem::Aviso);
        // A refused plan is undone from the OLD_ fields. The two keys and the nickname go back
        // together so that they keep naming the same plan.
        for (const char* campo : {"FILPGT", "CODPGT", "APEPGT"})
            d.FieldByName(campo).SetValue(d.FieldByName(std::string("OLD_") + campo).Value());
        return;
    }
    d.FieldByName("FILPGT").SetAsString(dm.qr_pgt.FieldByName("FILPGT").AsString());
    d.FieldByName("CODPGT").SetAsString(dm.qr_pgt.FieldByName("CODPGT").AsString());
    d.FieldByName("APEPGT").SetAsString(dm.qr_pgt.FieldByName("APEPGT").AsString());
}

// The class columns of the agreements titled as the configuration names the classes.
void TfrmParceiro::AjustaTitulosClasses() {
    // The lines are found by the words "Classe N", not by their field. With the title "Linha" the
    // line of class 1 is replaced whole by "CLASS1\t10\tLinha".
    TStringList& linhas = gdDesconto->Selected();
    for (int classe = 1; classe <= 4; ++classe) {
        const std::string numero = std::to_string(classe);
        const std::string titulo = TituloClasse(dm.Cfg, classe, "Classe " + numero);
        for (int i = 0; i < linhas.Count(); ++i)
            if (linhas[i].find("Classe " + numero) != std::string::npos)
                linhas.SetStrings(i, "CLASS" + numero + "\t10\t" + titulo);
    }
    gdDesconto->ApplySelected();
}

// 7.
void TfrmParceiro::PaginaBonus() {
    const bool permitido = Sessao().Permitido(Permissao::AlterarBonus);
    // Editing needs both the permission and a partner that may be changed, but the message speaks
    // only of the permission. In the second case the page just turns read-only and grey.
    const bool pode = permitido && FDocumento.PodeAlterarParceiro();
    if (!permitido)
        ExibeMensagem("Usuário sem permissão \"198 - Alterar bônus\".", "Aviso Permissão", TTipoMensagem::Aviso);
    gridBonus->SetReadOnly(!pode);
    SetControlColor(gridBonus, pode ? clWindow : clBtnFace);
    tbBonus->setEnabled(pode);
    for (int classe = 1; classe <= 4; ++classe)
        TituloColuna(*gridBonus, "CLASS" + std::to_string(classe),
                     TituloClasse(dm.Cfg, classe, "Classe " + std::to_string(classe) + " "));
    gridBonus->ApplySelected();
}

// 8.
void TfrmParceiro::PaginaAcordos() {
    const bool permitido = Sessao().Permitido(Permissao::AcordosParceiro);
    // Same two conditions as in PaginaBonus, but here the grid itself is disabled, so without them
    // it takes no mouse or keyboard input, whereas the bonus grid stays enabled and read-only.
    const bool pode = permitido && FDocumento.PodeAlterarParceiro();
    if (!permitido)
        ExibeMensagem("Usuário sem permissão \"192 - Alterar desconto por valor de compra\"", "Aviso Permissão",
                      TTipoMensagem::Aviso);
    tbDescontos->setEnabled(pode);
    gdDesconto->setEnabled(pode);
}

// The DAV screen's grids: the items grid's designed columns, the editors of its cells and the events of the
// grids bound to the screen's handlers.
#include "sales/dav/KVFPEDIX.h"
#include "sales/dav/TFiltroTela.h"

#include "platform/ui/EventGuard.h"
#include "platform/ui/KeyPressFilter.h"
#include "platform/ui/TComboDlg.h"
#include "platform/ui/TDbGrid.h"
#include "platform/ui/TLookupComboBox.h"
#include "platform/ui/TMappedComboBox.h"

#include <QApplication>
#include <QEvent>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>

#include <memory>

namespace {

// Runs an enter or exit handler when the control gains or loses the focus; a drop-down list opening or
// another window becoming active is neither.
class TFocoFiltro final : public TFiltroTela {
public:
    TFocoFiltro(QWidget* pControle, QEvent::Type pTipo, std::function<void()> pAcao)
        : TFiltroTela(pControle), tipo_(pTipo), acao_(std::move(pAcao)) {
        // The filter watches the control from outside, which needs no subclass for each kind of
        // editor.
        pControle->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* pObjeto, QEvent* pEvento) override {
        if (pEvento->type() != tipo_)
            return false;
        // The cast holds because NaEntrada and NaSaida, which create these filters, pass only
        // focus event types.
        const Qt::FocusReason motivo = static_cast<QFocusEvent*>(pEvento)->reason();
        if (motivo == Qt::PopupFocusReason || motivo == Qt::ActiveWindowFocusReason)
            return false;
        // leaving counts only for another control of the same window
        QWidget* proximo = QApplication::focusWidget();
        // Qt has already set the new focus widget when it sends FocusOut. A null one, or one in
        // another window such as a dialog, does not count as leaving the field.
        if (tipo_ == QEvent::FocusOut && (!proximo || proximo->window() != static_cast<QWidget*>(pObjeto)->window()))
            return false;
        // The action runs before the control handles the event itself; returning false lets the
        // event go on to it.
        RunGuarded(acao_);
        return false;
    }

private:
    QEvent::Type tipo_;
    std::function<void()> acao_;
};

void NaEntrada(QWidget* pControle, std::function<void()> pAcao) {
    new TFocoFiltro(pControle, QEvent::FocusIn, std::move(pAcao));
}

void NaSaida(QWidget* pControle, std::function<void()> pAcao) {
    new TFocoFiltro(pControle, QEvent::FocusOut, std::move(pAcao));
}

// The key-down event of a control: a key set to 0 is consumed.
class TTeclaFiltro final : public TFiltroTela {
public:
    TTeclaFiltro(QWidget* pControle, std::function<void(int&, Qt::KeyboardModifiers)> pAcao)
        : TFiltroTela(pControle), acao_(std::move(pAcao)) {
        pControle->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject*, QEvent* pEvento) override {
        if (pEvento->type() != QEvent::KeyPress)
            return false;
        auto* evento = static_cast<QKeyEvent*>(pEvento);
        // The handler works on a copy of the key. Setting it to 0 stops the event, while a change
        // to any other value has no effect on what the control receives.
        int tecla = evento->key();
        if (tecla == 0) // a character put in place of a typed one
            return false;
        RunGuarded([&] { acao_(tecla, evento->modifiers()); });
        return tecla == 0;
    }

private:
    std::function<void(int&, Qt::KeyboardModifiers)> acao_;
};

// Creates a cell editor hidden, under the given parent and with its object name; DesenhaGrades
// then attaches it to a column.
template <class W> W* Editor(QWidget* pPai, const char* pNome) {
    auto* w = new W(pPai);
    w->setObjectName(pNome);
    w->hide();
    return w;
}

// Handlers that run while a grid paints: one that fails is reported once, and the grid then paints with its
// own colours instead of reporting it on every cell.
template <class F> auto UmaVez(F pAcao) {
    // The flag is shared, so copies of the handler, as std::function makes them, agree on whether
    // it has failed. It is not reset, and each wrapped handler has its own: a failure in the
    // colours leaves the cell drawing active.
    return [pAcao, falhou = std::make_shared<bool>(false)](auto&&... pArgs) {
        if (*falhou)
            return;
        // The first exception is passed on after the flag is set, so it still gets reported; later
        // calls return at once.
        try {
            pAcao(pArgs...);
        } catch (...) {
            *falhou = true;
            throw;
        }
    };
}

} // namespace

// Field, width in characters, title ("~" breaks it) and read-only flag of each column, in the grid's order.
const std::vector<std::string>& TfrmPedix::ColunasGradeItens() {
    // Built once and shared by later calls. DESMAT, DESCRI and DESFON carry the same title for
    // different fields, and only DESCRI is read-only. The fields given a cell editor in
    // DesenhaGrades are all found here, so a renamed field must change in both places.
    static const std::vector<std::string> colunas = {
        "FLGEST\t2\tSit.\tF",
        "ITEM_PRESENTE\t2\tLP\tF",
        "PROMOC\t2\tPr.\tF",
        "ORDITE\t4\tSeq.\tF",
        "REFPRO\t14\tCódigo\tF",
        "DESMAT\t35\tDescrição\tF",
        "DESCRI\t35\tDescrição\tT",
        "DESFON\t35\tDescrição\tF",
        "QTDITE\t8\tQtde.\tF",
        "UNIMED\t4\tUn.\tF",
        "VLRENT\t10\tPreço~Tabela\tF",
        "TAXDES\t7\tDesc.~(%)\tF",
        "VLRITE\t10\tPreço~Unitário\tF",
        "TOTDES\t10\tTotal~Desc./Acrés.\tF",
        "VLRPGT\t10\tTotal sem~Desconto\tF",
        "VLRPGT1\t10\tPlano 1\tF",
        "DES_VLRPGT1\t8\tDesconto(%)~Plano 1\tF",
        "VLRPGT2\t10\tPlano 2\tF",
        "DES_VLRPGT2\t8\tDesconto(%)~Plano 2\tF",
        "VLRCUS\t10\tTotal\tF",
        "TIPENT\t14\tEntrega\tF",
        "PERENT\t10\tPeríodo~Entrega\tF",
        "FILRES\t4\tFil.~Res.\tF",
        "DESMUL\t15\tEstoque\tF",
        "DESAMB\t15\tAmbiente\tF",
        "LOCALI\t12\tLocalização\tF",
        "NUMFOR\t12\tNum. Externo\tF",
        "NUMLOT\t12\tLote\tF",
        "MONTAR\t3\tMont.\tF",
        "QTDEMB\t8\tQtd.~Emb.\tF",
        "QTDMUL\t8\tQtd.~Múltipla\tF",
        "QTDENT\t8\tQtd.~Entregue\tF",
        "NOMITDIV\t10\tCor\tF",
        "NOMITSUB\t8\tTamanho\tF",
        "ESPMAT\t20\tEspecificação\tF",
        "DESMAR\t12\tMarca\tF",
        "REFBAS\t12\tRef.~Básica\tF",
        "CHVEND\t10\tVendedor\tF",
        "VLRFRE\t9\tFrete\tF",
        "DESFRE\t9\tDesc.~Frete\tF",
        "SUBFRE\t9\tSub.~Frete\tF",
        "VLRFREORI\t9\tFrete~Original\tF",
        "SUBTSF\t7\tST~Frete (%)\tF",
        "PERIPI\t6\tIPI (%)\tF",
        "ISEICM\t4\tIsento\tF",
        "NOMDOU\t20\tMédico\tF",
        "CODCRM\t10\tCRM\tF",
        "NUMRCT\t10\tReceita\tF",
        "NOMPAC\t20\tPaciente\tF",
        "APLICACAO\t12\tAplicação\tF",
        "EMBALAGEM\t10\tEmbalagem\tF",
        "QTDPRE\t6\tQtd.~Prescrita\tF",
        "APLICA\t6\tAplica\tF",
        "REPETE\t6\tRepete\tF",
        "PERIOD\t6\tPeríodo\tF",
        "DIADUR\t6\tDias~Duração\tF",
        "CODEQP\t12\tCódigo do~Equipamento\tF",
        "DESEQP\t20\tEquipamento\tF",
        "SEREQP\t12\tSérie\tF",
        "TECEQP\t10\tTécnico\tF",
        "TIPPGT\t12\tTipo de Pagamento\tF",
        "COBRARVIR\t8\tHoras Cobradas\tF",
        "TARPREVIR\t8\tHoras Previstas\tF",
        "FLGSIT\t10\tSituação\tF",
    };
    return colunas;
}

// Sets up the items grid from the inside out: columns, then editors, then the link between the
// two, then the events. The instalments and additional services grids follow. It uses controls
// such as the grids and edReferencia, which must exist beforehand.
void TfrmPedix::DesenhaGrades() {
    // Items grid: the designed columns and the editors of its cells.
    gd_Item->Selected().Clear();
    // The list was emptied first, so these lines alone decide which columns appear and in what
    // order.
    for (const std::string& linha : ColunasGradeItens())
        gd_Item->Selected().Add(linha);
    ed_Codigo = Editor<TComboDlg>(FichaItens, "ed_Codigo");
    cb_PesDescricao = Editor<TLookupComboBox>(FichaItens, "cb_PesDescricao");
    cdEquipamento = Editor<TComboDlg>(FichaItens, "cdEquipamento");
    cbTipPgt = Editor<TMappedComboBox>(FichaItens, "cbTipPgt");
    {
        // Each entry joins the text and its code by a tab, "Contrato" with C and "Faturamento"
        // with F.
        TStringList tipos;
        tipos.Add("Contrato\tC");
        tipos.Add("Faturamento\tF");
        cbTipPgt->SetItems(tipos);
    }
    edHorCob = Editor<QLineEdit>(FichaItens, "edHorCob");
    edHorPre = Editor<QLineEdit>(FichaItens, "edHorPre");
    dbCODCRM = Editor<TComboDlg>(FichaItens, "dbCODCRM");
    dbNUMRCT = Editor<TComboDlg>(FichaItens, "dbNUMRCT");
    db_NUMLOT = Editor<TComboDlg>(FichaItens, "db_NUMLOT");
    dbDESFON = Editor<TComboDlg>(FichaItens, "dbDESFON");
    lc_Estoque = Editor<TLookupComboBox>(FichaItens, "lc_Estoque");
    lc_ambiente = Editor<TLookupComboBox>(FichaItens, "lc_ambiente");
    cb_IorTipent = Editor<TMappedComboBox>(FichaItens, "cb_IorTipent");
    cb_Filres = Editor<TMappedComboBox>(FichaItens, "cb_Filres");
    cbTecnico = Editor<TMappedComboBox>(FichaItens, "cbTecnico");
    cb_PERENT = Editor<TMappedComboBox>(FichaItens, "cb_PERENT");
    // The table copies the pointers, so it has to come after every editor in it has been created.
    const std::pair<const char*, QWidget*> editores[] = {
        {"REFPRO", ed_Codigo},    {"DESMAT", cb_PesDescricao}, {"CODEQP", cdEquipamento}, {"TIPPGT", cbTipPgt},
        {"COBRARVIR", edHorCob},  {"TARPREVIR", edHorPre},     {"CODCRM", dbCODCRM},      {"NUMRCT", dbNUMRCT},
        {"NUMLOT", db_NUMLOT},    {"DESFON", dbDESFON},        {"DESMUL", lc_Estoque},    {"DESAMB", lc_ambiente},
        {"TIPENT", cb_IorTipent}, {"FILRES", cb_Filres},       {"TECEQP", cbTecnico},     {"PERENT", cb_PERENT},
    };
    for (const auto& [campo, editor] : editores)
        gd_Item->AttachCellControl(campo, editor);

    // Their events.
    auto dialogo = [this](TComboDlg* pEditor, void (TfrmPedix::*pAcao)()) {
        // The outer lambda keeps its captures by value because it outlives this function; the
        // inner one may use references since it runs at once.
        pEditor->OnCustomDlg = [this, pAcao](TComboDlg&) { RunGuarded([&] { (this->*pAcao)(); }); };
    };
    dialogo(ed_Codigo, &TfrmPedix::ed_CodigoCustomDlg);
    dialogo(cdEquipamento, &TfrmPedix::cdEquipamentoCustomDlg);
    dialogo(dbCODCRM, &TfrmPedix::dbCODCRMCustomDlg);
    dialogo(dbNUMRCT, &TfrmPedix::dbNUMRCTCustomDlg);
    // Bound by hand because EscolheLote takes the editor as an argument and does not fit the
    // helper's signature.
    db_NUMLOT->OnCustomDlg = [this](TComboDlg&) { RunGuarded([this] { EscolheLote(db_NUMLOT); }); };
    dialogo(dbDESFON, &TfrmPedix::dbDESFONCustomDlg);
    // The flag is read at the moment of leaving, so other code can suspend the exit handling
    // without removing the filter.
    NaSaida(ed_Codigo, [this] {
        if (!SaidaCodigoDesligada)
            ed_CodigoExit(ed_Codigo);
    });
    // Setting Key to 0 in ed_CodigoKeyDown keeps the key from reaching the editor.
    new TTeclaFiltro(ed_Codigo, [this](int& Key, Qt::KeyboardModifiers Shift) { ed_CodigoKeyDown(Key, Shift); });
    NaSaida(edReferencia, [this] { edReferenciaExit(); });
    NaEntrada(cb_PesDescricao, [this] { cb_PesDescricaoEnter(); });
    NaSaida(cb_PesDescricao, [this] { cb_PesDescricaoExit(); });
    NaSaida(cdEquipamento, [this] { cdEquipamentoExit(); });
    cbTipPgt->OnCloseUp = [this](TMappedComboBox&, bool) { RunGuarded([this] { cbTipPgtCloseUp(); }); };
    NaSaida(cbTipPgt, [this] { cbTipPgtExit(); });
    // Charged and planned hours share one key handler, so both fields accept the same characters.
    for (QLineEdit* horas : {edHorCob, edHorPre})
        InstallKeyPressHandler(horas, [this](QWidget*, char32_t& Key) { RunGuarded([&] { edHorCobKeyPress(Key); }); });
    // The doctor's code is typed in upper case.
    InstallKeyPressHandler(dbCODCRM, [](QWidget*, char32_t& Key) {
        const QString maiuscula = QString::fromUcs4(&Key, 1).toUpper();
        // Upper case can take more than one unit: "ß" becomes "SS", which does not fit in one key,
        // so the typed character is then kept.
        if (maiuscula.size() == 1)
            Key = maiuscula.at(0).unicode();
    });
    // This handler gets the modified flag and decides for itself, while the one for lc_ambiente
    // runs only after a real change.
    lc_Estoque->OnCloseUp = [this](TLookupComboBox&, bool pModificado) {
        RunGuarded([&] { lc_EstoqueCloseUp(pModificado); });
    };
    lc_ambiente->OnCloseUp = [this](TLookupComboBox&, bool pModificado) {
        if (pModificado)
            RunGuarded([this] { lc_ambienteCloseUp(); });
    };
    cb_IorTipent->OnDropDown = [this](TMappedComboBox&) { RunGuarded([this] { cb_IorTipentDropDown(); }); };
    cb_IorTipent->OnCloseUp = [this](TMappedComboBox&, bool) { RunGuarded([this] { cb_IorTipentCloseUp(); }); };
    NaSaida(cb_IorTipent, [this] { cb_IorTipentExit(); });
    // The activated signal comes from a choice by the user, not from setting the index in code, so
    // filling the combo does not trigger the handler.
    connect(cbTecnico, &QComboBox::activated, this, [this] { RunGuarded([this] { cbTecnicoChange(); }); });

    // The items grid's own events.
    gd_Item->OnCellChanged = [this](TDbGrid&) { RunGuarded([this] { gd_ItemCellChanged(); }); };
    gd_Item->OnColEnter = [this](TDbGrid&) { RunGuarded([this] { gd_ItemColEnter(); }); };
    gd_Item->OnColExit = [this](TDbGrid&) { RunGuarded([this] { gd_ItemColExit(); }); };
    gd_Item->OnRowChanged = [this](TDbGrid&) { RunGuarded([this] { gd_ItemRowChanged(); }); };
    gd_Item->OnExit = [this](TDbGrid&) { RunGuarded([this] { gd_ItemExit(); }); };
    // Bound without RunGuarded, unlike the events above: an exception goes back to the grid that
    // raised the event. The field-changed events of the other two grids do the same.
    gd_Item->OnFieldChanged = [this](TDbGrid&, TField& Field) { gd_ItemFieldChanged(Field); };
    // Called for cells as the grid paints, hence UmaVez instead of RunGuarded, which would report
    // the same failure cell after cell.
    gd_Item->OnCalcCellColors =
        UmaVez([this](TDbGrid&, TField& Field, TCellStyle& Estilo, bool Highlight, TGridDrawState State) {
            gd_ItemCalcCellColors(Field, Estilo, Highlight, State);
        });
    gd_Item->OnDrawDataCell = UmaVez([this](TDbGrid&, TGridCanvas& Canvas, TField& Field, TGridDrawState State) {
        gd_ItemDrawDataCell(Canvas, Field, State);
    });

    // Keys of the grids: the form's key table, and its key press where the screen asks for it.
    for (TDbGrid* g : {gd_Item, gd_Saldo, gd_Parcelas, gd_Alteracoes})
        g->OnKeyDown = [this](TDbGrid&, int& Key, Qt::KeyboardModifiers Shift) { FormKeyDown(Key, Shift); };
    // The instalments grid is left out, so characters typed there do not pass through
    // FormKeyPress, though its key-down events do reach the form.
    for (TDbGrid* g : {gd_Item, gd_Saldo, gd_Alteracoes})
        g->SetKeyPressHandler([this](QWidget*, char32_t& Key) { RunGuarded([&] { FormKeyPress(Key); }); });

    // Instalments: number (fixed), due date, days and value.
    gd_Parcelas->Selected().SetText("NUMPAR\t4\tNº\tF\r\nDATVEN\t14\tVencimento\tF\r\nDIAS\t4\tDias\tF\r\n"
                                    "VLRPAR\t15\tValor\tF\r\n");
    // Fixes the first column, NUMPAR, so the instalment number is not edited like the other three.
    gd_Parcelas->SetFixedCols(1);
    gd_Parcelas->OnFieldChanged = [this](TDbGrid&, TField& f) { gd_ParcelasFieldChanged(f); };

    // Additional services.
    ConfiguraGradeServicos();
    gd_SrvAdicionais->OnRowChanged = [this](TDbGrid&) { RunGuarded([this] { gd_SrvAdicionaisRowChanged(); }); };
    gd_SrvAdicionais->OnCellChanged = [this](TDbGrid&) { RunGuarded([this] { gd_SrvAdicionaisCellChanged(); }); };
    gd_SrvAdicionais->OnFieldChanged = [this](TDbGrid&, TField& Field) { gd_SrvAdicionaisFieldChanged(Field); };
    // Has a failure flag of its own, so an error here does not switch off the colours of the items
    // grid.
    gd_SrvAdicionais->OnCalcCellColors =
        UmaVez([this](TDbGrid&, TField& Field, TCellStyle& Estilo, bool Highlight, TGridDrawState State) {
            gd_SrvAdicionaisCalcCellColors(Field, Estilo, Highlight, State);
        });
    gd_SrvAdicionais->OnDrawDataCell =
        UmaVez([this](TDbGrid&, TGridCanvas& Canvas, TField& Field, TGridDrawState State) {
            gd_SrvAdicionaisDrawDataCell(Canvas, Field, State);
        });
}

// Before the window goes: no grid or editor event may reach the handlers of a screen being destroyed.
void TfrmPedix::DesligaGrades() {
    // TDbGrid has no meta-object of its own: findChildren<TDbGrid*> would also hand out other item views
    // (a combo's list), so each child is tested with dynamic_cast.
    for (QWidget* w : findChildren<QWidget*>())
        if (auto* g = dynamic_cast<TDbGrid*>(w))
            g->SetEventsEnabled(false);
    // The screen's exit, key and tab filters, the header's focus filter among them.
    FocoCabecalho = nullptr;
    // The search is recursive and finds filters placed below the editors too. FocoCabecalho is
    // cleared beforehand because the object it points to is deleted here. Deleting a filter also
    // removes it from the control it watches, so focus changes during destruction no longer call
    // the screen's handlers through it. The list is complete before the loop starts, so deleting
    // does not disturb the walk.
    for (QObject* filtro : findChildren<QObject*>())
        if (dynamic_cast<TFiltroTela*>(filtro))
            delete filtro;
}

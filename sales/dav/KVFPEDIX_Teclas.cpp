// The DAV screen's keyboard: the key table of the form's key preview, F3, F4 in the reference field and
// the key press.
#include "sales/dav/KVFPEDIX.h"

#include "platform/rtl/Format.h"
#include "platform/rtl/StrUtils.h"
#include "platform/ui/Controls.h"
#include "platform/ui/EventGuard.h"
#include "platform/ui/TComboDlg.h"
#include "platform/ui/TDbGrid.h"
#include "platform/ui/TLookupComboBox.h"
#include "platform/ui/TMappedComboBox.h"
#include "sales/dav/KVDPEDIX.h"
#include "sales/foundation/KVUDialetoBanco.h"
#include "sales/shell/ConfiguracaoEstacao.h"
#include "sales/shell/RBPOPMEN.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTabWidget>
#include <QTextEdit>
#include <QToolButton>

namespace {

constexpr Qt::KeyboardModifiers kNenhum = Qt::NoModifier;
constexpr Qt::KeyboardModifiers kCtrl = Qt::ControlModifier;
constexpr Qt::KeyboardModifiers kAlt = Qt::AltModifier;

// The Windows virtual-key code of a key, as the trace writes it.
int CodigoVirtual(int pTecla) {
    // Function keys run in sequence in both numberings: F12 gives 112 + 11 = 123.
    if (pTecla >= Qt::Key_F1 && pTecla <= Qt::Key_F24)
        return 112 + (pTecla - Qt::Key_F1);
    switch (pTecla) {
    case Qt::Key_Escape:
        return 27;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return 13;
    case Qt::Key_Tab:
        return 9;
    case Qt::Key_Backspace:
        return 8;
    case Qt::Key_Left:
        return 37;
    case Qt::Key_Up:
        return 38;
    case Qt::Key_Right:
        return 39;
    case Qt::Key_Down:
        return 40;
    case Qt::Key_Delete:
        return 46;
    case Qt::Key_Shift:
        return 16;
    case Qt::Key_Control:
        return 17;
    case Qt::Key_Alt:
        return 18;
    default:
        return pTecla < 0x100 ? pTecla : 0;
    }
}

// Focus often rests on an inner widget, such as a grid's cell editor, so descendants count as
// inside. A null control or no focus gives false.
bool Dentro(const QWidget* pControle, const QWidget* pFoco) {
    return pFoco && pControle && (pFoco == pControle || pControle->isAncestorOf(pFoco));
}

} // namespace

const std::vector<TfrmPedix::TTecla>& TfrmPedix::TabelaTeclas() {
    using T = TfrmPedix;
    // Order matters, since the first entry whose key, modifiers and condition agree wins. F4 tries
    // the search button, then the grid, the customer and the reference field; an entry with a
    // wider condition moved up would hide those below it. The arrow entries pass false for
    // Consome, so the arrow still reaches the focused widget.
    static const std::vector<TTecla> tabela = {
        {Qt::Key_F12, kAlt, "Alt+F12", &T::PodeSalvarMenu, &T::DropDownSalvar},
        {Qt::Key_F3, kCtrl, "Ctrl+F3", &T::Sempre, &T::BtnLucClick},
        {Qt::Key_F7, kCtrl, "Ctrl+F7", &T::PodeRef, &T::BtnRefClick},
        {Qt::Key_H, kCtrl, "Ctrl+H", &T::PodeHistorico, &T::BtnHistoricoClick},
        {Qt::Key_F7, kNenhum, "F7", &T::PodePlano, &T::btPlanoClick},
        {Qt::Key_F2, kNenhum, "F2", &T::PodeCopia, &T::btnCopiaClick},
        {Qt::Key_F3, kNenhum, "F3", &T::Sempre, &T::F3},
        {Qt::Key_F4, kNenhum, "F4 busca", &T::PodeBusca, &T::btnBuscaClick},
        {Qt::Key_F4, kNenhum, "F4 grade", &T::F4Grade, &T::ed_CodigoCustomDlg},
        {Qt::Key_F4, kNenhum, "F4 cliente", &T::F4Cliente, &T::ConfirmaParceiro},
        {Qt::Key_F4, kNenhum, "F4 referencia", &T::F4Referencia_, &T::F4Referencia},
        {Qt::Key_F4, kNenhum, "F4 consumida", &T::Sempre, &T::Nada},
        {Qt::Key_F5, kNenhum, "F5 cliente", &T::PodeF5, &T::ConfirmaParceiro},
        {Qt::Key_F5, kNenhum, "F5 consumida", &T::F5Consome, &T::Nada},
        {Qt::Key_F6, kNenhum, "F6", &T::PodeLista, &T::btnInserirItemListaPresenteClick},
        {Qt::Key_F9, kNenhum, "F9", &T::ItensAberto, &T::BtnSugProClick},
        {Qt::Key_F9, kNenhum, "F9 consumida", &T::Sempre, &T::Nada},
        {Qt::Key_F10, kNenhum, "F10", &T::PodeNovo, &T::BtnNovoClick},
        {Qt::Key_F11, kNenhum, "F11", &T::PodeObservacao, &T::btnObservacaoClick},
        {Qt::Key_F12, kNenhum, "F12", &T::PodeOk, &T::btnOkClick},
        {Qt::Key_Escape, kNenhum, "Esc fecha", &T::EscFecha, &T::FechaJanela},
        {Qt::Key_Escape, kNenhum, "Esc desfaz", &T::EscDesfaz, &T::BtnDesfazClick},
        {Qt::Key_Up, kNenhum, "Seta", &T::SetaSuspende, &T::SuspendeSetas, false},
        {Qt::Key_Down, kNenhum, "Seta", &T::SetaSuspende, &T::SuspendeSetas, false},
    };
    return tabela;
}

const TfrmPedix::TTecla* TfrmPedix::EntradaTecla(int Key, Qt::KeyboardModifiers Shift) {
    // Drops flags such as the keypad one, which would spoil the exact comparison below. The four
    // kept must match in full, so Shift+F3 finds no entry.
    Shift &= (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
    for (const TTecla& t : TabelaTeclas())
        if (t.Key == Key && t.Shift == Shift && (this->*t.Condicao)())
            return &t;
    return nullptr;
}

// Key is the answer to eventFilter as well as the input: 0 on return means the press is used up
// and goes no further.
void TfrmPedix::FormKeyDown(int& Key, Qt::KeyboardModifiers Shift) {
    EscreveLogPedido("FormKeyDown: " + std::to_string(CodigoVirtual(Key)), "1");
    const TTecla* t = EntradaTecla(Key, Shift);
    if (!t)
        return;
    // Cleared before the action runs, so the key stays consumed even if the action throws.
    if (t->Consome)
        Key = 0;
    (this->*t->Acao)();
    EscreveLogPedido("FormKeyDown: " + std::to_string(CodigoVirtual(t->Key)), "2");
}

// Enter moves the focus on as Tab would, except in free text and inside a data grid, where the key
// is left to the widget. Other characters pass unchanged.
void TfrmPedix::FormKeyPress(char32_t& Key) {
    std::string texto;
    QString caractere = QString::fromUcs4(&Key, 1);
    texto = caractere.toStdString();
    EscreveLogPedido("FormKeyPress: " + texto, "1");
    if (Key != U'\r')
        return;
    QWidget* foco = Foco();
    const bool texto_livre = dynamic_cast<QPlainTextEdit*>(foco) || dynamic_cast<QTextEdit*>(foco);
    // a data grid, its view or one of its cell editors
    bool grade = false;
    for (QWidget* w = foco; w && !grade; w = w->parentWidget())
        grade = dynamic_cast<TDbGrid*>(w) != nullptr;
    if (texto_livre || grade)
        return;
    Key = 0;
    focusNextChild();
}

// Runs the form's key handlers before the focused widget sees the event. A press goes through
// FormKeyDown and then, if it carries text, FormKeyPress; either can stop it by zeroing its
// argument, and only then is true returned. Focus and release events are observed and passed on.
bool TfrmPedix::eventFilter(QObject* pObjeto, QEvent* pEvento) {
    if (pEvento->type() == QEvent::FocusOut) {
        if (pObjeto == meObs)
            RunGuarded([this] { meObsExit(); });
        else if (pObjeto == meObsOrc)
            RunGuarded([this] { meObsOrcExit(); });
        return false;
    }
    if (pEvento->type() == QEvent::KeyRelease && pObjeto->isWidgetType() &&
        isAncestorOf(static_cast<QWidget*>(pObjeto))) {
        auto* solta = static_cast<QKeyEvent*>(pEvento);
        // A held key can send repeated releases; FormKeyUp runs just for the real one.
        if (!solta->isAutoRepeat())
            RunGuarded([&] { FormKeyUp(solta->key(), solta->modifiers()); });
        return false;
    }
    if (pEvento->type() != QEvent::KeyPress || !pObjeto->isWidgetType() ||
        !isAncestorOf(static_cast<QWidget*>(pObjeto)))
        return false;
    auto* evento = static_cast<QKeyEvent*>(pEvento);
    // a character put in place of a typed one comes without a key code: only its key press runs
    if (int tecla = evento->key(); tecla != 0) {
        RunGuarded([&] { FormKeyDown(tecla, evento->modifiers()); });
        if (tecla == 0)
            return true;
    }
    const QString texto = evento->text();
    // Arrows and function keys carry no text, and Ctrl or Alt combinations are not typing, so
    // FormKeyPress is not run for them.
    if (texto.isEmpty() || (evento->modifiers() & (Qt::ControlModifier | Qt::AltModifier)))
        return false;
    char32_t caractere = texto.toUcs4().value(0);
    if (evento->key() == Qt::Key_Return || evento->key() == Qt::Key_Enter)
        caractere = U'\r';
    RunGuarded([&] { FormKeyPress(caractere); });
    return caractere == 0;
}

bool TfrmPedix::ItensAberto() {
    return dmPedix().qr_Item.Active();
}

// A closed item set counts as empty, and is tested first so that IsEmpty is asked only of an open
// one.
bool TfrmPedix::ItensVazio() {
    return !dmPedix().qr_Item.Active() || dmPedix().qr_Item.IsEmpty();
}

bool TfrmPedix::PaginaItensAtiva() {
    return Fichario->currentWidget() == FichaItens;
}

bool TfrmPedix::PodeSalvarMenu() {
    return btnOk->isEnabled();
}
bool TfrmPedix::PodeRef() {
    return BtnRef->isEnabled() && PaginaItensAtiva();
}
bool TfrmPedix::PodeHistorico() {
    return BtnHistorico->isEnabled();
}
bool TfrmPedix::PodePlano() {
    return !ItensVazio() && btPlano->isEnabled();
}
bool TfrmPedix::PodeCopia() {
    return btnCopia->isEnabled();
}
bool TfrmPedix::PodeBusca() {
    return btnBusca->isEnabled();
}
// PodeBusca takes F4 while btnBusca is enabled, so the focus-based conditions apply only when it
// is off. In the grid the selected column must also be REFPRO; with no selected field the answer
// is false.
bool TfrmPedix::F4Grade() {
    if (btnBusca->isEnabled() || !Dentro(gd_Item, Foco()))
        return false;
    TField* f = gd_Item->SelectedField();
    return f && f->FieldName() == vendalo::IdentificadorBanco("REFPRO");
}
bool TfrmPedix::F4Cliente() {
    return !btnBusca->isEnabled() && Dentro(cb_CodCli, Foco());
}
bool TfrmPedix::F4Referencia_() {
    return !btnBusca->isEnabled() && Dentro(edReferencia, Foco());
}
// F5Consome is part of the test, so with VLDCLIEXT set neither F5 entry applies and the key goes
// on to the focused widget.
bool TfrmPedix::PodeF5() {
    return F5Consome() && Fichario->currentWidget() == FichaDados && cb_CodCli->isEnabled();
}
bool TfrmPedix::F5Consome() {
    return !Sessao().VLDCLIEXT;
}
bool TfrmPedix::PodeLista() {
    return btnInserirItemListaPresente->isEnabled();
}
bool TfrmPedix::PodeSugestao() {
    return ItensAberto();
}
bool TfrmPedix::PodeNovo() {
    return BtnNovo->isEnabled();
}
bool TfrmPedix::PodeObservacao() {
    return btnObservacao->isEnabled() && PaginaItensAtiva();
}
bool TfrmPedix::PodeOk() {
    return btnOk->isEnabled();
}

// Esc acts unless the focus is in the code entry, or in the grid while a row is edited there.
bool TfrmPedix::FocoEmTeclaEsc() {
    QWidget* foco = Foco();
    if (Dentro(ed_Codigo, foco) || Dentro(cb_PesDescricao, foco))
        return false;
    return !Dentro(gd_Item, foco) || dmPedix().qr_Item.State() == dsBrowse || !dmPedix().qr_Item.Active();
}
// BtnDesfaz decides what Esc does: disabled, Esc closes the screen; enabled, EscDesfaz lets it
// undo instead. The two conditions never hold together.
bool TfrmPedix::EscFecha() {
    return !BtnDesfaz->isEnabled() && FocoEmTeclaEsc();
}
bool TfrmPedix::EscDesfaz() {
    return BtnDesfaz->isEnabled() && FocoEmTeclaEsc();
}
bool TfrmPedix::SetaSuspende() {
    QWidget* foco = Foco();
    return Dentro(gd_Item, foco) || Dentro(ed_Codigo, foco) || Dentro(cb_PesDescricao, foco);
}
void TfrmPedix::SuspendeSetas() {
    SuspendeImagem = true;
}

void TfrmPedix::FechaJanela() {
    // The screen's own window: the sub-window inside the main window (never the main window), or the screen
    // standing alone. After the key event: the close may free the window.
    QWidget* janela = window();
    for (QWidget* p = parentWidget(); p; p = p->parentWidget())
        if (qobject_cast<QMdiSubWindow*>(p)) {
            janela = p;
            break;
        }
    QMetaObject::invokeMethod(
        this,
        [alvo = QPointer<QWidget>(janela)] {
            // QPointer turns null if the window is destroyed before the queued call runs.
            if (alvo)
                alvo->close();
        },
        Qt::QueuedConnection);
}

void TfrmPedix::DropDownSalvar() {
    // The menu hangs from the button's leading edge, which is the right one in a right-to-left
    // layout.
    const QPoint canto = isRightToLeft() ? btnOk->rect().bottomRight() : btnOk->rect().bottomLeft();
    PopupMenuPrincipal->popup(btnOk->mapToGlobal(canto));
}

// Moves to the next visible page and returns the focus to where it was at the previous F3,
// remembering the present spot for the next one. With two visible pages, repeated presses can thus
// go back and forth between two fields.
void TfrmPedix::F3() {
    QWidget* anterior = MemoriaF3;
    MemoriaF3 = Foco();
    const int total = Fichario->count();
    for (int passo = 1; passo <= total; ++passo) {
        // Wraps round: with 4 pages and page 3 current, step 1 gives (3 + 1) % 4 = 0. Hidden pages
        // are stepped over, and the last step comes back to the current page.
        const int pagina = (Fichario->currentIndex() + passo) % total;
        if (Fichario->isTabVisible(pagina)) {
            Fichario->setCurrentIndex(pagina);
            break;
        }
    }
    // Tested after the page change, since a widget on a hidden page cannot take the focus. On the
    // first press there is no earlier widget.
    if (anterior && CanFocus(anterior) && anterior->focusPolicy() != Qt::NoFocus)
        anterior->setFocus();
}

void TfrmPedix::F4Referencia() {
    EscreveLogPedido("F4Referencia", "1");
    TdmPedix& dm = dmPedix();
    // 1.
    std::string filPre, codPre, codigo, quantidade;
    TabelaUtilizada(filPre, codPre);
    InterpretaCodigoDigitado(edReferencia->text().toStdString(), codigo, quantidade);
    if (Trim(quantidade).empty())
        quantidade = "1";
    const std::string filRes = Obtem_FilRes(cb_Transpor->currentData().toString().toStdString());
    // 2.
    TStringList produtos, quantidades;
    SelecionaItensGrade(produtos, quantidades, "", Campo(dm.qr_Pedido, "FILPGT"), Campo(dm.qr_Pedido, "CODPGT"),
                        StrToIntDef(codPre, 0), filPre, filRes, quantidade);
    // 3.
    for (int i = 0; i < produtos.Count(); ++i) {
        // ItemUsaLote looks at the current row of qr_Item, so it is asked only when
        // NovoItemReferencia succeeded. A product without a matching quantity is passed a blank
        // one.
        if (NovoItemReferencia(produtos[i], i < quantidades.Count() ? Trim(quantidades[i]) : std::string(), filPre,
                               codPre) &&
            ItemUsaLote(dm.qr_Item)) {
            db_NUMLOTCustomDlg();
            // Grid events stay off just for the calculation. The destructor of religa switches
            // them on again at the end of the block, also when ExecutaParte throws.
            gd_Item->SetEventsEnabled(false);
            struct TReliga {
                TDbGrid* g;
                ~TReliga() { g->SetEventsEnabled(true); }
            } religa{gd_Item};
            ExecutaParte(TGatilhoCalculo::FormKeyDown, TCondicaoPasso::ItemComLote, "TfrmPedix.FormKeyDown");
        }
    }
    // 4.
    if (!ItensVazio())
        ExecutaParte(TGatilhoCalculo::FormKeyDown, TCondicaoPasso::ItensNaGrade, "TfrmPedix.FormKeyDown");
    // Cleared last, so an exception above leaves the typed text in place.
    edReferencia->clear();
    EscreveLogPedido("F4Referencia", "2");
}

// The partner screen's resize handlers: panels kept centred in their pages, and the screen kept within the main
// window while it floats over the DAV screen.
#include "sales/customers/KVFPARCEIRO.h"

#include "platform/ui/CenterInParent.h"
#include "platform/ui/WidgetEventAction.h"
#include "sales/shell/KVFPRINC.h"
#include "sales/shell/RegistroFormularios.h"
#include "sales/shell/Sessao.h"

#include <QEvent>
#include <QGroupBox>

#include <algorithm>
#include <functional>

namespace {

// The box is found by its title at any depth below pRaiz, and the first match wins. The title must
// match exactly, accents included, so renaming a group on the screen means renaming it in the
// callers too. Null comes back when there is no such group, and the callers test for it.
QGroupBox* GrupoDe(const QWidget* pRaiz, const char* pTitulo) {
    for (QGroupBox* g : pRaiz->findChildren<QGroupBox*>())
        if (g->title() == QString::fromUtf8(pTitulo))
            return g;
    return nullptr;
}

constexpr const char* kGruposSPC[] = {"Origem",
                                      "Emprego Atual",
                                      "Emprego Anterior",
                                      "Residência",
                                      "Lojas onde compra a crédito",
                                      "Informações Financeiras Adicionais",
                                      "Consultas *",
                                      "Dados do Cônjuge"};

} // namespace

// Panels found by name, and pnSPC1, are hooked just when they already exist, so this has to run
// after the pages are built.
void TfrmParceiro::MontaRedimensionamento() {
    new TWidgetEventAction(this, {QEvent::Resize}, [this] { FormResize(); });
    new TWidgetEventAction(Paginas[pgIdentificacao], {QEvent::Resize}, [this] { Ficha1Resize(); });
    if (auto* grupo = findChild<QWidget*>("grbConjuge"))
        new TWidgetEventAction(grupo, {QEvent::Resize}, [this] { Ficha6Resize(); });
    if (auto* painel = findChild<QWidget*>("Panel11"))
        new TWidgetEventAction(painel, {QEvent::Resize}, [this] { Panel11Resize(); });
    if (pnSPC1)
        new TWidgetEventAction(pnSPC1, {QEvent::Resize}, [this] { TelaSPCResize(); });
}

void TfrmParceiro::Ficha1Resize() {
    // CenterInParent works against the panel's own parent, so the search takes direct children of
    // the page alone.
    if (auto* painel = Paginas[pgIdentificacao]->findChild<QWidget*>("Pnlident", Qt::FindDirectChildrenOnly))
        CenterInParent(painel, true);
}

// Only where the spouse panel sits in its own group; on the contacts page itself it keeps its place.
void TfrmParceiro::Ficha6Resize() {
    if (PnlConjuge && PnlConjuge->parentWidget() && PnlConjuge->parentWidget()->objectName() == "grbConjuge")
        CenterInParent(PnlConjuge, true);
}

void TfrmParceiro::Panel11Resize() {
    if (auto* painel = findChild<QWidget*>("Panel11"))
        CenterInParent(painel->findChild<QWidget*>("PnlObservacao", Qt::FindDirectChildrenOnly), true);
}

void TfrmParceiro::TelaSPCResize() {
    if (!pnSPC1)
        return;
    for (const char* titulo : kGruposSPC)
        if (QGroupBox* g = GrupoDe(pnSPC1, titulo))
            CenterInParent(g, false);
}

void TfrmParceiro::FormResize() {
    // The resize() below can deliver another resize event before this one returns, which leads
    // back here; the flag ends that second round at once.
    if (FRedimensionando)
        return;
    FRedimensionando = true;
    // The group takes half of the panel's width and keeps its height: a panel 600 wide gives a
    // group 300 wide.
    if (auto* painel = findChild<QWidget*>("PnlContaCorrente"))
        if (QGroupBox* datas = GrupoDe(painel, "Datas de Vencimento de Faturamento"))
            datas->resize(painel->width() / 2, datas->height());
    // isHidden() tells whether the group itself was hidden, so the choice between 152 and 80 comes
    // out the same before the screen is shown.
    if (PnlConjuge)
        PnlConjuge->move(gb_CodConjuge && !gb_CodConjuge->isHidden() ? 152 : 80, PnlConjuge->y());
    TfrmMenu* menu = frmMenu();
    if (menu && LocalizaFormulario("frmPedix") && Sessao().UsoSimultaneo &&
        (windowFlags() & Qt::WindowStaysOnTopHint)) {
        // The limit is the background image, or the main window itself when there is no image.
        const QSize fundo = menu->ImagemFundo.isNull() ? menu->size() : menu->ImagemFundo.size();
        // Each side is cut on its own and none grows: 1200 x 700 over a background of 1024 x 768
        // becomes 1024 x 700.
        if (height() > fundo.height() || width() > fundo.width())
            resize(std::min(width(), fundo.width()), std::min(height(), fundo.height()));
        // Integer division: a main window 768 high gives 768 / 11 = 69, less 2, so the top goes to
        // 67.
        if (isMaximized())
            move(1, menu->height() / 11 - 2);
    }
    FRedimensionando = false;
}

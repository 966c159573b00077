/*
 * Ties Qt child widgets to the rule-based layout_: each registered child has one TLayoutControle
 * in controles_, filled from the widget's geometry before a pass and written back to it
 * afterwards. Child events keep the map in step with the widget tree, and a resize or a removed
 * child runs Realinha. The map owns the controls, while layout_ works on plain pointers to them.
 */
#include "sales/shell/LOPanelWidget.h"

#include <QChildEvent>
#include <QFontMetrics>

#include <algorithm>

TLayoutPanelWidget::TLayoutPanelWidget(QWidget* pParent) : QWidget(pParent) {}

TLayoutPanelWidget::~TLayoutPanelWidget() = default;

TLayoutControle* TLayoutPanelWidget::Controle(QWidget* pFilho) {
    auto& c = controles_[pFilho];
    if (!c) {
        c = std::make_unique<TLayoutControle>();
        c->Nome = pFilho->objectName().toStdString();
        const QRect g = pFilho->geometry();
        *c = TLayoutControle{c->Nome, g.x(), g.y(), g.width(), g.height()};
        layout_.AdicionaFilho(c.get());
    }
    return c.get();
}

void TLayoutPanelWidget::Realinha() {
    if (realinhando_)
        return;
    realinhando_ = true;
    // Resets the flag on every way out, including an exception thrown by the layout pass.
    struct Fim {
        bool& f;
        ~Fim() { f = false; }
    } fim{realinhando_};
    for (auto& [w, c] : controles_) {
        const QRect g = w->geometry();
        c->Left = g.x();
        c->Top = g.y();
        c->Width = g.width();
        c->Height = g.height();
    }
    layout_.ClientWidth = contentsRect().width();
    layout_.ClientHeight = contentsRect().height();
    // The font height goes in as a negative number, like the panel's default of -11: 17 pixels
    // give -17.
    layout_.AlturaFonte = -QFontMetrics(font()).height();
    layout_.Layout();
    for (auto& [w, c] : controles_) {
        const QRect novo(c->Left, c->Top, c->Width, c->Height);
        if (w->geometry() != novo)
            w->setGeometry(novo);
    }
}

void TLayoutPanelWidget::resizeEvent(QResizeEvent* pEvento) {
    QWidget::resizeEvent(pEvento);
    Realinha();
}

void TLayoutPanelWidget::childEvent(QChildEvent* pEvento) {
    QWidget::childEvent(pEvento);
    if (pEvento->removed()) {
        // a child that is being destroyed is no widget any more: found by its address, never cast
        const QObject* filho = pEvento->child();
        auto it = std::find_if(controles_.begin(), controles_.end(),
                               [filho](const auto& c) { return static_cast<const QObject*>(c.first) == filho; });
        if (it != controles_.end()) {
            // layout_ lets go of the control before erase frees it, and both come before Realinha,
            // which asks each widget in the map for its geometry.
            layout_.RemoveFilho(it->second.get());
            controles_.erase(it);
            Realinha();
        }
    } else if (pEvento->added() && pEvento->child()->isWidgetType()) {
        // Adding only registers the child; it is placed at the next Realinha.
        Controle(static_cast<QWidget*>(pEvento->child()));
    }
}

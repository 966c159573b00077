/*
 * A bar that hides the control beside it and slides into the freed place, then brings it back. A
 * click on the arrow button looks up the splitter by name among the children of their common
 * parent and calls Recolhe or Expande, depending on its state. Recolhe remembers the control it
 * hid, because the search for a neighbour skips hidden controls and could not find it again. The
 * button is a sibling of the bar, not its child, so move, resize and parent changes of the bar are
 * passed on to it by hand.
 */
#include "sales/shell/KVSpliter.h"

#include <QEvent>
#include <QPainter>
#include <QStyleOption>

namespace {

// Arrow of the button by alignment: expanded, collapsed (in place of the symbol font's glyphs).
struct TSeta {
    TAlinhamento Alinhamento;
    Qt::ArrowType Expandido;
    Qt::ArrowType Recolhido;
};
// Each alignment has a row, so the lookup in AtualizaSeta finds one for any splitter. Expanded,
// the arrow points at the control that would be hidden; collapsed, it points the other way.
constexpr TSeta kSetas[] = {
    {TAlinhamento::Topo, Qt::UpArrow, Qt::DownArrow},        {TAlinhamento::Base, Qt::DownArrow, Qt::UpArrow},
    {TAlinhamento::Esquerda, Qt::LeftArrow, Qt::RightArrow}, {TAlinhamento::Direita, Qt::RightArrow, Qt::LeftArrow},
    {TAlinhamento::Nenhum, Qt::NoArrow, Qt::NoArrow},        {TAlinhamento::Cliente, Qt::NoArrow, Qt::NoArrow},
};

} // namespace

TkvSplitterButton::TkvSplitterButton(QWidget* pParent) : QToolButton(pParent) {
    setAutoRaise(true);
    setArrowType(Qt::NoArrow);
    connect(this, &QToolButton::clicked, this, [this] { Clique(); });
}

void TkvSplitterButton::Clique() {
    QWidget* dono = parentWidget();
    if (!dono)
        return;
    // Drops the "sb" prefix: "sbSplitter1" looks for "Splitter1". Renaming the button alone breaks
    // this link.
    const QString nome = objectName().mid(2);
    for (auto* s : dono->findChildren<TkvSplitter*>(nome, Qt::FindDirectChildrenOnly)) {
        if (s->Recolhido())
            s->Expande();
        else
            s->Recolhe();
        return;
    }
}

TkvSplitter::TkvSplitter(const std::string& pNome, TAlinhamento pAlinhamento, QWidget* pParent)
    : QWidget(pParent), alinhamento_(pAlinhamento) {
    setObjectName(QString::fromStdString(pNome));
    // Describes the bar itself: one at the left or right stands upright, is 8 pixels wide and
    // keeps its height; the others are 8 pixels high and keep their width.
    const bool vertical = pAlinhamento == TAlinhamento::Esquerda || pAlinhamento == TAlinhamento::Direita;
    resize(vertical ? 8 : width(), vertical ? height() : 8);
    setCursor(vertical ? Qt::SplitHCursor : Qt::SplitVCursor);
    const QString nomeBotao = "sb" + objectName();
    if (pParent)
        botao_ = pParent->findChild<TkvSplitterButton*>(nomeBotao, Qt::FindDirectChildrenOnly);
    // A button of the right name already on the parent is taken over; otherwise a new one is made,
    // owned by the parent and not by the splitter.
    if (!botao_) {
        botao_ = new TkvSplitterButton(pParent);
        botao_->setObjectName(nomeBotao);
    }
    // the button follows the splitter's name
    connect(this, &QObject::objectNameChanged, this, [this](const QString& pNome) {
        if (botao_)
            botao_->setObjectName("sb" + pNome);
    });
    PosicionaBotao();
}

TkvSplitter::~TkvSplitter() {
    destruindo_ = true;
}

bool TkvSplitter::event(QEvent* pEvento) {
    // the button goes where the splitter goes (not while destroying)
    if (pEvento->type() == QEvent::ParentChange && !destruindo_ && botao_ && botao_->parentWidget() != parentWidget()) {
        // setParent hides a widget, so the button has to be shown again.
        botao_->setParent(parentWidget());
        botao_->show();
        PosicionaBotao();
    }
    return QWidget::event(pEvento);
}

QWidget* TkvSplitter::Vizinho() const {
    QWidget* pai = parentWidget();
    if (!pai)
        return nullptr;
    // Starts at the bar's top left corner and steps just past its edge. A left bar at x = 100
    // probes x = 99; a right bar at x = 300, 8 wide, probes x = 308. Only the control at that one
    // point counts as the neighbour.
    QPoint p = geometry().topLeft();
    switch (alinhamento_) {
    case TAlinhamento::Topo:
        p.ry() -= 1;
        break;
    case TAlinhamento::Base:
        p.ry() += height();
        break;
    case TAlinhamento::Esquerda:
        p.rx() -= 1;
        break;
    case TAlinhamento::Direita:
        p.rx() += width();
        break;
    default:
        return nullptr;
    }
    const bool antes = alinhamento_ == TAlinhamento::Topo || alinhamento_ == TAlinhamento::Esquerda;
    for (QWidget* c : pai->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
        // A widget is not visible until its parent is shown, so no neighbour is found before then
        // and Recolhe does nothing.
        if (c == this || c == botao_ || !c->isVisible() || !c->isEnabled())
            continue;
        // QRect's right edge is left + width - 1, so a control of no width at x = 100 has its
        // right at 99 and contains no point. Moving its left to 99 makes it one pixel wide, right
        // where a bar at x = 100 probes.
        QRect r = c->geometry();
        // a control of no width or height still touches the splitter
        if (r.width() == 0)
            antes ? r.setLeft(r.left() - 1) : r.setRight(r.right() + 1);
        if (r.height() == 0)
            antes ? r.setTop(r.top() - 1) : r.setBottom(r.bottom() + 1);
        if (r.contains(p))
            return c;
    }
    return nullptr;
}

void TkvSplitter::Recolhe() {
    if (recolhido_)
        return;
    QWidget* vizinho = Vizinho();
    if (!vizinho)
        return;
    vizinho->hide();
    // Set together with recolhido_ and cleared together with it in Expande; the control is only
    // borrowed.
    controle_ = vizinho;
    // the bar slides into the place the control leaves, as its parent's alignment would put it
    const QRect r = vizinho->geometry();
    // A hidden widget keeps its geometry. For a control from 308 to 407 and a bar 8 wide, the bar
    // goes to 407 + 1 - 8 = 400 and ends on the same pixel as the control did.
    if (alinhamento_ == TAlinhamento::Direita)
        move(r.right() + 1 - width(), y());
    else if (alinhamento_ == TAlinhamento::Base)
        move(x(), r.bottom() + 1 - height());
    else if (alinhamento_ == TAlinhamento::Esquerda)
        move(r.left(), y());
    else
        move(x(), r.top());
    recolhido_ = true;
    // The move above may already have refreshed the arrow, but with the old state, so it is
    // refreshed again here.
    AtualizaSeta();
}

void TkvSplitter::Expande() {
    if (!recolhido_ || !controle_)
        return;
    controle_->show();
    // back beside the control, as the parent's alignment places it (a right or bottom bar whose edge is
    // moved onto the control's lies before it again)
    const QRect r = controle_->geometry();
    // Reads the control's present geometry, not a saved place of the bar. A control at x = 308
    // puts a bar 8 wide back at 300.
    if (alinhamento_ == TAlinhamento::Direita)
        move(r.left() - width(), y());
    else if (alinhamento_ == TAlinhamento::Base)
        move(x(), r.top() - height());
    else if (alinhamento_ == TAlinhamento::Esquerda)
        move(r.right() + 1, y());
    else
        move(x(), r.bottom() + 1);
    controle_ = nullptr;
    recolhido_ = false;
    AtualizaSeta();
}

void TkvSplitter::AtualizaSeta() {
    if (!botao_)
        return;
    for (const TSeta& s : kSetas)
        if (s.Alinhamento == alinhamento_) {
            const Qt::ArrowType seta = recolhido_ ? s.Recolhido : s.Expandido;
            // This runs on each move and resize, so the button is touched only when the arrow
            // really changes.
            if (botao_->arrowType() != seta)
                botao_->setArrowType(seta);
            return;
        }
}

void TkvSplitter::PosicionaBotao() {
    if (!botao_)
        return;
    switch (alinhamento_) {
    case TAlinhamento::Esquerda:
    case TAlinhamento::Direita:
        botao_->resize(11, 12);
        break;
    case TAlinhamento::Topo:
    case TAlinhamento::Base:
        botao_->resize(12, 11);
        break;
    default:
        botao_->resize(12, 12);
    }
    AtualizaSeta();
    // In the parent's coordinates. A bar at x = 300, y = 0, 8 by 200, with a button of 11 by 12,
    // puts it at 4 + 300 - 5 = 299 and 100 + 0 - 6 = 94. The button is wider than the bar and
    // sticks out on both sides.
    botao_->move(width() / 2 + x() - botao_->width() / 2, height() / 2 + y() - botao_->height() / 2);
    // Raised once only, so later moves of the bar don't disturb the stacking order. The flag lives
    // on the button and so survives when another splitter takes it over.
    if (!botao_->Trazido) {
        botao_->raise();
        botao_->Trazido = true;
    }
}

void TkvSplitter::resizeEvent(QResizeEvent* pEvento) {
    QWidget::resizeEvent(pEvento);
    PosicionaBotao();
}

void TkvSplitter::moveEvent(QMoveEvent* pEvento) {
    QWidget::moveEvent(pEvento);
    PosicionaBotao();
}

void TkvSplitter::paintEvent(QPaintEvent* pEvento) {
    QWidget::paintEvent(pEvento);
    QPainter p(this);
    p.fillRect(rect(), palette().button());
}

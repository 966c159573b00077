#pragma once

#include "sales/shell/LOPanel.h"

#include <QWidget>

#include <map>
#include <memory>

// A panel whose children are placed by a TLayoutPanel whenever it realigns (resized, a child added or removed).
class TLayoutPanelWidget : public QWidget {
public:
    explicit TLayoutPanelWidget(QWidget* pParent = nullptr);
    ~TLayoutPanelWidget() override;

    TLayoutPanel& Layout() { return layout_; }
    // The layout's view of a child (added when missing).
    TLayoutControle* Controle(QWidget* pFilho);
    // Takes the children's bounds, lays out and moves the children that changed.
    void Realinha();

protected:
    void resizeEvent(QResizeEvent* pEvento) override;
    void childEvent(QChildEvent* pEvento) override;

private:
    TLayoutPanel layout_;
    std::map<QWidget*, std::unique_ptr<TLayoutControle>> controles_;
    bool realinhando_ = false;
};

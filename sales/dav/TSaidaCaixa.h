#pragma once

#include "platform/ui/EventGuard.h"
#include "platform/ui/TDbEdit.h"
#include "sales/dav/TFiltroTela.h"

#include <QEvent>
#include <QObject>
#include <QWidget>

#include <functional>

// Runs an exit handler when a control loses the focus; a data box first writes its text into the field.
class TSaidaCaixa final : public TFiltroTela {
public:
    TSaidaCaixa(QWidget* pControle, std::function<void()> pSaida) : TFiltroTela(pControle), saida_(std::move(pSaida)) {
        pControle->installEventFilter(this);
    }

    // Runs on every key released in the control.
    std::function<void()> onKeyUp;

protected:
    bool eventFilter(QObject* pObjeto, QEvent* pEvento) override {
        if (pEvento->type() == QEvent::FocusOut)
            RunGuarded([&] {
                if (auto* caixa = dynamic_cast<TDbEdit*>(pObjeto))
                    caixa->UpdateRecord();
                saida_();
            });
        else if (pEvento->type() == QEvent::KeyRelease && onKeyUp)
            RunGuarded(onKeyUp);
        return false;
    }

private:
    std::function<void()> saida_;
};

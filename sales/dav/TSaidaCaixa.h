#pragma once

#include "platform/ui/EventGuard.h"
#include "platform/ui/TDbEdit.h"

#include <QEvent>
#include <QObject>

#include <functional>

// Runs an exit handler when a box loses the focus, after the box wrote its text into the field.
class TSaidaCaixa : public QObject {
public:
    TSaidaCaixa(QObject* pDono, std::function<void()> pSaida) : QObject(pDono), saida_(std::move(pSaida)) {}

protected:
    bool eventFilter(QObject* pObjeto, QEvent* pEvento) override {
        if (pEvento->type() == QEvent::FocusOut) {
            if (auto* caixa = dynamic_cast<TDbEdit*>(pObjeto))
                RunGuarded([&] {
                    caixa->UpdateRecord();
                    saida_();
                });
        }
        return false;
    }

private:
    std::function<void()> saida_;
};

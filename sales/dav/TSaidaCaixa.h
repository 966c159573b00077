#pragma once

#include "platform/ui/EventGuard.h"
#include "platform/ui/TDbEdit.h"
#include "sales/dav/TFiltroTela.h"

#include <QEvent>
#include <QObject>
#include <QWidget>

#include <functional>

// Events of a control given to a function; true swallows the event.
class TFiltroEventos : public TFiltroTela {
public:
    TFiltroEventos(QObject* pDono, std::function<bool(QObject*, QEvent*)> pFiltro)
        : TFiltroTela(pDono), filtro_(std::move(pFiltro)) {}

protected:
    bool eventFilter(QObject* pObjeto, QEvent* pEvento) override { return filtro_(pObjeto, pEvento); }

private:
    std::function<bool(QObject*, QEvent*)> filtro_;
};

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

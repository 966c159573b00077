#pragma once

#include "platform/ui/TDbGrid.h"

#include <functional>

// The grid's field-changed event detached for the life of the object, and attached again whatever happens.
class TSemEventoGrade {
public:
    explicit TSemEventoGrade(TDbGrid& g) : g_(g), evento_(std::move(g.OnFieldChanged)) { g_.OnFieldChanged = {}; }
    ~TSemEventoGrade() { g_.OnFieldChanged = std::move(evento_); }
    TSemEventoGrade(const TSemEventoGrade&) = delete;
    TSemEventoGrade& operator=(const TSemEventoGrade&) = delete;

private:
    TDbGrid& g_;
    std::function<void(TDbGrid&, TField&)> evento_;
};

#pragma once

#include <utility>

// Gives a variable a value for a scope and puts it back when the scope ends, by return or by exception.
template <class T> class TScopedValue {
public:
    // Back to the value it had before.
    TScopedValue(T& slot, T during) : slot_(slot), after_(std::exchange(slot, std::move(during))) {}
    // Back to `after`, whatever it held before.
    TScopedValue(T& slot, T during, T after) : slot_(slot), after_(std::move(after)) { slot_ = std::move(during); }
    ~TScopedValue() { slot_ = std::move(after_); }
    TScopedValue(const TScopedValue&) = delete;
    TScopedValue& operator=(const TScopedValue&) = delete;

private:
    T& slot_;
    T after_;
};

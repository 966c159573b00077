#pragma once

// Runs f, then fim, also when f fails.
template <class F, class G> void ComFim(F&& f, G&& fim) {
    try {
        f();
    } catch (...) {
        fim();
        throw;
    }
    fim();
}

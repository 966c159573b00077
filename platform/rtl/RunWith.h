#pragma once

#include "platform/rtl/Exception.h"

#include <exception>
#include <string>
#include <utility>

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

// Runs pCorpo and gives back what it gives; any failure comes out as pPrefixo, CR LF and the cause's message.
template <class F> auto ComPrefixo(const char* pPrefixo, F&& pCorpo) -> decltype(pCorpo()) {
    try {
        return pCorpo();
    } catch (const std::exception& e) {
        throw Exception(std::string(pPrefixo) + "\r\n" + e.what());
    }
}

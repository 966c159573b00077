#pragma once

// The component's command wrapper, shared by its source files: each command is written to the
// component's own log with its outcome.

#include "platform/devices/FiscalPrinter.h"

#include <type_traits>

template <typename Command> auto TFiscalPrinter::Run(const std::string& name, Command command) -> decltype(command()) {
    try {
        if constexpr (std::is_void_v<decltype(command())>) {
            command();
            Log(name, "OK");
        } else {
            auto result = command();
            Log(name, "OK");
            return result;
        }
    } catch (const std::exception& e) {
        Log(name, std::string("ERRO - ") + e.what());
        throw;
    }
}

#pragma once

#include "platform/rtl/ExportText.h"

#include <string>

// Guardela's result blocks; arguments are converted by ExportArg.

// A result block for the caller: a 32-bit size ahead of the Windows-1252 text and its zero byte.
// The caller hands it back to DllStrFree. Never throws; null only when memory runs out.
char* ExportResult(const std::string& utf8) noexcept;

// Releases a block made by ExportResult; null is ignored.
void ReleaseExportResult(char* result) noexcept;

// Runs the export's work; a failure that escapes it becomes failurePrefix + its message.
template <typename Work> char* ExportText(const char* failurePrefix, Work work) noexcept {
    try {
        return ExportResult(work());
    } catch (const std::exception& e) {
        return ExportResult(std::string(failurePrefix) + e.what());
    } catch (...) {
        return ExportResult(std::string(failurePrefix) + "falha desconhecida");
    }
}

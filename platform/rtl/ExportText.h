#pragma once

#include <string>

// Texts at a shared library's export boundary: arguments and results are 8-bit Windows-1252,
// zero-terminated. Every library with exports converts through this one pair.

// An argument as UTF-8; a null pointer is an empty text.
std::string ExportArg(const char* ansi);

// A result text as the caller's Windows-1252 bytes. Never throws: a text the conversion refuses
// is handed back as it is rather than lost.
std::string ExportResultBytes(const std::string& utf8) noexcept;

#pragma once

#include <string>

// Code 128 of a text: the modules from the start symbol to the stop symbol, '1' a bar and '0' a space, without
// the quiet zones. A text of digits of even length is written in code set C, any other in code set B (ASCII 32 to
// 126); an empty text or a character outside code set B raises EReportError.
std::string Code128Modules(const std::string& text);

#pragma once

#include <string>
#include <string_view>

// Appends the Windows-1252 bytes of a UTF-8 text to out, as Utf8ToWin1252 converts them, without a
// string of its own (for writers that fill one buffer from many lines).
void AppendWin1252(std::string& out, std::string_view utf8);

#pragma once

#include <string>
#include <string_view>

// UTF-8 to Windows-1252 bytes; a character without a code in 1252 becomes '?'.
std::string Utf8ToWin1252(std::string_view utf8);
// Windows-1252 bytes to UTF-8; the five unassigned bytes map to the control code points of the same value.
std::string Win1252ToUtf8(std::string_view bytes);
// True when the bytes are well-formed UTF-8.
bool IsValidUtf8(std::string_view s);

#pragma once

#include <string>
#include <string_view>

// Standard alphabet with "=" padding and no line breaks.
std::string EncodeBase64(std::string_view bytes);
// Blanks and line breaks are skipped; any other character outside the alphabet raises EConvertError.
std::string DecodeBase64(std::string_view text);

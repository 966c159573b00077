#pragma once

#include <optional>
#include <string>
#include <string_view>

// Standard Base64 (RFC 4648, with '=' padding, no line breaks) of raw bytes.
std::string EncodeBase64Bytes(std::string_view bytes);
// Line breaks and blanks are skipped; nullopt for anything else that is not Base64.
std::optional<std::string> DecodeBase64Bytes(std::string_view text);

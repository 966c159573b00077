#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

// Upper-case hexadecimal, two digits per byte, first byte first.
std::string BytesToHex(const void* data, std::size_t size);
std::string BytesToHex(std::string_view bytes);

// Bytes of a hexadecimal text of either case; nullopt for an odd length or a non-hex digit.
std::optional<std::string> HexToBytes(std::string_view hex);

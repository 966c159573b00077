#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// CRC-32 (the zip/zlib polynomial); pass a previous result to continue.
uint32_t Crc32(std::string_view bytes, uint32_t previous = 0);
// CRC-32 of a file's bytes; EFOpenError when it cannot be read.
uint32_t Crc32File(const std::string& path);

#pragma once

#include <cstdint>
#include <string_view>

// CRC-16/ARC: reflected polynomial 0xA001, initial value 0, no final exclusive-or.
uint16_t Crc16Arc(std::string_view bytes);

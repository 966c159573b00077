/*
 * Converts between QColor and colour numbers that hold red in the lowest byte. A top byte of 0xFF
 * marks a system colour index; with another top byte the lower 24 bits are the colour itself.
 */
#include "platform/ui/WindowsColor.h"

#include <array>

namespace {

// The system colours by index (scroll bar 0 … menu bar 30) in the stock desktop scheme, as 0xRRGGBB.
constexpr std::array<unsigned, 31> kSystemColors = {
    0xC8C8C8, 0x000000, 0x99B4D1, 0xBFCDDB, 0xF0F0F0, 0xFFFFFF, 0x646464, 0x000000, 0x000000, 0x000000, 0xB4B4B4,
    0xF4F7FC, 0xABABAB, 0x0078D7, 0xFFFFFF, 0xF0F0F0, 0xA0A0A0, 0x6D6D6D, 0x000000, 0x000000, 0xFFFFFF, 0x696969,
    0xE3E3E3, 0x000000, 0xFFFFE1, 0xB5B5B5, 0x0066CC, 0xB9D1EA, 0xD7E4F2, 0x3399FF, 0xF0F0F0,
};

} // namespace

// 0xCC6600 gives red 0x00, green 0x66 and blue 0xCC.
QColor ColorFromBgr(unsigned value) {
    return QColor(static_cast<int>(value & 0xFF), static_cast<int>((value >> 8) & 0xFF),
                  static_cast<int>((value >> 16) & 0xFF));
}

QColor ColorFromWindows(int value) {
    const unsigned bits = static_cast<unsigned>(value);
    // 0xFF00000D picks entry 13, 0x0078D7; an index above 30 gives grey.
    if ((bits & 0xFF000000u) == 0xFF000000u) {
        const unsigned index = bits & 0xFFu;
        return index < kSystemColors.size() ? QColor(QRgb(kSystemColors[index])) : QColor(Qt::gray);
    }
    return ColorFromBgr(bits & 0x00FFFFFFu);
}

// Alpha is dropped and the top byte stays 0, so a system colour comes back as its plain value, not
// its index.
int WindowsFromColor(const QColor& color) {
    return color.red() | (color.green() << 8) | (color.blue() << 16);
}

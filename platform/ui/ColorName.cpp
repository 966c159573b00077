/*
 * Looks the value up in a table of named colours by exact match and writes any other in
 * hexadecimal.
 */
#include "platform/ui/ColorName.h"

#include <fmt/format.h>

namespace {

// Value holds red in the lowest byte: 0x0000FF is clRed and 0xFF0000 is clBlue.
struct TColorName {
    int Value;
    const char* Name;
};

// The named colours of the forms' files.
constexpr TColorName kNames[] = {
    {0x000000, "clBlack"},      {0x000080, "clMaroon"},  {0x008000, "clGreen"}, {0x008080, "clOlive"},
    {0x800000, "clNavy"},       {0x800080, "clPurple"},  {0x808000, "clTeal"},  {0x808080, "clGray"},
    {0xC0C0C0, "clSilver"},     {0x0000FF, "clRed"},     {0x00FF00, "clLime"},  {0x00FFFF, "clYellow"},
    {0xFF0000, "clBlue"},       {0xFF00FF, "clFuchsia"}, {0xFFFF00, "clAqua"},  {0xFFFFFF, "clWhite"},
    {0xC0DCC0, "clMoneyGreen"}, {0xF0CAA6, "clSkyBlue"}, {0xF0FBFF, "clCream"}, {0xA4A0A0, "clMedGray"},
};

} // namespace

std::string ColorToString(int value) {
    for (const TColorName& c : kNames)
        if (c.Value == value)
            return c.Name;
    // As unsigned, a negative value shows its bits: -1 gives "$FFFFFFFF", and 0x123456 gives
    // "$00123456".
    return fmt::format("${:08X}", static_cast<unsigned>(value));
}

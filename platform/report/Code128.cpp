#include "platform/report/Code128.h"

#include "platform/report/ReportError.h"
#include "platform/rtl/StrUtils.h"

#include <array>
#include <string_view>
#include <vector>

namespace {

// Widths of bar, space, bar, … of each symbol value; 103 to 105 start code sets A, B and C, 106 is the stop.
constexpr std::array<std::string_view, 107> kSymbols{
    "212222", "222122", "222221", "121223", "121322", "131222", "122213", "122312", "132212", "221213", "221312",
    "231212", "112232", "122132", "122231", "113222", "123122", "123221", "223211", "221132", "221231", "213212",
    "223112", "312131", "311222", "321122", "321221", "312212", "322112", "322211", "212123", "212321", "232121",
    "111323", "131123", "131321", "112313", "132113", "132311", "211313", "231113", "231311", "112133", "112331",
    "132131", "113123", "113321", "133121", "313121", "211331", "231131", "213113", "213311", "213131", "311123",
    "311321", "331121", "312113", "312311", "332111", "314111", "221411", "431111", "111224", "111422", "121124",
    "121421", "141122", "141221", "112214", "112412", "122114", "122411", "142112", "142211", "241211", "221114",
    "413111", "241112", "134111", "111242", "121142", "121241", "114212", "124112", "124211", "411212", "421112",
    "421211", "212141", "214121", "412121", "111143", "111341", "131141", "114113", "114311", "411113", "411311",
    "113141", "114131", "311141", "411131", "211412", "211214", "211232", "2331112"};

constexpr int kStartB = 104;
constexpr int kStartC = 105;
constexpr int kStop = 106;

void Append(std::string& modules, int value) {
    char mark = '1';
    for (const char width : kSymbols[static_cast<size_t>(value)]) {
        modules.append(static_cast<size_t>(width - '0'), mark);
        mark = mark == '1' ? '0' : '1';
    }
}

} // namespace

std::string Code128Modules(const std::string& text) {
    if (text.empty())
        throw EReportError("Código de barras sem conteúdo");
    const bool digits = IsDigitText(text);
    std::vector<int> values;
    if (digits && text.size() % 2 == 0) {
        values.push_back(kStartC);
        for (size_t i = 0; i < text.size(); i += 2)
            values.push_back((text[i] - '0') * 10 + (text[i + 1] - '0'));
    } else {
        values.push_back(kStartB);
        for (const char c : text) {
            const auto u = static_cast<unsigned char>(c);
            if (u < 32 || u > 126)
                throw EReportError("Caractere inválido no código de barras: " + text);
            values.push_back(u - 32);
        }
    }
    int check = values[0];
    for (size_t i = 1; i < values.size(); ++i)
        check += static_cast<int>(i) * values[i];
    values.push_back(check % 103);
    values.push_back(kStop);
    std::string modules;
    modules.reserve(values.size() * 11 + 2);
    for (const int v : values)
        Append(modules, v);
    return modules;
}

/*
 * Turns text into a digit-shuffled hexadecimal form and back. Going in, a pair of characters
 * becomes six decimal digits, which are reordered by Permutacao, cut into three two-digit numbers
 * and written as hex in the order Sequencia gives; coming out runs the same steps backwards. Both
 * directions share one code table and take the arrangement from the settings, so a text must be
 * read under the settings it was written with.
 */
#include "signing/TextScrambler.h"

#include "signing/CipherSettings.h"
#include "signing/SigningSession.h"

#include "platform/rtl/Encoding.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/StrUtils.h"

#include <array>

namespace {

KORVEL_EXCEPTION_CLASS(ETextoEmbaralhado, Exception);

// Code of each Windows-1252 byte in the scrambled form.
const std::array<int, 256>& Codes() {
    // Built on first use and then shared; the language makes this initialisation run once even
    // when threads race for it.
    static const std::array<int, 256> codes = [] {
        std::array<int, 256> c{};
        for (int b = 0; b < 256; ++b) {
            std::u32string cp = Utf8ToCodePoints(Win1252ToUtf8(std::string(1, static_cast<char>(b))));
            int code = cp.size() == 1 ? static_cast<int>(cp[0]) : b;
            // A code has to fit three decimal digits: byte 0x83 is U+0192 and keeps 402, while the
            // euro sign, 8364, falls back to its byte 0x80, that is 128.
            c[b] = code <= 999 ? code : b;
        }
        return c;
    }();
    return codes;
}

char ByteOfCode(int code) {
    const auto& codes = Codes();
    // Bytes that are their own code return at once; the loop below finds those that are not, such
    // as byte 0x83 for 402. Code 131 matches neither way, since byte 0x83 carries 402, and is
    // refused.
    if (code < 256 && codes[code] == code)
        return static_cast<char>(code);
    for (int b = 0x80; b < 0xA0; ++b)
        if (codes[b] == code)
            return static_cast<char>(b);
    throw ETextoEmbaralhado("Texto criptografado inválido: código de caractere " + std::to_string(code));
}

void Append3(std::array<int, 6>& digits, int at, int code) {
    digits[at] = code / 100;
    digits[at + 1] = code / 10 % 10;
    digits[at + 2] = code % 10;
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return 0;
}

} // namespace

std::string CriptografaTextoKorvelAnsi(std::string_view ansi) {
    if (ansi.find('\0') != std::string_view::npos)
        throw ETextoEmbaralhado("O caractere nulo não pode ser criptografado.");
    const TEmbaralhamento e = EmbaralhamentoTexto();
    const auto& codes = Codes();
    static const char hex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve((ansi.size() + 1) / 2 * 6);
    for (std::size_t i = 0; i < ansi.size(); i += 2) {
        std::array<int, 6> digits{};
        int a = codes[static_cast<unsigned char>(ansi[i])];
        if (i + 1 < ansi.size()) {
            Append3(digits, 0, a);
            Append3(digits, 3, codes[static_cast<unsigned char>(ansi[i + 1])]);
        } else {
            // A lone last character goes in the second half and leaves the first at 000, which is
            // how the reader tells it from a pair.
            Append3(digits, 3, a);
        }
        std::array<int, 6> r{};
        for (int k = 0; k < 6; ++k)
            r[k] = digits[e.Permutacao[k]];
        // With both settings in natural order, "AB" has codes 65 and 66, digits 065066, numbers
        // 06, 50 and 66, and so the text 063242.
        for (int k = 0; k < 3; ++k) {
            int n = r[2 * e.Sequencia[k]] * 10 + r[2 * e.Sequencia[k] + 1];
            out += hex[n / 16];
            out += hex[n % 16];
        }
    }
    return out;
}

std::string CriptografaTextoKorvel(const std::string& texto) {
    std::string ansi = Utf8ToWin1252(texto);
    if (Win1252ToUtf8(ansi) != texto) {
        // Looks for the first character that does not survive the round trip, to name it in the
        // message; when each one survives alone, the input itself was not valid UTF-8.
        for (char32_t cp : Utf8ToCodePoints(texto)) {
            std::string one;
            AppendUtf8(one, cp);
            if (Win1252ToUtf8(Utf8ToWin1252(one)) != one)
                throw ETextoEmbaralhado("O caractere \"" + one +
                                        "\" não existe no Windows-1252 e não pode ser criptografado.");
        }
        throw ETextoEmbaralhado("O texto não é UTF-8 válido e não pode ser criptografado.");
    }
    return CriptografaTextoKorvelAnsi(ansi);
}

std::string DescriptografaTextoKorvelAnsi(std::string_view scrambled) {
    if (scrambled.size() % 6 != 0)
        throw ETextoEmbaralhado("Texto criptografado inválido: o tamanho não é múltiplo de 6.");
    const TEmbaralhamento e = EmbaralhamentoTexto();
    std::string out;
    for (std::size_t i = 0; i < scrambled.size(); i += 6) {
        std::array<int, 6> r{};
        for (int k = 0; k < 3; ++k) {
            int n = HexDigit(scrambled[i + 2 * k]) * 16 + HexDigit(scrambled[i + 2 * k + 1]);
            if (n > 99)
                throw ETextoEmbaralhado("Texto criptografado inválido: " + std::string(scrambled.substr(i, 6)));
            r[2 * e.Sequencia[k]] = n / 10;
            r[2 * e.Sequencia[k] + 1] = n % 10;
        }
        std::array<int, 6> digits{};
        // Undoes the writer's r[k] = digits[Permutacao[k]], which works as long as Permutacao
        // holds 0 to 5 once apiece.
        for (int k = 0; k < 6; ++k)
            digits[e.Permutacao[k]] = r[k];
        int first = digits[0] * 100 + digits[1] * 10 + digits[2];
        int second = digits[3] * 100 + digits[4] * 10 + digits[5];
        // code 0 stands for no character only in the first half; a zero byte is never enciphered
        if (second == 0)
            throw ETextoEmbaralhado("Texto criptografado inválido: " + std::string(scrambled.substr(i, 6)));
        if (first != 0)
            out += ByteOfCode(first);
        out += ByteOfCode(second);
    }
    return out;
}

std::string DescriptografaTextoKorvel(int id, const std::string& hashConexao, const std::string& texto) {
    try {
        ConfereHashConexao(id, hashConexao, 0);
        return Win1252ToUtf8(DescriptografaTextoKorvelAnsi(Utf8ToWin1252(texto)));
    } catch (const std::exception& e) {
        return std::string("ERRO ") + e.what();
    }
}

/*
 * Scans the typed text once from left to right, taking a token and the operator run after it on
 * each turn. The operator decides which output receives the token, and a token with no operator is
 * the code, which has to end the text. Outputs are written as the scan goes, so an entry that ends
 * as false may already have changed some of them. The separators come from FormatSettings.
 */
#include "sales/dialogs/InterpretaCodigoDigitado.h"

#include "platform/rtl/FormatSettings.h"
#include "platform/rtl/StrUtils.h"

#include <algorithm>
#include <string_view>

namespace {

// Latin-1 characters that may stand in a code besides the printable ASCII ones.
constexpr std::u32string_view kCaracteresLatin1 = U"¢£§¨ª¬²³´¹ºÀÁÂÃÄÇÈÉÌÍÑÒÓÔÕÖÙÚÜàáâãäçèéìíñòóôõöùúü";
constexpr std::u32string_view kForaDoToken = U"$%'*,/";
// Position 1 quantity, 2 and 3 value, 4 discount.
constexpr std::u32string_view kOperadores = U"*$/%";

bool EhCaractereToken(char32_t c, bool pApostrofo) {
    // Decided before the ASCII range, whose excluded list would refuse an apostrophe even when
    // pApostrofo allows it.
    if (c == U'\'')
        return pApostrofo;
    if (c >= U'!' && c <= U'~')
        return kForaDoToken.find(c) == std::u32string_view::npos;
    return kCaracteresLatin1.find(c) != std::u32string_view::npos;
}

bool EhOperador(char32_t c) {
    return kOperadores.find(c) != std::u32string_view::npos;
}

bool TemLetra(const std::string& s) {
    return std::any_of(s.begin(), s.end(), [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); });
}

// With "." as the thousands separator, "1.500" becomes "1500". The code does not pass through
// here, so its separators stay.
std::string SemMilhar(const std::u32string& token) {
    std::u32string r;
    for (char32_t c : token)
        if (c != static_cast<unsigned char>(FormatSettings.ThousandSeparator))
            r += c;
    return CodePointsToUtf8(r);
}

} // namespace

bool InterpretaCodigoDigitado(const std::string& pTexto, std::string& Quantidade, std::string& Valor,
                              std::string& Desconto, std::string& Codigo, bool pApostrofoNoCodigo) {
    const std::u32string texto = Utf8ToCodePoints(pTexto);
    const char32_t milhar = static_cast<unsigned char>(FormatSettings.ThousandSeparator);
    const char32_t decimal = static_cast<unsigned char>(FormatSettings.DecimalSeparator);
    const size_t fim = texto.size();
    size_t i = 0;
    for (;;) {
        // 1. The number token.
        const size_t inicio = i;
        while (i < fim && EhCaractereToken(texto[i], pApostrofoNoCodigo))
            ++i;
        std::u32string token = texto.substr(inicio, i - inicio);
        if (!token.empty() && i < fim && (texto[i] == milhar || texto[i] == decimal)) {
            // With "," as the decimal separator, "15,90" stops at "15", skips the comma and
            // appends the decimal separator and "90". A separator with no digit after it empties
            // the token, which ends the entry as false.
            const size_t digitos = ++i;
            while (i < fim && texto[i] >= U'0' && texto[i] <= U'9')
                ++i;
            if (i == digitos)
                token.clear();
            else
                token += decimal + texto.substr(digitos, i - digitos);
        }
        // 2.
        if (token.empty())
            return false;
        // 3. The operator run, looked up in the operator sequence.
        const size_t inicioOperador = i;
        while (i < fim && EhOperador(texto[i]))
            ++i;
        // The run is searched as a whole, so "$/" is found at position 1 and still means a value.
        const size_t posicao =
            i == inicioOperador
                ? std::u32string_view::npos
                : kOperadores.find(std::u32string_view(texto).substr(inicioOperador, i - inicioOperador));
        // 4. No operator: the token is the code when it ends the text.
        if (posicao == std::u32string_view::npos) {
            if (i != fim)
                return false;
            Codigo = CodePointsToUtf8(token);
            return !TemLetra(Quantidade) && !TemLetra(Valor) && !TemLetra(Desconto);
        }
        // 5. An apostrophe belongs only to the code.
        if (token.find(U'\'') != std::u32string::npos)
            return false;
        if (posicao == 0)
            Quantidade = SemMilhar(token);
        else if (posicao <= 2)
            Valor = SemMilhar(token);
        else
            Desconto = SemMilhar(token);
    }
}

/*
 * Converts and formats values that travel as text, and rounds or cuts numbers to a given number of
 * places. The double versions of rounding and cutting split off the integer part and scale just
 * the fraction by PowerOfTen, while the Currency versions work on the decimal amount itself.
 * Conversions from text answer an empty text with a default and pass other texts to the runtime;
 * TextoFixoParaCurr first builds a dotted text for TextoPontoParaCurr. Nothing here keeps changing
 * state, but several functions depend on the global FormatSettings.
 */
#include "shared/base/KVUFuncoes.h"

#include "platform/rtl/Accents.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/StrUtils.h"

#include <array>
#include <cmath>

namespace {

// 10^places held in single precision, as the rounding has always computed it; the usual places from a table.
double PowerOfTen(int places) {
    constexpr int kTabela = 16;
    static const std::array<double, kTabela> tabela = [] {
        std::array<double, kTabela> t{};
        // Single precision holds these powers exactly up to 10^10; 10^11 becomes 99999997952, so
        // removing the cast would change results from 11 places on.
        for (int i = 0; i < kTabela; ++i)
            t[i] = static_cast<double>(static_cast<float>(std::pow(10.0, i)));
        return t;
    }();
    if (places >= 0 && places < kTabela)
        return tabela[places];
    // Places outside the table take the same cast, so both paths follow one rule.
    return static_cast<double>(static_cast<float>(std::pow(10.0, places)));
}

} // namespace

double ArredondaValor(double pValor, int pCasas) {
    double inteiro = std::trunc(pValor);
    double fracao = pValor - inteiro;
    double fator = PowerOfTen(pCasas);
    // the addend turns 1.005 (stored as 1.00499...) into the expected 1.01
    double escalado = (fracao + 0.00000000001) * fator;
    return inteiro + std::nearbyint(escalado) / fator;
}

// On the ten-thousandths themselves, with the half-up the addend gives a double: through a double, an amount of
// millions would lose its half (1000000.065 to 2 places gave 1000000.06).
Currency ArredondaValor(Currency pValor, int pCasas) {
    return pValor.Round(pCasas, RoundingMode::HalfTowardPositive);
}

double TruncaValor(double pValor, int pCasas) {
    double inteiro = std::trunc(pValor);
    double fracao = pValor - inteiro;
    double fator = PowerOfTen(pCasas);
    // The fraction keeps the sign of pValor, so the cut goes toward zero on both sides: -1.239 to
    // 2 places is -1 - 23/100 = -1.23.
    double escalado = fracao * fator;
    return inteiro + std::trunc(escalado) / fator;
}

// On the ten-thousandths themselves: through a double, 0.29 would be cut to 0.28.
Currency TruncaValor(Currency pValor, int pCasas) {
    return pValor.Round(pCasas, RoundingMode::TowardZero);
}

std::string PreencheEsquerda(const std::string& pTexto, char32_t pCaractere, int pTamanho) {
    // Trimming comes first, so outer blanks neither survive nor use up part of pTamanho.
    return PadLeft(Trim(pTexto), pTamanho, pCaractere);
}

std::string PreencheDireita(const std::string& pTexto, char32_t pCaractere, int pTamanho) {
    return PadRight(Trim(pTexto), pTamanho, pCaractere);
}

std::string Centraliza(const std::string& pTexto, char32_t pCaractere, int pTamanho) {
    std::string t = Trim(pTexto);
    // An odd remainder goes to the right: "abc" in 8 gets (8 - 3) / 2 = 2 characters before it and
    // PadRight adds the other 3. A text that already fills the width gets none before it.
    int antes = (pTamanho - Length(t)) / 2;
    if (antes > 0)
        t = StringOfChar(pCaractere, antes) + t;
    return PadRight(t, pTamanho, pCaractere);
}

std::string IncluiBarraDiretorio(const std::string& pPath) {
    if (!pPath.empty() && (pPath.back() == '/' || pPath.back() == '\\'))
        return pPath;
    // An empty path has no last character to test and becomes "/".
    return pPath + "/";
}

std::string SomenteAlfanumericos(const std::string& pTexto) {
    std::string r;
    // The test is per byte and covers ASCII alone, so an accented UTF-8 letter is dropped whole,
    // not replaced: "ação 1" gives "ao1".
    for (char c : pTexto)
        if ((c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'))
            r += c;
    return r;
}

namespace {

// The letters RemoveAcentos replaces: a, e, i, o, u with grave, acute, circumflex, tilde or diaeresis, and ç,
// in either case (Latin-1 rows C0 to DC and E0 to FC).
bool VogalAcentuadaOuCedilha(char32_t c) {
    if (c < 0xC0 || c > 0xFF)
        return false;
    // Clearing bit 0x20 maps the lower-case row onto the upper one (E7 to C7), so one set of
    // ranges serves both. The gaps leave out å, æ, ñ, ø and the signs × and ÷, which RemoveAcentos
    // copies unchanged.
    const char32_t maiuscula = c & ~char32_t{0x20};
    return (maiuscula >= 0xC0 && maiuscula <= 0xC4) || (maiuscula >= 0xC7 && maiuscula <= 0xCF) ||
           (maiuscula >= 0xD2 && maiuscula <= 0xD6) || (maiuscula >= 0xD9 && maiuscula <= 0xDC);
}

} // namespace

std::string RemoveAcentos(const std::string& pTexto) {
    std::string r;
    for (char32_t c : Utf8ToCodePoints(pTexto)) {
        if (VogalAcentuadaOuCedilha(c))
            r += PlainLetter(c);
        else if (c == U'\'')
            r += "''";
        else
            AppendUtf8(r, c);
    }
    return r;
}

std::string TrocaQuebraLinha(const std::string& pTexto, const std::string& pSeparador) {
    std::string r = StringReplace(pTexto, "\r\n", pSeparador, rfReplaceAll);
    // The separator also ends the text: "a\r\nb" with "|" gives "a|b|". A blank text gets none,
    // and a text already ending in it gets no second one.
    if (!Trim(r).empty() && !EndsStr(pSeparador, r))
        r += pSeparador;
    return r;
}

std::string FormataCNPJ(const std::string& pCNPJ) {
    // Cuts by position, without checking length or content: 12345678901234 becomes
    // 12.345.678/9012-34. The input must come without punctuation.
    return Copy(pCNPJ, 1, 2) + "." + Copy(pCNPJ, 3, 3) + "." + Copy(pCNPJ, 6, 3) + "/" + Copy(pCNPJ, 9, 4) + "-" +
           Copy(pCNPJ, 13, 2);
}

std::unique_ptr<TStringList> SeparaTexto(const std::string& pTexto, const std::string& pSeparador) {
    auto lista = std::make_unique<TStringList>();
    std::vector<std::string> partes = SplitString(pTexto, pSeparador);
    // Empty pieces in the middle are kept: "a;;b;" gives "a", "" and "b".
    for (size_t i = 0; i < partes.size(); ++i) {
        // the piece after the last separator only counts when it is not empty
        if (i + 1 == partes.size() && partes[i].empty())
            break;
        lista->Add(partes[i]);
    }
    return lista;
}

std::string BoolParaTF(bool pValor) {
    return pValor ? "T" : "F";
}
std::string BoolParaTexto(bool pValor) {
    return BoolParaTF(pValor);
}
bool TFParaBool(const std::string& pTexto) {
    // Anything other than "T" or "t" is false, including an empty text.
    return UpperCase(pTexto) == "T";
}

int StrParaIntPadrao(const std::string& pTexto, int pPadrao) {
    // Only a text of no characters takes the default; one made of blanks still reaches StrToInt.
    return pTexto.empty() ? pPadrao : StrToInt(pTexto);
}
int StrParaInt(const std::string& pTexto) {
    return StrParaIntPadrao(pTexto, 0);
}
int64_t StrParaInt64(const std::string& pTexto) {
    return pTexto.empty() ? 0 : StrToInt64(pTexto);
}
bool StrParaBool(const std::string& pTexto) {
    return pTexto.empty() ? false : StrToBool(pTexto);
}

Currency TextoPontoParaCurr(const std::string& pTexto) {
    if (pTexto.empty())
        return Currency();
    // Works on a copy, so the global settings stay as they are. Commas are removed as thousands
    // separators wherever they stand: "1,234.56" gives 1234.56, but "1234,56" gives 123456.
    TFormatSettings fs = FormatSettings;
    fs.DecimalSeparator = '.';
    fs.ThousandSeparator = ',';
    return StrToCurr(StringReplace(pTexto, ",", "", rfReplaceAll), fs);
}

Currency TextoFixoParaCurr(const std::string& pValor, int pTam, int pDec) {
    if (Length(pValor) != pTam)
        throw Exception(Format("Valor a ser convertido possui tamanho inválido. [pValor=%s pTam=%s pDec=%s]", pValor,
                               IntToStr(pTam), IntToStr(pDec)));
    if (pDec >= pTam)
        throw Exception(
            Format("Tamanho utilizado na conversão deve ser maior que o número de casas decimais. [pTam=%s pDec=%s]",
                   IntToStr(pTam), IntToStr(pDec)));
    if (pTam < 1)
        throw Exception(Format("Tamanho utilizado na conversão deve ser maior que zero. [pTam=%s]", IntToStr(pTam)));
    if (pDec == 0)
        throw Exception(Format("Casas decimais utilizadas na conversão deve ser maior que zero. [pDec=%s]", "0"));
    std::string inteiro = Copy(pValor, 1, pTam - pDec);
    // Currency keeps four decimals, so further digits are cut, not rounded: "0000123456789" with
    // 13 and 6 splits into "0000123" and "4567", giving 123.4567.
    std::string fracao = Copy(Copy(pValor, pTam - pDec + 1, pDec), 1, 4);
    return TextoPontoParaCurr(inteiro + "." + fracao);
}

TDateTime TextoParaDataHora(const std::string& pTexto) {
    if (Trim(pTexto).empty())
        return TDateTime();
    int ano = 0, mes = 0, dia = 0, hora = 0, minuto = 0, segundo = 0;
    const int n = Length(pTexto);
    if (n >= 10) {
        ano = StrToInt(Copy(pTexto, 1, 4));
        mes = StrToInt(Copy(pTexto, 6, 2));
        dia = StrToInt(Copy(pTexto, 9, 2));
    }
    // The time counts only when complete, at 19 characters or more; a text ending at the minutes
    // gives midnight. Fields are read by position, so a "T" between date and time works as well as
    // a blank.
    if (n > 18) {
        hora = StrToInt(Copy(pTexto, 12, 2));
        minuto = StrToInt(Copy(pTexto, 15, 2));
        segundo = StrToInt(Copy(pTexto, 18, 2));
    }
    return EncodeDateTime(ano, mes, dia, hora, minuto, segundo, 0);
}

TFormatSettings FormatoBrasileiro() {
    TFormatSettings fs = FormatSettings;
    fs.DecimalSeparator = ',';
    fs.ThousandSeparator = '.';
    return fs;
}

int CasasDecimais(Currency pValor) {
    Currency fracao = pValor - Currency(static_cast<long long>(pValor.Trunc()));
    if (fracao <= Currency())
        return 0;
    std::string texto = CurrToStr(fracao);
    // CurrToStr writes with the same global separator searched for here, so the two must stay in
    // step. For 12.34 the text "0.34" has its separator at index 1, giving 4 - 1 - 1 = 2.
    size_t p = texto.find(FormatSettings.DecimalSeparator);
    return p == std::string::npos ? 0 : static_cast<int>(texto.size() - p - 1);
}

std::string SqlPeriodoData(const std::string& pCampo, TDateTime pDataInicial, TDateTime pDataFinal) {
    // The end reaches 23:59:59 so that the whole last day is included. DateToStr follows the
    // global date format, which must be day/month/year to fit the mask; pCampo enters the SQL as
    // given.
    return pCampo + " BETWEEN TO_DATE('" + DateToStr(pDataInicial) + " 00:00:00','DD/MM/YYYY HH24:MI:SS'" +
           ") AND TO_DATE('" + DateToStr(pDataFinal) + " 23:59:59" + "','DD/MM/YYYY HH24:MI:SS')";
}

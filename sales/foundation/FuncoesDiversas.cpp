/*
 * Turns values into the forms that users type and read: month dates, h:mm times, plate checks and
 * amounts written out in Portuguese. The functions keep no state between calls. NumeroPorExtenso
 * does the wording: ValorPorExtenso splits an amount at the decimal separator, sends each half
 * through it and adds the currency names, which LeNomesMoeda can read from the database. Singular
 * or plural is chosen by comparing its output with "um ", so its trailing blank must stay.
 */
#include "sales/foundation/FuncoesDiversas.h"

#include "platform/db/TDbQuery.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/StrUtils.h"

#include <array>
#include <cstdlib>

TDateTime UltimoDiaDoMes(TDateTime pData) {
    int ano, mes, dia;
    DecodeDate(pData, ano, mes, dia);
    TDateTime data = EncodeDate(ano, mes, DaysInAMonth(ano, mes));
    return data.Val + TimeOf(pData).Val;
}

TDateTime IncrementaMes(TDateTime pData) {
    return IncMonth(pData, 1);
}

// Each step relies on the one before: once there is a colon, ":3" becomes "0:3" and then "0:30",
// while "7:" becomes "7:0" and then "7:00". The digits are not range-checked here.
std::string NormalizaHora(const std::string& pHora) {
    std::string h = Trim(pHora);
    if (h.empty())
        return "0:00";
    if (h.find(':') == std::string::npos)
        h += ":00";
    if (h[0] == ':')
        h = "0" + h;
    if (h.back() == ':')
        h += "0";
    if (h.size() - h.find(':') - 1 < 2)
        h += "0";
    return h;
}

// Judges only the first minute digit: "7:59" passes and "7:60" fails. Hours have no upper limit,
// and a text without a colon, or with nothing after it, passes.
bool HoraValida(const std::string& pHora) {
    if (pHora.empty())
        return false;
    size_t p = pHora.find(':');
    if (p == std::string::npos || p + 1 >= pHora.size())
        return true;
    return pHora[p + 1] < '6';
}

// 65 gives "1:05" and -90 gives "-1:30": the sign travels with the hours, so the remainder is made
// positive.
std::string MinutosParaHora(int pMinutos) {
    int horas = pMinutos / 60;
    int resto = std::abs(pMinutos % 60);
    // the sign of a negative total below one hour has no place in "h:mm"
    std::string h = IntToStr(horas);
    if (pMinutos < 0 && horas == 0)
        h = "-0";
    if (resto == 0)
        return h + ":00";
    if (resto > 9)
        return h + ":" + IntToStr(resto);
    return h + ":0" + IntToStr(resto);
}

std::string HoraParaMinutos(const std::string& pHora) {
    std::string h = Trim(pHora);
    if (h.empty())
        return "0";
    size_t p = h.find(':');
    if (p == std::string::npos)
        return IntToStr(static_cast<int64_t>(StrToInt(h)) * 60);
    // The hours are widened to 64 bits before the multiplication so that a large count cannot
    // overflow an int; "1:30" gives "90".
    return IntToStr(static_cast<int64_t>(StrToInt(h.substr(0, p))) * 60 + StrToInt(h.substr(p + 1)));
}

bool ContemApenasDigitos(const std::string& pTexto) {
    return IsDigitText(pTexto);
}

// Expects three letters, in either case, and then four digits; testing the length first keeps the
// indexes below in range.
bool ValidaPlacaVeiculo(const std::string& pPlaca) {
    std::string p = UpperCase(pPlaca);
    if (p.size() < 7)
        return false;
    for (int i = 0; i < 3; ++i)
        if (p[i] < 'A' || p[i] > 'Z')
            return false;
    for (int i = 3; i < 7; ++i)
        if (p[i] < '0' || p[i] > '9')
            return false;
    return true;
}

namespace {

constexpr std::array<const char*, 10> kUnidadesM = {"",      "um",   "dois", "tres", "quatro",
                                                    "cinco", "seis", "sete", "oito", "nove"};
constexpr std::array<const char*, 10> kUnidadesF = {"",      "uma",  "duas", "tres", "quatro",
                                                    "cinco", "seis", "sete", "oito", "nove"};
constexpr std::array<const char*, 10> kDezADezenove = {"dez",    "onze",      "doze",      "treze",   "quatorze",
                                                       "quinze", "dezesseis", "dezessete", "dezoito", "dezenove"};
// The "-" for ten is a marker that is never printed: it makes NumeroPorExtenso look up the next
// digit in kDezADezenove.
constexpr std::array<const char*, 10> kDezenas = {"",          "-",        "vinte",   "trinta",  "quarenta",
                                                  "cinquenta", "sessenta", "setenta", "oitenta", "noventa"};
constexpr std::array<const char*, 10> kCentenas = {
    "",           "cento",      "duzentos",   "trezentos",  "quatrocentos",
    "quinhentos", "seiscentos", "setecentos", "oitocentos", "novecentos"};
// From "milh" on these are stems, completed with "ao," or "oes,".
constexpr std::array<const char*, 6> kGrupos = {"", "mil", "milh", "bilh", "trilh", "quatrilh"};

} // namespace

// Reads the digits left to right, collecting words for each group of three and closing the group
// at its units digit. "1234" closes "um" as "um mil ", then "duzentos e trinta e quatro" with an
// empty group name. A non-digit counts as 0 but still holds its position.
std::string NumeroPorExtenso(const std::string& pNumero, bool pMasculino) {
    std::string resultado, grupo;
    bool ultimaDezenaTraco = false;
    const int n = static_cast<int>(pNumero.size());
    for (int i = 0; i < n; ++i) {
        char c = pNumero[i];
        int d = (c >= '0' && c <= '9') ? c - '0' : 0;
        int p = n - i; // position from the right, from 1
        int casa = (p - 1) % 3;
        std::string palavra;
        if (casa == 0) {
            palavra = ultimaDezenaTraco ? kDezADezenove[d] : (pMasculino ? kUnidadesM[d] : kUnidadesF[d]);
            ultimaDezenaTraco = false;
        } else if (casa == 1) {
            palavra = kDezenas[d];
            // For "15" the 1 adds no word, and the 5 then yields "quinze".
            ultimaDezenaTraco = palavra == "-";
        } else {
            // exactly one hundred is "cem"; "cento" only leads a hundred and something
            bool cemExato = d == 1 && i + 2 < n && pNumero[i + 1] == '0' && pNumero[i + 2] == '0';
            palavra = cemExato ? "cem" : kCentenas[d];
            ultimaDezenaTraco = false;
        }
        if (!palavra.empty() && palavra != "-") {
            if (!grupo.empty())
                grupo += casa == 2 ? " " : " e ";
            grupo += palavra;
        }
        // A group of zeros has no words, so its scale name is left out too: "2000000" gives just
        // "dois milhoes,".
        if (casa == 0 && !grupo.empty()) {
            int indice = (p - 1) / 3;
            const char* nome = indice < static_cast<int>(kGrupos.size()) ? kGrupos[indice] : "";
            // the words of a following group stand apart from "milhao," and its kind
            if (!resultado.empty() && resultado.back() == ',')
                resultado += " ";
            resultado += grupo + " " + nome;
            if (indice >= 2)
                resultado += grupo == "um" ? "ao," : "oes,";
            else if (indice == 1)
                resultado += " ";
            grupo.clear();
        }
    }
    return resultado;
}

std::string ValorPorExtenso(const std::string& pValor, const TNomesMoeda& pMoeda, bool pMasculino) {
    std::string valor = StringReplace(pValor, "-", "", rfReplaceAll);
    std::string inteiro = valor, decimal;
    size_t p = valor.find(FormatSettings.DecimalSeparator);
    if (p != std::string::npos) {
        inteiro = valor.substr(0, p);
        // Digits past the second decimal are cut, not rounded.
        decimal = valor.substr(p + 1, 2);
    }
    std::string palavras = NumeroPorExtenso(inteiro, pMasculino);
    std::string centavos = NumeroPorExtenso(decimal, pMasculino);
    std::string r;
    // a zero integer part names neither words nor the currency: "cinquenta centavos"
    if (!palavras.empty()) {
        if (palavras.back() == ',')
            palavras += " ";
        // With real/reais and centavo/centavos as names and a decimal comma, "1,50" becomes "um
        // real e cinquenta centavos".
        r = palavras + (palavras == "um " ? pMoeda.SingularInteiro : pMoeda.PluralInteiro);
    }
    if (!centavos.empty())
        r += (r.empty() ? "" : " e ") + centavos + (centavos == "um " ? pMoeda.SingularDecimal : pMoeda.PluralDecimal);
    return r;
}

TNomesMoeda LeNomesMoeda(TDbConnection& pConexao) {
    TDbQuery q(&pConexao);
    q.SQL().Add("SELECT SINGULINT, PLURALINT, SINGULDEC, PLURALDEC FROM KV_CFG");
    q.Open();
    TNomesMoeda nomes;
    if (!q.IsEmpty()) {
        nomes.SingularInteiro = LowerCase(q.FieldByName("SINGULINT").AsString());
        nomes.PluralInteiro = LowerCase(q.FieldByName("PLURALINT").AsString());
        nomes.SingularDecimal = LowerCase(q.FieldByName("SINGULDEC").AsString());
        nomes.PluralDecimal = LowerCase(q.FieldByName("PLURALDEC").AsString());
    }
    return nomes;
}

std::string ValorPorExtenso(const std::string& pValor, bool pComMoeda, bool pMasculino, TDbConnection& pConexao) {
    // Without currency the database is not read at all.
    return ValorPorExtenso(pValor, pComMoeda ? LeNomesMoeda(pConexao) : TNomesMoeda{}, pMasculino);
}

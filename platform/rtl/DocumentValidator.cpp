/*
 * Checks the check digits of state registrations, CNPJ, CPF and GTIN numbers.
 * CheckStateRegistration strips the punctuation, turns the text into digits and hands both forms
 * to the rule that kRegras holds for the state. A rule tests the length before it reads a digit,
 * then any prefix the state demands, then the check digits, mostly through the shared weighted sum
 * and modulo-11 helpers. The CNPJ, CPF and GTIN checks take bare digits and answer only true or
 * false.
 */
#include "platform/rtl/DocumentValidator.h"

#include <cctype>
#include <initializer_list>
#include <string>
#include <vector>

// State-registration (inscrição estadual) check digits of the 27 states, after the rules the state tax
// authorities publish.
namespace {

using Resultado = StateRegistrationAnswer;
// A wrong prefix is answered with Invalida, the same as a wrong check digit; DigitosInvalidos is
// kept for the length.
constexpr Resultado Valida = srValid, Invalida = srWrongDigit, DigitosInvalidos = srWrongLength;

using Digitos = std::vector<int>;

// Multiplies the digits from inicio on by the weights in turn. The number of weights decides how
// many digits are read and nothing checks the bound, so callers must test the size first.
int Soma(const Digitos& d, std::initializer_list<int> pesos, size_t inicio = 0) {
    int s = 0;
    size_t i = inicio;
    for (int p : pesos)
        s += d[i++] * p;
    return s;
}

// 11 - (sum mod 11), 0 when the remainder is 0 or 1.
int Mod11Resto2(int soma) {
    int r = soma % 11;
    // Remainders 0 and 1 would give 11 and 10, which are not digits. A sum of 255 leaves 2 and
    // gives 9; a sum of 210 leaves 1 and gives 0.
    return r < 2 ? 0 : 11 - r;
}

// 11 - (sum mod 11), 0 when that gives 10 or 11.
int Mod11Dez(int soma) {
    // For sums from 0 up this gives the same digit as Mod11Resto2, only reached from the other
    // side: remainder 1 makes 10 and remainder 0 makes 11, and both become 0.
    int d = 11 - soma % 11;
    return d >= 10 ? 0 : d;
}

bool Comeca(const std::string& s, const char* prefixo) {
    // Searching backwards from position 0 can match only at the start, so the rest of the text is
    // not scanned.
    return s.rfind(prefixo, 0) == 0;
}

Resultado Confere(bool ok) {
    return ok ? Valida : Invalida;
}

Resultado AC(const Digitos& d, const std::string& s) {
    if (d.size() != 13)
        return DigitosInvalidos;
    if (!Comeca(s, "01"))
        return Invalida;
    int d1 = Mod11Dez(Soma(d, {4, 3, 2, 9, 8, 7, 6, 5, 4, 3, 2}));
    // The second digit counts the first one in with weight 2. The computed d1 can stand for d[11]
    // because the answer is valid only when the two are equal.
    int d2 = Mod11Dez(Soma(d, {5, 4, 3, 2, 9, 8, 7, 6, 5, 4, 3}) + d1 * 2);
    return Confere(d[11] == d1 && d[12] == d2);
}

Resultado AL(const Digitos& d, const std::string& s) {
    if (d.size() != 9)
        return DigitosInvalidos;
    if (!Comeca(s, "24"))
        return Invalida;
    // Multiplying by 10 negates the sum modulo 11, so this equals 11 minus the remainder: a sum of
    // 255 gives 2550 % 11 = 9. A result of 10 is written as 0.
    int dv = Soma(d, {9, 8, 7, 6, 5, 4, 3, 2}) * 10 % 11;
    return Confere(d[8] == (dv == 10 ? 0 : dv));
}

Resultado AM(const Digitos& d, const std::string&) {
    if (d.size() != 9)
        return DigitosInvalidos;
    int soma = Soma(d, {9, 8, 7, 6, 5, 4, 3, 2});
    // A sum below 11 is subtracted directly. The weights are 2 or more, so only eight zeros can
    // give a dv above 9, namely 11, which no digit matches.
    int dv = soma < 11 ? 11 - soma : Mod11Resto2(soma);
    return Confere(d[8] == dv);
}

Resultado AP(const Digitos& d, const std::string& s) {
    if (d.size() != 9)
        return DigitosInvalidos;
    if (!Comeca(s, "03"))
        return Invalida;
    // The text holds only digits by now, since CheckStateRegistration refuses anything else, so
    // the conversion cannot fail.
    long numero = std::stol(s.substr(0, 8));
    int p = 0, dvPadrao = 0;
    // The number's range chooses both the constant added to the sum and the digit that replaces
    // 11; outside the two ranges both stay 0. For 03012345 the sum is 74, p is 5, 79 % 11 is 2 and
    // the check digit is 9.
    if (numero >= 3000001 && numero <= 3017000) {
        p = 5;
        dvPadrao = 0;
    } else if (numero >= 3017001 && numero <= 3019022) {
        p = 9;
        dvPadrao = 1;
    }
    int dv = 11 - (p + Soma(d, {9, 8, 7, 6, 5, 4, 3, 2})) % 11;
    if (dv == 10)
        dv = 0;
    else if (dv == 11)
        dv = dvPadrao;
    return Confere(d[8] == dv);
}

Resultado BA(const Digitos& d, const std::string&) {
    if (d.size() != 8 && d.size() != 9)
        return DigitosInvalidos;
    const bool nove = d.size() == 9;
    // One key digit, the second of nine or the first of eight, selects the modulus: 6, 7 and 9 use
    // modulo 11, the others modulo 10.
    int chave = nove ? d[1] : d[0];
    bool modulo10 = chave <= 5 || chave == 8;
    auto dv = [&](int soma) {
        if (modulo10) {
            int r = soma % 10;
            return r == 0 ? 0 : 10 - r;
        }
        return Mod11Resto2(soma);
    };
    // the second check digit comes first; the first one counts it in
    if (nove) {
        int d2 = dv(Soma(d, {8, 7, 6, 5, 4, 3, 2}));
        int d1 = dv(Soma(d, {9, 8, 7, 6, 5, 4, 3}) + d2 * 2);
        return Confere(d[7] == d1 && d[8] == d2);
    }
    // For 123456 the key 1 selects modulo 10: the sum 77 gives d2 = 3, then 98 + 3 * 2 = 104 gives
    // d1 = 6, so the full number is 12345663.
    int d2 = dv(Soma(d, {7, 6, 5, 4, 3, 2}));
    int d1 = dv(Soma(d, {8, 7, 6, 5, 4, 3}) + d2 * 2);
    return Confere(d[6] == d1 && d[7] == d2);
}

Resultado NoveDigitosDez(const Digitos& d) {
    if (d.size() != 9)
        return DigitosInvalidos;
    return Confere(d[8] == Mod11Dez(Soma(d, {9, 8, 7, 6, 5, 4, 3, 2})));
}

Resultado NoveDigitosResto2(const Digitos& d) {
    if (d.size() != 9)
        return DigitosInvalidos;
    return Confere(d[8] == Mod11Resto2(Soma(d, {9, 8, 7, 6, 5, 4, 3, 2})));
}

Resultado CE(const Digitos& d, const std::string&) {
    return NoveDigitosDez(d);
}

Resultado DF(const Digitos& d, const std::string& s) {
    if (d.size() != 13)
        return DigitosInvalidos;
    if (!Comeca(s, "07"))
        return Invalida;
    int d1 = Mod11Dez(Soma(d, {4, 3, 2, 9, 8, 7, 6, 5, 4, 3, 2}));
    int d2 = Mod11Dez(Soma(d, {5, 4, 3, 2, 9, 8, 7, 6, 5, 4, 3}) + d1 * 2);
    return Confere(d[11] == d1 && d[12] == d2);
}

Resultado ES(const Digitos& d, const std::string&) {
    return NoveDigitosResto2(d);
}

Resultado GO(const Digitos& d, const std::string& s) {
    if (d.size() != 9)
        return DigitosInvalidos;
    int prefixo = d[0] * 10 + d[1];
    if (prefixo != 10 && prefixo != 11 && prefixo != 15 && !(prefixo >= 20 && prefixo <= 29))
        return Invalida;
    long numero = std::stol(s.substr(0, 8));
    // This one number is accepted with either of two check digits, so it must be settled before
    // the general rule.
    if (numero == 11094402)
        return Confere(d[8] == 0 || d[8] == 1);
    // Remainder 1 would give 10, which is no digit; it becomes 1 inside one range of numbers and 0
    // elsewhere.
    int r = Soma(d, {9, 8, 7, 6, 5, 4, 3, 2}) % 11;
    int dv;
    if (r == 0)
        dv = 0;
    else if (r == 1)
        dv = (numero >= 10103105 && numero <= 10119997) ? 1 : 0;
    else
        dv = 11 - r;
    return Confere(d[8] == dv);
}

Resultado MA(const Digitos& d, const std::string& s) {
    if (d.size() != 9)
        return DigitosInvalidos;
    if (!Comeca(s, "12"))
        return Invalida;
    return NoveDigitosResto2(d);
}

Resultado MG(const Digitos& d, const std::string&) {
    if (d.size() != 13)
        return DigitosInvalidos;
    // first digit: the 11 digits with a 0 after the municipality, weights 1 and 2 alternating,
    // adding the digits of each product
    Digitos base(d.begin(), d.begin() + 3);
    // The zero only shifts the alternating weights for the first check digit; the second is
    // computed from d, without it.
    base.push_back(0);
    base.insert(base.end(), d.begin() + 3, d.begin() + 11);
    int soma = 0;
    for (size_t i = 0; i < base.size(); ++i) {
        // A two-digit product adds its digits: 7 * 2 = 14 counts as 1 + 4 = 5.
        int produto = base[i] * (i % 2 == 0 ? 1 : 2);
        soma += produto / 10 + produto % 10;
    }
    // The outer modulo turns 10 into 0 when the sum is a multiple of ten.
    int d1 = (10 - soma % 10) % 10;
    int d2 = Mod11Resto2(Soma(d, {3, 2, 11, 10, 9, 8, 7, 6, 5, 4, 3}) + d1 * 2);
    return Confere(d[11] == d1 && d[12] == d2);
}

Resultado MS(const Digitos& d, const std::string& s) {
    if (d.size() != 9)
        return DigitosInvalidos;
    if (!Comeca(s, "28") && !Comeca(s, "50"))
        return Invalida;
    int r = Soma(d, {9, 8, 7, 6, 5, 4, 3, 2}) % 11;
    // Remainder 1 gives 10, which the next test turns into 0.
    int dv = r == 0 ? 0 : 11 - r;
    if (dv > 9)
        dv = 0;
    return Confere(d[8] == dv);
}

Resultado MT(const Digitos& d0, const std::string&) {
    if (d0.size() > 11)
        return DigitosInvalidos;
    // shorter numbers are written without their leading zeros
    Digitos d(11 - d0.size(), 0);
    // With the padding in front, the fixed weights line up with the same positions whatever the
    // written length.
    d.insert(d.end(), d0.begin(), d0.end());
    return Confere(d[10] == Mod11Resto2(Soma(d, {3, 2, 9, 8, 7, 6, 5, 4, 3, 2})));
}

Resultado PA(const Digitos& d, const std::string& s) {
    if (d.size() != 9)
        return DigitosInvalidos;
    if (!Comeca(s, "15"))
        return Invalida;
    return NoveDigitosResto2(d);
}

Resultado PB(const Digitos& d, const std::string&) {
    return NoveDigitosDez(d);
}

Resultado PE(const Digitos& d, const std::string&) {
    if (d.size() == 9) {
        int d1 = Mod11Resto2(Soma(d, {8, 7, 6, 5, 4, 3, 2}));
        int d2 = Mod11Resto2(Soma(d, {9, 8, 7, 6, 5, 4, 3}) + d1 * 2);
        return Confere(d[7] == d1 && d[8] == d2);
    }
    if (d.size() == 14) {
        // the former 14-digit registration
        int dv = 11 - Soma(d, {5, 4, 3, 2, 1, 9, 8, 7, 6, 5, 4, 3, 2}) % 11;
        // 10 becomes 0 and 11 becomes 1, whereas Mod11Resto2 would give 0 for both.
        if (dv > 9)
            dv -= 10;
        return Confere(d[13] == dv);
    }
    return DigitosInvalidos;
}

Resultado PI(const Digitos& d, const std::string&) {
    return NoveDigitosDez(d);
}

Resultado PR(const Digitos& d, const std::string&) {
    if (d.size() != 10)
        return DigitosInvalidos;
    int d1 = Mod11Resto2(Soma(d, {3, 2, 7, 6, 5, 4, 3, 2}));
    int d2 = Mod11Resto2(Soma(d, {4, 3, 2, 7, 6, 5, 4, 3}) + d1 * 2);
    return Confere(d[8] == d1 && d[9] == d2);
}

Resultado RJ(const Digitos& d, const std::string&) {
    if (d.size() != 8)
        return DigitosInvalidos;
    return Confere(d[7] == Mod11Resto2(Soma(d, {2, 7, 6, 5, 4, 3, 2})));
}

Resultado RN(const Digitos& d, const std::string& s) {
    if (d.size() != 9 && d.size() != 10)
        return DigitosInvalidos;
    if (!Comeca(s, "20"))
        return Invalida;
    // The ten-digit form has one more digit in the body, so its weights start at 10 instead of 9.
    int soma = d.size() == 9 ? Soma(d, {9, 8, 7, 6, 5, 4, 3, 2}) : Soma(d, {10, 9, 8, 7, 6, 5, 4, 3, 2});
    int dv = soma * 10 % 11;
    return Confere(d.back() == (dv == 10 ? 0 : dv));
}

Resultado RO(const Digitos& d, const std::string&) {
    int soma;
    if (d.size() == 14)
        soma = Soma(d, {6, 5, 4, 3, 2, 9, 8, 7, 6, 5, 4, 3, 2});
    else if (d.size() == 9)
        soma = Soma(d, {6, 5, 4, 3, 2}, 3); // former form: municipality code, then five digits
    else
        return DigitosInvalidos;
    int dv = 11 - soma % 11;
    // As in the 14-digit form of PE, 11 becomes 1 here, not 0, so Mod11Resto2 cannot replace this.
    if (dv >= 10)
        dv -= 10;
    return Confere(d.back() == dv);
}

Resultado RR(const Digitos& d, const std::string& s) {
    if (d.size() != 9)
        return DigitosInvalidos;
    if (!Comeca(s, "24"))
        return Invalida;
    // The remainder is itself the check digit; modulo 9 it runs from 0 to 8, so a final 9 is
    // always refused.
    return Confere(d[8] == Soma(d, {1, 2, 3, 4, 5, 6, 7, 8}) % 9);
}

Resultado RS(const Digitos& d, const std::string&) {
    if (d.size() != 10)
        return DigitosInvalidos;
    return Confere(d[9] == Mod11Dez(Soma(d, {2, 9, 8, 7, 6, 5, 4, 3, 2})));
}

Resultado SC(const Digitos& d, const std::string&) {
    return NoveDigitosResto2(d);
}

Resultado SE(const Digitos& d, const std::string&) {
    return NoveDigitosDez(d);
}

Resultado SP(const Digitos& d, const std::string&, bool rural) {
    if (rural) {
        // P, eight digits, the check digit, three digits
        if (d.size() != 12)
            return DigitosInvalidos;
        // The caller has already removed the P, which leaves twelve digits; the last three are not
        // checked.
        return Confere(d[8] == Soma(d, {1, 3, 4, 5, 6, 7, 8, 10}) % 11 % 10);
    }
    if (d.size() != 12)
        return DigitosInvalidos;
    // The remainder is used as it is, with 10 written as 0: a sum of 164 leaves 10 and gives 0.
    int d1 = Soma(d, {1, 3, 4, 5, 6, 7, 8, 10}) % 11 % 10;
    // These eleven weights also cover d[8], the first check digit as typed.
    int d2 = Soma(d, {3, 2, 10, 9, 8, 7, 6, 5, 4, 3, 2}) % 11 % 10;
    return Confere(d[8] == d1 && d[11] == d2);
}

Resultado TO(const Digitos& d, const std::string&) {
    if (d.size() == 9)
        return NoveDigitosResto2(d);
    if (d.size() == 11) {
        // former form: digits 3 and 4 give the kind and stay out of the sum
        int tipo = d[2] * 10 + d[3];
        if (tipo != 1 && tipo != 2 && tipo != 3 && tipo != 99)
            return Invalida;
        // Leaving out the two kind digits reduces the former form to eight digits with the weights
        // of the nine-digit one.
        Digitos semTipo = {d[0], d[1], d[4], d[5], d[6], d[7], d[8], d[9]};
        return Confere(d[10] == Mod11Resto2(Soma(semTipo, {9, 8, 7, 6, 5, 4, 3, 2})));
    }
    return DigitosInvalidos;
}

using Regra = Resultado (*)(const Digitos&, const std::string&);

// Pairs a state's abbreviation with its rule. SP's pointer is null because its function takes a
// third argument and does not fit Regra.
struct RegraUF {
    const char* uf;
    Regra regra;
};

// in the order of the state list
constexpr RegraUF kRegras[] = {
    {"AC", AC}, {"AL", AL}, {"AM", AM}, {"AP", AP}, {"BA", BA}, {"CE", CE}, {"DF", DF}, {"ES", ES},      {"GO", GO},
    {"MA", MA}, {"MG", MG}, {"MS", MS}, {"MT", MT}, {"PA", PA}, {"PB", PB}, {"PE", PE}, {"PI", PI},      {"PR", PR},
    {"RJ", RJ}, {"RN", RN}, {"RO", RO}, {"RR", RR}, {"RS", RS}, {"SC", SC}, {"SE", SE}, {"SP", nullptr}, {"TO", TO},
};

bool AllDigits(std::string_view s) {
    for (char c : s)
        if (c < '0' || c > '9')
            return false;
    return true;
}

// 11 - (sum mod 11), 0 when the remainder is 0 or 1, over the digits with the weights given.
int Mod11Digito(std::string_view s, std::initializer_list<int> pesos) {
    int soma = 0;
    size_t i = 0;
    for (int p : pesos)
        soma += (s[i++] - '0') * p;
    // As with Soma, the weights fix how many characters are read, so callers check length and
    // digits beforehand.
    return Mod11Resto2(soma);
}

} // namespace

bool CnpjValid(std::string_view cnpj) {
    if (cnpj.size() != 14 || !AllDigits(cnpj))
        return false;
    int d1 = Mod11Digito(cnpj, {5, 4, 3, 2, 9, 8, 7, 6, 5, 4, 3, 2});
    // The thirteen weights take in the first check digit as typed; if that one is wrong, the
    // comparison with d1 fails anyway.
    int d2 = Mod11Digito(cnpj, {6, 5, 4, 3, 2, 9, 8, 7, 6, 5, 4, 3, 2});
    return cnpj[12] - '0' == d1 && cnpj[13] - '0' == d2;
}

bool CpfValid(std::string_view cpf) {
    if (cpf.size() != 11 || !AllDigits(cpf))
        return false;
    // For 123456789 the sum 210 leaves 1, so d1 is 0; the second sum 255 leaves 2, so d2 is 9 and
    // the full number ends in 09.
    int d1 = Mod11Digito(cpf, {10, 9, 8, 7, 6, 5, 4, 3, 2});
    int d2 = Mod11Digito(cpf, {11, 10, 9, 8, 7, 6, 5, 4, 3, 2});
    return cpf[9] - '0' == d1 && cpf[10] - '0' == d2;
}

StateRegistrationAnswer CheckStateRegistration(std::string_view registration, std::string_view state) {
    std::string uf;
    for (char c : state)
        if (c != ' ')
            uf += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    const RegraUF* regra = nullptr;
    for (const auto& r : kRegras)
        if (uf == r.uf)
            regra = &r;
    // The order of the tests decides the answer when several things are wrong: unknown state
    // first, then an empty number, then stray characters, and length and check digits last.
    if (!regra)
        return srUnknownState;

    std::string texto;
    for (char c : registration)
        if (c != '.' && c != '-' && c != '/' && c != ' ')
            texto += c;
    if (texto.empty())
        return srNoNumber;
    bool rural = false;
    // Only SP accepts a leading P; elsewhere the letter reaches the digit loop and is answered as
    // a bad character. A lone P leaves no digits and gets the wrong-length answer.
    if (uf == "SP" && (texto[0] == 'P' || texto[0] == 'p')) {
        rural = true;
        texto.erase(0, 1);
    }
    Digitos d;
    for (char c : texto) {
        if (c < '0' || c > '9')
            return srBadCharacters;
        d.push_back(c - '0');
    }
    // Must come before the call through the table, where SP's pointer is null.
    if (uf == "SP")
        return SP(d, texto, rural);
    return regra->regra(d, texto);
}

std::string NormalizeStateRegistration(std::string_view registration, std::string_view state) {
    std::string semBrancos;
    for (char c : registration)
        if (c != ' ')
            semBrancos += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    // Blanks are removed everywhere, so inner ones do not prevent the match either.
    if (semBrancos == "ISENTO")
        return semBrancos;
    std::string uf;
    for (char c : state)
        if (c != ' ')
            uf += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    std::string texto;
    // Other characters are dropped silently, not refused as CheckStateRegistration does. The P is
    // kept only while nothing has been written yet, so it can only stand in front.
    for (char c : semBrancos)
        if ((c >= '0' && c <= '9') || (c == 'P' && uf == "SP" && texto.empty()))
            texto += c;
    return texto;
}

std::string StateRegistrationMessage(StateRegistrationAnswer answer) {
    if (answer == srValid)
        return "Inscrição válida.";
    if (answer == srWrongDigit)
        return "Inscrição inválida.";
    // Every answer other than valid or wrong digit shares this text, so the caller needs the enum
    // to tell them apart.
    return "Parâmetros inválidos.";
}

std::string ValidateStateRegistration(std::string_view registration, std::string_view state) {
    StateRegistrationAnswer answer = CheckStateRegistration(registration, state);
    return answer == srValid ? std::string() : StateRegistrationMessage(answer);
}

bool GtinValid(std::string_view gtin) {
    const size_t n = gtin.size();
    if ((n != 8 && n != 12 && n != 13 && n != 14) || !AllDigits(gtin))
        return false;
    int soma = 0;
    // weights 3, 1, 3 ... from the digit left of the check digit
    for (size_t k = 0; k + 1 < n; ++k)
        soma += (gtin[n - 2 - k] - '0') * (k % 2 == 0 ? 3 : 1);
    // Counting from the right lets one loop serve all four lengths. For 12345670 the sum is 60,
    // and the outer modulo turns 10 - 0 into the check digit 0.
    return (10 - soma % 10) % 10 == gtin[n - 1] - '0';
}

bool Ean13Valid(std::string_view ean) {
    return ean.size() == 13 && GtinValid(ean);
}

/*
 * Checks the validators for Brazilian company and personal numbers, state registrations and
 * product bar codes. Each test runs a table of numbers with the expected verdict. For state
 * registrations the status code, its message and the normalised form are checked as well, since
 * callers can ask for any of them.
 */
#include "platform/rtl/DocumentValidator.h"

#include <gtest/gtest.h>

// Each check digit is broken on its own: 182 at the end spoils the second digit of the valid 181,
// and 171 the first. Only bare digits pass, so a punctuated number must be stripped by the caller
// beforehand.
TEST(DocumentValidator, CnpjAndCpfCheckDigits) {
    struct Case {
        bool (*check)(std::string_view);
        const char* text;
        bool valid;
    } cases[] = {
        {CnpjValid, "11222333000181", true},      {CnpjValid, "11444777000161", true},
        {CnpjValid, "11222333000182", false},     {CnpjValid, "11222333000171", false},
        {CnpjValid, "1122233300018", false},      {CnpjValid, "112223330001810", false},
        {CnpjValid, "11.222.333/0001-81", false}, {CnpjValid, "", false},
        {CpfValid, "52998224725", true},          {CpfValid, "11144477735", true},
        {CpfValid, "52998224726", false},         {CpfValid, "52998224715", false},
        {CpfValid, "5299822472", false},          {CpfValid, "5299822472a", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.check(c.text), c.valid) << c.text;
}

// The two numbers of each row differ in the last digit alone, so a failure points at that state's
// check digit rule and not at length or characters.
TEST(DocumentValidator, StateRegistrationOfEveryState) {
    struct Case {
        const char* uf;
        const char* valid;
        const char* wrongDigit;
    } cases[] = {
        {"AC", "0100482300112", "0100482300113"},
        {"AL", "240000048", "240000049"},
        {"AM", "042933684", "042933685"},
        {"AP", "030123459", "030123458"},
        {"BA", "12345663", "12345664"},
        {"CE", "060000015", "060000016"},
        {"DF", "0730000100109", "0730000100108"},
        {"ES", "999999990", "999999991"},
        {"GO", "109876547", "109876548"},
        {"MA", "120000385", "120000386"},
        {"MG", "0623079040081", "0623079040082"},
        {"MS", "283115947", "283115948"},
        {"MT", "00130000019", "00130000018"},
        {"PA", "159999995", "159999996"},
        {"PB", "060000015", "060000016"},
        {"PE", "032141840", "032141841"},
        {"PI", "012345679", "012345678"},
        {"PR", "1234567850", "1234567851"},
        {"RJ", "99999993", "99999994"},
        {"RN", "200400401", "200400402"},
        {"RO", "00000000625213", "00000000625214"},
        {"RR", "240066281", "240066282"},
        {"RS", "2243658792", "2243658793"},
        {"SC", "251040852", "251040853"},
        {"SE", "271234563", "271234564"},
        {"SP", "110042490114", "110042490115"},
        {"TO", "29010227836", "29010227837"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(CheckStateRegistration(c.valid, c.uf), srValid) << c.uf;
        // The text form reports success as an empty string, unlike StateRegistrationMessage, which
        // has a sentence for srValid too.
        EXPECT_EQ(ValidateStateRegistration(c.valid, c.uf), "") << c.uf;
        EXPECT_EQ(CheckStateRegistration(c.wrongDigit, c.uf), srWrongDigit) << c.uf;
        EXPECT_EQ(ValidateStateRegistration(c.wrongDigit, c.uf), "Inscrição inválida.") << c.uf;
        // A missing number is reported as such for every state in the table, not as a wrong
        // length.
        EXPECT_EQ(CheckStateRegistration("", c.uf), srNoNumber) << c.uf;
        EXPECT_EQ(ValidateStateRegistration("", c.uf), "Parâmetros inválidos.") << c.uf;
    }
    EXPECT_EQ(CheckStateRegistration("123", ""), srUnknownState);
    EXPECT_EQ(CheckStateRegistration("ISENTO", "SP"), srBadCharacters);
    // Seven digits where RJ has eight: the length is reported, not the check digit.
    EXPECT_EQ(CheckStateRegistration("9999999", "RJ"), srWrongLength);
    // Punctuation and a lower-case state are accepted; these are the digits of the RJ row above.
    EXPECT_EQ(CheckStateRegistration("99.999.99-3", "rj"), srValid);
    EXPECT_EQ(StateRegistrationMessage(srValid), "Inscrição válida.");
}

// Blanks, dots, slashes and hyphens go, letters become upper case and the state may be given in
// either case. The word for an exempt holder is kept as ISENTO, although CheckStateRegistration
// answers srBadCharacters for it with SP.
TEST(DocumentValidator, StateRegistrationNormalised) {
    const struct {
        const char* registration;
        const char* uf;
        const char* normalised;
    } cases[] = {
        {"99.999.99-3", "RJ", "99999993"},
        {" 224/3658792 ", "rs", "2243658792"},
        {"P-01100424.3/002", "SP", "P011004243002"},
        {"P-01100424.3/002", "MG", "011004243002"}, // the rural letter belongs to SP alone
        {" isento ", "SP", "ISENTO"},
        {"", "SP", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(NormalizeStateRegistration(c.registration, c.uf), c.normalised) << c.registration;
}

// Valid codes of 8, 12, 13 and 14 digits appear, and only those of 13 pass as EAN-13. Weighting
// the digits before the last by 3 and 1 in turn from the right gives 86 for 96385074, and the
// final 4 brings it to 90. The code 400638133393 has an allowed length, so its check digit is what
// fails it.
TEST(DocumentValidator, GtinOfEachLengthAndEan13) {
    struct Case {
        const char* code;
        bool gtin;
        bool ean13;
    } cases[] = {
        {"96385074", true, false},      {"96385075", false, false},      {"036000291452", true, false},
        {"036000291453", false, false}, {"4006381333931", true, true},   {"4006381333932", false, false},
        {"7891000315507", true, true},  {"10012345678902", true, false}, {"10012345678903", false, false},
        {"400638133393", false, false}, {"400638133393a", false, false}, {"", false, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(GtinValid(c.code), c.gtin) << c.code;
        EXPECT_EQ(Ean13Valid(c.code), c.ean13) << c.code;
    }
}

/*
 * Exercises the state-registration checker through the shared library, as the program reaches it.
 * One table drives a valid and a wrong number for each listed rule; the remaining tests cover the
 * other answer codes, the messages and the failures to load. Most calls name the library by its
 * full path, while one test uses the lookup beside the executable, so the library must be built
 * and present there before the tests run.
 */
#include "platform/rtl/Exception.h"
#include "sales/foundation/InscricaoEstadual.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

struct CasoIE {
    const char* uf;
    const char* valida;
    // Differs from the valid number in a check digit only, which is not always the last character:
    // in the SP number starting with P it is the ninth digit after the letter. For SC 251040852,
    // weights 9 down to 2 sum to 119; 119 mod 11 is 9, and 11 - 9 gives the final 2, so 3 is
    // wrong.
    const char* digitoErrado;
};

// Published example numbers of each state's rule, and the same with a wrong check digit.
const CasoIE kCasos[] = {
    {"AC", "0100482300112", "0100482300113"},
    {"AL", "240000048", "240000049"},
    {"AM", "042933684", "042933685"},
    {"AP", "030123459", "030123458"},
    {"BA", "12345663", "12345664"},
    {"BA", "100000306", "100000307"},
    {"BA", "61234557", "61234558"}, // modulus 11 branch
    {"CE", "060000015", "060000016"},
    {"DF", "0730000100109", "0730000100108"},
    {"ES", "999999990", "999999991"},
    {"GO", "109876547", "109876548"},
    {"MA", "120000385", "120000386"},
    {"MG", "0623079040081", "0623079040082"},
    {"MS", "283115947", "283115948"},
    {"MT", "00130000019", "00130000018"},
    {"MT", "130000019", "130000018"},
    {"PA", "159999995", "159999996"},
    {"PB", "060000015", "060000016"},
    {"PE", "032141840", "032141841"},
    {"PE", "18100100000049", "18100100000048"},
    {"PI", "012345679", "012345678"},
    {"PR", "1234567850", "1234567851"},
    {"RJ", "99999993", "99999994"},
    {"RN", "200400401", "200400402"},
    {"RN", "2000400400", "2000400401"},
    {"RO", "00000000625213", "00000000625214"},
    {"RO", "101625213", "101625214"},
    {"RR", "240066281", "240066282"},
    {"RS", "2243658792", "2243658793"},
    {"SC", "251040852", "251040853"},
    {"SE", "271234563", "271234564"},
    {"SP", "110042490114", "110042490115"},
    {"SP", "P011004243002", "P011004244002"},
    {"TO", "29010227836", "29010227837"},
};

class InscricaoEstadualTest : public ::testing::Test {
protected:
    unsigned char Consiste(const std::string& uf, const std::string& ie) {
        // The path comes from the build as a macro.
        return ConsisteInscricaoEstadualArquivo(KORVEL_DLLINSC_PATH, uf, ie, false);
    }
};

} // namespace

TEST_F(InscricaoEstadualTest, EveryStateValidAndWrongDigit) {
    for (const auto& c : kCasos) {
        EXPECT_EQ(Consiste(c.uf, c.valida), 0) << c.uf << " " << c.valida;
        EXPECT_EQ(Consiste(c.uf, c.digitoErrado), 1) << c.uf << " " << c.digitoErrado;
    }
}

TEST_F(InscricaoEstadualTest, ParameterAnswers) {
    EXPECT_EQ(Consiste("XX", "123"), 6);
    EXPECT_EQ(Consiste("SP", ""), 3);
    EXPECT_EQ(Consiste("SP", "ISENTO"), 4);
    // Seven digits where this state's numbers have eight.
    EXPECT_EQ(Consiste("RJ", "9999999"), 5);
    // The state is accepted in lower case, and dots and hyphens are dropped before the digits are
    // counted.
    EXPECT_EQ(Consiste("rj", "99.999.99-3"), 0);
    EXPECT_EQ(Consiste("AL", "250000048"), 1); // outside the state's prefix
}

TEST_F(InscricaoEstadualTest, LoadedBesideTheProgramAndMessagesShown) {
    std::vector<std::string> mostradas;
    // Collects the messages in order instead of showing them, so the test runs without a window.
    auto exibe = [&](const std::string& m) { mostradas.push_back(m); };
    EXPECT_EQ(ConsisteInscricaoEstadualDll("SC", "251040852", true, exibe), 0);
    EXPECT_EQ(ConsisteInscricaoEstadualDll("SC", "251040853", true, exibe), 1);
    EXPECT_EQ(ConsisteInscricaoEstadualDll("ZZ", "1", true, exibe), 6);
    // With false the answer is the same but no message is issued, so four calls leave three texts.
    EXPECT_EQ(ConsisteInscricaoEstadualDll("SC", "251040852", false, exibe), 0);
    EXPECT_EQ(mostradas,
              (std::vector<std::string>{"Inscrição válida.", "Inscrição inválida.", "Parâmetros inválidos."}));
}

TEST_F(InscricaoEstadualTest, MissingLibraryOrFunction) {
    try {
        ConsisteInscricaoEstadualArquivo("/nonexistent/DllInscE32.so", "SP", "1", false);
        // Reached only if the call did not throw, which would otherwise pass unnoticed.
        ADD_FAILURE();
    } catch (const Exception& e) {
        // The message names a fixed file, not the path that was passed in.
        EXPECT_EQ(e.Message(), " \"DllInscE32.Dll\" não encontrada. Favor copiá-la para a pasta do executável. ");
    }
    try {
        // a library without the function
        ConsisteInscricaoEstadualArquivo("libz.so.1", "SP", "1", false);
        ADD_FAILURE();
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), "Download não encontrado na Dll");
    }
}

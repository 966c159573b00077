/*
 * Checks TPerfilFiscora from outside, through the texts, enumerators and exceptions it gives back.
 * A state code leads to a profile, and the profile decides the "T" or "F" answered for a
 * functionality, so the tests cover the state lookup, the answers per state and the failures for
 * unknown names. Another test samples the requirement tables, which are asked with a profile
 * directly instead of a state. Failures are compared by their full message, so rewording a message
 * in the class also means changing it here.
 */
#include "shared/paf/KVUPerfilFiscora.h"

#include "platform/rtl/Exception.h"

#include <gtest/gtest.h>

namespace {

// The answers per functionality for a state without profile (RJ) and for T (TO), V (SC), W (MS).
struct TLinhaMatriz {
    const char* Funcionalidade;
    const char* Respostas; // RJ, TO, SC, MS
};

// The position within Respostas is the link to the state: character i belongs to estados[i] in the
// matrix test, so both orders must change together. "FTFF" for "GERAR_ARQ_1704" reads RJ "F", TO
// "T", SC "F", MS "F".
constexpr TLinhaMatriz kMatriz[] = {
    {"EXIGEPAF", "FTTT"},
    {"EMITIRDAVNAOFISCAL", "TTTT"},
    {"EMITIRPREVENDA", "TTTT"},
    {"REGISTRARNOTAMANUAL", "TFFF"},
    {"GERAR_ESPELHO_MFD", "FTTT"},
    {"GERAR_VENDAS_IDENTIFICADAS", "FTTT"},
    {"GERAR_ARQ_1704", "FTFF"},
    {"BLOQUEAR_NF_ECF_FORA", "FFFF"},
    {"GERAR_LEITURA_MFD", "FTTT"},
    {"GERAR_FISCO_REDUCAO_Z", "FFTF"},
    {"BLOQUEAR_FISCO_REDUCAO_Z", "FFTF"},
    {"GERAR_FISCO_ESTOQUE", "FFTF"},
    {"GERAR_AUTO_REGISTROS_FISCORA", "FFTT"},
    {"PERMITIR_TROCO_TEF", "FFTF"},
};

TEST(PerfilFiscora, AnswerMatrixOfEveryFunctionality) {
    const TPerfilFiscora perfil;
    const char* estados[] = {"RJ", "TO", "SC", "MS"};
    // EXPECT_EQ goes on after a mismatch, so one run reports each wrong cell; the streamed
    // functionality and state tell which one it was.
    for (const TLinhaMatriz& l : kMatriz)
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(perfil.FuncionalidadeEstado(l.Funcionalidade, estados[i]), std::string(1, l.Respostas[i]))
                << l.Funcionalidade << " " << estados[i];
}

TEST(PerfilFiscora, StatesAndProfiles) {
    const TPerfilFiscora perfil;
    EXPECT_EQ(perfil.PerfilEstadoToStr("RJ"), "");
    EXPECT_EQ(perfil.PerfilEstadoToStr("TO"), "T");
    EXPECT_EQ(perfil.PerfilEstadoToStr("SC"), "V");
    // Letter case does not matter in a state code, in this lookup or in FuncionalidadeEstado
    // below.
    EXPECT_EQ(perfil.PerfilEstadoToStr("sc"), "V");
    EXPECT_EQ(perfil.PerfilEstadoToStr("Pi"), "W");
    EXPECT_EQ(perfil.FuncionalidadeEstado("PERMITIR_TROCO_TEF", "sc"), "T");
    // Blanks around a code are not trimmed away, and an empty code is an error, not a state
    // without profile. ADD_FAILURE throws nothing, so the catch cannot swallow it when a bad code
    // is accepted.
    for (const char* ruim : {" SC", "SC ", "XX", ""}) {
        try {
            perfil.PerfilEstado(ruim);
            ADD_FAILURE() << "aceitou '" << ruim << "'";
        } catch (const Exception& e) {
            EXPECT_EQ(e.Message(), "Estado informado inválido.");
        }
    }
    // No profile anywhere else: "REGISTRARNOTAMANUAL" on for the 23 states without one.
    int semPerfil = 0;
    // These 23 codes with TO, SC, MS and PI make up the 27 Brazilian federative units, so none is
    // left unchecked.
    for (const char* uf : {"AC", "AL", "AM", "AP", "BA", "CE", "DF", "ES", "GO", "MA", "MG", "MT",
                           "PA", "PB", "PE", "PR", "RJ", "RN", "RO", "RR", "RS", "SE", "SP"}) {
        EXPECT_EQ(perfil.PerfilEstado(uf), TEnumPerfil::pPerfil_NaoDefinido) << uf;
        // The comparison adds 1 for "T" and 0 for any other answer.
        semPerfil += perfil.FuncionalidadeEstado("REGISTRARNOTAMANUAL", uf) == "T";
    }
    EXPECT_EQ(semPerfil, 23);
    EXPECT_EQ(perfil.FuncionalidadeEstado("REGISTRARNOTAMANUAL", "PI"), "F");
}

TEST(PerfilFiscora, FunctionalityTextsAndUnknownOnes) {
    const TPerfilFiscora perfil;
    EXPECT_EQ(perfil.FuncionalidadeEstado("gerar_fisco_estoque", "SC"), "T");
    try {
        perfil.FuncionalidadeEstado("NAO_EXISTE", "TO");
        ADD_FAILURE() << "aceitou funcionalidade desconhecida";
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), "Requisito/Funcionalidade não definido.");
    }
    // A state without a profile answers the same failure, never an empty text.
    for (const std::string& nome : {std::string("NAO_EXISTE"), std::string(100000, '9'), std::string()})
        for (const char* uf : {"RJ", "SP", "MG", "SC"}) {
            // RJ, SP and MG have no profile and SC has one, so the unknown name is tried on both
            // kinds of state. The names cover an ordinary text, a very long one and the empty one.
            try {
                perfil.FuncionalidadeEstado(nome, uf);
                ADD_FAILURE() << uf << " aceitou funcionalidade desconhecida";
            } catch (const Exception& e) {
                EXPECT_EQ(e.Message(), "Requisito/Funcionalidade não definido.") << uf;
            }
        }
    // The starting "X" shows that the output text is left untouched when the call throws; an empty
    // start could not be told from a cleared text.
    std::string anterior = "X";
    EXPECT_THROW(perfil.FuncionalidadeParaStr(TEnumFuncionalidadeFiscora::fpNaoDefinida,
                                              TEnumPerfil::pPerfil_NaoDefinido, anterior, "RJ"),
                 Exception);
    EXPECT_EQ(anterior, "X");
}

// Spot checks chosen so that a shifted row or column shows up: "LIX.5" and "LIX.6" differ under
// the same profile.
TEST(PerfilFiscora, RequirementTables) {
    const TPerfilFiscora p;
    using enum TEnumPerfil;
    using enum TEnumRequisitoPerfil;
    EXPECT_EQ(p.RequisitoIV("IV.3", pPerfil_NaoDefinido), rpAceito);
    EXPECT_EQ(p.RequisitoIV("IV.1", pPerfil_NaoDefinido), rpNulo);
    EXPECT_EQ(p.RequisitoV("V.10", pPerfil_W), rpExigido);
    EXPECT_EQ(p.RequisitoVII("VII.13", pPerfil_T), rpNaoExistenteER);
    EXPECT_EQ(p.RequisitoVII("VII.23", pPerfil_W), rpNaoExigido);
    EXPECT_EQ(p.RequisitoXII("XII.5", pPerfil_V), rpNaoExistenteER);
    EXPECT_EQ(p.RequisitoXVI("XVI.4A2", pPerfil_T), rpAceito);
    EXPECT_EQ(p.RequisitoXXVI("XXVI.7", pPerfil_T), rpAceito);
    EXPECT_EQ(p.RequisitoXXVIII("XXVIII.2", pPerfil_T), rpNulo);
    EXPECT_EQ(p.RequisitoXXVIII("XXVIII.3A", pPerfil_W), rpAceito);
    EXPECT_EQ(p.RequisitoLVIII("LVIII.4.2.3", pPerfil_T), rpNaoAceito);
    EXPECT_EQ(p.RequisitoLIX("LIX.5", pPerfil_V), rpExigido);
    EXPECT_EQ(p.RequisitoLIX("LIX.6", pPerfil_V), rpNulo);
}

} // namespace

/*
 * Answers questions about fiscal documents per state from two constant tables. One holds a row of
 * bit sets for a state, the other maps a textual key to the set to look in and the bit to look
 * for. ConsultaRegraUF combines the two, while ConsultaFormaEmissaoCFe reads the default columns
 * of the state's row. A changed permission is thus an edit of the table, not of the code.
 */
#include "fiscal/edocs/vault/KVUParamsFiscais.h"

#include "shared/base/KVUKorvelException.h"

#include <array>
#include <cstdint>
#include <string_view>

namespace {

// TModelos and TContingencias as bit sets.
enum TModelo : std::uint8_t { mf2D = 1, mf55 = 2, mf65 = 4, mf59 = 8 };
// The values are powers of two so that they can be joined with | and tested with &; a further
// member must take the next free bit.
enum TContingencia : std::uint8_t { ct65Offline = 1, ct55Contingencia = 2 };

// The first two numbers are sets of several bits; the two defaults hold one bit, or 0 where the
// state has no default.
struct TLinhaFiscal {
    std::string_view UF;
    std::uint8_t pModelos;
    std::uint8_t pContingencias;
    std::uint8_t pModeloPadraoCFe;
    std::uint8_t pContingenciaPadraoCFe;
};

// The usual set, 1 | 2 | 4 = 7. It leaves out mf59, which São Paulo's row adds itself.
constexpr std::uint8_t Modelos = mf2D | mf55 | mf65;
constexpr std::uint8_t Contingencias = ct65Offline | ct55Contingencia;

// Mato Grosso has no row.
constexpr std::array<TLinhaFiscal, 26> Tabela = {{
    {"AC", Modelos, Contingencias, mf65, ct65Offline}, {"AL", Modelos, Contingencias, mf65, ct65Offline},
    {"AP", Modelos, Contingencias, mf65, ct65Offline}, {"AM", Modelos, Contingencias, mf65, ct65Offline},
    {"BA", Modelos, Contingencias, mf65, ct65Offline}, {"CE", Modelos, Contingencias, mf65, ct65Offline},
    {"DF", Modelos, Contingencias, mf65, ct65Offline}, {"ES", Modelos, Contingencias, mf65, ct65Offline},
    {"GO", Modelos, Contingencias, mf65, ct65Offline}, {"MA", Modelos, Contingencias, mf65, ct65Offline},
    {"MS", Modelos, Contingencias, mf65, ct65Offline}, {"MG", mf2D | mf55, Contingencias, mf65, ct65Offline},
    {"PA", Modelos, Contingencias, mf65, ct65Offline}, {"PB", Modelos, Contingencias, mf65, ct65Offline},
    {"PR", Modelos, Contingencias, mf65, ct65Offline}, {"PE", Modelos, Contingencias, mf65, ct65Offline},
    {"PI", Modelos, Contingencias, mf65, ct65Offline}, {"RJ", Modelos, Contingencias, mf65, ct65Offline},
    {"RN", Modelos, Contingencias, mf65, ct65Offline}, {"RS", Modelos, Contingencias, mf65, ct65Offline},
    {"RO", Modelos, Contingencias, mf65, ct65Offline}, {"RR", Modelos, Contingencias, mf65, ct65Offline},
    {"SC", mf2D | mf55, ct55Contingencia, 0, 0},       {"SP", mf2D | mf55 | mf65 | mf59, ct55Contingencia, mf59, 0},
    {"SE", Modelos, Contingencias, mf65, ct65Offline}, {"TO", Modelos, Contingencias, mf65, ct65Offline},
}};

// The rule of each key: which set of the row it tests, and for which member.
struct TRegra {
    std::string_view Chave;
    // A pointer to a member, so one rule can name either pModelos or pContingencias without a
    // branch in the lookup.
    std::uint8_t TLinhaFiscal::*Conjunto;
    std::uint8_t Membro;
};

constexpr std::array<TRegra, 6> Regras = {{
    {"2D_CUPOM_FISCAL", &TLinhaFiscal::pModelos, mf2D},
    {"55_NFE", &TLinhaFiscal::pModelos, mf55},
    {"55_NFE_CONTINGENCIA", &TLinhaFiscal::pContingencias, ct55Contingencia},
    {"65_NFCE", &TLinhaFiscal::pModelos, mf65},
    {"65_NFCE_OFFLINE", &TLinhaFiscal::pContingencias, ct65Offline},
    {"59_CFE_SAT", &TLinhaFiscal::pModelos, mf59},
}};

// Ignores case for ASCII letters; spaces are not trimmed, so "SP " does not match "SP".
bool MesmoTexto(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) {
        return false;
    }
    for (std::size_t i = 0; i < a.size(); ++i) {
        auto maiuscula = [](char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; };
        if (maiuscula(a[i]) != maiuscula(b[i])) {
            return false;
        }
    }
    return true;
}

// The result points into the constant table, so it stays valid and must not be freed; null means
// that the state has no row.
const TLinhaFiscal* Linha(const std::string& pUF) {
    for (const auto& linha : Tabela) {
        if (MesmoTexto(linha.UF, pUF)) {
            return &linha;
        }
    }
    return nullptr;
}

} // namespace

bool TParamsFiscais::ConsultaRegraUF(const std::string& pUF, const std::string& pChave) {
    const TLinhaFiscal* linha = Linha(pUF);
    // Leaves before the key is looked at, so an unknown key raises just for states that have a
    // row.
    if (linha == nullptr) {
        return false;
    }
    for (const auto& regra : Regras) {
        if (MesmoTexto(regra.Chave, pChave)) {
            // The member pointer binds tighter than &. For SC and "65_NFCE_OFFLINE" this is 2 & 1
            // = 0, hence false; "55_NFE_CONTINGENCIA" gives 2 & 2 = 2, hence true.
            return (linha->*regra.Conjunto & regra.Membro) != 0;
        }
    }
    throw TKorvelException("Chave desconhecida.");
}

std::string TParamsFiscais::ConsultaFormaEmissaoCFe(const std::string& pUF) {
    const TLinhaFiscal* linha = Linha(pUF);
    if (linha == nullptr) {
        return "";
    }
    // AC has mf65 and ct65Offline and gives "65.0"; SP fails this test and gives "59.0" below; SC
    // has 0 in both columns and ends with the empty text.
    if (linha->pModeloPadraoCFe & mf65) {
        return (linha->pContingenciaPadraoCFe & ct65Offline) ? "65.0" : "65.1";
    }
    if (linha->pModeloPadraoCFe & mf59) {
        return "59.0";
    }
    return "";
}

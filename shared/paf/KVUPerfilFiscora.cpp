/*
 * Answers whether a checkout functionality applies in a Brazilian state, using constant tables
 * alone. A state code leads to a profile; the functionality leads to a requirement table, an item
 * in it and a rule; the item's situation under that profile is then turned by the rule into "T" or
 * "F". FuncionalidadeEstado runs the whole path, while the Requisito methods expose the single
 * tables. No state is kept between calls, and unknown states or functionalities without a
 * situation raise an exception.
 */
#include "shared/paf/KVUPerfilFiscora.h"

#include "platform/rtl/Exception.h"

#include <algorithm>
#include <array>
#include <string_view>

namespace {

using enum TEnumRequisitoPerfil;
using enum TEnumPerfil;
using enum TEnumFuncionalidadeFiscora;

// Letters a to z only, as the checkout sends them.
std::string MaiusculasAscii(std::string s) {
    // Bytes outside a to z pass unchanged, so the result does not depend on the locale and
    // accented letters stay as they came.
    for (char& c : s)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    return s;
}

struct TEstadoPerfil {
    std::string_view Estado;
    TEnumPerfil Perfil;
};

// Most states have no profile, which is a valid answer and not an error. Keep the size equal to
// the number of rows: with fewer rows the remainder would be filled with blank entries, and an
// empty state text would match one instead of raising.
constexpr std::array<TEstadoPerfil, 27> kEstados{{
    {"AC", pPerfil_NaoDefinido}, {"AL", pPerfil_NaoDefinido}, {"AM", pPerfil_NaoDefinido}, {"AP", pPerfil_NaoDefinido},
    {"BA", pPerfil_NaoDefinido}, {"CE", pPerfil_NaoDefinido}, {"DF", pPerfil_NaoDefinido}, {"ES", pPerfil_NaoDefinido},
    {"GO", pPerfil_NaoDefinido}, {"MA", pPerfil_NaoDefinido}, {"MG", pPerfil_NaoDefinido}, {"MT", pPerfil_NaoDefinido},
    {"PA", pPerfil_NaoDefinido}, {"PB", pPerfil_NaoDefinido}, {"PE", pPerfil_NaoDefinido}, {"PR", pPerfil_NaoDefinido},
    {"RJ", pPerfil_NaoDefinido}, {"RN", pPerfil_NaoDefinido}, {"RO", pPerfil_NaoDefinido}, {"RR", pPerfil_NaoDefinido},
    {"RS", pPerfil_NaoDefinido}, {"SE", pPerfil_NaoDefinido}, {"SP", pPerfil_NaoDefinido}, {"TO", pPerfil_T},
    {"SC", pPerfil_V},           {"MS", pPerfil_W},           {"PI", pPerfil_W},
}};

// One item: its situation for the profiles none, T, V and W.
struct TLinhaRequisito {
    std::string_view Item;
    TEnumRequisitoPerfil Nenhum, T, V, W;
};

// Short names that keep the tables below readable. These are situations; the A here has nothing to
// do with TRegra::A.
constexpr auto E = rpExigido;
constexpr auto EUF = rpExigidoUF;
constexpr auto NE = rpNaoExigido;
constexpr auto A = rpAceito;
constexpr auto NAC = rpNaoAceito;
constexpr auto Q = rpNaoExistenteER;
// In a table cell this has the same effect as a missing item: FuncionalidadeParaStr raises on it.
constexpr auto N = rpNulo;

// The first value column serves direct callers of RequisitoIV only, because FuncionalidadeParaStr
// does not consult a table when the state has no profile.
constexpr TLinhaRequisito kIV[] = {
    {"IV.1", N, E, E, E}, {"IV.2", A, A, A, A}, {"IV.3", A, A, A, A}, {"IV.4", A, A, A, A}, {"IV.5", A, A, A, A},
};

constexpr TLinhaRequisito kV[] = {
    {"V.1", N, E, E, E}, {"V.2", N, E, E, E},  {"V.3", N, E, E, E},  {"V.4", N, E, E, E},
    {"V.5", N, E, E, E}, {"V.6", N, E, E, E},  {"V.7", N, E, E, E},  {"V.8", N, E, E, E},
    {"V.9", N, E, E, E}, {"V.10", N, E, E, E}, {"V.11", N, A, A, A},
};

// Rows need not be in numeric order, since the lookup scans them all. VII.5A is required under
// profile T alone, so fpGerarArquivo1704 gives "T" there and "F" under V and W. Items marked Q are
// known but have their own situation, which unlike N does not raise.
constexpr TLinhaRequisito kVII[] = {
    {"VII.1", N, E, E, E},    {"VII.2", N, E, E, E},  {"VII.3", N, E, E, E},  {"VII.4", N, E, E, E},
    {"VII.5", N, E, E, E},    {"VII.6", N, E, E, E},  {"VII.7", N, E, E, E},  {"VII.8", N, E, E, E},
    {"VII.11", N, E, E, E},   {"VII.12", N, E, E, E}, {"VII.14", N, E, E, E}, {"VII.15", N, E, E, E},
    {"VII.16", N, E, E, E},   {"VII.17", N, E, E, E}, {"VII.18", N, E, E, E}, {"VII.19", N, E, E, E},
    {"VII.20", N, E, E, E},   {"VII.21", N, E, E, E}, {"VII.22", N, E, E, E}, {"VII.5A", N, E, NE, NE},
    {"VII.9", N, Q, Q, Q},    {"VII.10", N, Q, Q, Q}, {"VII.13", N, Q, Q, Q}, {"VII.23", N, E, E, NE},
    {"VII.24", N, E, NE, NE},
};

constexpr TLinhaRequisito kXII[] = {
    {"XII.1", N, E, E, E}, {"XII.2", N, Q, Q, Q}, {"XII.3", N, Q, Q, Q}, {"XII.4", N, Q, Q, Q}, {"XII.5", N, Q, Q, Q},
};

// XVI.4A1 is the one item whose answer depends on the state as well as the profile; rule C
// resolves it.
constexpr TLinhaRequisito kXVI[] = {
    {"XVI.1", N, E, E, E},  {"XVI.2", N, E, E, E},         {"XVI.3", N, E, E, E},
    {"XVI.4", N, E, E, E},  {"XVI.4A", N, E, E, E},        {"XVI.4B", N, E, E, E},
    {"XVI.4C", N, E, E, E}, {"XVI.4A1", N, EUF, EUF, EUF}, {"XVI.4A2", N, A, A, A},
};

// From XXVI.5 on, profile T merely accepts what V and W require, so fpGerarAutoRegistrosFiscora is
// "F" under T and "T" under the other two.
constexpr TLinhaRequisito kXXVI[] = {
    {"XXVI.1", N, E, E, E}, {"XXVI.2", N, E, E, E}, {"XXVI.3", N, E, E, E}, {"XXVI.4", N, E, E, E},
    {"XXVI.5", N, A, E, E}, {"XXVI.6", N, A, E, E}, {"XXVI.7", N, A, E, E},
};

// XXVIII.7 is not accepted under any of the three profiles, so both functionalities that point to
// it give "F" there, one through rule A and the other through rule B.
constexpr TLinhaRequisito kXXVIII[] = {
    {"XXVIII.1", N, E, E, E},  {"XXVIII.3", N, E, E, E},       {"XXVIII.4", N, E, E, E},
    {"XXVIII.6", N, E, E, E},  {"XXVIII.8", N, E, E, E},       {"XXVIII.9", N, E, E, E},
    {"XXVIII.2A", N, E, E, A}, {"XXVIII.2B", N, NAC, NAC, A},  {"XXVIII.3A", N, NAC, NAC, A},
    {"XXVIII.5", N, Q, Q, Q},  {"XXVIII.7", N, NAC, NAC, NAC},
};

constexpr TLinhaRequisito kLVIII[] = {
    {"LVIII.1", N, A, E, A},       {"LVIII.2", N, A, E, A},     {"LVIII.3", N, A, E, A}, {"LVIII.4", N, A, E, A},
    {"LVIII.5", N, A, E, A},       {"LVIII.6", N, A, E, A},     {"LVIII.7", N, A, E, A}, {"LVIII.8", N, A, E, A},
    {"LVIII.4.2.3", N, NAC, E, A}, {"LVIII.4.3", N, NAC, E, A},
};

constexpr TLinhaRequisito kLIX[] = {
    {"LIX.1", N, A, E, A}, {"LIX.2", N, A, E, A}, {"LIX.3", N, A, E, A}, {"LIX.4", N, A, E, A}, {"LIX.5", N, A, E, A},
};

template <std::size_t K>
TEnumRequisitoPerfil Procura(const TLinhaRequisito (&pTabela)[K], const std::string& pItem, TEnumPerfil pPerfil) {
    // The item must match exactly, including case. A profile outside the four leaves the switch
    // without returning, and the scan then ends in rpNulo, just as for an unknown item.
    for (const TLinhaRequisito& l : pTabela) {
        if (l.Item != pItem)
            continue;
        switch (pPerfil) {
        case pPerfil_NaoDefinido:
            return l.Nenhum;
        case pPerfil_T:
            return l.T;
        case pPerfil_V:
            return l.V;
        case pPerfil_W:
            return l.W;
        }
    }
    return rpNulo;
}

// How a situation becomes an answer. A gives "T" unless the item is not accepted, B needs it to be
// required, and C does too but counts a state-dependent requirement only for SC. P looks at the
// profile alone, and Nenhuma has no answer.
enum class TRegra { Nenhuma, P, A, B, C };

using TRequisito = TEnumRequisitoPerfil (TPerfilFiscora::*)(const std::string&, TEnumPerfil) const;

// Ties a functionality to the method that looks up its item. Tabela is null where no requirement
// table is involved.
struct TLinhaFuncionalidade {
    TEnumFuncionalidadeFiscora Funcionalidade;
    TRequisito Tabela;
    std::string_view Item;
    TRegra Regra;
};

// Item must exist in the table that Tabela reads; a mistyped key compiles but makes the
// functionality raise under every profile.
constexpr TLinhaFuncionalidade kFuncionalidades[] = {
    {fpNaoDefinida, nullptr, "", TRegra::Nenhuma},
    {fpExigeFiscora, nullptr, "", TRegra::P},
    {fpEmitirDAVNaoFiscal, &TPerfilFiscora::RequisitoIV, "IV.3", TRegra::A},
    {fpEmitirPreVenda, &TPerfilFiscora::RequisitoV, "V.11", TRegra::A},
    {fpRegistrarNotaManual, &TPerfilFiscora::RequisitoXXVIII, "XXVIII.7", TRegra::A},
    {fpGerarEspelhoMFD, &TPerfilFiscora::RequisitoVII, "VII.19", TRegra::B},
    {fpGerarVendasIdentificadas, &TPerfilFiscora::RequisitoVII, "VII.22", TRegra::B},
    {fpGerarArquivo1704, &TPerfilFiscora::RequisitoVII, "VII.5A", TRegra::B},
    {fpBloquearNFNaoManualECFForaFuncionamento, &TPerfilFiscora::RequisitoXXVIII, "XXVIII.7", TRegra::B},
    {fpGerarLeituraMFD, &TPerfilFiscora::RequisitoXII, "XII.1", TRegra::B},
    {fpGerarFiscoReducaoZ, &TPerfilFiscora::RequisitoLVIII, "LVIII.4", TRegra::B},
    {fpBloquearFiscoReducaoZ, &TPerfilFiscora::RequisitoLVIII, "LVIII.4.3", TRegra::B},
    {fpGerarFiscoEstoque, &TPerfilFiscora::RequisitoLIX, "LIX.1", TRegra::B},
    {fpGerarAutoRegistrosFiscora, &TPerfilFiscora::RequisitoXXVI, "XXVI.5", TRegra::B},
    {fpPermitirTrocoTEF, &TPerfilFiscora::RequisitoXVI, "XVI.4A1", TRegra::C},
};

// The pointer refers to the constant table and stays valid for the whole run; null means the
// functionality has no row.
const TLinhaFuncionalidade* LinhaFuncionalidade(TEnumFuncionalidadeFiscora pFuncionalidade) {
    for (const TLinhaFuncionalidade& l : kFuncionalidades)
        if (l.Funcionalidade == pFuncionalidade)
            return &l;
    return nullptr;
}

} // namespace

// The match ignores ASCII case but not blanks: "sc" gives pPerfil_V, while " SC" raises.
TEnumPerfil TPerfilFiscora::PerfilEstado(const std::string& pEstado) const {
    const std::string uf = MaiusculasAscii(pEstado);
    for (const TEstadoPerfil& e : kEstados)
        if (e.Estado == uf)
            return e.Perfil;
    throw Exception("Estado informado inválido.");
}

std::string TPerfilFiscora::PerfilEstadoToStr(const std::string& pEstado) const {
    return TEnum::PerfilToStr(PerfilEstado(pEstado));
}

// Expects the full key, such as "IV.3"; "3" or an item of another table gives rpNulo.
TEnumRequisitoPerfil TPerfilFiscora::RequisitoIV(const std::string& pItem, TEnumPerfil pPerfil) const {
    return Procura(kIV, pItem, pPerfil);
}
TEnumRequisitoPerfil TPerfilFiscora::RequisitoV(const std::string& pItem, TEnumPerfil pPerfil) const {
    return Procura(kV, pItem, pPerfil);
}
TEnumRequisitoPerfil TPerfilFiscora::RequisitoVII(const std::string& pItem, TEnumPerfil pPerfil) const {
    return Procura(kVII, pItem, pPerfil);
}
TEnumRequisitoPerfil TPerfilFiscora::RequisitoXII(const std::string& pItem, TEnumPerfil pPerfil) const {
    return Procura(kXII, pItem, pPerfil);
}
TEnumRequisitoPerfil TPerfilFiscora::RequisitoXVI(const std::string& pItem, TEnumPerfil pPerfil) const {
    return Procura(kXVI, pItem, pPerfil);
}
TEnumRequisitoPerfil TPerfilFiscora::RequisitoXXVI(const std::string& pItem, TEnumPerfil pPerfil) const {
    return Procura(kXXVI, pItem, pPerfil);
}
TEnumRequisitoPerfil TPerfilFiscora::RequisitoXXVIII(const std::string& pItem, TEnumPerfil pPerfil) const {
    return Procura(kXXVIII, pItem, pPerfil);
}
TEnumRequisitoPerfil TPerfilFiscora::RequisitoLVIII(const std::string& pItem, TEnumPerfil pPerfil) const {
    return Procura(kLVIII, pItem, pPerfil);
}
TEnumRequisitoPerfil TPerfilFiscora::RequisitoLIX(const std::string& pItem, TEnumPerfil pPerfil) const {
    return Procura(kLIX, pItem, pPerfil);
}

// Fetches the situation first and applies the row's rule second. The state matters only to rule C;
// everything else follows from the profile.
void TPerfilFiscora::FuncionalidadeParaStr(TEnumFuncionalidadeFiscora pFuncionalidade, TEnumPerfil pPerfil,
                                           std::string& pResultado, const std::string& pEstado) const {
    const TLinhaFuncionalidade* linha = LinhaFuncionalidade(pFuncionalidade);
    // Answered from the profile before any lookup, as this functionality has no requirement item
    // and would otherwise raise.
    if (pFuncionalidade == fpExigeFiscora) {
        pResultado = pPerfil == pPerfil_NaoDefinido ? "F" : "T";
        return;
    }
    TEnumRequisitoPerfil situacao = rpNulo;
    // A functionality outside the table fails alike in every state, with a profile or without one.
    if (linha == nullptr || linha->Regra == TRegra::Nenhuma)
        situacao = rpNulo;
    else if (pPerfil == pPerfil_NaoDefinido)
        situacao = rpNaoDefinido;
    else if (linha != nullptr && linha->Tabela != nullptr)
        situacao = (this->*(linha->Tabela))(std::string(linha->Item), pPerfil);
    // rpNaoDefinido passes this check, so a state without a profile still gets an answer: rule A
    // gives "T", as for fpEmitirPreVenda in SP, and rules B and C give "F".
    if (situacao == rpNulo)
        throw Exception("Requisito/Funcionalidade não definido.");

    // Only rules A, B and C get this far: P has returned above, and a missing row or Nenhuma has
    // raised.
    switch (linha == nullptr ? TRegra::Nenhuma : linha->Regra) {
    case TRegra::A:
        pResultado = situacao == rpNaoAceito ? "F" : "T";
        break;
    case TRegra::B:
        pResultado = situacao == rpExigido || situacao == rpExigidoUF ? "T" : "F";
        break;
    case TRegra::C:
        // The conditional covers the whole expression before it. With XVI.4A1 as rpExigidoUF, "sc"
        // gives "T", while PI and TO give "F".
        pResultado = situacao == rpExigido || (situacao == rpExigidoUF && MaiusculasAscii(pEstado) == "SC") ? "T" : "F";
        break;
    case TRegra::P:
    case TRegra::Nenhuma:
        break;
    }
}

// The state is resolved first, so a bad state raises before the functionality text is looked at.
// For fpGerarArquivo1704, TO leads to profile T, VII.5A is required and the result is "T"; SC
// leads to V, where it is not required, giving "F".
std::string TPerfilFiscora::FuncionalidadeEstado(const std::string& pFuncionalidade, const std::string& pEstado) const {
    const TEnumPerfil perfil = PerfilEstado(pEstado);
    const TEnumFuncionalidadeFiscora funcionalidade =
        TEnum::FuncionalidadeFiscoraFromStr(MaiusculasAscii(pFuncionalidade));
    std::string resultado;
    // pEstado goes along with the profile because rule C needs the state itself: MS and PI share
    // profile W, so a profile does not identify a state.
    FuncionalidadeParaStr(funcionalidade, perfil, resultado, pEstado);
    return resultado;
}

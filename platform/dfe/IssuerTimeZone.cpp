/*
 * Finds an issuer's time zone in two constant tables, one by municipality and one by state, and
 * converts times with it. The offset and UTC functions both go through IssuerTimeZone, so an
 * unknown state raises EDFeError from any of the three.
 */
#include "platform/dfe/IssuerTimeZone.h"

#include "platform/dfe/DFeError.h"
#include "platform/dfe/TimeZone.h"
#include "platform/rtl/StrUtils.h"

#include <array>
#include <utility>

namespace {

// The zone of each state, as tzdata assigns them.
constexpr std::array<std::pair<const char*, const char*>, 27> ZonasUF{{
    {"RO", "America/Porto_Velho"}, {"AC", "America/Rio_Branco"}, {"AM", "America/Manaus"},
    {"RR", "America/Boa_Vista"},   {"PA", "America/Belem"},      {"AP", "America/Belem"},
    {"TO", "America/Araguaina"},   {"MA", "America/Fortaleza"},  {"PI", "America/Fortaleza"},
    {"CE", "America/Fortaleza"},   {"RN", "America/Fortaleza"},  {"PB", "America/Fortaleza"},
    {"PE", "America/Recife"},      {"AL", "America/Maceio"},     {"SE", "America/Maceio"},
    {"BA", "America/Bahia"},       {"MG", "America/Sao_Paulo"},  {"ES", "America/Sao_Paulo"},
    {"RJ", "America/Sao_Paulo"},   {"SP", "America/Sao_Paulo"},  {"PR", "America/Sao_Paulo"},
    {"SC", "America/Sao_Paulo"},   {"RS", "America/Sao_Paulo"},  {"MS", "America/Campo_Grande"},
    {"MT", "America/Cuiaba"},      {"GO", "America/Sao_Paulo"},  {"DF", "America/Sao_Paulo"},
}};

// Municipalities (IBGE code) whose zone is not their state's.
constexpr std::array<std::pair<int, const char*>, 1> ZonasMunicipio{{
    {2605459, "America/Noronha"}, // Fernando de Noronha - PE
}};

} // namespace

std::string IssuerTimeZone(const std::string& pUF, int pCodigoMunicipio) {
    // Municipalities come first because their state has a zone too: 2605459 with "PE" gives
    // America/Noronha, not America/Recife. On a match pUF is not read at all.
    for (const auto& [codigo, zona] : ZonasMunicipio)
        if (codigo == pCodigoMunicipio)
            return zona;
    const std::string uf = UpperCase(Trim(pUF));
    for (const auto& [sigla, zona] : ZonasUF)
        if (uf == sigla)
            return zona;
    throw EDFeError("Fuso horário não encontrado para a UF " + (uf.empty() ? std::string("(vazia)") : uf) + ".");
}

// The date matters as well as the zone: for "SP" a local time in January 2018 falls in summer time
// and gives "-02:00", one in July 2018 gives "-03:00".
std::string IssuerZoneOffset(const std::string& pUF, int pCodigoMunicipio, TDateTime pLocal) {
    return OffsetToText(ZoneOffsetAtLocal(IssuerTimeZone(pUF, pCodigoMunicipio), pLocal));
}

TDateTime IssuerTimeFromUTC(const std::string& pUF, int pCodigoMunicipio, TDateTime pUTC) {
    return UTCToZoneTime(IssuerTimeZone(pUF, pCodigoMunicipio), pUTC);
}

/*
 * Writes the price table as fixed-width lines: establishment, one line per good or service, and
 * total. The P1 record supplies the CNPJ of each P2 line and is passed on for P9 as well, so fill
 * it first. P9 must be written after P2, whose loop raises TOT_REG.
 */
#include "fiscal/paf/registers/ACBrPAF_P_Class.h"

#include "fiscal/paf/registers/PAFLayout.h"

using namespace paf;

namespace {

using LP2 = TLayout<TRegistroP2, TRegistroP1>;
// Only P2 needs a table here, as P1 and P9 are built by LinhaX1 and LinhaX9.
constexpr LP2::TCampo kP2[] = {
    {3, 14, N, [](const TRegistroP2&, const TRegistroP1& p1) { return TValorCampo(p1.CNPJ); }},
    {17, 14, X, LP2::De<&TRegistroP2::COD_MERC_SERV>},
    {31, 7, X, LP2::De<&TRegistroP2::CEST>},
    {38, 8, X, LP2::De<&TRegistroP2::NCM>},
    {46, 50, X, LP2::De<&TRegistroP2::DESC_MERC_SERV>},
    {96, 6, X, LP2::De<&TRegistroP2::UN_MED>, TMarca::Validade},
    {102, 1, X, LP2::De<&TRegistroP2::IAT>},
    {103, 1, X, LP2::De<&TRegistroP2::IPPT>},
    {104, 1, X, LP2::De<&TRegistroP2::ST>},
    {105, 4, V2, LP2::De<&TRegistroP2::ALIQ>},
    {109, 12, V2, LP2::De<&TRegistroP2::VL_UNIT>},
};
static_assert(Contiguo<LP2::TCampo>(kP2, 120));

// Codes compare as text, not as numbers: 10 comes before 9.
std::string ChaveP2(const TRegistroP2& r) {
    return r.COD_MERC_SERV;
}

} // namespace

TPAF_P::TPAF_P() {
    LimpaRegistros();
}

TPAF_P::~TPAF_P() = default;

void TPAF_P::LimpaRegistros() {
    FRegistroP1 = std::make_unique<TRegistroP1>();
    FRegistroP2 = std::make_unique<TRegistroP2List>();
    FRegistroP9 = std::make_unique<TRegistroP9>();
}

void TPAF_P::WriteRegistroP1() {
    if (!FRegistroP1)
        return;
    VerificaX1(*this, "P1", "ESTABELECIMENTO", *FRegistroP1);
    Add(LinhaX1(*this, "P1", *FRegistroP1));
}

void TPAF_P::WriteRegistroP2() {
    if (!FRegistroP2 || !FRegistroP1 || FRegistroP2->Count() == 0)
        return;
    // One check covers the whole list, since each line takes this same CNPJ; an empty list has
    // returned before it.
    Check(CNPJValido(FRegistroP1->CNPJ), "(P2) ESTOQUE: O CNPJ \"%s\" digitado é inválido!", FRegistroP1->CNPJ);
    FRegistroP2->SortByKey(ChaveP2, MenorTexto);
    for (const auto& r : *FRegistroP2) {
        Add(MontaLinha<TRegistroP2, TRegistroP1>(*this, "P2", kP2, *r, *FRegistroP1, r->RegistroValido));
        ++FRegistroP9->TOT_REG;
    }
}

void TPAF_P::WriteRegistroP9() {
    if (!FRegistroP9 || !FRegistroP1)
        return;
    VerificaX1(*this, "P9", "TOTALIZAÇÃO", *FRegistroP1);
    Add(LinhaX9(*this, "P9", *FRegistroP1, *FRegistroP9));
}

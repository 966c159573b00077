/*
 * Turns the records of block B into fixed-width lines: the header B1, the sorted replacements B2
 * and the total B9. B1 also supplies the CNPJ of the B2 lines, so it must be filled before they
 * are written. WriteRegistroB2() raises the total while it writes, so WriteRegistroB9() has to
 * come after it.
 */
#include "fiscal/paf/registers/ACBrPAF_B_Class.h"

#include "fiscal/paf/registers/PAFLayout.h"

using namespace paf;

namespace {

using LB2 = TLayout<TRegistroB2, TRegistroB1>;
// The table starts at column 3, after the two characters of "B2". The CNPJ is the one value taken
// from B1 instead of the B2 record.
constexpr LB2::TCampo kB2[] = {
    {3, 14, N, [](const TRegistroB2&, const TRegistroB1& b1) { return TValorCampo(b1.CNPJ); }},
    {17, 3, X, LB2::De<&TRegistroB2::BOMBA>},
    {20, 3, X, LB2::De<&TRegistroB2::BICO>},
    {23, 8, D8, LB2::De<&TRegistroB2::DATA>},
    {31, 6, T6, LB2::De<&TRegistroB2::HORA>},
    {37, 50, X, LB2::De<&TRegistroB2::MOTIVO>, TMarca::Validade},
    {87, 14, N, LB2::De<&TRegistroB2::CNPJ_EMPRESA>},
    {101, 11, N, LB2::De<&TRegistroB2::CPF_TECNICO>},
    {112, 15, X, LB2::De<&TRegistroB2::NRO_LACRE_ANTES>},
    {127, 15, X, LB2::De<&TRegistroB2::NRO_LACRE_APOS>},
    {142, 15, V2, LB2::De<&TRegistroB2::ENCERRANTE_ANTES>},
    {157, 15, V2, LB2::De<&TRegistroB2::ENCERRANTE_APOS>},
};
static_assert(Contiguo<LB2::TCampo>(kB2, 171));

std::string ChaveB2(const TRegistroB2& r) {
    return ChaveData(r.DATA, "yyyymmdd") + r.BOMBA + r.BICO;
}

} // namespace

TPAF_B::TPAF_B() {
    LimpaRegistros();
}

TPAF_B::~TPAF_B() = default;

// References taken earlier from RegistroB1(), RegistroB2() or RegistroB9() are dangling after this
// call.
void TPAF_B::LimpaRegistros() {
    FRegistroB1 = std::make_unique<TRegistroB1>();
    FRegistroB2 = std::make_unique<TRegistroB2List>();
    FRegistroB9 = std::make_unique<TRegistroB9>();
}

void TPAF_B::WriteRegistroB1() {
    if (!FRegistroB1)
        return;
    VerificaX1(*this, "B1", "ESTABELECIMENTO", *FRegistroB1);
    Add(LinhaX1(*this, "B1", *FRegistroB1));
}

void TPAF_B::WriteRegistroB2() {
    if (!FRegistroB2 || !FRegistroB1 || FRegistroB2->Count() == 0)
        return;
    Check(CNPJValido(FRegistroB1->CNPJ),
          "(B2) REGISTRO DE SUBSTITUIÇÃO DA PLACA ELETRÓNICA DE GERENCIAMENTO DE BOMBA DE COMBUSTIVEL: O CNPJ \"%s\" "
          "digitado é inválido!",
          FRegistroB1->CNPJ);
    FRegistroB2->SortByKey(ChaveB2, MenorTexto);
    for (const auto& r : *FRegistroB2) {
        Add(MontaLinha<TRegistroB2, TRegistroB1>(*this, "B2", kB2, *r, *FRegistroB1, r->RegistroValido));
        // Counts lines as they are added, so a second call without LimpaRegistros() in between
        // counts the same records again.
        ++FRegistroB9->TOT_REG;
    }
}

void TPAF_B::WriteRegistroB9() {
    if (!FRegistroB9 || !FRegistroB1)
        return;
    VerificaX1(*this, "B9", "TOTALIZAÇÃO", *FRegistroB1);
    Add(LinhaX9(*this, "B9", *FRegistroB1, *FRegistroB9));
}

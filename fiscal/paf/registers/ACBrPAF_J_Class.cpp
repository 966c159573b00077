/*
 * Writes documents and their items as fixed-width lines laid out by two column tables.
 * WriteRegistroJ1 is the single public write call: it goes through the J1 list twice, first for
 * the document lines and then, through WriteRegistroJ2, for the items of each document. No count
 * is kept, and a repeated call appends the lines again.
 */
#include "fiscal/paf/registers/ACBrPAF_J_Class.h"

#include "fiscal/paf/registers/PAFLayout.h"

using namespace paf;

namespace {

using LJ1 = TLayout<TRegistroJ1>;
constexpr LJ1::TCampo kJ1[] = {
    {3, 14, N, LJ1::De<&TRegistroJ1::CNPJ>},
    {17, 8, D8, LJ1::De<&TRegistroJ1::DATA_EMISSAO>},
    {25, 14, V2, LJ1::De<&TRegistroJ1::SUBTOTAL>},
    {39, 13, V2, LJ1::De<&TRegistroJ1::DESC_SUBTOTAL>},
    {52, 1, X, LJ1::De<&TRegistroJ1::INDICADOR_DESC>},
    {53, 13, V2, LJ1::De<&TRegistroJ1::ACRES_SUBTOTAL>},
    {66, 1, X, LJ1::De<&TRegistroJ1::INDICADOR_ACRES>},
    {67, 14, V2, LJ1::De<&TRegistroJ1::VALOR_LIQUIDO>},
    {81, 1, X, LJ1::De<&TRegistroJ1::INDICADOR_CANC>},
    {82, 13, V2, LJ1::De<&TRegistroJ1::VAL_CANC_ACRES>},
    {95, 1, X, LJ1::De<&TRegistroJ1::ORDEM_APLIC_DES_ACRES>},
    {96, 40, X, LJ1::De<&TRegistroJ1::NOME_CLIENTE>},
    {136, 14, N, LJ1::De<&TRegistroJ1::CPFCNPJ_CLIENTE>},
    {150, 10, N, LJ1::De<&TRegistroJ1::NUMERO_NOTA>},
    {160, 3, X, LJ1::De<&TRegistroJ1::SERIE_NOTA>},
    {163, 44, N, LJ1::De<&TRegistroJ1::CHAVE_NF>},
    {207, 2, Doc, LJ1::De<&TRegistroJ1::TIPO_DOC>, TMarca::Validade},
};
static_assert(Contiguo<LJ1::TCampo>(kJ1, 208));

using LJ2 = TLayout<TRegistroJ2, TRegistroJ1>;
// TRegistroJ1 is the context here, which lets the CNPJ column come from the parent while the other
// fields are read from the item.
constexpr LJ2::TCampo kJ2[] = {
    {3, 14, N, [](const TRegistroJ2&, const TRegistroJ1& j1) { return TValorCampo(j1.CNPJ); }},
    {17, 8, D8, LJ2::De<&TRegistroJ2::DATA_EMISSAO>},
    {25, 3, N, LJ2::De<&TRegistroJ2::NUMERO_ITEM>},
    {28, 14, X, LJ2::De<&TRegistroJ2::CODIGO_PRODUTO>},
    {42, 100, X, LJ2::De<&TRegistroJ2::DESCRICAO>},
    {142, 7, V2, LJ2::De<&TRegistroJ2::QUANTIDADE>},
    {149, 3, X, LJ2::De<&TRegistroJ2::UNIDADE>},
    {152, 8, V2, LJ2::De<&TRegistroJ2::VALOR_UNITARIO>},
    {160, 8, V2, LJ2::De<&TRegistroJ2::DESCONTO_ITEM>},
    {168, 8, V2, LJ2::De<&TRegistroJ2::ACRESCIMO_ITEM>},
    {176, 14, V2, LJ2::De<&TRegistroJ2::VALOR_LIQUIDO>},
    {190, 7, X, LJ2::De<&TRegistroJ2::TOTALIZADOR_PARCIAL>},
    {197, 1, X, LJ2::De<&TRegistroJ2::CASAS_DECIMAIS_QTDE>},
    {198, 1, X, LJ2::De<&TRegistroJ2::CASAS_DECIMAIS_VAL_UNIT>},
    {199, 10, N, LJ2::De<&TRegistroJ2::NUMERO_NOTA>},
    {209, 3, X, LJ2::De<&TRegistroJ2::SERIE_NOTA>},
    {212, 44, N, LJ2::De<&TRegistroJ2::CHAVE_NF>},
    {256, 2, Doc, LJ2::De<&TRegistroJ2::TIPO_DOC>, TMarca::Validade},
};
// The last field starts at 256 and is 2 wide, so the line ends at 256 + 2 - 1 = 257.
static_assert(Contiguo<LJ2::TCampo>(kJ2, 257));

} // namespace

TPAF_J::TPAF_J() {
    LimpaRegistros();
}

TPAF_J::~TPAF_J() = default;

void TPAF_J::LimpaRegistros() {
    FRegistroJ1 = std::make_unique<TRegistroJ1List>();
}

void TPAF_J::WriteRegistroJ1() {
    if (!FRegistroJ1)
        return;
    for (const auto& r : *FRegistroJ1) {
        // The items reuse this CNPJ, so WriteRegistroJ2 has no check of its own.
        Check(CNPJValido(r->CNPJ), "(J1) ESTABELECIMENTO: O CNPJ \"%s\" digitado é inválido!", r->CNPJ);
        Add(MontaLinha<TRegistroJ1, TSemContexto>(*this, "J1", kJ1, *r, {}, r->RegistroValido));
    }
    // A separate loop keeps all J1 lines ahead of the first J2 line: two documents with 2 and 1
    // items give J1, J1, J2, J2, J2. Merging the loops would interleave them.
    for (const auto& r : *FRegistroJ1)
        WriteRegistroJ2(*r);
}

void TPAF_J::WriteRegistroJ2(const TRegistroJ1& RegJ1) {
    for (const auto& r : RegJ1.RegistroJ2)
        Add(MontaLinha<TRegistroJ2, TRegistroJ1>(*this, "J2", kJ2, *r, RegJ1, r->RegistroValido));
}

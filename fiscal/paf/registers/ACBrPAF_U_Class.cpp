/*
 * Writes the single U1 line: the constructor creates an empty record, the caller fills it, and
 * WriteRegistroU1 checks its CNPJ before adding the line.
 */
#include "fiscal/paf/registers/ACBrPAF_U_Class.h"

#include "fiscal/paf/registers/PAFLayout.h"

using namespace paf;

TPAF_U::TPAF_U() {
    LimpaRegistros();
}

TPAF_U::~TPAF_U() = default;

void TPAF_U::LimpaRegistros() {
    FRegistroU1 = std::make_unique<TRegistroU1>();
}

void TPAF_U::WriteRegistroU1() {
    if (!FRegistroU1)
        return;
    Check(CNPJValido(FRegistroU1->CNPJ), "(U1) ESTABELECIMENTO: O CNPJ \"%s\" digitado é inválido!", FRegistroU1->CNPJ);
    Add(LinhaX1(*this, "U1", *FRegistroU1));
}

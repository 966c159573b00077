/*
 * Tells whether an operation nature is an entry or an exit, and refuses a nature without a type.
 * Most types decide the direction by themselves; the rest fall back to the first digit of the
 * CFOP.
 */
#include "shared/tax/KVUImpostosNatureza.h"

#include "platform/rtl/StrUtils.h"
#include "shared/taxrecords/KVUImpostosValidacao.h"

TEnumTipoOperacao TImpostosNatureza::IndicadorOperacao() const {
    using enum TEnumTipoNatureza;
    switch (TipoNatureza) {
    case TEnumTipoNatureza_ConsumoInterno:
    case TEnumTipoNatureza_DevolucaoCompra:
    case TEnumTipoNatureza_NotaComVinculoAnterior:
    case TEnumTipoNatureza_NotaComVinculoFuturo:
    case TEnumTipoNatureza_SaidaViaTransferencia:
    case TEnumTipoNatureza_Venda:
    case TEnumTipoNatureza_DevolucaoTransferencia:
        return TEnumTipoOperacao::toSaida;
    case TEnumTipoNatureza_Compra:
    case TEnumTipoNatureza_Devolucao:
    case TEnumTipoNatureza_EntradaViaTransferencia:
    case TEnumTipoNatureza_Sobra:
    case TEnumTipoNatureza_Importacao:
        return TEnumTipoOperacao::toEntrada;
    default: {
        // Copy counts from 1, so this is the first character: "110200" gives an entry and "510200"
        // an exit. An empty code, or one starting with 3, also ends as an exit.
        const std::string primeiro = Copy(NaturezaDentro, 1, 1);
        return (primeiro == "1" || primeiro == "2") ? TEnumTipoOperacao::toEntrada : TEnumTipoOperacao::toSaida;
    }
    }
}

// A new nature starts as a sale, so this fails only after the type was explicitly set to not
// informed.
bool TImpostosNatureza::Valida() const {
    if (TipoNatureza == TEnumTipoNatureza::TEnumTipoNatureza_NaoInformado) {
        RegistraErroImpostos("É obrigatório informar o Tipo da Natureza |TImpostosNatureza.Valida|.");
        return false;
    }
    return true;
}

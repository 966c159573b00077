/*
 * Turns DF-e enumeration values into the business enumerations by handing each one to the TEnum
 * function of the same name. It holds no state and no mapping of its own, so a changed mapping
 * belongs in TEnum. Its callers usually come with a value just decoded by TEnumDfe from a number
 * or text, which makes this the second of two steps: raw code to DF-e value, then DF-e value to
 * business value.
 */
#pragma once

#include "shared/enums/KVUEnumeradores.h"

// DF-e values to the business enumerations; a value outside its DF-e type raises EEnumeradorInvalido
// ("Opção para conversão inválida em TConvDFe.<operation>.").
class TConvDFe {
public:
    // Every member is static, so an object would have nothing to hold.
    TConvDFe() = delete;

    static TEnumModeloFiscalNFRef ConverteModeloFiscalNFRef(TEnumDfeModeloFiscalNFRef pEnum) {
        return TEnum::ConverteModeloFiscalNFRef(pEnum);
    }
    static TEnumModeloFiscalCFRef ConverteModeloFiscalCFRef(TEnumDfeModeloFiscalCFRef pEnum) {
        return TEnum::ConverteModeloFiscalCFRef(pEnum);
    }
    static TEnumModalidadeBCST ConverteModalidadeBCST(TEnumDfeModalidadeBCST pEnum) {
        return TEnum::ConverteModalidadeBCST(pEnum);
    }
    static TEnumModalidadeBC ConverteModalidadeBC(TEnumDfeModalidadeBC pEnum) {
        return TEnum::ConverteModalidadeBC(pEnum);
    }
    static TEnumTipoDocumentoFiscal ConverteTipoDocumentoFiscal(TEnumDfeTipoDocumentoFiscal pEnum) {
        return TEnum::ConverteTipoDocumentoFiscal(pEnum);
    }
    static TEnumFinalidadeNfe ConverteFinalidadeNFe(TEnumDfeFinalidadeNFe pEnum) {
        return TEnum::ConverteFinalidadeNFe(pEnum);
    }
    static TEnumIdDestinoOperacao ConverteIdDestinoOperacao(TEnumDfeIdDestinoOperacao pEnum) {
        return TEnum::ConverteIdDestinoOperacao(pEnum);
    }
    static TEnumIndicadorPagamento ConverteIndicadorPagamento(TEnumDfeIndPag pEnum) {
        return TEnum::ConverteIndicadorPagamento(pEnum);
    }
    static TEnumIndicadorPresenca ConverteIndicadorPresenca(TEnumDfeIndicadorPresenca pEnum) {
        return TEnum::ConverteIndicadorPresenca(pEnum);
    }
    static TEnumIntermediacaoDI ConverteIntermediacaoDI(TEnumDfeIntermediacaoDI pEnum) {
        return TEnum::ConverteIntermediacaoDI(pEnum);
    }
    static TEnumExigibilidadeISS ConverteExigibilidadeISS(TEnumDfeExigibilidadeISS pEnum) {
        return TEnum::ConverteExigibilidadeISS(pEnum);
    }
    static TEnumTipoIntegracaoPagamento ConverteTipoIntegracaoPagamento(TEnumDfeTipoIntegracaoPagamento pEnum) {
        return TEnum::ConverteTipoIntegracaoPagamento(pEnum);
    }
    static TEnumRegimeTributario ConverteRegimeTributario(TEnumDfeRegimeTributario pEnum) {
        return TEnum::ConverteRegimeTributario(pEnum);
    }
    static TEnumBandeiraCartao ConverteBandeiraCartao(TEnumDfeBandeiraCartao pEnum) {
        return TEnum::ConverteBandeiraCartao(pEnum);
    }
    // The result matters beyond storage: ExigePagamentos compares it to decide whether payments
    // are read.
    static TEnumModeloDocumento ConverteModeloDocumento(TEnumDfeModeloDocumento pEnum) {
        return TEnum::ConverteModeloDocumento(pEnum);
    }
    // NewPagamento tests the converted value to decide whether card details are read.
    static TEnumTipoPagamento ConverteTipoPagamento(TEnumDfeTipoPagamento pEnum) {
        return TEnum::ConverteTipoPagamento(pEnum);
    }
    static TEnumViaTransporteDI ConverteViaTransporteDI(TEnumDfeViaTransporteDI pEnum) {
        return TEnum::ConverteViaTransporteDI(pEnum);
    }
};

/*
 * Gives the DF-e exchange code one place to turn codes read from an ERP file into typed values. A
 * code comes in as an int or a string and goes unchanged to the function of the same name in
 * TEnum; the typed value or the exception comes back the same way. The class holds no state and no
 * table, so its functions need no order of calls, and a change to the accepted codes belongs in
 * TEnum.
 */
#pragma once

#include "shared/enums/KVUEnumeradores.h"

#include <string>

// Codes of the ERP file to their DF-e values; a code outside its table raises EEnumeradorInvalido
// ("Valor de enumerador \"<code>\" inválido para <type>."), except the two with a default.
class TEnumDfe {
public:
    // Static functions make up the whole class, so creating an object is ruled out at compile
    // time.
    TEnumDfe() = delete;

    // The code stays text on its way to the table; nothing is trimmed or converted here, so "01"
    // and "1" arrive as different codes.
    static TEnumDfeModeloFiscalNFRef DfeModeloFiscalNFRefFromStr(const std::string& pValor) {
        return TEnum::DfeModeloFiscalNFRefFromStr(pValor);
    }
    static TEnumDfeModeloFiscalCFRef DfeModeloFiscalCFRefFromStr(const std::string& pValor) {
        return TEnum::DfeModeloFiscalCFRefFromStr(pValor);
    }
    // A number has lost its leading zeros before it arrives, so "01" and "1" in the file are the
    // same code 1 here.
    static TEnumDfeModalidadeBCST DfeModalidadeBCSTFromInt(int pValor) {
        return TEnum::DfeModalidadeBCSTFromInt(pValor);
    }
    static TEnumDfeModalidadeBC DfeModalidadeBCFromInt(int pValor) { return TEnum::DfeModalidadeBCFromInt(pValor); }
    static TEnumDfeTipoDocumentoFiscal DfeTipoDocumentoFiscalFromInt(int pValor) {
        return TEnum::DfeTipoDocumentoFiscalFromInt(pValor);
    }
    static TEnumDfeFinalidadeNFe DfeFinalidadeNFeFromInt(int pValor) { return TEnum::DfeFinalidadeNFeFromInt(pValor); }
    static TEnumDfeIdDestinoOperacao DfeIdDestinoOperacaoFromInt(int pValor) {
        return TEnum::DfeIdDestinoOperacaoFromInt(pValor);
    }
    static TEnumDfeIndicadorPresenca DfeIndicadorPresencaFromInt(int pValor) {
        return TEnum::DfeIndicadorPresencaFromInt(pValor);
    }
    static TEnumDfeTipoIntegracaoPagamento DfeTipoIntegracaoPagamentoFromInt(int pValor) {
        return TEnum::DfeTipoIntegracaoPagamentoFromInt(pValor);
    }
    static TEnumDfeBandeiraCartao DfeBandeiraCartaoFromInt(int pValor) {
        return TEnum::DfeBandeiraCartaoFromInt(pValor);
    }
    static TEnumDfeModeloDocumento DfeModeloDocumentoFromInt(int pValor) {
        return TEnum::DfeModeloDocumentoFromInt(pValor);
    }
    static TEnumDfeTipoPagamento DfeTipoPagamentoFromInt(int pValor) { return TEnum::DfeTipoPagamentoFromInt(pValor); }
    static TEnumDfeViaTransporteDI DfeViaTransporteDIFromInt(int pValor) {
        return TEnum::DfeViaTransporteDIFromInt(pValor);
    }
    static TEnumDfeIndicadorContribuicaoICMS DfeIndicadorContribuicaoICMSFromInt(int pValor) {
        return TEnum::DfeIndicadorContribuicaoICMSFromInt(pValor);
    }
    static TEnumDfeRegimeTributario DfeRegimeTributarioFromInt(int pValor) {
        return TEnum::DfeRegimeTributarioFromInt(pValor);
    }
    static TEnumDfeCabIndPag DfeCabIndPagFromInt(int pValor) { return TEnum::DfeCabIndPagFromInt(pValor); }
    // Looked up as text, so an empty value reaches the table as it is, whereas an optional integer
    // read turns it into 0.
    static TEnumDfeIndPag DfeIndPagFromStr(const std::string& pValor) { return TEnum::DfeIndPagFromStr(pValor); }
    static TEnumDfeIntermediacaoDI DfeIntermediacaoDIFromInt(int pValor) {
        return TEnum::DfeIntermediacaoDIFromInt(pValor);
    }
    static TEnumDfeExigibilidadeISS DfeExigibilidadeISSFromInt(int pValor) {
        return TEnum::DfeExigibilidadeISSFromInt(pValor);
    }
};

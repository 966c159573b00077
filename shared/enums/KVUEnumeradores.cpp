// The conversions of TEnum that do not follow the table scheme.
#include "shared/enums/KVUEnumeradores.h"

#include <string>
#include <string_view>

#include "platform/rtl/Exception.h"
#include "shared/enums/EEnumeradorInvalido.h"
#include "shared/enums/EnumTable.h"

namespace {

struct Bandeira {
    std::string_view texto;
    TEnumBandeiraCartao bandeira;
};

// Searched in this order: the first text found in the description decides.
constexpr Bandeira kBandeiras[] = {
    {"VISA", TEnumBandeiraCartao::bcVisa},
    {"MASTER", TEnumBandeiraCartao::bcMastercard},
    {"AMEX", TEnumBandeiraCartao::bcAmericanExpress},
    {"AMERICAN", TEnumBandeiraCartao::bcAmericanExpress},
    {"EXPRES", TEnumBandeiraCartao::bcAmericanExpress},
    {"SOROCRED", TEnumBandeiraCartao::bcSorocred},
    {"DINERS", TEnumBandeiraCartao::bcDinersClub},
    {"ELO", TEnumBandeiraCartao::bcElo},
    {"HIPERCARD", TEnumBandeiraCartao::bcHipercard},
    {"AURA", TEnumBandeiraCartao::bcAura},
    {"CABAL", TEnumBandeiraCartao::bcCabal},
};

// The state whose abbreviation equals the text exactly, if any.
bool EhSiglaUF(const std::string& pUF, TEnumUF& uf) {
    for (int i = static_cast<int>(TEnumUF::ufAcre); i <= static_cast<int>(TEnumUF::ufTocantins); ++i) {
        const auto candidata = static_cast<TEnumUF>(i);
        if (TEnum::UFToSigla(candidata) == pUF) {
            uf = candidata;
            return true;
        }
    }
    return false;
}

} // namespace

TEnumBandeiraCartao TEnum::BandeiraCartaoFromStr(const std::string& pDescricao) {
    for (const auto& b : kBandeiras) {
        if (pDescricao.find(b.texto) != std::string::npos) {
            return b.bandeira;
        }
    }
    return TEnumBandeiraCartao::bcOutros;
}

// The referenced coupon's model; the message names the type as the file's documentation does.
TEnumDfeModeloFiscalCFRef TEnum::DfeModeloFiscalCFRefFromStr(const std::string& pValor) {
    if (pValor == "2B") {
        return TEnumDfeModeloFiscalCFRef::dfeCFRefMaqReg;
    }
    if (pValor == "2C") {
        return TEnumDfeModeloFiscalCFRef::dfeCFRefPDV;
    }
    if (pValor == "2D") {
        return TEnumDfeModeloFiscalCFRef::dfeCFRefECF;
    }
    throw EEnumeradorInvalido(enumtable::MsgValor(pValor, "TEnumDfeModeloDocumentoCFRef"));
}

std::string TEnum::TipoTributacaoFiscoraToStr(TEnumRegraTipoTributacao pEnum, TEnumTipoItem pTipFps) {
    switch (pEnum) {
    case TEnumRegraTipoTributacao::TEnumRegraTipoTributacao_Tributado:
        return pTipFps == TEnumTipoItem::tiServicos ? "S" : "T";
    case TEnumRegraTipoTributacao::TEnumRegraTipoTributacao_NaoTributado:
        return "N";
    case TEnumRegraTipoTributacao::TEnumRegraTipoTributacao_Isento:
    case TEnumRegraTipoTributacao::TEnumRegraTipoTributacao_IsentoEstado:
        return "I";
    case TEnumRegraTipoTributacao::TEnumRegraTipoTributacao_Substituido:
        return "F";
    case TEnumRegraTipoTributacao::TEnumRegraTipoTributacao_NaoInformado:
        break;
    }
    return "";
}

int TEnum::PrazoCancelamentoFromModeloUF(TEnumModeloDocumento pModelo, const std::string& pUF) {
    TEnumUF uf{};
    if (!EhSiglaUF(pUF, uf)) {
        return 24;
    }
    switch (pModelo) {
    case TEnumModeloDocumento::mdNFCe:
        return 24;
    case TEnumModeloDocumento::mdNFe:
        if (uf == TEnumUF::ufMatoGrosso) {
            return 2;
        }
        if (uf == TEnumUF::ufParana || uf == TEnumUF::ufRioGrandeDoSul) {
            return 168;
        }
        return 24;
    default:
        throw Exception("Prazo não definido para Modelo informado.");
    }
}

TEnumTipoEmissao TEnum::TipoEmissaoContingenciaFromModeloUF(TEnumModeloDocumento pModelo, const std::string& pUF) {
    TEnumUF uf{};
    const bool achou = EhSiglaUF(pUF, uf);
    switch (pModelo) {
    case TEnumModeloDocumento::mdNFCe:
        return TEnumTipoEmissao::TEnumTipoEmissao_OffLine;
    case TEnumModeloDocumento::mdNFe:
        if (achou) {
            switch (uf) {
            case TEnumUF::ufAmazonas:
            case TEnumUF::ufBahia:
            case TEnumUF::ufCeara:
            case TEnumUF::ufGoias:
            case TEnumUF::ufMaranhao:
            case TEnumUF::ufMatoGrossoDoSul:
            case TEnumUF::ufMatoGrosso:
            case TEnumUF::ufPara:
            case TEnumUF::ufPernambuco:
            case TEnumUF::ufPiaui:
            case TEnumUF::ufParana:
                return TEnumTipoEmissao::TEnumTipoEmissao_SVCRS;
            default:
                break;
            }
        }
        return TEnumTipoEmissao::TEnumTipoEmissao_SVCAN;
    default:
        // Also for a text that is no abbreviation.
        throw Exception("Tipo de Emissão não encontrar para Modelo informado.");
    }
}

/*
 * Reads the state service's answers in three ways: by marker texts in the stored XML, by ranges of
 * status codes and by error prefixes of the messaging layer. TrataRetornoAutenticaSEFAZ uses the
 * first two: it packs the vault row, model, off-line permission and code into a TCaso, then walks
 * TabelaRetorno from the top until a condition holds. The table names its values as enum members,
 * which Vale, Erro and Texto turn into booleans and strings for the case at hand. The order of the
 * table is therefore part of the logic.
 */
#include "fiscal/edocs/vault/KVUNFeUtil.h"

#include "fiscal/middleware/KVUGuarda.h"
#include "shared/base/KVUFuncoes.h"
#include "shared/base/KVUKorvelException.h"
#include "shared/json/KVUAPIResult.h"

#include <algorithm>
#include <array>
#include <string_view>

namespace {

// Both ends belong to the range, so a single code is written twice, as in {110, 110}.
struct TFaixa {
    int De;
    int Ate;
};

// Codes 301 to 303 stand in the registration table below as well, so for them the order of the
// tests decides the answer.
constexpr std::array<TFaixa, 3> FaixasDenegado = {{{110, 110}, {205, 205}, {301, 303}}};

constexpr std::array<TFaixa, 28> FaixasRejeicaoCadastral = {{
    {207, 211}, {213, 214}, {228, 235}, {237, 237}, {244, 247}, {251, 252}, {257, 257},
    {266, 266}, {270, 288}, {291, 296}, {301, 303}, {305, 306}, {317, 317}, {323, 323},
    {325, 325}, {377, 377}, {389, 389}, {410, 410}, {450, 450}, {480, 482}, {487, 490},
    {512, 512}, {514, 514}, {540, 544}, {554, 554}, {623, 624}, {739, 739}, {777, 778},
}};

// Tests the ranges one by one, so they need not be sorted. With 212, {207, 211} fails on its upper
// end and {213, 214} on its lower one, and the result is false.
template <std::size_t N> bool Em(const std::array<TFaixa, N>& pFaixas, int pValor) {
    return std::any_of(pFaixas.begin(), pFaixas.end(),
                       [pValor](const TFaixa& f) { return pValor >= f.De && pValor <= f.Ate; });
}

// Only the ASCII letters change: the markers are searched in the bytes as the service wrote them.
std::string MinusculasAscii(std::string pTexto) {
    // Works byte by byte, so the bytes of an accented UTF-8 letter pass through unchanged.
    for (char& c : pTexto) {
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
    }
    return pTexto;
}

std::string MaiusculasAscii(std::string pTexto) {
    for (char& c : pTexto) {
        if (c >= 'a' && c <= 'z') {
            c = static_cast<char>(c - 'a' + 'A');
        }
    }
    return pTexto;
}

bool Contem(const std::string& pTexto, std::string_view pParte) {
    return pTexto.find(pParte) != std::string::npos;
}

// One part found anywhere in the text is enough; an empty list of parts would give false.
template <std::size_t N> bool ContemAlgum(const std::string& pTexto, const std::array<std::string_view, N>& pPartes) {
    return std::any_of(pPartes.begin(), pPartes.end(), [&](std::string_view p) { return Contem(pTexto, p); });
}

// Written in lower case because XMLComUsoDenegado searches a lower-cased copy; a capital letter
// here would match nothing.
constexpr std::array<std::string_view, 5> CStatDenegado = {"<cstat>110", "<cstat>205", "<cstat>301", "<cstat>302",
                                                           "<cstat>303"};
// Written in upper case to fit the copy made by MaiusculasAscii. The colon before and the hyphen
// after the number delimit it, so the mark for 0 does not match a code 10 or 108.
constexpr std::array<std::string_view, 3> MarcasOffLine = {"ERRO ENVIO SEFAZ:0-", "ERRO ENVIO SEFAZ:108-",
                                                           "ERRO ENVIO SEFAZ:109-"};

// One line of the answer table: the first whose condition holds fills the envelope.
struct TCaso {
    // A reference, not a copy: the case must not outlive the row that the caller passed in.
    const TGuarda& Guarda;
    bool NFe;
    bool PermiteOffLine;
    int cStat;
};

// These three enums are the vocabulary of the table. A new member needs its branch in Vale, Erro
// or Texto, otherwise it falls to the default after the switch: false, true or an empty text.
enum class TCondicao { SefazInoperante, Denegado, Autorizado, RejeicaoCadastral, Outro };
enum class TErro { Sim, Nao, NFeSemOffLine, ExcetoNFeComOffLine };
enum class TTexto { Vazio, XMLSefaz, Mensagem, SefazInoperante, OK, XMLSefazSeNFeComOffLine };

struct TLinhaRetorno {
    TCondicao Condicao;
    TErro Err;
    TEnumAPIResultCod Cod;
    TTexto Msg;
    TTexto Str;
    bool Bool;
};

// Specific conditions stand before general ones. Outro holds for any case and must stay last, or
// the rows below it would be unreachable. Code 302 shows the order at work: with a row in state
// sgDenegado whose XML confirms the denial it ends at Denegado, otherwise, unless an earlier or
// the Autorizado row applies, at RejeicaoCadastral.
constexpr std::array<TLinhaRetorno, 5> TabelaRetorno = {{
    {TCondicao::SefazInoperante, TErro::NFeSemOffLine, TEnumAPIResultCod::TEnumAPIResultCodNFeSefazOffline,
     TTexto::SefazInoperante, TTexto::XMLSefaz, false},
    {TCondicao::Denegado, TErro::Sim, TEnumAPIResultCod::TEnumAPIResultCodNotaDenegada, TTexto::Mensagem,
     TTexto::XMLSefaz, false},
    {TCondicao::Autorizado, TErro::Nao, TEnumAPIResultCod::TEnumAPIResultCodNaoDefinido, TTexto::OK, TTexto::XMLSefaz,
     true},
    {TCondicao::RejeicaoCadastral, TErro::Sim, TEnumAPIResultCod::TEnumAPIResultCodNFeRejeicaoCadastral,
     TTexto::Mensagem, TTexto::Vazio, false},
    {TCondicao::Outro, TErro::ExcetoNFeComOffLine, TEnumAPIResultCod::TEnumAPIResultCodNFeRejeicaoErro,
     TTexto::Mensagem, TTexto::XMLSefazSeNFeComOffLine, false},
}};

// Denial and authorisation need two witnesses, the row's state and its XML. A row marked sgEnviado
// whose XML lacks the authorisation marks goes on to the code test and then to Outro.
bool Vale(TCondicao pCondicao, const TCaso& c) {
    switch (pCondicao) {
    case TCondicao::SefazInoperante:
        return c.Guarda.Situacao == TEnumSituacaoGuarda::sgSefazInoperante;
    case TCondicao::Denegado:
        return c.Guarda.Situacao == TEnumSituacaoGuarda::sgDenegado && TNFeHelper::XMLComUsoDenegado(c.Guarda.XMLSefaz);
    case TCondicao::Autorizado:
        return c.Guarda.Situacao == TEnumSituacaoGuarda::sgEnviado &&
               TNFeHelper::XMLComAutorizacaoDeUso(c.Guarda.XMLSefaz);
    case TCondicao::RejeicaoCadastral:
        return TNFeHelper::RejeicaoCadastral(c.cStat);
    case TCondicao::Outro:
        return true;
    }
    return false;
}

// The two conditional kinds look at model and permission. For an NF-e with off-line allowed both
// give false; for an NF-e without it both give true; for another model NFeSemOffLine gives false
// and ExcetoNFeComOffLine true.
bool Erro(TErro pErro, const TCaso& c) {
    switch (pErro) {
    case TErro::Sim:
        return true;
    case TErro::Nao:
        return false;
    case TErro::NFeSemOffLine:
        return c.NFe && !c.PermiteOffLine;
    case TErro::ExcetoNFeComOffLine:
        return !(c.NFe && c.PermiteOffLine);
    }
    return true;
}

std::string Texto(TTexto pTexto, const TCaso& c) {
    switch (pTexto) {
    case TTexto::Vazio:
        return "";
    case TTexto::XMLSefaz:
        return c.Guarda.XMLSefaz;
    case TTexto::Mensagem:
        return c.Guarda.Mensagem;
    case TTexto::SefazInoperante:
        return "Sefaz inoperante";
    case TTexto::OK:
        return "OK";
    // Hands out the XML just where ExcetoNFeComOffLine reports no error, so the caller of such an
    // NF-e gets the document although Bool stays false.
    case TTexto::XMLSefazSeNFeComOffLine:
        return c.NFe && c.PermiteOffLine ? c.Guarda.XMLSefaz : "";
    }
    return "";
}

} // namespace

bool TNFeHelper::XMLComAutorizacaoDeUso(const std::string& pXML) {
    const std::string xml = MinusculasAscii(pXML);
    // The XML declaration, one of the two codes and the reason text must all be present; the code
    // alone does not prove an authorisation.
    return Contem(xml, "<?xml") && (Contem(xml, "<cstat>100") || Contem(xml, "<cstat>150")) &&
           Contem(xml, "<xmotivo>autorizado o uso da nf-e");
}

bool TNFeHelper::XMLComUsoDenegado(const std::string& pXML) {
    const std::string xml = MinusculasAscii(pXML);
    if (!Contem(xml, "<?xml")) {
        return false;
    }
    // A 302 is also accepted with the rejection wording. The folding leaves ç and ã as they came,
    // so this literal must hold the same bytes as the answer.
    return (ContemAlgum(xml, CStatDenegado) && Contem(xml, "<xmotivo>uso denegado")) ||
           (Contem(xml, "<cstat>302") && Contem(xml, "<xmotivo>rejeição: irregularidade fiscal"));
}

bool TNFeHelper::StatusDenegado(int pcStat) {
    return Em(FaixasDenegado, pcStat);
}

bool TNFeHelper::RejeicaoCadastral(int pcStat) {
    return Em(FaixasRejeicaoCadastral, pcStat);
}

bool TNFeHelper::RetornoSefazOffLine(const std::string& pMsgRetornoMensageriaSefaz) {
    if (!ContemAlgum(MaiusculasAscii(pMsgRetornoMensageriaSefaz), MarcasOffLine)) {
        return false;
    }
    // Logs the text as received, not the upper-cased copy used for the search.
    GravaLog("SEFAZ off-line ou sem acesso a internet: " + pMsgRetornoMensageriaSefaz, true);
    return true;
}

bool TNFeHelper::RetornoSefazErroNaoCatalogado(const std::string& pMsgRetornoMensageriaSefaz) {
    if (!Contem(MaiusculasAscii(pMsgRetornoMensageriaSefaz), "ERRO ENVIO SEFAZ:999-")) {
        return false;
    }
    GravaLog("TNFeAPIImpl.RetornoSefazErroNaoCatalogado - SEFAZ retornou erro não catalogado: " +
                 pMsgRetornoMensageriaSefaz,
             true);
    return true;
}

std::unique_ptr<TAPIResult> TNFeHelper::TrataRetornoAutenticaSEFAZ(const TGuarda* pGuarda,
                                                                   TEnumModeloDocumento pModeloDoc,
                                                                   bool pPermiteNfeOffLine, int pCodigoRetornoSefaz) {
    auto resultado = std::make_unique<TAPIResult>();
    if (pGuarda == nullptr) {
        throw TKorvelException("TrataRetornoAutenticaSEFAZ - Guarda não informada!");
    }
    // Any model other than mdNFe counts as not NF-e, which makes the off-line permission
    // irrelevant in Erro and Texto.
    const TCaso caso{*pGuarda, pModeloDoc == TEnumModeloDocumento::mdNFe, pPermiteNfeOffLine, pCodigoRetornoSefaz};
    for (const auto& linha : TabelaRetorno) {
        if (Vale(linha.Condicao, caso)) {
            resultado->Controle().Err = Erro(linha.Err, caso);
            resultado->Controle().Cod = linha.Cod;
            resultado->Controle().Msg = Texto(linha.Msg, caso);
            resultado->Conteudo().Str = Texto(linha.Str, caso);
            resultado->Conteudo().Bool = linha.Bool;
            break;
        }
    }
    // Set after the loop so that the code is reported whichever row matched.
    resultado->Conteudo().Int = pCodigoRetornoSefaz;
    return resultado;
}

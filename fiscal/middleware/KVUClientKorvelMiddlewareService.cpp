/*
 * Sends NF-e requests to a branch's middleware and turns its answers into texts, records or
 * errors. The operations build a JSON object, pass it with a method name to ConsultaMiddleware,
 * then read Controle for the outcome and Conteudo for the payload. They run inside Simples and
 * raise plain exceptions, except InutilizarSefazMiddleware, which logs a failure and returns what
 * it has. No call leaves state behind for the next, so they may be made in whatever order.
 */
#include "fiscal/middleware/KVUClientKorvelMiddlewareService.h"

#include "fiscal/middleware/KVUGuardaHelper.h"
#include "fiscal/middleware/KVUInutilizacaoHelper.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/StrUtils.h"
#include "shared/base/KVUFuncoes.h"
#include "shared/base/KVUKorvelException.h"
#include "shared/json/KVUAPIResult.h"
#include "shared/json/KVUJSON.h"
#include "shared/json/KVUJSONUtil.h"

#include <array>
#include <exception>
#include <functional>

namespace {

// Answers of the state's service to a voiding that leave the range voided or never in use.
constexpr std::array<const char*, 7> InutilizacoesToleradas = {"cStat: 0",   "cStat: 108", "cStat: 109", "cStat: 102",
                                                               "cStat: 206", "cStat: 256", "cStat: 563"};

// Decides whether an answer flagged as an error still counts as a voiding that went through. The
// already-voided code settles it at once; otherwise the message is searched for one of the listed
// marks, so "cStat: 563" anywhere in it is enough. The test depends on the message keeping that
// exact form, with one space after the colon.
bool InutilizacaoTolerada(const TControle& pControle) {
    if (pControle.Cod == TEnumAPIResultCod::TEnumAPIResultCodNotaJaInutilizada)
        return true;
    for (const char* texto : InutilizacoesToleradas)
        if (ContainsStr(pControle.Msg, texto))
            return true;
    return false;
}

// An exception leaving an operation goes on as a plain one with the same message.
template <class F> auto Simples(F&& pOperacao) -> decltype(pOperacao()) {
    // The whole operation, JSON building included, runs within this try. Rebuilding the exception
    // from its text drops the derived type, so callers can tell failures apart only by the
    // message. Something thrown that is no std::exception passes through unchanged.
    try {
        return pOperacao();
    } catch (const std::exception& e) {
        throw Exception(e.what());
    }
}

// Key of one note as ConsultaNF and GetGuarda expect it. The cancelling and numbering calls use
// other key names, so they build their own objects.
TJSONValue ChaveNota(const std::string& pCodFil, const std::string& pNumEcf, const std::string& pCodSer, int pNumNot) {
    TJSONValue dados = TJSONValue::object();
    dados["CODFIL"] = TJSONUtil::SetStr(pCodFil);
    dados["NUMECF"] = TJSONUtil::SetStr(pNumEcf);
    dados["CODSER"] = TJSONUtil::SetStr(pCodSer);
    dados["NUMNOT"] = TJSONUtil::SetInt(pNumNot);
    return dados;
}

} // namespace

TClientKorvelMiddlewareService::TClientKorvelMiddlewareService(const TDadosConexaoMiddleware& pDados) : FDados(pDados) {
    // A host of blanks only counts as missing, as does a port of 0 or below. The check comes
    // first, so no object exists with an unusable address.
    if (Trim(FDados.IP).empty() || FDados.Porta <= 0)
        throw TKorvelException("Dados de conexão do Middleware Filial não configurados "
                               "[KVConfig >> Outros >> Filiais >> Middleware]");
    // Trimmed again because FDados keeps the host as it was given.
    FEnderecoWS = "http://" + Trim(FDados.IP) + ":" + std::to_string(FDados.Porta) + "/middleware/rest/";
}

// The branch code does not enter the request here; operations that need it sent put it in their
// JSON. An answer with Controle().Err set is returned like a good one, so each caller has to test
// it.
std::unique_ptr<TAPIResult> TClientKorvelMiddlewareService::ConsultaMiddleware(const std::string& /*pCodFil*/,
                                                                               const std::string& pMetodo,
                                                                               const TJSONValue& pJSONObj) {
    // 2. A session of this call only: the client opens it first.
    int64_t idConexao = 0;
    const std::string retorno = TClientWS::_ExecutaServico(FEnderecoWS, pMetodo, idConexao, &pJSONObj, false);
    // 3.
    TJSONValue documento;
    // Fills two things from one text: the envelope that is returned and, in documento, the parsed
    // tree from which livre is taken below.
    std::unique_ptr<TAPIResult> resultado = TClientWS::TrataRetorno(retorno, true, documento);
    if (!resultado)
        throw Exception("Erro ao executar consulta ao serviço objeto com resultado não inicializado.");
    // 4. The free object as it came, not as the envelope's reader left it: taken from the answer parsed above.
    TJSONValue* livre =
        documento.is_object()
            ? TJSONUtil::GetObj(TJSONUtil::GetObj(TJSONUtil::GetObj(&documento, "result"), "conteudo"), "livre")
            : nullptr;
    // livre points into documento, which ends with this call, so the object is moved into storage
    // that the envelope shares. In the other case the reset discards whatever the reader had put
    // there, and callers can rely on null meaning that no object came.
    if (livre && livre->is_object())
        resultado->Conteudo().Livre = std::make_shared<TJSONValue>(std::move(*livre));
    else
        resultado->Conteudo().Livre.reset();
    return resultado;
}

std::string TClientKorvelMiddlewareService::ConsultaNFMiddleware(const std::string& pCodFil, const std::string& pNumEcf,
                                                                 const std::string& pCodSer, int pNumNot) {
    return Simples([&] {
        const auto r = ConsultaMiddleware(pCodFil, "TNFeAPI/ConsultaNF", ChaveNota(pCodFil, pNumEcf, pCodSer, pNumNot));
        // Error answers arrive as ordinary envelopes; without this test the content's text would
        // be returned as if it were the note.
        if (r->Controle().Err)
            throw Exception("Não foi possível consultar nota na SEFAZ do Middleware da Filial: " + r->Controle().Msg);
        return r->Conteudo().Str;
    });
}

std::unique_ptr<TGuarda> TClientKorvelMiddlewareService::GetGuardaMiddleware(const std::string& pCodFil,
                                                                             const std::string& pNumEcf,
                                                                             const std::string& pCodSer, int pNumNot) {
    return Simples([&]() -> std::unique_ptr<TGuarda> {
        const auto r = ConsultaMiddleware(pCodFil, "TNFeAPI/GetGuarda", ChaveNota(pCodFil, pNumEcf, pCodSer, pNumNot));
        // Tested before Err, so that a missing row gives null whether or not the answer also marks
        // it as an error. With the order reversed, such a marked answer would raise instead.
        if (r->Controle().Cod == TEnumAPIResultCod::TEnumAPIResultCodGuardaNaoLocalizada)
            return nullptr;
        if (r->Controle().Err)
            throw Exception("Não foi possível consultar na guarda do Middleware da Filial: " + r->Controle().Msg);
        // The JSON still belongs to the envelope r, so the record is built while r is alive.
        return TGuardaHelper::fromJSON(r->Conteudo().Livre.get());
    });
}

std::string TClientKorvelMiddlewareService::CancelarNFeSefazMiddleware(
    const std::string& pCodfil, const std::string& pCNPJ, const std::string& pNumecf, const std::string& pCodser,
    int pNumnot, const std::string& pJustificativa, TDateTime pData, std::string& pXMLCancelamento,
    std::string& pXMLNota, int& pcStat) {
    // The outputs are reset before anything can fail, so a caller that catches the exception finds
    // no values from an earlier call. A pcStat still at -1 after a failure normally means that no
    // answer was read.
    pXMLCancelamento.clear();
    pXMLNota.clear();
    pcStat = -1;
    return Simples([&] {
        TJSONValue dados = TJSONValue::object();
        dados["FILIAL"] = TJSONUtil::SetStr(pCodfil);
        dados["CNPJ"] = TJSONUtil::SetStr(pCNPJ);
        dados["NUMEROECF"] = TJSONUtil::SetStr(pNumecf);
        dados["SERIE"] = TJSONUtil::SetStr(pCodser);
        dados["NUMERONOTA"] = TJSONUtil::SetInt(pNumnot);
        dados["JUSTIFICATIVA"] = TJSONUtil::SetStr(pJustificativa);
        dados["DATA"] = TJSONUtil::SetDateTime(pData, FormatoDataHoraJSON);
        const auto r = ConsultaMiddleware(pCodfil, "TNFeAPI/CancelarNFeSefaz", dados);
        // Copied out before the error test, because the throw below would otherwise leave the
        // caller without the code of a refused cancellation.
        pcStat = static_cast<int>(r->Conteudo().Int);
        if (r->Controle().Err)
            throw Exception("Não foi possível cancelar nota na SEFAZ do Middleware da Filial: " + r->Controle().Msg);
        // Both XML texts are taken only from an accepted answer; after a refusal they stay empty.
        // The pointer is borrowed from r and must not be kept beyond it.
        const TJSONValue* livre = r->Conteudo().Livre.get();
        pXMLCancelamento = TJSONUtil::GetStr(livre, "XMLEVENTO");
        pXMLNota = TJSONUtil::GetStr(livre, "XMLNOTA");
        return r->Conteudo().Str;
    });
}

std::unique_ptr<TInutilizacao> TClientKorvelMiddlewareService::InutilizarSefazMiddleware(
    const std::string& pCodFil, const std::string& pCnpj, const std::string& pJustificativa, int pSerie,
    int pNumeroInicial, int pNumeroFinal, TEnumModeloDocumento pModeloFiscal, TGuarda* pGuarda, int& pcStat) {
    pcStat = -1;
    // Declared outside the try so that a record already read survives an exception raised after
    // it.
    std::unique_ptr<TInutilizacao> inutilizacao;
    try {
        TJSONValue dados = TJSONValue::object();
        dados["CNPJ"] = TJSONUtil::SetStr(pCnpj);
        dados["Justificativa"] = TJSONUtil::SetStr(pJustificativa);
        dados["Serie"] = TJSONUtil::SetInt(pSerie);
        dados["NumeroInicial"] = TJSONUtil::SetInt(pNumeroInicial);
        dados["NumeroFinal"] = TJSONUtil::SetInt(pNumeroFinal);
        dados["ModeloFiscal"] = TJSONUtil::SetStr(TEnum::ModeloDocumentoToCodigo(pModeloFiscal));
        // Without a vault row the key is left out altogether rather than sent as null.
        if (pGuarda)
            dados["Guarda"] = TGuardaHelper::toJSON(*pGuarda);
        const auto r = ConsultaMiddleware(pCodFil, "TNFeAPI/InutilizaSEFAZ", dados);
        pcStat = static_cast<int>(r->Conteudo().Int);
        // Read before the outcome is judged: a refused voiding then still hands back the record
        // that came with the refusal.
        if (r->Conteudo().Livre)
            inutilizacao = TInutilizacaoHelper::fromJSONRetorno(r->Conteudo().Livre.get());
        // An answer with Err set and "cStat: 256" in its message passes here and returns its
        // record with no log entry. An Err whose message has none of the marks, and whose code is
        // not the already-voided one, goes to the catch below.
        if (r->Controle().Err && !InutilizacaoTolerada(r->Controle()))
            throw Exception("Não foi possível inutilizar a numeração na Sefaz do Middleware da Filial: " +
                            r->Controle().Msg);
    } catch (const std::exception& e) {
        // The failure ends here, so the caller learns of it only from a null record or from
        // pcStat. A failed connection leaves null and -1; a refusal leaves the service's code and
        // possibly a record.
        GravaLog(e.what(), true);
    }
    return inutilizacao;
}

std::unique_ptr<TAPIResult> TClientKorvelMiddlewareService::GetProximaNota(const std::string& pCodFil,
                                                                           const std::string& pSerie, int pQuantidade) {
    return Simples([&] {
        TJSONValue dados = TJSONValue::object();
        dados["Filial"] = TJSONUtil::SetStr(pCodFil);
        dados["Serie"] = TJSONUtil::SetStr(pSerie);
        dados["Quantidade"] = TJSONUtil::SetInt(pQuantidade);
        // Not const, unlike the envelopes in the operations above: the unique_ptr is moved out by
        // the return, which a const one would not allow.
        auto r = ConsultaMiddleware(pCodFil, "TNFeAPI/GetProximaNota", dados);
        if (r->Controle().Err)
            throw Exception("Não foi possível buscar numeração de nota do Middleware da Filial: " + r->Controle().Msg);
        // The whole envelope goes back, since the number is in its content; Err has already been
        // ruled out.
        return r;
    });
}

std::unique_ptr<TAPIResult> TClientKorvelMiddlewareService::SetProximaNota(const std::string& pCodFil,
                                                                           const std::string& pSerie, int pProxima) {
    // Same shape as GetProximaNota with Proxima in place of Quantidade. A returned envelope means
    // that the middleware reported no error; a refusal raises.
    return Simples([&] {
        TJSONValue dados = TJSONValue::object();
        dados["Filial"] = TJSONUtil::SetStr(pCodFil);
        dados["Serie"] = TJSONUtil::SetStr(pSerie);
        dados["Proxima"] = TJSONUtil::SetInt(pProxima);
        auto r = ConsultaMiddleware(pCodFil, "TNFeAPI/SetProximaNota", dados);
        if (r->Controle().Err)
            throw Exception("Não foi possível definir numeração de nota do Middleware da Filial: " + r->Controle().Msg);
        return r;
    });
}

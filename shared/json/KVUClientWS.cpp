/*
 * Sends signed JSON requests to the middleware by HTTP POST and turns the answers into TAPIResult
 * envelopes. ExecutaServico runs Executa and Servico, which open a session when the caller has
 * none, build the envelope and post it; Le and TrataRetorno then read the body. One renewal
 * counter travels by reference through these steps, so the check on the raw text and the check on
 * the parsed message share a single renewal. The password source is process-wide state behind a
 * mutex and must be set with DefineFonteSenha before the first request.
 */
#include "shared/json/KVUClientWS.h"

#include "platform/net/HttpClient.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/StrUtils.h"
#include "platform/rtl/TDateTime.h"
#include "shared/base/KVUFuncoes.h"
#include "shared/enums/KVUEnumeradores.h"
#include "shared/json/KVUAPIResult.h"
#include "shared/json/KVUJSON.h"
#include "shared/json/KVUJSONUtil.h"
#include "shared/system/KVUFuncoesWindows.h"
#include "shared/system/KVUSobreLojane.h"
#include "signing/SigningSession.h"

#include <mutex>

namespace {

constexpr const char* TipoConteudo = "application/json;charset=UTF-8";
constexpr const char* UsuarioMiddleware = "korvel";
constexpr const char* MetodoConexao = "TConexaoAPI/ConectaMiddleware";

// Blanks go first, so that they cannot hide a final slash: both "srv" and "srv/ " with the method
// "A/B" give "srv/A/B".
std::string Junta(const std::string& pEnderecoWS, const std::string& pMetodo) {
    const std::string endereco = Trim(pEnderecoWS);
    return EndsStr("/", endereco) ? endereco + pMetodo : endereco + "/" + pMetodo;
}

// Texts from the host or the caller may hold bytes that are no UTF-8: they go out replaced, never raise.
std::string Texto(const TJSONValue& pJSON) {
    // Both the request body and the text to be signed are made here, so they carry the same
    // replacement characters.
    return pJSON.dump(-1, ' ', false, TJSONValue::error_handler_t::replace);
}

int CodigoEmpresaKorvel() {
    return TEnum::CodigoEmpresaToInt(TEnumCodigoEmpresa::TEnumCodigoEmpresa_KORVEL);
}

// The process's own user: read from the user database once, not for every session opened.
const std::string& UsuarioProcesso() {
    // A local static is initialised once even with several threads; if the read raises, the next
    // call tries again.
    static const std::string usuario = TFuncoesWindows::UsuarioWindows();
    return usuario;
}

TJSONValue RequisicaoConexao() {
    TJSONValue r = TJSONValue::object();
    r["VersaoLayout"] = 2;
    r["CodigoEmpresa"] = CodigoEmpresaKorvel();
    r["UserOS"] = UsuarioProcesso();
    // NN stands for minutes, because MM is the month.
    r["DataSolicitacao"] = FormatDateTime("DD/MM/YYYY HH:NN:SS", Now());
    r["NomeMaquina"] = TFuncoesWindows::NomeMaquina();
    r["VersaoBase"] = TSobreLojane::GetSobreLojane().BancoVersao();
    r["NomeSistema"] = "Korvel Middleware";
    r["VersaoSistema"] = TSobreLojane::GetSobreLojane().SistemaVersao();
    return r;
}

// Only the body is passed on, without a look at the status; a body that is no JSON object becomes
// an error result in TrataRetorno.
std::string Posta(const std::string& pUrl, const std::string& pCorpo) {
    return TClientWS::CriaHTTP()->Post(pUrl, pCorpo, TipoConteudo).Body;
}

// The value of the answer's member "error" as text.
std::string TextoErro(const TJSONValue& pValor) {
    // A string is taken without its JSON quotes; other values except null give their compact JSON
    // text.
    if (pValor.is_string())
        return pValor.get<std::string>();
    if (pValor.is_null())
        return {};
    return Texto(pValor);
}

struct TFonteSenhaAtual {
    std::mutex Trava;
    TClientWS::TFonteSenha Fonte;
};

// Created on first use, so a source can be set even while other static objects are still being
// initialised.
TFonteSenhaAtual& FonteSenha() {
    static TFonteSenhaAtual f;
    return f;
}

std::string SenhaMiddleware() {
    TClientWS::TFonteSenha fonte;
    {
        // The source is copied under the lock and called outside it: a slow source holds up no
        // other thread, and one that calls DefineFonteSenha does not deadlock.
        std::lock_guard<std::mutex> trava(FonteSenha().Trava);
        fonte = FonteSenha().Fonte;
    }
    if (!fonte)
        throw EClientWS("Senha do Middleware não definida [TClientWS.CriaHTTP].");
    return fonte();
}

} // namespace

// Takes effect from the next request; a call already running keeps its copy. An empty function
// makes later requests raise.
void TClientWS::DefineFonteSenha(TFonteSenha pFonte) {
    std::lock_guard<std::mutex> trava(FonteSenha().Trava);
    FonteSenha().Fonte = std::move(pFonte);
}

std::unique_ptr<THttpClient> TClientWS::CriaHTTP() {
    auto http = std::make_unique<THttpClient>();
    http->Options.User = UsuarioMiddleware;
    http->Options.Password = SenhaMiddleware();
    return http;
}

std::unique_ptr<TAPIResult> TClientWS::CriaResultadoErro(const std::string& pMensagem) {
    auto r = std::make_unique<TAPIResult>();
    TControle& c = r->Controle();
    c.Err = true;
    c.Cod = TEnumAPIResultCod::TEnumAPIResultCodNaoDefinido;
    c.Msg = pMensagem;
    return r;
}

int64_t TClientWS::Conecta(const std::string& pEnderecoWS, bool /*pForcaConexao*/) {
    try {
        const THttpResponse resposta =
            CriaHTTP()->Post(Junta(pEnderecoWS, MetodoConexao), Texto(RequisicaoConexao()), TipoConteudo);
        // Servico treats -1 like 0, as no session, and connects again on the caller's next call.
        if (resposta.Status != 200)
            return -1;
        // The id is cut out by exact text, not parsed: {"result":{"SessaoID":123}} loses its head,
        // then "}}", and leaves 123. Other spacing or a quoted id leaves text that StrToInt64
        // refuses, which the handler below reports as a connection error.
        std::string id = StringReplace(resposta.Body, "{\"result\":{\"SessaoID\":", "", 0);
        id = StringReplace(id, "}}", "", 0);
        id = Trim(StringReplace(id, "\r\n", "", 0));
        return id.empty() ? 0 : StrToInt64(id);
    } catch (const std::exception& e) {
        throw EClientWS(std::string("Erro ao realizar conexão com o Middleware: ") + e.what() +
                        " [TClientWS.Conecta].");
    }
}

std::unique_ptr<TJSONValue> TClientWS::MontaRequisicao(const TJSONValue* pDados, int64_t pIdConexao) {
    TJSONValue parametros = TJSONValue::object();
    parametros["Id"] = pIdConexao;
    parametros["Dados"] = pDados ? *pDados : TJSONValue();
    auto envelope = std::make_unique<TJSONValue>(TJSONValue::object());
    // Signed before the move below, which empties parametros. The members keep their order of
    // insertion, so the text signed is {"Id":7,"Dados":null} for session 7 without data; adding
    // "Dados" first would change it.
    const std::string assinatura =
        AssinaturaUid(SomenteAlfanumericos(Texto(parametros)), CodigoEmpresaKorvel(), PerfilFiscora());
    (*envelope)["Parametros"] = std::move(parametros);
    (*envelope)["Assinatura"] = assinatura;
    return envelope;
}

// pRenovacoes: how many expired sessions this call may still renew.
std::string TClientWS::Servico(const std::string& pEnderecoWS, const std::string& pMetodo, int64_t& pIdConexao,
                               const TJSONValue* pDados, bool pForcaConexao, int& pRenovacoes) {
    // The new id goes into the caller's variable, so later calls reuse the session.
    if (pForcaConexao || pIdConexao <= 0)
        pIdConexao = Conecta(pEnderecoWS, pForcaConexao);
    const std::string retorno = Posta(Junta(pEnderecoWS, pMetodo), Texto(*MontaRequisicao(pDados, pIdConexao)));
    // With one renewal left, an expired answer lowers the counter to 0 and repeats the call with a
    // new session. A second expired answer is returned as it is, which ends the recursion.
    if (pRenovacoes > 0 && ContainsStr(retorno, MensagemSessaoExpirada)) {
        --pRenovacoes;
        return Servico(pEnderecoWS, pMetodo, pIdConexao, pDados, true, pRenovacoes);
    }
    return retorno;
}

// The repeat happens inside Servico, so a failure in it is logged and wrapped here only once.
std::string TClientWS::Executa(const std::string& pEnderecoWS, const std::string& pMetodo, int64_t& pIdConexao,
                               const TJSONValue* pDados, bool pForcaConexao, int& pRenovacoes) {
    try {
        return Servico(pEnderecoWS, pMetodo, pIdConexao, pDados, pForcaConexao, pRenovacoes);
    } catch (const std::exception& e) {
        GravaLog(e.what(), true);
        throw EClientWS("Erro ao executar serviço [" + pMetodo + "] : " + e.what());
    }
}

std::string TClientWS::_ExecutaServico(const std::string& pEnderecoWS, const std::string& pMetodo, int64_t& pIdConexao,
                                       const TJSONValue* pDados, bool pForcaConexao) {
    int renovacoes = 1;
    return Executa(pEnderecoWS, pMetodo, pIdConexao, pDados, pForcaConexao, renovacoes);
}

std::unique_ptr<TAPIResult> TClientWS::Le(const std::string& pMetodo, const std::string& pRetorno) {
    try {
        return TrataRetorno(pRetorno, true);
    } catch (const std::exception& e) {
        GravaLog(e.what(), true);
        throw EClientWS("Erro ao executar serviço [" + pMetodo + "] : " + e.what());
    }
}

std::unique_ptr<TAPIResult> TClientWS::ExecutaServico(const std::string& pEnderecoWS, const std::string& pMetodo,
                                                      int64_t& pIdConexao, const TJSONValue* pDados,
                                                      bool pForcaConexao) {
    int renovacoes = 1;
    auto r = Le(pMetodo, Executa(pEnderecoWS, pMetodo, pIdConexao, pDados, pForcaConexao, renovacoes));
    // The body may spell the expiry text with JSON escapes, which the raw search in Servico misses
    // but the decoded message shows. The repeat gets a counter of 0 and so cannot renew again.
    if (renovacoes > 0 && ContainsStr(r->Controle().Msg, MensagemSessaoExpirada)) {
        r.reset();
        --renovacoes;
        r = Le(pMetodo, Executa(pEnderecoWS, pMetodo, pIdConexao, pDados, true, renovacoes));
    }
    return r;
}

// The result holds copies only, "livre" included, so doc may end here.
std::unique_ptr<TAPIResult> TClientWS::TrataRetorno(const std::string& pRetorno, bool pLeConteudo) {
    TJSONValue doc;
    return TrataRetorno(pRetorno, pLeConteudo, doc);
}

std::unique_ptr<TAPIResult> TClientWS::TrataRetorno(const std::string& pRetorno, bool pLeConteudo,
                                                    TJSONValue& pDocumento) {
    try {
        // A document nested too deep raises here and leaves pDocumento as it was; a malformed one
        // replaces it with a discarded value.
        pDocumento = TJSONUtil::Analisa(pRetorno);
        const TJSONValue& doc = pDocumento;
        if (doc.is_discarded() || !doc.is_object())
            return CriaResultadoErro("Retorno não é um JSON válido. [TClientWS.TrataRetorno].");
        // The key must match exactly, and its presence alone decides: {"error":null} gives an
        // error result with an empty message, even beside a "result".
        if (const auto erro = doc.find("error"); erro != doc.end())
            return CriaResultadoErro(TextoErro(*erro));
        return TAPIResultHelper::fromJSON(&doc, pLeConteudo);
    } catch (const std::exception& e) {
        GravaLog(e.what(), true);
        throw EClientWS(std::string(e.what()) + " [TClientWS.TrataRetorno]");
    }
}

#pragma once

#include "platform/rtl/Exception.h"
#include "shared/json/KVUJSONFwd.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

class TAPIResult;
class THttpClient;

// A failed exchange with the middleware REST service.
KORVEL_EXCEPTION_CLASS(EClientWS, Exception);

// The middleware's address as callers store it.
struct TDadosConexaoMiddleware {
    std::string IP;
    int Porta = 0;
};

// Client of the middleware REST service: JSON over HTTP POST with basic authentication. Every service call
// goes in a signed envelope naming the session; the session id lives in the caller's variable. An expired
// session is renewed once per service call.
class TClientWS {
public:
    // Text by which the service marks an expired session.
    static constexpr const char* MensagemSessaoExpirada = "ID de acesso expirado [Korvel Middleware].";

    // Where the password of the basic authentication comes from, asked on every request: each program sets
    // its own at start-up (Fiscora its settings file, Vendalo the workstation settings).
    using TFonteSenha = std::function<std::string()>;
    // The password when a program's settings name none (key Senha of section Middleware).
    static constexpr const char* SenhaPadrao = "590847";
    static void DefineFonteSenha(TFonteSenha pFonte);

    // Opens a new session and returns its id; -1 when the service answered with a status other than 200
    // without failing. The flag is accepted for the callers' sake: every call opens a new session.
    static int64_t Conecta(const std::string& pEnderecoWS, bool pForcaConexao);

    // Calls the service and returns the answer body unread. pDados stays the caller's (nullptr sends null).
    static std::string _ExecutaServico(const std::string& pEnderecoWS, const std::string& pMetodo, int64_t& pIdConexao,
                                       const TJSONValue* pDados, bool pForcaConexao);
    // The same, with the answer read by TrataRetorno, content included.
    static std::unique_ptr<TAPIResult> ExecutaServico(const std::string& pEnderecoWS, const std::string& pMetodo,
                                                      int64_t& pIdConexao, const TJSONValue* pDados,
                                                      bool pForcaConexao);

    // An answer that is no JSON object, or whose member "error" is set, gives an error result.
    static std::unique_ptr<TAPIResult> TrataRetorno(const std::string& pRetorno, bool pLeConteudo);
    // The same, leaving the parsed answer in pDocumento for a caller that reads more of it.
    static std::unique_ptr<TAPIResult> TrataRetorno(const std::string& pRetorno, bool pLeConteudo,
                                                    TJSONValue& pDocumento);

    // {"Parametros": {"Id", "Dados"}, "Assinatura"}, signed for company code 0.
    static std::unique_ptr<TJSONValue> MontaRequisicao(const TJSONValue* pDados, int64_t pIdConexao);
    // A client for one request, authenticating from the first request on; without a password source it
    // raises "Senha do Middleware não definida".
    static std::unique_ptr<THttpClient> CriaHTTP();
    // Error true, code not defined and the message.
    static std::unique_ptr<TAPIResult> CriaResultadoErro(const std::string& pMensagem);

private:
    static std::string Executa(const std::string& pEnderecoWS, const std::string& pMetodo, int64_t& pIdConexao,
                               const TJSONValue* pDados, bool pForcaConexao, int& pRenovacoes);
    static std::string Servico(const std::string& pEnderecoWS, const std::string& pMetodo, int64_t& pIdConexao,
                               const TJSONValue* pDados, bool pForcaConexao, int& pRenovacoes);
    static std::unique_ptr<TAPIResult> Le(const std::string& pMetodo, const std::string& pRetorno);
};

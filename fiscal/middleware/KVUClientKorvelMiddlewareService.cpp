#include "fiscal/middleware/KVUClientKorvelMiddlewareService.h"

#include "platform/rtl/StrUtils.h"
#include "shared/base/KVUKorvelException.h"
#include "shared/json/KVUAPIResult.h"
#include "shared/json/KVUJSON.h"

TClientKorvelMiddlewareService::TClientKorvelMiddlewareService(const TDadosConexaoMiddleware& pDados) : FDados(pDados) {
    if (Trim(FDados.IP).empty() || FDados.Porta <= 0)
        throw TKorvelException("Dados de conexão do Middleware Filial não configurados "
                               "[KVConfig >> Outros >> Filiais >> Middleware]");
    FEnderecoWS = "http://" + Trim(FDados.IP) + ":" + std::to_string(FDados.Porta) + "/middleware/rest/";
}

std::unique_ptr<TAPIResult> TClientKorvelMiddlewareService::GetProximaNota(const std::string& pFilial,
                                                                           const std::string& pSerie, int pQuantidade) {
    TJSONValue dados = TJSONValue::object();
    dados["Filial"] = pFilial;
    dados["Serie"] = pSerie;
    dados["Quantidade"] = pQuantidade;
    auto r = TClientWS::ExecutaServico(FEnderecoWS, "TNFeAPI/GetProximaNota", FIdConexao, &dados, false);
    if (r->Controle().Err)
        throw TKorvelException("Não foi possível buscar numeração de nota do Middleware da Filial: " +
                               r->Controle().Msg);
    return r;
}

std::unique_ptr<TAPIResult> TClientKorvelMiddlewareService::SetProximaNota(const std::string& pFilial,
                                                                           const std::string& pSerie, int pProxima) {
    TJSONValue dados = TJSONValue::object();
    dados["Filial"] = pFilial;
    dados["Serie"] = pSerie;
    dados["Proxima"] = pProxima;
    auto r = TClientWS::ExecutaServico(FEnderecoWS, "TNFeAPI/SetProximaNota", FIdConexao, &dados, false);
    if (r->Controle().Err)
        throw TKorvelException("Não foi possível definir numeração de nota do Middleware da Filial: " +
                               r->Controle().Msg);
    return r;
}

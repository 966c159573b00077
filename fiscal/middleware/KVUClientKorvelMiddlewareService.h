#pragma once

#include "fiscal/middleware/KVUClientWS.h"

#include <cstdint>
#include <memory>
#include <string>

class TAPIResult;

// Client of a branch's middleware REST service; one session per client, opened on the first request.
class TClientKorvelMiddlewareService {
public:
    // Refuses an address without host or port.
    explicit TClientKorvelMiddlewareService(const TDadosConexaoMiddleware& pDados);

    const std::string& EnderecoWS() const noexcept { return FEnderecoWS; }
    const TDadosConexaoMiddleware& DadosConexao() const noexcept { return FDados; }

    // The content's integer is the next note number (0 while the middleware has no counter).
    std::unique_ptr<TAPIResult> GetProximaNota(const std::string& pFilial, const std::string& pSerie, int pQuantidade);
    std::unique_ptr<TAPIResult> SetProximaNota(const std::string& pFilial, const std::string& pSerie, int pProxima);

private:
    TDadosConexaoMiddleware FDados;
    std::string FEnderecoWS;
    int64_t FIdConexao = 0;
};

#pragma once

#include "fiscal/middleware/KVUServicoMiddleware.h"
#include "platform/db/TDbQuery.h"
#include "shared/base/KVURetorno.h"

#include <memory>
#include <string>

// The note-number counters of the middleware store (numeronota), one per branch and series. Blocks are
// handed out only from confirmed counters; setting a counter is checked against the vault's highest
// note number of that branch and series.
class TServicoConsultaProximoCodigoGuarda : public TServicoMiddleware {
public:
    TServicoConsultaProximoCodigoGuarda(TConexaoMiddlewareBancoDAO* In_DB, TIniGuardaLocal* In_GuardaLocal);
    ~TServicoConsultaProximoCodigoGuarda() override;

    // Reserves pQtdNotas consecutive numbers and returns the first (0 without a confirmed counter).
    int GetProximaNota(const std::string& pCodfil, const std::string& pCodser, int pQtdNotas);
    int GetUltimaNota(const std::string& pCodfil, const std::string& pCodser);
    // The counter never moves backwards.
    TRetorno SetProximaNota(const std::string& pCodfil, const std::string& pCodser, int pProxima);
    // Every counter of the branch, taken as given (not padded), back to 0 and unconfirmed.
    TRetorno ZerarNumeroNota(const std::string& pCodfil);

    // [Middleware] ChaveLiberacaoNumeracao of the library's settings file; empty when not set.
    static std::string ChaveLiberacaoNumeracao();

private:
    void Prepara(const std::string& pCodfil, const std::string& pCodser);
    // Off in beta mode or when the local key equals a configured release code.
    static bool VerificaGuarda();
    void VerificaMaiorNotaGuarda();
    void DesfazComMensagem(TRetorno& pRetorno, const std::string& pPrefixo, const std::exception& pErro);

    std::string FCodFil;
    std::string FCodSer;
    int FUltCod = 0;
    int FQtdNotas = 0;
    std::unique_ptr<TDbQuery> FQuery;
};

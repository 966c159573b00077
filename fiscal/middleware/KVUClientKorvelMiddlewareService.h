#pragma once

#include "platform/rtl/TDateTime.h"
#include "shared/enums/KVUEnumeradores.h"
#include "shared/json/KVUClientWS.h"
#include "shared/json/KVUJSONFwd.h"

#include <memory>
#include <string>

class TAPIResult;
class TGuarda;
class TInutilizacao;

// Client of the NF-e services of a branch's middleware REST service. Keeps only the copied address:
// every call opens its own middleware session.
class TClientKorvelMiddlewareService {
public:
    // Refuses an address without host or port.
    explicit TClientKorvelMiddlewareService(const TDadosConexaoMiddleware& pDados);

    const std::string& EnderecoWS() const noexcept { return FEnderecoWS; }
    const TDadosConexaoMiddleware& DadosConexao() const noexcept { return FDados; }

    // One call in a new session. The envelope's Livre is result.conteudo.livre read again from the raw
    // answer, null when that is no JSON object.
    std::unique_ptr<TAPIResult> ConsultaMiddleware(const std::string& pCodFil, const std::string& pMetodo,
                                                   const TJSONValue& pJSONObj);

    // The note's XML.
    std::string ConsultaNFMiddleware(const std::string& pCodFil, const std::string& pNumEcf, const std::string& pCodSer,
                                     int pNumNot);
    // Null when the middleware has no such vault row.
    std::unique_ptr<TGuarda> GetGuardaMiddleware(const std::string& pCodFil, const std::string& pNumEcf,
                                                 const std::string& pCodSer, int pNumNot);
    // The result text; pcStat is the answer's code even when the answer is an error.
    std::string CancelarNFeSefazMiddleware(const std::string& pCodfil, const std::string& pCNPJ,
                                           const std::string& pNumecf, const std::string& pCodser, int pNumnot,
                                           const std::string& pJustificativa, TDateTime pData,
                                           std::string& pXMLCancelamento, std::string& pXMLNota, int& pcStat);
    // Never raises: a failure is written to the plain log and the record read so far (or null) returned.
    // pGuarda, when given, goes with the request (its missing parts are made on reading).
    std::unique_ptr<TInutilizacao> InutilizarSefazMiddleware(const std::string& pCodFil, const std::string& pCnpj,
                                                             const std::string& pJustificativa, int pSerie,
                                                             int pNumeroInicial, int pNumeroFinal,
                                                             TEnumModeloDocumento pModeloFiscal, TGuarda* pGuarda,
                                                             int& pcStat);

    // The content's integer is the next note number (0 while the middleware has no counter).
    std::unique_ptr<TAPIResult> GetProximaNota(const std::string& pCodFil, const std::string& pSerie, int pQuantidade);
    std::unique_ptr<TAPIResult> SetProximaNota(const std::string& pCodFil, const std::string& pSerie, int pProxima);

private:
    TDadosConexaoMiddleware FDados;
    std::string FEnderecoWS;
};

#pragma once

#include "fiscal/middleware/KVUFabricaMiddlewareDAO.h"
#include "shared/json/KVUAPIResult.h"

#include <memory>
#include <string>

class TIniMiddleware;
class TMensageriaDFe;

namespace nfeapi {

// The vault of one operation: its own connection with the DAOs made on it, freed in reverse order.
class TGuardaAberta {
public:
    TGuardaAberta();
    ~TGuardaAberta();
    TGuardaAberta(const TGuardaAberta&) = delete;
    TGuardaAberta& operator=(const TGuardaAberta&) = delete;

    std::unique_ptr<TConexaoMiddlewareBancoDAO> Conexao;
    std::unique_ptr<TGuardaDAO> GuardaDAO;
    std::unique_ptr<TUtilDAO> UtilDAO;
    std::unique_ptr<TControlesDAO> ControlesDAO;
};

// The middleware's local settings; raises the unloaded-configuration text without them.
TIniMiddleware& Ini();
// The note key: branch, checkout, series and number joined by "-".
std::string ChaveNota(const std::string& pCodfil, const std::string& pNumecf, const std::string& pCodser, int pNumnot);
void Falha(TAPIResult& r, const std::string& pMsg,
           TEnumAPIResultCod pCod = TEnumAPIResultCod::TEnumAPIResultCodNaoDefinido);
// The queried protocol joined to the loaded note, as its nfeProc, when the note has none yet.
void AnexaProtocoloConsulta(TMensageriaDFe& m);
// The access key of a note's XML (its infNFe Id without "NFe"); empty when it has none.
std::string ChaveDoXML(const std::string& pXML);

} // namespace nfeapi

#include "fiscal/edocs/api/KVUNFeAPIContexto.h"

#include "fiscal/middleware/KVUIniMiddleware.h"
#include "fiscal/middleware/KVUMiddleware.h"
#include "platform/rtl/Exception.h"

namespace nfeapi {

TIniMiddleware& Ini() {
    TIniMiddleware* ini = GetMiddleware().Ini();
    if (!ini)
        throw Exception("Configurações ainda não foram carregadas.");
    return *ini;
}

TGuardaAberta::TGuardaAberta() {
    const TIniGuardaLocal& g = *Ini().GuardaLocal();
    Conexao = TFabricaMiddlewareDAO::NewConexao(bdPostGreSQL, g.host, g.database, g.usuario, g.senha);
    GuardaDAO = TFabricaMiddlewareDAO::GetGuardaDAO(Conexao->TransacaoBancoDAO());
    UtilDAO = TFabricaMiddlewareDAO::GetUtilDAO(Conexao->TransacaoBancoDAO());
    ControlesDAO = TFabricaMiddlewareDAO::GetControlesDAO(Conexao->TransacaoBancoDAO());
}

TGuardaAberta::~TGuardaAberta() {
    ControlesDAO.reset();
    UtilDAO.reset();
    GuardaDAO.reset();
    Conexao.reset();
}

std::string ChaveNota(const std::string& pCodfil, const std::string& pNumecf, const std::string& pCodser, int pNumnot) {
    return pCodfil + "-" + pNumecf + "-" + pCodser + "-" + std::to_string(pNumnot);
}

void Falha(TAPIResult& r, const std::string& pMsg, TEnumAPIResultCod pCod) {
    r.Controle().Err = true;
    r.Controle().Cod = pCod;
    r.Controle().Msg = pMsg;
}

} // namespace nfeapi

/*
 * Opens the connection to the middleware store on construction: the base class takes the settings,
 * then Inicia runs.
 */
#include "fiscal/middleware/KVUConexaoMiddlewareBancoDAO.h"

TConexaoMiddlewareBancoDAO::TConexaoMiddlewareBancoDAO(TQualBanco pTipo, const std::string& pServidor,
                                                       const std::string& pDatabase, const std::string& pUsuario,
                                                       const std::string& pSenha)
    : TConexaoBancoDAO(pTipo, pServidor, pDatabase, pUsuario, pSenha) {
    // Called from this body, where virtual calls already reach this class's overrides.
    Inicia();
}

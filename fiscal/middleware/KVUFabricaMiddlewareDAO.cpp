/*
 * Builds the connections and DAOs of the middleware store and keeps no state, so each call gives a
 * new, independent object. Most methods only pass the transaction object to a constructor. The
 * others finish the object before handing it over: a connection gets its controller, the two Fisco
 * DAOs get a utility DAO, and the label loader gets its document.
 */
#include "fiscal/middleware/KVUFabricaMiddlewareDAO.h"

#include "platform/rtl/Exception.h"

std::unique_ptr<TConexaoMiddlewareBancoDAO>
TFabricaMiddlewareDAO::NewConexao(TQualBanco pTipo, const std::string& pServidor, const std::string& pDatabase,
                                  const std::string& pUsuario, const std::string& pSenha) {
    auto conexao = std::make_unique<TConexaoMiddlewareBancoDAO>(pTipo, pServidor, pDatabase, pUsuario, pSenha);
    // The controller is made for this connection alone and handed over to it, so two connections
    // never share one.
    conexao->SetControlador(std::make_unique<TControlador>());
    return conexao;
}

std::unique_ptr<TMiddlewareDAO> TFabricaMiddlewareDAO::GetMiddlewareDAO(TTransacaoBancoDAO* pTransacao) {
    return std::make_unique<TMiddlewareDAO>(pTransacao);
}

std::unique_ptr<TBaseDAO> TFabricaMiddlewareDAO::GetBaseDAO(TTransacaoBancoDAO* pTransacao) {
    return std::make_unique<TBaseDAO>(pTransacao);
}

std::unique_ptr<TUtilDAO> TFabricaMiddlewareDAO::GetUtilDAO(TTransacaoBancoDAO* pTransacao) {
    return std::make_unique<TUtilDAO>(pTransacao);
}

std::unique_ptr<TGuardaDAO> TFabricaMiddlewareDAO::GetGuardaDAO(TTransacaoBancoDAO* pTransacao) {
    return std::make_unique<TGuardaDAO>(pTransacao);
}

std::unique_ptr<TControlesDAO> TFabricaMiddlewareDAO::GetControlesDAO(TTransacaoBancoDAO* pTransacao) {
    return std::make_unique<TControlesDAO>(pTransacao);
}

std::unique_ptr<TNumeroLoteDAO> TFabricaMiddlewareDAO::GetNumeroLoteDAO(TTransacaoBancoDAO* pTransacao) {
    return std::make_unique<TNumeroLoteDAO>(pTransacao);
}

std::unique_ptr<TCSRTDAO> TFabricaMiddlewareDAO::GetCSRTDAO(TTransacaoBancoDAO* pTransacao) {
    return std::make_unique<TCSRTDAO>(pTransacao);
}

std::unique_ptr<TConsultaRetaguardaDAO>
TFabricaMiddlewareDAO::GetConsultaRetaguardaDAO(TTransacaoBancoDAO* pTransacao) {
    return std::make_unique<TConsultaRetaguardaDAO>(pTransacao);
}

std::unique_ptr<TFiscoReducaoZDAO> TFabricaMiddlewareDAO::GetFiscoReducaoZDAO(TTransacaoBancoDAO* pTransacao) {
    auto dao = std::make_unique<TFiscoReducaoZDAO>(pTransacao);
    // The utility DAO is built on the same transaction object, so both DAOs work on one
    // connection. It is handed over to the new DAO, and the caller has nothing more to attach.
    dao->SetUtilDAO(GetUtilDAO(pTransacao));
    return dao;
}

std::unique_ptr<TFiscoEstoqueDAO> TFabricaMiddlewareDAO::GetFiscoEstoqueDAO(TTransacaoBancoDAO* pTransacao) {
    auto dao = std::make_unique<TFiscoEstoqueDAO>(pTransacao);
    // TTabelaFiscoEstoque::ProximoId asks a TUtilDAO for the next identifier, so this DAO needs
    // one before it can number a new row.
    dao->SetUtilDAO(GetUtilDAO(pTransacao));
    return dao;
}

std::unique_ptr<TCfgMiddlewareLoadDAO>
TFabricaMiddlewareDAO::GetConfiguracoesMiddlewareDAO(TTransacaoBancoDAO* pTransacao) {
    // The configurations are loaded during construction, so pTransacao must be ready for queries
    // before this call.
    return std::make_unique<TCfgMiddlewareLoadDAO>(pTransacao);
}

std::unique_ptr<TCfgMiddlewareSaveDAO>
TFabricaMiddlewareDAO::GetConfiguracoesMiddlewareSaveDAO(TTransacaoBancoDAO* pTransacao) {
    return std::make_unique<TCfgMiddlewareSaveDAO>(pTransacao);
}

std::unique_ptr<TEtiquetaLoadXMLDAO> TFabricaMiddlewareDAO::GetEtiquetaDAO(TTransacaoBancoDAO* /*pTransacao*/,
                                                                           TEnumTipoConexao pTipoConexao,
                                                                           const std::string& pDados) {
    // Tested before a loader exists, so for any other kind pDados is neither parsed nor logged.
    if (pTipoConexao != TEnumTipoConexao::tcXML)
        throw Exception("Tipo Não Implementado.(FabricaMiddlewareDAO)");
    auto dao = std::make_unique<TEtiquetaLoadXMLDAO>();
    // addXML has already logged the reason and the text, so the exception carries only a general
    // message. The loader is destroyed with the throw; a caller that gets one back can call
    // newEtiqueta without calling addXML first.
    if (!dao->addXML(pDados))
        throw Exception("Formato de XML inválido");
    return dao;
}

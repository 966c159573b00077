#pragma once

#include "fiscal/middleware/KVUBaseDAO.h"
#include "fiscal/middleware/KVUCSRTDAO.h"
#include "fiscal/middleware/KVUCfgMiddlewareLoadDAO.h"
#include "fiscal/middleware/KVUCfgMiddlewareSaveDAO.h"
#include "fiscal/middleware/KVUConexaoMiddlewareBancoDAO.h"
#include "fiscal/middleware/KVUConsultaRetaguardaDAO.h"
#include "fiscal/middleware/KVUControlesDAO.h"
#include "fiscal/middleware/KVUEtiquetaLoadXMLDAO.h"
#include "fiscal/middleware/KVUFiscoEstoqueDAO.h"
#include "fiscal/middleware/KVUFiscoReducaoZDAO.h"
#include "fiscal/middleware/KVUGuardaDAO.h"
#include "fiscal/middleware/KVUMiddlewareDAO.h"
#include "fiscal/middleware/KVUNumeroLoteDAO.h"
#include "fiscal/middleware/KVUUtilDAO.h"
#include "shared/dao/KVUFabricaDAO.h"

#include <memory>
#include <string>

// Makes the connections to the middleware store and the DAOs that work on it; all it returns belongs to
// the caller. Each DAO works on the connection of the given transaction object.
class TFabricaMiddlewareDAO : public TFabricaDAO {
public:
    // Connected, with a controller of its own; a failure is logged and raised by the connection.
    static std::unique_ptr<TConexaoMiddlewareBancoDAO> NewConexao(TQualBanco pTipo, const std::string& pServidor,
                                                                  const std::string& pDatabase,
                                                                  const std::string& pUsuario,
                                                                  const std::string& pSenha);
    static std::unique_ptr<TMiddlewareDAO> GetMiddlewareDAO(TTransacaoBancoDAO* pTransacao);
    static std::unique_ptr<TBaseDAO> GetBaseDAO(TTransacaoBancoDAO* pTransacao);
    static std::unique_ptr<TUtilDAO> GetUtilDAO(TTransacaoBancoDAO* pTransacao);
    static std::unique_ptr<TGuardaDAO> GetGuardaDAO(TTransacaoBancoDAO* pTransacao);
    static std::unique_ptr<TControlesDAO> GetControlesDAO(TTransacaoBancoDAO* pTransacao);
    static std::unique_ptr<TNumeroLoteDAO> GetNumeroLoteDAO(TTransacaoBancoDAO* pTransacao);
    static std::unique_ptr<TCSRTDAO> GetCSRTDAO(TTransacaoBancoDAO* pTransacao);
    static std::unique_ptr<TConsultaRetaguardaDAO> GetConsultaRetaguardaDAO(TTransacaoBancoDAO* pTransacao);
    // Each with a utility DAO of its own on the same transaction.
    static std::unique_ptr<TFiscoReducaoZDAO> GetFiscoReducaoZDAO(TTransacaoBancoDAO* pTransacao);
    static std::unique_ptr<TFiscoEstoqueDAO> GetFiscoEstoqueDAO(TTransacaoBancoDAO* pTransacao);
    // Loaded while made; the caller takes the configurations with LiberaLista.
    static std::unique_ptr<TCfgMiddlewareLoadDAO> GetConfiguracoesMiddlewareDAO(TTransacaoBancoDAO* pTransacao);
    static std::unique_ptr<TCfgMiddlewareSaveDAO> GetConfiguracoesMiddlewareSaveDAO(TTransacaoBancoDAO* pTransacao);
    // The label loader for the kind of data: only XML, whose text it has loaded; the transaction is not used.
    // A refused text raises "Formato de XML inválido", any other kind "Tipo Não Implementado.(FabricaMiddlewareDAO)".
    static std::unique_ptr<TEtiquetaLoadXMLDAO>
    GetEtiquetaDAO(TTransacaoBancoDAO* pTransacao, TEnumTipoConexao pTipoConexao, const std::string& pDados);
};

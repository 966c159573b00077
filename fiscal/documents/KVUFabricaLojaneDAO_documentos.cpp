// The factory's operations for the issued documents and back-office records: declared with the rest of the
// factory, made here so that the data-access layer below never needs these classes.
#include "fiscal/dataaccess/KVUFabricaLojaneDAO.h"
#include "fiscal/documents/KVUConfiguracoesLoadDAO.h"
#include "fiscal/documents/KVUCupomFiscalSaveDAO.h"
#include "fiscal/documents/KVUDocEmitidoSaveDAO.h"
#include "fiscal/documents/KVUNFCeSaveDAO.h"
#include "shared/base/KVUKorvelException.h"

namespace {

// Made on the connection, with its controller.
template <class T> std::unique_ptr<T> SaveDAODaConexao(TConexaoLojaneBancoDAO* pDB) {
    auto dao = std::make_unique<T>(pDB);
    dao->SetControlador(pDB->Controlador());
    return dao;
}

} // namespace

std::unique_ptr<TCupomFiscalSaveDAO> TFabricaLojaneDAO::GetCupomFiscalSaveDAO(TConexaoLojaneBancoDAO* pDB) {
    return SaveDAODaConexao<TCupomFiscalSaveDAO>(pDB);
}

std::unique_ptr<TDocEmitidoSaveDAO>
TFabricaLojaneDAO::GetDocEmitidoEletronicoSaveDAO(TConexaoLojaneBancoDAO* pDB, TEnumModeloDocumento pModeloDocumento) {
    switch (pModeloDocumento) {
    case TEnumModeloDocumento::mdNFCe:
        return SaveDAODaConexao<TNFCeSaveDAO>(pDB);
    case TEnumModeloDocumento::mdNFe:
    case TEnumModeloDocumento::mdCFeSAT:
    case TEnumModeloDocumento::mdVazio:
        return SaveDAODaConexao<TDocEmitidoSaveDAO>(pDB);
    default:
        throw TKorvelException("Modelo não é um documento eletrônico.");
    }
}

std::unique_ptr<TConfiguracoesLoadQueryDAO> TFabricaLojaneDAO::GetConfiguracoesLoadDAO(TTransacaoBancoDAO* pTransacao) {
    return std::make_unique<TConfiguracoesLoadQueryDAO>(pTransacao);
}

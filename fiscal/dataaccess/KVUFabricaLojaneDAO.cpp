#include "fiscal/dataaccess/KVUFabricaLojaneDAO.h"

std::unique_ptr<TConexaoLojaneBancoDAO> TFabricaLojaneDAO::NewConexao(TQualBanco pTipo, const std::string& pServidor,
                                                                      const std::string& pDatabase,
                                                                      const std::string& pUsuario,
                                                                      const std::string& pSenha) {
    auto conexao = std::make_unique<TConexaoLojaneBancoDAO>(pTipo, pServidor, pDatabase, pUsuario, pSenha);
    conexao->SetControlador(std::make_unique<TControlador>());
    SetLojaneUtilDAO(conexao->Controlador(), NewUtil(conexao.get()));
    return conexao;
}

std::unique_ptr<TLojaneUtilDAO> TFabricaLojaneDAO::NewUtil(TConexaoLojaneBancoDAO* pDB) {
    // The sub-DAOs (partner, address, product, user, payment plan, approximate taxes) are set here as their
    // classes come; until then their properties raise.
    auto util = std::make_unique<TLojaneUtilDAO>(pDB);
    util->SetProdutoServicoDAO(GetProdutoServicoDAO(pDB));
    return util;
}

std::unique_ptr<TProdutoServicoDAO> TFabricaLojaneDAO::GetProdutoServicoDAO(TConexaoLojaneBancoDAO* pDB) {
    auto dao = std::make_unique<TProdutoServicoDAO>(pDB);
    dao->Controlador = pDB->Controlador();
    return dao;
}

std::unique_ptr<TECFLoadQueryDAO> TFabricaLojaneDAO::GetECFLoadDAO(TTransacaoBancoDAO* pTransacao,
                                                                   const std::string& pFilial,
                                                                   const std::string& pNumecf) {
    return std::make_unique<TECFLoadQueryDAO>(pFilial, pTransacao, pNumecf);
}

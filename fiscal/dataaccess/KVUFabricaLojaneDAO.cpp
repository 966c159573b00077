/*
 * Makes the data-access objects of the back-office database and ties them to a connection.
 * NewConexao builds the connection and its controller, then puts into that controller the
 * shared-query DAO that NewUtil assembles from smaller DAOs. The makers that take a connection
 * pass through DaoDaConexao, which gives the new DAO the connection's controller, so the
 * controller must be set before a DAO is made. GetECFLoadDAO stands apart: it works on a
 * transaction and sets no controller.
 */
#include "fiscal/dataaccess/KVUFabricaLojaneDAO.h"

std::unique_ptr<TConexaoLojaneBancoDAO> TFabricaLojaneDAO::NewConexao(TQualBanco pTipo, const std::string& pServidor,
                                                                      const std::string& pDatabase,
                                                                      const std::string& pUsuario,
                                                                      const std::string& pSenha) {
    auto conexao = std::make_unique<TConexaoLojaneBancoDAO>(pTipo, pServidor, pDatabase, pUsuario, pSenha);
    conexao->SetControlador(std::make_unique<TControlador>());
    // This comes after SetControlador because the DAOs made inside NewUtil read the connection's
    // controller as they are created. Ownership of the shared-query DAO moves to the controller.
    SetLojaneUtilDAO(conexao->Controlador(), NewUtil(conexao.get()));
    return conexao;
}

std::unique_ptr<TLojaneUtilDAO> TFabricaLojaneDAO::NewUtil(TConexaoLojaneBancoDAO* pDB) {
    auto util = std::make_unique<TLojaneUtilDAO>(pDB);
    util->SetParceiroDAO(NewParceiro(pDB));
    util->SetEnderecoDAO(GetEnderecoDAO(pDB));
    util->SetProdutoServicoDAO(GetProdutoServicoDAO(pDB));
    util->SetUsuarioDAO(NewUsuario(pDB));
    util->SetPlanoPagamentoDAO(NewPlanoPagamentoDAO(pDB));
    util->SetTabelaIBPTDAO(NewTabelaIBPTDAO(pDB));
    return util;
}

namespace {

// T needs a constructor taking the connection and an accessible Controlador member. The controller
// is read once, here, so one set on the connection later does not reach a DAO already made. pDB is
// dereferenced and must not be null.
template <class T> std::unique_ptr<T> DaoDaConexao(TConexaoLojaneBancoDAO* pDB) {
    auto dao = std::make_unique<T>(pDB);
    dao->Controlador = pDB->Controlador();
    return dao;
}

} // namespace

std::unique_ptr<TProdutoServicoDAO> TFabricaLojaneDAO::GetProdutoServicoDAO(TConexaoLojaneBancoDAO* pDB) {
    return DaoDaConexao<TProdutoServicoDAO>(pDB);
}

std::unique_ptr<TParceiroDAO> TFabricaLojaneDAO::NewParceiro(TConexaoLojaneBancoDAO* pDB) {
    return DaoDaConexao<TParceiroDAO>(pDB);
}

std::unique_ptr<TEnderecoDAO> TFabricaLojaneDAO::GetEnderecoDAO(TConexaoLojaneBancoDAO* pDB) {
    return DaoDaConexao<TEnderecoDAO>(pDB);
}

std::unique_ptr<TUsuarioDAO> TFabricaLojaneDAO::NewUsuario(TConexaoLojaneBancoDAO* pDB) {
    return DaoDaConexao<TUsuarioDAO>(pDB);
}

std::unique_ptr<TPlanoPagamentoDAO> TFabricaLojaneDAO::NewPlanoPagamentoDAO(TConexaoLojaneBancoDAO* pDB) {
    return DaoDaConexao<TPlanoPagamentoDAO>(pDB);
}

std::unique_ptr<TBonusDAO> TFabricaLojaneDAO::GetBonusDAO(TConexaoLojaneBancoDAO* pDB) {
    return DaoDaConexao<TBonusDAO>(pDB);
}

std::unique_ptr<TTabelaIBPTDAO> TFabricaLojaneDAO::NewTabelaIBPTDAO(TConexaoLojaneBancoDAO* pDB) {
    return DaoDaConexao<TTabelaIBPTDAO>(pDB);
}

std::unique_ptr<TTabelaIBPTDAO> TFabricaLojaneDAO::GetTabelaIBPTDAO(TConexaoLojaneBancoDAO* pDB) {
    return DaoDaConexao<TTabelaIBPTDAO>(pDB);
}

std::unique_ptr<TFormulaDAO> TFabricaLojaneDAO::NewFormulaDAO(TConexaoLojaneBancoDAO* pDB) {
    return DaoDaConexao<TFormulaDAO>(pDB);
}

std::unique_ptr<TOrcamentoDAO> TFabricaLojaneDAO::NewOrcamento(TConexaoLojaneBancoDAO* pDB) {
    return DaoDaConexao<TOrcamentoDAO>(pDB);
}

std::unique_ptr<TECFLoadQueryDAO> TFabricaLojaneDAO::GetECFLoadDAO(TTransacaoBancoDAO* pTransacao,
                                                                   const std::string& pFilial,
                                                                   const std::string& pNumecf) {
    return std::make_unique<TECFLoadQueryDAO>(pFilial, pTransacao, pNumecf);
}

// The factory's operations for the issued documents and back-office records: declared with the rest of the
// factory, made here so that the data-access layer below never needs these classes.
#include "fiscal/dataaccess/KVUFabricaLojaneDAO.h"
#include "fiscal/documents/KVUConfiguracoesLoadDAO.h"
#include "fiscal/documents/KVUContaBancariaDAO.h"
#include "fiscal/documents/KVUContaCorrenteSaveDAO.h"
#include "fiscal/documents/KVUCupomFiscalSaveDAO.h"
#include "fiscal/documents/KVUDeclaracaoImportacaoDAO.h"
#include "fiscal/documents/KVUDevolucaoLoadQueryDAO.h"
#include "fiscal/documents/KVUDocEmitidoDAO.h"
#include "fiscal/documents/KVUDocEmitidoSaveDAO.h"
#include "fiscal/documents/KVUFechaCaixaSaveDAO.h"
#include "fiscal/documents/KVUFinanceiroSaveDAO.h"
#include "fiscal/documents/KVUFreteDAO.h"
#include "fiscal/documents/KVUNFCeSaveDAO.h"
#include "fiscal/documents/KVUOperacaoSaveDAO.h"
#include "fiscal/documents/KVURecebimentoDAO.h"
#include "fiscal/documents/KVURecebimentoSaveDAO.h"
#include "fiscal/documents/KVUReducaoZSaveDAO.h"
#include "fiscal/documents/KVUTituloBancarioDAO.h"
#include "fiscal/documents/KVUTransacaoSaveDAO.h"
#include "fiscal/documents/KVUTrnPendenteSaveDAO.h"
// Stock counts, import tables, imported goods and stocks.
#include "fiscal/documents/KVUArquivoDIDAO.h"
#include "fiscal/documents/KVUControleImpExpLoadQueryDAO.h"
#include "fiscal/documents/KVUControleImpExpSaveDAO.h"
#include "fiscal/documents/KVUEstoqueDAO.h"
#include "fiscal/documents/KVUImpInventarioDAO.h"
#include "fiscal/documents/KVUImpInventarioItemDAO.h"
#include "fiscal/documents/KVUImpRomaneioDAO.h"
#include "fiscal/documents/KVUImpSeparacaoDAO.h"
#include "fiscal/documents/KVUInventarioLoadQueryDAO.h"
#include "fiscal/documents/KVUInventarioSaveDAO.h"
#include "fiscal/documents/KVUReceberMercadoriaImportacaoSaveDAO.h"
// Voided number ranges and stored files.
#include "fiscal/documents/KVUArquivoDAO.h"
#include "fiscal/documents/KVUInutilizacaoLojaneDAO.h"
#include "shared/base/KVUKorvelException.h"
// Purchase orders, supplier orders, delivery manifests and goods separation.
#include "fiscal/documents/KVUEncomendaDAO.h"
#include "fiscal/documents/KVUPedidoDeCompraDAO.h"
#include "fiscal/documents/KVURomaneioDAO.h"
#include "fiscal/documents/KVUSeparacaoSaveDAO.h"
// Partners, cheques, receipts for other companies, vouchers, mail queue, equipment and tasks.
#include "fiscal/documents/KVUChequeSaveDAO.h"
#include "fiscal/documents/KVUContaCorrenteDAO.h"
#include "fiscal/documents/KVUEmailSaveDAO.h"
#include "fiscal/documents/KVUEquipamentoDAO.h"
#include "fiscal/documents/KVUParceiroSaveDAO.h"
#include "fiscal/documents/KVURecebimentoDeTerceiroSaveDAO.h"
#include "fiscal/documents/KVUTarefaDAO.h"
// Credit requests and active branches.
#include "fiscal/documents/KVUFilialDAO.h"
#include "fiscal/documents/KVUSolicitaCreditoDAO.h"
// POS controller synchronisation.
#include "fiscal/documents/KVUPosControleDAO.h"

namespace {

// Made on the connection, with its controller.
template <class T> std::unique_ptr<T> SaveDAODaConexao(TConexaoLojaneBancoDAO* pDB) {
    // The caller owns the new object. pDB must not be null, because its controller is read here.
    // The controller is set after construction, so T's constructor cannot count on it.
    auto dao = std::make_unique<T>(pDB);
    dao->SetControlador(pDB->Controlador());
    return dao;
}

// A reading DAO of the connection, with its controller.
template <class T> std::unique_ptr<T> LojaneDAODaConexao(TConexaoLojaneBancoDAO* pDB) {
    // Differs from SaveDAODaConexao only in that the controller is assigned to a field, which T
    // must therefore expose; T must also be constructible from the connection alone.
    auto dao = std::make_unique<T>(pDB);
    dao->Controlador = pDB->Controlador();
    return dao;
}

} // namespace

std::unique_ptr<TCupomFiscalSaveDAO> TFabricaLojaneDAO::GetCupomFiscalSaveDAO(TConexaoLojaneBancoDAO* pDB) {
    // The caller receives a fresh object on each call; nothing is cached, although the name begins
    // with Get.
    return SaveDAODaConexao<TCupomFiscalSaveDAO>(pDB);
}

std::unique_ptr<TDocEmitidoSaveDAO>
TFabricaLojaneDAO::GetDocEmitidoEletronicoSaveDAO(TConexaoLojaneBancoDAO* pDB, TEnumModeloDocumento pModeloDocumento) {
    // The model picks the class, and the caller sees just the common base type. An mdNFCe document
    // is written by TNFCeSaveDAO, an mdNFe one by TDocEmitidoSaveDAO itself.
    switch (pModeloDocumento) {
    case TEnumModeloDocumento::mdNFCe:
        // Returning it as the base pointer works because unique_ptr converts from a derived class,
        // so TNFCeSaveDAO has to stay one.
        return SaveDAODaConexao<TNFCeSaveDAO>(pDB);
    case TEnumModeloDocumento::mdNFe:
    case TEnumModeloDocumento::mdCFeSAT:
    // mdVazio is accepted too and gets the general class, so it does not end in the exception
    // below.
    case TEnumModeloDocumento::mdVazio:
        return SaveDAODaConexao<TDocEmitidoSaveDAO>(pDB);
    default:
        // Raised before any DAO is made. A model newly added to the enum lands here until it gets
        // its own case.
        throw TKorvelException("Modelo não é um documento eletrônico.");
    }
}

std::unique_ptr<TConfiguracoesLoadQueryDAO> TFabricaLojaneDAO::GetConfiguracoesLoadDAO(TTransacaoBancoDAO* pTransacao) {
    // Built on a transaction instead of a connection, so neither template fits and no controller
    // is handed over here.
    return std::make_unique<TConfiguracoesLoadQueryDAO>(pTransacao);
}

std::unique_ptr<TTransacaoSaveDAO> TFabricaLojaneDAO::GetTransacaoSaveDAO(TTransacaoBancoDAO* pTransacao) {
    return std::make_unique<TTransacaoSaveDAO>(pTransacao);
}

std::unique_ptr<TOperacaoSaveDAO> TFabricaLojaneDAO::GetOperacaoSaveDAO(TTransacaoBancoDAO* pTransacao) {
    return std::make_unique<TOperacaoSaveDAO>(pTransacao);
}

std::unique_ptr<TTrnPendenteSaveDAO> TFabricaLojaneDAO::GetTrnPendenteSaveDAO(TConexaoLojaneBancoDAO* pDB) {
    return SaveDAODaConexao<TTrnPendenteSaveDAO>(pDB);
}

std::unique_ptr<TFechaCaixaSaveDAO> TFabricaLojaneDAO::GetFechaCaixaSaveDAO(TConexaoLojaneBancoDAO* pDB) {
    return SaveDAODaConexao<TFechaCaixaSaveDAO>(pDB);
}

std::unique_ptr<TReducaoZSaveDAO> TFabricaLojaneDAO::GetReducaoZSaveDAO(TConexaoLojaneBancoDAO* pDB) {
    return SaveDAODaConexao<TReducaoZSaveDAO>(pDB);
}

std::unique_ptr<TFinanceiroSaveDAO> TFabricaLojaneDAO::GetFinanceiroSaveDAO(TConexaoLojaneBancoDAO* pDB) {
    return SaveDAODaConexao<TFinanceiroSaveDAO>(pDB);
}

std::unique_ptr<TRecebimentoSaveDAO> TFabricaLojaneDAO::GetRecebimentoSaveDAO(TConexaoLojaneBancoDAO* pDB) {
    return SaveDAODaConexao<TRecebimentoSaveDAO>(pDB);
}

std::unique_ptr<TContaCorrenteSaveDAO> TFabricaLojaneDAO::GetContaCorrenteSaveDAO(TConexaoLojaneBancoDAO* pDB) {
    return SaveDAODaConexao<TContaCorrenteSaveDAO>(pDB);
}

std::unique_ptr<TDeclaracaoImportacaoDAO> TFabricaLojaneDAO::GetDeclaracaoImportacaoDAO(TConexaoLojaneBancoDAO* pDB) {
    auto dao = LojaneDAODaConexao<TDeclaracaoImportacaoDAO>(pDB);
    // The temporary unique_ptr goes straight to the setter, so this DAO gets a freight DAO of its
    // own, on the same connection.
    dao->SetFreteDAO(GetFreteDAO(pDB));
    return dao;
}

std::unique_ptr<TFreteDAO> TFabricaLojaneDAO::GetFreteDAO(TConexaoLojaneBancoDAO* pDB) {
    // GetDeclaracaoImportacaoDAO calls this as well, so a change here also reaches import
    // declarations and, through them, issued documents.
    return LojaneDAODaConexao<TFreteDAO>(pDB);
}

std::unique_ptr<TRecebimentoDAO> TFabricaLojaneDAO::NewRecebimentoDAO(TConexaoLojaneBancoDAO* pDB) {
    return LojaneDAODaConexao<TRecebimentoDAO>(pDB);
}

std::unique_ptr<TDocEmitidoDAO> TFabricaLojaneDAO::NewDocEmitido(TConexaoLojaneBancoDAO* pDB) {
    // Builds a small tree on one connection: the document DAO gets an import-declaration DAO,
    // which has a freight DAO, and beside it a receipts DAO. One call thus makes four objects.
    auto dao = LojaneDAODaConexao<TDocEmitidoDAO>(pDB);
    // Going through the factory method, not the template, is what brings the freight DAO along;
    // the template alone would leave it unset.
    dao->SetDeclaracaoImportacaoDAO(GetDeclaracaoImportacaoDAO(pDB));
    dao->SetRecebimentoDAO(NewRecebimentoDAO(pDB));
    return dao;
}

std::unique_ptr<TContaBancariaDAO> TFabricaLojaneDAO::NewContaBancariaDAO(TConexaoLojaneBancoDAO* pDB) {
    auto dao = LojaneDAODaConexao<TContaBancariaDAO>(pDB);
    dao->SetParceiroDAO(NewParceiro(pDB));
    dao->SetEnderecoDAO(GetEnderecoDAO(pDB));
    return dao;
}

std::unique_ptr<TTituloBancarioDAO> TFabricaLojaneDAO::NewTituloBancarioDAO(TConexaoLojaneBancoDAO* pDB) {
    auto dao = LojaneDAODaConexao<TTituloBancarioDAO>(pDB);
    dao->SetParceiroDAO(NewParceiro(pDB));
    dao->SetEnderecoDAO(GetEnderecoDAO(pDB));
    // The account DAO arrives with the partner and address DAOs that NewContaBancariaDAO gave it;
    // those set above serve the title DAO only, so replacing one here does not affect the account.
    dao->SetContaBancariaDAO(NewContaBancariaDAO(pDB));
    return dao;
}

std::unique_ptr<TDevolucaoLoadQueryDAO>
TFabricaLojaneDAO::GetDevolucaoLoadDAO(TTransacaoBancoDAO* pTransacao, const std::string& pFilial,
                                       const std::string& pECF, const std::string& pFilialUsuario,
                                       const std::string& pCodigoUsuario, const std::string& pFilialNF,
                                       const std::string& pECFNF, const std::string& pSerieNF,
                                       const std::string& pNumeroNF, bool pSomenteEletronicas, bool pDevolveVinculos) {
    // This overload passes on pFilialNF, pECFNF, pSerieNF and pNumeroNF. Eight of its arguments
    // are strings, so two swapped ones still compile; the order here must follow the constructor,
    // which takes the transaction last.
    return std::make_unique<TDevolucaoLoadQueryDAO>(pFilial, pECF, pFilialUsuario, pCodigoUsuario, pFilialNF, pECFNF,
                                                    pSerieNF, pNumeroNF, pSomenteEletronicas, pDevolveVinculos,
                                                    pTransacao);
}

std::unique_ptr<TDevolucaoLoadQueryDAO> TFabricaLojaneDAO::GetDevolucaoLoadDAO(
    TTransacaoBancoDAO* pTransacao, const std::string& pFilial, const std::string& pECF,
    const std::string& pFilialUsuario, const std::string& pCodigoUsuario, const std::string& pFilialParceiro,
    const std::string& pCodigoParceiro, bool pSomenteEletronicas, bool pDevolveVinculos) {
    // Here the partner's branch and code take the place of the four NF values. The number of
    // strings, six against eight, decides which overload is called, so a caller of the other one
    // who leaves out two strings gets this one without a compile error.
    return std::make_unique<TDevolucaoLoadQueryDAO>(pFilial, pECF, pFilialUsuario, pCodigoUsuario, pFilialParceiro,
                                                    pCodigoParceiro, pSomenteEletronicas, pDevolveVinculos, pTransacao);
}

// Stock counts, import tables, imported goods and stocks.

std::unique_ptr<TInventarioLoadQueryDAO> TFabricaLojaneDAO::GetInventarioLoadDAO(TTransacaoBancoDAO* pTransacao,
                                                                                 const std::string& pFilial,
                                                                                 const std::string& pSequencia) {
    // The constructor wants the transaction between branch and sequence, unlike the parameter
    // order of this method.
    return std::make_unique<TInventarioLoadQueryDAO>(pFilial, pTransacao, pSequencia);
}

std::unique_ptr<TInventarioSaveDAO> TFabricaLojaneDAO::GetInventarioSaveDAO(TConexaoLojaneBancoDAO* pDB) {
    return SaveDAODaConexao<TInventarioSaveDAO>(pDB);
}

std::unique_ptr<TControleImpExpLoadQueryDAO>
TFabricaLojaneDAO::GetControleImpExpLoadDAO(TTransacaoBancoDAO* pTransacao) {
    return std::make_unique<TControleImpExpLoadQueryDAO>(pTransacao);
}

std::unique_ptr<TControleImpExpSaveDAO> TFabricaLojaneDAO::GetControleImpExpSaveDAO(TTransacaoBancoDAO* pTransacao) {
    return std::make_unique<TControleImpExpSaveDAO>(pTransacao);
}

std::unique_ptr<TImpRomaneioDAO> TFabricaLojaneDAO::NewImpRomaneioDAO(TConexaoLojaneBancoDAO* pDB) {
    // The import DAOs from here to NewImpInventarioItemDAO are made independently; none is handed
    // to another, so a caller working on several asks for each.
    return LojaneDAODaConexao<TImpRomaneioDAO>(pDB);
}

std::unique_ptr<TImpSeparacaoDAO> TFabricaLojaneDAO::NewImpSeparacaoDAO(TConexaoLojaneBancoDAO* pDB) {
    return LojaneDAODaConexao<TImpSeparacaoDAO>(pDB);
}

std::unique_ptr<TImpInventarioDAO> TFabricaLojaneDAO::NewImpInventarioDAO(TConexaoLojaneBancoDAO* pDB) {
    return LojaneDAODaConexao<TImpInventarioDAO>(pDB);
}

std::unique_ptr<TImpInventarioItemDAO> TFabricaLojaneDAO::NewImpInventarioItemDAO(TConexaoLojaneBancoDAO* pDB) {
    return LojaneDAODaConexao<TImpInventarioItemDAO>(pDB);
}

std::unique_ptr<TReceberMercadoriaImportacaoSaveDAO>
TFabricaLojaneDAO::GetReceberMercadoriaImportacaoSaveDAO(TConexaoLojaneBancoDAO* pDB) {
    return SaveDAODaConexao<TReceberMercadoriaImportacaoSaveDAO>(pDB);
}

std::unique_ptr<TArquivoDIDAO> TFabricaLojaneDAO::GetArquivoDI(TConexaoLojaneBancoDAO* pDB) {
    return LojaneDAODaConexao<TArquivoDIDAO>(pDB);
}

std::unique_ptr<TEstoqueDAO> TFabricaLojaneDAO::NewEstoque(TConexaoLojaneBancoDAO* pDB) {
    // TEstoqueDAO adds no constructor of its own and inherits the one from TLojaneDAO, which is
    // what the template calls.
    return LojaneDAODaConexao<TEstoqueDAO>(pDB);
}

// Voided number ranges and stored files.

std::unique_ptr<TInutilizacaoLojaneDAO> TFabricaLojaneDAO::NewInutilizacaoLojaneDAO(TConexaoLojaneBancoDAO* pDB) {
    return LojaneDAODaConexao<TInutilizacaoLojaneDAO>(pDB);
}

std::unique_ptr<TArquivoDAO> TFabricaLojaneDAO::NewArquivoDAO(TConexaoLojaneBancoDAO* pDB) {
    return LojaneDAODaConexao<TArquivoDAO>(pDB);
}

// Purchase orders, supplier orders, delivery manifests and goods separation.

std::unique_ptr<TPedidoDeCompraDAO> TFabricaLojaneDAO::NewPedidoDeCompraDAO(TConexaoLojaneBancoDAO* pDB) {
    return LojaneDAODaConexao<TPedidoDeCompraDAO>(pDB);
}

std::unique_ptr<TEncomendaDAO> TFabricaLojaneDAO::NewEncomendaDAO(TConexaoLojaneBancoDAO* pDB) {
    // The controller matters here: criaEncomenda draws the next number through it.
    return LojaneDAODaConexao<TEncomendaDAO>(pDB);
}

std::unique_ptr<TRomaneioDAO> TFabricaLojaneDAO::NewRomaneioDAO(TConexaoLojaneBancoDAO* pDB) {
    // The partner DAO has to be attached here and not by the caller, because GetSeparacaoSaveDAO
    // takes the result as it is.
    auto dao = LojaneDAODaConexao<TRomaneioDAO>(pDB);
    dao->SetParceiroDAO(NewParceiro(pDB));
    return dao;
}

std::unique_ptr<TSeparacaoSaveDAO> TFabricaLojaneDAO::GetSeparacaoSaveDAO(TConexaoLojaneBancoDAO* pDB) {
    // Goods separation works with four further DAOs, attached here on the same pDB; the manifest
    // DAO brings its partner DAO along. TEncomendaDAO neither starts nor ends a transaction, so
    // its writes stand or fall with the one current on this shared connection.
    auto dao = SaveDAODaConexao<TSeparacaoSaveDAO>(pDB);
    dao->SetRomaneioDAO(NewRomaneioDAO(pDB));
    dao->SetOrcamentoDAO(NewOrcamentoDAO(pDB));
    dao->SetPedidoDeCompraDAO(NewPedidoDeCompraDAO(pDB));
    dao->SetEncomendaDAO(NewEncomendaDAO(pDB));
    return dao;
}

// Partners, cheques, receipts for other companies, vouchers, mail queue, equipment and tasks.

std::unique_ptr<TParceiroSaveDAO> TFabricaLojaneDAO::GetParceiroSaveDAO(TTransacao* pTransacao,
                                                                        TConexaoLojaneBancoDAO* pDB) {
    // This constructor also takes the checkout transaction, which the template cannot pass, so the
    // controller is set by hand to match what the template does.
    auto dao = std::make_unique<TParceiroSaveDAO>(pTransacao, pDB);
    dao->SetControlador(pDB->Controlador());
    return dao;
}

std::unique_ptr<TChequeSaveDAO> TFabricaLojaneDAO::GetChequeSaveDAO(TConexaoLojaneBancoDAO* pDB) {
    // Made without the template: only the connection is passed, and no controller is set here.
    return std::make_unique<TChequeSaveDAO>(pDB);
}

std::unique_ptr<TRecebimentoDeTerceiroSaveDAO>
TFabricaLojaneDAO::GetRecebimentoDeTerceiroSaveDAO(TConexaoLojaneBancoDAO* pDB) {
    return SaveDAODaConexao<TRecebimentoDeTerceiroSaveDAO>(pDB);
}

std::unique_ptr<TContaCorrenteDAO> TFabricaLojaneDAO::NewContaCorrenteDAO(TConexaoLojaneBancoDAO* pDB) {
    // Separate from the object of GetContaCorrenteSaveDAO, which is built by the other template
    // and is given just the same connection and controller.
    return LojaneDAODaConexao<TContaCorrenteDAO>(pDB);
}

std::unique_ptr<TEmailSaveDAO> TFabricaLojaneDAO::GetEmailSaveDAO(TTransacaoBancoDAO* pTransacao) {
    // The constructor takes its connection out of pTransacao, which must therefore not be null.
    // The new DAO starts with Operacao at todInsert; any other operation has to be set before
    // PersisteEmail.
    return std::make_unique<TEmailSaveDAO>(pTransacao);
}

std::unique_ptr<TEquipamentoDAO> TFabricaLojaneDAO::NewEquipamentoDAO(TConexaoLojaneBancoDAO* pDB) {
    // Numbering and the address search both reach their DAO through this controller, which is why
    // it has to be set.
    return LojaneDAODaConexao<TEquipamentoDAO>(pDB);
}

std::unique_ptr<TTarefaDAO> TFabricaLojaneDAO::NewTarefaDAO(TConexaoLojaneBancoDAO* pDB) {
    return LojaneDAODaConexao<TTarefaDAO>(pDB);
}

// Credit requests and active branches.

std::unique_ptr<TSolicitaCreditoDAO> TFabricaLojaneDAO::NewSolicitaCreditoDAO(TConexaoLojaneBancoDAO* pDB) {
    return LojaneDAODaConexao<TSolicitaCreditoDAO>(pDB);
}

std::unique_ptr<TFilialDAO> TFabricaLojaneDAO::NewFilial(TConexaoLojaneBancoDAO* pDB) {
    return LojaneDAODaConexao<TFilialDAO>(pDB);
}

// POS controller synchronisation.

std::unique_ptr<TPosControleDAO> TFabricaLojaneDAO::NewPosControleDAO(TConexaoLojaneBancoDAO* pDB) {
    // Only connection and controller are given; a helper DAO needed later would have to be
    // attached here, as NewRomaneioDAO does.
    return LojaneDAODaConexao<TPosControleDAO>(pDB);
}

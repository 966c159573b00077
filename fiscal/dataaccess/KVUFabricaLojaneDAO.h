#pragma once

#include "fiscal/dataaccess/KVUBonusDAO.h"
#include "fiscal/dataaccess/KVUEcfLoadDAO.h"
#include "fiscal/dataaccess/KVUEnderecoDAO.h"
#include "fiscal/dataaccess/KVUFormulaDAO.h"
#include "fiscal/dataaccess/KVULojaneUtilDAO.h"
#include "fiscal/dataaccess/KVUOrcamentoDAO.h"
#include "fiscal/dataaccess/KVUParceiroDAO.h"
#include "fiscal/dataaccess/KVUPlanoPagamentoDAO.h"
#include "fiscal/dataaccess/KVUProdutoServicoDAO.h"
#include "fiscal/dataaccess/KVUTabelaIBPTDAO.h"
#include "fiscal/dataaccess/KVUUsuarioDAO.h"
#include "shared/dao/KVUConexaoLojaneBancoDAO.h"
#include "shared/dao/KVUFabricaDAO.h"

#include <memory>
#include <string>

// Made by the issued-documents layer (fiscal/documents), which defines the operations that hand them out.
class TConfiguracoesLoadQueryDAO;
class TContaBancariaDAO;
class TContaCorrenteSaveDAO;
class TCupomFiscalSaveDAO;
class TDeclaracaoImportacaoDAO;
class TDevolucaoLoadQueryDAO;
class TDocEmitidoDAO;
class TDocEmitidoSaveDAO;
class TFechaCaixaSaveDAO;
class TFinanceiroSaveDAO;
class TFreteDAO;
class TOperacaoSaveDAO;
class TRecebimentoDAO;
class TRecebimentoSaveDAO;
class TReducaoZSaveDAO;
class TTituloBancarioDAO;
class TTransacaoSaveDAO;
class TTrnPendenteSaveDAO;
// Stock counts, import tables, imported goods and stocks.
class TArquivoDIDAO;
class TControleImpExpLoadQueryDAO;
class TControleImpExpSaveDAO;
class TEstoqueDAO;
class TImpInventarioDAO;
class TImpInventarioItemDAO;
class TImpRomaneioDAO;
class TImpSeparacaoDAO;
class TInventarioLoadQueryDAO;
class TInventarioSaveDAO;
class TReceberMercadoriaImportacaoSaveDAO;
// Voided number ranges and stored files.
class TArquivoDAO;
class TInutilizacaoLojaneDAO;

// Purchase orders, supplier orders, delivery manifests and goods separation.
class TEncomendaDAO;
class TPedidoDeCompraDAO;
class TRomaneioDAO;
class TSeparacaoSaveDAO;

// Partners, cheques, receipts for other companies, vouchers, mail queue, equipment and tasks.
class TChequeSaveDAO;
class TContaCorrenteDAO;
class TEmailSaveDAO;
class TEquipamentoDAO;
class TParceiroSaveDAO;
class TRecebimentoDeTerceiroSaveDAO;
class TTarefaDAO;
class TTransacao;
// Credit requests and active branches.
class TFilialDAO;
class TSolicitaCreditoDAO;
// POS controller synchronisation.
class TPosControleDAO;

// Where the DAOs of the back-office database are made and wired: every call makes a new object, which the
// caller owns; a DAO bound to a connection receives that connection's controller.
class TFabricaLojaneDAO : public TFabricaDAO {
public:
    // Connected, with its controller and the controller's shared-query DAO; a failure to connect is the
    // connection's own error.
    static std::unique_ptr<TConexaoLojaneBancoDAO> NewConexao(TQualBanco pTipo, const std::string& pServidor,
                                                              const std::string& pDatabase, const std::string& pUsuario,
                                                              const std::string& pSenha);
    // The shared-query DAO of the connection, its own controller left empty.
    static std::unique_ptr<TLojaneUtilDAO> NewUtil(TConexaoLojaneBancoDAO* pDB);

    // The DAOs of the connection, each with the connection's controller.
    static std::unique_ptr<TProdutoServicoDAO> GetProdutoServicoDAO(TConexaoLojaneBancoDAO* pDB);
    static std::unique_ptr<TParceiroDAO> NewParceiro(TConexaoLojaneBancoDAO* pDB);
    static std::unique_ptr<TEnderecoDAO> GetEnderecoDAO(TConexaoLojaneBancoDAO* pDB);
    static std::unique_ptr<TUsuarioDAO> NewUsuario(TConexaoLojaneBancoDAO* pDB);
    static std::unique_ptr<TPlanoPagamentoDAO> NewPlanoPagamentoDAO(TConexaoLojaneBancoDAO* pDB);
    static std::unique_ptr<TBonusDAO> GetBonusDAO(TConexaoLojaneBancoDAO* pDB);
    static std::unique_ptr<TTabelaIBPTDAO> NewTabelaIBPTDAO(TConexaoLojaneBancoDAO* pDB);
    static std::unique_ptr<TTabelaIBPTDAO> GetTabelaIBPTDAO(TConexaoLojaneBancoDAO* pDB);
    static std::unique_ptr<TFormulaDAO> NewFormulaDAO(TConexaoLojaneBancoDAO* pDB);
    // Two names of one constructor.
    static std::unique_ptr<TOrcamentoDAO> NewOrcamento(TConexaoLojaneBancoDAO* pDB);
    static std::unique_ptr<TOrcamentoDAO> NewOrcamentoDAO(TConexaoLojaneBancoDAO* pDB) { return NewOrcamento(pDB); }

    // Loaded: the fiscal printer of a branch and number, or with a blank branch every printer of TD_ECF whose
    // serial holds none of "-", "/", ":".
    static std::unique_ptr<TECFLoadQueryDAO> GetECFLoadDAO(TTransacaoBancoDAO* pTransacao, const std::string& pFilial,
                                                           const std::string& pNumecf);

    // Issued documents and back-office records. Defined in fiscal/documents (KVUFabricaLojaneDAO_documentos.cpp),
    // which a caller of these links; nothing in this layer calls them.

    // The coupon writer, with the connection's controller.
    static std::unique_ptr<TCupomFiscalSaveDAO> GetCupomFiscalSaveDAO(TConexaoLojaneBancoDAO* pDB);
    // The writer of an electronic document's model: the NFC-e writer for mdNFCe, the general one for mdNFe,
    // mdCFeSAT and mdVazio; any other model raises "Modelo não é um documento eletrônico.".
    static std::unique_ptr<TDocEmitidoSaveDAO> GetDocEmitidoEletronicoSaveDAO(TConexaoLojaneBancoDAO* pDB,
                                                                              TEnumModeloDocumento pModeloDocumento);
    // Loaded: the checkout's version control and mail addresses of KV_CFG.
    static std::unique_ptr<TConfiguracoesLoadQueryDAO> GetConfiguracoesLoadDAO(TTransacaoBancoDAO* pTransacao);
    // The checkout-transaction and cashier-operation writers on the transaction, without a controller.
    static std::unique_ptr<TTransacaoSaveDAO> GetTransacaoSaveDAO(TTransacaoBancoDAO* pTransacao);
    static std::unique_ptr<TOperacaoSaveDAO> GetOperacaoSaveDAO(TTransacaoBancoDAO* pTransacao);
    // The pending-transaction writer, with the connection's controller.
    static std::unique_ptr<TTrnPendenteSaveDAO> GetTrnPendenteSaveDAO(TConexaoLojaneBancoDAO* pDB);
    // The cash-closing, reduction Z and cash-movement writers, with the connection's controller.
    static std::unique_ptr<TFechaCaixaSaveDAO> GetFechaCaixaSaveDAO(TConexaoLojaneBancoDAO* pDB);
    static std::unique_ptr<TReducaoZSaveDAO> GetReducaoZSaveDAO(TConexaoLojaneBancoDAO* pDB);
    static std::unique_ptr<TFinanceiroSaveDAO> GetFinanceiroSaveDAO(TConexaoLojaneBancoDAO* pDB);
    // Instalment and store-credit writers on the connection, without a checkout transaction.
    static std::unique_ptr<TRecebimentoSaveDAO> GetRecebimentoSaveDAO(TConexaoLojaneBancoDAO* pDB);
    static std::unique_ptr<TContaCorrenteSaveDAO> GetContaCorrenteSaveDAO(TConexaoLojaneBancoDAO* pDB);
    // The import-declaration store with its FreteDAO; the volumes' store; the instalment reader. Each with the
    // connection's controller.
    static std::unique_ptr<TDeclaracaoImportacaoDAO> GetDeclaracaoImportacaoDAO(TConexaoLojaneBancoDAO* pDB);
    static std::unique_ptr<TFreteDAO> GetFreteDAO(TConexaoLojaneBancoDAO* pDB);
    static std::unique_ptr<TRecebimentoDAO> NewRecebimentoDAO(TConexaoLojaneBancoDAO* pDB);
    // The issued-document reader with the connection's controller, its import-declaration store and its
    // instalment reader.
    static std::unique_ptr<TDocEmitidoDAO> NewDocEmitido(TConexaoLojaneBancoDAO* pDB);
    // The bank-account DAO with its own partner and address DAOs; the bank-title DAO with its partner, address
    // and bank-account DAOs. Each with the connection's controller.
    static std::unique_ptr<TContaBancariaDAO> NewContaBancariaDAO(TConexaoLojaneBancoDAO* pDB);
    static std::unique_ptr<TTituloBancarioDAO> NewTituloBancarioDAO(TConexaoLojaneBancoDAO* pDB);
    // What can still be returned, already loaded: of one sale by branch, ECF, series and number, or of a
    // partner's sales.
    static std::unique_ptr<TDevolucaoLoadQueryDAO>
    GetDevolucaoLoadDAO(TTransacaoBancoDAO* pTransacao, const std::string& pFilial, const std::string& pECF,
                        const std::string& pFilialUsuario, const std::string& pCodigoUsuario,
                        const std::string& pFilialNF, const std::string& pECFNF, const std::string& pSerieNF,
                        const std::string& pNumeroNF, bool pSomenteEletronicas, bool pDevolveVinculos);
    static std::unique_ptr<TDevolucaoLoadQueryDAO>
    GetDevolucaoLoadDAO(TTransacaoBancoDAO* pTransacao, const std::string& pFilial, const std::string& pECF,
                        const std::string& pFilialUsuario, const std::string& pCodigoUsuario,
                        const std::string& pFilialParceiro, const std::string& pCodigoParceiro,
                        bool pSomenteEletronicas, bool pDevolveVinculos);

    // Stock counts: the headers of a branch and sequence, already loaded; the writer with the connection's
    // controller.
    static std::unique_ptr<TInventarioLoadQueryDAO>
    GetInventarioLoadDAO(TTransacaoBancoDAO* pTransacao, const std::string& pFilial, const std::string& pSequencia);
    static std::unique_ptr<TInventarioSaveDAO> GetInventarioSaveDAO(TConexaoLojaneBancoDAO* pDB);
    // The import/export control: the rows of the tables to import, already loaded, and their writer.
    static std::unique_ptr<TControleImpExpLoadQueryDAO> GetControleImpExpLoadDAO(TTransacaoBancoDAO* pTransacao);
    static std::unique_ptr<TControleImpExpSaveDAO> GetControleImpExpSaveDAO(TTransacaoBancoDAO* pTransacao);
    // The import tables' DAOs, each with the connection's controller.
    static std::unique_ptr<TImpRomaneioDAO> NewImpRomaneioDAO(TConexaoLojaneBancoDAO* pDB);
    static std::unique_ptr<TImpSeparacaoDAO> NewImpSeparacaoDAO(TConexaoLojaneBancoDAO* pDB);
    static std::unique_ptr<TImpInventarioDAO> NewImpInventarioDAO(TConexaoLojaneBancoDAO* pDB);
    static std::unique_ptr<TImpInventarioItemDAO> NewImpInventarioItemDAO(TConexaoLojaneBancoDAO* pDB);
    // Receiving imported goods, the stored import-declaration files and the stocks, each with the connection's
    // controller.
    static std::unique_ptr<TReceberMercadoriaImportacaoSaveDAO>
    GetReceberMercadoriaImportacaoSaveDAO(TConexaoLojaneBancoDAO* pDB);
    static std::unique_ptr<TArquivoDIDAO> GetArquivoDI(TConexaoLojaneBancoDAO* pDB);
    static std::unique_ptr<TEstoqueDAO> NewEstoque(TConexaoLojaneBancoDAO* pDB);

    // The register of voided number ranges and the store of files, each with the connection's controller.
    static std::unique_ptr<TInutilizacaoLojaneDAO> NewInutilizacaoLojaneDAO(TConexaoLojaneBancoDAO* pDB);
    static std::unique_ptr<TArquivoDAO> NewArquivoDAO(TConexaoLojaneBancoDAO* pDB);

    // Purchase orders, supplier orders of DAV items and delivery manifests (the last with its own ParceiroDAO),
    // each with the connection's controller; the goods-separation writer with its four DAOs made the same way on
    // the same connection.
    static std::unique_ptr<TPedidoDeCompraDAO> NewPedidoDeCompraDAO(TConexaoLojaneBancoDAO* pDB);
    static std::unique_ptr<TEncomendaDAO> NewEncomendaDAO(TConexaoLojaneBancoDAO* pDB);
    static std::unique_ptr<TRomaneioDAO> NewRomaneioDAO(TConexaoLojaneBancoDAO* pDB);
    static std::unique_ptr<TSeparacaoSaveDAO> GetSeparacaoSaveDAO(TConexaoLojaneBancoDAO* pDB);

    // The partner writer of a checkout transaction (may be null), with the connection's controller.
    static std::unique_ptr<TParceiroSaveDAO> GetParceiroSaveDAO(TTransacao* pTransacao, TConexaoLojaneBancoDAO* pDB);
    // The cheque writer, without a controller: it reaches the shared-query DAO through the connection's.
    static std::unique_ptr<TChequeSaveDAO> GetChequeSaveDAO(TConexaoLojaneBancoDAO* pDB);
    // The writer of receipts for other companies and the voucher reader, with the connection's controller.
    static std::unique_ptr<TRecebimentoDeTerceiroSaveDAO> GetRecebimentoDeTerceiroSaveDAO(TConexaoLojaneBancoDAO* pDB);
    static std::unique_ptr<TContaCorrenteDAO> NewContaCorrenteDAO(TConexaoLojaneBancoDAO* pDB);
    // The mail-queue writer on the transaction, without a controller.
    static std::unique_ptr<TEmailSaveDAO> GetEmailSaveDAO(TTransacaoBancoDAO* pTransacao);
    // The equipment and task DAOs, with the connection's controller.
    static std::unique_ptr<TEquipamentoDAO> NewEquipamentoDAO(TConexaoLojaneBancoDAO* pDB);
    static std::unique_ptr<TTarefaDAO> NewTarefaDAO(TConexaoLojaneBancoDAO* pDB);

    // The credit-request writer and the active-branch reader, with the connection's controller.
    static std::unique_ptr<TSolicitaCreditoDAO> NewSolicitaCreditoDAO(TConexaoLojaneBancoDAO* pDB);
    static std::unique_ptr<TFilialDAO> NewFilial(TConexaoLojaneBancoDAO* pDB);
    // The POS controller synchronisation, with the connection's controller.
    static std::unique_ptr<TPosControleDAO> NewPosControleDAO(TConexaoLojaneBancoDAO* pDB);
};

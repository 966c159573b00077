#pragma once

#include "platform/rtl/Currency.h"
#include "platform/rtl/TDateTime.h"
#include "shared/dao/KVULojaneDAO.h"
#include "shared/enums/KVUEnumeradores.h"
#include "shared/json/KVUClientWS.h"

#include <memory>
#include <string>

class TParceiro;
class TECF;
class TPortador;
class TConta;
class TUnidadeDeNegocio;
class TUsuario;
class TSerie;
class TNatureza;
class TDevolucaoDom;
class TProdutoServico;
class TImpostosFilial;
class TImpostosUF;
class TImpostosEstaduais;
class TImpostosFederais;
class TImpostosMunicipais;
class TImpostosNaturezaProduto;
class TPlanoDePagamento;
class TTabelaDePrecos;
class TTipoDeEquipamento;
class TPacoteDeTrabalho;
class TCartao;
class TGuarda;
class TDbConnection;
class TDbQuery;
class TDocEmitido;

class TParceiroDAO;
class TEnderecoDAO;
class TProdutoServicoDAO;
class TUsuarioDAO;
class TPlanoPagamentoDAO;
class TTabelaIBPTDAO;

// A sub-DAO the shared-query DAO owns; reading it unset raises the message that names the property.
template <class T> class TSubDAOLojane {
public:
    explicit TSubDAOLojane(const char* pNome) : FNome(pNome) {}
    T* Get() const;
    // U is the sub-DAO's own class, complete where it is set.
    template <class U> void Set(std::unique_ptr<U> pDAO) {
        FTipado = pDAO.get();
        FDono = std::move(pDAO);
    }

private:
    const char* FNome;
    std::unique_ptr<TObjetoDAO> FDono;
    T* FTipado = nullptr;
};

// The shared-query DAO of one back-office connection: the look-ups many services need. Its own controller
// stays empty; every query runs on DB and is freed before the operation returns, but the per-item tax look-ups,
// kept open from one run to the next; results belong to the caller.
class TLojaneUtilDAO : public TLojaneDAO {
public:
    explicit TLojaneUtilDAO(TConexaoLojaneBancoDAO* pDB);
    ~TLojaneUtilDAO() override;

    std::string ChaveParceiroVendaConsumidor;

    TParceiroDAO* ParceiroDAO() const { return FParceiroDAO.Get(); }
    TEnderecoDAO* EnderecoDAO() const { return FEnderecoDAO.Get(); }
    TProdutoServicoDAO* ProdutoServicoDAO() const { return FProdutoServicoDAO.Get(); }
    TUsuarioDAO* UsuarioDAO() const { return FUsuarioDAO.Get(); }
    TPlanoPagamentoDAO* PlanoPagamentoDAO() const { return FPlanoPagamentoDAO.Get(); }
    TTabelaIBPTDAO* TabelaIBPTDAO() const { return FTabelaIBPTDAO.Get(); }
    template <class U> void SetParceiroDAO(std::unique_ptr<U> p) { FParceiroDAO.Set(std::move(p)); }
    template <class U> void SetEnderecoDAO(std::unique_ptr<U> p) { FEnderecoDAO.Set(std::move(p)); }
    template <class U> void SetProdutoServicoDAO(std::unique_ptr<U> p) { FProdutoServicoDAO.Set(std::move(p)); }
    template <class U> void SetUsuarioDAO(std::unique_ptr<U> p) { FUsuarioDAO.Set(std::move(p)); }
    template <class U> void SetPlanoPagamentoDAO(std::unique_ptr<U> p) { FPlanoPagamentoDAO.Set(std::move(p)); }
    template <class U> void SetTabelaIBPTDAO(std::unique_ptr<U> p) { FTabelaIBPTDAO.Set(std::move(p)); }

    // Issuer, accountant and fiscal printer.
    std::unique_ptr<TParceiro> DadosEmitente(const std::string& pCodFil, bool pVersaoBeta = false);
    std::unique_ptr<TParceiro> DadosContador(const std::string& pCodFil);
    std::unique_ptr<TECF> DadosECF(const std::string& pFilEcf, const std::string& pNumEcf);
    std::string NumeroSerieECF(const std::string& pFilEcf, const std::string& pNumEcf);
    std::unique_ptr<TUnidadeDeNegocio> GetUnidadeDeNegocioECF(const std::string& pNumEcf);

    // Branch data (TD_FIL).
    std::string CNPJ(const std::string& pCodfil);
    std::string UFLOJA(const std::string& pCodfil);
    std::string GetCodFil(const std::string& pCNPJ);
    bool ExisteFilial(const std::string& pCodfil);
    std::string GetPathNFe(const std::string& pCodFil);
    std::string GetPathNFeXML(const std::string& pCodFil);
    TDadosConexaoMiddleware GetDadosConexaoMiddleware(const std::string& pCodfil);
    std::unique_ptr<TConta> GetContaTransito(const std::string& pCodfil);
    std::unique_ptr<TPortador> GetPortadorRetiradaCheque(const std::string& pCodfil);
    std::unique_ptr<TUnidadeDeNegocio> GetUnidadeDeNegocioFaturamento(const std::string& pCodFil);

    // Installation and server values.
    TDateTime GetAgora();
    std::string GetQualDono();
    std::string GetCodLoj();
    std::unique_ptr<TUsuario> GetUsuario();
    std::string GetApeusuConexao();

    // Tax inputs.
    std::unique_ptr<TImpostosFilial> DadosImpostosFilial(const std::string& pCodfil);
    std::unique_ptr<TImpostosUF> DadosImpostosUF(const std::string& pUF);
    std::unique_ptr<TImpostosEstaduais> DadosImpostosEstaduais(const TProdutoServico* pProduto, const std::string& pUF,
                                                               int pRegEsp);
    std::unique_ptr<TImpostosFederais> DadosImpostosFederais(const TProdutoServico* pProduto,
                                                             const std::string& pCodfil);
    std::unique_ptr<TImpostosMunicipais> DadosImpostosMunicipais(const TProdutoServico* pProduto,
                                                                 int pCodigoMunicipioIbge);
    std::unique_ptr<TImpostosNaturezaProduto> DadosImpostosNaturezaProduto(const TProdutoServico* pProduto,
                                                                           const std::string& pUF, int pRegEsp);
    std::unique_ptr<TNatureza> DadosNatureza(int pCodNat);
    std::unique_ptr<TNatureza> DadosNatureza(const std::string& pCFOP);
    std::unique_ptr<TNatureza> DadosNaturezaEntrada(int pCodTab);
    std::unique_ptr<TDevolucaoDom> DadosMotivoDevolucao(int pCodTab);

    // Series and default natures.
    std::unique_ptr<TSerie> GetSerie(const std::string& pCodSer);
    bool ExisteSerie(const std::string& pCodser);
    std::string GetModeloNota(const std::string& pCodSer);
    std::string GetSerExt(const std::string& pCodSer);
    std::string GetSeriePadrao(const std::string& pCodfil);
    std::unique_ptr<TSerie> GetSerieFilial(const std::string& pCodfil);
    std::string GetSerieDevolucao(const std::string& pCodfil);
    std::string GetSerieImportacao(const std::string& pCodfil);
    std::string GetSerieNFSobreRecibo(const std::string& pCodfil);
    std::unique_ptr<TSerie> GetSerieTransferencia();
    std::unique_ptr<TSerie> GetSeriePeloModeloSerieFiscal(TEnumModeloDocumento pModeloFiscal,
                                                          const std::string& pSerFis);
    std::unique_ptr<TSerie> GetSeriePeloModelo(TEnumModeloDocumento pModeloFiscal);
    std::unique_ptr<TNatureza> GetNaturezaPadraoVenda();
    std::unique_ptr<TNatureza> GetNaturezaPadraoSaidaTransferencia();
    std::unique_ptr<TNatureza> GetNaturezaPadraoCreditoICMS();
    std::unique_ptr<TNatureza> GetNaturezaPadraoReimpressaoCFemNota();
    std::unique_ptr<TNatureza> GetNaturezaPadraoImportacao();
    std::unique_ptr<TNatureza> GetNaturezaPadraoNFSobreRecibo();
    std::unique_ptr<TNatureza> GetNaturezaPadraoEntradaTransferencia();

    // Feature switches (KV_FUN): a feature exists when a name begins with pNomeFun; it is active from the day of
    // its DATFUN on (the server's day).
    bool GetExisteFuncionalidade(const std::string& pNomeFun);
    bool GetFuncionalidadeAtiva(const std::string& pNomeFun);
    // The branch's own messaging system, else the configuration's.
    TEnumMensageriaDfe GetMensageriaDfe(const std::string& pCodfil);

    // Installation defaults (KV_CFG).
    std::string getChaveParceiroVendaConsumidor();
    std::unique_ptr<TPlanoDePagamento> GetPlanoDePagamentoAVista();
    std::unique_ptr<TTabelaDePrecos> GetTabelaDePrecos();
    std::unique_ptr<TTipoDeEquipamento> GetTipoEquipamentoPadrao();
    std::unique_ptr<TPacoteDeTrabalho> GetProjetoPadrao();
    std::unique_ptr<TProdutoServico> GetProdutoPadraoCreditoICMS();
    bool AgrupaProdutoImpressaoNF();
    TEnumRegraCodigoFiscal RegraCodigoFiscal();
    TEnumTipoValorProduto GetTipoValorProdutoTransferencia();
    TEnumOrigemRequisicaoExterna GetOrigemRequisicaoExterna();
    int GetCCDevolucao();
    std::string GetRBPath();

    // Code tables.
    std::unique_ptr<TCartao> GetCartao(const std::string& pDescricao, const std::string& pTipo,
                                       const std::string& pCNPJ, const std::string& pCodigoBandeira);
    TEnumClassificacaoDeTipoDeTarefa GetClassificacaoDoTipoDeTarefa(int pCodigoTipo);
    bool TemFidelizacao(int pCodTab);
    // Table and column names are the calling code's identifiers; anything else is refused.
    std::string GetDescricaoTD(const std::string& pNomeTabela, const std::string& pNomeColunaDescricao,
                               const std::string& pNomeColunaChave, int pValorColunaChave);
    // pTipo "F" fixed or "V" variable; product and price table required.
    Currency GetDespesaOperacional(const std::string& pTipo, const std::string& pCodFil,
                                   const TProdutoServico* pProduto, const TTabelaDePrecos* pTabPre);

    // Appends the installation's fiscal observation (the stored query "OBSFIS_MID" run for the document's
    // nature kind, branch and series) to the document's; nothing without a stored query or an observation.
    void SetObservacaoFiscal(TDocEmitido& oDoc);

    // Numbering. Table, column and sequence names are the calling code's identifiers and must be plain ones;
    // every value is bound.
    std::string NextVal(const std::string& pNomeSeq);
    std::string ProximoCodigo(const std::string& pTabela, const std::string& pCodfil);
    double Proximo_KV_COD(const std::string& pBaseApelido, const std::string& pBaseNome, const std::string& pChave1Nome,
                          const std::string& pChave2Nome, const std::string& pChave3Nome,
                          const std::string& pChave1Valor, const std::string& pChave2Valor,
                          const std::string& pChave3Valor, int pChave2Tam, bool pExibeMensagem,
                          const std::string& pNomeFisicoTabela, const std::string& pCharPreenche, TDbConnection* pConn);
    std::string GetProximaSequenKV_HTB();
    int GetProximoCodTab(const std::string& pTabela);
    int GetUltimaNota(const std::string& pCodfil, const std::string& pCodser);
    // The next NF-e number: from the middleware when the feature "NUMNOT_GUA" exists, else from NUMNOT.DBF.
    std::unique_ptr<TGuarda> GetNumNot(const std::string& pCnpj, const std::string& pCodfil, const std::string& pCodser,
                                       const std::string& pNumecf);
    std::unique_ptr<TGuarda> GetNumNotMiddleware(const std::string& pCnpj, const std::string& pCodfil,
                                                 const std::string& pCodser, const std::string& pNumecf);
    std::unique_ptr<TGuarda> GetNumNotDBF(const std::string& pCnpj, const std::string& pCodfil,
                                          const std::string& pCodser, const std::string& pNumecf);
    std::unique_ptr<TGuarda> GetNumNotKV_COD(const std::string& pCnpj, const std::string& pCodfil,
                                             const std::string& pCodser, const std::string& pNumecf,
                                             TDbConnection* pConn);

private:
    std::unique_ptr<TGuarda> NovaGuardaNFe(const std::string& pCnpj, const std::string& pCodfil,
                                           const std::string& pCodser, const std::string& pNumecf, int pNumnot);
    std::string TextoFilial(const std::string& pColuna, const std::string& pCodfil);
    std::unique_ptr<TNatureza> NaturezaConfiguracao(const std::string& pColuna, bool pVazioNenhuma);

    TSubDAOLojane<TParceiroDAO> FParceiroDAO{"ParceiroDAO"};
    TSubDAOLojane<TEnderecoDAO> FEnderecoDAO{"EnderecoDAO"};
    TSubDAOLojane<TProdutoServicoDAO> FProdutoServicoDAO{"ProdutoServicoDAO"};
    TSubDAOLojane<TUsuarioDAO> FUsuarioDAO{"UsuarioDAO"};
    TSubDAOLojane<TPlanoPagamentoDAO> FPlanoPagamentoDAO{"PlanoPagamentoDAO"};
    TSubDAOLojane<TTabelaIBPTDAO> FTabelaIBPTDAO{"TabelaIBPTDAO"};

    // The state, federal and municipal taxes of a product, read for every item of a document.
    std::unique_ptr<TDbQuery> FConsultaEstaduais;
    std::unique_ptr<TDbQuery> FConsultaFederais;
    std::unique_ptr<TDbQuery> FConsultaMunicipais;
    // Whether a feature exists, asked for every item written.
    std::unique_ptr<TDbQuery> FConsultaFuncionalidade;
};

// The controller's shared-query DAO: "FUtilBancoDAO não instanciado." when it holds none, "FUtilBancoDAO não é
// do tipo TLojaneUtilDAO." when it holds another class.
TLojaneUtilDAO* GetLojaneUtilDAO(const TControlador* pControlador);
// Stores the DAO (an empty one clears the field); an object of another class is refused and the field kept.
void SetLojaneUtilDAO(TControlador* pControlador, std::unique_ptr<TObjetoDAO> pObjeto);

// Raised by an unset sub-DAO property.
[[noreturn]] void PropriedadeNaoConfiguradaLojaneUtilDAO(const char* pPropriedade);

template <class T> T* TSubDAOLojane<T>::Get() const {
    if (FTipado == nullptr)
        PropriedadeNaoConfiguradaLojaneUtilDAO(FNome);
    return FTipado;
}

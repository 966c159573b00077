#pragma once

#include "fiscal/documents/KVUOperacaoSaveDAO.h"
#include "fiscal/middleware/KVUCfgMiddleware.h"
#include "fiscal/middleware/KVUIniGuardaLocal.h"
#include "shared/base/KVUKorvelList.h"
#include "shared/base/KVURetorno.h"
#include "shared/dao/KVUConexaoLojaneBancoDAO.h"
#include "shared/domain/KVUContaCorrente.h"
#include "shared/domain/KVUDevolucao.h"
#include "shared/domain/KVUDevolucaoDom.h"
#include "shared/domain/KVUDocEmitido.h"
#include "shared/domain/KVUNatureza.h"
#include "shared/domain/KVURecebimento.h"
#include "shared/domain/KVUTransacao.h"
#include "shared/enums/KVUEnumeradores.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

class TConexaoMiddlewareBancoDAO;
class TContaCorrenteSaveDAO;
class TDocEmitidoDAO;
class TDocEmitidoSaveDAO;
class TGeradorNfe;
class TGuarda;
class TGuardaDAO;
class TLojaneUtilDAO;
class TOperacaoSaveDAO;
class TRecebimentoSaveDAO;
class TTransacaoSaveDAO;

// The outcome of a return run: Retorno "OK" or an "**ABORTE**" text; per step a status ("OK", "**ABORTE**", or
// empty when the step did not run) and the message of an "**ABORTE**", ending with the step's tag.
struct TRetServicoDevolucao {
    std::string Retorno;
    std::string GravacaoGuardaStatus;
    std::string GravacaoGuardaMsg;
    std::string GravacaoLojaneStatus;
    std::string GravacaoLojaneMsg;
    std::string ValidacaoXMLStatus;
    std::string ValidacaoXMLMsg;
    std::string GravacaoXMLStatus;
    std::string GravacaoXMLMsg;
};

class TServicoDevolucaoHelper {
public:
    // A shipment item: the goods were delivered against a sale that reserved them.
    static bool IsRemessa(const TDocEmitidoItem* pDocEmitidoItem);
    // A return of shipped goods: its first item is a shipment item.
    static bool IsRemessa(const TDevolucao& pDevolucao);
};

// Turns returns of issued sales into return notes and what the back office records of them. One object per
// request: set the inputs, call Devolve once, read Out_RetornoDevolucao. The returns stay their owner's (those
// of linked shipments are the service's); the source sales it loads and the notes it builds live as long as the
// service.
class TServicoDevolucao {
public:
    // pDB: the caller's back-office connection, whose transaction is the caller's; null: the service opens its
    // own from In_BancodeDados. pListaDevolucao: the returns of the run; null: In_Devolucao alone.
    TServicoDevolucao(TConexaoLojaneBancoDAO* pDB, TKorvelList<TDevolucao>* pListaDevolucao);
    ~TServicoDevolucao();
    TServicoDevolucao(const TServicoDevolucao&) = delete;
    TServicoDevolucao& operator=(const TServicoDevolucao&) = delete;

    TIniGuardaLocal In_GuardaLocal;
    TCfgBancodeDados In_BancodeDados;
    TDevolucao* In_Devolucao = nullptr;
    std::string In_FilialEmissao;
    std::string In_ECFEmissao;
    std::string In_FilialUsuario;
    std::string In_CodigoUsuario;
    bool In_MotivoObrigatorio = true;
    int In_MotivoDevolucaoChave = 0;
    // -999: no type given.
    int In_TipoCCC = -999;
    bool In_DevolverVinculos = false;
    bool In_GeraFinanceiro = true;
    TEnumControleAlteracaoDev In_ControleAlteracao = TEnumControleAlteracaoDev::caSigNat;
    TTransacao* In_Transacao = nullptr;

    const std::vector<TDevolucao*>& Out_ListaDevolucao() const { return FListaDevolucao; }
    const TRetServicoDevolucao& Out_RetornoDevolucao() const { return FRetDevolucao; }

    // Raises nothing of class Exception: a failure ends in Out_RetornoDevolucao.
    void Devolve(TEnumOperacaoServicoLojane pTipo);

    // The steps of Devolve; each raises its failure.
    void Inicializa();
    void CarregaNotasOrigem(TDevolucao* pDevolucao);
    void DevolveVinculos();
    void DefineParceiro();
    void ValidaSerieDevolucao();
    void ValidaDevolucao();
    void CriaNotasDevolucao();
    // Step 8: the back-office records of the notes, in memory.
    void CriaTransacoes();
    void CriaRecebimentos();
    void CriaContaCorrente();
    void CriaOperacoes();
    // Steps 9 to 13; each reports its own failures in its status pair and raises only what the steps name.
    // pPasso 0: pre-validation under the provisional number; 1: the final XML into the vault.
    void ValidaXML(int pPasso);
    void ReservaNumeracao();
    void GravaNoLojane();
    // Sends the note of every return of the list.
    void GeraXML(const std::vector<TDevolucao*>& pListaDevolucao);

    // Hands one of the notes built over to the caller, null when it is not the service's.
    std::unique_ptr<TDocEmitido> LiberaNota(const TDocEmitido* pNota);

    const TKorvelList<TTransacao>& ListaTransacao() const { return FListaTransacao; }
    const TListaRecebimento& ListaRecebimentos() const { return FListaRecebimentos; }
    const TKorvelList<TContaCorrente>& ListaContaCorrente() const { return FListaContaCorrente; }
    const TKorvelList<TOperacaoCaixa>& ListaOperacoes() const { return FListaOperacoes; }

    TConexaoLojaneBancoDAO* DB() const { return FDB; }
    TNatureza* Natureza() const { return FNatureza.get(); }
    TDevolucaoDom* MotivoDevolucao() const { return FMotivoDevolucao.get(); }

private:
    struct TNotaEmConstrucao;

    TLojaneUtilDAO* Util() const;
    // v × returned ÷ sold, to 2 decimals.
    Currency TrataRateio(Currency pValor) const;
    void MontaCabecalho(TNotaEmConstrucao& n);
    void MontaParticipante(TNotaEmConstrucao& n);
    void MontaItem(TNotaEmConstrucao& n, const TDevolucaoItem& pDevolvido, int pNumero);
    void MontaPisCofins(TDocEmitidoItem& i, const TDocEmitidoItem& s, bool pEstorno, std::string TDocEmitidoItem::*pCST,
                        TValor2 TDocEmitidoItem::*pBase, TValor2 TDocEmitidoItem::*pValor,
                        Currency TDocEmitidoItem::*pAliquota) const;
    void MontaImpostosItem(TNotaEmConstrucao& n, TDocEmitidoItem& i, const TDocEmitidoItem& s, int pNumero);
    void MontaDemaisCampos(TNotaEmConstrucao& n, TDocEmitidoItem& i, const TDocEmitidoItem& s);
    static void Referencia(TDocEmitido& pNota, const TDocEmitido& pVendido);
    static void ZeraImpostosRegime(const TDocEmitido& pNota, TDocEmitidoItem& i);
    void SomaTotaisItem(TNotaEmConstrucao& n, const TDocEmitidoItem& i);
    void MontaBonus(TNotaEmConstrucao& n);
    void MontaObservacao(TNotaEmConstrucao& n);
    void CalculaImpostosNota(TNotaEmConstrucao& n);
    // The sale of the return's first item.
    static TDocEmitido* VendaOrigem(const TDevolucao& pDevolucao);
    void ValidaNaturezas(const TDocEmitido& pVenda, const TDevolucao& pDevolucao);
    void ValidaParceiro(const TDocEmitido& pVenda, const TDevolucao& pDevolucao) const;
    void ValidaItens(const TDocEmitido& pVenda, const TDevolucao& pDevolucao, std::string& pProblemas) const;
    void DesfazTransacao();
    // Ordinary returns: neither a shipment nor a reversal or cancellation.
    static bool DevolucaoComum(const TDevolucao& pDevolucao);
    // The bearer of the ECF of issue; raises when the ECF does not exist.
    int PortadorECF();
    void ReservaNumNot(TDevolucao& pDevolucao);
    // tfErro with the failing statement's message.
    TRetorno AtualizaVinculoEstorno();
    TRetorno AtualizaSigNatOrigem(const TDevolucao& pDevolucao);
    void EnviaDocEmitido(TDocEmitido& pNota);
    // The status pair of a failed step takes the message, and the plain log the status, a blank and the message.
    static void Aborta(std::string& pStatus, std::string& pMensagem, const std::string& pTexto);
    // The note's vault record, null when absent.
    std::unique_ptr<TGuarda> GuardaDaNota(const TDocEmitido& pNota);
    // The note's own receivable; raises pMensagem when absent.
    TRecebimento& RecebimentoDaNota(const TDocEmitido& pNota, const char* pMensagem);

    TConexaoLojaneBancoDAO* FDB = nullptr;
    std::unique_ptr<TConexaoLojaneBancoDAO> FDBProprio;
    std::unique_ptr<TConexaoMiddlewareBancoDAO> FDBGuarda;
    std::unique_ptr<TGuardaDAO> FGuardaDAO;
    std::unique_ptr<TDocEmitidoDAO> FDocEmitidoDAO;
    std::unique_ptr<TDocEmitidoSaveDAO> FDocEmitidoSaveDAO;
    std::unique_ptr<TOperacaoSaveDAO> FOperacaoSaveDAO;
    std::unique_ptr<TTransacaoSaveDAO> FTransacaoSaveDAO;
    std::unique_ptr<TRecebimentoSaveDAO> FRecebimentoSaveDAO;
    std::unique_ptr<TContaCorrenteSaveDAO> FContaCorrenteSaveDAO;
    TKorvelList<TDevolucao>* FListaDada = nullptr;
    std::vector<TDevolucao*> FListaDevolucao;
    TKorvelList<TDevolucao> FDevolucoesVinculadas;
    std::vector<std::unique_ptr<TDocEmitido>> FNotasOrigem;
    std::unique_ptr<TDevolucaoDom> FMotivoDevolucao;
    std::unique_ptr<TNatureza> FNatureza;
    // The notes built, each also its return's NotaDevolucao.
    std::vector<std::unique_ptr<TDocEmitido>> FNotasDevolucao;
    // Of the return and item being built: the sign, the sold and returned base quantities, the note's totals.
    int FFator = -1;
    Currency FQtdOri;
    Currency FQtdDev;
    Currency FTotalDocumento;
    Currency FTotalItens;
    TRetServicoDevolucao FRetDevolucao;
    // The records of step 8. The receivables the list takes from the sale's loader are its own.
    TKorvelList<TTransacao> FListaTransacao;
    TListaRecebimento FListaRecebimentos;
    TKorvelList<TContaCorrente> FListaContaCorrente;
    TKorvelList<TOperacaoCaixa> FListaOperacoes;
    // The value of each ordinary return still to be credited.
    std::map<const TDevolucao*, Currency> FValorCC;
    // The issuers of the run by branch, read once.
    std::map<std::string, std::unique_ptr<TParceiro>> FEmitentes;
    TParceiro& Emitente(const std::string& pFilial);
    // The XML generators of the run by issuer, model and CSRT: the certificate is read once per run.
    std::map<std::string, std::unique_ptr<TGeradorNfe>> FGeradores;
    bool FCommitInterno = false;
    std::string FChaveVendaConsumidor;
};

#pragma once

#include "shared/base/KVURetorno.h"
#include "shared/dao/KVUSaveDAO.h"

#include <memory>
#include <string>

class TConexaoLojaneBancoDAO;
class TConfiguracoes;
class TConta;
class TContaCorrente;
class TContagem;
class TFechaCaixa;
class TFinanceiro;
class TLojaneUtilDAO;
class TSangriaOuReforco;
class TSqlAdd;
class TTransacao;
class TTransacaoBancoDAO;

// Turns the checkout's cash events into KV_FIN postings: the counts and differences of a closing, withdrawals
// and reinforcements, bonus redemptions. Runs in the caller's transaction, which it never commits or rolls back.
class TFinanceiroSaveDAO : public TSaveDAO {
public:
    explicit TFinanceiroSaveDAO(TConexaoLojaneBancoDAO* pDB);

    TConexaoLojaneBancoDAO* DB = nullptr;
    TTransacaoBancoDAO* TransacaoBanco = nullptr;

    // The parameters of one KV_FIN statement: leg 0 out of the origin, 1 into the destination, 2 a single row.
    virtual void SetParamFinanceiro(TTransacaoBancoDAO* pTransacao, TSqlAdd& pSqlAdd, const TFinanceiro& pFinanceiro,
                                    const TConfiguracoes* pConfiguracoes, const TConta* pContaTransito, int pPerna,
                                    const TTransacao* pTransacaoCheckout);

    // KV_FIN holds postings of the branch, fiscal date and document id.
    bool ExisteFinanceiro(const TFinanceiro& pFinanceiro);

    // The counted amounts and differences of cash and other means; tfOk "OK" or tfErro with the message.
    TRetorno PersisteFechamentoCaixa(const TFechaCaixa* pFechaCaixa, const TConfiguracoes* pConfiguracoes,
                                     const TTransacao* pTransacao);
    // The posting stays in the movement's Financeiro. Failures while building it reach the caller.
    TRetorno PersisteSangriaOuReforco(TSangriaOuReforco& pMovimento, const TConfiguracoes* pConfiguracoes,
                                      const TTransacao* pTransacao);
    // The posting stays in the transaction's BonusFinanceiro. Failures while building it reach the caller.
    TRetorno PersisteResgateBonus(const TContaCorrente& pCredito, TTransacao& pTransacao);
    // tfOk or tfErro ("Erro ao gravar Financeiro" + key + ":" + message, logged). An identified withdrawal
    // leaves with the flag of its second leg.
    TRetorno PersisteFinanceiro(TFinanceiro& pFinanceiro, const TConfiguracoes* pConfiguracoes,
                                const TTransacao* pTransacao);

private:
    TLojaneUtilDAO* Util() const;
    std::unique_ptr<TFinanceiro> GetFinanceiroContagemCaixa(const TContagem& pContagem, const TFechaCaixa& pFechaCaixa,
                                                            bool pDiferenca, const TTransacao* pTransacao);
    std::unique_ptr<TFinanceiro> GetFinanceiroSangriaOuReforco(const TSangriaOuReforco& pMovimento);
    std::unique_ptr<TFinanceiro> GetFinanceiroResgateBonus(const TContaCorrente& pCredito,
                                                           const TTransacao& pTransacao);
    void Grava(TFinanceiro& pFinanceiro, const TConfiguracoes* pConfiguracoes, const TTransacao* pTransacao);
};

#pragma once

#include "platform/rtl/Currency.h"
#include "platform/rtl/TDateTime.h"
#include "shared/base/KVUKorvelList.h"
#include "shared/base/KVUKorvelObject.h"
#include "shared/base/KVURetorno.h"
#include "shared/dao/KVUSaveDAO.h"

#include <cstdint>
#include <string>

class TCheque;
class TConfiguracoes;
class TContaCorrente;
class TFinanceiro;
class TRecebimento;
class TRecebimentoDeTerceiro;
class TSangriaOuReforco;
class TTEF;
class TTransacao;
class TTransacaoBancoDAO;
class TUsuario;

// One movement of money at a checkout, with the back-office record it created. The referenced objects belong to
// whoever built the operation.
class TOperacaoCaixa : public TKorvelObject {
public:
    using TKorvelObject::TKorvelObject;

    std::string Filial;
    std::string Numecf;
    int64_t Trn_id = 0;
    int Numite = 0;
    Currency Vlrope;
    TDateTime Datope;
    TUsuario* Usuario = nullptr;
    std::string Cupfis;
    bool Meipgt = false;
    TRecebimento* Recebimento = nullptr;
    // Integer texts; empty when not used.
    std::string CodigoMoeda;
    TSangriaOuReforco* SangriaOuReforco = nullptr;
    std::string CodigoCaixa;
    TContaCorrente* ContaCorrente = nullptr;
    TTEF* TEF = nullptr;
    TCheque* cheque = nullptr;
    std::string Outros;
    TRecebimentoDeTerceiro* RecebimentoDeTerceiro = nullptr;
    TFinanceiro* ResgateBonus = nullptr;

    // "T" or "F".
    std::string GetMeipgtStr() const { return Meipgt ? "T" : "F"; }
};

// Inserts the cashier operations of a transaction into KV_OPE, inside the caller's transaction.
class TOperacaoSaveDAO : public TSaveDAO {
public:
    explicit TOperacaoSaveDAO(TTransacaoBancoDAO* pTransacaoBanco);
    ~TOperacaoSaveDAO() override;

    TTransacaoBancoDAO* TransacaoBanco = nullptr; // not owned
    TConfiguracoes* Configuracoes = nullptr;      // not owned, not used here
    TTransacao* Transacao = nullptr;              // not owned, not used here

    // No class implements it: raises EAbstractError.
    virtual TRetorno CalculaRecebimentos();

    // One row per operation, in list order, through one statement prepared once. Nothing is caught: a database
    // error or an integer text that does not convert raises, the rows already inserted staying in the caller's
    // transaction.
    void PersisteInsertOpe(const TKorvelList<TOperacaoCaixa>& pListaOperacoes);

private:
    void PreencheParametrosOperacao(TDbQuery& pQuery, const TOperacaoCaixa& pOperacao);
};

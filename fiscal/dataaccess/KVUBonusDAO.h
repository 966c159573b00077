#pragma once

#include "shared/base/KVURetorno.h"
#include "shared/dao/KVULojaneDAO.h"
#include "shared/domain/KVUListaObjetos.h"

#include <memory>

class TBonus;
class TDocEmitido;
class TTransacao;

// Bonus credits of the partners (KV_BON): the credits a sale generated, new and changed bonuses, and the
// redemption of a partner's open credits, oldest first. Statements run in the caller's transaction.
class TBonusDAO : public TLojaneDAO {
public:
    explicit TBonusDAO(TConexaoLojaneBancoDAO* pDB) : TLojaneDAO(pDB) {}

    // The sale's credits with their user and partner, or none; a failure is logged and raised.
    std::unique_ptr<TListaObjetos<TBonus>> CarregaBonusVenda(TDocEmitido* pDocEmitido);
    // Update or insert by the bonus's Update flag; failures are reported, never raised.
    TRetorno PersisteBonus(TBonus& pBonus);
    TRetorno PersisteBonus(const TListaObjetos<TBonus>* pListaBonus);
    // Redeems the absolute value of pBonus's amount from its partner's open credits; the credits read are
    // locked until the caller's transaction ends, so a redemption running at the same time waits for this one.
    TRetorno ResgataBonus(const TBonus& pBonus, const TTransacao& pTransacao);
    TRetorno ResgataBonus(const TListaObjetos<TBonus>* pListaBonus, const TTransacao& pTransacao);

private:
    TRetorno InsereBonus(TBonus& pBonus);
    TRetorno AtualizaBonus(const TBonus& pBonus);
};

#pragma once

#include "shared/dao/KVULojaneDAO.h"

#include <memory>
#include <string>

class TEquipamento;
class TLojaneUtilDAO;
class TSqlAdd;
class TTransacao;

// Customers' equipment (KV_EQP) by key, on the connection's current transaction. Nothing is caught.
class TEquipamentoDAO : public TLojaneDAO {
public:
    explicit TEquipamentoDAO(TConexaoLojaneBancoDAO* pDB) : TLojaneDAO(pDB) {}

    // Both need the checkout transaction and its participant, whose address the equipment's must be: without
    // them "Transação ou participante do equipamento não informado.", before any statement.
    // The insert gives the equipment a new Sequen and key.
    void InserirEquipamento(TEquipamento& pEquipamento, TTransacao* pTransacao);
    void AtualizarEquipamento(TEquipamento& pEquipamento, TTransacao* pTransacao);
    // Null when there is none.
    std::unique_ptr<TEquipamento> LerEquipamento(const std::string& pFilial, const std::string& pSequen);

private:
    TLojaneUtilDAO* Util() const;
    void GeraChaveEquipamento(TEquipamento& pEquipamento);
    std::string ProximaSequenciaEquipamento(const std::string& pFilial);
    void SetParamEquipamento(TEquipamento& pEquipamento, const TTransacao& pTransacao, TSqlAdd& pSqlAdd);
};

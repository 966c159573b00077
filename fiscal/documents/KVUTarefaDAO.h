#pragma once

#include "shared/dao/KVULojaneDAO.h"

#include <memory>
#include <string>

class TLojaneUtilDAO;
class TSqlAdd;
class TTarefa;

// Work tasks (KV_WOR) by key, on the connection's current transaction. Nothing is caught.
class TTarefaDAO : public TLojaneDAO {
public:
    explicit TTarefaDAO(TConexaoLojaneBancoDAO* pDB) : TLojaneDAO(pDB) {}

    // Gives the task a new Sequen and key.
    void InserirTarefa(TTarefa& pTarefa);
    // The version is written as given.
    void AtualizarTarefa(TTarefa& pTarefa);
    // Null when there is none; a stored billing or classification code outside its enumeration raises.
    std::unique_ptr<TTarefa> LerTarefa(const std::string& pFilial, const std::string& pSequen);

private:
    TLojaneUtilDAO* Util() const;
    void GeraChaveTarefa(TTarefa& pTarefa);
    std::string ProximaSequenciaTarefa(const std::string& pFilial);
    void SetParamTarefa(TTarefa& pTarefa, TSqlAdd& pSqlAdd);
};

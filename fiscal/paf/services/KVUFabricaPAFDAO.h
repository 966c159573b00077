#pragma once

#include "fiscal/paf/blocox/KVUBlocoXDAO.h"
#include "fiscal/paf/services/KVUArquivoREDAO.h"
#include "fiscal/paf/services/KVUBlocoZDAO.h"
#include "fiscal/paf/services/KVUTabelaIndiceTecnicoProducaoDAO.h"
#include "shared/dao/KVUConexaoLojaneBancoDAO.h"
#include "shared/dao/KVUFabricaDAO.h"

#include <memory>

// Hands out the DAOs of the PAF-ECF files, each on the given back-office connection with its controller;
// the caller owns what it gets.
class TFabricaPAFDAO : public TFabricaDAO {
public:
    static std::unique_ptr<TTabelaIndiceTecnicoProducaoDAO>
    GetTabelaIndiceTecnicoProducaoDAO(TConexaoLojaneBancoDAO* pDB);
    static std::unique_ptr<TBlocoZDAO> GetBlocoZDAO(TConexaoLojaneBancoDAO* pDB);
    static std::unique_ptr<TArquivoREDAO> GetArquivoREDAO(TConexaoLojaneBancoDAO* pDB);
    static std::unique_ptr<TBlocoXDAO> GetBlocoXDAO(TConexaoLojaneBancoDAO* pDB);
};

#include "fiscal/paf/services/KVUFabricaPAFDAO.h"

std::unique_ptr<TTabelaIndiceTecnicoProducaoDAO>
TFabricaPAFDAO::GetTabelaIndiceTecnicoProducaoDAO(TConexaoLojaneBancoDAO* pDB) {
    auto dao = std::make_unique<TTabelaIndiceTecnicoProducaoDAO>(pDB);
    dao->Controlador = pDB->Controlador();
    return dao;
}

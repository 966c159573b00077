/*
 * Creates each PAF DAO through one template, so that all of them get their connection and
 * controller in the same way.
 */
#include "fiscal/paf/services/KVUFabricaPAFDAO.h"

namespace {

// Works for a class that is built from the connection and has a Controlador member. The connection
// is dereferenced here, so it must not be null.
template <class T> std::unique_ptr<T> NovoDAO(TConexaoLojaneBancoDAO* pDB) {
    auto dao = std::make_unique<T>(pDB);
    dao->Controlador = pDB->Controlador();
    return dao;
}

} // namespace

std::unique_ptr<TTabelaIndiceTecnicoProducaoDAO>
TFabricaPAFDAO::GetTabelaIndiceTecnicoProducaoDAO(TConexaoLojaneBancoDAO* pDB) {
    return NovoDAO<TTabelaIndiceTecnicoProducaoDAO>(pDB);
}

std::unique_ptr<TBlocoZDAO> TFabricaPAFDAO::GetBlocoZDAO(TConexaoLojaneBancoDAO* pDB) {
    return NovoDAO<TBlocoZDAO>(pDB);
}

std::unique_ptr<TArquivoREDAO> TFabricaPAFDAO::GetArquivoREDAO(TConexaoLojaneBancoDAO* pDB) {
    return NovoDAO<TArquivoREDAO>(pDB);
}

std::unique_ptr<TBlocoXDAO> TFabricaPAFDAO::GetBlocoXDAO(TConexaoLojaneBancoDAO* pDB) {
    return NovoDAO<TBlocoXDAO>(pDB);
}

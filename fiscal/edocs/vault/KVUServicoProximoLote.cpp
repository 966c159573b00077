/*
 * Hands out batch numbers by incrementing a stored counter and reading it back in one transaction.
 * The number is committed before it is returned, so a caller that then fails leaves a gap, never a
 * repeat.
 */
#include "fiscal/edocs/vault/KVUServicoProximoLote.h"

#include "fiscal/middleware/KVUFabricaMiddlewareDAO.h"
#include "fiscal/middleware/KVUNumeroLote.h"
#include "platform/rtl/Exception.h"
#include "shared/base/KVUFuncoes.h"

#include <exception>
#include <mutex>

namespace {

// One mutex shared by all instances; a member mutex would not serialise two services.
std::mutex& TravaLote() {
    static std::mutex trava;
    return trava;
}

// Runs while the base's arguments are evaluated, so it raises before any part of the object is
// built.
[[noreturn]] TConexaoMiddlewareBancoDAO* RecusaConexao(TConexaoMiddlewareBancoDAO* /*pDB*/) {
    throw Exception("Método Create passando conexão de banco não pode ser utilizada.");
}

} // namespace

// The base is built first, so DB() is ready when the DAO is created on it.
TServicoProximoLote::TServicoProximoLote(TIniGuardaLocal* pGuardaLocal)
    : TServicoMiddleware(nullptr, pGuardaLocal),
      FNumeroLoteDAO(TFabricaMiddlewareDAO::GetNumeroLoteDAO(DB()->TransacaoBancoDAO())) {}

TServicoProximoLote::TServicoProximoLote(TConexaoMiddlewareBancoDAO* pDB, TIniGuardaLocal* pGuardaLocal)
    : TServicoMiddleware(RecusaConexao(pDB), pGuardaLocal) {}

TServicoProximoLote::~TServicoProximoLote() = default;

int TServicoProximoLote::GetNumeroLote(TEnumModeloDocumento pModeloFiscal, const std::string& pCodfil,
                                       const std::string& pCodser) {
    // 1.
    std::lock_guard<std::mutex> trava(TravaLote());
    // 2.
    TNumeroLote lote;
    lote.Id = 0;
    lote.ModeloFiscal = pModeloFiscal;
    lote.CodigoFilial = pCodfil;
    lote.CodigoSerie = pCodser;
    lote.UltimoCodigo = 0;
    try {
        // 3.
        DB()->StartTransaction();
        // A counter at 7 becomes 8. With no row, 1 is inserted; if another process inserted it
        // first, the second update turns its 1 into 2.
        if (FNumeroLoteDAO->UpdateIncUltimoCodigo(lote) == 0) {
            lote.UltimoCodigo = 1;
            // the lock above covers this process only: another one may create the counter meanwhile
            if (FNumeroLoteDAO->InsertSeAusente(lote) == 0 && FNumeroLoteDAO->UpdateIncUltimoCodigo(lote) == 0)
                throw Exception("Registro da tabela NumeroLote não encontrado.");
        }
        // Read before the commit, while the updated row still keeps other processes from
        // incrementing it.
        const int numero = FNumeroLoteDAO->SelectUltimoCodigo(lote);
        DB()->Commit();
        return numero;
    } catch (const std::exception& e) {
        // 4.
        if (DB()->InTransaction())
            DB()->Rollback();
        GravaLog(std::string("TServicoProximoLote.GetNumeroLote - Erro ao gerar próximo lote: ") + e.what(), true);
        throw;
    }
}

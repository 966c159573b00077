/*
 * Gives the vault services checked access to what the caller lent them, raising at first use of a
 * missing one, and stores a row by its key with transaction recovery on failure.
 */
#include "fiscal/edocs/vault/KVUServicoNFeClass.h"

#include "platform/rtl/Exception.h"
#include "shared/base/KVUFuncoes.h"

#include <exception>

TConexaoMiddlewareBancoDAO* TServicoNFeClass::DB() const {
    if (!FDB)
        throw Exception("Propriedade DB não definida.");
    return FDB;
}

TGuardaDAO* TServicoNFeClass::GuardaDAO() const {
    if (!FGuardaDAO)
        throw Exception("Propriedade GuardaDAO não definida.");
    return FGuardaDAO;
}

const std::string& TServicoNFeClass::CNPJ() const {
    if (FCNPJ.empty())
        throw Exception("Propriedade CNPJ não definida.");
    return FCNPJ;
}

void TServicoNFeClass::GravaNaGuarda(const std::string& Codfil, const std::string& Numecf, const std::string& Codser,
                                     int Numnot, TGuarda* Guarda) {
    try {
        const TRetorno r = GuardaDAO()->GravaGuarda(Codfil, Numecf, Codser, Numnot, Guarda);
        if (r.Tipo != tfOk)
            throw Exception(r.Mensagem);
    } catch (const std::exception& e) {
        // Tests FDB itself, since DB() would raise when it is unset and hide the original error.
        // The new transaction leaves the caller inside one, as before the failure.
        if (FDB && FDB->InTransaction()) {
            FDB->Rollback();
            FDB->StartTransaction();
        }
        GravaLog(std::string("Erro em GravaNaGuarda: ") + e.what(), true);
        throw;
    }
}

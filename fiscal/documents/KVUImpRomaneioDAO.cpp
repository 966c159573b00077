/*
 * Moves delivery manifest rows between TI_ROM and TImpRomaneio by handing table, columns, order
 * and key to the shared import functions. A caller reads the pending records, sets the outcome on
 * each one and passes it back to be stored.
 */
#include "fiscal/documents/KVUImpRomaneioDAO.h"

#include "fiscal/documents/KVUImpRegistroDAO.h"

namespace {

constexpr const char* Tabela = "TI_ROM";

} // namespace

std::vector<std::unique_ptr<TImpRomaneio>> TImpRomaneioDAO::ConsultaPendentes() {
    // The list has to name each column the lambda reads; the shared reader adds the creation time
    // and the outcome fields after it.
    return ConsultaImportacoesPendentes<TImpRomaneio>(FDB, Tabela, "CODFIL, CODEXT, FILMOT, CODMOT, PLACA, FLGEST",
                                                      "CODFIL, DATCRI, CODEXT", [](TImpRomaneio& r, TDbQuery& q) {
                                                          r.FilialRomaneio = q.FieldByName("CODFIL").AsString();
                                                          r.CodigoExterno = q.FieldByName("CODEXT").AsString();
                                                          r.FilialMotorista = q.FieldByName("FILMOT").AsString();
                                                          r.CodigoMotorista = q.FieldByName("CODMOT").AsString();
                                                          r.Placa = q.FieldByName("PLACA").AsString();
                                                          r.SituacaoRomaneio = q.FieldByName("FLGEST").AsString();
                                                      });
}

void TImpRomaneioDAO::PersisteRegistro(const TImpRomaneio& pImpRomaneio) {
    // Branch and external code must still hold what was read, because they find the row again.
    GravaImportacao(FDB, Tabela, {{"CODFIL", pImpRomaneio.FilialRomaneio}, {"CODEXT", pImpRomaneio.CodigoExterno}},
                    pImpRomaneio);
}

void TImpRomaneioDAO::ExcluiRegistrosImportados(int pDiaLimite) {
    ExcluiImportados(FDB, Tabela, pDiaLimite);
}

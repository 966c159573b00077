/*
 * Applies the shared import routines to TI_INV, supplying the table, its own columns, the sort
 * order and the row key. Rows read as pending go back through PersisteRegistro with their outcome,
 * and the imported ones are purged later by age.
 */
#include "fiscal/documents/KVUImpInventarioDAO.h"

#include "fiscal/documents/KVUImpRegistroDAO.h"

namespace {

constexpr const char* Tabela = "TI_INV";

} // namespace

std::vector<std::unique_ptr<TImpInventario>> TImpInventarioDAO::ConsultaPendentes() {
    return ConsultaImportacoesPendentes<TImpInventario>(FDB, Tabela, "CODEXT, CODFIL, APEUSU, DESINV, DESEST",
                                                        "DATCRI, CODEXT, CODFIL", [](TImpInventario& r, TDbQuery& q) {
                                                            r.CodigoExterno = q.FieldByName("CODEXT").AsString();
                                                            r.Filial = q.FieldByName("CODFIL").AsString();
                                                            r.Usuario = q.FieldByName("APEUSU").AsString();
                                                            r.Descricao = q.FieldByName("DESINV").AsString();
                                                            r.SubEstoque = q.FieldByName("DESEST").AsString();
                                                        });
}

void TImpInventarioDAO::PersisteRegistro(const TImpInventario& pImpInventario) {
    // CODEXT is the only key column passed; GravaImportacao also compares the creation time, so
    // DataCriacao must still hold the value that was read.
    GravaImportacao(FDB, Tabela, {{"CODEXT", pImpInventario.CodigoExterno}}, pImpInventario);
}

void TImpInventarioDAO::ExcluiRegistrosImportados(int pDiaLimite) {
    ExcluiImportados(FDB, Tabela, pDiaLimite);
}

/*
 * Applies the shared import routines to the count items in TI_IIN. Each row is read as pending,
 * gets its outcome through PersisteRegistro and is purged by age once imported.
 */
#include "fiscal/documents/KVUImpInventarioItemDAO.h"

#include "fiscal/documents/KVUImpRegistroDAO.h"

namespace {

constexpr const char* Tabela = "TI_IIN";

} // namespace

std::vector<std::unique_ptr<TImpInventarioItem>> TImpInventarioItemDAO::ConsultaPendentes() {
    // Creation time leads the sort; the count's code and the two product codes break ties.
    return ConsultaImportacoesPendentes<TImpInventarioItem>(
        FDB, Tabela, "INV_CODEXT, GRA_CODEXT, GRA_REFUNI, QTDCON", "DATCRI, INV_CODEXT, GRA_CODEXT, GRA_REFUNI",
        [](TImpInventarioItem& r, TDbQuery& q) {
            r.CodExternoInventario = q.FieldByName("INV_CODEXT").AsString();
            r.CodExternoProduto = q.FieldByName("GRA_CODEXT").AsString();
            r.RefUnicaProduto = q.FieldByName("GRA_REFUNI").AsString();
            r.QuantidadeContada = q.FieldByName("QTDCON").AsCurrency();
        });
}

void TImpInventarioItemDAO::PersisteRegistro(const TImpInventarioItem& pImpInventarioItem) {
    // All three columns are needed to tell the items of one count apart, and either product code
    // may be empty.
    GravaImportacao(FDB, Tabela,
                    {{"INV_CODEXT", pImpInventarioItem.CodExternoInventario},
                     {"GRA_CODEXT", pImpInventarioItem.CodExternoProduto},
                     {"GRA_REFUNI", pImpInventarioItem.RefUnicaProduto}},
                    pImpInventarioItem);
}

void TImpInventarioItemDAO::ExcluiRegistrosImportados(int pDiaLimite) {
    ExcluiImportados(FDB, Tabela, pDiaLimite);
}

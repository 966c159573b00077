/*
 * Reads pending goods separations from TI_SEP and stores their outcome through the shared import
 * functions, adapting the column list to what the back office has.
 */
#include "fiscal/documents/KVUImpSeparacaoDAO.h"

#include "fiscal/dataaccess/KVULojaneUtilDAO.h"
#include "fiscal/documents/KVUImpRegistroDAO.h"

namespace {

constexpr const char* Tabela = "TI_SEP";

} // namespace

std::vector<std::unique_ptr<TImpSeparacao>> TImpSeparacaoDAO::ConsultaPendentes() {
    // The manifest code exists only where the back office has manifests.
    const bool comRomaneio = GetLojaneUtilDAO(Controlador)->GetExisteFuncionalidade("TI_ROM");
    const std::string colunas =
        comRomaneio ? "CODFIL, SEQUEN, CONTEM, QTDFAL, ROM_CODEXT" : "CODFIL, SEQUEN, CONTEM, QTDFAL";
    // The order starts with the creation time, across branches. The lambda captures comRomaneio by
    // reference, which is sound because the rows are read before this call returns.
    return ConsultaImportacoesPendentes<TImpSeparacao>(
        FDB, Tabela, colunas, "DATCRI, CODFIL, SEQUEN", [&](TImpSeparacao& r, TDbQuery& q) {
            r.Filial = q.FieldByName("CODFIL").AsString();
            r.Sequen = q.FieldByName("SEQUEN").AsString();
            r.Contem = q.FieldByName("CONTEM").AsCurrency();
            r.QtdFaltas = q.FieldByName("QTDFAL").AsCurrency();
            // The same flag that chose the columns guards this read, as ROM_CODEXT is not in the
            // shorter select.
            if (comRomaneio)
                r.CodigoExternoRomaneio = q.FieldByName("ROM_CODEXT").AsString();
        });
}

void TImpSeparacaoDAO::PersisteRegistro(const TImpSeparacao& pImpSeparacao) {
    GravaImportacao(FDB, Tabela, {{"CODFIL", pImpSeparacao.Filial}, {"SEQUEN", pImpSeparacao.Sequen}}, pImpSeparacao);
}

void TImpSeparacaoDAO::ExcluiRegistrosImportados(int pDiaLimite) {
    ExcluiImportados(FDB, Tabela, pDiaLimite);
}

/*
 * Finds classifications in KV_CLA in two ways: by parts of the description and external code, or
 * directly by key. MontaPesquisa only composes the search in qr_cla and leaves the opening to the
 * caller, while LocalizaChave opens qr_uso itself. The two use separate datasets, so a key look-up
 * does not disturb a listed result.
 */
#include "sales/products/KVDLCCLA.h"

#include "platform/rtl/StrUtils.h"
#include "sales/foundation/KVDDB.h"
#include "sales/shell/RegistroFormularios.h"
#include "shared/db/KVUSQLAD.h"

Tdmlccla::Tdmlccla(TDbConnection* pConexao)
    : qr_cfg(pConexao ? pConexao : &dmGeral().Db), qr_cla(pConexao ? pConexao : &dmGeral().Db),
      qr_uso(pConexao ? pConexao : &dmGeral().Db) {
    qr_cfg.Name = "qr_cfg";
    qr_cla.Name = "qr_cla";
    qr_uso.Name = "qr_uso";
    qr_cfg.SQL().SetText("SELECT NOME_CLASSIFICACAO\nFROM KV_CFG");
}

void Tdmlccla::MontaPesquisa(const std::string& pDescricao, const std::string& pCodExterno) {
    qr_cla.Close();
    TSqlAdd sql(&qr_cla.Query(), false);
    sql.ClearSQL();
    sql.Add("SELECT CLA.CODFIL, CLA.SEQUEN, CLA.DESCLA,");
    sql.Add("CLA.CODEXT, CLA.SIGNAT");
    sql.Add("FROM KV_CLA  CLA");
    // Always true, so that each optional line below can begin with AND.
    sql.Add("WHERE 1 = 1");
    sql.Add("   AND UPPER(CLA.DESCLA) LIKE :DESCLA", !Trim(pDescricao).empty());
    sql.Add("   AND UPPER(CLA.CODEXT) LIKE :CODEXT", !pCodExterno.empty());
    sql.Add("   AND CLA.SIGNAT >= 0");
    sql.Add(" ORDER BY CLA.DESCLA  ");
    // Both patterns are bound even when their line was left out. Only the test trims the
    // description: the pattern keeps its outer blanks.
    sql.SetParam("DESCLA", "%" + AnsiUpperCase(pDescricao) + "%");
    sql.SetParam("CODEXT", "%" + AnsiUpperCase(pCodExterno) + "%");
}

void Tdmlccla::LocalizaChave(const std::string& pFilial, const std::string& pSequencia) {
    qr_uso.Close();
    TSqlAdd sql(&qr_uso.Query(), false);
    sql.ClearSQL();
    sql.Add("SELECT CLA.CODFIL, CLA.SEQUEN");
    sql.Add("FROM KV_CLA CLA");
    sql.Add("WHERE CLA.CODFIL = :CODFIL");
    sql.Add("  AND CLA.SEQUEN = :SEQUEN");
    sql.SetParam("CODFIL", pFilial);
    sql.SetParam("SEQUEN", pSequencia);
    qr_uso.Open();
}

void RegistraModuloLccla() {
    GaranteModulo<TModuloDados<Tdmlccla>>("Tdmlccla");
}

Tdmlccla& dmlccla() {
    return ModuloDados<Tdmlccla>("Tdmlccla");
}

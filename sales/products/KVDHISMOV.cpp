/*
 * Lists the stock movements of one product cell, in one branch and stock type, with the balance
 * before and after each. AbreProduto and EhKit answer questions about a reference; AbreMovimentos
 * then opens the movements with both balance columns at zero, and CalculaSaldos fills them in
 * memory, starting from the balance SaldoAnterior asks the database for. CalculaSaldos must follow
 * AbreMovimentos and receive the same filter, or the opening balance would belong to another cell,
 * branch or stock type.
 */
#include "sales/products/KVDHISMOV.h"

#include "platform/rtl/StrUtils.h"
#include "sales/foundation/KVDDB.h"
#include "sales/shell/RegistroFormularios.h"
#include "shared/db/KVUSQLAD.h"

#include <cmath>
#include <memory>

// With a null connection all five datasets use the one of dmGeral.
TDmHisMov::TDmHisMov(TDbConnection* pConexao)
    : LocalizaGrade(pConexao ? pConexao : &dmGeral().Db), qrKit(pConexao ? pConexao : &dmGeral().Db),
      qrDin_Estoque(pConexao ? pConexao : &dmGeral().Db), TRMOV(pConexao ? pConexao : &dmGeral().Db),
      Filial(pConexao ? pConexao : &dmGeral().Db) {
    LocalizaGrade.Name = "LocalizaGrade";
    qrKit.Name = "qrKit";
    qrDin_Estoque.Name = "qrDin_Estoque";
    TRMOV.Name = "TRMOV";
    Filial.Name = "Filial";
    // the balances are filled in memory and never written back
    qrDin_Estoque.SetCachedUpdates(true);
    // the cell's unit is the view's text of TD_MED, its replacement cost the cell's own
    LocalizaGrade.SQL().SetText("SELECT IPR.REFPRO, IPR.FILMAT, IPR.CODMAT, IPR.CODCOR, IPR.CODTAM,\n"
                                "IPR.DESMAT, IPR.ESPMAT, IPR.NOMDIV, IPR.NOMSUB,\n"
                                "IPR.ITEDIV, IPR.ITESUB, GRA.CUSREP, SAL.QTDEST, IPR.MEDUNI AS UNIMED\n"
                                "FROM TV_IPR IPR\n"
                                "INNER JOIN KV_GRA GRA ON GRA.FILMAT = IPR.FILMAT AND GRA.CODMAT = IPR.CODMAT\n"
                                "AND GRA.CODCOR = IPR.CODCOR AND GRA.CODTAM = IPR.CODTAM\n"
                                "LEFT JOIN KV_SAL SAL ON SAL.FILMAT = IPR.FILMAT AND SAL.CODMAT = IPR.CODMAT\n"
                                "AND SAL.CODCOR = IPR.CODCOR AND SAL.CODTAM = IPR.CODTAM\n"
                                "WHERE IPR.REFPRO = :REFERENCIA");
    qrKit.SQL().SetText("Select gra.filmat,gra.codmat,gra.codcor,gra.codtam\n"
                        "from KV_GRA gra\n"
                        "inner join KV_KIT kit on kit.filmat = gra.filmat and kit.codmat = gra.codmat\n"
                        "and kit.codcor = gra.codcor and kit.codtam = gra.codtam\n"
                        "where trim(gra.refpro) = :prefpro");
    // Selecting from DUAL returns one row holding just the function's result.
    TRMOV.SQL().SetText("SELECT SALDODAFILIAL(:DATA, :FILMAT, :CODMAT, :CODCOR, :CODTAM, :CODFIL, :CODMUL) AS SALANT\n"
                        "FROM DUAL");
    Filial.SQL().SetText("SELECT NOMEMP FROM KV_CFG");
}

// KV_SAL is joined with a left join, so a product with no balance row is still found; one without
// its KV_GRA row is not.
bool TDmHisMov::AbreProduto(const std::string& pReferencia) {
    LocalizaGrade.Close();
    LocalizaGrade.ParamByName("REFERENCIA").SetAsString(pReferencia);
    LocalizaGrade.Open();
    return !LocalizaGrade.IsEmpty();
}

// The reference is trimmed because the query compares it with a trimmed column. The answer is
// saved before closing, since the emptiness test needs the open result.
bool TDmHisMov::EhKit(const std::string& pReferencia) {
    qrKit.Close();
    qrKit.ParamByName("PREFPRO").SetAsString(Trim(pReferencia));
    qrKit.Open();
    const bool kit = !qrKit.IsEmpty();
    qrKit.Close();
    return kit;
}

void TDmHisMov::AbreMovimentos(const TFiltroHisMov& f) {
    qrDin_Estoque.Close();
    TSqlAdd sql(&qrDin_Estoque.Query(), true);
    sql.ClearSQL();
    // The zeros are placeholders for CalculaSaldos. The cast makes the fields floating point, so
    // fractional quantities fit.
    sql.Add("SELECT CAST('0' AS FLOAT) AS SALANT, MOV.QTDMOV, CAST('0' AS FLOAT) AS SALATU, MOV.TIPMOV,");
    sql.Add("coalesce(MOV.DATMOV,trunc(agora())) as datmov, MOV.DOCUME, MOV.NATURE, MOV.VLRMOV, MOV.CODFIL,");
    sql.Add("USU.APEUSU,");
    // Movements that do not touch stock are marked 'C' here, which makes CalculaSaldos pass over
    // them. SITUACAO still shows the real status: a row with SITMOV 'N' and LANEST 'N' reads
    // SITMOV 'C', SITUACAO NORMAL and MOVIMENTA_ESTOQUE NÃO.
    sql.Add("CASE WHEN MOV.LANEST IN ('S', 'C') THEN MOV.SITMOV ELSE 'C' END AS SITMOV,");
    sql.Add("CAST(CASE MOV.SITMOV WHEN 'N' THEN 'NORMAL' WHEN 'C' THEN 'CANCELADA' ELSE 'OUTROS' END AS VARCHAR(10))"
            " AS SITUACAO,");
    sql.Add("CAST(CASE WHEN MOV.LANEST IN ('S', 'C') THEN 'SIM' ELSE 'NÃO' END AS VARCHAR(3)) AS MOVIMENTA_ESTOQUE,");
    sql.Add("CLI.NOMCLI, CLI.ULTNOM, GRA.CUSREP");
    sql.Add("FROM TV_MOV MOV");
    sql.Add("INNER JOIN KV_GRA GRA ON GRA.FILMAT = MOV.FILMAT AND GRA.CODMAT = MOV.CODMAT");
    sql.Add("AND GRA.CODCOR = MOV.CODCOR AND GRA.CODTAM = MOV.CODTAM");
    sql.Add("LEFT JOIN KV_USU USU ON USU.FILUSU = MOV.FILUSU AND USU.CODUSU = MOV.CODUSU");
    sql.Add("LEFT JOIN TD_MUL MUL ON MUL.CODTAB = MOV.CODMUL");
    sql.Add("LEFT JOIN KV_CLI CLI ON CLI.FILCLI = MOV.FILPAR AND CLI.CODCLI = MOV.CODPAR");
    sql.Add("WHERE MOV.FILMAT = :FILMAT AND MOV.CODMAT = :CODMAT AND MOV.CODCOR = :CODCOR AND MOV.CODTAM = :CODTAM");
    // the period from the start day at 00:00:00 to the end day at 23:59:59
    sql.Add("AND MOV.DATMOV BETWEEN :DATINI AND :DATFIM");
    sql.Add("AND MOV.CODFIL = :CODFIL");
    sql.Add("AND MOV.CODMUL = :CODMUL");
    const char* ordens[] = {"ORDER BY MOV.DATMOV", "ORDER BY MOV.NATURE, MOV.DATMOV",
                            "ORDER BY MOV.QTDMOV, MOV.DATMOV"};
    // An order outside 0 to 2 falls back to date order instead of reading past the array.
    sql.Add(ordens[f.Ordem >= 0 && f.Ordem < 3 ? f.Ordem : 0]);
    sql.MoveToQuery();
    sql.SetParam("FILMAT", f.FILMAT);
    sql.SetParam("CODMAT", f.CODMAT);
    sql.SetParam("CODCOR", f.CODCOR);
    sql.SetParam("CODTAM", f.CODTAM);
    sql.SetParam("DATINI", TDateTime(std::floor(f.Inicio.Val)));
    // A day has 86400 seconds, so the fraction 86399/86400 is its last whole second. Any time
    // already in f.Fim is cut off first.
    sql.SetParam("DATFIM", TDateTime(std::floor(f.Fim.Val) + (86399.0 / 86400.0)));
    sql.SetParam("CODFIL", f.CODFIL);
    sql.SetParam("CODMUL", f.CODMUL);
    qrDin_Estoque.Open();
}

// Asks for the balance at the end of the previous day: for 10 March at 15:00 the date is cut to 10
// March and one day is taken off, giving 9 March.
double TDmHisMov::SaldoAnterior(const TFiltroHisMov& f, TDateTime pData) {
    TRMOV.Close();
    TRMOV.ParamByName("DATA").SetAsDateTime(TDateTime(std::floor(pData.Val) - 1));
    TRMOV.ParamByName("FILMAT").SetAsString(f.FILMAT);
    TRMOV.ParamByName("CODMAT").SetAsString(f.CODMAT);
    TRMOV.ParamByName("CODCOR").SetAsString(f.CODCOR);
    TRMOV.ParamByName("CODTAM").SetAsString(f.CODTAM);
    TRMOV.ParamByName("CODFIL").SetAsString(f.CODFIL);
    TRMOV.ParamByName("CODMUL").SetAsInteger(f.CODMUL);
    TRMOV.Open();
    return TRMOV.FieldByName("SALANT").AsFloat();
}

// Carries a running balance down the rows. Starting at 10, movements of 5, a cancelled 3 and -2
// give the pairs 10/15, 15/15 and 15/13 in SALANT and SALATU.
void TDmHisMov::CalculaSaldos(const TFiltroHisMov& pFiltro) {
    TDataSet& m = qrDin_Estoque;
    m.First();
    double saldo = SaldoAnterior(pFiltro, m.FieldByName("DATMOV").AsDateTime());
    // Keeps bound controls from following every step and edit of the loop; they are switched on
    // again once the cursor is back on the first row.
    m.DisableControls();
    // The field references are fetched once and follow the cursor, so each pass reads and writes
    // the current row.
    TField &salant = m.FieldByName("SALANT"), &salatu = m.FieldByName("SALATU"), &sitmov = m.FieldByName("SITMOV"),
           &qtdmov = m.FieldByName("QTDMOV");
    for (; !m.Eof(); m.Next()) {
        m.Edit();
        salant.SetAsFloat(saldo);
        // A row marked 'C' still gets both balances, but they are equal because its quantity is
        // not added.
        if (sitmov.AsString() != "C")
            saldo += qtdmov.AsFloat();
        salatu.SetAsFloat(saldo);
        m.Post();
    }
    m.First();
    m.EnableControls();
}

// Uses the same name as DmHisMov, which finds the module by it.
void RegistraModuloHisMov() {
    GaranteModulo<TModuloDados<TDmHisMov>>("TDmHisMov");
}

TDmHisMov& DmHisMov() {
    return ModuloDados<TDmHisMov>("TDmHisMov");
}

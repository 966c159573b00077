/*
 * Builds a stock matrix query with a row per active branch and colour and, for each used size, a
 * balance and two prices. AbreProduto finds the product, AbreSubDivisoes turns a CODGRA into the
 * list of sizes, and MontaPesquisa writes three columns for each size in it. The helpers return
 * SQL pieces that refer to the outer row by the alias GRA, so they fit only inside such a select.
 * MontaPesquisa binds the parameters but leaves qrPesquisa closed for the caller to open.
 */
#include "sales/products/KVDSLGRA.h"

#include "platform/rtl/StrUtils.h"
#include "sales/foundation/KVDDB.h"
#include "sales/foundation/KVUDialetoBanco.h"
#include "sales/shell/RegistroFormularios.h"
#include "shared/db/KVUSQLAD.h"

#include <memory>

namespace {

// The grade cell of the matrix row in colour and the size bound as pTamanho, in the row's branch.
std::string CelulaDaLinha(const std::string& a, const std::string& pTamanho) {
    // pTamanho goes into the text as it is, so it must be a parameter name such as :TAM0 and not
    // the size itself.
    return a + ".CODFIL = GRA.CODFIL AND " + a + ".FILMAT = GRA.FILMAT AND " + a + ".CODMAT = GRA.CODMAT AND " + a +
           ".CODCOR = GRA.CODCOR AND " + a + ".CODTAM = " + pTamanho;
}

// The closing balance of the day: the last movement on or before it (the latest day, then the latest row).
std::string SaldoMovimentos(const std::string& t) {
    // Comparing with the start of the next day takes in the whole chosen day, whatever the time of
    // the movement.
    const std::string ate = " AND COALESCE(%s.CODMUL,0) = :CODMUL AND %s.DATMOV < TRUNC(CAST(:DATSAL AS DATE)) + 1";
    auto filtro = [&](const std::string& a) {
        std::string s = CelulaDaLinha(a, t) + ate;
        for (size_t p; (p = s.find("%s")) != std::string::npos;)
            s.replace(p, 2, a);
        return s;
    };
    // M2 finds the latest DATMOV, M1 the highest SEQUEN at that moment, and RMOV reads that row.
    // Each level repeats the whole filter so that the maximum is taken within one cell and stock
    // type. With no movement the result is null, which MontaPesquisa turns into 0.
    return "(SELECT COALESCE(RMOV.SALANT,0)-COALESCE(RMOV.QTDVEN,0)+COALESCE(RMOV.QTDCOM,0)+COALESCE(RMOV.QTDOUT,0)"
           "-COALESCE(RMOV.VENFIS,0)"
           " FROM TR_MOV RMOV WHERE " +
           filtro("RMOV") + " AND RMOV.SEQUEN = (SELECT MAX(M1.SEQUEN) FROM TR_MOV M1 WHERE " + filtro("M1") +
           " AND M1.DATMOV = (SELECT MAX(M2.DATMOV) FROM TR_MOV M2 WHERE " + filtro("M2") + ")))";
}

// Today's balance: stock less reservations in the sold size, or the kits the components make up.
std::string SaldoAtual(const std::string& t) {
    const std::string reserva =
        "(SELECT SAL.RESERV FROM KV_SAL SAL WHERE " + CelulaDaLinha("SAL", t) + " AND SAL.CODMUL = :CODMUL)";
    // Only the second branch divides by the factor; kits are already counted in whole units by
    // TRUNC, and their reservations are taken off afterwards.
    return "CASE WHEN GRA.PROKIT = 'T' THEN TRUNC(COALESCE(SALDOKIT(CAST(:DATSAL AS DATE), GRA.FILMAT, GRA.CODMAT, "
           "GRA.CODCOR, " +
           t + ", GRA.CODFIL, :CODMUL),0)) - COALESCE(" + reserva +
           ",0)"
           " ELSE (SELECT COALESCE(SAL.QTDEST,0) - COALESCE(SAL.RESERV,0) FROM KV_SAL SAL WHERE " +
           CelulaDaLinha("SAL", t) +
           " AND SAL.CODMUL = :CODMUL)"
           " / CASE WHEN GRA.CODSAL IS NULL THEN 1 ELSE GRA.FATCON END END";
}

// The price of the cell in the table (branch and code as one text) meant for the row's branch or for every one.
std::string Preco(const std::string& t, const std::string& pTabela) {
    // MAX keeps the subquery to a single value, so with several matching prices the highest one
    // wins. The table key is joined text: branch 001 and code 5 are compared as 0015.
    return "(SELECT MAX(PRE.PRECOV) FROM KV_PRE PRE INNER JOIN KV_TPR TPR ON TPR.CODFIL = PRE.FILPRE"
           " AND TPR.CODPRE = PRE.CODPRE"
           " WHERE PRE.FILMAT = GRA.FILMAT AND PRE.CODMAT = GRA.CODMAT AND PRE.CODCOR = GRA.CODCOR AND PRE.CODTAM = " +
           t + " AND PRE.FILPRE||TRIM(TO_CHAR(PRE.CODPRE)) = " + pTabela +
           " AND (TPR.FILDES IS NULL OR TPR.FILDES = GRA.CODFIL))";
}

std::string Coluna(const char* pPrefixo, const std::string& pTamanho) {
    return vendalo::AspasIdentificadorPg(ColunaSaldoGrade(pPrefixo, pTamanho));
}

} // namespace

// The SQL aliases and the row total also get their names from here, so a reader of the fields
// should call this rather than join prefix and size itself. SLD with size 42 passes on SLD42.
std::string ColunaSaldoGrade(const char* pPrefixo, const std::string& pTamanho) {
    return vendalo::IdentificadorBanco(std::string(pPrefixo) + Trim(pTamanho));
}

TdmSaldoGrade::TdmSaldoGrade(TDbConnection* pConexao)
    : qrCFG(pConexao ? pConexao : &dmGeral().Db), qrProduto(pConexao ? pConexao : &dmGeral().Db),
      qrSubDivisoes(pConexao ? pConexao : &dmGeral().Db), qrPesquisa(pConexao ? pConexao : &dmGeral().Db) {
    qrCFG.Name = "qrCFG";
    qrProduto.Name = "qrProduto";
    qrSubDivisoes.Name = "qrSubDivisoes";
    qrPesquisa.Name = "qrPesquisa";
    qrPesquisa.SetCachedUpdates(true);
    qrCFG.SQL().SetText("SELECT CFG.CLASS1, CFG.CLASS2, CFG.CLASS3, CFG.CLASS4,\n"
                        "CFG.FILPRE, CFG.CODPRE, CFG.FILPRE||CFG.CODPRE AS PREVAR\n"
                        "FROM KV_CFG CFG");
}

// A reference that is not blank wins over the product key. When several products share it, the
// ORDER BY puts the lowest FILMAT and CODMAT first.
void TdmSaldoGrade::AbreProduto(const std::string& pRefBas, const std::string& pFilMat, const std::string& pCodMat) {
    qrProduto.Close();
    TSqlAdd sql(&qrProduto.Query(), true);
    sql.ClearSQL();
    sql.Add("SELECT PRO.FILMAT, PRO.CODMAT, PRO.REFBAS, PRO.DESMAT, PRO.ESPMAT, PRO.CODGRA,");
    sql.Add("CL1.CLASS1, CL2.CLASS2, CL3.CLASS3, CL4.CLASS4,");
    sql.Add("DEP.DESDEP");
    sql.Add("FROM KV_PRO PRO");
    // the product keeps the codes of its classes and department as texts
    for (int i = 1; i <= 4; ++i) {
        const std::string n = std::to_string(i);
        sql.Add("LEFT JOIN TD_CL" + n + " CL" + n + " ON CAST(CL" + n + ".CODTAB AS VARCHAR(30)) = PRO.CLASS" + n);
    }
    sql.Add("LEFT JOIN TD_DEP DEP ON CAST(DEP.CODTAB AS VARCHAR(30)) = PRO.DEPART");
    const bool porReferencia = !Trim(pRefBas).empty();
    sql.Add("WHERE PRO.REFBAS = :REFBAS", porReferencia);
    sql.Add("WHERE PRO.FILMAT = :FILMAT AND PRO.CODMAT = :CODMAT", !porReferencia);
    sql.Add("ORDER BY PRO.FILMAT, PRO.CODMAT");
    sql.MoveToQuery();
    // All three parameters are set whichever WHERE was chosen, so this relies on SetParam
    // accepting a name that is not in the text.
    sql.SetParam("REFBAS", Trim(pRefBas));
    sql.SetParam("FILMAT", pFilMat);
    sql.SetParam("CODMAT", pCodMat);
    qrProduto.Open();
}

// The list leaves out package sizes, while the dataset keeps all of them. If CX is held as 12 of
// UN, its CODSAL is UN and it gets no column; with a factor of 1 CODSAL is null and it keeps one.
std::vector<TTamanhoSaldoGrade> TdmSaldoGrade::AbreSubDivisoes(int pCodGra) {
    qrSubDivisoes.Close();
    TSqlAdd sql(&qrSubDivisoes.Query(), true);
    sql.ClearSQL();
    // The size held by another one is a package of it (a factor other than 1), as the product view gives it.
    sql.Add("SELECT SUB.NOMEXT, GRA.GRAATI, SUB.CODITE, GRA.CODTAB, SUB.ORDSUB,");
    sql.Add("CAST(CASE WHEN DSUB.CODSAL <> SUB.CODITE AND COALESCE(SUB.FATCON, 1) <> 1 THEN DSUB.CODSAL END"
            " AS VARCHAR(5)) AS CODSAL");
    sql.Add("FROM TD_GRA GRA");
    sql.Add("INNER JOIN KV_SUB SUB ON SUB.CODSUB = GRA.CODSUB");
    sql.Add("LEFT JOIN TD_SUB DSUB ON SUB.CODSUB = DSUB.CODTAB");
    sql.Add("WHERE GRA.CODTAB = :CODGRA");
    sql.Add("ORDER BY SUB.ORDSUB, SUB.NOMEXT");
    sql.MoveToQuery();
    sql.SetParam("CODGRA", pCodGra);
    qrSubDivisoes.Open();
    std::vector<TTamanhoSaldoGrade> usados;
    for (qrSubDivisoes.First(); !qrSubDivisoes.Eof(); qrSubDivisoes.Next()) {
        const std::string codsal = Trim(qrSubDivisoes.FieldByName("CODSAL").AsString());
        const std::string codite = qrSubDivisoes.FieldByName("CODITE").AsString();
        if (!codsal.empty() && codsal != Trim(codite))
            continue;
        std::string nome = Trim(qrSubDivisoes.FieldByName("NOMEXT").AsString());
        // CODITE is kept untrimmed because MontaPesquisa binds it to compare with CODTAM; the
        // trimming is for the caption, which falls back on the code when NOMEXT is blank.
        usados.push_back({codite, nome.empty() ? Trim(codite) : nome});
    }
    qrSubDivisoes.First();
    return usados;
}

void TdmSaldoGrade::MontaPesquisa(const std::vector<TTamanhoSaldoGrade>& pTamanhos, const TFiltroSaldoGrade& f) {
    qrPesquisa.Close();
    TSqlAdd sql(&qrPesquisa.Query(), true);
    sql.ClearSQL();
    // 2. the row's total over the columns of the inner select
    std::string total;
    // The sum sits in the outer select because a select list cannot use its own aliases. Every SLD
    // column is already coalesced to 0, so one size without a balance does not make the total
    // null.
    for (const TTamanhoSaldoGrade& s : pTamanhos)
        total += (total.empty() ? "" : " + ") + std::string("MAT.") + Coluna("SLD", s.CODITE);
    sql.Add("SELECT MAT.*, " + (total.empty() ? std::string("0") : total) + " AS SLDTOT");
    sql.Add("FROM (SELECT GRA.FILIAL, GRA.ITEDIV,");
    // 4. per used size, its code bound as :TAMn
    for (size_t i = 0; i < pTamanhos.size(); ++i) {
        // The number in the name is the index in pTamanhos, and the binding loop at the end must
        // count the same way: the first size is :TAM0.
        const std::string t = ":TAM" + std::to_string(i);
        const std::string& s = pTamanhos[i].CODITE;
        sql.Add("COALESCE(" + (f.DiaPassado ? SaldoMovimentos(t) : SaldoAtual(t)) + ",0) AS " + Coluna("SLD", s) + ",");
        sql.Add("COALESCE(" + Preco(t, ":TABVAR") + ",0.00) AS " + Coluna("VAR", s) + ",");
        sql.Add("COALESCE(" + Preco(t, ":TABATA") + ",0.00) AS " + Coluna("ATA", s) + ",");
    }
    sql.Add("GRA.CODFIL, GRA.FILMAT, GRA.CODMAT, GRA.CODCOR, GRA.CODSAL, GRA.FATCON");
    // 3. one row per active branch and colour of the cells that keep their own balance
    sql.Add("FROM (SELECT IPR.FILMAT, IPR.CODMAT, IPR.REFBAS, IPR.REFPRO, IPR.DESMAT, IPR.ESPMAT, IPR.CODCOR,");
    sql.Add("IPR.NOMDIV, IPR.ITEDIV, DFIL.CODFIL,");
    sql.Add("CAST(DFIL.CODFIL || ' - ' || DFIL.NOMFIL AS VARCHAR(50)) AS FILIAL,");
    sql.Add("IPR.CODSAL, IPR.FATCON,");
    sql.Add("CASE WHEN EXISTS (SELECT 1 FROM KV_KIT KIT WHERE KIT.FILMAT = IPR.FILMAT AND KIT.CODMAT = IPR.CODMAT");
    sql.Add("AND KIT.CODCOR = IPR.CODCOR AND KIT.CODTAM = IPR.CODTAM) THEN 'T' ELSE 'F' END AS PROKIT");
    sql.Add("FROM TV_IPR IPR CROSS JOIN TD_FIL DFIL");
    sql.Add("WHERE DFIL.FILATI = 'T'");
    // An empty Filial leaves this condition out, and the matrix then covers every active branch.
    sql.Add("AND DFIL.CODFIL = :CODFIL", !f.Filial.empty());
    // Drops the cells held by another size, in line with the sizes AbreSubDivisoes leaves out.
    sql.Add("AND (IPR.CODSAL IS NULL OR IPR.CODSAL = IPR.CODTAM)");
    sql.Add("AND IPR.FILMAT = :FILMAT AND IPR.CODMAT = :CODMAT) GRA");
    // CODTAM is not grouped, so the sizes of a colour fold into one row. Columns the balance
    // pieces read from GRA, such as PROKIT and FATCON, have to be listed here.
    sql.Add("GROUP BY GRA.CODFIL, GRA.FILIAL, GRA.ITEDIV,");
    sql.Add("GRA.FILMAT, GRA.CODMAT, GRA.CODCOR, GRA.PROKIT, GRA.CODSAL, GRA.FATCON) MAT");
    sql.Add("ORDER BY MAT.FILIAL, MAT.ITEDIV");
    sql.MoveToQuery();
    for (size_t i = 0; i < pTamanhos.size(); ++i)
        sql.SetParam("TAM" + std::to_string(i), pTamanhos[i].CODITE);
    sql.SetParam("FILMAT", f.FILMAT);
    sql.SetParam("CODMAT", f.CODMAT);
    sql.SetParam("CODFIL", f.Filial);
    sql.SetParam("DATSAL", TDate(f.Data));
    sql.SetParam("CODMUL", f.Estoque);
    sql.SetParam("TABVAR", f.TabelaVarejo);
    sql.SetParam("TABATA", f.TabelaAtacado);
}

void RegistraModuloSaldoGrade() {
    GaranteModulo<TModuloDados<TdmSaldoGrade>>("TdmSaldoGrade");
}

// The name must match the one in RegistraModuloSaldoGrade.
TdmSaldoGrade& dmSaldoGrade() {
    return ModuloDados<TdmSaldoGrade>("TdmSaldoGrade");
}

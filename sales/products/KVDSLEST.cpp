/*
 * Shows one product's stock per branch, with a group of columns for each active stock type, plus
 * its texts, price, promotions and open supplier orders. AbreEstoques comes first: the list it
 * returns fixes the column numbers, and the same list goes to the Monta methods and to
 * RecalculaSaldos. Each Monta method rewrites and reopens qrDin_Saldo: without rows, for a past
 * day from the movements, or for today from the balances. ChaveAtual then takes the key of the
 * current row, in the form the price, promotion and delivery queries accept. Queries with a fixed
 * text get it in the constructor.
 */
#include "sales/products/KVDSLEST.h"

#include "platform/db/TDbConnection.h"
#include "platform/rtl/StrUtils.h"
#include "sales/foundation/KVDDB.h"
#include "sales/foundation/KVUDialetoBanco.h"
#include "sales/shell/RegistroFormularios.h"
#include "shared/db/KVUSQLAD.h"

#include <cmath>
#include <memory>

namespace {

std::string N(int n) {
    return std::to_string(n);
}

// The grade cell of a query given by its four key parameters.
void ParametrosChave(TSqlAdd& sql, const TChaveGrade& c) {
    sql.SetParam("FILMAT", c.FILMAT);
    sql.SetParam("CODMAT", c.CODMAT);
    sql.SetParam("CODCOR", c.CODCOR);
    sql.SetParam("CODTAM", c.CODTAM);
}

// The class and department captions of a product: the lists keep integer codes, the product their text.
std::string JuncaoLista(const std::string& pTabela, const std::string& pAlias, const std::string& pCampo) {
    // The list's code is cast to text, and not the product's text to a number, so that a text
    // which is no number cannot fail the cast. LEFT JOIN keeps the product when no code matches;
    // the COALESCE in Detalhe then gives the product's own text.
    return "LEFT JOIN " + pTabela + " " + pAlias + " ON CAST(" + pAlias + ".CODTAB AS VARCHAR(30)) = IPR." + pCampo;
}

} // namespace

// Conexao must stay declared before the datasets: members are initialised in the order of their
// declaration, and each dataset is built from it. Nothing is opened here.
TdmSalEst::TdmSalEst(TDbConnection* pConexao)
    : Conexao(pConexao ? pConexao : &dmGeral().Db), qr_Estoques(Conexao), qrDin_Saldo(Conexao), Detalhe(Conexao),
      qr_CFG(Conexao), qr_Preco(Conexao), qrDin_Promocoes(Conexao), qr_EntregasPendentes(Conexao), qrRefBas(Conexao),
      qrKit(Conexao) {
    qr_Estoques.Name = "qr_Estoques";
    qrDin_Saldo.Name = "qrDin_Saldo";
    Detalhe.Name = "Detalhe";
    qr_CFG.Name = "qr_CFG";
    qr_Preco.Name = "qr_Preco";
    qrDin_Promocoes.Name = "qrDin_Promocoes";
    qr_EntregasPendentes.Name = "qr_EntregasPendentes";
    qrRefBas.Name = "qrRefBas";
    qrKit.Name = "qrKit";
    // in the code's sequence, so that the numbered columns are the same on every server
    qr_Estoques.SQL().SetText("SELECT CODTAB, DESMUL, MULATI FROM TD_MUL ORDER BY CODTAB");
    qr_CFG.SQL().SetText("SELECT CLASS1,\nCLASS2,\nCLASS3,\nCLASS4\nFROM KV_CFG");
    qr_Preco.SQL().SetText("select coalesce(precov,0) as precov\nfrom tv_var\n"
                           "where filmat = :FILMAT and codmat = :CODMAT and codcor = :CODCOR and codtam = :CODTAM");
    qrRefBas.SQL().SetText("SELECT REFBAS, CODGRA FROM KV_PRO WHERE REFBAS = :REFERENCIA");
    qrKit.SQL().SetText("SELECT GRA.FILMAT FROM KV_GRA GRA\n"
                        "INNER JOIN KV_KIT KIT ON KIT.FILMAT = GRA.FILMAT AND KIT.CODMAT = GRA.CODMAT\n"
                        "AND KIT.CODCOR = GRA.CODCOR AND KIT.CODTAM = GRA.CODTAM\n"
                        "WHERE GRA.REFPRO = :REFERENCIA");
    // Since the WHERE lets through only the order statuses 'A' and '2', the ELSE of the CASE can
    // stand for '2'. Another status added to the IN list would also be shown as Autorizado unless
    // the CASE gets a branch for it.
    qr_EntregasPendentes.SQL().SetText(
        "SELECT VFOR.NOMCLI, PED.CODFIL, PED.NUMPED, PED.DATPED, PED.DATENT, PED.FILFOR, PED.CODFOR,\n"
        "IPE.QTDITE,\n"
        "CAST(CASE PED.FLGEST WHEN 'A' THEN 'Aberto' ELSE 'Autorizado' END AS VARCHAR(10)) AS SITUACAO\n"
        "FROM KV_PED PED\n"
        "INNER JOIN KV_IPE IPE ON IPE.CODFIL = PED.CODFIL AND IPE.NUMPED = PED.NUMPED\n"
        "INNER JOIN TV_FOR VFOR ON VFOR.FILCLI = PED.FILFOR AND VFOR.CODCLI = PED.CODFOR\n"
        "WHERE PED.FLGEST IN ('A', '2')\n"
        "AND IPE.FLGEST = 'A'\n"
        "AND IPE.FILMAT = :FILMAT AND IPE.CODMAT = :CODMAT AND IPE.CODCOR = :CODCOR AND IPE.CODTAM = :CODTAM\n"
        "ORDER BY PED.CODFIL, PED.CODFOR, PED.DATENT");
    std::string detalhe;
    const char* onde[] = {"WHERE IPR.REFPRO = :REFPRO", "WHERE IPR.REFBAS = :REFPRO", "WHERE EAN.CODEAN = :REFPRO"};
    // The same text is tried as grade reference, basic reference and EAN. UNION ALL removes no
    // duplicates, so a product whose REFPRO and REFBAS both equal the text comes out once for each
    // match.
    for (int i = 0; i < 3; ++i) {
        if (i)
            detalhe += "\nUNION ALL\n";
        detalhe += "SELECT IPR.DESMAT, IPR.ESPMAT, IPR.REFPRO, IPR.NOMDIV, IPR.NOMITDIV, IPR.NOMSUB, IPR.NOMITSUB,\n"
                   "COALESCE(DEP.DESDEP, IPR.DEPART) AS DEPART, COALESCE(CL1.CLASS1, IPR.CLASS1) AS CLASS1,\n"
                   "COALESCE(CL2.CLASS2, IPR.CLASS2) AS CLASS2, COALESCE(CL3.CLASS3, IPR.CLASS3) AS CLASS3,\n"
                   "COALESCE(CL4.CLASS4, IPR.CLASS4) AS CLASS4\n"
                   "FROM TV_IPR_FAST IPR\n";
        // KV_EAN is joined in the third select alone; in the others a cell with two EAN codes
        // would come out twice.
        if (i == 2)
            detalhe += "INNER JOIN KV_EAN EAN ON EAN.FILMAT = IPR.FILMAT AND EAN.CODMAT = IPR.CODMAT\n"
                       "AND EAN.CODCOR = IPR.CODCOR AND EAN.CODTAM = IPR.CODTAM\n";
        detalhe += JuncaoLista("TD_CL1", "CL1", "CLASS1") + "\n" + JuncaoLista("TD_CL2", "CL2", "CLASS2") + "\n" +
                   JuncaoLista("TD_CL3", "CL3", "CLASS3") + "\n" + JuncaoLista("TD_CL4", "CL4", "CLASS4") + "\n" +
                   JuncaoLista("TD_DEP", "DEP", "DEPART") + "\n" + onde[i];
    }
    Detalhe.SQL().SetText(detalhe);
}

// The place in the returned list, not the stock code, numbers the columns. With types 0, 3 and 5
// in the table and 3 inactive, type 0 gets QTD1 and type 5 gets QTD2.
std::vector<TEstoqueAtivo> TdmSalEst::AbreEstoques() {
    qr_Estoques.Close();
    qr_Estoques.Open();
    std::vector<TEstoqueAtivo> ativos;
    for (qr_Estoques.First(); !qr_Estoques.Eof(); qr_Estoques.Next())
        if (Trim(qr_Estoques.FieldByName("MULATI").AsString()) == "T")
            ativos.push_back(
                {qr_Estoques.FieldByName("CODTAB").AsInteger(), Trim(qr_Estoques.FieldByName("DESMUL").AsString())});
    qr_Estoques.First();
    return ativos;
}

// The casts give the columns their types and lengths although no row is returned. The four key
// columns are included so that the fields ChaveAtual asks for exist here too. An empty list gives
// no numbered columns.
void TdmSalEst::MontaVazio(const std::vector<TEstoqueAtivo>& pAtivos) {
    qrDin_Saldo.Close();
    TSqlAdd sql(&qrDin_Saldo.Query(), true);
    sql.ClearSQL();
    sql.Add("SELECT CAST('' AS VARCHAR(20)) AS REFPRO, CAST('' AS VARCHAR(3)) AS CODFIL");
    for (size_t i = 0; i < pAtivos.size(); ++i) {
        const std::string n = N(static_cast<int>(i) + 1);
        sql.Add(",CAST(0.00 AS NUMERIC(15,4)) AS QTD" + n + ",CAST(0.00 AS NUMERIC(15,4)) AS RES" + n +
                ",CAST(0.00 AS NUMERIC(15,4)) AS SLD" + n + ",CAST(' ' AS VARCHAR(254)) AS LOC" + n);
    }
    sql.Add(",CAST(0.00 AS NUMERIC(15,4)) AS QTDPED, CAST('' AS VARCHAR(3)) AS FILMAT,"
            " CAST('' AS VARCHAR(6)) AS CODMAT, CAST('' AS VARCHAR(5)) AS CODCOR, CAST('' AS VARCHAR(5)) AS CODTAM");
    sql.Add("FROM dual");
    sql.Add("WHERE 1=0");
    sql.MoveToQuery();
    qrDin_Saldo.Open();
}

// Works in two steps: DAT finds the latest DATMOV per active branch, cell and stock type up to the
// limit, and the outer select joins TR_MOV again to read the figures of that date. RES is a
// constant 0 here, so SLD equals QTD, and there are no LOC columns.
void TdmSalEst::MontaDiaPassado(const std::vector<TEstoqueAtivo>& pAtivos, const std::string& pReferencia,
                                TDateTime pData) {
    qrDin_Saldo.Close();
    TSqlAdd sql(&qrDin_Saldo.Query(), true);
    sql.ClearSQL();
    // Each term has its own COALESCE because a single null would make the whole sum null. SALANT
    // 10, QTDVEN 3, QTDCOM 5, QTDOUT 0 and VENFIS 1 give 11.
    const std::string saldo = "COALESCE(MOV.SALANT,0)-COALESCE(MOV.QTDVEN,0)+COALESCE(MOV.QTDCOM,0)"
                              "+COALESCE(MOV.QTDOUT,0)-COALESCE(MOV.VENFIS,0)";
    sql.Add("SELECT DAT.REFPRO, DAT.CODFIL");
    for (size_t i = 0; i < pAtivos.size(); ++i) {
        // n is the place in the list and c the stock code: for code 5 in second place, rows with
        // CODTAB 5 are summed into QTD2 and the other rows add 0.
        const std::string n = N(static_cast<int>(i) + 1), c = N(pAtivos[i].Codigo);
        sql.Add(",SUM(CASE WHEN MUL.CODTAB = " + c + " THEN " + saldo + " ELSE 0 END) AS QTD" + n);
        sql.Add(",CAST(0.00 AS NUMERIC(15,4)) AS RES" + n);
        sql.Add(",SUM(CASE WHEN MUL.CODTAB = " + c + " THEN " + saldo + " ELSE 0 END) AS SLD" + n);
    }
    // The pending quantity is asked for by cell and branch, not by stock type, so it is taken on
    // the type 0 row alone; otherwise the function would run for each type.
    sql.Add(",MAX(CASE WHEN MUL.CODTAB = 0 THEN "
            "PedidoPendente(DAT.CODFIL,DAT.FILMAT,DAT.CODMAT,DAT.CODCOR,DAT.CODTAM) ELSE 0 END) AS QTDPED");
    sql.Add(",DAT.FILMAT, DAT.CODMAT, DAT.CODCOR, DAT.CODTAM");
    sql.Add("FROM (SELECT GRA.REFPRO, GRA.FILMAT, GRA.CODMAT, GRA.CODCOR, GRA.CODTAM, FIL.CODFIL,");
    // A branch without movements falls under type 0 here, which lets it match that code in TD_MUL;
    // its null figures then count as 0.
    sql.Add("MAX(MOV.DATMOV) as DATMOV, COALESCE(MOV.CODMUL,0) AS CODMUL");
    sql.Add("FROM KV_GRA GRA");
    sql.Add("CROSS JOIN TD_FIL FIL");
    sql.Add("LEFT OUTER JOIN TR_MOV MOV ON MOV.CODFIL = FIL.CODFIL AND MOV.FILMAT = GRA.FILMAT");
    sql.Add("AND MOV.CODMAT = GRA.CODMAT AND MOV.CODCOR = GRA.CODCOR AND MOV.CODTAM = GRA.CODTAM");
    // The date limit has to be in the ON clause. In the WHERE it would drop the branches with no
    // movement up to that day, as their DATMOV is null.
    sql.Add("AND MOV.DATMOV <= CAST(:DATFIM AS TIMESTAMP)");
    sql.Add("WHERE GRA.REFPRO = :REFPRO AND FIL.FILATI = 'T'");
    sql.Add("GROUP BY GRA.REFPRO, GRA.FILMAT, GRA.CODMAT, GRA.CODCOR, GRA.CODTAM, FIL.CODFIL,"
            " COALESCE(MOV.CODMUL,0)) DAT");
    sql.Add("LEFT OUTER JOIN TR_MOV MOV ON MOV.CODFIL = DAT.CODFIL AND MOV.FILMAT = DAT.FILMAT");
    sql.Add("AND MOV.CODMAT = DAT.CODMAT AND MOV.CODCOR = DAT.CODCOR AND MOV.CODTAM = DAT.CODTAM");
    sql.Add("AND MOV.DATMOV = DAT.DATMOV AND COALESCE(MOV.CODMUL,0) = DAT.CODMUL");
    sql.Add("INNER JOIN TD_MUL MUL ON MUL.CODTAB = DAT.CODMUL");
    sql.Add("GROUP BY DAT.CODFIL, DAT.FILMAT, DAT.CODMAT, DAT.CODCOR, DAT.CODTAM, DAT.REFPRO");
    sql.Add("ORDER BY DAT.CODFIL ASC");
    sql.MoveToQuery();
    sql.SetParam("REFPRO", pReferencia);
    // the end of the chosen day
    sql.SetParam("DATFIM", TDateTime(std::floor(pData.Val) + (86399.0 / 86400.0)));
    qrDin_Saldo.Open();
}

// Active branches are crossed with the cells the reference finds and then joined to KV_SAL, so a
// branch without a balance still gets a row. pData matters for kits alone; other products show
// what KV_SAL holds now.
void TdmSalEst::MontaHoje(const std::vector<TEstoqueAtivo>& pAtivos, const std::string& pReferencia, TDateTime pData,
                          bool pKit) {
    qrDin_Saldo.Close();
    TSqlAdd sql(&qrDin_Saldo.Query(), true);
    sql.ClearSQL();
    // A package size reads the balance of another size, so the figure is divided by its factor: 60
    // in stock with FATCON 12 shows 5. For a size with its own balance the divisor is 1.
    const std::string fator = " / CASE WHEN DSUB.CODSAL IS NULL THEN 1 ELSE SUB.FATCON END";
    const std::string kit = "TRUNC(COALESCE(SALDOKIT(CAST(:DATA AS TIMESTAMP), GRA.FILMAT, GRA.CODMAT, GRA.CODCOR,"
                            " GRA.CODTAM, GRA.CODFIL, SAL.CODMUL),0))";
    sql.Add("SELECT GRA.REFPRO, GRA.CODFIL");
    for (size_t i = 0; i < pAtivos.size(); ++i) {
        const std::string n = N(static_cast<int>(i) + 1), c = N(pAtivos[i].Codigo);
        const std::string tipo = "CASE WHEN MUL.CODTAB = " + c + " THEN ";
        if (pKit) {
            sql.Add(","
                    "SUM(" +
                    tipo + kit + " END) AS QTD" + n);
            sql.Add(",SUM(" + tipo + "COALESCE(SAL.RESERV,0) END) AS RES" + n);
            // The kits are cut to whole ones before the reservations are taken off: 7.8 kits with
            // 2 reserved leave 7 - 2 = 5.
            sql.Add(",SUM(" + tipo + kit + " - COALESCE(SAL.RESERV,0) END) AS SLD" + n);
        } else {
            sql.Add(",SUM(" + tipo + "SAL.QTDEST" + fator + " ELSE 0 END) AS QTD" + n);
            sql.Add(",SUM(" + tipo + "SAL.RESERV" + fator + " ELSE 0 END) AS RES" + n);
            sql.Add(",SUM(" + tipo + "(COALESCE(SAL.QTDEST,0) - COALESCE(SAL.RESERV,0))" + fator +
                    " ELSE 0 END) AS SLD" + n);
        }
        // The location cannot be summed like the quantities, so it stands outside any aggregate.
        // Its column arguments must therefore be in the GROUP BY, GRA.LOCALI included.
        sql.Add(",BuscaLocalizacao(SAL.FILMAT, SAL.CODMAT, SAL.CODCOR, SAL.CODTAM, SAL.CODFIL, " + c +
                ", GRA.LOCALI) AS LOC" + n);
    }
    sql.Add(",MAX(CASE WHEN SAL.CODMUL = 0 THEN "
            "PedidoPendente(GRA.CODFIL, GRA.FILMAT, GRA.CODMAT, GRA.CODCOR, GRA.CODTAM) ELSE 0 END) AS QTDPED");
    sql.Add(",MIN(GRA.FILMAT) AS FILMAT, MIN(GRA.CODMAT) AS CODMAT, MIN(GRA.CODCOR) AS CODCOR,"
            " MIN(GRA.CODTAM) AS CODTAM");
    sql.Add("FROM (SELECT CEL.REFPRO, CEL.FILMAT, CEL.CODMAT, CEL.CODCOR, CEL.CODTAM, FIL.CODFIL, CEL.LOCALI");
    sql.Add("FROM TD_FIL FIL");
    sql.Add("CROSS JOIN (SELECT GRA.REFPRO, GRA.FILMAT, GRA.CODMAT, GRA.CODCOR, GRA.CODTAM, GRA.LOCALI");
    sql.Add("FROM KV_GRA GRA WHERE GRA.REFPRO = :REFPRO");
    // UNION removes duplicates, which UNION ALL would not: a cell found both by REFPRO and by EAN
    // must come once, or the sums below would count its stock twice.
    sql.Add("UNION");
    sql.Add("SELECT GRA.REFPRO, GRA.FILMAT, GRA.CODMAT, GRA.CODCOR, GRA.CODTAM, GRA.LOCALI");
    sql.Add("FROM KV_GRA GRA INNER JOIN KV_PRO PRO ON PRO.FILMAT = GRA.FILMAT AND PRO.CODMAT = GRA.CODMAT");
    sql.Add("WHERE PRO.REFBAS = :REFPRO");
    sql.Add("UNION");
    sql.Add("SELECT GRA.REFPRO, GRA.FILMAT, GRA.CODMAT, GRA.CODCOR, GRA.CODTAM, GRA.LOCALI");
    sql.Add("FROM KV_GRA GRA INNER JOIN KV_EAN EAN ON EAN.FILMAT = GRA.FILMAT AND EAN.CODMAT = GRA.CODMAT");
    sql.Add("AND EAN.CODCOR = GRA.CODCOR AND EAN.CODTAM = GRA.CODTAM");
    sql.Add("WHERE EAN.CODEAN = :REFPRO) CEL");
    sql.Add("WHERE FIL.FILATI = 'T') GRA");
    // a size of the product's own grade held as a package of another size reads that size's balance
    sql.Add("LEFT OUTER JOIN KV_PRO PRO ON PRO.FILMAT = GRA.FILMAT AND PRO.CODMAT = GRA.CODMAT");
    sql.Add("LEFT OUTER JOIN TD_GRA TGR ON TGR.CODTAB = PRO.CODGRA");
    sql.Add("LEFT OUTER JOIN KV_SUB SUB ON SUB.CODSUB = TGR.CODSUB AND SUB.CODITE = GRA.CODTAM");
    // This join matches only a size held by another one with a factor other than 1. A null
    // DSUB.CODSAL thus marks a size with its own balance, and both the divisor and the KV_SAL join
    // rely on that.
    sql.Add("LEFT OUTER JOIN TD_SUB DSUB ON DSUB.CODTAB = SUB.CODSUB AND DSUB.CODSAL <> SUB.CODITE"
            " AND COALESCE(SUB.FATCON,1) <> 1");
    sql.Add("LEFT OUTER JOIN KV_SAL SAL ON SAL.CODFIL = GRA.CODFIL AND SAL.FILMAT = GRA.FILMAT");
    sql.Add("AND SAL.CODMAT = GRA.CODMAT AND SAL.CODCOR = GRA.CODCOR");
    sql.Add("AND SAL.CODTAM = COALESCE(DSUB.CODSAL, GRA.CODTAM)");
    sql.Add("LEFT OUTER JOIN TD_MUL MUL ON SAL.CODMUL = MUL.CODTAB");
    // GRA.CODFIL is needed besides SAL.CODFIL: without a balance row the SAL columns are null, and
    // those branches would fall into one group.
    sql.Add("GROUP BY SAL.CODFIL, SAL.FILMAT, SAL.CODMAT, SAL.CODCOR, SAL.CODTAM, GRA.REFPRO, GRA.CODFIL,");
    sql.Add("GRA.LOCALI");
    sql.Add("ORDER BY SAL.CODFIL ASC, GRA.CODFIL ASC");
    sql.MoveToQuery();
    sql.SetParam("REFPRO", pReferencia);
    if (pKit)
        sql.SetParam("DATA", pData);
    qrDin_Saldo.Open();
}

// An unknown reference and a CODGRA below 1 both give false, so the result does not tell whether
// the product exists.
bool TdmSalEst::ReferenciaBasicaComGrade(const std::string& pReferencia) {
    qrRefBas.Close();
    qrRefBas.ParamByName("REFERENCIA").SetAsString(pReferencia);
    qrRefBas.Open();
    const bool grade = !qrRefBas.IsEmpty() && qrRefBas.FieldByName("CODGRA").AsInteger() >= 1;
    qrRefBas.Close();
    return grade;
}

// The text is compared with REFPRO alone; a basic reference or EAN that is not also a grade
// reference gives false, even for a product with kits.
bool TdmSalEst::EhKit(const std::string& pReferencia) {
    qrKit.Close();
    qrKit.ParamByName("REFERENCIA").SetAsString(pReferencia);
    qrKit.Open();
    const bool kit = !qrKit.IsEmpty();
    qrKit.Close();
    return kit;
}

void TdmSalEst::AbreDetalhe(const std::string& pReferencia) {
    Detalhe.Close();
    Detalhe.ParamByName("REFPRO").SetAsString(pReferencia);
    Detalhe.Open();
}

void TdmSalEst::AbrePromocoes(const TChaveGrade& pChave) {
    qrDin_Promocoes.Close();
    TSqlAdd sql(&qrDin_Promocoes.Query(), true);
    sql.ClearSQL();
    sql.Add("SELECT TPR.DESPRE AS TABELA,");
    sql.Add("COALESCE(PLA.APEPGT,'QUALQUER') AS PLANO,");
    sql.Add("CPM.PRECPM AS PROMOCAO,");
    sql.Add("CPM.DATFIM AS VALIDADE,");
    sql.Add("COALESCE(CPM.DATINI,TO_DATE('01/01/1900','DD/MM/YYYY')) AS DATINI,");
    sql.Add("CPM.FILPRO");
    sql.Add("FROM KV_PRE PRE");
    sql.Add("INNER JOIN KV_CPM CPM ON CPM.FILPRE = PRE.FILPRE AND CPM.SEQPRE = PRE.SEQUEN");
    sql.Add("LEFT OUTER JOIN KV_PLA PLA ON PLA.FILPGT = CPM.FILPGT AND PLA.CODPGT = CPM.CODPGT");
    sql.Add("INNER JOIN KV_TPR TPR ON TPR.CODFIL = PRE.FILPRE AND TPR.CODPRE = PRE.CODPRE");
    // Today is cut to midnight, so a promotion whose DATFIM is today at midnight is valid all day.
    // A null DATINI counts as 1900 and so sets no practical lower limit, while a null DATFIM
    // leaves the promotion out.
    sql.Add("WHERE TRUNC(AGORA()) BETWEEN COALESCE(CPM.DATINI,TO_DATE('01/01/1900','DD/MM/YYYY')) AND CPM.DATFIM");
    sql.Add("AND PRE.FILMAT = :FILMAT AND PRE.CODMAT = :CODMAT AND PRE.CODCOR = :CODCOR AND PRE.CODTAM = :CODTAM");
    sql.Add("AND TPR.SIGNAT >= 0");
    sql.Add("ORDER BY TPR.DESPRE, PLA.APEPGT, CPM.FILPRO");
    sql.MoveToQuery();
    ParametrosChave(sql, pChave);
    qrDin_Promocoes.Open();
}

// A cell without a row and a cell with a null price both give 0, the latter through the coalesce
// in the query.
double TdmSalEst::PrecoVarejo(const TChaveGrade& pChave) {
    qr_Preco.Close();
    qr_Preco.ParamByName("FILMAT").SetAsString(pChave.FILMAT);
    qr_Preco.ParamByName("CODMAT").SetAsString(pChave.CODMAT);
    qr_Preco.ParamByName("CODCOR").SetAsString(pChave.CODCOR);
    qr_Preco.ParamByName("CODTAM").SetAsString(pChave.CODTAM);
    qr_Preco.Open();
    return qr_Preco.IsEmpty() ? 0.0 : qr_Preco.FieldByName("PRECOV").AsFloat();
}

void TdmSalEst::AbreEntregas(const TChaveGrade& pChave) {
    qr_EntregasPendentes.Close();
    qr_EntregasPendentes.ParamByName("FILMAT").SetAsString(pChave.FILMAT);
    qr_EntregasPendentes.ParamByName("CODMAT").SetAsString(pChave.CODMAT);
    qr_EntregasPendentes.ParamByName("CODCOR").SetAsString(pChave.CODCOR);
    qr_EntregasPendentes.ParamByName("CODTAM").SetAsString(pChave.CODTAM);
    qr_EntregasPendentes.Open();
}

// Depends on the cursor of qrDin_Saldo, which must be open and on the wanted row.
TChaveGrade TdmSalEst::ChaveAtual() {
    TDataSet& s = qrDin_Saldo;
    return {s.FieldByName("FILMAT").AsString(), s.FieldByName("CODMAT").AsString(), s.FieldByName("CODCOR").AsString(),
            s.FieldByName("CODTAM").AsString()};
}

// Runs the function once per pivot row and type: 10 rows and 3 types make 30 runs. The pivot is
// not queried again here, so the caller must rebuild it to show the new balances.
void TdmSalEst::RecalculaSaldos(TDbConnection& pConexao, const std::vector<TEstoqueAtivo>& pAtivos) {
    TDbQuery atualiza(&pConexao);
    atualiza.SQL().SetText(
        vendalo::SqlExpressaoBanco("ATUALIZAMOV(:CODFIL, :FILMAT, :CODMAT, :CODCOR, :CODTAM, :CODMUL)"));
    TDataSet& s = qrDin_Saldo;
    pConexao.StartTransaction();
    try {
        for (s.First(); !s.Eof(); s.Next())
            for (const TEstoqueAtivo& e : pAtivos) {
                atualiza.Close();
                atualiza.ParamByName("CODFIL").SetAsString(s.FieldByName("CODFIL").AsString());
                atualiza.ParamByName("FILMAT").SetAsString(s.FieldByName("FILMAT").AsString());
                atualiza.ParamByName("CODMAT").SetAsString(s.FieldByName("CODMAT").AsString());
                atualiza.ParamByName("CODCOR").SetAsString(s.FieldByName("CODCOR").AsString());
                atualiza.ParamByName("CODTAM").SetAsString(s.FieldByName("CODTAM").AsString());
                atualiza.ParamByName("CODMUL").SetAsInteger(e.Codigo);
                atualiza.Open();
            }
        pConexao.Commit();
    } catch (...) {
        // The failure may already have ended the transaction, so the rollback is made only while
        // one is active. The error then goes on to the caller, with the cursor back on the first
        // row.
        if (pConexao.InTransaction())
            pConexao.Rollback();
        s.First();
        throw;
    }
    s.First();
}

void RegistraModuloSalEst() {
    GaranteModulo<TModuloDados<TdmSalEst>>("TdmSalEst");
}

// The name must stay the same as in RegistraModuloSalEst.
TdmSalEst& dmSalEst() {
    return ModuloDados<TdmSalEst>("TdmSalEst");
}

/*
 * Composes the SQL that searches grade cells and answers small look-ups by reference and branch.
 * MontaPesquisaGrade writes one of two SELECT bodies, chosen by the mode, then the conditions and
 * order both share, and last binds the values; the caller opens the query. The fragments are tied
 * by table aliases: a condition may only name an alias that the chosen body has joined under the
 * same criterion, so a join and its condition must change together. TdmAchaGra holds the datasets
 * and their fixed texts, and its look-ups either leave a dataset open on the rows found or copy
 * the key out.
 */
#include "sales/products/KVDLCGRA.h"

#include "platform/rtl/Format.h"
#include "platform/rtl/StrUtils.h"
#include "sales/foundation/KVDDB.h"
#include "sales/shell/RegistroFormularios.h"
#include "shared/db/KVUSQLAD.h"

#include <memory>

namespace {

// Five placeholders: the alias four times, then the size column of IPR. The parts listed in Chaves
// must match them in number and order.
constexpr const char* kChavesIpr = "%s.FILMAT = IPR.FILMAT AND %s.CODMAT = IPR.CODMAT AND %s.CODCOR = IPR.CODCOR "
                                   "AND %s.CODTAM = IPR.%s";

// The join condition of a table on the four keys of the cell (pTamanho names the size column of IPR).
std::string Chaves(const std::string& pAlias, const std::string& pTamanho = "CODTAM") {
    // Each pass replaces the first placeholder still left, so the parts fill in from left to
    // right. Chaves("PRE", "CODTAM_ORI") ends in "PRE.CODTAM = IPR.CODTAM_ORI". One part too many
    // would make find return npos and replace throw.
    std::string s = kChavesIpr;
    for (const std::string& parte : {pAlias, pAlias, pAlias, pAlias, pTamanho})
        s.replace(s.find("%s"), 2, parte);
    return s;
}

// KV_PXF keeps colour and size as numbers.
std::string ChavesPxf(const std::string& pTamanho) {
    // The numbers are cast to text rather than the text to numbers, so a colour or size of IPR
    // that is not numeric simply does not match instead of failing the query.
    return "PXF.FILMAT = IPR.FILMAT AND PXF.CODMAT = IPR.CODMAT AND CAST(PXF.CODCOR AS VARCHAR(5)) = IPR.CODCOR "
           "AND CAST(PXF.CODTAM AS VARCHAR(5)) = IPR." +
           pTamanho;
}

// The producer is the partner whose code is the brand code (codes are kept padded with blanks or zeros).
std::string ProdutorIgual(const std::string& pFil, const std::string& pCod) {
    // LTRIM with ' 0' strips any leading mix of blanks and zeros: '000123' and '   123' both
    // become '123', which equals the brand code 123 cast to text.
    return "CLI.FILCLI = " + pFil + " AND LTRIM(CLI.CODCLI, ' 0') = CAST(" + pCod + " AS VARCHAR(6))";
}

// The saldo of a cell: its kit balance for a kit, otherwise stock less reservation, in packages for a packaged
// size. pD is "" for the store or "D" for the deposit.
std::string Saldo(const std::string& pD) {
    // The columns named here exist only in the outer level of ModoSete, where the deposit's carry
    // the prefix D; pD is also put straight into names further down, giving IPR.EMBQTD or
    // IPR.DEMBQTD.
    const std::string qtd = pD == "" ? "IPR.QTDEST" : "IPR.DQTDEST", res = pD == "" ? "IPR.RESERV" : "IPR.DRESERV";
    // This branch comes from a left join and is null when the cell has no balance row; the kit
    // call below then falls back on DFIL.CODFIL or :FILDEP, so a kit without stock of its own is
    // still worked out.
    const std::string fil = pD == "" ? "IPR.CODFIL" : "IPR.DCODFIL";
    // A kit is recognised by having at least one row in KV_KIT. Its balance is truncated to whole
    // kits before the reservation is taken off. Missing quantities count as zero in both cases, so
    // the result is not null but can be negative.
    return "CASE WHEN (SELECT COUNT(*) FROM KV_GRA GRA INNER JOIN KV_KIT KIT ON KIT.FILMAT = GRA.FILMAT"
           " AND KIT.CODMAT = GRA.CODMAT AND KIT.CODCOR = GRA.CODCOR AND KIT.CODTAM = GRA.CODTAM"
           " WHERE GRA.REFPRO = IPR.REFPRO) > 0"
           " THEN TRUNC(COALESCE(SALDOKIT(AGORA(), IPR.FILMAT, IPR.CODMAT, IPR.CODCOR, IPR.CODTAM, COALESCE(" +
           fil + ", " + (pD == "" ? "DFIL.CODFIL" : ":FILDEP") + "), 0),0)) - COALESCE(" + res +
           ",0)"
           " ELSE COALESCE(CASE WHEN IPR.EMBTEM = 'F' THEN " +
           qtd + " ELSE IPR." + pD + "EMBQTD END,0) - COALESCE(CASE WHEN IPR.EMBTEM = 'F' THEN " + res + " ELSE IPR." +
           pD + "EMBRES END,0) END";
}

// Writes the plain product list as a single level, priced from the default table named in KV_CFG.
// The inner join on KV_PRE leaves out cells without a price row there. The text ends inside the
// WHERE clause, which lets Condicoes go on with AND.
void ModoZero(TSqlAdd& sql, const TCriteriosGrade& c, const TContextoGrade& x) {
    sql.Add("SELECT CAST('F' AS CHAR(1)) AS VIRTUAL, IPR.REFPRO,IPR.DESMAT,IPR.ESPMAT, IPR.ITEDIV AS DIVISAO,"
            "IPR.ITESUB AS SUBDIVISAO, MAR.DESMAR AS MARCA, ");
    sql.Add("       CLI.NOMCLI, CLI.ULTNOM, IPR.FILMAT, IPR.CODMAT, IPR.CODCOR, IPR.CODTAM, IPR.SIGNAT, IPR.REFBAS,");
    sql.Add("       PRE.PRECOV, IPR.FLGSER, IPR.USABON, IPR.QTDBON,");
    // A subquery instead of a join: a cell with several codes stays one row and shows the lowest
    // one, and a cell without a code stays in with null.
    sql.Add("       (SELECT CAST(MIN(E.CODEAN) AS VARCHAR(20)) FROM KV_EAN E WHERE " + Chaves("E") + ") AS CODEAN,");
    sql.Add("       IPR.QTDMUL, CFG.ARREDONDAM");
    sql.Add("  FROM TV_IPR IPR");
    sql.Add(" INNER JOIN KV_PRE PRE ON " + Chaves("PRE"));
    sql.Add("  LEFT OUTER JOIN KV_CLI CLI ON " + ProdutorIgual("IPR.FILMAR", "IPR.CODMAR"));
    sql.Add("  LEFT OUTER JOIN KV_MAR MAR ON MAR.CODMAR = IPR.CODMAR");
    sql.Add(" INNER JOIN KV_PXF PXF ON " + ChavesPxf("CODTAM"), c.Fornecedor);
    // KV_PRO is joined just for the conditions on ESPMAT, CODLPC and FILCLA/SEQCLA in Condicoes. A
    // new condition on PRO must be added to this test too, or the query names an unknown alias.
    sql.Add("  LEFT OUTER JOIN KV_PRO PRO ON PRO.FILMAT = IPR.FILMAT AND PRO.CODMAT = IPR.CODMAT",
            !c.EspInicia.empty() || !c.EspContem.empty() || c.Controlado || c.Classificacao);
    // Joined on demand, since an inner join would otherwise drop the cells that have no such code.
    sql.Add(" INNER JOIN KV_EAN EAN ON " + Chaves("EAN"), c.ReferenciaVenda);
    sql.Add(" INNER JOIN KV_REF REF ON " + Chaves("REF"), c.ReferenciaFornecedor);
    sql.Add(" CROSS JOIN KV_CFG CFG");
    // Leaves out the auxiliary cell set in KV_CFG. Without the '000', a configuration with no
    // auxiliary cell would compare against nulls only, NOT IN would be unknown and no row would
    // come back; with it the comparison is plainly false for a cell of another FILMAT.
    sql.Add(" WHERE (PRE.FILMAT, PRE.CODMAT, PRE.CODCOR, PRE.CODTAM) not in");
    sql.Add("       (select Coalesce(FILMAT_AUX, '000'), CODMAT_AUX, CODCOR_AUX, CODTAM_AUX from KV_CFG)");
    sql.Add("   AND PRE.FILPRE = CFG.FILPRE");
    sql.Add("   AND PRE.CODPRE = CFG.CODPRE");
    sql.Add("   AND EAN.CODEAN LIKE :REFEAN", c.ReferenciaVenda);
    sql.Add("   AND REF.REFFOR LIKE :REFFOR", c.ReferenciaFornecedor);
    sql.Add("   AND REF.CODFOR = :CODFOR_REF", c.ReferenciaFornecedor && c.FornecedorDaReferencia);
    // A cell with a null TIPPRO passes neither of these two tests, and with both flags set nothing
    // is found.
    sql.Add("   AND IPR.TIPPRO <> '1'", x.ExcluiTipo1);
    sql.Add("   AND IPR.TIPPRO =  '1'", x.SomenteTipo1);
}

// Writes the list with balances and the caller's prices as nested levels. The innermost picks the
// cells and their stock size, the middle one adds price and balances, and the outer one adds
// promotion, tax and the computed columns. All levels call their source IPR, so the same fragments
// work at each, but IPR.CODTAM changes meaning: above level 1 it is the stock size, and CODTAM_ORI
// is the cell's own.
void ModoSete(TSqlAdd& sql, const TCriteriosGrade& c, const TContextoGrade& x) {
    // Each row starts with the caller's initial quantity.
    sql.Add("SELECT CAST('F' AS CHAR(1)) AS VIRTUAL, CAST(:QTDINI AS NUMERIC(12,4)) AS QTDITE, IPR.LOCALIZACAO,");
    sql.Add("       IPR.ITEDIV AS DIVISAO, IPR.ITESUB AS SUBDIVISAO, IPR.CODCOR, IPR.CODTAM, IPR.REFPRO,");
    sql.Add("       CLI.NOMCLI, CLI.ULTNOM, IPR.DESMAT, IPR.ESPMAT, IPR.MARCA, IPR.SIGNAT, IPR.REFBAS, IPR.FLGSER,");
    sql.Add("       IPR.USABON, IPR.QTDBON,");
    // The promotional price wins over the table price, and the tax is added on top when the branch
    // has DESIPI 'T': 80 promotional with RESIPI 10 gives 80 + 80 * 10 / 100 = 88. A missing rate
    // counts as 0.
    sql.Add("       COALESCE(CPM.PRECOP, IPR.PRECOV) + CASE WHEN DFIL.DESIPI = 'T' THEN");
    sql.Add("       (COALESCE(CPM.PRECOP, IPR.PRECOV) * COALESCE(IPI.RESIPI,0) / 100) ELSE 0 END AS PRECOV,");
    sql.Add("       IPR.ORDDIV, IPR.ORDSUB,");
    sql.Add("       " + Saldo("") + " AS SALREA,");
    sql.Add("       IPR.EMBTEM,");
    sql.Add("       " + Saldo("D") + " AS SALDEP,");
    sql.Add("       IPR.TIPPRO, IPR.RESERV, IPR.QTDEST, IPR.FLGEST, IPR.FILMAT, IPR.CODMAT, IPR.QTDMUL,");
    sql.Add("       IPR.ARREDONDAM");
    // level 2: the caller's price and the balances of the stock branch and of its deposit
    sql.Add("  FROM (SELECT IPR.LOCALIZACAO, IPR.ITEDIV, IPR.ITESUB, IPR.FILMAT, IPR.CODMAT, IPR.CODCOR, IPR.CODTAM,");
    sql.Add("               IPR.CODTAM_ORI, IPR.REFBAS, IPR.DESMAT, IPR.ESPMAT, IPR.TIPPRO, IPR.MARCA, IPR.DEPART,");
    sql.Add("               IPR.CLASS1, IPR.CLASS2, IPR.CLASS3, IPR.CLASS4, IPR.IIPTPR, IPR.CODMAR, IPR.FILMAR,");
    sql.Add("               IPR.ORDDIV, IPR.ORDSUB, IPR.USABON, IPR.QTDBON, IPR.REFPRO, IPR.SIGNAT, IPR.FLGSER,");
    sql.Add("               IPR.QTDMUL, IPR.ARREDONDAM,");
    sql.Add("               PRE.PRECOV, PRE.FLGEST, PRE.FILPRE, PRE.CODPRE,");
    // Stock and reservation are each cut to whole packages before Saldo subtracts them: with
    // FATCON 12, a stock of 30 and a reservation of 12 become 2 and 1, so the balance is 1.
    sql.Add("               TRUNC(SAL.QTDEST / IPR.FATCON) AS EMBQTD, TRUNC(SAL.RESERV / IPR.FATCON) AS EMBRES,");
    // 'T' marks a size that keeps its stock under another size; Saldo then reads the package
    // columns.
    sql.Add("               CASE WHEN IPR.CODSAL IS NULL THEN 'F' ELSE 'T' END AS EMBTEM,");
    sql.Add("               SAL.CODFIL, SAL.RESERV, SAL.QTDEST,");
    sql.Add("               TRUNC(DSAL.QTDEST / IPR.FATCON) AS DEMBQTD, TRUNC(DSAL.RESERV / IPR.FATCON) AS DEMBRES,");
    sql.Add("               DSAL.CODFIL AS DCODFIL, DSAL.RESERV AS DRESERV, DSAL.QTDEST AS DQTDEST");
    // level 1: the cells priced in the company's default table with their location
    sql.Add("          FROM (SELECT CAST(RPAD(FormataLocalizacao(SAL.LOCAL1, SAL.LOCAL2, SAL.LOCAL3, IPR.LOCALI), 40,"
            " ' ')AS VARCHAR(255)) AS LOCALIZACAO,");
    sql.Add("                       IPR.FILMAT, IPR.CODMAT, IPR.CODCOR, IPR.REFPRO, IPR.FATCON, IPR.REFBAS,");
    // A size '12' with CODSAL '1' leaves this level as CODTAM '1' and CODTAM_ORI '12'. Balances
    // are then looked up under '1', and prices, suppliers and lots under '12'.
    sql.Add("                       COALESCE(IPR.CODSAL, IPR.CODTAM) AS CODTAM, IPR.CODTAM AS CODTAM_ORI, IPR.CODSAL,");
    sql.Add("                       IPR.DESMAT, IPR.ESPMAT, IPR.ITEDIV, IPR.TIPPRO, IPR.FILMAR, IPR.CODMAR,");
    sql.Add("                       IPR.DEPART, IPR.CLASS1, IPR.CLASS2, IPR.CLASS3, IPR.CLASS4, IPR.IIPTPR,");
    sql.Add("                       IPR.SIGNAT, IPR.ITESUB, MAR.DESMAR AS MARCA, IPR.ORDDIV, IPR.ORDSUB, IPR.FLGSER,");
    sql.Add("                       IPR.QTDMUL, CFG.ARREDONDAM, IPR.USABON, IPR.QTDBON");
    sql.Add("                  FROM TV_IPR IPR");
    sql.Add("                 INNER JOIN KV_PRE PRE ON " + Chaves("PRE"));
    sql.Add("                 INNER JOIN KV_EAN EAN ON " + Chaves("EAN"), c.ReferenciaVenda);
    sql.Add("                 INNER JOIN KV_REF REF ON " + Chaves("REF"), c.ReferenciaFornecedor);
    sql.Add("                  LEFT OUTER JOIN KV_MAR MAR ON MAR.CODMAR = IPR.CODMAR");
    // IPR is still the view here, so this row belongs to the cell's own size and only serves the
    // location; the balances come from the join on the stock size one level up.
    sql.Add("                  LEFT OUTER JOIN KV_SAL SAL ON " + Chaves("SAL") +
            " AND SAL.CODFIL = :CODFIL AND SAL.CODMUL = 0");
    sql.Add("                 CROSS JOIN KV_CFG CFG");
    sql.Add("                 WHERE IPR.SIGNAT > 0");
    sql.Add("                   AND PRE.FILPRE = CFG.FILPRE");
    sql.Add("                   AND PRE.CODPRE = CFG.CODPRE");
    sql.Add("                   AND EAN.CODEAN LIKE :REFEAN", c.ReferenciaVenda);
    sql.Add("                   AND REF.REFFOR LIKE :REFFOR", c.ReferenciaFornecedor);
    sql.Add("                   AND REF.CODFOR = :CODFOR_REF", c.ReferenciaFornecedor && c.FornecedorDaReferencia);
    sql.Add("               ) IPR");
    // A left join: a cell missing from the caller's table gets a null price and a null FLGEST, and
    // stays in the result only when PREZER is set.
    sql.Add("          LEFT OUTER JOIN KV_PRE PRE ON " + Chaves("PRE", "CODTAM_ORI") +
            " AND PRE.FILPRE = :FILPRE AND PRE.CODPRE = :CODPRE");
    sql.Add("          LEFT OUTER JOIN KV_SAL SAL ON " + Chaves("SAL") +
            " AND SAL.CODFIL = :CODFIL AND SAL.CODMUL = 0");
    sql.Add("          LEFT OUTER JOIN KV_SAL DSAL ON " + Chaves("DSAL") +
            " AND DSAL.CODFIL = :FILDEP AND DSAL.CODMUL = 0");
    sql.Add("       ) IPR");
    // one promotional price per grade reference: the lowest valid one
    sql.Add("  LEFT OUTER JOIN (SELECT GRA.REFPRO, MIN(CPM.PRECPM) AS PRECOP");
    sql.Add("                     FROM KV_PRE PRE INNER JOIN KV_GRA GRA ON PRE.FILMAT = GRA.FILMAT AND PRE.CODMAT = "
            "GRA.CODMAT AND PRE.CODCOR = GRA.CODCOR AND PRE.CODTAM = GRA.CODTAM");
    sql.Add("                    INNER JOIN KV_CPM CPM ON PRE.FILPRE = CPM.FILPRE AND PRE.SEQUEN = CPM.SEQPRE ");
    // With a login branch, only promotions of that branch or of no branch count; with a blank one
    // the line is left out and promotions of every branch count.
    sql.Add("                           AND COALESCE(CPM.FILPRO, :FILLOG) = :FILLOG", !Trim(x.FilialLogin).empty());
    sql.Add("                    WHERE PRE.FILPRE = :FILPRE AND PRE.CODPRE = :CODPRE");
    // TRUNC drops the time, so a promotion still holds throughout its last day. A null start means
    // it has already begun, while a null end fails the BETWEEN.
    sql.Add("                      AND TRUNC(AGORA()) BETWEEN COALESCE(CPM.DATINI,TO_DATE('01/01/1900','DD/MM/YYYY'))"
            " AND CPM.DATFIM");
    sql.Add("                      AND ((CPM.FILPGT = :FILPGT AND CPM.CODPGT = :CODPGT) OR CPM.FILPGT IS NULL)");
    // The grouping yields at most one row per reference, so this join cannot multiply the cells.
    sql.Add("                    GROUP BY GRA.REFPRO) CPM ON IPR.REFPRO = CPM.REFPRO");
    sql.Add(" INNER JOIN KV_PRO PRO ON IPR.FILMAT = PRO.FILMAT AND IPR.CODMAT = PRO.CODMAT");
    sql.Add("  LEFT JOIN TD_IPI IPI ON IPI.CODTAB = PRO.RESIPI");
    sql.Add("  LEFT OUTER JOIN KV_CLI CLI ON " + ProdutorIgual("PRO.FILMAR", "PRO.CODMAR"));
    sql.Add("  LEFT OUTER JOIN KV_PXF PXF ON " + ChavesPxf("CODTAM_ORI"), c.Fornecedor);
    // The lot conditions are added in Condicoes under the same test, and only for this mode.
    sql.Add(" INNER JOIN KV_LOT LOT ON LOT.FILMAT = IPR.FILMAT AND LOT.CODMAT = IPR.CODMAT AND LOT.CODCOR = IPR.CODCOR"
            " AND LOT.CODTAM = IPR.CODTAM_ORI",
            !x.NumLot.empty());
    // DFIL supplies DESIPI and the fallback branch of Saldo. The WHERE below ties it to :CODFIL,
    // so a branch missing from TD_FIL empties the whole result.
    sql.Add("     , TD_FIL DFIL");
    sql.Add(" WHERE DFIL.CODFIL = :CODFIL");
    sql.Add("   AND (IPR.FILMAT, IPR.CODMAT, IPR.CODCOR, IPR.CODTAM_ORI) NOT IN");
    sql.Add("       (SELECT COALESCE(FILMAT_AUX, '000'), CODMAT_AUX, CODCOR_AUX, CODTAM_AUX FROM KV_CFG)");
    sql.Add("   AND COALESCE(IPR.PRECOV,0) > 0", !x.PREZER);
    sql.Add("   AND IPR.FLGEST = 'T'", !x.PREZER);
}

// The conditions both modes share, in their order.
void Condicoes(TSqlAdd& sql, const TCriteriosGrade& c, const TContextoGrade& x) {
    // Brand and price sit in the derived table in mode 7 but in their own tables in the other
    // mode, so those conditions take their column from this flag.
    const bool sete = x.Modo == 7;
    sql.Add("   AND IPR.SIGNAT > 0 ", c.Ativos);
    sql.Add("   AND IPR.REFPRO = :REFPRO", c.ReferenciaGrade);
    sql.Add("   AND IPR.DESMAT LIKE :DESMAT_INI", !c.NomeInicia.empty());
    // Name and specification are joined with no blank between them: 'TINTA' and 'AZUL' are
    // searched as 'TINTAAZUL'.
    sql.Add("   AND RTRIM(LTRIM(COALESCE(IPR.DESMAT,'')))||RTRIM(LTRIM(COALESCE(IPR.ESPMAT,''))) LIKE :DESMAT_CON",
            !c.NomeContem.empty());
    sql.Add("   AND UPPER(TRIM(PRO.ESPMAT)) LIKE :ESPMAT_INI", !c.EspInicia.empty());
    sql.Add("   AND UPPER(TRIM(PRO.ESPMAT)) LIKE :ESPMAT_CON", !c.EspContem.empty());
    sql.Add("   AND PXF.FILFOR = :FILFOR AND PXF.CODFOR = :CODFOR", c.Fornecedor);
    sql.Add("   AND IPR.ITEDIV LIKE :ITEDIV", !c.Divisao.empty());
    sql.Add("   AND IPR.ITESUB LIKE :ITESUB", !c.Subdivisao.empty());
    // The bound code is stripped of leading blanks and zeros, as '000123' to '123', to equal the
    // number cast to text.
    sql.Add("   AND IPR.FILMAR = :FILMAR AND CAST(IPR.CODMAR AS VARCHAR(6)) = LTRIM(:CODMAR, ' 0')", c.Produtor);
    sql.Add("   AND IPR.DEPART = :DEPART", !c.Depart.empty());
    // Classes is indexed from 0, the columns and parameters are numbered from 1: Classes[0] goes
    // to CLASS1.
    for (int i = 0; i < 4; ++i) {
        const std::string n = std::to_string(i + 1);
        sql.Add("   AND IPR.CLASS" + n + " = :CLASS" + n, !c.Classes[i].empty());
    }
    sql.Add("   AND IPR.FLGSER = :FLGSER", !x.Tipo.empty());
    sql.Add("   AND IPR.REFBAS LIKE :REFBAS", c.ReferenciaBasica);
    sql.Add("   AND IPR.IIPTPR = :IIPTPR", c.ProprioTerceiro);
    sql.Add("   AND PRO.CODLPC = :CODLPC", c.Controlado);
    sql.Add("   AND PRO.FILCLA = :FILCLA AND PRO.SEQCLA = :SEQCLA", c.Classificacao);
    if (!c.Palavras.empty()) {
        const std::string funcao = "produtos_nomes(:MODO_GRAFIA, :PALAVRAS)";
        // the names function answers products; every cell of a product found is in
        sql.Add("   and (IPR.filmat,IPR.codmat) in");
        // Oracle needs TABLE() around a function that returns rows; the other database takes the
        // call directly in FROM.
        sql.Add("       (select filmat, codmat from " + (x.Oracle ? "TABLE(" + funcao + ")" : funcao) + ")");
    }
    const std::string marca = sete ? "IPR.MARCA" : "MAR.DESMAR";
    sql.Add("   AND " + marca + " LIKE :MARCA_INI", !c.MarcaInicia.empty());
    sql.Add("   AND " + marca + " LIKE :MARCA_CON", !c.MarcaContem.empty());
    // In mode 7 this is the caller's table price before promotion and tax: a cell of 100 promoted
    // to 80 is found by a range of 90 to 110, though the list shows 80.
    const std::string preco = sete ? "IPR.PRECOV" : "PRE.PRECOV";
    sql.Add("   AND " + preco + " BETWEEN :PRECO_DE AND :PRECO_ATE", c.Preco);
    if (sete && !x.NumLot.empty()) {
        sql.Add("   AND LOT.NUMLOT = :NUMLOT");
        sql.Add("   AND LOT.LOTATI = 'T' ");
    }
    const auto& ordens = OrdensGrade();
    // An index outside the list, such as -1 or 5, falls back to the first order instead of reading
    // past the end.
    const int ordem = c.Ordem >= 0 && c.Ordem < static_cast<int>(ordens.size()) ? c.Ordem : 0;
    sql.Add(std::string(" ORDER BY ") + ordens[ordem].OrderBy);
}

} // namespace

// The position in this list is the value of TCriteriosGrade::Ordem, so moving an entry changes
// what a given index means. Every ORDER BY may name only IPR columns that both bodies offer. The
// list is built on the first call and lives until the program ends.
const std::vector<TOrdemGrade>& OrdensGrade() {
    static const std::vector<TOrdemGrade> ordens = {
        {"Nome do produto, Nome divisão e Nome subdivisão", "IPR.DESMAT, IPR.ESPMAT, IPR.ITEDIV, IPR.ITESUB"},
        {"Referência básica, Nome divisão e Nome subdivisão", "IPR.REFBAS, IPR.ITEDIV, IPR.ITESUB"},
        {"Nome do produto, Ordem divisão e Ordem subdivisão", "IPR.DESMAT, IPR.ESPMAT, IPR.ORDDIV, IPR.ORDSUB"},
        {"Referência básica, Ordem divisão e Ordem subdivisão", "IPR.REFBAS, IPR.ORDDIV, IPR.ORDSUB"},
        {"Referência de grade", "IPR.REFPRO"},
    };
    return ordens;
}

// Composes the search without opening it. Any mode other than 7 gets the plain list. The order of
// steps is fixed: ClearSQL first, then a body that ends in its WHERE clause, then Condicoes, which
// closes the text with ORDER BY.
void MontaPesquisaGrade(TDbDataSet& pQuery, const TCriteriosGrade& c, const TContextoGrade& x) {
    pQuery.Close();
    TSqlAdd sql(&pQuery.Query(), false);
    sql.ClearSQL();
    if (x.Modo == 7)
        ModoSete(sql, c, x);
    else
        ModoZero(sql, c, x);
    Condicoes(sql, c, x);
    // From here on every value is set, whether or not its line made it into the text, so the
    // conditions need not be repeated. A blank or unreadable quantity becomes 0.
    sql.SetParam("QTDINI", StrToFloatDef(Trim(x.QtdInicial), 0));
    sql.SetParam("CODFIL", x.CODFIL);
    sql.SetParam("FILDEP", x.FILDEP);
    sql.SetParam("FILPRE", x.FILPRE);
    sql.SetParam("CODPRE", x.CODPRE);
    sql.SetParam("FILPGT", x.FILPGT);
    sql.SetParam("CODPGT", x.CODPGT);
    sql.SetParam("FILLOG", x.FilialLogin);
    sql.SetParam("REFEAN", c.RefEan);
    sql.SetParam("REFFOR", c.RefFor);
    sql.SetParam("CODFOR_REF", c.CodFor);
    sql.SetParam("REFPRO", c.Referencia);
    // The wildcards are added here, not in the SQL: the _INI patterns match the start and the _CON
    // patterns any position. Names go in as typed, while ESPMAT is upper-cased to match the UPPER
    // in its condition.
    sql.SetParam("DESMAT_INI", c.NomeInicia + "%");
    sql.SetParam("DESMAT_CON", "%" + c.NomeContem + "%");
    sql.SetParam("ESPMAT_INI", UpperCase(Trim(c.EspInicia)) + "%");
    sql.SetParam("ESPMAT_CON", "%" + UpperCase(Trim(c.EspContem)) + "%");
    sql.SetParam("FILFOR", c.FilFor);
    sql.SetParam("CODFOR", c.CodFor);
    sql.SetParam("ITEDIV", c.Divisao + "%");
    sql.SetParam("ITESUB", c.Subdivisao + "%");
    sql.SetParam("FILMAR", c.FilMar);
    sql.SetParam("CODMAR", c.CodMar);
    sql.SetParam("DEPART", c.Depart);
    for (int i = 0; i < 4; ++i)
        sql.SetParam("CLASS" + std::to_string(i + 1), c.Classes[i]);
    sql.SetParam("FLGSER", x.Tipo);
    sql.SetParam("REFBAS", c.RefBas);
    sql.SetParam("IIPTPR", c.IIPTPR);
    sql.SetParam("CODLPC", StrToIntDef(Trim(c.CodLpc), 0));
    sql.SetParam("FILCLA", c.FilCla);
    sql.SetParam("SEQCLA", c.SeqCla);
    sql.SetParam("MODO_GRAFIA", c.IgnoraGrafia ? 1 : 0);
    sql.SetParam("PALAVRAS", c.Palavras);
    sql.SetParam("MARCA_INI", c.MarcaInicia + "%");
    sql.SetParam("MARCA_CON", "%" + c.MarcaContem + "%");
    sql.SetParam("PRECO_DE", c.PrecoDe);
    sql.SetParam("PRECO_ATE", c.PrecoAte);
    sql.SetParam("NUMLOT", x.NumLot);
}

// Answers the branch's deposit, or the branch itself when it has no CODDEP or no row in TD_FIL.
// The dataset is borrowed: its earlier result and SQL are lost, and it is closed again on return.
std::string ObtemFilialDeposito(TDbDataSet& pQuery, const std::string& pFilial) {
    pQuery.Close();
    pQuery.SQL().SetText("SELECT COALESCE(CODDEP,CODFIL) as CODDEP FROM TD_FIL WHERE CODFIL = :CODFIL");
    pQuery.ParamByName("CODFIL").SetAsString(pFilial);
    pQuery.Open();
    const std::string deposito = pQuery.IsEmpty() ? pFilial : pQuery.FieldByName("CODDEP").AsString();
    pQuery.Close();
    return deposito;
}

// Gives the datasets their connection and the fixed texts. qrDin_Grade, qrBuscas, qr_SaldoEstoque,
// qrUsoGeral and qrLayout get no SQL here; qrDin_Grade suits MontaPesquisaGrade, and
// LocalizaReferencia fills qrBuscas.
TdmAchaGra::TdmAchaGra(TDbConnection* pConexao)
    : qrDin_Grade(pConexao ? pConexao : &dmGeral().Db), qrBuscas(pConexao ? pConexao : &dmGeral().Db),
      CFG(pConexao ? pConexao : &dmGeral().Db), Marca(pConexao ? pConexao : &dmGeral().Db),
      Fornecedor(pConexao ? pConexao : &dmGeral().Db), qrVarPreco(pConexao ? pConexao : &dmGeral().Db),
      qr_SaldoEstoque(pConexao ? pConexao : &dmGeral().Db), qrUsoGeral(pConexao ? pConexao : &dmGeral().Db),
      qrClasse(pConexao ? pConexao : &dmGeral().Db), qrNomeClassificacao(pConexao ? pConexao : &dmGeral().Db),
      qrLayout(pConexao ? pConexao : &dmGeral().Db) {
    qrDin_Grade.Name = "qrDin_Grade";
    qrBuscas.Name = "qrBuscas";
    CFG.Name = "CFG";
    Marca.Name = "Marca";
    Fornecedor.Name = "Fornecedor";
    qrVarPreco.Name = "qrVarPreco";
    qr_SaldoEstoque.Name = "qr_SaldoEstoque";
    qrUsoGeral.Name = "qrUsoGeral";
    // marks and quantities live in memory only
    qrDin_Grade.SetCachedUpdates(true);
    qrVarPreco.SetCachedUpdates(true);
    // Builds one label column per class, with a default for a null name, and its length. TAMCL is
    // measured on the stored name, so 0 tells that CLASS shows the default. Each generated column
    // ends with a comma, which is why prezer must close the list.
    std::string cfg = "select ";
    const char* padroes[] = {"1ª Classe", "2ª Classe", "3ª Classe", "4ª Classe"};
    for (int i = 1; i <= 4; ++i)
        cfg += "cast(coalesce(class" + std::to_string(i) + ",'" + padroes[i - 1] + "') as varchar(254)) as CLASS" +
               std::to_string(i) + ",\n";
    for (int i = 1; i <= 4; ++i)
        cfg += "coalesce(Length(class" + std::to_string(i) + "),0) as TAMCL" + std::to_string(i) + ",\n";
    CFG.SQL().SetText(cfg + "prezer\nfrom KV_CFG");
    Marca.SQL().SetText("SELECT NOMCLI\nFROM TV_MAR\nWHERE FILCLI = :FILMAR\nAND CODCLI = :CODMAR");
    Fornecedor.SQL().SetText("SELECT NOMCLI, ULTNOM FROM KV_CLI\nWHERE FILCLI = :FILCLI AND CODCLI = :CODCLI");
    // DUAL gives exactly one row, here with two zero values to be edited in memory.
    qrVarPreco.SQL().SetText("SELECT CAST(0.00 AS FLOAT) AS VALOR1,\nCAST(0.00 AS FLOAT) AS VALOR2\nFROM DUAL");
    qrClasse.SQL().SetText("SELECT CLA.DESCLA\nFROM KV_CLA CLA\nWHERE CLA.CODFIL = :CODFIL\nAND CLA.SEQUEN = :SEQUEN");
    qrNomeClassificacao.SQL().SetText("SELECT INITCAP(LOWER(NOME_CLASSIFICACAO)) AS NOME_CLASSIFICACAO\nFROM KV_CFG");
}

void TdmAchaGra::AbreCFG() {
    CFG.Close();
    CFG.Open();
}

// Looks a reference up and leaves qrBuscas open on the rows found, for the caller to read the key
// and bonus columns. A type takes precedence over pTentaTodos; without either, only REFPRO is
// compared. A blank reference returns false with qrBuscas closed.
bool TdmAchaGra::LocalizaReferencia(const std::string& pReferencia, const std::string& pTipo, const std::string& pBonus,
                                    bool pTentaTodos) {
    qrBuscas.Close();
    if (Trim(pReferencia).empty())
        return false;
    const bool bonus = !Trim(pBonus).empty();
    const std::string colunas = "SELECT GRA.FILMAT, GRA.CODMAT, GRA.CODCOR, GRA.CODTAM, GRA.USABON, GRA.QTDBON ";
    TSqlAdd sql(&qrBuscas.Query(), false);
    sql.ClearSQL();
    if (!pTipo.empty()) {
        sql.Add(colunas);
        sql.Add("FROM KV_GRA GRA INNER JOIN KV_PRO PRO ON PRO.FILMAT = GRA.FILMAT AND PRO.CODMAT = GRA.CODMAT");
        sql.Add("WHERE GRA.REFPRO = :REFERENCIA");
        sql.Add("AND PRO.FLGSER = :TIPO");
        sql.Add("AND GRA.USABON = :BONUS", bonus);
    } else if (pTentaTodos) {
        sql.Add(colunas + "FROM KV_GRA GRA");
        sql.Add("WHERE GRA.REFPRO = :REFERENCIA");
        sql.Add("AND GRA.USABON = :BONUS", bonus);
        // The branches try the grade reference, the basic reference and the EAN code under the
        // same parameter. UNION ALL keeps duplicates, so a cell that matches in two ways comes
        // back twice.
        sql.Add("UNION ALL");
        sql.Add(colunas);
        sql.Add("FROM KV_GRA GRA INNER JOIN KV_PRO PRO ON PRO.FILMAT = GRA.FILMAT AND PRO.CODMAT = GRA.CODMAT");
        sql.Add("WHERE PRO.REFBAS = :REFERENCIA");
        sql.Add("AND GRA.USABON = :BONUS", bonus);
        sql.Add("UNION ALL");
        sql.Add(colunas);
        sql.Add("FROM KV_GRA GRA INNER JOIN KV_EAN EAN ON EAN.FILMAT = GRA.FILMAT AND EAN.CODMAT = GRA.CODMAT");
        sql.Add("AND EAN.CODCOR = GRA.CODCOR AND EAN.CODTAM = GRA.CODTAM");
        // LIKE lets a % or _ in the reference act as a wildcard, in this branch only.
        sql.Add("WHERE EAN.CODEAN LIKE :REFERENCIA");
        sql.Add("AND GRA.USABON = :BONUS", bonus);
    } else {
        sql.Add(colunas + "FROM KV_GRA GRA");
        sql.Add("WHERE GRA.REFPRO = :REFERENCIA");
        sql.Add("AND GRA.USABON = :BONUS", bonus);
    }
    sql.SetParam("REFERENCIA", pReferencia);
    sql.SetParam("TIPO", pTipo);
    sql.SetParam("BONUS", pBonus);
    qrBuscas.Open();
    return !qrBuscas.IsEmpty();
}

void RegistraModuloAchaGra() {
    GaranteModulo<TModuloDados<TdmAchaGra>>("TdmAchaGra");
}

TdmAchaGra& dmAchaGra() {
    return ModuloDados<TdmAchaGra>("TdmAchaGra");
}

// Reads the four key parts of a grade reference. On false the output strings keep the values they
// had, so the result must be checked before they are used.
bool TdmAchaGra::ObtemPKGrade(TDbConnection& pConexao, const std::string& pReferencia, std::string& FILMAT,
                              std::string& CODMAT, std::string& CODCOR, std::string& CODTAM) {
    if (Trim(pReferencia).empty())
        return false;
    // A local dataset that hides the member of the same name, so a result left open by
    // LocalizaReferencia is not touched.
    TDbDataSet qrBuscas(&pConexao);
    qrBuscas.SQL().SetText("SELECT FILMAT,CODMAT,CODCOR,CODTAM\nFROM KV_GRA\nWHERE REFPRO = :REFPRO");
    qrBuscas.ParamByName("REFPRO").SetAsString(pReferencia);
    qrBuscas.Open();
    const bool achou = !qrBuscas.IsEmpty();
    if (achou) {
        FILMAT = qrBuscas.FieldByName("FILMAT").AsString();
        CODMAT = qrBuscas.FieldByName("CODMAT").AsString();
        CODCOR = qrBuscas.FieldByName("CODCOR").AsString();
        CODTAM = qrBuscas.FieldByName("CODTAM").AsString();
    }
    qrBuscas.Close();
    return achou;
}

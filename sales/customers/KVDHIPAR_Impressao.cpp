// The data of the customer history's prints and of the registration sheet.
#include "sales/customers/KVDHIPAR.h"

#include "platform/data/TField.h"
#include "platform/db/TDbParam.h"
#include "platform/rtl/StrUtils.h"
#include "platform/rtl/TStringList.h"
#include "sales/foundation/KVULayout.h"

namespace {

// Puts together the SQL of the history prints, the contact list, the chart and the registration
// sheet, and binds the partner's key and the optional period. The methods that open a data set
// close it first, set the text, bind the values and only then open it; the sheet's builder stops
// before opening. The texts for sales and purchases end inside their WHERE clause, so callers
// append conditions first and the sort last. State lists are pasted into the text, while key,
// period and branch go in as parameters, so a condition and its binding must depend on the same
// test.
const std::string kColunasFicha =
    R"SQL(SELECT CLI.FILCLI, CLI.CODCLI, CLI.DATOPE, CLI.CODSEX, CLI.ESTCIV, CLI.FLGTIP, CLI.SEXCON, CLI.SIGNAT, CLI.NOMCLI,
       CLI.TIPDOC, CLI.CODPLA, CLI.CODVEN, CLI.FILPLA, CLI.FILVEN, CLI.FILVIN, CLI.CODVIN, CLI.CODEXT, CLI.NUMDOC,
       CLI.ATU_EM, CLI.DATA01, CLI.DATA02, CLI.DATA03, CLI.DATNAS, CLI.ULTCOM, CLI.CATEG1, CLI.CATEG2, CLI.CATEG3,
       CLI.IMPRIM, CLI.MAIATR, CLI.PORPAD, CLI.TOTATR, CLI.TOTPAR, CLI.SALBON, CLI.VALOR1, CLI.VALLIM, CLI.INSEST,
       CLI.ULTNOM, CLI.HOMPGE, CLI.CONJUG, CLI.NOMIMG, CLI.OBSERV, CLI.ICM_CF, CLI.CALL_C, CLI.TIPCOB, CLI.OBSOUT,
       CLI.CODFID, CLI.CONBOL, CLI.DDTCON, CLI.TELCON, CLI.DDCCON, CLI.CELCON, CLI.E_MCON, CLI.NOMTRA, CLI.ID_ORG,
       CLI.ID_EST, CLI.ID_DAT, CLI.LIMPAR, CLI.EDICRE, CLI.GLOBAL, CLI.PP_FLG, CLI.PP_INI, CLI.PP_FIM, CLI.PP_FIL,
       CLI.PP_COD, CLI.CODINA, CLI.SIMPLE, CLI.DUMMY, CLI.NAOSPC, CLI.ATUCUS, CLI.FILCON, CLI.CODCON, CLI.CENCUS,
       CLI.CCCPRE, CLI.POREMP, CLI.TIPEMP, CLI.PEDELE, CLI.USAREF, CLI.REGESP, CLI.DENEGA, CLI.REPASE, CLI.COD_RNTC,
       CLI.FILFIA, CLI.CODFIA,
       CASE WHEN CLI.ESTRAN = 'T' THEN 'Sim' ELSE 'Não' END AS ESTRAN,
       (SELECT DOM.DESDOM FROM KV_DOM DOM WHERE DOM.CODARQ = 'CLI' AND DOM.NOMCPO = 'CODSEX' AND DOM.CODINT = CLI.CODSEX
         LIMIT 1) AS DESSEX,
       (SELECT DOM.DESDOM FROM KV_DOM DOM WHERE DOM.CODARQ = 'CLI' AND DOM.NOMCPO = 'CODSEX' AND DOM.CODINT = CLI.SEXCON
         LIMIT 1) AS DESSEXCON,
       (SELECT DOM.DESDOM FROM KV_DOM DOM WHERE DOM.CODARQ = 'CLI' AND DOM.NOMCPO = 'FLGTIP' AND DOM.CODINT = CLI.FLGTIP
         LIMIT 1) AS DESTIP,
       (SELECT DOM.DESDOM FROM KV_DOM DOM WHERE DOM.CODARQ = 'CLI' AND DOM.NOMCPO = 'ESTCIV' AND DOM.CODINT = CLI.ESTCIV
         LIMIT 1) AS DESCIV,
       DOC.DESDOC,
       ENDE.FILEND AS CODFIL, ENDE.NUMEND, ENDE.ENDCOB, ENDE.ENDCOR, ENDE.FLGNAC, ENDE.CODLOG, ENDE.CODDDD,
       ENDE.CODCID, ENDE.NUMFAX, ENDE.NUMFON, ENDE.REGIAO, ENDE.CODCEP, ENDE.NUMERO, ENDE.BAIRRO, ENDE.COMPLE,
       ENDE.CONTAT, ENDE.LOCTRA, ENDE.ENDERE, ENDE.NOMCID, ENDE.SIGEST, ENDE.DDDFAX, ENDE.USA_NF, ENDE.CODARC,
       ENDE.TIPARC, ENDE.TIPEND, ENDE.OLDCID, ENDE.INSMUN,
       TRIM(COALESCE(ENDE.CODDDD, '') || ' ' || COALESCE(ENDE.NUMFON, '')) AS TELEFONE,
       REG.REGIAO AS DESREG, LOGR.TIPLOG,
       CASE WHEN SPC.CONSPC = 'T' THEN 'Sim' ELSE 'Não' END AS CONSPC,
       CASE WHEN SPC.CON_TC = 'T' THEN 'Sim' ELSE 'Não' END AS CON_TC,
       CASE WHEN SPC.CON_LT = 'T' THEN 'Sim' ELSE 'Não' END AS CON_LT,
       CASE WHEN SPC.CON_LR = 'T' THEN 'Sim' ELSE 'Não' END AS CON_LR,
       CASE WHEN SPC.TEM_TC = 'T' THEN 'Sim' ELSE 'Não' END AS TEM_TC,
       CASE WHEN SPC.TEM_CC = 'T' THEN 'Sim' ELSE 'Não' END AS TEM_CC,
       CASE WHEN SPC.CARLOJ = 'T' THEN 'Sim' ELSE 'Não' END AS CARLOJ,
       CASE WHEN SPC.TEMAUT = 'T' THEN 'Sim' ELSE 'Não' END AS TEMAUT,
       SPC.TIPRES, SPC.ALUFIN, SPC.SALBAC, SPC.SALBAS, SPC.ANTMES, SPC.ATUMES, SPC.CANMES, SPC.MORMES, SPC.NUMCOC,
       SPC.NUMCOD, SPC.CIDNAS, SPC.CARPRC, SPC.CARPRO, SPC.SERCAC, SPC.SERCAR, SPC.NUMCEL, SPC.NUMTEL, SPC.NOMLO1,
       SPC.NOMLO2, SPC.RGCONJ, SPC.NACION, SPC.ENDCO1, SPC.ENDCO2, SPC.FIRANT, SPC.FIRATU, SPC.FIRCON, SPC.NOMSUP,
       SPC.ENDLO1, SPC.ENDLO2, SPC.E_MAIL, SPC.VLRRED, SPC.ORIRED, SPC.NUMDEP, SPC.CASMES, SPC.DDDCEL, SPC.CODOCU,
       SPC.CONOCU, SPC.ENDERE AS FIREND, SPC.COMPLE AS FIRCOM, OCU.DESOCU,
       (SELECT DOM.DESDOM FROM KV_DOM DOM WHERE DOM.CODARQ = 'SPC' AND DOM.NOMCPO = 'TIPRES' AND DOM.CODINT = SPC.TIPRES
         LIMIT 1) AS DESRES,
       CAST(EXTRACT(DAY FROM AGORA()) || ' de ' || UPPER(SUBSTR(NOMEMES(CAST(EXTRACT(MONTH FROM AGORA()) AS INTEGER)), 1, 1)) ||
            LOWER(SUBSTR(NOMEMES(CAST(EXTRACT(MONTH FROM AGORA()) AS INTEGER)), 2)) || ' de ' ||
            EXTRACT(YEAR FROM AGORA()) AS VARCHAR(25)) AS DATA_EXTENSO,
       CAST(EXTENSO(CLI.VALOR1) AS VARCHAR(254)) AS VALOR1_EXTENSO,
       CAST(TRIM(COALESCE(CLIF.NOMCLI, '') || ' ' || COALESCE(CLIF.ULTNOM, '')) AS VARCHAR(254)) AS NOMCLI_FIA,
       CAST(TRIM(COALESCE(LOGF.TIPLOG || ' ', '') || COALESCE(ENDF.ENDERE, '') || ' ' || COALESCE(ENDF.NUMERO, '') ||
            ' - ' || COALESCE(ENDF.BAIRRO, '')) AS VARCHAR(254)) AS ENDERECO_FIA,
       CAST(COALESCE(ENDF.NOMCID, '') || ' - ' || COALESCE(ENDF.SIGEST, '') || ' CEP: ' || COALESCE(ENDF.CODCEP, '') ||
            '-' || COALESCE(ENDF.CODLOG, '') AS VARCHAR(254)) AS LOCAL_FIA,
       CAST(COALESCE(NULLIF(TRIM(ENDF.NUMDOC), ''), CLIF.NUMDOC) AS VARCHAR(254)) AS NUMDOC_FIA,
       CAST(COALESCE(NULLIF(TRIM(ENDF.INSEST), ''), CLIF.INSEST) AS VARCHAR(254)) AS INSEST_FIA,
       CT1.NOMCT1 AS CATEGORIA1, CT2.NOMCT2 AS CATEGORIA2, CT3.NOMCT3 AS CATEGORIA3)SQL";

// The rows of the partner's addresses and its guarantor's; pPrincipal keeps the main address of each.
std::string JuncoesFicha(bool pPrincipal) {
    // The main-address test goes into the ON clause, not the WHERE. With the LEFT join below, a
    // partner whose main address is not found still gives a row, with null address columns.
    const std::string principal = pPrincipal ? " AND ENDE.FILEND = CLI.FILEND AND ENDE.NUMEND = CLI.NUMEND" : "";
    // This is appended right after the ON clause of ENDF, which is the last join before the split
    // in the text. A join inserted between the two would receive the condition instead.
    const std::string principalFiador =
        pPrincipal ? " AND ENDF.FILEND = CLIF.FILEND AND ENDF.NUMEND = CLIF.NUMEND" : "";
    // With every address wanted the join is INNER, so a partner without addresses gives no row at
    // all. With the main address only it is LEFT, and the partner's own data still comes out.
    const std::string juncao = pPrincipal ? "  LEFT" : " INNER";
    // Partner and guarantor addresses are joined independently, so they multiply: 2 addresses of
    // the partner and 3 of the guarantor give at least 6 rows. Without a guarantor, CLIF and ENDF
    // are null and the partner's rows remain. The street type in LOGR is found only if the
    // neighbourhood was matched in BAI first, because its CODBAI is part of the join.
    return "  FROM KV_CLI CLI\n" + juncao +
           " JOIN KV_END ENDE ON ENDE.FILCLI = CLI.FILCLI AND ENDE.CODCLI = CLI.CODCLI" + principal + R"SQL(
  LEFT JOIN TD_END TEND ON TEND.CODTAB = ENDE.TIPEND
  LEFT JOIN KV_SPC SPC ON SPC.FILCLI = CLI.FILCLI AND SPC.CODCLI = CLI.CODCLI
  LEFT JOIN KV_BAI BAI ON BAI.CODMUN = ENDE.CODCID AND BAI.NOMBAI = ENDE.BAIRRO
  LEFT JOIN KV_LOG LOGR ON LOGR.CODCEP = ENDE.CODCEP || ENDE.CODLOG AND LOGR.CODBAI = BAI.CODBAI
  LEFT JOIN TD_DOC DOC ON DOC.TIPDOC = CLI.TIPDOC
  LEFT JOIN TD_REG REG ON REG.CODTAB = ENDE.REGIAO
  LEFT JOIN TD_OCU OCU ON OCU.CODTAB = SPC.CODOCU
  LEFT JOIN KV_CLI CLIF ON CLIF.FILCLI = CLI.FILFIA AND CLIF.CODCLI = CLI.CODFIA
  LEFT JOIN KV_END ENDF ON ENDF.FILCLI = CLI.FILFIA AND ENDF.CODCLI = CLI.CODFIA)SQL" +
           principalFiador + R"SQL(
  LEFT JOIN KV_BAI BAIF ON BAIF.CODMUN = ENDF.CODCID AND BAIF.NOMBAI = ENDF.BAIRRO
  LEFT JOIN KV_LOG LOGF ON LOGF.CODCEP = ENDF.CODCEP || ENDF.CODLOG AND LOGF.CODBAI = BAIF.CODBAI
  LEFT JOIN TD_CT1 CT1 ON CT1.CODTAB = CLI.CATEG1
  LEFT JOIN TD_CT2 CT2 ON CT2.CODTAB = CLI.CATEG2
  LEFT JOIN TD_CT3 CT3 ON CT3.CODTAB = CLI.CATEG3
 WHERE CLI.FILCLI = :FILCLI AND CLI.CODCLI = :CODCLI
 ORDER BY ENDE.FILEND, ENDE.NUMEND, ENDF.FILEND, ENDF.NUMEND)SQL";
}

// The phone or fax of the partner's first address that has one: "(27) 3222-1000".
std::string TelefoneParceiro(const char* pAlias, const char* pDdd, const char* pNumero) {
    // The alias must belong to the query this text is placed in and have FILCLI and CODCLI, as the
    // subquery refers to them. Only the number decides whether an address counts: a null area code
    // becomes an empty string, giving "() 3222-1000" rather than a null result. When no address
    // has a number, the column is null.
    const std::string a = pAlias;
    return std::string("(SELECT '(' || COALESCE(T.") + pDdd + ", '') || ') ' || T." + pNumero +
           " FROM KV_END T WHERE T.FILCLI = " + a + ".FILCLI AND T.CODCLI = " + a + ".CODCLI AND TRIM(COALESCE(T." +
           pNumero + ", '')) <> '' ORDER BY T.FILEND, T.NUMEND LIMIT 1)";
}

// The sort of the screen's order box: 0 and 2 by date, 1 by date descending, 3 by document then date, 4 by
// document.
std::string Ordem(int pOrdem, const std::string& pData, const std::string& pDocumento) {
    // DOCPAR is not qualified because it is an output column that both the sales and the purchases
    // query produce; a query sorted through here must have it. It orders the instalments within a
    // document. Order 3 on sales gives "VEN.DOCUME, DOCPAR, VEN.DATHOR". A value outside 0 to 4
    // sorts by date.
    switch (pOrdem) {
    case 1:
        return pData + " DESC, " + pDocumento + ", DOCPAR";
    case 3:
        return pDocumento + ", DOCPAR, " + pData;
    case 4:
        return pDocumento + ", DOCPAR";
    default:
        return pData + ", " + pDocumento + ", DOCPAR";
    }
}

// Binds the two period limits, so it must run after the SQL text is set and before the data set is
// opened.
void Periodo(TDbDataSet& pQuery, const TFiltroHistorico& pFiltro) {
    // The callers add :DATINI and :DATFIM to the text under this same flag; without it there are
    // no such parameters to bind.
    if (!pFiltro.Periodo)
        return;
    // The time of day is dropped, so the period starts at midnight of the first day whatever the
    // screen's value carries.
    pQuery.ParamByName("DATINI").SetAsDateTime(DateOf(pFiltro.DataInicial));
    // The last day is included up to 23:59:59, since the compared columns can hold a time. With a
    // final date of 5 March, a sale at 18:30 that day is still inside; a bare date would cut it
    // off at midnight.
    pQuery.ParamByName("DATFIM").SetAsDateTime(
        TDateTime{DateOf(pFiltro.DataFinal).Val + EncodeTime(23, 59, 59, 0).Val});
}

// One row per instalment in state 'A' or 'P', so the sale's own values, such as VLRLIQ, repeat on
// each row and must not be summed over them. An 'A' instalment with CARTAO or SEQCHE filled counts
// on the paid side, with VLRAPG 0. Without them, one of 100 that CALCRECATU brings to 105 shows
// VLRPGT 0, VLRAPG 105 and VLRJUR 5. DOCPAR is "3" when SUBPAR is ' 0' and "3-1" when it is ' 1'.
// The KV_CFG join has no key: a second row there would double the result.
std::string Vendas() {
    return "SELECT CLI.FILCLI, CLI.CODCLI, REC.CODFIL, REC.SEQUEN, "
           "CAST(VEN.CODFIL || '/' || VEN.DOCUME AS VARCHAR(60)) AS DOCUME, "
           "CAST(REC.NUMPAR AS VARCHAR(4)) || CASE WHEN REC.SUBPAR = ' 0' THEN '' ELSE '-' || TRIM(REC.SUBPAR) END AS "
           "DOCPAR, ENDE.ENDERE, CAST(LTRIM(CLI.CODCLI) || ' - ' || COALESCE(CLI.NOMCLI, '') || ', ' || "
           "COALESCE(CLI.ULTNOM, '') AS VARCHAR(200)) AS NOME, VEN.DATHOR, VEN.VLRLIQ, PLA.APEPGT, VDD.APEUSU AS "
           "VENDEDOR, REC.DATVEN, REC.VLRPAR, REC.VLRTAX, "
           "CASE WHEN REC.FLGEST = 'P' OR (REC.FLGEST = 'A' AND (REC.CARTAO IS NOT NULL OR "
           "TRIM(COALESCE(REC.SEQCHE, '')) <> '')) THEN COALESCE(REC.VLRPGT, 0) ELSE 0 END AS VLRPGT, "
           "CASE WHEN REC.FLGEST = 'A' AND REC.CARTAO IS NULL AND TRIM(COALESCE(REC.SEQCHE, '')) = '' THEN "
           "COALESCE(CALCRECATU(REC.CODFIL, REC.SEQUEN, REC.NUMPAR, REC.SUBPAR, 0, COALESCE(REC.PAGAME, AGORA())), "
           "REC.VLRPAR) ELSE 0 END AS VLRAPG, "
           "CASE WHEN REC.FLGEST = 'A' THEN COALESCE(CALCRECATU(REC.CODFIL, REC.SEQUEN, REC.NUMPAR, REC.SUBPAR, 0, "
           "COALESCE(REC.PAGAME, AGORA())), REC.VLRPAR) - REC.VLRPAR ELSE 0 END AS VLRJUR, "
           "TO_CHAR(REC.PAGAME, 'DD/MM/YYYY') AS PAGAME, USU.CODUSU AS USUCOD, USU.APEUSU AS USUNOM, CFG.NOMEMP, "
           "CLI.NUMDOC, CLI.INSEST AS SEGDOC, TO_CHAR(CLI.DATNAS, 'DD/MM/YYYY') AS DATNAS, CLI.DDDCEL, CLI.NUMCEL, "
           "ENDE.NUMERO, ENDE.BAIRRO, ENDE.COMPLE, ENDE.LOCTRA, ENDE.CODCEP, ENDE.CODLOG, " +
           TelefoneParceiro("CLI", "CODDDD", "NUMFON") + " AS TELEFONE, " +
           TelefoneParceiro("CLI", "DDDFAX", "NUMFAX") +
           " AS NUMFAX "
           "FROM KV_CLI CLI "
           "INNER JOIN TV_VEN VEN ON VEN.FILCLI = CLI.FILCLI AND VEN.CODCLI = CLI.CODCLI "
           "LEFT JOIN KV_END ENDE ON ENDE.FILCLI = CLI.FILCLI AND ENDE.CODCLI = CLI.CODCLI AND ENDE.FILEND = "
           "VEN.FILFAT AND ENDE.NUMEND = VEN.ENDFAT "
           "INNER JOIN KV_REC REC ON REC.CODFIL = VEN.CODFIL AND REC.SEQUEN = VEN.SEQUEN "
           "LEFT JOIN KV_USU USU ON USU.FILUSU = REC.FILUSU AND USU.CODUSU = REC.CODUSU "
           "LEFT JOIN KV_PLA PLA ON PLA.FILPGT = VEN.FILPGT AND PLA.CODPGT = VEN.CODPGT "
           "LEFT JOIN KV_USU VDD ON VDD.FILUSU = VEN.FILVEN AND VDD.CODUSU = VEN.CODVEN "
           "LEFT JOIN KV_CFG CFG ON 1 = 1 "
           "WHERE CLI.FILCLI = :FILCLI AND CLI.CODCLI = :CODCLI AND REC.FLGEST IN ('A', 'P')";
}

// Uses the column names of the sales query where the meaning matches, with VLRJUR fixed at 0 and
// DATNAS null, but it has no DDDCEL, NUMCEL, CODCEP or CODLOG. Each state other than 'P' counts as
// still to pay, at VLRPAR when CALCPAGATU gives null. The last condition leaves out the partner
// named in KV_CFG; its COALESCE matters, because a null there would turn the NOT into null and
// drop every purchase.
std::string Compras() {
    return "SELECT FORN.FILCLI, FORN.CODCLI, ENDE.ENDERE, PAG.DOCPGT AS DOCPAR, CAST(LTRIM(FORN.CODCLI) || ' - ' || "
           "COALESCE(FORN.NOMCLI, '') || ', ' || COALESCE(FORN.ULTNOM, '') AS VARCHAR(200)) AS NOME, COM.CODFIL, "
           "COM.SEQUEN, CAST(COM.CODFIL || '/' || TRIM(COALESCE(COM.CODSER, '')) || '/' || "
           "TRIM(COALESCE(COM.SUBSER, '')) || '-' || TRIM(COALESCE(COM.NUMNOT, '')) AS VARCHAR(60)) AS DOCUME, "
           "COM.DATOPE, COM.VLRLIQ, COM.CONPGT, CPD.APEUSU AS OPERADOR, PAG.DATVEN, PAG.VLRPAR, "
           "CASE WHEN PAG.FLGEST = 'P' THEN COALESCE(PAG.VLRPGT, 0) ELSE 0 END AS VLRPGT, "
           "CASE WHEN PAG.FLGEST = 'P' THEN 0 ELSE COALESCE(CALCPAGATU(PAG.CODFIL, PAG.SEQUEN, PAG.NUMPAR, "
           "PAG.SUBPAR, 0), PAG.VLRPAR) END AS VLRAPG, 0 AS VLRJUR, TO_CHAR(PAG.DATPGT, 'DD/MM/YYYY') AS PAGAME, "
           "USU.CODUSU AS "
           "USUCOD, USU.APEUSU AS USUNOM, CFG.NOMEMP, FORN.NUMDOC, FORN.INSEST AS SEGDOC, NULL AS DATNAS, "
           "ENDE.NUMERO, ENDE.BAIRRO, ENDE.COMPLE, ENDE.LOCTRA, " +
           TelefoneParceiro("FORN", "CODDDD", "NUMFON") + " AS TELEFONE, " +
           TelefoneParceiro("FORN", "DDDFAX", "NUMFAX") +
           " AS NUMFAX "
           "FROM TV_FOR FORN "
           "INNER JOIN TV_COM COM ON COM.FILFOR = FORN.FILCLI AND COM.CODFOR = FORN.CODCLI "
           "LEFT JOIN KV_USU CPD ON CPD.FILUSU = COM.FILUSU AND CPD.CODUSU = COM.CODUSU "
           "INNER JOIN TV_PGT PAG ON PAG.CODFIL = COM.CODFIL AND PAG.SEQUEN = COM.SEQUEN "
           "LEFT JOIN KV_USU USU ON USU.FILUSU = PAG.FILUSU AND USU.CODUSU = PAG.CODUSU "
           "LEFT JOIN KV_END ENDE ON ENDE.FILCLI = FORN.FILCLI AND ENDE.CODCLI = FORN.CODCLI AND ENDE.FILEND = "
           "COM.FILEND AND ENDE.NUMEND = COM.NUMEND "
           "LEFT JOIN KV_CFG CFG ON 1 = 1 "
           "WHERE FORN.FILCLI = :FILCLI AND FORN.CODCLI = :CODCLI AND PAG.FLGEST IN ('A', 'P', '1', '2') "
           "AND NOT (COM.FILFOR = COALESCE(CFG.VC_FILCLI, '') AND COM.CODFOR = COALESCE(CFG.VC_CODCLI, ''))";
}

} // namespace

// Being static, it uses no connection of the module: the caller passes a query that already has
// one, and opens it afterwards. AbreImpressao uses it this way for kind 2.
void TdmHistParc::MontaFichaCadastral(TDbDataSet& pQuery, const std::string& pFilial, const std::string& pCodigo,
                                      bool pTodosEnderecos) {
    pQuery.Close();
    // The flag is inverted on the way: JuncoesFicha asks whether to keep just the main addresses.
    pQuery.SQL().SetText(kColunasFicha + "\n" + JuncoesFicha(!pTodosEnderecos));
    pQuery.ParamByName("FILCLI").SetAsString(pFilial);
    // The code is compared as text with its leading blanks, so "123" has to become "   123" to
    // find the partner. Trimming first makes an already padded code come out the same.
    pQuery.ParamByName("CODCLI").SetAsString(PadLeft(Trim(pCodigo), 6));
}

// Any kind other than 1 and 2 is read as purchases. The fields of DimHistorico change with the
// kind, so a reader must know which one was opened last.
void TdmHistParc::AbreImpressao(int pTipo, const TFiltroHistorico& pFiltro, const TEstadosImpressao& pEstados) {
    DimHistorico.Close();
    if (pTipo == 2) {
        // The sheet takes just the partner's key from the filter; period, order and states have no
        // effect on it.
        MontaFichaCadastral(DimHistorico, pFiltro.FilCli, pFiltro.CodCli, false);
        DimHistorico.Open();
        return;
    }
    std::string sql;
    if (pTipo == 1) {
        sql = Vendas();
        // An empty list must add nothing, as "IN ()" is not valid SQL. The list enters the text as
        // it is, so its letters must already be quoted, as ListaEstados returns them. The state
        // tested is that of the sale, not of the instalment, which Vendas() has already limited to
        // 'A' and 'P'.
        if (!pEstados.Venda.empty())
            sql += " AND VEN.FLGEST IN (" + pEstados.Venda + ")";
        if (pFiltro.Periodo)
            sql += " AND VEN.DATHOR BETWEEN :DATINI AND :DATFIM";
        sql += " ORDER BY " + Ordem(pFiltro.Ordem, "VEN.DATHOR", "VEN.DOCUME");
    } else {
        // From here the purchases follow the same pattern as the sales, but the period applies to
        // DATOPE and the states to the purchase's own FLGEST, not to the payable's.
        sql = Compras();
        if (pFiltro.Periodo)
            sql += " AND COM.DATOPE BETWEEN :DATINI AND :DATFIM";
        if (!pEstados.Compra.empty())
            sql += " AND COM.FLGEST IN (" + pEstados.Compra + ")";
        // The purchase document is composed in the SELECT, so the sort uses its output name. Sales
        // sort by the plain column VEN.DOCUME instead, without the branch prefix shown in the
        // print.
        sql += " ORDER BY " + Ordem(pFiltro.Ordem, "COM.DATOPE", "DOCUME");
    }
    // The parameters come from the text, so the text has to be set before any value is bound.
    DimHistorico.SQL().SetText(sql);
    DimHistorico.ParamByName("FILCLI").SetAsString(pFiltro.FilCli);
    DimHistorico.ParamByName("CODCLI").SetAsString(PadLeft(Trim(pFiltro.CodCli), 6));
    Periodo(DimHistorico, pFiltro);
    DimHistorico.Open();
}

// Takes the same key, state list and period as the sales print, so both should be called with the
// same arguments for the items to correspond to the sales shown.
void TdmHistParc::AbreItensVendidos(const TFiltroHistorico& pFiltro, const TEstadosImpressao& pEstados) {
    // Columns added to those of the "IVE" layout. CODFIL and SEQUEN identify the sale each item
    // belongs to, and the quoted aliases, accents included, become the field names.
    TStringList extras;
    for (const char* c :
         {"IVE.CODFIL", "IVE.SEQUEN", "IPR.REFPRO as \"Referência\"", "IPR.DESMAT as \"Descrição\"",
          "IPR.ESPMAT as \"Especificação\"", "IPR.NOMDIV as \"Divisão\"", "IPR.NOMSUB as \"Subdivisão\"",
          "getorigem(IVE.CODFIL, IVE.NUMORI, IVE.ITEORI) as \"Origem\"",
          "CASE WHEN COALESCE(IVE.QTDMOV, 0) = 0 THEN IVE.VLRMOV ELSE ROUND(IVE.VLRMOV / IVE.QTDMOV, 2) "
          "END as VLRUNI"})
        extras.Add(c);
    // IS DISTINCT FROM also keeps the items whose SITKIT is null; a plain <> would drop them.
    std::string condicao = "IVE.SITKIT IS DISTINCT FROM '3' AND CLI.FILCLI = :FILCLI AND CLI.CODCLI = :CODCLI";
    if (!pEstados.Venda.empty())
        condicao += " AND VEN.FLGEST IN (" + pEstados.Venda + ")";
    if (pFiltro.Periodo)
        condicao += " AND VEN.DATHOR BETWEEN :DATINI AND :DATFIM";
    // The sort travels at the end of the condition text, so any further condition must be added
    // above this line.
    condicao += " ORDER BY IVE.CODFIL, IVE.SEQUEN, IVE.NUMITE";
    // The product is a LEFT join, so an item whose product is not found still appears, with those
    // columns null. VEN and CLI are needed by the condition, which refers to both aliases.
    const std::string juncoes =
        "  LEFT JOIN TV_IPR_FAST IPR ON IPR.FILMAT = IVE.FILMAT AND IPR.CODMAT = IVE.CODMAT AND IPR.CODCOR = "
        "IVE.CODCOR AND IPR.CODTAM = IVE.CODTAM\n"
        " INNER JOIN KV_VEN VEN ON VEN.CODFIL = IVE.CODFIL AND VEN.SEQUEN = IVE.SEQUEN\n"
        " INNER JOIN KV_CLI CLI ON CLI.FILCLI = VEN.FILCLI AND CLI.CODCLI = VEN.CODCLI";
    DimHistoricoItem.Close();
    // A filter left on from an earlier use of the data set would hide rows of the new result.
    DimHistoricoItem.SetFiltered(false);
    DimHistoricoItem.SQL().SetText(MontaSQLLayout(*FConexao, "KV", "IVE", extras, "", condicao, juncoes));
    DimHistoricoItem.ParamByName("FILCLI").SetAsString(pFiltro.FilCli);
    DimHistoricoItem.ParamByName("CODCLI").SetAsString(PadLeft(Trim(pFiltro.CodCli), 6));
    Periodo(DimHistoricoItem, pFiltro);
    DimHistoricoItem.Open();
    // Runs after the opening, when the fields of the result exist.
    AplicaLayoutCampos(*FConexao, DimHistoricoItem, "IVE", "NOMUSU");
}

void TdmHistParc::AbreContatos(const std::string& pFilial, const std::string& pCodigo) {
    qrContatos.Close();
    // Connection and name are assigned on each call, so nothing else has to prepare this data set
    // beforehand.
    qrContatos.SetConnection(FConexao);
    qrContatos.Name = "qrContatos";
    // A blank area code leaves the number alone, without brackets; "27" and "3222-1000" give "(27)
    // 3222-1000". With an area code but a null number the result is "(27) ", since the COALESCE
    // keeps the concatenation from becoming null.
    auto numero = [](const char* pDdd, const char* pNumero) {
        return std::string("CASE WHEN TRIM(COALESCE(") + pDdd + ", '')) = '' THEN " + pNumero + " ELSE '(' || " + pDdd +
               " || ') ' || COALESCE(" + pNumero + ", '') END";
    };
    qrContatos.SQL().SetText("SELECT CONTAT, E_MAIL, NOMTRA, " + numero("DDDCON", "TELCON") + " AS NUMTEL, " +
                             numero("DDDCEL", "CELCON") + " AS NUMCEL, " + numero("DDDFAX", "NUMFAX") +
                             " AS NUMFAX, DOCCON, RETPRO FROM KV_CON WHERE FILCLI = :FILCLI AND CODCLI = :CODCLI "
                             "ORDER BY NUMCON");
    qrContatos.ParamByName("FILCLI").SetAsString(pFilial);
    qrContatos.ParamByName("CODCLI").SetAsString(PadLeft(Trim(pCodigo), 6));
    qrContatos.Open();
}

// Adds up in two steps: each half sums by exact date, then the outer query sums those rows by
// month label and type. Sales of 100 on 3 March and 50 on 20 March become one row of 150 with type
// 'V', whose DATA is 3 March.
void TdmHistParc::AbreGrafico(const TFiltroHistorico& pFiltro) {
    std::string vendas = "SELECT SUM(VLRLIQ) AS VALOR, TO_CHAR(DATHOR, 'MM') || '/' || TO_CHAR(DATHOR, 'YYYY') || ' -' "
                         "AS MESANO, 'V' AS TIPO, DATHOR AS DATA FROM KV_VEN WHERE FILCLI = :FILCLI AND CODCLI = "
                         ":CODCLI AND FLGEST <> 'C' AND LANVEN = 'T'";
    // The output columns must keep the order and types of the sales half for the UNION. The month
    // label here has no trailing " -", so sales and purchases of one month carry different labels
    // as well as different types.
    std::string compras = "SELECT SUM(VLRLIQ) AS VALOR, TO_CHAR(DATCMP, 'MM') || '/' || TO_CHAR(DATCMP, 'YYYY') AS "
                          "MESANO, 'C' AS TIPO, DATCMP AS DATA FROM TV_CMP WHERE FILFOR = :FILCLI AND CODFOR = "
                          ":CODCLI AND FLGEST <> 'D'";
    // The period and branch conditions belong to the WHERE clauses, so they must be added before
    // the GROUP BY text below. Both halves use the same parameter names, and each value is bound
    // once for the two.
    if (pFiltro.Periodo) {
        vendas += " AND DATHOR BETWEEN :DATINI AND :DATFIM";
        compras += " AND DATCMP BETWEEN :DATINI AND :DATFIM";
    }
    if (!pFiltro.FilialEvento.empty()) {
        vendas += " AND CODFIL = :CODFIL";
        compras += " AND CODFIL = :CODFIL";
    }
    vendas += " GROUP BY TO_CHAR(DATHOR, 'YYYY'), TO_CHAR(DATHOR, 'MM'), DATHOR";
    compras += " GROUP BY TO_CHAR(DATCMP, 'YYYY'), TO_CHAR(DATCMP, 'MM'), DATCMP";
    DimGrafico.Close();
    // Sorting by the earliest date keeps the months in calendar order; by label, "01/2025" would
    // come before "12/2024".
    DimGrafico.SQL().SetText("SELECT SUM(VALOR) AS VALOR, MESANO, TIPO, MIN(DATA) AS DATA FROM (" + vendas +
                             " UNION ALL " + compras + ") G GROUP BY MESANO, TIPO ORDER BY MIN(DATA)");
    DimGrafico.ParamByName("FILCLI").SetAsString(pFiltro.FilCli);
    DimGrafico.ParamByName("CODCLI").SetAsString(PadLeft(Trim(pFiltro.CodCli), 6));
    // Repeats the test that added :CODFIL to the text; an empty branch means all branches and
    // leaves no parameter to bind.
    if (!pFiltro.FilialEvento.empty())
        DimGrafico.ParamByName("CODFIL").SetAsString(pFiltro.FilialEvento);
    Periodo(DimGrafico, pFiltro);
    DimGrafico.Open();
    // The field is looked up after the opening, and the format is skipped if the result has no
    // such field.
    if (TField* f = DimGrafico.FindField("VALOR"))
        f->SetDisplayFormat("###,##0.00");
}

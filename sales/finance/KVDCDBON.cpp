/*
 * Holds the queries and posting statements of a bonus redemption. The constructor fills the fixed
 * SQL and the in-memory fields; the opening methods then bind parameters for one customer,
 * reference or branch, and the balance and bonus queries are rewritten on each opening. Each
 * opening method calls Conexao() first, which points the database datasets and update objects at
 * the connection in use. Changes to qrBonus, qrCCC and qrFIN are held as cached updates and reach
 * the tables through updBonus, updCCC and updFIN when applied.
 */
#include "sales/finance/KVDCDBON.h"

#include "platform/db/TDbConnection.h"
#include "platform/db/TDbQuery.h"
#include "sales/foundation/KVDDB.h"
#include "sales/foundation/KVUDialetoBanco.h"
#include "sales/shell/RegistroFormularios.h"

namespace {

// The consumable rows: valid to the current instant, on or after the first valid date, open and positive.
constexpr const char* kBonus =
    "SELECT BON.* FROM KV_BON BON CROSS JOIN KV_CFG CFG WHERE BON.FILCLI = :FILCLI AND BON.CODCLI = :CODCLI"
    " AND ADD_DAY(BON.DATOPE, CFG.DIAS_BONUS) >= AGORA()"
    " AND BON.DATOPE >= COALESCE(CFG.DATA_BONUS, TO_DATE('01/01/1900 00:00:00', 'DD/MM/YYYY HH24:MI:SS'))"
    " AND BON.DATRES IS NULL AND BON.VLRLAN > 0";

// pTamanho is the length of a text field but the precision of an ftBCD one, whose decimals come
// from pDecimais: 12 and 2 leave ten digits before the point.
void CampoMemoria(TDataSet& pDados, const char* pNome, TFieldType pTipo, int pTamanho, int pDecimais = 0) {
    TField& f = pDados.AddField(pNome, pTipo, pTipo == ftString ? pTamanho : 0);
    if (pTipo == ftBCD) {
        f.SetPrecision(pTamanho);
        f.SetSize(pDecimais);
    }
}

} // namespace

// The pointer may be null; it is resolved in Conexao(), not here.
TdmResgateBonus::TdmResgateBonus(TDbConnection* pConexao) : conexao_(pConexao) {
    qrParceiro.SQL().Add("SELECT NOMCLI, ULTNOM, NUMDOC, FILCLI, CODCLI, MAXBON, CCCPRE, FLGTIP, SIMPLE, SIGNAT, "
                         "INSEST, FILGUI, CODGUI, FILVEN, CODVEN, ISENTO, TIPDOC, DETTIP, ENTISE FROM KV_CLI WHERE "
                         "FILCLI = :FILPAR AND CODCLI = :CODPAR");
    qrCFG.SQL().Add(
        "SELECT DIAS_BONUS, DATA_BONUS, VALOR_BON, VC_CODPGT, VC_FILPGT, CODPRE, FILPRE, ARREDONDAM FROM KV_CFG");
    qrFilial.SQL().Add("SELECT FIL.UFLOJA FROM TD_FIL FIL WHERE FIL.CODFIL = :CODFIL");
    // A deactivated address stays in the list, marked by the suffix on DESEND; USA_NF is the
    // condition that leaves addresses out.
    qrEndereco.SQL().Add(
        "SELECT EN.*, ARC.DESARC, TEN.DESEND || CASE WHEN EN.SIGNAT < 0 THEN ' - DESATIVADO' ELSE '' END AS DESEND"
        " FROM KV_END EN LEFT JOIN TD_ARC ARC ON ARC.CODTAB = EN.CODARC LEFT JOIN TD_END TEN ON TEN.CODTAB = "
        "EN.TIPEND WHERE EN.FILCLI = :FILCLI AND EN.CODCLI = :CODCLI AND EN.USA_NF = 'T' ORDER BY EN.NUMEND");
    // The left joins keep an item that has no brand, stock row or class. The branch condition sits
    // in the KV_SAL join, not in the WHERE, so an item with no row there is still found. MIN
    // reduces several price rows to one DESMOE, so they do not multiply the item.
    qrReferencia.SQL().Add(
        "SELECT CAST(RPAD(COALESCE(FormataLocalizacao(SAL.LOCAL1, SAL.LOCAL2, SAL.LOCAL3, IPR.LOCALI), ' '), 40, ' ')"
        " AS VARCHAR(255)) AS LOCALIZACAO, MAR.DESMAR,"
        " (SELECT MIN(MOE.DESMOE) FROM KV_PRE PRE INNER JOIN TD_MOE MOE ON MOE.CODTAB = PRE.CODMOE WHERE"
        " PRE.FILMAT = IPR.FILMAT AND PRE.CODMAT = IPR.CODMAT AND PRE.CODCOR = IPR.CODCOR AND PRE.CODTAM ="
        " IPR.CODTAM) AS DESMOE, DEP.DESDEP, CL1.CLASS1 AS DESCL1, CL2.CLASS2 AS DESCL2, CL3.CLASS3 AS DESCL3,"
        " CL4.CLASS4 AS DESCL4, IPR.* FROM TV_IPR IPR"
        " LEFT JOIN KV_MAR MAR ON MAR.CODMAR = IPR.CODMAR"
        " LEFT JOIN KV_SAL SAL ON SAL.FILMAT = IPR.FILMAT AND SAL.CODMAT = IPR.CODMAT AND SAL.CODCOR = IPR.CODCOR"
        " AND SAL.CODTAM = IPR.CODTAM AND SAL.CODFIL = :CODFIL AND SAL.CODMUL = 0"
        " LEFT JOIN TD_DEP DEP ON CAST(DEP.CODTAB AS VARCHAR(30)) = IPR.DEPART LEFT JOIN TD_CL1 CL1 ON CAST(CL1.CODTAB "
        "AS VARCHAR(30)) = IPR.CLASS1"
        " LEFT JOIN TD_CL2 CL2 ON CAST(CL2.CODTAB AS VARCHAR(30)) = IPR.CLASS2 LEFT JOIN TD_CL3 CL3 ON CAST(CL3.CODTAB "
        "AS VARCHAR(30)) = IPR.CLASS3"
        " LEFT JOIN TD_CL4 CL4 ON CAST(CL4.CODTAB AS VARCHAR(30)) = IPR.CLASS4"
        " WHERE IPR.REFPRO = :REFPRO AND IPR.USABON = 'T'");

    // No SELECT is set here: AbreBonus writes it on each opening.
    qrBonus.SetCachedUpdates(true);
    updBonus.SetDataSet(&qrBonus);
    // SEQUEN is not among the inserted columns, though the modify and delete statements find their
    // row by it. HISTOR, FILVEN and SEQVEN are written by this insert alone and keep their values
    // when a row is modified.
    updBonus.InsertSQL().Add("INSERT INTO KV_BON (CODFIL, CODUSU, FILCLI, FILUSU, CODCLI, DATOPE, VLRLAN, FILREC, "
                             "SEQREC, NUMPAR, SUBPAR, DUMMY, DATRES, FILCCC, SEQCCC, HISTOR, FILVEN, SEQVEN) VALUES "
                             "(:CODFIL, :CODUSU, :FILCLI, :FILUSU, :CODCLI, :DATOPE, :VLRLAN, :FILREC, :SEQREC, "
                             ":NUMPAR, :SUBPAR, :DUMMY, :DATRES, :FILCCC, :SEQCCC, :HISTOR, :FILVEN, :SEQVEN)");
    // A row another station consumed meanwhile affects no row: "Falha na atualização" rolls the redemption back.
    updBonus.ModifySQL().Add("UPDATE KV_BON SET CODUSU = :CODUSU, FILCLI = :FILCLI, FILUSU = :FILUSU, CODCLI = "
                             ":CODCLI, DATOPE = :DATOPE, VLRLAN = :VLRLAN, FILREC = :FILREC, SEQREC = :SEQREC, NUMPAR "
                             "= :NUMPAR, SUBPAR = :SUBPAR, DUMMY = :DUMMY, DATRES = :DATRES, FILCCC = :FILCCC, SEQCCC "
                             "= :SEQCCC WHERE CODFIL = :OLD_CODFIL AND SEQUEN = :OLD_SEQUEN AND DATRES IS NULL");
    updBonus.DeleteSQL().Add("DELETE FROM KV_BON WHERE CODFIL = :OLD_CODFIL AND SEQUEN = :OLD_SEQUEN");

    // The false condition brings the columns without any row, so the dataset serves just to add
    // new ones. SEQUEN is part of this insert, unlike the one for KV_BON, so a row must carry its
    // number before it is applied.
    qrCCC.SQL().Add("SELECT * FROM KV_CCC WHERE 1 = 0");
    qrCCC.SetCachedUpdates(true);
    updCCC.SetDataSet(&qrCCC);
    updCCC.InsertSQL().Add("INSERT INTO KV_CCC (CODFIL, SEQUEN, FILUSU, CODUSU, FILCLI, CODCLI, NUMDOC, DATOPE, "
                           "VLRLAN, DATFIS, PORORI, TIPLAN, TIPCCC, STATUS, NUMECF) VALUES (:CODFIL, :SEQUEN, :FILUSU, "
                           ":CODUSU, :FILCLI, :CODCLI, :NUMDOC, :DATOPE, :VLRLAN, :DATFIS, :PORORI, :TIPLAN, :TIPCCC, "
                           ":STATUS, :NUMECF)");

    // Same pattern as qrCCC: an empty set with an insert statement, and no modify or delete set.
    qrFIN.SQL().Add("SELECT * FROM KV_FIN WHERE 1 = 0");
    qrFIN.SetCachedUpdates(true);
    updFIN.SetDataSet(&qrFIN);
    updFIN.InsertSQL().Add("INSERT INTO KV_FIN (CODFIL, SEQUEN, FILUSU, CODUSU, FILGER, SEQGER, TIPGER, FILNUM, "
                           "SEQNUM, TIPNUM, DATOPE, VLRMOV, CODCTR, NUMDOC, FLGFIN, DATFIS, ORILAN, NUMECF) VALUES "
                           "(:CODFIL, :SEQUEN, :FILUSU, :CODUSU, :FILGER, :SEQGER, :TIPGER, :FILNUM, :SEQNUM, "
                           ":TIPNUM, :DATOPE, :VLRMOV, :CODCTR, :NUMDOC, :FLGFIN, :DATFIS, :ORILAN, :NUMECF)");

    // Pairs the account marked RESGATE_BONUS with the one reached from the terminal through
    // TD_COB. The inner joins need the whole chain, so a missing link on either side gives no row
    // at all. The CTA_ and ECF_ aliases keep the two account keys apart within the row.
    qrContas.SQL().Add("SELECT CTA.FILCTA AS CTA_FILCTA, CTA.SEQCTA AS CTA_SEQCTA, CTA.TIPCTA AS CTA_TIPCTA, "
                       "KCT.CODFIL AS ECF_FILCTA, KCT.SEQUEN AS ECF_SEQCTA, KCT.TIPCTA AS ECF_TIPCTA FROM TD_CTA CTA "
                       "CROSS JOIN TD_ECF ECF INNER JOIN TD_COB COB ON COB.CODTAB = ECF.PORECF INNER JOIN KV_CTA KCT "
                       "ON KCT.CODFIL = COB.FILCTA AND KCT.SEQUEN = COB.SEQCTA WHERE CTA.CFGCOL = 'RESGATE_BONUS' "
                       "AND ECF.FILECF = :FILECF AND ECF.NUMECF = :NUMECF");

    // These fields make up a dataset without SQL, so Conexao() gives it no connection.
    CampoMemoria(qrResgateProduto, "FILMAT", ftString, 3);
    CampoMemoria(qrResgateProduto, "CODMAT", ftString, 6);
    // colour and size are the grade's texts ("00", "UN") in this schema
    CampoMemoria(qrResgateProduto, "CODCOR", ftString, 5);
    CampoMemoria(qrResgateProduto, "CODTAM", ftString, 5);
    // With pDecimais left at 0 this holds whole numbers of up to five digits.
    CampoMemoria(qrResgateProduto, "CODMUL", ftBCD, 5);
    CampoMemoria(qrResgateProduto, "REFPRO", ftString, 20);
    CampoMemoria(qrResgateProduto, "REFBAS", ftString, 15);
    CampoMemoria(qrResgateProduto, "DESMAT", ftString, 30);
    CampoMemoria(qrResgateProduto, "ESPMAT", ftString, 30);
    CampoMemoria(qrResgateProduto, "ICMTIP", ftString, 1);
    CampoMemoria(qrResgateProduto, "QTDBON", ftBCD, 12, 2);
    CampoMemoria(qrResgateProduto, "QTDREG", ftBCD, 12, 2);
    CampoMemoria(qrResgateProduto, "QTDMUL", ftBCD, 7, 2);
    CampoMemoria(qrResgateProduto, "TOTBON", ftBCD, 12, 2);
    CampoMemoria(qrResgateProduto, "PRECOM", ftBCD, 12, 2);
    CampoMemoria(qrResgateProduto, "PESLIQ", ftBCD, 14, 4);
    CampoMemoria(qrResgateProduto, "PESBRU", ftBCD, 14, 4);
    CampoMemoria(qrResgateProduto, "PROMOC", ftString, 1);
    qrResgateProduto.SetCachedUpdates(true);
    CampoMemoria(qrResgateCC, "QTDUTILIZADA", ftBCD, 12, 2);
    CampoMemoria(qrResgateCC, "VLRCREDITO", ftBCD, 12, 2);
    qrResgateCC.SetCachedUpdates(true);
    // Adds the DAV queries and also turns on auto-prepare for the three updBonus statements filled
    // above.
    PreparaDAV();
}

TDbConnection& TdmResgateBonus::Conexao() {
    // Looked up on every call, so a connection given later through UsaConexao() takes effect at
    // the next opening. A new database dataset has to join the first list below, and a new update
    // object the second, or it would not receive this connection.
    TDbConnection& c = conexao_ ? *conexao_ : dmGeral().Db;
    for (TDbDataSet* d : {&qrParceiro, &qrSaldoBonus, &qrCFG, &qrFilial, &qrEndereco, &qrReferencia, &qrBonus, &qrCCC,
                          &qrFIN, &qrContas, &qrGeral, &qrDAV, &qrItemDAV, &qrDetalhe, &qrUpiseicm})
        d->SetConnection(&c);
    for (TKORVELUpdateSQL* u : {&updBonus, &updCCC, &updFIN, &updDAV, &updItemDAV})
        u->SetConnection(&c);
    return c;
}

void TdmResgateBonus::AbreConfiguracao(const std::string& pCodFil) {
    Conexao();
    qrCFG.Close();
    qrCFG.Open();
    qrFilial.Close();
    qrFilial.ParamByName("CODFIL").SetAsString(pCodFil);
    qrFilial.Open();
}

void TdmResgateBonus::AbreParceiro(const std::string& pFilCli, const std::string& pCodCli) {
    Conexao();
    qrParceiro.Close();
    // The same customer key goes under FILPAR and CODPAR here and under FILCLI and CODCLI in the
    // address query. An unknown customer leaves qrParceiro empty, which the caller has to test.
    qrParceiro.ParamByName("FILPAR").SetAsString(pFilCli);
    qrParceiro.ParamByName("CODPAR").SetAsString(pCodCli);
    qrParceiro.Open();
    qrEndereco.Close();
    qrEndereco.ParamByName("FILCLI").SetAsString(pFilCli);
    qrEndereco.ParamByName("CODCLI").SetAsString(pCodCli);
    qrEndereco.Open();
}

void TdmResgateBonus::AbreSaldo(const std::string& pFilCli, const std::string& pCodCli) {
    Conexao();
    qrSaldoBonus.Close();
    qrSaldoBonus.SQL().Clear();
    // The sum gives one row even for a customer without bonus, with 0.00. Dates are compared by
    // whole day: with DIAS_BONUS 30, a bonus of 1 March at 15:00 counts to the end of 31 March. A
    // null DIAS_BONUS counts as 0 days, and a null DATA_BONUS falls back to 1900, which in
    // practice excludes nothing.
    qrSaldoBonus.SQL().Add(
        "SELECT COALESCE(SUM(BON.VLRLAN), 0.00) AS SALDO FROM KV_BON BON CROSS JOIN KV_CFG CFG WHERE BON.FILCLI = "
        ":FILCLI AND BON.CODCLI = :CODCLI AND BON.DATRES IS NULL AND TRUNC(ADD_DAY(BON.DATOPE, "
        "COALESCE(CFG.DIAS_BONUS, 0))) >= "
        "TRUNC(AGORA()) AND TRUNC(BON.DATOPE) >= COALESCE(CFG.DATA_BONUS, TO_DATE('01/01/1900', 'DD/MM/YYYY'))");
    qrSaldoBonus.ParamByName("FILCLI").SetAsString(pFilCli);
    qrSaldoBonus.ParamByName("CODCLI").SetAsString(pCodCli);
    qrSaldoBonus.Open();
}

void TdmResgateBonus::AbreBonus(const std::string& pFilCli, const std::string& pCodCli, bool pAjuste) {
    Conexao();
    qrBonus.Close();
    qrBonus.SQL().Clear();
    // The text is rebuilt from scratch because the pAjuste condition comes and goes. That
    // condition must stand before the ORDER BY.
    qrBonus.SQL().Add(kBonus);
    // The dataset still opens with its columns, so a new row can be added without loading the
    // consumable ones.
    if (pAjuste)
        qrBonus.SQL().Add(" AND 1 = 0");
    // Validity is the same number of days for each row, so the oldest is also the first to expire.
    qrBonus.SQL().Add(" ORDER BY BON.DATOPE");
    qrBonus.ParamByName("FILCLI").SetAsString(pFilCli);
    qrBonus.ParamByName("CODCLI").SetAsString(pCodCli);
    qrBonus.Open();
}

bool TdmResgateBonus::AbreReferencia(const std::string& pRefPro, const std::string& pCodFil) {
    Conexao();
    qrReferencia.Close();
    qrReferencia.ParamByName("REFPRO").SetAsString(pRefPro);
    qrReferencia.ParamByName("CODFIL").SetAsString(pCodFil);
    qrReferencia.Open();
    return !qrReferencia.IsEmpty();
}

void TdmResgateBonus::AbreContas(const std::string& pCodFil) {
    Conexao();
    qrContas.Close();
    qrContas.ParamByName("FILECF").SetAsString(pCodFil);
    // Passed as text, since the leading zeros are part of the value.
    qrContas.ParamByName("NUMECF").SetAsString("000");
    qrContas.Open();
}

std::string TdmResgateBonus::ProximoValorSequencia(const std::string& pSequencia, TDbConnection* pConexao) {
    // A query of its own leaves the module's datasets as they are; when pConexao is given,
    // Conexao() is not called and nothing is rebound.
    TDbQuery q(pConexao ? pConexao : &Conexao());
    q.SQL().Add(vendalo::SQLProximoValorSequencia(pSequencia));
    q.Open();
    // Read before Close(), while the row is still open.
    const std::string valor = q.FieldByName("SEQUEN").AsString();
    q.Close();
    return valor;
}

void RegistraModuloResgateBonus() {
    // The name has to match the one dmResgateBonus() asks for.
    GaranteModulo<TModuloDados<TdmResgateBonus>>("TdmResgateBonus");
}

TdmResgateBonus& dmResgateBonus() {
    return ModuloDados<TdmResgateBonus>("TdmResgateBonus");
}

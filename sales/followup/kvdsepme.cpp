/*
 * Supplies the SQL and datasets for separating goods, where a KV_IVO row holds the count for one
 * item of an order, a sale or a KV_PED order. The three row queries share one column list and one
 * set of product joins, so a caller can read rows of any kind by mostly the same field names. The
 * constructor chooses the connection, hands it to the datasets and sets their texts; the caller
 * then only binds parameters and opens them. Changes to the rows wait in cached updates and are
 * written by an update object for each kind, while counts go straight to KV_IVO through two
 * prepared UPDATE statements.
 */
#include "sales/followup/kvdsepme.h"

#include "sales/foundation/KVDDB.h"
#include "sales/shell/KVFPRINC.h"
#include "sales/shell/RegistroFormularios.h"

#include <memory>

namespace {

// The columns every kind of row gives: the product, the stock of the current branch, the KV_IVO columns by
// name (the rows also carry the item's QTDITE), the producer and the brand.
const std::string kColunasComuns =
    R"(IPR.DESMAT, IPR.ESPMAT, IPR.REFPRO, IPR.ITEDIV, IPR.ITESUB, IPR.NOMDIV, IPR.NOMSUB,
       IPR.NOMIMG, IPR.LOCALI, SAL.QTDEST,
       IVO.FILVOL, IVO.SEQUEN, IVO.FILPED, IVO.TIPPED, IVO.NUMPED, IVO.NUMITE, IVO.FILIVE, IVO.SEQIVE, IVO.NUMIVE,
       IVO.FILIPE, IVO.NUMIPE, IVO.ITEIPE, IVO.CONTEM, IVO.CONFERIDO, IVO.QTDFAL, IVO.FILUSU, IVO.CODUSU,
       IVO.FLGEST, IVO.SIGNAT, IVO.FILROM, IVO.SEQROM, IVO.SEQVOL, IVO.SEQIMP, IVO.CONTEM AS OLD_CONTEM,
       CASE WHEN IVO.CONTEM = IVO.CONFERIDO THEN 'F' ELSE 'T' END AS BUSCAR_CNF,
       CASE WHEN IVO.FLGEST = 'A' THEN 1 ELSE 9 END AS ORDEM,
       CLI.ULTNOM AS PRODUTOR, MAR.DESMAR AS MARCA, 'F' AS IVO_DUPLICADA)";

// The product, its stock in the current branch, its producer and brand, joined on the item's grade cell.
std::string JuncoesProduto(const std::string& pItem, const std::string& pTamanho) {
    // pItem is a table alias and pTamanho an SQL expression; both are pasted into the text, so
    // pass only fixed strings. The inner join drops an item whose product is missing or has a
    // TIPPRO other than 0. Stock, producer and brand are left joins, and a missing one only leaves
    // nulls. Every statement built with this needs :SALCODFIL bound. The producer is found by the
    // brand code padded with zeros: 42 becomes '000042'.
    return "  JOIN TV_IPR IPR ON IPR.FILMAT = " + pItem + ".FILMAT AND IPR.CODMAT = " + pItem +
           ".CODMAT AND IPR.CODCOR = " + pItem + ".CODCOR AND IPR.CODTAM = " + pTamanho +
           " AND IPR.TIPPRO = 0\n"
           "  LEFT JOIN KV_SAL SAL ON SAL.CODFIL = :SALCODFIL AND SAL.FILMAT = IPR.FILMAT AND SAL.CODMAT = "
           "IPR.CODMAT AND SAL.CODCOR = IPR.CODCOR AND SAL.CODTAM = IPR.CODTAM AND SAL.CODMUL = 0\n"
           "  LEFT JOIN KV_CLI CLI ON CLI.FILCLI = IPR.FILMAR AND CLI.CODCLI = LPAD(CAST(IPR.CODMAR AS VARCHAR(6)), 6, "
           "'0')\n"
           "  LEFT JOIN KV_MAR MAR ON MAR.CODMAR = IPR.CODMAR\n";
}

} // namespace

// Rows with FLGEST 'A' come first, since ORDEM is 1 for them and 9 for the others. A row not
// counted yet has a null CONTEM, which equals nothing, so it gets BOOSEPARADO 'F', BUSCAR 'T' and
// a null VLRSEP. NUMECF and CODSER are typed nulls that keep the columns in line with those of a
// sale.
std::string TdmSeparacaoMer::SqlItemVolumePed() {
    // The delivered quantity wins once it is above zero: QTDENT 3 with QTDITE 5 gives 3, while a
    // QTDENT of 0 or null gives 5. The same expression feeds the quantity, the total and both
    // flags, so they agree with each other.
    const std::string qtd = "(CASE WHEN IOR.QTDENT > 0 THEN IOR.QTDENT ELSE IOR.QTDITE END)";
    return "SELECT ORC.CODFIL, CAST(NULL AS VARCHAR(3)) AS NUMECF, CAST(NULL AS VARCHAR(5)) AS CODSER, "
           "ORC.NUMPED AS NUMNOT,\n"
           "       ORC.FILCLI AS FILPAR, ORC.CODCLI AS CODPAR, ORC.PED_EM AS DATOPE,\n       " +
           kColunasComuns + ",\n       " + qtd + " AS QTDITE, IOR.VLRITE, TRUNC(" + qtd +
           " * IOR.VLRITE, 2) AS VLRTOT,\n" +
           "       TRUNC(IVO.CONTEM * IOR.VLRITE, 2) AS VLRSEP,\n"
           "       CASE WHEN IVO.CONTEM = " +
           qtd +
           " THEN 'T' ELSE 'F' END AS BOOSEPARADO,\n"
           "       CASE WHEN IVO.CONTEM = " +
           qtd +
           " THEN 'F' ELSE 'T' END AS BUSCAR,\n"
           // one character: the grid shows it as a check box
           "       ORC.FLGEST AS ESTADO, CAST(CASE WHEN UPPER(IOR.FLGEST) = 'E' THEN 'T' ELSE 'F' END AS CHAR(1))\n"
           "       AS BOOVEN\n"
           "  FROM KV_IVO IVO\n"
           "  JOIN KV_IOR IOR ON IOR.CODFIL = IVO.FILPED AND IOR.TIPPED = IVO.TIPPED AND IOR.NUMPED = IVO.NUMPED "
           "AND IOR.NUMITE = IVO.NUMITE\n"
           "  JOIN KV_ORC ORC ON ORC.CODFIL = IOR.CODFIL AND ORC.TIPPED = IOR.TIPPED AND ORC.NUMPED = IOR.NUMPED\n" +
           JuncoesProduto("IOR", "IOR.CODTAM") +
           " WHERE IVO.FILPED = :FILPED AND IVO.TIPPED = :TIPPED AND IVO.NUMPED = :NUMPED\n"
           " ORDER BY ORDEM, IVO.NUMITE, IVO.SEQUEN";
}

// The row's own link is FILIVE and SEQIVE, but the parameters are called :CODFIL and :SEQUEN, the
// key columns that qr_Nota returns. ESTADO is the constant 'A' here, where the other two kinds
// read it from their document.
std::string TdmSeparacaoMer::SqlItemVolumeNota() {
    // When EMBORI is filled the quantity comes from EMBQTD. The product is then joined on EMBORI
    // in place of CODTAM, through the COALESCE given to JuncoesProduto below.
    const std::string qtd = "(CASE WHEN IVE.EMBORI IS NOT NULL THEN IVE.EMBQTD ELSE IVE.QTDMOV END)";
    return "SELECT VEN.CODFIL, VEN.NUMECF, VEN.CODSER, VEN.NUMNOT,\n"
           "       VEN.FILCLI AS FILPAR, VEN.CODCLI AS CODPAR, VEN.DATHOR AS DATOPE,\n       " +
           kColunasComuns + ",\n       " + qtd +
           " AS QTDITE, IVE.VLRMOV AS VLRITE, TRUNC(IVE.QTDMOV * IVE.VLRMOV, 2) AS VLRTOT,\n"
           "       TRUNC(IVO.CONTEM * IVE.VLRMOV, 2) AS VLRSEP,\n"
           "       CASE WHEN IVE.EMBORI IS NULL THEN CASE WHEN IVO.CONTEM = IVE.QTDMOV THEN 'T'\n"
           "            WHEN IVO.CONTEM = IVE.EMBQTD THEN 'F' END END AS BOOSEPARADO,\n"
           "       CASE WHEN IVE.EMBORI IS NULL THEN CASE WHEN IVO.CONTEM = IVE.QTDMOV THEN 'F' ELSE 'T' END END "
           "AS BUSCAR,\n"
           "       'A' AS ESTADO\n"
           "  FROM KV_IVO IVO\n"
           "  JOIN KV_IVE IVE ON IVE.CODFIL = IVO.FILIVE AND IVE.SEQUEN = IVO.SEQIVE AND IVE.NUMITE = IVO.NUMIVE\n"
           "  JOIN KV_VEN VEN ON VEN.CODFIL = IVE.CODFIL AND VEN.SEQUEN = IVE.SEQUEN\n" +
           JuncoesProduto("IVE", "COALESCE(IVE.EMBORI, IVE.CODTAM)") +
           " WHERE IVO.FILIVE = :CODFIL AND IVO.SEQIVE = :SEQUEN\n"
           " ORDER BY ORDEM, IVO.NUMIVE, IVO.SEQUEN";
}

std::string TdmSeparacaoMer::SqlItemVolumeRep() {
    return "SELECT PED.CODFIL, CAST(NULL AS VARCHAR(3)) AS NUMECF, CAST(NULL AS VARCHAR(5)) AS CODSER, "
           "PED.NUMPED AS NUMNOT,\n"
           "       PED.FILFOR AS FILPAR, PED.CODFOR AS CODPAR, PED.DATPED AS DATOPE,\n       " +
           kColunasComuns +
           ",\n       IPE.QTDITE, IPE.VLRUNI AS VLRITE, ROUND(IPE.QTDITE * IPE.VLRUNI, 2) AS VLRTOT,\n"
           "       ROUND(IVO.CONTEM * IPE.VLRUNI, 2) AS VLRSEP,\n"
           "       CASE WHEN IVO.CONTEM = IPE.QTDITE THEN 'T' ELSE 'F' END AS BOOSEPARADO,\n"
           "       CASE WHEN IVO.CONTEM = IPE.QTDITE THEN 'F' ELSE 'T' END AS BUSCAR,\n"
           "       PED.FLGEST AS ESTADO\n"
           "  FROM KV_IVO IVO\n"
           "  JOIN KV_IPE IPE ON IPE.CODFIL = IVO.FILIPE AND IPE.NUMPED = IVO.NUMIPE AND IPE.NUMITE = IVO.ITEIPE\n"
           "  JOIN KV_PED PED ON PED.CODFIL = IPE.CODFIL AND PED.NUMPED = IPE.NUMPED AND PED.CODFOR = '     0'\n" +
           JuncoesProduto("IPE", "IPE.CODTAM") +
           " WHERE IVO.FILIPE = :CODFIL AND IVO.NUMIPE = :NUMPED\n"
           " ORDER BY ORDEM, IVO.ITEIPE, IVO.SEQUEN";
}

// The reference of a bar code, a cell reference or a product's base reference: three look-ups by index, the first
// answer taken.
std::string TdmSeparacaoMer::SqlReferencia() {
    // ORDEM ranks the look-ups, so a code that is both a bar code and a cell reference is answered
    // as a bar code. All three join KV_EAN, so a cell without a bar code is not found by its
    // reference either. When a base reference covers several cells, nothing decides which of them
    // is returned. No match gives an empty result.
    return "SELECT REFPRO FROM ("
           " SELECT GRA.REFPRO, 1 AS ORDEM FROM KV_EAN EAN JOIN KV_GRA GRA ON GRA.FILMAT = EAN.FILMAT"
           " AND GRA.CODMAT = EAN.CODMAT AND GRA.CODCOR = EAN.CODCOR AND GRA.CODTAM = EAN.CODTAM"
           " JOIN KV_PRO PRO ON PRO.FILMAT = GRA.FILMAT AND PRO.CODMAT = GRA.CODMAT"
           " WHERE EAN.CODEAN = :CODIGO"
           " UNION ALL"
           " SELECT GRA.REFPRO, 2 FROM KV_GRA GRA JOIN KV_EAN EAN ON GRA.FILMAT = EAN.FILMAT"
           " AND GRA.CODMAT = EAN.CODMAT AND GRA.CODCOR = EAN.CODCOR AND GRA.CODTAM = EAN.CODTAM"
           " JOIN KV_PRO PRO ON PRO.FILMAT = GRA.FILMAT AND PRO.CODMAT = GRA.CODMAT"
           " WHERE GRA.REFPRO = :CODIGO"
           " UNION ALL"
           " SELECT GRA.REFPRO, 3 FROM KV_PRO PRO JOIN KV_GRA GRA ON PRO.FILMAT = GRA.FILMAT"
           " AND PRO.CODMAT = GRA.CODMAT JOIN KV_EAN EAN ON GRA.FILMAT = EAN.FILMAT"
           " AND GRA.CODMAT = EAN.CODMAT AND GRA.CODCOR = EAN.CODCOR AND GRA.CODTAM = EAN.CODTAM"
           " WHERE PRO.REFBAS = :CODIGO"
           ") R ORDER BY ORDEM LIMIT 1";
}

// Uses the connection passed in, else that of the main form if there is one, else that of the
// general data module. Only the pointer is kept, so the connection must outlive this object.
TdmSeparacaoMer::TdmSeparacaoMer(TDbConnection* pConexao)
    : conexao_(pConexao    ? pConexao
               : frmMenu() ? &frmMenu()->DBGeral
                           : &dmGeral().Db) {
    // A dataset added to the class has to be added here too, or it is left without this
    // connection.
    for (TDbDataSet* q : {&qr_ItemVolumePed, &qr_ItemVolumeNota, &qr_ItemVolumeRep, &qr_ItemPedido, &qr_ItemNota,
                          &qr_ItemReposicao, &qr_NomeUsu, &qr_PedFaturado, &qr_PedSeparado, &qr_RepSeparado, &qr_cli,
                          &qrConfig, &qr_Nota, &qr_EstadoPed, &qr_ItensNovos, &qr_atualiza, &qr_atualiza_conferido})
        q->SetConnection(conexao_);
    qr_Referencia.SetConnection(conexao_);
    // The text never changes and only :CODIGO differs between look-ups, so the statement is
    // prepared once and reused.
    qr_Referencia.SetAutoPrepare(true);
    qr_Referencia.SQL().SetText(SqlReferencia());
    qr_ItemVolumePed.Name = "qr_ItemVolumePed";
    qr_ItemVolumeNota.Name = "qr_ItemVolumeNota";
    qr_ItemVolumeRep.Name = "qr_ItemVolumeRep";
    // The last two arguments name the columns that tie a row to its item and the parameters that
    // fill them. They must agree in number and order, because PreparaLinhas pastes them into one
    // INSERT.
    PreparaLinhas(qr_ItemVolumePed, up_ItemVolumePed, SqlItemVolumePed(), "FILPED, TIPPED, NUMPED, NUMITE",
                  ":FILPED, :TIPPED, :NUMPED, :NUMITE");
    PreparaLinhas(qr_ItemVolumeNota, up_ItemVolumeNota, SqlItemVolumeNota(), "FILIVE, SEQIVE, NUMIVE",
                  ":FILIVE, :SEQIVE, :NUMIVE");
    PreparaLinhas(qr_ItemVolumeRep, up_ItemVolumeRep, SqlItemVolumeRep(), "FILIPE, NUMIPE, ITEIPE",
                  ":FILIPE, :NUMIPE, :ITEIPE");

    // Lists the items that can have a row. The TIPPRO = 0 condition matches the one in
    // JuncoesProduto, so an item found here is not hidden by the row query because of its kind.
    qr_ItemPedido.SQL().SetText("SELECT IOR.NUMITE FROM KV_IOR IOR JOIN TV_IPR IPR ON IPR.FILMAT = IOR.FILMAT"
                                " AND IPR.CODMAT = IOR.CODMAT AND IPR.CODCOR = IOR.CODCOR AND IPR.CODTAM = IOR.CODTAM"
                                " WHERE IOR.CODFIL = :CODFIL AND IOR.TIPPED = :TIPPED AND IOR.NUMPED = :NUMPED"
                                " AND IPR.TIPPRO = 0");
    // Uses the same COALESCE for the size as SqlItemVolumeNota; the two must change together.
    qr_ItemNota.SQL().SetText("SELECT IVE.NUMITE FROM KV_IVE IVE JOIN TV_IPR IPR ON IPR.FILMAT = IVE.FILMAT"
                              " AND IPR.CODMAT = IVE.CODMAT AND IPR.CODCOR = IVE.CODCOR"
                              " AND IPR.CODTAM = COALESCE(IVE.EMBORI, IVE.CODTAM)"
                              " WHERE IVE.CODFIL = :CODFIL AND IVE.SEQUEN = :SEQUEN AND IPR.TIPPRO = 0");
    qr_ItemReposicao.SQL().SetText(
        "SELECT IPE.NUMITE FROM KV_IPE IPE JOIN KV_PED PED ON PED.CODFIL = IPE.CODFIL AND PED.NUMPED = IPE.NUMPED"
        " JOIN TV_IPR IPR ON IPR.FILMAT = IPE.FILMAT AND IPR.CODMAT = IPE.CODMAT AND IPR.CODCOR = IPE.CODCOR"
        " AND IPR.CODTAM = IPE.CODTAM"
        " WHERE IPE.CODFIL = :CODFIL AND IPE.NUMPED = :NUMPED AND PED.CODFOR = '     0' AND IPR.TIPPRO = 0");
    qr_NomeUsu.SQL().SetText("SELECT NOMUSU, FILUSU, CODUSU FROM KV_USU WHERE CODEXT = :CODEXT");
    // This and the next two only test for existence: a row coming back means yes, an empty result
    // means no, and the value of ACHOU does not matter.
    qr_PedFaturado.SQL().SetText("SELECT 1 AS ACHOU FROM KV_ORC WHERE CODFIL = :CODFIL AND TIPPED = :TIPPED"
                                 " AND NUMPED = :NUMPED AND FLGEST = 'E'");
    // One KV_IVO row of the order with FLGEST 'E' is enough for a yes, even when others differ.
    qr_PedSeparado.SQL().SetText("SELECT 1 AS ACHOU FROM KV_IVO WHERE FILPED = :FILPED AND TIPPED = :TIPPED"
                                 " AND NUMPED = :NUMPED AND FLGEST = 'E'");
    qr_RepSeparado.SQL().SetText(
        "SELECT 1 AS ACHOU FROM KV_IVO WHERE FILVOL = :FILVOL AND SEQUEN = :SEQUEN AND FLGEST = 'E'");
    // With FLGTIP 1 the name is NOMCLI alone; otherwise both parts are joined, so 'MARIA' and
    // 'SILVA' give 'MARIA SILVA'.
    qr_cli.SQL().SetText("SELECT CASE WHEN CLI.FLGTIP = 1 THEN CLI.NOMCLI ELSE CLI.NOMCLI || ' ' || CLI.ULTNOM END"
                         " AS NOME FROM KV_ORC ORC JOIN KV_CLI CLI ON CLI.FILCLI = ORC.FILCLI"
                         " AND CLI.CODCLI = ORC.CODCLI"
                         " WHERE ORC.CODFIL = :CODFIL AND ORC.TIPPED = :TIPPED AND ORC.NUMPED = :NUMPED");
    qrConfig.SQL().SetText("SELECT MASK_LOCALI FROM KV_CFG");
    // Turns the numbers that identify a document into the key CODFIL and SEQUEN, by which the rows
    // of a sale are read.
    qr_Nota.SQL().SetText("SELECT CODFIL, SEQUEN FROM KV_VEN WHERE CODFIL = :CODFIL AND NUMECF = :NUMECF"
                          " AND CODSER = :CODSER AND NUMNOT = :NUMNOT");
    qr_EstadoPed.SQL().SetText(
        "SELECT FLGEST FROM KV_ORC WHERE CODFIL = :CODFIL AND TIPPED = :TIPPED AND NUMPED = :NUMPED");
    // goods items only: a service never gets a row, and would rebuild the rows at every load
    qr_ItensNovos.SQL().SetText("SELECT COUNT(*) AS QTD FROM KV_IOR IOR JOIN TV_IPR IPR ON IPR.FILMAT = IOR.FILMAT"
                                " AND IPR.CODMAT = IOR.CODMAT AND IPR.CODCOR = IOR.CODCOR AND IPR.CODTAM = IOR.CODTAM"
                                " AND IPR.TIPPRO = 0 WHERE IOR.CODFIL = :CODFIL"
                                " AND IOR.TIPPED = :TIPPED AND IOR.NUMPED = :NUMPED AND NOT EXISTS (SELECT 1"
                                " FROM KV_IVO IVO WHERE IVO.FILPED = IOR.CODFIL AND IVO.TIPPED = IOR.TIPPED"
                                " AND IVO.NUMPED = IOR.NUMPED AND IVO.NUMITE = IOR.NUMITE)");
    // A count of 0 is stored as null, which the row queries treat as not counted; 2.5 is stored as
    // 2.5. The statement writes directly to one row by its key and does not pass through the
    // cached updates.
    qr_atualiza.SQL().SetText("UPDATE KV_IVO SET CONTEM = CASE :CONTEM WHEN 0 THEN NULL "
                              "ELSE :CONTEM END WHERE FILVOL = :FILVOL  AND SEQUEN = :SEQUEN");
    // one plan per session for the write of every count
    qr_atualiza.SetAutoPrepare(true);
    qr_atualiza_conferido.SetAutoPrepare(true);
    // The same rule for CONFERIDO: 0 clears it to null.
    qr_atualiza_conferido.SQL().SetText("UPDATE KV_IVO SET CONFERIDO = CASE :CONFERIDO WHEN 0 THEN NULL "
                                        "ELSE :CONFERIDO END WHERE FILVOL = :FILVOL  AND SEQUEN = :SEQUEN");
}

// Gives a row dataset its query and the three statements that write its cached changes back to
// KV_IVO. Edits stay in memory until the updates are applied.
void TdmSeparacaoMer::PreparaLinhas(TDbDataSet& pLinhas, TKORVELUpdateSQL& pAtualizacao, const std::string& pSql,
                                    const char* pColunasVinculo, const char* pParametrosVinculo) {
    pLinhas.SQL().SetText(pSql);
    pLinhas.SetCachedUpdates(true);
    pAtualizacao.SetConnection(conexao_);
    // Only FLGEST is written for an edited row. A changed CONTEM or CONFERIDO is not saved this
    // way and has to go through qr_atualiza or qr_atualiza_conferido. The OLD_ parameters find the
    // row by the key it was read with.
    pAtualizacao.ModifySQL().SetText("UPDATE KV_IVO SET FLGEST = :FLGEST WHERE FILVOL = :OLD_FILVOL"
                                     " AND SEQUEN = :OLD_SEQUEN");
    // SEQUEN is not in the list, so the database has to number the new row itself. The link
    // columns stand second in both lists, which keeps each value under its column.
    pAtualizacao.InsertSQL().SetText(std::string("INSERT INTO KV_IVO (FILVOL, ") + pColunasVinculo +
                                     ", CONTEM, CONFERIDO, FILUSU, CODUSU, FLGEST, SIGNAT, FILROM, SEQROM, QTDFAL)"
                                     " VALUES (:FILVOL, " +
                                     pParametrosVinculo +
                                     ", :CONTEM, :CONFERIDO, :FILUSU, :CODUSU, :FLGEST, :SIGNAT, :FILROM, :SEQROM,"
                                     " :QTDFAL)");
    pAtualizacao.DeleteSQL().SetText("DELETE FROM KV_IVO WHERE FILVOL = :OLD_FILVOL AND SEQUEN = :OLD_SEQUEN");
    pAtualizacao.SetDataSet(&pLinhas);
}

// Closes the datasets that hold rows read for a document. The two UPDATE statements are not in the
// list because they return no rows.
void TdmSeparacaoMer::FechaTudo() {
    for (TDbDataSet* q : {&qr_ItemVolumePed, &qr_ItemVolumeNota, &qr_ItemVolumeRep, &qr_ItemPedido, &qr_ItemNota,
                          &qr_ItemReposicao, &qr_NomeUsu, &qr_PedFaturado, &qr_PedSeparado, &qr_RepSeparado, &qr_cli,
                          &qrConfig, &qr_Nota, &qr_EstadoPed, &qr_ItensNovos})
        q->Close();
}

// The name given here is the one dmSeparacaoMer looks up, so the two strings must stay equal.
void RegistraModuloSeparacaoMer() {
    GaranteModulo<TModuloDados<TdmSeparacaoMer>>("TdmSeparacaoMer");
}

// Returns a reference to the module kept under that name, so callers share its datasets and
// parameters and must not delete it.
TdmSeparacaoMer& dmSeparacaoMer() {
    return ModuloDados<TdmSeparacaoMer>("TdmSeparacaoMer");
}

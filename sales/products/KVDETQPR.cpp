/*
 * Prepares the data module of the product labels: the constructor assigns connections and SQL
 * texts and opens no data set. Conexao serves the label rows and the look-ups, while db_Impressao
 * serves the print set and the characterisations. Statements with parameters wait for their
 * callers to fill in the key and open them.
 */
#include "sales/products/KVDETQPR.h"

#include "sales/foundation/KVDDB.h"
#include "sales/shell/RegistroFormularios.h"

#include <memory>

// Without a connection of its own, the module uses the one in dmGeral().
TdmEtiquetasProd::TdmEtiquetasProd(TDbConnection* pConexao) : Conexao(pConexao ? pConexao : &dmGeral().Db) {
    // Every set gets Conexao first and the print sets are moved afterwards, so the two loops must
    // stay in this order. The cast holds because each member listed in DataSets() is a TDbDataSet.
    for (TDataSet* d : DataSets())
        static_cast<TDbDataSet*>(d)->SetConnection(Conexao);
    // the print set and the characterisations run on the print connection
    for (TDbDataSet* d :
         {&qrImpressao, &qr_CaracterizacaoPro, &qr_CaracterizacaoGra, &qr_CaracterizacaoCli, &qr_CaracterizacaoEnd})
        d->SetConnection(&db_Impressao);
    DinProduto.Name = "DinProduto";
    qrImpressao.Name = "qrImpressao";
    // edits of the label rows stay on the screen
    DinProduto.SetCachedUpdates(true);
    qrImpressao.SetCachedUpdates(true);
    // The lengths are taken from the raw columns: a null CLASS1 is shown as '1ª CLASSE' but has
    // TAMCL1 0, which tells a default heading from a configured one.
    qr_CFG.SQL().SetText("SELECT COALESCE(CLASS1,'1ª CLASSE') AS CLASS1, COALESCE(CLASS2,'2ª CLASSE') AS CLASS2,"
                         " COALESCE(CLASS3,'3ª CLASSE') AS CLASS3, COALESCE(CLASS4,'4ª CLASSE') AS CLASS4,"
                         " COALESCE(LENGTH(CLASS1),0) AS TAMCL1, COALESCE(LENGTH(CLASS2),0) AS TAMCL2,"
                         " COALESCE(LENGTH(CLASS3),0) AS TAMCL3, COALESCE(LENGTH(CLASS4),0) AS TAMCL4 FROM KV_CFG");
    qrConfig.SQL().SetText("SELECT FILPRE, CODPRE FROM KV_CFG");
    qrCabecGrid.SQL().SetText("SELECT CLASS1,CLASS2,CLASS3,CLASS4 FROM KV_CFG");
    qrTabelaPrecos.SQL().SetText("SELECT * FROM KV_TPR WHERE SIGNAT >= 0");
    // The same statement as above in a second set, so that each price table list keeps its own
    // current row.
    qrTabelaSegundoPreco.SQL().SetText("SELECT * FROM KV_TPR WHERE SIGNAT >= 0");
    Marca.SQL().SetText("SELECT NOMCLI FROM TV_MAR WHERE FILCLI = :FILMAR AND CODCLI = :CODMAR");
    qr_Produto.SQL().SetText("SELECT DESMAT FROM KV_PRO WHERE FILMAT = :FILMAT AND CODMAT = :CODMAT");
    const std::string grade = " IPR.FILMAT = ACH.FILMAT AND IPR.CODMAT = ACH.CODMAT AND IPR.CODCOR = ACH.CODCOR"
                              " AND IPR.CODTAM = ACH.CODTAM";
    // ACH gathers the items whose grade reference, basic reference or EAN equals :REFPRO. UNION
    // ALL keeps repeats, so an item found by two routes comes twice. MIN in the price and EAN
    // subqueries gives one value when an item has several. The stock conditions stand in the join
    // and not in WHERE, so an item without stock in :CODFIL still comes out.
    DinReferencia.SQL().SetText(
        "SELECT CL1.CLASS1, CL2.CLASS2, CL3.CLASS3, CL4.CLASS4, DEP.DESDEP,"
        " (SELECT MIN(MOE.DESMOE) FROM KV_PRE P INNER JOIN TD_MOE MOE ON MOE.CODTAB = P.CODMOE"
        " WHERE P.FILMAT = IPR.FILMAT AND P.CODMAT = IPR.CODMAT AND P.CODCOR = IPR.CODCOR AND P.CODTAM = IPR.CODTAM)"
        " AS DESMOE,"
        " CAST(RPAD(COALESCE(FormataLocalizacao(SAL.LOCAL1, SAL.LOCAL2, SAL.LOCAL3, IPR.LOCALI), ' '),40,' ')"
        " AS VARCHAR(40)) AS LOCAL, MAR.DESMAR,"
        " (SELECT REPLACE(AGREGATXT(TRIM(DIV.NOMITE)),CHR(13)||CHR(10),', ') FROM KV_GRA TAB"
        " INNER JOIN KV_DIV DIV ON DIV.CODITE = TAB.CODCOR INNER JOIN TD_DIV DDIV ON DDIV.CODTAB = DIV.CODDIV"
        " WHERE TAB.FILMAT = IPR.FILMAT AND TAB.CODMAT = IPR.CODMAT AND TAB.CODTAM = IPR.CODTAM"
        " AND DDIV.DIVATI = 'T') AS DIVISOES_DA_SUBDIVISAO,"
        " CAST((SELECT MIN(EAN.CODEAN) FROM KV_EAN EAN WHERE EAN.FILMAT = IPR.FILMAT AND EAN.CODMAT = IPR.CODMAT"
        " AND EAN.CODCOR = IPR.CODCOR AND EAN.CODTAM = IPR.CODTAM) AS VARCHAR(20)) AS CODEAN, IPR.*"
        " FROM (SELECT GRA.FILMAT, GRA.CODMAT, GRA.CODCOR, GRA.CODTAM FROM KV_GRA GRA WHERE GRA.REFPRO = :REFPRO"
        " UNION ALL SELECT GRA.FILMAT, GRA.CODMAT, GRA.CODCOR, GRA.CODTAM FROM KV_GRA GRA INNER JOIN KV_PRO PRO"
        " ON PRO.FILMAT = GRA.FILMAT AND PRO.CODMAT = GRA.CODMAT WHERE PRO.REFBAS = :REFPRO"
        " UNION ALL SELECT EAN.FILMAT, EAN.CODMAT, EAN.CODCOR, EAN.CODTAM FROM KV_EAN EAN WHERE EAN.CODEAN = :REFPRO)"
        " ACH INNER JOIN TV_IPR_FAST IPR ON" +
        grade +
        " LEFT JOIN TD_CL1 CL1 ON IPR.CLASS1 = CAST(CL1.CODTAB AS VARCHAR(30))"
        " LEFT JOIN TD_CL2 CL2 ON IPR.CLASS2 = CAST(CL2.CODTAB AS VARCHAR(30))"
        " LEFT JOIN TD_CL3 CL3 ON IPR.CLASS3 = CAST(CL3.CODTAB AS VARCHAR(30))"
        " LEFT JOIN TD_CL4 CL4 ON IPR.CLASS4 = CAST(CL4.CODTAB AS VARCHAR(30))"
        " LEFT JOIN TD_DEP DEP ON IPR.DEPART = CAST(DEP.CODTAB AS VARCHAR(30))"
        " LEFT JOIN KV_MAR MAR ON IPR.FILMAR = MAR.FILMAR AND IPR.CODMAR = MAR.CODMAR AND IPR.ITEMAR = MAR.ITEMAR"
        " AND IPR.TIPMAR = MAR.TIPMAR"
        " LEFT JOIN KV_SAL SAL ON SAL.CODFIL = :CODFIL AND SAL.FILMAT = IPR.FILMAT AND SAL.CODMAT = IPR.CODMAT"
        " AND SAL.CODCOR = IPR.CODCOR AND SAL.CODTAM = IPR.CODTAM AND SAL.CODMUL = 0"
        " WHERE IPR.SIGNAT >= 0");
    // These parameters begin with P, unlike the FILCLI and CODCLI that EscolheFornecedor fills.
    qrCliente.SQL().SetText("SELECT DISTINCT FILCLI,CODCLI,NOMCLI,ULTNOM,ATUCUS FROM TV_FOR"
                            " WHERE FILCLI = :PFILCLI AND CODCLI = :PCODCLI");
}

void RegistraModuloEtiquetasProd() {
    // The name must stay equal to the one dmEtiquetasProd() asks for.
    GaranteModulo<TModuloDados<TdmEtiquetasProd>>("TdmEtiquetasProd");
}

TdmEtiquetasProd& dmEtiquetasProd() {
    return ModuloDados<TdmEtiquetasProd>("TdmEtiquetasProd");
}

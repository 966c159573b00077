/*
 * Prepares the two queries of the service suggestion for one product cell: a list with prices and
 * coverage dates, and a count of the tied services. Neither is opened here; the caller sets the
 * four cell parameters and opens them. The accessor at the end makes sure that both have a
 * connection before it hands out the module.
 */
#include "sales/dialogs/KVDSUGSAD.h"

#include "platform/rtl/Exception.h"
#include "sales/dialogs/PadraoPesquisa.h"
#include "sales/shell/KVFPRINC.h"

namespace {

// Days of a term: VALIDA as days, months of 30 or years of 365 by TIPVAL; 0 without term.
std::string DiasDoPrazo(const char* pTabela) {
    const std::string t = pTabela;
    // A VALIDA of 2 with TIPVAL '2' gives 60 days. A null VALIDA counts as 0, and codes other than
    // '0', '1' and '2' count as years.
    return "(CASE NVL(" + t + ".TIPVAL, '0') WHEN '0' THEN 0 WHEN '1' THEN NVL(" + t +
           ".VALIDA, 0) WHEN '2' THEN NVL(" + t + ".VALIDA, 0) * 30 ELSE NVL(" + t + ".VALIDA, 0) * 365 END)";
}

} // namespace

TdmSugestaoServicosAdicionais::TdmSugestaoServicosAdicionais() {
    qr_SugestaoSAV.Name = "qr_SugestaoSAV";
    qrExisteSAD.Name = "qrExisteSAD";
    // Without a main window the queries stay unconnected, and the accessor below connects them
    // later.
    if (TfrmMenu* menu = frmMenu())
        for (TDbDataSet* q : {&qr_SugestaoSAV, &qrExisteSAD})
            q->SetConnection(&menu->DBGeral);
    qr_SugestaoSAV.SetCachedUpdates(true);
    // The start counts the product's own warranty unless the definition says otherwise (SOMGAR 'F').
    const std::string inicio = "(CAST(TRUNC(AGORA()) AS DATE) + CASE WHEN NVL(DSAD.SOMGAR, 'T') <> 'F' THEN " +
                               DiasDoPrazo("PRO") + " ELSE 0 END)";
    // For a product with 1 year of warranty and a service of 6 months, DATINI is today + 365 days
    // and DATFIM is 180 days after that; with SOMGAR 'F' they are today and today + 180. A missing
    // KV_PRO row adds 0 days, and a service without term has a null DATFIM.
    qr_SugestaoSAV.SQL().SetText(
        R"(SELECT CAST('F' AS CHAR(1)) AS VIRTUAL, DSAD.DESSAD, DSAD.TIPVAL, DSAD.VALIDA, DSAD.ACRMAX, DSAD.DESMIN,
       DSAD.PERIOF,
       CAST(CONCAT(DSAD.VALIDA, CASE NVL(DSAD.TIPVAL, '0') WHEN '0' THEN ' Sem Garantia' WHEN '1' THEN ' dia(s)'
                                WHEN '2' THEN ' mês(es)' ELSE ' ano(s)' END) AS VARCHAR(20)) AS VALIDADE,
       SAD.VALSAD, SAD.PERSAD, SAD.CODSAD, CAST(0 AS NUMERIC(15,4)) AS QTDSAD, CAST(0 AS INTEGER) AS QTDSADORI,
       CAST(0 AS NUMERIC(15,4)) AS VLRTOT, CAST(NVL(IPR.PRECOV, 0) AS NUMERIC(15,4)) AS PRECOV,
       CAST(TO_CHAR()" +
        inicio + R"(, 'DD/MM/YYYY') AS VARCHAR(10)) AS DATINI,
       CAST(CASE WHEN NVL(DSAD.TIPVAL, '0') <> '0' THEN TO_CHAR()" +
        inicio + " + " + DiasDoPrazo("DSAD") + R"(, 'DD/MM/YYYY') END AS VARCHAR(10)) AS DATFIM,
       SAD.CODFIL, SAD.SEQUEN, DSAD.FLGPES, DOM.DESDOM AS DOM_FLGPES, DSAD.PERCOM_DSAD, SAD.CODSEG
  FROM KV_SAD SAD
  JOIN TD_SAD DSAD ON DSAD.CODTAB = SAD.CODSAD
  LEFT JOIN TV_IPR IPR ON IPR.FILMAT = SAD.FILMAT AND IPR.CODMAT = SAD.CODMAT AND IPR.CODCOR = SAD.CODCOR
                      AND IPR.CODTAM = SAD.CODTAM
  LEFT JOIN KV_PRO PRO ON PRO.FILMAT = SAD.FILMAT AND PRO.CODMAT = SAD.CODMAT
  LEFT JOIN KV_DOM DOM ON DOM.CODARQ = 'DSAD' AND DOM.NOMCPO = 'FLGPES' AND DOM.CODCHR = DSAD.FLGPES
 WHERE SAD.FILMAT = :FILMAT AND SAD.CODMAT = :CODMAT AND SAD.CODCOR = :CODCOR AND SAD.CODTAM = :CODTAM
   AND DSAD.SUGORC = 'T' AND NVL(SAD.SIGNAT, 0) >= 0
 ORDER BY DSAD.DESSAD)");
    // COUNT returns one row even when nothing matches, so QTD reads 0 instead of the result being
    // empty.
    qrExisteSAD.SQL().SetText(R"(SELECT COUNT(*) AS QTD
  FROM KV_SAD SAD
  JOIN TD_SAD DSAD ON SAD.CODSAD = DSAD.CODTAB
 WHERE SAD.FILMAT = :FILMAT AND SAD.CODMAT = :CODMAT AND SAD.CODCOR = :CODCOR AND SAD.CODTAM = :CODTAM
   AND DSAD.SUGORC = 'T')");
}

TdmSugestaoServicosAdicionais& dmSugestaoServicosAdicionais() {
    TdmSugestaoServicosAdicionais& dm = ModuloDados<TdmSugestaoServicosAdicionais>("TdmSugestaoServicosAdicionais");
    // Testing one query is enough, because both are connected together.
    if (!dm.qr_SugestaoSAV.Connection()) {
        TfrmMenu* menu = frmMenu();
        if (!menu)
            throw Exception("Banco de dados Geral não disponível.");
        for (TDbDataSet* q : {&dm.qr_SugestaoSAV, &dm.qrExisteSAD})
            q->SetConnection(&menu->DBGeral);
    }
    return dm;
}

/*
 * Loads the rows of a tinting sheet with one fixed query and sets how two of their quantities are
 * shown. The constructor ties the dataset to a connection and stores the SQL text;
 * PreparaOrdemTingimento then binds the three keys of a DAV, opens the rows and formats the
 * fields, and can be repeated for the next DAV. The last function hands out the application's
 * instance, so all its callers share one dataset, which holds the DAV prepared last.
 */
#include "sales/products/KVDImpressaoOrdemTingimento.h"

#include "sales/foundation/FuncoesGerais.h"
#include "sales/foundation/KVDDB.h"
#include "sales/shell/RegistroFormularios.h"

namespace {

// The component's quantity comes second as QTDITE_1, the name a result gives a repeated column, so that QTDITE
// stays the item's. A pigment dispenses in shots of 0.154 (tint system 0) or 0.308 (the other system).
const char* const kOrdemTingimento = R"(SELECT ORC.PED_EM,
       ORC.FILCLI || '/' || ORC.CODCLI AS CODIGOCLIENTE,
       CLI.NOMCLI || ' ' || CLI.ULTNOM AS NOMECLIENTE,
       ORC.FILVEN || '/' || ORC.CODVEN AS CODIGOVENDEDOR,
       PAR.NOMCLI || ' ' || PAR.ULTNOM AS NOMEVENDEDOR,
       USU.NOMUSU,
       IOR.CODFIL, IOR.NUMPED, IOR.TIPPED, IOR.NUMITE, IOR.QTDITE,
       IPR.REFPRO, IPR.ITEDIV, IPR.ITESUB,
       TIN.DESMAT, TIN.ESPMAT, TIN.CODEXT,
       CAST(TIN.DESMAT || CASE WHEN TIN.ESPMAT IS NOT NULL THEN ' - ' || TIN.ESPMAT ELSE '' END AS VARCHAR(600))
           AS PRODUTO,
       CXS.REFPRO AS REFITI, CXS.DESMAT AS DESITI, CXS.ESPMAT AS ESPITI, CXS.ITEDIV AS DIVITI, CXS.ITESUB AS SUBITI,
       CAST(CXS.DESMAT || CASE WHEN CXS.ESPMAT IS NOT NULL THEN ' - ' || CXS.ESPMAT ELSE '' END AS VARCHAR(600))
           AS ITI,
       ITI.QTDITE AS QTDITE_1,
       CAST(NVL(IOR.QTDITE, 0) AS NUMERIC(12,4)) AS QTDVEN,
       CAST(ITI.QTDITE * NVL(IOR.QTDITE, 0) AS NUMERIC(15,4)) AS QTDTOT,
       CAST(CASE WHEN ITI.TIPITI = 'B' THEN 1
                 ELSE TRUNC(ITI.QTDITE / CASE WHEN TIN.SISTIN = 0 THEN 0.154 ELSE 0.308 END) END AS NUMERIC(15,4))
           AS QTDDPS,
       CAST(CASE WHEN ITI.TIPITI = 'B' THEN 'Base' ELSE 'Pigmento' END AS VARCHAR(8)) AS TIPITE,
       ITI.TIPITI
  FROM KV_IOR IOR
  JOIN KV_ORC ORC ON ORC.CODFIL = IOR.CODFIL AND ORC.TIPPED = IOR.TIPPED AND ORC.NUMPED = IOR.NUMPED
  JOIN KV_BSC BSC ON BSC.FILPED = IOR.CODFIL AND BSC.TIPPED = IOR.TIPPED AND BSC.NUMPED = IOR.NUMPED
                 AND BSC.ITEPED = IOR.NUMITE
  JOIN KV_TIN TIN ON TIN.CODFIL = BSC.FILTIN AND TIN.SEQUEN = BSC.SEQTIN
  JOIN KV_ITI ITI ON ITI.CODFIL = TIN.CODFIL AND ITI.SEQUEN = TIN.SEQUEN AND ITI.FLGATI = 'T'
  JOIN KV_GRAXSC GXS ON GXS.CODFIL = ITI.FILCXS AND GXS.ID = ITI.ID_CXS
  JOIN TV_IPR_FAST CXS ON CXS.FILMAT = GXS.FILMAT AND CXS.CODMAT = GXS.CODMAT AND CXS.CODCOR = GXS.CODCOR
                      AND CXS.CODTAM = GXS.CODTAM
  LEFT JOIN TV_IPR_FAST IPR ON IPR.FILMAT = IOR.FILMAT AND IPR.CODMAT = IOR.CODMAT AND IPR.CODCOR = IOR.CODCOR
                           AND IPR.CODTAM = IOR.CODTAM
  LEFT JOIN KV_CLI CLI ON CLI.FILCLI = ORC.FILCLI AND CLI.CODCLI = ORC.CODCLI
  LEFT JOIN KV_USU USU ON USU.FILUSU = ORC.FILVEN AND USU.CODUSU = ORC.CODVEN
  LEFT JOIN KV_CLI PAR ON PAR.FILCLI = USU.FILCLI AND PAR.CODCLI = USU.CODCLI
 WHERE IOR.CODFIL = :CODFIL AND IOR.TIPPED = :TIPPED AND IOR.NUMPED = :NUMPED
   AND NVL(IOR.FLGEST, ' ') <> 'C'
 ORDER BY IOR.NUMPED, IOR.NUMITE, ITI.TIPITI, CXS.DESMAT)";

} // namespace

// dmGeral() is asked for its database just when the caller gives no connection, so an instance
// with its own connection does not depend on that module.
TdmImpressaoOrdemTingimento::TdmImpressaoOrdemTingimento(TDbConnection* pConexao)
    : qr_OrdemTingimento(pConexao ? pConexao : &dmGeral().Db) {
    qr_OrdemTingimento.Name = "qr_OrdemTingimento";
    // QTDDPS is cut down to whole shots: an ITI.QTDITE of 1.00 gives 1.00 / 0.154 = 6.49, so 6, in
    // system 0, and 1.00 / 0.308 = 3.24, so 3, in the other. A null SISTIN falls to 0.308, and a
    // row of type 'B' counts as 1 whatever its quantity.
    qr_OrdemTingimento.SQL().SetText(kOrdemTingimento);
}

void TdmImpressaoOrdemTingimento::PreparaOrdemTingimento(const std::string& pCodFil, const std::string& pTipPed,
                                                         const std::string& pNumPed) {
    // Ends the previous DAV's result before the keys change; rows a caller still reads from it are
    // gone from here on.
    qr_OrdemTingimento.Close();
    qr_OrdemTingimento.ParamByName("CODFIL").SetAsString(pCodFil);
    qr_OrdemTingimento.ParamByName("TIPPED").SetAsString(pTipPed);
    qr_OrdemTingimento.ParamByName("NUMPED").SetAsString(pNumPed);
    qr_OrdemTingimento.Open();
    // The formats come after Open because they are set on fields of the opened result. QTDITE is
    // the item's quantity here, not the component's QTDITE_1.
    DefineFormatoCampo(qr_OrdemTingimento.FieldByName("QTDITE"), 12, 4, true, 0);
    DefineFormatoCampo(qr_OrdemTingimento.FieldByName("QTDDPS"), 12, 2, true, 0);
}

void RegistraModuloImpressaoOrdemTingimento() {
    GaranteModulo<TModuloDados<TdmImpressaoOrdemTingimento>>("TdmImpressaoOrdemTingimento");
}

TdmImpressaoOrdemTingimento& dmImpressaoOrdemTingimento() {
    return ModuloDados<TdmImpressaoOrdemTingimento>("TdmImpressaoOrdemTingimento");
}

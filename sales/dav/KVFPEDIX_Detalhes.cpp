// The default tint product of the configuration, read by the screen at its creation; the detail rows of kit and
// tint items are the document's.
#include "sales/dav/KVFPEDIX.h"

#include "platform/data/TDbDataSet.h"
#include "sales/dav/KVDPEDIX.h"

void TfrmPedix::LeProdutoPadraoTinta() {
    EscreveLogPedido("LeProdutoPadraoTinta", "1");
    ProdutoPadraoTinta = {};
    TDbDataSet& q = dmPedix().qr_UsoGeral;
    q.Close();
    q.SQL().SetText(R"(SELECT CFG.FILMAT_TIN, CFG.CODMAT_TIN, CFG.CODCOR_TIN, CFG.CODTAM_TIN, GRA.REFPRO
  FROM KV_CFG CFG
  JOIN KV_GRA GRA ON GRA.FILMAT = CFG.FILMAT_TIN AND GRA.CODMAT = CFG.CODMAT_TIN AND GRA.CODCOR = CFG.CODCOR_TIN
                 AND GRA.CODTAM = CFG.CODTAM_TIN)");
    q.Open();
    if (!q.IsEmpty())
        ProdutoPadraoTinta = {q.FieldByName("FILMAT_TIN").AsString(), q.FieldByName("CODMAT_TIN").AsString(),
                              q.FieldByName("CODCOR_TIN").AsString(), q.FieldByName("CODTAM_TIN").AsString(),
                              q.FieldByName("REFPRO").AsString()};
    q.Close();
    EscreveLogPedido("LeProdutoPadraoTinta", "2");
}

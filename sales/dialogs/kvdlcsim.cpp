/*
 * Sets up the query that pairs a product with its registered similar ones, and hands out the
 * module holding it. Both products come from TV_IPR by inner joins, so a pair missing either one
 * is not listed.
 */
#include "sales/dialogs/kvdlcsim.h"

#include "platform/rtl/Exception.h"
#include "sales/dialogs/PadraoPesquisa.h"
#include "sales/shell/KVFPRINC.h"

TdmAchaSimilar::TdmAchaSimilar() {
    Similares.Name = "Similares";
    if (TfrmMenu* menu = frmMenu())
        Similares.SetConnection(&menu->DBGeral);
    Similares.SQL().SetText(R"(SELECT SIM.*, PRO.REFPRO, PRO.DESMAT, PRO.ESPMAT, PRO.ITEDIV, PRO.ITESUB,
       PRO.MEDUNI AS UNIDAD, PRO.PRECOV, SIP.REFPRO AS SIMREFPRO, SIP.DESMAT AS SIMDESMAT, SIP.ESPMAT AS SIMESPMAT,
       SIP.ITEDIV AS SIMITEDIV, SIP.ITESUB AS SIMITESUB, SIP.MEDUNI AS SIMUNIDAD, SIP.PRECOV AS SIMPRECOV
  FROM KV_SIM SIM
  JOIN TV_IPR PRO ON PRO.FILMAT = SIM.FILMAT AND PRO.CODMAT = SIM.CODMAT AND PRO.CODCOR = SIM.CODCOR
                 AND PRO.CODTAM = SIM.CODTAM
  JOIN TV_IPR SIP ON SIP.FILMAT = SIM.FILSIM AND SIP.CODMAT = SIM.CODSIM AND SIP.CODCOR = SIM.CORSIM
                 AND SIP.CODTAM = SIM.TAMSIM
 WHERE PRO.REFPRO = :REFPRO)");
}

TdmAchaSimilar& dmAchaSimilar() {
    TdmAchaSimilar& dm = ModuloDados<TdmAchaSimilar>("TdmAchaSimilar");
    // The module may have been created before the main window, leaving the query without a
    // connection. Each access tries again and throws while there is still no window.
    if (!dm.Similares.Connection()) {
        TfrmMenu* menu = frmMenu();
        if (!menu)
            throw Exception("Banco de dados Geral não disponível.");
        dm.Similares.SetConnection(&menu->DBGeral);
    }
    return dm;
}

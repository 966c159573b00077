/*
 * Binds two cached-update data sets on KV_RCT to the INSERT and UPDATE statements that write their
 * edits back. The constructor fixes all the SQL, Liga supplies the connection, and AbreReceitas
 * then loads the list for one number.
 */
#include "sales/dialogs/KVDCDRCT.h"

#include "platform/rtl/StrUtils.h"
#include "sales/dialogs/PadraoPesquisa.h"

namespace {

const std::string kColunas = "SELECT CODFIL, SEQUEN, NUMRCT, DATRCT, NOMPAC, RG_PAC FROM KV_RCT";

// The INSERT names no SEQUEN, so the key of a new row is not sent from here. The UPDATE finds its
// row by the OLD_ values, those held before the edit.
void Atualizacoes(TKORVELUpdateSQL& pUp, TDbDataSet& pDados) {
    pUp.SetDataSet(&pDados);
    // DATRCT comes as a whole day from the register
    pUp.InsertSQL().Add("INSERT INTO KV_RCT (CODFIL, NUMRCT, DATRCT, NOMPAC, RG_PAC)");
    pUp.InsertSQL().Add("VALUES (:CODFIL, :NUMRCT, :DATRCT, :NOMPAC, :RG_PAC)");
    pUp.ModifySQL().Add("UPDATE KV_RCT SET NUMRCT = :NUMRCT, DATRCT = :DATRCT, NOMPAC = :NOMPAC,");
    pUp.ModifySQL().Add("       RG_PAC = :RG_PAC");
    pUp.ModifySQL().Add(" WHERE CODFIL = :OLD_CODFIL AND SEQUEN = :OLD_SEQUEN");
}

} // namespace

TdmCadRct::TdmCadRct() {
    qr_rct.Name = "qr_rct";
    qrDin_rct.Name = "qrDin_rct";
    // The false condition returns the columns but no rows, so the set opens empty.
    qr_rct.SQL().Add(kColunas + " WHERE 1 = 0");
    qrDin_rct.SQL().Add(kColunas + " WHERE TRIM(NUMRCT) = TRIM(:NUMRCT) ORDER BY NOMPAC");
    for (TDbDataSet* q : {&qr_rct, &qrDin_rct})
        q->SetCachedUpdates(true);
    Atualizacoes(up_rct, qr_rct);
    Atualizacoes(upDin_rct, qrDin_rct);
}

void TdmCadRct::Liga(TDbConnection& pConexao) {
    // Closing only on a changed connection keeps open rows and their pending edits across repeated
    // calls.
    for (TDbDataSet* q : {&qr_rct, &qrDin_rct})
        if (q->Connection() != &pConexao) {
            q->Close();
            q->SetConnection(&pConexao);
        }
    up_rct.SetConnection(&pConexao);
    upDin_rct.SetConnection(&pConexao);
}

void TdmCadRct::AbreReceitas(const std::string& pNumero) {
    qrDin_rct.Close();
    qrDin_rct.ParamByName("NUMRCT").SetAsString(Trim(pNumero));
    qrDin_rct.Open();
}

TdmCadRct& dmCadRct() {
    return ModuloDados<TdmCadRct>("TdmCadRct");
}

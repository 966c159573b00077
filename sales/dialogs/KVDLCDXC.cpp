/*
 * Builds the statement that finds the commercial agreements a customer can use for one item of a
 * sale. The customer, the minimum value, the sign of the agreement and its expiry date are tested
 * each time; branch, classes, plan and product are tested only when the filter carries them.
 * MontaSQLAcordo leaves qrDXC closed with its parameters set, ready for the caller to open.
 */
#include "sales/dialogs/KVDLCDXC.h"

#include "platform/rtl/StrUtils.h"
#include "sales/dialogs/PadraoPesquisa.h"
#include "sales/foundation/KVDDB.h"
#include "shared/db/KVUSQLAD.h"

TdmAchaAcordoComercial::TdmAchaAcordoComercial() {
    qrDXC.Name = "qrDXC";
    qrDXC.SetConnection(&dmGeral().Db);
    qrDXC.SetAutoPrepare(true); // the DAV's pricing reopens it for every item change
}

void TdmAchaAcordoComercial::MontaSQLAcordo(const TFiltroAcordo& f) {
    qrDXC.Close();
    auto preenchido = [](const std::string& v) { return !Trim(v).empty(); };
    TSqlAdd sql(&qrDXC.Query(), false);
    sql.ClearSQL();
    sql.Add("SELECT DXC.TIPACO, DXC.ACORDO, DXC.FILPGT, DXC.CODPGT, DOM.DESDOM AS DESTIPACO, PLA.APEPGT AS DESPGT");
    sql.Add("  FROM KV_DESXCLI DXC");
    sql.Add("  LEFT JOIN KV_DOM DOM ON DOM.CODARQ = 'DSC' AND DOM.NOMCPO = 'TIPACO' AND DOM.CODCHR = DXC.TIPACO");
    sql.Add("  LEFT JOIN KV_PLA PLA ON PLA.FILPGT = DXC.FILPGT AND PLA.CODPGT = DXC.CODPGT");
    sql.Add(" WHERE DXC.FILCLI = :FILCLI AND DXC.CODCLI = :CODCLI");
    // An agreement without a minimum value counts as 0, so it does not fail this test for lack of
    // one.
    sql.Add("   AND COALESCE(DXC.VLRVEN, 0) <= :VLRVEN");
    // A negative 'V' agreement must be smaller in size than the sale value: -50 applies to a value
    // of 60, but not to one of 50. 'F' accepts positive amounts only, while other types need just
    // a nonzero one.
    sql.Add("   AND ((DXC.TIPACO = 'V' AND ((DXC.ACORDO < 0 AND ABS(DXC.ACORDO) < :VLRVEN) OR DXC.ACORDO > 0))");
    sql.Add("     OR (DXC.TIPACO = 'F' AND DXC.ACORDO > 0)");
    sql.Add("     OR (DXC.TIPACO NOT IN ('V', 'F') AND DXC.ACORDO <> 0))");
    // Whole days are compared, so an agreement that expires today is still found until midnight.
    sql.Add("   AND (DXC.DATVAL IS NULL OR TRUNC(DXC.DATVAL) >= TRUNC(Agora()))");
    // each optional condition is also met by an agreement that leaves its column empty
    auto coluna = [&](const char* pColuna, bool pInserir) {
        const std::string c = pColuna;
        sql.Add("   AND (DXC." + c + " IS NULL OR DXC." + c + " = :" + c + ")", pInserir);
    };
    coluna("FILVEN", preenchido(f.FILVEN));
    coluna("CLASS1", preenchido(f.CLASS1));
    coluna("CLASS2", preenchido(f.CLASS2));
    coluna("CLASS3", preenchido(f.CLASS3));
    coluna("CLASS4", preenchido(f.CLASS4));
    // FILPGT alone decides for both plan columns, as FILMAT does below for the four product
    // columns. When it is blank no condition is added, so agreements tied to a particular plan or
    // product also come back.
    const bool plano = preenchido(f.FILPGT);
    coluna("FILPGT", plano);
    coluna("CODPGT", plano);
    const bool produto = preenchido(f.FILMAT);
    coluna("FILMAT", produto);
    coluna("CODMAT", produto);
    coluna("CODCOR", produto);
    coluna("CODTAM", produto);
    // in the order they were registered: the first row is the one OK takes, never the one a query plan puts first
    sql.Add(" ORDER BY DXC.SEQUEN");

    // Values are set for every name, including those whose condition was left out above, so this
    // relies on SetParam accepting a name the text lacks.
    sql.SetParam("FILCLI", f.FILCLI);
    sql.SetParam("CODCLI", f.CODCLI);
    sql.SetParam("VLRVEN", f.VLRVEN);
    sql.SetParam("FILVEN", f.FILVEN);
    sql.SetParam("CLASS1", f.CLASS1);
    sql.SetParam("CLASS2", f.CLASS2);
    sql.SetParam("CLASS3", f.CLASS3);
    sql.SetParam("CLASS4", f.CLASS4);
    sql.SetParam("FILPGT", f.FILPGT);
    sql.SetParam("CODPGT", f.CODPGT);
    sql.SetParam("FILMAT", f.FILMAT);
    sql.SetParam("CODMAT", f.CODMAT);
    sql.SetParam("CODCOR", f.CODCOR);
    sql.SetParam("CODTAM", f.CODTAM);
}

TdmAchaAcordoComercial& dmAchaAcordoComercial() {
    return ModuloDados<TdmAchaAcordoComercial>("TdmAchaAcordoComercial");
}

// The DAV document's component queries: the components of a kit or of the default tint product's formula in
// qr_KITXGRA, with their stock at the DAV's branch.
#include "sales/dav/DocumentoPedix.h"

#include "platform/data/TDbDataSet.h"
#include "platform/db/TDbQuery.h"
#include "sales/dav/KVDPEDIX.h"
#include "sales/foundation/FuncoesGerais.h"
#include "sales/foundation/KVDDB.h"

#include <exception>
#include <string>
#include <vector>

namespace {

// The columns of both component queries after the grade cell and its own columns.
constexpr const char* kColunasComponente = R"(
       IPR.REFPRO, IPR.REFBAS, IPR.DESMAT, IPR.ESPMAT, IPR.ITEDIV, IPR.ITESUB,
       CAST(NVL(CAST(:QTDVEN AS NUMERIC(12,4)), 0) AS NUMERIC(12,4)) AS QTDVEN,
       CAST(%QTD% * NVL(CAST(:QTDVEN AS NUMERIC(12,4)), 0) AS NUMERIC(15,4)) AS QTDTOT,
       CAST(NVL(SAL.QTDEST, 0) AS NUMERIC(15,4)) AS QTDEST, CAST(NVL(SAL.RESERV, 0) AS NUMERIC(15,4)) AS RESERV,
       CAST(CASE WHEN IPR.CODSAL IS NOT NULL AND NVL(IPR.FATCON, 0) <> 0
                 THEN TRUNC(NVL(SAL.QTDEST, 0) / IPR.FATCON) - TRUNC(NVL(SAL.RESERV, 0) / IPR.FATCON)
                 ELSE NVL(SAL.QTDEST, 0) - NVL(SAL.RESERV, 0) END AS NUMERIC(15,4)) AS ESTOQUE)";

// Puts the query's own quantity column in place of the %QTD% mark, whose length is the 5 given to
// replace. With a component quantity of 2 and 3 sold, QTDTOT is 6. In ESTOQUE the stock and the
// reservation are truncated apart: with FATCON 12, QTDEST 30 and RESERV 7 it gives 2 - 0 = 2.
std::string ColunasComponente(const std::string& pQuantidade) {
    std::string sql = kColunasComponente;
    sql.replace(sql.find("%QTD%"), 5, pQuantidade);
    return sql;
}

// The stock of the component's grade cell (alias CEL) at the DAV's branch and the item's stock location.
std::string JuncaoSaldo(const char* pCelula) {
    // pCelula must be an alias of the surrounding query that has the four grade columns; the
    // callers give GSC and IPR. Being a LEFT JOIN, it keeps a component without a KV_SAL row,
    // whose figures then become 0 through NVL.
    const std::string c = pCelula;
    return "\n  LEFT JOIN KV_SAL SAL ON SAL.CODFIL = :CODFIL AND SAL.FILMAT = " + c + ".FILMAT AND SAL.CODMAT = " + c +
           ".CODMAT\n                      AND SAL.CODCOR = " + c + ".CODCOR AND SAL.CODTAM = " + c +
           ".CODTAM AND SAL.CODMUL = :CODMUL";
}

} // namespace

// An item is a kit when at least one KV_KIT row carries its whole four-part key.
bool TDocumentoPedix::EhKit(const std::string& FILMAT, const std::string& CODMAT, const std::string& CODCOR,
                            const std::string& CODTAM) {
    TDbDataSet& q = dmGeral().qrGeral;
    // asked for every item change: prepared once per session on this shared dataset, then as it was
    struct TPreparo {
        // Restoring in the destructor covers the exceptions too, so a failed query does not leave
        // AutoPrepare on for the next user of qrGeral.
        TDbDataSet& q;
        bool antes;
        ~TPreparo() { q.SetAutoPrepare(antes); }
    } preparo{q, q.AutoPrepare()};
    q.Close();
    q.SetAutoPrepare(true);
    // The one count is read from the dataset's query itself, which is left closed as the dataset is.
    TDbQuery& consulta = q.Query();
    static const std::vector<std::string> texto = {
        "SELECT COUNT(*) AS QTD FROM KV_KIT WHERE FILMAT = :FILMAT AND CODMAT = :CODMAT"
        " AND CODCOR = :CODCOR AND CODTAM = :CODTAM"};
    // The text is written again only if another use of the shared dataset replaced it, so repeated
    // questions keep the prepared statement.
    if (consulta.SQL().Items() != texto) {
        consulta.SQL().Clear();
        consulta.SQL().Add(texto.front());
    }
    consulta.ParamByName("FILMAT").SetAsString(FILMAT);
    consulta.ParamByName("CODMAT").SetAsString(CODMAT);
    consulta.ParamByName("CODCOR").SetAsString(CODCOR);
    consulta.ParamByName("CODTAM").SetAsString(CODTAM);
    consulta.Open();
    // A COUNT without GROUP BY returns one row even when nothing matches, so field 0 can be read
    // without testing for an empty result.
    const bool kit = consulta.Fields(0).AsInteger() > 0;
    consulta.Close();
    return kit;
}

// Fills the parameters both component queries share, so it must run after the SQL text is set and
// before Open. With the items closed or empty, or the column absent, quantity and stock location
// go in as 0, and QTDTOT comes out 0.
void TDocumentoPedix::ParametrosComponentes() {
    TdmPedix& dm = Dados();
    TDbDataSet& q = dm.qr_KITXGRA;
    TDataSet& item = dm.qr_Item;
    TField* qtdite = item.Active() ? item.FindField("QTDITE") : nullptr;
    TField* codmul = item.Active() ? item.FindField("CODMUL") : nullptr;
    q.ParamByName("QTDVEN").SetAsFloat(qtdite && !item.IsEmpty() ? qtdite->AsFloat() : 0);
    q.ParamByName("CODFIL").SetAsString(Campo(dm.qr_Pedido, "CODFIL"));
    q.ParamByName("CODMUL").SetAsInteger(codmul && !item.IsEmpty() ? codmul->AsInteger() : 0);
}

// Reads the active lines of one formula. QTDDPS is 1 when COD_BASE is above 0; otherwise the
// quantity is divided by 0.154 or, when SISTIN is not 0, by 0.308, and cut to 2 places: a QTDITE
// of 1 gives 6.49 or 3.24.
void TDocumentoPedix::AbreComponentesTinta(const std::string& FILTIN, const std::string& SEQTIN) {
    TDbDataSet& q = Dados().qr_KITXGRA;
    q.Close();
    q.SQL().SetText(R"(SELECT GSC.FILMAT, GSC.CODMAT, GSC.CODCOR, GSC.CODTAM, TIN.CODEXT, ITI.NUMITE, ITI.TIPITI,
       CAST(ITI.QTDITE AS NUMERIC(15,4)) AS QTDITE,)" +
                    ColunasComponente("ITI.QTDITE") + R"(,
       CAST(CASE WHEN NVL(GSC.COD_BASE, 0) > 0 THEN 1
                 WHEN NVL(TIN.SISTIN, 0) = 0 THEN TRUNC(NVL(ITI.QTDITE, 0) / 0.154, 2)
                 ELSE TRUNC(NVL(ITI.QTDITE, 0) / 0.308, 2) END AS NUMERIC(15,2)) AS QTDDPS,
       IPR.TIPPRO, IPR.VALEST, IPR.MEDUNI
  FROM KV_ITI ITI
  JOIN KV_TIN TIN ON TIN.CODFIL = ITI.CODFIL AND TIN.SEQUEN = ITI.SEQUEN
  JOIN KV_GRAXSC GSC ON GSC.CODFIL = ITI.FILCXS AND GSC.ID = ITI.ID_CXS
  JOIN TV_IPR_FAST IPR ON IPR.FILMAT = GSC.FILMAT AND IPR.CODMAT = GSC.CODMAT AND IPR.CODCOR = GSC.CODCOR
                      AND IPR.CODTAM = GSC.CODTAM)" +
                    JuncaoSaldo("GSC") + R"(
 WHERE ITI.CODFIL = :FILTIN AND ITI.SEQUEN = :SEQTIN AND ITI.FLGATI = 'T'
 ORDER BY ITI.TIPITI, ITI.NUMITE)");
    q.ParamByName("FILTIN").SetAsString(FILTIN);
    q.ParamByName("SEQTIN").SetAsString(SEQTIN);
    ParametrosComponentes();
    q.Open();
}

// Here FILMAT, CODMAT, CODCOR and CODTAM are the kit's own key and the component's cell is in
// FILITE, CODITE, CORITE and TAMITE, unlike the formula query, where the first four are the
// component. CODEXT and QTDDPS are filled with null and 0 so that both queries offer them.
void TDocumentoPedix::AbreComponentesKit(const std::string& FILMAT, const std::string& CODMAT,
                                         const std::string& CODCOR, const std::string& CODTAM) {
    TDbDataSet& q = Dados().qr_KITXGRA;
    q.Close();
    q.SQL().SetText(R"(SELECT KIT.FILMAT, KIT.CODMAT, KIT.CODCOR, KIT.CODTAM, CAST(KIT.SEQUEN AS VARCHAR(10)) AS SEQUEN,
       KIT.FILITE, KIT.CODITE, KIT.CORITE, KIT.TAMITE, CAST(NULL AS VARCHAR(20)) AS CODEXT,
       CAST(KIT.QTDITE AS NUMERIC(15,4)) AS QTDITE,)" +
                    ColunasComponente("KIT.QTDITE") + R"(,
       CAST(0 AS NUMERIC(15,2)) AS QTDDPS
  FROM KV_KIT KIT
  JOIN TV_IPR_FAST IPR ON IPR.FILMAT = KIT.FILITE AND IPR.CODMAT = KIT.CODITE AND IPR.CODCOR = KIT.CORITE
                      AND IPR.CODTAM = KIT.TAMITE)" +
                    JuncaoSaldo("IPR") + R"(
 WHERE KIT.FILMAT = :FILMAT AND KIT.CODMAT = :CODMAT AND KIT.CODCOR = :CODCOR AND KIT.CODTAM = :CODTAM
 ORDER BY IPR.DESMAT, KIT.SEQUEN)");
    q.ParamByName("FILMAT").SetAsString(FILMAT);
    q.ParamByName("CODMAT").SetAsString(CODMAT);
    q.ParamByName("CODCOR").SetAsString(CODCOR);
    q.ParamByName("CODTAM").SetAsString(CODTAM);
    ParametrosComponentes();
    q.Open();
}

// Tries the formula first and the kit second, so an item that is both counts as tint. Note the
// order of the last two parameters: size comes before colour, the reverse of EhKit and
// AbreComponentesKit.
bool TDocumentoPedix::AbreComponentesItem(const std::string& pFilMat, const std::string& pCodMat, bool pSomenteVerifica,
                                          const std::string& pSeqTin, const std::string& pFilTin,
                                          const std::string& pCodTam, const std::string& pCodCor) {
    TDbDataSet& q = Dados().qr_KITXGRA;
    try {
        if (EhProdutoPadraoTinta(pFilMat, pCodMat, pCodCor, pCodTam))
            AbreComponentesTinta(pFilTin, pSeqTin);
        else if (EhKit(pFilMat, pCodMat, pCodCor, pCodTam))
            AbreComponentesKit(pFilMat, pCodMat, pCodCor, pCodTam);
        else {
            // Closed so that the components of the item asked before do not stay in qr_KITXGRA.
            q.Close();
            return false;
        }
        // Read before the check-only branch closes the query. Without that branch the query stays
        // open for the caller, even when it is empty and the answer is false.
        const bool possui = !q.IsEmpty();
        if (pSomenteVerifica) {
            q.Close();
        } else {
            for (const char* c : {"QTDITE", "QTDVEN", "QTDTOT", "QTDEST", "RESERV", "ESTOQUE"})
                if (TField* f = q.FindField(c))
                    DefineFormatoCampo(*f, 12, 4, false, 0);
            if (TField* f = q.FindField("QTDDPS"))
                DefineFormatoCampo(*f, 12, 2, false, 0);
        }
        return possui;
    } catch (const std::exception&) {
        // A failed look-up counts as an item without components; the query is left closed.
        q.Close();
        return false;
    }
}

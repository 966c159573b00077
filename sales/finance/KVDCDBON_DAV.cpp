// The bonus DAV's row sets of the bonus redemption's data module: header, items, product detail and the ICMS
// apportioning, with the header's statements and the items' (the DAV's item row, sales/dav/LinhaItemPedido.h).
#include "sales/finance/KVDCDBON.h"

#include "platform/db/TDbConnection.h"
#include "sales/dav/LinhaItemPedido.h"
#include "sales/foundation/KVDPEDIX_SQL.h"

#include <set>
#include <string>
#include <vector>

namespace {

constexpr const char* kColunasCabecalho[] = {
    "CODFIL", "TIPPED",     "NUMPED", "FILCLI", "CODCLI", "PED_EM", "DATENT", "FLGEST", "NUMECF", "CUPFIS", "ATU_EM",
    "DATVAL", "VLRTOT",     "NUMBLO", "MARCAS", "VLRSEG", "VLRFRE", "PESBRU", "PESLIQ", "ESPECI", "NUMNOT", "NUMLOT",
    "LOJORI", "NUMORI",     "CODPGT", "SINALP", "FILPGT", "SINAL",  "VLRPAR", "QTDPAR", "VLRDES", "DATPRI", "DATSEG",
    "CODFIN", "FILPRE",     "CODPRE", "LABORI", "NUMLOR", "FILVEN", "CODVEN", "FILUSU", "CODUSU", "OBSERV", "OBSORC",
    "NUMAUT", "NUMRES",     "TIPOBS", "SIGNAT", "FILENT", "NUMENT", "NUMFAT", "NUMCOB", "FILFAT", "FILCOB", "NUMSER",
    "FILALC", "ABATIM",     "CODEXT", "APROVA", "CHVAPR", "CODVPE", "MSGVPE", "PLACAS", "QTD_KM", "FILGUI", "CODGUI",
    "CODSER", "DOCNFP",     "PREDAV", "NOMCLI", "DDDCLI", "TELCLI", "VLRADI", "VLRSAD", "CODVEI", "FILTRA", "CODTRA",
    "CODFRE", "PESBRU_ENT", "JURPAR", "FLGBON", "CODSEQ"};
// Left out of the header's rewrite; without SIGNAT the row version stays at the 2 of the insert.
const std::set<std::string> kCabecalhoSemAtualizar = {"CODFIL", "TIPPED", "NUMPED", "PREDAV",
                                                      "NOMCLI", "FLGBON", "CODSEQ", "SIGNAT"};

template <size_t N> std::string Insercao(const char* pTabela, const char* const (&pColunas)[N]) {
    std::string colunas, valores;
    for (const char* c : pColunas) {
        colunas += (colunas.empty() ? "" : ", ") + std::string(c);
        valores += (valores.empty() ? ":" : ", :") + std::string(c);
    }
    return "INSERT INTO " + std::string(pTabela) + " (" + colunas + ") VALUES (" + valores + ")";
}

template <size_t N>
std::string Atualizacao(const char* pTabela, const char* const (&pColunas)[N], const std::set<std::string>& pFora,
                        const std::vector<const char*>& pChaves) {
    std::string sets;
    for (const char* c : pColunas)
        if (!pFora.count(c))
            sets += (sets.empty() ? "" : ", ") + std::string(c) + " = :" + c;
    std::string onde;
    for (const char* c : pChaves)
        onde += (onde.empty() ? "" : " AND ") + std::string(c) + " = :OLD_" + c;
    return "UPDATE " + std::string(pTabela) + " SET " + sets + " WHERE " + onde;
}

} // namespace

void TdmResgateBonus::PreparaDAV() {
    qrDAV.SQL().Add(pedix_sql::Pedido());
    qrDAV.SetCachedUpdates(true);
    updDAV.SetDataSet(&qrDAV);
    updDAV.InsertSQL().Add(Insercao("KV_ORC", kColunasCabecalho));
    updDAV.ModifySQL().Add(
        Atualizacao("KV_ORC", kColunasCabecalho, kCabecalhoSemAtualizar, {"CODFIL", "TIPPED", "NUMPED"}));

    qrItemDAV.SetCachedUpdates(true);
    updItemDAV.SetDataSet(&qrItemDAV);
    linha_item::DefineSQL(updItemDAV, linha_item::TGravacao::Bonus);

    qrDetalhe.SQL().Add(pedix_sql::Detalhe());
    // The detail is read for every item of the DAV and its planning outweighs its rows; the header, the items,
    // the bonus rows and their writes run for every redemption: each text is planned once per session.
    for (TDbDataSet* ds : {&qrDAV, &qrItemDAV, &qrDetalhe})
        ds->SetAutoPrepare(true);
    for (TKORVELUpdateSQL* up : {&updDAV, &updItemDAV, &updBonus})
        for (TUpdateKind k : {ukModify, ukInsert, ukDelete})
            up->GetQuery(k).SetAutoPrepare(true);

    // One row per item not cancelled: the ICMS rate, the reduction of the consumer sale and the shares of the
    // header's discount and freight (D = - VLRDES + VLRTOT - VLRFRE).
    qrUpiseicm.SQL().Add(
        "SELECT ICM.RESICM, IOR.VLRCUS, IOR.CODFIL, IOR.TIPPED, IOR.NUMPED, IOR.NUMITE, ORC.VLRDES, ORC.VLRTOT, "
        "IOR.QTDITE, IOR.VLRITE, IOR.VLRFRE,"
        " CASE WHEN FIL.RED_CF = 'T' THEN CASE WHEN IRE.APLCON = 'T' OR (IRE.APLCON = 'D' AND FIL.UFLOJA = EN.SIGEST)"
        " OR (IRE.APLCON = 'O' AND FIL.UFLOJA <> EN.SIGEST) THEN IRE.REDCON ELSE IRE.ICMSRE END END AS BASRED,"
        " CASE WHEN -COALESCE(ORC.VLRDES, 0) + COALESCE(ORC.VLRTOT, 0) - COALESCE(ORC.VLRFRE, 0) <> 0 THEN"
        " ROUND(IOR.QTDITE * IOR.VLRITE * COALESCE(ORC.VLRDES, 0) / (-COALESCE(ORC.VLRDES, 0) + COALESCE(ORC.VLRTOT,"
        " 0) - COALESCE(ORC.VLRFRE, 0)), 2) ELSE 0 END AS DESRAT,"
        " CASE WHEN ORC.EMIDES = 'F' AND -COALESCE(ORC.VLRDES, 0) + COALESCE(ORC.VLRTOT, 0) - COALESCE(ORC.VLRFRE, 0)"
        " <> 0 THEN COALESCE(ROUND(IOR.QTDITE * IOR.VLRITE * ORC.VLRFRE / (-COALESCE(ORC.VLRDES, 0) +"
        " COALESCE(ORC.VLRTOT, 0) - COALESCE(ORC.VLRFRE, 0)), 2), 0) ELSE 0 END AS FRTRAT"
        " FROM KV_IOR IOR"
        " INNER JOIN KV_ORC ORC ON ORC.CODFIL = IOR.CODFIL AND ORC.TIPPED = IOR.TIPPED AND ORC.NUMPED = IOR.NUMPED"
        " INNER JOIN TD_FIL FIL ON FIL.CODFIL = ORC.CODFIL"
        " INNER JOIN KV_CLI CLI ON CLI.FILCLI = ORC.FILCLI AND CLI.CODCLI = ORC.CODCLI"
        " INNER JOIN KV_PRO PRO ON PRO.FILMAT = IOR.FILMAT AND PRO.CODMAT = IOR.CODMAT"
        " LEFT JOIN KV_IUF IUF ON IUF.FILMAT = PRO.FILMAT AND IUF.CODMAT = PRO.CODMAT AND IUF.ESTADO = FIL.UFLOJA"
        " AND IUF.REGESP = COALESCE(FIL.REGESP, 0)"
        " LEFT JOIN TD_ICM ICM ON ICM.CODTAB = IUF.RESICM"
        " LEFT JOIN KV_END EN ON EN.FILCLI = ORC.FILCLI AND EN.CODCLI = ORC.CODCLI AND EN.FILEND = ORC.FILENT"
        " AND EN.NUMEND = ORC.NUMENT"
        " LEFT JOIN TD_IRE IRE ON IRE.CODTAB = IUF.RESICM"
        " WHERE IOR.CODFIL = :CODFIL AND IOR.TIPPED = :TIPPED AND IOR.NUMPED = :NUMPED AND IOR.FLGEST <> :FLGEST"
        " ORDER BY IOR.NUMITE");
}

void TdmResgateBonus::AbreCabecalhoDAV(const std::string& pCodFil, const std::string& pTipPed,
                                       const std::string& pNumPed) {
    Conexao();
    qrDAV.Close();
    qrDAV.ParamByName("CODFIL").SetAsString(pCodFil);
    qrDAV.ParamByName("TIPPED").SetAsString(pTipPed);
    qrDAV.ParamByName("NUMPED").SetAsString(pNumPed);
    qrDAV.Open();
}

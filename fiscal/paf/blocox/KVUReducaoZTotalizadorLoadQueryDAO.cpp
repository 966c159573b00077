/*
 * Loads the totalisers of one reduction Z, chosen by branch, ECF and the two counters. The
 * constructor starts the cycle that opens the query and fills List, one record per row. The list
 * is used both to complete a reduction and to return totalisers on their own, so a change to the
 * filter affects both.
 */
#include "fiscal/paf/blocox/KVUReducaoZTotalizadorLoadQueryDAO.h"

#include "fiscal/paf/blocox/KVUReducaoZLoadQueryDAO.h"
#include "platform/rtl/Format.h"
#include "shared/db/KVUFuncoesUniDAC.h"
#include "shared/db/KVUSQLAD.h"

TReducaoZTotalizadorLoadQueryDAO::TReducaoZTotalizadorLoadQueryDAO(TTransacaoBancoDAO* pTransacao,
                                                                   const std::string& pFilial,
                                                                   const std::string& pNumEcf, int pCNT_RZ, int pCNT_RO)
    : FFilial(pFilial), FNumEcf(pNumEcf), FCNT_RZ(pCNT_RZ), FCNT_RO(pCNT_RO) {
    List = std::make_unique<TLista>();
    // The query uses the transaction's connection, so it reads within the same transaction as the
    // reduction. Query and List must exist before Inicia starts the cycle.
    Query = TFuncoesUniDAC::CriaQuery(pTransacao->Conn());
    Inicia();
}

void TReducaoZTotalizadorLoadQueryDAO::AbreQuery() {
    {
        TSqlAdd sql(Query.get(), false);
        sql.Add("SELECT ECF.CODFIL, ECF.NUMECF, ECF.DATOPE, ECF.TOTALI, ECF.CNT_RZ, ECF.CNTOPE, ECF.VLRTOT,");
        sql.Add("       ECF.CNT_RO, ECF.ORDALI, ECF.TOTPAR, ECF.VLRBAS, ECF.TIPTOT");
        sql.Add("  FROM KV_ECF ECF");
        sql.Add(" WHERE ECF.CODFIL = :CODFIL");
        sql.Add("   AND ECF.NUMECF = :NUMECF");
        sql.Add("   AND ECF.CNT_RZ = :CNT_RZ");
        sql.Add("   AND ECF.CNT_RO = :CNT_RO");
        // Cancellation, discount and surcharge rows are left out here, so no caller receives them
        // as totalisers. A row with a NULL TOTALI fails this test too.
        sql.Add("   AND ECF.TOTALI NOT IN ('CANC', 'DESC', 'ACRE')");
        sql.SetParam("CODFIL", FFilial);
        sql.SetParam("NUMECF", FNumEcf);
        sql.SetParam("CNT_RZ", FCNT_RZ);
        sql.SetParam("CNT_RO", FCNT_RO);
    }
    TReducaoZTotalizadorLoadDAO::AbreQuery();
}

void TReducaoZTotalizadorLoadQueryDAO::CarregaLista() {
    // No rows leaves an empty list and raises nothing at this level.
    if (Eof())
        return;
    for (First(); !Eof(); Next())
        List->Add(newReducaoZTotalizador());
}

std::string TReducaoZTotalizadorLoadQueryDAO::GetChaveAtual() {
    TDbQuery& q = *Query;
    // TOTPAR is added to the reduction's key to tell its totalisers apart: "010003000125000002"
    // with a TOTPAR of "T1" gives "010003000125000002T1".
    return ChaveReducaoZBlocoX(q.FieldByName("CODFIL").AsString(), q.FieldByName("NUMECF").AsString(),
                               q.FieldByName("CNT_RZ").AsInteger(), q.FieldByName("CNT_RO").AsInteger()) +
           q.FieldByName("TOTPAR").AsString();
}

std::unique_ptr<TReducaoZTotalizador> TReducaoZTotalizadorLoadQueryDAO::newReducaoZTotalizador() {
    TDbQuery& q = *Query;
    // The key and the fields come from the row under the cursor, so this must run while the query
    // is open and not at its end.
    auto t = std::make_unique<TReducaoZTotalizador>(GetChaveAtual());
    t->Tipo = q.FieldByName("TIPTOT").AsString();
    // A rate code such as "1700" is the rate times 100; a fixed code ("F1", "I1") has none.
    t->Aliquota = Currency(StrToFloatDef(q.FieldByName("TOTALI").AsString(), 0) / 100);
    t->ValorBase = q.FieldByName("VLRBAS").AsCurrency();
    t->ValorTotal = q.FieldByName("VLRTOT").AsCurrency();
    t->OrdemAliquota = q.FieldByName("ORDALI").AsInteger();
    t->TotalizadorParcial = q.FieldByName("TOTPAR").AsString();
    return t;
}

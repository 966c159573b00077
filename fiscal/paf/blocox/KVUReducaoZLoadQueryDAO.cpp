/*
 * Loads one reduction Z, with its totalisers, by branch, ECF and the two counters. The constructor
 * stores the key and starts the cycle: AbreQuery prepares and opens the statement, then
 * CarregaLista turns rows into records. Each record runs a second loader for its totalisers.
 */
#include "fiscal/paf/blocox/KVUReducaoZLoadQueryDAO.h"

#include "fiscal/paf/blocox/KVUReducaoZTotalizadorLoadQueryDAO.h"
#include "platform/rtl/Format.h"
#include "shared/db/KVUFuncoesUniDAC.h"
#include "shared/db/KVUSQLAD.h"

std::string ChaveReducaoZBlocoX(const std::string& pFilial, const std::string& pNumEcf, int pCNT_RZ, int pCNT_RO) {
    // Branch "01", ECF "0003", CRZ 125 and CRO 2 give "010003000125000002". The totaliser loader
    // starts its own keys with this text, so a change here alters both.
    return pFilial + pNumEcf + FormatFloat("000000", pCNT_RZ) + FormatFloat("000000", pCNT_RO);
}

TReducaoZLoadQueryDAO::TReducaoZLoadQueryDAO(TTransacaoBancoDAO* pTransacao, const std::string& pFilial,
                                             const std::string& pNumEcf, int pCNT_RZ, int pCNT_RO)
    : FTransacao(pTransacao), FFilial(pFilial), FNumEcf(pNumEcf), FCNT_RZ(pCNT_RZ), FCNT_RO(pCNT_RO) {
    List = std::make_unique<TLista>();
    Query = TFuncoesUniDAC::CriaQuery(pTransacao->Conn());
    // This comes last because the cycle uses both List and Query. It is called from this
    // constructor, not a base one, so the virtual calls reach the overrides below.
    Inicia();
}

void TReducaoZLoadQueryDAO::AbreQuery() {
    {
        // The inner block ends the builder's life before the base method opens the query.
        TSqlAdd sql(Query.get(), false);
        sql.Add("SELECT RECF.CODFIL, RECF.NUMECF, RECF.CNT_RZ, RECF.CNT_RO, RECF.CUPFIM, RECF.CUPINI, RECF.INTERV,");
        sql.Add("       RECF.GT_INI, RECF.GT_FIM, RECF.DATOPE, RECF.DATFEC");
        sql.Add("  FROM TR_ECF RECF");
        sql.Add(" WHERE RECF.CODFIL = :CODFIL");
        sql.Add("   AND RECF.NUMECF = :NUMECF");
        sql.Add("   AND RECF.CNT_RZ = :CNT_RZ");
        sql.Add("   AND RECF.CNT_RO = :CNT_RO");
        sql.SetParam("CODFIL", FFilial);
        sql.SetParam("NUMECF", FNumEcf);
        sql.SetParam("CNT_RZ", FCNT_RZ);
        sql.SetParam("CNT_RO", FCNT_RO);
    }
    TReducaoZLoadDAO::AbreQuery();
}

void TReducaoZLoadQueryDAO::CarregaLista() {
    // With no rows the list stays empty; the caller decides whether that is an error.
    if (Eof())
        return;
    for (First(); !Eof(); Next())
        List->Add(newReducaoZ());
}

std::string TReducaoZLoadQueryDAO::GetChaveAtual() {
    TDbQuery& q = *Query;
    return ChaveReducaoZBlocoX(q.FieldByName("CODFIL").AsString(), q.FieldByName("NUMECF").AsString(),
                               q.FieldByName("CNT_RZ").AsInteger(), q.FieldByName("CNT_RO").AsInteger());
}

std::unique_ptr<TReducaoZ> TReducaoZLoadQueryDAO::newReducaoZ() {
    TDbQuery& q = *Query;
    auto rz = std::make_unique<TReducaoZ>(Variant(GetChaveAtual()));
    rz->Filial = q.FieldByName("CODFIL").AsString();
    rz->NumeroECF = q.FieldByName("NUMECF").AsString();
    rz->CupomInicial = q.FieldByName("CUPINI").AsInteger();
    rz->CupomFinal = q.FieldByName("CUPFIM").AsInteger();
    // COO and CupomFinal come from the same column, so they are equal after loading.
    rz->COO = q.FieldByName("CUPFIM").AsInteger();
    rz->CRZ = q.FieldByName("CNT_RZ").AsInteger();
    rz->GTInicial = q.FieldByName("GT_INI").AsCurrency();
    rz->GTFinal = q.FieldByName("GT_FIM").AsCurrency();
    rz->DataFechamento = q.FieldByName("DATFEC").AsDateTime();
    rz->DataOperacao = q.FieldByName("DATOPE").AsDateTime();
    rz->CRO = q.FieldByName("CNT_RO").AsInteger();

    // The totalisers of the same key move into the reduction, which owns them from then on.
    TReducaoZTotalizadorLoadQueryDAO totalizadores(FTransacao, FFilial, FNumEcf, FCNT_RZ, FCNT_RO);
    TListaReducaoZTotalizador& lista = *totalizadores.List;
    // Extract shortens the list, which ends the loop. A reduction without totalisers is still
    // returned, with none added.
    while (lista.Count() > 0)
        rz->Totalizadores()->Add(lista.Extract(0));
    return rz;
}

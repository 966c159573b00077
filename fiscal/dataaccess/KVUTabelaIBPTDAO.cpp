/*
 * Estimates the tax burden of a document item by item: the item's NCM and the participant's state
 * select a rate row in force at the server's current time, and the rates are applied to the item's
 * value. One query object serves the whole loop, rebound for each item. Amounts go straight into
 * the caller's document, so an exception on a later item leaves the earlier ones already filled.
 */
#include "fiscal/dataaccess/KVUTabelaIBPTDAO.h"

#include "shared/base/KVUKorvelException.h"
#include "shared/dao/KVUConexaoLojaneBancoDAO.h"
#include "shared/db/KVUSQLAD.h"
#include "shared/domain/KVUDocEmitido.h"
#include "shared/domain/KVUDocEmitidoItem.h"
#include "shared/domain/KVUParceiro.h"
#include "shared/domain/KVUProdutoServico.h"

void TTabelaIBPTDAO::CalculaImpostosIBPT(TDocEmitido& pDoc) {
    if (pDoc.Participante == nullptr || pDoc.Participante->EnderecoList().Count() == 0)
        throw TKorvelException("Participante do documento sem endereço. [CalculaImpostosIBPT]");
    const std::string uf = pDoc.Participante->EnderecoList().Items(0)->SiglaUF;
    TListaDocEmitidoItem* itens = pDoc.GetItens();
    if (itens == nullptr)
        return;

    auto q = FDB->NewQuery();
    TSqlAdd sql(q.get(), false);
    sql.Add("SELECT IBP.ALIFEDNAC, IBP.ALIEST, IBP.ALIMUN, IBP.FONTE FROM KV_IBP IBP");
    sql.Add(" WHERE IBP.SIGEST = :SIGEST AND IBP.CODIGO LIKE :CODIGO");
    sql.Add("   AND Agora() BETWEEN IBP.DATINI AND IBP.DATFIM");
    const Currency cem = 100;
    for (const auto& item : *itens) {
        if (item->Produto == nullptr)
            throw TKorvelException("Item " + item->Chave + " sem produto. [CalculaImpostosIBPT]");
        // Without a valid NCM the pattern would take any row of the state.
        const std::string ncm = item->Produto->CodNcm();
        if (ncm.empty())
            continue;
        // The text stays the same for each item; the previous result is closed before new values
        // are bound.
        q->Close();
        sql.SetParam("SIGEST", uf);
        sql.SetParam("CODIGO", ncm + "%");
        q->Open();
        if (q->IsEmpty())
            continue;
        const Currency valor = item->ValorTotalSemIPI;
        // Rates are percentages: a value of 200.00 with ALIEST 18 gives 200 * 18 / 100 = 36.00.
        item->ImpostosEstaduaisIBPT = valor * q->FieldByName("ALIEST").AsCurrency() / cem;
        item->ImpostosFederaisIBPT = valor * q->FieldByName("ALIFEDNAC").AsCurrency() / cem;
        item->ImpostosMunicipaisIBPT = valor * q->FieldByName("ALIMUN").AsCurrency() / cem;
        pDoc.FonteIBPT = q->FieldByName("FONTE").AsString();
    }
}

/*
 * Reads the technical production index through one joined query over KV_ITP.
 * PercorreTabelaIndiceTecnicoProducao runs the query and hands each row to a callback;
 * LoadListTabelaIndiceTecnicoProducao is built on top of it and copies what it receives into a
 * list. The SQL, the order and the column mapping therefore exist once and hold for both ways of
 * reading.
 */
#include "fiscal/paf/services/KVUTabelaIndiceTecnicoProducaoDAO.h"

#include "shared/dao/KVUConexaoLojaneBancoDAO.h"

void TTabelaIndiceTecnicoProducaoDAO::PercorreTabelaIndiceTecnicoProducao(
    const std::function<void(const TTabelaIndiceTecnicoProducao&)>& pLeitor) {
    auto q = FDB->NewQuery();
    q->SQL().Add("SELECT GRA.REFPRO, PRO.DESMAT, PRO.REFBAS, GRAINS.REFPRO AS REFINS, PROINS.DESMAT AS DESINS,");
    q->SQL().Add("       CAST(MED.UNIMED AS VARCHAR(2)) AS UNIINS, ITP.QTDINS");
    q->SQL().Add("  FROM KV_ITP ITP");
    q->SQL().Add(" INNER JOIN KV_GRA GRA ON GRA.FILMAT = ITP.FILMAT AND GRA.CODMAT = ITP.CODMAT");
    q->SQL().Add("                      AND GRA.CODCOR = ITP.CODCOR AND GRA.CODTAM = ITP.CODTAM");
    q->SQL().Add(" INNER JOIN KV_PRO PRO ON PRO.FILMAT = GRA.FILMAT AND PRO.CODMAT = GRA.CODMAT");
    q->SQL().Add(" INNER JOIN KV_GRA GRAINS ON GRAINS.FILMAT = ITP.FILINS AND GRAINS.CODMAT = ITP.CODINS");
    q->SQL().Add("                         AND GRAINS.CODCOR = ITP.CORINS AND GRAINS.CODTAM = ITP.TAMINS");
    q->SQL().Add(" INNER JOIN KV_PRO PROINS ON PROINS.FILMAT = GRAINS.FILMAT AND PROINS.CODMAT = GRAINS.CODMAT");
    // A left join, so an input whose unit has no row in TD_MED still comes out, with a null unit.
    // The inner joins above drop an index row whose product or input is missing from KV_GRA or
    // KV_PRO.
    q->SQL().Add("  LEFT JOIN TD_MED MED ON MED.CODTAB = GRAINS.UNIDAD");
    q->SQL().Add(" ORDER BY PRO.DESMAT, GRA.REFPRO, PROINS.DESMAT, GRAINS.REFPRO");
    q->Open();

    // The fields are looked up by name once, before the loop. They belong to q and follow its
    // current row, so they can't be used after it is gone.
    TDbField& refpro = q->FieldByName("REFPRO");
    TDbField& desmat = q->FieldByName("DESMAT");
    TDbField& refins = q->FieldByName("REFINS");
    TDbField& desins = q->FieldByName("DESINS");
    TDbField& uniins = q->FieldByName("UNIINS");
    TDbField& qtdins = q->FieldByName("QTDINS");
    // The texts are copied into the record's own strings, which keep their room from row to row.
    TTabelaIndiceTecnicoProducao item;
    for (q->First(); !q->Eof(); q->Next()) {
        // The key is the product reference, so the inputs of one product share a key.
        item.Chave.assign(refpro.Text());
        item.ReferenciaProduto.assign(refpro.Text());
        item.DescricaoProduto.assign(desmat.Text());
        item.ReferenciaIsumo.assign(refins.Text());
        item.DescricaoIsumo.assign(desins.Text());
        item.QuantidadeIsumo = qtdins.AsCurrency();
        item.UnidadeMedidaIsumo.UniMed.assign(uniins.Text());
        pLeitor(item);
    }
    q->Close();
}

std::unique_ptr<TKorvelList<TTabelaIndiceTecnicoProducao>>
TTabelaIndiceTecnicoProducaoDAO::LoadListTabelaIndiceTecnicoProducao() {
    auto lista = std::make_unique<TKorvelList<TTabelaIndiceTecnicoProducao>>();
    PercorreTabelaIndiceTecnicoProducao([&lista](const TTabelaIndiceTecnicoProducao& pItem) {
        // The list needs its own copy, because the next row overwrites the record behind pItem.
        lista->Add(std::make_unique<TTabelaIndiceTecnicoProducao>(pItem));
    });
    return lista;
}

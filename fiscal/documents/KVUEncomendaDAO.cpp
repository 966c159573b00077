/*
 * Reads, splits and stores the supplier orders of KV_IVEXIPE. Both loaders turn rows into records
 * through MontaEncomenda and then replace the rebuilt reference on their own side with the
 * caller's object. To split an order, criaEncomenda takes the quantity out of the old record in
 * memory; the caller then stores the new one with InsereEncomenda, as a copy of the old row, and
 * the reduced old one with updateEncomenda. The two writing methods return failures in a TRetorno,
 * while the loaders and criaEncomenda let exceptions through.
 */
#include "fiscal/documents/KVUEncomendaDAO.h"

#include "fiscal/dataaccess/KVUConsultaLojane.h"
#include "fiscal/dataaccess/KVULojaneUtilDAO.h"
#include "platform/db/RowCopy.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/StrUtils.h"
#include "shared/base/KVUFuncoes.h"
#include "shared/domain/KVUOrcamento.h"

#include <exception>

namespace {

// KV_IVEXIPE.SEQUEN is a number.
int SequenNumero(const std::string& pSequen) {
    // The record holds the number padded with blanks: eight blanks and "42" give 42, and an empty
    // or non-numeric text gives 0.
    return StrToIntDef(Trim(pSequen), 0);
}

TEnumTipoPedido TipoPedido(const std::string& pLetra) {
    if (pLetra == "O")
        return TEnumTipoPedido::tpDAV;
    if (pLetra == "S")
        return TEnumTipoPedido::tpDAVOS;
    if (pLetra == "P")
        return TEnumTipoPedido::tpPrevenda;
    // Any other letter, an empty one from a missing row included, ends here.
    return TEnumTipoPedido::tpDAVNulo;
}

bool TemPedidoDeCompra(const TPedidoDeCompraItem* i) {
    // A record with no purchase order still has its own empty item, so the pointer alone proves
    // nothing; the number decides.
    return i && !Trim(i->PedidoDeCompra()->NumeroPedido()).empty();
}

} // namespace

std::unique_ptr<TEncomenda> TEncomendaDAO::MontaEncomenda(TDbQuery& q) {
    const auto t = [&](const char* c) { return q.FieldByName(c).AsString(); };
    // The key is made from the column texts as read, before the setters pad them.
    auto e = std::make_unique<TEncomenda>(t("CODFIL") + t("SEQUEN"));
    e->SetFilial(t("CODFIL"));
    e->SetSequen(t("SEQUEN"));
    e->QtdEncomenda = q.FieldByName("QTDENC").AsFloat();
    e->DataInclusao = q.FieldByName("DATINC").AsDateTime();
    e->DataAlteracao = q.FieldByName("ATU_EM").AsDateTime();
    // An unknown or empty letter leaves the status of a new record, seAEncomendar.
    e->SetSituacaoEncomenda(t("FLGEST"));
    auto orcamento = std::make_shared<TOrcamento>();
    orcamento->Filial = t("CODFIL");
    orcamento->TipoPedido = TipoPedido(t("TIPPED"));
    orcamento->SetNumeroPedido(t("NUMPED"));
    auto item = std::make_shared<TOrcamentoItem>(orcamento, false, false);
    item->NumeroItem = q.FieldByName("NUMITE").AsInteger();
    e->SetItemOrcamento(item);
    // This is the item the new record owns, so filling it touches no purchase order of the caller.
    TPedidoDeCompraItem* ipe = e->PedidoDeCompraItem();
    ipe->PedidoDeCompra()->SetFilial(t("FILIPE"));
    ipe->PedidoDeCompra()->SetNumeroPedido(t("NUMIPE"));
    ipe->NumeroItem = q.FieldByName("ITEIPE").AsInteger();
    return e;
}

std::unique_ptr<TEncomenda> TEncomendaDAO::carregaEncomenda(const std::shared_ptr<TOrcamentoItem>& pItemOrcamento) {
    TOrcamento& o = *pItemOrcamento->Orcamento();
    auto q = AbreConsultaLojane(FDB, [&](TSqlAdd& sql) {
        sql.Add("SELECT * FROM KV_IVEXIPE");
        sql.Add(" WHERE CODFIL = :FILPED AND TIPPED = :TIPPED AND NUMPED = :NUMPED AND NUMITE = :NUMITE");
        sql.MoveToQuery();
        sql.SetParam("FILPED", o.Filial);
        sql.SetParam("TIPPED", TEnum::TipoPedidoToStr(o.TipoPedido));
        sql.SetParam("NUMPED", o.NumeroPedido());
        sql.SetParam("NUMITE", pItemOrcamento->NumeroItem);
    });
    // Not checked for Eof: without a row the fields read as empty or zero, and the empty Sequen
    // tells the caller so.
    auto e = MontaEncomenda(*q);
    // Replaces the item rebuilt from the row, so changes to the caller's object are seen through
    // the record.
    e->SetItemOrcamento(pItemOrcamento);
    return e;
}

std::unique_ptr<TKorvelList<TEncomenda>> TEncomendaDAO::carregaEncomenda(TPedidoDeCompraItem& pItem) {
    auto q = AbreConsultaLojane(FDB, [&](TSqlAdd& sql) {
        sql.Add("SELECT * FROM KV_IVEXIPE WHERE FILIPE = :FILIPE AND NUMIPE = :NUMIPE AND ITEIPE = :ITEIPE");
        sql.MoveToQuery();
        sql.SetParam("FILIPE", pItem.PedidoDeCompra()->Filial());
        sql.SetParam("NUMIPE", pItem.PedidoDeCompra()->NumeroPedido());
        sql.SetParam("ITEIPE", pItem.NumeroItem);
    });
    auto lista = std::make_unique<TKorvelList<TEncomenda>>();
    for (; !q->Eof(); q->Next()) {
        auto e = MontaEncomenda(*q);
        // The records keep a plain pointer, so pItem has to outlive the list.
        e->SetPedidoDeCompraItem(&pItem);
        lista->Add(std::move(e));
    }
    return lista;
}

std::unique_ptr<TEncomenda> TEncomendaDAO::criaEncomenda(TEncomenda& pEncomendaOld,
                                                         const std::shared_ptr<TOrcamentoItem>& pItemOrcamento,
                                                         TPedidoDeCompraItem* pPedidoDeCompraItem, Currency pNovaQTD) {
    // An existing row supplies the branch and DataInclusao; number, quantity, status and
    // purchase-order item are replaced below.
    auto e = carregaEncomenda(pItemOrcamento);
    // A DAV item just split off has no row yet: the new order stays in the old one's branch.
    if (e->Sequen().empty())
        e->SetFilial(pEncomendaOld.Filial());
    // The number is drawn per branch, so the branch has to be settled before this line.
    e->SetSequen(GetLojaneUtilDAO(Controlador)->ProximoCodigo("KV_IVEXIPE", e->Filial()));
    e->SetItemOrcamento(pItemOrcamento);
    e->QtdEncomenda = pNovaQTD.ToDouble();
    e->SituacaoEncomenda = pEncomendaOld.SituacaoEncomenda;
    e->DataAlteracao = Now();
    // With no item given, the new record may point into the old one, which must then outlive it.
    e->SetPedidoDeCompraItem(pPedidoDeCompraItem ? pPedidoDeCompraItem : pEncomendaOld.PedidoDeCompraItem());
    // Subtracted as Currency to keep binary rounding out of the quantity: splitting 4 off 10
    // leaves 6 here and 4 in the new record.
    pEncomendaOld.QtdEncomenda = (Currency(pEncomendaOld.QtdEncomenda) - pNovaQTD).ToDouble();
    return e;
}

void TEncomendaDAO::InsereEncomenda(TEncomenda& pEncomendaOld, TEncomenda& pEncomendaNew, TRetorno& result) {
    result = {tfOk, {}};
    try {
        auto antiga = AbreConsultaLojane(FDB, [&](TSqlAdd& sql) {
            sql.Add("SELECT * FROM KV_IVEXIPE WHERE CODFIL = :CODFIL AND SEQUEN = :SEQUEN");
            sql.MoveToQuery();
            sql.SetParam("CODFIL", pEncomendaOld.Filial());
            sql.SetParam("SEQUEN", SequenNumero(pEncomendaOld.Sequen()));
        });
        auto q = FDB->NewQuery();
        // The copy is prepared first, so the values set below win over those of the old row;
        // columns not set below keep the old ones.
        PrepareRowCopy(*antiga, "KV_IVEXIPE", *q);
        const TEncomenda& n = pEncomendaNew;
        const TOrcamento& o = *n.ItemOrcamento()->Orcamento();
        const TPedidoDeCompraItem* ipe = n.PedidoDeCompraItem();
        const auto data = [&](const char* c, TDateTime d) {
            // An empty date is stored as NULL, as happens to DATINC when the split-off item had no
            // row.
            if (d == TDateTime())
                q->ParamByName(c).Clear();
            else
                q->ParamByName(c).SetAsDateTime(d);
        };
        // CODFIL is also the DAV item's branch: the item's is written last.
        q->ParamByName("CODFIL").SetAsString(n.Filial());
        q->ParamByName("SEQUEN").SetAsInteger(SequenNumero(n.Sequen()));
        q->ParamByName("QTDENC").SetAsCurrency(Currency(n.QtdEncomenda));
        q->ParamByName("FLGEST").SetAsString(n.getSituacaoEncomendaStr());
        data("DATINC", n.DataInclusao);
        data("ATU_EM", n.DataAlteracao);
        q->ParamByName("CODFIL").SetAsString(o.Filial);
        q->ParamByName("TIPPED").SetAsString(TEnum::TipoPedidoToStr(o.TipoPedido));
        q->ParamByName("NUMPED").SetAsString(o.NumeroPedido());
        q->ParamByName("NUMITE").SetAsInteger(n.ItemOrcamento()->NumeroItem);
        if (TemPedidoDeCompra(ipe)) {
            q->ParamByName("FILIPE").SetAsString(ipe->PedidoDeCompra()->Filial());
            q->ParamByName("NUMIPE").SetAsString(ipe->PedidoDeCompra()->NumeroPedido());
            q->ParamByName("ITEIPE").SetAsInteger(ipe->NumeroItem);
        } else {
            // Without this the copy would carry the old row's purchase order into the new one.
            for (const char* c : {"FILIPE", "NUMIPE", "ITEIPE"})
                q->ParamByName(c).Clear();
        }
        q->ExecSQL();
    } catch (const std::exception& e) {
        result = {tfErro,
                  "Erro ao inserir Encomenda" + pEncomendaNew.Filial() + pEncomendaNew.Sequen() + ":" + e.what()};
        GravaLog(result.Mensagem, true);
    }
}

void TEncomendaDAO::updateEncomenda(TEncomenda& pEncomenda, TRetorno& ret) {
    ret = {tfOk, {}};
    try {
        const TPedidoDeCompraItem* ipe = pEncomenda.PedidoDeCompraItem();
        const bool comPedido = TemPedidoDeCompra(ipe);
        auto q = FDB->NewQuery();
        TSqlAdd sql(q.get(), false);
        sql.Add("UPDATE KV_IVEXIPE SET QTDENC = :QTDENC, FLGEST = :FLGEST,");
        // Without a number the three columns are left out and keep their stored values, whereas
        // the insert clears them.
        if (comPedido)
            sql.Add("       FILIPE = :FILIPE, NUMIPE = :NUMIPE, ITEIPE = :ITEIPE,");
        // Set by the statement itself; the record's DataAlteracao is neither used nor refreshed.
        sql.Add("       ATU_EM = Agora()");
        sql.Add(" WHERE CODFIL = :CODFIL AND SEQUEN = :SEQUEN");
        sql.MoveToQuery();
        sql.SetParam("QTDENC", pEncomenda.QtdEncomenda);
        sql.SetParam("FLGEST", pEncomenda.getSituacaoEncomendaStr());
        if (comPedido) {
            sql.SetParam("FILIPE", ipe->PedidoDeCompra()->Filial());
            sql.SetParam("NUMIPE", ipe->PedidoDeCompra()->NumeroPedido());
            sql.SetParam("ITEIPE", ipe->NumeroItem);
        }
        sql.SetParam("CODFIL", pEncomenda.Filial());
        sql.SetParam("SEQUEN", SequenNumero(pEncomenda.Sequen()));
        q->ExecSQL();
    } catch (const std::exception& e) {
        ret = {tfErro,
               "Erro ao atualizar Encomenda" + pEncomenda.Filial() + " " + pEncomenda.Sequen() + ":" + e.what()};
        GravaLog(ret.Mensagem, true);
    }
}

/*
 * Reads purchase orders into objects, splits an item into two rows and writes batch, sale and
 * status changes back. A load runs one query for the order with its supplier, then a second one
 * whose rows become items in the order's list. A split takes the next item number, inserts a
 * proportional copy of the source row, subtracts the same share from the source and loads the new
 * row into the order in memory. The updates find their row by the order's Filial and NumeroPedido,
 * plus NumeroItem when they concern an item. Nothing here commits or rolls back.
 */
#include "fiscal/documents/KVUPedidoDeCompraDAO.h"

#include "fiscal/dataaccess/KVUConsultaLojane.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/StrUtils.h"
#include "shared/base/KVUFuncoes.h"
#include "shared/base/KVUKorvelException.h"
#include "shared/domain/KVUDocEmitido.h"
#include "shared/domain/KVUDocEmitidoItem.h"
#include "shared/enums/KVUEnumeradores.h"

#include <exception>

namespace {

// Gives a search argument the form that TPedidoDeCompra::SetFilial gives, so "1" looks for "001".
std::string Filial(const std::string& v) {
    return PreencheEsquerda(Trim(v), U'0', 3);
}
// Same form as TPedidoDeCompra::SetNumeroPedido: "123" is searched as five blanks followed by
// "123".
std::string Numero(const std::string& v) {
    return PreencheEsquerda(Trim(v), U' ', 8);
}

// The split's share of a column: (X / QTDPED) x (q / VALCON).
std::string Parcela(const char* pColuna) {
    // QTDPED is kept in units of VALCON (the insert stores :QTD / VALCON there), so the split
    // quantity is converted before it multiplies the value per unit. With X = 100, QTDPED = 10,
    // VALCON = 2 and :QTD = 4 the share is (100 / 10) x (4 / 2) = 20. Neither QTDPED nor VALCON
    // may be zero.
    return std::string("(") + pColuna + " / QTDPED) * (:QTD / VALCON)";
}

// For statements that name :CODFIL, :NUMPED and :NUMITE, after MoveToQuery. The order's setters
// have already padded the first two values, so they go in as they are.
void ChaveItem(TSqlAdd& sql, const TPedidoDeCompraItem& i) {
    sql.SetParam("CODFIL", i.PedidoDeCompra()->Filial());
    sql.SetParam("NUMPED", i.PedidoDeCompra()->NumeroPedido());
    sql.SetParam("NUMITE", i.NumeroItem);
}

// Turns a null item into an exception before any query is created, so the update methods can work
// with a reference.
TPedidoDeCompraItem& ItemInformado(TPedidoDeCompraItem* p) {
    if (!p)
        throw TKorvelException("Pedido não informado!");
    return *p;
}

} // namespace

std::unique_ptr<TPedidoDeCompra> TPedidoDeCompraDAO::carregaPedidoDeCompra(const std::string& pFilial,
                                                                           const std::string& pNumeroPedido,
                                                                           int pNumeroItem) {
    return CarregaPedido(pFilial, pNumeroPedido, pNumeroItem);
}

// Returns null when the order isn't found. An order without matching items still comes back, with
// an empty list; pNumeroItem narrows the items, not the search for the order.
std::unique_ptr<TPedidoDeCompra> TPedidoDeCompraDAO::CarregaPedido(const std::string& pFilial,
                                                                   const std::string& pNumeroPedido, int pNumeroItem) {
    auto q = AbreConsultaLojane(FDB, [&](TSqlAdd& sql) {
        // The address row named by the partner's FILEND and NUMEND takes precedence for INSEST and
        // NUMDOC; COALESCE falls back to the partner's own value only when the address has null or
        // doesn't exist.
        sql.Add("SELECT PED.*, CLI.ISENTO, CLI.SIMPLE, COALESCE(ENDE.INSEST, CLI.INSEST) AS INSEST, CLI.TIPDOC,");
        sql.Add(
            "       CLI.FLGTIP AS CLI_FLGTIP, COALESCE(ENDE.NUMDOC, CLI.NUMDOC) AS NUMDOC, CLI.SUFRAM, CLI.E_MFIN,");
        sql.Add("       CLI.CODPAI, CLI.NOMCLI, CLI.ULTNOM,");
        // The e-mail's source depends on the kind of partner: FLGTIP 0 reads it from the KV_SPC
        // contact row, the others from KV_CLI.
        sql.Add("       CASE WHEN CLI.FLGTIP = 0 THEN SPC.E_MAIL ELSE CLI.E_MCON END AS E_MAIL");
        sql.Add("  FROM KV_PED PED");
        // An inner join: an order whose supplier has no KV_CLI row counts as not found. Address
        // and contact are left joins, so their absence doesn't hide the order.
        sql.Add("  JOIN KV_CLI CLI ON CLI.FILCLI = PED.FILFOR AND CLI.CODCLI = PED.CODFOR");
        sql.Add("  LEFT JOIN KV_END ENDE ON ENDE.FILCLI = CLI.FILCLI AND ENDE.CODCLI = CLI.CODCLI");
        sql.Add("                       AND ENDE.FILEND = CLI.FILEND AND ENDE.NUMEND = CLI.NUMEND");
        sql.Add("  LEFT JOIN KV_SPC SPC ON SPC.FILCLI = CLI.FILCLI AND SPC.CODCLI = CLI.CODCLI");
        sql.Add(" CROSS JOIN KV_CFG");
        sql.Add(" WHERE PED.CODFIL = :CODFIL AND PED.NUMPED = :NUMPED");
        sql.MoveToQuery();
        sql.SetParam("CODFIL", Filial(pFilial));
        sql.SetParam("NUMPED", Numero(pNumeroPedido));
    });
    if (q->IsEmpty())
        return nullptr;
    auto pedido = MontaPedidoDeCompra(*q);
    CarregaItensPedido(*pedido, pNumeroItem);
    return pedido;
}

std::unique_ptr<TPedidoDeCompra> TPedidoDeCompraDAO::MontaPedidoDeCompra(TDbQuery& q) {
    const auto t = [&](const char* c) { return q.FieldByName(c).AsString(); };
    // The order's key is CODFIL followed by NUMPED as read; the item keys are built on it. The
    // order lives on the heap, so the items' back pointers stay valid when the unique_ptr is
    // handed on.
    auto p = std::make_unique<TPedidoDeCompra>(t("CODFIL") + t("NUMPED"));
    p->SetFilial(t("CODFIL"));
    p->SetNumeroPedido(t("NUMPED"));
    p->Situacao = TEnum::SituacaoPedidoDeCompraFromStr(t("FLGEST"));
    auto f = std::make_unique<TParceiro>(t("FILFOR") + t("CODFOR"));
    f->Isento = t("ISENTO") == "T";
    f->RegimeTributario =
        t("SIMPLE") == "T" ? TEnumRegimeTributario::rtSimplesNacional : TEnumRegimeTributario::rtRegimeNormal;
    f->InscricaoEstadual = t("INSEST");
    f->TipoDocumento = t("TIPDOC");
    f->TipoPessoa = TEnum::TipoParceiroFromInt(q.FieldByName("CLI_FLGTIP").AsInteger());
    f->Documento = t("NUMDOC");
    f->RazaoSocial = t("NOMCLI");
    f->NomeFantasia = t("ULTNOM");
    f->Sufram = t("SUFRAM");
    f->eMail = t("E_MAIL");
    f->CodigoPais = q.FieldByName("CODPAI").AsInteger();
    p->SetFornecedor(std::move(f));
    return p;
}

// Appends to the order's list without clearing it, which lets a split add just its new item;
// loading all items twice would duplicate them. A pNumeroItem of 0 or less loads every item. The
// query has no ORDER BY, so identify an item by NumeroItem and not by its position.
void TPedidoDeCompraDAO::CarregaItensPedido(TPedidoDeCompra& pPedido, int pNumeroItem) {
    auto q = AbreConsultaLojane(FDB, [&](TSqlAdd& sql) {
        sql.Add("SELECT IPE.*, IPR.MEDUNI, IPR.DESMAT, IPR.ESPMAT, IPR.FILMAR, IPR.CODMAR, IPR.CODCES AS PRO_CODCES,");
        sql.Add("       IPR.CODENQ AS PRO_CODENQ, IPR.CODNCM, IPR.CODFIS, IPR.MEDUNI AS EMB_MEDUNI, IPR.CLASS1,");
        sql.Add("       IPR.CLASS2, IPR.CLASS3, IPR.CLASS4, IPR.DEPART, IPR.PER_II, IPR.ORIPRO, IPR.CODSRV,");
        sql.Add("       IPR.REFPRO, IPR.REFBAS, IPR.CODEXT, IPR.USALOT, IPR.LOTONL, IPR.REFPRO AS CODEAN,");
        sql.Add("       IPR.REFPRO AS CODEAN_TRIB, IPR.IIPTPR, IPR.NOMPRO, LOT.NUMLOT, LOT.DATVAL");
        sql.Add("  FROM KV_IPE IPE");
        // An inner join on the four-part product key: an item without a row in TV_IPR_FAST isn't
        // loaded. The batch is a left join, as an item may have none.
        sql.Add("  JOIN TV_IPR_FAST IPR ON IPR.FILMAT = IPE.FILMAT AND IPR.CODMAT = IPE.CODMAT");
        sql.Add("                      AND IPR.CODCOR = IPE.CODCOR AND IPR.CODTAM = IPE.CODTAM");
        sql.Add("  LEFT JOIN KV_LOT LOT ON LOT.CODFIL = IPE.FILLOT AND LOT.SEQUEN = IPE.SEQLOT");
        sql.Add(" WHERE IPE.CODFIL = :CODFIL AND IPE.NUMPED = :NUMPED");
        if (pNumeroItem > 0)
            sql.Add("   AND IPE.NUMITE = :NUMITE");
        sql.MoveToQuery();
        sql.SetParam("CODFIL", pPedido.Filial());
        sql.SetParam("NUMPED", pPedido.NumeroPedido());
        if (pNumeroItem > 0)
            sql.SetParam("NUMITE", pNumeroItem);
    });
    for (; !q->Eof(); q->Next())
        MontaPedidoDeCompraItem(*q, pPedido);
}

TPedidoDeCompraItem& TPedidoDeCompraDAO::MontaPedidoDeCompraItem(TDbQuery& q, TPedidoDeCompra& pPedido) {
    const auto t = [&](const char* c) { return q.FieldByName(c).AsString(); };
    // Blank text gives 0 instead of reaching StrToInt.
    const auto inteiro = [&](const char* c) { return Trim(t(c)).empty() ? 0 : StrToInt(Trim(t(c))); };
    // The item is in the order's list from here on, so an exception further down leaves it there
    // partly filled.
    TPedidoDeCompraItem& i = TPedidoDeCompraItem::Cria(pPedido.Chave + t("NUMITE"), &pPedido);
    i.NumeroItem = q.FieldByName("NUMITE").AsInteger();
    i.Situacao = TEnum::SituacaoPedidoDeCompraItemFromStr(t("FLGEST"));
    i.Quantidade = q.FieldByName("QTDITE").AsCurrency();

    auto p = std::make_unique<TProdutoServico>(Variant(t("FILMAT") + t("CODMAT") + t("CODCOR") + t("CODTAM")));
    p->Filmat = t("FILMAT");
    p->Codmat = t("CODMAT");
    p->Codcor = inteiro("CODCOR");
    p->Codtam = inteiro("CODTAM");
    p->RefPro = t("REFPRO");
    p->RefBas = t("REFBAS");
    p->CodExt = t("CODEXT");
    p->SetCodEan(t("CODEAN"));
    p->SetCodEanTrib(t("CODEAN_TRIB"));
    p->SetCodNcm(t("CODNCM"));
    p->NomPro = t("NOMPRO");
    p->FilMar = t("FILMAR");
    p->CodMar = t("CODMAR");
    p->CodigoFiscal = t("CODFIS");
    p->ReferenciaVenda = t("CODFIS");
    p->CodCEST = t("PRO_CODCES");
    p->CodEnqIPI = t("PRO_CODENQ");
    p->Classe1 = inteiro("CLASS1");
    p->Classe2 = inteiro("CLASS2");
    p->Classe3 = inteiro("CLASS3");
    p->Classe4 = inteiro("CLASS4");
    p->Departamento = inteiro("DEPART");
    p->PercentualImpostoImportacao = q.FieldByName("PER_II").AsCurrency();
    p->OrigemProduto = TEnum::OrigemProdutoFromInt(inteiro("ORIPRO"));
    p->CodSrv = t("CODSRV");
    p->IipTpr = t("IIPTPR");
    p->UsaLote = t("USALOT") == "T";
    p->LoteIndividualizadoDNA = t("LOTONL") == "T";
    i.SetProdutoServico(std::move(p));

    // A blank FILLOT means no batch, and Lote() stays null; the split and AtualizaLoteItemPedido
    // test for that.
    if (!Trim(t("FILLOT")).empty()) {
        auto l = std::make_unique<TLote>(t("FILLOT") + t("SEQLOT"));
        l->SetFilial(t("FILLOT"));
        l->SetSequen(t("SEQLOT"));
        l->Numero = t("NUMLOT");
        // The batch takes the item's whole quantity, since an item row refers to a single batch.
        l->Quantidade = i.Quantidade;
        i.SetLote(std::move(l));
    }
    return i;
}

// Takes the largest number plus one, so items 1, 2 and 5 give 6 and gaps aren't refilled. The
// order must already have an item row, because MAX over no rows is null.
int TPedidoDeCompraDAO::ProximoItemPedido(const TPedidoDeCompra& pPedido) {
    auto q = AbreConsultaLojane(FDB, [&](TSqlAdd& sql) {
        sql.Add("SELECT MAX(NUMITE) + 1 AS NUMITE FROM KV_IPE WHERE CODFIL = :CODFIL AND NUMPED = :NUMPED");
        sql.MoveToQuery();
        sql.SetParam("CODFIL", pPedido.Filial());
        sql.SetParam("NUMPED", pPedido.NumeroPedido());
    });
    return q->FieldByName("NUMITE").AsInteger();
}

// Only the key and the batch come from pItem; the other values are copied or computed from the
// stored source row, so unsaved changes in the object don't reach the new one. If the source row
// doesn't exist, nothing is inserted and no error is raised here.
void TPedidoDeCompraDAO::InsereItemPedido(const TPedidoDeCompraItem& pItem, int pNovoItem, Currency pNovaQtd) {
    const bool lote = pItem.Lote() != nullptr;
    auto q = FDB->NewQuery();
    TSqlAdd sql(q.get(), false);
    sql.Add("INSERT INTO KV_IPE (CODFIL, NUMPED, NUMITE, FLGEST, FILENT, FILMAT, CODMAT, CODCOR, CODTAM, CODMOE,");
    sql.Add("       UNICOM, UNIVEN, IPIITE, VLRVEN, FILICO, SEQICO, ICMITE, VLRDES, CODBUS, CODMUL, VALCON, DATREB,");
    sql.Add("       FILIVE, SEQIVE, NUMIVE, VLRUNI, VLRITE, QTDITE, FILORI, PEDORI, ITEORI, QTDCAN, QTDENT, BASICM,");
    // Without a batch in pItem the two columns are left out, so the source row's batch isn't
    // copied either.
    sql.Add(std::string("       VLRICM, OUTICM, ISEICM, ATU_EM, QTDPED") + (lote ? ", FILLOT, SEQLOT)" : ")"));
    sql.Add("SELECT CODFIL, NUMPED, :NUMITE, FLGEST, FILENT, FILMAT, CODMAT, CODCOR, CODTAM, CODMOE,");
    sql.Add("       UNICOM, UNIVEN, IPIITE, VLRVEN, FILICO, SEQICO, ICMITE, VLRDES, CODBUS, CODMUL, VALCON, DATREB,");
    // The source's key goes into FILORI, PEDORI and ITEORI, which ties the new row to the item it
    // was split from; QTDCAN and QTDENT start at 0. The column order here must match the INSERT
    // list exactly.
    sql.Add("       FILIVE, SEQIVE, NUMIVE, VLRUNI, " + Parcela("VLRITE") + ", :QTD, CODFIL, NUMPED, NUMITE, 0, 0,");
    // VLRICM is computed from the split's base rather than prorated: a BASICM share of 20 with
    // ICMITE 18 gives 3.60.
    sql.Add("       " + Parcela("BASICM") + ", " + Parcela("BASICM") + " * (ICMITE / 100), " + Parcela("OUTICM") + ",");
    sql.Add("       " + Parcela("ISEICM") + ", Agora(), :QTD / VALCON" + (lote ? ", :FILLOT, :SEQLOT" : ""));
    sql.Add("  FROM KV_IPE WHERE CODFIL = :OLD_CODFIL AND NUMPED = :OLD_NUMPED AND NUMITE = :OLD_NUMITE");
    sql.MoveToQuery();
    // :NUMITE is the new number and :OLD_NUMITE the source's; swapping them would copy from the
    // wrong row.
    sql.SetParam("NUMITE", pNovoItem);
    sql.SetParam("QTD", pNovaQtd);
    sql.SetParam("OLD_CODFIL", pItem.PedidoDeCompra()->Filial());
    sql.SetParam("OLD_NUMPED", pItem.PedidoDeCompra()->NumeroPedido());
    sql.SetParam("OLD_NUMITE", pItem.NumeroItem);
    if (lote) {
        sql.SetParam("FILLOT", pItem.Lote()->Filial());
        sql.SetParam("SEQLOT", pItem.Lote()->Sequen());
    }
    q->ExecSQL();
}

// Takes off the source what InsereItemPedido gave the new row, with the same expressions, so both
// must change together or the two rows stop adding up to the original. With QTDITE 20, QTDPED 10,
// VALCON 2, VLRITE 100 and a split of 4, the source keeps 16, 8 and 80 and the new row gets 4, 2
// and 20.
void TPedidoDeCompraDAO::AtualizaItemPedidoOrigem(const TPedidoDeCompraItem& pItem, Currency pNovaQtd) {
    const bool lote = pItem.Lote() != nullptr;
    auto q = FDB->NewQuery();
    TSqlAdd sql(q.get(), false);
    sql.Add("UPDATE KV_IPE SET VLRITE = VLRITE - " + Parcela("VLRITE") + ",");
    sql.Add("       BASICM = BASICM - " + Parcela("BASICM") + ",");
    // Relies on the standard SQL rule that right-hand sides read the row as it was before the
    // update: BASICM and QTDPED are changed by this same statement.
    sql.Add("       VLRICM = VLRICM - " + Parcela("BASICM") + " * (ICMITE / 100),");
    sql.Add("       OUTICM = OUTICM - " + Parcela("OUTICM") + ",");
    sql.Add("       ISEICM = ISEICM - " + Parcela("ISEICM") + ",");
    sql.Add(std::string("       QTDITE = QTDITE - :QTD, QTDPED = QTDPED - :QTD / VALCON") +
            (lote ? ", FILLOT = :FILLOT, SEQLOT = :SEQLOT" : ""));
    sql.Add(" WHERE CODFIL = :CODFIL AND NUMPED = :NUMPED AND NUMITE = :NUMITE");
    sql.MoveToQuery();
    sql.SetParam("QTD", pNovaQtd);
    ChaveItem(sql, pItem);
    // The batch in pItem is written to the source row too; without one, the stored batch stays as
    // it is.
    if (lote) {
        sql.SetParam("FILLOT", pItem.Lote()->Filial());
        sql.SetParam("SEQLOT", pItem.Lote()->Sequen());
    }
    q->ExecSQL();
}

// Returns the new item, owned by the order's list, or null when no row was loaded for it. pItem
// isn't changed: its Quantidade still holds the quantity from before the split.
TPedidoDeCompraItem* TPedidoDeCompraDAO::CriaNovoItemPedido(TPedidoDeCompraItem& pItem, Currency pNovaQtd) {
    // Runs one step and puts the step's name before the error text, so the message tells which of
    // the three statements failed. The reload further down isn't wrapped.
    const auto passo = [](const char* pTexto, auto&& pPasso) {
        try {
            return pPasso();
        } catch (const std::exception& e) {
            throw TKorvelException(std::string(pTexto) + e.what());
        }
    };
    TPedidoDeCompra& pedido = *pItem.PedidoDeCompra();
    const int n =
        passo("Erro ao obter próximo item do pedido de compra. Erro: ", [&] { return ProximoItemPedido(pedido); });
    // The insert must come before the update: if the whole quantity is split off, the update
    // leaves QTDPED at 0, and the insert would then divide by it.
    passo("Erro ao inserir item do pedido de compra. Erro: ", [&] { InsereItemPedido(pItem, n, pNovaQtd); });
    passo("Erro ao atualizar item do pedido de compra. Erro: ", [&] { AtualizaItemPedidoOrigem(pItem, pNovaQtd); });
    // The list is indexed from 0, so the old count is the new item's position: with 3 items
    // before, it is at index 3.
    const int antes = pedido.Itens().Count();
    CarregaItensPedido(pedido, n);
    return pedido.Itens().Count() > antes ? pedido.Itens()[antes] : nullptr;
}

// Reports errors through result instead of raising them, and logs the message. pNovoItem is 0 on
// failure, but also with tfOk when the split item couldn't be loaded, so check both.
void TPedidoDeCompraDAO::CriaNovoItemPedido(TPedidoDeCompraItem& pItem, int& pNovoItem, TRetorno& result,
                                            Currency pNovaQtd) {
    try {
        TPedidoDeCompraItem* novo = CriaNovoItemPedido(pItem, pNovaQtd);
        pNovoItem = novo ? novo->NumeroItem : 0;
        result = {tfOk, {}};
    } catch (const std::exception& e) {
        pNovoItem = 0;
        result = {tfErro, e.what()};
        GravaLog(result.Mensagem, true);
    }
}

// Both the item and its batch are required; a batch can be set or replaced here, not removed.
void TPedidoDeCompraDAO::AtualizaLoteItemPedido(TPedidoDeCompraItem* pItem) {
    TPedidoDeCompraItem& i = ItemInformado(pItem);
    if (!i.Lote())
        throw TKorvelException("Lote não informado!");
    auto q = FDB->NewQuery();
    TSqlAdd sql(q.get(), false);
    sql.Add("UPDATE KV_IPE SET FILLOT = :FILLOT, SEQLOT = :SEQLOT");
    sql.Add(" WHERE CODFIL = :CODFIL AND NUMPED = :NUMPED AND NUMITE = :NUMITE");
    sql.MoveToQuery();
    sql.SetParam("FILLOT", i.Lote()->Filial());
    sql.SetParam("SEQLOT", i.Lote()->Sequen());
    ChaveItem(sql, i);
    q->ExecSQL();
}

void TPedidoDeCompraDAO::AtualizaVendaItemPedido(TPedidoDeCompraItem* pItem) {
    TPedidoDeCompraItem& i = ItemInformado(pItem);
    if (!i.ItemDeVenda)
        throw TKorvelException("Venda não informado!");
    // The cast gives null when the sale item's document is missing or of another type; FILIVE and
    // SEQIVE are then written empty, while NUMIVE and QTDENT are still filled.
    const auto* venda = dynamic_cast<const TDocEmitido*>(i.ItemDeVenda->DocEmitido);
    auto q = FDB->NewQuery();
    TSqlAdd sql(q.get(), false);
    sql.Add("UPDATE KV_IPE SET FILIVE = :FILIVE, SEQIVE = :SEQIVE, NUMIVE = :NUMIVE, QTDENT = :QTDENT,");
    sql.Add("       FLGEST = 'E'");
    sql.Add(" WHERE CODFIL = :CODFIL AND NUMPED = :NUMPED AND NUMITE = :NUMITE");
    sql.MoveToQuery();
    sql.SetParam("FILIVE", venda ? venda->Filial.Texto() : std::string());
    sql.SetParam("SEQIVE", venda ? venda->Sequen.Texto() : std::string());
    sql.SetParam("NUMIVE", i.ItemDeVenda->NumeroItem);
    // The sale's quantity replaces QTDENT and isn't added to it, and FLGEST becomes 'E' whatever
    // the quantity is.
    sql.SetParam("QTDENT", i.ItemDeVenda->Quantidade);
    ChaveItem(sql, i);
    q->ExecSQL();
}

// The item serves only to reach its order. The whole order's status changes without a look at its
// other items, so the caller decides when that is due; Situacao in memory keeps its old value.
void TPedidoDeCompraDAO::AtualizaPedidoParaEntreque(TPedidoDeCompraItem* pItem) {
    TPedidoDeCompraItem& i = ItemInformado(pItem);
    auto q = FDB->NewQuery();
    TSqlAdd sql(q.get(), false);
    sql.Add("UPDATE KV_PED SET FLGEST = 'Y' WHERE CODFIL = :CODFIL AND NUMPED = :NUMPED");
    sql.MoveToQuery();
    sql.SetParam("CODFIL", i.PedidoDeCompra()->Filial());
    sql.SetParam("NUMPED", i.PedidoDeCompra()->NumeroPedido());
    q->ExecSQL();
}

// The DAV document's periphery of the items: the marks of the items for the replication, a medicine's duration, the
// copy of a DAV and the gift-list items.
#include "sales/dav/DocumentoPedix.h"

#include "platform/data/EditMode.h"
#include "platform/data/TDbDataSet.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/MessageAnswerer.h"
#include "platform/rtl/StrUtils.h"
#include "platform/rtl/TStringList.h"
#include "sales/dav/CamposLinha.h"
#include "sales/dav/EscreveCampo.h"
#include "sales/dav/KVDPEDIX.h"
#include "sales/dav/PercorreLinhas.h"
#include "sales/dav/TControlesDesligados.h"
#include "sales/dav/TelaPedix.h"
#include "sales/foundation/ArrayVariant.h"
#include "sales/foundation/KVUTipoMensagem.h"
#include "shared/base/KVUFuncoes.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <initializer_list>
#include <string>

using namespace campos_linha;

namespace {

// Runs f on every item that is not cancelled, first to last, each posted after it; the last item ends current.
template <class F> void PercorreItensAbertos(TDataSet& itens, F&& f) {
    // The controls stay off until this object leaves scope, so the closing Last() is still
    // covered. f finds the row in edit and must neither post it nor move off it, because Post()
    // and Next() act on the current row.
    TControlesDesligados desligados(itens);
    itens.First();
    while (!itens.Eof()) {
        // A cancelled row is passed over before it goes into edit, so its mark keeps the value it
        // had.
        if (Texto(itens, "FLGEST") != "C") {
            EnsureEditing(itens);
            f();
            itens.Post();
        }
        itens.Next();
    }
    itens.Last();
}

} // namespace

void TDocumentoPedix::bt_MarcarTodosClick() {
    EscreveLogPedido("bt_MarcarTodosClick", "1");
    TDataSet& itens = Dados().qr_Item;
    PercorreItensAbertos(itens, [&] { EscreveCampo(itens, "REPLICAR", "T"); });
}

void TDocumentoPedix::bt_DesmarcarTodosClick() {
    EscreveLogPedido("bt_DesmarcarTodosClick", "1");
    TDataSet& itens = Dados().qr_Item;
    PercorreItensAbertos(itens, [&] { EscreveCampo(itens, "REPLICAR", "F"); });
}

void TDocumentoPedix::bt_InverteSelecaoClick() {
    EscreveLogPedido("bt_InverteSelecaoClick", "1");
    TDataSet& itens = Dados().qr_Item;
    // Anything other than "F" turns into "F", an empty mark included; only "F" becomes "T".
    PercorreItensAbertos(itens, [&] { EscreveCampo(itens, "REPLICAR", Texto(itens, "REPLICAR") == "F" ? "T" : "F"); });
}

// Divides the item's total quantity by its daily consumption and writes whole days to DIADUR. With
// QTDITE 2, QTDEMB 30, CONAPL 1, APLICA 1, REPETE 3 and PERIOD "D", 60 at 3 a day gives 20 days.
void TDocumentoPedix::CalculaDuracaoDoRemedio() {
    EscreveLogPedido("CalculaDuracaoDoRemedio", "1");
    TDataSet& itens = Dados().qr_Item;
    try {
        const double total = Numero(itens, "QTDITE") * Numero(itens, "QTDEMB");
        // Rounded to four places before the test, so a CONAPL of 0.00003 counts as zero and is not
        // used as a divisor. In that case duracao stays 0 and DIADUR receives 0.
        const double conapl = ArredondaValor(Numero(itens, "CONAPL"), 4);
        double duracao = 0;
        if (conapl > 0) {
            const std::string periodo = Trim(Texto(itens, "PERIOD"));
            // The consumption is brought to one day: a weekly figure is divided by 7, a monthly
            // one by 30. With "M", a diario of 15 becomes 0.5 a day, so a total of 60 lasts 120
            // days. Another period leaves consumo at 0.
            const double diario = Numero(itens, "APLICA") / conapl * Numero(itens, "REPETE");
            double consumo = 0;
            if (periodo == "D")
                consumo = diario;
            else if (periodo == "S")
                consumo = diario / 7;
            else if (periodo == "M")
                consumo = diario / 30;
            if (consumo == 0)
                return; // no consumption to divide by: the duration stays
            // Part days are dropped: 100 at 3 a day gives 33. The result is capped at 999 when it
            // is written.
            duracao = std::trunc(total / consumo);
        }
        Escreve(itens, "DIADUR", std::min(duracao, 999.0));
    } catch (const std::exception&) {
        // the duration stays as it was
    }
}

// ---- Copying a DAV

bool TDocumentoPedix::CopiePedido(const std::string& CodFil, const std::string& TipPed, const std::string& NumPed) {
    // Returns false when the source is refused, otherwise whether the open DAV has items at the
    // end. The source is read and checked before this method writes any field of the open DAV.
    EscreveLogPedido("CopiePedido", "1");
    TdmPedix& dm = Dados();
    TDataSet& cab = dm.qr_Pedido;
    TDataSet& itens = dm.qr_Item;
    auto aviso = [&](const std::string& pTexto) { Tela().Informa(pTexto, "Aviso", TTipoMensagem::Aviso); };
    // 1.
    Tela().PermiteNovosItens();
    // 2. both queries are freed with the scope
    TDbDataSet origemItens(&dm.Conexao());
    // The inner join to KV_GRA supplies REFPRO, while the left join to KV_BSC keeps items that
    // have no row there, with FILTIN and SEQTIN null. Ordering by NUMITE adds the copies in the
    // source's sequence.
    origemItens.SQL().SetText(R"(SELECT GRA.REFPRO, IOR.QTDITE, IOR.QTDENT, IOR.NUMFOR, IOR.MONTAR, IOR.FLGEST,
       BSC.FILTIN, BSC.SEQTIN, IOR.TIPENT
  FROM KV_IOR IOR
  JOIN KV_GRA GRA ON GRA.FILMAT = IOR.FILMAT AND GRA.CODMAT = IOR.CODMAT AND GRA.CODCOR = IOR.CODCOR
                 AND GRA.CODTAM = IOR.CODTAM
  LEFT JOIN KV_BSC BSC ON BSC.FILPED = IOR.CODFIL AND BSC.TIPPED = IOR.TIPPED AND BSC.NUMPED = IOR.NUMPED
                      AND BSC.ITEPED = IOR.NUMITE
 WHERE IOR.CODFIL = :CODFIL AND IOR.TIPPED = :TIPPED AND IOR.NUMPED = :NUMPED
   AND IOR.QTDITE > 0 AND IOR.FLGEST <> 'C'
 ORDER BY IOR.NUMITE)");
    origemItens.ParamByName("CODFIL").SetAsString(CodFil);
    origemItens.ParamByName("TIPPED").SetAsString(TipPed);
    origemItens.ParamByName("NUMPED").SetAsString(NumPed);
    origemItens.Open();
    // 3.
    if (origemItens.IsEmpty()) {
        aviso("O DAV possui apenas itens cancelados, não poderá ser copiado.");
        return false;
    }
    // 4. to 7.
    if (!PedidoCopiavel) {
        // With PedidoCopiavel set this whole block is skipped: the header is not copied, the
        // e-commerce rules are not tested and the method goes straight to the items.
        TDbDataSet origem(&dm.Conexao());
        origem.SQL().SetText(R"(SELECT FILCLI, CODCLI, DATENT, NUMBLO, VLRFRE, FILPGT, CODPGT, TIPENT, VLRDES, DATPRI,
       CODFIN, OBSERV, NUMRES, FILENT, NUMENT, NUMFAT, NUMCOB, FILFAT, FILCOB, ABATIM, FILGUI, CODGUI, FLGECO,
       CODFIL, TIPPED, NUMPED, FLGEST, CODVEI, FILTRA, CODTRA, CODFRE
  FROM KV_ORC
 WHERE CODFIL = :CODFIL AND TIPPED = :TIPPED AND NUMPED = :NUMPED)");
        origem.ParamByName("CODFIL").SetAsString(CodFil);
        origem.ParamByName("TIPPED").SetAsString(TipPed);
        origem.ParamByName("NUMPED").SetAsString(NumPed);
        origem.Open();
        // 6.
        const bool ecommerce = !Trim(origem.FieldByName("FLGECO").AsString()).empty();
        const bool cancelado = origem.FieldByName("FLGEST").AsString() == "C";
        const char* recusa = nullptr;
        // The status rule is opposite for the two kinds: an e-commerce source must have FLGEST
        // "C", any other must not. The branch is tested first, so an e-commerce DAV of another
        // branch is refused even when cancelled.
        if (ecommerce && origem.FieldByName("CODFIL").AsString() != FilialPedido)
            recusa = "Não é possível copiar uma DAV de e-commerce de outra filial.";
        else if (ecommerce && !cancelado)
            recusa = "Só é possível copiar uma DAV de e-commerce após sua desistência.";
        else if (!ecommerce && cancelado)
            recusa = "Não é possível copiar uma DAV/Pré-Venda que teve desistência.";
        if (recusa) {
            aviso(recusa);
            return false;
        }
        // 7.
        auto copia = [&](std::initializer_list<const char*> pCampos) {
            // Each name must exist in both datasets, as the value goes to the header field of the
            // same name.
            for (const char* c : pCampos)
                Escreve(cab, c, origem.FieldByName(c).Value());
        };
        Escreve(cab, "DAV_GRAVAR", "T");
        copia({"FILCLI", "CODCLI", "DATENT", "NUMBLO", "VLRFRE"});
        Escreve(cab, "VLRFRE_CALC", 0.0);
        // A freight of 15.00 gives "T"; one that rounds to zero at four places gives "F".
        Escreve(cab, "EMIDES", ArredondaValor(origem.FieldByName("VLRFRE").AsFloat(), 4) > 0 ? "T" : "F");
        copia({"FILPGT", "CODPGT", "TIPENT", "VLRDES", "DATPRI", "CODFIN", "OBSERV", "NUMRES", "ABATIM", "FLGECO"});
        Escreve(cab, "COPIADO", "T");
        Escreve(cab, "CODFIL_COPIADO", CodFil);
        Escreve(cab, "TIPPED_COPIADO", TipPed);
        Escreve(cab, "NUMPED_COPIADO", NumPed);
        AbreQueryConfigImpostos();
        Tela().ConfirmaClienteCopiado();
        // Copied after ConfirmaClienteCopiado, so anything that step puts in these fields gives
        // way to the source's values.
        copia({"FILENT", "NUMENT", "NUMFAT", "NUMCOB", "FILFAT", "FILCOB", "FILGUI", "CODGUI", "CODVEI", "FILTRA",
               "CODTRA", "CODFRE"});
    }
    // 8.
    {
        TControlesDesligados desligados(itens);
        itens.Last();
        for (origemItens.First(); !origemItens.Eof(); origemItens.Next()) {
            itens.Append();
            // The number is filled in once a row has been appended. Clearing the flag keeps the
            // next items of the copy from repeating the step.
            if (NumeroPendente) {
                PreencheNumPed();
                NumeroPendente = false;
            }
            Inicializa();
            IniciaItem();
            const double qtd = origemItens.FieldByName("QTDITE").AsFloat();
            Escreve(itens, "ITEM_INSERIR", "T");
            Escreve(itens, "NOVO_ITEM", "T");
            for (const char* c : {"REFPRO", "NUMFOR", "QTDITE", "MONTAR"})
                Escreve(itens, c, origemItens.FieldByName(c).Value());
            // Both auxiliary quantities start equal to the copied one, so a comparison with QTDITE
            // finds no change yet.
            Escreve(itens, "OLD_QTDITE", qtd);
            Escreve(itens, "AUX_QTDITE", qtd);
            Escreve(itens, "FILTIN", origemItens.FieldByName("FILTIN").AsString());
            Escreve(itens, "SEQTIN", origemItens.FieldByName("SEQTIN").AsString());
            // a refused entry removed its row: the current row is another item, left alone
            if (!Tela().EntraCodigoCopiado())
                continue;
            const std::string tipo = origemItens.FieldByName("TIPENT").AsString();
            // Written after the code entry, so a TIPENT set by that step gives way to the
            // source's. FILRES is derived from the same type and has to change with it.
            Escreve(itens, "TIPENT", tipo);
            Escreve(itens, "FILRES", Obtem_FilRes(tipo));
            itens.Post();
        }
    }
    // 9.
    const bool copiou = itens.Active() && !itens.IsEmpty();
    // The test is on the whole item list, so items that were there before the copy count too. The
    // plan refresh can change prices and instalments, which is why the save comes after it.
    if (copiou) {
        AtualizaPlano(false);
        GravaDavPreVenda("TfrmPedix.CopiePedido");
        AplicaAtualizacoesTinta();
        ItemSemQuantidade.clear();
        Tela().PermiteNovosItens();
    }
    EscreveLogPedido("CopiePedido", "2");
    return copiou;
}

// ---- Gift-list items

bool TDocumentoPedix::LocalizaItemSemLista(const std::string& Ref) {
    // Makes current the first open item with this reference and an empty FILILI. The walk goes on
    // after a match, so achado keeps the first row number; 0 stands for none, and the cursor is
    // then not repositioned here.
    EscreveLogPedido("LocalizaItemSemLista", "1");
    TDataSet& itens = Dados().qr_Item;
    int achado = 0;
    PercorreLinhas(itens, [&](int pLinha) {
        if (achado == 0 && Texto(itens, "FLGEST") != "C" && Texto(itens, "REFPRO") == Ref &&
            Trim(Texto(itens, "FILILI")).empty())
            achado = pLinha;
    });
    if (achado == 0)
        return false;
    TControlesDesligados desligados(itens);
    itens.SetRecNo(achado);
    return true;
}

bool TDocumentoPedix::NovoItemReferencia(const std::string& pRef, std::string pQtd, const std::string& pFilPre,
                                         const std::string& pCodPre, const std::string& pFilIli,
                                         const std::string& pSeqIli, const std::string& pNumIli) {
    Dados().qr_Item.Append();
    // An empty or "0" quantity becomes 1, and text that is not a number also ends as 1 through
    // StrToFloatDef below.
    if (pQtd.empty() || pQtd == "0")
        pQtd = "1";
    if (NumeroPendente) {
        PreencheNumPed();
        NumeroPendente = false;
    }
    IniciaItem();
    return AtualizaGridItens(pRef, "", "", 0, 0, pFilPre, pCodPre, StrToFloatDef(pQtd, 1), false, 0, 0, 0, "", "", "",
                             "", "", pFilIli, pSeqIli, pNumIli);
}

// Each selected line is either linked to an open item of the DAV or added as a new one. The plan,
// the taxes and the save come once after the loop, not per item.
void TDocumentoPedix::btnInserirItemListaPresenteClick() {
    EscreveLogPedido("btnInserirItemListaPresenteClick", "1");
    TdmPedix& dm = Dados();
    TDataSet& cab = dm.qr_Pedido;
    TDataSet& itens = dm.qr_Item;
    // 1.
    Tela().LiberaFoco();
    // The price table is found once, and the same pair goes to each new item of this selection.
    std::string filPre, codPre;
    TabelaUtilizada(filPre, codPre);
    // 2.
    TStringList lista;
    if (!Tela().SelecionaItensListaPresente(lista) || lista.Count() == 0)
        return;
    // 3.
    for (int i = 0; i < lista.Count(); ++i) {
        TArrayVariant partes;
        // "ABC;1;25;003;2" gives reference ABC, filIli 1, seqIli 25 padded with spaces on the left
        // to ten characters, numIli 3 and quantity 2.
        TextoParaArrayVariant(lista[i], ";", partes);
        auto parte = [&](size_t n) {
            // A missing part reads as an empty string, so a shorter line is accepted: without part
            // 3 numIli is "0", and without part 4 a new item gets quantity 1.
            return n < partes.size() && !partes[n].empty() ? partes[n][0].AsString() : std::string();
        };
        const std::string ref = Trim(parte(0));
        const std::string filIli = parte(1);
        const std::string seqIli = PreencheEsquerda(Trim(parte(2)), U' ', 10);
        const std::string numIli = std::to_string(StrToIntDef(Trim(parte(3)), 0));
        const std::string qtd = Trim(parte(4));
        // 4.
        if (LocalizaItemSemLista(ref) &&
            Tela().Pergunta("Produto " + ref + " - " + Texto(itens, "DESMAT") + " " + Texto(itens, "ESPMAT") +
                                "\r\n já foi adicionado anteriormente. Deseja vincular ao item da lista de presente "
                                "selecionado?\r\n\r\nATENÇÃO: Caso opte por não vincular será criado um novo item.",
                            "Aviso", TTipoMensagem::SimNao) == idYes) {
            // The row in edit is the one LocalizaItemSemLista made current, the same one the
            // question describes. Any answer but yes goes on to create a new item.
            EnsureEditing(itens);
            VinculaItemListaPresente(true, filIli, seqIli, numIli);
            itens.Post();
            continue;
        }
        // 5.
        if (!NovoItemReferencia(ref, qtd, filPre, codPre, filIli, seqIli, numIli))
            continue;
        if (ItemUsaLote(itens)) {
            Tela().EscolheLoteNovoItem();
            // the item priced again without the grid's field event
            TSemEventoItens semEvento(Tela());
            // The lot is chosen after the item was already entered with a price, so the price, the
            // total and the freight are worked out again, in that order.
            PrecificaItemAtual(true);
            CalculeTotal();
            CalculeFrete();
        }
        DefineDataEntregaItem();
    }
    // 6.
    if (itens.Active() && !itens.IsEmpty()) {
        // CalculaPlano returns early unless a plan calculation is pending. The taxes follow it and
        // the save is last, so the stored DAV has both results.
        CalculaPlano();
        CalculaImpostos(cab, itens, dm.qr_Plano, true);
        GravaDavPreVenda("TfrmPedix.btnInserirItemListaPresenteClick");
    }
    // Reached also when no item was added, but not when the selection was given up.
    Tela().LimpaReferencia();
    EscreveLogPedido("btnInserirItemListaPresenteClick", "2");
}

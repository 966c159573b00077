// Cancelling and deleting the items of the DAV screen, with the tint manufacturings they belong to, and the removal
// of a service of an item.
#include "sales/dav/KVFPEDIX.h"

#include "platform/data/EditMode.h"
#include "platform/data/TDbDataSet.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/MessageAnswerer.h"
#include "platform/rtl/StrUtils.h"
#include "platform/rtl/TDateTime.h"
#include "platform/ui/TMappedComboBox.h"
#include "sales/dav/CamposLinha.h"
#include "sales/dav/EscreveCampo.h"
#include "sales/dav/KVDPEDIX.h"
#include "sales/dav/PercorreLinhas.h"
#include "sales/dav/TControlesDesligados.h"
#include "sales/dialogs/TSequence.h"
#include "sales/foundation/KVUMensagem.h"
#include "sales/foundation/KVUTipoMensagem.h"
#include "shared/base/KVUFuncoes.h"
#include "shared/base/KVUKorvelException.h"

#include <string>

using namespace campos_linha;

namespace {

// Takes items out of the DAV in one of two ways: cancelling sets FLGEST to "C", while deletion
// also sets ITEM_EXCLUIR to "T". ModoRemocaoItem chooses between them from the current row of
// qr_Item, which the methods here share, so a caller must position it first. DoCancelaItem runs
// its steps through ExecutaCadeia and supplies the tint and item steps itself, whereas
// DoExcluiItem calls its recalculations directly. RemoveItensTinta clears the tint manufacturing
// first and then sends its items down one of those two paths.
const char* const kErroTinta = "Erro ao cancelar a fabricação do Sistema Tintométrico no orçamento.\r\n";

} // namespace

// Answers 2 when the current item may be deleted, 1 when it has rows in KV_IVO, and 0 for type
// "P", the sole remaining item or a recorded additional service. The tests short-circuit, so the
// KV_IVO query runs only after the others have failed. RemoveItensTinta treats 0 and 1 alike and
// cancels for both.
int TfrmPedix::ModoRemocaoItem() {
    if (cbTipOrc->Value() == "P" || UnicoItem() || PossuiServicoAdicionalGravado())
        return 0;
    return PossuiSeparacao() ? 1 : 2;
}

// Counts rows not marked ITEM_EXCLUIR = "T"; a row that is merely cancelled still counts. The
// counter stops at 2, enough to tell one from several: rows unmarked, marked, unmarked give 2 and
// false, while unmarked, marked gives 1 and true. An empty dataset gives 0 and therefore false.
bool TfrmPedix::UnicoItem() {
    EscreveLogPedido("UnicoItem", "1");
    TDataSet& itens = dmPedix().qr_Item;
    int restantes = 0;
    {
        TControlesDesligados congelado(itens);
        // The edit state is noted before the walk and put back after it, so a caller in the middle
        // of changing an item can go on writing.
        const bool editando = IsEditing(itens);
        PercorreLinhas(itens, [&](int) {
            if (restantes <= 1 && Texto(itens, "ITEM_EXCLUIR") != "T")
                ++restantes;
        });
        if (editando)
            EnsureEditing(itens);
    }
    EscreveLogPedido("UnicoItem", "2");
    return restantes == 1;
}

bool TfrmPedix::PossuiSeparacao() {
    EscreveLogPedido("PossuiSeparacao", "1");
    TdmPedix& dm = dmPedix();
    TDataSet& itens = dm.qr_Item;
    TDbDataSet& q = dm.qr_UsoGeral;
    q.Close();
    // The four keys come from the current item. A COUNT without grouping returns one row even when
    // nothing matches, so QTD can be read without testing for an empty result.
    q.SQL().SetText("SELECT COUNT(*) AS QTD FROM KV_IVO WHERE FILPED = :FILPED AND TIPPED = :TIPPED"
                    " AND NUMPED = :NUMPED AND NUMITE = :NUMITE");
    q.ParamByName("FILPED").SetAsString(Texto(itens, "CODFIL"));
    q.ParamByName("TIPPED").SetAsString(Texto(itens, "TIPPED"));
    q.ParamByName("NUMPED").SetAsString(Texto(itens, "NUMPED"));
    q.ParamByName("NUMITE").SetAsInteger(itens.FieldByName("NUMITE").AsInteger());
    q.Open();
    const bool possui = q.FieldByName("QTD").AsInteger() > 0;
    q.Close();
    EscreveLogPedido("PossuiSeparacao", "2");
    return possui;
}

// Looks through the current item's additional services for a non-blank OLD_FLGEST. A closed
// dataset counts as having none.
bool TfrmPedix::PossuiServicoAdicionalGravado() {
    TdmPedix& dm = dmPedix();
    TDataSet& adicionais = dm.qr_SrvAdicionais;
    if (!adicionais.Active())
        return false;
    const std::string numIte = Texto(dm.qr_Item, "NUMITE");
    const std::string filtro = adicionais.Filter();
    const bool filtrado = adicionais.Filtered();
    // The destructor puts the previous filter back on every way out, including an exception in the
    // walk. It holds a reference to filtro, which must stay declared before it so that it is
    // destroyed later.
    struct TRestaura {
        TDataSet& d;
        const std::string& f;
        bool ligado;
        ~TRestaura() {
            d.SetFilter(f);
            d.SetFiltered(ligado);
        }
    } restaura{adicionais, filtro, filtrado};
    adicionais.SetFilter("NUMITE = '" + Trim(numIte) + "'");
    adicionais.SetFiltered(true);
    bool gravado = false;
    PercorreLinhas(adicionais, [&](int) { gravado = gravado || !Trim(Texto(adicionais, "OLD_FLGEST")).empty(); });
    return gravado;
}

// Returns quietly for a closed or empty dataset, a row without REFPRO or an item already
// cancelled. A zero quantity or a tint already in the queue raises an error before any item is
// changed.
void TfrmPedix::DoCancelaItem() {
    EscreveLogPedido("DoCancelaItem", "1");
    TdmPedix& dm = dmPedix();
    TDataSet& itens = dm.qr_Item;
    // 1.
    if (!itens.Active() || itens.IsEmpty() || Trim(Texto(itens, "REFPRO")).empty() || Texto(itens, "FLGEST") == "C")
        return;
    // 2.
    if (R4(Numero(itens, "QTDITE")) == 0)
        throw TKorvelException("Informe a quantidade do item para cancelá-lo.");
    // The item's key is copied now because the tint step moves the cursor to other rows; numIte is
    // later used to find the way back.
    const std::string codFil = Texto(itens, "CODFIL"), numPed = Texto(itens, "NUMPED"), tipPed = Texto(itens, "TIPPED");
    const int numIte = itens.FieldByName("NUMITE").AsInteger();
    // 3.
    ItemTinta = PossuiItemTinta(codFil, numPed, tipPed, numIte, false);
    if (ItemTinta && TintasNaFila)
        throw TKorvelException("Não é permitido cancelar uma tinta quando as tintas do DAV já foram enviadas para "
                               "Fila de Dispensa.");
    // Tells the error path below whether at least one item was marked as cancelled, be it this one
    // or another of the same tint.
    bool cancelou = false;
    // Works on whichever row is current, so both the tint step and the item step must be
    // positioned before calling it.
    auto cancela = [&] {
        Escreve(itens, "FLGEST", Variant(std::string("C")));
        VinculaItemListaPresente(false, "", "", "");
        cancelou = true;
    };
    // 4. the tint the item belongs to; 5. the item, the plan, the taxes, the freight and the write; the totals.
    TStringList itensTinta;
    const TRetChecaTinta tinta = ChecaTinta(codFil, numPed, tipPed, numIte, itensTinta);
    // Steps that ExecutaCadeia leaves to this method. After the tint's items are cancelled the
    // cursor is on another row, so Locate returns to the requested item before the item step runs.
    const auto proprio = [&](TPassoCalculo pPasso) {
        switch (pPasso) {
        case TPassoCalculo::CancelaTinta:
            CancelaItensDaTinta(tinta, itensTinta, cancela);
            itens.Locate("NUMITE", Variant(numIte));
            return;
        case TPassoCalculo::CancelaItem:
            cancela();
            CancelaSrvAdicionalItem(numIte, "");
            ApagaDetalheItem(itens);
            return;
        default:
            TotalizaServicosAdicionais();
        }
    };
    // The line in two parts: the cancellation, then the totals, which also follow an error once the item is
    // cancelled.
    const auto parte = [&](bool pTotais) {
        ExecutaCadeia(TGatilhoCalculo::DoCancelaItem, "TfrmPedix.BtnCancelaClick", proprio, [&](TCondicaoPasso pSe) {
            // The first pass takes the item's cancellation steps, plus the tint ones if a tint was
            // found; the second takes only the totals. Without a tint, parte(false) therefore
            // accepts CancelamentoDoItem alone.
            if (pSe == TCondicaoPasso::TotaisDoCancelamento)
                return pTotais;
            return !pTotais && (pSe == TCondicaoPasso::CancelamentoDoItem || tinta.Encontrou);
        });
    };
    try {
        parte(false);
    } catch (...) {
        // 6.
        if (cancelou)
            parte(true);
        // The original error goes on to the caller once the totals match the items already
        // cancelled. If nothing was cancelled, the totals are left alone.
        throw;
    }
    // Stands outside the try, so an error in these totals does not run them a second time.
    parte(true);
    EscreveLogPedido("DoCancelaItem", "2");
}

// For FLGORI "S" the user must agree first; any other answer throws, which stops the caller before
// a single item is marked. Errors leave with the tint message in front of their own text.
void TfrmPedix::CancelaItensDaTinta(const TRetChecaTinta& tinta, const TStringList& itensTinta,
                                    const std::function<void()>& pCancela) {
    TDataSet& itens = dmPedix().qr_Item;
    try {
        if (tinta.FLGORI == "S" &&
            ExibeMensagem("Produto pertence a uma fabricação de tinta. Ao cancelar o item toda a fabricação "
                          "será cancelada.\r\nProdutos envolvidos: \r\n" +
                              tinta.Produtos + "Deseja prosseguir?",
                          "Aviso.", TTipoMensagem::SimNao) != idYes)
            throw Exception("");
        {
            TControlesDesligados congelado(itens);
            for (int i = 0; i < itensTinta.Count(); ++i) {
                // Text that is not a number becomes 0, and a number not found among the items is
                // skipped rather than treated as an error.
                const int outro = StrToIntDef(itensTinta[i], 0);
                if (!itens.Locate("NUMITE", Variant(outro)))
                    continue;
                // Each item is cancelled, saved and followed by its services and the plan before
                // the next Locate moves the cursor away.
                pCancela();
                GravaDavPreVenda("TfrmPedix.BtnCancelaClick");
                CancelaSrvAdicionalItem(outro, "");
                FPlanoPendente = true;
                CalculaPlano();
            }
            if (tinta.FLGORI == "S") {
                LimpaTinta(false, tinta.CODFIL, tinta.ID);
                LimpaTinta(true, tinta.CODFIL, tinta.ID);
            } else {
                CancelaTinta(tinta.CODFIL, tinta.ID, tinta.FLGORI);
            }
        }
        CalculaPlano();
    } catch (const std::exception& e) {
        throw Exception(std::string(kErroTinta) + e.what());
    }
}

void TfrmPedix::DoExcluiItem() {
    EscreveLogPedido("DoExcluiItem", "1");
    TDataSet& itens = dmPedix().qr_Item;
    // 1.
    if (!itens.Active() || itens.IsEmpty())
        return;
    // Read before the row is posted and renumbered, since the services are cancelled by this
    // number.
    const int numIte = itens.FieldByName("NUMITE").AsInteger();
    // 2. The last remaining item stays as a cancelled item.
    {
        TControlesDesligados congelado(itens);
        // Asked before the row is marked, so the item counts itself. With two unmarked rows the
        // answer is false and this one gets ITEM_EXCLUIR; for the last one it is true and only
        // FLGEST changes.
        const bool unico = UnicoItem();
        EnsureEditing(itens);
        Escreve(itens, "FLGEST", Variant(std::string("C")));
        if (!unico)
            Escreve(itens, "ITEM_EXCLUIR", Variant(std::string("T")));
        itens.Post();
    }
    // 3.
    CancelaSrvAdicionalItem(numIte, "");
    ApagaDetalheItem(itens);
    FPlanoPendente = true;
    CalculaPlano();
    // Must follow CancelaSrvAdicionalItem, which was given the item's number from before the
    // renumbering.
    Renumera();
    CalculeTotal();
    TotalizaServicosAdicionais();
    CalculeFrete();
    CalculaImpostos();
    // Saved last, so that the plan, numbering, totals, freight and taxes computed above are
    // already in place.
    GravaDavPreVenda("TfrmPedix.BtnCancelaClick");
    EscreveLogPedido("DoExcluiItem", "2");
}

// With FLGORI "S" the whole list is removed; otherwise only the current row is, and pItens is not
// used. The tint message is added only to errors from the tint stage, not to those from removing
// the items.
void TfrmPedix::RemoveItensTinta(const TStringList& pItens, const TRetChecaTinta& pTinta) {
    TDataSet& itens = dmPedix().qr_Item;
    TControlesDesligados congelado(itens);
    // 1.
    try {
        if (pTinta.FLGORI == "S") {
            LimpaTinta(false, pTinta.CODFIL, pTinta.ID);
            LimpaTinta(true, pTinta.CODFIL, pTinta.ID);
        } else if (ModoRemocaoItem() == 2) {
            ExcluirTinta(pTinta.CODFIL, pTinta.ID);
        } else {
            CancelaTinta(pTinta.CODFIL, pTinta.ID, pTinta.FLGORI);
        }
    } catch (const std::exception& e) {
        throw Exception(std::string(kErroTinta) + e.what());
    }
    // 2.
    auto remove = [this] {
        // The mode is asked again for each row because a removal can change it. Of two deletable
        // items, the first gets mode 2 and is deleted; the second is then the sole one, gets 0 and
        // is cancelled.
        if (ModoRemocaoItem() == 2)
            DoExcluiItem();
        else
            DoCancelaItem();
    };
    if (pTinta.FLGORI == "S") {
        for (int i = 0; i < pItens.Count(); ++i)
            if (itens.Locate("NUMITE", Variant(StrToIntDef(pItens[i], 0))))
                remove();
    } else {
        remove();
    }
}

void TfrmPedix::bt_DelSrvClick() {
    EscreveLogPedido("bt_DelSrvClick", "1");
    TDataSet& servicos = dmPedix().qr_Servicos;
    if (servicos.Active() && !servicos.IsEmpty() &&
        ExibeMensagem("Excluir o serviço?", "Confirmação", TTipoMensagem::SimNao) == idYes)
        servicos.Delete();
}

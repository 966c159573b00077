// Product code entry: the code and description cells of the items grid, the grid-cell search and the rows it
// creates, with the stock warning of the chosen cells.
#include "sales/dav/KVFPEDIX.h"

#include "platform/data/EditMode.h"
#include "platform/data/TDbDataSet.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/StrUtils.h"
#include "platform/ui/Controls.h"
#include "platform/ui/TComboDlg.h"
#include "platform/ui/TDbGrid.h"
#include "platform/ui/TLookupComboBox.h"
#include "platform/ui/TMappedComboBox.h"
#include "sales/dav/CamposLinha.h"
#include "sales/dav/EscreveCampo.h"
#include "sales/dav/KVDPEDIX.h"
#include "sales/dav/TControlesDesligados.h"
#include "sales/dav/TSaidaCodigoDesligada.h"
#include "sales/dav/TSemEventoGrade.h"
#include "sales/dav/TiposEntrega.h"
#include "sales/dialogs/TSequence.h"
#include "sales/foundation/ArrayVariant.h"
#include "sales/foundation/KVDDB.h"
#include "sales/foundation/KVUMensagem.h"
#include "sales/foundation/KVUPosicaoEstoque.h"
#include "sales/foundation/KVUTipoMensagem.h"
#include "sales/products/KVFDIGAT.h"
#include "sales/products/KVFLCGRA.h"
#include "sales/products/KVFLCPRO.h"
#include "sales/products/KVFLCREF.h"
#include "shared/base/KVUFuncoes.h"

#include <QToolButton>

namespace {

using campos_linha::NumeroOuZero;

// The comparison comes after rounding to 4 places, so a residue such as 0.00001 left by arithmetic
// counts as zero.
bool Zero(double pValor) {
    return ArredondaValor(pValor, 4) == 0;
}

// Both conditions are needed: a row that is open for editing but untouched does not count, so
// passing through the cell without typing starts nothing.
bool ItemAlterado(TDataSet& pItens) {
    return IsEditing(pItens) && pItens.Modified();
}

// A line of the wholesale dialog: "reference;quantity;".
std::pair<std::string, double> LinhaAtacado(const std::string& pLinha) {
    // "A12;3;" gives {"A12", 3}. A line with no second part, such as "A12", gives quantity 0
    // instead of failing.
    TArrayVariant partes;
    TextoParaArrayVariant(pLinha, ";", partes);
    auto parte = [&](size_t i) {
        // Guards both a part beyond the end and a part that exists but holds no value; either one
        // reads as an empty text.
        return i < partes.size() && !partes[i].empty() ? partes[i][0].AsString() : std::string();
    };
    return {Trim(parte(0)), StrToFloatDef(Trim(parte(1)), 0)};
}

const char* const NenhumProduto = "Nenhum produto foi encontrado com este código!";

} // namespace

// A null sender forces the run: it skips the unmodified-row test of step 1 and the refusal of an
// already inserted item in step 4.
void TfrmPedix::ed_CodigoExit() {
    ed_CodigoExit(nullptr);
}

// Takes back the row an entry was filling and returns whether a row really went. pNumIte is the
// NUMITE of that row, or 0 when the caller does not know it; the choice of row then rests on the
// dataset state and, for a row not in edit, on its quantity.
bool TfrmPedix::RemoveItemEntrada(int pNumIte) {
    TDataSet& itens = dmPedix().qr_Item;
    if (!itens.Active())
        return false;
    int numite = 0, ordite = 0;
    // The numbers have to be read while the row still exists: after Cancel or Delete the cursor
    // stands on another row, and the counters below would be compared with the wrong item.
    auto numeros = [&] {
        numite = static_cast<int>(NumeroOuZero(itens, "NUMITE"));
        ordite = static_cast<int>(NumeroOuZero(itens, "ORDITE"));
    };
    bool removido = false;
    // A row still in insertion was not posted yet, so cancelling it is the whole removal, whatever
    // pNumIte says.
    if (itens.State() == dsInsert) {
        numeros();
        itens.Cancel();
        removido = true;
    } else {
        // A row in edit whose numbers this entry gave is the one; its edit goes first.
        const bool atual =
            itens.State() == dsEdit && (pNumIte == 0 || static_cast<int>(NumeroOuZero(itens, "NUMITE")) == pNumIte);
        if (atual)
            numeros();
        // An edit on some other row is cancelled too, because Locate would otherwise leave that
        // row, and a dataset may post a pending edit when it moves.
        if (itens.State() == dsEdit)
            itens.Cancel();
        // With a number, the row is looked up by it. Without one, a row that was not in edit goes
        // only if its quantity is zero, so a finished item under the cursor is kept. A row that
        // was in edit with pNumIte 0 is already accepted through atual, whatever its quantity.
        const bool achou = atual || (pNumIte > 0 ? itens.Locate("NUMITE", Variant(pNumIte))
                                                 : !itens.IsEmpty() && Zero(NumeroOuZero(itens, "QTDITE")));
        if (achou) {
            if (!atual)
                numeros();
            itens.Delete();
            removido = true;
        }
    }
    // A counter steps back only when the removed row held its latest number. With the counter at
    // 7, removing item 7 sets it to 6; removing item 5 leaves it at 7, since going back would
    // repeat numbers still in use. The item number and the order number are tested separately
    // because they can differ.
    if (removido) {
        if (numite > 0 && numite == numeroItem_->Atual())
            numeroItem_->Define(numite - 1);
        if (ordite > 0 && ordite == ordemItem_->Atual())
            ordemItem_->Define(ordite - 1);
    }
    return removido;
}

// What the code exit found before it places the product: the code, the price table and the tint it names.
struct TfrmPedix::TCodigoDigitado {
    std::string codigo;
    bool tintaPadrao = false;
    // The price table in use, filled by TabelaUtilizada; codPre stays text here and becomes a
    // number, or 0, at each call that needs one.
    std::string filPre, codPre;
    // Filled only when tintaPadrao is true; otherwise it keeps its default values.
    TDadosTinta tinta;
    std::string tipEnt;
    // The quantity the row had when the exit began. Exactly 0 marks an item still being entered.
    double qtdLinha = 0;
};

// Runs when the code or description cell is left. It checks that the row may change, gathers the
// code, price table and tint in a TCodigoDigitado, and hands it to ProdutoDoCodigo or
// ItensDeAtacado. The outcome is left in ResultadoEntrada, 1 or 0; the early returns of steps 1
// and 4 do not touch it.
void TfrmPedix::ed_CodigoExit(QObject* Sender) {
    EscreveLogPedido("ed_CodigoExit", "1");
    TdmPedix& dm = dmPedix();
    TDataSet& itens = dm.qr_Item;
    // 1.
    if (Sender && !ItemAlterado(itens))
        return;
    // 2.
    LoteEntregue.clear();
    // ProdutoDoLote leaves its lot in these fields after its run, so they are emptied here;
    // otherwise step 7.2 could write the lot of an earlier code on this row.
    LoteFilialFornecedor.clear();
    LoteCodigoFornecedor.clear();
    LoteFilialReserva.clear();
    EnsureEditing(itens);
    // 3.
    if (Trim(Campo(itens, "REFPRO")).empty() && !Campo(itens, "DESMAT").empty())
        EscreveCampo(itens, "REFPRO", itens.FieldByName("OLD_REFPRO").Value());
    // 4.
    if (Sender && ControlName(Sender) != "btnCopia" && !Zero(NumeroOuZero(itens, "QTDITE"))) {
        ExibeMensagem("Não é permitido alterar um item já inserido.", "Aviso", TTipoMensagem::Aviso);
        // The row already has a quantity, so both cells return to their old contents. A copy
        // through btnCopia and a call without sender pass this test and may fill such a row.
        EscreveCampo(itens, "REFPRO", itens.FieldByName("OLD_REFPRO").Value());
        EscreveCampo(itens, "DESMAT", itens.FieldByName("OLD_DESMAT").Value());
        return;
    }
    // 5.
    TCodigoDigitado d;
    // Read after step 3, so a code cell that was emptied while the description remained yields the
    // old reference, not an empty code.
    d.codigo = Campo(itens, "REFPRO");
    d.tintaPadrao = EhReferenciaPadraoTinta(d.codigo);
    TabelaUtilizada(d.filPre, d.codPre);
    if (d.tintaPadrao)
        d.tinta = ConsultaPrecoTinta(Campo(itens, "FILTIN"), Campo(itens, "SEQTIN"), d.filPre, d.codPre);
    // 6.
    cb_PesDescricao->hidePopup();
    // The delivery type comes from the combo of the screen, not from the row's TIPENT; it decides
    // the reservation branch used in the search.
    d.tipEnt = cb_Transpor->currentData().toString().toStdString();
    // A quantity that rounds to zero is stored as exactly 0, which lets later steps compare
    // qtdLinha with 0 directly.
    d.qtdLinha = Zero(NumeroOuZero(itens, "QTDITE")) ? 0 : NumeroOuZero(itens, "QTDITE");
    // The wholesale path needs DigitacaoAtacado equal to "T" and MarcaSugestao off; a marked
    // suggestion goes through the single-product path even in wholesale mode.
    if (DigitacaoAtacado != "T" || MarcaSugestao) {
        // 7.
        if (!ProdutoDoCodigo(d))
            return;
    } else {
        // 8.
        ItensDeAtacado(d);
    }
    // 9.
    if (!itens.IsEmpty()) {
        // An item still without quantity has no totals to work out, so the calculation waits for a
        // quantity above zero.
        if (NumeroOuZero(itens, "QTDITE") > 0)
            CalculaCalcFields();
        // the grid's delivery-type editor shows the row's type, as a data-aware combo does
        cb_IorTipent->SetValue(Campo(itens, "TIPENT"));
        cb_IorTipentCloseUp();
    }
    // Stands outside the test above, so it also runs when the grid ended up empty.
    DefineDataEntregaItem();
    EscreveLogPedido("ed_CodigoExit", "2");
}

// Places a product on the current row with the price table gathered in d. The material key already
// on the row goes along, with an empty colour or size sent as 0. The tint price, weights and texts
// are passed only when pTinta is true; otherwise zeros and empty texts take their place.
bool TfrmPedix::ProdutoNaLinha(const TCodigoDigitado& d, const std::string& pCodigo, const std::string& pNumLot,
                               bool pTinta) {
    TDataSet& itens = dmPedix().qr_Item;
    return AtualizaGridItens(pCodigo, Campo(itens, "FILMAT"), Campo(itens, "CODMAT"),
                             StrToIntDef(Campo(itens, "CODCOR"), 0), StrToIntDef(Campo(itens, "CODTAM"), 0), d.filPre,
                             d.codPre, d.qtdLinha, pTinta, pTinta ? d.tinta.PRECOV : 0, pTinta ? d.tinta.PESBRU : 0,
                             pTinta ? d.tinta.PESLIQ : 0, pTinta ? d.tinta.DESMAT : "", pTinta ? d.tinta.ESPMAT : "",
                             pTinta ? d.tinta.CODFIL : "", pTinta ? d.tinta.SEQUEN : "", pNumLot, "", "", "");
}

// The common end of a code that matches neither a product nor a lot. The row number is not known
// here, hence the 0; insertion is allowed again so that the user can start another row.
void TfrmPedix::ProdutoNaoEncontrado() {
    ExibeMensagem(NenhumProduto, "Aviso", TTipoMensagem::Informacao);
    RemoveItemEntrada(0);
    ResultadoEntrada = 0;
    gd_Item->AllowInsert = true;
}

// 7. The product of the code, or the lot the code names; false when the exit ends there.
bool TfrmPedix::ProdutoDoCodigo(TCodigoDigitado& d) {
    // The search receives d.codigo and the four lot fields by reference, so the steps after it
    // work with whatever it leaves in them, not necessarily with what was typed.
    TdmPedix& dm = dmPedix();
    TDataSet& itens = dm.qr_Item;
    // 7.1
    const int r = LocalizaProduto(d.codigo, TextoFigura, false, d.tintaPadrao, Campo(dm.qr_Pedido, "CODPGT"),
                                  Campo(dm.qr_Pedido, "FILPGT"), StrToIntDef(d.codPre, 0), d.filPre,
                                  Obtem_FilRes(d.tipEnt), NumeroOuZero(itens, "QTDITE"), LoteFilialReserva,
                                  LoteCodigoFornecedor, LoteFilialFornecedor, LoteEntregue);
    // A result other than 1 is not yet a failure: the same text may still be a lot number.
    if (r != 1)
        return ProdutoDoLote(d);
    // 7.2
    const bool tintaLinha = !Campo(itens, "FILTIN").empty();
    // When the product cannot be placed, the exit ends without the closing step 9 and without
    // removing the row here.
    if (!ProdutoNaLinha(d, d.codigo, "", tintaLinha)) {
        ResultadoEntrada = 0;
        return false;
    }
    // The lot found with the code is written only on a row that already had a quantity and whose
    // product uses lots.
    if (d.qtdLinha > 0 && Campo(itens, "USALOT") == "T" && !LoteEntregue.empty()) {
        EnsureEditing(itens);
        EscreveCampo(itens, "NUMLOT", Variant(LoteEntregue));
        EscreveCampo(itens, "LOT_FILFOR", Variant(LoteFilialFornecedor));
        EscreveCampo(itens, "LOT_CODFOR", Variant(LoteCodigoFornecedor));
        const std::string tipoItem = Campo(itens, "TIPENT");
        const TTipoEntrega* tipo = tipoItem.empty() ? nullptr : TiposEntrega->Localiza(tipoItem);
        // The reservation branch is taken from the lot only for a known delivery type whose
        // EntregaFilial is 0; an empty or unknown type leaves FILRES as it was.
        if (tipo && tipo->EntregaFilial == 0 && !LoteFilialReserva.empty())
            EscreveCampo(itens, "FILRES", Variant(LoteFilialReserva));
        // The row now holds the lot, so the fields are emptied before the lot dialog is called and
        // do not carry over to another item.
        LoteEntregue.clear();
        LoteFilialFornecedor.clear();
        LoteCodigoFornecedor.clear();
        LoteFilialReserva.clear();
        db_NUMLOTCustomDlg();
    }
    // tintaLinha was read before the row was filled, so it reflects the tint key the row had on
    // arrival.
    if (tintaLinha)
        InsereProducaoTinta(d.tinta);
    ResultadoEntrada = 1;
    // While the item has no quantity the grid takes no further row; ProdutoNaoEncontrado is one of
    // the places that opens it again.
    if (d.qtdLinha == 0)
        gd_Item->AllowInsert = false;
    return true;
}

// 7.3 The code as a lot number: one active lot places its product, several ask which.
bool TfrmPedix::ProdutoDoLote(TCodigoDigitado& d) {
    // Reached when the product search did not return 1. True means that one lot was placed on the
    // row and the exit should go on to step 9; false covers failure and also the case where
    // ConfirmaGra has already completed the entry.
    TdmPedix& dm = dmPedix();
    TDataSet& itens = dm.qr_Item;
    const std::string texto = Trim(d.codigo);
    const int tamanho = Sessao().TAMCODLOTE;
    // A length of zero or less turns lot entry off. With a length of 10, a code of 9 characters is
    // reported as not found without querying the database.
    if (tamanho <= 0 || Length(texto) != tamanho) {
        ProdutoNaoEncontrado();
        return false;
    }
    // qr_UsoGeral is shared with other methods of the screen, so it is closed before its new SQL
    // and again on each way out.
    TDbDataSet& q = dm.qr_UsoGeral;
    q.Close();
    q.SQL().SetText("SELECT GRA.REFPRO, LOT.NUMLOT, LOT.FILFOR, LOT.CODFOR\n"
                    "  FROM KV_GRA GRA\n"
                    "  JOIN KV_PRO PRO ON PRO.FILMAT = GRA.FILMAT AND PRO.CODMAT = GRA.CODMAT\n"
                    "  JOIN KV_LOT LOT ON LOT.FILMAT = GRA.FILMAT AND LOT.CODMAT = GRA.CODMAT\n"
                    "   AND LOT.CODCOR = GRA.CODCOR AND LOT.CODTAM = GRA.CODTAM\n"
                    " WHERE PRO.USALOT = 'T' AND LOT.NUMLOT = :NUMLOT AND LOT.LOTATI = 'T'");
    q.ParamByName("NUMLOT").SetAsString(texto);
    q.Open();
    const int lotes = q.RecordCount();
    if (lotes == 0) {
        q.Close();
        ProdutoNaoEncontrado();
        return false;
    }
    if (lotes > 1) {
        // Closed before ConfirmaGra, which runs a whole entry of its own and may need the shared
        // query.
        q.Close();
        const TRespostaConfirmaGra resposta = ConfirmaGra(texto, 1);
        if (!resposta) {
            // After an unexpected error ConfirmaGra may already have removed its row. Removing
            // again with number 0 could then take the row that became current.
            if (!resposta.ItemRemovido)
                RemoveItemEntrada(0);
            ResultadoEntrada = 0;
            gd_Item->AllowInsert = true;
        } else {
            ResultadoEntrada = 1;
        }
        // False also after a successful choice: ConfirmaGra has filled the rows itself, so step 9
        // of the exit is skipped.
        return false;
    }
    const std::string referencia = q.FieldByName("REFPRO").AsString();
    LoteEntregue = q.FieldByName("NUMLOT").AsString();
    LoteFilialFornecedor = q.FieldByName("FILFOR").AsString();
    LoteCodigoFornecedor = q.FieldByName("CODFOR").AsString();
    // The four values were copied first, because the fields cannot be read once the query is
    // closed and the calls below may reuse it.
    q.Close();
    // The cell held the lot number typed; the product's reference replaces it before the row is
    // filled.
    EscreveCampo(itens, "REFPRO", Variant(referencia));
    if (!ProdutoNaLinha(d, referencia, texto, false)) {
        ResultadoEntrada = 0;
        return false;
    }
    db_NUMLOTCustomDlg();
    ResultadoEntrada = 1;
    return true;
}

// 8. The wholesale entry: every line typed confirmed as an item; a cancelled dialog brings the old reference back.
void TfrmPedix::ItensDeAtacado(TCodigoDigitado& d) {
    TdmPedix& dm = dmPedix();
    TDataSet& itens = dm.qr_Item;
    ResultadoEntrada = 1;
    // A copy is kept because d.codigo goes to the dialog by reference and may come back changed,
    // while the comparison below needs the text as it was typed.
    const std::string digitado = d.codigo;
    TStringList linhas;
    if (DigitaItensAtacado(d.codigo, TextoFigura, d.tintaPadrao, Campo(dm.qr_Pedido, "CODPGT"),
                           Campo(dm.qr_Pedido, "FILPGT"), StrToIntDef(d.codPre, 0), d.filPre, Obtem_FilRes(d.tipEnt),
                           NumeroOuZero(itens, "QTDITE"), linhas)) {
        ConfirmaLinhasAtacado(linhas, d.codigo);
        return;
    }
    // With "B2" typed over "A1", a cancelled dialog writes "A1" back and runs the exit again. If
    // that dialog is cancelled too, the text typed and the old reference are both "A1", and the
    // repetition stops.
    const Variant anterior = itens.FieldByName("OLD_REFPRO").Value();
    // The old reference runs again once: cancelling its dialog too leaves it in place.
    if (!anterior.IsClear() && anterior.AsString() != digitado) {
        EnsureEditing(itens);
        EscreveCampo(itens, "REFPRO", anterior);
        // Passing a sender keeps steps 1 and 4 in force, so this second run is held to the same
        // rules as a typed code.
        ed_CodigoExit(ed_Codigo);
    }
}

// Turns the description search into a code entry: the reference of the row chosen in
// qr_PesquisaDes goes into REFPRO and the code exit does the rest. If the items are not being
// edited, nothing is written and the exit ends at its step 1.
void TfrmPedix::cb_PesDescricaoExit() {
    EscreveLogPedido("cb_PesDescricaoExit", "1");
    TdmPedix& dm = dmPedix();
    TDataSet& itens = dm.qr_Item;
    if (IsEditing(itens))
        EscreveCampo(itens, "REFPRO", Variant(Campo(dm.qr_PesquisaDes, "REFBAS")));
    ed_CodigoExit(cb_PesDescricao);
    EscreveLogPedido("cb_PesDescricaoExit", "2");
}

void TfrmPedix::ed_CodigoCustomDlg() {
    EscreveLogPedido("ed_CodigoCustomDlg", "1");
    // 1. to 5.
    if (RecusaBuscaItem(PedidoEcommerce))
        return;
    // 6.
    ConfirmaGra("", 1);
    EscreveLogPedido("ed_CodigoCustomDlg", "2");
}

// Lets the user choose products and fills their rows. In wholesale mode a given code is confirmed
// through LocalizaReferencia and an empty one opens the product search; otherwise the grade search
// returns the chosen cells. The answer tells the caller whether something was chosen and whether a
// row was removed after an error.
TfrmPedix::TRespostaConfirmaGra TfrmPedix::ConfirmaGra(const std::string& pCodigo, double pQuantidade) {
    EscreveLogPedido("ConfirmaGra", "1");
    TdmPedix& dm = dmPedix();
    TDataSet& itens = dm.qr_Item;
    TDataSet& cab = dm.qr_Pedido;
    TRespostaConfirmaGra resposta;
    // 1.
    TSaidaCodigoDesligada desligada(SaidaCodigoDesligada);
    std::string filPre, codPre;
    // The item number of the row this run fills, once it has one.
    int numIteEntrada = 0;
    // 5.6
    try {
        TabelaUtilizada(filPre, codPre);
        TStringList produtos, quantidades;
        const bool atacado = DigitacaoAtacado == "T";
        const std::string tipEnt = cb_Transpor->currentData().toString().toStdString();
        const int tamanhoLote = Sessao().TAMCODLOTE;
        // Outside wholesale mode the code serves only as a lot number. With a lot length of 8,
        // "12345678" is passed on as the lot, while "1234" gives an empty lot.
        const std::string numLot = !atacado && tamanhoLote > 0 && Length(pCodigo) == tamanhoLote ? pCodigo : "";
        std::string filMat, codMat;
        // 2.
        if (atacado && !pCodigo.empty())
            resposta.Escolha = LocalizaReferencia(pCodigo);
        else if (atacado)
            resposta.Escolha = PesquisaProduto(filMat, codMat);
        else
            resposta.Escolha =
                SelecionaItensGrade(produtos, quantidades, numLot, Campo(cab, "FILPGT"), Campo(cab, "CODPGT"),
                                    StrToIntDef(codPre, 0), filPre, Obtem_FilRes(tipEnt), FloatToStr(pQuantidade));
        // A cancelled choice leaves before any row is started, with ItemRemovido untouched; the
        // caller decides what becomes of the current row.
        if (!resposta.Escolha)
            return resposta;
        if (atacado && !pCodigo.empty()) {
            // 3.
            IniciaLinhaEntrada(numIteEntrada);
            AtualizaGridItens(pCodigo, "", "", 0, 0, filPre, codPre, pQuantidade, false, 0, 0, 0, "", "", "", "", "",
                              "", "", "");
            // Read again after the fill, so that a later failure in this run finds the row by the
            // number it now has.
            numIteEntrada = static_cast<int>(NumeroOuZero(itens, "NUMITE"));
        } else if (atacado) {
            // 4.
            ConfirmaGraAtacado(filMat, codMat, filPre, codPre, tipEnt);
        } else if (produtos.Count() > 0) {
            // 5.
            ConfirmaGraCelulas(produtos, quantidades, filPre, codPre, numLot, numIteEntrada);
        }
        // 6.
        Banner(TextoFigura);
    } catch (const std::exception& e) {
        // The exception ends here, and callers learn of it only through the answer. If the failure
        // came before a row had its number, numIteEntrada is still 0 and RemoveItemEntrada chooses
        // by state and quantity.
        ExibeMensagem(std::string("Erro inesperado.\r\nO item de orçamento será excluído.\r\n") + e.what(), "Erro.",
                      TTipoMensagem::Erro);
        // Only the row this run was filling goes; after the save it is the last one it filled.
        resposta.ItemRemovido = RemoveItemEntrada(numIteEntrada);
        return resposta;
    }
    EscreveLogPedido("ConfirmaGra", "2");
    return resposta;
}

// 3. and 5.3 The start of a row of the entry: the DAV's number when pending, the new item and its number.
void TfrmPedix::IniciaLinhaEntrada(int& numIteEntrada) {
    if (NumeroPendente) {
        // The flag is cleared only after the number was filled in, so an exception in between
        // leaves it pending for the next attempt. Later rows of the same DAV skip this step.
        PreencheNumPed();
        NumeroPendente = false;
    }
    IniciaItem();
    // Handed back by reference before the row is filled: if the fill throws, the catch in
    // ConfirmaGra already knows which row to remove.
    numIteEntrada = static_cast<int>(NumeroOuZero(dmPedix().qr_Item, "NUMITE"));
}

// The lines the wholesale grid gave, each confirmed as an item (the first on the current row); none: the
// reference itself, once.
void TfrmPedix::ConfirmaLinhasAtacado(const TStringList& linhas, const std::string& referencia) {
    TDataSet& itens = dmPedix().qr_Item;
    // The lines "A1;2;" and "B5;3;" put A1 with quantity 2 on the current row, then append a row
    // for B5 with quantity 3.
    if (linhas.Count() > 0 && !linhas[0].empty()) {
        for (int i = 0; i < linhas.Count(); ++i) {
            if (i > 0)
                itens.Append();
            const auto [ref, qtd] = LinhaAtacado(linhas[i]);
            // Each line is a run of its own with its own catch, so an error in one removes that
            // line's row and the loop goes on. In wholesale mode a non-empty reference takes step
            // 3 there, not step 4, which is what ends the recursion between these methods.
            ConfirmaGra(ref, qtd);
        }
    } else {
        ConfirmaGra(referencia, 1);
    }
}

// 4. The wholesale grid of the product searched; each line it gives is entered in turn.
void TfrmPedix::ConfirmaGraAtacado(const std::string& filMat, const std::string& codMat, const std::string& filPre,
                                   const std::string& codPre, const std::string& tipEnt) {
    TdmPedix& dm = dmPedix();
    TDataSet& itens = dm.qr_Item;
    TDataSet& cab = dm.qr_Pedido;
    std::string referencia;
    // The search gives a material key, but the wholesale dialog works with a reference, so the key
    // is translated first.
    ObterProdutoPelaChave(filMat, codMat, referencia);
    TStringList linhas;
    if (DigitaItensAtacado(referencia, TextoFigura, false, Campo(cab, "CODPGT"), Campo(cab, "FILPGT"),
                           StrToIntDef(codPre, 0), filPre, Obtem_FilRes(tipEnt), NumeroOuZero(itens, "QTDITE"),
                           linhas)) {
        // When the dialog is cancelled, no line is confirmed and the current row stays as it is.
        ConfirmaLinhasAtacado(linhas, referencia);
    }
}

// 5. The cells chosen in the grade search, a row each, with their lots; then the recalculation and the stock
// they lack.
void TfrmPedix::ConfirmaGraCelulas(const TStringList& produtos, const TStringList& quantidades,
                                   const std::string& filPre, const std::string& codPre, const std::string& numLot,
                                   int& numIteEntrada) {
    TDataSet& itens = dmPedix().qr_Item;
    // Shortages are gathered over the whole loop and shown in one message at the end, so the user
    // is not stopped at each row.
    std::string mensagemEstoque;
    for (int i = 0; i < produtos.Count(); ++i) {
        // 5.1
        if (i > 0)
            itens.Append();
        else
            EnsureEditing(itens);
        // 5.2
        double qtd = i < quantidades.Count() ? StrToFloatDef(Trim(quantidades[i]), 0) : 0;
        // A quantity that is missing, unreadable or zero becomes 1: with two products and the
        // single quantity "3", the rows get 3 and 1.
        if (Zero(qtd))
            qtd = 1;
        // 5.3
        IniciaLinhaEntrada(numIteEntrada);
        // The key arguments are empty and zero because the product is identified by produtos[i]
        // alone. The result matters only for the lot step; the stock check below runs either way.
        const bool preenchido = AtualizaGridItens(produtos[i], "", "", 0, 0, filPre, codPre, qtd, false, 0, 0, 0, "",
                                                  "", "", "", numLot, "", "", "");
        numIteEntrada = static_cast<int>(NumeroOuZero(itens, "NUMITE"));
        // 5.4
        if (preenchido && ItemUsaLote(itens)) {
            if (!numLot.empty()) {
                // When the lot came with the call, the controls are detached from the items, but
                // only for the length of this one call.
                TControlesDesligados congelada(itens);
                db_NUMLOTCustomDlg();
            } else {
                db_NUMLOTCustomDlg();
            }
            // Grid events stay off until the end of this block, so pricing the row does not set
            // off the grid's own handlers.
            TSemEventoGrade semEvento(*gd_Item);
            ExecutaParte(TGatilhoCalculo::ConfirmaGra, TCondicaoPasso::ItemComLote, "TfrmPedix.ConfirmaGra",
                         [this](TPassoCalculo) { PrecificaItemAtual(true); });
        }
        // 5.5
        if (itens.IsEmpty())
            continue;
        // An empty text means that the row lacks nothing and adds no line to the message.
        const std::string falta = FaltaEstoqueItem();
        if (!falta.empty())
            mensagemEstoque += "\r\n" + falta;
    }
    // 5.6
    if (!itens.IsEmpty())
        ExecutaParte(TGatilhoCalculo::ConfirmaGra, TCondicaoPasso::ItensNaGrade, "TfrmPedix.ConfirmaGra");
    // 5.7
    if (!mensagemEstoque.empty())
        ExibeMensagem(mensagemEstoque, "Aviso", TTipoMensagem::Aviso);
}

// The operations of other areas the entry calls.

int TfrmPedix::LocalizaProduto(std::string& pCodigo, std::string& pFigura, bool pMostraNaoEncontrado, bool pTinta,
                               const std::string& pCodPgt, const std::string& pFilPgt, int pCodPre,
                               const std::string& pFilPre, const std::string& pFilRes, double pQuantidade,
                               std::string& pLoteFilRes, std::string& pLoteCodFor, std::string& pLoteFilFor,
                               std::string& pNumLot) {
    return frmAchaRef().LocalizaProduto(pCodigo, pFigura, pMostraNaoEncontrado, pTinta, pCodPgt, pFilPgt, pCodPre,
                                        pFilPre, pFilRes, pQuantidade, pLoteFilRes, pLoteCodFor, pLoteFilFor, pNumLot);
}

bool TfrmPedix::LocalizaReferencia(const std::string& pCodigo) {
    return frmAchaGra().LocalizaReferencia(pCodigo, "", "", false);
}

bool TfrmPedix::DigitaItensAtacado(std::string& pCodigo, std::string& pFigura, bool pTinta, const std::string& pCodPgt,
                                   const std::string& pFilPgt, int pCodPre, const std::string& pFilPre,
                                   const std::string& pFilRes, double pQuantidade, TStringList& pLinhas) {
    // The order of the arguments differs from this method's own: quantity and branch come earlier,
    // and FILPGT goes before CODPGT. Several neighbours share the same type, so a swap would
    // compile without complaint.
    return frmDigitacaoAtacado().DigitaItensAtacado(pCodigo, pFigura, pQuantidade, pFilRes, pFilPre, pCodPre, pFilPgt,
                                                    pCodPgt, pTinta, pLinhas);
}

bool TfrmPedix::PesquisaProduto(std::string& pFilMat, std::string& pCodMat) {
    // Both keys are outputs; ConfirmaGra uses them only when the search returns true.
    return frmAchaPro().PesquisaProduto(pFilMat, pCodMat);
}

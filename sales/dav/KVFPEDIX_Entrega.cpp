// Delivery types of the DAV screen: the header and item type lists, a header choice applied to the items, the
// "Televendas" switch, the item's stock location from its type and the delivery forecast.
#include "sales/dav/KVFPEDIX.h"

#include "platform/data/EditMode.h"
#include "platform/data/TDbDataSet.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/StrUtils.h"
#include "platform/ui/Controls.h"
#include "platform/ui/TDbGrid.h"
#include "platform/ui/TLookupComboBox.h"
#include "platform/ui/TMappedComboBox.h"
#include "sales/dav/CabecalhoPedix.h"
#include "sales/dav/EscreveCampo.h"
#include "sales/dav/KVDPEDIX.h"
#include "sales/dav/TLinhaLembrada.h"
#include "sales/dav/TSemEventoGrade.h"
#include "sales/dav/TiposEntrega.h"
#include "sales/foundation/KVDDOMIN.h"
#include "sales/foundation/KVUCodigosPermissao.h"
#include "sales/foundation/KVUDadosServidor.h"
#include "sales/foundation/KVUMensagem.h"
#include "sales/foundation/KVUTipoMensagem.h"
#include "sales/shell/ConfiguracaoEstacao.h"
#include "shared/base/KVUFuncoes.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QSignalBlocker>

using namespace cabecalho;

namespace {

// The types the DAV screen offers, and those of a televendas DAV.
const char* const kTiposTela = " (TIPENT IN ('0','1','2','3','5','6','7')) AND (ENTATI='T') ";
// A subset of kTiposTela. The two drop-down handlers load it while the box is checked, and the
// close-up handlers load kTiposTela again once a choice has passed their checks.
const char* const kTiposTelevendas = " (TIPENT IN ('2','7')) AND (ENTATI='T') ";

// The branch's location columns, by the type whose items leave from them; type 6 has none.
constexpr const char* kLocaisTipo[] = {"MUL_TIPENT0", "MUL_TIPENT1", "MUL_TIPENT2", "MUL_TIPENT3",
                                       "MUL_TIPENT4", "MUL_TIPENT5", "MUL_TIPENT7"};

// The lot of an item sold on request from the supplier.
constexpr const char* kCamposLote[] = {"FILLOT",     "SEQLOT",     "LOT_FILFOR", "LOT_CODFOR", "LOT_NOMFOR",
                                       "LOT_ULTNOM", "LOT_QTDEST", "NUMLOT",     "FLGPON"};

// A closed or empty dataset gives an empty string, the same as a row without a type, so callers
// can compare types without testing for a row first.
std::string Tipo(TDataSet& d) {
    return d.Active() && !d.IsEmpty() ? Trim(d.FieldByName("TIPENT").AsString()) : std::string();
}

} // namespace

// The value is read before the reload and put back after it, so that changing the filter does not
// by itself lose the user's choice. VerificaComboEstoque reads the combo right after such a reload
// and depends on this.
void TfrmPedix::CarregaTiposCombo(TMappedComboBox& pCombo, const std::string& pFiltro) {
    const std::string escolhido = pCombo.Value();
    dmDominio().CarregaCombo(pCombo, 82, pFiltro);
    pCombo.SetValue(escolhido);
}

// PedidoComRdv or PedidoBonus decides the result; PedidoEcommerce only decides whether its message
// is shown. An order with PedidoComRdv alone is therefore blocked without a message. Callers must
// write nothing when this returns true.
bool TfrmPedix::TipoEntregaBloqueado() {
    if (!PedidoComRdv && !PedidoBonus)
        return false;
    if (PedidoEcommerce)
        ExibeMensagem("Pedidos do e-commerce não podem ser alterados nesta tela.", "Aviso", TTipoMensagem::Aviso);
    if (PedidoBonus)
        ExibeMensagem("Pedidos de bônus não podem ser alterados.", "Aviso", TTipoMensagem::Aviso);
    return true;
}

// Refuses only when three things hold together: the combo shows "Apenas Orçamento", the station's
// Transportadora setting is 7 and the user lacks the permission. A blank or non-numeric setting
// counts as 0 and leaves the rule off. On refusal the combo already shows pTipoAtual again, so the
// caller has only to stop.
bool TfrmPedix::PermiteTipoEntrega(TMappedComboBox& pCombo, const std::string& pTipoAtual) {
    if (pCombo.Value() != CodigoEntrega(TEnumTipoEntregaItemOrc::teApenasOrcamento) ||
        StrToIntDef(Trim(ConfigTexto("Config", "Transportadora")), 0) != 7 ||
        Sessao().Permitido(Permissao::AlterarTipoEntrega))
        return true;
    pCombo.SetValue(pTipoAtual);
    ExibeMensagem("Usuário sem permissão [399] para alterar Tipo de Entrega de \"Venda Sob Encomenda\" para "
                  "\"Apenas Orçamento\".",
                  "Aviso", TTipoMensagem::Informacao);
    return false;
}

void TfrmPedix::cb_TransporDropDown() {
    if (ck_Televendas->isChecked())
        CarregaTiposCombo(*cb_Transpor, kTiposTelevendas);
}

void TfrmPedix::cb_IorTipentDropDown() {
    if (ck_Televendas->isChecked())
        CarregaTiposCombo(*cb_IorTipent, kTiposTelevendas);
}

// Takes the header combo's choice into the header row and then into each item that may still
// change. Also called by ck_TelevendasClick, so it must work from the combo's value and not from a
// user's click having just happened.
void TfrmPedix::cb_TransporCloseUp() {
    EscreveLogPedido("cb_TransporCloseUp", "1");
    TdmPedix& dm = dmPedix();
    TDataSet& cab = dm.qr_Pedido;
    TDataSet& itens = dm.qr_Item;
    // 1.
    if (TipoEntregaBloqueado()) {
        // The drop-down has already changed the combo, so it is set back to the type stored in the
        // header.
        cb_Transpor->SetValue(Tipo(cab));
        return;
    }
    // 2.
    CarregaTiposCombo(*cb_Transpor, kTiposTela);
    // Created before the loop moves the item cursor and held until the method ends, the early
    // returns included.
    const TLinhaLembrada linha(itens);
    // 3.
    if (!PermiteTipoEntrega(*cb_Transpor, Tipo(cab)))
        return;
    const std::string tipo = cb_Transpor->Value();
    // Written only when it differs, so closing the list on the same type does not put the header
    // into edit mode. An empty choice is stored as null, not as an empty string.
    if (TemLinha(cab) && Tipo(cab) != tipo) {
        EnsureEditing(cab);
        EscreveCampo(cab, "TIPENT", tipo.empty() ? Variant::Null() : Variant(tipo));
    }
    if (!TemLinha(itens))
        return;
    // 4.
    const bool protegeSeparado = Campo(dm.qr_CFG, "ALTERA_PRECO_ORC_SEPARADO") == "F";
    for (itens.First(); !itens.Eof(); itens.Next()) {
        const std::string flgest = Campo(itens, "FLGEST");
        // Rows that already have the type are left alone, which avoids needless edits, messages
        // and freight calculations. Rows in state "E" are passed over without a message.
        if (Tipo(itens) == tipo || flgest == "E")
            continue;
        // The setting is tested first, so VerRegSepara is called only when separated items are
        // protected. A refused item gets its own message and the loop goes on: the header and the
        // other items keep the new type while this item keeps its old one.
        if (protegeSeparado && VerRegSepara(Campo(itens, "CODFIL"), Campo(itens, "NUMPED"), Campo(itens, "TIPPED"),
                                            Campo(itens, "NUMITE"))) {
            ExibeMensagem("Não é permitido alterar um item com separação.", "Aviso", TTipoMensagem::Aviso);
            continue;
        }
        if (Campo(itens, "VINCULO_COMPRA") == "T") {
            ExibeMensagem("Não é permitido alterar um item com encomenda recebida. Apenas é permitido excluí-lo.",
                          "Aviso", TTipoMensagem::Aviso);
            continue;
        }
        // Tested after the two warnings, so a cancelled row with a received order still shows its
        // message before it is passed over.
        if (flgest == "C")
            continue;
        EnsureEditing(itens);
        EscreveCampo(itens, "TIPENT", Variant(tipo));
        VerificaComboEstoque(*cb_Transpor);
        // The item combo stands for the row's type, as the grid shows it.
        cb_IorTipent->SetValue(tipo);
        // Reuses the item handler for the rest of the work on this row: the region and weight
        // check, the clearing of the lot and the freight. It reads cb_IorTipent, which is why that
        // combo must be set first.
        cb_IorTipentCloseUp();
        // The row must be posted before Next moves on, since the item handler leaves it in edit
        // mode.
        PostaSeEditando(itens);
    }
    EscreveLogPedido("cb_TransporCloseUp", "2");
}

// Works in two parts. The first stores the chosen type and its stock location, if the change is
// allowed. The second starts from the type now in the row, so it also runs after a refused change,
// with the old type.
void TfrmPedix::cb_IorTipentCloseUp() {
    EscreveLogPedido("cb_IorTipentCloseUp", "1");
    TDataSet& item = dmPedix().qr_Item;
    if (!TemLinha(item))
        return;
    // 1.
    if (!TipoEntregaBloqueado() && PermiteTipoEntrega(*cb_IorTipent, Tipo(item))) {
        EnsureEditing(item);
        // A cancelled item keeps its type, though the list is still reloaded and the stock
        // location still checked.
        if (Campo(item, "FLGEST") != "C") {
            const std::string tipo = cb_IorTipent->Value();
            EscreveCampo(item, "TIPENT", tipo.empty() ? Variant::Null() : Variant(tipo));
        }
        CarregaTiposCombo(*cb_IorTipent, kTiposTela);
        VerificaComboEstoque(*cb_IorTipent);
    }
    // 2.
    const std::string flgest = Campo(item, "FLGEST");
    // The quantity is rounded to 4 places before the test, so 0.00004 counts as zero and ends
    // here, while 0.001 goes on to the checks and the freight.
    if (flgest == "C" || flgest == "E" || ArredondaValor(item.FieldByName("QTDITE").AsFloat(), 4) <= 0)
        return;
    const std::string tipo = Tipo(item);
    // The two types where the customer collects the goods never reach RecusaRegiaoSemPeso, because
    // the && stops before it. An empty type does reach it.
    if (tipo != CodigoEntrega(TEnumTipoEntregaItemOrc::teClienteLeva) &&
        tipo != CodigoEntrega(TEnumTipoEntregaItemOrc::teRetiraDeposito) && RecusaRegiaoSemPeso()) {
        // On refusal the item is left without a type and the combo without a selection. The
        // freight is not calculated here; cb_IorTipentExit does it when the user leaves the empty
        // combo.
        EnsureEditing(item);
        EscreveCampo(item, "TIPENT", Variant::Null());
        cb_IorTipent->setCurrentIndex(-1);
        // This also runs from the header's loop over the items, when the item combo may be unable
        // to take the focus.
        if (CanFocus(cb_IorTipent))
            cb_IorTipent->setFocus();
        return;
    }
    // An item sold on request takes no lot from stock, so what the row holds of one is cleared.
    // Fields that the dataset does not have are skipped.
    if (tipo == CodigoEntrega(TEnumTipoEntregaItemOrc::teVendaSobEncomenda) && Campo(item, "USALOT") == "T") {
        TSemEventoGrade semEvento(*gd_Item);
        EnsureEditing(item);
        for (const char* c : kCamposLote)
            if (item.FindField(c))
                EscreveCampo(item, c, Variant::Null());
    }
    // Last on purpose: the type, the location and the lot are settled by now.
    CalculeFrete(true, false);
    EscreveLogPedido("cb_IorTipentCloseUp", "2");
}

// Covers the combo left empty, the case in which the close-up may have stopped before its own
// freight calculation.
void TfrmPedix::cb_IorTipentExit() {
    if (cb_IorTipent->Value().empty())
        CalculeFrete(true, false);
}

// Runs in four stages: give the header a type that fits the box, compare the box with OLD_TELEVE,
// refuse if an item forbids the change, then store TELEVE and have cb_TransporCloseUp give the
// items their types again.
void TfrmPedix::ck_TelevendasClick() {
    EscreveLogPedido("ck_TelevendasClick", "1");
    TdmPedix& dm = dmPedix();
    TDataSet& cab = dm.qr_Pedido;
    TDataSet& itens = dm.qr_Item;
    if (!TemLinha(cab))
        return;
    // 1.
    const bool marcado = ck_Televendas->isChecked();
    // Done before the comparison with OLD_TELEVE, so a checked box corrects an unfitting header
    // type even when the flag itself has not changed. The combo is set as well, because
    // cb_TransporCloseUp takes the type from it.
    if (marcado && Tipo(cab) != CodigoEntrega(TEnumTipoEntregaItemOrc::teLojaEntrega) &&
        Tipo(cab) != CodigoEntrega(TEnumTipoEntregaItemOrc::teVendaSobEncomenda)) {
        EnsureEditing(cab);
        EscreveCampo(cab, "TIPENT", Variant(CodigoEntrega(TEnumTipoEntregaItemOrc::teLojaEntrega)));
        cb_Transpor->SetValue(CodigoEntrega(TEnumTipoEntregaItemOrc::teLojaEntrega));
    }
    // 2.
    const bool anterior = Campo(cab, "OLD_TELEVE") == "T";
    if (marcado == anterior)
        return;
    // Only reached with the box being cleared, since marcado differs from anterior here. Step 1
    // writes only for a checked box, so a refusal below leaves the header and the items as they
    // were.
    if (anterior && TemLinha(itens)) {
        const TBookmark marca = itens.GetBookmark();
        std::string recusa;
        for (itens.First(); !itens.Eof() && recusa.empty(); itens.Next()) {
            if (VerRegSepara(Campo(itens, "CODFIL"), Campo(itens, "NUMPED"), Campo(itens, "TIPPED"),
                             Campo(itens, "NUMITE")))
                recusa = "Este pedido possui separação, por isso não pode ter \"Orçamento por Televendas\" alterado.";
            else if (Campo(itens, "VINCULO_COMPRA") == "T")
                recusa = "Este pedido possui encomenda recebida, por isso não pode ter \"Orçamento por Televendas\" "
                         "alterado.";
        }
        // The cursor goes back before the message, whether or not the loop found a reason to
        // refuse.
        if (itens.BookmarkValid(marca))
            itens.GotoBookmark(marca);
        if (!recusa.empty()) {
            ExibeMensagem(recusa, "Aviso", TTipoMensagem::Aviso);
            ck_Televendas->setChecked(anterior);
            return;
        }
    }
    EnsureEditing(cab);
    EscreveCampo(cab, "TELEVE", Variant(std::string(marcado ? "T" : "F")));
    if (TemLinha(itens)) {
        // Types are cleared so that cb_TransporCloseUp does not pass over items that already have
        // the header's type; each then gets its location and freight worked out anew. Each row is
        // posted before the cursor moves.
        for (itens.First(); !itens.Eof(); itens.Next())
            if (Campo(itens, "FLGEST") != "C") {
                EnsureEditing(itens);
                EscreveCampo(itens, "TIPENT", Variant::Null());
                itens.Post();
            }
        itens.First();
    }
    cb_TransporCloseUp();
    EscreveLogPedido("ck_TelevendasClick", "2");
}

// Leaves the shared qrGeral open on the branch's row; the caller reads it and closes it. The
// branch is the header's, or the one in EditFilial while the header has none.
void TfrmPedix::ConsultaDescricaoEstoque() {
    TdmPedix& dm = dmPedix();
    std::string filial = Campo(dm.qr_Pedido, "CODFIL");
    if (filial.empty())
        filial = EditFilial->Value();
    TDbDataSet& q = dm.qrGeral;
    q.Close();
    q.SQL().SetText("SELECT MUL_TIPENT0, MUL_TIPENT1, MUL_TIPENT2, MUL_TIPENT3, MUL_TIPENT4, MUL_TIPENT5, MUL_TIPENT7 "
                    "FROM TD_FIL WHERE CODFIL = :CODFIL");
    q.ParamByName("CODFIL").SetAsString(filial);
    q.Open();
}

// Turns the combo's type into a stock location for the current item. The item is touched only if
// the branch row exists and all seven location columns are filled; one null column turns this off
// for every type.
void TfrmPedix::VerificaComboEstoque(TMappedComboBox& pCombo) {
    EscreveLogPedido("VerificaComboEstoque", "1");
    ConsultaDescricaoEstoque();
    TDbDataSet& q = dmPedix().qrGeral;
    bool todos = !q.IsEmpty();
    for (const char* c : kLocaisTipo)
        todos = todos && !q.FieldByName(c).IsNull();
    const std::string tipo = pCombo.Value();
    const bool comLocal = tipo.size() == 1 && std::string_view("012357").find(tipo[0]) != std::string_view::npos;
    // The column name is built from the type: "5" reads MUL_TIPENT5. Types "4" and "6" and an
    // empty combo are not in the list and give -1, so the item keeps its location.
    const int local = todos && comLocal ? q.FieldByName("MUL_TIPENT" + tipo).AsInteger() : -1;
    q.Close();
    if (local >= 0)
        AplicaEstoqueItem(local);
    EscreveLogPedido("VerificaComboEstoque", "2");
}

// Reads the description, stores code and description in the item and then moves the stock list and
// the lookup to the same code. The item is left in edit mode; posting is up to the caller. A
// location without a description stores null.
void TfrmPedix::AplicaEstoqueItem(int CODMUL) {
    TdmPedix& dm = dmPedix();
    TDbDataSet& q = dm.qr_UsoGeral;
    q.Close();
    q.SQL().SetText("SELECT DESMUL FROM TD_MUL WHERE CODTAB = :CODTAB");
    q.ParamByName("CODTAB").SetAsInteger(CODMUL);
    q.Open();
    const std::string desmul = Campo(q, "DESMUL");
    q.Close();
    TDataSet& item = dm.qr_Item;
    EnsureEditing(item);
    EscreveCampo(item, "CODMUL", Variant(CODMUL));
    EscreveCampo(item, "DESMUL", desmul.empty() ? Variant::Null() : Variant(desmul));
    if (dm.qr_Estoque.Active())
        dm.qr_Estoque.Locate("CODTAB", Variant(CODMUL));
    if (!lc_Estoque->KeyField().empty())
        lc_Estoque->SetKeyValue(Variant(CODMUL));
}

// Copies header values to the controls. Signals of the date editor and the box are blocked until
// the method ends, because ed_EntregaChange would otherwise write the date just shown back and put
// the header into edit mode.
void TfrmPedix::MostraEntrega() {
    TDataSet& cab = dmPedix().qr_Pedido;
    const bool linha = TemLinha(cab);
    cb_Transpor->SetValue(linha ? Tipo(cab) : std::string());
    const QSignalBlocker bloqueio(ed_Entrega);
    const TField* data = linha ? cab.FindField("DATENT") : nullptr;
    if (data && !data->IsNull()) {
        int ano = 0, mes = 0, dia = 0;
        DecodeDate(data->AsDateTime(), ano, mes, dia);
        ed_Entrega->setDate(QDate(ano, mes, dia));
    } else {
        // The editor cannot be blank, so its minimum date stands for "no date". ed_EntregaChange
        // reads it the same way.
        ed_Entrega->setDate(ed_Entrega->minimumDate());
    }
    const QSignalBlocker televendas(ck_Televendas);
    ck_Televendas->setChecked(linha && Campo(cab, "TELEVE") == "T");
}

// The reverse of MostraEntrega: the minimum date is stored as null, any other date as itself. A
// disabled editor writes nothing.
void TfrmPedix::ed_EntregaChange() {
    TDataSet& cab = dmPedix().qr_Pedido;
    if (!TemLinha(cab) || !ed_Entrega->isEnabled())
        return;
    const QDate d = ed_Entrega->date();
    EnsureEditing(cab);
    EscreveCampo(cab, "DATENT",
                 d == ed_Entrega->minimumDate() ? Variant::Null() : Variant(EncodeDate(d.year(), d.month(), d.day())));
}

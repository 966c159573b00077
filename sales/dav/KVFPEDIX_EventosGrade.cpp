// The items grid's own events: editable cells, cell colours and pictures, leaving the grid, the cancel button,
// and the fixed fields and reserve branch of a new item row.
#include "sales/dav/KVFPEDIX.h"

#include "platform/data/EditMode.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/StrUtils.h"
#include "platform/rtl/TDateTime.h"
#include "platform/ui/Controls.h"
#include "platform/ui/TComboDlg.h"
#include "platform/ui/TDbGrid.h"
#include "platform/ui/TMappedComboBox.h"
#include "platform/ui/WindowsColor.h"
#include "sales/dav/CamposLinha.h"
#include "sales/dav/EscreveCampo.h"
#include "sales/dav/KVDPEDIX.h"
#include "sales/dav/TControlesDesligados.h"
#include "sales/dav/TiposEntrega.h"
#include "sales/dialogs/TSequence.h"
#include "sales/foundation/KVDDB.h"
#include "sales/foundation/KVUMensagem.h"
#include "sales/foundation/KVUTipoMensagem.h"
#include "sales/shell/ConfiguracaoEstacao.h"
#include "sales/ui/ImagensCompartilhadas.h"
#include "shared/base/KVUFuncoes.h"
#include "shared/base/KVUKorvelException.h"

#include <QToolButton>

#include <algorithm>
#include <cmath>
#include <initializer_list>

namespace {

using campos_linha::NumeroDaLinha;

const QColor clBlack{0, 0, 0};
const QColor clSilver{0xC0, 0xC0, 0xC0};
const QColor clMoneyGreen{0xC0, 0xDC, 0xC0};

// Upper case, because the field names in the rules below are written that way and compared
// exactly.
std::string Nome(const TField& pCampo) {
    return UpperCase(pCampo.FieldName());
}

bool Entre(const std::string& pNome, std::initializer_list<const char*> pNomes) {
    return std::any_of(pNomes.begin(), pNomes.end(), [&](const char* n) { return pNome == n; });
}

// A closed or empty dataset and a missing field all give an empty string. A rule that tests for
// "not equal" is therefore true for a column that the dataset lacks.
std::string Texto(TDataSet& pDados, const char* pCampo) {
    if (!pDados.Active() || pDados.IsEmpty())
        return {};
    TField* f = pDados.FindField(pCampo);
    return f ? f->AsString() : std::string();
}

void Cinza(TCellStyle& pEstilo) {
    pEstilo.Brush = clBtnFace;
    pEstilo.FontColor = clBlack;
}

// The lot cell may be edited: the product uses lots, the item is open, has a whole quantity and is not sold
// only on request.
bool LoteEditavel(TDataSet& pItem, bool pFaturadoBloqueia) {
    // An "E" item blocks the lot only when the caller asks for it: the colour rule does,
    // gd_ItemCellChanged does not.
    const std::string estado = Texto(pItem, "FLGEST");
    // A blank USALOT counts as using lots; only "F" rules them out. The quantity is cut to its
    // whole part, so 0.9 becomes 0 and closes the cell, while 1.5 becomes 1 and leaves it open.
    return Texto(pItem, "USALOT") != "F" && estado != "C" && !(pFaturadoBloqueia && estado == "E") &&
           std::trunc(NumeroDaLinha(pItem, "QTDITE")) != 0 &&
           Texto(pItem, "TIPENT") != CodigoEntrega(TEnumTipoEntregaItemOrc::teVendaSobEncomenda);
}

// A missing type list, an empty type and a type not in the list all give false, which leaves the
// reserve branch free to edit.
bool RegraFilialFixa(const TTipoEntregaList* pTipos, const std::string& pTipEnt) {
    const TTipoEntrega* tipo = pTipos && !pTipEnt.empty() ? pTipos->Localiza(pTipEnt) : nullptr;
    return tipo && tipo->EntregaFilial != 0;
}

// Columns that the dataset does not have are skipped, so one list can serve datasets with
// different fields.
void ColunasSomenteLeitura(TDataSet& pItens, std::initializer_list<const char*> pCampos, bool pSomenteLeitura) {
    for (const char* c : pCampos)
        if (TField* f = pItens.FindField(c))
            f->SetReadOnly(pSomenteLeitura);
}

} // namespace

// Works out again, on each move, what may be edited in the current row and column. Read-only flags
// belong to the field and so to the whole column, not to one row, which is why they cannot be set
// once and kept. The steps run in order and a later one overrides an earlier one.
void TfrmPedix::gd_ItemCellChanged() {
    TDataSet& itens = dmPedix().qr_Item;
    TDataSet& cab = dmPedix().qr_Pedido;
    TField* atual = gd_Item->SelectedField();
    const std::string coluna = atual ? Nome(*atual) : std::string();
    EscreveLogPedido("gd_ItemCellChanged: " + coluna, "1");
    // For these orders steps 2 and 8 are skipped, so the grid's own read-only state stays as it
    // was. The column steps still run.
    const bool bloqueado = PedidoEcommerce || PedidoBonus;
    // 1.
    bt_Replicar->setEnabled(
        !bloqueado && Entre(coluna, {"TOTDES", "VLRDES_DESC", "VLRDES_ACRE", "DESMUL", "TIPENT", "FILRES", "TAXDES"}));
    // The replicate button is set before this test, so it follows the column even with the items
    // closed.
    if (!itens.Active())
        return;
    const std::string estado = Texto(itens, "FLGEST");
    // 2.
    if (!bloqueado) {
        // With TIPPGT blank, state "E" or a filled CHVROM closes every column, while state "C"
        // closes only TIPENT. With TIPPGT filled, only the TIPPGT column itself stays open.
        if (Texto(itens, "TIPPGT").empty())
            gd_Item->SetReadOnly(estado == "E" || (coluna == "TIPENT" && (estado == "E" || estado == "C")) ||
                                 !Texto(itens, "CHVROM").empty());
        else
            gd_Item->SetReadOnly(coluna != "TIPPGT");
    }
    // 3.
    const std::string estadoCab = Texto(cab, "FLGEST");
    // The header's state decides for the value columns: "E", "O" and "T" close them, any other
    // state opens them again after a move from a closed DAV.
    if (estadoCab != "E" && estadoCab != "O" && estadoCab != "T")
        ColunasSomenteLeitura(itens,
                              {"DESMAT", "QTDITE", "VLRITE", "TAXDES", "TAXDES_DESC", "TAXDES_ACRE", "VLRDES_DESC",
                               "VLRDES_ACRE", "TOTDES", "VLRCUS", "MONTAR", "UNIMED"},
                              false);
    else
        ColunasSomenteLeitura(itens,
                              {"DESMAT", "NOMITDIV", "NOMITSUB", "QTDITE", "VLRITE", "TAXDES", "VLRDES_DESC",
                               "VLRDES_ACRE", "TOTDES", "VLRCUS", "MONTAR", "UNIMED"},
                              true);
    // 4.
    const bool semServico = Texto(itens, "FLGSER") != "E";
    // Equipment columns open only for items whose FLGSER is "E". The technician and equipment
    // controls outside the grid follow the same flag.
    ColunasSomenteLeitura(itens, {"CODEQP", "TECEQP", "COBRARVIR", "TARPREVIR"}, semServico);
    cbTecnico->setEnabled(!semServico);
    cdEquipamento->setReadOnly(semServico);
    // 5.
    const bool lote = LoteEditavel(itens, false);
    ColunasSomenteLeitura(itens, {"NUMLOT"}, !lote);
    // The lot can be typed in the grid or in this editor, so both are opened and closed together.
    db_NUMLOT->setReadOnly(!lote);
    // 6.
    if (Sessao().PAPHOTO)
        ColunasSomenteLeitura(itens, {"QTDORI"}, true);
    // 7.
    btnObservacao->setEnabled(!Trim(Texto(itens, "OBSERV")).empty());
    // 8.
    if (!bloqueado && cbTipOrc->Value() == "S" && !NovoPedido) {
        // Must come after step 2, which may have just opened the grid for this row.
        gd_Item->SetReadOnly(true);
        ColunasSomenteLeitura(itens, {"ISEICM"}, true);
    }
    // 9.
    if (coluna == "FILRES" || coluna == "TIPENT") {
        // The branch is fixed by the item's delivery type. Rule 15 of the colours uses the same
        // test, so the cell's colour agrees with the lock.
        const bool fixa = RegraFilialFixa(TiposEntrega.get(), Texto(itens, "TIPENT"));
        ColunasSomenteLeitura(itens, {"FILRES"}, fixa);
        cb_Filres->setEnabled(!fixa);
    }
    EscreveLogPedido("gd_ItemCellChanged: " + coluna, "2");
}

// The cell colours as a chain of numbered rules. Each rule may change the style and returns the
// number of the next rule, or 0 to end. A rule's number must match its position, because
// gd_ItemCalcCellColors finds rule n at index n - 1. Later rules paint over earlier ones, so the
// order decides the final colour.
const std::vector<TfrmPedix::TRegraCorItem>& TfrmPedix::RegrasCorItem() {
    using T = TfrmPedix;
    // Built once and shared by all forms of this class, so the rules capture nothing and receive
    // the form as a parameter.
    static const std::vector<TRegraCorItem> regras = {
        {1, [](T&, TDataSet&, TField&, TCellStyle&) { return dmPedix().qr_Pedido.Active() ? 2 : 0; }},
        {2,
         [](T& t, TDataSet&, TField& f, TCellStyle& e) {
             // Blocked orders end the chain here: every cell painted is grey, and its field is
             // also made read-only.
             if (!t.PedidoEcommerce && !t.PedidoBonus)
                 return 3;
             f.SetReadOnly(true);
             Cinza(e);
             return 0;
         }},
        {3,
         [](T&, TDataSet& i, TField&, TCellStyle& e) {
             // A blank or non-numeric CODMUL counts as 0. An item with a stock location takes the
             // station's configured colours and ends the chain, so rules 4 to 15 apply only to
             // items without one.
             if (StrToIntDef(Texto(i, "CODMUL"), 0) == 0)
                 return 4;
             e.Brush = ColorFromWindows(ConfigInteiro("Config", "CorFundoCodMul"));
             e.FontColor = ColorFromWindows(ConfigInteiro("Config", "CorLetraCodMul"));
             return 0;
         }},
        {4,
         [](T& t, TDataSet&, TField& f, TCellStyle& e) {
             if (Nome(f) == "DESMAX" && f.Index() >= t.gd_Item->FixedCols()) {
                 e.Brush = clSilver;
                 e.FontColor = clBlack;
             }
             return 5;
         }},
        {5,
         [](T& t, TDataSet& i, TField&, TCellStyle& e) {
             // No field is tested, so the whole row turns grey. Later rules can still repaint
             // single cells; rule 15, for example, gives FILRES its window colour back.
             const std::string estadoCab = Texto(dmPedix().qr_Pedido, "FLGEST");
             if (!Texto(i, "CHVROM").empty() || estadoCab == "E" || estadoCab == "C" ||
                 Texto(i, "RECEBEU_ENCOMENDA") == "T" || (t.cbTipOrc->Value() == "S" && !t.NovoPedido))
                 Cinza(e);
             return 6;
         }},
        {6,
         [](T&, TDataSet&, TField& f, TCellStyle& e) {
             if (Nome(f) == "TIPPGT" && f.ReadOnly())
                 Cinza(e);
             return 7;
         }},
        {7,
         [](T&, TDataSet& i, TField& f, TCellStyle& e) {
             // With TIPPGT filled the chain jumps from 7 to 10. Rule 9 is skipped that way and
             // cannot turn the equipment cells white again in a row where only TIPPGT is open.
             if (Texto(i, "TIPPGT").empty())
                 return 8;
             e.Brush = Nome(f) == "TIPPGT" ? clWindow : clBtnFace;
             e.FontColor = clBlack;
             return 10;
         }},
        {8,
         [](T&, TDataSet&, TField& f, TCellStyle& e) {
             // Columns that are shown for information only. Names must be in upper case here,
             // since Nome returns them so.
             static const std::vector<std::string> exibicao = {
                 "DESCRI",      "NOMITDIV",  "NOMITSUB", "VLRENT",     "VLRPGT",     "PROMOC",     "NOMDOU",
                 "NOMPAC",      "UNIVEND",   "QTDEMB",   "DIADUR",     "UNIAPL",     "QTDENT",     "QTDMUL",
                 "ESPMAT",      "LOCALI",    "FLGSIT",   "SEREQP",     "DESEQP",     "PERIPI",     "IPI_RESIPI",
                 "APLICACAO",   "EMBALAGEM", "DESMAR",   "DATINC",     "VLRPGT1",    "VLRPGT2",    "DES_VLRPGT1",
                 "DES_VLRPGT2", "ESTOQUE",   "QTDEST",   "LOT_FILFOR", "LOT_CODFOR", "LOT_NOMFOR", "LOT_ULTNOM",
                 "LOT_QTDEST",  "RESERV",    "VLRFRE",   "PESBRU",     "DESFRE",     "SUBFRE",     "BASICM",
                 "VLRICM",      "BASIPI",    "VLRIPI",   "BASSUB",     "VLRSUB",     "VLRIPIFRE",  "BASSTC",
                 "VLRSTC",      "MVAVEN",    "DESRAT",   "VLRSEG",     "TAXICM",     "TAXSUB",     "REDICM",
                 "ICMTIP",      "REDSUB",    "VLRABA",   "PROSUG",     "VLRFREORI",  "SUBTSF",     "REFBAS"};
             if (std::find(exibicao.begin(), exibicao.end(), Nome(f)) != exibicao.end())
                 Cinza(e);
             return 9;
         }},
        {9,
         [](T&, TDataSet& i, TField& f, TCellStyle& e) {
             // Both colours are set, so an open equipment cell gets its window colour back even if
             // rule 5 had greyed the row.
             if (Entre(Nome(f), {"CODEQP", "TECEQP", "COBRARVIR", "TARPREVIR"})) {
                 e.Brush = Texto(i, "FLGSER") == "E" ? clWindow : clBtnFace;
                 e.FontColor = clBlack;
             }
             return 10;
         }},
        {10,
         [](T&, TDataSet& i, TField& f, TCellStyle& e) {
             if (Nome(f) == "TIPPGT" && Texto(i, "FLGEST") == "E" && Texto(i, "TIPPGT").empty())
                 Cinza(e);
             return 11;
         }},
        {11,
         [](T&, TDataSet& i, TField& f, TCellStyle& e) {
             if (Sessao().PAPHOTO && (Nome(f) == "QTDORI" || (Nome(f) == "CONCLU" && Texto(i, "TIPPRO") == "0")))
                 Cinza(e);
             return 12;
         }},
        {12,
         [](T&, TDataSet&, TField& f, TCellStyle& e) {
             if (Nome(f) == "ISEICM" && f.Visible())
                 Cinza(e);
             return 13;
         }},
        {13,
         [](T&, TDataSet& i, TField&, TCellStyle& e) {
             // Rounded to 4 places, so 0.00004 counts as no quantity. The REFPRO test keeps a new
             // row without a product from turning green.
             if (ArredondaValor(NumeroDaLinha(i, "QTDITE"), 4) == 0 && !Texto(i, "REFPRO").empty()) {
                 e.Brush = clMoneyGreen;
                 e.FontColor = clBlack;
             }
             return 14;
         }},
        {14,
         [](T&, TDataSet& i, TField& f, TCellStyle& e) {
             // Passes true, so the lot cell of an "E" item is shown as closed.
             if (Nome(f) == "NUMLOT") {
                 e.Brush = LoteEditavel(i, true) ? clInfoBk : clBtnFace;
                 e.FontColor = clBlack;
             }
             return 15;
         }},
        {15,
         [](T& t, TDataSet& i, TField& f, TCellStyle& e) {
             if (Nome(f) == "FILRES") {
                 e.Brush = RegraFilialFixa(t.TiposEntrega.get(), Texto(i, "TIPENT")) ? clBtnFace : clWindow;
                 e.FontColor = clBlack;
             }
             return 0;
         }},
    };
    return regras;
}

void TfrmPedix::gd_ItemCalcCellColors(TField& Field, TCellStyle& Estilo, bool, TGridDrawState) {
    const std::vector<TRegraCorItem>& regras = RegrasCorItem();
    TDataSet& itens = dmPedix().qr_Item;
    // Starts at rule 1 and follows the returned numbers; 0 or a number past the table ends it. An
    // item without CODMUL but with TIPPGT filled goes 1 to 7, then 10 to 15, and rule 15 returns
    // 0. Each rule must return 0 or a number above its own, or the loop would not end.
    for (int proxima = 1; proxima > 0 && proxima <= static_cast<int>(regras.size());)
        proxima = regras[static_cast<size_t>(proxima - 1)].Aplica(*this, itens, Field, Estilo);
}

// Gives the picture number for a cell, or -1 for none. The two special cases of FLGEST come before
// the table: a filled CHVROM wins over any state, and a bonus order has its own picture for state
// "A".
int TfrmPedix::FiguraCelulaItem(TDataSet& Item, const std::string& Campo) {
    struct TFigura {
        const char* Campo;
        const char* Valor; // null: any other value
        int Figura;
    };
    static constexpr TFigura figuras[] = {
        {"FLGEST", "C", 9},      {"FLGEST", "O", 50},         {"FLGEST", "A", 24}, {"FLGEST", "T", 23},
        {"FLGEST", "E", 55},     {"FLGEST", "R", 52},         {"PROMOC", "E", 83}, {"PROMOC", "Q", 92},
        {"PROMOC", nullptr, 91}, {"ITEM_PRESENTE", "T", 108},
    };
    const std::string nome = UpperCase(Campo);
    const std::string valor = Texto(Item, nome.c_str());
    if (nome == "FLGEST" && !Texto(Item, "CHVROM").empty())
        return 102;
    if (nome == "FLGEST" && valor == "A" && PedidoBonus)
        return 106;
    // The first match wins, so the PROMOC entry without a value must stay after "E" and "Q" or it
    // would take their place.
    for (const TFigura& f : figuras)
        if (nome == f.Campo && (!f.Valor || valor == f.Valor))
            return f.Figura;
    return -1;
}

void TfrmPedix::gd_ItemDrawDataCell(TGridCanvas& Canvas, TField& Field, TGridDrawState) {
    const std::string nome = Nome(Field);
    if (!Entre(nome, {"FLGEST", "PROMOC", "ITEM_PRESENTE"}))
        return;
    const int figura = FiguraCelulaItem(dmPedix().qr_Item, nome);
    // The fill comes first and covers what was in the cell; with no picture found the cell stays
    // blank. Columns not listed above return earlier and are left as they are.
    Canvas.FillCell();
    if (figura >= 0)
        Canvas.DrawPicture(ImagensFormularios16().GetBitmap(figura), clOlive);
}

void TfrmPedix::gd_ItemExit() {
    EscreveLogPedido("gd_ItemExit", "1");
    // The calculation chain runs on leaving the grid, but not while the grid is disabled or once
    // the header is in state "E".
    if (gd_Item->isEnabled() && Texto(dmPedix().qr_Pedido, "FLGEST") != "E")
        ExecutaCadeia(TGatilhoCalculo::gd_ItemExit, "TfrmPedix.gd_ItemExit");
    EscreveLogPedido("gd_ItemExit", "2");
}

// Cancels or deletes the current item. All refusals and the question to the user come before the
// transaction, so stopping at any of them has changed nothing in the database.
void TfrmPedix::BtnCancelaClick() {
    EscreveLogPedido("BtnCancelaClick", "1");
    TdmPedix& dm = dmPedix();
    TDataSet& itens = dm.qr_Item;
    // 1.
    if (!itens.Active() || itens.IsEmpty())
        return;
    // The item's key is copied once, so the checks and the paint search all work on the same item.
    const std::string codFil = Texto(itens, "CODFIL"), numPed = Texto(itens, "NUMPED"), tipPed = Texto(itens, "TIPPED");
    const int numIte = static_cast<int>(NumeroDaLinha(itens, "NUMITE"));
    // Returns nothing, like the method itself, which lets each check show its message and leave in
    // one statement.
    auto recusa = [](const char* pMensagem) { ExibeMensagem(pMensagem, "Aviso", TTipoMensagem::Aviso); };
    // 2. to 6.
    if (Texto(dm.qr_CFG, "ALTERA_PRECO_ORC_SEPARADO") == "F" &&
        VerRegSepara(codFil, numPed, tipPed, std::to_string(numIte)))
        return recusa("Não é permitido alterar um item com separação.");
    if (Texto(itens, "VINCULO_COMPRA") == "T")
        return recusa("Não é permitido alterar um item com encomenda recebida. Apenas é permitido cancela-lo.");
    if (Texto(itens, "FLGEST") == "C")
        return recusa("Não é permitido alterar um item cancelado.");
    if (DavImpresso)
        return recusa("Não é permitido alterar um item já impresso.");
    if (!Editavel)
        return recusa("Não é permitido alterar orçamento que contenha algum item Faturado/Vendido.");
    // 7.
    ItemTinta = PossuiItemTinta(codFil, numPed, tipPed, numIte, false);
    // Once the DAV's paints are in the dispensing queue a paint item can no longer be cancelled.
    // Other items pass.
    if (ItemTinta && TintasNaFila)
        return recusa("Não é permitido cancelar uma tinta quando as tintas do DAV já foram enviadas para Fila de "
                      "Dispensa.");
    // 8.
    if (SignatItemAlterado(codFil, numPed, static_cast<int>(NumeroDaLinha(itens, "SIGNAT")), numIte, tipPed))
        return recusa("Registro foi alterado por outro usuário, refaça a consulta e tente gravar novamente.");
    // 9.
    TStringList itensTinta;
    // A component of a paint cannot go alone: its whole group is cancelled or nothing is. The user
    // is asked only if a group was found, and any answer but yes leaves the item as it is.
    const TRetChecaTinta tinta = ChecaTinta(codFil, numPed, tipPed, numIte, itensTinta);
    if (tinta.Encontrou &&
        ExibeMensagem("Produto é componente de uma tinta. Ao cancelar o item, todos os componentes da tinta serão "
                      "cancelados. \r\nProdutos envolvidos: \r\n" +
                          tinta.Produtos + "Deseja prosseguir?",
                      "Aviso.", TTipoMensagem::SimNao) != idYes)
        return;
    // 10.
    TDbConnection& db = dmGeral().Db;
    try {
        // A transaction that is already running is used as it is. The commit or rollback below
        // ends it in either case.
        if (!db.InTransaction())
            db.StartTransaction();
        if (tinta.Encontrou) {
            RemoveItensTinta(itensTinta, tinta);
        } else {
            // Mode 0 cancels the item, mode 1 tells the user about the separation and then cancels
            // it, and any other mode deletes it.
            switch (ModoRemocaoItem()) {
            case 0:
                DoCancelaItem();
                break;
            case 1:
                ExibeMensagem("Separação já criada para este item, por isso não será excluído.", "Informação",
                              TTipoMensagem::Informacao);
                DoCancelaItem();
                break;
            default:
                DoExcluiItem();
                break;
            }
        }
        if (db.InTransaction())
            db.Commit();
    } catch (const TKorvelException& e) {
        if (db.InTransaction())
            db.Rollback();
        // The text of this exception is meant for the user and is shown as it stands; a blank one
        // ends the action quietly. The rollback comes first, so the transaction is not held open
        // while the message waits. Other exceptions are shown as errors with a prefix.
        if (!Trim(e.what()).empty())
            ExibeMensagem(e.what(), "Aviso", TTipoMensagem::Aviso);
        return;
    } catch (const std::exception& e) {
        if (db.InTransaction())
            db.Rollback();
        ExibeMensagem(std::string("Erro ao Cancelar Item.\r\nMensagem: ") + e.what(), "Erro", TTipoMensagem::Erro);
        return;
    }
    // Reached only after success. A refusal or an error leaves just the "1" entry in the log.
    EscreveLogPedido("BtnCancelaClick", "2");
}

void TfrmPedix::PermiteInserirItens() {
    gd_Item->AllowInsert = true;
}

// The items page of the DAV screen beside the grid's cell events: the row change and small key events, the tool
// buttons, the quick entry through the reference field, the product suggestions and the lot choice of an item.
#include "sales/dav/KVFPEDIX.h"

#include "platform/data/EditMode.h"
#include "platform/data/TDbDataSet.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/MessageAnswerer.h"
#include "platform/rtl/StrUtils.h"
#include "platform/ui/Controls.h"
#include "platform/ui/TComboDlg.h"
#include "platform/ui/TDbGrid.h"
#include "platform/ui/TLookupComboBox.h"
#include "sales/dav/CamposLinha.h"
#include "sales/dav/EscreveCampo.h"
#include "sales/dav/KVDPEDIX.h"
#include "sales/dav/TControlesDesligados.h"
#include "sales/dav/TSemEventoGrade.h"
#include "sales/dav/TiposEntrega.h"
#include "sales/dialogs/KVFckaut.h"
#include "sales/foundation/KVUCodigosPermissao.h"
#include "sales/foundation/KVUMensagem.h"
#include "sales/foundation/KVUTipoMensagem.h"
#include "sales/foundation/ValoresAtuais.h"
#include "sales/products/KVFLCLOT.h"
#include "sales/shell/ConfiguracaoEstacao.h"
#include "sales/shell/KVFPRINC.h"
#include "sales/shell/Sessao.h"
#include "shared/base/KVUFuncoes.h"

#include <QLineEdit>
#include <QTimer>
#include <QToolButton>

#include <cmath>
#include <string>

using namespace campos_linha;

namespace {

// A typed number with "." or "," as its decimal separator.
double NumeroDigitado(const std::string& pTexto) {
    // The parser expects a comma, so "2.5" is read as "2,5". Text that is not a number counts as
    // 0.
    return StrToFloatDef(StringReplace(pTexto, ".", ",", true), 0);
}

} // namespace

// Brings what depends on the current item in line with the new row: banner, current product,
// payment-type lock, service filter, delivery button and stock balance.
void TfrmPedix::gd_ItemRowChanged() {
    EscreveLogPedido("gd_ItemRowChanged", "1");
    TdmPedix& dm = dmPedix();
    TDataSet& itens = dm.qr_Item;
    // 1.
    Banner("");
    // 2.
    if (itens.Active()) {
        DefineProdutoAtual(Texto(itens, "REFPRO"));
        // The handler is taken out while ReadOnlyTIPPGT runs, so a row change raised in there does
        // not enter this method again. The destructor of religa puts it back, also after an
        // exception; evento is declared first so that it still exists at that point. The explicit
        // reset is needed because a moved-from std::function is not guaranteed to be empty.
        auto evento = std::move(gd_Item->OnRowChanged);
        gd_Item->OnRowChanged = {};
        struct TReliga {
            TDbGrid* g;
            std::function<void(TDbGrid&)>& e;
            ~TReliga() { g->OnRowChanged = std::move(e); }
        } religa{gd_Item, evento};
        ReadOnlyTIPPGT(Texto(itens, "TIPPGT"), Texto(itens, "FLGEST"));
    }
    // 3.
    if (UsaServicos) {
        // A row without an item number filters on '0', so the filter still compares with a value.
        const std::string numIte = Trim(Texto(itens, "NUMITE"));
        dm.qr_Servicos.SetFilter("SERITE = '" + (numIte.empty() ? std::string("0") : numIte) + "'");
        dm.qr_Servicos.SetFiltered(true);
    }
    // 4. and 5.
    const std::string estado = Texto(itens, "FLGEST"), tipEnt = Texto(itens, "TIPENT");
    btAlteraEntrega->setEnabled(estado == "E" &&
                                (tipEnt == CodigoEntrega(TEnumTipoEntregaItemOrc::teEntregaFutura) ||
                                 tipEnt == CodigoEntrega(TEnumTipoEntregaItemOrc::teVendaSobEncomenda)));
    // CONCLU is optional in the dataset, hence FindField with a null test. The lock belongs to the
    // field and not to the row, so it has to be set again for each row.
    if (TField* conclu = itens.FindField("CONCLU"))
        conclu->SetReadOnly(Trim(Texto(itens, "TIPPRO")) == "0");
    // 6.
    EscreveLogPedido("gd_ItemRowChanged", "2");
    SaldoEstoque();
    EscreveLogPedido("gd_ItemRowChanged", "3");
}

void TfrmPedix::gd_ItemColEnter() {}

void TfrmPedix::cb_PesDescricaoEnter() {
    EscreveLogPedido("cb_PesDescricaoEnter", "1");
    TdmPedix& dm = dmPedix();
    TDbDataSet& pesquisa = dm.qr_PesquisaDes;
    TDataSet& cabecalho = dm.qr_Pedido;
    const std::string filPre = ConfigTexto("Preco", "FilialPreco"), codPre = ConfigTexto("Preco", "CodigoPreco");
    const std::string filPgt = Texto(cabecalho, "FILPGT"), codPgt = Texto(cabecalho, "CODPGT");
    // The list is reopened only when the price table or the payment plan differs from the one it
    // was opened with; entering the box again otherwise reuses the open rows.
    const bool mesmo = pesquisa.Active() && pesquisa.ParamByName("FILPRE").AsString() == filPre &&
                       pesquisa.ParamByName("CODPRE").AsString() == codPre &&
                       pesquisa.ParamByName("FILPGT").AsString() == filPgt &&
                       pesquisa.ParamByName("CODPGT").AsString() == codPgt;
    // Kept before the list is bound again and put back as the last step, because binding and
    // refreshing the box can replace what the user typed.
    const QString texto = cb_PesDescricao->currentText();
    if (!mesmo) {
        TControlesDesligados congelado(pesquisa);
        pesquisa.Close();
        pesquisa.ParamByName("FILPRE").SetAsString(filPre);
        pesquisa.ParamByName("CODPRE").SetAsString(codPre);
        pesquisa.ParamByName("FILPGT").SetAsString(filPgt);
        pesquisa.ParamByName("CODPGT").SetAsString(codPgt);
        pesquisa.ParamByName("FILPRO").SetAsString(Sessao().FilialAtual);
        pesquisa.Open();
    }
    cb_PesDescricao->SetKeyField("DESCREVE");
    cb_PesDescricao->SetLookupTable(&pesquisa);
    cb_PesDescricao->Refresh();
    cb_PesDescricao->setEditText(texto);
}

void TfrmPedix::ed_CodigoKeyDown(int& Key, Qt::KeyboardModifiers) {
    EscreveLogPedido("ed_CodigoKeyDown", "1");
    if (Key == Qt::Key_F4)
        ed_CodigoCustomDlg();
}

void TfrmPedix::FormKeyUp(int Key, Qt::KeyboardModifiers) {
    EscreveLogPedido("FormKeyUp" + std::to_string(Key), "1");
    // The suspension is lifted before Banner runs, so the call already sees the flag off. Row
    // changes clear the banner too, but do not touch the flag.
    if ((Key == Qt::Key_Down || Key == Qt::Key_Up) && gd_Item->hasFocus()) {
        SuspendeImagem = false;
        Banner("");
    }
}

void TfrmPedix::BtnInserirClick() {
    EscreveLogPedido("BtnInserirClick", "1");
    TDataSet& itens = dmPedix().qr_Item;
    // 1. An empty grid has no row to check: its first row is added.
    if (!itens.IsEmpty() && ArredondaValor(itens.FieldByName("QTDITE").AsFloat(), 4) == 0) {
        ExibeMensagem("A quantidade do item: " + Texto(itens, "ORDITE") +
                          " deve ser maior que zero para inserir um novo item.",
                      "Aviso", TTipoMensagem::Aviso);
        return;
    }
    // 2.
    if (QWidget* ativo = focusWidget())
        ativo->clearFocus();
    TControlesDesligados congelado(itens);
    // The pending row is posted here, so the new one starts from a row no longer being edited.
    if (IsEditing(itens))
        itens.Post();
    itens.Append();
}

void TfrmPedix::BtnHistoricoClick() {
    EscreveLogPedido("BtnHistoricoClick", "1");
    if (TfrmMenu* menu = frmMenu())
        menu->AbreTela("frmHisPro");
}

void TfrmPedix::BtnRefClick() {
    EscreveLogPedido("BtnRefClick", "1");
    if (!BtnRef->isEnabled() || !dmPedix().qr_Item.Active())
        return;
    // The button works as a toggle: from the reference field to the grid, and from anywhere else
    // to the reference field.
    if (Foco() == edReferencia) {
        if (gd_Item->isEnabled())
            gd_Item->setFocus();
    } else if (CanFocus(edReferencia)) {
        edReferencia->setFocus();
    }
}

// Turns the typed text into a new item: the code is split, a row appended, the product resolved by
// ed_CodigoExit, then quantity, value and discount are written. Blank text or a disabled field
// ends it at once, so tabbing through the field costs no recalculation.
void TfrmPedix::edReferenciaExit() {
    EscreveLogPedido("edReferenciaExit", "1");
    TdmPedix& dm = dmPedix();
    TDataSet& itens = dm.qr_Item;
    const std::string texto = edReferencia->text().toStdString();
    if (Trim(texto).empty() || !edReferencia->isEnabled())
        return;
    // 1.
    if (!ItemSemQuantidade.empty()) {
        ExibeMensagem("Obrigatório informar a quantidade do item: " + ItemSemQuantidade, "Aviso", TTipoMensagem::Aviso);
        return;
    }
    // 2.
    std::string quantidade, valor, desconto, codigo;
    // Spaces are removed first, so they do not count towards the 20 characters tested below.
    if (InterpretaCodigoDigitado(StringReplace(texto, " ", "", true), quantidade, valor, desconto, codigo)) {
        itens.Append();
        // A 20-character code may be a grid reference of 16 followed by a quantity in hundredths.
        const bool quantidadeEmbutida = Length(codigo) == 20 && LocalizaReferencia(Copy(codigo, 1, 16));
        Escreve(itens, "REFPRO", quantidadeEmbutida ? Copy(codigo, 1, 16) : codigo);
        ed_CodigoExit(edReferencia);
        // ed_CodigoExit leaves its outcome in ResultadoEntrada. Only 1 goes on to the quantity,
        // value and discount.
        if (ResultadoEntrada == 1) {
            EnsureEditing(itens);
            if (quantidade.empty())
                quantidade = "1";
            if (quantidadeEmbutida) {
                // Characters 17 to 20 are hundredths: "0250" becomes 250 / 100 = 2.5. This
                // replaces any quantity typed apart from the code.
                quantidade = FloatToStr(ArredondaValor(NumeroDigitado(Copy(codigo, 17, 4)) / 100, 2));
            } else if (ArredondaValor(NumeroDigitado(quantidade), 4) > 1 &&
                       !Sessao().Permitido(Permissao::QuantidadeReferencia)) {
                // Answer 1 asks again with a new dialog, and 0 keeps the typed quantity. Every
                // other answer falls back to "1", with a message only for 2.
                for (;;) {
                    TfrmAutoriza autoriza(nullptr, this);
                    std::string filial, usuario;
                    const int resposta = autoriza.SolicitaAutorizacao(filial, usuario, 398, true);
                    if (resposta == 1)
                        continue;
                    if (resposta == 2)
                        ExibeMensagem("Será informada \"1\" para quantidade do Item!", "Aviso", TTipoMensagem::Aviso);
                    if (resposta != 0)
                        quantidade = "1";
                    break;
                }
            }
            // The grid's field event follows each value written, as a typed cell does.
            auto escreve = [&](const char* pCampo, double pValor) {
                Escreve(itens, pCampo, Variant(pValor));
                gd_ItemFieldChanged(itens.FieldByName(pCampo));
            };
            // The quantity goes first, so the events of value and discount already find it in the
            // row. An empty value or discount is not written, which leaves what the row holds by
            // then.
            escreve("QTDITE", NumeroDigitado(quantidade));
            if (!valor.empty())
                escreve("VLRITE", NumeroDigitado(valor));
            if (!desconto.empty())
                escreve("TAXDES", NumeroDigitado(desconto));
            edReferencia->clear();
        }
    }
    // 3.
    CalculaImpostos();
    // Both calculations also run when the text could not be interpreted or the product was not
    // accepted.
    CalculeTotal();
    // Covers the paths that did not clear the field above; the focus then returns to it for the
    // next code.
    edReferencia->clear();
    if (CanFocus(edReferencia))
        edReferencia->setFocus();
}

// Stops the blinking, shows the suggestions for the current item, recalculates if there are rows,
// and blinks again only if ExisteSugestao still reports one.
void TfrmPedix::BtnSugProClick() {
    EscreveLogPedido("BtnSugProClick", "1");
    TDataSet& itens = dmPedix().qr_Item;
    // 1.
    PiscaSugestao = false;
    if (TmrPisca)
        TmrPisca->stop();
    BtnSugPro->setChecked(false);
    // 2. The current item and the display come back also after an error.
    const Variant numIte = itens.FieldByName("NUMITE").Value();
    // Locate runs before EnableControls, so the display comes back on the restored row. The
    // members are references, so numIte must be declared before restaura in order to outlive it.
    struct TRestaura {
        TDataSet& itens;
        const Variant& numIte;
        ~TRestaura() {
            if (itens.Active() && !numIte.IsClear())
                itens.Locate("NUMITE", numIte);
            itens.EnableControls();
        }
    } restaura{itens, numIte};
    itens.DisableControls();
    // 3.
    SugereProdutos(itens.FieldByName("NUMITE").AsInteger());
    // 4.
    if (itens.Active() && !itens.IsEmpty()) {
        ExecutaCadeia(TGatilhoCalculo::BtnSugProClick, "TfrmPedix.BtnSugProClick");
        if (ExisteSugestao(0)) {
            PiscaSugestao = true;
            if (TmrPisca)
                TmrPisca->start();
        }
    }
}

void TfrmPedix::db_NUMLOTCustomDlg() {
    // With no sender neither the grid case nor the db_NUMLOT case applies, so the search starts
    // from the lot already in the row.
    EscolheLote(nullptr);
}

// The sender decides how the search starts. From the grid, an emptied lot number with FILLOT still
// filled counts as a removal, and the lot is cleared without a search. The quantity is truncated
// first, so 0.5 counts as 0 and ends the method.
void TfrmPedix::EscolheLote(QObject* Sender) {
    EscreveLogPedido("db_NUMLOTCustomDlg", "1");
    TDataSet& itens = dmPedix().qr_Item;
    // 1.
    if (static_cast<long long>(std::trunc(itens.FieldByName("QTDITE").AsFloat())) == 0 ||
        Texto(itens, "TIPENT") == CodigoEntrega(TEnumTipoEntregaItemOrc::teVendaSobEncomenda) ||
        Texto(itens, "FLGEST") == "C")
        return;
    // 2.
    if (Sender == gd_Item && Trim(Texto(itens, "NUMLOT")).empty() && !Trim(Texto(itens, "FILLOT")).empty())
        return LimpaLote();
    // 3.
    std::string numLot = Texto(itens, "NUMLOT"), filFor, codFor;
    // The supplier keys narrow the search only together with a lot number; otherwise they go in
    // empty.
    if (Sender != db_NUMLOT && !Trim(numLot).empty()) {
        filFor = Texto(itens, "LOT_FILFOR");
        codFor = Texto(itens, "LOT_CODFOR");
    }
    // From the lot field the search starts without a number, and the row loses its old one before
    // the dialog opens.
    if (Sender == db_NUMLOT) {
        numLot.clear();
        Escreve(itens, "NUMLOT", Variant::Null());
    }
    // 4.
    std::string codFil, sequen, nomFor, ultNom, flgPon;
    // Passed as local copies, so changes the search makes to the product, colour or size do not
    // reach the row.
    std::string filMat = Texto(itens, "FILMAT"), codMat = Texto(itens, "CODMAT"), codCor = Texto(itens, "CODCOR"),
                codTam = Texto(itens, "CODTAM");
    double perAba = 0;
    TfrmAchaLot& busca = frmAchaLot();
    busca.PermiteLotesInativos(false);
    const bool achou = busca.PesquisaLote(codFil, sequen, filFor, codFor, nomFor, ultNom, filMat, codMat, numLot,
                                          codCor, codTam, flgPon, perAba, true);
    // 5.
    if (!achou || Trim(numLot).empty())
        return LimpaLote();
    // Reached only with a lot found and its number filled; a cancelled search has already cleared
    // the row through LimpaLote.
    Escreve(itens, "FILLOT", codFil);
    Escreve(itens, "SEQLOT", sequen);
    Escreve(itens, "LOT_FILFOR", filFor);
    Escreve(itens, "LOT_CODFOR", codFor);
    Escreve(itens, "LOT_NOMFOR", nomFor);
    Escreve(itens, "LOT_ULTNOM", ultNom);
    Escreve(itens, "LOT_PERABA", Variant(perAba));
    {
        // The grid event is held back so that the number is not handled as one typed by the user.
        // The block ends before VerificaEstoqueLote, which therefore runs with the event active
        // again.
        TSemEventoGrade semEvento(*gd_Item);
        Escreve(itens, "NUMLOT", numLot);
        Escreve(itens, "FLGPON", flgPon);
    }
    VerificaEstoqueLote();
}

// The event is held back here too, since emptying NUMLOT would otherwise look like an edit in the
// grid.
void TfrmPedix::LimpaLote() {
    TDataSet& itens = dmPedix().qr_Item;
    TSemEventoGrade semEvento(*gd_Item);
    EnsureEditing(itens);
    for (const char* c :
         {"FILLOT", "SEQLOT", "LOT_CODFOR", "LOT_NOMFOR", "LOT_ULTNOM", "LOT_QTDEST", "NUMLOT", "FLGPON", "LOT_PERABA"})
        Escreve(itens, c, Variant::Null());
}

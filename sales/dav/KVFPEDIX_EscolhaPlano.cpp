// The DAV screen's choice of payment plan: the plan drop-down (the copy of the chosen plan into the header is the
// document's AtualizaPlano) and the window of the current item's values under every plan.
#include "sales/dav/KVFPEDIX.h"

#include "platform/data/EditMode.h"
#include "platform/data/TDbDataSet.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/MessageAnswerer.h"
#include "platform/rtl/StrUtils.h"
#include "platform/ui/EventGuard.h"
#include "platform/ui/TLookupComboBox.h"
#include "sales/dav/KVDPEDIX.h"
#include "sales/dav/PlanosProduto.h"
#include "sales/foundation/Aguarda.h"
#include "sales/foundation/KVUMensagem.h"
#include "sales/foundation/KVUTipoMensagem.h"
#include "sales/shell/ConfiguracaoEstacao.h"
#include "shared/base/KVUFuncoes.h"

#include <QTimer>
#include <QToolButton>

// Sets up the payment plan combo and follows a choice from there into the DAV. On close-up the
// handler stores the key in FILCODPLA and then calls cb_PlanoCloseUp, so AtualizaPlano and the tax
// calculation run with the new plan already in the header. MostraPlano goes the other way, from a
// given key to the combo. btPlanoClick stands apart: it only shows the current item's values under
// the plans. The combo and timer handlers run inside RunGuarded.
void TfrmPedix::CriaPlano() {
    // One column per line, its parts separated by tabs: field, width, title and a flag.
    cb_Plano->Selected().SetText("APEPGT\t10\tApelido\tF\r\nDESPGT\t35\tDescrição\tF\r\nPED_DATPRI\t18\tData 1ª "
                                 "parcela\tF\r\nPED_QTDPAR\t10\tTotal Parcelas\tF\r\nPED_VLRPAR\t10\tValor "
                                 "Parcela\tF\r\nPED_VLRENT\t10\tValor Entrada\tF");
    cb_Plano->SetShowColumns(true);
    cb_Plano->SetKeyField("FILCODPLA");
    cb_Plano->SetAutoDropDown(true);
    cb_Plano->SetLookupTable(&dmPedix().qr_Plano);
    cb_Plano->OnCloseUp = [this](TLookupComboBox& combo, bool modificado) {
        RunGuarded([&] {
            TDataSet& h = dmPedix().qr_Pedido;
            if (modificado && h.Active() && !h.IsEmpty()) {
                EnsureEditing(h);
                h.FieldByName("FILCODPLA").SetValue(combo.KeyValue());
            }
            cb_PlanoCloseUp(modificado);
        });
    };
    cb_Plano->OnKeyDown = [this](TLookupComboBox&, int& tecla, Qt::KeyboardModifiers shift) {
        RunGuarded([&] { cb_PlanoKeyDown(tecla, shift); });
    };
    // The form is the timer's parent and deletes it. It is only prepared here, with one tick per
    // second, and not started.
    TmrPisca = new QTimer(this);
    TmrPisca->setObjectName("TmrPisca");
    TmrPisca->setInterval(1000);
    connect(TmrPisca, &QTimer::timeout, this, [this] { RunGuarded([this] { TmrPiscaTimer(); }); });
    BtnSugPro->setCheckable(true);
    LigaPagamento();
}

void TfrmPedix::MostraPlano(const std::string& pPlano) {
    TDataSet& planos = dmPedix().qr_Plano;
    // Differing counts mean that the combo's list is out of step with the table. It is refreshed
    // before the key is set, so the key is looked up in the current list.
    if (planos.Active() && cb_Plano->count() != planos.RecordCount())
        cb_Plano->Refresh();
    cb_Plano->SetKeyValue(Variant(pPlano));
}

// The customer query is reopened even when nothing was chosen. Only a real change goes on to the
// plan and the taxes, and the taxes come last because they take the header and the plan as
// AtualizaPlano leaves them.
void TfrmPedix::cb_PlanoCloseUp(bool Modified) {
    EscreveLogPedido("cb_PlanoCloseUp", "1");
    TdmPedix& dm = dmPedix();
    TDataSet& h = dm.qr_Pedido;
    TDbDataSet& cliente = dm.qr_Cliente;
    cliente.Close();
    cliente.ParamByName("FILPAR").SetAsString(Campo(h, "FILCLI"));
    cliente.ParamByName("CODPAR").SetAsString(Campo(h, "CODCLI"));
    cliente.Open();
    if (!Modified)
        return;
    EnsureEditing(h);
    h.FieldByName("EXPIROU").SetAsString("T");
    AtualizaPlano(false);
    CalculaImpostos(h, dm.qr_Item, dm.qr_Plano, true);
}

void TfrmPedix::cb_PlanoKeyDown(int& Key, Qt::KeyboardModifiers) {
    // 13 is the plain carriage return code, which differs from both Qt constants, so it needs its
    // own test.
    EscreveLogPedido("cb_PlanoKeyDown: " + IntToStr(Key), "1");
    // The combo resolves the typed text against the plan list by itself once the wait is over.
    if (Key == Qt::Key_Return || Key == Qt::Key_Enter || Key == 13)
        Aguarda(10);
}

void TfrmPedix::btPlanoClick() {
    EscreveLogPedido("btPlanoClick", "1");
    TdmPedix& dm = dmPedix();
    TDataSet &item = dm.qr_Item, &h = dm.qr_Pedido;
    if (!item.Active() || item.IsEmpty())
        return;
    std::string filPre = ConfigTexto("Preco", "FilialPreco"), codPre = ConfigTexto("Preco", "CodigoPreco");
    const bool tinta = EhProdutoPadraoTinta(Campo(item, "FILMAT"), Campo(item, "CODMAT"), Campo(item, "CODCOR"),
                                            Campo(item, "CODTAM"));
    TDadosTinta dados;
    // Only a paint has its own price lookup. For another product dados keeps its initial values,
    // and the tinta flag passed with them below tells the two cases apart.
    if (tinta)
        dados = ConsultaPrecoTinta(Campo(item, "FILTIN"), Campo(item, "SEQTIN"), filPre, codPre);
    IPlanosProduto& planos = Servico<IPlanosProduto>();
    std::unique_ptr<IJanelaPlanosProduto> janela = planos.CriaJanela();
    // The window is handed over only if it accepted the product; otherwise janela destroys it when
    // the method ends.
    if (janela->apresentaProduto(Campo(item, "REFPRO"), filPre, codPre, true, Campo(h, "CATEG1"), Campo(h, "CATEG2"),
                                 Campo(h, "CATEG3"), tinta, dados.CODFIL, dados.SEQUEN))
        planos.MostraJanela(std::move(janela));
}

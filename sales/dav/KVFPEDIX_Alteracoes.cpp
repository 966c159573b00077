// The screen's side of the items' field rules (the document's, DocumentoPedix_Alteracoes.cpp): the window's answers
// to the rules: the lot search, the items grid's field event, its new rows and repaint.
#include "sales/dav/KVFPEDIX.h"

#include "platform/ui/TComboDlg.h"
#include "platform/ui/TDbGrid.h"

#include <utility>

void TfrmPedix::EscolheLoteItem(bool pCampoLote) {
    EscolheLote(pCampoLote ? static_cast<QObject*>(db_NUMLOT) : gd_Item);
}

void TfrmPedix::EventoItens(bool pLigado) {
    // Kept away once however deep the rules nest, given back by the outermost.
    if (!pLigado) {
        if (eventoItensDesligado_++ == 0) {
            eventoItens_ = std::move(gd_Item->OnFieldChanged);
            gd_Item->OnFieldChanged = {};
        }
    } else if (eventoItensDesligado_ > 0 && --eventoItensDesligado_ == 0) {
        gd_Item->OnFieldChanged = std::move(eventoItens_);
    }
}

void TfrmPedix::ItemComQuantidade() {
    gd_Item->AllowInsert = true;
    TextoFigura.clear();
}

void TfrmPedix::MostraItem() {
    gd_Item->update();
}

// The DAV's totals on the screen: the footers after the document's item sums and grand total.
#include "sales/dav/KVFPEDIX.h"
#include "sales/dav/KVFPEDIX_Log.h"

void TfrmPedix::CalculeTotal(const std::string& Referencia, bool& Repetida) {
    const TLogPedixLido log;
    TDocumentoPedix::CalculeTotal(Referencia, Repetida);
    UpdateFooterItem();
    UpdateFooterParcelas();
}

void TfrmPedix::TotalGeralPedido() {
    const TLogPedixLido log;
    TDocumentoPedix::TotalGeralPedido();
    UpdateFooterItem();
    UpdateFooterParcelas();
}

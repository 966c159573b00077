// The DAV document's change of price table: every item priced in the new table through the recalculation chain.
#include "sales/dav/DocumentoPedix.h"

#include <string>

void TDocumentoPedix::TrocaTabela(const std::string& FILPRE, const std::string& CODPRE) {
    // 1.
    EscreveLogPedido("TrocaTabela", "1");
    if (PrecosCongelados())
        return;
    // The items' field rules keep a typed rate while the table is being changed.
    TrocandoTabela = true;
    struct TTrocando {
        bool& f;
        ~TTrocando() { f = false; }
    } trocando{TrocandoTabela};
    // 2. to 6. are the prices of the new table, item by item; 7. the plan and the taxes.
    ExecutaCadeia(TGatilhoCalculo::TrocaTabela, "TrocaTabela",
                  [&](TPassoCalculo) { Precos.PrecosDaTabela(FILPRE, CODPRE); });
    EscreveLogPedido("TrocaTabela", "2");
}

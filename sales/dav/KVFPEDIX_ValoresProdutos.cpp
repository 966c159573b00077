#include "sales/dav/KVFPEDIX.h"

#include "platform/ui/TComboDlg.h"
#include "sales/dav/KVDPEDIX.h"
#include "sales/products/ValoresPedix.h"

void TfrmPedix::LigaValoresProdutos(bool pLiga) {
    TValoresPedix& v = ValoresPedix();
    if (pLiga) {
        v.TextoFonetico = [this] { return dbDESFON ? dbDESFON->text().toStdString() : std::string(); };
        v.ItensKit = &dmPedix().qr_KITXGRA;
    } else {
        v = {};
    }
}

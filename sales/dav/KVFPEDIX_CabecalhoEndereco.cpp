// Addresses of the DAV on the screen: the address boxes' close-ups (the addresses' rules are the document's).
#include "sales/dav/KVFPEDIX.h"

void TfrmPedix::cb_EndDestinoCloseUp() {
    EscreveLogPedido("cb_EndDestinoCloseUp", "1");
    cb_EndDestinoExit();
}

void TfrmPedix::cb_EndCobrancaCloseUp() {
    EscreveLogPedido("cb_EndCobrancaCloseUp", "1");
    cb_EndCobrancaExit();
}

void TfrmPedix::cb_EndFaturaCloseUp() {
    EscreveLogPedido("cb_EndFaturaCloseUp", "1");
    cb_EndFaturaExit();
}

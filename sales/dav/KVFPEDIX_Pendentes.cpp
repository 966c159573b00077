// Operations of the DAV screen that the areas completing them fill in.
#include "sales/dav/KVFPEDIX.h"

void TfrmPedix::AtualizaPreco() {
    Pendente("AtualizaPreco");
}


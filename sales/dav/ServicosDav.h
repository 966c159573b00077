#pragma once

#include "sales/customers/ServicosParceiro.h"
#include "sales/dialogs/KVFSUGESTAO.h"
#include "sales/products/ServicosProdutos.h"

// What the DAV screen offers the folders below it; the composition root registers these.
IValoresPedix& ValoresPedixTela();
IParceiroDAV& ParceiroDavTela();
IDavSugestao& DavSugestaoTela();

#include "sales/app/ModulosVendalo.h"

#include "sales/customers/KVFBLOQUEIO.h"
#include "sales/customers/Kvfhipar.h"
#include "sales/customers/RegistroCadastro.h"
#include "sales/customers/RegistroPesquisas.h"
#include "sales/dav/KVDPEDIX.h"
#include "sales/dav/KVFPEDIX.h"
#include "sales/dav/PlanosProduto.h"
#include "sales/dialogs/KVFckaut.h"
#include "sales/dialogs/RegistroDialogos.h"
#include "sales/finance/RegistroTelas.h"
#include "sales/followup/RegistroPesquisas.h"
#include "sales/products/RegistroPesquisas.h"
#include "sales/shell/ConfiguracaoEstacao.h"

void RegistraModulosVendalo() {
    UsaSenhaMiddlewareEstacao();
    RegistraModulosDav();
    RegistraTelaPedix();
    RegistraJanelaPlanosProduto();
    RegistraServicosClientes();
    RegistraHistoricoParceiro();
    RegistraPesquisasClientes();
    RegistraCadastroClientes();
    RegistraPesquisasProdutos();
    RegistraPesquisasAcompanhamento();
    RegistraTelasFinanceiro();
    RegistraServicosDialogos();
    RegistraPesquisasDialogos();
}

#include "sales/customers/RegistroCadastro.h"

#include "sales/customers/KVDPARCEIRO.h"
#include "sales/customers/KVFPARCEIRO.h"
#include "sales/customers/KVFRespQuest.h"
#include "sales/customers/KVFValidaDocumento.h"

void RegistraCadastroClientes() {
    RegistraModuloParceiro();
    RegistraJanelaValidaDocumento();
    RegistraTelaParceiro();
    RegistraRespQuest();
}

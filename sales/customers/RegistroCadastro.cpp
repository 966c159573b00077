#include "sales/customers/RegistroCadastro.h"

#include "sales/customers/KVDPARCEIRO.h"
#include "sales/customers/KVFPARCEIRO.h"
#include "sales/customers/KVFRespQuest.h"
#include "sales/customers/KVFValidaDocumento.h"
#include "sales/customers/ServicosParceiro.h"
#include "sales/products/KVFLCGRA.h"

void RegistraCadastroClientes() {
    // the agreements choose their product through the grade search
    ServicosParceiro().PesquisaGrade = [](std::string& pReferencia) { return frmAchaGra().PesquisaGrade(pReferencia); };
    RegistraModuloParceiro();
    RegistraJanelaValidaDocumento();
    RegistraTelaParceiro();
    RegistraRespQuest();
}

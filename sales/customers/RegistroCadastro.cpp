/*
 * Registers the customer registration's modules and dialogs in one call, and adapts the products'
 * grade search to the interface the partner screen uses.
 */
#include "sales/customers/RegistroCadastro.h"

#include "sales/customers/KVDPARCEIRO.h"
#include "sales/customers/KVFPARCEIRO.h"
#include "sales/customers/KVFRespQuest.h"
#include "sales/customers/KVFValidaDocumento.h"
#include "sales/customers/ServicosParceiro.h"
#include "sales/products/KVFLCGRA.h"

namespace {

// The agreements choose their product through the grade search.
class TPesquisaGradeParceiro final : public IPesquisaGradeParceiro {
public:
    bool PesquisaGrade(std::string& pReferencia) override { return frmAchaGra().PesquisaGrade(pReferencia); }
};

} // namespace

IPesquisaGradeParceiro& PesquisaGradeParceiro() {
    // Built on the first call and shared from then on; callers get a reference and must not delete
    // it.
    static TPesquisaGradeParceiro pesquisa;
    return pesquisa;
}

void RegistraCadastroClientes() {
    RegistraModuloParceiro();
    RegistraJanelaValidaDocumento();
    RegistraTelaParceiro();
    RegistraRespQuest();
}

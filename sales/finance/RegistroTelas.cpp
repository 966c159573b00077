/*
 * Gathers the start-up registrations of the finance windows and data modules in one call, and
 * hands out the service through which other screens open the postings window. The service holds no
 * data of its own and passes each request on to that window.
 */
#include "sales/finance/RegistroTelas.h"

#include "sales/finance/KVDCDBON.h"
#include "sales/finance/KVDDebitos.h"
#include "sales/finance/KVDRenegocia.h"
#include "sales/finance/KVDSimulaRec.h"
#include "sales/finance/KVDVisualisaLctosFinanceiros.h"
#include "sales/finance/KVFAtualizaFinanc.h"
#include "sales/finance/KVFCDBON.h"
#include "sales/finance/KVFDebitos.h"
#include "sales/finance/KVFRenegocia.h"
#include "sales/finance/KVFSimulaRec.h"
#include "sales/finance/KVFVisualisaLctosFinanceiros.h"
#include "sales/shell/ServicosTelas.h"

// Each data module is registered just ahead of its window; the financial update registers a window
// only.
void RegistraTelasFinanceiro() {
    RegistraModuloVisualisaLctosFinanceiros();
    RegistraJanelaVisualisaLctosFinanceiros();
    RegistraJanelaAtualizaFinanc();
    RegistraModuloRenegocia();
    RegistraJanelaRenegocia();
    // bonus redemption
    RegistraModuloResgateBonus();
    RegistraJanelaResgateBonus();
    RegistraModuloDebitos();
    RegistraJanelaDebitos();
    RegistraModuloSimulaRec();
    RegistraJanelaSimulaRec();
}

namespace {

class TLancamentosFinanceiros final : public ILancamentosFinanceiros {
public:
    void MostraLancamentos(const std::string& pOrigem, const std::string& pCodFil, const std::string& pSequen,
                           const std::string& pNumPar, const std::string& pSubPar) override {
        // The window is looked up at each call, so creating the service does not touch it.
        frmVisualisaLctosFinanceiros().MostraLancamentos(pOrigem, pCodFil, pSequen, pNumPar, pSubPar);
    }
};

} // namespace

ILancamentosFinanceiros& LancamentosFinanceiros() {
    // Built on the first call; later calls return the same object.
    static TLancamentosFinanceiros lancamentos;
    return lancamentos;
}

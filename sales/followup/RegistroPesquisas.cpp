/*
 * Entry point through which the follow-up screens are made known to the application, plus the
 * adapter that lends the DAV search to the label screen. Registration lists a data module ahead of
 * the windows that go with it; the adapter runs the search window and reads the chosen row from
 * the search's data module.
 */
#include "sales/followup/RegistroPesquisas.h"

#include "sales/followup/KVDCONNT.h"
#include "sales/followup/KVDIMPSEP.h"
#include "sales/followup/KVDLCNOT.h"
#include "sales/followup/KVDLCORD.h"
#include "sales/followup/KVDVENEC.h"
#include "sales/followup/KVFCONNT.h"
#include "sales/followup/KVFHIORC.h"
#include "sales/followup/KVFIMPSEP.h"
#include "sales/followup/KVFLCNOT.h"
#include "sales/followup/KVFLCORD.h"
#include "sales/followup/KVFVENEC.h"
#include "sales/followup/kvdsepme.h"
#include "sales/followup/kvfsepleg.h"
#include "sales/followup/kvfsepme.h"
// the label screen's DAV search
#include "sales/followup/KVDLCORD.h"
#include "sales/products/KVFETQPR.h"

void RegistraPesquisasAcompanhamento() {
    RegistraModuloAchaOrd();
    RegistraJanelaAchaOrd();
    RegistraModuloLocalizaNF();
    RegistraJanelaLocalizaNF();
    RegistraModuloConsultaNota();
    RegistraJanelaConNot();
    RegistraJanelaHistoricoOrcamento();
    RegistraModuloVenECo();
    RegistraJanelaVendasECommerce();
    // goods separation
    RegistraModuloSeparacaoMer();
    RegistraJanelaSepLeg();
    RegistraJanelaSeparacaoMer();
    // the separation list
    RegistraModuloIMPSEP();
    RegistraJanelaIMPSEP();
}

namespace {

class TPesquisaDavEtiquetas final : public IPesquisaDavEtiquetas {
public:
    // The two output arguments are written only after a successful search; on false the caller's
    // values stay untouched.
    bool PesquisaDav(std::string& pFilial, std::string& pNumero) override {
        if (!frmAchaOrd().PesquisaDav("O,"))
            return false;
        pFilial = dmAchaOrd().qrDin_Pes.FieldByName("CODFIL").AsString();
        pNumero = dmAchaOrd().qrDin_Pes.FieldByName("NUMPED").AsString();
        return true;
    }
};

} // namespace

IPesquisaDavEtiquetas& PesquisaDavEtiquetas() {
    // Built on the first call and shared by all later ones, so the returned reference stays valid
    // until the program ends.
    static TPesquisaDavEtiquetas pesquisa;
    return pesquisa;
}

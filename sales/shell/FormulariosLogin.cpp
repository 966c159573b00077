/*
 * Registers the login windows and a data module by name, and ties a menu command to the voluntary
 * password change.
 */
#include "sales/shell/FormulariosLogin.h"

#include "sales/shell/KVFPRINC.h"
#include "sales/shell/KVFSENHA.h"
#include "sales/shell/RegistroFormularios.h"
#include "sales/shell/kvdalsen.h"
#include "sales/shell/kvfalsen.h"

#include <memory>

namespace {

// Adapter that owns no data sets; it passes on those of dmAlterarSenha() when asked.
class TModuloAlterarSenha final : public TModuloAplicacao {
public:
    std::vector<TDataSet*> DataSets() override { return dmAlterarSenha().DataSets(); }
};

} // namespace

void RegistraFormulariosLogin() {
    RegistraJanela<TfrmSenha>("TfrmSenha");
    RegistraJanela<TfrmAlterarSenha>("TfrmAlterarSenha");
    RegistraFormulario("TdmAlterarSenha", [] { return std::make_unique<TModuloAlterarSenha>(); });
}

void LigaComandosLogin(TfrmMenu& pMenu) {
    pMenu.DefineComando("acAltera", AbreAlteracaoSenhaVoluntaria);
}

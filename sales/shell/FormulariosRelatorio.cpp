/*
 * Registers the mail queue's data module and window under their names.
 */
#include "sales/shell/FormulariosRelatorio.h"

#include "sales/shell/RegistroFormularios.h"
#include "sales/shell/kvdreeml.h"
#include "sales/shell/kvfreeml.h"

#include <memory>

namespace {

// Adapter without data sets of its own: each call asks dmRelacaoEmails() for them.
class TModuloRelacaoEmails final : public TModuloAplicacao {
public:
    std::vector<TDataSet*> DataSets() override { return dmRelacaoEmails().DataSets(); }
};

} // namespace

void RegistraFormulariosRelatorio() {
    RegistraFormulario("TdmRelacaoEmails", [] { return std::make_unique<TModuloRelacaoEmails>(); });
    RegistraJanela<TfrmRelacaoEmails>("TfrmRelacaoEmails");
}

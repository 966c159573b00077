/*
 * Enters three help windows in the form registry, each under the text of its class name.
 */
#include "sales/shell/FormulariosAjuda.h"

#include "sales/shell/KVFSOBRE.h"
#include "sales/shell/RegistroFormularios.h"
#include "sales/shell/Uteclas.h"
#include "sales/shell/kvfBigMessage.h"

void RegistraFormulariosAjuda() {
    RegistraJanela<TfrmSobre>("TfrmSobre");
    RegistraJanela<TFormTeclas>("TFormTeclas");
    RegistraJanela<TFrmBigMessage>("TFrmBigMessage");
}

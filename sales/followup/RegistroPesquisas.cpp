#include "sales/followup/RegistroPesquisas.h"

#include "sales/followup/KVDCONNT.h"
#include "sales/followup/KVDLCNOT.h"
#include "sales/followup/KVDLCORD.h"
#include "sales/followup/KVDVENEC.h"
#include "sales/followup/KVFCONNT.h"
#include "sales/followup/KVFHIORC.h"
#include "sales/followup/KVFLCNOT.h"
#include "sales/followup/KVFLCORD.h"
#include "sales/followup/KVFVENEC.h"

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
}

/*
 * Gathers the registration of the product searches, look-ups, reports and their data modules in
 * one call. Where a search has both a module and a window registered here, the module comes first;
 * keep that order when adding a pair.
 */
#include "sales/products/RegistroPesquisas.h"

#include "sales/products/KVDImpressaoOrdemTingimento.h"
#include "sales/products/KVDLCCLA.h"
#include "sales/products/KVDLCREF.h"
#include "sales/products/KVDLCTIN.h"
#include "sales/products/KVDPLAPR.h"
#include "sales/products/KVFDIGAT.h"
#include "sales/products/KVFETQPR.h"
#include "sales/products/KVFHIPRO.h"
#include "sales/products/KVFHISMOV.h"
#include "sales/products/KVFImpGrafico.h"
#include "sales/products/KVFLCCLA.h"
#include "sales/products/KVFLCGRA.h"
#include "sales/products/KVFLCLOT.h"
#include "sales/products/KVFLCPRO.h"
#include "sales/products/KVFLCPROFON.h"
#include "sales/products/KVFLCREF.h"
#include "sales/products/KVFLCTIN.h"
#include "sales/products/KVFSLEST.h"
#include "sales/products/KVFSLGRA.h"

void RegistraPesquisasProdutos() {
    RegistraModuloLccla();
    RegistraJanelaLccla();
    RegistraModuloAchaTinta();
    RegistraJanelaAchaTinta();
    RegistraModuloAchaRef();
    RegistraJanelaAchaRef();
    RegistraJanelaDigitacaoAtacado();
    RegistraJanelaAchaProFon();
    // This module and the next are registered without a window of their own in this list.
    RegistraModuloImpressaoOrdemTingimento();
    RegistraModuloPlanoseProduto();
    RegistraJanelaAchaGra();
    RegistraJanelaAchaPro();
    RegistraJanelaSaldoGrade();
    RegistraJanelaHisMov();
    RegistraJanelaSalEst();
    RegistraJanelaHisPro();
    // The reports of this window are registered separately, right after it.
    RegistraRelatoriosHisPro();
    RegistraJanelaAchaLot();
    // labels
    RegistraJanelaEtiquetasProd();
}

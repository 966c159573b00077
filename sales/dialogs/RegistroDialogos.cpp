/*
 * Registers the look-up forms and data modules under their class names, and adapts the
 * similar-products form to the IBuscaSimilar interface. RegistraPesquisasDialogos does the
 * registration through two small templates, one for modules and one for forms;
 * BuscaSimilarDialogos hands out the adapter.
 */
#include "sales/dialogs/RegistroDialogos.h"

#include "sales/dialogs/KVDCDRCT.h"
#include "sales/dialogs/KVDConsultaServicosAdicionais.h"
#include "sales/dialogs/KVDLCDXC.h"
#include "sales/dialogs/KVDLCEQP.h"
#include "sales/dialogs/KVDLCLIS.h"
#include "sales/dialogs/KVDLCVEI.h"
#include "sales/dialogs/KVDSERAVU.h"
#include "sales/dialogs/KVDSUGSAD.h"
#include "sales/dialogs/KVDVENPE.h"
#include "sales/dialogs/KVFALTENT.h"
#include "sales/dialogs/KVFCDRCT.h"
#include "sales/dialogs/KVFConsultaServicosAdicionaisAvulsos.h"
#include "sales/dialogs/KVFLCDXC.h"
#include "sales/dialogs/KVFLCEQP.h"
#include "sales/dialogs/KVFLCLIS.h"
#include "sales/dialogs/KVFLCNAE.h"
#include "sales/dialogs/KVFLCVEI.h"
#include "sales/dialogs/KVFSERAVU.h"
#include "sales/dialogs/KVFSUGESTAO.h"
#include "sales/dialogs/KVFSUGSAD.h"
#include "sales/dialogs/KVFVENPE.h"
#include "sales/dialogs/PadraoPesquisa.h"
#include "sales/dialogs/kvflcsim.h"
#include "sales/dialogs/kvfvpdorc.h"
#include "sales/products/KVFLCGRA.h"

namespace {

// D cannot be deduced from the argument, so the call must name it. The module is registered
// wrapped in TModuloDados, not as the bare class.
template <class D> void RegistraModulo(const char* pClasse) {
    GaranteModulo<TModuloDados<D>>(pClasse);
}

// Unlike a module, a form is registered as its own class, with no wrapper.
template <class F> void RegistraDialogo(const char* pClasse) {
    GaranteJanela<F>(pClasse);
}

} // namespace

// The compiler does not compare the template argument with the string, so the two must be kept
// equal by hand when an entry is added or renamed. Each group lists its data modules before the
// forms that go with them.
void RegistraPesquisasDialogos() {
    RegistraModulo<TdmAchaLis>("TdmAchaLis");
    RegistraModulo<TdmLocalizaVeiculo>("TdmLocalizaVeiculo");
    RegistraModulo<TdmAchaAcordoComercial>("TdmAchaAcordoComercial");
    RegistraModulo<TdmBusEqui>("TdmBusEqui");
    RegistraDialogo<TfrmAchaLis>("TfrmAchaLis");
    RegistraDialogo<TfrmLocalizaVeiculo>("TfrmLocalizaVeiculo");
    RegistraDialogo<TfrmAchaAcordoComercial>("TfrmAchaAcordoComercial");
    RegistraDialogo<TfrmBusEqui>("TfrmBusEqui");
    RegistraDialogo<TfrmCNAE>("TfrmCNAE");
    RegistraDialogo<TfrmAlteraEntrega>("TfrmAlteraEntrega");
    RegistraModulo<TdmVendPerd>("TdmVendPerd");
    RegistraDialogo<TfrmVendasPerdidas>("TfrmVendasPerdidas");
    RegistraDialogo<TfrmVendasPerdidasOrc>("TfrmVendasPerdidasOrc");
    RegistraModulo<TdmCadRct>("TdmCadRct");
    RegistraDialogo<TfrmCadRct>("TfrmCadRct");
    RegistraModulo<TdmSugestaoServicosAdicionais>("TdmSugestaoServicosAdicionais");
    RegistraDialogo<TfrmSugestao>("TfrmSugestao");
    RegistraDialogo<TfrmSugestaoServicosAdicionais>("TfrmSugestaoServicosAdicionais");
    RegistraModulo<TdmSERAVU>("TdmSERAVU");
    RegistraModulo<TdmConsultaServicosAdicionais>("TdmConsultaServicosAdicionais");
    RegistraModulo<TdmConsultaServicosAdicionaisAvulsos>("TdmConsultaServicosAdicionaisAvulsos");
    RegistraDialogo<TfrmSERAVU>("TfrmSERAVU");
    RegistraDialogo<TfrmConsultaServicosAdicionais>("TfrmConsultaServicosAdicionais");
    RegistraDialogo<TfrmConsultaServicosAdicionaisAvulsos>("TfrmConsultaServicosAdicionaisAvulsos");
}

namespace {

// Holds no state. The form is asked for at each search, not when the adapter is created, so
// getting the interface does not touch the form.
class TBuscaSimilar final : public IBuscaSimilar {
public:
    bool BuscaSimilar(const std::string& pReferencia, std::string& pEscolhida) override {
        return FrmAchaSimilar().BuscaSimilar(pReferencia, pEscolhida);
    }
};

} // namespace

// The adapter is created at the first call and lives until the program ends; every caller shares
// it and none owns it.
IBuscaSimilar& BuscaSimilarDialogos() {
    static TBuscaSimilar busca;
    return busca;
}

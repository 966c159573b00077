/*
 * Creates the SAT component and fills it from up to two sources, the SAT settings and the company
 * settings. The factory first sets defaults that save no documents, then applies whichever sources
 * it was given. The SAT settings decide device, environment and layout version, while the company
 * settings supply the issuer and switch on saving to the company's folder. The configuration
 * methods can also be called on an existing component and throw on null arguments.
 */
#include "fiscal/edocs/components/KVUKorvelACBrUtil.h"

#include "fiscal/edocs/components/KVUConversoesACBr.h"
#include "fiscal/middleware/KVUCfgMiddleware.h"
#include "fiscal/middleware/KVUCfgSAT.h"
#include "fiscal/middleware/KVUIniMiddleware.h"
#include "fiscal/middleware/KVUMiddleware.h"
#include "fiscal/middleware/VersaoBeta.h"
#include "platform/dfe/CFeComponent.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/Paths.h"
#include "shared/base/KVUFuncoes.h"

namespace {

// Currency holds four decimal places as an integer, so raw 700 is 700 / 10000 = 0.07.
const Currency VersaoLayoutMinima = Currency::FromRaw(700); // 0,07

} // namespace

// Algorithms 5.
std::unique_ptr<TACBrSAT> TKorvelACBrHelper::ACBrSATNew(const TCfgSAT* pCfgSAT, const TCfgEmpresa* pCfgEmpresa) {
    // 1
    CriaDiretoriosPadrao();
    auto sat = std::make_unique<TACBrSAT>();

    // 2
    TACBrSATConfigArquivos& arq = sat->ConfigArquivos();
    // These defaults hold when no company is given: nothing is saved, though the folders already
    // have a value. ConfiguracaoTACBrSATCfgEmpresa later turns the three flags on and replaces the
    // folders.
    arq.SalvarCFe = false;
    arq.SalvarCFeCanc = false;
    arq.SalvarEnvio = false;
    arq.SepararPorCNPJ = true;
    arq.SepararPorModelo = true;
    arq.SepararPorAno = true;
    arq.SepararPorMes = true;
    arq.SepararPorDia = true;
    arq.PastaEnvio = GetDirArquivos();
    arq.PastaCFeVenda = arq.PastaEnvio;
    arq.PastaCFeCancelamento = arq.PastaEnvio;
    sat->ArqLOG = DiretorioLog("") + "ACBrSAT.log";

    // 3
    if (pCfgSAT && pCfgEmpresa) {
        ConfiguracaoTACBrSATCfgSATCfgEmpresa(sat.get(), pCfgSAT, pCfgEmpresa);
    } else {
        // At most one of the two is present here. With neither, the component is returned with the
        // defaults from step 2, and no exception is thrown.
        if (pCfgSAT)
            ConfiguracaoTACBrSATCfgSAT(sat.get(), pCfgSAT);
        if (pCfgEmpresa)
            ConfiguracaoTACBrSATCfgEmpresa(sat.get(), pCfgEmpresa);
    }
    return sat;
}

void TKorvelACBrHelper::ConfiguracaoTACBrSATCfgSAT(TACBrSAT* ACBrSAT, const TCfgSAT* pCfgSAT) {
    if (!pCfgSAT)
        throw Exception("Configurações do SAT não definidas!");
    if (!ACBrSAT)
        throw Exception("ACBrSAT não informado!");
    TSATDevice& device = ACBrSAT->Device();
    device.Modelo = TConvACBr::ConverteAcessoDLL(pCfgSAT->AcessoDLL);
    device.NomeDLL = pCfgSAT->LocalDLL;
    // Either condition is enough for the test environment: a beta build does not use production,
    // whatever type of SAT is configured.
    const bool homologacao = pCfgSAT->TipoSAT == TEnumTipoSAT::tsEmuladorOffline || VersaoBeta();
    TACBrSATConfig& cfg = ACBrSAT->Config();
    cfg.ide_tpAmb = TConvACBr::ConverteAmbienteSEFAZ(homologacao ? TEnumAmbienteSEFAZ::amHomologacao
                                                                 : TEnumAmbienteSEFAZ::amProducao);
    device.PaginaDeCodigo = pCfgSAT->PaginaCodigoUTF8;
    device.EhUTF8 = pCfgSAT->UsaUTF8;
    // Lower versions are raised to the minimum: 0.06 becomes 0.07, while 0.08 stays as it is.
    cfg.infCFe_versaoDadosEnt = pCfgSAT->VersaoLayout < VersaoLayoutMinima ? VersaoLayoutMinima : pCfgSAT->VersaoLayout;
}

void TKorvelACBrHelper::ConfiguracaoTACBrSATCfgEmpresa(TACBrSAT* ACBrSAT, const TCfgEmpresa* pCfgEmpresa) {
    if (!pCfgEmpresa)
        throw Exception("Configurações da empresa não definidas!");
    if (!ACBrSAT)
        throw Exception("ACBrSAT não informado!");
    ACBrSAT->Config().emit_CNPJ = pCfgEmpresa->CNPJ;
    TACBrSATConfigArquivos& arq = ACBrSAT->ConfigArquivos();
    arq.SalvarCFe = true;
    arq.SalvarCFeCanc = true;
    arq.SalvarEnvio = true;
    arq.SepararPorCNPJ = true;
    arq.SepararPorModelo = true;
    arq.SepararPorAno = true;
    arq.SepararPorMes = true;
    arq.SepararPorDia = true;
    // An empty save path stays empty: a lone delimiter would name the root folder.
    arq.PastaEnvio =
        pCfgEmpresa->PathSalvar.empty() ? std::string() : IncludeTrailingPathDelimiter(pCfgEmpresa->PathSalvar);
    // Sales and cancellations share the sending folder, so an empty save path leaves all three
    // empty and replaces the default folder set by the factory.
    arq.PastaCFeVenda = arq.PastaEnvio;
    arq.PastaCFeCancelamento = arq.PastaEnvio;
}

void TKorvelACBrHelper::ConfiguracaoTACBrSATCfgSATCfgEmpresa(TACBrSAT* ACBrSAT, const TCfgSAT* pCfgSAT,
                                                             const TCfgEmpresa* pCfgEmpresa) {
    // Both settings are checked before either is applied, so a missing one does not leave the
    // component half configured. A null ACBrSAT is caught by the first call below, before it
    // writes anything.
    if (!pCfgSAT)
        throw Exception("Configurações do SAT não definidas!");
    if (!pCfgEmpresa)
        throw Exception("Configurações da empresa não definidas!");
    // The two calls write separate fields, so neither overrides the other.
    ConfiguracaoTACBrSATCfgSAT(ACBrSAT, pCfgSAT);
    ConfiguracaoTACBrSATCfgEmpresa(ACBrSAT, pCfgEmpresa);
}

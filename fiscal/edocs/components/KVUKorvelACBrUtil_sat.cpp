#include "fiscal/edocs/components/KVUConversoesACBr.h"
#include "fiscal/edocs/components/KVUKorvelACBrUtil.h"
#include "fiscal/middleware/KVUCfgMiddleware.h"
#include "fiscal/middleware/KVUIniMiddleware.h"
#include "fiscal/middleware/KVUMiddleware.h"
#include "platform/dfe/CFeComponent.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/Paths.h"
#include "platform/rtl/StrUtils.h"
#include "shared/base/KVUFuncoes.h"

namespace {

const Currency VersaoLayoutMinima = Currency::FromRaw(700); // 0.07

void ConfiguraArquivos(TACBrSAT& pSAT, bool pSalvar, const std::string& pPasta) {
    TACBrSATConfigArquivos& a = pSAT.ConfigArquivos();
    a.SalvarCFe = pSalvar;
    a.SalvarCFeCanc = pSalvar;
    a.SalvarEnvio = pSalvar;
    a.SepararPorCNPJ = true;
    a.SepararPorModelo = true;
    a.SepararPorAno = true;
    a.SepararPorMes = true;
    a.SepararPorDia = true;
    a.PastaEnvio = pPasta;
    a.PastaCFeVenda = pPasta;
    a.PastaCFeCancelamento = pPasta;
}

} // namespace

std::unique_ptr<TACBrSAT> TKorvelACBrHelper::ACBrSATNew(const TCfgSAT* pCfgSAT, const TCfgEmpresa* pCfgEmpresa) {
    auto sat = std::make_unique<TACBrSAT>();
    ConfiguraArquivos(*sat, false, IncludeTrailingPathDelimiter(GetCurrentDir()) + "Arquivos/");
    sat->ArqLOG = DiretorioLog("") + "ACBrSAT.log";
    if (pCfgSAT != nullptr && pCfgEmpresa != nullptr) {
        ConfiguracaoTACBrSATCfgSATCfgEmpresa(sat.get(), pCfgSAT, pCfgEmpresa);
    } else {
        if (pCfgSAT != nullptr)
            ConfiguracaoTACBrSATCfgSAT(sat.get(), pCfgSAT);
        if (pCfgEmpresa != nullptr)
            ConfiguracaoTACBrSATCfgEmpresa(sat.get(), pCfgEmpresa);
    }
    return sat;
}

void TKorvelACBrHelper::ConfiguracaoTACBrSATCfgSAT(TACBrSAT* ACBrSAT, const TCfgSAT* pCfgSAT) {
    if (pCfgSAT == nullptr)
        throw Exception("Configurações do SAT não definidas!");
    if (ACBrSAT == nullptr)
        throw Exception("ACBrSAT não informado!");
    ACBrSAT->Device().Modelo = TConvACBr::ConverteAcessoDLL(pCfgSAT->AcessoDLL);
    ACBrSAT->Device().NomeDLL = pCfgSAT->LocalDLL;
    const TIniMiddleware* ini = GetMiddleware().Ini();
    const bool homologacao = pCfgSAT->TipoSAT == TEnumTipoSAT::tsEmuladorOffline || (ini != nullptr && ini->VersaoBeta);
    ACBrSAT->Config().ide_tpAmb = homologacao ? TDFeEnvironment::Homologation : TDFeEnvironment::Production;
    ACBrSAT->Device().PaginaDeCodigo = pCfgSAT->PaginaCodigoUTF8;
    ACBrSAT->Device().EhUTF8 = pCfgSAT->UsaUTF8;
    ACBrSAT->Config().infCFe_versaoDadosEnt =
        pCfgSAT->VersaoLayout < VersaoLayoutMinima ? VersaoLayoutMinima : pCfgSAT->VersaoLayout;
}

void TKorvelACBrHelper::ConfiguracaoTACBrSATCfgEmpresa(TACBrSAT* ACBrSAT, const TCfgEmpresa* pCfgEmpresa) {
    if (pCfgEmpresa == nullptr)
        throw Exception("Configurações da empresa não definidas!");
    if (ACBrSAT == nullptr)
        throw Exception("ACBrSAT não informado!");
    ACBrSAT->Config().emit_CNPJ = pCfgEmpresa->CNPJ;
    ConfiguraArquivos(*ACBrSAT, true, IncludeTrailingPathDelimiter(pCfgEmpresa->PathSalvar));
}

void TKorvelACBrHelper::ConfiguracaoTACBrSATCfgSATCfgEmpresa(TACBrSAT* ACBrSAT, const TCfgSAT* pCfgSAT,
                                                             const TCfgEmpresa* pCfgEmpresa) {
    if (pCfgSAT == nullptr)
        throw Exception("Configurações do SAT não definidas!");
    if (pCfgEmpresa == nullptr)
        throw Exception("Configurações da empresa não definidas!");
    ConfiguracaoTACBrSATCfgSAT(ACBrSAT, pCfgSAT);
    ConfiguracaoTACBrSATCfgEmpresa(ACBrSAT, pCfgEmpresa);
}

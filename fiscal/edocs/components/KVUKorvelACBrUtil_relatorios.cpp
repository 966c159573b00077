/*
 * Creates and configures the report object that prints the electronic invoice, and a variant of it
 * for invoice events. Both factories make the standard directories, attach the invoice component
 * and hand the object to a configuration method. The event configuration runs the invoice
 * configuration first and then overrides a few values, so a change to the shared part reaches
 * both. Null arguments are rejected in the shared configuration, by exception.
 */
#include "fiscal/edocs/components/KVUKorvelACBrUtil.h"

#include "fiscal/edocs/components/KVUConversoesACBr.h"
#include "fiscal/edocs/components/KVUServicoSO.h"
#include "fiscal/middleware/KVUCfgMiddleware.h"
#include "platform/dfe/report/NFeDANFEReport.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/StrUtils.h"
#include "shared/base/KVUFuncoes.h"

namespace {

// A margin text that is not empty: its decimal value, 0 when it does not parse.
void Margem(const std::string& pTexto, double& pMargem) {
    // An empty text leaves the margin the report object already has, while "abc" sets it to 0. An
    // empty setting and a wrong one therefore give different results.
    if (!pTexto.empty())
        pMargem = StrToFloatDef(pTexto, 0);
}

} // namespace

// The caller owns the returned report. ACBrNFe is passed on as a plain pointer and its ownership
// does not change here. A null pCfgEmpresa is detected inside the configuration call, after the
// directories were created; the unique_ptr then frees the new report as the exception passes.
std::unique_ptr<TACBrNFeDANFEFR> TKorvelACBrHelper::ACBrNFeDANFEFRNew(TACBrNFe* ACBrNFe, const TCfgEmpresa* pCfgEmpresa,
                                                                      const std::string& pImpressora,
                                                                      bool pSetImpressora) {
    CriaDiretoriosPadrao();
    auto danfe = std::make_unique<TACBrNFeDANFEFR>();
    danfe->SetACBrNFe(ACBrNFe);
    ConfiguracaoTACBrNFeDANFEFR(danfe.get(), pCfgEmpresa, pImpressora, pSetImpressora);
    return danfe;
}

// Algorithms 4.
void TKorvelACBrHelper::ConfiguracaoTACBrNFeDANFEFR(TACBrNFeDANFEFR* ACBrNFeDANFEFR, const TCfgEmpresa* pCfgEmpresa,
                                                    const std::string& pImpressora, bool pSetImpressora) {
    // 1
    if (!ACBrNFeDANFEFR)
        throw Exception("ACBrNFeDANFEFR não informado!");
    if (!pCfgEmpresa)
        throw Exception("Configurações da empresa não definidas!");
    TACBrNFeDANFEFR& d = *ACBrNFeDANFEFR;
    const TCfgImpressaoNFe& imp = *pCfgEmpresa->ImpressaoNFe.Get();

    // 2
    d.Logo = imp.LogoMarca;
    d.Sistema = "Korvel Lojane";
    d.Site = imp.WebSite;
    d.ImprimeCodigoEan = imp.UsaCodigoEan;
    d.UsaSeparadorPathPDF = true;
    d.PathPDF = imp.PathPDF;

    // 3
    d.Impressora.clear();
    // The requested printer is tried first and the company's second. This can block: a queue that
    // is not present may be installed, with repeated waits for it to appear. The name stays empty
    // when neither will do or when the one found prints to a virtual port.
    if (pSetImpressora)
        d.Impressora = TServicoSO::GetNomeImpressoraValida(pImpressora, imp.Impressora);

    // 4
    d.MostraSetup = false;
    d.MostraPreview = false;
    d.MostraStatus = false;

    // 5
    const std::string report = DiretorioAplicacao("Report");
    // Template file and orientation are chosen together and have to agree. Each value other than
    // landscape, including one added to the enumeration later, prints in portrait.
    if (imp.TipoImpressao == TEnumTipoImpressao::TEnumTipoImpressao_Paisagem) {
        d.FastFile = report + "DANFePaisagem_Korvel.fr3";
        d.TipoDANFE = TpcnTipoImpressao::tiPaisagem;
    } else {
        d.FastFile = report + "DANFeRetrato_Korvel.fr3";
        d.TipoDANFE = TpcnTipoImpressao::tiRetrato;
    }

    // 6
    d.PosCanhoto = TConvACBr::ConvertePosicaoReciboDanfe(imp.PosicaoReciboDanfe);
    // The event and voiding templates are set here for both kinds of report, which is why the
    // event configuration below does not name them.
    d.FastFileEvento = report + "EVENTOS.fr3";
    d.FastFileInutilizacao = report + "INUTILIZACAO.fr3";
    d.NumCopias = imp.NumeroVias;

    // 7
    Margem(imp.MargemInferior, d.MargemInferior);
    Margem(imp.MargemSuperior, d.MargemSuperior);
    Margem(imp.MargemEsquerda, d.MargemEsquerda);
    Margem(imp.MargemDireita, d.MargemDireita);

    // 8
    d.ModoSilencioso = true;
    d.ImprimeTotalLiquido = false;
    d.PdfFundo = false;
    d.PdfFontesEmbutidas = false;
}

// Differs from ACBrNFeDANFEFRNew just in the configuration method it calls; ownership and error
// behaviour are the same.
std::unique_ptr<TACBrNFeDANFEFR> TKorvelACBrHelper::ACBrNFeDANFEFREventoNew(TACBrNFe* ACBrNFe,
                                                                            const TCfgEmpresa* pCfgEmpresa,
                                                                            const std::string& pImpressora,
                                                                            bool pSetImpressora) {
    CriaDiretoriosPadrao();
    auto danfe = std::make_unique<TACBrNFeDANFEFR>();
    danfe->SetACBrNFe(ACBrNFe);
    ConfiguracaoTACBrNFeDANFEFREvento(danfe.get(), pCfgEmpresa, pImpressora, pSetImpressora);
    return danfe;
}

void TKorvelACBrHelper::ConfiguracaoTACBrNFeDANFEFREvento(TACBrNFeDANFEFR* ACBrNFeDANFEFR,
                                                          const TCfgEmpresa* pCfgEmpresa,
                                                          const std::string& pImpressora, bool pSetImpressora) {
    // Has to come first, because it writes the same fields as the lines below. Called last, it
    // would bring back the company's values: with NumeroVias at 3, an event would print three
    // copies instead of one. It also does the null checks that make the later dereferences valid.
    ConfiguracaoTACBrNFeDANFEFR(ACBrNFeDANFEFR, pCfgEmpresa, pImpressora, pSetImpressora);
    ACBrNFeDANFEFR->TipoDANFE = TpcnTipoImpressao::tiRetrato;
    ACBrNFeDANFEFR->NumCopias = 1;
    ACBrNFeDANFEFR->PdfFundo = false;
    ACBrNFeDANFEFR->PdfFontesEmbutidas = false;
}

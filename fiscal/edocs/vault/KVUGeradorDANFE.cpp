/*
 * Loads an NF-e into its component and either prints the DANFE or writes it as a PDF. Both routes
 * go through PreparaDANFE, which needs CfgEmpresa and creates component and report on the first
 * run; Erros and ArquivoPDF then read the outcome from that report.
 */
#include "fiscal/edocs/vault/KVUGeradorDANFE.h"

#include "fiscal/edocs/components/KVUKorvelACBrUtil.h"
#include "fiscal/middleware/KVUCfgMiddleware.h"
#include "platform/dfe/NFeComponent.h"
#include "platform/dfe/report/NFeDANFEReport.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/Paths.h"
#include "platform/rtl/TDateTime.h"

TGeradorDANFE::TGeradorDANFE() = default;

TGeradorDANFE::~TGeradorDANFE() {
    FDANFE.reset(); // unbinds from the component first
}

void TGeradorDANFE::PreparaDANFE(bool pSetImpressora) {
    if (!CfgEmpresa)
        throw Exception("Configurações da empresa não definidas!");
    // 1
    if (!FACBrNFe) {
        // Certificate and XML are taken only when the component is created, so one object serves
        // one NF-e.
        FACBrNFe = TKorvelACBrHelper::CreateTACBrNFeParans(
            TEnumModeloDocumento::mdNFe, CfgEmpresa->Certificado->Caminho, CfgEmpresa->Certificado->Senha,
            CfgEmpresa->Certificado->NumSerie(), CfgEmpresa->Token, CfgEmpresa->IdToken, 0, "");
        FACBrNFe->NotasFiscais.Clear();
        FACBrNFe->NotasFiscais.LoadFromString(XML);
    }
    // 2
    if (FDANFE) {
        TKorvelACBrHelper::ConfiguracaoTACBrNFeDANFEFR(FDANFE.get(), CfgEmpresa, Impressora, pSetImpressora);
    } else {
        FDANFE = TKorvelACBrHelper::ACBrNFeDANFEFRNew(FACBrNFe.get(), CfgEmpresa, Impressora, pSetImpressora);
        // Protocol, sending date and stub text are set at creation only; a later run passes just
        // the company and printer settings again.
        FDANFE->Protocolo = ProtocoloNFe + " " + DateTimeToStr(DataEnvioNFe);
        FDANFE->ExibeResumoCanhoto = !CanhotoNFe.empty();
        FDANFE->TextoResumoCanhoto = CanhotoNFe;
    }
}

void TGeradorDANFE::GerarPDF() {
    PreparaDANFE(false);
    if (!FDANFE->PathPDF.empty())
        FDANFE->ImprimirDANFEPDF();
}

void TGeradorDANFE::Imprimir() {
    PreparaDANFE(true);
    if (!FDANFE->Impressora.empty())
        FDANFE->ImprimirDANFE();
}

std::string TGeradorDANFE::Erros() const {
    // Before the first run there is no report, and the text stays empty.
    std::string texto;
    if (FDANFE)
        for (const std::string& linha : FDANFE->Erros())
            texto += linha + "\r\n";
    return texto;
}

std::string TGeradorDANFE::ArquivoPDF() const {
    // A path alone is not enough: if the file is no longer on disk, the result is empty.
    if (FDANFE && !FDANFE->ArquivoPDF().empty() && FileExists(FDANFE->ArquivoPDF()))
        return FDANFE->ArquivoPDF();
    return {};
}

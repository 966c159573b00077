/*
 * Loads an NF-e and an event that belongs with it into one component, then prints the event or
 * writes it as a PDF. Both routes go through PreparaEvento, which needs CfgEmpresa and reads the
 * two XML texts only on the first run; Erros and ArquivoPDF report on the result afterwards.
 */
#include "fiscal/edocs/vault/KVUGeradorEventoNfeReport.h"

#include "fiscal/edocs/components/KVUKorvelACBrUtil.h"
#include "fiscal/middleware/KVUCfgMiddleware.h"
#include "platform/dfe/DFeError.h"
#include "platform/dfe/NFeComponent.h"
#include "platform/dfe/report/NFeDANFEReport.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/Paths.h"

TGeradorEventoNfeReport::TGeradorEventoNfeReport() = default;

TGeradorEventoNfeReport::~TGeradorEventoNfeReport() {
    // The report was created on the component's raw pointer, so it is destroyed while the
    // component still exists.
    FDANFE.reset();
}

void TGeradorEventoNfeReport::PreparaEvento(bool pSetImpressora) {
    if (!CfgEmpresa)
        throw Exception("Configurações da empresa não definidas!");
    if (!FACBrNFe) {
        FACBrNFe = TKorvelACBrHelper::CreateTACBrNFeParans(
            TEnumModeloDocumento::mdNFe, CfgEmpresa->Certificado->Caminho, CfgEmpresa->Certificado->Senha,
            CfgEmpresa->Certificado->NumSerie(), CfgEmpresa->Token, CfgEmpresa->IdToken, 0, "");
        FACBrNFe->NotasFiscais.Clear();
        // Each load has its own handler, so the message tells which of the two texts was rejected;
        // errors other than EDFeError pass through unchanged.
        try {
            FACBrNFe->NotasFiscais.LoadFromString(XMLNota);
        } catch (const EDFeError&) {
            throw Exception("XML da Nota inválido");
        }
        FACBrNFe->EventoNFe.Clear();
        try {
            FACBrNFe->EventoNFe.LoadFromString(XMLEvento);
        } catch (const EDFeError&) {
            throw Exception("XML do Evento inválido");
        }
    }
    // A second run, such as a print after a PDF, keeps the report and applies the settings again
    // with the new printer flag.
    if (FDANFE)
        TKorvelACBrHelper::ConfiguracaoTACBrNFeDANFEFREvento(FDANFE.get(), CfgEmpresa, Impressora, pSetImpressora);
    else
        FDANFE = TKorvelACBrHelper::ACBrNFeDANFEFREventoNew(FACBrNFe.get(), CfgEmpresa, Impressora, pSetImpressora);
}

void TGeradorEventoNfeReport::GerarPDF() {
    PreparaEvento(false);
    if (!FDANFE->PathPDF.empty())
        FDANFE->ImprimirEVENTOPDF();
}

void TGeradorEventoNfeReport::Imprimir() {
    PreparaEvento(true);
    if (!FDANFE->Impressora.empty())
        FDANFE->ImprimirEVENTO();
}

std::string TGeradorEventoNfeReport::Erros() const {
    std::string texto;
    if (FDANFE)
        for (const std::string& linha : FDANFE->Erros())
            texto += linha + "\r\n";
    return texto;
}

std::string TGeradorEventoNfeReport::ArquivoPDF() const {
    // Empty before the first run, and also when the named file is not on disk.
    if (FDANFE && !FDANFE->ArquivoPDF().empty() && FileExists(FDANFE->ArquivoPDF()))
        return FDANFE->ArquivoPDF();
    return {};
}

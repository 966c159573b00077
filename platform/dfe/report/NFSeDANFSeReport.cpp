/*
 * Flattens a service note into a single row of named fields, renders a template over it and
 * exports the pages as a PDF. ImprimirDANFSEPDF drives the whole path and leaves its outcome in
 * FErros and FArquivoPDF, which describe the latest call only. PaginasDANFSE can be used alone for
 * the pages, and its exceptions then reach the caller.
 */
#include "platform/dfe/report/NFSeDANFSeReport.h"

#include "platform/dfe/NFSeNotes.h"
#include "platform/dfe/report/NFeDANFEData.h"
#include "platform/dfe/report/NFeDANFEReport.h"
#include "platform/report/ReportError.h"
#include "platform/report/ReportGraphicDevices.h"
#include "platform/report/ReportRenderer.h"
#include "platform/report/ReportThread.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/TDateTime.h"

#include <filesystem>

namespace {

// The first three fields come from the issued note and stay blank while there is none; the rest
// come from the RPS. Optional parts bring their own separator, so number 12 with series A gives
// "12 / A" and without a series just "12".
TLinhaRelatorio DadosDANFSE(const TNotaFiscalNFSe& n) {
    const TRPSNFSe& r = n.Rps;
    TLinhaRelatorio l;
    l["NUMERO"] = n.NFSe() ? n.NFSe()->Numero : std::string();
    l["CODIGO_VERIFICACAO"] = n.NFSe() ? n.NFSe()->CodigoVerificacao : std::string();
    // A date of 0 counts as not set and prints blank.
    l["DATA_EMISSAO"] = n.NFSe() && n.NFSe()->DataEmissao.Val != 0
                            ? FormatDateTime("dd/mm/yyyy hh:nn:ss", n.NFSe()->DataEmissao)
                            : std::string();
    l["RPS"] = r.Numero + (r.Serie.empty() ? std::string() : " / " + r.Serie);
    l["PRESTADOR"] = r.PrestadorCnpj +
                     (r.PrestadorInscricaoMunicipal.empty() ? std::string() : "  IM " + r.PrestadorInscricaoMunicipal);
    l["TOMADOR"] = r.TomadorRazaoSocial + (r.TomadorDocumento.empty() ? std::string() : "  " + r.TomadorDocumento);
    l["SERVICO"] = r.ItemListaServico + (r.Discriminacao.empty() ? std::string() : " - " + r.Discriminacao);
    l["VALOR_SERVICOS"] = r.ValorServicos;
    l["ALIQUOTA"] = r.Aliquota;
    l["VALOR_ISS"] = r.ValorIss;
    return l;
}

} // namespace

TRenderedReport TACBrNFSeDANFSeFR::PaginasDANFSE(const TNotaFiscalNFSe& pNota) const {
    TReportTemplate t = TACBrNFeDANFEFR::CarregaModelo(FastFile);
    TLinhasPipeline nota("NFSE", {DadosDANFSE(pNota)});
    TRenderedReport r;
    // Texts are measured with the fonts the PDF uses, so rendering runs where Qt draws.
    RunGraphicJob([&] { r = RenderReport(t, {&nota}, Now()); });
    return r;
}

void TACBrNFSeDANFSeFR::ImprimirDANFSEPDF(const TNotaFiscalNFSe& pNota) {
    FErros.clear();
    FArquivoPDF.clear();
    // Before the note is issued, the RPS number names the file.
    const std::string numero = pNota.NFSe() ? pNota.NFSe()->Numero : pNota.Rps.Numero;
    const std::filesystem::path pasta(PathPDF);
    const std::filesystem::path destino = pasta / (numero + "-nfse.pdf");
    const std::filesystem::path parcial = pasta / (numero + "-nfse.pdf.parcial");
    std::error_code ec;
    try {
        std::filesystem::create_directories(pasta);
        // The PDF is written under a temporary name in the same folder and renamed when complete,
        // so a failed export doesn't leave a half-written file under the final name.
        ExportPdf(PaginasDANFSE(pNota), parcial.string(), "DANFSE " + numero);
        std::filesystem::rename(parcial, destino);
        FArquivoPDF = destino.string();
    } catch (const std::filesystem::filesystem_error& e) {
        // The error_code form keeps a failed removal from throwing out of the handler.
        std::filesystem::remove(parcial, ec);
        FErros.push_back("Não foi possível gravar o arquivo " + destino.string() + ": " + e.code().message());
    } catch (const EReportError& e) {
        std::filesystem::remove(parcial, ec);
        FErros.push_back(e.what());
    }
}

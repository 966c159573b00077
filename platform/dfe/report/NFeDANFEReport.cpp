/*
 * Turns the notes and events of the bound component into pages, and sends those to a printer or
 * into PDF files. A run checks that a note is loaded, then for each note or event builds text
 * rows, wraps them in named pipelines, loads the template, renders it through Desenha and hands
 * the pages to Imprime or GravaPDF. Executa surrounds that loop, so the first report error ends
 * it: what was already printed or written stays, and the remaining documents are not tried.
 */
#include "platform/dfe/report/NFeDANFEReport.h"

#include "platform/dfe/DFeError.h"
#include "platform/dfe/NFeComponent.h"
#include "platform/dfe/report/NFeDANFEData.h"
#include "platform/report/ReportError.h"
#include "platform/report/ReportGraphicDevices.h"
#include "platform/report/ReportPrinting.h"
#include "platform/report/ReportRenderer.h"
#include "platform/report/ReportThread.h"
#include "platform/rtl/Paths.h"
#include "platform/rtl/TDateTime.h"

#include <cstdio>
#include <filesystem>
#include <memory>

namespace {

// The template comes by value, so the component's margins replace the template's own in this copy
// alone. The pipelines are pointers to locals of the caller, and r is filled by reference, so the
// drawing has to be finished when RunGraphicJob returns.
TRenderedReport Desenha(TReportTemplate t, const TACBrNFeDANFEClass& d, std::vector<TReportPipeline*> pipelines) {
    t.MarginLeft = d.MargemEsquerda;
    t.MarginRight = d.MargemDireita;
    t.MarginTop = d.MargemSuperior;
    t.MarginBottom = d.MargemInferior;
    TRenderedReport r;
    // Texts are measured with the fonts the PDF uses, so rendering runs where Qt draws.
    RunGraphicJob([&] { r = RenderReport(t, pipelines, Now()); });
    return r;
}

// The sequence takes at least two digits: type "110111" with sequence 1 gives "11011101".
std::string NomeEvento(const TProcEventoNFe& e) {
    char seq[8];
    std::snprintf(seq, sizeof seq, "%02d", e.nSeqEvento);
    return e.tpEvento + seq;
}

} // namespace

TReportTemplate TACBrNFeDANFEFR::CarregaModelo(const std::string& pArquivo) {
    if (pArquivo.empty() || !FileExists(pArquivo))
        throw EReportError("Modelo de impressão não encontrado: " + pArquivo);
    return LoadReportTemplate(pArquivo);
}

TRenderedReport TACBrNFeDANFEFR::PaginasDANFE(const TNotaFiscal& pNota) const {
    // Filled by position, so the order must follow the fields of TOpcoesDANFE; two swapped strings
    // would still compile. A Protocolo set on the component goes into every note of the run.
    const TOpcoesDANFE opcoes{ImprimeCodigoEan, Protocolo, ExibeResumoCanhoto, TextoResumoCanhoto, Sistema, Site, Logo};
    TLinhasPipeline nota("NOTA", {DadosNotaDANFE(pNota, opcoes)});
    TLinhasPipeline itens("ITENS", DadosItensDANFE(pNota, ImprimeCodigoEan));
    return Desenha(CarregaModelo(FastFile), *this, {&nota, &itens});
}

TRenderedReport TACBrNFeDANFEFR::PaginasEvento(const TNotaFiscal& pNota, const TProcEventoNFe& pEvento) const {
    // The stub's summary is switched off for events, whatever the component's flag says.
    const TOpcoesDANFE opcoes{ImprimeCodigoEan, Protocolo, false, {}, Sistema, Site, Logo};
    TLinhasPipeline evento("EVENTO", {DadosEventoDANFE(pNota, pEvento, opcoes)});
    return Desenha(CarregaModelo(FastFileEvento), *this, {&evento});
}

// Report errors end in Erros; anything else (a component without notes) raises.
template <class F> void TACBrNFeDANFEFR::Executa(F&& pTrabalho) {
    // Cleared when the work starts; a run refused earlier by PrimeiraNota leaves the previous
    // run's lines in place.
    FErros.clear();
    try {
        pTrabalho();
    } catch (const EReportError& e) {
        FErros.push_back(e.what());
    }
}

// Called outside Executa, so an unbound component or an empty list reaches the caller as an
// exception and not as a line in Erros.
TNotaFiscal& TACBrNFeDANFEFR::PrimeiraNota() const {
    if (!ACBrNFe() || ACBrNFe()->NotasFiscais.Count() == 0)
        throw EDFeError("Nenhuma nota carregada para imprimir.");
    return ACBrNFe()->NotasFiscais.Items(0);
}

void TACBrNFeDANFEFR::Imprime(const TRenderedReport& pPaginas, const std::string& pTitulo, int pCopias) {
    TPrintJob job;
    job.PrinterName = Impressora;
    job.Title = pTitulo;
    // ModoSilencioso wins over MostraSetup: with both set, no dialog is asked for.
    job.ShowDialog = MostraSetup && !ModoSilencioso;
    job.Copies = pCopias < 1 ? 1 : pCopias;
    PrintReportPages(pPaginas, job);
}

// Written under a name of its own and renamed when complete, so that a failed run leaves no half file.
void TACBrNFeDANFEFR::GravaPDF(const TRenderedReport& pPaginas, const std::string& pNome, const std::string& pTitulo) {
    const std::filesystem::path pasta(PathPDF);
    std::error_code ec;
    // With the error code this call does not throw; a folder that could not be made shows when the
    // file in it fails to be written or renamed. An empty PathPDF leaves the name relative to the
    // current directory.
    std::filesystem::create_directories(pasta, ec);
    const std::filesystem::path destino = pasta / pNome;
    const std::filesystem::path parcial = pasta / (pNome + ".parcial");
    try {
        ExportPdf(pPaginas, parcial.string(), pTitulo);
        // Both names lie in the same folder, so this is a plain rename within one directory.
        std::filesystem::rename(parcial, destino);
    } catch (const std::filesystem::filesystem_error& e) {
        // The error code keeps a failed removal from throwing in place of the first error. That
        // error is raised again as EReportError, the type Executa collects.
        std::filesystem::remove(parcial, ec);
        throw EReportError("Não foi possível gravar o arquivo " + destino.string() + ": " + e.code().message());
    } catch (const EReportError&) {
        std::filesystem::remove(parcial, ec);
        throw;
    }
    // Set after the rename, so in a run of several files it names the last one completed.
    FArquivoPDF = destino.string();
}

void TACBrNFeDANFEFR::ImprimirDANFE() {
    // Called for its check alone; the loop takes the notes by index.
    PrimeiraNota();
    Executa([&] {
        for (int i = 0; i < ACBrNFe()->NotasFiscais.Count(); ++i) {
            const TNotaFiscal& nota = ACBrNFe()->NotasFiscais.Items(i);
            Imprime(PaginasDANFE(nota), "DANFE " + nota.Chave(), NumCopias);
        }
    });
}

void TACBrNFeDANFEFR::ImprimirDANFEPDF() {
    PrimeiraNota();
    FArquivoPDF.clear();
    Executa([&] {
        for (int i = 0; i < ACBrNFe()->NotasFiscais.Count(); ++i) {
            const TNotaFiscal& nota = ACBrNFe()->NotasFiscais.Items(i);
            GravaPDF(PaginasDANFE(nota), nota.Chave() + "-nfe.pdf", "DANFE " + nota.Chave());
        }
    });
}

void TACBrNFeDANFEFR::ImprimirEVENTO() {
    const TNotaFiscal& nota = PrimeiraNota();
    // With no events in the list the loop does nothing and Erros ends empty.
    Executa([&] {
        for (int i = 0; i < ACBrNFe()->EventoNFe.Count(); ++i) {
            const TProcEventoNFe& e = ACBrNFe()->EventoNFe.Items(i);
            Imprime(PaginasEvento(nota, e), "Evento " + NomeEvento(e) + " " + nota.Chave(), NumCopias);
        }
    });
}

void TACBrNFeDANFEFR::ImprimirEVENTOPDF() {
    const TNotaFiscal& nota = PrimeiraNota();
    FArquivoPDF.clear();
    Executa([&] {
        for (int i = 0; i < ACBrNFe()->EventoNFe.Count(); ++i) {
            const TProcEventoNFe& e = ACBrNFe()->EventoNFe.Items(i);
            // The sequence in the name keeps two events of the same type for one note in separate
            // files.
            GravaPDF(PaginasEvento(nota, e), nota.Chave() + "-" + NomeEvento(e) + "-evento.pdf",
                     "Evento " + NomeEvento(e) + " " + nota.Chave());
        }
    });
}

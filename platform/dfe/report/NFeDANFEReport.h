#pragma once

#include "platform/dfe/NFeDANFE.h"
#include "platform/report/ReportPages.h"
#include "platform/report/ReportTemplate.h"

#include <string>
#include <vector>

class TNotaFiscal;
struct TProcEventoNFe;

// The DANFE and its event and voiding layouts drawn from graphic templates of platform/report, with the notes
// and events of the bound component as their data. A run keeps the report errors in Erros instead of raising
// them: a missing template, a missing queue, a drawing that fails.
class TACBrNFeDANFEFR : public TACBrNFeDANFEClass {
public:
    std::string FastFile;             // the DANFE's template
    std::string FastFileEvento;       // cancellation and correction letter
    std::string FastFileInutilizacao; // voided number ranges
    bool ModoSilencioso = false;      // no dialog or progress of the report engine
    // Kept for the callers; the PDF writer always embeds font subsets and draws no background.
    bool PdfFundo = true;
    bool PdfFontesEmbutidas = true;

    // The protocol box ("number date time"); empty: the note's own protocol.
    std::string Protocolo;
    // The stub's summary line, printed when the flag is on.
    bool ExibeResumoCanhoto = false;
    std::string TextoResumoCanhoto;

    // The template of a layout, read when printing; a missing or broken file raises EReportError naming it.
    static TReportTemplate CarregaModelo(const std::string& pArquivo);

    // Every note of the component, to Impressora with NumCopias copies.
    void ImprimirDANFE();
    // Every note of the component as "<key>-nfe.pdf" in PathPDF.
    void ImprimirDANFEPDF();
    // Every event of the component's list, over its first note; the PDF is "<key>-<type><seq>-evento.pdf".
    void ImprimirEVENTO();
    void ImprimirEVENTOPDF();

    // The pages of one note and of one event of it (the runs above draw these).
    TRenderedReport PaginasDANFE(const TNotaFiscal& pNota) const;
    TRenderedReport PaginasEvento(const TNotaFiscal& pNota, const TProcEventoNFe& pEvento) const;

    // The error lines of the last run.
    const std::vector<std::string>& Erros() const { return FErros; }
    // The PDF file the last PDF run wrote; empty when it wrote none.
    const std::string& ArquivoPDF() const { return FArquivoPDF; }

private:
    template <class F> void Executa(F&& pTrabalho);
    void GravaPDF(const TRenderedReport& pPaginas, const std::string& pNome, const std::string& pTitulo);
    void Imprime(const TRenderedReport& pPaginas, const std::string& pTitulo, int pCopias);
    TNotaFiscal& PrimeiraNota() const;

    std::vector<std::string> FErros;
    std::string FArquivoPDF;
};

/*
 * Prints NF-e notes and their events and renders them to PDF, starting from a vault record or from
 * the text of a processed XML. The queued entry points check their input on the caller's thread,
 * gather what a job needs into one parameter struct and queue two tasks, first the PDF and then
 * the print. Each task looks the company settings up again, builds its own generator and runs
 * under a mutex, one for printing and another for PDFs. Errors found before queueing go to the
 * caller or, on request, to the log, while a task's own errors are only logged. The base64 PDF
 * skips the queue, so its result and its errors return directly.
 */
#include "fiscal/edocs/vault/KVUServicoImpressoesNFe.h"

#include "fiscal/edocs/components/KVUKorvelACBrUtil.h"
#include "fiscal/edocs/vault/KVUGeradorDANFE.h"
#include "fiscal/edocs/vault/KVUGeradorEventoNfeReport.h"
#include "fiscal/middleware/KVUCfgMiddleware.h"
#include "fiscal/middleware/KVUEventoNfe.h"
#include "fiscal/middleware/KVUGuarda.h"
#include "fiscal/middleware/KVUIniMiddleware.h"
#include "fiscal/middleware/KVUMiddleware.h"
#include "platform/dfe/DFeError.h"
#include "platform/dfe/NFeComponent.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/StrUtils.h"
#include "platform/rtl/TaskPool.h"
#include "platform/xml/XmlLibrary.h"
#include "shared/base/KVUFuncoes.h"

#include <functional>
#include <memory>
#include <mutex>

namespace {

// A print task for the pool. The XML libraries are set up here, on the caller's thread: their process-wide
// set-up first run on a pool thread leaves that thread's allocations behind.
void NaFila(std::function<void()> pTarefa) {
    EnsureXmlLibrary();
    TTaskPool::Default().Run(std::move(pTarefa));
}

// A plain pointer, so a message that starts with a literal has to be wrapped in std::string before
// this can be appended with +.
constexpr const char* CRLF = "\r\n";
constexpr int kModeloNFe = 55;

// Trace lines of the DANFE tasks, only with the middleware INI's GerarTrace on.
void Trace(const std::string& pLinha, const std::string& pChave) {
    // pLinha has to end with an open bracket, since only the key and the closing one are added:
    // "... Release efetuado [" with key "1-2-3" gives "... Release efetuado [1-2-3]".
    const TIniMiddleware* ini = GetMiddleware().Ini();
    if (ini && ini->GerarTrace)
        GravaLog(pLinha + pChave + "]", true);
}

// Authorised or cancelled, as the protocol of the processed note says.
bool Processada(const TNFeProcNFe& p) {
    switch (p.cStat) {
    case 100: // authorised
    case 150: // authorised late
    case 101: // cancelled
    case 151: // cancelled late
        // The status alone is not enough: 100 with an empty protocol number still counts as not
        // processed.
        return !p.nProt.empty();
    default:
        return false;
    }
}

// Step 1 of the XML operations: the note loaded and checked.
std::unique_ptr<TACBrNFe> CarregaXML(const std::string& pXMLSefaz) {
    if (Trim(pXMLSefaz).empty())
        throw Exception("XML não informado.");
    auto nfe = TKorvelACBrHelper::CreateTACBrNFePadrao(TEnumModeloDocumento::mdNFe);
    try {
        nfe->NotasFiscais.LoadFromString(pXMLSefaz);
    } catch (const EDFeError&) {
        // Only the component's own error is replaced by this text; any other exception passes
        // through unchanged.
        throw Exception("Erro ao realizar leitura do XML informado.");
    }
    // Only the first note of the XML is checked, and the callers read that same one. The reference
    // points into nfe, so it is valid only while that object lives.
    const TNFe& nota = nfe->NotasFiscais.Items(0).NFe();
    if (nota.Ide.mod != kModeloNFe)
        throw Exception("Nota Fiscal não é do tipo NF-e!");
    if (!Processada(nota.procNFe))
        throw Exception("XML informado não está processado.");
    return nfe;
}

// Identifies the note in the log lines as issuer, series and number: series 1 and number 42 give
// "<issuer>-1-42". ChaveGuarda builds the counterpart for vault records from other fields.
std::string ChaveXML(const TNFe& pNota) {
    return pNota.Emit.CNPJCPF + "-" + std::to_string(pNota.Ide.serie) + "-" + std::to_string(pNota.Ide.nNF);
}

TServicoImpressoesNFe::TParametrosDANFE ParametrosXML(const TNFe& pNota, const std::string& pXML,
                                                      const std::string& pImpressora, const std::string& pCanhoto) {
    // The braces fill the struct by position, in the same order as in ImprimeNFeDaGuarda. Most
    // values are strings, so two swapped ones would still compile. The receipt date of the
    // protocol serves as the sending date.
    return {pNota.Emit.CNPJCPF, pXML,     pNota.procNFe.dhRecbto, ChaveXML(pNota),
            pImpressora,        pCanhoto, pNota.procNFe.nProt};
}

// One run of a DANFE task (print or PDF): the lock, the settings, the generator, its errors, the trace.
template <class Trabalho>
void TarefaDANFE(const TServicoImpressoesNFe::TParametrosDANFE& p, std::mutex& pTrava, const std::string& pNome,
                 const std::string& pInicio, const std::string& pErro, Trabalho&& pTrabalho) {
    const std::string prefixo = "TServicoImpressoesNFe." + pNome + " - ";
    // A unique_lock, because the lock is released by hand before the last trace line; if something
    // escapes earlier, its destructor still releases it.
    std::unique_lock trava(pTrava);
    Trace(prefixo + "Acquire efetuado [", p.Chave);
    std::unique_ptr<TGeradorDANFE> gerador;
    try {
        // Looked up inside the task, so a missing setting ends in the catch below as a log entry
        // and never reaches whoever queued the job.
        const TCfgEmpresa* cfg = TServicoImpressoesNFe::ObtemCfgEmpresa(p.CNPJ);
        Trace(prefixo + "Achou configuração do CNPJ " + p.CNPJ + " [", p.Chave);
        gerador = std::make_unique<TGeradorDANFE>();
        gerador->CfgEmpresa = cfg;
        gerador->XML = p.XML;
        gerador->ProtocoloNFe = p.Protocolo;
        gerador->DataEnvioNFe = p.DataEnvio;
        gerador->CanhotoNFe = p.Canhoto;
        gerador->Impressora = p.Impressora;
        Trace(prefixo + "Parâmetros definidos [", p.Chave);
        Trace(prefixo + pInicio + " [", p.Chave);
        pTrabalho(*gerador);
        // The generator can also report failure as text instead of throwing; raising that text
        // here lets a single catch log both kinds.
        const std::string erros = Trim(gerador->Erros());
        if (!erros.empty())
            throw Exception(erros);
    } catch (const std::exception& e) {
        GravaLog(prefixo + pErro + " [" + p.Chave + "]" + CRLF + "Erro: " + e.what(), true);
    }
    // Freed after success and failure alike, and before the unlock, so the next task on this lock
    // starts only once this generator is gone.
    gerador.reset();
    Trace(prefixo + "Gerador liberado da memória [", p.Chave);
    trava.unlock();
    Trace(prefixo + "Release efetuado [", p.Chave);
}

// The event counterpart of TarefaDANFE, without trace lines. The lock is declared before the
// generator, so on leaving the function the generator is destroyed first, still under the lock.
template <class Trabalho>
void TarefaEvento(const TServicoImpressoesNFe::TParametrosEvento& p, std::mutex& pTrava, const std::string& pNome,
                  Trabalho&& pTrabalho) {
    std::lock_guard trava(pTrava);
    std::unique_ptr<TGeradorEventoNfeReport> gerador;
    try {
        const TCfgEmpresa* cfg = TServicoImpressoesNFe::ObtemCfgEmpresa(p.CNPJ);
        gerador = std::make_unique<TGeradorEventoNfeReport>();
        gerador->CfgEmpresa = cfg;
        gerador->XMLNota = p.XMLNota;
        gerador->XMLEvento = p.XMLEvento;
        gerador->Impressora = p.Impressora;
        pTrabalho(*gerador);
        const std::string erros = Trim(gerador->Erros());
        if (!erros.empty())
            throw Exception(erros);
    } catch (const std::exception& e) {
        GravaLog("TServicoImpressoesNFe." + pNome + " - Erro na impressão do evento da nota [" + p.Chave + "]" + CRLF +
                     "Erro: " + e.what(),
                 true);
    }
}

} // namespace

// Returns a non-null pointer or throws at the first thing missing, so callers can read the
// certificate and NF-e print settings without testing them again. The order matters: each test
// dereferences what the previous ones proved present. A path or password made only of blanks
// counts as missing.
const TCfgEmpresa* TServicoImpressoesNFe::ObtemCfgEmpresa(const std::string& pCNPJ) {
    const TCfgEmpresa* cfg = GetMiddleware().Config()->getCfgEmpresa(pCNPJ);
    if (!cfg)
        throw Exception(Format("Configurações da empresa não encontradas para CNPJ %s.", pCNPJ));
    if (!cfg->Certificado.Get())
        throw Exception(Format("Configurações de certificado não encontradas para CNPJ %s.", pCNPJ));
    if (Trim(cfg->Certificado->Caminho).empty())
        throw Exception(Format("Caminho do certificado não configurado para CNPJ %s.", pCNPJ));
    if (Trim(cfg->Certificado->Senha).empty())
        throw Exception(Format("Senha do certificado não configurada para CNPJ %s.", pCNPJ));
    if (!cfg->ImpressaoNFe.Get())
        throw Exception(Format("Configurações de impressão de NF-e não encontradas para CNPJ %s.", pCNPJ));
    return cfg;
}

// Needs a non-null record, so it is called only after VerificaGuarda. Branch 01, ECF 2, series 1
// and number 42 give "01-2-1-42".
std::string TServicoImpressoesNFe::ChaveGuarda(TGuarda* pGuarda) {
    return pGuarda->Codfil() + "-" + pGuarda->Numecf() + "-" + pGuarda->Codser() + "-" +
           std::to_string(pGuarda->Numnot);
}

std::string TServicoImpressoesNFe::DetalheGuarda(TGuarda* pGuarda) const {
    return Format("CNPJ %s, Filial %s, ECF %s, Série %s e Número %s.", CNPJ(), pGuarda->Codfil(), pGuarda->Numecf(),
                  pGuarda->Codser(), std::to_string(pGuarda->Numnot));
}

void TServicoImpressoesNFe::VerificaGuarda(TGuarda* pGuarda) const {
    // Has to be the first test, because the messages below read the record through DetalheGuarda.
    if (!pGuarda)
        throw Exception("Registro da guarda não informado.");
    if (pGuarda->XMLSefaz.empty())
        throw Exception(std::string("Registro da guarda não possui XML da Sefaz.") + CRLF + DetalheGuarda(pGuarda));
    if (pGuarda->Protocolo.empty())
        throw Exception(std::string("Registro da guarda não possui Protocolo de Transmissão.") + CRLF +
                        DetalheGuarda(pGuarda));
}

// The mark is written before printing starts; the write's answer is not checked.
void TServicoImpressoesNFe::MarcaImpressa(TGuarda* pGuarda) {
    // Null is accepted because the error path of ImprimeNFeDaGuarda may arrive here with no
    // record. The flag also keeps a second call from writing again.
    if (pGuarda && !pGuarda->Imprimiu) {
        pGuarda->Imprimiu = true;
        GuardaDAO()->GravaGuarda(pGuarda);
    }
}

// Passes false for pGeraExcecao, so a record that fails is logged and the loop goes on to the next
// one.
void TServicoImpressoesNFe::ExecutaImpressoesPendentes() {
    std::unique_ptr<TListaGuarda> lista = GuardaDAO()->GetGuardasImpressaoPendente(CNPJ(), TEnumModeloDocumento::mdNFe);
    for (int i = 0; i < lista->Count(); ++i)
        ImprimeNFeDaGuarda(lista->Items(i), false);
}

void TServicoImpressoesNFe::ImprimeNFeDaGuarda(TGuarda* pGuarda, bool pGeraExcecao) {
    // A null record gets an empty printer name here instead of being dereferenced, and the other
    // overload then reports it through VerificaGuarda.
    ImprimeNFeDaGuarda(pGuarda, pGuarda ? pGuarda->Impressora() : std::string(), pGeraExcecao);
}

void TServicoImpressoesNFe::ImprimeNFeDaGuarda(TGuarda* pGuarda, const std::string& pImpressora, bool pGeraExcecao) {
    try {
        // 1
        CNPJ();
        // The results of these calls are dropped; made this early, anything they raise comes
        // before the record is marked.
        DB();
        GuardaDAO();
        VerificaGuarda(pGuarda);
        // 2
        MarcaImpressa(pGuarda);
        // 3
        const TParametrosDANFE p{CNPJ(),      pGuarda->XMLSefaz, pGuarda->DataEnvio, ChaveGuarda(pGuarda),
                                 pImpressora, pGuarda->Canhoto,  pGuarda->Protocolo};
        // Both calls only queue work, so a failure while rendering or printing is logged by the
        // task and does not reach the catch below.
        NewTaskImpressaoPDF(p);
        NewTaskImpressao(p);
    } catch (const std::exception& e) {
        // 4
        const std::string texto = std::string("Erro na execução da impressão") + CRLF + e.what();
        if (pGeraExcecao)
            throw Exception(texto);
        // A record refused in step 1 has not been marked yet, so it is marked here; one already
        // marked is left alone. The inner try keeps a failed write from hiding the original error,
        // which is still logged afterwards.
        try {
            MarcaImpressa(pGuarda);
        } catch (const std::exception& m) {
            GravaLog(std::string("TServicoImpressoesNFe.ImprimeNFeDaGuarda - ") + m.what(), true);
        }
        GravaLog("TServicoImpressoesNFe.ImprimeNFeDaGuarda - " + texto, true);
    }
}

// Loading stays outside the try, so its messages reach the caller as they are, without the "Erro
// na execução da impressão" heading.
void TServicoImpressoesNFe::ImprimeNFePeloXML(const std::string& pXMLSefaz, const std::string& pTextoCanhoto,
                                              const std::string& pImpressora) {
    // 1
    const std::unique_ptr<TACBrNFe> nfe = CarregaXML(pXMLSefaz);
    // 2, 3
    try {
        // The tasks receive the XML text and values taken from the note, not the loaded component,
        // which is freed when this method returns.
        const TParametrosDANFE p =
            ParametrosXML(nfe->NotasFiscais.Items(0).NFe(), pXMLSefaz, pImpressora, pTextoCanhoto);
        NewTaskImpressaoPDF(p);
        NewTaskImpressao(p);
    } catch (const std::exception& e) {
        throw Exception(std::string("Erro na execução da impressão") + CRLF + e.what());
    }
}

std::string TServicoImpressoesNFe::GeraPDFPeloXML(const std::string& pXMLSefaz, const std::string& pTextoCanhoto) {
    const std::unique_ptr<TACBrNFe> nfe = CarregaXML(pXMLSefaz);
    // A reference into nfe, which therefore has to stay alive until the fields below are filled.
    const TNFe& nota = nfe->NotasFiscais.Items(0).NFe();
    TGeradorDANFE gerador;
    gerador.CfgEmpresa = ObtemCfgEmpresa(nota.Emit.CNPJCPF);
    gerador.XML = pXMLSefaz;
    gerador.ProtocoloNFe = nota.procNFe.nProt;
    gerador.DataEnvioNFe = nota.procNFe.dhRecbto;
    gerador.CanhotoNFe = pTextoCanhoto;
    gerador.GerarPDF();
    // a run that failed wrote no file: its report errors, not an empty PDF
    if (const std::string erros = Trim(gerador.Erros()); !erros.empty())
        throw Exception(erros);
    return CodificaArquivoBase64(gerador.ArquivoPDF(), false);
}

void TServicoImpressoesNFe::ImprimeEventoDaGuarda(TGuarda* pGuarda, TEventoNfe* pEvento,
                                                  const std::string& pImpressora) {
    // Every failure is raised again with the routine's name in front; unlike the note's printing,
    // the record's printed mark is not touched.
    try {
        CNPJ();
        DB();
        GuardaDAO();
        VerificaGuarda(pGuarda);
        // Comes after VerificaGuarda because the message reads pGuarda; a null event is reported
        // with ID 0.
        if (!pEvento || pEvento->XMLEvento.empty())
            throw Exception(std::string("Registro de evento da guarda não possui XML da Sefaz.") + CRLF +
                            Format("ID Evento %s, CNPJ %s, Filial %s, ECF %s, Série %s e Número %s.",
                                   std::to_string(pEvento ? pEvento->Id : 0), CNPJ(), pGuarda->Codfil(),
                                   pGuarda->Numecf(), pGuarda->Codser(), std::to_string(pGuarda->Numnot)));
        const TParametrosEvento p{CNPJ(), pGuarda->XMLSefaz, pEvento->XMLEvento, ChaveGuarda(pGuarda), pImpressora};
        NewTaskImpressaoPDFEvento(p);
        NewTaskImpressaoEvento(p);
    } catch (const std::exception& e) {
        throw Exception(std::string("TServicoImpressoesNFe.ImprimeEventoDaGuarda - Erro na execução da impressão") +
                        CRLF + e.what());
    }
}

void TServicoImpressoesNFe::NewTaskImpressao(const TParametrosDANFE& p) {
    // The parameters are captured by copy and the service object is not captured, so the task may
    // run after both the caller's struct and this object are gone.
    NaFila([p] {
        TarefaDANFE(p, TravaImpressaoDocumentos(), "NewTaskImpressao", "Início da impressão da nota",
                    "Erro na impressão da nota", [](TGeradorDANFE& g) { g.Imprimir(); });
    });
}

void TServicoImpressoesNFe::NewTaskImpressaoPDF(const TParametrosDANFE& p) {
    // Takes the PDF lock, so a PDF and a print of the same note need not wait for each other. Its
    // log lines carry the name "NewTaskPDF".
    NaFila([p] {
        TarefaDANFE(p, TravaImpressaoPDF(), "NewTaskPDF", "Início da geração do PDF da nota",
                    "Erro na geração do PDF da nota", [](TGeradorDANFE& g) { g.GerarPDF(); });
    });
}

void TServicoImpressoesNFe::NewTaskImpressaoEvento(const TParametrosEvento& p) {
    // Uses the same lock as the printing of notes, so notes and events go to the printer one at a
    // time.
    NaFila([p] {
        TarefaEvento(p, TravaImpressaoDocumentos(), "NewTaskImpressaoEvento",
                     [](TGeradorEventoNfeReport& g) { g.Imprimir(); });
    });
}

void TServicoImpressoesNFe::NewTaskImpressaoPDFEvento(const TParametrosEvento& p) {
    // Shares the PDF lock with NewTaskImpressaoPDF, so event and note PDFs are generated in turn.
    NaFila([p] {
        TarefaEvento(p, TravaImpressaoPDF(), "NewTaskImpressaoPDFEvento",
                     [](TGeradorEventoNfeReport& g) { g.GerarPDF(); });
    });
}

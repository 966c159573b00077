/*
 * Runs the electronic note operations against SEFAZ and keeps the vault in step: service status,
 * cancellation, correction letter, voiding of numbers and queries. The vault operations open a
 * TGuardaAberta, and those that talk to SEFAZ use a messaging object whose getters give the code,
 * protocol and date of the call just made, so one instance must serve both. Results leave as a
 * TAPIResult filled by Sucesso or Falha, or, from the queries, as text in which "**ABORTE**" marks
 * a failure. CancelarNFeSefaz leans on ConsultaNF to settle notes whose sending failed.
 */
#include "fiscal/edocs/api/KVUNFeAPIImpl.h"

#include "fiscal/edocs/api/KVUNFeAPIContexto.h"
#include "fiscal/edocs/api/KVURetornoCartaCorrecao.h"
#include "fiscal/edocs/nfe/KVUFabricaMensageriaDFe.h"
#include "fiscal/edocs/nfe/KVUMensageriaDFe.h"
#include "fiscal/edocs/nfe/KVUMensageriaDFeSefaz.h"
#include "fiscal/edocs/vault/KVUNFeUtil.h"
#include "fiscal/edocs/vault/KVUServicoEmail.h"
#include "fiscal/middleware/KVUCfgMiddleware.h"
#include "fiscal/middleware/KVUEventoNfeHelper.h"
#include "fiscal/middleware/KVUIniMiddleware.h"
#include "fiscal/middleware/KVUInutilizacaoHelper.h"
#include "platform/dfe/NFeComponent.h"
#include "platform/dfe/NFeNote.h"
#include "platform/dfe/NFeWebServices.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/StrUtils.h"
#include "shared/base/KVUFuncoes.h"
#include "shared/json/KVUJSON.h"

using namespace nfeapi;

namespace {

// The caller owns the object. Operations that read the answer's details afterwards hold it in a
// local, since a second call here would not be the instance that made the request.
std::unique_ptr<TMensageriaDFe> MensageriaSefaz() {
    return TFabricaMensageriaDFe::ObterInstancia().GetMensageriaDfe(
        TEnumMensageriaDfe::TEnumMensageriaDfe_KorvelMiddleware, "");
}

bool Um(int v, std::initializer_list<int> lista) {
    for (int x : lista)
        if (v == x)
            return true;
    return false;
}

bool SituacaoUm(TEnumSituacaoGuarda s, std::initializer_list<TEnumSituacaoGuarda> lista) {
    for (TEnumSituacaoGuarda x : lista)
        if (s == x)
            return true;
    return false;
}

// The answers after which SEFAZ will not change the note: authorised, cancelled, denied.
bool RespostaFinal(int pcStat) {
    // These nine codes are the same ones that the authorised, cancelled and denied branches of
    // ConsultaNF test. A code added to one place belongs in the other too, or the row would change
    // situation without its key and the returned XML following.
    return Um(pcStat, {100, 101, 110, 150, 151, 205, 301, 302, 303});
}

// Situations that ConsultaNF does not overwrite when a query succeeds: such a row is left as it
// is, whatever code SEFAZ gives.
bool SituacaoFinal(TEnumSituacaoGuarda s) {
    using enum TEnumSituacaoGuarda;
    return SituacaoUm(s, {sgEnviado, sgEnviadoContingencia, sgSefazInoperante, sgDenegado, sgCancelada, sgInutilizada});
}

// Sets all three control fields, as Falha does, so a later call fully replaces an earlier answer.
// CancelarNFeSefaz relies on this when it records a failure first and then finds a better outcome.
// A success may still carry a code that tells the caller why nothing had to be done.
void Sucesso(TAPIResult& r, const std::string& pMsg = "OK",
             TEnumAPIResultCod pCod = TEnumAPIResultCod::TEnumAPIResultCodNaoDefinido) {
    r.Controle().Err = false;
    r.Controle().Cod = pCod;
    r.Controle().Msg = pMsg;
}

} // namespace

// ---- private steps shared by the operations ----

void TNFeAPIImpl::SalvaGuardaBanco(TGuardaDAO& pGuardaDAO, TGuarda& pGuarda) {
    GravaLog("SalvaGuardaBanco - Início", true);
    // Clearing the flag marks the changed row as not yet exported. A vault error is raised rather
    // than returned, so that ConsultaNF ends in its rollback.
    pGuarda.Exportado = false;
    const TRetorno r =
        pGuardaDAO.GravaGuarda(pGuarda.Codfil(), pGuarda.Numecf(), pGuarda.Codser(), pGuarda.Numnot, &pGuarda);
    if (r.Tipo == tfErro) {
        GravaLog("SalvaGuardaBanco - Erro: " + r.Mensagem, true);
        throw Exception(r.Mensagem);
    }
    GravaLog("SalvaGuardaBanco - Fim", true);
}

// Stores SEFAZ's code, reason and date as an answer of the note. A vault error is logged even with
// the trace off and then raised to the caller.
void TNFeAPIImpl::SalvaGuardaRetornoBanco(TGuardaDAO& pGuardaDAO, TGuarda& pGuarda, int pcStat,
                                          const std::string& pMotivo, TDateTime pData) {
    const bool trace = Ini().GerarTrace;
    if (trace)
        GravaLog("SalvaGuardaRetornoBanco - Início", true);
    // no answer row for these: nothing came back, or the service is paralysed
    if (Um(pcStat, {0, 108, 109}))
        return;
    const TRetorno r = pGuardaDAO.GravaGuardaRetorno(&pGuarda, pcStat, pMotivo, pData);
    if (r.Tipo == tfErro) {
        GravaLog("SalvaGuardaRetornoBanco - Erro: " + r.Mensagem, true);
        throw Exception(r.Mensagem);
    }
    if (trace)
        GravaLog("SalvaGuardaRetornoBanco - Fim", true);
}

// Folds an error answer and a raised Exception into one TRetorno, so a mail that cannot be
// registered does not interrupt the operation that asked for it.
TRetorno TNFeAPIImpl::RegistraEmailNota(TConexaoMiddlewareBancoDAO* pConexao, const std::string& pCNPJ,
                                        const TGuarda& pGuarda, const std::string& pPara) {
    TRetorno r{tfOk, ""};
    try {
        TServicoEmail servico(pConexao, Ini().GuardaLocal());
        const TRetorno e = servico.RegistrarEmailGuarda(pCNPJ, pGuarda.Codfil(), pGuarda.Numecf(), pGuarda.Codser(),
                                                        pGuarda.Numnot, pPara);
        if (e.Tipo == tfErro)
            r = TRetorno{tfErro, e.Mensagem};
    } catch (const Exception& e) {
        r = TRetorno{tfErro, e.what()};
    }
    return r;
}

// A second call puts the two XMLs back in place. The swap happens in memory before the save, so if
// the save raises, pGuarda is left swapped while the vault is not.
void TNFeAPIImpl::TrocaXMLSefazAuxiliar(TGuardaDAO& pGuardaDAO, TGuarda& pGuarda) {
    std::swap(pGuarda.XMLSefaz, pGuarda.XMLSefazAuxiliar);
    SalvaGuardaBanco(pGuardaDAO, pGuarda);
}

// ---- state of the service ----

TDateTime TNFeAPIImpl::HoraSefazOnline(const std::string& pCNPJ) {
    try {
        return MensageriaSefaz()->HoraServicoOnline(pCNPJ);
    } catch (const Exception& e) {
        // A failure reaches the caller as a default TDateTime and not as an exception, so that
        // value has to be read as "no answer".
        GravaLog("Erro ao executar HoraSefazOnline: " + std::string(e.what()), true);
        return TDateTime();
    }
}

std::unique_ptr<TAPIResult> TNFeAPIImpl::SefazOnline(const std::string& pCNPJ, int pTipoEmissao,
                                                     const std::string& pModelo) {
    auto r = std::make_unique<TAPIResult>();
    try {
        const TEnumTipoEmissao tipo = TEnum::TipoEmissaoFromInt(pTipoEmissao);
        const TEnumModeloDocumento modelo = TEnum::ModeloDocumentoFromCodigo(pModelo);
        std::string resposta;
        // Being offline is raised so that it shares the failure path of a bad parameter or a
        // broken call. The content fields are filled after this test, so a failed result has no
        // text from the service in them.
        if (!MensageriaSefaz()->ServicoOnLine(pCNPJ, tipo, modelo, resposta, -1))
            throw Exception("SEFAZ está offline.");
        r->Conteudo().Bool = true;
        r->Conteudo().Str = resposta;
        r->Controle().Err = false;
    } catch (const Exception& e) {
        Falha(*r, e.what());
        GravaLog("TNFeAPIImpl.SefazOnline - " + std::string(e.what()), true);
    }
    return r;
}

// ---- cancellation ----

namespace {

struct TCancelamento {
    TGuardaAberta& V;
    TMensageriaDFe& M;
    TGuarda& G;
    const std::string& Chave;
    const std::string& CNPJ;
    const std::string& Justificativa;
    TDateTime Data;
    std::string& XMLCancelamento;
    std::string& XMLNota;
    const std::string& EmailPara;
    int cStatEvento = -1;
};

} // namespace

// Success is wider than a fresh cancellation: a note already cancelled, voided, denied or unknown
// to SEFAZ also returns with Err false, and for the last three Cod tells them apart.
// pXMLCancelamento and pXMLNota are assigned just on the paths where the note ends up cancelled.
// Conteudo().Int carries the event's code when a cancellation was sent and answered.
std::unique_ptr<TAPIResult> TNFeAPIImpl::CancelarNFeSefaz(const std::string& pCodfil, const std::string& pCNPJ,
                                                          const std::string& pCodser, const std::string& pNumecf,
                                                          int pNumnot, const std::string& pJustificativa,
                                                          TDateTime pData, std::string& pXMLCancelamento,
                                                          std::string& pXMLNota, const std::string& pEmailPara) {
    using enum TEnumSituacaoGuarda;
    using enum TEnumAPIResultCod;
    auto r = std::make_unique<TAPIResult>();
    // 1.
    const std::string chave = ChaveNota(pCodfil, pNumecf, pCodser, pNumnot);
    int cStatEvento = -1;
    // Outer blanks do not count: 14 letters padded with spaces are refused, 15 pass. The test
    // stands before the vault is opened, so a refused text costs no connection.
    if (Length(Trim(pJustificativa)) < 15) {
        Falha(*r, "Justificativa do cancelamento precisa ter no mínimo 15 caracteres! Nota: [" + chave + "]");
        return r;
    }
    try {
        // 2.
        TGuardaAberta v;
        // The returns that follow leave without the commit of step 5; up to each of them nothing
        // has been written to the vault.
        v.Conexao->StartTransaction();
        std::unique_ptr<TGuarda> g = v.GuardaDAO->LoadGuarda(pCodfil, pNumecf, pCodser, pNumnot);
        // 3.
        if (!g) {
            Falha(*r, "Nota [" + chave + "] não localizada na guarda!", TEnumAPIResultCodGuardaNaoLocalizada);
            return r;
        }
        if (!g->Propria) {
            Falha(*r, "Nota [" + chave + "] não pertence a essa guarda. Verifique.");
            return r;
        }
        auto m = MensageriaSefaz();
        // CancelaNaSefaz: the answer text; the event's code goes to cStatEvento
        auto cancelaNaSefaz = [&]() -> std::string {
            std::string xml;
            // g is captured by reference, so when the row is reloaded further down, this call
            // sends the protocol of the fresh row.
            const std::string resposta = m->CancelarNFe(g->ChaveAcesso, pCNPJ, pJustificativa, g->Protocolo,
                                                        g->ModeloFiscal, v.UtilDAO->GetProximoLote(), pData, xml);
            // Read before the answer is examined, so that a refused event still reports its code
            // to the caller.
            cStatEvento = m->GetStatusEventoRet();
            if (resposta != "OK")
                return resposta;
            // The row changes after SEFAZ has said "OK" and not earlier, so a refusal leaves the
            // note's situation as it was.
            g->Situacao = sgCancelada;
            g->XMLCancelamento = xml;
            g->ProtocoloCancelamento = m->GetProtocoloEvento();
            g->DataCancelamento = m->GetDataRegistroEvento();
            g->Exportado = false;
            const TRetorno gravou = v.GuardaDAO->GravaGuarda(g.get());
            // Both XMLs go out before the save is checked: the cancellation already stands at
            // SEFAZ, so the caller gets them even if the vault fails.
            pXMLCancelamento = xml;
            pXMLNota = g->XMLSefaz;
            // SEFAZ has cancelled the note: a vault that does not show it is a failure, retried as a duplicate
            if (gravou.Tipo == tfErro) {
                GravaLog("TNFeAPIImpl.CancelarNFeSefaz - Erro ao gravar cancelamento na guarda: " + gravou.Mensagem,
                         true);
                return gravou.Mensagem;
            }
            // The caller's address wins over the one stored with the note; if both are blank, no
            // mail is registered.
            std::string para = Trim(pEmailPara);
            if (para.empty())
                para = Trim(g->EmailPara);
            if (!para.empty()) {
                GravaLog("Registrando e-mail da Nota [" + chave + "].", true);
                // The result is not looked at, so a mail failure leaves the cancellation a
                // success. The connection is the operation's own, already inside its transaction.
                RegistraEmailNota(v.Conexao.get(), g->CNPJ, *g, para);
            }
            return "OK";
        };
        // Turns the lambda's text into the result. Anything but "OK" is a failure, including a
        // vault error after SEFAZ accepted the event, and the event's code is handed over in both
        // cases.
        auto respondeCancelamento = [&](const std::string& resposta) {
            r->Conteudo().Int = cStatEvento;
            if (resposta == "OK")
                Sucesso(*r);
            else
                Falha(*r, resposta);
        };
        // 4.
        const std::string exibe = TEnum::SituacaoGuarda(g->Situacao);
        // A repeated request is answered from the vault with the stored XMLs and without
        // contacting SEFAZ, so calling again after a success does no harm.
        if (g->Situacao == sgCancelada) {
            pXMLCancelamento = g->XMLCancelamento;
            pXMLNota = g->XMLSefaz;
            Sucesso(*r);
        } else if (g->Situacao == sgInutilizada) {
            Sucesso(*r, "Nota [" + chave + "] está " + exibe, TEnumAPIResultCodNotaJaInutilizada);
        } else if (g->Situacao == sgDenegado) {
            Sucesso(*r, "Nota [" + chave + "] está " + exibe, TEnumAPIResultCodNotaDenegada);
        } else {
            // The XML is loaded before the situation is examined, so a note whose XML cannot be
            // read fails here whatever its remaining situation is.
            if (!m->addNFe(g->XMLSefaz)) {
                Falha(*r, "Erro ao carregar XML da Nota [" + chave + "].");
                return r;
            }
            if (g->Situacao == sgEnviado) {
                respondeCancelamento(cancelaNaSefaz());
            } else {
                // This is the default answer for a note that is not authorised. It stands for
                // situations other than sgErroEnvio; for that one the query below replaces it.
                Falha(*r, "Nota [" + chave + "] não está autorizada. Situação: " + exibe);
                if (g->Situacao == sgErroEnvio) {
                    // Zero is among the codes treated as "no usable answer" below, so a query that
                    // fails before SEFAZ replies ends as a failure and not as a missing note.
                    int cStat = 0;
                    // ConsultaNF opens its own vault session and commits there. Its changes are
                    // therefore in the database but not in the g held here.
                    const std::string consulta = ConsultaNF(pCodfil, pNumecf, pCodser, pNumnot, cStat, -1);
                    GravaLog("TNFeAPIImpl.CancelarNFeSefaz - Retorno ConsultaNF: " + consulta, true);
                    if (TNFeHelper::XMLComAutorizacaoDeUso(consulta)) {
                        // Reloaded because the query may just have stored a new situation,
                        // protocol and XML; the cancellation needs the authorisation protocol from
                        // that row.
                        g = v.GuardaDAO->LoadGuarda(pCodfil, pNumecf, pCodser, pNumnot);
                        // With 101 or 151 SEFAZ has already cancelled the note, so sending another
                        // event is skipped. With 100, for instance, the note turns out to be
                        // authorised and is cancelled now.
                        if (Um(cStat, {101, 151})) {
                            pXMLCancelamento = g->XMLCancelamento;
                            pXMLNota = g->XMLSefaz;
                            Sucesso(*r);
                        } else {
                            respondeCancelamento(cancelaNaSefaz());
                        }
                    } else if (Um(cStat, {0, 108, 109, 999})) {
                        // These codes say nothing about the note itself, so the result is a
                        // failure that carries the query's text and the caller may try again.
                        Falha(*r, "Nota [" + chave + "] " + consulta);
                    } else if (Um(cStat, {110, 301, 302, 303})) {
                        Sucesso(*r, "Nota [" + chave + "] está " + TEnum::SituacaoGuarda(g->Situacao),
                                TEnumAPIResultCodNotaDenegada);
                    } else if (cStat == 217) {
                        // A note that SEFAZ does not hold has nothing to cancel, hence a success
                        // with its own code.
                        Sucesso(*r, "Nota [" + chave + "] não consta na base de dados da SEFAZ",
                                TEnumAPIResultCodNotaNaoConstaNaSefaz);
                    } else {
                        Sucesso(*r, "Nota [" + chave + "] está com a situação \"" + exibe + "\"",
                                TEnumAPIResultCodNotaNaoConstaNaSefaz);
                    }
                }
            }
        }
        // 5.
        if (v.Conexao->InTransaction())
            v.Conexao->Commit();
    } catch (const Exception& e) {
        // 6.
        Falha(*r, e.what());
        // The session was freed when the exception left the try block, so nothing here can still
        // use the vault.
        GravaLog("TNFeAPIImpl.CancelarNFeSefaz - " + std::string(e.what()), true);
    }
    return r;
}

// ---- correction letter ----

std::unique_ptr<TAPIResult> TNFeAPIImpl::CartaCorrecao(const std::string& pCodfil, const std::string& pCNPJ,
                                                       const std::string& pCodser, const std::string& pNumecf,
                                                       int pNumnot, const std::string& pTextoCarta, TDateTime pData) {
    // The event is saved twice: before sending, so that it exists when its sequence number is
    // read, and afterwards with SEFAZ's answer.
    auto r = std::make_unique<TAPIResult>();
    // 1.
    if (Length(Trim(pTextoCarta)) < 15) {
        Falha(*r, "Texto da carta de correção de NF-e precisa ter no mínimo 15 caracteres!");
        return r;
    }
    try {
        // 2.
        TGuardaAberta v;
        std::unique_ptr<TGuarda> g = v.GuardaDAO->LoadGuarda(pCodfil, pNumecf, pCodser, pNumnot);
        if (!g) {
            Falha(*r, "Nota não localizada na guarda!");
            return r;
        }
        if (Trim(g->ChaveAcesso).empty()) {
            Falha(*r, "Nota não possui chave de acesso na guarda!");
            return r;
        }
        if (g->Situacao != TEnumSituacaoGuarda::sgEnviado) {
            Falha(*r, "Nota não está autorizada. Situação: " + TEnum::SituacaoGuarda(g->Situacao));
            return r;
        }
        // 3.
        const TDateTime registro = Now();
        (void)registro;
        // These copies must be taken before the event is created: g is moved into it below and
        // must not be used from then on.
        const std::string chaveAcesso = g->ChaveAcesso;
        const TEnumModeloDocumento modelo = g->ModeloFiscal;
        const std::string xmlNota = g->XMLSefaz;
        std::unique_ptr<TEventoNfe> evento =
            TEventoNfeHelper::CriaEventoNfe(0, 0, 0, "", pTextoCarta, 0, "", std::move(g), false, true);
        // Saving first means that a vault failure stops the letter before SEFAZ is contacted.
        // Unlike the tfErro tests elsewhere, anything other than tfOk counts as a failure here.
        TRetorno gravou = v.GuardaDAO->GravaEventoNfe(*evento);
        if (gravou.Tipo != tfOk) {
            Falha(*r, "Erro ao Gravar Evento: " + gravou.Mensagem);
            return r;
        }
        // 4.
        const int sequencia = v.GuardaDAO->GetNumeroEvento(*evento);
        auto m = MensageriaSefaz();
        std::string xmlCarta, protocolo;
        int status = 0;
        TDateTime dataRegistro;
        const std::string resposta =
            m->CartaCorrecao(pCNPJ, chaveAcesso, modelo, sequencia, v.UtilDAO->GetProximoLote(), pData, pTextoCarta,
                             xmlCarta, status, protocolo, dataRegistro);
        // 5.
        if (resposta != "OK") {
            // A refused letter does not return here: the event keeps the message and goes on to
            // step 6, so the attempt stays recorded in the vault.
            evento->OK = false;
            evento->MensagemErro = resposta;
            Falha(*r, resposta);
        } else {
            // The full answer, with the letter's and the note's XML, travels as JSON in Livre.
            // Status, protocol and date are repeated in the plain fields for callers that need no
            // XML.
            TRetornoCartaCorrecao retorno;
            retorno.XMLCartaCorrecao = xmlCarta;
            retorno.Status = status;
            retorno.NumeroProtocolo = protocolo;
            retorno.DataRegistro = dataRegistro;
            retorno.XMLNota = xmlNota;
            evento->OK = true;
            Sucesso(*r);
            r->Conteudo().Int = status;
            r->Conteudo().Str = protocolo;
            r->Conteudo().Date = dataRegistro;
            r->Conteudo().Livre = std::make_shared<TJSONValue>(TRetornoCartaCorrecaoHelper::toJSON(retorno));
        }
        // 6.
        evento->CStat = m->GetStatusEventoRet();
        evento->Motivo = m->GetMotivoEvento();
        evento->XMLEvento = xmlCarta;
        // If this second save fails, the result turns into a failure but its content stays filled,
        // so the caller still receives the protocol of a letter SEFAZ accepted.
        gravou = v.GuardaDAO->GravaEventoNfe(*evento);
        if (gravou.Tipo != tfOk)
            Falha(*r, "Erro ao gravar evento já enviado à Sefaz: " + gravou.Mensagem);
    } catch (const Exception& e) {
        // 7.
        Falha(*r, e.what());
        GravaLog("TNFeAPIImpl.CartaCorrecao - " + std::string(e.what()), true);
    }
    return r;
}

// ---- voiding ----

namespace {

// Raises at the first parameter that does not pass, so one message is reported at a time.
// InutilizaSEFAZ calls it inside its try block, before opening the vault, and turns the exception
// into a failed result.
void ValidaParametrosInutilizacao(const std::string& pCNPJ, const std::string& pJustificativa, int pCodser,
                                  int pNumeroInicial, int pNumeroFinal, TEnumModeloDocumento pModelo) {
    if (Trim(pCNPJ).empty())
        throw Exception("CNPJ não informado");
    if (Trim(pJustificativa).empty())
        throw Exception("Justificativa não informada");
    if (pCodser <= 0)
        throw Exception("Série informada não é válida");
    if (pNumeroInicial <= 0)
        throw Exception("Número inicial informado não é válido");
    if (pNumeroFinal <= 0)
        throw Exception("Número final informado não é válido");
    if (pModelo != TEnumModeloDocumento::mdNFCe && pModelo != TEnumModeloDocumento::mdNFe)
        throw Exception("Modelo fiscal informado não é válido");
}

} // namespace

// Voids a range of numbers and records the outcome. pGuarda may be null; when the vault knows that
// note, its Situacao and Exportado are changed in the caller's own object.
std::unique_ptr<TAPIResult> TNFeAPIImpl::InutilizaSEFAZ(const std::string& pCNPJ, const std::string& pJustificativa,
                                                        int pCodser, int pNumeroInicial, int pNumeroFinal,
                                                        const std::string& pModeloFiscal, TGuarda* pGuarda) {
    auto r = std::make_unique<TAPIResult>();
    // Declared outside the try block because the handler picks the result code from it. With -1,
    // as after a rejected parameter, that code is the undefined one.
    int cStat = -1;
    try {
        // 1.
        const TEnumModeloDocumento modelo = TEnum::ModeloDocumentoFromCodigo(pModeloFiscal);
        ValidaParametrosInutilizacao(pCNPJ, pJustificativa, pCodser, pNumeroInicial, pNumeroFinal, modelo);
        // 2.
        TGuardaAberta v;
        // In a beta setup the test company's CNPJ replaces the given one, both in the request to
        // SEFAZ and in the vault record.
        std::string cnpj = pCNPJ;
        if (Ini().VersaoBeta)
            cnpj = TMensageriaDFeSefaz::CNPJEmpresaTeste();
        // 3.
        auto m = MensageriaSefaz();
        // The outcome is kept and judged in step 6, so that a refusal by SEFAZ is also written to
        // the vault first.
        const TRetorno inutilizou = m->Inutilizar(cnpj, pJustificativa, pCodser, pNumeroInicial, pNumeroFinal, modelo);
        cStat = m->GetStatusInutilizacao();
        // 4.
        std::string falhaGravacao;
        TEnumFlagNfe flag = static_cast<TEnumFlagNfe>(8);
        // The note takes part if it has an Id or if the vault finds a situation for its key. The
        // null test must come first, since the rest reads through pGuarda.
        const bool comGuarda =
            pGuarda &&
            (pGuarda->Id > 0 || v.GuardaDAO->SituacaoGuarda(pGuarda->Codfil(), pGuarda->Numecf(), pGuarda->Codser(),
                                                            pGuarda->Numnot) != TEnumSituacaoGuarda::sgNulo);
        if (comGuarda) {
            // The situation passes through a local variable that is handed over with the answer's
            // code and then written back to the note before saving.
            TEnumSituacaoGuarda situacao = pGuarda->Situacao;
            m->TrataRetornoInutilizacao(cStat, cnpj, pGuarda->ChaveAcesso, modelo, situacao, flag);
            pGuarda->Situacao = situacao;
            pGuarda->Exportado = false;
            const TRetorno gravou = v.GuardaDAO->GravaGuarda(pGuarda);
            if (gravou.Tipo == tfErro)
                falhaGravacao = gravou.Mensagem;
        } else {
            TEnumSituacaoGuarda situacao = TEnumSituacaoGuarda::sgNulo;
            m->TrataRetornoInutilizacao(cStat, cnpj, "", modelo, situacao, flag);
        }
        // 5.
        const TEnumAmbienteSEFAZ ambiente =
            TEnum::AmbienteSEFAZFromInt(m->CfgEmpresa ? m->CfgEmpresa->WebService->Ambiente : 0);
        // Built whatever SEFAZ answered, with its code, reason, protocol and XML. The note is
        // linked just when comGuarda holds; otherwise null is passed.
        std::unique_ptr<TInutilizacao> inutilizacao = v.GuardaDAO->CriaInutilizacao(
            cnpj, pCodser, pNumeroInicial, pNumeroFinal, cStat, m->GetMotivoInutilizacao(), pJustificativa,
            m->GetProtocoloInutilizacao(), "", "", Now(), comGuarda ? pGuarda : nullptr,
            m->GetDhRecebimentoInutilizacao(), m->GetXMLInutilizacao(), modelo, ambiente);
        const TRetorno gravou =
            v.GuardaDAO->GravaInutilizacao(cnpj, pCodser, pNumeroInicial, pNumeroFinal, cStat, *inutilizacao);
        // An error from saving the note is kept in preference to this one, as it came first.
        if (gravou.Tipo == tfErro && falhaGravacao.empty())
            falhaGravacao = gravou.Mensagem;
        // 6.
        r->Conteudo().Int = cStat;
        r->Conteudo().Livre = std::make_shared<TJSONValue>(TInutilizacaoHelper::toJSONRetorno(inutilizacao.get()));
        // A refusal by SEFAZ is reported ahead of a vault error when both happened.
        if (inutilizou.Tipo == tfErro)
            throw Exception(inutilizou.Mensagem);
        // the range is voided at SEFAZ: a vault that does not show it is a failure, retried as a duplicate
        if (!falhaGravacao.empty())
            throw Exception(falhaGravacao);
        Sucesso(*r);
    } catch (const Exception& e) {
        // 7.
        GravaLog("TNFeAPIImpl.InutilizaSEFAZ - " + std::string(e.what()), true);
        // The code can say that the numbers are already voided even though Err is true. For
        // example, cStat 102 followed by a failed save gives the vault's message with that code,
        // while cStat -1 gives the undefined code.
        Falha(*r, e.what(),
              Um(cStat, {102, 206, 256, 563}) ? TEnumAPIResultCod::TEnumAPIResultCodNotaJaInutilizada
                                              : TEnumAPIResultCod::TEnumAPIResultCodNaoDefinido);
    }
    return r;
}

// ---- queries ----

std::string TNFeAPIImpl::ConsultaNF(const std::string& pCodfil, const std::string& pNumecf, const std::string& pCodser,
                                    int pNumnot, int& pcStat, int pTimeOut) {
    using enum TEnumSituacaoGuarda;
    // 1.
    std::string resposta;
    // The returned text is the note's XML after a final answer, SEFAZ's message after a refusal
    // stored as sgErroEnvio, or an "**ABORTE**" line after an exception; it is empty if none
    // applies. pcStat is assigned only once the query has been sent, so the caller must initialise
    // it.
    GravaLog("ConsultaNota - Inicio", true);
    // Stands outside the try block so that the handler can still roll back. In return, a failure
    // to open the vault reaches the caller as an exception and not as "**ABORTE**" text.
    TGuardaAberta v;
    try {
        // 2.
        v.Conexao->StartTransaction();
        GravaLog("Consultando Nota na Guarda!", true);
        std::unique_ptr<TGuarda> g = v.GuardaDAO->LoadGuarda(pCodfil, pNumecf, pCodser, pNumnot);
        if (!g)
            throw Exception("Nota não localizada na guarda!");
        // 3.
        if (!g->XMLSefaz.empty()) {
            GravaLog("Adicionando Nota no ACBr!", true);
            auto m = MensageriaSefaz();
            if (!m->addNFe(g->XMLSefaz))
                throw Exception("XML INVALIDO!");
            // The Id is "NFe" followed by the 44-digit key; counting from 1, the key starts at
            // position 4.
            const std::string chave = Copy(m->NFe()->NFe().infNFe.ID, 4, 44);
            GravaLog("Consultando Nota [" + chave + "] na Sefaz!", true);
            const TRetorno consulta = m->ConsultaNota(g->CNPJ, g->ModeloFiscal, chave, pTimeOut);
            try {
                pcStat = m->GetStatusConsulta();
            } catch (const Exception&) {
                // An unreadable status must not abort the query. The value -1 matches none of the
                // code lists below, so the outcome then depends on consulta.Tipo and the note's
                // situation.
                pcStat = -1;
            }
            GravaLog("Tratando retorno da consulta na Sefaz! (cStat: " + std::to_string(pcStat) + ")", true);
            // Has to come before the uses of XMLNota() and procNFe below, which read the loaded
            // note: this step is what gives it the protocol if it had none.
            if (consulta.Tipo == tfOk)
                AnexaProtocoloConsulta(*m);
            if (consulta.Tipo == tfOk) {
                // 4.
                if (SituacaoFinal(g->Situacao)) {
                    // A settled row is not saved again; the caller just gets the XML when SEFAZ's
                    // answer is final as well.
                    if (RespostaFinal(pcStat))
                        resposta = m->XMLNota();
                } else {
                    GravaLog("Atualizando dados da Nota na Guarda!", true);
                    if (Um(pcStat, {100, 150})) {
                        g->Situacao = sgEnviado;
                        g->Protocolo = m->GetProtocoloConsulta();
                        g->DataAutorizacao = m->GetDhRecebimentoConsulta();
                        g->XMLSefaz = m->XMLNota();
                        g->Mensagem.clear();
                    } else if (Um(pcStat, {101, 151})) {
                        g->Situacao = sgCancelada;
                        // For a cancelled note the query's protocol and date are those of the
                        // cancellation, so the authorisation's are taken from the note itself.
                        g->Protocolo = m->NFe()->NFe().procNFe.nProt;
                        g->DataAutorizacao = m->NFe()->NFe().procNFe.dhRecbto;
                        g->ProtocoloCancelamento = m->GetProtocoloConsulta();
                        g->DataCancelamento = m->GetDhRecebimentoConsulta();
                        g->Mensagem.clear();
                    } else if (Um(pcStat, {110, 205, 301, 302, 303})) {
                        g->Situacao = sgDenegado;
                        g->Protocolo = m->GetProtocoloConsulta();
                        g->DataAutorizacao = m->GetDhRecebimentoConsulta();
                        // A denial keeps SEFAZ's message in the row, whereas the authorised and
                        // cancelled branches clear it.
                        g->Mensagem = consulta.Mensagem;
                    } else {
                        // Other codes leave the note as a failed sending, the situation in which
                        // CancelarNFeSefaz queries SEFAZ before it gives up.
                        g->Situacao = sgErroEnvio;
                        g->Mensagem = consulta.Mensagem;
                    }
                    if (RespostaFinal(pcStat)) {
                        // The key reported by SEFAZ replaces the stored one, but not after an
                        // undecided answer.
                        g->ChaveAcesso = m->GetChaveAcessoConsulta();
                        resposta = m->XMLNota();
                    }
                    // Reached for undecided answers too, so their sgErroEnvio and message are
                    // stored.
                    SalvaGuardaBanco(*v.GuardaDAO, *g);
                }
            } else if (g->Situacao == sgSefazInoperante) {
                // 5.
                resposta = m->XMLNota();
            } else if (Um(pcStat, {0, 108, 109, 999})) {
                // Without a usable answer the row must stay as it is, so the query ends in the
                // handler's rollback. pcStat is already set, which lets CancelarNFeSefaz recognise
                // the case.
                throw Exception(consulta.Mensagem);
            } else if (!SituacaoUm(g->Situacao,
                                   {sgEnviado, sgEnviadoContingencia, sgDenegado, sgCancelada, sgInutilizada})) {
                // A refusal marks just the notes that are not settled yet. A settled one keeps its
                // situation, and the answer stays empty.
                g->Situacao = sgErroEnvio;
                g->Mensagem = consulta.Mensagem;
                SalvaGuardaBanco(*v.GuardaDAO, *g);
                resposta = consulta.Mensagem;
            }
        }
        // an earlier key of the note left in doubt by a contingency issue is queried as well
        if (g->SituacaoDuvida == TSituacaoChaveDuvida::Pendente) {
            // Has its own handler so that an Exception over the earlier key is merely logged and
            // the result of the main query still goes on to the commit.
            try {
                ResolveChaveDuvida(*v.GuardaDAO, *v.UtilDAO, *g);
            } catch (const Exception& e) {
                GravaLog("ConsultaNota - chave em dúvida [" + g->ChaveDuvida + "]: " + e.what(), true);
            }
        }
        // 6.
        if (v.Conexao->InTransaction())
            v.Conexao->Commit();
    } catch (const Exception& e) {
        // Undoes what this query saved, so a note is not left half updated. The test covers a
        // failure that came before the transaction began.
        if (v.Conexao->InTransaction())
            v.Conexao->Rollback();
        // The prefix lets a caller tell this text from a note's XML, since both come back through
        // the same string.
        resposta = "**ABORTE** Erro ao consultar nota: " + std::string(e.what());
        GravaLog(resposta, true);
    }
    // 7.
    GravaLog("ConsultaNota - Fim", true);
    return resposta;
}

// Answers from the vault alone, without asking SEFAZ. The XML goes to pXMLNota and the text "OK"
// is returned; other texts begin with "**ABORTE**" and come back before pXMLNota is assigned.
std::string TNFeAPIImpl::ConsultaXMLAutenticado(const std::string& pCodfil, const std::string& pNumecf,
                                                const std::string& pCodser, int pNumnot, std::string& pXMLNota) {
    // 1.
    if (pCodfil.empty())
        return "**ABORTE** Erro: Filial não informada.";
    if (pNumecf.empty())
        return "**ABORTE** Erro: ECF não informado.";
    if (pCodser.empty())
        return "**ABORTE** Erro: Série não informada.";
    // Zero stands for a number that was not given; other values go on to the lookup.
    if (pNumnot == 0)
        return "**ABORTE** Erro: Número não informado.";
    try {
        // 2.
        TGuardaAberta v;
        std::unique_ptr<TGuarda> g = v.GuardaDAO->LoadGuarda(pCodfil, pNumecf, pCodser, pNumnot);
        if (!g)
            return "**ABORTE** Erro: Nota não localizada na guarda!";
        // 3.
        if (g->Situacao != TEnumSituacaoGuarda::sgEnviado && g->Situacao != TEnumSituacaoGuarda::sgEnviadoContingencia)
            return "**ABORTE** Nota não está autorizada. Situação: " + TEnum::SituacaoGuarda(g->Situacao);
        // 4.
        pXMLNota = g->ModeloFiscal == TEnumModeloDocumento::mdCFeSAT ? g->SAT()->ReciboVenda : g->XMLSefaz;
        return "OK";
    } catch (const Exception& e) {
        // 5.
        const std::string resposta = "**ABORTE** Erro ao executar ConsultaXMLAutenticado:" + std::string(e.what());
        GravaLog(resposta, true);
        return resposta;
    }
}

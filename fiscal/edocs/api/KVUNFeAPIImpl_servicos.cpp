/*
 * Serves company settings, note numbering, replication, mail, printing and vault consultation by
 * building a service object per call and translating its answer. The settings getters go through
 * CfgEmpresaAtiva and let its exceptions reach the caller. Operations returning a TAPIResult,
 * apart from SituacaoGuarda, run their body inside Envelope, which turns a thrown Exception into
 * an error in the result plus a log line. Verifica feeds that path by throwing when a service
 * answers tfErro. Where the vault database is needed, a TGuardaAberta is opened first and lends
 * its connection and DAO to the service, so it must outlive the service.
 */
#include "fiscal/edocs/api/KVUNFeAPIContexto.h"
#include "fiscal/edocs/api/KVUNFeAPIImpl.h"
#include "fiscal/edocs/vault/KVUServicoConsultaGuarda.h"
#include "fiscal/edocs/vault/KVUServicoConsultaProximoCodigoGuarda.h"
#include "fiscal/edocs/vault/KVUServicoEmail.h"
#include "fiscal/edocs/vault/KVUServicoImpressoesNFe.h"
#include "fiscal/edocs/vault/KVUServicoReplicacaoGuarda.h"
#include "fiscal/middleware/KVUCfgMiddleware.h"
#include "fiscal/middleware/KVUEventoNfe.h"
#include "fiscal/middleware/KVUGuarda.h"
#include "fiscal/middleware/KVUGuardaHelper.h"
#include "fiscal/middleware/KVUIniMiddleware.h"
#include "fiscal/middleware/KVUMiddleware.h"
#include "platform/rtl/Exception.h"
#include "shared/base/KVUFuncoes.h"
#include "shared/base/KVUKorvelException.h"
#include "shared/json/KVUJSON.h"

using namespace nfeapi;

namespace {

// Common gate of the settings getters: a CNPJ without configuration, or with one that is switched
// off, throws, with a different text for each case. The reference returned points into the
// middleware configuration, not to a copy.
const TCfgEmpresa& CfgEmpresaAtiva(const std::string& pCNPJ) {
    const TCfgEmpresa* cfg = GetMiddleware().Config()->getCfgEmpresa(pCNPJ);
    if (!cfg)
        throw TKorvelException("Configuração não encontrada para o CNPJ [Korvel Middleware].");
    if (!cfg->Ativo)
        throw TKorvelException("Configuração desativada para o CNPJ [Korvel Middleware].");
    return *cfg;
}

// Marks success in Controle only; the value in Conteudo is set separately by the caller.
void Ok(TAPIResult& r, const std::string& pMsg) {
    r.Controle().Err = false;
    r.Controle().Msg = pMsg;
}

// A service answer of tfErro is a failure with its text.
void Verifica(const TRetorno& r) {
    // Throwing instead of filling the envelope lets Envelope do the error text and the logging in
    // one place, and skips the Ok that follows in the callers. Types other than tfErro pass
    // silently.
    if (r.Tipo == tfErro)
        throw Exception(r.Mensagem);
}

// Runs pCorpo on a fresh envelope; a failure of the family is the envelope's error, logged behind pPrefixo.
template <class F> std::unique_ptr<TAPIResult> Envelope(const char* pPrefixo, F&& pCorpo) {
    // A body has two ways to fail. It can throw, which is handled below, or call Falha itself and
    // return, in which case the envelope goes back as it stands and nothing is logged here.
    auto r = std::make_unique<TAPIResult>();
    try {
        pCorpo(*r);
    } catch (const Exception& e) {
        Falha(*r, e.what());
        GravaLog(pPrefixo + std::string(e.what()), true);
    }
    return r;
}

// Makes a new service for each call. The callers use it as a temporary, so it lives until the end
// of the full statement, long enough for Verifica to read the answer, and is then freed.
std::unique_ptr<TServicoConsultaProximoCodigoGuarda> Numeracao() {
    return std::make_unique<TServicoConsultaProximoCodigoGuarda>(nullptr, Ini().GuardaLocal());
}

} // namespace

// ---- company settings ----

std::string TNFeAPIImpl::getToken(const std::string& pCNPJ) {
    return CfgEmpresaAtiva(pCNPJ).Token;
}

std::string TNFeAPIImpl::getTokenID(const std::string& pCNPJ) {
    return CfgEmpresaAtiva(pCNPJ).IdToken;
}

// The integer setting is converted to the enum before comparing. Whatever does not convert to
// amHomologacao gives false, while a missing or inactive company throws rather than answering
// false.
bool TNFeAPIImpl::getHomologacao(const std::string& pCNPJ) {
    return TEnum::AmbienteSEFAZFromInt(CfgEmpresaAtiva(pCNPJ).WebService->Ambiente) ==
           TEnumAmbienteSEFAZ::amHomologacao;
}

std::string TNFeAPIImpl::getSenhaCertificado(const std::string& pCNPJ) {
    return CfgEmpresaAtiva(pCNPJ).Certificado->Senha;
}

std::string TNFeAPIImpl::getPathCertificado(const std::string& pCNPJ) {
    return CfgEmpresaAtiva(pCNPJ).Certificado->Caminho;
}

std::string TNFeAPIImpl::getUFEmissor(const std::string& pCNPJ) {
    return CfgEmpresaAtiva(pCNPJ).WebService->UF;
}

// Hands out the object held by the configuration itself. The caller must not delete it, and
// changes made through it are changes to the shared configuration.
TCfgImpressaoNFe* TNFeAPIImpl::getCfgImpressaoNFe(const std::string& pCNPJ) {
    return CfgEmpresaAtiva(pCNPJ).ImpressaoNFe.Get();
}

// ---- numbering ----

std::unique_ptr<TAPIResult> TNFeAPIImpl::GetProximaNota(const std::string& pCodfil, const std::string& pCodser,
                                                        int pQtdNotas) {
    return Envelope("TNFeAPIImpl.GetProximaNota - ", [&](TAPIResult& r) {
        // The number goes straight into Conteudo().Int. GetProximaNota returns no TRetorno, so
        // there is nothing for Verifica to check, and only an exception signals failure.
        r.Conteudo().Int = Numeracao()->GetProximaNota(pCodfil, pCodser, pQtdNotas);
        Ok(r, "OK");
    });
}

std::unique_ptr<TAPIResult> TNFeAPIImpl::GetUltimaNota(const std::string& pCodfil, const std::string& pCodser) {
    return Envelope("TNFeAPIImpl.GetUltimaNota - ", [&](TAPIResult& r) {
        r.Conteudo().Int = Numeracao()->GetUltimaNota(pCodfil, pCodser);
        Ok(r, "OK");
    });
}

std::unique_ptr<TAPIResult> TNFeAPIImpl::SetProximaNota(const std::string& pCodfil, const std::string& pCodser,
                                                        int pProxima) {
    return Envelope("TNFeAPIImpl.SetProximaNota - ", [&](TAPIResult& r) {
        // The setter reports problems in a TRetorno instead of throwing. Without Verifica a tfErro
        // answer would be lost and the envelope would say "OK".
        Verifica(Numeracao()->SetProximaNota(pCodfil, pCodser, pProxima));
        Ok(r, "OK");
    });
}

std::unique_ptr<TAPIResult> TNFeAPIImpl::ZerarNumeroNota(const std::string& pCodfil) {
    return Envelope("TNFeAPIImpl.ZerarNumeroNota - ", [&](TAPIResult& r) {
        Verifica(Numeracao()->ZerarNumeroNota(pCodfil));
        Ok(r, "OK");
    });
}

// ---- replication ----

std::string TNFeAPIImpl::EnviaReplicacao(TEnumTabelaReplicacao pTabela) {
    // One string serves both outcomes: the service's answer on success, or the exception text
    // behind the method's prefix. That prefix is what tells a caller the two apart.
    std::string resposta;
    try {
        TServicoReplicacaoGuarda servico(nullptr, Ini().GuardaLocal());
        resposta = servico.EnviarReplicacao(pTabela, 100);
    } catch (const Exception& e) {
        resposta = "TNFeAPIImpl.EnviaReplicacao - " + std::string(e.what());
        GravaLog(resposta, true);
    }
    return resposta;
}

std::unique_ptr<TAPIResult> TNFeAPIImpl::ReplicaDadosGuarda(TKorvelList<TGuarda>* pListaGuarda,
                                                            TKorvelList<TInutilizacao>* pListaInut,
                                                            TKorvelList<TEmailGuarda>* pListaEmail,
                                                            TKorvelList<TEventoNfe>* pListaEvento) {
    return Envelope("TNFeAPIImpl.ReplicaDadosGuarda - ", [&](TAPIResult& r) {
        TServicoReplicacaoGuarda servico(nullptr, Ini().GuardaLocal());
        // The lists are passed on as raw pointers and are not freed here, so they remain the
        // caller's concern.
        Verifica(servico.ReceberReplicacao(pListaGuarda, pListaInut, pListaEmail, pListaEvento));
        // Clears the error flag without setting a message, unlike the operations that finish with
        // Ok.
        r.Controle().Err = false;
    });
}

// ---- mail ----

std::string TNFeAPIImpl::ProcessaEnvioEmails() {
    // Stays empty when the service finishes without an exception, so a non-empty return means
    // failure and holds the same text that was logged.
    std::string resposta;
    try {
        TServicoEmail servico(nullptr, Ini().GuardaLocal());
        servico.EnviaEmailsPendentes();
    } catch (const Exception& e) {
        resposta = "TNFeAPIImpl.ProcessaEnvioEmails - " + std::string(e.what());
        GravaLog(resposta, true);
    }
    return resposta;
}

std::unique_ptr<TAPIResult> TNFeAPIImpl::EnviaEmailGuarda(const std::string& pCnpj, const std::string& pCodfil,
                                                          const std::string& pNumecf, const std::string& pCodser,
                                                          int pNumnot, const std::string& pPara) {
    return Envelope("TNFeAPIImpl.EnviaEmailGuarda - ", [&](TAPIResult& r) {
        TServicoEmail servico(nullptr, Ini().GuardaLocal());
        // The service is asked to register the mail, not to send the pending ones; that call is
        // made by ProcessaEnvioEmails. "OK" therefore says that the registration was accepted, not
        // that the mail has left.
        Verifica(servico.RegistrarEmailGuarda(pCnpj, pCodfil, pNumecf, pCodser, pNumnot, pPara));
        Ok(r, "OK");
    });
}

// ---- printing ----

std::unique_ptr<TAPIResult> TNFeAPIImpl::ImprimeDANFE(const std::string& pCnpj, const std::string& pCodfil,
                                                      const std::string& pNumecf, const std::string& pCodser,
                                                      int pNumnot, const std::string& pImpressora) {
    return Envelope("TNFeAPIImpl.ImprimeDANFE - ", [&](TAPIResult& r) {
        // Declared before the service so that it is destroyed after it: the service holds raw
        // pointers to this connection and DAO.
        TGuardaAberta v;
        std::unique_ptr<TGuarda> g = v.GuardaDAO->LoadGuarda(pCodfil, pNumecf, pCodser, pNumnot);
        // A missing note is thrown here, so it is logged by Envelope and carries no specific
        // result code. ImprimeEventoNFe answers the same case with a code instead.
        if (!g)
            throw Exception("Nota não localizada na guarda.");
        TServicoImpressoesNFe servico;
        servico.SetDB(v.Conexao.get());
        servico.SetGuardaDAO(v.GuardaDAO.get());
        servico.SetCNPJ(pCnpj);
        servico.ImprimeNFeDaGuarda(g.get(), pImpressora, true);
        r.Conteudo().Str = "OK";
    });
}

std::unique_ptr<TAPIResult> TNFeAPIImpl::ImprimeDANFEPeloXML(const std::string& pXMLSefaz,
                                                             const std::string& pTextoCanhoto,
                                                             const std::string& pImpressora) {
    return Envelope("TNFeAPIImpl.ImprimeDANFEPeloXML - ", [&](TAPIResult& r) {
        // Works from the XML passed in, so no vault is opened and the service gets no connection,
        // DAO or CNPJ.
        TServicoImpressoesNFe servico;
        servico.ImprimeNFePeloXML(pXMLSefaz, pTextoCanhoto, pImpressora);
        r.Conteudo().Str = "OK";
    });
}

std::unique_ptr<TAPIResult> TNFeAPIImpl::GeraPDFPeloXML(const std::string& pXMLSefaz,
                                                        const std::string& pTextoCanhoto) {
    return Envelope("TNFeAPIImpl.GeraPDFPeloXML - ", [&](TAPIResult& r) {
        TServicoImpressoesNFe servico;
        // Conteudo().Str holds what the service returned, not the "OK" that the printing
        // operations store there.
        r.Conteudo().Str = servico.GeraPDFPeloXML(pXMLSefaz, pTextoCanhoto);
    });
}

std::unique_ptr<TAPIResult> TNFeAPIImpl::ImprimeEventoNFe(const std::string& pCnpj, const std::string& pCodfil,
                                                          const std::string& pNumecf, const std::string& pCodser,
                                                          int pNumnot, const std::string& pProtocolo,
                                                          const std::string& pImpressora) {
    return Envelope("TNFeAPIImpl.ImprimeEventoNFe - ", [&](TAPIResult& r) {
        TGuardaAberta v;
        std::unique_ptr<TGuarda> g = v.GuardaDAO->LoadGuarda(pCodfil, pNumecf, pCodser, pNumnot);
        if (!g) {
            // Returns through Falha with a code, so a caller can tell a missing note from a
            // missing event without comparing texts. As nothing is thrown, Envelope writes no log
            // line.
            Falha(r, "Nota não localizada na guarda.", TEnumAPIResultCod::TEnumAPIResultCodGuardaNaoLocalizada);
            return;
        }
        // Looked up only after the note is known to exist. The same four keys are used, and the
        // protocol selects the event.
        std::unique_ptr<TEventoNfe> evento = v.GuardaDAO->LoadEvento(pCodfil, pNumecf, pCodser, pNumnot, pProtocolo);
        if (!evento) {
            Falha(r, "Evento não localizado na guarda.", TEnumAPIResultCod::TEnumAPIResultCodEventoNaoLocalizado);
            return;
        }
        TServicoImpressoesNFe servico;
        servico.SetDB(v.Conexao.get());
        servico.SetGuardaDAO(v.GuardaDAO.get());
        servico.SetCNPJ(pCnpj);
        servico.ImprimeEventoDaGuarda(g.get(), evento.get(), pImpressora);
        r.Conteudo().Str = "OK";
    });
}

void TNFeAPIImpl::ImprimeNFesPendentes(const std::string& pCnpj) {
    // With no return value, the log is the only trace of a failure. The vault is opened inside the
    // try, so a connection problem ends there too.
    try {
        TGuardaAberta v;
        TServicoImpressoesNFe servico;
        servico.SetDB(v.Conexao.get());
        servico.SetGuardaDAO(v.GuardaDAO.get());
        servico.SetCNPJ(pCnpj);
        servico.ExecutaImpressoesPendentes();
    } catch (const Exception& e) {
        GravaLog("TNFeAPIImpl.ImprimeNFesPendentes - " + std::string(e.what()), true);
    }
}

// ---- consultation ----

std::unique_ptr<TAPIResult> TNFeAPIImpl::SituacaoGuarda(const std::string& pCodfil, const std::string& pNumecf,
                                                        const std::string& pCodser, int pNumnot) {
    auto r = std::make_unique<TAPIResult>();
    // opened outside the guard: their failures are the caller's
    TGuardaAberta v;
    // Written without Envelope because the vault and the service are set up before the try, and
    // only the query itself may become an envelope error.
    TServicoConsultaGuarda servico(v.Conexao.get(), v.GuardaDAO.get());
    servico.Filial = pCodfil;
    servico.NumeroECF = pNumecf;
    servico.SerieInterna = pCodser;
    servico.NumeroNota = pNumnot;
    try {
        r->Conteudo().Str = servico.SituacaoGuarda();
        Ok(*r, "OK");
    } catch (const Exception& e) {
        Falha(*r, e.what());
        GravaLog("TNFeAPIImpl.SituacaoGuarda - " + std::string(e.what()), true);
    }
    return r;
}

std::unique_ptr<TAPIResult> TNFeAPIImpl::GetGuarda(const std::string& pCodfil, const std::string& pNumecf,
                                                   const std::string& pCodser, int pNumnot) {
    // Computed before Envelope starts, so a failure here would reach the caller. It is used only
    // for the not-found message.
    const std::string chave = ChaveNota(pCodfil, pNumecf, pCodser, pNumnot);
    return Envelope("TNFeAPIImpl.Guarda - ", [&](TAPIResult& r) {
        TGuardaAberta v;
        TServicoConsultaGuarda servico(v.Conexao.get(), v.GuardaDAO.get());
        servico.Filial = pCodfil;
        servico.NumeroECF = pNumecf;
        servico.SerieInterna = pCodser;
        servico.NumeroNota = pNumnot;
        std::unique_ptr<TGuarda> g = servico.Guarda();
        if (!g) {
            const std::string msg = "Nota [" + chave + "] não localizada na guarda!";
            Falha(r, msg, TEnumAPIResultCod::TEnumAPIResultCodGuardaNaoLocalizada);
            // Logged by hand because this path returns instead of throwing, and Envelope logs only
            // what it catches.
            GravaLog("TNFeAPIImpl.Guarda - " + msg, true);
            return;
        }
        // On success the note travels as JSON in Livre, owned by the envelope, so it survives the
        // release of g and the vault when the body ends. No "OK" text is set.
        r.Conteudo().Livre = std::make_shared<TJSONValue>(TGuardaHelper::toJSON(*g));
    });
}

/*
 * Carries out a note's operations against the state's web services. An operation first configures
 * the component for the company, then adjusts emission form, timeout and environment, loads the
 * certificate authorities and runs the matching service object. That service object keeps the
 * answer, and the getters at the end read it from there, so they are meaningful after the
 * operation they belong to. Most failures are turned into result texts or a TRetorno, and a
 * sending also remembers whether it was synchronous, because that decides which object holds its
 * answer.
 */
#include "fiscal/edocs/nfe/KVUMensageriaDFeSefaz.h"

#include "fiscal/edocs/components/KVUConversoesACBr.h"
#include "fiscal/middleware/KVUCfgMiddleware.h"
#include "fiscal/middleware/KVUConfiguracaoFiscora.h"
#include "fiscal/middleware/KVUIniMiddleware.h"
#include "fiscal/middleware/KVUMiddleware.h"
#include "fiscal/middleware/VersaoBeta.h"
#include "platform/dfe/DFeError.h"
#include "platform/dfe/NFeComponent.h"
#include "platform/dfe/NFeWebServices.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/StrUtils.h"
#include "platform/xml/TXMLGroupReader.h"
#include "shared/base/KVUFuncoes.h"

namespace {

// Passes the beta flag where the failure logs pass true, so these step messages depend on the kind
// of build.
void Trace(const std::string& pMensagem) {
    GravaLog(pMensagem, VersaoBeta());
}

// The emission form of a layout code (ide/tpEmis); a code outside the layout is the normal form.
TpcnTipoEmissao FormaDoCodigo(int pCodigo) {
    // The enumeration counts from 0 and the layout from 1: code 1 becomes ordinal 0 and code 9
    // ordinal 8. The cast relies on the enumeration keeping the order of the layout codes.
    return pCodigo >= 1 && pCodigo <= 9 ? static_cast<TpcnTipoEmissao>(pCodigo - 1) : TpcnTipoEmissao::teNormal;
}

// The failed sendings answered without "**ABORTE**": no answer, service paralysed or in error, and the codes the
// NF-e service retries.
bool SemAborte(int cStat) {
    // Decides the prefix Envia puts before its error text. A 108 gives "ERRO ENVIO SEFAZ:108-...",
    // while a code not listed gives "**ABORTE**ERRO ENVIO SEFAZ:...".
    switch (cStat) {
    case 0:
    case 108:
    case 109:
    case 999:
    case 202:
    case 290:
        return true;
    default:
        return false;
    }
}

std::string Texto(int pValor) {
    return std::to_string(pValor);
}

// The receiving body of an event of a note authorised in contingency (SVC-AN, SVC-RS), by the emission-type
// digit of its key; empty for the others, whose events go to the key's state.
std::string OrgaoDoEvento(const std::string& pChave) {
    // The length is checked before the digit is read: index 34 is position 35 of the 44-character
    // key, and a shorter text has no reliable digit there.
    const std::string chave = Trim(pChave);
    if (chave.size() != 44)
        return {};
    switch (chave[34]) {
    case '6':
        return "91";
    case '7':
        return "90";
    default:
        return {};
    }
}

} // namespace

TDateTime TMensageriaDFeSefaz::HoraAtual() {
    return Now();
}

std::string TMensageriaDFeSefaz::CNPJEmpresaTeste() {
    return Trim(TConfiguracaoFiscora::Atual()->Texto("DFe", "CNPJEmpresaTeste", ""));
}

// An unset test company gives an empty text. Without the first condition a blank CNPJ would match
// it and be sent to the test environment.
bool TMensageriaDFeSefaz::EmpresaTeste(const std::string& pCNPJ) const {
    const std::string teste = CNPJEmpresaTeste();
    return !teste.empty() && Trim(pCNPJ) == teste;
}

// Raises when the setting is blank, so an operation that calls this stops before its request
// leaves. It has to run before the service's Executar or the component's Enviar.
void TMensageriaDFeSefaz::ConfiguraTransporte() {
    const auto cfg = TConfiguracaoFiscora::Atual();
    // The state services' chain is in no system store: the file is required and verification never off.
    const std::string ca = Trim(cfg->Texto("DFe", "CAFile", ""));
    if (ca.empty())
        throw EConfiguracaoFiscora("Configuração [DFe] CAFile ausente em " + cfg->Arquivo() +
                                   ": as autoridades certificadoras dos web services da SEFAZ são obrigatórias.");
    TWebServicesConfNFe& ws = FACBrNFe->Configuracoes().WebServices;
    ws.ArquivoCA = ca;
}

// ---- Status ----

bool TMensageriaDFeSefaz::ServicoOnLine(const std::string& pCNPJ, TEnumTipoEmissao pTipoEmissao,
                                        TEnumModeloDocumento pModeloDoc, std::string& pRetornoWS, int pTimeOut) {
    // The company's configuration is inside the try, so an unknown CNPJ is also logged and
    // answered with false instead of raising.
    try {
        ConfiguraEmpresa(pCNPJ, pModeloDoc);
        // 1.
        TConfiguracoesNFe& cfg = FACBrNFe->Configuracoes();
        // Set after ConfiguraEmpresa, which configures the component for the company; the form and
        // the timeout of this check have to come on top of that.
        cfg.Geral.FormaEmissao = TConvACBr::ConverteTipoEmissao(pTipoEmissao);
        // A negative timeout means keeping the one already configured.
        if (pTimeOut >= 0)
            cfg.WebServices.TimeOut = pTimeOut;
        ConfiguraTransporte();
        // 2.
        TNFeStatusServico& st = FACBrNFe->WebServices().StatusServico;
        st.Executar();
        // Copied before the status is judged, so the caller also receives the raw answer of a
        // service that is down. When the request raises, pRetornoWS keeps what the caller passed.
        pRetornoWS = st.RetornoWS;
        // 3.
        if (st.cStat == 107)
            return true;
        // 4.
        for (const std::string& linha :
             {std::string("Sefaz Indisponível"), "tpAmb: " + Texto(st.tpAmb), "verAplic: " + st.verAplic,
              "cStat: " + Texto(st.cStat), "xMotivo: " + st.xMotivo, "cUF: " + Texto(st.cUF),
              "dhRecbto: " + DateTimeToStr(st.dhRecbto), "tMed: " + Texto(st.TMed),
              "dhRetorno: " + DateTimeToStr(st.dhRetorno), "xObs: " + st.xObs, "RetornoWs: " + st.RetornoWS})
            GravaLog(linha, true);
        return false;
    } catch (const std::exception& e) {
        // 5.
        GravaLog(std::string("Erro em TMensageriaDFeSefaz.ServicoOnLine: ") + e.what(), true);
        return false;
    }
}

// Asks the NFC-e status service for its clock and reads the time from the raw answer, whatever the
// status code says. Nothing is caught here: an unknown CNPJ, a missing CA file or a failed request
// raises to the caller.
TDateTime TMensageriaDFeSefaz::HoraServicoOnline(const std::string& pCNPJ) {
    ConfiguraEmpresa(pCNPJ, TEnumModeloDocumento::mdNFCe);
    ConfiguraTransporte();
    TNFeStatusServico& st = FACBrNFe->WebServices().StatusServico;
    st.Executar();
    const std::string& retorno = st.RetornoWS;
    const size_t inicio = retorno.find("<dhRecbto>");
    const size_t fim = retorno.find("</dhRecbto>");
    // The opening tag has 10 characters: found at 50 with the closing tag at 85, the text starts
    // at 60 and is 25 long. If either tag is missing or they are out of order, the parser gets an
    // empty text.
    std::string texto;
    if (inicio != std::string::npos && fim != std::string::npos && fim > inicio)
        texto = retorno.substr(inicio + 10, fim - inicio - 10);
    return TXMLGroupReader::ParseDateTimeLocal(texto);
}

// ---- Signing, validation, sending ----

std::string TMensageriaDFeSefaz::AssinarValidarNF() {
    // 1.
    std::string r = "OK";
    // Signing comes before validation because the NF-e schema requires the signature element. A
    // signature that verifies without error text is kept, so a note already signed is not signed
    // again.
    try {
        // 2.
        std::string erros;
        if (!FACBrNFe->NotasFiscais.VerificarAssinatura(erros) || !erros.empty())
            FACBrNFe->NotasFiscais.Assinar();
        FACBrNFe->NotasFiscais.Validar();
    } catch (const std::exception& e) {
        // 3.
        r = std::string("**ABORTE** ERRO VALIDACAO:") + e.what();
        GravaLog(r, true);
    }
    return r;
}

// Picks the object that holds the answer of the last sending. FWebServicesSincrono is set in
// Envia, so the choice follows the mode of that sending.
int TMensageriaDFeSefaz::CStatEnvio() {
    TWebServicesNFe& ws = FACBrNFe->WebServices();
    if (FWebServicesSincrono)
        return ws.Enviar.cStat;
    // a processed batch answers with its note's code, one not processed with the batch's
    return ws.Retorno.cStatProtocolo != 0 ? ws.Retorno.cStatProtocolo : ws.Retorno.cStat;
}

// Runs the checks that need no connection and leaves the rest to Envia. The two refusals made here
// do not touch pcStat; the caller has to read them from the text. The expiry check is skipped
// without a company or when the certificate's date reads "00/00/0000".
std::string TMensageriaDFeSefaz::EnviarNF(int pLote, bool pForcaSEFAZOffline, int& pcStat) {
    // 1.
    Trace("enviaNF - Início");
    std::string r;
    // The forced off-line answer imitates a real 108, without "**ABORTE**", so a caller that reads
    // the text handles both alike.
    if (pForcaSEFAZOffline) {
        // 2.
        r = "ERRO ENVIO SEFAZ:108-Servico Paralisado Momentaneamente (curto prazo)";
    } else if (CfgEmpresa != nullptr && CfgEmpresa->Certificado->DataVencimentoStr() != "00/00/0000" &&
               DateOf(CfgEmpresa->Certificado->DataVencimento).Val < DateOf(Date()).Val) {
        // 3. days without time: a certificate that expires today still sends
        r = "**ABORTE** ERRO ENVIO SEFAZ: Data de Validade do Certificado expirada: " +
            CfgEmpresa->Certificado->DataVencimentoStr();
    } else {
        r = Envia(pLote, pcStat);
    }
    // 9.
    Trace(r);
    Trace("enviaNF - Fim");
    return r;
}

// Prepares the component from the loaded note, sends it and turns a failure into text. The result
// stays "OK" whenever Enviar returns without raising, so the exact code has to be read from
// pcStat.
std::string TMensageriaDFeSefaz::Envia(int pLote, int& pcStat) {
    // 4.
    std::string r = "OK";
    try {
        const TNotaFiscal* nota = NFe();
        // Without a loaded note the model defaults to NF-e, which then also decides the timeout
        // and the sending mode below.
        const TEnumModeloDocumento modelo = nota != nullptr
                                                ? TEnum::ModeloDocumentoFromCodigo(std::to_string(nota->NFe().Ide.mod))
                                                : TEnumModeloDocumento::mdNFe;
        if (nota != nullptr && EmpresaTeste(nota->NFe().Emit.CNPJCPF))
            SetWebServiceLaboratorio(modelo);
        // 5.
        TConfiguracoesNFe& cfg = FACBrNFe->Configuracoes();
        // The form follows the note's own tpEmis, because a note issued in contingency has to go
        // to the services of that contingency.
        if (nota != nullptr)
            cfg.Geral.FormaEmissao = FormaDoCodigo(nota->NFe().Ide.tpEmis);
        // every send waits the company's time for its model, whatever a status check or query left set
        if (CfgEmpresa != nullptr)
            cfg.WebServices.TimeOut = (modelo == TEnumModeloDocumento::mdNFCe ? CfgEmpresa->WebService->TimeOutNFCe
                                                                              : CfgEmpresa->WebService->TimeOutNFe) *
                                      1000;
        // 6.
        if (modelo == TEnumModeloDocumento::mdNFe) {
            // NF-e goes synchronously unless the company asks for asynchronous processing; with no
            // company set it is synchronous too. The number of attempts comes from the
            // middleware's ini, or is 0 without one.
            FWebServicesSincrono = !(CfgEmpresa != nullptr && CfgEmpresa->WebService->ProcessamentoAssincronoNFe);
            const TIniMiddleware* ini = GetMiddleware().Ini();
            cfg.WebServices.Tentativas = ini != nullptr ? ini->TentativasConsultaRetNFe : 0;
        } else {
            // NFC-e ignores the company's asynchronous option, which is read for NF-e alone.
            FWebServicesSincrono = true;
        }
        ConfiguraTransporte();
        // 7.
        Trace("ACBrNFe.Enviar - Início");
        FACBrNFe->Enviar(pLote, false, FWebServicesSincrono, false);
        Trace("ACBrNFe.Enviar - Fim");
        pcStat = CStatEnvio();
    } catch (const std::exception& e) {
        // 8.
        pcStat = CStatEnvio();
        // The code is read again above because an exception from Enviar skips the assignment in
        // the try. Code 103 means the batch was merely received: after a synchronous request it
        // shows that the state answered with a receipt instead of a result, so the user is told
        // which option to change.
        if (pcStat == 103 && FWebServicesSincrono)
            r = "ERRO ENVIO SEFAZ:" + Texto(pcStat) + "-" + "Sefaz não tem suporte ao envio de forma Síncrono." +
                "\r\n" +
                "Habilite o \"Processamento Assíncrono na transmissão de NF-e\" no Servanta em: \"Configurações por "
                "Empresa >>> 3 - WebService\".";
        else
            r = std::string(SemAborte(pcStat) ? "" : "**ABORTE**") + "ERRO ENVIO SEFAZ:" + Texto(pcStat) + "-" +
                e.what();
    }
    return r;
}

// ---- Events ----

std::string TMensageriaDFeSefaz::CancelarNFe(const std::string& pChave, const std::string& pCNPJ,
                                             const std::string& pJustificativa, const std::string& pProtocolo,
                                             TEnumModeloDocumento pModeloDoc, int pLote, TDateTime pData,
                                             std::string& pXMLCancelamento) {
    // Outside the try, so a CNPJ without a company raises to the caller, while later failures come
    // back as text.
    ConfiguraEmpresa(pCNPJ, pModeloDoc);
    // 1.
    std::string r = "OK";
    try {
        // 2.
        if (const TNotaFiscal* nota = NFe()) {
            // With a note loaded, its emission form chooses the services that receive the event;
            // without one, the configured form stays.
            FACBrNFe->Configuracoes().Geral.FormaEmissao = FormaDoCodigo(nota->NFe().Ide.tpEmis);
            GravaLog("TMensageriaDFeSefaz.CancelarNFe - Tipo de Emissão: " + Texto(nota->NFe().Ide.tpEmis), true);
        }
        // 3.
        TInfEventoNFe ev;
        // Event type 110111 is the cancellation of the NF-e layout; it carries the justification
        // and the protocol of the authorisation.
        ev.tpEvento = "110111";
        ev.chNFe = pChave;
        ev.CNPJ = pCNPJ;
        ev.dhEvento = pData;
        ev.xJust = pJustificativa;
        ev.nProt = pProtocolo;
        // 4.
        const int cStat = EnviaEvento(ev, pCNPJ, pModeloDoc, pLote);
        const TNFeEnvEvento& envio = NFeEnvEvento();
        // 135 and 136 are registered events, 155 is a cancellation accepted after the deadline,
        // and 573 is a duplicate event, so the note had already been cancelled. With these codes
        // the answer list has an element, since an empty list gives 0. For other codes
        // pXMLCancelamento stays as passed.
        if (cStat == 135 || cStat == 136 || cStat == 155 || cStat == 573) {
            pXMLCancelamento = envio.RetEvento.front().XML;
        } else {
            r = "Não foi possível cancelar nota: " + Texto(cStat) + "-" +
                (envio.RetEvento.empty() ? std::string() : envio.RetEvento.front().xMotivo) + ". Chave: " + pChave;
            GravaLog(envio.RetornoWS, true);
        }
    } catch (const std::exception& e) {
        // 5.
        r = std::string("Erro ao Cancelar: ") + e.what();
        GravaLog(r, true);
    }
    return r;
}

std::string TMensageriaDFeSefaz::CartaCorrecao(const std::string& pCNPJ, const std::string& pChNFe,
                                               TEnumModeloDocumento pModeloDoc, int pNumEvento, int pLote,
                                               TDateTime pData, const std::string& pTextoCarta,
                                               std::string& XMLCartaCorrecao, int& Status, std::string& NumeroProtocolo,
                                               TDateTime& DataRegistro) {
    // As in the cancellation, an unknown CNPJ raises from here instead of being returned as text.
    ConfiguraEmpresa(pCNPJ, pModeloDoc);
    std::string r = "OK";
    try {
        // 1.
        TInfEventoNFe ev;
        // Event type 110110 is the correction letter. A note can have several, so the caller
        // supplies the sequence number, which the cancellation leaves at its default.
        ev.tpEvento = "110110";
        ev.chNFe = pChNFe;
        ev.CNPJ = pCNPJ;
        ev.dhEvento = pData;
        ev.nSeqEvento = pNumEvento;
        ev.xCorrecao = pTextoCarta;
        // 2.
        const int cStat = EnviaEvento(ev, pCNPJ, pModeloDoc, pLote);
        const TNFeEnvEvento& envio = NFeEnvEvento();
        // A duplicate (573) counts as a failure here, unlike in the cancellation: the same
        // sequence number may belong to another text. The four output parameters are written on
        // success alone, so on failure the code is found in the returned text.
        if (cStat == 135 || cStat == 136) {
            const TRetInfEventoNFe& ret = envio.RetEvento.front();
            XMLCartaCorrecao = ret.XML;
            Status = ret.cStat;
            NumeroProtocolo = ret.nProt;
            DataRegistro = ret.dhRegEvento;
        } else {
            r = "Não foi possível enviar Carta de Correção: " + Texto(cStat) + "-" +
                (envio.RetEvento.empty() ? std::string() : envio.RetEvento.front().xMotivo);
            GravaLog(envio.RetornoWS, true);
        }
    } catch (const std::exception& e) {
        // 3.
        r = std::string("Erro ao enviar carta de correção: ") + e.what();
        GravaLog(r, true);
    }
    return r;
}

// Shared by cancellation and correction letter. It expects ConfiguraEmpresa to have run, sends one
// event as a batch and returns the code of the event itself, not that of the batch.
int TMensageriaDFeSefaz::EnviaEvento(const TInfEventoNFe& pEvento, const std::string& pCNPJ,
                                     TEnumModeloDocumento pModeloDoc, int pLote) {
    TNFeEnvEvento& envio = NFeEnvEvento();
    // The list belongs to the component's service object; without clearing it, an event left from
    // an earlier call would be sent again.
    envio.Evento.clear();
    envio.Evento.push_back(pEvento);
    // A body set by the caller is kept. Otherwise it is derived from the key, and may stay empty
    // for a key outside contingency.
    if (Trim(envio.Evento.back().cOrgao).empty())
        envio.Evento.back().cOrgao = OrgaoDoEvento(pEvento.chNFe);
    if (EmpresaTeste(pCNPJ))
        SetWebServiceLaboratorio(pModeloDoc);
    ConfiguraTransporte();
    envio.idLote = pLote;
    envio.Executar();
    return GetStatusEventoRet();
}

// ---- Voiding and queries ----

TRetorno TMensageriaDFeSefaz::Inutilizar(const std::string& pCNPJ, const std::string& pJustificativa, int pCodser,
                                         int pNumeroInicial, int pNumeroFinal, TEnumModeloDocumento pModeloDoc) {
    // Raises when the CNPJ has no company, which is why CfgEmpresa is used below without a null
    // check.
    ConfiguraEmpresa(pCNPJ, pModeloDoc);
    // 1.
    TRetorno r{tfOk, ""};
    TNFeInutilizacao& inut = NFeInutilizacao();
    try {
        // 2.
        FACBrNFe->Configuracoes().WebServices.TimeOut = CfgEmpresa->WebService->TimeOutInutilizacao * 1000;
        if (EmpresaTeste(pCNPJ))
            SetWebServiceLaboratorio(pModeloDoc);
        ConfiguraTransporte();
        // 3.
        inut.CNPJ = pCNPJ;
        inut.Justificativa = pJustificativa;
        // The service takes the year as two digits, so 2031 becomes 31. It is the current year,
        // not one chosen by the caller.
        inut.Ano = YearOf(Date()) % 100;
        inut.Serie = pCodser;
        inut.NumeroInicial = pNumeroInicial;
        inut.NumeroFinal = pNumeroFinal;
        // The result turns into an error when something raises; the code of an answer is left to
        // GetStatusInutilizacao and its companions, and TrataRetornoInutilizacao interprets it.
        inut.Executar();
    } catch (const std::exception& e) {
        // 4.
        r = {tfErro, "Não foi possível realizar a inutilização na SEFAZ. Série: " + Texto(pCodser) + " - " +
                         "Numeração: " + Texto(pNumeroInicial) + " até " + Texto(pNumeroFinal) + ". " +
                         "Mensagem: " + e.what() + " - " + "cStat: " + Texto(inut.cStat)};
        GravaLog(r.Mensagem, true);
    }
    return r;
}

TRetorno TMensageriaDFeSefaz::ConsultaNota(const std::string& pCNPJ, TEnumModeloDocumento pModeloDoc,
                                           const std::string& pChaveAcesso, int pTimeOut) {
    // 1.
    TRetorno r{tfErro, ""};
    // Cleared before anything can fail, because the error texts below quote cStat: a blank key
    // must not be reported with the code of an earlier query.
    TNFeConsulta& consulta = NFeConsulta();
    consulta.Limpar();
    try {
        ConfiguraEmpresa(pCNPJ, pModeloDoc);
        // 2.
        if (Trim(pChaveAcesso).empty())
            throw Exception("Chave de acesso não informada");
        // 3. an off-line key is queried at the normal services
        TEnumTipoEmissao tipo = GetTipoEmissaoFromChaveDeAcesso(pChaveAcesso);
        // The local type changes, not the key: the service still receives the original key with
        // its off-line digit.
        if (tipo == TEnumTipoEmissao::TEnumTipoEmissao_OffLine)
            tipo = TEnumTipoEmissao::TEnumTipoEmissao_Normal;
        TConfiguracoesNFe& cfg = FACBrNFe->Configuracoes();
        cfg.Geral.FormaEmissao = TConvACBr::ConverteTipoEmissao(tipo);
        if (pTimeOut >= 0)
            cfg.WebServices.TimeOut = pTimeOut;
        ConfiguraTransporte();
        // 4, 5.
        consulta.NFeChave = Trim(pChaveAcesso);
        // The type follows what Executar returns, not the state of the note. Whether the note is
        // authorised, cancelled or denied has to be read from GetStatusConsulta.
        if (consulta.Executar())
            r = {tfOk, Texto(consulta.cStat) + " - " + consulta.xMotivo};
        else
            r = {tfErro, "Erro ao executar consulta de nota na SEFAZ: " + consulta.Msg +
                             " (cStat = " + Texto(consulta.cStat) + ")"};
    } catch (const std::exception& e) {
        // 6.
        r = {tfErro,
             std::string("Erro ao consultar nota na SEFAZ: ") + e.what() + " (cStat = " + Texto(consulta.cStat) + ")"};
    }
    return r;
}

TRetorno TMensageriaDFeSefaz::ConsultaReciboLote(const std::string& pCNPJ, TEnumTipoEmissao pTipoEmissao,
                                                 TEnumModeloDocumento pModeloDoc, const std::string& pNumeroRecibo) {
    TRetorno r{tfErro, ""};
    // Same pattern as ConsultaNota: clear first, then configure inside the try, so every failure
    // there becomes a tfErro with the current code.
    TNFeRetRecepcao& recibo = NFeRecibo();
    recibo.Limpar();
    try {
        ConfiguraEmpresa(pCNPJ, pModeloDoc);
        if (Trim(pNumeroRecibo).empty())
            throw Exception("Recibo não informado");
        // The emission type comes from the caller here, since this query has a receipt number and
        // no access key to read it from.
        FACBrNFe->Configuracoes().Geral.FormaEmissao = TConvACBr::ConverteTipoEmissao(pTipoEmissao);
        ConfiguraTransporte();
        recibo.Recibo = Trim(pNumeroRecibo);
        if (recibo.Executar())
            r = {tfOk, Texto(recibo.cStat) + " - " + recibo.xMotivo};
        else
            r = {tfErro, "Erro ao executar consulta de lote pelo recibo na SEFAZ: " + recibo.Msg +
                             " (cStat = " + Texto(recibo.cStat) + ")"};
    } catch (const std::exception& e) {
        r = {tfErro, std::string("Erro ao consultar lote pelo recibo na SEFAZ: ") + e.what() +
                         " (cStat = " + Texto(recibo.cStat) + ")"};
    }
    return r;
}

// Translates the code of a voiding request into the stored situation and flag of a note. For 241
// it makes a new query, which replaces the answer the consultation getters return. Some paths
// leave both output parameters as they were, so the caller must pass the current values.
void TMensageriaDFeSefaz::TrataRetornoInutilizacao(int pCstat, const std::string& pCNPJ,
                                                   const std::string& pChaveAcesso, TEnumModeloDocumento pModelo,
                                                   TEnumSituacaoGuarda& pSituacaoGuarda, TEnumFlagNfe& pFlgnfe) {
    const auto marca = [&](TEnumSituacaoGuarda s, TEnumFlagNfe f) {
        pSituacaoGuarda = s;
        pFlgnfe = f;
    };
    const auto rejeitada = [&] { marca(TEnumSituacaoGuarda::sgInutilizacaoRejeitada, TEnumFlagNfe::fnErroImportacao); };
    switch (pCstat) {
    // No answer or a paralysed service says nothing about the numbers, so the note keeps its state
    // and the request can be repeated.
    case 0:
    case 108:
    case 109:
        return;
    // 102 is the accepted voiding; 206, 256 and 563 say the number or range had already been
    // voided, which leaves the note in the same final state.
    case 102:
    case 206:
    case 256:
    case 563:
        marca(TEnumSituacaoGuarda::sgInutilizada, TEnumFlagNfe::fnInutilizada);
        return;
    case 241:
        break;
    default:
        rejeitada();
        return;
    }
    // 241: a number of the range was used; the note's own state decides
    if (Trim(pChaveAcesso).empty()) {
        rejeitada();
        return;
    }
    // The -1 keeps the configured timeout. A query that fails proves nothing, so situation and
    // flag stay untouched.
    if (ConsultaNota(pCNPJ, pModelo, pChaveAcesso, -1).Tipo != tfOk)
        return;
    switch (GetStatusConsulta()) {
    // 150 is an authorisation and 151 a cancellation granted after the deadline; they count like
    // 100 and 101. Another code, such as 217 for a note unknown to the state, ends as rejected.
    case 100:
    case 150:
        marca(TEnumSituacaoGuarda::sgEnviado, TEnumFlagNfe::fnAutorizada);
        break;
    case 101:
    case 151:
        marca(TEnumSituacaoGuarda::sgCancelada, TEnumFlagNfe::fnCancelada);
        break;
    case 110:
        marca(TEnumSituacaoGuarda::sgDenegado, TEnumFlagNfe::fnDenegada);
        break;
    default:
        rejeitada();
    }
}

// Moves the component to the homologation environment; in a beta build it also replaces the state,
// with SC for NF-e and RS for the other models. Nothing here restores the former values, so it
// belongs after ConfiguraEmpresa and before the request.
void TMensageriaDFeSefaz::SetWebServiceLaboratorio(TEnumModeloDocumento pModeloDoc) {
    TWebServicesConfNFe& ws = FACBrNFe->Configuracoes().WebServices;
    ws.Ambiente = TDFeEnvironment::Homologation;
    if (VersaoBeta())
        ws.UF = pModeloDoc == TEnumModeloDocumento::mdNFe ? "SC" : "RS";
}

// ---- Answer getters ----

std::string TMensageriaDFeSefaz::GetChaveAcessoAutorizacao() {
    // The authorisation getters read the protocol data inside the first note, not the service
    // object, and answer with empty values when no note is loaded.
    return NFe() != nullptr ? NFe()->NFe().procNFe.chNFe : std::string();
}
std::string TMensageriaDFeSefaz::GetProtocoloAutorizacao() {
    return NFe() != nullptr ? NFe()->NFe().procNFe.nProt : std::string();
}
TDateTime TMensageriaDFeSefaz::GetDhRecebimentoAutorizacao() {
    return NFe() != nullptr ? NFe()->NFe().procNFe.dhRecbto : TDateTime();
}
int TMensageriaDFeSefaz::GetStatusRecepcao() {
    return CStatEnvio();
}
// Makes the same choice as CStatEnvio, so that reason and code come from the same answer: the
// note's when the batch was processed, otherwise the batch's.
std::string TMensageriaDFeSefaz::GetMotivoRecepcao() {
    TWebServicesNFe& ws = FACBrNFe->WebServices();
    if (FWebServicesSincrono)
        return ws.Enviar.xMotivo;
    return ws.Retorno.cStatProtocolo != 0 ? ws.Retorno.xMotivoProtocolo : ws.Retorno.xMotivo;
}
std::string TMensageriaDFeSefaz::GetReciboRecepcao() {
    TWebServicesNFe& ws = FACBrNFe->WebServices();
    return FWebServicesSincrono ? ws.Enviar.Recibo : ws.Retorno.Recibo;
}
// Reads the last ConsultaReciboLote; it is 0 or an older value's replacement only as far as that
// call filled it.
int TMensageriaDFeSefaz::GetStatusRecibo() {
    return NFeRecibo().cStat;
}
// This and the following consultation getters read the object that ConsultaNota clears and fills,
// so a new query replaces their values.
int TMensageriaDFeSefaz::GetStatusConsulta() {
    return NFeConsulta().cStat;
}
std::string TMensageriaDFeSefaz::GetXMotivoConsulta() {
    return NFeConsulta().xMotivo;
}
std::string TMensageriaDFeSefaz::GetMsgConsulta() {
    return NFeConsulta().Msg;
}
std::string TMensageriaDFeSefaz::GetChaveAcessoConsulta() {
    return NFeConsulta().NFeChave;
}
std::string TMensageriaDFeSefaz::GetProtocoloConsulta() {
    return NFeConsulta().Protocolo;
}
TDateTime TMensageriaDFeSefaz::GetDhRecebimentoConsulta() {
    return NFeConsulta().DhRecbto;
}
std::string TMensageriaDFeSefaz::GetProtocoloInutilizacao() {
    return NFeInutilizacao().Protocolo;
}
int TMensageriaDFeSefaz::GetStatusInutilizacao() {
    return NFeInutilizacao().cStat;
}
std::string TMensageriaDFeSefaz::GetMotivoInutilizacao() {
    return NFeInutilizacao().xMotivo;
}
TDateTime TMensageriaDFeSefaz::GetDhRecebimentoInutilizacao() {
    return NFeInutilizacao().dhRecbto;
}
std::string TMensageriaDFeSefaz::GetXMLInutilizacao() {
    return NFeInutilizacao().XML_ProcInutNFe;
}
// The code of the event batch as a whole; GetStatusEventoRet gives the code of the event inside
// it, which is the one that decides success.
int TMensageriaDFeSefaz::GetStatusEvento() {
    return NFeEnvEvento().cStat;
}
std::string TMensageriaDFeSefaz::GetMotivoEvento() {
    return NFeEnvEvento().xMotivo;
}
// The answer list is empty when the batch was refused or never answered, so the event getters
// check it before reading the first element.
std::string TMensageriaDFeSefaz::GetProtocoloEvento() {
    const TNFeEnvEvento& e = NFeEnvEvento();
    return e.RetEvento.empty() ? std::string() : e.RetEvento.front().nProt;
}
TDateTime TMensageriaDFeSefaz::GetDataRegistroEvento() {
    const TNFeEnvEvento& e = NFeEnvEvento();
    return e.RetEvento.empty() ? TDateTime() : e.RetEvento.front().dhRegEvento;
}
int TMensageriaDFeSefaz::GetStatusEventoRet() {
    const TNFeEnvEvento& e = NFeEnvEvento();
    return e.RetEvento.empty() ? 0 : e.RetEvento.front().cStat;
}

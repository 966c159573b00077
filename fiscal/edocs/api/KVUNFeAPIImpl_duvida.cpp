/*
 * Keeps track of an access key that was sent without an answer before the same note was issued
 * again under another key, and settles it later. AnotaChaveDuvida stores the old key and XML in
 * the vault record as Pendente. ResolveChaveDuvida then queries that key, cancels it if it turns
 * out authorised, and records the outcome. ResolveChavesDuvida does this for a list of records.
 * SituacaoDuvida carries the state between these calls, and only Pendente leads to a query.
 */
#include "fiscal/edocs/api/KVUNFeAPIContexto.h"
#include "fiscal/edocs/api/KVUNFeAPIImpl.h"
#include "fiscal/edocs/nfe/KVUFabricaMensageriaDFe.h"
#include "fiscal/edocs/nfe/KVUMensageriaDFe.h"
#include "fiscal/middleware/KVUGuarda.h"
#include "platform/rtl/Exception.h"
#include "shared/base/KVUFuncoes.h"

using namespace nfeapi;

namespace {

// The cancellation of the normal-issue note that the customer does not hold (15 to 255 characters).
constexpr const char* JustificativaDuvida = "Nota emitida novamente em contingencia com outra chave de acesso";

// None of these statuses tells whether the key exists at SEFAZ, so the doubt has to stay open. A
// failed query with 217, by contrast, gives false and counts as a real answer.
bool SemResposta(int cStat) {
    return cStat <= 0 || cStat == 108 || cStat == 109 || cStat == 999;
}

} // namespace

// Changes the record in memory only; the caller has to save it.
void TNFeAPIImpl::AnotaChaveDuvida(TGuarda& pGuarda, const std::string& pXMLAnterior, const std::string& pXMLNovo) {
    const std::string anterior = ChaveDoXML(pXMLAnterior);
    const std::string nova = ChaveDoXML(pXMLNovo);
    // Without an old key there is nothing to query later, and an equal key means the note went out
    // again under the same key, so no second note can exist.
    if (anterior.empty() || anterior == nova)
        return;
    const std::string nota =
        "[" + ChaveNota(pGuarda.Codfil(), pGuarda.Numecf(), pGuarda.Codser(), pGuarda.Numnot) + "]";
    // the first key in doubt is the one the normal service may have authorised; a later one is contingency's own
    if (pGuarda.SituacaoDuvida != TSituacaoChaveDuvida::Nenhuma) {
        GravaLog("Chave em dúvida " + nota + " mantida: " + pGuarda.ChaveDuvida + "; nova chave: " + nova, true);
        return;
    }
    pGuarda.ChaveDuvida = anterior;
    pGuarda.XMLDuvida = pXMLAnterior;
    pGuarda.XMLCancelamentoDuvida.clear();
    pGuarda.SituacaoDuvida = TSituacaoChaveDuvida::Pendente;
    GravaLog("Chave em dúvida " + nota + ": " + anterior + " enviada sem resposta; nota emitida com a chave " + nova,
             true);
}

// Returns true when the record was saved, which does not mean the doubt is settled: a cancellation
// without an answer also saves and returns true. False means nothing was pending or the query got
// no answer.
bool TNFeAPIImpl::ResolveChaveDuvida(TGuardaDAO& pGuardaDAO, TUtilDAO& pUtilDAO, TGuarda& pGuarda) {
    if (pGuarda.SituacaoDuvida != TSituacaoChaveDuvida::Pendente || pGuarda.ChaveDuvida.empty())
        return false;
    const std::string chave = pGuarda.ChaveDuvida;
    const std::string nota =
        "[" + ChaveNota(pGuarda.Codfil(), pGuarda.Numecf(), pGuarda.Codser(), pGuarda.Numnot) + "]";
    auto m = TFabricaMensageriaDFe::ObterInstancia().GetMensageriaDfe(
        TEnumMensageriaDfe::TEnumMensageriaDfe_KorvelMiddleware, "");
    // the note as sent, so that the query's protocol joins it and the cancellation goes to its own service
    const bool carregada = !pGuarda.XMLDuvida.empty() && m->addNFe(pGuarda.XMLDuvida);
    // The query goes by the key, so it also works when the stored XML is empty or could not be
    // loaded.
    const TRetorno consulta = m->ConsultaNota(pGuarda.CNPJ, pGuarda.ModeloFiscal, chave, -1);
    const int cStat = m->GetStatusConsulta();
    GravaLog("Consulta da chave em dúvida " + nota + " " + chave + ": " + consulta.Mensagem, true);
    if (consulta.Tipo != tfOk && SemResposta(cStat))
        return false;
    if (consulta.Tipo != tfOk || !(cStat == 100 || cStat == 150 || cStat == 101 || cStat == 151)) {
        // not there (217), refused or denied: the contingency note is the only one
        pGuarda.SituacaoDuvida = TSituacaoChaveDuvida::NaoAutorizada;
        SalvaGuardaBanco(pGuardaDAO, pGuarda);
        return true;
    }
    // Only a loaded note can take the protocol; otherwise the stored XML stays as it was.
    if (carregada) {
        AnexaProtocoloConsulta(*m);
        pGuarda.XMLDuvida = m->XMLNota();
    }
    if (cStat == 101 || cStat == 151) {
        pGuarda.SituacaoDuvida = TSituacaoChaveDuvida::Cancelada;
        SalvaGuardaBanco(pGuardaDAO, pGuarda);
        return true;
    }
    GravaLog("Chave em dúvida " + nota + " " + chave + " autorizada: cancelando", true);
    std::string xmlCancelamento;
    // Must follow the query on the same messaging object, because the cancellation needs the
    // protocol that the query returned.
    const std::string cancelou =
        m->CancelarNFe(chave, pGuarda.CNPJ, JustificativaDuvida, m->GetProtocoloConsulta(), pGuarda.ModeloFiscal,
                       pUtilDAO.GetProximoLote(), Now(), xmlCancelamento);
    if (cancelou == "OK") {
        pGuarda.SituacaoDuvida = TSituacaoChaveDuvida::Cancelada;
        pGuarda.XMLCancelamentoDuvida = xmlCancelamento;
    } else if (m->GetStatusEventoRet() == 0) {
        // the event got no answer: the next run tries again
        GravaLog("Cancelamento da chave em dúvida " + nota + " " + chave + " sem resposta: " + cancelou, true);
    } else {
        // A refused cancellation leaves Pendente, so later runs do not send it again; the message
        // names both keys.
        pGuarda.SituacaoDuvida = TSituacaoChaveDuvida::CancelamentoFalhou;
        pGuarda.Mensagem = "Nota autorizada com duas chaves de acesso: " + chave +
                           " (emissão normal, não entregue ao cliente) e " + pGuarda.ChaveAcesso +
                           " (contingência). O cancelamento da chave " + chave + " foi recusado: " + cancelou;
        GravaLog(pGuarda.Mensagem + " " + nota, true);
    }
    SalvaGuardaBanco(pGuardaDAO, pGuarda);
    return true;
}

// Returns the message of the last refused cancellation, or an empty text when there was none. An
// exception in one record is logged and the loop goes on with the next.
std::string TNFeAPIImpl::ResolveChavesDuvida(TGuardaDAO& pGuardaDAO, TUtilDAO& pUtilDAO, const std::string& pCodfil,
                                             const std::string& pCodser) {
    std::string falhas;
    std::unique_ptr<TListaGuarda> lista = pGuardaDAO.GetGuardasComChaveEmDuvida(pCodfil, pCodser);
    for (int i = 0; lista && i < lista->Count(); ++i) {
        TGuarda& g = *lista->Items(i);
        try {
            if (ResolveChaveDuvida(pGuardaDAO, pUtilDAO, g) &&
                g.SituacaoDuvida == TSituacaoChaveDuvida::CancelamentoFalhou)
                falhas = g.Mensagem;
        } catch (const Exception& e) {
            GravaLog("Erro ao resolver chave em dúvida [" + g.ChaveDuvida + "]: " + e.what(), true);
        }
    }
    return falhas;
}

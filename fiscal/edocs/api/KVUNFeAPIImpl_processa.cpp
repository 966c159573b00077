/*
 * Resends the pending notes of the vault in one run and writes the answers of SEFAZ into their
 * records. Executa opens the messaging object and the connection, passes the records one by one to
 * Processa, then settles the keys in doubt and commits. Processa may first query an earlier batch
 * or reissue the note in contingency, then sends it and branches on the returned status.
 * TPasso::Proximo goes on to the next record; Para ends the run. Processa refills the fields of
 * the record in hand, while Resposta carries over between records, so the last value written is
 * the answer.
 */
#include "fiscal/edocs/api/KVUNFeAPIContexto.h"
#include "fiscal/edocs/api/KVUNFeAPIImpl.h"
#include "fiscal/edocs/components/KVUConversoesACBr.h"
#include "fiscal/edocs/nfe/KVUFabricaMensageriaDFe.h"
#include "fiscal/edocs/nfe/KVUMensageriaDFe.h"
#include "fiscal/edocs/vault/KVUNFeUtil.h"
#include "fiscal/middleware/KVUCfgMiddleware.h"
#include "fiscal/middleware/KVUGuarda.h"
#include "fiscal/middleware/KVUIniMiddleware.h"
#include "fiscal/middleware/KVUMiddleware.h"
#include "platform/dfe/NFeComponent.h"
#include "platform/dfe/NFeKinds.h"
#include "platform/dfe/NFeNote.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/StrUtils.h"
#include "shared/base/KVUFuncoes.h"

#include <initializer_list>
#include <optional>

using namespace nfeapi;
using enum TEnumSituacaoGuarda;

namespace {

bool Um(int v, std::initializer_list<int> lista) {
    for (int x : lista)
        if (v == x)
            return true;
    return false;
}

constexpr int EsperaCurta = 5000; // the SVC status check, in the messaging's milliseconds
const std::string Prefixo = "TNFeAPIImpl.ProcessaXMLs - ";
const std::string Indisponivel = "SEFAZ INDISPONIVEL";
constexpr const char* SemConfiguracao = "Configuração não encontrada para o CNPJ [Korvel Middleware].";

} // namespace

// One run of ProcessaXMLs: one messaging object and one connection for all the pending records.
class TReenvio {
public:
    explicit TReenvio(TNFeAPIImpl& pApi) : Api(pApi) {}

    std::string Executa();

private:
    // Para is returned when the service reports itself unavailable (108 or 109), since the
    // remaining records would meet the same answer.
    enum class TPasso { Proximo, Para };

    TPasso Processa(TGuarda& g);
    // Steps 2.2.1 and 2.2.2; Proximo or Para end the record, nullopt goes on.
    std::optional<TPasso> ConsultaLote(TGuarda& g, const TCfgEmpresa& cfg);
    TPasso LoteProcessado(TGuarda& g);
    TPasso Duplicidade(TGuarda& g, int cStatEnvio, const std::string& resposta);
    // The loaded query answer, authorised or denied, into the record.
    void GravaAutorizacaoConsultada(TGuarda& g, int cStatConsulta);

    // Takes the note out of the normal flow as sgErroEnvio. The receipt is cleared so that no
    // later run queries a batch that no longer matters.
    void SetErroEnvio(TGuarda& g, const std::string& pMsg) {
        g.Situacao = sgErroEnvio;
        g.Recibo.clear();
        g.Mensagem = pMsg;
        Salva(g);
        GravaLog(Prefixo + ("[" + Chave + "] - SetErroEnvio - ") + pMsg, true);
    }
    // Keeps Situacao unchanged. With an empty receipt ConsultaLote is skipped, so when the record
    // is processed again the note is sent instead of queried.
    void LimpaRecibo(TGuarda& g, const std::string& pMsg) {
        g.Recibo.clear();
        g.Mensagem = pMsg;
        Salva(g);
        GravaLog(Prefixo + ("[" + Chave + "] - LimpaRecibo - ") + pMsg, true);
    }
    void Salva(TGuarda& g) { TNFeAPIImpl::SalvaGuardaBanco(*V->GuardaDAO, g); }
    void Log(const std::string& s) const { GravaLog(Prefixo + ("[" + Chave + "] - ") + s, true); }
    void Email(const TGuarda& g) {
        if (QuerEmail)
            TNFeAPIImpl::RegistraEmailNota(V->Conexao.get(), CNPJ, g, Destinatario);
    }
    const TNFe& Doc() const { return M->NFe()->NFe(); }
    std::string UF() const { return TEnum::UFToSigla(TEnum::UFFromCodigoIbge(Doc().Ide.cUF)); }
    // ConsultaNF writes on a connection of its own: what it settled of a key in doubt comes back into g.
    std::string Consulta(TGuarda& g, int& cStat) {
        const std::string r = Api.ConsultaNF(g.Codfil(), g.Numecf(), g.Codser(), g.Numnot, cStat, -1);
        if (std::unique_ptr<TGuarda> guardado =
                V->GuardaDAO->LoadGuarda(g.Codfil(), g.Numecf(), g.Codser(), g.Numnot)) {
            // Only the fields of the key in doubt are taken over; the rest of g keeps the values
            // of this run. Without this copy a later Salva could write the old state of the doubt
            // back over the settled one.
            g.ChaveDuvida = guardado->ChaveDuvida;
            g.SituacaoDuvida = guardado->SituacaoDuvida;
            g.XMLDuvida = guardado->XMLDuvida;
            g.XMLCancelamentoDuvida = guardado->XMLCancelamentoDuvida;
        }
        return r;
    }
    // A denial counts as a final result just like an authorisation, so true means that the query
    // settled nothing for the note.
    static bool SemAutorizacao(const std::string& xml, int cStat) {
        return !TNFeHelper::XMLComAutorizacaoDeUso(xml) && !TNFeHelper::XMLComUsoDenegado(xml) &&
               !TNFeHelper::StatusDenegado(cStat);
    }

    TNFeAPIImpl& Api;
    std::unique_ptr<TMensageriaDFe> M;
    std::unique_ptr<TGuardaAberta> V;
    std::string Resposta;
    // of the record in hand
    std::string Chave, CNPJ, Destinatario;
    bool QuerEmail = false;
    TEnumTipoEmissao TipoEmissao = TEnumTipoEmissao::TEnumTipoEmissao_Normal;
};

// Returns the last Resposta set, or an empty text when no record set one. Errors of type Exception
// do not leave this method: they become the returned text.
std::string TReenvio::Executa() {
    std::unique_ptr<TListaGuarda> lista;
    try {
        // 1.
        M = TFabricaMensageriaDFe::ObterInstancia().GetMensageriaDfe(
            TEnumMensageriaDfe::TEnumMensageriaDfe_KorvelMiddleware, "");
        V = std::make_unique<TGuardaAberta>();
        // Started before the pending records are read, so that reading and updating them belong to
        // one transaction.
        V->Conexao->StartTransaction();
        lista = V->GuardaDAO->GetGuardasPendentes();
        if (lista && lista->Count() > 0)
            GravaLog(Prefixo + "Inicio - Nº Notas: " + std::to_string(lista->Count()) + ".", true);
        // 2.
        bool parou = false;
        // After Para the remaining records are not touched, and the settlement of keys and the
        // commit below are skipped too.
        for (int i = 0; lista && i < lista->Count() && !parou; ++i)
            parou = Processa(*lista->Items(i)) == TPasso::Para;
        // the normal service answered this run: the keys left in doubt by contingency issues are settled
        if (!parou)
            if (const std::string falha = TNFeAPIImpl::ResolveChavesDuvida(*V->GuardaDAO, *V->UtilDAO); !falha.empty())
                Resposta = falha;
        // 3.
        if (!parou && V->Conexao->InTransaction())
            V->Conexao->Commit();
    } catch (const Exception& e) {
        // 4.
        Resposta = "Erro ao processar ProcessaXMLs: " + std::string(e.what());
        GravaLog(Resposta, true);
        // V is still null if the messaging object could not be created, hence the checks before
        // the rollback.
        if (V && V->Conexao && V->Conexao->InTransaction())
            V->Conexao->Rollback();
    }
    // 5.
    if (lista && lista->Count() > 0)
        GravaLog(Prefixo + "Fim.", true);
    V.reset();
    M.reset();
    return Resposta;
}

// Takes one record from loading its XML to storing the answer. An exception thrown here is not
// caught per record: it ends the whole run in Executa.
TReenvio::TPasso TReenvio::Processa(TGuarda& g) {
    Chave = ChaveNota(g.Codfil(), g.Numecf(), g.Codser(), g.Numnot);
    // an NF-e of a company without settings ends the run before the messaging refuses it with a text of its own
    if (g.ModeloFiscal == TEnumModeloDocumento::mdNFe && !GetMiddleware().Config()->getCfgEmpresa(g.CNPJ))
        throw Exception(SemConfiguracao);
    // 2.1
    M->clearNFe();
    // The messaging object is shared by all records, so it is cleared first; otherwise the note of
    // the previous record could still be in it. A record whose XML does not load becomes
    // sgErroValidacao and the run goes on.
    if (!M->addNFe(g.XMLSefaz)) {
        Resposta = "XML INVÁLIDO";
        g.Situacao = sgErroValidacao;
        g.Mensagem = "XML INVÁLIDO";
        Salva(g);
        GravaLog("TNFeAPIImpl.ProcessaXMLs.MensageriaDFe.addNFe [" + Chave + "] - XML INVÁLIDO", true);
        return TPasso::Proximo;
    }
    CNPJ = Doc().Emit.CNPJCPF;
    QuerEmail = !Doc().Dest.Email.empty() || !Trim(g.EmailPara).empty();
    // An address stored in the record takes precedence over the recipient's address in the XML.
    Destinatario = !Trim(g.EmailPara).empty() ? Trim(g.EmailPara) : Doc().Dest.Email;
    // 2.2
    if (g.ModeloFiscal == TEnumModeloDocumento::mdNFe) {
        // Looks up the issuer named in the XML, whereas the check at the top used the CNPJ of the
        // record.
        const TCfgEmpresa* cfg = GetMiddleware().Config()->getCfgEmpresa(CNPJ);
        if (!cfg)
            throw Exception(SemConfiguracao);
        const bool janelaSVC = cfg->WebService->AtivarSVCNFe();
        TipoEmissao = janelaSVC ? TEnum::TipoEmissaoContingenciaFromModeloUF(g.ModeloFiscal, UF())
                                : TEnumTipoEmissao::TEnumTipoEmissao_Normal;
        // Comes before a contingency reissue, so that a note whose batch has already been
        // processed is not issued again under another key.
        if (std::optional<TPasso> p = ConsultaLote(g, *cfg))
            return *p;
        // 2.2.3
        if (janelaSVC) {
            Log("Tipo emissão selecionado: " + TEnum::TipoEmissao(TipoEmissao));
            std::string retorno;
            // The status check has a messaging object of its own, so M goes on holding just the
            // note of this record.
            auto status = TFabricaMensageriaDFe::ObterInstancia().GetMensageriaDfe(
                TEnumMensageriaDfe::TEnumMensageriaDfe_KorvelMiddleware, "");
            // If the contingency service does not answer, the XML stays unchanged and the note is
            // sent below as it is.
            if (status->ServicoOnLine(CNPJ, TipoEmissao, g.ModeloFiscal, retorno, EsperaCurta)) {
                // Index 0 is the note of this record, since the list was cleared before loading.
                // It is edited in place.
                TNotaFiscal& nota = M->ACBrNFe().NotasFiscais.Items(0);
                nota.SetTpEmis(StrParaInt(TpcnTipoEmissaoToCodigo(TConvACBr::ConverteTipoEmissao(TipoEmissao))));
                nota.SetDhContUTC(V->UtilDAO->GetAgoraUTC());
                nota.SetXJust("Sem comunicação ou problemas técnicos com SEFAZ.");
                // Signing must come after the three changes, because the signature covers them.
                // The emission type is also part of the access key, so the note gets a new key
                // here.
                const std::string assinou = M->AssinarValidarNF();
                if (!SameText(assinou, "OK")) {
                    g.Situacao = sgErroValidacao;
                    g.Mensagem = assinou;
                    Salva(g);
                    if (Ini().VersaoBeta)
                        GravaLog(Prefixo + "Erro de validação do XML para contingência", true);
                    return TPasso::Proximo;
                }
                Log("XML gerado em contingência - Início");
                GravaLog(M->XMLNota(), true);
                Log("XML gerado em contingência - Fim");
                // the note sent before under the normal key may be authorised there
                if (g.DataEnvio.Val != 0)
                    TNFeAPIImpl::AnotaChaveDuvida(g, g.XMLSefaz, M->XMLNota());
                // The earlier XML moves to the auxiliary field before it is replaced. Duplicidade
                // needs it if SEFAZ answers 539, which points to the note under its other key.
                g.XMLSefazAuxiliar = g.XMLSefaz;
                g.XMLSefaz = M->XMLNota();
                g.DataContingencia = Doc().Ide.dhCont;
            }
        }
    }
    // 2.3
    if (V->GuardaDAO->GetMaiorNumeroDeOcorrenciasDaGuarda(g.Id) > 20) {
        // With 20 occurrences the note is still sent; from 21 on it ends as sgErroEnvio. The text
        // is added below an existing message, so the last reason stays readable.
        g.Situacao = sgErroEnvio;
        g.Mensagem = (g.Mensagem.empty() ? std::string() : g.Mensagem + "\n") +
                     "*** Número máximo de ocorrências para um determinado código de retorno atingido ***";
        Salva(g);
        Log(g.Mensagem);
        return TPasso::Proximo;
    }
    // 2.4
    int cStat = 0;
    // Set before the send, so that the record shows an attempt even without an answer. The check
    // before AnotaChaveDuvida relies on it in a later run.
    g.DataEnvio = Now();
    const std::string resposta = M->EnviarNF(V->UtilDAO->GetProximoLote(), false, cStat);
    // XML and receipt are kept aside because both are overwritten before the status is examined,
    // and some statuses have to undo that.
    const std::string xmlAntes = g.XMLSefaz;
    g.XMLSefaz = M->XMLNota();
    const std::string reciboAntes = g.Recibo;
    g.Recibo = M->GetReciboRecepcao();
    // Runs for every status, before the branches below decide what becomes of the record.
    TNFeAPIImpl::SalvaGuardaRetornoBanco(*V->GuardaDAO, g, cStat, M->GetMotivoRecepcao(),
                                         M->GetDhRecebimentoAutorizacao());
    // 2.5
    if (SameText(resposta, "OK")) {
        // An OK answer can also carry a denial, so both the XML and the status are checked before
        // the note counts as sent.
        g.Situacao =
            TNFeHelper::XMLComUsoDenegado(g.XMLSefaz) || TNFeHelper::StatusDenegado(cStat) ? sgDenegado : sgEnviado;
        g.ChaveAcesso = M->GetChaveAcessoAutorizacao();
        g.Protocolo = M->GetProtocoloAutorizacao();
        g.DataAutorizacao = M->GetDhRecebimentoAutorizacao();
        g.Mensagem.clear();
        Salva(g);
        Resposta = "OK";
        Email(g);
        return TPasso::Proximo;
    }
    // 2.6
    if (cStat == 0) {
        // Status 0 means no usable answer came. Situacao is left alone, and the record is saved
        // with the XML and receipt taken from the send.
        Resposta = "ERRO TIMER PROCESSA XML:" + resposta;
        g.Mensagem = Resposta;
        Salva(g);
        GravaLog(Resposta, true);
        return TPasso::Proximo;
    }
    // 2.7
    if (Um(cStat, {103, 105, 202, 290, 999})) {
        GravaLog(Prefixo + "Retorno envio NF (cStat= " + std::to_string(cStat) + ") [" + Chave + "]: " + resposta,
                 true);
        if (Um(cStat, {103, 105}) && !Trim(g.Recibo).empty()) {
            // a batch received or in processing: its receipt and the note it carries are what the next run queries
            Salva(g);
            return TPasso::Proximo;
        }
        // nothing of the send stays in the record
        g.XMLSefaz = xmlAntes;
        g.Recibo = reciboAntes;
        return TPasso::Proximo;
    }
    if (Um(cStat, {108, 109})) {
        Resposta = Indisponivel;
        Log(Indisponivel);
        return TPasso::Para;
    }
    if (Um(cStat, {204, 539}))
        return Duplicidade(g, cStat, resposta);
    // Every status not handled above is treated as a refusal.
    SetErroEnvio(g, resposta);
    return TPasso::Proximo;
}

// Applies only to companies with asynchronous processing and a record that holds a receipt. An
// empty result tells Processa to go on and send the note.
std::optional<TReenvio::TPasso> TReenvio::ConsultaLote(TGuarda& g, const TCfgEmpresa& cfg) {
    if (!cfg.WebService->ProcessamentoAssincronoNFe || Trim(g.Recibo).empty())
        return std::nullopt;
    Log("Consulta lote - Tipo emissão selecionado: " + TEnum::TipoEmissao(TipoEmissao));
    const TRetorno r = M->ConsultaReciboLote(CNPJ, TipoEmissao, g.ModeloFiscal, g.Recibo);
    const int status = M->GetStatusRecibo();
    if (r.Tipo != tfOk) {
        // The status decides about the receipt: 0 and 105 keep it, so the batch can be queried
        // again; 106 and 999 clear it, so the note can be sent again; 108 and 109 end the run; the
        // others make the record sgErroEnvio.
        switch (status) {
        case 0:
            GravaLog(Prefixo + "Retorno consulta lote ERRO (cStat=0) [" + Chave + "]: " + r.Mensagem, true);
            return TPasso::Proximo;
        case 105:
            Log("Lote em Processamento (cStat=105)");
            return TPasso::Proximo;
        case 106:
            LimpaRecibo(g, "Lote não localizado na SEFAZ (cStat = 106)");
            return TPasso::Proximo;
        case 108:
        case 109:
            Resposta = Indisponivel;
            Log("Consulta Lote - " + Indisponivel);
            return TPasso::Para;
        case 999:
            LimpaRecibo(g, r.Mensagem);
            return TPasso::Proximo;
        default:
            SetErroEnvio(g, "Status do Lote inválido: " + r.Mensagem);
            return TPasso::Proximo;
        }
    }
    // A query that succeeded without a status says nothing about the batch, so the record is left
    // as it is.
    if (status == 0) {
        GravaLog(Prefixo + "Retorno consulta lote OK (cStat=0) [" + Chave + "]: " + r.Mensagem, true);
        return TPasso::Proximo;
    }
    if (status == 104)
        return LoteProcessado(g);
    // With a successful query and a status other than 0 or 104, the note is sent again in this
    // same run.
    return std::nullopt;
}

// Expects the queried XML to be loaded in M already, since key, protocol and date are read from
// there. Does not save; both callers do so afterwards. A denial with status 110 gives a message
// that starts with "110 - ".
void TReenvio::GravaAutorizacaoConsultada(TGuarda& g, int cStatConsulta) {
    g.XMLSefaz = M->XMLNota();
    if (TNFeHelper::XMLComUsoDenegado(g.XMLSefaz) || TNFeHelper::StatusDenegado(cStatConsulta)) {
        g.Situacao = sgDenegado;
        // the query ran on ConsultaNF's own messaging: its status and reason are the queried cStat and the
        // protocol's reason
        g.Mensagem = std::to_string(cStatConsulta) + " - " + Doc().procNFe.xMotivo;
    } else {
        g.Situacao = sgEnviado;
        g.Mensagem.clear();
    }
    g.ChaveAcesso = M->GetChaveAcessoAutorizacao();
    g.Protocolo = M->GetProtocoloAutorizacao();
    g.DataAutorizacao = M->GetDhRecebimentoAutorizacao();
}

// Status 104 says that the batch was processed, not what became of the note, so the note itself is
// queried.
TReenvio::TPasso TReenvio::LoteProcessado(TGuarda& g) {
    int cStat = 0;
    const std::string consulta = Consulta(g, cStat);
    GravaLog(Prefixo + "Retorno ConsultaNF com recibo (cStat=104) [" + Chave + "]: " + consulta, true);
    if (SemAutorizacao(consulta, cStat)) {
        if (cStat == 0) {
            GravaLog(Prefixo + "Retorno ConsultaNF com recibo (cStat=0) [" + Chave + "]: " + consulta, true);
        } else if (Um(cStat, {108, 109})) {
            Resposta = Indisponivel;
            GravaLog(Prefixo + "Retorno ConsultaNF com recibo (cStat=" + std::to_string(cStat) + ") [" + Chave +
                         "] - " + Indisponivel,
                     true);
            return TPasso::Para;
        } else if (Um(cStat, {217, 999})) {
            // The receipt leads nowhere, so it is cleared and the note can be sent again.
            LimpaRecibo(g, consulta);
        } else {
            GravaLog(Prefixo + "Não localizou autorização de uso no XML [" + Chave +
                         "]\ncStat: " + std::to_string(cStat),
                     true);
            // Other statuses are reported to the caller only; the record is not changed here.
            Resposta = consulta;
        }
        return TPasso::Proximo;
    }
    // M still holds the XML from the vault; the queried one must replace it before its protocol
    // can be read.
    M->clearNFe();
    if (!M->addNFe(consulta)) {
        SetErroEnvio(g, "**ABORTE** XML INVALIDO [" + Chave + "]");
        return TPasso::Proximo;
    }
    GravaAutorizacaoConsultada(g, cStat);
    Salva(g);
    // Stores the status and reason of the query as the return of this note, since this path ends
    // without a send.
    TNFeAPIImpl::SalvaGuardaRetornoBanco(*V->GuardaDAO, g, cStat, Doc().procNFe.xMotivo,
                                         M->GetDhRecebimentoAutorizacao());
    Resposta = "OK";
    Email(g);
    return TPasso::Proximo;
}

// SEFAZ already has the note: with 204 under the same key, with 539 under a different one. The
// stored note is queried and, if found, taken into the record as the valid one.
TReenvio::TPasso TReenvio::Duplicidade(TGuarda& g, int cStatEnvio, const std::string& resposta) {
    const bool d539 = cStatEnvio == 539;
    Log(std::string(d539 ? "Duplicidade de NF-e com diferença na Chave de Acesso!"
                         : "Gravando na guarda nota enviada após detectar que já existe na SEFAZ.") +
        resposta);
    // Acts only on records in sgSefazInoperante or sgErroEnvio. A 539 also needs the auxiliary
    // XML, because that is where the other key comes from; a 204 does without it.
    if (!(g.Situacao == sgSefazInoperante || g.Situacao == sgErroEnvio) ||
        (Trim(g.XMLSefazAuxiliar).empty() && cStatEnvio != 204))
        return TPasso::Proximo;
    // The swap has to precede the query: ConsultaNF is given the identifiers of the record and no
    // key, so the XML of the other key must be in place by then.
    if (d539)
        TNFeAPIImpl::TrocaXMLSefazAuxiliar(*V->GuardaDAO, g);
    // Undoes the swap by swapping again, and does nothing for a 204. Calling it twice on one path
    // would bring the swapped state back.
    auto volta = [&] {
        if (d539)
            TNFeAPIImpl::TrocaXMLSefazAuxiliar(*V->GuardaDAO, g);
    };
    int cStat = 0;
    const std::string consulta = Consulta(g, cStat);
    Log("Retorno ConsultaNF: " + consulta);
    if (SemAutorizacao(consulta, cStat)) {
        if (cStat == 0) {
            volta();
            Log("Retorno consulta duplicidade (cStat=0) - " + consulta);
        } else if (Um(cStat, {108, 109})) {
            volta();
            Resposta = Indisponivel;
            Log("Retorno consulta duplicidade (cStat=" + std::to_string(cStat) + ") - " + Indisponivel);
            return TPasso::Para;
        } else if (cStat == 217) {
            SetErroEnvio(g, "217 - Rejeição NF-e não consta na base de dados da SEFAZ");
        } else if (cStat == 999) {
            if (d539) {
                // The message is set before the swap back, because this branch has no Salva of its
                // own.
                g.Mensagem = consulta;
                volta();
            }
            Resposta = consulta;
            Log("Retorno consulta duplicidade (cStat=999) - " + consulta);
        } else {
            volta();
            Log("Não localizou autorização de uso no XML.\ncStat: " + std::to_string(cStatEnvio));
            Resposta = consulta;
        }
        return TPasso::Proximo;
    }
    M->clearNFe();
    if (!M->addNFe(consulta)) {
        // An answer that cannot be loaded leaves Situacao unchanged, unlike in LoteProcessado,
        // where the record becomes sgErroEnvio.
        volta();
        Resposta = "**ABORTE** XML INVALIDO";
        GravaLog(Resposta, true);
        return TPasso::Proximo;
    }
    GravaAutorizacaoConsultada(g, cStat);
    // After a 539 the valid note is the one issued before the contingency, so the contingency date
    // no longer applies to the record.
    if (d539)
        g.DataContingencia = TDateTime();
    Salva(g);
    Resposta = "OK";
    Email(g);
    return TPasso::Proximo;
}

// The run object is local, so nothing is carried from one call to the next except what was stored
// in the vault.
std::string TNFeAPIImpl::ProcessaXMLs() {
    TReenvio run(*this);
    return run.Executa();
}

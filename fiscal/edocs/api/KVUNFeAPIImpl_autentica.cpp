/*
 * Authorises one NF-e or NFC-e with SEFAZ and keeps its vault record in step with the outcome.
 * AutenticaSEFAZ builds a single-use run object, calls Executa, passes an exception to Falhou and
 * then calls Finaliza, so the answer object is filled on either path. Executa loads the XML, lets
 * the record's stored state decide whether a send is due, signs, sends and hands the reply to the
 * duplicate, off-line and outcome steps. Those steps talk through shared fields: the reply text,
 * cStat and a few marks that Desfecho turns into the caller's answer and the record's new state.
 * The order matters, since the emission type must be settled before signing and the earlier XML
 * must be kept before it is overwritten.
 */
#include "fiscal/edocs/api/KVUNFeAPIImpl.h"

#include "fiscal/edocs/api/KVUNFeAPIContexto.h"
#include "fiscal/edocs/components/KVUConversoesACBr.h"
#include "fiscal/edocs/nfe/KVUFabricaMensageriaDFe.h"
#include "fiscal/edocs/nfe/KVUMensageriaDFe.h"
#include "fiscal/edocs/vault/KVUNFeUtil.h"
#include "fiscal/edocs/vault/KVUParamsFiscais.h"
#include "fiscal/middleware/KVUCfgMiddleware.h"
#include "fiscal/middleware/KVUIniMiddleware.h"
#include "fiscal/middleware/KVUMiddleware.h"
#include "platform/dfe/NFeComponent.h"
#include "platform/dfe/NFeKinds.h"
#include "platform/dfe/NFeNote.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/StrUtils.h"
#include "shared/base/KVUFuncoes.h"

#include <array>

using namespace nfeapi;
using enum TEnumSituacaoGuarda;

namespace {

bool Um(int v, std::initializer_list<int> lista) {
    for (int x : lista)
        if (v == x)
            return true;
    return false;
}

// The short wait of the status check and the query after an off-line send: five seconds, in the messaging's
// milliseconds (5 of them could never reach a service).
constexpr int EsperaCurta = 5000;
// Both places that move an NF-e to the SVC contingency look this rule up for the note's UF first;
// when the UF lacks it, the note keeps its normal emission type.
constexpr const char* RegraContingencia = "55_NFE_CONTINGENCIA";
// Goes with Conteudo.Str "OK" when the note is held in the vault or the caller gets no XML back,
// so callers see a success whose message differs from a plain authorisation.
constexpr const char* MsgContingencia = "Nota em contingência gravada para envio futuro";

// The send answered nothing (time-out, dropped connection, unreadable answer) and the query found neither the
// note nor its absence.
bool SemDesfecho(const std::string& pResposta, int pcStatConsulta) {
    // The text is upper-cased first, so the case of the reply does not matter. With a reply
    // containing "Erro envio Sefaz:0-", a query status of 217 (note not found) gives false and the
    // send counts as failed; a query that also got no answer, status 0, gives true.
    return ContainsStr(UpperCase(pResposta), "ERRO ENVIO SEFAZ:0-") && pcStatConsulta != 217;
}

} // namespace

// One run of AutenticaSEFAZ: its parameters, what it opened and the marks its steps set.
class TAutenticacao {
public:
    // Holds references, not copies, for all the strings: the arguments must outlive the run, which
    // holds because AutenticaSEFAZ keeps them until it returns.
    struct TParametros {
        const std::string& Codfil;
        const std::string& Cnpj;
        const std::string& Numecf;
        const std::string& Codser;
        int NumNot;
        const std::string& XML;
        const std::string& XMLTransacao;
        int MensageriaDFe;
        const std::string& PathSalvar;
        const std::string& Canhoto;
        const std::string& EmailPara;
        bool ImpressaoAutomatica;
        bool PermiteNFeOffLine;
        const std::string& Impressora;
    };

    TAutenticacao(const TParametros& p, TAPIResult& r)
        : P(p), R(r), Chave(ChaveNota(p.Codfil, p.Numecf, p.Codser, p.NumNot)), Beta(Ini().VersaoBeta) {}

    // Steps 2 to 16.
    void Executa();
    // Step 17.
    void Falhou(const Exception& e);
    // Step 18.
    void Finaliza();

    // Both are references to objects of AutenticaSEFAZ. Steps write their answer straight into R,
    // so an early return from Executa must leave it already filled.
    const TParametros& P;
    TAPIResult& R;
    const std::string Chave;
    const bool Beta;

    TEnumMensageriaDfe Tipo = TEnumMensageriaDfe::TEnumMensageriaDfe_KorvelMiddleware;
    std::unique_ptr<TMensageriaDFe> M;
    // Null until step 3; Falhou and Finaliza test it because an exception in step 2 arrives there
    // with no connection open.
    std::unique_ptr<TGuardaAberta> V;
    // The record in hand, null until a step creates or loads it. Changes stay in memory until
    // Salva.
    std::unique_ptr<TGuarda> G;
    // The state found in step 4, which stays fixed for the run while G->Situacao moves on. sgNulo
    // is taken to mean that the vault has no record of this note.
    TEnumSituacaoGuarda Anterior = sgNulo;
    TEnumModeloDocumento Modelo = TEnumModeloDocumento::mdVazio;
    // Tells that the company's configuration asks for SVC, not that the note is in contingency: it
    // stays true when the UF has no rule or the service does not answer. Contingencia is the one
    // that describes the note.
    bool JanelaSVC = false;
    bool Contingencia = false;
    bool QuerEmail = false;
    std::string Destinatario;
    // "OK" or the error text of the latest send. TrataDuplicidade and TrataSefaz overwrite it with
    // "OK" when a query shows that the note did get through, and Desfecho branches on it.
    std::string Resposta;
    int cStat = 0;
    // marks of steps 14 and 15
    bool LotePendente = false, Sefaz999 = false, Assincrono = false, ContingenciaOffLine = false;
    // the send got no answer and the query did not settle it: the note may be authorised
    bool Incerto = false;

    // The answer getters of the send: the external emitter's route has only some of them, the rest read empty.
    template <class F, class T> T Le(F pGetter, T pVazio) {
        // Only the external emitter's missing getters are read as empty. With the SEFAZ messaging
        // the exception goes on, since an empty protocol or date there would be stored as if it
        // were the real answer.
        try {
            return (M.get()->*pGetter)();
        } catch (const Exception&) {
            if (Tipo != TEnumMensageriaDfe::TEnumMensageriaDfe_DidizAzu)
                throw;
            return pVazio;
        }
    }
    std::string Recibo() { return Le(&TMensageriaDFe::GetReciboRecepcao, std::string()); }
    std::string MotivoRecepcao() { return Le(&TMensageriaDFe::GetMotivoRecepcao, std::string()); }
    TDateTime DhAutorizacao() { return Le(&TMensageriaDFe::GetDhRecebimentoAutorizacao, TDateTime()); }

    void Trace(const std::string& s) const {
        if (Beta)
            GravaLog(s, true);
    }
    // Sets the answer and logs it but does not stop anything by itself: the caller has to return
    // right after it.
    void Aborta(const std::string& pMsg) {
        Falha(R, pMsg);
        GravaLog(pMsg, true);
    }
    bool NFCe() const { return Modelo == TEnumModeloDocumento::mdNFCe; }
    // Needs a note already loaded by addNFe, so nothing before step 7 may call it.
    const TNFe& Doc() const { return M->NFe()->NFe(); }
    std::unique_ptr<TGuarda> NovoRegistro(const std::string& pEmailPara) const;
    void Salva() { TNFeAPIImpl::SalvaGuardaBanco(*V->GuardaDAO, *G); }
    // Replaces G and drops its unsaved changes. It is called only when Anterior shows an existing
    // record, because the callers use the result without a null test.
    void CarregaRegistro() { G = V->GuardaDAO->LoadGuarda(P.Codfil, P.Numecf, P.Codser, P.NumNot); }
    // ConsultaNF writes the record on a connection of its own: what it may have settled of a key in doubt
    // comes back into the record in hand.
    std::string ConsultaNF(int& pcStat, int pTimeOut);
    // Taken from the note's own cUF, not from the company's configuration: code 35 gives SP.
    std::string UF() const { return TEnum::UFToSigla(TEnum::UFFromCodigoIbge(Doc().Ide.cUF)); }
    // The contingency emission type of the model and UF, when SEFAZ answers for it; false otherwise.
    bool TipoContingenciaOnLine(TEnumTipoEmissao& pTipo);
    void PoeEmContingencia(TEnumTipoEmissao pTipo);
    bool MesmoDocumento(const std::string& pXMLGuardado) const;
    bool DecideSituacao();
    void TrataDuplicidade();
    // True when the operation ends there.
    bool TrataSefaz();
    void Desfecho();
    void ResolveDuvidasDaSerie();
};

// Needs Modelo, so step 5 must have run. XMLSefaz receives the request's XML as it came, still
// without this run's signature, and Situacao is left to the caller.
std::unique_ptr<TGuarda> TAutenticacao::NovoRegistro(const std::string& pEmailPara) const {
    auto g = std::make_unique<TGuarda>();
    g->CNPJ = P.Cnpj;
    g->SetCodfil(P.Codfil);
    g->SetNumecf(P.Numecf);
    g->SetCodser(P.Codser);
    g->Numnot = P.NumNot;
    g->XMLSefaz = P.XML;
    g->XMLTransacao = P.XMLTransacao;
    g->ModeloFiscal = Modelo;
    g->Operacao = TEnumOperacaoGuarda::ogVenda;
    g->Canhoto = P.Canhoto;
    g->ImpressaoAutomatica = P.ImpressaoAutomatica;
    g->SetImpressora(P.Impressora);
    g->EmailPara = pEmailPara;
    return g;
}

std::string TAutenticacao::ConsultaNF(int& pcStat, int pTimeOut) {
    TNFeAPIImpl api;
    const std::string r = api.ConsultaNF(P.Codfil, P.Numecf, P.Codser, P.NumNot, pcStat, pTimeOut);
    // Only the four fields of the key in doubt are copied back, so other unsaved changes in G
    // survive. Without the copy, the next Salva would write the old doubt over what the query has
    // just settled.
    if (G) {
        if (std::unique_ptr<TGuarda> guardado = V->GuardaDAO->LoadGuarda(P.Codfil, P.Numecf, P.Codser, P.NumNot)) {
            G->ChaveDuvida = guardado->ChaveDuvida;
            G->SituacaoDuvida = guardado->SituacaoDuvida;
            G->XMLDuvida = guardado->XMLDuvida;
            G->XMLCancelamentoDuvida = guardado->XMLCancelamentoDuvida;
        }
    }
    return r;
}

bool TAutenticacao::TipoContingenciaOnLine(TEnumTipoEmissao& pTipo) {
    // pTipo is filled even when the answer is false; callers may use it only after true.
    pTipo = TEnum::TipoEmissaoContingenciaFromModeloUF(Modelo, UF());
    GravaLog("TNFeAPIImpl.AutenticaSEFAZ - Tipo emissão selecionado: " + TEnum::TipoEmissao(pTipo), true);
    std::string retorno;
    // on an object of its own, so that the short wait does not stay on the one that sends
    auto status = TFabricaMensageriaDFe::ObterInstancia().GetMensageriaDfe(Tipo, P.PathSalvar);
    return status->ServicoOnLine(Doc().Emit.CNPJCPF, pTipo, Modelo, retorno, EsperaCurta);
}

void TAutenticacao::PoeEmContingencia(TEnumTipoEmissao pTipo) {
    // The emission type is part of the access key, so this gives the note a new key and voids any
    // earlier signature. AssinarValidarNF has to run afterwards, as it does in step 12 and in
    // TrataSefaz.
    TNotaFiscal& nota = M->ACBrNFe().NotasFiscais.Items(0);
    nota.SetTpEmis(StrParaInt(TpcnTipoEmissaoToCodigo(TConvACBr::ConverteTipoEmissao(pTipo))));
    nota.SetDhContUTC(V->UtilDAO->GetAgoraUTC());
    nota.SetXJust("Sem comunicação com SEFAZ.");
}

bool TAutenticacao::MesmoDocumento(const std::string& pXMLGuardado) const {
    // The stored XML goes into a messaging object of its own, because loading it into M would
    // disturb the note waiting to be sent. A stored XML that cannot be loaded counts as a
    // different document.
    auto outra = TFabricaMensageriaDFe::ObterInstancia().GetMensageriaDfe(Tipo, P.PathSalvar);
    if (!outra->addNFe(pXMLGuardado))
        return false;
    const TNFe& a = Doc();
    const TNFe& b = outra->NFe()->NFe();
    // Values are compared for equality, with no tolerance. Issue date, access key and taxes are
    // not looked at, so the same sale generated again a minute later still matches.
    if (a.Total.ICMSTot.vNF != b.Total.ICMSTot.vNF || a.Ide.mod != b.Ide.mod || a.Dest.CNPJCPF != b.Dest.CNPJCPF ||
        a.Det.size() != b.Det.size())
        return false;
    // Items are compared by position: products A, B against B, A count as different even with
    // equal totals. The sizes were checked above, so b.Det[i] stays in range.
    for (size_t i = 0; i < a.Det.size(); ++i)
        if (a.Det[i].Prod.cProd != b.Det[i].Prod.cProd || a.Det[i].Prod.qCom != b.Det[i].Prod.qCom ||
            a.Det[i].Prod.vProd != b.Det[i].Prod.vProd)
            return false;
    return true;
}

// Step 10: the first row that applies decides; true when the operation ends there.
bool TAutenticacao::DecideSituacao() {
    // The lambdas capture nothing and receive the run as an argument, which lets them convert to
    // plain function pointers and the table be constexpr.
    struct TLinha {
        bool (*Aplica)(const TAutenticacao&);
        bool (*Executa)(TAutenticacao&);
    };
    // The order is part of the logic. A denied note that arrives in contingency also meets the
    // condition of row 4, and only row 3 coming first keeps its denial from being answered as
    // "OK".
    static constexpr std::array<TLinha, 4> tabela{{
        // 1. already sent, no contingency: the same document answers the stored XML, another is refused
        {[](const TAutenticacao& a) {
             return (a.Anterior == sgEnviado || a.Anterior == sgEnviadoContingencia) && !a.Contingencia;
         },
         [](TAutenticacao& a) {
             a.Trace("AutenticaSEFAZ - Nota já enviada");
             a.CarregaRegistro();
             // The exception leaves Executa and reaches Falhou, so a number reused for another
             // sale is answered as a failure and nothing is sent.
             if (!a.MesmoDocumento(a.G->XMLSefaz))
                 throw Exception("Já existe uma venda enviada à Sefaz com essa numeração.[Filial: " + a.P.Codfil +
                                 " / " + "ECF: " + a.P.Numecf + " / " + "Série: " + a.P.Codser + " / " +
                                 "Número: " + std::to_string(a.P.NumNot) + "]");
             a.R.Conteudo().Str = a.G->XMLSefaz;
             return true;
         }},
        // 2. already sent, with contingency
        {[](const TAutenticacao& a) {
             return (a.Anterior == sgEnviado || a.Anterior == sgEnviadoContingencia) && a.Contingencia;
         },
         [](TAutenticacao& a) {
             a.Trace("AutenticaSEFAZ - Nota já enviada em contingência");
             a.CarregaRegistro();
             // Unlike row 1, this does not compare the documents: the stored XML is the answer
             // whatever the request holds.
             a.R.Conteudo().Str = a.G->XMLSefaz;
             return true;
         }},
        // 3. denied
        {[](const TAutenticacao& a) { return a.Anterior == sgDenegado; },
         [](TAutenticacao& a) {
             a.Trace("AutenticaSEFAZ - Nota denegada");
             a.CarregaRegistro();
             // Mensagem is the denial text Desfecho stored, so a repeated request gets the same
             // reason without another call to SEFAZ.
             Falha(a.R, a.G->Mensagem, TEnumAPIResultCod::TEnumAPIResultCodNotaDenegada);
             return true;
         }},
        // 4. contingency without an earlier send and without the SVC window
        {[](const TAutenticacao& a) { return a.Contingencia && a.Anterior != sgNulo && !a.JanelaSVC; },
         [](TAutenticacao& a) {
             a.Trace("AutenticaSEFAZ - Contingência sem envio anterior");
             std::unique_ptr<TGuarda> guardado =
                 a.V->GuardaDAO->LoadGuarda(a.P.Codfil, a.P.Numecf, a.P.Codser, a.P.NumNot);
             // a record in I without a contingency date is a normal send in doubt: the contingency note replaces
             // it, keeping it as the earlier XML
             const bool normalEmDuvida =
                 a.Anterior == sgSefazInoperante && guardado && guardado->DataContingencia.Val == 0;
             // A state such as sgErroEnvio has its record rebuilt from this request. In
             // sgSefazInoperante the date decides: with DataContingencia set, the contingency note
             // is already waiting and the record is left alone; with 0, it is replaced.
             if ((a.Anterior != sgSefazInoperante && a.Anterior != sgCancelada && a.Anterior != sgInutilizada) ||
                 normalEmDuvida) {
                 a.G = a.NovoRegistro(a.P.EmailPara);
                 if (guardado) {
                     // The new object takes over the identity of the stored row, so that it stands
                     // for the same note and not for a second one.
                     a.G->Id = guardado->Id;
                     a.G->Lock = guardado->Lock;
                 }
                 a.G->Situacao = sgSefazInoperante;
                 // Has to be read before Salva, which puts this request's XML in the place of the
                 // stored one.
                 a.G->XMLSefazAuxiliar = a.V->GuardaDAO->XMLSefazGuarda(a.P.Codfil, a.P.Numecf, a.P.Codser, a.P.NumNot);
                 a.G->DataContingencia = a.Doc().Ide.dhCont;
                 a.Salva();
             }
             // Nothing is sent in this row; the note waits in the vault for ProcessaXMLs.
             a.R.Conteudo().Str = "OK";
             a.R.Controle().Msg = MsgContingencia;
             return true;
         }},
    }};
    for (const TLinha& linha : tabela)
        if (linha.Aplica(*this))
            return linha.Executa(*this);
    // 5. everything else goes on to the send
    Trace("AutenticaSEFAZ - Continua processo de envio");
    return false;
}

// Step 14, cStat 204 or 539: the number is already at SEFAZ.
void TAutenticacao::TrataDuplicidade() {
    if (cStat == 539)
        GravaLog("Duplicidade de NF-e com diferença na Chave de Acesso [" + Chave + "]", true);
    else
        GravaLog("Gravando na guarda nota enviada após detectar que já existe no SEFAZ [" + Chave + "]", true);
    GravaLog(Resposta, true);
    // Status 204 means the same key is already there, so a query by the record's key is enough.
    // Status 539 means another key holds the number, which can only be found if the record kept an
    // earlier XML. With 539 and an empty XMLSefazAuxiliar the method returns and the rejection
    // stands.
    if (!((G->Situacao == sgSefazInoperante || G->Situacao == sgErroEnvio) &&
          (!Trim(G->XMLSefazAuxiliar).empty() || cStat == 204)))
        return;
    // ConsultaNF receives only the note's identification and works from the stored record, so the
    // earlier XML must be made the current one before the query.
    if (cStat == 539)
        TNFeAPIImpl::TrocaXMLSefazAuxiliar(*V->GuardaDAO, *G);
    int cStatConsulta = 0;
    const std::string consulta = ConsultaNF(cStatConsulta, -1);
    GravaLog("Retorno ConsultaNF [" + Chave + "]: " + consulta, true);
    if (TNFeHelper::XMLComAutorizacaoDeUso(consulta) || TNFeHelper::StatusDenegado(cStatConsulta)) {
        // M must hold the note found, because Desfecho reads the access key, protocol and date
        // from it and not from the record.
        if (M->addNFe(consulta)) {
            G->XMLSefaz = consulta;
            Resposta = "OK";
            // Carries the denial over to Desfecho. With a send status of 539 and a query status of
            // 302, cStat becomes 302 and the note ends as sgDenegado; left at 539 with "OK", it
            // would be stored as sent.
            if (Um(cStatConsulta, {110, 205, 301, 302, 303}))
                cStat = cStatConsulta;
        } else {
            // Undoes the swap made before the query, so the record again has this request's XML as
            // the current one. The branch for a query that found nothing does the same.
            if (cStat == 539)
                TNFeAPIImpl::TrocaXMLSefazAuxiliar(*V->GuardaDAO, *G);
            Resposta = "**ABORTE** XML INVALIDO [" + Chave + "]";
            GravaLog(Resposta, true);
        }
    } else if (cStat == 539) {
        TNFeAPIImpl::TrocaXMLSefazAuxiliar(*V->GuardaDAO, *G);
    }
}

// Step 15: only for the SEFAZ messaging.
bool TAutenticacao::TrataSefaz() {
    // Null for an NFC-e, so the asynchronous settings below apply to the NF-e alone.
    const TCfgEmpresa* cfg = NFCe() ? nullptr : GetMiddleware().Config()->getCfgEmpresa(P.Cnpj);
    const std::string maiusculas = UpperCase(Resposta);
    // 1.
    if (!NFCe() &&
        (ContainsStr(maiusculas, "ERRO ENVIO SEFAZ:103-") || ContainsStr(maiusculas, "ERRO ENVIO SEFAZ:105-"))) {
        // Statuses 103 and 105 mean the batch was received or is still being processed, so it is
        // no refusal. The mark makes Desfecho answer "OK" and keep the note pending.
        Assincrono = true;
        G->Situacao = sgSefazInoperante;
        GravaLog("SEFAZ Processamento Assíncrono na NF-e [" + Chave + "]: " + Resposta, true);
    }
    // 2.
    if (!TNFeHelper::RetornoSefazOffLine(Resposta))
        return false;
    // With asynchronous processing a missing receipt does not show that the batch was lost. The
    // note is left pending under its own key instead of being issued again in contingency.
    if (cfg && cfg->WebService->ProcessamentoAssincronoNFe) {
        Assincrono = true;
        G->Situacao = sgSefazInoperante;
        GravaLog("AutenticaSEFAZ - Processamento Assíncrono sem recibo do lote [" + Chave + "]: " + Resposta, true);
        return false;
    }
    int cStatConsulta = 0;
    // The note may have been authorised although its answer was lost, so SEFAZ is asked before a
    // contingency note is made.
    const std::string consulta = ConsultaNF(cStatConsulta, EsperaCurta);
    GravaLog("Retorno ConsultaNF [" + Chave + "]: " + consulta, true);
    if (TNFeHelper::XMLComAutorizacaoDeUso(consulta) || TNFeHelper::XMLComUsoDenegado(consulta) ||
        TNFeHelper::StatusDenegado(cStatConsulta)) {
        // From here the stored note stands for the lost answer, and Desfecho treats it like a
        // normal reply.
        M->addNFe(consulta);
        G->XMLSefaz = consulta;
        Resposta = "OK";
        if (Um(cStatConsulta, {110, 205, 301, 302, 303}))
            cStat = cStatConsulta;
        return false;
    }
    // Set before the returns below, so that an NFC-e or a UF without contingency still reaches
    // Desfecho with the doubt recorded.
    Incerto = SemDesfecho(Resposta, cStatConsulta);
    // a note already sent in contingency is not issued again: ProcessaXMLs sends it once more under its key
    if (NFCe() || M->NFeContingencia())
        return false;
    // the SVC contingency of an NF-e
    if (!TParamsFiscais::ConsultaRegraUF(UF(), RegraContingencia)) {
        GravaLog("Contingência não permitida na UF: " + UF() + " [" + Chave + "]", true);
        return false;
    }
    TEnumTipoEmissao tipo;
    if (!TipoContingenciaOnLine(tipo)) {
        // Neither service answers. With pPermiteNFeOffLine Desfecho answers "OK" and keeps the
        // note for later; without it, the answer is a failure.
        ContingenciaOffLine = true;
        return false;
    }
    // the normal note as sent: without an answer the normal service may hold it authorised (even when the query
    // did not find it yet)
    const std::string xmlNormal = M->XMLNota();
    // Also has to be worked out now, because the second send overwrites Resposta.
    const bool normalSemResposta = ContainsStr(UpperCase(Resposta), "ERRO ENVIO SEFAZ:0-");
    PoeEmContingencia(tipo);
    const std::string assinou = M->AssinarValidarNF();
    if (!SameText(assinou, "OK")) {
        G->Situacao = sgErroValidacao;
        G->Mensagem = assinou;
        G->XMLTransacao = P.XMLTransacao;
        Salva();
        Falha(R, assinou);
        // The answer and the record are complete, so true keeps Desfecho from replacing them with
        // a send result.
        return true;
    }
    GravaLog("XML gerado em contingência - Início [" + Chave + "]", true);
    GravaLog(M->XMLNota(), true);
    GravaLog("XML gerado em contingência - Fim [" + Chave + "]", true);
    G->DataEnvio = Now();
    // The second send takes a new batch number and overwrites cStat, so the status answered to the
    // caller is that of the contingency send.
    Resposta = M->EnviarNF(V->UtilDAO->GetProximoLote(), false, cStat);
    // These two lines must keep their order: the normal XML moves to the auxiliary field before
    // the contingency one takes its place. TrataDuplicidade relies on it there after a later 539.
    G->XMLSefazAuxiliar = G->XMLSefaz;
    G->XMLSefaz = M->XMLNota();
    G->DataContingencia = Doc().Ide.dhCont;
    G->XMLTransacao = P.XMLTransacao;
    // The normal note has emission type 1 and the SVC one 6 or 7, so one sale now has two keys.
    // The first is noted because SEFAZ may turn out to have authorised it too.
    if (normalSemResposta)
        TNFeAPIImpl::AnotaChaveDuvida(*G, xmlNormal, G->XMLSefaz);
    TNFeAPIImpl::SalvaGuardaRetornoBanco(*V->GuardaDAO, *G, cStat, MotivoRecepcao(), DhAutorizacao());
    // the contingency send's own outcome decides from here
    Incerto = ContainsStr(UpperCase(Resposta), "ERRO ENVIO SEFAZ:0-");
    if (TNFeHelper::RetornoSefazOffLine(Resposta))
        ContingenciaOffLine = true;
    return false;
}

void TAutenticacao::ResolveDuvidasDaSerie() {
    // The caller's note is already authorised and committed here. An exception let through would
    // reach Falhou and turn that success into a failure, so it is only logged.
    try {
        TNFeAPIImpl::ResolveChavesDuvida(*V->GuardaDAO, *V->UtilDAO, P.Codfil, P.Codser);
    } catch (const Exception& e) {
        GravaLog("AutenticaSEFAZ - chaves em dúvida [" + Chave + "]: " + e.what(), true);
    }
}

// Step 16.
void TAutenticacao::Desfecho() {
    // Filled for failures too, so the caller can read the status whatever the outcome.
    R.Conteudo().Int = cStat;
    const bool externo = Tipo == TEnumMensageriaDfe::TEnumMensageriaDfe_DidizAzu;
    if (SameText(Resposta, "OK")) {
        GravaLog("Atualizando Dados da Nota [" + Chave + "]", true);
        const TNFeIde& ide = Doc().Ide;
        // tpNF 0 is an inbound note and gets no operation. Among outbound ones finNFe 1 is a
        // normal sale; a return, finNFe 4, becomes ogOutros.
        if (ide.tpNF == 0)
            G->Operacao = TEnumOperacaoGuarda::ogNaoDefinido;
        else
            G->Operacao = ide.finNFe == 1 ? TEnumOperacaoGuarda::ogVenda : TEnumOperacaoGuarda::ogOutros;
        G->ChaveAcesso = M->GetChaveAcessoAutorizacao();
        G->Protocolo = M->GetProtocoloAutorizacao();
        G->DataAutorizacao = DhAutorizacao();
        G->Recibo = Recibo();
        // A denial comes with "OK" because SEFAZ did process the note. Key and protocol are stored
        // as for an authorised one, but the caller gets a failure with its own code.
        if (Um(cStat, {110, 301, 302, 303})) {
            Falha(R,
                  "**ABORTE** A nota foi denegada na SEFAZ. Motivo: " + std::to_string(M->GetStatusRecepcao()) + " - " +
                      MotivoRecepcao() + " [IdNFe=" + M->GetChaveAcessoAutorizacao() + "]",
                  TEnumAPIResultCod::TEnumAPIResultCodNotaDenegada);
            G->Mensagem = R.Controle().Msg;
            G->Situacao = sgDenegado;
            Salva();
        } else {
            G->Situacao = sgEnviado;
            // what an earlier failed send wrote no longer holds
            G->Mensagem.clear();
            Salva();
            // In these cases the caller gets the text "OK" and not an XML, so Conteudo.Str cannot
            // be assumed to be a document.
            if ((NFCe() && Contingencia) || externo) {
                R.Conteudo().Str = "OK";
                R.Controle().Msg = MsgContingencia;
            } else {
                R.Conteudo().Str = M->XMLNota();
            }
        }
        Trace("AutenticaSEFAZ - Commit");
        // Done before the e-mail and the keys in doubt, so that trouble in either cannot undo the
        // stored authorisation.
        if (V->Conexao->InTransaction())
            V->Conexao->Commit();
        if (G->Situacao == sgEnviado && QuerEmail && !externo) {
            GravaLog("Registrando e-mail [" + Chave + "]", true);
            TNFeAPIImpl::RegistraEmailNota(V->Conexao.get(), P.Cnpj, *G, Destinatario);
        }
        // the normal service answers again: the series' keys in doubt can be settled
        if (G->Situacao == sgEnviado && !externo && !M->NFeContingencia())
            ResolveDuvidasDaSerie();
        return;
    }
    // a failed send: the first row that applies gives the answer and the state
    enum class TAnswer { Contingencia, OffLine, Incerto, Erro };
    struct TLinha {
        bool (*Aplica)(const TAutenticacao&);
        TAnswer Resposta;
        TEnumSituacaoGuarda Situacao;
    };
    // The last row applies to everything, so exactly one row is used. An NF-e with both services
    // down and off-line issuing allowed meets rows 2 and 4; row 2 comes first and the caller gets
    // "OK" instead of a failure.
    static constexpr std::array<TLinha, 5> tabela{{
        {[](const TAutenticacao& a) { return a.NFCe() && a.Contingencia; }, TAnswer::Contingencia, sgSefazInoperante},
        {[](const TAutenticacao& a) {
             return !a.NFCe() && ((a.ContingenciaOffLine && a.P.PermiteNFeOffLine) || a.Assincrono || a.LotePendente);
         },
         TAnswer::Contingencia, sgSefazInoperante},
        {[](const TAutenticacao& a) { return a.P.PermiteNFeOffLine && a.Sefaz999; }, TAnswer::OffLine,
         sgSefazInoperante},
        // no answer and nothing settled: kept for ProcessaXMLs, which sends it again, never taken as refused
        {[](const TAutenticacao& a) { return a.Incerto; }, TAnswer::Incerto, sgSefazInoperante},
        {[](const TAutenticacao&) { return true; }, TAnswer::Erro, sgErroEnvio},
    }};
    for (const TLinha& linha : tabela) {
        if (!linha.Aplica(*this))
            continue;
        // linha.Resposta is the kind of answer, while Resposta alone, below, is the text of the
        // send.
        switch (linha.Resposta) {
        case TAnswer::Contingencia:
            R.Conteudo().Str = "OK";
            R.Controle().Msg = MsgContingencia;
            break;
        case TAnswer::OffLine:
            // Not an error for the caller, yet the message carries SEFAZ's text and Conteudo.Str
            // stays unset, which tells it apart from the contingency answer.
            R.Controle().Err = false;
            R.Controle().Cod = TEnumAPIResultCod::TEnumAPIResultCodNaoDefinido;
            R.Controle().Msg = Resposta;
            break;
        case TAnswer::Incerto:
            Falha(R, Resposta, TEnumAPIResultCod::TEnumAPIResultCodNFeSefazOffline);
            break;
        case TAnswer::Erro:
            Falha(R, Resposta);
            break;
        }
        // Overrides the state the earlier steps gave the record. After a 999 without
        // pPermiteNFeOffLine, sgSefazInoperante turns into sgErroEnvio here.
        G->Situacao = linha.Situacao;
        break;
    }
    // The record keeps the real reply even when the caller was told "OK", so the reason for the
    // contingency can still be read.
    G->Mensagem = Resposta;
    Salva();
    Trace("AutenticaSEFAZ - Commit");
    if (V->Conexao->InTransaction())
        V->Conexao->Commit();
}

// A plain return means that R is already filled; an exception leaves the answer to Falhou. With
// pMensageriaDFe 2, for example, step 2 throws before any connection is opened.
void TAutenticacao::Executa() {
    // 2.
    if (P.MensageriaDFe == 0)
        Tipo = TEnumMensageriaDfe::TEnumMensageriaDfe_KorvelMiddleware;
    else if (P.MensageriaDFe == 1)
        Tipo = TEnumMensageriaDfe::TEnumMensageriaDfe_DidizAzu;
    else
        throw Exception("Mensageria para Documento Fiscal Eletrônico inválida.");
    M = TFabricaMensageriaDFe::ObterInstancia().GetMensageriaDfe(Tipo, P.PathSalvar);
    // 3.
    V = std::make_unique<TGuardaAberta>();
    V->Conexao->StartTransaction();
    Trace("AutenticaSEFAZ - StartTransaction");
    // 4.
    Anterior = V->GuardaDAO->SituacaoGuarda(P.Codfil, P.Numecf, P.Codser, P.NumNot);
    Trace("AutenticaSEFAZ - situacaoGuarda:" + TEnum::SituacaoGuardaToStr(Anterior));
    // 5.
    if (ContainsStr(P.XML, "<mod>65</mod>"))
        Modelo = TEnumModeloDocumento::mdNFCe;
    else if (ContainsStr(P.XML, "<mod>55</mod>"))
        Modelo = TEnumModeloDocumento::mdNFe;
    else
        return Aborta("**ABORTE** Tag <mod> não encontrada no XML, ou não possui conteúdo válido (\"55\" ou \"65\") [" +
                      Chave + "]");
    Trace(NFCe() ? "AutenticaSEFAZ - NFC-e" : "AutenticaSEFAZ - NF-e");
    // 6.
    if (!ContainsStr(P.XML, "<nNF>" + std::to_string(P.NumNot) + "</nNF>"))
        return Aborta("**ABORTE** Tag <nNF> do XML não confere com número da nota informado [" + Chave + "]");
    // 7.
    if (!M->addNFe(P.XML)) {
        // Recorded only when the note is new to the vault, so an unreadable request cannot replace
        // the record of an earlier one.
        if (Anterior == sgNulo) {
            G = NovoRegistro(P.EmailPara);
            G->Situacao = sgErroValidacao;
            Salva();
        }
        return Aborta("**ABORTE** XML INVALIDO [" + Chave + "]");
    }
    Trace("AutenticaSEFAZ - Validou XML com sucesso");
    // 8.
    if (!NFCe()) {
        const TCfgEmpresa* cfg = GetMiddleware().Config()->getCfgEmpresa(P.Cnpj);
        if (!cfg)
            throw Exception("Configuração não encontrada para o CNPJ [Korvel Middleware].");
        JanelaSVC = cfg->WebService->AtivarSVCNFe();
    }
    // When the UF has no rule or the contingency service does not answer, the note goes on with
    // the emission type it came with.
    if (JanelaSVC) {
        GravaLog("TNFeAPIImpl.AutenticaSEFAZ - Força Contingência de NF-e [" + Chave + "]", true);
        if (!TParamsFiscais::ConsultaRegraUF(UF(), RegraContingencia)) {
            GravaLog("TNFeAPIImpl.AutenticaSEFAZ - Contingência não permitida na UF: " + UF() + " [" + Chave + "]",
                     true);
        } else {
            GravaLog("TNFeAPIImpl.AutenticaSEFAZ - Permite contingência [" + Chave + "]", true);
            TEnumTipoEmissao tipo;
            if (TipoContingenciaOnLine(tipo))
                PoeEmContingencia(tipo);
        }
    }
    // 9.
    Contingencia = M->NFeContingencia();
    QuerEmail = !Trim(P.EmailPara).empty() || !Doc().Dest.Email.empty();
    // The address in the request wins over the recipient's in the XML. One made only of spaces
    // counts as absent.
    Destinatario = !Trim(P.EmailPara).empty() ? P.EmailPara : Doc().Dest.Email;
    // 10.
    if (DecideSituacao())
        return;
    // 11.
    if (Anterior == sgNulo) {
        // Stores the XML as received; after the send, step 13 replaces it with the note as signed
        // and sent.
        G = NovoRegistro(Destinatario);
        if (Contingencia)
            G->DataContingencia = Doc().Ide.dhCont;
        Salva();
    } else {
        // XMLSefaz still holds the earlier send's XML after this, which the comparison of keys
        // below depends on.
        CarregaRegistro();
        G->SetImpressora(P.Impressora);
        G->EmailPara = Destinatario;
        G->Canhoto = P.Canhoto;
    }
    if (JanelaSVC) {
        // an earlier send of another key had no settled outcome
        if (Anterior == sgSefazInoperante || Anterior == sgErroEnvio)
            TNFeAPIImpl::AnotaChaveDuvida(*G, G->XMLSefaz, M->XMLNota());
        // Must come after AnotaChaveDuvida, which needs the earlier XML to see whether the key
        // changed.
        G->XMLSefaz = M->XMLNota();
        G->DataContingencia = Doc().Ide.dhCont;
    }
    // 12.
    Trace("AutenticaSEFAZ - AssinarValidarNF");
    // The signature covers the emission type and contingency data, so nothing in the note may
    // change between here and the send.
    const std::string assinou = M->AssinarValidarNF();
    if (!SameText(assinou, "OK")) {
        Falha(R, assinou);
        G->Situacao = sgErroValidacao;
        G->Mensagem = assinou;
        G->XMLTransacao = P.XMLTransacao;
        Salva();
        return;
    }
    // 13.
    Trace("AutenticaSEFAZ - EnviarNF");
    G->DataEnvio = Now();
    Resposta = M->EnviarNF(V->UtilDAO->GetProximoLote(), false, cStat);
    Trace("AutenticaSEFAZ - cRetorno:" + Resposta);
    // Read again from M because signing changed it: a later query or resend must work with exactly
    // what SEFAZ received.
    G->XMLSefaz = M->XMLNota();
    G->XMLTransacao = P.XMLTransacao;
    G->Recibo = Recibo();
    // the external emitter gives no SEFAZ answer to keep (and no reason for the answer row)
    if (Tipo == TEnumMensageriaDfe::TEnumMensageriaDfe_KorvelMiddleware)
        TNFeAPIImpl::SalvaGuardaRetornoBanco(*V->GuardaDAO, *G, cStat, MotivoRecepcao(), DhAutorizacao());
    // 14.
    if (cStat == 202 || cStat == 290) {
        // Treated as pending rather than refused: for an NF-e Desfecho answers "OK" and keeps the
        // record for another send.
        LotePendente = true;
        G->Situacao = sgSefazInoperante;
        GravaLog("AutenticaSEFAZ - SEFAZ retornou cStat " + std::to_string(cStat), true);
    } else if (cStat == 204 || cStat == 539) {
        TrataDuplicidade();
    } else if (cStat == 999) {
        // Counts only together with pPermiteNFeOffLine; otherwise this status ends as an ordinary
        // send error.
        Sefaz999 = true;
        G->Situacao = sgSefazInoperante;
        GravaLog("AutenticaSEFAZ - SEFAZ retornou cStat 999", true);
    }
    Salva();
    // 15.
    Trace("AutenticaSEFAZ - Continua processo. Verifica cRetorno:" + Resposta);
    if (Tipo == TEnumMensageriaDfe::TEnumMensageriaDfe_KorvelMiddleware && TrataSefaz())
        return;
    // 16.
    Desfecho();
}

void TAutenticacao::Falhou(const Exception& e) {
    // The rollback comes before the load below, so that the record read is the one in the vault
    // and not this run's unfinished changes.
    if (V && V->Conexao->InTransaction())
        V->Conexao->Rollback();
    std::unique_ptr<TGuarda> guardado;
    if (ContainsStr(UpperCase(e.what()), "RV-00001") && V)
        guardado = V->GuardaDAO->LoadGuarda(P.Codfil, P.Numecf, P.Codser, P.NumNot);
    // An exception carrying that code, with a record already stored, is answered as a success with
    // the stored XML. The same code without a record is an ordinary failure.
    if (guardado) {
        R.Controle().Err = false;
        R.Controle().Cod = TEnumAPIResultCod::TEnumAPIResultCodNaoDefinido;
        R.Controle().Msg = "OK";
        R.Conteudo().Int = cStat;
        if (Tipo == TEnumMensageriaDfe::TEnumMensageriaDfe_KorvelMiddleware)
            R.Conteudo().Str = guardado->XMLSefaz;
    } else {
        Falha(R, "TNFeAPIImpl.AutenticaSEFAZ - Erro ao processar autenticação da nota: " + std::string(e.what()));
    }
    GravaLog(R.Controle().Msg + " [" + Chave + "]", true);
}

void TAutenticacao::Finaliza() {
    // Covers the runs that ended before the commit in Desfecho. After a commit no transaction is
    // open and this does nothing.
    if (V && V->Conexao->InTransaction()) {
        GravaLog("AutenticaSEFAZ - Rollback (finally) [" + Chave + "]", true);
        V->Conexao->Rollback();
    }
    // The record and the messaging object go first and the vault connection last.
    G.reset();
    M.reset();
    V.reset();
}

std::unique_ptr<TAPIResult> TNFeAPIImpl::AutenticaSEFAZ(
    const std::string& pCodfil, const std::string& pCnpj, const std::string& pNumecf, const std::string& pCodser,
    int pNumNot, const std::string& pXML, const std::string& pXMLTransacao, int pMensageriaDFe,
    const std::string& pPathSalvarMensageriaDFe, const std::string& pCanhotoNFe, const std::string& pEmailPara,
    bool pImpressaoAutomatica, bool pPermiteNFeOffLine, const std::string& pImpressora) {
    // 1.
    const std::string chave = ChaveNota(pCodfil, pNumecf, pCodser, pNumNot);
    GravaLog("AutenticaSEFAZ - Início [" + chave + "]", true);
    auto r = std::make_unique<TAPIResult>();
    // Declared before the run object, which keeps a reference to it, so it is destroyed after it.
    const TAutenticacao::TParametros p{pCodfil,
                                       pCnpj,
                                       pNumecf,
                                       pCodser,
                                       pNumNot,
                                       pXML,
                                       pXMLTransacao,
                                       pMensageriaDFe,
                                       pPathSalvarMensageriaDFe,
                                       pCanhotoNFe,
                                       pEmailPara,
                                       pImpressaoAutomatica,
                                       pPermiteNFeOffLine,
                                       pImpressora};
    std::unique_ptr<TAutenticacao> a;
    try {
        // Inside the try because the constructor reads the configuration and may throw. The
        // pointer then stays null and the handler writes the failure itself.
        a = std::make_unique<TAutenticacao>(p, *r);
        a->Trace("XML SalvaXML NFe:");
        a->Trace(pXML);
        a->Executa();
    } catch (const Exception& e) {
        // 17.
        if (a) {
            // Falhou uses the vault connection again, which may be the very thing that failed.
            // This inner try makes a second exception end as an answer too.
            try {
                a->Falhou(e);
            } catch (const Exception& e2) {
                Falha(*r,
                      "TNFeAPIImpl.AutenticaSEFAZ - Erro ao processar autenticação da nota: " + std::string(e2.what()));
                GravaLog(r->Controle().Msg + " [" + chave + "]", true);
            }
        } else {
            Falha(*r, "TNFeAPIImpl.AutenticaSEFAZ - Erro ao processar autenticação da nota: " + std::string(e.what()));
            GravaLog(r->Controle().Msg + " [" + chave + "]", true);
        }
    }
    // 18.
    if (a) {
        // The answer is settled by now, so a failure while closing is logged and does not change
        // it.
        try {
            a->Finaliza();
        } catch (const Exception& e) {
            GravaLog("AutenticaSEFAZ - " + std::string(e.what()) + " [" + chave + "]", true);
        }
    }
    GravaLog("AutenticaSEFAZ - Fim [" + chave + "]", true);
    return r;
}

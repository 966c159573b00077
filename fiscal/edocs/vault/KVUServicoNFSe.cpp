/*
 * Takes a service invoice through its life in the vault, with Situacao recording the stage:
 * sgNaoProcessado when recorded, sgAguardandoVerificacao once sent, sgEnviado once the city
 * confirms it and sgCancelada after cancellation. Each stage leaves what the next one needs:
 * XMLTransacao is sent, the signed batch in XMLSefaz is loaded for the query, and the query's
 * answer in XMLConsulta is loaded for the cancellation. The three operations that talk to the city
 * first build a fresh component and then reuse it, so its answer object is cleared before every
 * call.
 */
#include "fiscal/edocs/vault/KVUServicoNFSe.h"

#include "fiscal/edocs/components/KVUKorvelACBrUtil.h"
#include "fiscal/edocs/vault/KVUServicoProximoLote.h"
#include "fiscal/middleware/KVUCfgMiddleware.h"
#include "fiscal/middleware/KVUControlesDAO.h"
#include "fiscal/middleware/KVUMiddleware.h"
#include "platform/dfe/NFSeComponent.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/StrUtils.h"
#include "shared/base/KVUFuncoes.h"

using enum TEnumSituacaoGuarda;

// Defined here and not in the header, because deleting the component held by unique_ptr needs its
// complete type and the header only declares it.
TServicoNFSe::TServicoNFSe() = default;
TServicoNFSe::~TServicoNFSe() = default;

TControlesDAO* TServicoNFSe::ControlesDAO() const {
    if (!FControlesDAO)
        throw Exception("Propriedade ControlesDAO não definida.");
    return FControlesDAO;
}

TServicoProximoLote* TServicoNFSe::ServicoProximoLote() const {
    if (!FServicoProximoLote)
        throw Exception("Propriedade ServicoProximoLote não definida.");
    return FServicoProximoLote;
}

// Must run before anything uses FACBrNFSe, since the operations dereference it unchecked. The old
// component is dropped first, so a missing configuration leaves none behind instead of one built
// with earlier settings.
void TServicoNFSe::PreparaComponente() {
    FACBrNFSe.reset();
    const TCfgMiddleware* cfg = GetMiddleware().Config();
    if (!cfg)
        throw Exception("Configurações ainda não foram carregadas.");
    FACBrNFSe = TKorvelACBrHelper::GetNewACBrNFSe(cfg->getCfgEmpresa(CNPJ()), cfg->Proxy.Get(), true);
}

// Both loops call this outside their try block, so a row that has vanished between the id query
// and the load ends the run instead of being recorded as a send or query error.
std::unique_ptr<TGuarda> TServicoNFSe::CarregaPorId(int pId) {
    std::unique_ptr<TGuarda> g = GuardaDAO()->LoadGuarda(pId);
    if (!g)
        throw Exception("Erro ao localizar guarda com id " + std::to_string(pId) + ".");
    return g;
}

// Called after the try blocks, so a refusal by the store is not mistaken for an error of the city
// and written into the row as one.
void TServicoNFSe::Salva(TGuarda& pGuarda) {
    const TRetorno r = GuardaDAO()->GravaGuarda(&pGuarda);
    if (r.Tipo != tfOk)
        throw Exception(r.Mensagem);
}

// Builds a new row from scratch and stores it by its key; nothing is sent here. XMLSefaz, the
// access key and both dates start empty, and the later send fills XMLSefaz and DataEnvio.
void TServicoNFSe::AutenticaNFSeAssinc(const std::string& pCodfil, const std::string& pNumecf,
                                       const std::string& pCodser, int pNumnot, const std::string& pXML,
                                       const std::string& pMsgErro) {
    auto g = std::make_unique<TGuarda>();
    g->CNPJ = CNPJ();
    g->SetCodfil(pCodfil);
    g->SetNumecf(pNumecf);
    g->SetCodser(pCodser);
    g->Numnot = pNumnot;
    g->XMLSefaz.clear();
    // An error already known to the caller is recorded with the row: a non-empty pMsgErro gives
    // sgErroValidacao with that text, an empty one gives sgNaoProcessado and leaves Mensagem
    // untouched.
    if (!pMsgErro.empty()) {
        g->Situacao = sgErroValidacao;
        g->Mensagem = pMsgErro;
    } else {
        g->Situacao = sgNaoProcessado;
    }
    g->DataContingencia = TDateTime();
    g->DataEnvio = TDateTime();
    g->ModeloFiscal = TEnumModeloDocumento::mdNFSe;
    g->Operacao = TEnumOperacaoGuarda::ogVenda;
    g->XMLTransacao = pXML;
    g->ChaveAcesso.clear();
    GravaNaGuarda(pCodfil, pNumecf, pCodser, pNumnot, g.get());
}

void TServicoNFSe::EnviaRPSsParaPrefeitura() {
    // 1.
    PreparaComponente();
    // The last id handled goes back into the query, and an answer below 1 ends the loop. If the
    // query answers 4, 9 and 0, it was called with 0, 4 and 9, and rows 4 and 9 were processed.
    int ultimo = 0;
    // 2.
    for (int id; (id = GuardaDAO()->GetProximoIdGuardaParaTransmissaoDeNFSe(CNPJ(), ultimo)) >= 1; ultimo = id) {
        // 3.
        std::unique_ptr<TGuarda> g = CarregaPorId(id);
        // 4.
        try {
            // The component serves every row of the run. Without this reset, a row failing before
            // its own send would store the batch XML of the previous row in the catch block.
            FACBrNFSe->WebServices().Enviar = TNFSeRetornoEnvio{};
            // The number is committed on the service's own connection before the send, so a failed
            // send does not give it back and leaves a gap in the numbering. A failure to get a
            // number is recorded in the row like a send error.
            const int lote = ServicoProximoLote()->GetNumeroLote(g->ModeloFiscal, g->Codfil(), g->Codser());
            FACBrNFSe->NotasFiscais.Clear();
            FACBrNFSe->NotasFiscais.NumeroLote = std::to_string(lote);
            FACBrNFSe->NotasFiscais.Transacao = true;
            FACBrNFSe->NotasFiscais.LoadFromString(g->XMLTransacao);
            // Set before the call, so a failed attempt is saved with its time as well.
            g->DataEnvio = Now();
            // In the homologation environment the batch goes through the component's test call;
            // any other value sends it for real. Both paths fill the row from the same answer
            // object.
            if (FACBrNFSe->Configuracoes().WebServices.Ambiente == TDFeEnvironment::Homologation)
                FACBrNFSe->TestarEnvio(std::to_string(lote));
            else
                FACBrNFSe->Enviar(std::to_string(lote), true);
            const TNFSeRetornoEnvio& envio = FACBrNFSe->WebServices().Enviar;
            // The query later refuses a row lacking the batch XML, the protocol or the batch
            // number, so all three are kept from the answer.
            g->XMLSefaz = envio.XMLLoteAssinado;
            g->Situacao = sgAguardandoVerificacao;
            g->Protocolo = envio.Protocolo;
            g->Lote = envio.NumeroLote;
        } catch (const Exception& e) {
            // 5.
            GravaLog("TServicoNFSe.EnviaRPSsParaPrefeitura - Erro ao enviar NFS-e: " + std::string(e.what()), true);
            g->Situacao = sgErroValidacao;
            g->Mensagem = RemoveAcentos(e.what());
            const TNFSeRetornoEnvio& envio = FACBrNFSe->WebServices().Enviar;
            // The signed batch is preferred. If the failure came before signing, the unsigned one
            // is kept, and if no batch was built at all the field ends up empty because of the
            // reset above.
            g->XMLSefaz = !Trim(envio.XMLLoteAssinado).empty() ? envio.XMLLoteAssinado : envio.XMLLote;
        }
        // 6.
        Salva(*g);
    }
}

void TServicoNFSe::ConsultaRPSsNaPrefeitura() {
    // 1.
    PreparaComponente();
    int ultimo = 0;
    // 2.
    for (int id; (id = GuardaDAO()->GetProximoIdGuardaParaConsultarRetornoDeNFSe(CNPJ(), ultimo)) >= 1; ultimo = id) {
        // 3.
        std::unique_ptr<TGuarda> g = CarregaPorId(id);
        const std::string registro = std::to_string(id);
        // These three checks stand outside the try block: a row lacking one of the values is left
        // unchanged and the exception stops the loop, so the rows after it are not queried in this
        // run.
        if (Trim(g->Lote).empty())
            throw Exception(
                "NFS-e não pôde ser consulta porque não possui Lote [gua_lote]. Registro gua_id = " + registro + ".");
        if (Trim(g->Protocolo).empty())
            throw Exception(
                "NFS-e não pôde ser consulta porque não possui Protocolo [gua_protocolo]. Registro gua_id = " +
                registro + ".");
        if (Trim(g->XMLSefaz).empty())
            throw Exception("NFS-e não pôde ser consulta porque não possui XML Enviado [gua_xml]. Registro gua_id = " +
                            registro + ".");
        // 4.
        try {
            // Cleared so that Msg and RetornoWS, read in the catch block, belong to this row's
            // query and not to an earlier one.
            FACBrNFSe->WebServices().ConsultaLoteRps = TNFSeRetornoConsultaLote{};
            FACBrNFSe->NotasFiscais.Clear();
            FACBrNFSe->NotasFiscais.LoadFromString(g->XMLSefaz);
            FACBrNFSe->ConsultarLoteRps(g->Lote, g->Protocolo);
            // A batch carries a single note, so its result is at index 0. Both pointers are
            // checked before the row is touched, so a missing note goes to the catch block and
            // never becomes sgEnviado.
            const TNotaFiscalNFSe* nota = FACBrNFSe->NotasFiscais.Items(0);
            if (!nota)
                throw Exception("Objeto FACBrNFSe.NotasFiscais.Items[0] não instanciado.");
            if (!nota->NFSe())
                throw Exception("Objeto FACBrNFSe.NotasFiscais.Items[0].NFSe não instanciado.");
            g->Situacao = sgEnviado;
            g->DataAutorizacao = nota->NFSe()->DataEmissao;
            g->NFSe()->Numero = nota->NFSe()->Numero;
            g->NFSe()->CodigoVerificacao = nota->NFSe()->CodigoVerificacao;
            // Kept whole because the cancellation loads the note from this XML.
            g->NFSe()->XMLConsulta = FACBrNFSe->WebServices().ConsultaLoteRps.RetornoWS;
        } catch (const Exception& e) {
            // 5.
            GravaLog("TServicoNFSe.ConsultaRPSsNaPrefeitura - Erro ao consultar retorno de NFS-e: " +
                         std::string(e.what()),
                     true);
            const TNFSeRetornoConsultaLote& consulta = FACBrNFSe->WebServices().ConsultaLoteRps;
            // The city's own message is preferred to the exception text, and its raw answer is
            // stored too. If the call failed before any answer, Mensagem holds the exception text
            // and XMLConsulta is empty.
            g->Situacao = sgErroEnvio;
            g->Mensagem = !consulta.Msg.empty() ? consulta.Msg : std::string(e.what());
            g->NFSe()->XMLConsulta = consulta.RetornoWS;
        }
        // 6.
        Salva(*g);
    }
}

// Finds the note by its RPS key and raises if there is none. A row in any state but sgEnviado
// returns silently, so cancelling the same note twice does nothing the second time.
void TServicoNFSe::CancelaNFSePeloRPS(const std::string& pCodfil, const std::string& pNumecf,
                                      const std::string& pCodser, int pNumnot, const std::string& /*pMotivoCanc*/) {
    // 1.
    PreparaComponente();
    std::unique_ptr<TGuarda> g = GuardaDAO()->LoadGuarda(pCodfil, pNumecf, pCodser, pNumnot);
    if (!g)
        throw Exception("Registro não encontrado na guarda. " + Format("pCodfil=%s pNumecf=%s pCodser=%s pNumNot=%s",
                                                                       pCodfil, pNumecf, pCodser,
                                                                       std::to_string(pNumnot)));
    // 2.
    if (g->Situacao != sgEnviado)
        return;
    // 3. the reason is not sent: the code is always "service not completed"
    try {
        // Cleared before loading, so that a failure while reading the XML does not pick up values
        // of another answer.
        FACBrNFSe->WebServices().CancNfse = TNFSeRetornoCancelamento{};
        FACBrNFSe->NotasFiscais.Clear();
        FACBrNFSe->NotasFiscais.LoadFromString(g->NFSe()->XMLConsulta);
        FACBrNFSe->CancelarNFSe(std::to_string(TEnum::MotivoCancelamentoNFSeToInt(
            TEnumMotivoCancelamentoNFSe::TEnumMotivoCancelamentoNFSe_ServicoNaoConcluido)));
        const TNFSeRetornoCancelamento& canc = FACBrNFSe->WebServices().CancNfse;
        // Reached only when the component did not raise; the protocol, date, code and raw answer
        // of the cancellation are then saved with the new state.
        g->Situacao = sgCancelada;
        g->ProtocoloCancelamento = canc.Protocolo;
        g->DataCancelamento = canc.DataHora;
        g->NFSe()->CodigoCancelamento = canc.CodigoCancelamento;
        g->NFSe()->XMLCancelamento = canc.RetornoWS;
    } catch (const Exception& e) {
        // 4.
        GravaLog("TServicoNFSe.CancelaNFSePeloRPS - Erro ao consultar retorno de NFS-e: " + std::string(e.what()),
                 true);
        const TNFSeRetornoCancelamento& canc = FACBrNFSe->WebServices().CancNfse;
        // The note is still authorised, and the store lets an authorised row move only to cancelled: the row
        // keeps its state and records the refusal, which also goes to the caller.
        g->Mensagem = !canc.Msg.empty() ? canc.Msg : std::string(e.what());
        // Saved directly and not through Salva, so that the caller gets both texts if the store
        // refuses too: refusal A and store message B are raised as A, a line break and B.
        const TRetorno r = GuardaDAO()->GravaGuarda(g.get());
        if (r.Tipo != tfOk)
            throw Exception(g->Mensagem + "\r\n" + r.Mensagem);
        throw Exception(g->Mensagem);
    }
    // 5.
    Salva(*g);
}

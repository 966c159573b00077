// The CF-e SAT and NF-e of services operations: thin fronts over the SAT workers, the NFS-e service and the
// vault consultation, each freeing what it made.
#include "fiscal/edocs/api/KVUNFeAPIImpl.h"

#include "fiscal/edocs/api/KVUNFeAPIContexto.h"
#include "fiscal/edocs/exchange/KVUConversorArqErp2DocE.h"
#include "fiscal/edocs/sat/KVUAutenticadorSAT.h"
#include "fiscal/edocs/sat/KVUCanceladorSAT.h"
#include "fiscal/edocs/sat/KVUVerificadorSAT.h"
#include "fiscal/edocs/vault/KVURetornoSituacaoGuardaParaNFSe.h"
#include "fiscal/edocs/vault/KVUServicoConsultaGuarda.h"
#include "fiscal/edocs/vault/KVUServicoNFSe.h"
#include "fiscal/edocs/vault/KVUServicoProximoLote.h"
#include "fiscal/middleware/KVUCfgMiddleware.h"
#include "fiscal/middleware/KVUControlesDAO.h"
#include "fiscal/middleware/KVUFabricaMiddlewareDAO.h"
#include "fiscal/middleware/KVUIniMiddleware.h"
#include "fiscal/middleware/KVUMiddleware.h"
#include "platform/rtl/Exception.h"
#include "shared/base/KVUFuncoes.h"
#include "shared/domain/KVUTransacao.h"
#include "shared/json/KVUJSON.h"

using namespace nfeapi;

namespace {

// Leads the Mensagem of a failed SAT answer. TAPIResult envelopes do not get it, as Falha receives
// their text unprefixed.
constexpr const char* Aborte = "**ABORTE** ";

// The SAT failure answer: every field cleared but the message.
template <class R> R FalhaSAT(const std::string& pTexto) {
    // Lets the SAT operations answer a caught exception with their normal return type. R needs the
    // fields Sucesso and Mensagem. A text of "sem papel" comes back as "**ABORTE** sem papel",
    // with Sucesso false.
    R r;
    r.Sucesso = false;
    r.Mensagem = Aborte + pTexto;
    return r;
}

// Gives the address of the list inside the middleware configuration, so the SAT workers read it in
// place and must not free it.
const TListaCfgSAT* ListaCfgSAT() {
    return &GetMiddleware().Config()->ListaCfgSAT;
}

// Tells OperacaoNFSe which helpers to build. Envio gets the controls DAO and the next-lot service,
// Consulta and Cancelamento get the controls DAO alone, and Registro gets neither.
enum class TUsoNFSe { Envio, Consulta, Registro, Cancelamento };

// Steps 1 to 8 of the NF-e of services operations.
template <class F>
std::unique_ptr<TAPIResult> OperacaoNFSe(const char* pPrefixo, const std::string& pCNPJ, TUsoNFSe pUso, F&& pChamada) {
    // The envelope is made before the try, so the handler has something to write the failure into.
    // Callers therefore get a result even when the connection cannot be opened.
    auto r = std::make_unique<TAPIResult>();
    // declared so that they are freed service first, connection last
    std::unique_ptr<TConexaoMiddlewareBancoDAO> conexao;
    // Both DAOs are built on the transaction of conexao, so conexao has to outlive them.
    std::unique_ptr<TGuardaDAO> guarda;
    std::unique_ptr<TControlesDAO> controles;
    std::unique_ptr<TServicoProximoLote> lote;
    std::unique_ptr<TServicoNFSe> servico;
    try {
        TIniGuardaLocal* g = Ini().GuardaLocal();
        conexao = TFabricaMiddlewareDAO::NewConexao(bdPostGreSQL, g->host, g->database, g->usuario, g->senha);
        guarda = TFabricaMiddlewareDAO::GetGuardaDAO(conexao->TransacaoBancoDAO());
        // For Registro the pointer stays empty, and SetControlesDAO below is then given null. An
        // operation moved to Registro must not rely on the controls DAO.
        if (pUso != TUsoNFSe::Registro)
            controles = TFabricaMiddlewareDAO::GetControlesDAO(conexao->TransacaoBancoDAO());
        // Needed for sending only; the other uses hand the service a null lot service.
        if (pUso == TUsoNFSe::Envio)
            lote = std::make_unique<TServicoProximoLote>(g);
        servico = std::make_unique<TServicoNFSe>();
        // The service receives raw pointers from here on. Ownership stays with the local
        // unique_ptrs, which is why the service has to be the first to go.
        servico->SetDB(conexao.get());
        servico->SetGuardaDAO(guarda.get());
        servico->SetCNPJ(pCNPJ);
        servico->SetControlesDAO(controles.get());
        servico->SetServicoProximoLote(lote.get());
        // Runs only once the service is fully wired, since the operation may use whatever the
        // setters supplied. "OK" is written after it returns, so a throw leaves Conteudo().Str
        // without it.
        pChamada(*servico);
        r->Conteudo().Str = "OK";
    } catch (const Exception& e) {
        // The log line carries the operation's prefix, while the envelope gets the bare exception
        // text. Exceptions outside the Exception family are not caught here and reach the caller.
        GravaLog(pPrefixo + std::string(e.what()), true);
        Falha(*r, e.what());
    }
    // Reached after success and after a handled failure alike. The order repeats the reverse of
    // the declarations: the borrower goes before what it borrowed, and the connection last. If
    // another kind of exception escapes, the destructors release them in that same order.
    servico.reset();
    lote.reset();
    controles.reset();
    guarda.reset();
    conexao.reset();
    return r;
}

} // namespace

// The lambda needs no captures, because the CNPJ reaches the service through SetCNPJ before the
// call.
std::unique_ptr<TAPIResult> TNFeAPIImpl::EnviaRPSsParaPrefeitura(const std::string& pCNPJ) {
    return OperacaoNFSe("TNFeAPIImpl.EnviaRPSsParaPrefeitura - ", pCNPJ, TUsoNFSe::Envio,
                        [](TServicoNFSe& s) { s.EnviaRPSsParaPrefeitura(); });
}

std::unique_ptr<TAPIResult> TNFeAPIImpl::ConsultaRPSsNaPrefeitura(const std::string& pCNPJ) {
    return OperacaoNFSe("TNFeAPIImpl.ConsultaRPSsNaPrefeitura - ", pCNPJ, TUsoNFSe::Consulta,
                        [](TServicoNFSe& s) { s.ConsultaRPSsNaPrefeitura(); });
}

TRetornoAutenticaSAT TNFeAPIImpl::AutenticaCFeSAT(const std::string& pCodfil, const std::string& pNumecf,
                                                  const std::string& pCodser, int pNumnot,
                                                  const std::string& pXMLTransacao, const std::string& pEmailPara) {
    // The worker is created inside the try, so a failure while building it, reading the settings
    // or authorising becomes a FalhaSAT answer instead of an exception.
    try {
        TAutenticadorSAT autenticador;
        autenticador.Codfil = pCodfil;
        autenticador.Numecf = pNumecf;
        autenticador.Codser = pCodser;
        autenticador.Numnot = pNumnot;
        autenticador.XMLTransacao = pXMLTransacao;
        autenticador.SetListaCfgSAT(ListaCfgSAT());
        autenticador.GuardaLocal = *Ini().GuardaLocal();
        autenticador.EmailPara = pEmailPara;
        return autenticador.Autentica();
    } catch (const Exception& e) {
        return FalhaSAT<TRetornoAutenticaSAT>(e.what());
    }
}

// Differs from AutenticaCFeSAT in its input: the ERP text is first converted to a transaction
// object, and the authoriser is given that object instead of an XML.
TRetornoAutenticaSAT TNFeAPIImpl::AutenticaCfeSATArqNF(const std::string& pCodfil, const std::string& pNumecf,
                                                       const std::string& pCodser, int pNumnot,
                                                       const std::string& pConteudoERP, const std::string& pQuebraLinha,
                                                       const std::string& pEmailPara) {
    GravaLog("AutenticaCfeSATArqNF", true);
    try {
        // Freed in the reverse order: the transaction, the converter, the authoriser.
        TAutenticadorSAT autenticador;
        // The converter works on the pieces that SeparaTexto makes of the ERP text with the
        // caller's pQuebraLinha; the unsplit text goes to the authoriser as ErpVenda.
        TConversorArqErp2DocE conversor(pCodfil, pNumecf, pCodser, SeparaTexto(pConteudoERP, pQuebraLinha));
        std::unique_ptr<TTransacao> transacao = conversor.NewTransacao();
        autenticador.Codfil = pCodfil;
        autenticador.Numecf = pNumecf;
        autenticador.Codser = pCodser;
        autenticador.Numnot = pNumnot;
        // The pointer is only lent. transacao keeps ownership and stays alive until Autentica has
        // returned, so the authoriser must not free it.
        autenticador.Transacao = transacao.get();
        autenticador.ErpVenda = pConteudoERP;
        autenticador.SetListaCfgSAT(ListaCfgSAT());
        autenticador.GuardaLocal = *Ini().GuardaLocal();
        autenticador.EmailPara = pEmailPara;
        return autenticador.Autentica();
    } catch (const Exception& e) {
        return FalhaSAT<TRetornoAutenticaSAT>(e.what());
    }
}

TRetornoCancelaSAT TNFeAPIImpl::CancelarCFeSAT(const std::string& pCodfil, const std::string& pNumecf,
                                               const std::string& pCodser, int pNumnot) {
    // Declared before the try, so a failure in constructing the canceller reaches the caller,
    // whereas failures in filling it or cancelling become a FalhaSAT answer.
    TCanceladorSAT cancelador;
    try {
        cancelador.Codfil = pCodfil;
        cancelador.Numecf = pNumecf;
        cancelador.Codser = pCodser;
        cancelador.Numnot = pNumnot;
        cancelador.ListaCfgSAT = ListaCfgSAT();
        cancelador.GuardaLocal = *Ini().GuardaLocal();
        return cancelador.Cancela();
    } catch (const Exception& e) {
        return FalhaSAT<TRetornoCancelaSAT>(e.what());
    }
}

// A bare bool has no room for an error text, so nothing is caught: a caller must expect exceptions
// as well as true or false.
bool TNFeAPIImpl::SATAtivo() {
    TVerificadorSAT verificador;
    verificador.ListaCfgSAT = ListaCfgSAT();
    return verificador.ConsultaSATAtivo();
}

std::unique_ptr<TAPIResult> TNFeAPIImpl::AutenticaNFSeAssinc(const std::string& pCnpj, const std::string& pCodfil,
                                                             const std::string& pNumecf, const std::string& pCodser,
                                                             int pNumnot, const std::string& pXML,
                                                             const std::string& pMsgErro) {
    // Capturing by reference is sound because OperacaoNFSe calls the lambda before it returns,
    // while the arguments still exist. Do not store the lambda for later use.
    return OperacaoNFSe("TNFeAPIImpl.AutenticaNFSeAssinc - ", pCnpj, TUsoNFSe::Registro, [&](TServicoNFSe& s) {
        s.AutenticaNFSeAssinc(pCodfil, pNumecf, pCodser, pNumnot, pXML, pMsgErro);
    });
}

std::unique_ptr<TAPIResult> TNFeAPIImpl::CancelaNFSePeloRPS(const std::string& pCnpj, const std::string& pCodfil,
                                                            const std::string& pNumecf, const std::string& pCodser,
                                                            int pNumnot, const std::string& pMotivoCanc) {
    // Cancelamento makes OperacaoNFSe supply the controls DAO, which Registro would leave null.
    return OperacaoNFSe("TNFeAPIImpl.CancelaNFSePeloRPS - ", pCnpj, TUsoNFSe::Cancelamento, [&](TServicoNFSe& s) {
        s.CancelaNFSePeloRPS(pCodfil, pNumecf, pCodser, pNumnot, pMotivoCanc);
    });
}

std::unique_ptr<TAPIResult> TNFeAPIImpl::SituacaoGuardaParaNFSe(const std::string& pCodfil, const std::string& pNumecf,
                                                                const std::string& pCodser, int pNumnot) {
    auto r = std::make_unique<TAPIResult>();
    // opened outside the guard: their failures are the caller's
    const TIniGuardaLocal& g = *Ini().GuardaLocal();
    auto conexao = TFabricaMiddlewareDAO::NewConexao(bdPostGreSQL, g.host, g.database, g.usuario, g.senha);
    auto guarda = TFabricaMiddlewareDAO::GetGuardaDAO(conexao->TransacaoBancoDAO());
    // Borrows the connection and the DAO, hence the reset order at the end. The four fields set
    // next identify the note and must be filled before the query.
    auto servico = std::make_unique<TServicoConsultaGuarda>(conexao.get(), guarda.get());
    servico->Filial = pCodfil;
    servico->NumeroECF = pNumecf;
    servico->SerieInterna = pCodser;
    servico->NumeroNota = pNumnot;
    try {
        const auto situacao = servico->SituacaoGuardaParaNFSe();
        // The answer is turned into JSON held by the envelope through a shared_ptr, so the result
        // stays usable after the service and the connection are released.
        r->Conteudo().Livre = std::make_shared<TJSONValue>(TRetornoSituacaoGuardaParaNFSeHelper::toJSON(*situacao));
        // Success is reported in Controle().Msg here, because Conteudo carries the JSON; the
        // OperacaoNFSe family puts its "OK" in Conteudo().Str.
        r->Controle().Msg = "OK";
    } catch (const Exception& e) {
        Falha(*r, e.what());
        GravaLog("TNFeAPIImpl.SituacaoGuardaParaNFSe - " + std::string(e.what()), true);
    }
    servico.reset();
    guarda.reset();
    conexao.reset();
    return r;
}

std::unique_ptr<TAPIResult> TNFeAPIImpl::ConsultaStatusOperacionalSAT(int pNumeroSerie) {
    auto r = std::make_unique<TAPIResult>();
    // Built outside the try, so only the configuration lookup, the query and the JSON conversion
    // can end as an envelope error.
    TVerificadorSAT verificador;
    try {
        verificador.ListaCfgSAT = ListaCfgSAT();
        const auto status = verificador.ConsultaStatusOperacionalSAT(pNumeroSerie);
        r->Conteudo().Livre = std::make_shared<TJSONValue>(TRetornoSATHelper::toJSON(*status));
        r->Controle().Msg = "OK";
    } catch (const Exception& e) {
        Falha(*r, e.what());
        GravaLog("TNFeAPIImpl.ConsultaStatusOperacionalSAT - " + std::string(e.what()), true);
    }
    return r;
}

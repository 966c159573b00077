/*
 * Takes one checkout sale through authorisation on a SAT device and keeps its vault record in
 * step. Autentica resets the answer and runs Executa, which loads the sale, answers from the vault
 * if it was already sent, and otherwise builds a record, picks a device, generates the XML, sends
 * it and registers the mail. The steps pass data through members: FDoc and FPagamentos point into
 * the transaction, FGuarda is the record being filled and FRetorno the answer. Order matters,
 * because FDoc must be set before the issuer's CNPJ can be read, and FControlador must exist
 * before the XML is generated.
 */
#include "fiscal/edocs/sat/KVUAutenticadorSAT.h"

#include "fiscal/edocs/sat/KVUControladorSAT.h"
#include "fiscal/edocs/sat/KVUGeradorCfeSat.h"
#include "fiscal/edocs/vault/KVUServicoEmail.h"
#include "fiscal/intake/KVUFabricaCheckoutDAO.h"
#include "fiscal/middleware/KVUFabricaMiddlewareDAO.h"
#include "fiscal/middleware/KVUGuarda.h"
#include "fiscal/middleware/KVUGuardaDAO.h"
#include "fiscal/middleware/KVUUtilDAO.h"
#include "platform/dfe/CFeComponent.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/StrUtils.h"
#include "shared/base/KVUFuncoes.h"
#include "shared/domain/KVUDocEmitidoEletronico.h"
#include "shared/domain/KVUTransacao.h"

namespace {

// Runs a step; its failure is logged with the step's prefix and raised again.
template <class Passo> auto Registrando(const char* pPrefixo, Passo pPasso) {
    try {
        // Returning the call lets one wrapper serve steps that yield a value, such as
        // JaExisteNaGuarda, and steps that yield nothing.
        return pPasso();
    } catch (const std::exception& e) {
        GravaLog(std::string(pPrefixo) + e.what(), true);
        // The bare throw keeps the original exception, which Autentica then logs once more under
        // its own prefix.
        throw;
    }
}

// CarregaRetornoDaGuarda makes the opposite copy, so a field added here has to be added there too.
void CopiaMensagem(const TMensagemSAT& pDe, TMensagemJson& pPara) {
    pPara.CodigoDeRetornoSAT = pDe.CodigoDeRetorno;
    pPara.MensagemDeRetornoSAT = pDe.MensagemDeRetorno;
    pPara.CodigoDeErroSAT = pDe.CodigoDeErro;
    pPara.MensagemDeErroSAT = pDe.MensagemDeErro;
    pPara.MensagemSistemaSAT = pDe.MensagemSistema;
}

// The vault keeps the 44 digits of the access key, without the "CFe" of the device's Id.
std::string ChaveSemPrefixo(const std::string& pChave) {
    // A 47-character "CFe..." Id becomes its last 44 characters; a key without the prefix, an
    // empty one included, comes back unchanged.
    return StartsStr("CFe", pChave) ? pChave.substr(3) : pChave;
}

} // namespace

TAutenticadorSAT::TAutenticadorSAT() = default;

// Both DAOs were built on the connection's TransacaoBancoDAO, so they go before FConexao. The
// destructor is defined here because the header only forward-declares the types its unique_ptr
// members own.
TAutenticadorSAT::~TAutenticadorSAT() {
    FControlador.reset();
    FGuarda.reset();
    FTransacoes.reset();
    FUtilDAO.reset();
    FGuardaDAO.reset();
    FConexao.reset();
}

void TAutenticadorSAT::SetListaCfgSAT(const TListaCfgSAT* pLista) {
    // A second call replaces the earlier selection, and a null list leaves it empty. Only raw
    // pointers are kept, so the caller's list must outlive Autentica.
    FListaCfgSATAtivos.clear();
    if (pLista == nullptr)
        return;
    for (const auto& sat : *pLista)
        if (sat && sat->Ativo)
            FListaCfgSATAtivos.push_back(sat.get());
}

// A refusal by the device is not an exception: it comes back in FRetorno with Sucesso false.
// Exceptions from the steps are logged and reach the caller.
TRetornoAutenticaSAT TAutenticadorSAT::Autentica() {
    // 1
    FRetorno = TRetornoAutenticaSAT();
    // 2
    try {
        Executa();
    } catch (const std::exception& e) {
        GravaLog(std::string("Erro ao autenticar: ") + e.what(), true);
        throw;
    }
    // 3
    return FRetorno;
}

void TAutenticadorSAT::Executa() {
    CarregaTransacao(); // 1
    // 2: a sale already sent is answered from the vault.
    if (JaExisteNaGuarda()) {
        // Returning here leaves the stored record untouched and registers no second mail.
        CarregaRetornoDaGuarda();
        return;
    }
    CriaGuarda(); // 3
    DefineSAT();  // 4
    // Without a device the sale still reaches the final write as sgNaoProcessado. A later call can
    // try it again, because JaExisteNaGuarda accepts only sgEnviado.
    if (!FControlador) {
        // 5
        GravaLog("Nenhum SAT atende as especificações.", true);
    } else {
        // Written before generation, so a sale whose XML fails to build is still on record.
        GravaNaGuarda();   // 6
        CriaXML();         // 7
        // Stores the generated XML before the device is contacted, so the vault holds what was
        // about to be sent if the sending breaks off.
        GravaNaGuarda();   // 8
        EnviaXMLParaSAT(); // 9
    }
    GravaNaGuarda(); // 10
    RegistraEmail(); // 11
}

// 1
void TAutenticadorSAT::CarregaTransacao() {
    FConexao = TFabricaMiddlewareDAO::NewConexao(bdPostGreSQL, GuardaLocal.host, GuardaLocal.database,
                                                 GuardaLocal.usuario, GuardaLocal.senha);
    FGuardaDAO = TFabricaMiddlewareDAO::GetGuardaDAO(FConexao->TransacaoBancoDAO());
    FUtilDAO = TFabricaMiddlewareDAO::GetUtilDAO(FConexao->TransacaoBancoDAO());

    if (Transacao == nullptr) {
        if (XMLTransacao.empty())
            throw Exception("XML da transação está vazio.");
        TFabricaCheckoutDAO fabrica(TEnumTipoConexao::tcXML, XMLTransacao);
        FTransacoes = fabrica.GetTransacaoDAO()->newTransacoes();
        if (!FTransacoes || FTransacoes->Count() == 0)
            throw Exception("Dados da transação estão vazios.");
        if (FTransacoes->Count() > 1)
            throw Exception("XML da transação possui mais que uma transação.");
        // The transaction belongs to FTransacoes, which is a member so that Transacao, FDoc and
        // FPagamentos stay valid through the later steps.
        Transacao = (*FTransacoes)[0];
        if (Transacao == nullptr)
            throw Exception("Nenhuma transação extraída dos dados do Checkout.");
    }
    // The cast gives null both for a missing document and for one of another type, so the check
    // below stops either case.
    FDoc = dynamic_cast<TDocEmitidoEletronico*>(Transacao->DocEmitido);
    if (FDoc == nullptr)
        throw Exception("Documento emitido da transação não é eletrônico.");
    FPagamentos = &Transacao->ListaPagamentos;
    // An address given by the caller wins; the recipient's is used only when that one is blank.
    if (Trim(EmailPara).empty() && FDoc->Destinatario != nullptr)
        EmailPara = FDoc->Destinatario->Email;
}

// 2
bool TAutenticadorSAT::JaExisteNaGuarda() {
    return Registrando("Erro em JaExisteNaGuarda: ", [&] {
        // The loaded record stays in FGuarda, where CarregaRetornoDaGuarda reads it. A record in
        // another state makes this step answer false, and CriaGuarda then builds a new one.
        FGuarda = FGuardaDAO->LoadGuarda(Codfil, Numecf, Codser, Numnot);
        return FGuarda && FGuarda->Situacao == TEnumSituacaoGuarda::sgEnviado;
    });
}

// A sale found sent answers success: a host reading failure would sell the same goods again.
void TAutenticadorSAT::CarregaRetornoDaGuarda() {
    const TMensagemJson& m = *FGuarda->MensagemJson();
    FRetorno.Sucesso = true;
    // The five values are matched by position, so their order must follow that of TMensagemSAT.
    FRetorno.MensagemSAT = TMensagemSAT{m.CodigoDeRetornoSAT, m.MensagemDeRetornoSAT, m.CodigoDeErroSAT,
                                        m.MensagemDeErroSAT, m.MensagemSistemaSAT};
    FRetorno.XMLImpressao = FGuarda->SAT()->ReciboVenda;
    FRetorno.NumeroSAT = FGuarda->SAT()->NumeroSerie;
    FRetorno.NumeroCFe = FGuarda->SAT()->NumeroCFe;
    FRetorno.ChaveAcesso = FGuarda->ChaveAcesso;
}

// 3: any record loaded is replaced.
void TAutenticadorSAT::CriaGuarda() {
    FGuarda.reset();
    auto g = std::make_unique<TGuarda>();
    g->CNPJ = CNPJEmitente();
    g->SetCodfil(Codfil);
    g->SetNumecf(Numecf);
    g->SetCodser(Codser);
    g->Numnot = Numnot;
    g->Situacao = TEnumSituacaoGuarda::sgNaoProcessado;
    g->DataEnvio = Now();
    g->ModeloFiscal = TEnumModeloDocumento::mdCFeSAT;
    g->Operacao = TEnumOperacaoGuarda::ogVenda;
    // The checkout's XML is preferred; ErpVenda is stored only when that text is empty, as it may
    // be when the caller supplies Transacao.
    g->XMLTransacao = !XMLTransacao.empty() ? XMLTransacao : ErpVenda;
    g->SAT();
    g->MensagemJson();
    g->Exportado = false;
    g->Propria = true;
    g->EmailPara = EmailPara;
    FGuarda = std::move(g);
}

// 4
void TAutenticadorSAT::DefineSAT() {
    Registrando("Erro em DefineSAT: ", [&] {
        // A null choice leaves FControlador empty, which Executa tests. Otherwise the constructor
        // looks up the issuer's company and raises if it is not configured.
        if (const TCfgSAT* sat = SelecionaSAT())
            FControlador = std::make_unique<TControladorSAT>(sat, CNPJEmitente());
    });
}

// The only active device, or the next in turn among two or more; none without active devices.
const TCfgSAT* TAutenticadorSAT::SelecionaSAT() {
    if (FListaCfgSATAtivos.empty())
        return nullptr;
    if (FListaCfgSATAtivos.size() == 1)
        return FListaCfgSATAtivos.front();
    try {
        // The turn is chosen over copies; the answer is the caller's device of the same serial.
        TListaCfgSAT copias;
        // The copies die with this block, so the chosen pointer must not be returned. With active
        // serials 10 and 20 and a choice of 20, the loop below returns the caller's second device.
        for (const TCfgSAT* sat : FListaCfgSATAtivos)
            copias.push_back(std::make_unique<TCfgSAT>(*sat));
        FConexao->StartTransaction();
        const TCfgSAT* escolhido = FUtilDAO->ProximoSAT(copias, TListaSAT());
        FConexao->Commit();
        for (const TCfgSAT* sat : FListaCfgSATAtivos)
            if (escolhido != nullptr && sat->NumeroSerie == escolhido->NumeroSerie)
                return sat;
        throw Exception("Não foi encontrado nenhum SAT que possa ser utilizado para essa operação.");
    } catch (const std::exception& e) {
        // A choice that matches no device raises after the commit, when no transaction should be
        // open, so the rollback depends on this test.
        if (FConexao->InTransaction())
            FConexao->Rollback();
        GravaLog(std::string("Erro em ProximoSAT: ") + e.what(), true);
        throw;
    }
}

// 6, 8, 10
void TAutenticadorSAT::GravaNaGuarda() {
    try {
        FConexao->StartTransaction();
        const TRetorno r = FGuardaDAO->GravaGuarda(Codfil, Numecf, Codser, Numnot, FGuarda.get());
        // A failure reported as a result is turned into an exception, so it shares the rollback,
        // log and rethrow with failures that are thrown.
        if (r.Tipo != tfOk)
            throw Exception(r.Mensagem);
        FConexao->Commit();
    } catch (const std::exception& e) {
        if (FConexao->InTransaction())
            FConexao->Rollback();
        GravaLog(std::string("Erro em GravaNaGuarda: ") + e.what(), true);
        throw;
    }
}

// 7
void TAutenticadorSAT::CriaXML() {
    Registrando("Erro em CriaXML: ", [&] {
        FGuarda->XMLSefaz.clear();
        TGeradorCfeSat gerador;
        // The generator borrows the controller's own component, so the controller must stay alive
        // until GeraXML returns.
        gerador.ACBrSAT = FControlador->GetACBrSAT();
        gerador.Emissor = FDoc->Emitente.get();
        gerador.Doc = FDoc;
        gerador.Endereco =
            FDoc->Emitente && FDoc->Emitente->EnderecoList().Count() > 0 ? FDoc->Emitente->EnderecoList()[0] : nullptr;
        gerador.Pagamentos = FPagamentos;
        // The XML takes the date of the sale's document, not the current time.
        gerador.DataAtual = FDoc->DataHora;
        gerador.TipoSAT = FControlador->GetTipoSAT();
        FGuarda->XMLSefaz = gerador.GeraXML();
    });
}

// 9
void TAutenticadorSAT::EnviaXMLParaSAT() {
    Registrando("Erro em EnviaXMLParaSAT: ", [&] {
        // EnviaVenda sends whatever CF-e the component holds, so the XML must be loaded first.
        FControlador->AddCFe(FGuarda->XMLSefaz);
        const TRetornoEnviaVenda r = FControlador->EnviaVenda();
        FRetorno.Sucesso = r.EnviadoComSucesso;
        FRetorno.MensagemSAT = r.MensagemSAT;
        TGuardaSAT& sat = *FGuarda->SAT();
        if (r.EnviadoComSucesso) {
            // This is the state JaExisteNaGuarda looks for, so once it is stored a repeated call
            // is answered from the vault.
            FGuarda->Situacao = TEnumSituacaoGuarda::sgEnviado;
            FGuarda->Mensagem.clear();
            sat.NumeroSerie = r.NumeroSAT;
            sat.NumeroCFe = r.NumeroCFe;
            sat.SetNumeroSessao(r.NumeroSessao);
            sat.ReciboVenda = r.XMLRetorno;
            FGuarda->ChaveAcesso = ChaveSemPrefixo(r.ChaveAcesso);
        } else {
            FGuarda->Situacao = TEnumSituacaoGuarda::sgErroEnvio;
            FGuarda->Mensagem = r.MensagemSAT.GetMensagemLog();
            // A refused sale keeps no serial, number, session, receipt or key that could make it
            // look signed.
            sat.NumeroSerie = 0;
            sat.NumeroCFe = 0;
            sat.SetNumeroSessao(0);
            sat.ReciboVenda.clear();
            FGuarda->ChaveAcesso.clear();
        }
        CopiaMensagem(r.MensagemSAT, *FGuarda->MensagemJson());
        FRetorno.Mensagem = FGuarda->Mensagem;
        // The answer is copied from the record after both branches, so caller and vault get the
        // same values: zeros and empty texts after a refusal.
        FRetorno.XMLImpressao = sat.ReciboVenda;
        FRetorno.NumeroSAT = sat.NumeroSerie;
        FRetorno.NumeroCFe = sat.NumeroCFe;
        FRetorno.ChaveAcesso = FGuarda->ChaveAcesso;
    });
}

// 11: the mail never fails the authorisation.
void TAutenticadorSAT::RegistraEmail() {
    if (Trim(FGuarda->EmailPara).empty())
        return;
    try {
        TServicoEmail servico(FConexao.get(), &GuardaLocal);
        const TRetorno r =
            servico.RegistrarEmailGuarda(CNPJEmitente(), Codfil, Numecf, Codser, Numnot, FGuarda->EmailPara);
        // A failure returned here and one thrown below both end in the log, since the sale's
        // outcome has already been written.
        if (r.Tipo != tfOk)
            GravaLog("Erro em RegistraEmail: " + r.Mensagem, true);
    } catch (const std::exception& e) {
        GravaLog(std::string("Erro em RegistraEmail: ") + e.what(), true);
    }
}

// Uses the issuer's CNPJ, or failing that its document number cut to 14 characters and padded with
// zeros on the left: "12345678901" becomes "00012345678901". With no document loaded, or neither
// value filled in, it raises.
std::string TAutenticadorSAT::CNPJEmitente() const {
    const TParceiro* emitente = FDoc != nullptr ? FDoc->Emitente.get() : nullptr;
    if (emitente != nullptr) {
        const std::string cnpj = emitente->CNPJ();
        if (!cnpj.empty())
            return cnpj;
    }
    const std::string documento = emitente != nullptr ? Trim(emitente->Documento) : std::string();
    if (documento.empty())
        throw Exception("CNPJ não informado");
    return PadLeft(Copy(documento, 1, 14), 14, U'0');
}

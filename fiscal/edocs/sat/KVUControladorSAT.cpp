/*
 * Carries out sales, cancellations and queries on a SAT device through the ACBr component. The
 * constructor sets the component up from the device and company settings and hooks in the
 * callbacks that supply the activation code and signature. AddCFe must load a document before
 * EnviaVenda or CancelaVenda can work on it. Each conversation takes the shared lock, loads the
 * library, makes its call and copies the answer into a result object before the library is
 * unloaded.
 */
#include "fiscal/edocs/sat/KVUControladorSAT.h"

#include "fiscal/edocs/components/KVUKorvelACBrUtil.h"
#include "fiscal/middleware/KVUArquivoConfiguracaoFiscora.h"
#include "fiscal/middleware/KVUCfgMiddleware.h"
#include "fiscal/middleware/KVUIniMiddleware.h"
#include "fiscal/middleware/KVUMiddleware.h"
#include "fiscal/middleware/VersaoBeta.h"
#include "platform/devices/SATReturnCodes.h"
#include "platform/dfe/CFeComponent.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/Paths.h"
#include "platform/rtl/StrUtils.h"
#include "platform/rtl/TIniFile.h"
#include "shared/base/KVUFuncoes.h"

namespace {

const char* const CNPJEmulador = "11111111111111";

// A setting of fiscora.ini; a missing file reads as empty.
std::string LeConfiguracao(const char* pSecao, const char* pChave) {
    const std::string arquivo = CaminhoConfiguracaoFiscora();
    if (!FileExists(arquivo))
        return {};
    return Trim(TIniFile(arquivo).ReadString(pSecao, pChave, ""));
}

// The folder a Windows drive root stands for; a relative one is taken from the settings file's folder.
std::string RaizUnidade() {
    const std::string raiz = LeConfiguracao("Caminhos", "RaizUnidade");
    // An empty or absolute root is returned as it is. With the settings in "/etc/app/fiscora.ini",
    // a root of "drives" becomes "/etc/app/drives".
    if (raiz.empty() || raiz[0] == '/')
        return raiz;
    return ExtractFilePath(CaminhoConfiguracaoFiscora()) + raiz;
}

// The device is loaded for one conversation and unloaded whatever happens in it.
class TConversaSAT {
public:
    // If Inicializar throws, the object was never built and its destructor does not run, so
    // DesInicializar follows only a completed load.
    explicit TConversaSAT(TACBrSAT& pSAT) : FSAT(pSAT) { FSAT.Inicializar(); }
    ~TConversaSAT() { FSAT.DesInicializar(); }
    TConversaSAT(const TConversaSAT&) = delete;
    TConversaSAT& operator=(const TConversaSAT&) = delete;

private:
    TACBrSAT& FSAT;
};

// Step 5 of the sale and the cancellation: the codes and texts of the answer.
TMensagemSAT LeMensagem(const TSATResposta& pResposta) {
    TMensagemSAT m;
    m.CodigoDeRetorno = pResposta.codigoDeRetorno;
    m.MensagemDeRetorno = SATReturnCodeText(pResposta.codigoDeRetorno);
    m.CodigoDeErro = pResposta.codigoDeErro;
    // The device's text is kept as an error only when there is an error code; otherwise the field
    // stays as constructed.
    if (pResposta.codigoDeErro != 0)
        m.MensagemDeErro = pResposta.mensagemRetorno;
    return m;
}

void Falhou(TMensagemSAT& pMensagem, const char* pSentenca) {
    // Set before logging, because the log text is built from the message object.
    pMensagem.MensagemSistema = pSentenca;
    GravaLog(pMensagem.GetMensagemLog(), true);
}

// Runs in the initialiser of FCfgSAT, the first member declared, so a null pointer raises before
// the other initialisers read through it.
const TCfgSAT* Exige(const TCfgSAT* pCfgSAT) {
    if (pCfgSAT == nullptr)
        throw Exception("Configurações do SAT não definidas!");
    return pCfgSAT;
}

} // namespace

std::mutex& TControladorSAT::TravaSAT() {
    // One mutex serves every controller in the process. It is not recursive, so a method holding
    // it must not call another that takes it: ConsultaSAT called inside EnviaVenda would deadlock.
    static std::mutex trava;
    return trava;
}

TControladorSAT::TControladorSAT(const TCfgSAT* pCfgSAT, const std::string& pCNPJ)
    : TControladorSAT(pCfgSAT, Trim(pCNPJ).empty() ? nullptr : LocalizaCfgEmpresa(Trim(pCNPJ))) {}

TControladorSAT::TControladorSAT(const TCfgSAT* pCfgSAT, const TCfgEmpresa* pCfgEmpresa)
    : FCfgSAT(Exige(pCfgSAT)), FCfgEmpresa(pCfgEmpresa), FAssinaturaAC(pCfgSAT->AssinaturaAC),
      FCodigoAtivacao(pCfgSAT->CodigoAtivacao), FACBrSAT(TKorvelACBrHelper::ACBrSATNew(pCfgSAT, pCfgEmpresa)),
      FNumeroSAT(pCfgSAT->NumeroSerie), FTipoSAT(pCfgSAT->TipoSAT) {
    TSATDevice& device = FACBrSAT->Device();
    device.RaizUnidade = RaizUnidade();
    // The callbacks capture this, which stays valid because the controller owns the component and
    // cannot be copied.
    device.OnGetcodigoDeAtivacao = [this](std::string& c) { ObtemCodigoAtivacao(c); };
    device.OnGetsignAC = [this](std::string& a) { ObtemAssinaturaAC(a); };
    device.OnGetNumeroSessao = [this](int& s) { RecebeNumeroSessao(s); };
}

TControladorSAT::~TControladorSAT() = default;

const TCfgEmpresa* TControladorSAT::LocalizaCfgEmpresa(std::string CNPJ) {
    // 1. the emulator's CNPJ in beta mode stands for the test company
    if (VersaoBeta() && Trim(CNPJ) == CNPJEmulador)
        CNPJ = LeConfiguracao("DFe", "CNPJEmpresaTeste");
    // 2.
    const TCfgEmpresa* empresa = GetMiddleware().Config()->getCfgEmpresa(CNPJ);
    // An unknown CNPJ raises, so a caller never gets a null company from here.
    if (empresa == nullptr)
        throw Exception("CNPJ não encontrado!");
    return empresa;
}

bool TControladorSAT::AddCFe(const std::string& pXML) {
    FACBrSAT->CFe().Clear();
    FACBrSAT->CFe().LoadAny(pXML);
    // The company comes from the emitter named in the XML, not from the one given to the
    // constructor, so an emitter without settings raises here.
    const TCfgEmpresa* empresa = LocalizaCfgEmpresa(FACBrSAT->CFe().Campos().EmitCNPJ);
    TKorvelACBrHelper::ConfiguracaoTACBrSATCfgSATCfgEmpresa(FACBrSAT.get(), FCfgSAT, empresa);
    return true;
}

std::string TControladorSAT::XMLVenda() const {
    return FACBrSAT->CFe().XMLOriginal();
}

std::string TControladorSAT::GeraXMLCancelamento() {
    // Only a sale the device signed carries the key its cancellation refers to.
    if (!FACBrSAT->CFe().Carregado() || FACBrSAT->CFe().Campos().ID.empty()) {
        // Clears any key left by an earlier call, so that it cannot go to the device with an empty
        // XML.
        FChaveCancelamento.clear();
        return {};
    }
    // The conversion fills the cancellation document, from which the key and then the XML are
    // taken, so it has to come first.
    FACBrSAT->CFe2CFeCanc();
    FChaveCancelamento = FACBrSAT->CFeCanc().ChaveCancelamento;
    return FACBrSAT->GerarXMLCFeCanc();
}

TRetornoEnviaVenda TControladorSAT::EnviaVenda() {
    TRetornoEnviaVenda r;                          // 1.
    // The lock is declared before the conversation and so is destroyed after it: the library is
    // unloaded while the lock is still held.
    std::lock_guard<std::mutex> trava(TravaSAT()); // 2.
    TConversaSAT conversa(*FACBrSAT);              // 3. and 8.
    FACBrSAT->EnviarDadosVenda(XMLVenda());        // 4.
    const TSATResposta& resposta = FACBrSAT->Resposta();
    r.EnviadoComSucesso = resposta.codigoDeRetorno == 6000; // 5.
    r.NumeroSessao = resposta.numeroSessao;
    r.MensagemSAT = LeMensagem(resposta);
    if (r.EnviadoComSucesso) { // 6.
        // Number, key and XML are read from the component after the send, while the serial comes
        // from the settings. The key is passed on as it stands; TAutenticadorSAT removes its
        // prefix.
        const TCFeFields& cfe = FACBrSAT->CFe().Campos();
        r.NumeroSAT = FNumeroSAT;
        r.NumeroCFe = cfe.Ide.nCFe;
        r.XMLRetorno = FACBrSAT->CFe().XMLOriginal();
        r.ChaveAcesso = cfe.ID;
    } else { // 7.
        Falhou(r.MensagemSAT, "CF-e-SAT não foi autenticado.");
    }
    return r;
}

TRetornoCancelaVenda TControladorSAT::CancelaVenda() {
    TRetornoCancelaVenda r;                        // 1.
    std::lock_guard<std::mutex> trava(TravaSAT()); // 2. and 7.
    TConversaSAT conversa(*FACBrSAT);
    // Must come before the send, since it also sets the FChaveCancelamento passed below.
    const std::string xml = GeraXMLCancelamento();          // 3.
    FACBrSAT->CancelarUltimaVenda(FChaveCancelamento, xml); // 4.
    const TSATResposta& resposta = FACBrSAT->Resposta();
    // Any other return code is a refusal: it is logged and returned with the XML fields unfilled,
    // not thrown.
    r.CanceladoComSucesso = resposta.codigoDeRetorno == 7000; // 5.
    r.NumeroSessao = resposta.numeroSessao;
    r.MensagemSAT = LeMensagem(resposta);
    if (r.CanceladoComSucesso) { // 6.
        r.XMLCancelamento = FACBrSAT->CFeCanc().XMLOriginal();
        r.XMLRetorno = FACBrSAT->CFeCanc().XMLOriginal();
    } else {
        Falhou(r.MensagemSAT, "CF-e-SAT não foi cancelado.");
    }
    return r;
}

TRetornoConsultaSAT TControladorSAT::ConsultaSAT() {
    TRetornoConsultaSAT r;
    std::lock_guard<std::mutex> trava(TravaSAT());
    TConversaSAT conversa(*FACBrSAT);
    r.ConsultaSAT = FACBrSAT->ConsultarSAT();
    return r;
}

std::unique_ptr<TRetornoConsultaStatusOperacional> TControladorSAT::ConsultaStatusOperacional() {
    auto r = std::make_unique<TRetornoConsultaStatusOperacional>();
    std::lock_guard<std::mutex> trava(TravaSAT());
    TConversaSAT conversa(*FACBrSAT);
    FACBrSAT->ConsultarStatusOperacional();
    // A refused query leaves the status empty rather than reading as an unblocked device.
    if (FACBrSAT->Resposta().codigoDeRetorno != 10000)
        return r;
    const TSATStatus& s = FACBrSAT->Status();
    // True for this one state only; EstadoDeOperacao below gives the text of whichever state was
    // reported.
    r->SATDesbloqueado = s.ESTADO_OPERACAO == TSATEstadoOperacao::eoDesbloqueado;
    r->NumeroSerie = s.NSERIE;
    r->EnderecoMAC = s.LAN_MAC;
    r->StatusLAN = SATStatusLanTexto(s.STATUS_LAN);
    r->NivelBateria = SATNivelBateriaTexto(s.NIVEL_BATERIA);
    r->MemoriaDeTrabalhoTotal = s.MT_TOTAL;
    r->MemoriaDeTrabalhoUsada = s.MT_USADA;
    r->DataHoraAtual = s.DH_ATUAL;
    r->VersaoSoftwareBasico = s.VER_SB;
    r->VersaoLayout = s.VER_LAYOUT;
    r->UltimoCFeEmitido = s.ULTIMO_CFe;
    r->PrimeiroCFeArmazenado = s.LISTA_INICIAL;
    r->UltimoCFeArmazenado = s.LISTA_FINAL;
    r->DataHoraUltimaTransmissaoCFeSEFAZ = s.DH_CFe;
    r->DataHoraUltimaComunicacaoSEFAZ = s.DH_ULTIMA;
    r->DataEmissaoCertificadoInstalado = s.CERT_EMISSAO;
    r->DataVencimentoCertificadoInstalado = s.CERT_VENCIMENTO;
    r->EstadoDeOperacao = SATEstadoOperacaoTexto(s.ESTADO_OPERACAO);
    return r;
}

// The component calls this and ObtemAssinaturaAC through the hooks set in the constructor; both
// answer from copies taken then.
void TControladorSAT::ObtemCodigoAtivacao(std::string& pCodigo) const {
    pCodigo = FCodigoAtivacao;
}

void TControladorSAT::ObtemAssinaturaAC(std::string& pAssinatura) const {
    pAssinatura = FAssinaturaAC;
}

void TControladorSAT::RecebeNumeroSessao(int& pNumeroSessao) {
    // The session numbers given to callers come from the component's answer, not from this field.
    FNumeroSessao = pNumeroSessao;
}

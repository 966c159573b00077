/*
 * Builds ready-to-use NF-e/NFC-e components and signing objects, and supplies the local settings
 * and folders they need. The public factories narrow down to CreateTACBrNFeCfgEmpresa, which
 * creates a component with general defaults and then applies a second pass with the company's
 * certificate, web services and save paths. The second pass relies on values left by the first, so
 * their order matters. Each local setting comes from the middleware's loaded settings when there
 * are some, otherwise from MiddlewareLocal.ini. State registration checking is also offered here
 * and does not depend on the rest.
 */
#include "fiscal/edocs/components/KVUKorvelACBrUtil.h"

#include "fiscal/edocs/components/KVUConversoesACBr.h"
#include "fiscal/middleware/KVUCfgMiddleware.h"
#include "fiscal/middleware/KVUConfiguracaoFiscora.h"
#include "fiscal/middleware/KVUIniMiddleware.h"
#include "fiscal/middleware/KVUMiddleware.h"
#include "platform/dfe/DFeSSL.h"
#include "platform/dfe/NFeComponent.h"
#include "platform/rtl/DocumentValidator.h"
#include "platform/rtl/Encoding.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/Paths.h"
#include "platform/rtl/StrUtils.h"
#include "platform/rtl/TIniFile.h"
#include "shared/base/KVUFuncoes.h"

#include <cmath>

namespace {

constexpr int TimeOutSemModelo = 5000; // ms: the web services of a component with no document model

// The local settings file of the middleware host in the current folder.
std::string ArquivoMiddlewareLocal() {
    // The path follows the process's current folder, not the application folder used for schemas
    // and documents, so changing the current folder changes which file is read.
    return IncludeTrailingPathDelimiter(GetCurrentDir()) + "MiddlewareLocal.ini";
}

// One key of [Sefaz] in MiddlewareLocal.ini: its value or the default, written back (creating the file) only
// when the file did not exist.
template <class T, class Le, class Grava> T LeLocal(const char* pChave, T pPadrao, Le pLe, Grava pGrava) {
    const std::string arquivo = ArquivoMiddlewareLocal();
    // Taken before anything is read or written, so the decision to write back rests on how things
    // stood on entry. A file that already exists is never altered here, even when the key is
    // absent from it.
    const bool existe = FileExists(arquivo);
    TIniFile ini(arquivo);
    T valor = pLe(ini, TIniMiddleware::SecaoSefaz, pChave, pPadrao);
    if (!existe)
        pGrava(ini, TIniMiddleware::SecaoSefaz, pChave, valor);
    return valor;
}

// Binds LeLocal to the integer accessors of TIniFile; the lambdas are the only part that differs
// from one value type to another.
int LeInteiroLocal(const char* pChave, int pPadrao) {
    return LeLocal<int>(
        pChave, pPadrao, [](const TIniFile& i, const char* s, const char* k, int d) { return i.ReadInteger(s, k, d); },
        [](TIniFile& i, const char* s, const char* k, int v) { i.WriteInteger(s, k, v); });
}

// An SSL kind read as its number; a number outside the enumeration reads as the default.
template <class E> E LeTipoLocal(const char* pChave, E pPadrao, E pUltimo) {
    const int valor = LeInteiroLocal(pChave, static_cast<int>(pPadrao));
    // The range is checked before the cast, so no value outside 0 to pUltimo becomes an E. With
    // pUltimo at 3, a stored 7 or -1 gives pPadrao, while the file keeps the number it had.
    return valor < 0 || valor > static_cast<int>(pUltimo) ? pPadrao : static_cast<E>(valor);
}

// Only the exact texts "0" and "1" select the older versions. Anything else, including "2" and
// unknown text, gives veqr200.
TpcnVersaoQrCode VersaoQRCode(const std::string& pTexto) {
    if (pTexto == "0")
        return TpcnVersaoQrCode::veqr000;
    if (pTexto == "1")
        return TpcnVersaoQrCode::veqr100;
    return TpcnVersaoQrCode::veqr200;
}

// Returns a reference into the middleware's configuration, not a copy; both users copy the fields
// out at once and keep no reference.
const TCfgProxy& ProxyMiddleware() {
    return *GetMiddleware().Config()->Proxy.Get();
}

// The deployment's file of service addresses ([DFe] ArquivoServicos of fiscora.ini): every component that writes
// or sends a note reads its addresses there; empty, the built-in test file.
std::string ArquivoServicosDFe() {
    // Read on each call, and trimmed so that an entry made only of spaces counts as empty.
    return Trim(TConfiguracaoFiscora::Atual()->Texto("DFe", "ArquivoServicos", ""));
}

} // namespace

// ---- NF-e and NFC-e ----

std::unique_ptr<TACBrNFe> TKorvelACBrHelper::CreateTACBrNFePadrao(TEnumModeloDocumento pModelo) {
    // Goes through the parameterised factory, so this component also gets the temporary company
    // settings built there, including the state and the save folder.
    return CreateTACBrNFeParans(pModelo, "", "", "", "", "", 0, "");
}

std::unique_ptr<TACBrNFe> TKorvelACBrHelper::CreateTACBrNFeParans(TEnumModeloDocumento pModelo,
                                                                  const std::string& pPathCertificado,
                                                                  const std::string& pSenhaCertificado,
                                                                  const std::string& pNumeroSerieCertificado,
                                                                  const std::string& pCSC, const std::string& pIdCSC,
                                                                  int pIdCSRT, const std::string& pCSRT) {
    // A temporary company configuration lets loose parameters follow the same route as a stored
    // company, so there is one configuration path to maintain. Fields not assigned here keep the
    // defaults of TCfgEmpresa.
    TCfgEmpresa cfg;
    cfg.WebService->UF = "RS";
    cfg.Certificado->Caminho = pPathCertificado;
    cfg.Certificado->Senha = pSenhaCertificado;
    cfg.Certificado->FNumSerie = pNumeroSerieCertificado;
    cfg.Token = pCSC;
    cfg.IdToken = pIdCSC;
    cfg.PathSalvar = GetDirArquivos();
    // The address of a local object is passed on purpose: the settings are read during the call
    // and the pointer is not stored, so the returned component does not depend on cfg.
    return CreateTACBrNFeCfgEmpresa(pModelo, &cfg, pIdCSRT, pCSRT);
}

std::unique_ptr<TACBrNFe> TKorvelACBrHelper::CreateTACBrNFeCfgEmpresa(TEnumModeloDocumento pModelo,
                                                                      const TCfgEmpresa* pCfgEmpresa, int pIdCSRT,
                                                                      const std::string& pCSRT) {
    if (!pCfgEmpresa)
        throw Exception("Configurações da empresa não definidas!");
    // What the configuration below would refuse, refused before any folder or component exists.
    TEnum::AmbienteSEFAZFromInt(pCfgEmpresa->WebService->Ambiente);
    // Called for its effect alone: a configuration that cannot be loaded has to fail here, before
    // CreateTACBrNFe creates the standard folders.
    GetMiddleware().Config();

    auto nfe =
        CreateTACBrNFe(pCfgEmpresa->Certificado->Caminho, pCfgEmpresa->Certificado->Senha,
                       pCfgEmpresa->Certificado->NumSerie(), pCfgEmpresa->Token, pCfgEmpresa->IdToken, pIdCSRT, pCSRT);
    // Has to run after CreateTACBrNFe: it turns on the saving options set to false there and reads
    // the document version chosen there. If it throws, the unique_ptr releases the component.
    ConfiguracaoTACBrNFeCfgEmpresa(nfe.get(), pModelo, pCfgEmpresa, pIdCSRT, pCSRT);
    return nfe;
}

// Algorithms 1: the defaults of every NF-e component.
std::unique_ptr<TACBrNFe> TKorvelACBrHelper::CreateTACBrNFe(const std::string& pPathCertificado,
                                                            const std::string& pSenhaCertificado,
                                                            const std::string& /*pNumeroSerieCertificado*/,
                                                            const std::string& pCSC, const std::string& pIdCSC,
                                                            int pIdCSRT, const std::string& pCSRT) {
    // 1
    CriaDiretoriosPadrao();
    auto nfe = std::make_unique<TACBrNFe>();
    TConfiguracoesNFe& cfg = nfe->Configuracoes();
    // Null when the middleware has no loaded settings. Each use below therefore has a fallback,
    // and the getters called later make the same test for themselves.
    const TIniMiddleware* local = GetMiddleware().Ini();

    // 2
    cfg.Geral.ExibirErroSchema = true;
    cfg.Geral.FormatoAlerta = "TAG:%TAGNIVEL% ID:%ID%/%TAG%(%DESCRICAO%) - %MSG%.";
    cfg.Geral.RetirarAcentos = true;
    cfg.Geral.ValidarDigest = false;
    cfg.Geral.RetirarEspacos = false;
    // Must be set before the schema path is worked out below, since the folder name is built from
    // this version. The company pass does not set it again.
    cfg.Geral.VersaoDF = TpcnVersaoDF::ve400;

    // 3
    cfg.WebServices.Salvar = local ? local->SalvarArquivosEnvioResposta : false;
    cfg.WebServices.AguardarConsultaRet = 2000;
    cfg.WebServices.IntervaloTentativas = 100;
    // Milliseconds, and only a starting value: ConfiguracaoWebServices replaces it with the
    // company's timeout for the document model.
    cfg.WebServices.TimeOut = 30000;
    cfg.WebServices.Tentativas = 5;
    cfg.WebServices.AjustaAguardaConsultaRet = true;
    // Without loaded settings the field is left alone, so the component's own default stays in
    // force.
    if (local)
        cfg.WebServices.TimeOutPorThread = local->TimeOutPorThread;
    cfg.WebServices.SSLType = GetSSLType();
    cfg.WebServices.ArquivoServicos = ArquivoServicosDFe();

    // 4
    cfg.Arquivos.AdicionarLiteral = false;
    // Saving and folder splitting start switched off; the company pass turns most of these flags
    // on once a company's save path is known.
    cfg.Arquivos.Salvar = false;
    cfg.Arquivos.SalvarEvento = false;
    cfg.Arquivos.SepararPorCNPJ = false;
    cfg.Arquivos.SepararPorModelo = false;
    cfg.Arquivos.SepararPorAno = false;
    cfg.Arquivos.SepararPorMes = false;
    cfg.Arquivos.SepararPorDia = false;
    cfg.Arquivos.EmissaoPathNFe = false;
    cfg.Arquivos.SalvarApenasNFeProcessadas = local ? local->SalvarApenasNFeProcessadas : true;
    cfg.Arquivos.DownloadDFe.SepararPorNome = false;

    // 5 to 7
    const bool usaNT = ConfiguracaoNT2018_005(&cfg.Geral);
    // No company environment is known yet, so production is assumed. The company pass computes the
    // path again with the real environment.
    cfg.Arquivos.PathSchemas = PathSchemasTACBrNFeVersaoDF(TDFeEnvironment::Production, usaNT, cfg.Geral.VersaoDF);

    // 8
    cfg.Arquivos.PathSalvar = GetDirArquivos();
    // One folder serves notes, voided numbers, events and downloads alike until the company pass
    // puts its own path in all of them.
    cfg.Arquivos.PathNFe = cfg.Arquivos.PathSalvar;
    cfg.Arquivos.PathInu = cfg.Arquivos.PathSalvar;
    cfg.Arquivos.PathEvento = cfg.Arquivos.PathSalvar;
    cfg.Arquivos.DownloadDFe.PathDownload = cfg.Arquivos.PathSalvar;

    // 9 to 11
    ConfiguracaoCertificado(&cfg.Geral, &cfg.Certificados, pPathCertificado, pSenhaCertificado);
    ConfiguracaoCSC(&cfg.Geral, pCSC, pIdCSC);
    ConfiguracaoRespTec(&nfe->Configuracoes().RespTec, pIdCSRT, pCSRT);
    return nfe;
}

// Algorithms 2.
void TKorvelACBrHelper::ConfiguracaoTACBrNFeCfgEmpresa(TACBrNFe* ACBrNFe, TEnumModeloDocumento pModelo,
                                                       const TCfgEmpresa* pCfgEmpresa, int pIdCSRT,
                                                       const std::string& pCSRT) {
    // 1
    if (!pCfgEmpresa)
        throw Exception("Configurações da empresa não definidas!");
    if (!ACBrNFe)
        throw Exception("ACBrNFe não informado!");
    // A reference into the component, so every assignment below takes effect on it directly.
    TConfiguracoesNFe& cfg = ACBrNFe->Configuracoes();
    const TIniMiddleware* local = GetMiddleware().Ini();

    // 2 to 4
    ConfiguracaoCertificado(&cfg.Geral, &cfg.Certificados, pCfgEmpresa->Certificado->Caminho,
                            pCfgEmpresa->Certificado->Senha);
    ConfiguracaoCSC(&cfg.Geral, pCfgEmpresa->Token, pCfgEmpresa->IdToken);
    ConfiguracaoWebServices(&cfg.WebServices, pCfgEmpresa, pModelo);
    // ConfiguracaoWebServices does not set the address file, so it is assigned next to that call
    // to keep a component from any source on the deployment's addresses.
    cfg.WebServices.ArquivoServicos = ArquivoServicosDFe();
    ConfiguracaoRespTec(&cfg.RespTec, pIdCSRT, pCSRT);

    // 5
    cfg.Geral.Salvar = local ? local->SalvarArquivosEnvioResposta : false;
    // The model sets this field here, and the timeout in ConfiguracaoWebServices; both come from
    // the same pModelo and so agree.
    cfg.Geral.ModeloDF = TConvACBr::ConverteModeloDocFiscal(pModelo);

    // 6
    cfg.Arquivos.AdicionarLiteral = false;
    // From here on files are saved, split by CNPJ, model, year, month and day, replacing the flat,
    // unsaved defaults of CreateTACBrNFe.
    cfg.Arquivos.Salvar = true;
    cfg.Arquivos.SalvarEvento = true;
    cfg.Arquivos.SepararPorCNPJ = true;
    cfg.Arquivos.SepararPorModelo = true;
    cfg.Arquivos.SepararPorAno = true;
    cfg.Arquivos.SepararPorMes = true;
    cfg.Arquivos.SepararPorDia = true;
    cfg.Arquivos.EmissaoPathNFe = true;
    cfg.Arquivos.SalvarApenasNFeProcessadas = local ? local->SalvarApenasNFeProcessadas : true;

    // 7, 8
    const bool usaNT = ConfiguracaoNT2018_005(&cfg.Geral);
    cfg.Arquivos.DownloadDFe.SepararPorNome = false;
    // Depends on two earlier steps: the environment set by ConfiguracaoWebServices and the usaNT
    // answer just above. Moved before them, it could pick the schemas of the wrong environment.
    cfg.Arquivos.PathSchemas = PathSchemasTACBrNFeVersaoDF(cfg.WebServices.Ambiente, usaNT, cfg.Geral.VersaoDF);

    // 9; an empty save path stays empty: a lone delimiter would name the root folder
    const std::string salvar = Trim(pCfgEmpresa->PathSalvar);
    cfg.Arquivos.PathSalvar = salvar.empty() ? std::string() : IncludeTrailingPathDelimiter(salvar);
    cfg.Arquivos.PathNFe = cfg.Arquivos.PathSalvar;
    cfg.Arquivos.PathInu = cfg.Arquivos.PathSalvar;
    cfg.Arquivos.PathEvento = cfg.Arquivos.PathSalvar;
    cfg.Arquivos.DownloadDFe.PathDownload = cfg.Arquivos.PathSalvar;
}

// Applies the settings tied to NT 2018.005 and tells the caller whether to use that note's
// schemas. It changes pGeral as well as returning an answer, so it is not a mere query.
bool TKorvelACBrHelper::ConfiguracaoNT2018_005(TGeralConfNFe* pGeral) {
    pGeral->CamposFatObrigatorios = GetCamposFatObrigatorios();
    pGeral->VersaoQRCode = VersaoQRCode(GetVersaoQRCode());
    pGeral->ForcarGerarTagRejeicao938 =
        DataEmVigor(GetDataNT2018_005_vICMSSubstituto()) ? TForcarGeracaoTag::fgtSempre : TForcarGeracaoTag::fgtNunca;
    // Either date in force is enough. When the vICMSSubstituto date already applies, the CSRT date
    // is not read at all.
    return pGeral->ForcarGerarTagRejeicao938 == TForcarGeracaoTag::fgtSempre || DataEmVigor(GetDataNT2018_005_CSRT());
}

// Algorithms 3.
std::string TKorvelACBrHelper::PathSchemasTACBrNFeVersaoDF(TDFeEnvironment pAmbiente, bool pUsaNT_2018_005,
                                                           TpcnVersaoDF pVersao) {
    // Only the digits of the version enter the folder name, so a version written "4.00" gives
    // "Schemas/ve400".
    std::string base = "Schemas/ve" + OnlyDigits(VersaoDFToStr(pVersao));
    if (pUsaNT_2018_005 && DirectoryExists(DiretorioAplicacao(base + "_nt_2018_005")))
        base += "_nt_2018_005";
    // Checked after the note's suffix, so the suffixes add up in a fixed order, as in
    // "Schemas/ve400_nt_2018_005_homologacao". A missing folder just leaves its suffix out and
    // falls back to the more general one; the base folder itself is not checked.
    if (pAmbiente == TDFeEnvironment::Homologation && DirectoryExists(DiretorioAplicacao(base + "_homologacao")))
        base += "_homologacao";
    return DiretorioAplicacao(base);
}

// Algorithms 6.
TRetorno TKorvelACBrHelper::ValidarInscEst(const std::string& pIE, const std::string& pUF) {
    TRetorno r;
    // Starts as an error, so only the branches that accept the registration have to change it.
    r.Tipo = tfErro;
    // A blank registration is accepted, and returns with no normalised text assigned to Mensagem.
    if (Trim(pIE).empty()) {
        r.Tipo = tfOk;
        return r;
    }
    const std::string normalizada = NormalizeStateRegistration(pIE, pUF);
    // "ISENTO" is what a contributor without a registration writes
    const StateRegistrationAnswer resposta = normalizada == "ISENTO" ? srValid : CheckStateRegistration(pIE, pUF);
    // Mensagem has two roles: the normalised registration on success, the reason for refusal
    // otherwise. Callers must look at Tipo before using it.
    if (resposta == srValid) {
        r.Tipo = tfOk;
        r.Mensagem = normalizada;
    } else {
        r.Mensagem = StateRegistrationMessage(resposta);
    }
    return r;
}

// ---- Signing object ----

std::unique_ptr<TDFeSSL> TKorvelACBrHelper::DFeSSLNew(const TCfgEmpresa* pCfgEmpresa) {
    auto ssl = std::make_unique<TDFeSSL>();
    ConfiguracaoDFeSSL(ssl.get(), pCfgEmpresa);
    return ssl;
}

// Fills an existing signing object, so it can also be used to configure one again. Unlike the web
// service step, it accepts a null company and then clears the certificate path and password.
void TKorvelACBrHelper::ConfiguracaoDFeSSL(TDFeSSL* pDFeSSL, const TCfgEmpresa* pCfgEmpresa) {
    if (!pDFeSSL)
        throw Exception("DFeSSL não informado!");
    pDFeSSL->SSLType = GetSSLType();
    pDFeSSL->SSLCryptLib = GetSSLCryptLib();
    pDFeSSL->SSLHttpLib = GetSSLHttpLib();
    pDFeSSL->SSLXmlSignLib = GetSSLXmlSignLib();
    pDFeSSL->ArquivoPFX = pCfgEmpresa ? pCfgEmpresa->Certificado->Caminho : std::string();
    pDFeSSL->Senha = pCfgEmpresa ? pCfgEmpresa->Certificado->Senha : std::string();
    pDFeSSL->NameSpaceURI.clear();
    // The proxy belongs to the middleware's configuration, not to the company, so every company
    // shares it.
    const TCfgProxy& proxy = ProxyMiddleware();
    pDFeSSL->ProxyHost = proxy.Host;
    pDFeSSL->ProxyPort = IntToStr(proxy.Porta);
    pDFeSSL->ProxyUser = proxy.Usuario;
    pDFeSSL->ProxyPass = proxy.Senha;
}

// ---- Private steps shared by the components ----

void TKorvelACBrHelper::ConfiguracaoCertificado(TDFeGeneralSettings* pGeral, TDFeCertificateSettings* pCertificados,
                                                const std::string& pPathCertificado,
                                                const std::string& pSenhaCertificado) {
    if (!pGeral)
        throw Exception("Configurações Gerais não informado!");
    if (!pCertificados)
        throw Exception("Configurações do Certificado não informado!");
    // The libraries are chosen before the certificate's path and password are assigned, and always
    // from the local settings.
    ConfiguracaoSSLLib(pGeral);
    // the 8-bit programs kept these as Windows-1252 text: what 1252 cannot hold is lost the same way
    pCertificados->ArquivoPFX = Win1252ToUtf8(Utf8ToWin1252(pPathCertificado));
    pCertificados->Senha = Win1252ToUtf8(Utf8ToWin1252(pSenhaCertificado));
}

// Sets the four library choices together, each from its own getter and key; SSLType is not among
// them because it belongs to the web service settings.
void TKorvelACBrHelper::ConfiguracaoSSLLib(TDFeGeneralSettings* pGeral) {
    if (!pGeral)
        throw Exception("Configurações Gerais não informado!");
    pGeral->SSLLib = GetSSLLib();
    pGeral->SSLCryptLib = GetSSLCryptLib();
    pGeral->SSLHttpLib = GetSSLHttpLib();
    pGeral->SSLXmlSignLib = GetSSLXmlSignLib();
}

void TKorvelACBrHelper::ConfiguracaoCSC(TGeralConfNFe* pGeral, const std::string& pCSC, const std::string& pIdCSC) {
    if (!pGeral)
        throw Exception("Configurações Gerais da NFe não informado!");
    pGeral->CSC = pCSC;
    pGeral->IdCSC = pIdCSC;
}

void TKorvelACBrHelper::ConfiguracaoRespTec(TRespTecConfNFe* pRespTec, int pIdCSRT, const std::string& pCSRT) {
    if (!pRespTec)
        throw Exception("Objeto de Configurações do Responsável Técnico não informado!");
    pRespTec->IdCSRT = pIdCSRT;
    pRespTec->CSRT = pCSRT;
}

// pModelo is optional because components without a document model use this step too; an empty
// optional equals neither model and so takes the fixed timeout.
void TKorvelACBrHelper::ConfiguracaoWebServices(TDFeWebServiceSettings* pWebServices, const TCfgEmpresa* pCfgEmpresa,
                                                std::optional<TEnumModeloDocumento> pModelo) {
    if (!pWebServices)
        throw Exception("WebServices não informado!");
    if (!pCfgEmpresa)
        throw Exception("Configurações da empresa não definidas!");
    const TCfgWebService& ws = *pCfgEmpresa->WebService.Get();
    pWebServices->UF = ws.UF;
    // The stored number is validated first and converted second, so an unknown environment stops
    // the configuration instead of reaching the component.
    pWebServices->Ambiente = TConvACBr::ConverteAmbienteSEFAZ(TEnum::AmbienteSEFAZFromInt(ws.Ambiente));
    pWebServices->Visualizar = false;
    if (pModelo == TEnumModeloDocumento::mdNFCe)
        pWebServices->TimeOut = ws.TimeOutNFCe * 1000;
    else if (pModelo == TEnumModeloDocumento::mdNFe)
        pWebServices->TimeOut = ws.TimeOutNFe * 1000;
    else
        pWebServices->TimeOut = TimeOutSemModelo;
    const TCfgProxy& proxy = ProxyMiddleware();
    pWebServices->ProxyHost = proxy.Host;
    pWebServices->ProxyPort = IntToStr(proxy.Porta);
    pWebServices->ProxyUser = proxy.Usuario;
    pWebServices->ProxyPass = proxy.Senha;
    pWebServices->SSLType = GetSSLType();
}

// ---- Local settings ----

TSSLLib TKorvelACBrHelper::GetSSLLib() {
    // When the middleware has loaded settings, MiddlewareLocal.ini is neither read nor created.
    // The other getters below follow the same order.
    if (const TIniMiddleware* local = GetMiddleware().Ini())
        return local->SSLLib;
    return LeTipoLocal(TIniMiddleware::ChaveSSLLib, TSSLLib::libWinCrypt, TSSLLib::libCustom);
}

TSSLCryptLib TKorvelACBrHelper::GetSSLCryptLib() {
    if (const TIniMiddleware* local = GetMiddleware().Ini())
        return local->SSLCryptLib;
    // The default is also the highest number accepted, so a larger one in the file comes back to
    // cryWinCrypt.
    return LeTipoLocal(TIniMiddleware::ChaveSSLCryptLib, TSSLCryptLib::cryWinCrypt, TSSLCryptLib::cryWinCrypt);
}

TSSLHttpLib TKorvelACBrHelper::GetSSLHttpLib() {
    if (const TIniMiddleware* local = GetMiddleware().Ini())
        return local->SSLHttpLib;
    return LeTipoLocal(TIniMiddleware::ChaveSSLHttpLib, TSSLHttpLib::httpWinHttp, TSSLHttpLib::httpIndy);
}

TSSLXmlSignLib TKorvelACBrHelper::GetSSLXmlSignLib() {
    if (const TIniMiddleware* local = GetMiddleware().Ini())
        return local->SSLXmlSignLib;
    return LeTipoLocal(TIniMiddleware::ChaveSSLXmlSignLib, TSSLXmlSignLib::xsMsXml, TSSLXmlSignLib::xsLibXml2);
}

TSSLType TKorvelACBrHelper::GetSSLType() {
    if (const TIniMiddleware* local = GetMiddleware().Ini())
        return local->SSLType;
    // Numbers up to LT_SSHv2 are accepted; beyond that the setting falls back to LT_all.
    return LeTipoLocal(TIniMiddleware::ChaveSSLType, TSSLType::LT_all, TSSLType::LT_SSHv2);
}

std::string TKorvelACBrHelper::GetVersaoQRCode() {
    if (const TIniMiddleware* local = GetMiddleware().Ini())
        return local->VersaoQRCode;
    // Kept as text and not checked here; VersaoQRCode turns it into the component's kind, with the
    // same result for "2" as for an unknown text.
    return LeLocal<std::string>(
        TIniMiddleware::ChaveVersaoQRCode, "2",
        [](const TIniFile& i, const char* s, const char* k, const std::string& d) { return i.ReadString(s, k, d); },
        [](TIniFile& i, const char* s, const char* k, const std::string& v) { i.WriteString(s, k, v); });
}

bool TKorvelACBrHelper::GetCamposFatObrigatorios() {
    if (const TIniMiddleware* local = GetMiddleware().Ini())
        return local->CamposFatObrigatorios;
    return LeLocal<bool>(
        TIniMiddleware::ChaveCamposFatObrigatorios, true,
        [](const TIniFile& i, const char* s, const char* k, bool d) { return i.ReadBool(s, k, d); },
        [](TIniFile& i, const char* s, const char* k, bool v) { i.WriteBool(s, k, v); });
}

namespace {

// The default of zero stands for "no date": DataEmVigor never treats it as in force, so a rule
// without a configured date stays off.
TDateTime LeDataLocal(const char* pChave) {
    return LeLocal<TDateTime>(
        pChave, TDateTime(0),
        [](const TIniFile& i, const char* s, const char* k, TDateTime d) { return i.ReadDateTime(s, k, d); },
        [](TIniFile& i, const char* s, const char* k, TDateTime v) { i.WriteDateTime(s, k, v); });
}

} // namespace

TDateTime TKorvelACBrHelper::GetDataNT2018_005_CSRT() {
    if (const TIniMiddleware* local = GetMiddleware().Ini())
        return local->DataNT2018_005_CSRT;
    return LeDataLocal(TIniMiddleware::ChaveDataNT2018_005_CSRT);
}

TDateTime TKorvelACBrHelper::GetDataNT2018_005_vICMSSubstituto() {
    if (const TIniMiddleware* local = GetMiddleware().Ini())
        return local->DataNT2018_005_vICMSSubstituto;
    return LeDataLocal(TIniMiddleware::ChaveDataNT2018_005_vICMSSubstituto);
}

bool TKorvelACBrHelper::DataEmVigor(TDateTime pData) {
    // A TDateTime counts days, with the time of day as the fraction. Flooring Now() gives today at
    // midnight, so a date of 45000 applies from the first moment of day 45000, while 45000.5
    // applies only from day 45001.
    return static_cast<double>(pData) > 0 && std::floor(static_cast<double>(Now())) >= static_cast<double>(pData);
}

// ---- Folders ----

std::string TKorvelACBrHelper::GetDirArquivos() {
    // Only composes the path; creating the folder is left to CriaDiretoriosPadrao.
    return DiretorioAplicacao("Arquivos");
}

std::string TKorvelACBrHelper::GetDirBoletoPDF() {
    // Asking for this path also creates the folder, so a caller can write a PDF there without
    // preparing it first.
    const std::string pasta = DiretorioData(GetDirArquivos() + "Boleto/PDF/");
    ForceDirectories(pasta);
    return pasta;
}

void TKorvelACBrHelper::CriaDiretoriosPadrao() {
    ForceDirectories(GetDirArquivos());
    // Parents are listed before their subfolders. These sit directly under the application folder,
    // not under the one returned by GetDirArquivos.
    for (const char* sub : {"Boleto", "Boleto/Remessa", "Boleto/Retorno"})
        ForceDirectories(DiretorioAplicacao(sub));
    // Called only because it creates the PDF folder; the returned path is not needed here.
    GetDirBoletoPDF();
    for (const char* sub : {"Logs", "images", "images/LogoBoleto", "images/LogoBoleto/Colorido",
                            "images/LogoBoleto/PretoBranco", "Report", "Report/DAV"})
        ForceDirectories(DiretorioAplicacao(sub));
}

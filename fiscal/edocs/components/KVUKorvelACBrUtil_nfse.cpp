/*
 * Builds a service invoice component, ready to use, from the company and proxy settings. Required
 * settings are checked first, then the certificate is looked up by serial number in the folder
 * named by the configuration file. After that the directories and the component are created, and
 * its general, file, web service and optional report settings are filled in. Order matters: the
 * city code is set before the municipal setup runs, and xProvedor is read after it. Problems found
 * on the way are thrown as exceptions, so the caller gets a fully configured component or none.
 */
#include "fiscal/edocs/components/KVUKorvelACBrUtil.h"

#include "fiscal/edocs/components/KVUConversoesACBr.h"
#include "fiscal/middleware/KVUArquivoConfiguracaoFiscora.h"
#include "fiscal/middleware/KVUCfgMiddleware.h"
#include "fiscal/middleware/KVUIniMiddleware.h"
#include "fiscal/middleware/KVUMiddleware.h"
#include "platform/crypto/Pkcs12Certificate.h"
#include "platform/dfe/NFSeComponent.h"
#include "platform/dfe/report/NFSeDANFSeReport.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/Paths.h"
#include "platform/rtl/StrUtils.h"
#include "platform/rtl/TIniFile.h"
#include "platform/rtl/TrimView.h"
#include "shared/base/KVUFuncoes.h"

namespace {

// The certificate chosen by serial number: the PKCS #12 file of the certificate folder whose serial it is,
// opened with the company's password. Files that do not open with it are someone else's and are passed by.
std::string ArquivoCertificadoPorSerie(const std::string& pSerie, const std::string& pSenha) {
    // A missing key reads as an empty text and ends in the error below, so the search does not
    // start without a configured folder.
    const std::string configuracao = CaminhoConfiguracaoFiscora();
    const std::string pasta = TIniFile(configuracao).ReadString("DFe", "PastaCertificados", "");
    if (IsBlank(pasta))
        throw Exception("Pasta dos certificados não configurada ([DFe] PastaCertificados de " + configuracao + ").");
    const std::string raiz = IncludeTrailingPathDelimiter(pasta);
    // FindFiles gives names relative to the folder, so each is joined to raiz, whose trailing
    // delimiter makes plain concatenation enough.
    for (const std::string& nome : FindFiles(raiz, "*")) {
        const std::string arquivo = raiz + nome;
        TPkcs12CertificateInfo info;
        try {
            info = ReadPkcs12CertificateInfo(arquivo, pSenha);
        } catch (const ECryptoError&) {
            // Only ECryptoError means "try the next file"; an exception of another type leaves the
            // loop and reaches the caller.
            continue;
        }
        if (!SameCertificateSerial(info.SerialNumber, pSerie))
            continue;
        const TDateTime agora = Now();
        // Both ends of the period still count as valid. A matching certificate outside it ends the
        // search with an error, and no later file is tried.
        if (static_cast<double>(agora) > static_cast<double>(info.ValidTo) ||
            static_cast<double>(agora) < static_cast<double>(info.ValidFrom))
            throw Exception("Certificado de número de série " + pSerie + " fora da validade (" +
                            DateToStr(info.ValidFrom) + " a " + DateToStr(info.ValidTo) + ").");
        return arquivo;
    }
    // Also reached when the password opened none of the files, since those were skipped without a
    // message.
    throw Exception("Certificado de número de série " + pSerie + " não encontrado em " + raiz + ".");
}

} // namespace

// Algorithms 7.
std::unique_ptr<TACBrNFSe> TKorvelACBrHelper::GetNewACBrNFSe(const TCfgEmpresa* pCfgEmpresa, const TCfgProxy* pCfgProxy,
                                                             bool pDANFE) {
    // 1
    if (!pCfgEmpresa)
        throw Exception("Objeto pCfgEmpresa não instanciado.");
    const TCfgEmpresa& emp = *pCfgEmpresa;
    const TCfgDadosNFSe& dados = *emp.DadosNFSe.Get();
    const TCfgWebServiceNFSe& ws = *emp.WebServiceNFSe.Get();
    if (IsBlank(dados.NumeroSerieDoCertificado))
        throw Exception("Número de Série do certificado não informado no Servanta para o CNPJ " + emp.CNPJ + ".");
    if (IsBlank(dados.InscricaoMunicipal))
        throw Exception("Inscrição Municipal não informada no Servanta para o CNPJ " + emp.CNPJ + ".");
    if (IsBlank(ws.CodigoMunicipioIbge))
        throw Exception("Município não informado nas configurações de WebService da NFS-e no Servanta para o CNPJ " +
                        emp.CNPJ + ".");
    if (IsBlank(emp.Nome))
        throw Exception("Razão Social (Nome) não informado no Servanta para o CNPJ " + emp.CNPJ + ".");
    if (!pCfgProxy)
        throw Exception("Objeto pCfgProxy não instanciado.");
    // The lookup comes before the directories and the component are created, so a missing or
    // expired certificate leaves nothing half built.
    const std::string certificado = ArquivoCertificadoPorSerie(dados.NumeroSerieDoCertificado, emp.Certificado->Senha);

    // 2
    CriaDiretoriosPadrao();
    auto nfse = std::make_unique<TACBrNFSe>();
    TConfiguracoesNFSe& cfg = nfse->Configuracoes();
    // May be null. The flags taken from it below then fall back to not saving the exchanged files
    // and to saving processed invoices only.
    const TIniMiddleware* local = GetMiddleware().Ini();

    // 3
    TGeralConfNFSe& geral = cfg.Geral;
    geral.SSLLib = TSSLLib::libCapicom;
    cfg.Certificados.NumeroSerie = dados.NumeroSerieDoCertificado;
    cfg.Certificados.VerificarValidade = true;
    cfg.Certificados.ArquivoPFX = certificado;
    cfg.Certificados.Senha = emp.Certificado->Senha;
    geral.Salvar = local ? local->SalvarArquivosEnvioResposta : false;
    geral.PathIniCidades = DiretorioAplicacao("NFSeConfig/ArqINI");
    geral.PathIniProvedor = geral.PathIniCidades;
    // The text "3550308" becomes the number 3550308; a text that does not parse becomes 0.
    geral.CodigoMunicipio = StrToIntDef(ws.CodigoMunicipioIbge, 0);
    geral.UsuarioWeb = ws.Usuario;
    geral.SenhaWeb = ws.Senha;
    geral.Emitente.CNPJ = emp.CNPJ;
    geral.Emitente.InscMun = dados.InscricaoMunicipal;
    geral.Emitente.RazSocial = emp.Nome;
    geral.Emitente.WSUser = ws.Usuario;
    geral.Emitente.WSSenha = ws.Senha;
    geral.Emitente.WSFraseSecr.clear();
    // Runs once the city code, the ini paths and the issuer are in place; moved further up, it
    // would work without them.
    nfse->SetConfigMunicipio();
    geral.ConsultaLoteAposEnvio = false;
    geral.RetirarEspacos = false;

    // 4
    TArquivosConfNFSe& arq = cfg.Arquivos;
    arq.AdicionarLiteral = true;
    arq.EmissaoPathNFSe = true;
    arq.SepararPorModelo = true;
    arq.SepararPorAno = true;
    arq.SepararPorMes = true;
    arq.SepararPorDia = true;
    arq.SepararPorCNPJ = true;
    // All five paths take the company's one save folder, which leaves the separation of documents
    // to the Separar flags above.
    arq.PathGer = emp.PathSalvar;
    arq.PathRPS = emp.PathSalvar;
    arq.PathNFSe = emp.PathSalvar;
    arq.PathCan = emp.PathSalvar;
    arq.PathSalvar = emp.PathSalvar;
    // xProvedor is not assigned in this method, so this line has to stay after SetConfigMunicipio.
    arq.PathSchemas = DiretorioAplicacao("NFSeConfig/Schemas/" + geral.xProvedor);
    arq.Salvar = true;
    arq.SalvarApenasNFSeProcessadas = local ? local->SalvarApenasNFeProcessadas : true;
    arq.NomeLongoNFSe = true;

    // 5
    TWebServicesConfNFSe& web = cfg.WebServices;
    web.Salvar = local ? local->SalvarArquivosEnvioResposta : false;
    web.Ambiente = TConvACBr::ConverteAmbienteSEFAZ(ws.Ambiente);
    web.Visualizar = false;
    web.ProxyHost = pCfgProxy->Host;
    web.ProxyPort = IntToStr(pCfgProxy->Porta);
    web.ProxyUser = pCfgProxy->Usuario;
    web.ProxyPass = pCfgProxy->Senha;
    // An IBGE city code starts with the two digits of its state: from "3550308", Copy, which
    // counts from 1, takes "35", and state code 35 gives SP.
    web.UF = TEnum::UFToSigla(TEnum::UFFromCodigoIbge(StrToIntDef(Copy(ws.CodigoMunicipioIbge, 1, 2), 0)));
    // the city's service is checked against the same CA file as the state's
    web.ArquivoCA = Trim(TIniFile(CaminhoConfiguracaoFiscora()).ReadString("DFe", "CAFile", ""));

    // 6
    if (pDANFE) {
        auto danfse = std::make_unique<TACBrNFSeDANFSeFR>();
        danfse->Logo = emp.ImpressaoNFe->LogoMarca;
        danfse->PrestLogo = emp.ImpressaoNFSe->LogoMarcaPrestador;
        danfse->Prefeitura = emp.ImpressaoNFSe->LogoMarcaPrefeitura;
        danfse->PathPDF = GetDirArquivos() + "PDF_NFSE";
        // No separator is added here, so the directory function has to return the path with its
        // trailing delimiter.
        danfse->FastFile = DiretorioAplicacao("NFSeConfig/Report") + "DANFSEPadrao.fr3";
        danfse->TipoDANFSE = TTipoDANFSE::tpPadrao;
        danfse->ModoSilencioso = true;
        // Ownership passes to the component; danfse is empty after this line.
        nfse->SetDANFSE(std::move(danfse));
    }
    return nfse;
}

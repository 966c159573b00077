#pragma once

#include "platform/dfe/DFeConfiguration.h"
#include "platform/dfe/NFeSettings.h"
#include "platform/dfe/SslKinds.h"
#include "platform/rtl/TDateTime.h"
#include "shared/base/KVURetorno.h"
#include "shared/enums/KVUEnumeradores.h"

#include <memory>
#include <optional>
#include <string>

class TACBrBlocoX;
class TACBrNFe;
class TACBrNFeDANFEFR;
class TACBrNFSe;
class TACBrPAF;
class TACBrSAT;
class TCfgEmpresa;
class TCfgProxy;
class TCfgSAT;
class TDFeSSL;

// Creates and configures the fiscal components; every operation belongs to the class, the caller owns
// what it gets. Folders are built under the current directory.
class TKorvelACBrHelper {
public:
    // NF-e and NFC-e.

    // A component for the model with no certificate, CSC or CSRT (state RS, a fresh web-service setting).
    static std::unique_ptr<TACBrNFe> CreateTACBrNFePadrao(TEnumModeloDocumento pModelo);
    // The same from the given certificate, CSC and CSRT, documents saved under the files folder.
    static std::unique_ptr<TACBrNFe>
    CreateTACBrNFeParans(TEnumModeloDocumento pModelo, const std::string& pPathCertificado,
                         const std::string& pSenhaCertificado, const std::string& pNumeroSerieCertificado,
                         const std::string& pCSC, const std::string& pIdCSC, int pIdCSRT, const std::string& pCSRT);
    // A component with the defaults, then configured for the company.
    static std::unique_ptr<TACBrNFe> CreateTACBrNFeCfgEmpresa(TEnumModeloDocumento pModelo,
                                                              const TCfgEmpresa* pCfgEmpresa, int pIdCSRT,
                                                              const std::string& pCSRT);
    // Reconfigures a component for a company and model.
    static void ConfiguracaoTACBrNFeCfgEmpresa(TACBrNFe* ACBrNFe, TEnumModeloDocumento pModelo,
                                               const TCfgEmpresa* pCfgEmpresa, int pIdCSRT, const std::string& pCSRT);
    // Schemas/ve<version>, with "_nt_2018_005" and "_homologacao" when those folders exist and apply.
    static std::string PathSchemasTACBrNFeVersaoDF(TDFeEnvironment pAmbiente, bool pUsaNT_2018_005,
                                                   TpcnVersaoDF pVersao);
    // tfOk with the registration normalised, or tfErro with the checker's text; an empty one is valid.
    static TRetorno ValidarInscEst(const std::string& pIE, const std::string& pUF);

    // DANFE and event reports; the report is bound to the component and owned by the caller.
    static std::unique_ptr<TACBrNFeDANFEFR> ACBrNFeDANFEFRNew(TACBrNFe* ACBrNFe, const TCfgEmpresa* pCfgEmpresa,
                                                              const std::string& pImpressora, bool pSetImpressora);
    static void ConfiguracaoTACBrNFeDANFEFR(TACBrNFeDANFEFR* ACBrNFeDANFEFR, const TCfgEmpresa* pCfgEmpresa,
                                            const std::string& pImpressora, bool pSetImpressora);
    static std::unique_ptr<TACBrNFeDANFEFR> ACBrNFeDANFEFREventoNew(TACBrNFe* ACBrNFe, const TCfgEmpresa* pCfgEmpresa,
                                                                    const std::string& pImpressora,
                                                                    bool pSetImpressora);
    static void ConfiguracaoTACBrNFeDANFEFREvento(TACBrNFeDANFEFR* ACBrNFeDANFEFR, const TCfgEmpresa* pCfgEmpresa,
                                                  const std::string& pImpressora, bool pSetImpressora);

    // CF-e SAT; either argument may be null.
    static std::unique_ptr<TACBrSAT> ACBrSATNew(const TCfgSAT* pCfgSAT, const TCfgEmpresa* pCfgEmpresa);
    static void ConfiguracaoTACBrSATCfgSAT(TACBrSAT* ACBrSAT, const TCfgSAT* pCfgSAT);
    static void ConfiguracaoTACBrSATCfgEmpresa(TACBrSAT* ACBrSAT, const TCfgEmpresa* pCfgEmpresa);
    static void ConfiguracaoTACBrSATCfgSATCfgEmpresa(TACBrSAT* ACBrSAT, const TCfgSAT* pCfgSAT,
                                                     const TCfgEmpresa* pCfgEmpresa);

    // NF-e of services: every check comes before anything is created. The certificate is the PKCS #12 file of
    // [DFe] PastaCertificados (fiscora.ini) whose serial is the company's NFS-e serial.
    static std::unique_ptr<TACBrNFSe> GetNewACBrNFSe(const TCfgEmpresa* pCfgEmpresa, const TCfgProxy* pCfgProxy,
                                                     bool pDANFE);

    // The signing and transport object.
    static std::unique_ptr<TDFeSSL> DFeSSLNew(const TCfgEmpresa* pCfgEmpresa);
    static void ConfiguracaoDFeSSL(TDFeSSL* pDFeSSL, const TCfgEmpresa* pCfgEmpresa);

    // PAF-ECF (defined in the paf library of this folder).

    // A PAF-ECF file writer with its own EAD signing off: the developer register Z2 from the arguments, each
    // blank one taking the software house's setting, and the program register Z3. Values that end up blank
    // raise: CNPJ, company name, then laudo, name and version.
    static std::unique_ptr<TACBrPAF> ACBrPAFNew(const std::string& pDesenvCnpj, const std::string& pDesenvIE,
                                                const std::string& pDesenvIM, const std::string& pDesenvNome,
                                                const std::string& pDesenvUF, const std::string& pFiscoraNome,
                                                const std::string& pFiscoraVersao, const std::string& pFiscoraLaudo);

    // A Bloco X component with layout 02.06 and its PAF-ECF part filled: a blank developer CNPJ or name
    // takes the software house's setting; with pValidaDesenvolvedor and pValidaFiscora the values that end
    // up blank raise, in that order. With a company the component gets its settings. The state and
    // municipal registrations are not used.
    static std::unique_ptr<TACBrBlocoX>
    ACBrBlocoXNew(const std::string& pDesenvCnpj, const std::string& pDesenvIE, const std::string& pDesenvIM,
                  const std::string& pDesenvNome, const std::string& pFiscoraNome, const std::string& pFiscoraVersao,
                  const std::string& pFiscoraCredenciamento, bool pValidaDesenvolvedor, bool pValidaFiscora,
                  const TCfgEmpresa* pCfgEmpresa);

    // The company's certificate, its web services (5000 ms, the middleware's proxy, the configured SSL
    // kind), saved messages and the file folders under its save path.
    static void ConfiguracaoTACBrBlocoXCfgEmpresa(TACBrBlocoX* ACBrBlocoX, const TCfgEmpresa* pCfgEmpresa);

    // Folders.

    // <current>/Arquivos/
    static std::string GetDirArquivos();
    // <files>/Boleto/PDF/yyyy/mm/dd/, created when missing.
    static std::string GetDirBoletoPDF();
    // The default folder tree, each folder created when missing.
    static void CriaDiretoriosPadrao();

private:
    static void ConfiguracaoCertificado(TDFeGeneralSettings* pGeral, TDFeCertificateSettings* pCertificados,
                                        const std::string& pPathCertificado, const std::string& pSenhaCertificado);
    static void ConfiguracaoSSLLib(TDFeGeneralSettings* pGeral);
    static void ConfiguracaoCSC(TGeralConfNFe* pGeral, const std::string& pCSC, const std::string& pIdCSC);
    static void ConfiguracaoRespTec(TRespTecConfNFe* pRespTec, int pIdCSRT, const std::string& pCSRT);
    // No model: the 5000 ms of a component without a document model.
    static void ConfiguracaoWebServices(TDFeWebServiceSettings* pWebServices, const TCfgEmpresa* pCfgEmpresa,
                                        std::optional<TEnumModeloDocumento> pModelo);
    static std::unique_ptr<TACBrNFe> CreateTACBrNFe(const std::string& pPathCertificado,
                                                    const std::string& pSenhaCertificado,
                                                    const std::string& pNumeroSerieCertificado, const std::string& pCSC,
                                                    const std::string& pIdCSC, int pIdCSRT, const std::string& pCSRT);
    // CamposFatObrigatorios, the QR-code version and the rejection-938 tag; answers whether the schemas of
    // NT 2018.005 apply.
    static bool ConfiguracaoNT2018_005(TGeralConfNFe* pGeral);

    // The host's settings, else key of [Sefaz] in MiddlewareLocal.ini of the current folder (the default
    // when missing, written there only when the file does not exist).
    static TSSLLib GetSSLLib();
    static TSSLCryptLib GetSSLCryptLib();
    static TSSLHttpLib GetSSLHttpLib();
    static TSSLXmlSignLib GetSSLXmlSignLib();
    static TSSLType GetSSLType();
    static std::string GetVersaoQRCode();
    static bool GetCamposFatObrigatorios();
    static TDateTime GetDataNT2018_005_CSRT();
    static TDateTime GetDataNT2018_005_vICMSSubstituto();
    // A dated setting is in force from its day on; 0 never is.
    static bool DataEmVigor(TDateTime pData);
};

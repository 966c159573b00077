#pragma once

#include "platform/devices/ChequePrinterKinds.h"
#include "platform/devices/ScaleKinds.h"
#include "platform/dfe/DFeConfiguration.h"
#include "platform/dfe/NFeSettings.h"
#include "platform/dfe/SslKinds.h"
#include "platform/rtl/TDateTime.h"
#include "shared/base/KVURetorno.h"
#include "shared/enums/KVUEnumeradores.h"

#include <memory>
#include <optional>
#include <string>

class TACBrBAL;
class TACBrBoleto;
class TACBrBoletoFCFR;
class TACBrCHQ;
class TACBrConsultaCNPJ;
class TACBrConsultaCPF;
class TACBrDevice;
class TACBrETQ;
class TACBrNFe;
class TACBrNFeDANFEFR;
class TACBrNFeDANFeESCPOS;
class TACBrNFSe;
class TACBrPosPrinter;
class TACBrSAT;
class TACBrSATExtratoESCPOS;
class TCfgDevice;
class TCfgEmpresa;
class TCfgProxy;
class TCfgSAT;
class TContaBancaria;
class TDFeSSL;
class TImpressora;
class TKorvelACBrHTTP;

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

    // CF-e SAT. A component for the device and the company; either may be null, and its part is then left
    // out. Files are not kept until a company gives its folder; the log goes to ACBrSAT.log in the log folder.
    static std::unique_ptr<TACBrSAT> ACBrSATNew(const TCfgSAT* pCfgSAT, const TCfgEmpresa* pCfgEmpresa);
    // The device part: access model, library, code page and UTF-8 on the device; environment and input layout
    // version (0.07 at least) on the CF-e settings.
    static void ConfiguracaoTACBrSATCfgSAT(TACBrSAT* ACBrSAT, const TCfgSAT* pCfgSAT);
    // The company part: the emitter's CNPJ and the folders under its save path, files kept.
    static void ConfiguracaoTACBrSATCfgEmpresa(TACBrSAT* ACBrSAT, const TCfgEmpresa* pCfgEmpresa);
    // Both parts, both settings checked first.
    static void ConfiguracaoTACBrSATCfgSATCfgEmpresa(TACBrSAT* ACBrSAT, const TCfgSAT* pCfgSAT,
                                                     const TCfgEmpresa* pCfgEmpresa);

    // NF-e of services: every check comes before anything is created. The certificate is the PKCS #12 file of
    // [DFe] PastaCertificados (fiscora.ini) whose serial is the company's NFS-e serial.
    static std::unique_ptr<TACBrNFSe> GetNewACBrNFSe(const TCfgEmpresa* pCfgEmpresa, const TCfgProxy* pCfgProxy,
                                                     bool pDANFE);

    // The signing and transport object.
    static std::unique_ptr<TDFeSSL> DFeSSLNew(const TCfgEmpresa* pCfgEmpresa);
    static void ConfiguracaoDFeSSL(TDFeSSL* pDFeSSL, const TCfgEmpresa* pCfgEmpresa);

    // Bank slips, POS printing, devices, look-ups and HTTP (KVUKorvelACBrUtil_dispositivos.cpp).

    // The component with its folders and, with an account (may be null), the account's settings.
    static std::unique_ptr<TACBrBoleto> ACBrBoletoNew(const TContaBancaria* pContaBancaria);
    // The assignor, bank, agency, account and wallet of the account; the holder's first address.
    static void ConfiguracaoTACBrBoletoContaBancaria(TACBrBoleto* ACBrBoleto, const TContaBancaria* pContaBancaria);
    // The report: logos by the company's colour setting, printer, layout and the template of the account.
    static std::unique_ptr<TACBrBoletoFCFR> ACBrBoletoFCFRNew(const TContaBancaria* pContaBancaria,
                                                              const TCfgEmpresa* pCfgEmpresa,
                                                              const std::string& pNomeImpressora);

    static std::unique_ptr<TACBrPosPrinter> ACBrPosPrinterNew(TEnumModeloImpressora pModelo);
    // Model, code page and QR-code module width; miNenhuma leaves the printer as it is.
    static void SetModeloACBrPosPrinter(TACBrPosPrinter* ACBrPosPrinter, TEnumModeloImpressora pModelo);
    // The NFC-e DANFE on the POS printer, made the component's DANFE.
    static std::unique_ptr<TACBrNFeDANFeESCPOS> ACBrNFeDANFeESCPOSNew(TACBrNFe* ACBrNFe,
                                                                      TACBrPosPrinter* ACBrPosPrinter);
    static std::unique_ptr<TACBrSATExtratoESCPOS> ACBrSATExtratoESCPOSNew(TACBrPosPrinter* ACBrPosPrinter);

    // Scale and cheque printer on the serial device of the settings.
    static std::unique_ptr<TACBrBAL> ACBrBALNew(TACBrBALModelo pModelo, const TCfgDevice* pCfgDevice);
    static void ConfiguracaoTACBrBALCfgDevice(TACBrBAL* ACBrBAL, TACBrBALModelo pModelo, const TCfgDevice* pCfgDevice);
    static std::unique_ptr<TACBrCHQ> ACBrCHQNew(TACBrCHQModelo pModelo, const TCfgDevice* pCfgDevice,
                                                const std::string& pArquivoBemaFiINI);
    static void ConfiguracaoTACBrCHQCfgDevice(TACBrCHQ* ACBrCHQ, TACBrCHQModelo pModelo, const TCfgDevice* pCfgDevice,
                                              const std::string& pArquivoBemaFiINI);
    // The label printer of the printer record.
    static std::unique_ptr<TACBrETQ> ACBrETQNew(const TImpressora* pImpressora);
    static void ConfiguracaoACBrETQImpressora(TACBrETQ* ACBrETQ, const TImpressora* pImpressora);

    // The look-ups with the middleware's proxy, the IBGE search off.
    static std::unique_ptr<TACBrConsultaCNPJ> ACBrConsultaCNPJNew();
    static void ConfiguracaoTACBrConsultaCNPJCfgEmpresa(TACBrConsultaCNPJ* ACBrConsultaCNPJ);
    static std::unique_ptr<TACBrConsultaCPF> ACBrConsultaCPFNew();
    static void ConfiguracaoTACBrConsultaCPFCfgEmpresa(TACBrConsultaCPF* ACBrConsultaCPF);

    // An HTTP client through the middleware's proxy; both settings must be given.
    static std::unique_ptr<TKorvelACBrHTTP> KorvelACBrHTTPNew(const TCfgEmpresa* pCfgEmpresa,
                                                              const TCfgProxy* pCfgProxy);

    // Folders.

    // <current>/Arquivos/
    static std::string GetDirArquivos();
    // <files>/Boleto/PDF/yyyy/mm/dd/, created when missing.
    static std::string GetDirBoletoPDF();
    // The default folder tree, each folder created when missing.
    static void CriaDiretoriosPadrao();

    // Certificate and web-service settings, shared with the PAF-ECF's components.
    static void ConfiguracaoCertificado(TDFeGeneralSettings* pGeral, TDFeCertificateSettings* pCertificados,
                                        const std::string& pPathCertificado, const std::string& pSenhaCertificado);
    // No model: the 5000 ms of a component without a document model.
    static void ConfiguracaoWebServices(TDFeWebServiceSettings* pWebServices, const TCfgEmpresa* pCfgEmpresa,
                                        std::optional<TEnumModeloDocumento> pModelo);

private:
    // The port, speed, line, flow, block and log settings of a scale's or cheque printer's device.
    static void ConfiguracaoACBrDevice(TACBrDevice* pACBrDevice, const TCfgDevice* pCfgDevice);
    // <current>/Report/ + the layout's template, the bank's own variant when present.
    static std::string GetArquivoBoletoFR(TEnumLayoutBoleto pLayout, const std::string& pNomeArquivoPersonalizado,
                                          const std::string& pCodigoBanco);
    static void ConfiguracaoSSLLib(TDFeGeneralSettings* pGeral);
    static void ConfiguracaoCSC(TGeralConfNFe* pGeral, const std::string& pCSC, const std::string& pIdCSC);
    static void ConfiguracaoRespTec(TRespTecConfNFe* pRespTec, int pIdCSRT, const std::string& pCSRT);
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

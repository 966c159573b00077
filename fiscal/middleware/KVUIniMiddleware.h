/*
 * Holds the middleware's local settings as plain fields, whose defaults stand until the host
 * assigns other values, and owns the connection data of the local vault. Nothing is read from disk
 * here; the constants only name where some of the settings are found.
 */
#pragma once

#include "fiscal/middleware/KVUIniGuardaLocal.h"
#include "platform/dfe/SslKinds.h"
#include "platform/rtl/TDateTime.h"

#include <memory>
#include <string>

// The local settings of the middleware host, as the host hands them over.
class TIniMiddleware {
public:
    TIniMiddleware();
    // Virtual, so a derived settings object can be deleted through a pointer to this class.
    virtual ~TIniMiddleware();
    // Copying is ruled out because the vault settings have a single owner.
    TIniMiddleware(const TIniMiddleware&) = delete;
    TIniMiddleware& operator=(const TIniMiddleware&) = delete;

    // Made on first use; owned.
    TIniGuardaLocal* GuardaLocal();
    // Frees the one it replaces.
    void SetObjGuardaLocal(std::unique_ptr<TIniGuardaLocal> pGuardaLocal);

    bool VersaoBeta = false;
    std::string Chave;
    bool SalvarArquivosEnvioResposta = false;
    bool SalvarApenasNFeProcessadas = false;
    std::string VersaoQRCode = "2";
    bool SemGtinVazio = false;
    // Starts as true, unlike most switches here, so a host that leaves it alone gets it switched
    // on.
    bool CamposFatObrigatorios = true;
    bool GerarTrace = false;
    bool TimeOutPorThread = true;
    int TentativasConsultaRetNFe = 0;
    bool EnvioEmailAtivo = true;
    TDateTime DataNT2018_005_CSRT;            // 0: unset
    TDateTime DataNT2018_005_vICMSSubstituto; // 0: unset
    std::string DebugMonitor;
    // The library defaults are those of Windows (WinCrypt, MSXML, WinHTTP), so a host on another
    // platform has to choose others.
    TSSLLib SSLLib = TSSLLib::libWinCrypt;
    TSSLXmlSignLib SSLXmlSignLib = TSSLXmlSignLib::xsMsXml;
    TSSLCryptLib SSLCryptLib = TSSLCryptLib::cryWinCrypt;
    TSSLType SSLType = TSSLType::LT_TLSv1_2;
    TSSLHttpLib SSLHttpLib = TSSLHttpLib::httpWinHttp;
    bool BoletoInstrucaoEndereco = true;
    TDateTime BlocoX_DataInicio;

    // Section and keys of MiddlewareLocal.ini for the settings read from it.
    static constexpr const char* SecaoSefaz = "Sefaz";
    // These texts must match the ini files in use; a renamed key would no longer find its entry.
    static constexpr const char* ChaveVersaoQRCode = "versao_qrcode";
    static constexpr const char* ChaveCamposFatObrigatorios = "campos_fat_obrigatorios";
    static constexpr const char* ChaveDataNT2018_005_CSRT = "nt_2018_005_csrt";
    static constexpr const char* ChaveDataNT2018_005_vICMSSubstituto = "nt_2018_005_vicmssubstituto";
    static constexpr const char* ChaveSSLLib = "ssllib";
    static constexpr const char* ChaveSSLXmlSignLib = "sslxmlsignlib";
    static constexpr const char* ChaveSSLCryptLib = "sslcryptlib";
    static constexpr const char* ChaveSSLType = "ssltype";
    static constexpr const char* ChaveSSLHttpLib = "sslhttplib";

private:
    // Null until GuardaLocal() is first called or an object is handed over.
    std::unique_ptr<TIniGuardaLocal> FGuardaLocal;
};

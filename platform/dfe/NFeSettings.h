#pragma once

#include "platform/dfe/DFeConfiguration.h"
#include "platform/dfe/NFeKinds.h"

#include <string>

// Layout version of the notes.
enum class TpcnVersaoDF { ve200, ve300, ve310, ve400 };
// Version of the NFC-e QR code.
enum class TpcnVersaoQrCode { veqr000, veqr100, veqr200 };
// When the group of rejection 938 (vICMSSubstituto) is written.
enum class TForcarGeracaoTag { fgtNunca, fgtSomenteProducao, fgtSempre };

// "2.00", "3.00", "3.10" or "4.00".
std::string VersaoDFToStr(TpcnVersaoDF versao);

// The general settings of the NF-e component.
struct TGeralConfNFe : TDFeGeneralSettings {
    bool ExibirErroSchema = true;
    // How each schema error is written: %TAG% the element, %TAGNIVEL% its path, %MSG% the validator's text;
    // %ID% and %DESCRICAO% (the layout's field number and description) are not in the schemas and stay empty.
    std::string FormatoAlerta = "TAG:%TAGNIVEL% ID:%ID%/%TAG%(%DESCRICAO%) - %MSG%.";
    bool RetirarAcentos = true;
    bool ValidarDigest = true;
    bool RetirarEspacos = true;
    TpcnVersaoDF VersaoDF = TpcnVersaoDF::ve400;
    TpcnModeloDF ModeloDF = TpcnModeloDF::moNFe;
    TpcnTipoEmissao FormaEmissao = TpcnTipoEmissao::teNormal;
    TpcnVersaoQrCode VersaoQRCode = TpcnVersaoQrCode::veqr200;
    bool CamposFatObrigatorios = true;
    TForcarGeracaoTag ForcarGerarTagRejeicao938 = TForcarGeracaoTag::fgtNunca;
    std::string IdCSC;
    std::string CSC; // the NFC-e security code: held in memory only, never logged or put into a message
};

struct TDownloadConfNFe {
    std::string PathDownload;
    bool SepararPorNome = false;
};

// The file settings of the NF-e component.
struct TArquivosConfNFe : TDFeFileSettings {
    std::string PathSchemas; // folder of nfe_v4.00.xsd (nfe_v3.10.xsd for layout 3.10)
    std::string PathNFe;
    std::string PathEvento;
    std::string PathInu;
    bool SalvarEvento = false;
    bool EmissaoPathNFe = false; // folders by the note's emission date rather than today's
    bool SalvarApenasNFeProcessadas = false;
    TDownloadConfNFe DownloadDFe;
};

// The web-service settings of the NF-e component; waits in milliseconds.
struct TWebServicesConfNFe : TDFeWebServiceSettings {
    int AguardarConsultaRet = 0;
    int IntervaloTentativas = 1000;
    int Tentativas = 5;
    bool AjustaAguardaConsultaRet = false;
    bool TimeOutPorThread = false;
    // CA certificates (PEM) the state services' certificates are verified against; required by every call.
    std::string ArquivoCA;
    // A file of service addresses in place of the built-in one (NFeServicos.txt); empty: the built-in.
    std::string ArquivoServicos;
};

// The technical-responsible code (CSRT) of the software house.
struct TRespTecConfNFe {
    int IdCSRT = 0;
    std::string CSRT; // held in memory only, never logged or put into a message
};

class TConfiguracoesNFe : public TDFeConfigurationOf<TGeralConfNFe, TArquivosConfNFe, TWebServicesConfNFe> {
public:
    TRespTecConfNFe RespTec;
};

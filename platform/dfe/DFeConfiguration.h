#pragma once

#include "platform/dfe/SslKinds.h"

#include <string>

// Where a state's web service runs.
enum class TDFeEnvironment { Production, Homologation };

// The code a document writes for the environment (tag tpAmb).
inline std::string TDFeEnvironmentToCodigo(TDFeEnvironment pValor) {
    return pValor == TDFeEnvironment::Production ? "1" : "2";
}

// The setting groups every fiscal-document component offers; members carry the names its callers set.
struct TDFeGeneralSettings {
    bool Salvar = false; // keep the messages sent and received
};

struct TDFeFileSettings {
    bool Salvar = false;
    bool AdicionarLiteral = false; // a literal of the document kind in the folder names
    bool SepararPorCNPJ = false;
    bool SepararPorModelo = false;
    bool SepararPorAno = false;
    bool SepararPorMes = false;
    bool SepararPorDia = false;
    std::string PathSalvar;
};

struct TDFeCertificateSettings {
    std::string ArquivoPFX;
    std::string Senha; // held in memory only: never logged, saved or put into a message
};

struct TDFeWebServiceSettings {
    std::string UF;
    TDFeEnvironment Ambiente = TDFeEnvironment::Homologation;
    bool Visualizar = false;
    int TimeOut = 5000; // milliseconds
    std::string ProxyHost;
    std::string ProxyPort;
    std::string ProxyUser;
    std::string ProxyPass;
    TSSLType SSLType = TSSLType::LT_all;
};

// The groups of one component; a component with settings of its own passes groups derived from the common
// ones, so that its callers set them under the same names.
template <class TGeral = TDFeGeneralSettings, class TArquivos = TDFeFileSettings,
          class TWebServices = TDFeWebServiceSettings>
class TDFeConfigurationOf {
public:
    virtual ~TDFeConfigurationOf() = default;

    TGeral Geral;
    TArquivos Arquivos;
    TDFeCertificateSettings Certificados;
    TWebServices WebServices;
};

using TDFeConfiguration = TDFeConfigurationOf<>;

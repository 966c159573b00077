#pragma once

#include "platform/dfe/DFeConfiguration.h"
#include "platform/dfe/NFSeDANFSe.h"
#include "platform/dfe/NFSeNotes.h"
#include "platform/dfe/NFSeWebServices.h"

#include <memory>
#include <string>

// The issuer as the city's service knows it.
struct TEmitenteConfNFSe {
    std::string CNPJ;
    std::string InscMun;
    std::string RazSocial;
    std::string WSUser;
    std::string WSSenha; // held in memory only
    std::string WSFraseSecr;
};

// The general settings of the NF-e of services: the city, its provider and the issuer.
struct TGeralConfNFSe : TDFeGeneralSettings {
    std::string PathIniCidades;  // folder of the city → provider file
    std::string PathIniProvedor; // folder of the providers' files
    int CodigoMunicipio = 0;     // IBGE code of the city
    std::string xMunicipio;      // set by SetConfigMunicipio
    std::string xUF;             // set by SetConfigMunicipio
    std::string xProvedor;       // set by SetConfigMunicipio
    std::string URLProducao;     // set by SetConfigMunicipio: the city's service address per environment
    std::string URLHomologacao;
    std::string UsuarioWeb;
    std::string SenhaWeb; // held in memory only
    TEmitenteConfNFSe Emitente;
    bool ConsultaLoteAposEnvio = true;
    bool RetirarEspacos = true;
};

struct TArquivosConfNFSe : TDFeFileSettings {
    std::string PathGer;
    std::string PathRPS;
    std::string PathNFSe;
    std::string PathCan;
    std::string PathSchemas; // the provider's schemas
    bool EmissaoPathNFSe = false;
    bool SalvarApenasNFSeProcessadas = false;
    bool NomeLongoNFSe = false;
};

struct TWebServicesConfNFSe : TDFeWebServiceSettings {
    std::string ArquivoCA; // CA certificates the city's service is checked against; empty: the system's store
};

class TConfiguracoesNFSe : public TDFeConfigurationOf<TGeralConfNFSe, TArquivosConfNFSe, TWebServicesConfNFSe> {};

// The NF-e of services component: its settings, its notes, the city's services and its DANFSE.
class TACBrNFSe {
public:
    TACBrNFSe();
    ~TACBrNFSe();
    TACBrNFSe(const TACBrNFSe&) = delete;
    TACBrNFSe& operator=(const TACBrNFSe&) = delete;

    TConfiguracoesNFSe& Configuracoes() { return FConfiguracoes; }
    const TConfiguracoesNFSe& Configuracoes() const { return FConfiguracoes; }

    // Owned; replacing it frees the one before.
    TACBrNFSeDANFSeClass* DANFSE() const { return FDANFSE.get(); }
    void SetDANFSE(std::unique_ptr<TACBrNFSeDANFSeClass> pDANFSE);

    TNotasFiscaisNFSe NotasFiscais;
    TNFSeWebServices& WebServices() { return *FWebServices; }

    // Sends the notes as batch pLote; with pImprimir the DANFSE of each note that came back with its NFS-e is
    // written. The batch's protocol is in WebServices().Enviar.
    void Enviar(const std::string& pLote, bool pImprimir = true);
    // The send of the homologation environment: the same batch, never printed.
    void TestarEnvio(const std::string& pLote);
    // Asks the city for batch pLote; the notes loaded get their NFS-e from the answer.
    void ConsultarLoteRps(const std::string& pLote, const std::string& pProtocolo);
    // Cancels the NFS-e of the first note with the cancellation code given.
    void CancelarNFSe(const std::string& pCodigoCancelamento);

    // Loads the city's settings, the provider among them, from "Cidades.ini" of Geral.PathIniCidades, or
    // from the installed copy when that folder has none. A city not listed raises EDFeError naming it.
    void SetConfigMunicipio();

private:
    TConfiguracoesNFSe FConfiguracoes;
    std::unique_ptr<TNFSeWebServices> FWebServices;
    std::unique_ptr<TACBrNFSeDANFSeClass> FDANFSE;
};

// The installed city → provider file (test values; a deployment's own file takes its place).
const std::string& CidadesNFSeInstaladas();

#pragma once

#include "fiscal/middleware/KVUCfgSAT.h"
#include "fiscal/middleware/KVUImpressora.h"
#include "platform/rtl/TDateTime.h"
#include "shared/base/KVUKorvelObject.h"
#include "shared/enums/KVUEnumeradores.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

// A sub-object its owner makes on first use; setting one frees the one it replaces. The settings are shared by the
// library's worker threads, so the first use is made under a lock: two threads never make one each.
template <class S> class TSubCfg {
public:
    S* Get() const {
        std::lock_guard<std::mutex> trava(Trava());
        if (!FObjeto)
            FObjeto = std::make_unique<S>();
        return FObjeto.get();
    }
    S* operator->() const { return Get(); }
    void SetObj(std::unique_ptr<S> pObjeto) {
        std::lock_guard<std::mutex> trava(Trava());
        FObjeto = std::move(pObjeto);
    }
    // Whether the settings hold it (read, set or used), without making it.
    bool Existe() const {
        std::lock_guard<std::mutex> trava(Trava());
        return FObjeto != nullptr;
    }

private:
    static std::mutex& Trava() {
        static std::mutex trava;
        return trava;
    }
    mutable std::unique_ptr<S> FObjeto;
};

class TCfgCertificado {
public:
    TCfgCertificado();
    std::string Caminho;
    std::string Senha;
    std::string FNumSerie;
    TDateTime DataVencimento;
    // "0000000000" while none is stored.
    std::string NumSerie() const;
    // The short date, or "00/00/0000" without a date.
    std::string DataVencimentoStr() const;
};

class TCfgWebService {
public:
    TCfgWebService();
    std::string UF;
    int Ambiente{};
    bool ProcessamentoAssincronoNFe{};
    int TimeOutNFe{};
    int TimeOutNFCe{};
    int TimeOutInutilizacao{};
    bool UtilizarSVCNFe{};
    int UtilizarSVCNFeHoras{};
    TDateTime DataInicioSVCNFe;
    // Whole hours left in the contingency window, plus one; 0 once it has ended.
    int HorasRestantesSVCNFe() const;
    bool AtivarSVCNFe() const;
};

class TCfgWebServiceNFSe {
public:
    TCfgWebServiceNFSe();
    std::string CodigoMunicipioIbge;
    TEnumAmbienteSEFAZ Ambiente{};
    std::string Usuario;
    std::string Senha;
};

class TCfgEmail {
public:
    TCfgEmail();
    std::string Host;
    int Porta{};
    TEnumEmailCriptografia Criptografia{};
    std::string Usuario, Senha, Endereco, Remetente, AssuntoDFe;
    std::string MensagemNFCe, MensagemNFe, MensagemSAT;
    std::string AssuntoCancelamentoDFe;
    std::string MensagemCancelamentoNFCe, MensagemCancelamentoNFe, MensagemCancelamentoSAT;
    std::string AssuntoBoleto, MensagemBoleto;
};

class TCfgImpressaoNFe {
public:
    TCfgImpressaoNFe();
    TEnumTipoImpressao TipoImpressao{};
    std::string LogoMarca, Impressora, ImpressoraOrdemSeparacao, PathPDF;
    int NumeroVias{};
    std::string MargemEsquerda, MargemSuperior, MargemDireita, MargemInferior;
    bool UsaCodigoEan{};
    std::string WebSite;
    TEnumPosicaoReciboDanfe PosicaoReciboDanfe{};
};

class TCfgImpressaoNFSe {
public:
    TCfgImpressaoNFSe();
    std::string LogoMarcaPrefeitura, LogoMarcaPrestador;
};

class TCfgBoleto {
public:
    TCfgBoleto();
    std::string Impressora;
    bool LogoColorido{};
};

class TCfgDadosNFSe {
public:
    TCfgDadosNFSe();
    std::string NumeroSerieDoCertificado, InscricaoMunicipal, NaturezaDaOperacao;
    bool EnviaAtividadeEconomica{};
    std::string AtividadeEconomicaMunicipio;
    TEnumRegTriEspNFSe RegimeTributarioEspecial{};
    std::string CodigoTributacaoMunicipio;
};

class TCfgPosControle {
public:
    TCfgPosControle();
    std::string OcpApimSubscriptionKey, Usuario, Senha;
    int TimeOut{};
    // All three credentials given.
    bool Ativo() const;
};

class TCfgProxy {
public:
    TCfgProxy();
    std::string Host;
    int Porta{};
    std::string Usuario, Senha;
};

class TCfgReplicacao {
public:
    TCfgReplicacao();
    std::string FHost;
    int FPorta{};
    int Tempo{};
    bool AtivaReplicacaoMatriz{};
    bool AtivaReplicacaoKorvelMonitor{};
    int64_t IdConexao = 0;
    bool Ativada() const { return AtivaReplicacaoKorvelMonitor || AtivaReplicacaoMatriz; }
    // The monitoring service's, from the Fiscora settings, while replicating to it.
    std::string Host() const;
    int Porta() const;
};

class TCfgInutilizacao {
public:
    TCfgInutilizacao();
    bool Ativada{};
    int Tempo{};
};

class TCfgImportacao {
public:
    TCfgImportacao();
    int Tempo{};
    bool Ativada{};
};

class TCfgImpCanSeg {
public:
    TCfgImpCanSeg();
    int Tempo{};
    bool Ativada{};
    int NumerodeVias{};
};

class TCfgServicoImpressaoNFe {
public:
    TCfgServicoImpressaoNFe();
    bool Ativado{};
    int Tempo{};
};

class TCfgServicoNFSe {
public:
    TCfgServicoNFSe();
    bool Ativado{};
    int Tempo{};
};

class TCfgIntegracaoTabFis {
public:
    TCfgIntegracaoTabFis();
    bool Ativada{};
    int Tempo{};
};

class TCfgIntegracaoPosControle {
public:
    TCfgIntegracaoPosControle();
    bool Ativada{};
    int Tempo{};
};

class TCfgEmpresa {
public:
    TCfgEmpresa();
    bool Ativo{};
    std::string CNPJ, Nome, DANFEImpressora, PathSalvar, PathNumNot, IdToken, Token;
    bool NFeOffLineCheckout{};
    TSubCfg<TCfgCertificado> Certificado;
    TSubCfg<TCfgWebService> WebService;
    TSubCfg<TCfgWebServiceNFSe> WebServiceNFSe;
    TSubCfg<TCfgEmail> Email;
    TSubCfg<TCfgImpressaoNFe> ImpressaoNFe;
    TSubCfg<TCfgImpressaoNFSe> ImpressaoNFSe;
    TSubCfg<TCfgBoleto> Boleto;
    TSubCfg<TCfgDadosNFSe> DadosNFSe;
    TSubCfg<TCfgPosControle> PosControle;
};

using TListaCfgEmpresa = std::vector<std::unique_ptr<TCfgEmpresa>>;

// The back-office database a fiscal service connects to. Kinds: 0 Oracle, 1 PostgreSQL, 2 ODBC,
// 3 OraClient, 255 none (-1 in the document).
class TCfgBancodeDados {
public:
    static constexpr int TipoNenhum = 255;

    TCfgBancodeDados();

    int FTipo = TipoNenhum;
    std::string FHost;
    std::string FDatabase;
    std::string FUsuario;
    std::string FSenha;
};

// The middleware configuration document read into objects; its key is cfg_id as text once loaded.
class TCfgMiddleware : public TKorvelObject {
public:
    TCfgMiddleware();

    int Id = 0; // cfg_id of the stored row
    bool SomenteLocal = false;
    int WebServicePorta = 8080;
    TSubCfg<TCfgBancodeDados> BancodeDados;
    TSubCfg<TCfgImportacao> Importacao;
    TSubCfg<TCfgImpCanSeg> ImpCanSeg;
    TSubCfg<TCfgReplicacao> Replicacao;
    TSubCfg<TCfgInutilizacao> Inutilizacao;
    TSubCfg<TCfgProxy> Proxy;
    TListaCfgEmpresa ListaCfgEmpresa;
    TListaCfgSAT ListaCfgSAT;
    TSubCfg<TCfgServicoImpressaoNFe> ServicoImpressaoNFe;
    TSubCfg<TCfgServicoNFSe> ServicoNFSe;
    TListaImpressora ListaImpressoraLocal;
    TSubCfg<TCfgIntegracaoTabFis> IntegracaoTabFis;
    TSubCfg<TCfgIntegracaoPosControle> IntegracaoPosControle;

    // The first company with exactly this CNPJ, or nullptr.
    TCfgEmpresa* getCfgEmpresa(const std::string& pCNPJ) const;
    // The first SAT with this serial number, or nullptr.
    TCfgSAT* getCfgSAT(int pNumeroSerie) const;
};

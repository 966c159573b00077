#pragma once

#include "fiscal/middleware/pcnRetEnvBlocoX.h"
#include "platform/rtl/Zip.h"

#include <cstddef>
#include <memory>
#include <string>

class TACBrBlocoX;

// The state's Bloco X web service: two SOAP endpoints, the older reception one and the Bloco X one.
enum class TACBrBlocoX_URLWebService { wsRecepcao, wsBlocoX };

// Where the state's service runs: https hosts (an http address is refused; none is built in, so a request
// without them says which setting is missing), the generic SOAP namespace and the largest file a download
// may unpack.
struct TEnderecosBlocoX {
    std::string HostProducao;
    std::string HostHomologacao;
    std::string NamespaceGenerico = "http://tempuri.org/";
    std::string CAFile; // CA certificates to trust in place of the system's store; empty: the store
    size_t LimiteArquivoExtraido = 64u * 1024 * 1024;
    // Entry count and growth ratio of a download ([Descompactacao]); its total is LimiteArquivoExtraido.
    TZipLimits Descompactacao;

    // Section [BlocoX] of the library's settings file, each missing key keeping its default.
    static TEnderecosBlocoX DoArquivoConfiguracao();
};

// Base of the requests: endpoint, namespace and action, the message, the SOAP call with the component's
// certificate, time-out and proxy, and the answer element's text.
class TWebServiceBlocoX {
public:
    explicit TWebServiceBlocoX(TACBrBlocoX& pOwner);
    virtual ~TWebServiceBlocoX();
    TWebServiceBlocoX(const TWebServiceBlocoX&) = delete;
    TWebServiceBlocoX& operator=(const TWebServiceBlocoX&) = delete;

    TACBrBlocoX_URLWebService URLWebService = TACBrBlocoX_URLWebService::wsRecepcao;
    bool UsarCData = false;

    // Runs the request; true when the answer element had content. Transport, certificate and SOAP faults
    // raise.
    bool Executar();
    // Empties the results and the answer.
    virtual void Clear();

    std::string URL() const;
    std::string Servico() const; // the SOAP namespace
    std::string SoapAction() const;
    // The body element with the message, as sent.
    std::string Corpo() const;
    const std::string& RetornoWS() const { return FRetornoWS; }
    const std::string& RetWS() const { return FRetWS; }

protected:
    virtual const char* Operacao() const = 0;
    virtual bool ComOp() const { return true; }
    virtual bool NamespaceGenerico() const { return false; }
    virtual std::string DadosMsg() const = 0;
    virtual std::string ElementoResposta() const { return std::string(Operacao()) + "Result"; }
    // Reads the answer text into the answer object and copies its results.
    virtual void LerResposta(const std::string& pTexto) = 0;
    // The input XML as pXml's value: inside CDATA with UsarCData.
    std::string ValorXml(const std::string& pXml) const;
    // Prefix of the saved request and answer files.
    virtual const char* PrefixoArquivo() const { return "blx"; }

    TACBrBlocoX& FOwner;

private:
    // With the component's saving on: the body sent or the answer received, in the save folder.
    void SalvaMensagem(const char* pSufixo, const std::string& pTexto) const;

    std::string FRetornoWS; // the whole answer as received
    std::string FRetWS;     // the answer element's decoded text
};

// The XML zipped (one entry named after the body element) and in Base64, computed once per XML.
class TXMLZipadoBlocoX {
public:
    const std::string& XML() const { return FXML; }
    void SetXML(const std::string& pXML);
    const std::string& Zipado(const char* pOperacao);

private:
    std::string FXML;
    std::string FZipado;
};

class TEnviarBlocoX : public TWebServiceBlocoX {
public:
    explicit TEnviarBlocoX(TACBrBlocoX& pOwner);
    const std::string& XML() const { return FXml.XML(); }
    void SetXML(const std::string& pXML) { FXml.SetXML(pXML); }
    const std::string& XMLZipado() { return FXml.Zipado(Operacao()); }
    int SituacaoProcCod = 0;
    std::string SituacaoProcStr;
    std::string Recibo;
    std::string Tipo;
    std::string Versao;
    std::string Mensagem;
    TRetEnvBlocoX& RetEnvBlocoX() { return *FRet; }
    void Clear() override;

protected:
    const char* Operacao() const override { return "Enviar"; }
    bool ComOp() const override { return false; }
    bool NamespaceGenerico() const override { return true; }
    std::string DadosMsg() const override;
    std::string ElementoResposta() const override { return "EnviarResponse"; }
    void LerResposta(const std::string& pTexto) override;

private:
    mutable TXMLZipadoBlocoX FXml;
    std::unique_ptr<TRetEnvBlocoX> FRet;
};

class TConsultarBlocoX : public TWebServiceBlocoX {
public:
    explicit TConsultarBlocoX(TACBrBlocoX& pOwner);
    std::string Recibo;
    int SituacaoProcCod = 0;
    TRetEnvBlocoX& RetEnvBlocoX() { return *FRet; }
    void Clear() override;

protected:
    const char* Operacao() const override { return "Consultar"; }
    bool NamespaceGenerico() const override { return true; }
    std::string DadosMsg() const override;
    std::string ElementoResposta() const override { return "ConsultarResponse"; }
    void LerResposta(const std::string& pTexto) override;

private:
    std::unique_ptr<TRetEnvBlocoX> FRet;
};

class TValidarBlocoX : public TWebServiceBlocoX {
public:
    explicit TValidarBlocoX(TACBrBlocoX& pOwner);
    std::string XML;
    bool ValidarPafEcfEcf = false;
    bool ValidarAssinaturaDigital = false;

protected:
    const char* Operacao() const override { return "Validar"; }
    bool NamespaceGenerico() const override { return true; }
    std::string DadosMsg() const override;
    std::string ElementoResposta() const override { return "ValidarResponse"; }
    void LerResposta(const std::string&) override {}
};

class TTransmitirArquivoBlocoX : public TWebServiceBlocoX {
public:
    explicit TTransmitirArquivoBlocoX(TACBrBlocoX& pOwner);
    const std::string& XML() const { return FXml.XML(); }
    void SetXML(const std::string& pXML) { FXml.SetXML(pXML); }
    const std::string& XMLCompactado() { return FXml.Zipado(Operacao()); }
    std::string Recibo;
    int SituacaoProcCod = 0;
    std::string SituacaoProcStr;
    std::string Mensagem;
    TRetTransmitirBlocoX& RetTransmitirBlocoX() { return *FRet; }
    void Clear() override;

protected:
    const char* Operacao() const override { return "TransmitirArquivo"; }
    std::string DadosMsg() const override;
    void LerResposta(const std::string& pTexto) override;

private:
    mutable TXMLZipadoBlocoX FXml;
    std::unique_ptr<TRetTransmitirBlocoX> FRet;
};

// The maintenance requests (processing query, cancellation, reprocessing) share their results.
template <class TRet> class TManutencaoBlocoX : public TWebServiceBlocoX {
public:
    explicit TManutencaoBlocoX(TACBrBlocoX& pOwner) : TWebServiceBlocoX(pOwner), FRet(std::make_unique<TRet>()) {
        URLWebService = TACBrBlocoX_URLWebService::wsBlocoX;
    }
    std::string XML;
    int SituacaoOperCod = 0;
    std::string SituacaoOperStr;
    std::string Recibo;
    int SituacaoProcCod = 0;
    std::string SituacaoProcStr;
    TRet& Ret() { return *FRet; }
    void Clear() override {
        TWebServiceBlocoX::Clear();
        SituacaoOperCod = SituacaoProcCod = 0;
        SituacaoOperStr.clear();
        Recibo.clear();
        SituacaoProcStr.clear();
        FRet = std::make_unique<TRet>();
    }

protected:
    std::string DadosMsg() const override { return "<pXml>" + ValorXml(XML) + "</pXml>"; }
    void LerResposta(const std::string& pTexto) override;

private:
    std::unique_ptr<TRet> FRet;
};

class TConsultarProcessamentoArquivoBlocoX : public TManutencaoBlocoX<TRetConsultaArquivoBlocoX> {
public:
    using TManutencaoBlocoX::TManutencaoBlocoX;

protected:
    const char* Operacao() const override { return "ConsultarProcessamentoArquivo"; }
};

class TCancelarArquivoBlocoX : public TManutencaoBlocoX<TRetCancelarBlocoX> {
public:
    using TManutencaoBlocoX::TManutencaoBlocoX;

protected:
    const char* Operacao() const override { return "CancelarArquivo"; }
};

class TReprocessarArquivoBlocoX : public TManutencaoBlocoX<TRetReprocessarBlocoX> {
public:
    using TManutencaoBlocoX::TManutencaoBlocoX;

protected:
    const char* Operacao() const override { return "ReprocessarArquivo"; }
};

// The other queries of the Bloco X endpoint: pXml in, the operation's situation out.
template <class TRet> class TConsultaBlocoX : public TWebServiceBlocoX {
public:
    explicit TConsultaBlocoX(TACBrBlocoX& pOwner) : TWebServiceBlocoX(pOwner), FRet(std::make_unique<TRet>()) {
        URLWebService = TACBrBlocoX_URLWebService::wsBlocoX;
    }
    std::string XML;
    int SituacaoOperCod = 0;
    std::string SituacaoOperStr;
    TRet& Ret() { return *FRet; }
    void Clear() override {
        TWebServiceBlocoX::Clear();
        SituacaoOperCod = 0;
        SituacaoOperStr.clear();
        LimpaResultados();
        FRet = std::make_unique<TRet>();
    }

protected:
    std::string DadosMsg() const override { return "<pXml>" + ValorXml(XML) + "</pXml>"; }
    void LerResposta(const std::string& pTexto) override {
        FRet->Leitor.SetArquivo(pTexto);
        FRet->LerXml();
        SituacaoOperCod = FRet->SituacaoOperCod;
        SituacaoOperStr = FRet->SituacaoOperStr;
        CopiaResultados(*FRet);
    }
    virtual void LimpaResultados() {}
    virtual void CopiaResultados(const TRet&) {}

private:
    std::unique_ptr<TRet> FRet;
};

class TConsultarHistoricoArquivoBlocoX : public TConsultaBlocoX<TRetConsHistBlocoX> {
public:
    using TConsultaBlocoX::TConsultaBlocoX;

protected:
    const char* Operacao() const override { return "ConsultarHistoricoArquivo"; }
};

class TListarArquivosBlocoX : public TConsultaBlocoX<TRetListarBlocoX> {
public:
    using TConsultaBlocoX::TConsultaBlocoX;
    std::string IE;

protected:
    const char* Operacao() const override { return "ListarArquivos"; }
    void LimpaResultados() override { IE.clear(); }
    void CopiaResultados(const TRetListarBlocoX& r) override { IE = r.IE; }
};

class TDownloadArquivoBlocoX : public TConsultaBlocoX<TRetDownloadBlocoX> {
public:
    using TConsultaBlocoX::TConsultaBlocoX;
    std::string Arquivo; // Base64 of a zip

    // Writes the returned file's first entry to FileName; an empty text when it worked, else the reason.
    std::string ExtrairArquivo(const std::string& FileName) const;

protected:
    const char* Operacao() const override { return "DownloadArquivo"; }
    void LimpaResultados() override { Arquivo.clear(); }
    void CopiaResultados(const TRetDownloadBlocoX& r) override { Arquivo = r.Arquivo; }
};

class TConsultarPendenciasContribuinteBlocoX : public TConsultaBlocoX<TRetConsPendContribuinteBlocoX> {
public:
    using TConsultaBlocoX::TConsultaBlocoX;
    std::string IE;

protected:
    const char* Operacao() const override { return "ConsultarPendenciasContribuinte"; }
    void LimpaResultados() override { IE.clear(); }
    void CopiaResultados(const TRetConsPendContribuinteBlocoX& r) override { IE = r.IE; }
};

class TConsultarPendenciasDesenvolvedorPafEcfBlocoX : public TConsultaBlocoX<TRetConsPendDesenvolvedorPafEcfBlocoX> {
public:
    using TConsultaBlocoX::TConsultaBlocoX;

protected:
    const char* Operacao() const override { return "ConsultarPendenciasDesenvolvedorPafEcf"; }
    const char* PrefixoArquivo() const override { return "blx-cdv"; }
};

// The requests of a component, created and freed in this order.
class TACBrBlocoX_WebServices {
public:
    explicit TACBrBlocoX_WebServices(TACBrBlocoX& pOwner);
    ~TACBrBlocoX_WebServices();

    TEnviarBlocoX EnviarBlocoX;
    TConsultarBlocoX ConsultarBlocoX;
    TValidarBlocoX ValidarBlocoX;
    TTransmitirArquivoBlocoX TransmitirArquivoBlocoX;
    TConsultarProcessamentoArquivoBlocoX ConsultarProcessamentoArquivoBlocoX;
    TConsultarHistoricoArquivoBlocoX ConsultarHistoricoArquivoBlocoX;
    TListarArquivosBlocoX ListarArquivosBlocoX;
    TDownloadArquivoBlocoX DownloadArquivoBlocoX;
    TCancelarArquivoBlocoX CancelarArquivoBlocoX;
    TReprocessarArquivoBlocoX ReprocessarArquivoBlocoX;
    TConsultarPendenciasContribuinteBlocoX ConsultarPendenciasContribuinteBlocoX;
    TConsultarPendenciasDesenvolvedorPafEcfBlocoX ConsultarPendenciasDesenvolvedorPafEcfBlocoX;
};

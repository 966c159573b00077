#pragma once

#include "platform/rtl/TDateTime.h"
#include "platform/xml/TXMLGroupReader.h"

#include <exception>
#include <memory>
#include <string>
#include <vector>

// The answers of the state's Bloco X web service. Each answer owns its reader, whose Arquivo holds the
// answer text; LerXml reads it into the fields and lists and is true only when the answer's root element
// is there. A failure while reading answers false and keeps what was read so far.

// An owning list: New makes an item at the end; SetItems replaces (and frees) the one at an index.
template <class T> class TListaRetBlocoX {
public:
    T& New() { return *FItens.emplace_back(std::make_unique<T>()); }
    T& Add() { return New(); }
    T& Items(int pIndex) const { return *FItens.at(static_cast<size_t>(pIndex)); }
    void SetItems(int pIndex, std::unique_ptr<T> pItem) { FItens.at(static_cast<size_t>(pIndex)) = std::move(pItem); }
    int Count() const { return static_cast<int>(FItens.size()); }
    void Clear() { FItens.clear(); }

private:
    std::vector<std::unique_ptr<T>> FItens;
};

// Base of the answers: the reader.
class TRetBlocoX {
public:
    TRetBlocoX() = default;
    virtual ~TRetBlocoX() = default;
    TRetBlocoX(TRetBlocoX&&) = default;
    TRetBlocoX& operator=(TRetBlocoX&&) = default;

    TXMLGroupReader Leitor;

protected:
    // Empties the fields and lists of pRet, then reads them from the whole text with pCampos; a reading
    // error answers false.
    template <class T> static bool LerDoInicio(T& pRet, bool (T::*pCampos)()) {
        TXMLGroupReader leitor = std::move(pRet.Leitor);
        pRet = T();
        pRet.Leitor = std::move(leitor);
        while (pRet.Leitor.Depth() > 0)
            pRet.Leitor.GoUp();
        try {
            return (pRet.*pCampos)();
        } catch (const std::exception&) {
            return false;
        }
    }
};

class TRetEnvBlocoX : public TRetBlocoX {
public:
    std::string Versao;
    int SituacaoProcCod = 0;
    std::string SituacaoProcStr;
    std::string Recibo;
    std::string Tipo;
    std::string Mensagem;
    std::string DataRef;
    bool LerXml();

private:
    bool LerCampos();
};

class TRetTransmitirBlocoX : public TRetBlocoX {
public:
    std::string Recibo;
    int SituacaoProcCod = 0;
    std::string SituacaoProcStr;
    std::string Mensagem;
    bool LerXml();

private:
    bool LerCampos();
};

// The maintenance answers (processing query, cancellation, reprocessing) share one form.
class TRetManutencaoBlocoX : public TRetBlocoX {
public:
    int SituacaoOperCod = 0;
    std::string SituacaoOperStr;
    std::string Recibo;
    int SituacaoProcCod = 0;
    std::string SituacaoProcStr;

protected:
    bool LerManutencao();

private:
    bool LerCampos();
};

class TRetConsultaArquivoBlocoX : public TRetManutencaoBlocoX {
public:
    bool LerXML() { return LerManutencao(); }
};

class TRetCancelarBlocoX : public TRetManutencaoBlocoX {
public:
    bool LerXml() { return LerManutencao(); }
};

class TRetReprocessarBlocoX : public TRetManutencaoBlocoX {
public:
    bool LerXml() { return LerManutencao(); }
};

class TRetDownloadBlocoX : public TRetBlocoX {
public:
    int SituacaoOperCod = 0;
    std::string SituacaoOperStr;
    std::string Recibo;
    std::string Arquivo; // Base64 of a zip
    bool LerXml();

private:
    bool LerCampos();
};

class TRetEventoBlocoX {
public:
    int Codigo = 0;
    std::string Motivo;
    std::string Descricao;
    TDateTime DataHora;
};

class TRetConsHistBlocoX : public TRetBlocoX {
public:
    int SituacaoOperCod = 0;
    std::string SituacaoOperStr;
    std::string Recibo;
    TListaRetBlocoX<TRetEventoBlocoX> Eventos;
    bool LerXml();

private:
    bool LerCampos();
};

class TRetArquivoBlocoX {
public:
    std::string Recibo;
    std::string HashArquivo;
    std::string NumeroFabrECF;
    TDateTime DataRef;
    TDateTime DataHoraRecepcao;
    TDateTime DataHoraProcess;
    int TipoRecepcaoCodigo = 0;
    std::string TipoRecepcaoDescricao;
    int SituacaoProcCod = 0;
    std::string SituacaoProcStr;
};

class TRetListarBlocoX : public TRetBlocoX {
public:
    int SituacaoOperCod = 0;
    std::string SituacaoOperStr;
    std::string IE;
    TListaRetBlocoX<TRetArquivoBlocoX> Arquivos;
    bool LerXml();

private:
    bool LerCampos();
};

class TRetReciboBlocoX {
public:
    std::string Recibo;
};

class TRetPendenciaBlocoX {
public:
    int Codigo = 0;
    std::string Descricao;
    int Quantidade = 0;
    TListaRetBlocoX<TRetReciboBlocoX> Recibos;
};

class TRetAvisoBlocoX {
public:
    int Codigo = 0;
    std::string Descricao;
};

class TRetECFBlocoX {
public:
    std::string NumeroFabricacao;
    int SituacaoPafEcfCod = 0;
    std::string SituacaoPafEcfStr;
    int QtdPendencias = 0;
    int QtdAvisos = 0;
    TListaRetBlocoX<TRetPendenciaBlocoX> Pendencias;
    TListaRetBlocoX<TRetAvisoBlocoX> Avisos;
};

class TRetConsPendContrReducoesZBlocoX {
public:
    TListaRetBlocoX<TRetECFBlocoX> ECFs;
};

class TRetConsPendContrEstoqueBlocoX {
public:
    TDateTime DataReferencia;
    TListaRetBlocoX<TRetPendenciaBlocoX> Pendencias;
    TListaRetBlocoX<TRetAvisoBlocoX> Avisos;
};

class TRetConsPendContrEstoqueBlocoXCollection : public TListaRetBlocoX<TRetConsPendContrEstoqueBlocoX> {
public:
    int QtdPendencias = 0;
    int QtdAvisos = 0;
};

class TRetConsPendContribuinteBlocoX : public TRetBlocoX {
public:
    std::string IE;
    int SituacaoOperCod = 0;
    std::string SituacaoOperStr;
    TDateTime DataObrigacao;
    bool TransmiteEstoque = true;
    TRetConsPendContrReducoesZBlocoX ReducaoZ;
    TRetConsPendContrEstoqueBlocoXCollection Estoques;
    bool LerXml();

private:
    bool LerCampos();
};

class TRetEstabelecimentoBlocoX {
public:
    std::string IE;
    std::string NomeEmpresarial;
    TDateTime DataObrigacao;
    bool TransmiteEstoque = true;
    int QtdPendencias = 0;
    int QtdAvisos = 0;
};

// The pending items of a PAF-ECF developer's establishments.
class TRetConsPendDesenvolvedorPafEcfBlocoX : public TRetBlocoX {
public:
    // The answer element of the state's service description.
    static constexpr const char* ElementoResposta = "RespostaConsultarPendenciasDesenvolvedorPafEcf";
    int SituacaoOperCod = 0;
    std::string SituacaoOperStr;
    TListaRetBlocoX<TRetEstabelecimentoBlocoX> Estabelecimentos;
    bool LerXml();

private:
    bool LerCampos();
};

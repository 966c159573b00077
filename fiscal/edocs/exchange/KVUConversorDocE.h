#pragma once

#include "shared/base/KVUKorvelList.h"

#include <memory>
#include <string>

class TDestinatario;
class TDocEmitidoEletronico;
class TDocEmitidoEletronicoItem;
class TDocEmitidoItem;
class TEndereco;
class TFrete;
class TListaRecebimento;
class TMedida;
class TNatureza;
class TPagamento;
class TParceiro;
class TProdutoServico;
class TTransacao;
class TAutorizacaoXML;

// Turns a sale handed over by a host into a checkout transaction whose issued document is electronic.
// The sequence and the final check are fixed here; the steps come from the source the subclass reads.
// Every step hands what it creates to the caller, which attaches it to its owner.
class TConversorDocE {
public:
    TConversorDocE(const std::string& pCodfil, const std::string& pNumecf, const std::string& pCodser);
    virtual ~TConversorDocE();
    TConversorDocE(const TConversorDocE&) = delete;
    TConversorDocE& operator=(const TConversorDocE&) = delete;

    virtual std::unique_ptr<TDocEmitidoEletronico> NewDocEmitidoEletronico() = 0;
    virtual std::unique_ptr<TNatureza> NewNaturezaFiscal() = 0;
    virtual void LeDocumentosReferenciados(TDocEmitidoEletronico* pDocEmitido) = 0;
    virtual std::unique_ptr<TParceiro> NewEmitente() = 0;
    virtual std::unique_ptr<TDestinatario> NewDestinatario() = 0;
    virtual void LeAutorizacoesXML(TKorvelList<TAutorizacaoXML>& pLista) = 0;
    virtual std::unique_ptr<TParceiro> NewParticipante(const TDestinatario* pDestinatario) = 0;
    virtual std::unique_ptr<TEndereco> NewEnderecoEmitente(const TParceiro* pEmitente) = 0;
    // Kept free for later steps; nothing calls them.
    virtual void Reservado1() {}
    virtual void Reservado2() {}
    // Null when the sale has no delivery place.
    virtual std::unique_ptr<TEndereco> NewEnderecoEntrega() = 0;
    virtual std::unique_ptr<TDocEmitidoEletronicoItem> NewItem(TDocEmitidoEletronico* pDocEmitido,
                                                               const std::string& pNumeroItem) = 0;
    virtual std::unique_ptr<TProdutoServico> NewProduto(const std::string& pNumeroItem) = 0;
    virtual std::unique_ptr<TMedida> NewUnidadeComercial(const std::string& pNumeroItem) = 0;
    virtual std::unique_ptr<TMedida> NewUnidadeTributavel(const std::string& pNumeroItem) = 0;
    virtual void LeICMSST(TDocEmitidoItem* pItem, const std::string& pNumeroItem) = 0;
    virtual void LeICMSUFDestino(TDocEmitidoItem* pItem, const std::string& pNumeroItem) = 0;
    virtual std::unique_ptr<TPagamento> NewPagamento(const std::string& pNumero) = 0;
    // Null when the sale has no instalments.
    virtual std::unique_ptr<TListaRecebimento> NewRecebimentos() = 0;
    virtual std::unique_ptr<TFrete> NewFrete() = 0;
    virtual void LePagamentos(TTransacao* pTransacao) = 0;

    // The transaction with its document and payments, checked; it belongs to the caller.
    virtual std::unique_ptr<TTransacao> NewTransacao();
    virtual void ValidaTransacao(const TTransacao* pTransacao);

protected:
    std::string FCodfil;
    std::string FNumecf;
    std::string FCodser;
};

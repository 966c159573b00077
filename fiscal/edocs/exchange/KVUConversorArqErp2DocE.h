#pragma once

#include "fiscal/edocs/exchange/KVUConversorDocE.h"
#include "fiscal/edocs/exchange/KVUSeletorDfe.h"
#include "platform/rtl/TStringList.h"

#include <memory>
#include <string>

// The conversion of the ERP tagged file: every step reads its values from the file by path. Errors of
// the reading raise from the constructor; a failing step raises from NewTransacao and nothing of the
// transaction is left.
class TConversorArqErp2DocE : public TConversorDocE {
public:
    // Takes the file's lines and reads them.
    TConversorArqErp2DocE(const std::string& pCodfil, const std::string& pNumecf, const std::string& pCodser,
                          std::unique_ptr<TStringList> pConteudoErp);
    ~TConversorArqErp2DocE() override;

    std::unique_ptr<TDocEmitidoEletronico> NewDocEmitidoEletronico() override;
    std::unique_ptr<TNatureza> NewNaturezaFiscal() override;
    void LeDocumentosReferenciados(TDocEmitidoEletronico* pDocEmitido) override;
    std::unique_ptr<TParceiro> NewEmitente() override;
    std::unique_ptr<TDestinatario> NewDestinatario() override;
    void LeAutorizacoesXML(TKorvelList<TAutorizacaoXML>& pLista) override;
    std::unique_ptr<TParceiro> NewParticipante(const TDestinatario* pDestinatario) override;
    std::unique_ptr<TEndereco> NewEnderecoEmitente(const TParceiro* pEmitente) override;
    std::unique_ptr<TEndereco> NewEnderecoEntrega() override;
    std::unique_ptr<TDocEmitidoEletronicoItem> NewItem(TDocEmitidoEletronico* pDocEmitido,
                                                       const std::string& pNumeroItem) override;
    std::unique_ptr<TProdutoServico> NewProduto(const std::string& pNumeroItem) override;
    std::unique_ptr<TMedida> NewUnidadeComercial(const std::string& pNumeroItem) override;
    std::unique_ptr<TMedida> NewUnidadeTributavel(const std::string& pNumeroItem) override;
    void LeICMSST(TDocEmitidoItem* pItem, const std::string& pNumeroItem) override;
    void LeICMSUFDestino(TDocEmitidoItem* pItem, const std::string& pNumeroItem) override;
    std::unique_ptr<TPagamento> NewPagamento(const std::string& pNumero) override;
    std::unique_ptr<TListaRecebimento> NewRecebimentos() override;
    std::unique_ptr<TFrete> NewFrete() override;
    void LePagamentos(TTransacao* pTransacao) override;

private:
    // Steps of NewDocEmitidoEletronico and NewItem.
    void LeCabecalho(TDocEmitidoEletronico& pDoc);
    // The marketplace of a sale on a third party's platform: "<cab>/<indintermed>" and "<dados>/<infintermed>".
    void LeIntermediador(TDocEmitidoEletronico& pDoc);
    void LeTotais(TDocEmitidoEletronico& pDoc);
    void LePrecosItem(TDocEmitidoEletronicoItem& pItem, const TDocEmitidoEletronico& pDoc, const std::string& n);
    void LeDeclaracaoImportacao(TDocEmitidoEletronicoItem& pItem, const std::string& n);
    void LeICMS(TDocEmitidoEletronicoItem& pItem, const std::string& n);
    void LeIPI(TDocEmitidoEletronicoItem& pItem, const std::string& n);
    void LeImpostosFederais(TDocEmitidoEletronicoItem& pItem, const std::string& n);
    void LeISSQN(TDocEmitidoEletronicoItem& pItem, const std::string& n);

    std::unique_ptr<TStringList> FConteudoErp;
    std::unique_ptr<TSeletorDfe> FSeletorDfe;
};

#pragma once

#include "fiscal/intake/KVUDocEmitidoLoadDAO.h"
#include "fiscal/intake/KVUXMLTransacoes.h"
#include "platform/rtl/Variant.h"
#include "shared/domain/KVUDocEmitidoItem.h"

#include <memory>
#include <string>

// The issued document of one "DocEmitido" element of the checkout's document, with its addresses, parties,
// references, service order, items, freight and, for an NF-e, its receivables. It reads the elements and the
// transaction only and opens no query; none of them is its own, and the elements' document must outlive it.
// The variants below differ in the classes they create and in a step of their own after the common ones.
class TDocEmitidoLoadXMLDAO : public TDocEmitidoLoadDAO {
public:
    TDocEmitidoLoadXMLDAO(TTransacao* pTransacao, IXMLDocEmitidoType* pXmlDocEmitido,
                          IXMLLancamentosFinanceirosType* pXmlLancamentosFinanceiros);

    // One call per loader. The document points to the transaction's user and participant, and hands its
    // delivery address to the participant's addresses. A value that does not convert, an enumeration code
    // out of its table or an item without quantity raises; no document then.
    std::unique_ptr<TDocEmitido> newDocEmitido() override;

    // Raises: the loader reads one element, not rows.
    void CarregaLista() override;

protected:
    virtual std::unique_ptr<TDocEmitido> CriaDocEmitido(const Variant& pChave);
    virtual std::unique_ptr<TDocEmitidoItem> CriaDocEmitidoItem(const std::string& pChave, TDocEmitido* pDocEmitido);

    IXMLDocEmitidoType* FXmlDocEmitido;
    IXMLLancamentosFinanceirosType* FXmlLancamentosFinanceiros;

private:
    void LeCabecalho(TDocEmitido& d);
    void LeSerieETipo(TDocEmitido& d);
    void LeEnderecos(TDocEmitido& d);
    void LeEntrega(TDocEmitido& d);
    void LeReferenciasComerciais(TDocEmitido& d);
    void LeTotaisEComissoes(TDocEmitido& d);
    void LeEmitente(TDocEmitido& d);
    void LeDestinatario(TDocEmitido& d);
    void LeImpostosEAutorizacao(TDocEmitido& d);
    void LeNatureza(TDocEmitido& d);
    void LeDocsReferenciados(TDocEmitido& d);
    void LeAutorizacoesXML(TDocEmitido& d);
    void LeOrdemDeServico(TDocEmitido& d);
    void LeFrete(TDocEmitido& d);
    void LeRecebimentos(TDocEmitido& d);
    // The item step, for the item at position pPosicao (from 0).
    std::unique_ptr<TDocEmitidoItem> LeItem(TDocEmitido& d, IXMLDocEmitidoItemType* x, int pPosicao);
    void LeValoresItem(TDocEmitido& d, TDocEmitidoItem& i, IXMLDocEmitidoItemType* x, int pPosicao);
    void LeEstoqueItem(TDocEmitido& d, TDocEmitidoItem& i, IXMLDocEmitidoItemType* x);
    void LeOrigemItem(TDocEmitido& d, TDocEmitidoItem& i, IXMLDocEmitidoItemType* x);
    static void LeImpostosItem(TDocEmitidoItem& i, IXMLDocEmitidoItemType* x);
    static void SomaTotaisItem(TDocEmitido& d, const TDocEmitidoItem& i);
};

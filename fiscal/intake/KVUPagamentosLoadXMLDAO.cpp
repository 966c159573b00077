/*
 * Turns each posting element into a payment and adds the amounts to the transaction. Amounts are
 * gathered in local sums during the loop, while PreencheCartao adds card data to the payments that
 * have it. The transaction is touched only after the last element has converted.
 */
#include "fiscal/intake/KVUPagamentosLoadXMLDAO.h"

#include "platform/rtl/StrUtils.h"
#include "shared/base/KVUFuncoes.h"
#include "shared/enums/KVUEnumeradores.h"

TPagamentosLoadXMLDAO::TPagamentosLoadXMLDAO(TTransacao* pTransacao,
                                             IXMLLancamentosFinanceirosType* pXmlLancamentosFinanceiros)
    : FXmlLancamentosFinanceiros(pXmlLancamentosFinanceiros), FTransacao(pTransacao) {}

void TPagamentosLoadXMLDAO::CarregaLista() {
    throw Exception("TPagamentosLoadXMLDAO.CarregaLista não implementado.");
}

std::unique_ptr<TKorvelList<TPagamento>> TPagamentosLoadXMLDAO::newPagamentos() {
    auto lista = std::make_unique<TKorvelList<TPagamento>>();
    // Summed apart and added once all elements are read, so that a failure leaves the transaction as it was.
    Currency entrada;
    Currency valor;
    for (int i = 0, n = FXmlLancamentosFinanceiros->Count(); i < n; ++i) {
        IXMLLancamentoFinanceiroType* x = FXmlLancamentosFinanceiros->Items(i);
        const bool aVista = StrParaBool(x->AVista());
        const Currency valorPagamento = TextoPontoParaCurr(x->Valor());
        const Currency valorTroco = TextoPontoParaCurr(x->ValorTroco());
        // The down payment counts cash-terms postings net of change, while the total counts all of
        // them gross. A cash posting of 50 with 5 change and a deferred one of 100 give 45 and
        // 150.
        if (aVista)
            entrada += valorPagamento - valorTroco;
        valor += valorPagamento;

        auto p = std::make_unique<TPagamento>();
        p->ValorPagamento = valorPagamento;
        p->ValorTroco = valorTroco;
        p->TipoPagamento = TEnum::TipoPagamentoFromTipoMeio(TEnum::TipoMeioFromStr(x->TipoMeio()));
        p->IndicadorPagamento = aVista ? TEnumIndicadorPagamento::TEnumIndicadorPagamento_AVista
                                       : TEnumIndicadorPagamento::TEnumIndicadorPagamento_APrazo;
        // A hand-typed card after the TEF one: with both, its values are the ones kept.
        IXMLTEFType* tef = x->Detalhamento()->TEF();
        if (!tef->CartaoChave().empty())
            PreencheCartao(*p, tef->Bandeira(), tef->DocumentoCredenciadora(), tef->CodigoCredenciadora(),
                           tef->Autorizacao(), TEnumTipoIntegracaoPagamento::tiIntegradoTEF);
        // The override needs a brand: with a card key but a blank brand, PreencheCartao returns
        // early and any TEF values stay.
        IXMLCartaoManualType* manual = x->Detalhamento()->CartaoManual();
        if (!manual->CartaoChave().empty())
            PreencheCartao(*p, manual->Bandeira(), manual->DocumentoCredenciadora(), manual->CodigoCredenciadora(),
                           manual->Autorizacao(), TEnumTipoIntegracaoPagamento::tiNaoIntegradoPOS);
        lista->Add(std::move(p));
    }
    FTransacao->ValorEntrada += entrada;
    FTransacao->Valor += valor;
    return lista;
}

void TPagamentosLoadXMLDAO::PreencheCartao(TPagamento& p, const std::string& pBandeira, const std::string& pDocumento,
                                           const std::string& pCodigo, const std::string& pAutorizacao,
                                           TEnumTipoIntegracaoPagamento pIntegracao) {
    const std::string bandeira = UpperCase(pBandeira);
    // The brand decides whether there is card data at all. When blank, the acquirer's document and
    // code, the authorization and the integration type are left unset as well.
    if (Trim(bandeira).empty())
        return;
    p.CNPJCredenciadoraCartao = pDocumento;
    p.CodigoCredenciadoraCartao = pCodigo;
    p.AutorizacaoCartao = pAutorizacao;
    p.TipoIntegracao = pIntegracao;
    // Trimming served the test only: " abc " is converted as " ABC ", with its blanks.
    p.BandeiraCartao = TEnum::BandeiraCartaoFromStr(bandeira);
}

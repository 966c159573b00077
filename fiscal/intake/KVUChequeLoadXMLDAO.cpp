/*
 * Makes one cheque per item of a withdrawal element, each with the status scADepositar and the
 * same user, customer, till and dates of the transaction. NewCheques is the only working entry
 * point, as NewCheque and CarregaLista raise.
 */
#include "fiscal/intake/KVUChequeLoadXMLDAO.h"

#include "shared/base/KVUFuncoes.h"

TChequeLoadXMLDAO::TChequeLoadXMLDAO(TTransacao* pTransacao, IXMLRetiradaDeChequesType* pXmlCheques)
    : FXmlCheques(pXmlCheques), FTransacao(pTransacao) {}

std::unique_ptr<TCheque> TChequeLoadXMLDAO::NewCheque() {
    throw Exception("TChequeLoadXMLDAO.NewCheque não implementado.");
}

void TChequeLoadXMLDAO::CarregaLista() {
    throw Exception("TChequeLoadXMLDAO.CarregaLista não implementado.");
}

std::unique_ptr<TKorvelList<TCheque>> TChequeLoadXMLDAO::NewCheques() {
    auto lista = std::make_unique<TKorvelList<TCheque>>();
    for (int i = 0, n = FXmlCheques->Count(); i < n; ++i) {
        IXMLChequeType* x = FXmlCheques->Items(i);
        auto c = std::make_unique<TCheque>();
        c->Filial = FTransacao->Filial;
        c->SituacaoCheque = TEnumSituacaoCheque::scADepositar;
        c->Usuario = FTransacao->Usuario;
        c->Cliente = FTransacao->Participante;
        c->DataOperacao = FTransacao->Inicio;
        c->AssumePortador(std::make_unique<TPortador>(StrParaInt(FTransacao->PortadorChave)));
        // The bank data is padded with zeros on the left to fixed widths, so bank "1" becomes
        // "001".
        c->CodigoBancario = PreencheEsquerda(x->Banco(), U'0', 3);
        c->Agencia = PreencheEsquerda(x->Agencia(), U'0', 5);
        c->NumeroCheque = PreencheEsquerda(x->Numero(), U'0', 6);
        // The check digit is joined to the account before padding, so it stays last: "12345" and
        // "6" give "0000123456".
        c->NumeroConta = PreencheEsquerda(x->Conta() + x->DigitoConta(), U'0', 10);
        c->Documento = x->Documento();
        c->AtualizadoEm = FTransacao->Fim;
        c->Vencimento = TextoParaDataHora(x->Vencimento());
        c->NumeroECF = FTransacao->NumeroECF;
        c->Autorizacao = x->Autorizacao();
        c->CMC7 = x->CMC7();
        c->ValorCheque = TextoPontoParaCurr(x->Valor());
        c->ValorOriginal = c->ValorCheque;
        // A second object with the same key, because the cheque owns both holders and they cannot
        // share one.
        c->AssumePortadorOriginal(std::make_unique<TPortador>(StrParaInt(FTransacao->PortadorChave)));
        // Without a fiscal date the day on which the transaction ended counts, with its time cut
        // off.
        c->DataFiscal = FTransacao->DataFiscal > 0 ? FTransacao->DataFiscal : DateOf(FTransacao->Fim);
        lista->Add(std::move(c));
    }
    return lista;
}

/*
 * Turns the payment elements of a transaction into a list of typed postings. For each element
 * newLancamento chooses the class and fills the details of that means of payment,
 * PreencheLancamento adds the fields common to all of them, and the list takes ownership. When
 * every element has been read, one posting is marked as the last. An element that fits no class,
 * or a value that does not convert, ends the load with an exception and no list is returned.
 */
#include "fiscal/intake/KVULancamentosFinanceirosLoadXMLDAO.h"

#include "shared/base/KVUFuncoes.h"
#include "shared/base/KVUKorvelException.h"
#include "shared/enums/KVUEnumeradores.h"

namespace {

// The key tests in newLancamento go through here for every posting, cash included, and follow the
// result without a null check. The element interfaces must therefore hand out an object even where
// the document has no such detail.
IXMLDetalhamentoType* Detalhe(IXMLLancamentoFinanceiroType* x) {
    return x->Detalhamento();
}

// The instalments of a card posting, in document sequence; their number stays 0.
void CarregaParcelas(IXMLParcelasType* pXml, TListaObjetos<TParcelaLancamentoFinanceiro>& pParcelas) {
    // Appends to the list it is given and clears nothing, so the caller passes that of a new
    // posting. No instalments in the document leave it empty, without an error.
    for (int i = 0, n = pXml->Count(); i < n; ++i) {
        IXMLParcelaType* x = pXml->Items(i);
        auto p = std::make_unique<TParcelaLancamentoFinanceiro>();
        p->Vencimento = TextoParaDataHora(x->Vencimento());
        p->ValorTaxa = TextoPontoParaCurr(x->ValorTaxa());
        p->Valor = TextoPontoParaCurr(x->Valor());
        pParcelas.push_back(std::move(p));
    }
}

} // namespace

TLancamentosFinanceirosLoadXMLDAO::TLancamentosFinanceirosLoadXMLDAO(
    TTransacao* pTransacao, IXMLLancamentosFinanceirosType* pXmlLancamentosFinanceiros)
    : FXmlLancamentosFinanceiros(pXmlLancamentosFinanceiros), FTransacao(pTransacao) {}

void TLancamentosFinanceirosLoadXMLDAO::CarregaLista() {
    throw Exception("TLancamentosFinanceirosLoadXMLDAO.CarregaLista não implementado.");
}

std::unique_ptr<TKorvelList<TLancamentoFinanceiro>> TLancamentosFinanceirosLoadXMLDAO::newLancamentosFinanceiros() {
    auto lista = std::make_unique<TKorvelList<TLancamentoFinanceiro>>();
    // Points at a posting owned by the list, and is used only while the list is alive in this
    // method.
    TLancamentoFinanceiro* ultimoSemTroco = nullptr;
    for (int i = 0, n = FXmlLancamentosFinanceiros->Count(); i < n; ++i) {
        IXMLLancamentoFinanceiroType* x = FXmlLancamentosFinanceiros->Items(i);
        TLancamento lancamento = newLancamento(x);
        if (!lancamento)
            throw TKorvelException("Lançamento financeiro inválido.");
        // Must come before the Troco test below, because this call is what fills that flag.
        PreencheLancamento(*lancamento, x);
        // Taken before the move, which leaves lancamento empty.
        TLancamentoFinanceiro* raw = lancamento.get();
        lista->Add(std::move(lancamento));
        if (!raw->Troco)
            ultimoSemTroco = raw;
    }
    // The mark goes to the last posting that is not change: for two payments followed by a change
    // posting, the second payment gets it. An empty list, or one of change only, has no marked
    // posting.
    if (ultimoSemTroco != nullptr)
        ultimoSemTroco->UltimoLancamento = true;
    return lista;
}

// Returns an empty pointer when no test applies, and the caller turns that into an error. Some
// tests look at the means code, others at whether a detail's key is filled, so more than one can
// apply to the same element. With code "R" and currency key "2", a cash posting is created first
// and then replaced by the exchange one, so the order of the rows matters.
TLancamentosFinanceirosLoadXMLDAO::TLancamento
TLancamentosFinanceirosLoadXMLDAO::newLancamento(IXMLLancamentoFinanceiroType* pXml) {
    // One row per class: a test and the function that builds the posting. The lambdas capture
    // nothing, so they convert to plain function pointers and the table can be constexpr.
    struct TTipo {
        bool (*Aplica)(IXMLLancamentoFinanceiroType*);
        TLancamento (*Novo)(IXMLLancamentoFinanceiroType*);
    };
    // Every test runs, in this sequence; the posting of a later one replaces an earlier one's.
    static constexpr TTipo Tipos[] = {
        {[](IXMLLancamentoFinanceiroType* x) { return x->TipoMeio() == "R"; }, newLancamentoDinheiro},
        {[](IXMLLancamentoFinanceiroType* x) {
             // Both an empty key and "0" mean that no currency was used.
             const std::string moeda = Detalhe(x)->Cambio()->MoedaChave();
             return !moeda.empty() && moeda != "0";
         },
         newLancamentoCambio},
        {[](IXMLLancamentoFinanceiroType* x) { return !Detalhe(x)->CartaoManual()->CartaoChave().empty(); },
         newLancamentoCartaoManual},
        {[](IXMLLancamentoFinanceiroType* x) { return x->TipoMeio() == "N"; }, newLancamentoCarne},
        {[](IXMLLancamentoFinanceiroType* x) { return !Detalhe(x)->ContaCorrente()->ContaCorrenteChave().empty(); },
         newLancamentoContaCorrente},
        {[](IXMLLancamentoFinanceiroType* x) { return x->TipoMeio() == "H"; }, newLancamentoCheques},
        {[](IXMLLancamentoFinanceiroType* x) { return !Detalhe(x)->OutrosMeios()->OutrosMeiosChave().empty(); },
         newLancamentoOutrosMeios},
        {[](IXMLLancamentoFinanceiroType* x) { return !Detalhe(x)->TEF()->CartaoChave().empty(); }, newLancamentoTEF},
        {[](IXMLLancamentoFinanceiroType* x) { return x->TipoMeio() == "B"; }, newLancamentoTitulos},
    };
    TLancamento lancamento;
    for (const TTipo& tipo : Tipos)
        if (tipo.Aplica(pXml))
            lancamento = tipo.Novo(pXml);
    return lancamento;
}

// Fills only what the base class holds, so it works for whatever class was chosen. The means code
// is converted here, also for postings whose class was found through a detail's key.
void TLancamentosFinanceirosLoadXMLDAO::PreencheLancamento(TLancamentoFinanceiro& l, IXMLLancamentoFinanceiroType* x) {
    l.TipoMeio = TEnum::TipoMeioFromStr(x->TipoMeio());
    l.PlanoChave = x->PlanoChave();
    l.MotivoPrecoChave = x->MotivoPrecoChave();
    l.ConcorrenteChave = x->ConcorrenteChave();
    l.Valor = TextoPontoParaCurr(x->Valor());
    l.ValorTroco = TextoPontoParaCurr(x->ValorTroco());
    l.Troco = StrParaBool(x->Troco());
    l.ValorDesconto = TextoPontoParaCurr(x->ValorDesconto());
    l.ValorAcrescimo = TextoPontoParaCurr(x->ValorAcrescimo());
    // Uses the two amounts converted just above, surcharge minus discount: 2.00 and 5.00 give
    // -3.00, so a negative value means that the discount is larger.
    l.ValorDescAcreRestante = l.ValorAcrescimo - l.ValorDesconto;
    l.CRO = StrParaInt(x->CRO());
    l.COO = StrParaInt(x->COO());
    l.GNF = StrParaInt(x->GNF());
    l.CCF = StrParaInt(x->CCF());
    l.GRG = StrParaInt(x->GRG());
    l.CDC = StrParaInt(x->CDC());
    l.Observacao = x->Observacao();
    l.AssinaturaOK = StrParaBool(x->AssinaturaOk());
}

TLancamentosFinanceirosLoadXMLDAO::TLancamento
TLancamentosFinanceirosLoadXMLDAO::newLancamentoDinheiro(IXMLLancamentoFinanceiroType*) {
    // Cash has no details to read; the unused parameter is there to fit the function type of the
    // table.
    return std::make_unique<TLancamentoFinanceiroDinheiro>();
}

TLancamentosFinanceirosLoadXMLDAO::TLancamento
TLancamentosFinanceirosLoadXMLDAO::newLancamentoCambio(IXMLLancamentoFinanceiroType* pXml) {
    IXMLCambioType* x = Detalhe(pXml)->Cambio();
    auto l = std::make_unique<TLancamentoFinanceiroCambio>();
    l->MoedaChave = x->MoedaChave();
    l->ValorOriginal = TextoPontoParaCurr(x->ValorOriginal());
    l->Cotacao = TextoPontoParaCurr(x->Cotacao());
    // The detail's own amount; the Valor common to all postings is filled later from the element
    // itself.
    l->ValorCambio = TextoPontoParaCurr(x->Valor());
    return l;
}

TLancamentosFinanceirosLoadXMLDAO::TLancamento
TLancamentosFinanceirosLoadXMLDAO::newLancamentoCartaoManual(IXMLLancamentoFinanceiroType* pXml) {
    IXMLCartaoManualType* x = Detalhe(pXml)->CartaoManual();
    auto l = std::make_unique<TLancamentoFinanceiroCartaoManual>();
    l->Cartao = x->Cartao();
    l->AnoValidade = x->AnoValidade();
    l->MesValidade = x->MesValidade();
    l->NSU = x->NSU();
    l->Autorizacao = x->Autorizacao();
    l->ValorCartaoManual = TextoPontoParaCurr(x->Valor());
    l->CartaoChave = x->CartaoChave();
    l->PortadorChave = x->PortadorChave();
    l->AssinaturaOKCartaoManual = StrParaBool(x->AssinaturaOk());
    // The instalments go straight into the new posting's list, by the same routine that serves the
    // TEF postings.
    CarregaParcelas(x->Parcelas(), l->Parcelas);
    return l;
}

TLancamentosFinanceirosLoadXMLDAO::TLancamento
TLancamentosFinanceirosLoadXMLDAO::newLancamentoCarne(IXMLLancamentoFinanceiroType* pXml) {
    IXMLCarneType* carne = Detalhe(pXml)->Carne();
    auto l = std::make_unique<TLancamentoFinanceiroCarne>();
    // These instalments are the direct items of the Carne element, and each has its own holder and
    // signature flag, which is why CarregaParcelas is not used. With no items the posting is still
    // created, with an empty list.
    for (int i = 0, n = carne->Count(); i < n; ++i) {
        IXMLParcelaCarneType* x = carne->Items(i);
        auto p = std::make_unique<TLancamentoFinanceiroCarneParcela>();
        p->Vencimento = TextoParaDataHora(x->Vencimento());
        p->Valor = TextoPontoParaCurr(x->Valor());
        p->PortadorChave = x->PortadorChave();
        p->AssinaturaOk = StrParaBool(x->AssinaturaOk());
        l->Parcelas.push_back(std::move(p));
    }
    return l;
}

TLancamentosFinanceirosLoadXMLDAO::TLancamento
TLancamentosFinanceirosLoadXMLDAO::newLancamentoContaCorrente(IXMLLancamentoFinanceiroType* pXml) {
    IXMLContaCorrenteType* x = Detalhe(pXml)->ContaCorrente();
    auto l = std::make_unique<TLancamentoFinanceiroContaCorrente>();
    l->TipoContaCorrente = x->Tipo();
    l->ContaCorrenteChave = x->ContaCorrenteChave();
    l->ValorContaCorrente = TextoPontoParaCurr(x->Valor());
    l->Complemento = x->Complemento();
    l->ParticipanteChave = x->ParticipanteChave();
    l->ParticipanteDocumento = x->ParticipanteDocumento();
    // The signature result of the detail is kept apart from the posting's AssinaturaOK, which
    // PreencheLancamento sets.
    l->AssinaturaOKContaCorrente = StrParaBool(x->AssinaturaOk());
    return l;
}

TLancamentosFinanceirosLoadXMLDAO::TLancamento
TLancamentosFinanceirosLoadXMLDAO::newLancamentoCheques(IXMLLancamentoFinanceiroType* pXml) {
    IXMLChequesType* cheques = Detalhe(pXml)->Cheques();
    auto l = std::make_unique<TLancamentoFinanceiroCheques>();
    // One posting can hold several cheques, kept in document order, each with its own due date,
    // amount and signature flag.
    for (int i = 0, n = cheques->Count(); i < n; ++i) {
        IXMLChequeType* x = cheques->Items(i);
        auto c = std::make_unique<TLancamentoFinanceiroChequesCheque>();
        c->Numero = StrParaInt(x->Numero());
        c->Vencimento = TextoParaDataHora(x->Vencimento());
        c->Valor = TextoPontoParaCurr(x->Valor());
        c->Compensacao = StrParaInt(x->Compensacao());
        // The bank code is filled with zeros to three digits: "1" becomes "001". The branch and
        // account are kept as written.
        c->Banco = PreencheEsquerda(x->Banco(), U'0', 3);
        c->Agencia = x->Agencia();
        c->C1 = x->C1();
        c->Conta = x->Conta();
        c->DigitoConta = x->DigitoConta();
        c->C3 = x->C3();
        c->Documento = x->Documento();
        c->Autorizacao = x->Autorizacao();
        c->CMC7 = x->CMC7();
        c->AssinaturaOk = StrParaBool(x->AssinaturaOk());
        l->Cheques.push_back(std::move(c));
    }
    return l;
}

TLancamentosFinanceirosLoadXMLDAO::TLancamento
TLancamentosFinanceirosLoadXMLDAO::newLancamentoOutrosMeios(IXMLLancamentoFinanceiroType* pXml) {
    IXMLOutrosMeiosType* x = Detalhe(pXml)->OutrosMeios();
    auto l = std::make_unique<TLancamentoFinanceiroOutrosMeios>();
    l->OutrosMeiosChave = x->OutrosMeiosChave();
    l->ValorOutrosMeios = TextoPontoParaCurr(x->Valor());
    l->DocumentoOutrosMeios = x->Documento();
    // Signature of the detail only, separate from that of the posting.
    l->AssinaturaOKOutrosMeios = StrParaBool(x->AssinaturaOk());
    return l;
}

TLancamentosFinanceirosLoadXMLDAO::TLancamento
TLancamentosFinanceirosLoadXMLDAO::newLancamentoTEF(IXMLLancamentoFinanceiroType* pXml) {
    IXMLTEFType* x = Detalhe(pXml)->TEF();
    auto l = std::make_unique<TLancamentoFinanceiroTEF>();
    l->AutorizacaoTEF = x->Autorizacao();
    l->DataHoraTEF = TextoParaDataHora(x->DataHora());
    // The batch becomes a number and loses its leading zeros, so "000123" is held as 123, while
    // the NSU below stays text and keeps them.
    l->LoteTEF = StrParaInt64(x->Lote());
    l->NSUTEF = x->NSU();
    // The three amounts are stored side by side as the document gives them; none is added to or
    // taken from another here.
    l->ValorTEF = TextoPontoParaCurr(x->Valor());
    l->SaqueTEF = TextoPontoParaCurr(x->Saque());
    l->PremioTEF = TextoPontoParaCurr(x->Premio());
    l->SituacaoTEF = x->Situacao();
    l->CartaoChaveTEF = x->CartaoChave();
    l->ModalidadeTEF = x->Modalidade();
    l->PortadorChave = x->PortadorChave();
    l->AssinaturaOKTEF = StrParaBool(x->AssinaturaOk());
    CarregaParcelas(x->Parcelas(), l->Parcelas);
    return l;
}

TLancamentosFinanceirosLoadXMLDAO::TLancamento
TLancamentosFinanceirosLoadXMLDAO::newLancamentoTitulos(IXMLLancamentoFinanceiroType* pXml) {
    IXMLTitulosType* titulos = Detalhe(pXml)->Titulos();
    auto l = std::make_unique<TLancamentoFinanceiroTitulos>();
    // Follows the same pattern as the cheques: the titles keep their document order, and an
    // element without any gives a posting with an empty list.
    for (int i = 0, n = titulos->Count(); i < n; ++i) {
        IXMLTituloType* x = titulos->Items(i);
        auto t = std::make_unique<TLancamentoFinanceiroTitulosTitulo>();
        t->Vencimento = TextoParaDataHora(x->Vencimento());
        t->Valor = TextoPontoParaCurr(x->Valor());
        t->NossoNumero = x->NossoNumero();
        t->PortadorChave = x->PortadorChave();
        t->AssinaturaOk = StrParaBool(x->AssinaturaOk());
        l->Titulos.push_back(std::move(t));
    }
    return l;
}

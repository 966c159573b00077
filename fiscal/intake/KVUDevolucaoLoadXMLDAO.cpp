/*
 * Builds a return from one element in a single pass: the head values first, then the trading
 * partner with one address, then the lines. The address comes from the cancellation loader's
 * builder, and the private line overload attaches its result to the return it is given. The
 * members tied to rows raise an exception instead of answering.
 */
#include "fiscal/intake/KVUDevolucaoLoadXMLDAO.h"

#include "fiscal/intake/KVUCancelamentoLoadXMLDAO.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/StrUtils.h"
#include "shared/base/KVUFuncoes.h"

TDevolucaoLoadXMLDAO::TDevolucaoLoadXMLDAO(TTransacao* pTransacao, IXMLCancelamentoType* pXmlDevolucao)
    : FXmlDevolucao(pXmlDevolucao), FTransacao(pTransacao) {}

TDevolucaoItem* TDevolucaoLoadXMLDAO::NewItemDevolucao(TDevolucao*) {
    throw Exception("TDevolucaoLoadXMLDAO.NewItemDevolucao não implementado.");
}

std::unique_ptr<TKorvelList<TDevolucao>> TDevolucaoLoadXMLDAO::GetRemessasVinculadas(const std::string&,
                                                                                     const std::string&) {
    throw Exception("TDevolucaoLoadXMLDAO.GetRemessasVinculadas não implementado.");
}

void TDevolucaoLoadXMLDAO::CarregaLista() {
    throw Exception("TDevolucaoLoadXMLDAO.CarregaLista não implementado.");
}

std::unique_ptr<TDevolucao> TDevolucaoLoadXMLDAO::NewDevolucao() {
    IXMLCancelamentoType* x = FXmlDevolucao;
    auto d = std::make_unique<TDevolucao>();
    d->MotivoChave = StrParaInt(x->MotivoChave());
    d->PerComissaoParcelas = Currency();
    d->PerComissaoEntrada = Currency();
    auto parceiro = std::make_unique<TParceiro>();
    parceiro->Documento = x->ParticipanteDocumento();
    parceiro->RazaoSocial = x->ParticipanteNome();
    parceiro->eMail = x->eMail();
    // The partner must be handed over before the address is added, because the address reaches it
    // through d->ParceiroTrn.
    d->AssumeParceiroTrn(std::move(parceiro));
    std::unique_ptr<TEndereco> endereco = TCancelamentoLoadXMLDAO::NewEndereco(x);
    endereco->Documento = x->ParticipanteDocumento();
    d->ParceiroTrn->EnderecoList().Add(std::move(endereco));
    IXMLCancelamentoDevolucaoItensType* itens = x->CancelamentoDevolucaoItens();
    for (int i = 0, n = itens->Count(); i < n; ++i)
        NewItemDevolucao(itens->Items(i), d.get());
    return d;
}

TDevolucaoItem* TDevolucaoLoadXMLDAO::NewItemDevolucao(IXMLCancelamentoDevolucaoItemType* x, TDevolucao* pDevolucao) {
    const std::string documento = x->DocumentoChave();
    auto item = std::make_unique<TDevolucaoItem>(documento + x->Item());
    // Copy counts from 1, so the key splits by fixed positions: "A0010000001234" gives the branch
    // "001" from characters 2 to 4, and "0000001234" from 5 to 14, which becomes 1234 and is
    // padded on the left with spaces to ten characters. Ten digits can exceed 32 bits, hence the
    // 64-bit conversion.
    item->FilialDocOrigem = Copy(documento, 2, 3);
    item->SequenDocOrigem = PreencheEsquerda(IntToStr(StrParaInt64(Copy(documento, 5, 10))), U' ', 10);
    item->NumiteDocOrigem = StrParaInt(x->DocumentoItemId());
    item->QtdDevolver = TextoPontoParaCurr(x->Quantidade());
    // Taken before the move, which empties item; the object itself stays at the same address.
    TDevolucaoItem* raw = item.get();
    pDevolucao->Itens.Add(std::move(item));
    return raw;
}

/*
 * Turns each item of a bonus element into a TBonus, with branch, operation date, user and links
 * from the transaction and the remaining values from the item. NewListaBonus does the whole work
 * in one pass, and CarregaLista only raises. The list is handed over after the last item converts,
 * so an error on a later item also discards the bonuses already built.
 */
#include "fiscal/intake/KVUBonusLoadXMLDAO.h"

#include "platform/rtl/StrUtils.h"
#include "shared/base/KVUFuncoes.h"
#include "shared/base/KVUKorvelException.h"
#include "shared/enums/KVUEnumeradores.h"

TBonusLoadXMLDAO::TBonusLoadXMLDAO(TTransacao* pTransacao, IXMLBonusDaTransacaoType* pXmlListaBonus)
    : FXmlListaBonus(pXmlListaBonus), FTransacao(pTransacao) {}

void TBonusLoadXMLDAO::CarregaLista() {
    throw Exception("TBonusLoadXMLDAO.CarregaLista não implementado.");
}

std::unique_ptr<TListaObjetos<TBonus>> TBonusLoadXMLDAO::NewListaBonus() {
    TTransacao& t = *FTransacao;
    auto lista = std::make_unique<TListaObjetos<TBonus>>();
    for (int i = 0, n = FXmlListaBonus->Count(); i < n; ++i) {
        IXMLBonusType* x = FXmlListaBonus->Items(i);
        auto b = std::make_unique<TBonus>(&t);
        b->Filial = t.Filial;
        b->DataOperacao = t.Fim;
        b->DataResgate = TDateTime();
        b->DataInclusao = TDateTime();
        b->Valor = TextoPontoParaCurr(x->Quantidade());
        b->Tipo = TEnum::TipoBonusFromStr(x->Tipo());
        b->Historico = x->Historico();
        b->Parceiro = std::make_unique<TParceiro>(x->ParticipanteChave());
        const std::string local = x->ParticipanteLocalInclusao();
        TParceiroChaveCheckout* chave = b->Parceiro->ChaveCheckout();
        // The text joins branch and till number, three characters each, and Copy counts from 1:
        // "001005" gives Filial "001" and NumeroECF "005".
        chave->Filial = Copy(local, 1, 3);
        chave->NumeroECF = Copy(local, 4, 3);
        chave->Chave = StrParaInt(x->ParticipanteIdInclusao());
        if (t.DocEmitido != nullptr)
            b->SetDocEmitido(t.DocEmitido);
        if (t.ContaCorrente != nullptr)
            b->SetContaCorrente(t.ContaCorrente);
        // Checked per item, so an element without items gives an empty list even when the
        // transaction has no user.
        if (t.Usuario == nullptr)
            throw TKorvelException("Usuário do bônus não informado.");
        b->Usuario =
            std::make_unique<TUsuario>(TUsuarioHelper::MontaChave(t.Usuario->GetFilial(), t.Usuario->GetCodigo()));
        lista->push_back(std::move(b));
    }
    return lista;
}

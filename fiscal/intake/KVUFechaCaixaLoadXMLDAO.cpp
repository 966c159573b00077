/*
 * Builds a cash closing from two sources: the closing's element, with its opening, and the
 * transaction that carries it. The opening supplies the starting values and the transaction the
 * final ones, so the transaction's fields must be filled before newFechaCaixa is called. Counts
 * and summary lines are then added to the new object, which passes to the caller.
 */
#include "fiscal/intake/KVUFechaCaixaLoadXMLDAO.h"

#include "shared/base/KVUFuncoes.h"
#include "shared/enums/KVUEnumeradores.h"

TFechaCaixaLoadXMLDAO::TFechaCaixaLoadXMLDAO(TTransacao* pTransacao, IXMLFechaCaixaType* pXmlFechaCaixa)
    : FXmlFechaCaixa(pXmlFechaCaixa), FTransacao(pTransacao) {}

void TFechaCaixaLoadXMLDAO::CarregaLista() {
    throw Exception("TFechaCaixaLoadXMLDAO.CarregaLista não implementado.");
}

std::unique_ptr<TFechaCaixa> TFechaCaixaLoadXMLDAO::newFechaCaixa() {
    IXMLFechaCaixaType* e = FXmlFechaCaixa;
    IXMLAberturaType* a = e->Abertura();
    const TTransacao& t = *FTransacao;
    auto f = std::make_unique<TFechaCaixa>(Variant(e->Id()));
    f->Filial = t.Filial;
    f->NumeroECF = t.NumeroECF;
    // The range of server ids runs from the opening's id to that of the closing transaction.
    f->IdInicio = StrParaInt64(a->IdNoServidor());
    f->IdFim = t.IdNoServidor;
    // The closing's period starts when the opening operation ended, hence its Fim.
    f->DataAbertura = TextoParaDataHora(a->Fim());
    f->DataFechamento = t.Fim;
    f->DataOperacao = t.DataFiscal;
    f->CRO = StrParaInt(a->CRO());
    f->AssumeUsuario(std::make_unique<TUsuario>(e->UsuarioChave()));
    // Only "F" means closed; any other text, even an empty one, gives an open closing.
    f->Situacao = e->Situacao() == "F" ? TEnumSituacaoFechaCaixa::fcFechado : TEnumSituacaoFechaCaixa::fcAberto;
    f->COOAbertura = StrParaInt(a->COO());
    f->COOFechamento = t.COO;
    f->CaixaId = t.CaixaId;
    f->AssinaturaOk = StrParaBool(e->AssinaturaOk());

    IXMLCaixaContagensType* contagens = e->CaixaContagens();
    for (int i = 0, n = contagens->Count(); i < n; ++i) {
        IXMLContagemType* x = contagens->Items(i);
        // Each count is given a pointer to its closing. It stays valid after the return, because
        // moving the unique_ptr does not move the object.
        auto c = std::make_unique<TContagem>(Variant(x->Meio()), f.get());
        c->ValorApurado = TextoPontoParaCurr(x->ValorApurado());
        c->ValorCancelado = TextoPontoParaCurr(x->ValorCancelado());
        c->ValorContado = TextoPontoParaCurr(x->ValorContado());
        c->TipoMeio = TEnum::TipoMeioFromStr(x->MeioTipo());
        c->MeioChave = StrParaInt(x->MeioChave());
        f->CaixaContagens.Add(std::move(c));
    }

    IXMLResumosType* resumos = e->Resumos();
    for (int i = 0, n = resumos->Count(); i < n; ++i) {
        IXMLResumoType* x = resumos->Items(i);
        auto r = std::make_unique<TResumoCaixa>();
        r->Origem = TEnum::CaixaOrigemFromStr(x->Origem());
        r->Serie = x->Serie();
        r->TipoMeio = TEnum::TipoMeioFromStr(x->Meio());
        r->Condicao = x->Condicao();
        r->Codigo = x->Codigo();
        r->Valor = TextoPontoParaCurr(x->Valor());
        f->Resumo.Add(std::move(r));
    }
    return f;
}

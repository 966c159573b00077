/*
 * Builds one cash movement from an XML element and its transaction. Amounts, texts, flags and the
 * cash desk code come from the element; branch, ECF, user, dates and business unit come from the
 * transaction, which must therefore be filled before newSangriaOuReforco is called.
 */
#include "fiscal/intake/KVUSangriaOuReforcoLoadXMLDAO.h"

#include "shared/base/KVUFuncoes.h"
#include "shared/enums/KVUEnumeradores.h"

TSangriaOuReforcoLoadXMLDAO::TSangriaOuReforcoLoadXMLDAO(TTransacao* pTransacao,
                                                         IXMLSangriaOuReforcoType* pXmlSangriaOuReforco)
    : FXmlSangriaOuReforco(pXmlSangriaOuReforco), FTransacao(pTransacao) {}

void TSangriaOuReforcoLoadXMLDAO::CarregaLista() {
    throw Exception("TSangriaOuReforcoLoadXMLDAO.CarregaLista não implementado.");
}

std::unique_ptr<TSangriaOuReforco> TSangriaOuReforcoLoadXMLDAO::newSangriaOuReforco() {
    IXMLSangriaOuReforcoType* x = FXmlSangriaOuReforco;
    const TTransacao& t = *FTransacao;
    auto s = std::make_unique<TSangriaOuReforco>(x->Id());
    s->Filial = t.Filial;
    s->NumeroECF = t.NumeroECF;
    s->CodigoCaixa = StrParaInt(x->SangriaReforcoChave());
    s->Documento = x->Documento();
    s->Uso = TEnum::UsoCaixaFromInt(StrParaInt(x->Uso()));
    s->Valor = TextoPontoParaCurr(x->Valor());
    s->ValorOriginal = TextoPontoParaCurr(x->ValorOriginal());
    s->Identificacao = x->Identificacao();
    s->Historico = x->Historico();
    s->OffLine = StrParaBool(x->OffLine());
    s->MoedaChave = StrParaInt(x->MoedaChave());
    // The movement shares the transaction's user and takes its start time as the date, not the end
    // time. The transaction's kind is not copied, so withdrawal or reinforcement has to be told
    // from the transaction.
    s->Usuario = t.Usuario;
    s->Data = t.Inicio;
    s->DataFiscal = t.DataFiscal;
    s->UnidadeDeNegociosChave = StrParaInt(t.UnidadeDeNegociosChave);
    s->Identificada = StrParaBool(x->Identificada());
    return s;
}

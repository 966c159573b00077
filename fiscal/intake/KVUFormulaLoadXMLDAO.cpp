/*
 * Copies one formula element into a new formula; the two operations inherited from the list loader
 * only raise, so callers must use the overload that takes the element.
 */
#include "fiscal/intake/KVUFormulaLoadXMLDAO.h"

#include "shared/base/KVUFuncoes.h"
#include "shared/enums/KVUEnumeradores.h"

TFormulaLoadXMLDAO::TFormulaLoadXMLDAO(TTransacao* pTransacao) : FTransacao(pTransacao) {}

std::unique_ptr<TFormula> TFormulaLoadXMLDAO::NewFormula() {
    throw Exception("TFormulaLoadXMLDAO.NewFormula não implementado.");
}

void TFormulaLoadXMLDAO::CarregaLista() {
    throw Exception("TFormulaLoadXMLDAO.CarregaLista não implementado.");
}

std::unique_ptr<TFormula> TFormulaLoadXMLDAO::NewFormula(IXMLFormulaType* x) {
    auto f = std::make_unique<TFormula>();
    f->Uso = TEnum::FormulaUsoFromInt(StrParaInt(x->Uso()));
    f->Chave = x->Chave();
    f->Descricao = x->Descricao();
    // The authoriser is already there when the formula is created; only its key is set.
    f->Autorizador->Chave = x->Autorizador();
    f->Ativa = StrParaBool(x->Ativa());
    f->Conteudo = x->Conteudo();
    f->Validacao = StrParaBool(x->Validacao());
    return f;
}

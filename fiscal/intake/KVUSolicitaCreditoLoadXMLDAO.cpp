/*
 * Builds a credit request from the XML element passed to NewSolicitaCredito. The work is in the
 * overload that takes the element; the inherited one without arguments raises, so a caller needs
 * this concrete type and not the abstract loader.
 */
#include "fiscal/intake/KVUSolicitaCreditoLoadXMLDAO.h"

#include "shared/base/KVUFuncoes.h"

TSolicitaCreditoLoadXMLDAO::TSolicitaCreditoLoadXMLDAO(TTransacao* pTransacao) : FTransacao(pTransacao) {}

std::unique_ptr<TSolicitaCredito> TSolicitaCreditoLoadXMLDAO::NewSolicitaCredito() {
    throw Exception("TSolicitaCreditoLoadXMLDAO.NewSolicitaCredito não implementado.");
}

void TSolicitaCreditoLoadXMLDAO::CarregaLista() {
    throw Exception("TSolicitaCreditoLoadXMLDAO.CarregaLista não implementado.");
}

std::unique_ptr<TSolicitaCredito> TSolicitaCreditoLoadXMLDAO::NewSolicitaCredito(IXMLSolicitaCreditoType* x) {
    auto s = std::make_unique<TSolicitaCredito>();
    s->Id = StrParaInt64(x->Id());
    s->ValorSolicitado = TextoPontoParaCurr(x->ValorSolicitado());
    s->Observacao = x->Observacao();
    return s;
}

/*
 * Makes a single receipt from one of four element types and returns it in a list of its own. Each
 * overload creates the receipt object and fills its values, through PreencheValor for top-ups and
 * vouchers, then hands it to Lista. Lista adds what comes from the transaction, so the element
 * supplies neither branch, status nor payment date.
 */
#include "fiscal/intake/KVURecebimentoDeTerceiroLoadXMLDAO.h"

#include "shared/base/KVUFuncoes.h"

TRecebimentoDeTerceiroLoadXMLDAO::TRecebimentoDeTerceiroLoadXMLDAO(TTransacao* pTransacao) : FTransacao(pTransacao) {}

std::unique_ptr<TKorvelList<TRecebimentoDeTerceiro>> TRecebimentoDeTerceiroLoadXMLDAO::NewRecebimento() {
    throw Exception("TRecebimentoDeTerceiroLoadXMLDAO.NewRecebimento não implementado.");
}

void TRecebimentoDeTerceiroLoadXMLDAO::CarregaLista() {
    throw Exception("TRecebimentoDeTerceiroLoadXMLDAO.CarregaLista não implementado.");
}

// Takes over the receipt, which must not be null, and moves it into the list. The fields set here
// overwrite whatever the caller put in them.
std::unique_ptr<TKorvelList<TRecebimentoDeTerceiro>>
TRecebimentoDeTerceiroLoadXMLDAO::Lista(std::unique_ptr<TRecebimentoDeTerceiro> r) {
    r->Filial = FTransacao->Filial;
    r->Situacao = TEnumStatusRecebimentoTerceiro::rtPago;
    r->DataPagamento = FTransacao->Fim;
    auto lista = std::make_unique<TKorvelList<TRecebimentoDeTerceiro>>();
    lista->Add(std::move(r));
    return lista;
}

void TRecebimentoDeTerceiroLoadXMLDAO::PreencheValor(TRecebimentoDeTerceiro& r, const std::string& pCorrespondente,
                                                     const std::string& pValor) {
    r.ValorDocumento = TextoPontoParaCurr(pValor);
    r.CorrespondenteBancarioChave = StrParaInt(pCorrespondente);
    // Copied from the field set above, so the order matters: a value of 25 gives 25 for both
    // document and charge.
    r.ValorCobrado = r.ValorDocumento;
}

std::unique_ptr<TKorvelList<TRecebimentoDeTerceiro>>
TRecebimentoDeTerceiroLoadXMLDAO::NewRecebimento(IXMLRecebimentoDeTerceiroType* x) {
    auto r = std::make_unique<TRecebimentoDeTerceiro>();
    r->ValorDocumento = TextoPontoParaCurr(x->ValorDocumento());
    r->CorrespondenteBancarioChave = StrParaInt(x->CorrespondenteBancarioChave());
    r->DataVencimento = TextoParaDataHora(x->Vencimento());
    r->ValorDesconto = TextoPontoParaCurr(x->ValorDesconto());
    r->ValorDeducoes = TextoPontoParaCurr(x->Deducoes());
    r->ValorJurosMultas = TextoPontoParaCurr(x->JurosMultas());
    r->ValorAcrescimos = TextoPontoParaCurr(x->Acrescimos());
    // The charged value is the document's own figure; it is not worked out from the discount,
    // deductions, interest and additions read above.
    r->ValorCobrado = TextoPontoParaCurr(x->ValorCobrado());
    r->Barras = x->Barras();
    r->Observacao = x->Observacao();
    return Lista(std::move(r));
}

std::unique_ptr<TKorvelList<TRecebimentoDeTerceiro>>
TRecebimentoDeTerceiroLoadXMLDAO::NewRecebimento(IXMLRecargaTelefoneType* x) {
    // The list holds base-class pointers, so the concrete class is what marks this receipt as a
    // top-up. The values are filled before the move, after which r is empty.
    auto r = std::make_unique<TRecebimentoDeTerceiroRecarga>();
    PreencheValor(*r, x->Correspondente(), x->Valor());
    return Lista(std::move(r));
}

std::unique_ptr<TKorvelList<TRecebimentoDeTerceiro>>
TRecebimentoDeTerceiroLoadXMLDAO::NewRecebimento(IXMLValeGasType* x) {
    auto r = std::make_unique<TRecebimentoDeTerceiroValeGas>();
    PreencheValor(*r, x->Correspondente(), x->Valor());
    return Lista(std::move(r));
}

std::unique_ptr<TKorvelList<TRecebimentoDeTerceiro>>
TRecebimentoDeTerceiroLoadXMLDAO::NewRecebimento(IXMLValePresenteType* x) {
    // Same class as in the gas-voucher overload, so the two kinds cannot be told apart by type
    // once loaded.
    auto r = std::make_unique<TRecebimentoDeTerceiroValeGas>();
    PreencheValor(*r, x->Correspondente(), x->Valor());
    return Lista(std::move(r));
}

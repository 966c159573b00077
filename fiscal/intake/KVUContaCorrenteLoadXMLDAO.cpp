/*
 * Builds the current-account movement of a transaction from its element. The transaction type
 * selects a row of a constant table, which decides the document text and the sign of the value.
 * NewContaCorrente copies the plain fields first and then applies that row; CarregaLista only
 * raises.
 */
#include "fiscal/intake/KVUContaCorrenteLoadXMLDAO.h"

#include "shared/base/KVUFuncoes.h"
#include "shared/base/KVUKorvelException.h"
#include "shared/enums/KVUEnumeradores.h"

namespace {

// The document text and sign of the movement of each transaction type; a null text takes the complement.
struct TMovimento {
    TEnumTipoTransacao Tipo;
    const char* Documento;
    bool Negativo;
};

// A transaction type that is to produce a movement needs a row here, otherwise Movimento raises
// for it.
constexpr TMovimento Movimentos[] = {
    {TEnumTipoTransacao::ttDepositoCCC, "DEPOSITO C/C", false},
    {TEnumTipoTransacao::ttRetiradaCCC, "RETIRADA C/C", true},
    {TEnumTipoTransacao::ttResgateBonus, "RESGATE BÔNUS", false},
    {TEnumTipoTransacao::ttRessarcimentoDeVale, nullptr, true},
};

// The result refers to the constant table, so it stays valid after the call.
const TMovimento& Movimento(TEnumTipoTransacao pTipo) {
    for (const TMovimento& m : Movimentos)
        if (m.Tipo == pTipo)
            return m;
    throw TKorvelException("Tipo de operação para C/C inválido [NewContaCorrente] ");
}

} // namespace

TContaCorrenteLoadXMLDAO::TContaCorrenteLoadXMLDAO(TTransacao* pTransacao, IXMLContaCorrenteType* pXmlContaCorrente)
    : FXmlContaCorrente(pXmlContaCorrente), FTransacao(pTransacao) {}

void TContaCorrenteLoadXMLDAO::CarregaLista() {
    throw Exception("TContaCorrenteLoadXMLDAO.CarregaLista não implementado.");
}

std::unique_ptr<TContaCorrente> TContaCorrenteLoadXMLDAO::NewContaCorrente() {
    IXMLContaCorrenteType* x = FXmlContaCorrente;
    const TTransacao& t = *FTransacao;
    auto c = std::make_unique<TContaCorrente>();
    c->Update = false;
    c->Filial = t.Filial;
    c->Status = TEnumContaCorrenteStatus::ccsPagamento;
    c->Usuario = t.Usuario;
    c->Cliente = t.Participante;
    c->DataOperacao = t.Fim;
    c->TipoLancamento = TEnum::ContaCorrenteTipoLancFromStr(x->Tipo());
    c->TipoCCC = StrParaInt(x->ContaCorrenteChave());
    c->Complemento = x->Complemento();
    c->DataFiscal = t.DataFiscal > 0 ? t.DataFiscal : DateOf(t.Fim);
    c->NumeroECF = t.NumeroECF;
    c->Portador = std::make_unique<TPortador>(StrParaInt(t.PortadorChave));
    const TMovimento& m = Movimento(t.Tipo);
    // Complemento must be filled before this line, since a voucher refund has no fixed text and
    // uses it as the document.
    c->Documento = m.Documento != nullptr ? m.Documento : c->Complemento;
    const Currency valor = TextoPontoParaCurr(x->Valor());
    // An element value of 10.50 stays 10.50 for a deposit or bonus redemption and becomes -10.50
    // for a withdrawal or voucher refund.
    c->Valor = m.Negativo ? -valor : valor;
    return c;
}

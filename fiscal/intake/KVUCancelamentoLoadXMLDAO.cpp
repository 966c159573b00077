/*
 * Builds one cancellation from its element and the transaction around it. The element supplies the
 * cancelled operation, the note and the authorisation data; the transaction supplies branch, till,
 * partner key, user and bonus value. newCancelamento finishes by adding the address from
 * NewEndereco, which is static and reads the element alone, so it needs no loader.
 */
#include "fiscal/intake/KVUCancelamentoLoadXMLDAO.h"

#include "platform/rtl/StrUtils.h"
#include "shared/base/KVUFuncoes.h"
#include "shared/enums/KVUEnumeradores.h"

TCancelamentoLoadXMLDAO::TCancelamentoLoadXMLDAO(TTransacao* pTransacao, IXMLCancelamentoType* pXmlCancelamento)
    : FXmlCancelamento(pXmlCancelamento), FTransacao(pTransacao) {}

void TCancelamentoLoadXMLDAO::CarregaLista() {
    throw Exception("TCancelamentoLoadXMLDAO.CarregaLista não implementado.");
}

std::unique_ptr<TEndereco> TCancelamentoLoadXMLDAO::NewEndereco(IXMLCancelamentoType* x) {
    auto e = std::make_unique<TEndereco>(x->EnderecoChave());
    e->SetDDD(x->DDD());
    e->SetTelefone(x->Telefone());
    auto chave = std::make_unique<TParceiroChaveCheckout>();
    const std::string local = x->EnderecoLocalInclusao();
    // Characters 1 to 3 are the branch and 4 to 6 the till: "002011" gives "002" and "011".
    chave->Filial = Copy(local, 1, 3);
    chave->NumeroECF = Copy(local, 4, 3);
    e->SetChaveAlternativaParceiro(std::move(chave));
    e->ChaveAlternativaEndereco = StrParaInt(x->EnderecoId());
    return e;
}

std::unique_ptr<TCancelamento> TCancelamentoLoadXMLDAO::newCancelamento() {
    IXMLCancelamentoType* x = FXmlCancelamento;
    const TTransacao& t = *FTransacao;
    auto c = std::make_unique<TCancelamento>();
    c->IdTransacaoCancelada = StrParaInt64(x->IdDaTransacaoCancelada());
    c->TipoDaTransacaoCancelada = TEnum::TipoTransacaoFromInt(StrParaInt(x->TipoDaTransacaoCancelada()));
    c->Situacao = TEnum::SituacaoCancelamentoFromStr(x->Situacao());
    c->Filial = t.Filial;
    c->ECF = t.NumeroECF;
    c->NumeroInstalacao = t.NumeroInstalacao;
    c->Serie = x->SerieChave();
    c->NumeroNota = x->Numero();
    // The reading counter only belongs to a fiscal coupon.
    c->CRO = c->Serie == "CF" ? StrParaInt(x->CRO()) : 0;
    c->Multa = TextoPontoParaCurr(x->Multa());
    c->Observacao = x->Observacao();
    c->AssinaturaOk = StrParaBool(x->AssinaturaOk());
    // Only the partner's key comes from the transaction, and it keeps its initial value when there
    // is no participant. Document, name and e-mail are taken from the element in either case.
    if (t.Participante != nullptr) {
        c->Participante->FilCli = t.Participante->FilCli;
        c->Participante->CodCli = t.Participante->CodCli;
    }
    c->Participante->Documento = x->ParticipanteDocumento();
    c->Participante->RazaoSocial = x->ParticipanteNome();
    c->Participante->eMail = x->eMail();
    if (t.Usuario != nullptr)
        c->Usuario->Chave = t.Usuario->Chave;
    // The bonus value of a cancellation is never positive, whatever sign the transaction carries:
    // 5.00 becomes -5.00, and -5.00 stays as it is.
    c->Bonus->Valor = t.Bonus < Currency() ? t.Bonus : -t.Bonus;
    c->Bonus->Tipo = TEnumTipoBonus::tbBonusVendas;
    c->Sefaz = TEnum::CancelamentoSefazFromStr(x->Sefaz());
    c->ChaveAutorizacao = x->ChaveAutorizacao();
    c->ProtocoloDeCancelamento = x->Protocolo();
    c->DataHoraDeCancelamento = TextoParaDataHora(x->RegistradoEm());
    c->ChaveAcessoCancelamento = x->ChaveAcesso();
    c->NumeroCFeSATCancelamento = StrParaInt(x->NumeroCFeSAT());
    c->Participante->EnderecoList().Add(NewEndereco(x));
    return c;
}

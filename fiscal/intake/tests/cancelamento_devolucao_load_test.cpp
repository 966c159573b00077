/*
 * Runs the cancellation, current-account and return loaders over small Operacao fragments and
 * checks the objects they build. The loaders combine two sources, the XML node and the fields of
 * the transaction that holds it, so the tests set the transaction's fields by hand before calling
 * the load method and then compare the result value by value. Some results copy the transaction's
 * participant and user while others point straight at them, and the pointer comparisons pin that
 * difference. Refused values and unsupported operations are checked by exception type or by exact
 * message.
 */
#include "LeituraTransacao.h"

#include "fiscal/intake/KVUCancelamentoLoadXMLDAO.h"
#include "fiscal/intake/KVUContaCorrenteLoadXMLDAO.h"
#include "fiscal/intake/KVUDevolucaoLoadXMLDAO.h"
#include "shared/enums/EEnumeradorInvalido.h"

#include <gtest/gtest.h>

namespace {

// The loader is a local that dies on return, so the cancellation handed back has to stand without
// it. The null Query shows that loading from XML needs no database query behind it.
std::unique_ptr<TCancelamento> Cancelamento(TLeituraTransacao& l) {
    TCancelamentoLoadXMLDAO dao(&l.Transacao, l.Operacao()->Cancelamento());
    EXPECT_EQ(dao.Query, nullptr);
    return dao.newCancelamento();
}

// The type 104 is always present because an absent or unknown type makes the load raise, as the
// last loop of the next-but-one test shows. Callers add the other elements through filhos.
std::string Cancel(const std::string& filhos) {
    return "<Operacao><Cancelamento><TipoDaTransacaoCancelada>104</TipoDaTransacaoCancelada>" + filhos +
           "</Cancelamento></Operacao>";
}

} // namespace

// Branch, register and installation number come from the transaction, while the remaining values
// checked here come from the XML. The fragment fills nearly every element so that a value stored
// in the wrong field shows up.
TEST(CancelamentoLoadXMLDAO, CancellationOfASale) {
    TLeituraTransacao l(
        Cancel("<IdDaTransacaoCancelada>12345678901</IdDaTransacaoCancelada><Situacao>C</Situacao>"
               "<ChaveAutorizacao>3524</ChaveAutorizacao><ParticipanteDocumento>12345678909</ParticipanteDocumento>"
               "<ParticipanteNome>Ana</ParticipanteNome><EnderecoId>4</EnderecoId>"
               "<EnderecoLocalInclusao>001002</EnderecoLocalInclusao><EnderecoChave>0010001231</EnderecoChave>"
               "<MotivoChave>2</MotivoChave><Multa>1.50</Multa><Observacao>o</Observacao><DDD>27</DDD>"
               "<Telefone>33334444</Telefone><CRO>15</CRO><SerieChave>CF</SerieChave><Numero>1520</Numero>"
               "<Sefaz>A</Sefaz><Protocolo>P1</Protocolo><RegistradoEm>2024-03-05 18:40:00</RegistradoEm>"
               "<NumeroCFeSAT>77</NumeroCFeSAT><ChaveAcesso>CA</ChaveAcesso><eMail>a@b.c</eMail>"
               "<AssinaturaOk>True</AssinaturaOk>"));
    // The participant's key splits after three characters: 001000123 becomes FilCli 001 and CodCli
    // 000123, which the checks below rely on.
    TParceiro participante("001000123");
    TUsuario usuario("001JOAO");
    TTransacao& t = l.Transacao;
    t.Filial = "001";
    t.NumeroECF = "002";
    t.NumeroInstalacao = 7;
    t.Participante = &participante;
    t.Usuario = &usuario;
    auto c = Cancelamento(l);
    // This identifier is larger than 4294967295, so it survives only if every step of the load
    // keeps it in 64 bits.
    EXPECT_EQ(c->IdTransacaoCancelada, 12345678901);
    EXPECT_EQ(c->TipoDaTransacaoCancelada, TEnumTipoTransacao::ttNFCe);
    EXPECT_EQ(c->Situacao, TEnumSituacaoCancelamento::scVendaCanceladaNoECF);
    // Values are joined with a bar so that one comparison covers them all and a character that
    // slips from one field into its neighbour still fails.
    EXPECT_EQ(c->Filial + "|" + c->ECF + "|" + c->Serie + "|" + c->NumeroNota + "|" + c->Observacao,
              "001|002|CF|1520|o");
    EXPECT_EQ(c->NumeroInstalacao, 7);
    EXPECT_EQ(c->CRO, 15);
    EXPECT_EQ(c->Multa, C("1.50"));
    EXPECT_TRUE(c->AssinaturaOk);
    // The cancellation gets a participant of its own: the key comes from the transaction's
    // participant, while document, name and e-mail are taken from the XML. The different address
    // means that changing one leaves the other alone.
    EXPECT_NE(c->Participante.get(), &participante);
    EXPECT_EQ(c->Participante->FilCli + "|" + c->Participante->CodCli + "|" + c->Participante->Documento + "|" +
                  c->Participante->RazaoSocial + "|" + c->Participante->eMail,
              "001|000123|12345678909|Ana|a@b.c");
    EXPECT_NE(c->Usuario.get(), &usuario);
    EXPECT_EQ(c->Usuario->Chave, "001JOAO");
    // No bonus was set on the transaction, yet the Bonus object exists, with value zero and the
    // sales kind, so readers need no null check.
    EXPECT_EQ(c->Bonus->Valor, Currency());
    EXPECT_EQ(c->Bonus->Tipo, TEnumTipoBonus::tbBonusVendas);
    EXPECT_EQ(c->Sefaz, TEnumCancelamentoSefaz::csAutenticado);
    EXPECT_EQ(c->ChaveAutorizacao + "|" + c->ProtocoloDeCancelamento + "|" + c->ChaveAcessoCancelamento, "3524|P1|CA");
    EXPECT_EQ(c->DataHoraDeCancelamento, EncodeDateTime(2024, 3, 5, 18, 40, 0, 0));
    EXPECT_EQ(c->NumeroCFeSATCancelamento, 77);
    // This has to be a fatal assertion, since the next line dereferences the first address.
    ASSERT_EQ(c->Participante->EnderecoList().Count(), 1);
    const TEndereco& e = *c->Participante->EnderecoList().Items(0);
    EXPECT_EQ(e.Chave + "|" + e.DDD() + "|" + e.Telefone(), "0010001231|27|33334444");
    // EnderecoLocalInclusao carries two values in one text: 001002 gives branch 001 and register
    // 002. EnderecoId becomes the alternative address key, 4.
    ASSERT_NE(e.ChaveAlternativaParceiro(), nullptr);
    EXPECT_EQ(e.ChaveAlternativaParceiro()->Filial + "|" + e.ChaveAlternativaParceiro()->NumeroECF, "001|002");
    EXPECT_EQ(e.ChaveAlternativaEndereco, 4);
}

TEST(CancelamentoLoadXMLDAO, CounterBonusAndAddressKeys) {
    // The counter is kept only when the series is exactly CF. A numeric or empty series, and even
    // lower-case cf, leaves it at 0 although the XML says 15.
    const struct {
        const char* Serie;
        int Cro;
    } series[] = {{"CF", 15}, {"1", 0}, {"", 0}, {"cf", 0}};
    for (const auto& s : series) {
        TLeituraTransacao l(Cancel(std::string("<CRO>15</CRO><SerieChave>") + s.Serie + "</SerieChave>"));
        EXPECT_EQ(Cancelamento(l)->CRO, s.Cro) << s.Serie;
    }
    // The bonus ends up negative whichever sign the transaction holds: 12.50 is turned into -12.50
    // and -12.50 stays as it is.
    for (const char* bonus : {"12.50", "-12.50"}) {
        TLeituraTransacao l(Cancel(""));
        l.Transacao.Bonus = C(bonus);
        EXPECT_EQ(Cancelamento(l)->Bonus->Valor, C("-12.50")) << bonus;
    }
    // A location shorter than the branch is not an error. The two characters 01 all go to the
    // branch and the register stays empty.
    TLeituraTransacao dois(Cancel("<EnderecoLocalInclusao>01</EnderecoLocalInclusao>"));
    auto c = Cancelamento(dois);
    const TParceiroChaveCheckout& k = *c->Participante->EnderecoList().Items(0)->ChaveAlternativaParceiro();
    EXPECT_EQ(k.Filial + "|" + k.NumeroECF, "01|");
    // Without participant and user of the transaction the cancellation keeps its own, empty.
    EXPECT_EQ(c->Participante->FilCli + c->Usuario->Chave, "");

    // Zero, an empty text and a number outside the enumeration are all refused, rather than being
    // loaded as some default type.
    for (const char* tipo : {"0", "", "99999"}) {
        TLeituraTransacao x(std::string("<Operacao><Cancelamento><TipoDaTransacaoCancelada>") + tipo +
                            "</TipoDaTransacaoCancelada></Cancelamento></Operacao>");
        EXPECT_THROW(Cancelamento(x), EEnumeradorInvalido) << tipo;
    }
    // The null node does not matter here, because listing raises its message without needing the
    // XML.
    EXPECT_EQ(Erro([&] { TCancelamentoLoadXMLDAO(&dois.Transacao, nullptr).CarregaLista(); }),
              "TCancelamentoLoadXMLDAO.CarregaLista não implementado.");
}

// One fragment is loaded under four transaction types, so the differences in Documento and in the
// sign of Valor come from the type alone. Withdrawal and voucher refund turn 30.00 into -30.00,
// and the voucher takes its document text from Complemento where the others use a fixed text.
TEST(ContaCorrenteLoadXMLDAO, MovementOfEachTransactionType) {
    const struct {
        TEnumTipoTransacao Tipo;
        const char* Documento;
        const char* Valor;
    } casos[] = {
        {TEnumTipoTransacao::ttDepositoCCC, "DEPOSITO C/C", "30.00"},
        {TEnumTipoTransacao::ttRetiradaCCC, "RETIRADA C/C", "-30.00"},
        {TEnumTipoTransacao::ttResgateBonus, "RESGATE BÔNUS", "30.00"},
        {TEnumTipoTransacao::ttRessarcimentoDeVale, "VALE 77", "-30.00"},
    };
    TParceiro cliente("001000123");
    TUsuario usuario("001JOAO");
    for (const auto& c : casos) {
        TLeituraTransacao l("<Operacao><ContaCorrente ContaCorrente=\"9\"><Tipo>I</Tipo>"
                            "<ContaCorrenteChave>3</ContaCorrenteChave><Valor>30.00</Valor>"
                            "<Complemento>VALE 77</Complemento></ContaCorrente></Operacao>");
        TTransacao& t = l.Transacao;
        t.Tipo = c.Tipo;
        t.Filial = "001";
        t.NumeroECF = "002";
        t.Usuario = &usuario;
        t.Participante = &cliente;
        t.PortadorChave = "41";
        t.Fim = EncodeDateTime(2021, 3, 4, 15, 16, 17, 0);
        TContaCorrenteLoadXMLDAO dao(&t, l.Operacao()->ContaCorrente());
        EXPECT_EQ(dao.Query, nullptr);
        auto m = dao.NewContaCorrente();
        EXPECT_EQ(m->Documento, c.Documento);
        EXPECT_EQ(m->Valor, C(c.Valor)) << c.Documento;
        // Chave and Sequen stay empty on a new movement; the 9 in the element's attribute is not
        // used for either.
        EXPECT_EQ(m->Chave + "|" + m->Filial + "|" + m->Sequen + "|" + m->NumeroECF + "|" + m->Complemento,
                  "|001||002|VALE 77");
        EXPECT_FALSE(m->Update);
        EXPECT_EQ(m->Status, TEnumContaCorrenteStatus::ccsPagamento);
        // Here the movement points at the transaction's own user and client, unlike the
        // cancellation, which makes copies. Both must therefore outlive the movement.
        EXPECT_EQ(m->Usuario, &usuario);
        EXPECT_EQ(m->Cliente, &cliente);
        EXPECT_EQ(m->DataOperacao, t.Fim);
        // With no fiscal date on the transaction, the date of Fim is used with its time cut off:
        // 15:16:17 on 4 March becomes midnight of that day. Once DataFiscal is set, as below, it
        // wins over Fim.
        EXPECT_EQ(m->DataFiscal, EncodeDateTime(2021, 3, 4, 0, 0, 0, 0));
        EXPECT_EQ(m->TipoLancamento, TEnumContaCorrenteTipoLanc::tlRetiradaCC);
        EXPECT_EQ(m->TipoCCC, 3);
        ASSERT_NE(m->Portador, nullptr);
        EXPECT_EQ(m->Portador->Codigo, 41);
        EXPECT_EQ(m->Recebimento, nullptr);
        t.DataFiscal = EncodeDateTime(2021, 3, 3, 0, 0, 0, 0);
        // The same loader is called again and sees the changed fiscal date, so it reads the
        // transaction at each call and keeps no earlier result.
        EXPECT_EQ(dao.NewContaCorrente()->DataFiscal, t.DataFiscal);
    }
}

// An unsuitable transaction type raises, but an unknown movement code does not: Y is loaded as
// tlNulo. The blank at the end of the expected message is part of the text compared.
TEST(ContaCorrenteLoadXMLDAO, OtherTypesAndCodes) {
    TLeituraTransacao l("<Operacao><ContaCorrente><Tipo>Y</Tipo><Valor>1.00</Valor></ContaCorrente></Operacao>");
    TContaCorrenteLoadXMLDAO dao(&l.Transacao, l.Operacao()->ContaCorrente());
    for (TEnumTipoTransacao tipo : {TEnumTipoTransacao::ttNFCe, TEnumTipoTransacao::ttFechaCaixa}) {
        l.Transacao.Tipo = tipo;
        EXPECT_EQ(Erro([&] { dao.NewContaCorrente(); }), "Tipo de operação para C/C inválido [NewContaCorrente] ");
    }
    l.Transacao.Tipo = TEnumTipoTransacao::ttDepositoCCC;
    EXPECT_EQ(dao.NewContaCorrente()->TipoLancamento, TEnumContaCorrenteTipoLanc::tlNulo);
    // The bearer's key is text on the transaction and a number on the movement, so x1 fails in the
    // conversion. The load just before, with no key set, passes.
    l.Transacao.PortadorChave = "x1";
    EXPECT_EQ(Erro([&] { dao.NewContaCorrente(); }), "'x1' is not a valid integer value");
    EXPECT_EQ(Erro([&] { dao.CarregaLista(); }), "TContaCorrenteLoadXMLDAO.CarregaLista não implementado.");
}

// A return is read from the same Cancelamento element as a cancellation, with the returned lines
// nested inside it.
TEST(DevolucaoLoadXMLDAO, ReturnWithItsTradingPartnerAndLines) {
    TLeituraTransacao l(
        "<Operacao><Cancelamento><MotivoChave>4</MotivoChave>"
        "<ParticipanteDocumento>12345678909</ParticipanteDocumento><ParticipanteNome>Ana</ParticipanteNome>"
        "<eMail>a@b.c</eMail><EnderecoChave>0010001231</EnderecoChave>"
        "<EnderecoLocalInclusao>001002</EnderecoLocalInclusao><EnderecoId>4</EnderecoId>"
        "<CancelamentoDevolucaoItens Qtd=\"2\">"
        "<CancelamentoDevolucaoItem><Item>3</Item><DocumentoChave>V0010000004567</DocumentoChave>"
        "<DocumentoItemId>2</DocumentoItemId><Quantidade>1.500</Quantidade></CancelamentoDevolucaoItem>"
        "<CancelamentoDevolucaoItem><Item>1</Item><DocumentoChave>V0020000000123</DocumentoChave>"
        "</CancelamentoDevolucaoItem>"
        "</CancelamentoDevolucaoItens></Cancelamento></Operacao>");
    TParceiro participante("001000123");
    l.Transacao.Participante = &participante;
    TDevolucaoLoadXMLDAO dao(&l.Transacao, l.Operacao()->Cancelamento());
    EXPECT_EQ(dao.Query, nullptr);
    auto d = dao.NewDevolucao();
    EXPECT_EQ(d->Chave, "");
    EXPECT_EQ(d->MotivoChave, 4);
    EXPECT_TRUE(d->MotivoObrigatorio);
    EXPECT_EQ(d->TipoOperacao, TEnumDevolucaoTipoOperacao::dtoDevolucao);
    EXPECT_EQ(d->PerComissaoParcelas + d->PerComissaoEntrada, Currency());
    // The partner read from the XML goes to ParceiroTrn only. Its key is empty although the
    // transaction's participant has one, so nothing is copied from that participant.
    EXPECT_EQ(d->Parceiro, nullptr);
    EXPECT_EQ(d->Transacao, nullptr);
    ASSERT_NE(d->ParceiroTrn, nullptr);
    EXPECT_NE(d->ParceiroTrn, &participante);
    EXPECT_EQ(d->ParceiroTrn->Chave + "|" + d->ParceiroTrn->Documento + "|" + d->ParceiroTrn->RazaoSocial + "|" +
                  d->ParceiroTrn->eMail,
              "|12345678909|Ana|a@b.c");
    ASSERT_EQ(d->ParceiroTrn->EnderecoList().Count(), 1);
    const TEndereco& e = *d->ParceiroTrn->EnderecoList().Items(0);
    EXPECT_EQ(e.Chave + "|" + e.Documento, "0010001231|12345678909");
    EXPECT_EQ(e.ChaveAlternativaParceiro()->Filial + "|" + e.ChaveAlternativaParceiro()->NumeroECF, "001|002");
    EXPECT_EQ(e.ChaveAlternativaEndereco, 4);

    ASSERT_EQ(d->Itens.Count(), 2);
    const TDevolucaoItem& i = *d->Itens.Items(0);
    // The line's key is the document key followed by the item number: V0010000004567 and 3 give
    // V00100000045673. The same document key yields branch 001 and number 0000004567, which loses
    // its zeros and is padded with blanks to ten characters.
    EXPECT_EQ(i.Chave, "V00100000045673");
    EXPECT_EQ(i.FilialDocOrigem, "001");
    EXPECT_EQ(i.SequenDocOrigem, "      4567");
    EXPECT_EQ(i.NumiteDocOrigem, 2);
    EXPECT_EQ(i.QtdDevolver, C("1.500"));
    EXPECT_EQ(i.DocEmitidoItem, nullptr);
    // Lines keep the order of the XML, so item 3 comes before item 1. This second line has neither
    // quantity nor original item number and is still loaded.
    EXPECT_EQ(d->Itens.Items(1)->Chave, "V00200000001231");
    EXPECT_EQ(d->Itens.Items(1)->SequenDocOrigem, "       123");
}

TEST(DevolucaoLoadXMLDAO, EmptyReturnBadValuesAndOperationsLeftOpen) {
    TLeituraTransacao l("<Operacao><Cancelamento><CancelamentoDevolucaoItens/></Cancelamento></Operacao>");
    TDevolucaoLoadXMLDAO dao(&l.Transacao, l.Operacao()->Cancelamento());
    auto d = dao.NewDevolucao();
    EXPECT_EQ(d->Itens.Count(), 0);
    // The partner gets an address entry even when the XML has no address element at all.
    EXPECT_EQ(d->ParceiroTrn->EnderecoList().Count(), 1);

    // The ten characters after the branch are converted to a number, so the letter among them
    // stops the whole load and the message quotes exactly those ten.
    TLeituraTransacao ruim("<Operacao><Cancelamento><CancelamentoDevolucaoItens><CancelamentoDevolucaoItem>"
                           "<DocumentoChave>V001000000X567</DocumentoChave></CancelamentoDevolucaoItem>"
                           "</CancelamentoDevolucaoItens></Cancelamento></Operacao>");
    TDevolucaoLoadXMLDAO r(&ruim.Transacao, ruim.Operacao()->Cancelamento());
    EXPECT_EQ(Erro([&] { r.NewDevolucao(); }), "'000000X567' is not a valid integer value");

    EXPECT_EQ(Erro([&] { dao.NewItemDevolucao(d.get()); }), "TDevolucaoLoadXMLDAO.NewItemDevolucao não implementado.");
    EXPECT_EQ(Erro([&] { dao.GetRemessasVinculadas("001", "1"); }),
              "TDevolucaoLoadXMLDAO.GetRemessasVinculadas não implementado.");
    EXPECT_EQ(Erro([&] { dao.CarregaLista(); }), "TDevolucaoLoadXMLDAO.CarregaLista não implementado.");
}

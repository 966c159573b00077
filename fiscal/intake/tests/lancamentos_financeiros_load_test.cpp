/*
 * Checks how the payment postings of a transaction become objects of a class per kind, and which
 * of them is marked as the last. Markup is put together by small helpers, wrapped in a
 * one-transaction document and loaded through a fresh loader. One table reduces each result to a
 * short text to cover the choice of kind, the last mark and the errors; the later cases read the
 * common fields and the detail of each kind directly. The last case calls one loader twice to show
 * that the results are independent.
 */
#include "fiscal/intake/KVULancamentosFinanceirosLoadXMLDAO.h"
#include "fiscal/intake/KVUXMLTransacoes.h"
#include "shared/base/KVUFuncoes.h"
#include "shared/enums/EEnumeradorInvalido.h"

#include <gtest/gtest.h>

#include <string>
#include <typeinfo>

namespace {

// Expected amounts go through the text conversion, so they are compared as Currency and not as
// binary floating point.
Currency C(const char* texto) {
    return TextoPontoParaCurr(texto);
}

// The postings of a transaction whose "LancamentosFinanceiros" holds the given elements.
struct TLeitura {
    // Kept as a member so that the parsed document is still there whenever Carrega walks its
    // elements.
    TXMLDocument Doc;
    TTransacao Transacao;

    explicit TLeitura(const std::string& lancamentos)
        : Doc(TXMLDocument::Parse("<Transacoes><Transacao Id=\"1\"><LancamentosFinanceiros>" + lancamentos +
                                  "</LancamentosFinanceiros></Transacao></Transacoes>")) {}

    // The loader is local to the call, so the returned list is used after the loader is gone.
    // Items(0) is the one transaction that the constructor wrapped.
    std::unique_ptr<TKorvelList<TLancamentoFinanceiro>> Carrega() {
        TLancamentosFinanceirosLoadXMLDAO dao(&Transacao,
                                              GetTransacoes(Doc)->Transacao()->Items(0)->LancamentosFinanceiros());
        return dao.newLancamentosFinanceiros();
    }
};

// The amount is fixed at 10.00, as the kind does not depend on it. The second argument goes beside
// TipoMeio and may hold plain fields such as Troco or a whole Detalhamento.
std::string Lanc(const std::string& tipoMeio, const std::string& resto = "") {
    return "<LancamentoFinanceiro Valor=\"10.00\"><TipoMeio>" + tipoMeio + "</TipoMeio>" + resto +
           "</LancamentoFinanceiro>";
}

std::string Det(const std::string& detalhe) {
    return "<Detalhamento>" + detalhe + "</Detalhamento>";
}

// Each posting's class and, for the kinds with items, the number of items; "!" and the message on failure.
std::string Descreve(const std::string& lancamentos) {
    // Parsing and loading both happen inside the try, so an error from either becomes text that
    // the table can compare.
    try {
        TLeitura leitura(lancamentos);
        auto lista = leitura.Carrega();
        std::string r;
        for (const auto& l : *lista) {
            if (!r.empty())
                r += " ";
            const TLancamentoFinanceiro& x = *l;
            // A posting that matches none of these casts adds no name, so an unexpected class
            // shows up as a difference from the expected text.
            if (dynamic_cast<const TLancamentoFinanceiroDinheiro*>(&x))
                r += "Dinheiro";
            else if (dynamic_cast<const TLancamentoFinanceiroCambio*>(&x))
                r += "Cambio";
            else if (auto* m = dynamic_cast<const TLancamentoFinanceiroCartaoManual*>(&x))
                r += "CartaoManual" + std::to_string(m->Parcelas.size());
            else if (auto* c = dynamic_cast<const TLancamentoFinanceiroCarne*>(&x))
                r += "Carne" + std::to_string(c->Parcelas.size());
            else if (dynamic_cast<const TLancamentoFinanceiroContaCorrente*>(&x))
                r += "ContaCorrente";
            else if (auto* h = dynamic_cast<const TLancamentoFinanceiroCheques*>(&x))
                r += "Cheques" + std::to_string(h->Cheques.size());
            else if (dynamic_cast<const TLancamentoFinanceiroOutrosMeios*>(&x))
                r += "OutrosMeios";
            else if (auto* t = dynamic_cast<const TLancamentoFinanceiroTEF*>(&x))
                r += "TEF" + std::to_string(t->Parcelas.size());
            else if (auto* b = dynamic_cast<const TLancamentoFinanceiroTitulos*>(&x))
                r += "Titulos" + std::to_string(b->Titulos.size());
            // The star follows the name and the item count: two cheques in the last posting read
            // Cheques2*.
            if (x.UltimoLancamento)
                r += "*";
        }
        return r;
    } catch (const std::exception& e) {
        return std::string("!") + e.what();
    }
}

// Shared by the N and H cases, where the card key turns what the letter alone suggests into a TEF
// posting.
const std::string TEF12 = Det("<TEF><CartaoChave>12</CartaoChave></TEF>");

// What is printed when a case fails. Lancamentos is a std::string because the cases join several
// postings at run time.
struct TCaso {
    const char* What;
    std::string Lancamentos;
    const char* Expected;
};

} // namespace

// The kind tests in their sequence, a later one's posting replacing an earlier one's; the posting marked
// last (*) is the last one that is not change.
TEST(LancamentosFinanceirosLoadXMLDAO, KindOfEachPostingAndTheLastOne) {
    // The letter and the detail decide together: N alone gives Carne0, but N with card key 12
    // gives TEF0. Two failures differ in where they arise: X is refused as an enumerator even with
    // a valid detail, while r gives the message for an invalid posting. An invalid posting after a
    // valid one yields only the error, never a partial list. The text 1,2x is reported as 12x
    // because the comma is removed before conversion.
    const TCaso casos[] = {
        {"no element gives an empty list", "", ""},
        {"R with currency key 0 is cash", Lanc("R", Det("<Cambio><MoedaChave>0</MoedaChave></Cambio>")), "Dinheiro*"},
        {"R with currency key 840 is foreign currency", Lanc("R", Det("<Cambio><MoedaChave>840</MoedaChave></Cambio>")),
         "Cambio*"},
        {"a hand-typed card key", Lanc("C", Det("<CartaoManual><CartaoChave>3</CartaoChave></CartaoManual>")),
         "CartaoManual0*"},
        {"N with a TEF card key is a TEF posting", Lanc("N", TEF12), "TEF0*"},
        {"N alone is a carnê, its instalment list empty", Lanc("N"), "Carne0*"},
        {"a current-account key",
         Lanc("F", Det("<ContaCorrente><ContaCorrenteChave>7</ContaCorrenteChave></ContaCorrente>")), "ContaCorrente*"},
        {"H with two cheques", Lanc("H", Det("<Cheques><Cheque/><Cheque/></Cheques>")), "Cheques2*"},
        {"H with a TEF card key is a TEF posting", Lanc("H", TEF12), "TEF0*"},
        {"another means key", Lanc("O", Det("<OutrosMeios><OutrosMeiosChave>5</OutrosMeiosChave></OutrosMeios>")),
         "OutrosMeios*"},
        {"B with a title", Lanc("B", Det("<Titulos><Titulo/></Titulos>")), "Titulos1*"},
        {"r in lower case without detail", Lanc("r"), "!Lançamento financeiro inválido."},
        {"T without a TEF card key", Lanc("T", Det("<TEF><CartaoChave/></TEF>")), "!Lançamento financeiro inválido."},
        {"an invalid element after a valid one", Lanc("R") + Lanc("r"), "!Lançamento financeiro inválido."},
        {"an unknown letter with a valid detail",
         Lanc("X", Det("<OutrosMeios><OutrosMeiosChave>5</OutrosMeiosChave></OutrosMeios>")),
         "!Valor de enumerador \"X\" inválido para TEnumTipoMeio."},
        {"change false, true, false marks the third",
         Lanc("R", "<Troco>False</Troco>") + Lanc("R", "<Troco>True</Troco>") + Lanc("R", "<Troco>False</Troco>"),
         "Dinheiro Dinheiro Dinheiro*"},
        {"change false, false, true marks the second",
         Lanc("R", "<Troco>False</Troco>") + Lanc("R", "<Troco>false</Troco>") + Lanc("R", "<Troco>True</Troco>"),
         "Dinheiro Dinheiro* Dinheiro"},
        {"all change marks none", Lanc("R", "<Troco>True</Troco>") + Lanc("R", "<Troco>1</Troco>"),
         "Dinheiro Dinheiro"},
        {"a boolean that does not convert", Lanc("R", "<Troco>talvez</Troco>"),
         "!'talvez' is not a valid boolean value"},
        {"a value that does not convert",
         "<LancamentoFinanceiro Valor=\"1,2x\"><TipoMeio>R</TipoMeio></LancamentoFinanceiro>",
         "!'12x' is not a valid floating point value"},
    };
    // Each case has its own reading, so nothing carries over, and a failed comparison does not
    // stop the remaining ones.
    for (const TCaso& c : casos)
        EXPECT_EQ(Descreve(c.Lancamentos), c.Expected) << c.What;
}

TEST(LancamentosFinanceirosLoadXMLDAO, CommonFields) {
    // The first posting fills the common fields; the second leaves nearly all of them out to show
    // the defaults. The exchange detail of the second makes it a foreign-currency posting.
    TLeitura leitura(
        "<LancamentoFinanceiro Id=\"9\" Meio=\"R\" "
        "Valor=\"1,234.56\"><TipoMeio>R</TipoMeio><PlanoChave>001007</PlanoChave>"
        "<MotivoPrecoChave>3</MotivoPrecoChave><ConcorrenteChave>4</ConcorrenteChave><ValorDesconto>0.50</"
        "ValorDesconto>"
        "<ValorAcrescimo>2.00</ValorAcrescimo><ValorTroco>0.44</ValorTroco><ValorSaque>9</ValorSaque>"
        "<DescontoPromocao>8</DescontoPromocao><Troco>False</Troco><AVista>True</AVista><CRO>1</CRO><COO>2</COO>"
        "<GNF>3</GNF><CCF>4</CCF><GRG>5</GRG><CDC>6</CDC><Observacao>obs</Observacao><AssinaturaOk>True</AssinaturaOk>"
        "</LancamentoFinanceiro>"
        "<LancamentoFinanceiro><TipoMeio>E</TipoMeio><ValorDesconto>3</ValorDesconto>"
        "<Detalhamento><Cambio><MoedaChave>840</MoedaChave></Cambio></Detalhamento></LancamentoFinanceiro>");
    auto lista = leitura.Carrega();
    // Stops the test before the two items are read if the count is wrong.
    ASSERT_EQ(lista->Count(), 2);
    const TLancamentoFinanceiro& l = *lista->Items(0);
    EXPECT_EQ(l.TipoMeio, TEnumTipoMeio::tmMoedaCorrente);
    EXPECT_EQ(l.PlanoChave, "001007");
    EXPECT_EQ(l.MotivoPrecoChave, "3");
    EXPECT_EQ(l.ConcorrenteChave, "4");
    // The comma in 1,234.56 separates thousands and is dropped before conversion.
    EXPECT_EQ(l.Valor, C("1234.56"));
    EXPECT_EQ(l.ValorTroco, C("0.44"));
    EXPECT_FALSE(l.Troco);
    EXPECT_EQ(l.ValorDesconto, C("0.50"));
    EXPECT_EQ(l.ValorAcrescimo, C("2.00"));
    // Surcharge less discount: 2.00 - 0.50 = 1.50.
    EXPECT_EQ(l.ValorDescAcreRestante, C("1.50"));
    // The markup holds 8 for this field, yet it stays zero after loading.
    EXPECT_EQ(l.DescontoPromocao, Currency());
    // Each counter takes one decimal place: 1 + 20 + 300 + 4000 + 50000 + 600000 = 654321. Two
    // counters swapped by the loader would swap two digits.
    EXPECT_EQ(l.CRO + l.COO * 10 + l.GNF * 100 + l.CCF * 1000 + l.GRG * 10000 + l.CDC * 100000, 654321);
    EXPECT_EQ(l.Observacao, "obs");
    EXPECT_TRUE(l.AssinaturaOK);
    // The Id attribute, 9 here, is not taken as the key.
    EXPECT_EQ(l.Chave, "");

    const TLancamentoFinanceiro& e = *lista->Items(1);
    EXPECT_EQ(e.TipoMeio, TEnumTipoMeio::tmMoedaEstrangeira);
    // With no surcharge the result is negative: 0 - 3.00 = -3.00.
    EXPECT_EQ(e.ValorDescAcreRestante, C("-3.00"));
    // A missing Valor attribute counts as zero and raises nothing.
    EXPECT_EQ(e.Valor, Currency());
    EXPECT_FALSE(e.AssinaturaOK);
    // This posting has no Troco element, which counts as not being change, so it takes the mark
    // from the first one.
    EXPECT_TRUE(e.UltimoLancamento);
    EXPECT_FALSE(l.UltimoLancamento);
}

// Every detail field of every kind, from the detail the kind reads.
TEST(LancamentosFinanceirosLoadXMLDAO, DetailOfEachKind) {
    // Used for both the hand-typed card and the TEF card. The first instalment has a bare date and
    // a fee; the second has a date with time and no fee, so both date forms and the missing fee
    // are covered.
    const std::string parcelas = "<Parcelas><Parcela><Vencimento>2024-04-05</Vencimento><Valor>50.00</Valor>"
                                 "<ValorTaxa>1.25</ValorTaxa></Parcela><Parcela><Vencimento>2024-05-05 10:11:12"
                                 "</Vencimento><Valor>49.99</Valor></Parcela></Parcelas>";
    // One posting for each kind with a detail, in the order of the indexes 0 to 7 read below; a
    // new one put in the middle shifts all those after it. Some values are there to be converted
    // or passed over: the spaces around the bank, the escaped signs in CMC7, the element Outra
    // among the instalments and the bonus quantity of the current account.
    TLeitura leitura(
        Lanc("E", Det("<Cambio Moeda=\"USD\"><MoedaChave>840</MoedaChave><ValorOriginal>20.00</ValorOriginal>"
                      "<Cotacao>5.1234</Cotacao><Valor>102.47</Valor><AssinaturaOk>True</AssinaturaOk></Cambio>")) +
        Lanc("C", Det("<CartaoManual Bandeira=\"visa\"><Cartao>4111</Cartao><AnoValidade>2031</AnoValidade>"
                      "<MesValidade>07</MesValidade><NSU>55</NSU><Autorizacao>A1</Autorizacao><Valor>99.99</Valor>"
                      "<CartaoChave>3</CartaoChave><PortadorChave>41</PortadorChave>"
                      "<AssinaturaOk>True</AssinaturaOk>" +
                      parcelas + "</CartaoManual>")) +
        Lanc("N",
             Det("<Carne><ParcelaCarne Id=\"1\" Parcela=\"1\"><Vencimento>2024-04-10</Vencimento><Valor>30.00</Valor>"
                 "<PortadorChave>90</PortadorChave><AssinaturaOk>True</AssinaturaOk></ParcelaCarne><Outra/>"
                 "<ParcelaCarne><Valor>31.00</Valor></ParcelaCarne></Carne>")) +
        Lanc("F",
             Det("<ContaCorrente ContaCorrente=\"1\"><Tipo>V</Tipo><ContaCorrenteChave>0017</ContaCorrenteChave>"
                 "<Valor>12.00</Valor><Bonus><Quantidade>5</Quantidade></Bonus><Complemento>c</Complemento>"
                 "<ParticipanteChave>001000123</ParticipanteChave><ParticipanteDocumento>123</ParticipanteDocumento>"
                 "<AssinaturaOk>True</AssinaturaOk></ContaCorrente>")) +
        Lanc("H",
             Det("<Cheques><Cheque Numero=\"4567\"><Valor>80.00</Valor><Vencimento>2024-04-01</Vencimento>"
                 "<Compensacao>2</Compensacao><Banco> 1 </Banco><Agencia>123</Agencia><C1>4</C1><Conta>12345</Conta>"
                 "<DigitoConta>6</DigitoConta><C3>7</C3><Documento>D</Documento><Autorizacao>Z</Autorizacao>"
                 "<CMC7>&lt;1&gt;</CMC7><AssinaturaOk>True</AssinaturaOk></Cheque>"
                 "<Cheque><Banco>1234</Banco></Cheque></Cheques>")) +
        Lanc("O", Det("<OutrosMeios Meio=\"O\"><OutrosMeiosChave>5</OutrosMeiosChave><Valor>7.00</Valor>"
                      "<Documento>V-1</Documento><AssinaturaOk>True</AssinaturaOk></OutrosMeios>")) +
        Lanc("T", Det("<TEF Bandeira=\"visa\"><Autorizacao>123456</Autorizacao><DataHora>2024-03-05 18:40:00</DataHora>"
                      "<Lote>12345678901</Lote><NSU>777</NSU><Valor>100.00</Valor><Saque>20.00</Saque>"
                      "<Premio>1.00</Premio><Situacao>A</Situacao><CartaoChave>12</CartaoChave>"
                      "<PortadorChave>50</PortadorChave><Modalidade>CR</Modalidade><AssinaturaOk>True</AssinaturaOk>" +
                      parcelas + "</TEF>")) +
        Lanc("B", Det("<Titulos><Titulo Id=\"1\"><Vencimento>2024-06-01</Vencimento><Valor>60.00</Valor>"
                      "<NossoNumero>000123</NossoNumero><PortadorChave>237</PortadorChave>"
                      "<AssinaturaOk>True</AssinaturaOk></Titulo></Titulos>")));
    auto lista = leitura.Carrega();
    // The item reads below rely on all eight postings, so a wrong count ends the test here.
    ASSERT_EQ(lista->Count(), 8);

    // A reference cast throws when the class differs, so a posting of the wrong kind fails the
    // test at this point and its fields are never read.
    auto& cambio = dynamic_cast<TLancamentoFinanceiroCambio&>(*lista->Items(0));
    EXPECT_EQ(cambio.MoedaChave, "840");
    EXPECT_EQ(cambio.ValorOriginal, C("20.00"));
    // All four decimals of the rate are kept.
    EXPECT_EQ(cambio.Cotacao, C("5.1234"));
    EXPECT_EQ(cambio.ValorCambio, C("102.47"));
    // The detail says True, yet this field stays false; in the other kinds below the same element
    // does reach the posting.
    EXPECT_FALSE(cambio.AssinaturaOKCambio);

    auto& manual = dynamic_cast<TLancamentoFinanceiroCartaoManual&>(*lista->Items(1));
    // Joining the texts with a bar checks seven fields at once and still shows which one differs
    // or has moved.
    EXPECT_EQ(manual.Cartao + "|" + manual.AnoValidade + "|" + manual.MesValidade + "|" + manual.NSU + "|" +
                  manual.Autorizacao + "|" + manual.CartaoChave + "|" + manual.PortadorChave,
              "4111|2031|07|55|A1|3|41");
    EXPECT_EQ(manual.ValorCartaoManual, C("99.99"));
    EXPECT_TRUE(manual.AssinaturaOKCartaoManual);
    ASSERT_EQ(manual.Parcelas.size(), 2u);
    // A date without time becomes midnight of that day.
    EXPECT_EQ(manual.Parcelas[0]->Vencimento, EncodeDateTime(2024, 4, 5, 0, 0, 0, 0));
    EXPECT_EQ(manual.Parcelas[0]->Valor, C("50.00"));
    EXPECT_EQ(manual.Parcelas[0]->ValorTaxa, C("1.25"));
    // The loader does not number the instalments; Numero stays 0 although their order in the list
    // follows the markup.
    EXPECT_EQ(manual.Parcelas[0]->Numero, 0);
    EXPECT_EQ(manual.Parcelas[1]->Vencimento, EncodeDateTime(2024, 5, 5, 10, 11, 12, 0));
    EXPECT_EQ(manual.Parcelas[1]->ValorTaxa, Currency());

    auto& carne = dynamic_cast<TLancamentoFinanceiroCarne&>(*lista->Items(2));
    // The element Outra stands between the two instalments and is skipped, so three children give
    // two items.
    ASSERT_EQ(carne.Parcelas.size(), 2u);
    EXPECT_EQ(carne.Parcelas[0]->Vencimento, EncodeDateTime(2024, 4, 10, 0, 0, 0, 0));
    EXPECT_EQ(carne.Parcelas[0]->Valor, C("30.00"));
    EXPECT_EQ(carne.Parcelas[0]->PortadorChave, "90");
    EXPECT_TRUE(carne.Parcelas[0]->AssinaturaOk);
    // The Id attribute of the instalment is not taken as its key, as with the posting itself.
    EXPECT_EQ(carne.Parcelas[0]->Chave, "");
    EXPECT_EQ(carne.Parcelas[1]->Valor, C("31.00"));

    auto& cc = dynamic_cast<TLancamentoFinanceiroContaCorrente&>(*lista->Items(3));
    // The account key is kept as text, so the leading zeros of 0017 survive.
    EXPECT_EQ(cc.TipoContaCorrente + "|" + cc.ContaCorrenteChave + "|" + cc.Complemento + "|" + cc.ParticipanteChave +
                  "|" + cc.ParticipanteDocumento,
              "V|0017|c|001000123|123");
    EXPECT_EQ(cc.ValorContaCorrente, C("12.00"));
    EXPECT_TRUE(cc.AssinaturaOKContaCorrente);
    // The quantity 5 inside the Bonus element is not carried over.
    EXPECT_EQ(cc.BonusContaCorrente, Currency());

    auto& cheques = dynamic_cast<TLancamentoFinanceiroCheques&>(*lista->Items(4));
    ASSERT_EQ(cheques.Cheques.size(), 2u);
    const TLancamentoFinanceiroChequesCheque& h = *cheques.Cheques[0];
    // The number comes from the attribute of the cheque element and not from a child.
    EXPECT_EQ(h.Numero, 4567);
    EXPECT_EQ(h.Vencimento, EncodeDateTime(2024, 4, 1, 0, 0, 0, 0));
    EXPECT_EQ(h.Valor, C("80.00"));
    EXPECT_EQ(h.Compensacao, 2);
    // The bank is trimmed and filled with zeros to three characters, so a 1 between spaces becomes
    // 001, while the agency stays 123. The escaped signs come back as <1>, and DigitoAgencia is
    // empty because the markup has no such element.
    EXPECT_EQ(h.Banco + "|" + h.Agencia + "|" + h.C1 + "|" + h.Conta + "|" + h.DigitoConta + "|" + h.C3 + "|" +
                  h.Documento + "|" + h.Autorizacao + "|" + h.CMC7 + "|" + h.DigitoAgencia,
              "001|123|4|12345|6|7|D|Z|<1>|");
    EXPECT_TRUE(h.AssinaturaOk);
    // Loading leaves the link to a generated cheque null.
    EXPECT_EQ(h.ChequeGerado, nullptr);
    // Filling never shortens: a bank of four characters stays whole.
    EXPECT_EQ(cheques.Cheques[1]->Banco, "1234");
    EXPECT_EQ(cheques.Cheques[1]->Numero, 0);
    // The second cheque has no value and counts as zero: 80.00 + 0 = 80.00.
    EXPECT_EQ(cheques.GetValorTotalCheques(), C("80.00"));

    auto& outros = dynamic_cast<TLancamentoFinanceiroOutrosMeios&>(*lista->Items(5));
    EXPECT_EQ(outros.OutrosMeiosChave + "|" + outros.DocumentoOutrosMeios, "5|V-1");
    EXPECT_EQ(outros.ValorOutrosMeios, C("7.00"));
    EXPECT_TRUE(outros.AssinaturaOKOutrosMeios);

    auto& tef = dynamic_cast<TLancamentoFinanceiroTEF&>(*lista->Items(6));
    EXPECT_EQ(tef.AutorizacaoTEF + "|" + tef.NSUTEF + "|" + tef.SituacaoTEF + "|" + tef.CartaoChaveTEF + "|" +
                  tef.ModalidadeTEF + "|" + tef.PortadorChave,
              "123456|777|A|12|CR|50");
    EXPECT_EQ(tef.DataHoraTEF, EncodeDateTime(2024, 3, 5, 18, 40, 0, 0));
    // The batch number is beyond 32 bits and must be held in a wider integer.
    EXPECT_EQ(tef.LoteTEF, 12345678901);
    EXPECT_EQ(tef.ValorTEF, C("100.00"));
    EXPECT_EQ(tef.SaqueTEF, C("20.00"));
    EXPECT_EQ(tef.PremioTEF, C("1.00"));
    EXPECT_TRUE(tef.AssinaturaOKTEF);
    ASSERT_EQ(tef.Parcelas.size(), 2u);
    EXPECT_EQ(tef.Parcelas[1]->Valor, C("49.99"));
    EXPECT_EQ(tef.Parcelas[0]->Numero, 0);

    auto& titulos = dynamic_cast<TLancamentoFinanceiroTitulos&>(*lista->Items(7));
    ASSERT_EQ(titulos.Titulos.size(), 1u);
    const TLancamentoFinanceiroTitulosTitulo& t = *titulos.Titulos[0];
    EXPECT_EQ(t.Vencimento, EncodeDateTime(2024, 6, 1, 0, 0, 0, 0));
    EXPECT_EQ(t.Valor, C("60.00"));
    // Held as text, so the leading zeros of 000123 remain.
    EXPECT_EQ(t.NossoNumero + "|" + t.PortadorChave, "000123|237");
    EXPECT_TRUE(t.AssinaturaOk);
}

TEST(LancamentosFinanceirosLoadXMLDAO, EveryCallGivesANewListAndNoQueryIsMade) {
    TLeitura leitura(Lanc("R"));
    // Built here and not through Carrega, which makes a new loader on each call; this case needs
    // two loads from the same one.
    TLancamentosFinanceirosLoadXMLDAO dao(&leitura.Transacao,
                                          GetTransacoes(leitura.Doc)->Transacao()->Items(0)->LancamentosFinanceiros());
    EXPECT_EQ(dao.Query, nullptr);
    auto a = dao.newLancamentosFinanceiros();
    auto b = dao.newLancamentosFinanceiros();
    EXPECT_EQ(a->Count(), 1);
    EXPECT_EQ(b->Count(), 1);
    // Different addresses show that the second load made a new posting and did not hand out the
    // first one again.
    EXPECT_NE(a->Items(0), b->Items(0));
    // Results go only to the caller; the loader's own List stays null after two loads.
    EXPECT_EQ(dao.List, nullptr);
    try {
        dao.CarregaLista();
        // This records a failure without throwing, so the handler below does not catch it.
        ADD_FAILURE() << "CarregaLista raised nothing";
    } catch (const Exception& e) {
        EXPECT_STREQ(e.what(), "TLancamentosFinanceirosLoadXMLDAO.CarregaLista não implementado.");
    }
}

/*
 * Checks two loaders that read the same transaction markup: one makes payments from the financial
 * postings, the other makes cheques from a cheque withdrawal. Loading payments also changes the
 * transaction, as it adds to its total and up-front amounts; the cheques instead take branch,
 * user, customer, holder and dates from it, so those must be set before the load. A small reading
 * type holds document and transaction together and builds a fresh loader per call. Further cases
 * cover card data, bad values and operations that are not implemented.
 */
#include "fiscal/intake/KVUChequeLoadXMLDAO.h"
#include "fiscal/intake/KVUPagamentosLoadXMLDAO.h"
#include "fiscal/intake/KVUXMLTransacoes.h"
#include "shared/base/KVUFuncoes.h"
#include "shared/enums/EEnumeradorInvalido.h"

#include <gtest/gtest.h>

#include <string>

namespace {

Currency C(const char* texto) {
    return TextoPontoParaCurr(texto);
}

// A transaction of the document built from the markup of its children.
struct TLeitura {
    TXMLDocument Doc;
    TTransacao Transacao;

    explicit TLeitura(const std::string& filhos)
        : Doc(TXMLDocument::Parse("<Transacoes><Transacao Id=\"1\">" + filhos + "</Transacao></Transacoes>")) {}

    // Looks the element up again on each call; the document holds a single transaction, at index
    // 0.
    IXMLTransacaoType* Xml() { return GetTransacoes(Doc)->Transacao()->Items(0); }

    // Each call adds to the amounts in Transacao, so a second call on the same reading counts the
    // postings twice.
    std::unique_ptr<TKorvelList<TPagamento>> Pagamentos() {
        TPagamentosLoadXMLDAO dao(&Transacao, Xml()->LancamentosFinanceiros());
        return dao.newPagamentos();
    }
    // The chain of calls also holds when the markup has no Operacao at all; the loader then gives
    // an empty list.
    std::unique_ptr<TKorvelList<TCheque>> Cheques() {
        TChequeLoadXMLDAO dao(&Transacao, Xml()->Operacao()->RetiradaDeCheques());
        return dao.NewCheques();
    }
};

std::string Lancamentos(const std::string& elementos) {
    return "<LancamentosFinanceiros>" + elementos + "</LancamentosFinanceiros>";
}

// The amount is passed as text, so a case can also put in one that does not convert, such as
// 1.0.0.
std::string Lanc(const std::string& valor, const std::string& tipoMeio, const std::string& resto = "") {
    return "<LancamentoFinanceiro Valor=\"" + valor + "\"><TipoMeio>" + tipoMeio + "</TipoMeio>" + resto +
           "</LancamentoFinanceiro>";
}

// The element name selects a TEF or a hand-typed card. The suffix ends three of the values, so 1
// gives DOC1, COD1 and AUT1, and a test can tell which card each value came from.
std::string Cartao(const char* elemento, const char* bandeira, const char* chave, const char* sufixo) {
    const std::string s = sufixo;
    return std::string("<") + elemento + " Bandeira=\"" + bandeira + "\"><CartaoChave>" + chave +
           "</CartaoChave><DocumentoCredenciadora>DOC" + s + "</DocumentoCredenciadora><CodigoCredenciadora>COD" + s +
           "</CodigoCredenciadora><Autorizacao>AUT" + s + "</Autorizacao></" + elemento + ">";
}

std::string Det(const std::string& detalhe) {
    return "<Detalhamento>" + detalhe + "</Detalhamento>";
}

} // namespace

// Every call adds the elements' values to the transaction: all to Valor, the up-front ones less change to
// ValorEntrada.
TEST(PagamentosLoadXMLDAO, AmountsAndUpFrontIndicator) {
    TLeitura leitura(Lancamentos(Lanc("30.00", "R", "<ValorTroco>5.00</ValorTroco><AVista>True</AVista>") +
                                 Lanc("70.00", "N", "<AVista>False</AVista>") + Lanc("1.00", "H")));
    // Starting amounts other than zero show that the load adds and does not overwrite.
    leitura.Transacao.Valor = C("10.00");
    leitura.Transacao.ValorEntrada = C("2.00");
    auto lista = leitura.Pagamentos();
    ASSERT_EQ(lista->Count(), 3);
    // 10.00 + 30.00 + 70.00 + 1.00 = 111.00.
    EXPECT_EQ(leitura.Transacao.Valor, C("111.00"));
    // Only the first posting is up front and its change is taken off: 2.00 + (30.00 - 5.00) =
    // 27.00.
    EXPECT_EQ(leitura.Transacao.ValorEntrada, C("27.00"));
    const TPagamento& a = *lista->Items(0);
    EXPECT_EQ(a.ValorPagamento, C("30.00"));
    EXPECT_EQ(a.ValorTroco, C("5.00"));
    EXPECT_EQ(a.GetValorSemTroco(), C("25.00"));
    EXPECT_EQ(a.IndicadorPagamento, TEnumIndicadorPagamento::TEnumIndicadorPagamento_AVista);
    EXPECT_EQ(lista->Items(1)->IndicadorPagamento, TEnumIndicadorPagamento::TEnumIndicadorPagamento_APrazo);
    // This posting has no AVista element, which counts as payment by term.
    EXPECT_EQ(lista->Items(2)->IndicadorPagamento, TEnumIndicadorPagamento::TEnumIndicadorPagamento_APrazo);
    EXPECT_EQ(a.Chave, "");

    TPagamentosLoadXMLDAO dao(&leitura.Transacao, leitura.Xml()->LancamentosFinanceiros());
    EXPECT_EQ(dao.Query, nullptr);
    EXPECT_EQ(dao.newPagamentos()->Count(), 3);
    // The second load adds the same postings again: 111.00 + 101.00 = 212.00, and 27.00 + 25.00 =
    // 52.00 for the up-front amount.
    EXPECT_EQ(leitura.Transacao.Valor, C("212.00"));
    EXPECT_EQ(leitura.Transacao.ValorEntrada, C("52.00"));
}

TEST(PagamentosLoadXMLDAO, PaymentTypeOfEachMeansLetter) {
    // Several letters share a type: foreign currency E counts as cash like R, and the digits 2 and
    // 1 go with credit and debit cards. V has a type of its own, while Q and 9 end in the type for
    // other means.
    const struct {
        const char* Letra;
        TEnumTipoPagamento Tipo;
    } casos[] = {
        {"R", TEnumTipoPagamento::tfDinheiro},      {"E", TEnumTipoPagamento::tfDinheiro},
        {"T", TEnumTipoPagamento::tfCartaoCredito}, {"C", TEnumTipoPagamento::tfCartaoCredito},
        {"2", TEnumTipoPagamento::tfCartaoCredito}, {"D", TEnumTipoPagamento::tfCartaoDebito},
        {"1", TEnumTipoPagamento::tfCartaoDebito},  {"N", TEnumTipoPagamento::tfCreditoLoja},
        {"F", TEnumTipoPagamento::tfCreditoLoja},   {"B", TEnumTipoPagamento::tfBoletoBancario},
        {"H", TEnumTipoPagamento::tfCheque},        {"V", TEnumTipoPagamento::tfValepresente},
        {"Q", TEnumTipoPagamento::tfOutros},        {"9", TEnumTipoPagamento::tfOutros},
    };
    std::string elementos;
    // One posting per row, in the order of the table, so that index i below refers to the same
    // letter in both.
    for (const auto& c : casos)
        elementos += Lanc("1.00", c.Letra);
    TLeitura leitura(Lancamentos(elementos));
    auto lista = leitura.Pagamentos();
    // The loop indexes the table by the list's count, so a longer list must stop the test here.
    ASSERT_EQ(lista->Count(), static_cast<int>(std::size(casos)));
    for (int i = 0; i < lista->Count(); ++i) {
        EXPECT_EQ(lista->Items(i)->TipoPagamento, casos[i].Tipo) << casos[i].Letra;
        // None of these postings has a card detail, so even the card letters leave the integration
        // type empty.
        EXPECT_EQ(lista->Items(i)->TipoIntegracao, TEnumTipoIntegracaoPagamento::tiVazio) << casos[i].Letra;
    }
}

TEST(PagamentosLoadXMLDAO, CardData) {
    // Integration is 1 for a TEF card and 2 for a hand-typed one; an unrecognised brand gives 99.
    // A card counts only if it has a usable brand: with a blank one the result is 0|0 and three
    // empty texts, although the key 12 is present. When both cards are given, the hand-typed one
    // replaces all five values, but with a blank brand it replaces none and the values of the TEF
    // card stay.
    const struct {
        const char* What;
        std::string Detalhe;
        const char* Expected; // brand, integration, acquirer document, code, authorisation
    } casos[] = {
        {"a TEF card whose lower-case brand holds visa", Det(Cartao("TEF", "credito visa", "12", "1")),
         "1|1|DOC1|COD1|AUT1"},
        {"a TEF card with a blank brand", Det(Cartao("TEF", "  ", "12", "1")), "0|0|||"},
        {"a TEF without card key", Det(Cartao("TEF", "VISA", "", "1")), "0|0|||"},
        {"a hand-typed Mastercard", Det(Cartao("CartaoManual", "Mastercard", "3", "2")), "2|2|DOC2|COD2|AUT2"},
        {"an unknown brand", Det(Cartao("CartaoManual", "Banricard", "3", "2")), "99|2|DOC2|COD2|AUT2"},
        {"both: the hand-typed card's values are kept",
         Det(Cartao("TEF", "visa", "12", "1") + Cartao("CartaoManual", "elo", "3", "2")), "6|2|DOC2|COD2|AUT2"},
        {"both, the hand-typed brand blank: the TEF's stay",
         Det(Cartao("TEF", "visa", "12", "1") + Cartao("CartaoManual", "", "3", "2")), "1|1|DOC1|COD1|AUT1"},
    };
    for (const auto& c : casos) {
        // The means letter is T in every case, the hand-typed cards included, so the detail alone
        // makes the difference.
        TLeitura leitura(Lancamentos(Lanc("10.00", "T", c.Detalhe)));
        auto lista = leitura.Pagamentos();
        ASSERT_EQ(lista->Count(), 1) << c.What;
        const TPagamento& p = *lista->Items(0);
        EXPECT_EQ(std::to_string(TEnum::BandeiraCartaoToInt(p.BandeiraCartao)) + "|" +
                      std::to_string(static_cast<int>(p.TipoIntegracao)) + "|" + p.CNPJCredenciadoraCartao + "|" +
                      p.CodigoCredenciadoraCartao + "|" + p.AutorizacaoCartao,
                  c.Expected)
            << c.What;
    }
}

// A failure hands no list back and leaves the transaction's values as they were.
TEST(PagamentosLoadXMLDAO, BadValuesRaise) {
    // In two cases a valid posting of 10.00 comes first. Were each amount added as it is read, the
    // total would be 11.00 after the error; it must still be 1.00, so the sums may reach the
    // transaction only once every element has been read.
    const struct {
        std::string Elementos;
        const char* Expected;
    } casos[] = {
        {Lanc("10.00", "R") + Lanc("5.00", "X"), "Valor de enumerador \"X\" inválido para TEnumTipoMeio."},
        {Lanc("10.00", ""), "Valor de enumerador \"\" inválido para TEnumTipoMeio."},
        {Lanc("10.00", "R") + Lanc("1.0.0", "R"), "'1.0.0' is not a valid floating point value"},
        {Lanc("10.00", "R", "<AVista>sim</AVista>"), "'sim' is not a valid boolean value"},
    };
    for (const auto& c : casos) {
        TLeitura leitura(Lancamentos(c.Elementos));
        leitura.Transacao.Valor = C("1.00");
        try {
            leitura.Pagamentos();
            ADD_FAILURE() << "nothing raised: " << c.Expected;
        } catch (const Exception& e) {
            EXPECT_STREQ(e.what(), c.Expected);
        }
        // Checked after the handler, so it applies to the state that the failed load left behind.
        EXPECT_EQ(leitura.Transacao.Valor, C("1.00")) << c.Expected;
        EXPECT_EQ(leitura.Transacao.ValorEntrada, Currency()) << c.Expected;
    }
    TLeitura leitura(Lancamentos(Lanc("10.00", "X")));
    // The loop catches the general exception type; this pins the more specific class for an
    // unknown letter.
    EXPECT_THROW(leitura.Pagamentos(), EEnumeradorInvalido);
}

namespace {

// The first cheque has short values that need filling, the second has values already longer than
// the fill width and leaves out amount and due date.
const char* const Retirada =
    "<Operacao><RetiradaDeCheques>"
    "<Cheque Id=\"1\" Parcela=\"1\" Numero=\"4567\"><Valor>150.25</Valor><Vencimento>2024-04-10</Vencimento>"
    "<Compensacao>3</Compensacao><Banco>1</Banco><Agencia>123</Agencia><C1>9</C1><Conta>12345</Conta>"
    "<DigitoConta>6</DigitoConta><C3>8</C3><Documento>12345678909</Documento><Autorizacao>AU</Autorizacao>"
    "<CMC7>CM</CMC7><AssinaturaOk>True</AssinaturaOk></Cheque>"
    "<Cheque Numero=\"12345678\"><Banco>1234</Banco><Agencia>123456</Agencia><Conta>1234567890</Conta>"
    "<DigitoConta>1</DigitoConta></Cheque>"
    "</RetiradaDeCheques></Operacao>";

} // namespace

TEST(ChequeLoadXMLDAO, WithdrawnChequesFromTheElementAndTheTransaction) {
    TLeitura leitura(Retirada);
    TUsuario usuario("001JOAO");
    TParceiro cliente("001000123");
    TTransacao& t = leitura.Transacao;
    t.Filial = "001";
    t.NumeroECF = "003";
    t.Usuario = &usuario;
    t.Participante = &cliente;
    t.PortadorChave = "41";
    // Start and end differ by ten minutes, so the checks below can tell which of them each date
    // was taken from.
    t.Inicio = EncodeDateTime(2024, 3, 5, 18, 30, 0, 0);
    t.Fim = EncodeDateTime(2024, 3, 5, 18, 40, 0, 0);
    auto lista = leitura.Cheques();
    ASSERT_EQ(lista->Count(), 2);

    const TCheque& c = *lista->Items(0);
    // The Id attribute of the element is not used as the cheque's key.
    EXPECT_EQ(c.Chave, "");
    EXPECT_EQ(c.Filial, "001");
    EXPECT_EQ(c.SituacaoCheque, TEnumSituacaoCheque::scADepositar);
    // User and customer are the transaction's own objects, compared by address, and are shared by
    // the cheques.
    EXPECT_EQ(c.Usuario, &usuario);
    EXPECT_EQ(c.Cliente, &cliente);
    EXPECT_EQ(c.DataOperacao, t.Inicio);
    ASSERT_NE(c.Portador, nullptr);
    ASSERT_NE(c.PortadorOriginal, nullptr);
    // Holder and original holder are two objects, both made from the transaction's key 41, so
    // changing one leaves the other as it was.
    EXPECT_NE(c.Portador, c.PortadorOriginal);
    EXPECT_EQ(c.Portador->Codigo, 41);
    EXPECT_EQ(c.PortadorOriginal->Codigo, 41);
    // Filled with zeros on the left to widths 3, 5, 6 and 10. The account includes its check
    // digit: 12345 and 6 make 123456, then 0000123456.
    EXPECT_EQ(c.CodigoBancario + "|" + c.Agencia + "|" + c.NumeroCheque + "|" + c.NumeroConta,
              "001|00123|004567|0000123456");
    EXPECT_EQ(c.Documento, "12345678909");
    EXPECT_EQ(c.AtualizadoEm, t.Fim);
    EXPECT_EQ(c.Vencimento, EncodeDateTime(2024, 4, 10, 0, 0, 0, 0));
    EXPECT_EQ(c.NumeroECF, "003");
    EXPECT_EQ(c.Pagamento, TDateTime());
    // Both numbers are absent from the markup and stay zero, as do the texts joined below.
    EXPECT_EQ(c.NumeroDeposito + c.Alinea, 0);
    EXPECT_EQ(c.Dummy + c.ObservacaoLog + c.Placas + c.SeqCancelamento + c.SerieCheque + c.Sequen, "");
    EXPECT_EQ(c.Autorizacao + "|" + c.CMC7, "AU|CM");
    EXPECT_EQ(c.ValorCheque, C("150.25"));
    // A fresh cheque has the same current and original amount, so the difference below is zero.
    EXPECT_EQ(c.ValorOriginal, C("150.25"));
    EXPECT_EQ(c.ValorDiferenca, Currency());
    EXPECT_EQ(c.ValorTroco, Currency());
    // The transaction has no fiscal date yet, so the cheque gets the day of the operation with the
    // time cut off.
    EXPECT_EQ(c.DataFiscal, EncodeDateTime(2024, 3, 5, 0, 0, 0, 0));
    EXPECT_FALSE(c.Update);

    // The fill never cuts; each cheque has holders of its own.
    const TCheque& d = *lista->Items(1);
    // Account and digit together have eleven characters, one more than the fill width, and are
    // kept whole.
    EXPECT_EQ(d.CodigoBancario + "|" + d.Agencia + "|" + d.NumeroCheque + "|" + d.NumeroConta,
              "1234|123456|12345678|12345678901");
    EXPECT_NE(d.Portador, c.Portador);
    EXPECT_EQ(d.Usuario, &usuario);
    EXPECT_EQ(d.ValorCheque, Currency());
    EXPECT_EQ(d.Vencimento, TDateTime());

    // Once the transaction has a fiscal date of its own, that one is used, even though it lies a
    // day before the operation.
    t.DataFiscal = EncodeDateTime(2024, 3, 4, 0, 0, 0, 0);
    EXPECT_EQ(leitura.Cheques()->Items(0)->DataFiscal, t.DataFiscal);
}

TEST(ChequeLoadXMLDAO, EmptyWithdrawalAndBadValues) {
    TLeitura vazia("<Operacao><RetiradaDeCheques/></Operacao>");
    EXPECT_EQ(vazia.Cheques()->Count(), 0);
    // Neither Operacao nor the withdrawal element exists here, and the result is still an empty
    // list.
    TLeitura ausente("");
    EXPECT_EQ(ausente.Cheques()->Count(), 0);

    // The holder key is converted too, so x1 fails although the cheques themselves are valid. A
    // null Expected means that only the exception type is checked, as for the 30th of February,
    // which stands in the second cheque after an empty one that loads.
    const struct {
        const char* PortadorChave;
        const char* Xml;
        const char* Expected;
    } casos[] = {
        {"x1", Retirada, "'x1' is not a valid integer value"},
        {"",
         "<Operacao><RetiradaDeCheques><Cheque/><Cheque><Vencimento>2024-02-30</Vencimento></Cheque>"
         "</RetiradaDeCheques></Operacao>",
         nullptr},
        {"", "<Operacao><RetiradaDeCheques><Cheque><Valor>x</Valor></Cheque></RetiradaDeCheques></Operacao>",
         "'x' is not a valid floating point value"},
    };
    for (const auto& c : casos) {
        TLeitura leitura(c.Xml);
        leitura.Transacao.PortadorChave = c.PortadorChave;
        try {
            leitura.Cheques();
            ADD_FAILURE() << "nothing raised: " << c.Xml;
        } catch (const EConvertError& e) {
            // The handler above has already checked the type; the text is compared only where the
            // case gives one.
            if (c.Expected != nullptr) {
                EXPECT_STREQ(e.what(), c.Expected);
            }
        }
    }
}

TEST(ChequeLoadXMLDAO, OperationsLeftOpenRaise) {
    TLeitura leitura(Retirada);
    TChequeLoadXMLDAO dao(&leitura.Transacao, leitura.Xml()->Operacao()->RetiradaDeCheques());
    EXPECT_EQ(dao.Query, nullptr);
    // The lambdas capture nothing, so they convert to plain function pointers and get the loader
    // as an argument.
    const struct {
        void (*Chama)(TChequeLoadXMLDAO&);
        const char* Expected;
    } casos[] = {
        {[](TChequeLoadXMLDAO& d) { d.NewCheque(); }, "TChequeLoadXMLDAO.NewCheque não implementado."},
        {[](TChequeLoadXMLDAO& d) { d.CarregaLista(); }, "TChequeLoadXMLDAO.CarregaLista não implementado."},
    };
    for (const auto& c : casos) {
        try {
            c.Chama(dao);
            // Reached only if the call returned normally; it records the failure without throwing.
            ADD_FAILURE() << "nothing raised: " << c.Expected;
        } catch (const Exception& e) {
            EXPECT_STREQ(e.what(), c.Expected);
        }
    }
    TPagamentosLoadXMLDAO pagamentos(&leitura.Transacao, leitura.Xml()->LancamentosFinanceiros());
    // For the payments loader only the exception type is checked, not its text.
    EXPECT_THROW(pagamentos.CarregaLista(), Exception);
}

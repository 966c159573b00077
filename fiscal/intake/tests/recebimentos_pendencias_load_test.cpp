/*
 * Feeds small hand-written operation texts to three XML loaders and checks the objects they build:
 * customer receipts, third-party receipts and pending items. A TLeituraTransacao parses the text
 * and supplies both the transaction and the element wrappers; the loader gets the transaction's
 * address, so the fixture has to outlive the loader's use. The customer loader takes its
 * collection in the constructor, while the other two take an element at each call. Bad input is
 * checked through Erro, which gives the message of the exception raised.
 */
#include "LeituraTransacao.h"

#include "fiscal/intake/KVUPendenciasLoadXMLDAO.h"
#include "fiscal/intake/KVURecebimentoDeTerceiroLoadXMLDAO.h"
#include "fiscal/intake/KVURecebimentosDeClientesLoadXMLDAO.h"
#include "shared/enums/EEnumeradorInvalido.h"

#include <gtest/gtest.h>

namespace {

// The loader dies on return, so the list and its receipts must stand on their own. The check
// inside is an EXPECT because a fatal ASSERT cannot be used in a function that returns a value.
std::unique_ptr<TListaObjetos<TRecebimentoDeCliente>> Recebimentos(TLeituraTransacao& l) {
    TRecebimentosDeClientesLoadXMLDAO dao(&l.Transacao, l.Operacao()->RecebimentosDeClientes());
    EXPECT_EQ(dao.Query, nullptr);
    return dao.newRecebimento();
}

// The arguments go into the markup unescaped, and resto is placed after the key as ready-made
// elements, so callers must pass well-formed XML.
std::string Recebimento(const std::string& tipo, const std::string& chave, const std::string& resto = "") {
    return "<Recebimento Documento=\"D1\"><Tipo>" + tipo + "</Tipo><Chave>" + chave + "</Chave>" + resto +
           "</Recebimento>";
}

// lista names both the opening and the closing tag. With empty itens the collection element is
// still there but has no children, which is the empty-list case below.
std::string Operacao(const std::string& lista, const std::string& itens) {
    return "<Operacao><" + lista + ">" + itens + "</" + lista + "></Operacao>";
}

} // namespace

// The class of each receipt kind and the parts it cuts from the key.
TEST(RecebimentosDeClientesLoadXMLDAO, ClassAndKeyPartsOfEachKind) {
    // Parcela keys are cut 3 + 10 + the rest, so 001000012345601 gives 001, 0000123456 and 01. A
    // short key is no error: 0010000 leaves 0000 and an empty last part. The credit limit cuts 3 +
    // 6 + the rest and reads the tail as a number, 3 or 12. The enum value printed is one below
    // the digit in the XML, so "1" shows as 0 and "7" as 6.
    const struct {
        const char* Tipo;
        const char* Chave;
        const char* Expected; // class, kind, the key's parts
    } casos[] = {
        {"1", "001000012345601", "Parcela 0 001|0000123456|01"},
        {"3", "001000012345601", "Parcela 2 001|0000123456|01"},
        {"3", "0010000", "Parcela 2 001|0000|"},
        {"2", "0010000123456", "Cheque 1 001|0000123456"},
        {"6", "0010000123456", "Cheque 5 001|0000123456"},
        {"5", "0010000000077", "CC 4 001|0000000077"},
        {"7", "0010012343", "LimiteDeCredito 6 001|001234|3"},
        {"7", "00100123412", "LimiteDeCredito 6 001|001234|12"},
    };
    for (const auto& c : casos) {
        TLeituraTransacao l(Operacao("RecebimentosDeClientes", Recebimento(c.Tipo, c.Chave)));
        auto lista = Recebimentos(l);
        ASSERT_EQ(lista->size(), 1u) << c.Tipo;
        const TRecebimentoDeCliente* r = (*lista)[0].get();
        // A receipt of some other class leaves d empty, which matches none of the expected texts,
        // so an unknown class fails the comparison instead of passing unnoticed.
        std::string d;
        if (auto* p = dynamic_cast<const TRecebimentoDeClienteParcela*>(r))
            d = "Parcela " + std::to_string(static_cast<int>(r->Tipo)) + " " + p->Filial() + "|" + p->Sequenciador() +
                "|" + p->Parcela();
        else if (auto* h = dynamic_cast<const TRecebimentoDeClienteCheque*>(r))
            d = "Cheque " + std::to_string(static_cast<int>(r->Tipo)) + " " + h->Filial() + "|" + h->Sequenciador();
        else if (auto* k = dynamic_cast<const TRecebimentoDeClienteCC*>(r))
            d = "CC " + std::to_string(static_cast<int>(r->Tipo)) + " " + k->Filial() + "|" + k->Sequenciador();
        else if (auto* m = dynamic_cast<const TRecebimentoDeClienteLimiteDeCredito*>(r))
            d = "LimiteDeCredito " + std::to_string(static_cast<int>(r->Tipo)) + " " + m->FilialCliente() + "|" +
                m->CodidoCliente() + "|" + std::to_string(m->TipoCCC());
        EXPECT_EQ(d, c.Expected) << c.Tipo << " " << c.Chave;
        // Cutting the key must not consume it: the receipt still holds the full text next to its
        // parts.
        EXPECT_EQ(r->Chave, c.Chave);
    }
}

TEST(RecebimentosDeClientesLoadXMLDAO, AmountsAndRefusedKinds) {
    // The first receipt carries all the amounts and the second none. The foreign element between
    // them must be skipped, which is why two receipts are expected and not three.
    TLeituraTransacao l(Operacao(
        "RecebimentosDeClientes",
        Recebimento(
            "1", "001000012345601",
            "<ParcelaOriginal>09</ParcelaOriginal><ValorOriginal>150.00</ValorOriginal><Desconto>1.00</Desconto>"
            "<Multa>2.00</Multa><Juros>3.00</Juros><Abatimento>4.00</Abatimento><Acrescimos>5.00</Acrescimos>"
            "<ValorRecebido>50.00</ValorRecebido><SaldoDevedor>100.00</SaldoDevedor>"
            "<Observacao>obs</Observacao>") +
            "<Outro/>" + Recebimento("2", "0010000123456")));
    auto lista = Recebimentos(l);
    ASSERT_EQ(lista->size(), 2u);
    const TRecebimentoDeCliente& r = *(*lista)[0];
    EXPECT_EQ(r.Documento, "D1");
    EXPECT_EQ(r.ValorOriginal, C("150.00"));
    EXPECT_EQ(r.Desconto, C("1.00"));
    EXPECT_EQ(r.Multa, C("2.00"));
    EXPECT_EQ(r.Juros, C("3.00"));
    EXPECT_EQ(r.Abatimento, C("4.00"));
    EXPECT_EQ(r.Acrescimos, C("5.00"));
    EXPECT_EQ(r.ValorRecebido, C("50.00"));
    EXPECT_EQ(r.SaldoDevedor, C("100.00"));
    // The remaining value starts from the original 150.00. It is neither the outstanding balance
    // of 100.00 nor 150.00 less the 50.00 received.
    EXPECT_EQ(r.ValorRestante, C("150.00"));
    EXPECT_EQ(r.Observacao, "obs");
    // The 09 sent in ParcelaOriginal does not reach Parcela, which stays empty.
    EXPECT_EQ(r.Parcela, "");
    EXPECT_EQ(r.UltimaSubParcela, 0);
    // Without a ValorOriginal element the remaining value is zero and no error is raised.
    EXPECT_EQ((*lista)[1]->ValorRestante, Currency());

    TLeituraTransacao vazia(Operacao("RecebimentosDeClientes", ""));
    EXPECT_TRUE(Recebimentos(vazia)->empty());

    // Kind " 1" shows that the text is not trimmed before it is matched. That case also puts a
    // good receipt first: the exception discards the whole list, so no partial result comes back.
    const struct {
        std::string Itens;
        const char* Expected;
    } erros[] = {
        {Recebimento("4", "x"), "Tipo de Recebimento não implementado."},
        {Recebimento("", "x"), "Tipo de Recebimento não implementado."},
        {Recebimento("1", "001000012345601") + Recebimento(" 1", "x"), "Tipo de Recebimento não implementado."},
        // The kind is judged before any value.
        {Recebimento("8", "x", "<ValorOriginal>abc</ValorOriginal>"), "Tipo de Recebimento não implementado."},
        {Recebimento("1", "x", "<Juros>abc</Juros>"), "'abc' is not a valid floating point value"},
    };
    for (const auto& e : erros) {
        TLeituraTransacao x(Operacao("RecebimentosDeClientes", e.Itens));
        EXPECT_EQ(Erro([&] { Recebimentos(x); }), e.Expected) << e.Itens;
    }
    // A null collection is enough here, since CarregaLista is refused with its own message
    // whatever the loader was given.
    EXPECT_EQ(Erro([&] { TRecebimentosDeClientesLoadXMLDAO(&l.Transacao, nullptr).CarregaLista(); }),
              "TRecebimentosDeClientesLoadXMLDAO.CarregaLista não implementado.");
}

// A bill, a top-up, a gas voucher and a gift voucher, each paid at the transaction's end.
TEST(RecebimentoDeTerceiroLoadXMLDAO, EachElementGivesOnePaidReceipt) {
    TLeituraTransacao l("<Operacao><RecebimentoDeTerceiro><Barras>8369</Barras>"
                        "<CorrespondenteBancarioChave>12</CorrespondenteBancarioChave>"
                        "<Vencimento>2024-03-10</Vencimento><ValorDocumento>100.00</ValorDocumento>"
                        "<ValorDesconto>1.00</ValorDesconto><Deducoes>2.00</Deducoes><JurosMultas>3.00</JurosMultas>"
                        "<Acrescimos>4.00</Acrescimos><ValorCobrado>104.00</ValorCobrado><Observacao>o</Observacao>"
                        "</RecebimentoDeTerceiro>"
                        "<RecargaTelefone><Operadora>V</Operadora><Correspondente>3</Correspondente>"
                        "<Valor>15.00</Valor></RecargaTelefone>"
                        "<ValeGas><Correspondente>5</Correspondente><Valor>110.00</Valor></ValeGas>"
                        "<ValePresente><Correspondente>7</Correspondente><Valor>25.00</Valor></ValePresente>"
                        "</Operacao>");
    // The text has no branch or end time, so they are set by hand before loading; the receipts
    // must take Filial and DataPagamento from them.
    l.Transacao.Filial = "001";
    l.Transacao.Fim = EncodeDateTime(2024, 3, 5, 18, 40, 0, 0);
    TRecebimentoDeTerceiroLoadXMLDAO dao(&l.Transacao);
    EXPECT_EQ(dao.Query, nullptr);
    IXMLOperacaoType* o = l.Operacao();

    // The type of the element wrapper selects the NewRecebimento overload, and with it the class
    // of receipt created.
    auto conta = dao.NewRecebimento(o->RecebimentoDeTerceiro());
    ASSERT_EQ(conta->Count(), 1);
    const TRecebimentoDeTerceiro& r = *conta->Items(0);
    // typeid demands the exact class. A dynamic_cast would also accept the derived top-up and
    // voucher receipts.
    EXPECT_EQ(typeid(r), typeid(TRecebimentoDeTerceiro));
    EXPECT_EQ(r.Barras + "|" + r.Observacao + "|" + r.Filial, "8369|o|001");
    EXPECT_EQ(r.CorrespondenteBancarioChave, 12);
    EXPECT_EQ(r.DataVencimento, EncodeDateTime(2024, 3, 10, 0, 0, 0, 0));
    EXPECT_EQ(r.ValorDocumento, C("100.00"));
    EXPECT_EQ(r.ValorDesconto, C("1.00"));
    EXPECT_EQ(r.ValorDeducoes, C("2.00"));
    EXPECT_EQ(r.ValorJurosMultas, C("3.00"));
    EXPECT_EQ(r.ValorAcrescimos, C("4.00"));
    // The amounts balance: 100.00 - 1.00 - 2.00 + 3.00 + 4.00 = 104.00, the figure sent in
    // ValorCobrado.
    EXPECT_EQ(r.ValorCobrado, C("104.00"));
    EXPECT_EQ(r.Situacao, TEnumStatusRecebimentoTerceiro::rtPago);
    EXPECT_EQ(r.DataPagamento, l.Transacao.Fim);
    EXPECT_FALSE(r.Estorno);
    // The joined text is empty only if all eight fields are, so one comparison covers everything
    // the bill does not fill.
    EXPECT_EQ(r.Chave + r.Sequenciador + r.CodigoAvulso + r.NrContrato + r.Parcela + r.NrAutorizacao + r.Documento +
                  r.CodigoBanco,
              "");

    // The lists are built while the array is initialised, by the same loader that read the bill.
    // Classe may be a reference because type_info objects live until the program ends. The gift
    // voucher is expected as the gas voucher's class, so the class alone does not tell them apart.
    const struct {
        std::unique_ptr<TKorvelList<TRecebimentoDeTerceiro>> Lista;
        const std::type_info& Classe;
        int Correspondente;
        const char* Valor;
    } vales[] = {
        {dao.NewRecebimento(o->RecargaTelefone()), typeid(TRecebimentoDeTerceiroRecarga), 3, "15.00"},
        {dao.NewRecebimento(o->ValeGas()), typeid(TRecebimentoDeTerceiroValeGas), 5, "110.00"},
        {dao.NewRecebimento(o->ValePresente()), typeid(TRecebimentoDeTerceiroValeGas), 7, "25.00"},
    };
    for (const auto& v : vales) {
        ASSERT_EQ(v.Lista->Count(), 1) << v.Valor;
        const TRecebimentoDeTerceiro& x = *v.Lista->Items(0);
        EXPECT_EQ(typeid(x), v.Classe) << v.Valor;
        EXPECT_EQ(x.CorrespondenteBancarioChave, v.Correspondente);
        EXPECT_EQ(x.ValorDocumento, C(v.Valor));
        // These elements carry a single Valor, which fills both the document amount and the amount
        // charged.
        EXPECT_EQ(x.ValorCobrado, C(v.Valor));
        EXPECT_EQ(x.DataVencimento, TDateTime());
        EXPECT_EQ(x.ValorDesconto + x.ValorDeducoes + x.ValorJurosMultas + x.ValorAcrescimos, Currency());
        EXPECT_EQ(x.Barras + x.Observacao, "");
        EXPECT_EQ(x.Situacao, TEnumStatusRecebimentoTerceiro::rtPago);
        EXPECT_EQ(x.DataPagamento, l.Transacao.Fim);
        EXPECT_EQ(x.Filial, "001");
    }

    // The loader still belongs to the first transaction but reads an element from another text:
    // the argument decides what is read.
    TLeituraTransacao ruim("<Operacao><ValeGas><Correspondente>x</Correspondente></ValeGas></Operacao>");
    EXPECT_EQ(Erro([&] { dao.NewRecebimento(ruim.Operacao()->ValeGas()); }), "'x' is not a valid integer value");
    EXPECT_EQ(Erro([&] { dao.NewRecebimento(); }), "TRecebimentoDeTerceiroLoadXMLDAO.NewRecebimento não implementado.");
    EXPECT_EQ(Erro([&] { dao.CarregaLista(); }), "TRecebimentoDeTerceiroLoadXMLDAO.CarregaLista não implementado.");
}

TEST(PendenciasLoadXMLDAO, PendingItemsOfTheThreeCollections) {
    // The same two items go into all three collections, so one loop of checks serves for every
    // overload. The second item has no ids.
    const std::string pendencias =
        "<Pendencia><Id>12345678901</Id><FinanceiroOriginalId>22</FinanceiroOriginalId>"
        "<TransacaoOriginalId>33</TransacaoOriginalId><Valor>12.34</Valor><Solucao>F</Solucao></Pendencia>"
        "<Pendencia><Valor>1.00</Valor><Solucao>X</Solucao></Pendencia>";
    TLeituraTransacao l("<Operacao><FechaCaixa><CaixaPendencias>" + pendencias +
                        "</CaixaPendencias></FechaCaixa><RecebimentosPendencias>" + pendencias +
                        "</RecebimentosPendencias><Cancelamento><CancelamentoDevolucaoPendencias>" + pendencias +
                        "</CancelamentoDevolucaoPendencias></Cancelamento></Operacao>");
    TPendenciasLoadXMLDAO dao(&l.Transacao);
    EXPECT_EQ(dao.Query, nullptr);
    IXMLOperacaoType* o = l.Operacao();
    std::unique_ptr<TListaObjetos<TPendencia>> listas[] = {
        dao.NewPendencias(o->FechaCaixa()->CaixaPendencias()),
        dao.NewPendencias(o->RecebimentosPendencias()),
        dao.NewPendencias(o->Cancelamento()->CancelamentoDevolucaoPendencias()),
    };
    for (const auto& lista : listas) {
        ASSERT_EQ(lista->size(), 2u);
        const TPendencia& p = *(*lista)[0];
        // This id is above 2147483647, so it would not survive a pass through a 32-bit integer.
        EXPECT_EQ(p.Id, 12345678901);
        EXPECT_EQ(p.FinanceiroOriginalId, 22);
        EXPECT_EQ(p.TransacaoOriginalId, 33);
        EXPECT_EQ(p.Valor, C("12.34"));
        // Neither value is in the text: the remaining amount starts equal to Valor, and the last
        // instalment starts at 1.
        EXPECT_EQ(p.ValorRestante, C("12.34"));
        EXPECT_EQ(p.UltimaParcela, 1);
        EXPECT_EQ(p.Solucao, TEnumSolucaoPendencia::spFechamentoCaixa);
        EXPECT_EQ((*lista)[1]->Solucao, TEnumSolucaoPendencia::spDesfazEstorno);
    }

    // CaixaPendencias is present but empty, while RecebimentosPendencias is missing altogether.
    // Both must give an empty list, not null, as the result is dereferenced at once.
    TLeituraTransacao vazia("<Operacao><FechaCaixa><CaixaPendencias/></FechaCaixa></Operacao>");
    EXPECT_TRUE(dao.NewPendencias(vazia.Operacao()->FechaCaixa()->CaixaPendencias())->empty());
    EXPECT_TRUE(dao.NewPendencias(vazia.Operacao()->RecebimentosPendencias())->empty());

    // A lower-case letter and an empty text are both refused; there is no default solution to fall
    // back on.
    for (const char* solucao : {"c", ""}) {
        TLeituraTransacao x(std::string("<Operacao><RecebimentosPendencias><Pendencia><Solucao>") + solucao +
                            "</Solucao></Pendencia></RecebimentosPendencias></Operacao>");
        // The load runs twice because one check looks at the exception's type and the other at its
        // message, which quotes the refused text.
        EXPECT_THROW(dao.NewPendencias(x.Operacao()->RecebimentosPendencias()), EEnumeradorInvalido) << solucao;
        EXPECT_EQ(Erro([&] { dao.NewPendencias(x.Operacao()->RecebimentosPendencias()); }),
                  std::string("Valor de enumerador \"") + solucao + "\" inválido para TEnumSolucaoPendencia.");
    }
    EXPECT_EQ(Erro([&] { dao.NewPendencias(); }), "TPendenciasLoadXMLDAO.NewPendencias não implementado.");
}

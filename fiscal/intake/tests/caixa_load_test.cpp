/*
 * Checks how the cash closing, the Z reduction and the cash withdrawal or top-up of a checkout
 * transaction are loaded from their XML elements. Each test parses a piece of markup into a
 * TLeituraTransacao, fills its transaction record where the expected values come from there, runs
 * the loader and compares the object field by field. The loaders mix two sources, the element and
 * the transaction record, and the values are mostly chosen so that one source cannot pass for the
 * other. The record is not filled from the markup, so it has to be set before the loader runs.
 * Failures are compared by their exact message, caught by Erro.
 */
#include "LeituraTransacao.h"

#include "fiscal/intake/KVUFechaCaixaLoadXMLDAO.h"
#include "fiscal/intake/KVUReducaoZLoadXMLDAO.h"
#include "fiscal/intake/KVUSangriaOuReforcoLoadXMLDAO.h"
#include "shared/enums/EEnumeradorInvalido.h"

#include <gtest/gtest.h>

namespace {

// The loader is gone when the closing is returned, so the tests also show that the result stands
// without it. The null Query confirms that a load from XML opens no query. The caller keeps l
// alive, since the loader works on pointers into it.
std::unique_ptr<TFechaCaixa> FechaCaixa(TLeituraTransacao& l) {
    TFechaCaixaLoadXMLDAO dao(&l.Transacao, l.Operacao()->FechaCaixa());
    EXPECT_EQ(dao.Query, nullptr);
    return dao.newFechaCaixa();
}

// Same pattern as FechaCaixa; a test that also needs the loader's key or its CarregaLista builds
// the loader itself.
std::unique_ptr<TReducaoZ> ReducaoZ(TLeituraTransacao& l) {
    TReducaoZLoadXMLDAO dao(&l.Transacao, l.Operacao()->LeituraZ());
    EXPECT_EQ(dao.Query, nullptr);
    return dao.newReducaoZ();
}

// Stands in for the header that a full load would have put in the record. Inicio, Fim and
// DataFiscal are three different moments of one day, so a loader that took the wrong one would be
// noticed. Usuario is left to each test, because the record only points to a user that the test
// must keep alive.
void Transacao(TTransacao& t) {
    t.Filial = "001";
    t.NumeroECF = "002";
    t.IdNoServidor = 5500009;
    t.Inicio = EncodeDateTime(2020, 1, 31, 8, 0, 0, 0);
    t.Fim = EncodeDateTime(2020, 1, 31, 22, 5, 0, 0);
    t.DataFiscal = EncodeDateTime(2020, 1, 31, 0, 0, 0, 0);
    t.COO = 1520;
    t.CaixaId = 41;
}

} // namespace

TEST(FechaCaixaLoadXMLDAO, ClosingWithCountsAndSummaryLines) {
    // Some values are there to be passed over: the opening's Inicio of "x" is no date, a second
    // Abertura carries COO 9, and two Contagem elements share the Meio "C".
    TLeituraTransacao l(
        "<Operacao><FechaCaixa Id=\"F9\"><UsuarioId>7</UsuarioId><UsuarioChave>001JOAO</UsuarioChave>"
        "<Situacao>F</Situacao><Abertura Id=\"1\" COO=\"1400\"><CRO>3</CRO><IdNoServidor>5500001</IdNoServidor>"
        "<Inicio>x</Inicio><Fim>2020-01-31 08:00:00</Fim></Abertura><Abertura COO=\"9\"/>"
        "<AssinaturaOk>True</AssinaturaOk>"
        "<Resumos><Resumo><Origem>3</Origem><Serie>1</Serie><Meio>R</Meio><Condicao>A</Condicao><Codigo>90</Codigo>"
        "<Valor>-50.00</Valor></Resumo><Resumo><Origem>X</Origem><Meio>H</Meio></Resumo></Resumos>"
        "<CaixaContagens><Contagem Meio=\"C\"><MeioChave>4</MeioChave><MeioTipo>C</MeioTipo>"
        "<ValorApurado>100.00</ValorApurado><ValorCancelado>10.00</ValorCancelado><ValorContado>95.00</ValorContado>"
        "<QtdLancamentos>3</QtdLancamentos></Contagem><Contagem Meio=\"C\"><MeioTipo>D</MeioTipo></Contagem>"
        "</CaixaContagens></FechaCaixa></Operacao>");
    Transacao(l.Transacao);
    // A different user from the element's 001JOAO, so that the checks on Usuario below can tell
    // the two apart.
    TUsuario usuario("001MARIA");
    l.Transacao.Usuario = &usuario;
    auto f = FechaCaixa(l);
    EXPECT_EQ(f->Filial + "|" + f->NumeroECF + "|" + f->Sequen, "001|002|");
    // The range of server ids starts at the opening's IdNoServidor and ends at that of the closing
    // transaction itself.
    EXPECT_EQ(f->IdInicio, 5500001);
    EXPECT_EQ(f->IdFim, 5500009);
    // The opening moment is the Fim of the Abertura element, not its Inicio.
    EXPECT_EQ(f->DataAbertura, EncodeDateTime(2020, 1, 31, 8, 0, 0, 0));
    EXPECT_EQ(f->DataFechamento, l.Transacao.Fim);
    EXPECT_EQ(f->DataOperacao, l.Transacao.DataFiscal);
    EXPECT_EQ(f->CRO, 3);
    ASSERT_NE(f->Usuario, nullptr);
    // The closing has a user object of its own, keyed by UsuarioChave, and does not point to the
    // transaction's user.
    EXPECT_NE(f->Usuario, &usuario);
    EXPECT_EQ(f->Usuario->Chave, "001JOAO");
    EXPECT_EQ(f->Situacao, TEnumSituacaoFechaCaixa::fcFechado);
    // 1400 comes from the first Abertura, so the second one's 9 is ignored; 1520 is the
    // transaction's own COO.
    EXPECT_EQ(f->COOAbertura, 1400);
    EXPECT_EQ(f->COOFechamento, 1520);
    EXPECT_EQ(f->CaixaId, 41);
    EXPECT_TRUE(f->AssinaturaOk);

    // Counts with the same Meio are neither merged nor dropped: both stay, in document order.
    ASSERT_EQ(f->CaixaContagens.Count(), 2);
    const TContagem& c = *f->CaixaContagens.Items(0);
    EXPECT_EQ(c.Chave, "C");
    // Each count points back to the closing that holds it.
    EXPECT_EQ(c.FechaCaixa(), f.get());
    EXPECT_EQ(c.ValorApurado, C("100.00"));
    EXPECT_EQ(c.ValorCancelado, C("10.00"));
    EXPECT_EQ(c.ValorContado, C("95.00"));
    EXPECT_EQ(c.TipoMeio, TEnumTipoMeio::tmCartaoCredito);
    EXPECT_EQ(c.MeioChave, 4);
    // The element says 3, but the loaded count keeps 0: this value is not taken over.
    EXPECT_EQ(c.QtdLancamentos, 0);
    EXPECT_EQ(f->CaixaContagens.Items(1)->Chave, "C");
    // Chave comes from the Meio attribute and the type from MeioTipo, so this count has key "C"
    // and yet is a debit card.
    EXPECT_EQ(f->CaixaContagens.Items(1)->TipoMeio, TEnumTipoMeio::tmCartaoDebito);

    ASSERT_EQ(f->Resumo.Count(), 2);
    const TResumoCaixa& r = *f->Resumo.Items(0);
    EXPECT_EQ(r.Origem, TEnumCaixaOrigem::coSangria);
    EXPECT_EQ(r.Serie + "|" + r.Condicao + "|" + r.Codigo + "|" + r.Chave, "1|A|90|");
    EXPECT_EQ(r.TipoMeio, TEnumTipoMeio::tmMoedaCorrente);
    EXPECT_EQ(r.Valor, C("-50.00"));
    // An unknown origin such as "X" falls back to coVenda without an error, whereas an unknown
    // Meio raises, as the next test shows.
    EXPECT_EQ(f->Resumo.Items(1)->Origem, TEnumCaixaOrigem::coVenda);
}

TEST(FechaCaixaLoadXMLDAO, SituationEmptyOpeningAndBadCodes) {
    // Only the exact text "F" closes; lower case, a longer word and an empty text leave another
    // situation and raise nothing.
    for (const char* situacao : {"F", "f", "FECHADO", ""}) {
        TLeituraTransacao l(std::string("<Operacao><FechaCaixa><Situacao>") + situacao +
                            "</Situacao></FechaCaixa></Operacao>");
        EXPECT_EQ(FechaCaixa(l)->Situacao == TEnumSituacaoFechaCaixa::fcFechado, std::string(situacao) == "F")
            << situacao;
    }

    // With an empty Abertura the opening's values stay at zero, while the closing's still come
    // from the transaction record.
    TLeituraTransacao vazia("<Operacao><FechaCaixa><Abertura/></FechaCaixa></Operacao>");
    Transacao(vazia.Transacao);
    auto f = FechaCaixa(vazia);
    EXPECT_EQ(f->IdInicio + f->CRO + f->COOAbertura, 0);
    // The record's Inicio is set here, so an empty date proves that the opening moment is not
    // borrowed from the transaction.
    EXPECT_EQ(f->DataAbertura, TDateTime());
    EXPECT_EQ(f->IdFim, 5500009);
    EXPECT_EQ(f->COOFechamento, 1520);
    EXPECT_EQ(f->DataFechamento, vazia.Transacao.Fim);
    // The user object exists even without a UsuarioChave, with an empty key.
    EXPECT_EQ(f->Usuario->Chave, "");
    EXPECT_EQ(f->CaixaContagens.Count() + f->Resumo.Count(), 0);

    // Each case has a single bad value, so the message can only come from that one; the load stops
    // there and no closing is handed back.
    const struct {
        const char* Xml;
        const char* Expected;
    } erros[] = {
        {"<CaixaContagens><Contagem Meio=\"X\"><MeioTipo>X</MeioTipo></Contagem></CaixaContagens>",
         "Valor de enumerador \"X\" inválido para TEnumTipoMeio."},
        {"<Resumos><Resumo><Meio>Z</Meio></Resumo></Resumos>",
         "Valor de enumerador \"Z\" inválido para TEnumTipoMeio."},
        {"<Abertura><CRO>1a</CRO></Abertura>", "'1a' is not a valid integer value"},
    };
    for (const auto& e : erros) {
        TLeituraTransacao l(std::string("<Operacao><FechaCaixa>") + e.Xml + "</FechaCaixa></Operacao>");
        EXPECT_EQ(Erro([&] { FechaCaixa(l); }), e.Expected) << e.Xml;
    }
    EXPECT_EQ(Erro([&] { TFechaCaixaLoadXMLDAO(&vazia.Transacao, nullptr).CarregaLista(); }),
              "TFechaCaixaLoadXMLDAO.CarregaLista não implementado.");
}

TEST(ReducaoZLoadXMLDAO, KeyValuesAndFixedTotalisers) {
    TLeituraTransacao l(
        "<Operacao><LeituraZ Data=\"2020-01-31\"><CRO>1</CRO><CRZ>245</CRZ><CupomInicial>1001</CupomInicial>"
        "<CupomFinal>1520</CupomFinal><GTInicial>1,000.00</GTInicial><GTFinal>2000.50</GTFinal>"
        "<Descontos>3.00</Descontos><Cancelamentos>4.00</Cancelamentos><Acrescimos>5.00</Acrescimos>"
        "<NotasFiscais>2</NotasFiscais><Observacao>z</Observacao></LeituraZ></Operacao>");
    Transacao(l.Transacao);
    TReducaoZLoadXMLDAO dao(&l.Transacao, l.Operacao()->LeituraZ());
    // The key joins branch, ECF number, the Data attribute as written and a final 1, which matches
    // the CRO; the CRZ of 245 is not part of it.
    EXPECT_EQ(dao.GetChaveAtual(), "0010022020-01-311");
    auto r = dao.newReducaoZ();
    EXPECT_EQ(r->Chave, "0010022020-01-311");
    EXPECT_EQ(r->Filial + "|" + r->NumeroECF + "|" + r->Observacao, "001|002|z");
    EXPECT_EQ(r->CupomInicial, 1001);
    EXPECT_EQ(r->CupomFinal, 1520);
    EXPECT_EQ(r->COO, 1520);
    EXPECT_EQ(r->CRZ, 245);
    EXPECT_EQ(r->CRO, 1);
    // The comma in "1,000.00" is accepted as a thousands separator.
    EXPECT_EQ(r->GTInicial, C("1000.00"));
    EXPECT_EQ(r->GTFinal, C("2000.50"));
    EXPECT_EQ(r->DataFechamento, l.Transacao.Fim);
    EXPECT_EQ(r->DataOperacao, EncodeDateTime(2020, 1, 31, 0, 0, 0, 0));
    EXPECT_EQ(r->QuantidadeNF, 2);
    const TListaReducaoZTotalizador& z = *r->Totalizadores();
    ASSERT_EQ(z.Count(), 3);
    // These three are added even though the markup has no DiaTotalizadores. Their order is
    // discounts, surcharges, cancellations, not the order of the elements, which puts
    // Cancelamentos before Acrescimos.
    const char* const fixos[][3] = {{"1", "DT", "3.00"}, {"2", "AT", "5.00"}, {"3", "C", "4.00"}};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(z.Items(i)->Chave, fixos[i][0]);
        EXPECT_EQ(z.Items(i)->Tipo, fixos[i][1]);
        EXPECT_EQ(z.Items(i)->ValorTotal, C(fixos[i][2]));
        EXPECT_EQ(z.Items(i)->Aliquota + z.Items(i)->ValorBase, Currency());
        EXPECT_EQ(z.Items(i)->OrdemAliquota, 0);
    }
    EXPECT_EQ(Erro([&] { dao.CarregaLista(); }), "TReducaoZLoadXMLDAO.CarregaLista não implementado.");
}

// "T" totalisers: the exact product of rate and base, cut to the cent; the others take their value.
TEST(ReducaoZLoadXMLDAO, DayTotalisers) {
    // 7.00% of 10.55 is 0.7385 and gives 0.73, where rounding would give 0.74. 25.00% of -10.55 is
    // -2.6375 and gives -2.63, so the cut goes towards zero. The rows of 29.00 and 57.00 have
    // products that fall exactly on a cent, which binary floating point could put just below and
    // lose a cent. The type is case-sensitive: "t" takes its value as the total and has no base,
    // like "S" and "F".
    const struct {
        const char* Tipo;
        const char* Aliquota;
        const char* Valor;
        const char* Base;
        const char* Total;
    } casos[] = {
        {"T", "7.00", "10.55", "10.55", "0.73"},
        {"T", "18.00", "100.00", "100.00", "18.00"},
        {"T", "1.00", "29.00", "29.00", "0.29"},
        {"T", "1.00", "57.00", "57.00", "0.57"},
        {"T", "33.3333", "0.87", "0.87", "0.28"},
        {"T", "12.00", "2.4166", "2.4166", "0.28"},
        {"T", "25.00", "-10.55", "-10.55", "-2.63"},
        {"T", "17.00", "", "0", "0"},
        {"S", "5.00", "12.34", "0", "12.34"},
        {"t", "7.00", "10.55", "0", "10.55"},
        {"F", "", "8.00", "0", "8.00"},
    };
    std::string itens;
    // The loop variable is a reference into the array, so its distance from the start gives the
    // row number; Posicao runs from 1 to 11.
    for (const auto& c : casos)
        itens += std::string("<Totalizador><Tipo>") + c.Tipo + "</Tipo><Aliquota>" + c.Aliquota +
                 "</Aliquota><Posicao>" + std::to_string(&c - casos + 1) + "</Posicao><Valor>" + c.Valor +
                 "</Valor></Totalizador>";
    TLeituraTransacao l("<Operacao><LeituraZ><DiaTotalizadores>" + itens + "</DiaTotalizadores></LeituraZ></Operacao>");
    auto r = ReducaoZ(l);
    const TListaReducaoZTotalizador& z = *r->Totalizadores();
    const int n = static_cast<int>(std::size(casos));
    // Eleven rows from the markup, then the three fixed totalisers.
    ASSERT_EQ(z.Count(), n + 3);
    for (int i = 0; i < n; ++i) {
        const TReducaoZTotalizador& t = *z.Items(i);
        EXPECT_EQ(t.Chave, std::to_string(i + 1));
        EXPECT_EQ(t.Tipo, casos[i].Tipo);
        EXPECT_EQ(t.Aliquota, C(casos[i].Aliquota)) << i;
        EXPECT_EQ(t.ValorBase, C(casos[i].Base)) << i;
        EXPECT_EQ(t.ValorTotal, C(casos[i].Total)) << casos[i].Aliquota << " x " << casos[i].Valor;
        EXPECT_EQ(t.OrdemAliquota, i + 1);
    }
    // The keys go on counting after the rows: 12, 13 and 14, joined here as "121314".
    EXPECT_EQ(z.Items(n)->Chave + z.Items(n + 1)->Chave + z.Items(n + 2)->Chave,
              std::to_string(n + 1) + std::to_string(n + 2) + std::to_string(n + 3));
    EXPECT_EQ(z.Items(n)->Tipo + z.Items(n + 1)->Tipo + z.Items(n + 2)->Tipo, "DTATC");

    // Without any Posicao the fixed ones still continue from the number of elements: after two
    // they get keys 3 to 5.
    TLeituraTransacao dois("<Operacao><LeituraZ><DiaTotalizadores><Totalizador/><Totalizador/></DiaTotalizadores>"
                           "</LeituraZ></Operacao>");
    auto d = ReducaoZ(dois);
    ASSERT_EQ(d->Totalizadores()->Count(), 5);
    EXPECT_EQ(d->Totalizadores()->Items(2)->Chave + d->Totalizadores()->Items(4)->Chave, "35");
}

TEST(SangriaOuReforcoLoadXMLDAO, MovementOfTheTransactionsUser) {
    TLeituraTransacao l(
        "<Operacao><SangriaOuReforco Id=\"S7\" Documento=\"D9\"><SangriaReforcoChave>90</SangriaReforcoChave>"
        "<Uso>1</Uso><Valor>50.00</Valor><ValorOriginal>55.00</ValorOriginal>"
        "<Identificacao>cofre</Identificacao><Historico>h</Historico><OffLine>True</OffLine>"
        "<MoedaChave>2</MoedaChave><Identificada>1</Identificada></SangriaOuReforco></Operacao>");
    Transacao(l.Transacao);
    TUsuario usuario("001JOAO");
    l.Transacao.Usuario = &usuario;
    l.Transacao.UnidadeDeNegociosChave = "12";
    TSangriaOuReforcoLoadXMLDAO dao(&l.Transacao, l.Operacao()->SangriaOuReforco());
    EXPECT_EQ(dao.Query, nullptr);
    auto s = dao.newSangriaOuReforco();
    // Chave is the Id attribute; SangriaReforcoChave goes to CodigoCaixa instead.
    EXPECT_EQ(s->Chave + "|" + s->Filial + "|" + s->NumeroECF + "|" + s->Documento + "|" + s->Identificacao + "|" +
                  s->Historico,
              "S7|001|002|D9|cofre|h");
    EXPECT_EQ(s->CodigoCaixa, 90);
    EXPECT_EQ(s->Uso, TEnumUsoCaixa::ucReforco);
    EXPECT_EQ(s->Valor, C("50.00"));
    EXPECT_EQ(s->ValorOriginal, C("55.00"));
    EXPECT_TRUE(s->OffLine);
    EXPECT_EQ(s->MoedaChave, 2);
    // Unlike the closing, the movement points to the transaction's own user, which therefore has
    // to outlive it.
    EXPECT_EQ(s->Usuario, &usuario);
    // The movement is dated by the transaction's Inicio, whereas the closing and the Z reduction
    // take Fim.
    EXPECT_EQ(s->Data, l.Transacao.Inicio);
    EXPECT_EQ(s->DataFiscal, l.Transacao.DataFiscal);
    EXPECT_EQ(s->UnidadeDeNegociosChave, 12);
    // "1" counts as true here, as "True" does for OffLine.
    EXPECT_TRUE(s->Identificada);
    EXPECT_EQ(s->Financeiro, nullptr);
    EXPECT_EQ(s->UsuarioRecebimento, nullptr);
    EXPECT_EQ(Erro([&] { dao.CarregaLista(); }), "TSangriaOuReforcoLoadXMLDAO.CarregaLista não implementado.");

    // An empty Uso is read as "0", a withdrawal; "3" is the first code past the known ones and
    // raises.
    const struct {
        const char* Uso;
        const char* Expected;
    } usos[] = {{"", ""}, {"0", ""}, {"2", ""}, {"3", "Valor de enumerador \"3\" inválido para TEnumUsoCaixa."}};
    for (const auto& u : usos) {
        TLeituraTransacao x(std::string("<Operacao><SangriaOuReforco><Uso>") + u.Uso +
                            "</Uso></SangriaOuReforco></Operacao>");
        TSangriaOuReforcoLoadXMLDAO d(&x.Transacao, x.Operacao()->SangriaOuReforco());
        // Declared outside the lambda so that the result survives the call; it stays null when the
        // load raises, hence the test before its Uso is read.
        std::unique_ptr<TSangriaOuReforco> r;
        EXPECT_EQ(Erro([&] { r = d.newSangriaOuReforco(); }), u.Expected) << u.Uso;
        if (r) {
            EXPECT_EQ(r->Uso,
                      std::string(u.Uso) == "2" ? TEnumUsoCaixa::ucRessarcimentoValeCompra : TEnumUsoCaixa::ucSangria);
        }
    }
}

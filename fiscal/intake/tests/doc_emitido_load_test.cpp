/*
 * Loads whole transactions from XML and checks the fiscal documents that come out: their header,
 * parties, references, receivables, items and links to earlier documents. Most expectations read
 * one shared sample through TCargaFixture, which finds a transaction by its key, while the
 * refusals build a minimal transaction in place and compare the error raised. Documents, items and
 * addresses point at one another and at the transaction, so many checks compare addresses and not
 * only values.
 */
#include "CargaCheckout.h"

#include "platform/rtl/Format.h"
#include "platform/rtl/StrUtils.h"
#include "shared/domain/KVUDocEmitidoEletronico.h"
#include "shared/enums/EEnumeradorInvalido.h"

#include <gtest/gtest.h>

#include <clocale>
#include <string>

namespace {

// Raising here names the transaction in the test output, where dereferencing a null document would
// end the whole run. The reference is valid only while the transaction lives.
TDocEmitido& Doc(TTransacao& t) {
    if (t.DocEmitido == nullptr)
        throw Exception("Transação " + t.Chave + " sem documento");
    return *t.DocEmitido;
}

// A transaction of the type with the document's children and an item of the given children.
std::string ComDocumento(const std::string& pTipo, const std::string& pDocumento) {
    // The document number is fixed at 10 because the expected messages about refused items quote
    // it.
    return Documento("<Transacao Id=\"1\"><Tipo>" + pTipo + "</Tipo><Operacao><DocEmitido><Numero>10</Numero>" +
                     pDocumento + "</DocEmitido></Operacao></Transacao>");
}

// The smallest NF-e header that loads. Without the kind or the purpose the load fails before it
// shows anything about items or references, as the table in the first test proves.
const char* const cNFe = "<Modelo>55</Modelo><TipoOperacao>-</TipoOperacao><Finalidade>1</Finalidade>";

// There is a single item, so the messages always speak of item 1.
std::string Item(const std::string& pFilhos) {
    return "<DocEmitidoItens><DocEmitidoItem>" + pFilhos + "</DocEmitidoItem></DocEmitidoItens>";
}

} // namespace

TEST(DocEmitidoLoadXMLDAO, SeriesKindAndPresence) {
    TCargaFixture f("carga-documentos.xml");
    TDocEmitido& nfce = Doc(f["1"]);
    // The model decides the class: an NFC-e must come out as the electronic document, not just as
    // its base.
    EXPECT_NE(dynamic_cast<TDocEmitidoEletronico*>(&nfce), nullptr);
    EXPECT_EQ(nfce.Chave, "501");
    EXPECT_EQ(nfce.Documento, 501);
    EXPECT_EQ(nfce.Modelo, TEnumModeloDocumento::mdNFCe);
    EXPECT_EQ(nfce.SerieFiscal.Texto(), "003");
    EXPECT_EQ(nfce.TipoDocumentoFiscal, TEnumTipoDocumentoFiscal::tpSaida);
    EXPECT_EQ(nfce.FinalidadeNfe, TEnumFinalidadeNfe::fnNormal);
    EXPECT_EQ(nfce.IndicadorPresenca, TEnumIndicadorPresenca::ipOperacaoPresencial);
    // The document's date and time are those of the start of the transaction.
    EXPECT_EQ(nfce.DataHora, f["1"].Inicio);
    EXPECT_TRUE(nfce.Imprim);
    EXPECT_EQ(nfce.Recebimentos, nullptr);

    TDocEmitido& nfe = Doc(f["2"]);
    EXPECT_EQ(nfe.SerieFiscal.Texto(), "1");
    EXPECT_EQ(nfe.TipoDocumentoFiscal, TEnumTipoDocumentoFiscal::tpSaida);
    EXPECT_EQ(nfe.IndicadorPresenca, TEnumIndicadorPresenca::ipOperacaoPresencial);
    EXPECT_EQ(nfe.RegimeTributario, TEnumRegimeTributario::rtRegimeNormal);
    EXPECT_EQ(nfe.VersaoSchema, TEnumVersaoNfe::vn400);

    // In Erro, an empty text means that the document must load, and a question mark means that it
    // must fail with any message. Only the NFC-e may omit both kind and purpose; the coupon has a
    // kind and is still refused for lack of a purpose.
    struct {
        const char* Caso;
        std::string Tipo;
        std::string Documento;
        std::string Erro;
    } const erros[] = {
        {"NF-e without purpose", "103", "<Modelo>55</Modelo><TipoOperacao>-</TipoOperacao>",
         "Finalidade de NF-e inválida"},
        {"NF-e without kind", "103", "<Modelo>55</Modelo><Finalidade>1</Finalidade>", "?"},
        {"NFC-e without kind or purpose", "104", "<Modelo>65</Modelo>", ""},
        {"coupon without purpose", "102", "<Modelo>2D</Modelo><TipoOperacao>+</TipoOperacao>",
         "Finalidade de NF-e inválida"},
    };
    for (const auto& c : erros) {
        const std::string erro = ErroDe([&] { CarregaTransacoes(ComDocumento(c.Tipo, c.Documento)); });
        if (c.Erro == "?")
            EXPECT_NE(erro, "") << c.Caso;
        else
            EXPECT_EQ(erro, c.Erro) << c.Caso;
    }
    // The row with the question mark accepts any failure, so the exception type for a missing kind
    // is pinned separately.
    EXPECT_THROW(CarregaTransacoes(ComDocumento("103", "<Modelo>55</Modelo><Finalidade>1</Finalidade>")),
                 EEnumeradorInvalido);
}

TEST(DocEmitidoLoadXMLDAO, PartiesAddressesAndReferences) {
    // The referenced NF's month is read in the system's own format whatever the machine's locale.
    const std::string anterior = std::setlocale(LC_ALL, nullptr);
    // The locale changes only for the load and is put back at once, since it is global to the
    // process. The earlier name was copied into a string because a later setlocale call may
    // overwrite the text it returned.
    std::setlocale(LC_ALL, "C.UTF-8");
    TCargaFixture f("carga-documentos.xml");
    std::setlocale(LC_ALL, anterior.c_str());
    TTransacao& t = f["2"];
    TDocEmitido& d = Doc(t);
    // The document shares the transaction's participant and user; these compare addresses, so
    // equal copies would fail.
    EXPECT_EQ(d.Participante, t.Participante);
    EXPECT_EQ(d.Usuario, t.Usuario);
    // The delivery address is the participant's, the document points to it.
    ASSERT_EQ(t.Participante->EnderecoList().Count(), 1);
    EXPECT_EQ(t.Participante->EnderecoList()[0], d.EnderecoDeEntrega);
    EXPECT_EQ(d.EnderecoDeEntrega->Chave, "0010009");
    EXPECT_EQ(d.EnderecoDeEntrega->Logradouro, "Rua A");
    // The postal code is held as a number, so an eight-digit code that starts with zero shows
    // seven digits.
    EXPECT_EQ(d.EnderecoDeEntrega->CEP, 1234567);
    EXPECT_EQ(d.EnderecoDeEntrega->Pais, "BRASIL");
    EXPECT_EQ(d.EnderecoDeEntrega->ChaveAlternativaEndereco, 12);
    EXPECT_EQ(d.EnderecoDeEntrega->ChaveAlternativaParceiro()->Filial, "001");
    // The billing address carries no alternative keys, yet its partner key object exists with an
    // empty branch, so it can be read without a null check.
    ASSERT_NE(d.EnderecoDeFaturamento, nullptr);
    EXPECT_EQ(d.EnderecoDeFaturamento->ChaveAlternativaEndereco, 0);
    EXPECT_EQ(d.EnderecoDeFaturamento->ChaveAlternativaParceiro()->Filial, "");

    ASSERT_NE(d.Destinatario, nullptr);
    EXPECT_EQ(d.Destinatario->Documento, "12345678909");
    EXPECT_EQ(d.Destinatario->CodigoPais, 1058);
    EXPECT_EQ(d.Destinatario->NomePais, "BRASIL");
    EXPECT_FALSE(d.Destinatario->ClienteEstrangeiro);

    ASSERT_EQ(d.Comissoes.Count(), 1);
    EXPECT_EQ(d.Comissoes[0]->Chave, "C1");
    EXPECT_EQ(d.Comissoes[0]->Vendedor->Chave, "001ANA");
    EXPECT_EQ(d.Comissoes[0]->Valor, C("1.50"));

    ASSERT_EQ(d.AutorizacoesXML.Count(), 2);
    EXPECT_EQ(d.AutorizacoesXML[0]->CNPJCPF + "|" + d.AutorizacoesXML[1]->CNPJCPF, "111|222");

    // cf and 2 add nothing.
    ASSERT_EQ(d.ListaDocumentoFiscalReferenciado.size(), 4u);
    // Each reference is stored under a common base type, and the cast shows which class the loader
    // chose for it. The positions follow the order of the list, so reordering the sample breaks
    // these checks.
    auto* nf = dynamic_cast<TDocumentoFiscalReferenciadoNF*>(d.ListaDocumentoFiscalReferenciado[0].get());
    ASSERT_NE(nf, nullptr);
    // Year and month are packed as two digits each: 2403 is March 2024 and 2312 is December 2023.
    EXPECT_EQ(nf->AAMM, "2403");
    EXPECT_EQ(nf->CodigoUFIBGE, 35);
    EXPECT_EQ(nf->SerieFiscal, 2);
    EXPECT_EQ(nf->NumeroNF, 345);
    EXPECT_EQ(nf->CNPJ, "11222333000181");
    auto* nf2 = dynamic_cast<TDocumentoFiscalReferenciadoNF*>(d.ListaDocumentoFiscalReferenciado[1].get());
    ASSERT_NE(nf2, nullptr);
    EXPECT_EQ(nf2->AAMM, "2312");
    // The value -1 marks a reference that has no usable state code, so it must not be written out
    // as a code.
    EXPECT_EQ(nf2->CodigoUFIBGE, -1);
    auto* nfe = dynamic_cast<TDocumentoFiscalReferenciadoNFe*>(d.ListaDocumentoFiscalReferenciado[2].get());
    ASSERT_NE(nfe, nullptr);
    EXPECT_EQ(nfe->ChaveAcessoNfe, "35240311222333000181550010000000101000000107");
    auto* cf = dynamic_cast<TDocumentoFiscalReferenciadoCF*>(d.ListaDocumentoFiscalReferenciado[3].get());
    ASSERT_NE(cf, nullptr);
    EXPECT_EQ(cf->NumeroECF + "/" + std::to_string(cf->NumeroCOO), "002/77");

    // The issue date of a reference is expected in the system's format, so the ISO form is
    // refused. The header is valid, which leaves the reference as the cause, and the message
    // itself is not pinned.
    EXPECT_EQ(ErroDe([] {
                  CarregaTransacoes(ComDocumento(
                      "103", std::string(cNFe) +
                                 "<DocsReferenciados><DocReferenciado><Modelo>1</Modelo><DataEmissao>2024-03-15"
                                 "</DataEmissao></DocReferenciado></DocsReferenciados>"));
              }).empty(),
              false);
}

TEST(DocEmitidoLoadXMLDAO, ReceivablesOfAnNFe) {
    TCargaFixture f("carga-documentos.xml");
    // Writes the instalments as number=value pairs, each followed by a blank. A missing list and
    // an empty one both give an empty text, so the test for a null list is made separately below.
    auto parcelas = [](const TDocEmitido& d) {
        std::string r;
        if (d.Recebimentos)
            for (const auto& p : *d.Recebimentos)
                r += Trim(p->NumeroParcela()) + "=" + CurrToStr(p->ValorParcela) + " ";
        return r;
    };
    EXPECT_EQ(parcelas(Doc(f["2"])), "1=30 2=30 3=30 ");
    EXPECT_EQ(Doc(f["2"]).Recebimentos->Items(2)->DataVencimento, TextoParaDataHora("2024-06-10"));
    EXPECT_EQ(parcelas(Doc(f["3"])), "");
    EXPECT_EQ(Doc(f["3"]).Recebimentos, nullptr);
    // The document of a quotation hangs from Orcamento and not from the transaction, and it is of
    // the plain class. It still receives its instalments.
    TTransacao& dav = f["4"];
    ASSERT_NE(dav.Orcamento, nullptr);
    auto* d = dynamic_cast<TDocEmitido*>(dav.Orcamento->DocEmitido());
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(dynamic_cast<TDocEmitidoEletronico*>(d), nullptr);
    EXPECT_EQ(parcelas(*d), "1=30 2=30 ");
}

TEST(DocEmitidoLoadXMLDAO, ItemValuesOriginsAndTotals) {
    TCargaFixture f("carga-documentos.xml");
    TDocEmitido& nfe = Doc(f["2"]);
    ASSERT_EQ(nfe.Itens()->Count(), 3);
    TDocEmitidoItem& i1 = *nfe.Itens()->Items(0);
    EXPECT_EQ(i1.Chave, "1");
    // Each item points back to the document that holds it.
    EXPECT_EQ(i1.DocEmitido, &nfe);
    EXPECT_NE(dynamic_cast<TDocEmitidoEletronicoItem*>(&i1), nullptr);
    EXPECT_EQ(i1.ValorTotalSemIPI, C("100.00"));
    EXPECT_EQ(i1.ValorOriginal, C("50"));
    // Unit values are floating point and are compared with tolerance, while the amounts above are
    // Currency and must match exactly.
    EXPECT_DOUBLE_EQ(i1.ValorUnitario, 50);
    EXPECT_DOUBLE_EQ(i1.ValorUnitarioTributado, 50);
    EXPECT_EQ(Doc(f["1"]).Itens()->Items(0)->ValorUnitario, 55);
    EXPECT_EQ(i1.Cfop, "5102");
    EXPECT_EQ(nfe.Itens()->Items(1)->Cfop, "6102");
    EXPECT_EQ(i1.CodEnqIPI, "099");
    EXPECT_TRUE(i1.ItemKitImpresso);
    ASSERT_NE(i1.OrcamentoItemVinculado, nullptr);
    EXPECT_EQ(i1.OrcamentoItemVinculado->FilialPedido, "001");
    // Order numbers are filled with zeros to eight digits. The third item shows the limit: its
    // number is all zeros, but the link object is still there.
    EXPECT_EQ(i1.OrcamentoItemVinculado->NumeroPedido(), "00012345");
    EXPECT_EQ(i1.OrcamentoItemVinculado->TipoPedido, TEnumTipoPedido::tpDAV);
    EXPECT_EQ(i1.OrcamentoItemVinculado->Item, 3);
    TDocEmitidoItem& i2 = *nfe.Itens()->Items(1);
    ASSERT_NE(i2.OrcamentoItemVinculado, nullptr);
    EXPECT_EQ(i2.OrcamentoItemVinculado->TipoPedido, TEnumTipoPedido::tpDAVOS);
    EXPECT_EQ(i2.OrcamentoItemVinculado->FilialPedido, "002");
    TDocEmitidoItem& i3 = *nfe.Itens()->Items(2);
    EXPECT_EQ(i3.OrcamentoItemVinculado->NumeroPedido(), "00000000");
    auto* origem = dynamic_cast<TDocEmitido*>(i3.Origem.get());
    ASSERT_NE(origem, nullptr);
    // The origin's key holds three parts: in 900312345 the first digit, 9, is the kind, 003 is the
    // branch and 12345 the number, which is padded with blanks to ten characters.
    EXPECT_EQ(origem->Chave, "900312345");
    EXPECT_EQ(origem->Filial.Texto(), "003");
    EXPECT_EQ(origem->Sequen.Texto(), "     12345");
    EXPECT_EQ(i3.OrigemItem, 4);
    ASSERT_NE(i3.Lote, nullptr);
    EXPECT_EQ(i3.Lote->Filial() + "|" + Trim(i3.Lote->Sequen()), "004|L99");
    EXPECT_EQ(nfe.BaseICMS, C("60"));

    TDocEmitido& recibo = Doc(f["5"]);
    EXPECT_TRUE(recibo.Recibo);
    EXPECT_TRUE(recibo.Vinculada);
    TDocEmitidoItem& reservado = *recibo.Itens()->Items(0);
    // A reserved item keeps its link open and its quantity of 3 pending, whereas the cancelled one
    // below moves no stock and has nothing pending.
    EXPECT_EQ(reservado.LancaEstoque, TEnumLancaEstoque::leReserva);
    EXPECT_EQ(reservado.Vinculo, TEnumVinculoItem::viAberto);
    EXPECT_EQ(reservado.QuantidadePendente, C("3"));
    TDocEmitidoItem& cancelado = *recibo.Itens()->Items(1);
    EXPECT_EQ(cancelado.Situacao, TEnumSituacaoItem::tfCancelado);
    EXPECT_EQ(cancelado.LancaEstoque, TEnumLancaEstoque::leNao);
    EXPECT_EQ(cancelado.QuantidadePendente, C("0"));
}

TEST(DocEmitidoLoadXMLDAO, ItemsThatAreRefused) {
    // A taxed quantity of 0.00 is refused with the same message as a missing quantity. The first
    // character of the origin's key is converted to a number before its kind is looked up, so X
    // fails as an integer and 0 as a kind, while kind 4 loads without error.
    struct {
        const char* Caso;
        std::string Item;
        std::string Erro;
    } const casos[] = {
        {"no quantity", "<QuantidadeTributada>1</QuantidadeTributada><ValorTotal>1</ValorTotal>",
         "Item 1 do documento 10 sem quantidade."},
        {"zero taxed quantity", "<Quantidade>1</Quantidade><QuantidadeTributada>0.00</QuantidadeTributada>",
         "Item 1 do documento 10 sem quantidade."},
        {"origin of kind 0",
         "<Quantidade>1</Quantidade><QuantidadeTributada>1</QuantidadeTributada>"
         "<OrigemChave>000112345</OrigemChave>",
         "?"},
        {"origin not a digit",
         "<Quantidade>1</Quantidade><QuantidadeTributada>1</QuantidadeTributada>"
         "<OrigemChave>X00112345</OrigemChave>",
         "'X' is not a valid integer value"},
        {"origin of kind 4 links nothing",
         "<Quantidade>1</Quantidade><QuantidadeTributada>1</QuantidadeTributada>"
         "<OrigemChave>400112345</OrigemChave>",
         ""},
    };
    // Each item goes into a valid NF-e header, so an error can only come from the item itself.
    for (const auto& c : casos) {
        const std::string erro = ErroDe([&] { CarregaTransacoes(ComDocumento("103", cNFe + Item(c.Item))); });
        if (c.Erro == "?")
            EXPECT_NE(erro, "") << c.Caso;
        else
            EXPECT_EQ(erro, c.Erro) << c.Caso;
    }
    // Kind 0 is refused as an invalid enumerator even when no branch or number follows it; this
    // pins the type that the table leaves open.
    EXPECT_THROW(
        CarregaTransacoes(ComDocumento("103", cNFe + Item("<Quantidade>1</Quantidade><QuantidadeTributada>1"
                                                          "</QuantidadeTributada><OrigemChave>0</OrigemChave>"))),
        EEnumeradorInvalido);
}

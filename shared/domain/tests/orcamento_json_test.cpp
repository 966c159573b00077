/*
 * Tests the JSON form of a quote and of its items. A sample quote built in code must give exactly
 * the text of the golden file, and the quote read from that file must write the same text again.
 * The other tests feed in short JSON texts and a linked item to fix the defaults for absent keys,
 * the handling of discounts and additions, and the depth of nested links. Raw Currency values
 * count ten-thousandths, so 405000 stands for 40.5.
 */
#include "platform/rtl/TDateTime.h"
#include "shared/domain/KVUOrcamento.h"
#include "shared/json/KVUJSON.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace korvel::test {
namespace {

// Binary mode keeps the line breaks as stored, since the text is compared byte for byte. A file
// that cannot be opened gives an empty string, so the comparison fails instead of this function.
std::string LeArquivo(const std::string& caminho) {
    std::ifstream in(caminho, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// The JSON text as the golden file keeps it: two-space indentation and a final line break.
std::string Texto(const TJSONValue& j) {
    return j.dump(2) + "\n";
}

// The item keeps a link to q, so it must be added to that same quote, and q must outlive it.
std::unique_ptr<TOrcamentoItem> NovoItem(TOrcamento& q, int numero, const char* codmat, Currency qtd, Currency total,
                                         TEnumSituacaoItemOrc situacao) {
    auto item = std::make_unique<TOrcamentoItem>(&q, true, true);
    item->NumeroItem = numero;
    item->OrdemItem = numero;
    item->QtdItem = qtd;
    // The quantity must not be zero. The first sample line divides 100 by 3, so the unit price
    // does not come out even while the total stays exact.
    item->vUnitario = total / qtd;
    item->vTotal = total;
    item->vTotalSemDesc = total;
    item->SituacaoItemOrcamento = situacao;
    item->PercICMS = Currency(18);
    item->MVAVenda = Currency::FromRaw(405000);
    // Dates are fixed because a clock value would change the written text on every run.
    item->AtualizadoEm = EncodeDateTime(2024, 3, 10, 14, 30, 0, 0);
    item->DataInclusao = EncodeDateTime(2024, 3, 10, 14, 0, 0, 0);
    item->ProdutoServico()->Filmat = "001";
    item->ProdutoServico()->Codmat = codmat;
    item->ProdutoServico()->Desmat = std::string("Produto ") + codmat;
    item->ProdutoServico()->SetCodEan("7891000315507");
    item->ProdutoServico()->SetCodNcm("39241000");
    item->Usuario()->Chave = "001VEND";
    item->Usuario()->Nome = "Vendedor";
    return item;
}

// The quote of the golden text: two items (the second cancelled), a payment and a change-log entry.
std::unique_ptr<TOrcamento> OrcamentoExemplo() {
    // The key joins branch, type letter and number into "001O00000123".
    auto q = std::make_unique<TOrcamento>(TOrcamentoHelper::MontaChave("001", "O", "00000123"));
    q->Filial = "001";
    q->TipoPedido = TEnumTipoPedido::tpDAV;
    q->SetNumeroPedido("123");
    q->SetNumeroDAV("0010000012345");
    q->PedidoEm = EncodeDateTime(2024, 3, 10, 14, 0, 0, 0);
    q->ParceiroCliente()->FilCli = "001";
    q->ParceiroCliente()->CodCli = "000042";
    q->ParceiroCliente()->RazaoSocial = "José da Silva";
    q->ParceiroCliente()->Documento = "12345678909";
    q->ParceiroCliente()->CodigoPais = 1058;
    auto endereco = std::make_unique<TEndereco>("0011");
    endereco->Logradouro = "Rua das Flores";
    endereco->Numero = "10";
    endereco->CEP = 1310100;
    endereco->SiglaUF = "SP";
    // The list takes the address over, so every field must be filled before this call.
    q->ParceiroCliente()->EnderecoList().Add(std::move(endereco));
    q->ValorTotalOrc = Currency::FromRaw(1500000);
    q->ValorDescAcresc = Currency(-5);
    q->NumeroParcelas = 2;
    q->ValorDemaisParcelas = Currency::FromRaw(750000);
    q->ValorFrete = Currency::FromRaw(123456); // rounds to 12.35
    q->ECFImpressao()->Filial = "001";
    q->ECFImpressao()->Numero = "002";
    q->ECFImpressao()->SetMarca("MARCA DE IMPRESSORA FISCAL LONGA");
    q->NumeroCOO = "000321";
    q->RegistroValido = true;

    q->Itens()->Add(NovoItem(*q, 1, "000100", Currency(3), Currency(100), TEnumSituacaoItemOrc::soEmAberto));
    // Kept in a variable because its discount of 4.5 must be set before the list takes ownership.
    auto cancelado = NovoItem(*q, 2, "000200", Currency(1), Currency(50), TEnumSituacaoItemOrc::soCancelado);
    cancelado->DescAcresc = Currency::FromRaw(-45000);
    q->Itens()->Add(std::move(cancelado));

    // The payment is there to prove that the quote's writer leaves it out: the quote read back has
    // none.
    auto pagamento = std::make_unique<TOrcamentoPagamento>(q.get());
    pagamento->TipoDeRecebimento = TEnumRecebimentoOrc::TEnumRecebimentoOrc_Visa;
    pagamento->ValorDocumento = Currency(150);
    pagamento->NumeroCartao = "4111********1111";
    q->Pagamentos()->Add(std::move(pagamento));

    auto alteracao = std::make_unique<TOrcamentoAlteracao>(q.get());
    // Refers to the cancelled second item by its number, with the same product code and total.
    alteracao->NumeroItem = 2;
    alteracao->Data = EncodeDateTime(2024, 3, 10, 14, 45, 0, 0);
    alteracao->TipoLog = TEnumTipoLogDAV::tlDAVExclusao;
    alteracao->Cancelado = true;
    alteracao->ProdutoServico->Codmat = "000200";
    alteracao->Quantidade = Currency(1);
    alteracao->ValorTotal = Currency(50);
    alteracao->Usuario->Nome = "Vendedor";
    q->Alteracoes()->Add(std::move(alteracao));
    return q;
}

TEST(TOrcamentoJsonTest, GoldenTextAndRoundTrip) {
    const std::string caminho = KORVEL_SOURCE_DIR "/shared/domain/tests/data/orcamento.json";
    auto q = OrcamentoExemplo();
    const std::string escrito = Texto(TOrcamentoHelper::toJSON(q.get()));
    const std::string esperado = LeArquivo(caminho);
    // The differing text is saved before the assertion below ends the test, so the two files can
    // be compared with a diff tool.
    if (escrito != esperado)
        std::ofstream(KORVEL_BINARY_DIR "/orcamento.actual.json", std::ios::binary) << escrito;
    ASSERT_TRUE(escrito == esperado) << "the text differs; it was written to " KORVEL_BINARY_DIR
                                        "/orcamento.actual.json";

    const TJSONValue doc = TJSONValue::parse(esperado);
    auto lido = TOrcamentoHelper::fromJSON(&doc);
    ASSERT_NE(lido, nullptr);
    // Writing the quote again shows that the reader keeps everything the writer puts out,
    // including fields not checked one by one below.
    EXPECT_TRUE(Texto(TOrcamentoHelper::toJSON(lido.get())) == esperado) << "the text read back differs";

    // What the text carries, read back.
    EXPECT_EQ(lido->Itens()->Count(), 2);
    EXPECT_EQ(lido->Alteracoes()->Count(), 1);
    EXPECT_EQ(lido->Pagamentos()->Count(), 0); // payments are not part of the written form
    EXPECT_EQ(lido->ValorDescAcresc.Valor(), Currency(-5));
    // The cancelled item's 50 is left out.
    EXPECT_EQ(lido->ValorTotalProduto(), Currency(100));
    // The DAV number 0010000012345 without its first three characters.
    EXPECT_EQ(lido->NumeroPedidoPaf(), "0000012345");
    // The sample sets no validity date, and it reads back equal to the order date.
    EXPECT_DOUBLE_EQ(lido->DataValidade.Val, lido->PedidoEm.Val);
    // The parent links must lead to the newly read quote and not to the sample it was written
    // from.
    EXPECT_EQ(lido->Itens()->Items(0)->Orcamento(), lido.get());
    EXPECT_EQ(lido->Alteracoes()->Items(0)->Orcamento, lido.get());
    // The linked items written empty come back with a quote of their own.
    ASSERT_NE(lido->Itens()->Items(0)->Origem(), nullptr);
    EXPECT_TRUE(lido->Itens()->Items(0)->Origem()->TemOrcamento());
    // The chain of linked items ends after one level, which keeps reading from going on without
    // end.
    EXPECT_EQ(lido->Itens()->Items(0)->Origem()->Origem(), nullptr);
}

TEST(TOrcamentoJsonTest, DiscountOrAdditionAndAbsentKeys) {
    // A non-zero discount wins and the addition is then ignored, so 3 and 7 give -3 and not 4. The
    // addition counts when the discount is zero or absent, and 2.345 is rounded to 2.35.
    struct Case {
        const char* json;
        Currency descAcresc;
    };
    const Case cases[] = {
        {R"({"ValorDesconto": 3, "ValorAcrescimo": 7})", Currency(-3)},
        {R"({"ValorDesconto": 0, "ValorAcrescimo": 7})", Currency(7)},
        {R"({"ValorAcrescimo": 2.345})", Currency::FromRaw(23500)},
        {R"({})", Currency()},
    };
    for (const Case& c : cases) {
        const TJSONValue doc = TJSONValue::parse(c.json);
        auto q = TOrcamentoHelper::fromJSON(&doc);
        ASSERT_NE(q, nullptr);
        EXPECT_EQ(q->ValorDescAcresc.Valor(), c.descAcresc) << c.json;
        // None of these texts holds a state or delivery type, so the values checked here are the
        // reader's defaults.
        EXPECT_EQ(q->SituacaoOrc, TEnumSituacaoOrc::TEnumSituacaoOrc_EmAberto);
        EXPECT_EQ(q->TipoEntrega, TEnumTipoEntrega::tfApenasOrcamento);
        EXPECT_EQ(q->Itens()->Count(), 0);
    }

    const TJSONValue completo = TJSONValue::parse(R"({"Chave": "001O00000009", "Situacao": "C", "TipoEntrega": "1",
        "SituacaoEcommerce": "P", "PlanoDePagamento": {"Filial": "001", "Codigo": "030"},
        "TabelaDePrecos": {"Codigo": 4}, "EnderecoEntrega": {"Chave": "0013", "Logradouro": "Rua Z"},
        "Pagamentos": [{"TipoDeRecebimento": "V", "ValorDocumento": 10.5, "DataDeVencimento": "05/04/2024 00:00:00"}]})");
    // Enumerations arrive as short codes, such as "C" for a cancelled quote and "V" for a Visa
    // payment.
    auto q = TOrcamentoHelper::fromJSON(&completo);
    EXPECT_EQ(q->Chave, "001O00000009");
    EXPECT_EQ(q->SituacaoOrc, TEnumSituacaoOrc::TEnumSituacaoOrc_Cancelado);
    EXPECT_EQ(q->TipoEntrega, TEnumTipoEntrega::tfDepositoEntrega);
    EXPECT_EQ(q->SituacaoEcommerce, TEnumSituacaoEcommerce::TEnumSituacaoEcommerce_PagamentoAprovado);
    EXPECT_EQ(q->PlanoDePagamento()->Codigo, "030");
    EXPECT_EQ(q->TabelaDePrecosOrc()->Codigo, 4);
    EXPECT_EQ(q->EnderecoEntrega()->Logradouro, "Rua Z");
    // Payments are read when the text has them, although the quote's writer does not emit them.
    // Stopping here on a wrong count protects the access to the first one.
    ASSERT_EQ(q->Pagamentos()->Count(), 1);
    const TOrcamentoPagamento* p = q->Pagamentos()->Items(0);
    EXPECT_EQ(p->Orcamento(), q.get());
    EXPECT_EQ(p->TipoDeRecebimento, TEnumRecebimentoOrc::TEnumRecebimentoOrc_Visa);
    EXPECT_EQ(p->ValorDocumento, Currency::FromRaw(105000));
    EXPECT_EQ(TOrcamentoPagamentoHelper::toJSON(p)["DataDeVencimento"], "05/04/2024 00:00:00");

    EXPECT_EQ(TOrcamentoHelper::fromJSON(nullptr), nullptr);
    // A default-constructed value is JSON null, which the reader treats like a missing pointer.
    const TJSONValue nulo;
    EXPECT_EQ(TOrcamentoHelper::fromJSON(&nulo), nullptr);
    EXPECT_TRUE(TOrcamentoHelper::toJSON(nullptr).is_null());
}

TEST(TOrcamentoItemJsonTest, LinkedItemsRoundTripAndTaxRatesStayApart) {
    TOrcamento q("001O1");
    TOrcamentoItem item(&q, true, true);
    // The two rates differ, 12 and 35.25, so a mix-up of the fields in either direction would
    // show.
    item.PercICMS = Currency(12);
    item.MVAVenda = Currency::FromRaw(352500);
    item.DescAcresc = Currency::FromRaw(-45000);
    // The linked item belongs to another quote, which it holds by shared pointer because nothing
    // else here keeps that quote alive.
    auto origem = std::make_shared<TOrcamentoItem>(std::make_shared<TOrcamento>("002O7"), true, false);
    origem->NumeroItem = 7;
    origem->Observacao = "item de outro DAV";
    item.SetObjOrigem(origem);

    const TJSONValue j = TOrcamentoItemHelper::toJSON(&item);
    // The signed -4.5 is split by its sign: a negative value fills the discount and leaves the
    // addition at 0.
    EXPECT_EQ(j["vDesconto"], 4.5);
    EXPECT_EQ(j["vAcrescimo"], 0);
    EXPECT_EQ(j["Origem"]["NumeroItem"], 7);
    // A linked item is written without a link of its own, so the output stays finite.
    EXPECT_FALSE(j["Origem"].contains("Origem"));
    EXPECT_TRUE(j.contains("ServicoVinculado")); // created empty by the getter

    auto lido = TOrcamentoItemHelper::fromJSON(&j, &q);
    ASSERT_NE(lido, nullptr);
    EXPECT_EQ(lido->PercICMS, Currency(12));
    EXPECT_EQ(lido->MVAVenda, Currency::FromRaw(352500));
    EXPECT_EQ(lido->DescAcresc.Valor(), Currency::FromRaw(-45000));
    ASSERT_NE(lido->Origem(), nullptr);
    EXPECT_EQ(lido->Origem()->Observacao, "item de outro DAV");
    EXPECT_EQ(TOrcamentoItemHelper::toJSON(lido.get()), j);

    // Only "DescAcresc" counts; the derived discount and addition are not read.
    const TJSONValue derivados = TJSONValue::parse(R"({"vDesconto": 9, "vAcrescimo": 3})");
    // At item level the signed field is the only source, so 9 and 3 have no effect; the quote's
    // own reader, in contrast, builds its value from the separate discount and addition.
    auto semDescAcresc = TOrcamentoItemHelper::fromJSON(&derivados, &q);
    EXPECT_EQ(semDescAcresc->DescAcresc.Valor(), Currency());
    EXPECT_EQ(semDescAcresc->CasasDecimaisValor, 0);
    EXPECT_FALSE(semDescAcresc->RegistroValido);
}

} // namespace
} // namespace korvel::test

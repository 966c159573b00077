/*
 * Exercises quotes and their items through setters, getters and helpers: padded numbers, rounded
 * money, totals over the item list, linked objects made on first read, and the split of an item
 * into parts. Proportional shares are checked first on VlrRateado with plain numbers, then on the
 * parts that Clone returns. The clone tests share a fixture whose quote owns the item being split,
 * so they have to finish with that item before deleting it from the list.
 */
#include "shared/base/KVUKorvelException.h"
#include "shared/domain/KVUDocEmitidoItem.h"
#include "shared/domain/KVUOrcamento.h"
#include "shared/domain/KVUTransacao.h"

#include <gtest/gtest.h>

namespace korvel::test {
namespace {

// Padding sets a minimum width and does not cut: 123 grows to eight digits, while the ten digits
// of 1234567890 come back whole. The DAV number works differently, since the leading 001 of
// 0010000012345 is gone on read. What stays is the last ten digits, 0000012345, filled up to
// thirteen for NumeroDAV and given as they are for NumeroPedidoPaf.
TEST(TOrcamentoTest, NumbersArePaddedOnRead) {
    TOrcamento q;
    q.SetNumeroPedido("123");
    EXPECT_EQ(q.NumeroPedido(), "00000123");
    q.SetNumeroPedido("1234567890");
    EXPECT_EQ(q.NumeroPedido(), "1234567890");
    q.SetNumeroDAV("0010000012345");
    EXPECT_EQ(q.NumeroDAV(), "0000000012345");
    EXPECT_EQ(q.NumeroPedidoPaf(), "0000012345");
    q.SetNumeroPedidoRE("77");
    EXPECT_EQ(q.NumeroPedidoRE(), "00000077");
    // Keys are plain concatenation, so the caller has to pass a number that is already padded. The
    // item number is appended without padding: 001, O, 00000123 and 4 give 001O000001234. An empty
    // first part gives an empty key instead of a shortened one that could be taken for real.
    EXPECT_EQ(TOrcamentoHelper::MontaChave("001", "O", "00000123"), "001O00000123");
    EXPECT_EQ(TOrcamentoHelper::MontaChave("", "O", "00000123"), "");
    EXPECT_EQ(TOrcamentoItemHelper::MontaChave("001", "O", "00000123", 4), "001O000001234");
    EXPECT_EQ(TOrcamentoItemHelper::MontaChave("", "O", "1", 4), "");
}

// The rejected samples stand for a letter, a value beyond the 32-bit range and a decimal fraction.
// The field itself stays text, so 12345 is compared as a string.
TEST(TOrcamentoTest, SeqNSUAcceptsOnlyEmptyOrAnInteger) {
    TOrcamento q;
    q.SetSeqNSU("");
    q.SetSeqNSU("12345");
    EXPECT_EQ(q.SeqNSU(), "12345");
    for (const char* ruim : {"12a", "99999999999", "1.5"}) {
        try {
            // A try block is used instead of EXPECT_THROW because the message is checked too.
            // ADD_FAILURE is reached when the setter returns normally, and it prints the value
            // that got through.
            q.SetSeqNSU(ruim);
            ADD_FAILURE() << ruim;
        } catch (const TKorvelException& e) {
            EXPECT_EQ(e.Message(), std::string("Valor atribuído a SeqNSU ('") + ruim + "') não é um inteiro válido.");
        }
        // A refused value must leave the earlier one in place, so the check against the exception
        // comes before assignment in effect.
        EXPECT_EQ(q.SeqNSU(), "12345");
    }
}

TEST(TOrcamentoTest, RoundingSettersAndSignedDiscount) {
    TOrcamento q;
    // Currency keeps four decimals, so 1.005 is raw 10050. The field rounds to cents on
    // assignment, and the half goes up to 1.01, raw 10100. The next value shows the other
    // direction: 2.3449 drops to 2.34.
    q.ValorFrete = Currency(1.005);
    EXPECT_EQ(q.ValorFrete.Valor(), Currency::FromRaw(10100));
    q.ValorTotalOrc = Currency::FromRaw(23449); // 2.3449
    EXPECT_EQ(q.ValorTotalOrc.Valor(), Currency::FromRaw(23400));
    // One signed field feeds two getters that return positive amounts. A value of -10 reads as
    // discount 10 and surcharge 0, a value of 5 as discount 0 and surcharge 5, and zero leaves
    // both at zero.
    struct Case {
        Currency descAcresc, desconto, acrescimo;
    };
    for (const Case& c : {Case{Currency(-10), Currency(10), Currency()}, Case{Currency(5), Currency(), Currency(5)},
                          Case{Currency(), Currency(), Currency()}}) {
        q.ValorDescAcresc = c.descAcresc;
        EXPECT_EQ(q.ValorDesconto(), c.desconto);
        EXPECT_EQ(q.ValorAcrescimo(), c.acrescimo);
    }
    // The item follows the same sign rule as the quote: -4.50 is a discount of 4.50 with no
    // surcharge.
    TOrcamentoItem item(&q, true, true);
    item.DescAcresc = Currency::FromRaw(-45000);
    EXPECT_EQ(item.vDesconto(), Currency::FromRaw(45000));
    EXPECT_EQ(item.vAcrescimo(), Currency());
}

// The three items are chosen so that a wrongly counted one shows up in the sums. Products give 100
// + 20 = 120 without the cancelled 50, and discounts give -3 without the cancelled -9. The
// discount total keeps its minus sign, unlike ValorDesconto on the quote, which is positive.
TEST(TOrcamentoTest, ItemTotalsSkipCancelledItemsAndCancelledQuotes) {
    TOrcamento q;
    // With no items added yet, the sum is zero and reading it needs no preparation.
    EXPECT_EQ(q.ValorTotalProduto(), Currency());
    auto aberto = std::make_unique<TOrcamentoItem>(&q, true, true);
    aberto->vTotal = Currency(100);
    aberto->VlrFrete = Currency(7);
    aberto->DescAcresc = Currency(-3);
    auto cancelado = std::make_unique<TOrcamentoItem>(&q, true, true);
    cancelado->vTotal = Currency(50);
    cancelado->DescAcresc = Currency(-9);
    cancelado->SituacaoItemOrcamento = TEnumSituacaoItemOrc::soCancelado;
    auto acrescimo = std::make_unique<TOrcamentoItem>(&q, true, true);
    acrescimo->vTotal = Currency(20);
    acrescimo->DescAcresc = Currency(2);
    // The list takes ownership here, so the three local pointers are empty from this point and the
    // items are reached through the quote.
    q.Itens()->Add(std::move(aberto));
    q.Itens()->Add(std::move(cancelado));
    q.Itens()->Add(std::move(acrescimo));

    EXPECT_EQ(q.ValorTotalProduto(), Currency(120));
    EXPECT_EQ(q.ValorFreteProduto(), Currency(7));
    EXPECT_EQ(q.ValorDescontoProduto(), Currency(-3));
    EXPECT_EQ(q.ValorAcrescimoProduto(), Currency(2));
    // The status of the quote outranks that of its items: the two open items are still in the
    // list, yet the total falls to zero.
    q.SituacaoOrc = TEnumSituacaoOrc::TEnumSituacaoOrc_Cancelado;
    EXPECT_EQ(q.ValorTotalProduto(), Currency());
}

// Two forms of ownership meet here. A customer given as a raw pointer still belongs to the caller,
// while a delivery address given as shared_ptr is held jointly.
TEST(TOrcamentoTest, LazyObjectsAndOwnershipOfTheCustomer) {
    auto q = std::make_unique<TOrcamento>("001O1");
    TParceiro* criado = q->ParceiroCliente();
    // Reading twice must give the same pointer. If a getter built a new object per call, data
    // written through the first pointer would be lost on the next read.
    EXPECT_EQ(q->ParceiroCliente(), criado);
    EXPECT_EQ(q->Itens(), q->Itens());
    ASSERT_NE(dynamic_cast<TTransacao*>(q->Transacao()), nullptr);
    EXPECT_EQ(q->Transacao(), q->Transacao());

    // Given as the caller's own: still usable after the quote is gone.
    TParceiro doChamador("001000009");
    doChamador.RazaoSocial = "Cliente";
    // The customer lives on the stack, so a quote that deleted it on destruction would corrupt
    // memory. From this call on, the object created earlier is no longer used by the test.
    q->SetObjParceiroCliente(&doChamador);
    EXPECT_EQ(q->ParceiroCliente(), &doChamador);
    auto endereco = std::make_shared<TEndereco>("0012");
    q->SetObjEnderecoEntrega(endereco);
    // The quote has to be destroyed before the next two checks, because they prove that both
    // objects outlive it. The address still has number 2, taken from the key 0012 after its
    // three-character branch.
    q.reset();
    EXPECT_EQ(doChamador.RazaoSocial, "Cliente");
    EXPECT_EQ(endereco->NumEnd, 2);

    // A replaced object is released; a null one is created again on the next read.
    TOrcamento outro;
    TTarefa* tarefa = outro.Tarefa();
    // The title marks the first task. Finding an empty title after the reset shows that a new
    // object was made, without comparing against a pointer that has been released.
    tarefa->Titulo = "x";
    outro.SetObjTarefa(nullptr);
    EXPECT_EQ(outro.Tarefa()->Titulo, "");
}

// An item accepts a null owner or a TOrcamento, and the constructor throws for an owner of another
// class. The third constructor argument decides whether linked objects are made.
TEST(TOrcamentoItemTest, OwnerRulesAndDefaults) {
    TOrcamentoItem semDono(nullptr, true, false);
    EXPECT_FALSE(semDono.TemOrcamento());
    try {
        // Asking for a missing quote throws instead of returning null, so code that may meet an
        // item without owner should test TemOrcamento first.
        semDono.Orcamento();
        ADD_FAILURE();
    } catch (const TKorvelException& e) {
        EXPECT_EQ(e.Message(), "Atributo FOrcamento não definido.");
    }
    // Clone needs an owner as well, even when the quantity and status are valid.
    EXPECT_THROW(semDono.Clone(Currency(1), nullptr, TEnumSituacaoItemOrc::soVendido), TKorvelException);

    TParceiro outraClasse;
    EXPECT_THROW(TOrcamentoItem(&outraClasse, true, true), TKorvelException);
    try {
        TOrcamentoAlteracao alteracao(&outraClasse);
        ADD_FAILURE();
    } catch (const TKorvelException& e) {
        EXPECT_EQ(e.Message(), "TOrcamentoAlteracao.Create - Classe Inválida esperado TOrcamento");
    }

    TOrcamento q;
    TOrcamentoItem item(&q, true, false);
    EXPECT_EQ(item.SituacaoItemOrcamento, TEnumSituacaoItemOrc::soEmAberto);
    EXPECT_EQ(item.TipoTributacao, TEnumRegraTipoTributacao::TEnumRegraTipoTributacao_Tributado);
    EXPECT_EQ(item.PeriodoEntrega, TEnumPeriodoEntrega::peNulo);
    EXPECT_EQ(item.CasasDecimaisValor, 2);
    EXPECT_EQ(item.CasasDecimaisQuantidade, 4);
    EXPECT_TRUE(item.RegistroValido);
    EXPECT_EQ(item.Origem(), nullptr); // no linked objects asked for
    // The refused origin must also leave no trace, which is why Origem is read again after the
    // throw.
    EXPECT_THROW(item.SetObjOrigem(std::make_shared<TOrcamentoItem>(nullptr, true, false)), TKorvelException);
    EXPECT_EQ(item.Origem(), nullptr);

    TOrcamentoItem comVinculos(&q, true, true);
    // The linked service item belongs to a quote but has no linked service item itself. That stops
    // creation after one level; otherwise each new item would build another without end.
    ASSERT_NE(comVinculos.ServicoVinculado(), nullptr);
    EXPECT_TRUE(comVinculos.ServicoVinculado()->TemOrcamento());
    EXPECT_EQ(comVinculos.ServicoVinculado()->ServicoVinculado(), nullptr);
}

// The share is value × part ÷ total quantity, rounded to the given decimals: 100 × 1 ÷ 3 gives
// 33.33, and 10 × 1 ÷ 3 with four decimals gives 3.3333. In the second row, 66.67 is also what
// remains of 100 after the 33.33 already shared out. A total quantity of zero or below gives zero,
// so no division by zero takes place.
TEST(TOrcamentoItemTest, VlrRateado) {
    struct Case {
        Currency valor, qtdTotal, qtdRateio;
        int decimais;
        Currency jaRateado, esperado;
    };
    const Case cases[] = {
        {Currency(100), Currency(3), Currency(1), 2, Currency(), Currency::FromRaw(333300)},
        {Currency(100), Currency(3), Currency(2), 2, Currency::FromRaw(333300), Currency::FromRaw(666700)},
        {Currency(100), Currency(), Currency(2), 2, Currency(), Currency()},
        {Currency(100), Currency(-1), Currency(2), 2, Currency(), Currency()},
        {Currency(10), Currency(3), Currency(1), 4, Currency(), Currency::FromRaw(33333)},
        {Currency(1), Currency(8), Currency(1), 2, Currency(), Currency::FromRaw(1300)}, // 0.125 rounds up
    };
    // The rows share one assertion, so the value and the quantities are printed to tell which row
    // failed.
    for (const Case& c : cases)
        EXPECT_EQ(TOrcamentoItemHelper::VlrRateado(c.valor, c.qtdTotal, c.qtdRateio, c.decimais, c.jaRateado),
                  c.esperado)
            << c.valor.ToDouble() << " " << c.qtdRateio.ToDouble() << "/" << c.qtdTotal.ToDouble();
}

// Builds a quote that owns one item of quantity 3. Splitting it into 1 and 2 gives thirds that do
// not come out even in cents, so a rounding difference between the parts would show.
class CloneTest : public ::testing::Test {
protected:
    void SetUp() override {
        auto item = std::make_unique<TOrcamentoItem>(&orcamento, true, true);
        item->NumeroItem = 5;
        item->QtdItem = Currency(3);
        item->vUnitario = Currency::FromRaw(333333);
        item->vTotal = Currency(100);
        item->vTotalSemDesc = Currency(110);
        item->DescAcresc = Currency(-10);
        item->VlrICMS = Currency(18);
        item->VlrMargemContribPro = Currency(1);
        item->BaseSTCompra = Currency(10);
        item->PercICMS = Currency(18);
        item->COOVenda = "123";
        item->ContadorRequisicaoExterna = "77";
        item->SituacaoSeparacao = TEnumSituacaoSeparacaoOrc::ssoAberto;
        // Writing through these getters makes the linked objects exist before the split, so the
        // tests can tell a shared object from a new one by its pointer and its content.
        item->ProdutoServico()->Codmat = "000100";
        item->Usuario()->Nome = "Ana";
        item->ECFVenda()->Numero = "002";
        item->ItemVenda()->NumeroItem = 3;
        // The address has to be taken before the move, which leaves the local pointer empty.
        original = item.get();
        orcamento.Itens()->Add(std::move(item));
    }

    TOrcamento orcamento{"001O1"};
    // Borrowed from the list of the quote; it dangles once the item is deleted there.
    TOrcamentoItem* original = nullptr;
};

// The second call receives the first part, and the amounts of both must add up to the original.
// For vTotal that is 33.33 + 66.67 = 100, and for vTotalSemDesc 36.67 + 73.33 = 110.
TEST_F(CloneTest, SoldPartAndOpenRemainderAddUpToTheItem) {
    auto vendido = original->Clone(Currency(1), nullptr, TEnumSituacaoItemOrc::soVendido);
    auto aberto = original->Clone(Currency(2), vendido.get(), TEnumSituacaoItemOrc::soEmAberto);

    EXPECT_EQ(vendido->vTotal.Valor(), Currency::FromRaw(333300));
    EXPECT_EQ(aberto->vTotal.Valor(), Currency::FromRaw(666700));
    EXPECT_EQ(vendido->vTotalSemDesc.Valor(), Currency::FromRaw(366700));
    EXPECT_EQ(aberto->vTotalSemDesc.Valor(), Currency::FromRaw(733300));
    EXPECT_EQ(vendido->DescAcresc.Valor(), Currency::FromRaw(-33300));
    EXPECT_EQ(aberto->DescAcresc.Valor(), Currency::FromRaw(-66700));
    EXPECT_EQ(Currency(vendido->VlrICMS) + Currency(aberto->VlrICMS), Currency(18));
    EXPECT_EQ(vendido->BaseSTCompra + aberto->BaseSTCompra, Currency(10));
    // This margin is split with four decimals, 0.3333 + 0.6667 = 1, while the totals above are
    // split in cents.
    EXPECT_EQ(vendido->VlrMargemContribPro, Currency::FromRaw(3333));
    EXPECT_EQ(aberto->VlrMargemContribPro, Currency::FromRaw(6667));

    EXPECT_EQ(vendido->QtdItem, Currency(1));
    EXPECT_EQ(aberto->QtdItem, Currency(2));
    EXPECT_EQ(vendido->SituacaoItemOrcamento, TEnumSituacaoItemOrc::soVendido);
    // The status argument reaches SituacaoItemOrcamento but not its PAF counterpart, which stays
    // open on the sold part.
    EXPECT_EQ(vendido->SituacaoItemOrcamentoPAF, TEnumSituacaoItemOrc::soEmAberto);
    EXPECT_EQ(vendido->Orcamento(), &orcamento);
    EXPECT_EQ(vendido->NumeroItem, 5);
    // A percentage is copied, not shared out: a third of the item is still taxed at 18.
    EXPECT_EQ(vendido->PercICMS, Currency(18));
    EXPECT_FALSE(vendido->DestruirObjetos);
    EXPECT_TRUE(vendido->CriaObjetosVinculados);

    // Sale data only on the sold part.
    EXPECT_EQ(vendido->QtdEntregue, Currency(1));
    EXPECT_EQ(vendido->COOVenda, "123");
    EXPECT_EQ(vendido->ECFVenda(), original->ECFVenda());
    EXPECT_EQ(vendido->ItemVenda(), original->ItemVenda());
    // The open part must not point at the sale objects of the original, or it would look sold
    // through them.
    EXPECT_NE(aberto->ItemVenda(), original->ItemVenda());
    EXPECT_EQ(aberto->QtdEntregue, Currency());
    EXPECT_EQ(aberto->COOVenda, "");
    EXPECT_NE(aberto->ECFVenda(), original->ECFVenda());

    // Not carried over.
    EXPECT_EQ(vendido->ContadorRequisicaoExterna, "");
    // The fixture had set this field to ssoAberto, so the null status here shows a reset and not a
    // value that was missing from the start.
    EXPECT_EQ(vendido->SituacaoSeparacao, TEnumSituacaoSeparacaoOrc::ssNulo);
    // The product, in contrast, is the same object in both items, so a change made through one is
    // seen through the other.
    EXPECT_EQ(vendido->ProdutoServico(), original->ProdutoServico());
}

// Zero means no split: the copy takes the full quantity 3 and the full total 100, not an empty
// part.
TEST_F(CloneTest, ZeroQuantityKeepsTheWholeItem) {
    auto inteiro = original->Clone(Currency(), nullptr, TEnumSituacaoItemOrc::soEmAberto);
    EXPECT_EQ(inteiro->QtdItem, Currency(3));
    EXPECT_EQ(inteiro->vTotal.Valor(), Currency(100));
}

TEST_F(CloneTest, PartsKeepSharedObjectsAliveWhicheverGoesFirst) {
    auto vendido = original->Clone(Currency(1), nullptr, TEnumSituacaoItemOrc::soVendido);
    TProdutoServico* produto = vendido->ProdutoServico();
    EXPECT_EQ(produto, original->ProdutoServico());

    // The item goes first: the part still holds its product, user and sale ECF.
    orcamento.Itens()->Delete(0);
    // The original pointer is invalid now, so the remaining checks go through the part. With plain
    // borrowed pointers these reads would touch freed objects.
    EXPECT_EQ(vendido->ProdutoServico()->Codmat, "000100");
    EXPECT_EQ(vendido->Usuario()->Nome, "Ana");
    EXPECT_EQ(vendido->ECFVenda()->Numero, "002");
    EXPECT_EQ(vendido->ItemVenda()->NumeroItem, 3);
    EXPECT_NE(vendido->ItemVenda()->DocEmitido, nullptr);

    // And the other way round: destroying a part leaves the item's objects intact.
    auto outro = vendido->Clone(Currency(1), nullptr, TEnumSituacaoItemOrc::soEmAberto);
    // The third item was cloned from the part, not from the deleted original, so its product has
    // now survived the loss of two earlier holders.
    vendido.reset();
    EXPECT_EQ(outro->ProdutoServico()->Codmat, "000100");
}

} // namespace
} // namespace korvel::test

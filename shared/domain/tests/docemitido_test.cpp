/*
 * Tests emitted fiscal documents and their lines: totals, tax sums, validation messages, ownership
 * and code conversions. The fixture puts one live line, one cancelled line and one kit header with
 * equal amounts into a document, so a sum that takes in a wrong line shows up as a multiple of the
 * right one. Totals can come from the lines or from amounts stored through the setters, and the
 * document's state, purpose and fiscal nature decide which of them the getters report. The other
 * tests build their own documents, because they need other lines or none.
 */
#include "shared/domain/KVUCupomFiscal.h"
#include "shared/domain/KVUDocEmitido.h"
#include "shared/domain/KVUDocEmitidoEletronico.h"
#include "shared/domain/KVUOrcamento.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

// Lets the tables hold plain doubles; comparisons are then made between Currency values.
Currency C(double v) {
    return Currency(v);
}

// A document with one sale line of 100.00 plus 10.00 IPI, a cancelled line and a kit header.
class DocEmitidoComItens : public ::testing::Test {
protected:
    // The document has to exist before the lines, since each line receives it in its constructor.
    void SetUp() override {
        doc = std::make_unique<TDocEmitidoEletronico>(Variant(std::string("001123")));
        normal = Adiciona(TEnumSituacaoItem::tfNormal, TEnumSitKit::skNormal);
        cancelado = Adiciona(TEnumSituacaoItem::tfCancelado, TEnumSitKit::skNormal);
        kit = Adiciona(TEnumSituacaoItem::tfNormal, TEnumSitKit::skHeader);
    }

    // The amounts are the same for every line, so only Situacao and SitKit can explain why a line
    // is counted or left out.
    TDocEmitidoItem* Adiciona(TEnumSituacaoItem situacao, TEnumSitKit sitKit) {
        auto item = std::make_unique<TDocEmitidoEletronicoItem>("", doc.get());
        item->Situacao = situacao;
        item->SitKit = sitKit;
        item->ValorTotalSemIPI = C(100);
        item->ValorIPI = C(10);
        item->BaseICMS = C(100);
        item->ValorICMS = C(18);
        item->BaseST = C(50);
        item->ValorST = C(5);
        item->ValorIRRF = C(1.5);
        item->ImpostosFederaisIBPT = C(4);
        item->ImpostosEstaduaisIBPT = C(3);
        item->ImpostosTotaisIBPT = C(7);
        item->DocDescontoRateado = C(2);
        item->DocAcrescimoRateado = C(0.5);
        // The pointer is taken before the move empties item. The list owns the line from then on,
        // so the pointer is good only while the document keeps that line.
        TDocEmitidoItem* raw = item.get();
        doc->Itens()->Add(std::move(item));
        return raw;
    }

    std::unique_ptr<TDocEmitido> doc;
    TDocEmitidoItem* normal = nullptr;
    TDocEmitidoItem* cancelado = nullptr;
    TDocEmitidoItem* kit = nullptr;
};

TEST(DocEmitido, ApproximateTaxText) {
    // The wording follows the non-zero amounts. All three present give the short names Fed, Est
    // and Mun, and all zero give an empty text even with a source set. Without a state amount the
    // second figure is the municipal one, so 1, 0, 0 ends in "0,00 Municipal". A negative amount
    // counts as present.
    struct Caso {
        double federal, estadual, municipal;
        const char* fonte;
        const char* esperado;
    } casos[] = {
        {1.5, 2, 0, "", "Trib aprox R$:1,50 Federal e 2,00 Estadual."},
        {0, 0, 3, "", "Trib aprox R$:0,00 Federal e 3,00 Municipal."},
        {0, 0, 0, "IBPT", ""},
        {-1, 2, 3, "", "Trib aprox R$:-1,00 Fed, 2,00 Est e 3,00 Mun."},
        {1234.5, 2, 0, "IBPT", "Trib aprox R$:1.234,50 Federal e 2,00 Estadual Fonte: IBPT 21.1.B."},
        {1, 0, 0, "  ", "Trib aprox R$:1,00 Federal e 0,00 Municipal."},
    };
    for (const auto& c : casos) {
        TDocEmitido doc;
        doc.ImpostosFederais = C(c.federal);
        doc.ImpostosEstaduais = C(c.estadual);
        doc.ImpostosMunicipais = C(c.municipal);
        doc.FonteIBPT = c.fonte;
        // The key is set in every case, so the source alone decides whether the "Fonte" ending
        // appears: two blanks leave it out, "IBPT" brings it in.
        doc.ChaveIBPT = "21.1.B";
        EXPECT_EQ(doc.ObsFiscalValorAproximadoImposto(), c.esperado) << c.federal << " " << c.estadual;
    }
}

TEST(DocEmitido, CreationDefaultsAndCutTexts) {
    TDocEmitido doc(Variant(std::string("001  0000123")));
    EXPECT_EQ(doc.Chave, "001  0000123");
    EXPECT_EQ(doc.Situacao, TEnumSituacaoDocEmitido::tfAberta);
    EXPECT_EQ(doc.GetSituacaoDocStr(), "A");
    EXPECT_EQ(doc.FinalidadeNfe, TEnumFinalidadeNfe::fnNaoDefinido);
    EXPECT_EQ(doc.IndicadorPresenca, TEnumIndicadorPresenca::ipOperacaoPresencial);
    EXPECT_EQ(doc.Modelo, TEnumModeloDocumento::mdCupomFiscal);
    // The issuer exists from construction on, while customer and series stay null until assigned,
    // so code that uses those two must test them first.
    ASSERT_NE(doc.Emitente, nullptr);
    EXPECT_EQ(doc.Participante, nullptr);
    EXPECT_EQ(doc.Serie, nullptr);
    EXPECT_EQ(doc.Itens()->Count(), 0);

    // Texts that are too long are cut at the right without an error: five characters become "001"
    // here, and fifty nines become 44 below.
    doc.Filial = "00123";
    doc.ChaveAutorizacao = std::string(50, '9');
    doc.FonteIBPT = "Instituto de Planejamento e Tributação";
    EXPECT_EQ(doc.Filial.Texto(), "001");
    EXPECT_EQ(doc.ChaveAutorizacao.Texto().size(), 44u);
    EXPECT_EQ(doc.FonteIBPT.Texto(), "Instituto de Planejamento e Tribut"); // 34 characters

    // The parts are joined without a separator, and an empty branch gives an empty key instead of
    // a bare number.
    EXPECT_EQ(TDocEmitidoHelper::MontaChave("001", "123"), "001123");
    EXPECT_EQ(TDocEmitidoHelper::MontaChave("", "123"), "");
}

TEST(DocEmitido, CouponNumberIsItsOperationCounter) {
    TCupomFiscal cupom;
    cupom.Documento = 7;
    cupom.Coo = 1234;
    // Reading through the base reference shows that the coupon's own number is reached by code
    // that knows only TDocEmitido.
    TDocEmitido& doc = cupom;
    EXPECT_EQ(doc.GetDocumento(), 1234);
    // The 7 assigned at the start has been replaced by the counter.
    EXPECT_EQ(cupom.Documento, 1234);
}

TEST(DocEmitido, HandedOverCustomerIsFreedOnRequest) {
    TDocEmitido doc;
    TParceiro alheio;
    // This customer lives on the stack, so the document must only borrow it; deleting it in
    // LiberaParceiro would be undefined behaviour.
    doc.Participante = &alheio;
    doc.LiberaParceiro(); // not the document's: only the reference goes
    EXPECT_EQ(doc.Participante, nullptr);
    // Passing a unique_ptr hands over ownership, so the same LiberaParceiro call now has an object
    // to free as well as a reference to clear.
    doc.AssumeParticipante(std::make_unique<TParceiro>("001000123"));
    ASSERT_NE(doc.Participante, nullptr);
    EXPECT_EQ(doc.Participante->Chave, "001000123");
    doc.LiberaParceiro();
    EXPECT_EQ(doc.Participante, nullptr);
}

TEST(DocEmitido, ReplacedItemListGoesBackToTheCaller) {
    TDocEmitido doc;
    doc.Itens()->Add(std::make_unique<TDocEmitidoItem>("a", &doc));
    auto nova = std::make_unique<TListaDocEmitidoItem>();
    TListaDocEmitidoItem* raw = nova.get();
    // The old list comes back with its line still in it, so the caller decides how long it lives.
    // That line was created with a pointer to doc; antiga is declared later than doc and is
    // therefore destroyed first.
    auto antiga = doc.SetItens(std::move(nova));
    EXPECT_EQ(doc.GetItens(), raw);
    ASSERT_NE(antiga, nullptr);
    EXPECT_EQ(antiga->Count(), 1);
}

// Only the normal line counts towards the totals, so TotalItens is 100 + 10 IPI = 110 and not 330.
// The approximate federal tax is the exception: three lines of 4 give 12.
TEST_F(DocEmitidoComItens, TotalsLeaveOutCancelledLinesAndKitHeaders) {
    // 100 - 2 + 0.5 + 10 IPI + 5 ST of the one live line
    EXPECT_EQ(doc->TotalDocumento(), C(113.5));
    EXPECT_EQ(doc->TotalItensSemIPI(), C(100));
    EXPECT_EQ(doc->ValorIPI(), C(10));
    EXPECT_EQ(doc->TotalItens(), C(110));
    EXPECT_EQ(doc->TotalProduto(), C(110));
    // Additions less discounts, both as apportioned from the document: 0.5 - 2 = -1.5.
    EXPECT_EQ(doc->DescontoAcrescimoTotal(), C(-1.5));
    // the approximate-tax sums run over every line
    EXPECT_EQ(doc->ImpostosFederaisIBPTProduto(), C(12));
}

TEST_F(DocEmitidoComItens, SumOfTaxTotalsLeavesOutCancelledLinesAndKitHeaders) {
    // A leftover amount that the lines cannot supply, which shows whether the sum clears its
    // target fields before adding.
    doc->BaseIRR = C(99);
    TDocEmitidoHelper::SomaTotaisDocEmitido(doc.get(), false);
    EXPECT_EQ(Currency(doc->BaseICMS), C(100));
    EXPECT_EQ(Currency(doc->ValorICMS), C(18));
    EXPECT_EQ(Currency(doc->BaseST), C(50));
    EXPECT_EQ(Currency(doc->ValorST), C(5));
    EXPECT_EQ(Currency(doc->ValorIRR), C(1.5));
    EXPECT_EQ(Currency(doc->DescAcrescRateado), C(-1.5));
    // One line's 4, whereas ImpostosFederaisIBPTProduto reports 12 for the same document, because
    // this sum skips the cancelled line and the kit header.
    EXPECT_EQ(Currency(doc->ImpostosFederais), C(4));
    EXPECT_EQ(Currency(doc->ImpostosTotais), C(7));
    EXPECT_EQ(Currency(doc->BaseIRR), Currency()); // zeroed, never summed from the lines
    // a second run gives the same totals
    TDocEmitidoHelper::SomaTotaisDocEmitido(doc.get(), false);
    // Without the reset at the start of each run this would be 36.
    EXPECT_EQ(Currency(doc->ValorICMS), C(18));
}

TEST_F(DocEmitidoComItens, CancelledDocumentReportsZero) {
    doc->Situacao = TEnumSituacaoDocEmitido::tfCancelada;
    // A stored total is set on top of the live line, so the zeros below show that cancellation
    // overrides both sources.
    doc->SetTotalDocumento(C(500));
    EXPECT_EQ(doc->TotalDocumento(), Currency());
    EXPECT_EQ(doc->TotalItensSemIPI(), Currency());
    EXPECT_EQ(doc->ValorIPI(), Currency());
    EXPECT_EQ(doc->TotalItens(), Currency());
    EXPECT_EQ(doc->DescontoAcrescimoTotal(), Currency());
    EXPECT_EQ(doc->GetSituacaoDocStr(), "C");
}

// Returns report the stored total as a negative amount whatever its sign, and re-issued coupons
// report it as a positive one. Both prefer it to the live line, which alone would give 113.5. A
// note of complementary nature reports its stored 75 only when its purpose is complementary or
// adjustment; with a normal purpose the lines decide and the result is 0.
TEST_F(DocEmitidoComItens, StoredTotalsOfReturnsReissuesAndComplementaryNotes) {
    struct Caso {
        const char* nome;
        bool devolucao, reimpressao;
        bool complementar;
        TEnumFinalidadeNfe finalidade;
        double guardado;
        double esperado;
    } casos[] = {
        {"return", true, false, false, TEnumFinalidadeNfe::fnDevolucao, 150, -150},
        {"return stored negative", true, false, false, TEnumFinalidadeNfe::fnDevolucao, -150, -150},
        {"re-issued coupon", false, true, false, TEnumFinalidadeNfe::fnNormal, -150, 150},
        {"complementary note", false, false, true, TEnumFinalidadeNfe::fnComplementar, 75, 75},
        {"adjustment note", false, false, true, TEnumFinalidadeNfe::fnAjuste, 75, 75},
        {"normal note", false, false, true, TEnumFinalidadeNfe::fnNormal, 75, 0},
    };
    for (const auto& c : casos) {
        doc->Devolucao = c.devolucao;
        doc->ReimpressaoCFemNF = c.reimpressao;
        doc->FinalidadeNfe = c.finalidade;
        // Removes the nature left by the previous row, so that each row starts without one.
        doc->NaturezaFiscal.reset();
        if (c.complementar) {
            doc->NaturezaFiscal = std::make_unique<TNatureza>("12");
            doc->NaturezaFiscal->TipNat = TEnumTipoNatureza::TEnumTipoNatureza_ComplementarAjuste;
            // This change is not undone for later rows, so rows that need the live line must stand
            // before the complementary ones.
            normal->Situacao = TEnumSituacaoItem::tfCancelado; // the lines sum to 0
        }
        // Both totals get the same stored amount, since the two getters are expected to follow the
        // same rule.
        doc->SetTotalDocumento(C(c.guardado));
        doc->SetTotalItens(C(c.guardado));
        EXPECT_EQ(doc->TotalDocumento(), C(c.esperado)) << c.nome;
        EXPECT_EQ(doc->TotalItens(), C(c.esperado)) << c.nome;
    }
}

TEST(DocEmitido, WithoutItemsReportsStoredTotals) {
    TDocEmitido doc;
    doc.SetTotalDocumento(C(12.345));
    doc.SetTotalItens(C(10));
    doc.Acrescimo = C(3);
    // The discount is held as a negative amount here and still lowers the result: 3 - 5 = -2.
    doc.Descontos = C(-5);
    EXPECT_EQ(doc.TotalDocumento(), C(12.35)); // the writer rounds
    EXPECT_EQ(doc.TotalItens(), C(10));
    EXPECT_EQ(doc.DescontoAcrescimoTotal(), C(-2));
}

TEST(DocEmitido, ServicesAndOutsourcedLines) {
    TDocEmitido doc;
    // Each call adds a line that differs from the others only in its product type, so every sum
    // below is a multiple of one line's amount.
    auto linha = [&doc](TEnumTipoProduto tipo) {
        auto item = std::make_unique<TDocEmitidoItem>("", &doc);
        item->TipoProduto = tipo;
        item->ValorTotalSemIPI = C(40);
        item->ValorPIS = C(1);
        item->Desconto = C(3);
        item->OutrasTaxas = C(2);
        doc.Itens()->Add(std::move(item));
    };
    linha(TEnumTipoProduto::tfMaterial);
    linha(TEnumTipoProduto::tfServico);
    linha(TEnumTipoProduto::tfTerceirizado);
    // Service and outsourced lines together make 2 x 40 = 80, and their PIS 2 x 1 = 2; the
    // material line's 1 is the product share.
    EXPECT_EQ(doc.ValorServico(), C(80));
    EXPECT_EQ(doc.ValorPisServico(), C(2));
    EXPECT_EQ(doc.ValorPisProduto(), C(1));
    // Discounts and other charges are narrower than the service value: a single line's 3 and 2 are
    // counted. The total discount of 6 takes in two of the three lines.
    EXPECT_EQ(doc.ValorDescontoServico(), C(3));
    EXPECT_EQ(doc.ValorOutrasTaxasServico(), C(2));
    EXPECT_EQ(doc.ValorDescontoTotal(), C(6));
    doc.Devolucao = true; // a return leaves the lines' own discount out
    EXPECT_EQ(doc.ValorDescontoTotal(), Currency());
}

TEST(DocEmitido, WeightsSpreadEvenlyOverTheVolumes) {
    TDocEmitido doc;
    TFrete frete;
    for (int v = 0; v < 3; ++v) {
        frete.VolumeList.Add(std::make_unique<TVolume>());
        // A starting weight of 1 reveals a missing reset, which would leave 4.33 instead of 3.33.
        frete.VolumeList[v]->PesoBruto = C(1);
    }
    doc.Frete = &frete;
    auto item = std::make_unique<TDocEmitidoItem>("", &doc);
    item->Quantidade = C(1);
    item->Produto = std::make_unique<TProdutoServico>();
    item->Produto->PesoBruto = C(10);
    item->Produto->PesoLiquido = C(9);
    doc.Itens()->Add(std::move(item));
    doc.Itens()->Add(std::make_unique<TDocEmitidoItem>("", &doc)); // no product, no weight

    // The true argument asks for the weights to be spread. Gross 10 over three volumes gives 3.33
    // each, and the missing 0.01 is not added to any volume; net 9 gives exactly 3.
    TDocEmitidoHelper::SomaTotaisDocEmitido(&doc, true);
    for (const auto& volume : frete.VolumeList) {
        EXPECT_EQ(volume->PesoBruto, C(3.33)); // zeroed first
        EXPECT_EQ(volume->PesoLiquido, C(3));
    }
    // A run with false does not clear the weights set before.
    TDocEmitidoHelper::SomaTotaisDocEmitido(&doc, false);
    EXPECT_EQ(frete.VolumeList[0]->PesoBruto, C(3.33));
}

// Turns the outcome into a text that can be compared: validation reports problems by throwing, and
// a normal return becomes "(passed)". Other exception types are not caught and fail the test.
std::string MensagemDe(const TDocEmitido* doc) {
    try {
        TDocEmitidoHelper::ValidaDocEmitido(doc);
    } catch (const Exception& e) {
        return e.Message();
    }
    return "(passed)";
}

TEST(DocEmitido, Validation) {
    EXPECT_EQ(MensagemDe(nullptr), "Objeto DocEmitido não informado!\r\n");

    TDocEmitido doc;
    // The line's quantity is still zero, which an adjustment note accepts; the same line is
    // refused once the purpose becomes normal.
    doc.FinalidadeNfe = TEnumFinalidadeNfe::fnAjuste;
    auto item = std::make_unique<TDocEmitidoItem>("", &doc);
    item->ReferenciaVenda = "REF1";
    item->Produto = std::make_unique<TProdutoServico>();
    item->Produto->NomPro = "Martelo";
    TDocEmitidoItem* linha = item.get();
    doc.Itens()->Add(std::move(item));
    auto header = std::make_unique<TDocEmitidoItem>("", &doc);
    header->SitKit = TEnumSitKit::skHeader; // never checked
    // With no classification code beside it, this tax code would produce a message if kit headers
    // were checked.
    header->CST_IPI = "02";
    doc.Itens()->Add(std::move(header));
    EXPECT_EQ(MensagemDe(&doc), "(passed)");

    doc.FinalidadeNfe = TEnumFinalidadeNfe::fnNormal;
    EXPECT_EQ(MensagemDe(&doc), "Produto REF1 - Martelo\r\n-- Quantidade não pode ser zerada.\r\n\r\n");

    // Settles the quantity problem, so that the next messages hold the classification code alone.
    linha->Quantidade = C(1);
    linha->CST_IPI = "52";
    // A blank counts as not defined and gets a different message from a code that is present but
    // out of range.
    linha->CodEnqIPI = " ";
    EXPECT_EQ(MensagemDe(&doc), "Produto REF1 - Martelo\r\n-- Código de enquadramento do IPI não definido (CST: 52 - "
                                "Faixa válida: \"301 a 399\") Preencha essa informação no KVBackOffice em: Principal "
                                ">>> Produtos >>> Cadastro >>> Impostos >>> Federais\r\n\r\n");
    // Four characters are refused even though the first three, 301, lie in the range.
    linha->CodEnqIPI = "3015";
    EXPECT_EQ(MensagemDe(&doc), "Produto REF1 - Martelo\r\n-- Código de enquadramento do IPI não é válido (CST: 52 - "
                                "CENQ: 3015 - Faixa válida: \"301 a 399\") Preencha essa informação no KVBackOffice "
                                "em: Principal >>> Produtos >>> Cadastro >>> Impostos >>> Federais\r\n\r\n");
    // The upper end of the range is included.
    linha->CodEnqIPI = "399";
    EXPECT_EQ(MensagemDe(&doc), "(passed)");
}

TEST(DocEmitidoItem, CreationChecksTheOwningDocument) {
    TOrcamento orcamento;
    try {
        // The constructor must throw for an owner that is not a TDocEmitido; reaching the next
        // statement means the check failed.
        TDocEmitidoItem item("0011233", &orcamento);
        FAIL() << "a quote was taken for a document";
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), "Classe Inválida esperado TDocEmitido");
    }
    TCupomFiscal cupom;
    // A coupon derives from TDocEmitido, so it passes the same check.
    TCupomFiscalItem item("0011233", &cupom);
    EXPECT_EQ(item.DocEmitido, &cupom);
    EXPECT_EQ(item.Situacao, TEnumSituacaoItem::tfNormal);
    EXPECT_EQ(item.SitKit, TEnumSitKit::skNormal);
    EXPECT_EQ(item.ModalidadeBC, TEnumModalidadeBC::mbValorOperacao);
    // The linked quote item is created along with the line and can be used without being assigned;
    // its order type starts at the null value.
    ASSERT_NE(item.OrcamentoItemVinculado, nullptr);
    EXPECT_EQ(item.OrcamentoItemVinculado->TipoPedido, TEnumTipoPedido::tpDAVNulo);
    // Order numbers are padded with zeros on the left to eight digits.
    item.OrcamentoItemVinculado->SetNumeroPedido("123");
    EXPECT_EQ(item.OrcamentoItemVinculado->NumeroPedido(), "00000123");
    TDocEmitidoItem semDocumento("x");
    EXPECT_EQ(semDocumento.DocEmitido, nullptr);
}

TEST(DocEmitidoItem, EAN) {
    // Codes of 8, 12, 13 and 14 digits pass when their check digit fits, and anything else reads
    // back empty without an exception. For 789123456789 the digits weighted 1 and 3 in turn add up
    // to 135, so the thirteenth must be 5: the code ending in 5 passes and the one ending in 0
    // does not. 789123456789 has a valid length, but would need 8 as its last digit.
    struct Caso {
        const char* guardado;
        const char* lido;
    } casos[] = {
        {"7891234567895", "7891234567895"},
        {"7891234567890", ""},
        {"   ", ""},
        {"", ""},
        {"96385074", "96385074"},
        {"036000291452", "036000291452"},
        {"17891234567892", "17891234567892"},
        {"789123456789", ""},
        {"78912345678A5", ""},
    };
    for (const auto& c : casos) {
        TDocEmitidoItem item;
        item.SetEAN(c.guardado);
        EXPECT_EQ(item.EAN(), c.lido) << c.guardado;
    }
}

TEST(DocEmitidoItem, RateFactors) {
    // Rates may be held as a percentage or already as a factor: 18 becomes 1.18, while 1.18 stays
    // as it is. Both 1 and 2 are still read as percentages. Zero and negative rates give 0 and not
    // 1, so a caller that multiplies by the result gets nothing.
    struct Caso {
        double guardado, fator;
    } casos[] = {{18, 1.18}, {1.18, 1.18}, {2, 1.02}, {1, 1.01}, {0, 0}, {-4, 0}};
    for (const auto& c : casos) {
        TDocEmitidoItem item;
        item.AliquotaICMS_UFDestino = C(c.guardado);
        item.AliquotaIPI = C(c.guardado);
        EXPECT_EQ(item.AliqICMSUFDestDecimal(), C(c.fator)) << c.guardado;
    }
    TDocEmitidoItem item;
    item.AliquotaIPI = C(5);
    EXPECT_EQ(item.AliquotaIPIDecimal(), C(1.05));
    item.AliquotaIPI = C(-5);
    EXPECT_EQ(item.AliquotaIPIDecimal(), Currency());
}

TEST(DocEmitidoItem, NetValueOfImportAndSaleLines) {
    TDocEmitido doc;
    TDocEmitidoItem item("", &doc);
    // a return line holds negative amounts: they count by their absolute values
    item.ValorTotalSemIPI = C(-100);
    item.DocDescontoRateado = C(-10);
    item.Acrescimo = C(2);
    item.ValorIPI = C(-5);
    // Has no effect on the first net value; it counts only once the nature is import.
    item.ValorICMS = C(12);
    item.ValorST = C(7);
    item.ValorFcpST = C(1);
    item.ValorFrete = C(3);
    item.OutrasTaxas = C(0.5);
    EXPECT_EQ(item.ValorLiquidoRateado(), C(108.5)); // 100 - 10 + 2 + 5 + 3 + 7 + 0.5 + 1
    // The addition of 2 against the apportioned discount of 10.
    EXPECT_EQ(item.DescontoAcrescimoTotal(), C(-8));
    // The line reads the nature through its document, so setting it after the line was built still
    // changes the result: 100 - 10 + 2 + 5 + 12 + 3 + 0.5 = 112.5.
    doc.NaturezaFiscal = std::make_unique<TNatureza>("9");
    doc.NaturezaFiscal->TipNat = TEnumTipoNatureza::TEnumTipoNatureza_Importacao;
    EXPECT_EQ(item.ValorLiquidoRateado(), C(112.5)); // ICMS in, ST and FCP-ST out
}

TEST(DocEmitidoItem, CodeConversions) {
    // The last two digits decide, as 110 and 260 show with their non-zero first digit: 10 gives
    // 201 or 202, and 60 gives 500. The credit flag matters only for some codes, such as 040 with
    // 300 or 103. 050 and an empty code have no counterpart and give an empty text.
    struct CST {
        const char* cst;
        const char* comCredito;
        const char* semCredito;
    } csts[] = {
        {"000", "101", "102"}, {"110", "201", "202"}, {"020", "101", "102"}, {"030", "103", "103"},
        {"040", "300", "103"}, {"041", "400", "400"}, {"051", "400", "400"}, {"260", "500", "500"},
        {"070", "201", "202"}, {"090", "900", "900"}, {"050", "", ""},       {"", "", ""},
    };
    for (const auto& c : csts) {
        EXPECT_EQ(TDocEmitidoItemHelper::ConverteCSTParaCSOSN(c.cst, true), c.comCredito) << c.cst;
        EXPECT_EQ(TDocEmitidoItemHelper::ConverteCSTParaCSOSN(c.cst, false), c.semCredito) << c.cst;
    }
    // The way back is not an inverse. Several codes fall together, so 020 becomes 101 and returns
    // as 000, and an unknown or empty code ends as 090.
    struct CSOSN {
        const char* csosn;
        const char* cst;
    } csosns[] = {{"101", "000"}, {"102", "000"}, {"201", "010"}, {"202", "010"}, {"203", "030"}, {"103", "040"},
                  {"300", "040"}, {"400", "041"}, {"500", "060"}, {"900", "090"}, {"999", "090"}, {"", "090"}};
    for (const auto& c : csosns)
        EXPECT_EQ(TDocEmitidoItemHelper::ConverteCSOSNParaCST(c.csosn), c.cst) << c.csosn;
}

TEST(DocEmitidoItem, IPIClassificationRanges) {
    // Each tax code has its own range, ends included: 300 fails and 301 passes for 02. The code
    // must be exactly three digits, so 3015, 1500, 99 and 3a1 all fail. For 99 the value 999 is
    // accepted beside 601 to 608, which is why 609 fails.
    struct Caso {
        const char* cst;
        const char* cenq;
        bool valido;
    } casos[] = {
        {"02", "300", false},  {"52", "399", true}, {"02", "301", true},  {"02", "3015", false},
        {"04", "001", true},   {"54", "099", true}, {"04", "100", false}, {"05", "150", true},
        {"55", "1500", false}, {"99", "999", true}, {"99", "609", false}, {"50", "601", true},
        {"50", "608", true},   {"50", "99", false}, {"02", "3a1", false}, {"02", "", false},
    };
    for (const auto& c : casos)
        EXPECT_EQ(TDocEmitidoItemHelper::ValidaCodEnqIPI(c.cst, c.cenq), c.valido) << c.cst << " " << c.cenq;
    EXPECT_EQ(TDocEmitidoItemHelper::GetFaixaCodEnqIPI("54"), "\"001 a 099\"");
    EXPECT_EQ(TDocEmitidoItemHelper::GetFaixaCodEnqIPI("49"), "\"601 a 608\" ou \"999\"");
    // The item number is appended without padding, so 3 adds a single character.
    EXPECT_EQ(TDocEmitidoItemHelper::MontaChave("001", "123", 3), "0011233");
    EXPECT_EQ(TDocEmitidoItemHelper::MontaChave("", "123", 3), "");
}

} // namespace

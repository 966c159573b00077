// The DAV's totals, plan recalculation and chain on the document's datasets; the screen's handlers and their lines.
#include "sales/dav/KVFPEDIX.h"

#include "platform/data/TDataSet.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/StrUtils.h"
#include "platform/rtl/TDateTime.h"
#include "platform/testsupport/PgTestDatabase.h"
#include "platform/ui/ModalDialog.h"
#include "platform/ui/TDbGrid.h"
#include "platform/ui/TMappedComboBox.h"
#include "sales/dav/KVDPEDIX.h"
#include "sales/dav/PlanosProduto.h"
#include "sales/dav/tests/ControleTela.h"
#include "sales/dav/tests/DocumentoCalculoTeste.h"
#include "sales/dav/tests/PedixCalculoTeste.h"
#include "sales/foundation/KVDDB.h"
#include "sales/shell/ConfiguracaoEstacao.h"
#include "sales/shell/KVFDUMMY.h"
#include "sales/shell/KVFPRINC.h"
#include "sales/shell/tests/AmbienteShell.h"

#include <QCheckBox>
#include <QDialog>
#include <QLineEdit>
#include <QToolButton>
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <set>
#include <stdexcept>

namespace {

using korvel::test::Controle;
using namespace korvel::test;

// Runs the same known items three times, changing only the exemption flag and the reference looked
// up. The expected totals differ by 3.00 between the two entity kinds (183.45 against 180.45),
// while weights, quantities and margins must stay the same.
TEST_F(TotaisDocumento, ItemTotalsWeightsMarginsAndRepeatedReference) {
    ItensConhecidos();
    struct Caso {
        bool Isenta;
        const char* Referencia;
        bool Repetida;
        double TotIte, TotEntIte;
    } casos[] = {
        {false, "R4", true, 183.45, 181.45},
        {false, " R1 ", false, 183.45, 181.45},
        {true, "", false, 180.45, 178.45},
    };
    TDataSet& itens = Dm().qr_Item;
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.Referencia);
        doc->EntidadeIsenta = c.Isenta;
        // Starts as the opposite of the expected answer, so the check below passes only if
        // CalculeTotal really writes its output argument, for true and for false alike.
        bool repetida = !c.Repetida;
        doc->CalculeTotal(c.Referencia, repetida);
        EXPECT_EQ(repetida, c.Repetida);
        EXPECT_EQ(doc->ReferenciaRepetida, c.Repetida);
        EXPECT_NEAR(Valor("TOTITE"), c.TotIte, 1e-9);
        EXPECT_NEAR(Valor("TOTENTITE"), c.TotEntIte, 1e-9);
        EXPECT_NEAR(doc->FTotalRodape, c.TotIte, 1e-9);
        EXPECT_DOUBLE_EQ(Valor("TOTQTDITE"), 13);
        EXPECT_DOUBLE_EQ(Valor("TOTPRM"), 30);
        EXPECT_DOUBLE_EQ(Valor("PESLIQ"), 20);
        EXPECT_DOUBLE_EQ(Valor("PESBRU"), 35.5);
        EXPECT_DOUBLE_EQ(Valor("PESBRU_ENT"), 20);
        EXPECT_DOUBLE_EQ(Valor("TOTDESITE"), 1.75);
        EXPECT_DOUBLE_EQ(Valor("VLRMCPTOT"), 18);
        // The rate is a percentage rounded to four decimals: the margin sum 18 over a base of 497
        // gives 3.6217.
        EXPECT_DOUBLE_EQ(Valor("PERMCPTOT"), 3.6217);
        // ItensConhecidos leaves the cursor on item 3. The totals walk the rows and must come back
        // there with the controls enabled again, otherwise the grid would jump or stay frozen.
        EXPECT_EQ(itens.FieldByName("NUMITE").AsInteger(), 3);
        EXPECT_FALSE(itens.ControlsDisabled());
        // TotalQuantidade holds five units more than TOTQTDITE, so the two counts are not
        // interchangeable.
        EXPECT_DOUBLE_EQ(doc->TotalQuantidade, 13 + 5);
    }

    // A kit item's margins come from every detail row of the DAV, and the detail rows stay unfiltered.
    TDataSet& det = Dm().qr_IORXDET;
    // Adds one detail row for item 6 with margin 4, price 10 and quantity 2. The item counts it
    // only once its TIPDET becomes K further down.
    det.Append();
    det.FieldByName("ITEPED").SetAsInteger(6);
    det.FieldByName("VLRMCP").SetAsFloat(4);
    det.FieldByName("PRE_PRECOV").SetAsFloat(10);
    det.FieldByName("QTDITE").SetAsFloat(2);
    det.Post();
    // This filter hides the row just added for item 6. If CalculeTotal walked the details as
    // filtered, the margin would miss it, so the method has to drop the filter first, and it
    // leaves it off.
    det.SetFilter("ITEPED = 1");
    det.SetFiltered(true);
    DefineItem(6, {{"TIPDET", Variant(std::string("K"))}});
    doc->CalculeTotal();
    EXPECT_FALSE(det.Filtered());
    // The detail's margin of 4 is added as it stands, not times its quantity: 18 + 4 = 22. The
    // base grows by 10 * 2 to 517, and 22 / 517 gives the 4.2553 of the next check.
    EXPECT_DOUBLE_EQ(Valor("VLRMCPTOT"), 22);
    EXPECT_DOUBLE_EQ(Valor("PERMCPTOT"), 4.2553);

    // The plan totals count the invoiced item with its full quantity.
    doc->EntidadeIsenta = false;
    // Puts the cursor on a row other than the one used so far, so the last check shows that the
    // walk returns to where it began and not to a fixed row.
    ASSERT_TRUE(itens.Locate("NUMITE", Variant(2)));
    TSomasPlano somas;
    doc->TotaisItensPlano(somas);
    // Compared with the header, the plan's sum is 30 higher (213.45 against 183.45) and its
    // promotion part 50 higher (80 against 30). A plan computed from TOTITE and TOTPRM would
    // therefore come out too low.
    EXPECT_NEAR(somas.TotalItens, 213.45, 1e-9);
    EXPECT_NEAR(somas.TotalPromocao, 80, 1e-9);
    EXPECT_EQ(itens.FieldByName("NUMITE").AsInteger(), 2);
}

// Feeds the header with hand-picked parts, so each expected figure can be added up by eye, then
// repeats the call without a discount to see the derived fields emptied.
TEST_F(TotaisDocumento, GrandTotalAndHeaderDiscountRate) {
    TDataSet& h = Dm().qr_Pedido;
    Define(h, {{"TOTITE", Variant(200.0)},
               {"TOTSUB", Variant(5.0)},
               {"TOTVLRIPIFRE", Variant(1.0)},
               {"VLRFRE", Variant(10.0)},
               {"VLRDES", Variant(-10.0)},
               {"VLRSAD", Variant(2.0)},
               {"TOTPRM", Variant(50.0)},
               {"PLA_JURTOT", Variant(1.0)},
               {"PLA_DE1IDE", Variant(-5.0)},
               {"TAXDES_ACRE", Variant(1.5)},
               {"VLRDES_DESC", Variant(10.0)}});
    doc->TotalGeralPedido();
    // One stored installment of 300.00 without interest.
    EXPECT_DOUBLE_EQ(Valor("JURPAR"), 0);
    // The sum is 208. The zero stands for JURPAR; PLA_JURTOT and PLA_DE1IDE are filled above but
    // do not enter the total.
    EXPECT_DOUBLE_EQ(Valor("VLRTOT"), 200 + 5 + 1 + 0 + 10 - 10 + 2);
    // The gross total comes to 206, which is VLRTOT without the 2.00 of VLRSAD.
    EXPECT_DOUBLE_EQ(Valor("VLRTOT_BRU"), 200 + 5 + 1 - 10 + 10);
    EXPECT_DOUBLE_EQ(Valor("VLRTOTPAR"), 300);
    // The rate is taken on the items outside promotion: -10 / (200 - 50) = -6.6667 percent.
    // Dividing by the full 200 would give -5.
    EXPECT_DOUBLE_EQ(Valor("TAXDES"), -6.6667);
    EXPECT_DOUBLE_EQ(Valor("OLD_TAXDES"), -6.6667);
    // A negative VLRDES fills the discount side with the positive rate. The surcharge rate keeps
    // the 1.5 it had, as the next check shows.
    EXPECT_DOUBLE_EQ(Valor("TAXDES_DESC"), 6.6667);
    EXPECT_DOUBLE_EQ(Valor("TAXDES_ACRE"), 1.5);
    EXPECT_DOUBLE_EQ(doc->FTotalRodape, Valor("VLRTOT"));

    Define(h, {{"VLRDES", Variant(0.0)}});
    doc->TotalGeralPedido();
    // With a zero discount the rate becomes null rather than 0, while the four split fields go to
    // 0. That includes the 1.5 and the 10.00 left from the first call.
    EXPECT_TRUE(h.FieldByName("TAXDES").IsNull());
    for (const char* campo : {"TAXDES_DESC", "TAXDES_ACRE", "VLRDES_DESC", "VLRDES_ACRE"})
        EXPECT_DOUBLE_EQ(Valor(campo), 0) << campo;
}

// Follows one recalculation from the pending flag to the plan rows, the header and the
// installments. The six items add up to 1000.00, which the figures below divide.
TEST_F(TotaisDocumento, PlanRecalculationFillsThePlanListAndTheHeader) {
    TdmPedix& dm = Dm();
    PlanoDeSeisItens();

    // Nothing pending: nothing is computed, the refusal mark is cleared all the same.
    doc->FJurosFlexRecusado = true;
    doc->CalculaPlano();
    EXPECT_FALSE(doc->FJurosFlexRecusado);
    EXPECT_TRUE(doc->Chamadas.empty());

    // The pending flag is what lets CalculaPlano work at all, as the idle call above shows. It is
    // cleared again by the end of the run.
    doc->FPlanoPendente = true;
    doc->Precos.FRecalcula = true;
    doc->CalculaPlano();
    EXPECT_FALSE(doc->FPlanoPendente);
    EXPECT_EQ(doc->Chamadas, (std::vector<std::string>{"TotaisProdutoPromocao 001000010"}));
    TDataSet& planos = dm.qr_Plano;
    ASSERT_TRUE(planos.Locate("FILCODPLA", Variant(std::string("001000011"))));
    // three payments without an entry: the first, with the remainder, in the entry's place
    EXPECT_EQ(planos.FieldByName("PED_QTDPAR").AsInteger(), 2);
    // 1000 / 3 is rounded down to 333.33 and the odd cent goes to the entry: 2 * 333.33 + 333.34 =
    // 1000.00. The count is therefore 2 although the customer pays three times.
    EXPECT_DOUBLE_EQ(planos.FieldByName("PED_VLRPAR").AsFloat(), 333.33);
    EXPECT_DOUBLE_EQ(planos.FieldByName("PED_VLRENT").AsFloat(), 333.34);
    // The header takes its plan's ideal values, and the installments are rebuilt from them.
    EXPECT_EQ(dm.qr_Pedido.FieldByName("QTDPAR").AsInteger(), 3);
    EXPECT_DOUBLE_EQ(Valor("SINAL"), 250);
    // The old value moves together with the new one. If they differed, leaving the field later
    // could look like a change typed by the salesperson.
    EXPECT_DOUBLE_EQ(Valor("OLD_SINAL"), 250);
    EXPECT_DOUBLE_EQ(Valor("VLRPAR"), 250);
    EXPECT_DOUBLE_EQ(dm.qr_Pedido.FieldByName("DATPRI").AsDateTime(), Date() + 30);
    // The entry takes a row of its own: one of 250 plus three of 250 make four rows and the 1000
    // checked next.
    EXPECT_EQ(dm.qr_Parcelas.RecordCount(), 4);
    EXPECT_DOUBLE_EQ(Valor("VLRTOTPAR"), 1000);
    EXPECT_DOUBLE_EQ(Valor("VLRTOT"), 1000);
}

// Adds nothing to the fixture; it only gives the test below a suite name of its own.
class TotaisLinhaPedix : public TotaisPedix {};

// The walks of the recalculation over an edited item row end on that row without a row change of the grid.
TEST_F(TotaisLinhaPedix, RecalculationLeavesTheItemRowWithoutARowChange) {
    TdmPedix& dm = dmPedix();
    // FILCODPLA is the branch and the code joined, "001" + "000010", so the three fields have to
    // name the same plan.
    Define(dm.qr_Pedido, {{"FILCODPLA", Variant(std::string("001000010"))},
                          {"FILPGT", Variant(std::string("001"))},
                          {"CODPGT", Variant(std::string("000010"))},
                          {"PLA_PRAIDE", Variant(30)},
                          {"PLA_PARIDE", Variant(4)},
                          {"PLA_PRIIDE", Variant(25)},
                          {"PLA_DE1IDE", Variant(0.0)},
                          {"PLA_JURTOT", Variant(0.0)},
                          {"PLA_ENTVLR", Variant(std::string("F"))},
                          {"PLA_FLGESP", Variant(std::string("F"))}});
    ItensConhecidos();
    TPedixCalculo& t = *tela;
    // the grid's row changes, counted on their way to the screen's handler
    TDbGrid& grade = Controle<TDbGrid>(t, "gd_Item");
    ASSERT_TRUE(grade.OnRowChanged);
    // The counter is shared with the handler because the grid belongs to the fixture's screen,
    // which is still alive when this test's locals are gone.
    auto mudancas = std::make_shared<int>(0);
    // The capture moves the screen's handler out before the new one is assigned, so the wrapper
    // calls the real handler and not itself.
    grade.OnRowChanged = [mudancas, real = std::move(grade.OnRowChanged)](TDbGrid& g) {
        ++*mudancas;
        real(g);
    };
    TDataSet& itens = dm.qr_Item;
    // The row stays in edit with the quantity unposted while the totals and the plan are computed,
    // as when the salesperson is still typing. The checks below want both the row and the 6 to
    // survive.
    itens.Edit();
    itens.FieldByName("QTDITE").SetAsFloat(6);
    *mudancas = 0;
    bool repetida = false;
    t.CalculeTotal("", repetida);
    t.FPlanoPendente = true;
    t.Precos.FRecalcula = true;
    t.CalculaPlano();
    EXPECT_EQ(itens.FieldByName("NUMITE").AsInteger(), 3);
    EXPECT_DOUBLE_EQ(itens.FieldByName("QTDITE").AsFloat(), 6);
    EXPECT_EQ(*mudancas, 0);
    // A real move must count exactly once. This shows that the zero above comes from a quiet
    // recalculation and not from a handler that is no longer connected.
    itens.Next();
    EXPECT_EQ(*mudancas, 1);
}

// Values read in an earlier recalculation stand only while the rows they came from stay the same.
TEST_F(TotaisDocumento, RecalculationFollowsChangedItemsPlanRowsAndInstallments) {
    TdmPedix& dm = Dm();
    PlanoDeSeisItens();
    TDataSet& planos = dm.qr_Plano;
    // Raises both flags on each call, since a finished run clears the pending one, and finds the
    // plan again because the cursor may have moved. It returns nothing, which gtest's ASSERT
    // macros require of the function they stand in.
    const auto recalcula = [&] {
        doc->FPlanoPendente = true;
        doc->Precos.FRecalcula = true;
        doc->CalculaPlano();
        ASSERT_TRUE(planos.Locate("FILCODPLA", Variant(std::string("001000011"))));
    };
    // Rebuilds the total from the plan row, for example 2 * 333.33 + 333.34 = 1000. The tolerance
    // is half a cent, so losing a single cent in the split fails.
    const auto confere = [&](int parcelas, double total) {
        EXPECT_EQ(planos.FieldByName("PED_QTDPAR").AsInteger(), parcelas);
        EXPECT_NEAR(planos.FieldByName("PED_QTDPAR").AsInteger() * planos.FieldByName("PED_VLRPAR").AsFloat() +
                        planos.FieldByName("PED_VLRENT").AsFloat(),
                    total, 0.005);
    };
    recalcula();
    confere(2, 1000);
    EXPECT_DOUBLE_EQ(planos.FieldByName("PED_VLRPAR").AsFloat(), 333.33);
    // Nothing changed: the same values.
    recalcula();
    // The second run may reuse what it read before, but it must give the same split. The changes
    // that follow then show that reused values do not outlive their rows.
    confere(2, 1000);
    EXPECT_DOUBLE_EQ(planos.FieldByName("PED_VLRPAR").AsFloat(), 333.33);

    DefineItem(1, {{"VLRITE", Variant(2000.0)}});
    recalcula();
    confere(2, 2000);
    // 2000 / 3 is 666.666..., so the tolerance accepts both 666.66 and 666.67; which payment takes
    // the remainder is left to the total check above.
    EXPECT_NEAR(planos.FieldByName("PED_VLRPAR").AsFloat(), 666.66, 0.015);

    const int paride = planos.FieldByName("PARIDE").AsInteger();
    planos.Edit();
    // One more payment on the plan row itself, with the items untouched. PED_QTDPAR must go from 2
    // to 3 while the total stays at 2000.
    planos.FieldByName("PARIDE").SetValue(Variant(paride + 1));
    planos.Post();
    recalcula();
    confere(3, 2000);

    // An installment changed by hand counts in the grand total of the installments.
    TDataSet& parcelas = dm.qr_Parcelas;
    const double antes = Valor("VLRTOTPAR");
    parcelas.First();
    parcelas.Edit();
    TField& vlrpar = parcelas.FieldByName("VLRPAR");
    // The field may be closed to editing, so the flag is lifted for this one write and put back as
    // found, leaving the dataset as the screen set it up.
    const bool somenteLeitura = vlrpar.ReadOnly();
    vlrpar.SetReadOnly(false);
    vlrpar.SetAsFloat(vlrpar.AsFloat() + 10);
    vlrpar.SetReadOnly(somenteLeitura);
    parcelas.Post();
    // Only the grand total is called, not the plan. A plan recalculation could rebuild the
    // installments and lose the 10.00 added by hand.
    doc->TotalGeralPedido();
    EXPECT_DOUBLE_EQ(Valor("VLRTOTPAR"), antes + 10);
}

// A failure in the middle must still reach the caller, but only after the run has closed: flag
// cleared, grand total computed and controls enabled.
TEST_F(TotaisDocumento, FailedPlanStepStillEndsTheRecalculation) {
    TdmPedix& dm = Dm();
    // Zeroed beforehand, so a positive VLRTOT after the exception proves that the grand total was
    // still computed.
    Define(dm.qr_Pedido, {{"VLRTOT", Variant(0.0)}});
    doc->PromocaoFalha = true;
    doc->FPlanoPendente = true;
    EXPECT_THROW(doc->CalculaPlano(), Exception);
    EXPECT_FALSE(doc->FPlanoPendente);
    EXPECT_GT(Valor("VLRTOT"), 0);
    // Disabling and enabling must stay paired even on the error path, or the two grids would no
    // longer follow their datasets.
    EXPECT_FALSE(dm.qr_Item.ControlsDisabled());
    EXPECT_FALSE(dm.qr_Plano.ControlsDisabled());
}

TEST_F(TotaisDocumento, EachTriggerRunsItsSequence) {
    // In this mode the shared steps leave their names in Chamadas instead of doing their work, so
    // a whole sequence can be compared without preparing data for it.
    doc->SoRegistra = true;
    using V = std::vector<std::string>;
    struct Caso {
        TGatilhoCalculo Gatilho;
        V Passos;
    } casos[] = {
        {TGatilhoCalculo::DoMudouPlano, {"FPlanoPendente", "CalculaPlano"}},
        {TGatilhoCalculo::cb_CodCliExit,
         {"CalculeTotal", "TotalGeralPedido", "FPlanoPendente", "CalculaPlano", "CalculaImpostos", "AtualizaPlano"}},
        {TGatilhoCalculo::CamposPlano, {"GeraParcelas*", "TotalGeralPedido"}},
        {TGatilhoCalculo::DescontoCabecalho,
         {"TotalServicos*", "CalculeTotaisPlano*", "TotalGeralPedido", "GeraParcelas*", "AcertaCamposDesconto*",
          "CalculeTotal", "TotalGeralPedido", "CalculeTotaisPlano*", "GeraParcelas*", "CalculaImpostos"}},
        {TGatilhoCalculo::GravaOrcamento,
         {"GravaDavPreVenda", "CalculeTotal", "CalculeFrete", "CalculaPlano", "CalculaImpostos", "PromocoesQuantidade*",
          "GravaDavPreVenda"}},
    };
    for (const Caso& c : casos) {
        doc->Chamadas.clear();
        // The callback stands for the steps the trigger's owner must do itself. Their names get an
        // asterisk, which tells them apart from the shared steps that doc records.
        doc->ExecutaCadeia(c.Gatilho, "teste",
                           [&](TPassoCalculo p) { doc->Chamadas.push_back(std::string(NomePasso(p)) + "*"); });
        EXPECT_EQ(doc->Chamadas, c.Passos);
    }
    // Each answer is asked once, at the first step that waits for it, and holds for the later steps.
    std::vector<TCondicaoPasso> perguntas;
    doc->Chamadas.clear();
    // The owner's steps go to an empty callback here and leave no trace, so Chamadas shows only
    // which shared steps the answers let through.
    doc->ExecutaCadeia(
        TGatilhoCalculo::DescontoCabecalho, "teste", [](TPassoCalculo) {},
        [&](TCondicaoPasso pSe) {
            perguntas.push_back(pSe);
            // Refuses one condition only. The first TotalGeralPedido of the full line, the one
            // before CalculeTotal, drops out with it, while the one after CalculeTotal stays.
            return pSe != TCondicaoPasso::PlanoCalculado;
        });
    EXPECT_EQ(perguntas, (std::vector<TCondicaoPasso>{TCondicaoPasso::DescontoAceito, TCondicaoPasso::PlanoCalculado,
                                                      TCondicaoPasso::ParcelasDiferem}));
    EXPECT_EQ(doc->Chamadas, (V{"CalculeTotal", "TotalGeralPedido", "CalculaImpostos"}));
    // A step of the trigger's own without its owner is not done silently.
    doc->SoRegistra = false;
    try {
        // No callback is given, so the first step, GeraParcelas, has nobody to do it. The chain
        // must raise an error that names the step, not skip it.
        doc->ExecutaCadeia(TGatilhoCalculo::CamposPlano, "teste");
        FAIL() << "no error";
    } catch (const Exception& e) {
        EXPECT_STREQ(e.what(), "Operação não disponível nesta versão: TfrmPedix.GeraParcelas");
    }
    // The set step of the trigger does its work.
    doc->FPlanoPendente = false;
    doc->ExecutaCadeia(TGatilhoCalculo::ServicosAdicionais, "teste");
    EXPECT_FALSE(doc->FPlanoPendente);
    EXPECT_FALSE(doc->Chamadas.empty());
}

// The dialogs a trigger opens answer as the salesperson would: the DAV to copy is chosen, the grid of products
// is confirmed without adding any. The DAV search and the products grid are screens of other modules, which do not
// open here.
class TPedixGatilhos : public TPedixCalculo {
public:
    // Answers with the key of the same DAV the test opens, filling the three output arguments as a
    // confirmed search would.
    bool EscolheDav(std::string& CodFil, std::string& TipPed, std::string& NumPed) override {
        CodFil = "001", TipPed = "O", NumPed = "00000012";
        return true;
    }
    // Reports success without copying anything, so the handler goes on to its recalculation while
    // the rows on the screen stay as they were.
    bool CopiePedido(const std::string&, const std::string&, const std::string&) override { return true; }
    // The two lists run in parallel, with quantity 1 at the position of each product. An empty
    // Produtos still returns true, which is a grid confirmed with nothing chosen.
    bool SelecionaItensGrade(TStringList& pProdutos, TStringList& pQuantidades, const std::string&, const std::string&,
                             const std::string&, int, const std::string&, const std::string&,
                             const std::string&) override {
        for (const std::string& p : Produtos) {
            pProdutos.Add(p);
            pQuantidades.Add("1");
        }
        return true;
    }
    // The control that has the focus, as the salesperson left it.
    QWidget* Foco() const override { return FocoTeste ? FocoTeste : TPedixCalculo::Foco(); }

    std::vector<std::string> Produtos;
    // Not owned; it points to a control of the screen. While it is null, the screen's own focus is
    // used.
    QWidget* FocoTeste = nullptr;
};

// Each handler fires its trigger's line of the table, step by step in its order, the steps that wait for an
// answer as the handler answered.
TEST_F(TotaisPedix, HandlersOnTheScreenRunTheirTableLine) {
    using C = TCondicaoPasso;
    using G = TGatilhoCalculo;
    // The line of a trigger with the answers given; a handler that runs its line in parts gives several.
    struct TParte {
        G Gatilho;
        // The conditions the handler is expected to answer yes to. Unconditional steps need no
        // entry here.
        std::set<C> Respostas;
    };
    // Builds the expected names from the same table the screen uses, keeping the unconditional
    // steps and those whose condition was answered yes. Parts are joined in order, so an
    // unconditional step would appear once for each part that names its trigger.
    const auto linha = [](const std::vector<TParte>& pPartes) {
        std::vector<std::string> nomes;
        for (const TParte& parte : pPartes)
            for (const TPassoCadeia& p : PassosCalculo(parte.Gatilho))
                if (p.Se == C::Sempre || parte.Respostas.count(p.Se))
                    nomes.emplace_back(NomePasso(p.Passo));
        return nomes;
    };
    // The fixture's screen is destroyed before the replacement is built, so the two never exist
    // together. The raw pointer kept below only gives access to the test's own members; tela owns
    // the object.
    tela.reset();
    auto* gatilhos = new TPedixGatilhos;
    tela.reset(gatilhos);
    TdmPedix& dm = dmPedix();
    dm.AbreQueryPedido("001", "O", "00000012");
    dm.AbreQueryItens("001", "O", "00000012", "001", "1", "001", "IOR.NUMITE", false);
    dm.qr_Plano.Close();
    dm.qr_Plano.Open();
    tela->AbreQueryParcelas();
    ASSERT_EQ(dm.qr_Item.RecordCount(), 6);
    const std::string referencia = Trim(dm.qr_Item.FieldByName("REFPRO").AsString());
    TDataSet &cab = dm.qr_Pedido, &itens = dm.qr_Item;
    // Enters edit only when the header is not in it already, as an earlier case may have left it
    // open.
    const auto editaCabecalho = [&](const TValores& pValores) {
        if (cab.State() != dsEdit)
            cab.Edit();
        Define(cab, pValores);
    };
    // Posts the prepared values, so the handler starts from a row at rest and not from an edit the
    // preparation left open.
    const auto vaiAoItem = [&](int pNumIte, const TValores& pValores) {
        ASSERT_TRUE(itens.Locate("NUMITE", Variant(pNumIte)));
        Define(itens, pValores);
        itens.Post();
    };
    // The cases run in this order on one screen and inherit what earlier ones left, such as the
    // focus, the edit state and Editavel. Moving or removing one can change the start of those
    // after it.
    struct Caso {
        const char* Nome;
        std::vector<TParte> Partes;
        std::function<void()> Dispara;
    } casos[] = {
        {"FicharioChange",
         {{G::FicharioChange, {}}},
         [&] {
             Controle<QTabWidget>(*tela, "Fichario").setCurrentWidget(&Controle<QWidget>(*tela, "FichaDados"));
             // Changing the page can itself fire the handler. The record is emptied here so that
             // only the direct call below is compared; other cases clear it after their
             // preparation for the same reason.
             tela->Chamadas.clear();
             tela->FicharioChange();
         }},
        {"DoMudouPlano", {{G::DoMudouPlano, {}}}, [&] { tela->DoMudouPlano(); }},
        {"cb_CodCliExit",
         {{G::cb_CodCliExit, {}}},
         [&] {
             // The customer typed differs from the one the header was last confirmed for.
             Define(cab, {{"ORC_CHAVEPARCEIRO", Variant(std::string("-"))}});
             Controle<TMappedComboBox>(*tela, "cb_FilCli").SetValue(cab.FieldByName("FILCLI").AsString());
             Controle<QLineEdit>(*tela, "cb_CodCli")
                 .setText(QString::fromStdString(cab.FieldByName("CODCLI").AsString()));
             tela->Chamadas.clear();
             tela->cb_CodCliExit();
         }},
        {"gd_ItemExit", {{G::gd_ItemExit, {}}}, [&] { tela->gd_ItemExit(); }},
        {"ck_FreteManualClick",
         {{G::ck_FreteManualClick, {}}},
         [&] {
             Controle<QCheckBox>(*tela, "ck_FreteManual").setChecked(false);
             tela->Chamadas.clear();
             tela->ck_FreteManualClick();
         }},
        {"BtnSugProClick", {{G::BtnSugProClick, {}}}, [&] { tela->BtnSugProClick(); }},
        {"btnCopiaClick", {{G::btnCopiaClick, {}}}, [&] { tela->btnCopiaClick(); }},
        {"TrocaTabela", {{G::TrocaTabela, {}}}, [&] { tela->TrocaTabela("001", "1"); }},
        {"AtualizaTodosPrecos",
         {{G::AtualizaTodosPrecos, {}}},
         [&] { tela->AtualizaTodosPrecos("PRECOV", false, false); }},
        {"FormKeyDown F4 on the reference",
         {{G::FormKeyDown, {C::ItensNaGrade}}},
         [&] {
             Controle<QToolButton>(*tela, "btnBusca").setEnabled(false);
             // Names the reference field as the focused control, since no one has clicked on it in
             // a test. Produtos is still empty here, and the steps waiting for ItensNaGrade are
             // expected all the same.
             gatilhos->FocoTeste = &Controle<QLineEdit>(*tela, "edReferencia");
             int tecla = Qt::Key_F4;
             tela->FormKeyDown(tecla, Qt::NoModifier);
         }},
        {"ConfirmaGra",
         {{G::ConfirmaGra, {C::ItensNaGrade}}},
         [&] {
             // Takes back the focus set by the previous case and gives the grid one product that
             // exists, the reference read from the opened DAV.
             gatilhos->FocoTeste = nullptr;
             gatilhos->Produtos = {referencia};
             itens.Append();
             tela->ConfirmaGra(referencia, 1);
         }},
        {"CriaNovoItem",
         {{G::CriaNovoItem, {}}},
         [&] {
             // The case before appended a row, so the cursor is brought back to a known item
             // first.
             ASSERT_TRUE(itens.Locate("NUMITE", Variant(1)));
             tela->CriaNovoItem();
         }},
        {"DoCancelaItem",
         {{G::DoCancelaItem, {C::CancelamentoDoItem}}, {G::DoCancelaItem, {C::TotaisDoCancelamento}}},
         [&] {
             vaiAoItem(1, {{"FLGEST", Variant(std::string("A"))}, {"QTDITE", Variant(2.0)}});
             tela->DoCancelaItem();
         }},
        {"TotalizaServicosAdicionais",
         {{G::ServicosAdicionais, {}}},
         [&] {
             tela->AbreQueryServicosAdicionais();
             editaCabecalho({{"VLRSAD", Variant(7.0)}});
             tela->TotalizaServicosAdicionais();
         }},
        {"ed_VezesExit unchanged",
         {{G::CamposPlano, {}}},
         [&] {
             // Current and old value are equal, so leaving the field counts as no change and only
             // the unconditional steps are expected. The next case has 0.00 against 5.00 and gets
             // the conditional ones too.
             editaCabecalho({{"QTDPAR", Variant(2)}, {"OLD_QTDPAR", Variant(2)}});
             tela->ed_VezesExit();
         }},
        {"ed_SaldoExit changed",
         {{G::CamposPlano, {C::CampoDoPlanoMudou}}},
         [&] {
             editaCabecalho({{"QTDPAR", Variant(2)}, {"VLRPAR", Variant(0.0)}, {"OLD_VLRPAR", Variant(5.0)}});
             tela->ed_SaldoExit();
         }},
        {"ed_FreteExit unchanged",
         {{G::ed_FreteExit, {}}},
         [&] {
             editaCabecalho({{"VLRFRE", Variant(0.0)}, {"OLD_VLRFRE", Variant(0.0)}});
             tela->ed_FreteExit();
         }},
        {"ed_DescontoExit accepted",
         {{G::DescontoCabecalho, {C::DescontoAceito}}},
         [&] {
             // Queues a yes for the question the discount raises. The queue is emptied after the
             // call so that no answer is left for a later case.
             ambiente.Respostas = {idYes};
             // The discount goes from 0 to 5, which makes it a change, while both totals are 100.
             // Equal totals are why ParcelasDiferem is not among the expected answers.
             editaCabecalho({{"VLRDES_DESC", Variant(5.0)},
                             {"OLD_VLRDES", Variant(0.0)},
                             {"TAXDES_DESC", Variant(0.0)},
                             {"VLRTOT", Variant(100.0)},
                             {"VLRTOTPAR", Variant(100.0)}});
             Controle<QLineEdit>(*tela, "ed_Desconto").setText("5,00");
             Controle<QLineEdit>(*tela, "ed_Desconto2").setText("0,00");
             tela->ed_DescontoExit();
             ambiente.Respostas.clear();
         }},
        {"first quantity",
         {{G::CampoItemQuantidade, {}}, {G::CampoItemPreco, {}}},
         [&] {
             tela->Editavel = true;
             // Both quantities start at 0, so the 2 entered below is the item's first. The next
             // case starts at 2 and goes to 3, and must take the CampoItemServicos line instead of
             // the CampoItemQuantidade one.
             vaiAoItem(5,
                       {{"QTDITE", Variant(0.0)}, {"OLD_QTDITE", Variant(0.0)}, {"FLGEST", Variant(std::string("A"))}});
             itens.Edit();
             Define(itens, {{"QTDITE", Variant(2.0)}});
             tela->gd_ItemFieldChanged(itens.FieldByName("QTDITE"));
         }},
        {"changed quantity",
         {{G::CampoItemServicos, {}}, {G::CampoItemPreco, {}}},
         [&] {
             vaiAoItem(5, {{"QTDITE", Variant(2.0)},
                           {"OLD_QTDITE", Variant(2.0)},
                           {"AUX_QTDITE", Variant(2.0)},
                           {"FLGEST", Variant(std::string("A"))}});
             itens.Edit();
             Define(itens, {{"QTDITE", Variant(3.0)}});
             tela->gd_ItemFieldChanged(itens.FieldByName("QTDITE"));
         }},
        {"GravaOrcamento up to its first refusal",
         {{G::GravaOrcamento, {C::AposSugestoes}}},
         [&] { tela->GravaOrcamento(); }},
        {"LePedido",
         {{G::LePedido, {C::LeituraPlano}}, {G::LePedido, {C::LeituraFim}}},
         [&] {
             // Earlier cases leave the header in edit. That edit is dropped before the DAV is read
             // again, so their test values are not carried into it.
             if (cab.State() != dsBrowse)
                 cab.Cancel();
             TSessao& sessao = Sessao();
             sessao.ConfiguracaoAlterada = false;
             sessao.OperacoesDisponiveis = "O,S,P,";
             sessao.ValidadeOrcamento = 10;
             sessao.UsuarioFilial = "001";
             sessao.UsuarioCodigo = "000010";
             sessao.VendedorFilial = "001";
             sessao.VendedorCodigo = "000010";
             DefineConfig("Preco", "FilialPreco", std::string("001"));
             DefineConfig("Preco", "CodigoPreco", std::string("1"));
             // Sets the date relative to the current day, so the case does not depend on when the
             // tests run.
             dmGeral().Db.ExecSQL("UPDATE kv_orc SET datval = localtimestamp + interval '7 days'");
             tela->CarregaComboTipped();
             Controle<TMappedComboBox>(*tela, "cbTipOrc").SetValue("O");
             Controle<QLineEdit>(*tela, "EditCodigo").setText("00000012");
             tela->Chamadas.clear();
             tela->EditCodigoExit();
         }},
    };
    // Any other dialog is closed as the salesperson would cancel it.
    TModalDialogScope dialogos([](QDialog&) { return static_cast<int>(QDialog::Rejected); });
    // Recording only keeps the steps from changing the data, which lets one opened DAV serve the
    // whole list of cases.
    tela->SoRegistra = true;
    // The expected lines also hold the steps that belong to the trigger's owner, so these have to
    // be recorded as well.
    tela->RegistraProprios = true;
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.Nome);
        tela->Chamadas.clear();
        c.Dispara();
        EXPECT_EQ(tela->Chamadas, linha(c.Partes));
    }
    // The loop takes its expected names from the table itself. This one line is written out by
    // hand, so an empty or reordered table cannot agree with itself unnoticed.
    EXPECT_EQ(linha({{G::FicharioChange, {}}}),
              (std::vector<std::string>{"CalculaPlano", "CalculaImpostos", "CalculeFrete"}));
}

// Fixed values for the reference plans, and the titles it was asked for.
class TPlanosFixos : public IPlanosProduto {
public:
    // The arguments of the latest request joined by bars, so one comparison covers their values
    // and their order.
    std::string Pedido;
    TValoresPlanosReferencia CalculeTotal(const std::string& RefPro, const std::string& FilPre,
                                          const std::string& CodPre, const std::string& FilLog,
                                          const std::string& Titulo1, const std::string& Titulo2) override {
        Pedido = RefPro + "|" + FilPre + "|" + CodPre + "|" + FilLog + "|" + Titulo1 + "|" + Titulo2;
        // The same order as the item's fields in the test below: the two plan values, then their
        // two differences.
        return {1050.5, 980, 5, -2};
    }
    std::unique_ptr<IJanelaPlanosProduto> CriaJanela() override { return nullptr; }
    void MostraJanela(std::unique_ptr<IJanelaPlanosProduto>) override {}
};

// Checks the item's four plan fields twice: without configured plans they keep their values, and
// with two plans they take what the registered service returns.
TEST_F(TotaisDocumento, ReferencePlanValuesOfTheItem) {
    TDataSet& item = Dm().qr_Item;
    ASSERT_TRUE(item.Locate("NUMITE", Variant(3)));
    const char* campos[] = {"VLRPGT1", "VLRPGT2", "DES_VLRPGT1", "DES_VLRPGT2"};
    Define(item, {{"VLRPGT1", Variant(1.0)},
                  {"VLRPGT2", Variant(2.0)},
                  {"DES_VLRPGT1", Variant(3.0)},
                  {"DES_VLRPGT2", Variant(4.0)}});
    item.Post();
    // A "0" and a blank both count as no plan chosen. The values 1 to 4 posted above must then
    // come through untouched.
    DefineConfig("Config", "PlanoPagamento1", std::string("0"));
    DefineConfig("Config", "PlanoPagamento2", std::string(" "));
    doc->CalculaPlan1Plan2();
    for (int i = 0; i < 4; ++i)
        EXPECT_DOUBLE_EQ(item.FieldByName(campos[i]).AsFloat(), i + 1.0) << campos[i];

    TPlanosFixos planos;
    // The service is registered by reference to a local object, so it has to be removed again
    // before the test ends. That is done right after the one call that needs it.
    Registra<IPlanosProduto>(planos);
    DefineConfig("Config", "PlanoPagamento1", std::string("001000010"));
    DefineConfig("Config", "PlanoPagamento2", std::string("001000011"));
    // The column titles are what the service receives as plan titles, so they are set to
    // recognizable texts and looked for in the request.
    item.FieldByName("VLRPGT1").SetDisplayLabel("Entrada + 3 vezes");
    item.FieldByName("VLRPGT2").SetDisplayLabel("3 vezes sem entrada");
    doc->CalculaPlan1Plan2();
    Desregistra<IPlanosProduto>();
    std::string filPre, codPre;
    doc->TabelaUtilizada(filPre, codPre);
    // The expected price table comes from the document itself, not from a literal. The two bars in
    // a row mark the logistics branch argument, which is passed empty.
    EXPECT_EQ(planos.Pedido, Trim(item.FieldByName("REFPRO").AsString()) + "|" + filPre + "|" + codPre +
                                 "||Entrada + 3 vezes|3 vezes sem entrada");
    const double esperados[] = {1050.5, 980, 5, -2};
    for (int i = 0; i < 4; ++i) {
        EXPECT_DOUBLE_EQ(item.FieldByName(campos[i]).AsFloat(), esperados[i]) << campos[i];
        // The computed fields must be closed to typing once they are filled, so the write has to
        // lift that protection and restore it.
        EXPECT_TRUE(item.FieldByName(campos[i]).ReadOnly()) << campos[i];
    }
    // Drops what the calculation wrote to the current row, so no open edit is left for the
    // fixture's cleanup.
    item.Cancel();
}

} // namespace

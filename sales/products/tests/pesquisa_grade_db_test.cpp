// The grade search and the product values per payment plan against the private cluster, headless.
#include "sales/products/KVFLCGRA.h"

#include "platform/rtl/Format.h"
#include "platform/rtl/TIniFile.h"
#include "platform/rtl/TStringList.h"
#include "platform/ui/ModalDialog.h"
#include "platform/ui/TDbGrid.h"
#include "sales/foundation/FuncoesGerais.h"
#include "sales/products/KVDPLAPR.h"
#include "sales/products/KVFLOTPSQ.h"
#include "sales/products/KVFPLAPR.h"
#include "sales/products/ServicosProdutos.h"
#include "sales/products/tests/ProdutosTesteBanco.h"
#include "sales/products/tests/ServicosProdutosTeste.h"
#include "sales/shell/tests/TelaDesktop.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>

#include <filesystem>
#include <map>

namespace {

// The per-plan calculation over the rows of the documented figures.
TEST(PlanosProduto, ThePerPlanCalculationFollowsItsRoundingSteps) {
    // A fixed date keeps the due dates reproducible: 10 March plus 30 days is 9 April.
    const TDateTime hoje = EncodeDate(2026, 3, 10);
    // Three cases traced. 1 + 4: 100 + 10 % = 110, entry 20 % = 22, the remaining 88 / 4 = 22. 3 x
    // 33: 100 / 3 rounds to 33.33, and the entry takes the rest, 100 - 2 x 33.33 = 33.34. Entry
    // -1: the entry is 100 / 4 = 25 and the remaining 75 is again divided by 4, giving 18.75.
    struct Caso {
        const char* Nome;
        TTermosPlano Plano;
        double Base, PrecoPlano;
        bool Grava;
        int Parcelas;
        double Parcela, Entrada, Total;
    } casos[] = {
        {"1 + 4 with a 20 % entry and 10 % increase", {5, 20, 10, false, false, 30}, 100, 0, true, 4, 22, 22, 110},
        {"3 x 33: the difference in the entry", {3, 33, 0, false, false, 30}, 100, 0, true, 2, 33.33, 33.34, 100},
        {"-1 over 4 instalments divides by 4", {4, -1, 0, false, false, 30}, 100, 0, true, 4, 18.75, 25, 100},
        {"an entry amount above the total shows zeros", {4, 50, 0, false, true, 30}, 40, 0, false, 0, 0, 0, 0},
        {"a plan price under JURTOT replaces base and increase",
         {3, 0, 10, true, false, 30},
         100,
         80,
         true,
         3,
         26.67,
         0,
         80.01},
        {"a plan price without JURTOT divides nothing", {3, 0, 10, false, false, 30}, 100, 80, true, 3, 0, 0, 0},
        {"the cash plan", {0, 0, 0, false, false, 0}, 57.5, 0, true, 0, 0, 57.5, 57.5},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.Nome);
        const TTotaisPlano v = CalculeTotaisPlano(c.Plano, c.Base, c.PrecoPlano, hoje);
        EXPECT_EQ(v.Grava, c.Grava);
        // A plan that is not to be recorded has no figures to compare; the entry of 50 on a base
        // of 40 ends here.
        if (!v.Grava)
            continue;
        EXPECT_EQ(v.QtdParcelas, c.Parcelas);
        EXPECT_NEAR(v.ValorParcela, c.Parcela, 1e-9);
        EXPECT_NEAR(v.ValorEntrada, c.Entrada, 1e-9);
        // The total is rebuilt from rounded instalments, so it can differ from the price: 3 x
        // 26.67 = 80.01 for a plan price of 80.
        EXPECT_NEAR(v.Total(), c.Total, 1e-9);
        EXPECT_EQ(v.PrimeiraParcela.Val, IncDay(hoje, c.Plano.PRAIDE).Val);
    }
    // The divisor depends on the entry percentage and the instalments together: -1 with 4
    // instalments keeps 4, 34 with 2 counts the entry as a third part and gives 3, and 33 with 3
    // gives 0.
    EXPECT_EQ(FazDivide({4, -1, 0, false, false, 0}, 4), 4);
    EXPECT_EQ(FazDivide({3, 34, 0, false, false, 0}, 2), 3);
    EXPECT_EQ(FazDivide({4, 33, 0, false, false, 0}, 3), 0);
}

TEST(PlanosProduto, TheCategoryFilterKeepsThePlansWithoutCategories) {
    // With no category given, a plan must have all three columns null to pass.
    EXPECT_EQ(MontaFiltroCategorias("", "", ""), "(CATEG1 IS NULL AND CATEG2 IS NULL AND CATEG3 IS NULL)");
    EXPECT_EQ(MontaFiltroCategorias("2", "", ""),
              "(CATEG1 = 2 OR CATEG1 IS NULL)  OR (CATEG1 IS NULL AND CATEG2 IS NULL AND CATEG3 IS NULL)");
    // Given categories are joined with AND, and each one also accepts a null in its column. AND
    // binds tighter than OR, so the closing group stands as an alternative of its own and lets
    // plans without categories through whatever was asked.
    EXPECT_EQ(MontaFiltroCategorias("", "5", "7"), "(CATEG2 = 5 OR CATEG2 IS NULL)  AND (CATEG3 = 7 OR CATEG3 IS NULL) "
                                                   " OR (CATEG1 IS NULL AND CATEG2 IS NULL AND CATEG3 IS NULL)");
}

TEST(PesquisaGrade, TheMultipleIsCheckedInHundredths) {
    // Working in hundredths turns the remainder into whole-number arithmetic: 0.3 against 0.25 is
    // 30 against 25, remainder 5, so it fails and 50, that is 0.5, is suggested. 1 against 0.5 is
    // 100 against 50 and passes.
    struct Caso {
        double Qtd, Multiplo;
        bool Arredonda, Passa;
        double Sugerida;
    } casos[] = {
        {5, 2, true, false, 6},   {0.3, 0.25, true, false, 0.5}, {1, 0.5, true, true, 1},
        {1, 0.5, false, true, 1}, {1, 3, false, false, 3},       {6, 2, false, true, 6},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(std::to_string(c.Qtd) + " / " + std::to_string(c.Multiplo));
        const TChecagemMultiplo r = ChecaMultiplo("Cimento", c.Qtd, c.Multiplo, c.Arredonda);
        EXPECT_EQ(r.Passa, c.Passa);
        EXPECT_NEAR(r.Sugerida, c.Sugerida, 1e-9);
        // An empty Erro and Passa must agree, so a caller may test either one.
        EXPECT_EQ(r.Erro.empty(), c.Passa);
    }
    // The block ends with an empty line, so the blocks of several products can be joined into one
    // message.
    EXPECT_EQ(ChecaMultiplo("Cimento", 5, 2, true).Erro,
              "- Cimento\r\nMúltiplo: 2 / Informada: 5 / Sugerida: 6\r\n\r\n");
    // Without rounding the text leaves the suggestion out, although Sugerida still holds 3 for
    // this case in the table above.
    EXPECT_EQ(ChecaMultiplo("Cimento", 1, 3, false).Erro, "- Cimento\r\nMúltiplo: 3 / Informada: 1\r\n\r\n");
}

// Base of the tests on the shared frmAchaGra dialog. Dialogo installs the action that plays the
// user, PesquisaBasica fills the result, Marca ticks rows, Linhas reads them, and Seleciona makes
// the multi-select call that opens the dialog. As the dialog instance and several settings outlive
// a test, SetUp resets the price table and the shared records.
class GradeDb : public korvel::test::ProdutosBanco {
protected:
    void SetUp() override {
        ProdutosBanco::SetUp();
        Exec("SELECT carrega_demo_pesquisa_grade()");
        Sessao().Config["PRECO.FILIALPRECO"] = "001";
        Sessao().Config["PRECO.CODIGOPRECO"] = "1";
        ValoresPlanosProduto() = {};
        korvel::test::ValoresPedixTeste() = {};
    }
    void TearDown() override {
        // The record may hold lambdas that capture locals of the finished test, so it is emptied
        // before anything else is torn down.
        korvel::test::LimpaValoresPedixTeste();
        ProdutosBanco::TearDown();
    }
    // Shows the dialog through pAcao, which returns the modal result.
    static TModalDialogScope Dialogo(std::function<int(TfrmAchaGra&)> pAcao) {
        // The returned scope must be kept in a named variable until the dialog has been opened,
        // since its lifetime is what keeps the action installed.
        return TModalDialogScope([pAcao](QDialog& d) {
            // The cast to a reference throws if another dialog opens, so the action cannot run on
            // the wrong form.
            auto& g = dynamic_cast<TfrmAchaGra&>(d);
            g.FormShow();
            // The result is taken before FormClose and handed on afterwards, so the form's closing
            // step runs for accepted and rejected dialogs alike.
            const int r = pAcao(g);
            g.FormClose();
            return r;
        });
    }
    // The basic-reference search of every reference starting with pRef.
    static void PesquisaBasica(TfrmAchaGra& d, const std::string& pRef) {
        // Full clearing first, so that filters left in the shared dialog by an earlier search do
        // not narrow this one. pRef may carry wildcards: "%" lists every reference.
        d.LimpaFiltros(true);
        d.ckREFBAS->setChecked(true);
        d.edREFBAS->setText(QString::fromStdString(pRef));
        d.btPesquisarClick();
    }
    static std::map<std::string, std::vector<std::string>> Linhas(TfrmAchaGra& d,
                                                                  const std::vector<std::string>& pCampos) {
        std::map<std::string, std::vector<std::string>> linhas;
        TDataSet& g = d.dm.qrDin_Grade;
        // A search that stopped at a check leaves the data set closed; the empty map then stands
        // for no rows.
        if (!g.Active())
            return linhas;
        for (g.First(); !g.Eof(); g.Next())
            for (const std::string& c : pCampos)
                linhas[g.FieldByName("REFPRO").AsString()].push_back(g.FieldByName(c).AsString());
        return linhas;
    }
    static void Marca(TfrmAchaGra& d, const std::string& pRef, double pQtd) {
        TDataSet& g = d.dm.qrDin_Grade;
        // A failing ASSERT leaves this helper but not the calling test, which goes on with the row
        // unmarked.
        ASSERT_TRUE(g.Locate("REFPRO", Variant(pRef))) << pRef;
        g.Edit();
        // VIRTUAL is the tick column. It is set together with the quantity in one Edit and Post,
        // as OK reads both from the row.
        g.FieldByName("VIRTUAL").SetAsString("T");
        g.FieldByName("QTDITE").SetAsFloat(pQtd);
        g.Post();
    }
    bool Seleciona(TStringList& pRefs, TStringList& pQtds, const std::string& pNumLot = "") {
        // Fixed here are branch 001, price table 001/1 and payment plan 001/000001. The flag after
        // the payment code stays false; the mode 0 test below makes the same call with true and
        // table 2.
        return frmAchaGra().SelecionaItensGrade(pRefs, pQtds, "1", false, "001", "001", 1, "001", "000001", false,
                                                false, false, "", "", pNumLot);
    }
};

TEST_F(GradeDb, ThePlansOfAProductFollowTheCalculationAndTheCategories) {
    // The two titles choose which plans fill the Plano1 and Plano2 values of the shared record.
    korvel::test::ValoresPedixTeste().Titulo1 = [] { return std::string("1 + 4 com entrada"); };
    korvel::test::ValoresPedixTeste().Titulo2 = [] { return std::string("3 x 33"); };
    TfrmPlanoseProdutos f;
    ASSERT_TRUE(f.apresentaProduto("CIM-20", "001", "1", true, "", "", "", false, "", ""));
    TDataSet& planos = f.dm.qr_Plano;
    std::map<std::string, std::string> vistos;
    for (planos.First(); !planos.Eof(); planos.Next())
        vistos[planos.FieldByName("APEPGT").AsString()] = planos.FieldByName("PED_VLRTOT").AsString();
    EXPECT_EQ(vistos.count("CAT2"), 0u) << "a search without categories sees no category plan";
    ASSERT_EQ(vistos.count("1+4"), 1u);
    // 25.50 + 10 %: 28.05, 4 instalments of 5.61 and an entry of 5.61
    ASSERT_TRUE(planos.Locate("APEPGT", Variant(std::string("1+4"))));
    EXPECT_EQ(planos.FieldByName("PED_QTDPAR").AsInteger(), 4);
    EXPECT_NEAR(planos.FieldByName("PED_VLRPAR").AsFloat(), 5.61, 1e-9);
    EXPECT_NEAR(planos.FieldByName("PED_VLRENT").AsFloat(), 5.61, 1e-9);
    // These values are a side effect of apresentaProduto: the plan named by Titulo1 leaves 28.05
    // and its 10 % increase, the one named by Titulo2 leaves the price of 25.5 without increase.
    EXPECT_NEAR(ValoresPlanosProduto().ValorPlano1, 28.05, 1e-9);
    EXPECT_NEAR(ValoresPlanosProduto().PercPlano1, 10, 1e-9);
    EXPECT_NEAR(ValoresPlanosProduto().ValorPlano2, 25.5, 1e-9);
    EXPECT_NEAR(ValoresPlanosProduto().ValorAVista, 25.5, 1e-9);
    EXPECT_EQ(f.DBVlrItem->text().toStdString(), "R$ 25,50");
    EXPECT_EQ(f.DBREFPRO->text().toStdString(), "CIM-20");

    // a customer of category 2 sees its plan and those without categories
    ASSERT_TRUE(f.apresentaProduto("CIM-20", "001", "1", false, "2", "", "", false, "", ""));
    // The same list now holds CAT2 and 1+4, so a category adds its plans to the open ones and does
    // not replace them.
    EXPECT_TRUE(planos.Locate("APEPGT", Variant(std::string("CAT2"))));
    EXPECT_TRUE(planos.Locate("APEPGT", Variant(std::string("1+4"))));

    // without a cash plan the cash value keeps the last one
    Exec("UPDATE kv_pla SET codext = NULL");
    // The product changes to a shirt, yet the cash value still expected is the cement's 25.5: a
    // caller that reads ValorAVista must know it can stem from an earlier product.
    ASSERT_TRUE(f.apresentaProduto("CAM-PR-P", "001", "1", false, "", "", "", false, "", ""));
    EXPECT_NEAR(ValoresPlanosProduto().ValorAVista, 25.5, 1e-9);
    // An unknown reference is reported by the return value.
    EXPECT_FALSE(f.apresentaProduto("NAO-EXISTE", "001", "1", false, "", "", "", false, "", ""));
}

TEST_F(GradeDb, ATintItemTakesTheFormulaPriceAndTexts) {
    std::string consulta;
    korvel::test::ValoresPedixTeste().PrecoTinta = [&](const std::string& f, const std::string& s,
                                                       const std::string& fp, const std::string& cp) {
        // Joins the four arguments into one text, so a single comparison below shows which formula
        // and which price table were asked for.
        consulta = f + "|" + s + "|" + fp + "|" + cp;
        return TPrecoTintaPedix{"Tinta Azul", "Fórmula 7", 200};
    };
    TfrmPlanoseProdutos f;
    // The last three arguments make it a tint item with formula 001/7; price table 001/1 comes
    // from the arguments before them.
    ASSERT_TRUE(f.apresentaProduto("CAM-PR-M", "001", "1", false, "", "", "", true, "001", "7"));
    EXPECT_EQ(consulta, "001|7|001|1");
    EXPECT_EQ(f.DBDescricao->text().toStdString(), "Tinta Azul");
    TDataSet& planos = f.dm.qr_Plano;
    // CAM-PR-M has a promotion, yet the formula's price counts with no plan price: 200 + 10 %
    ASSERT_TRUE(planos.Locate("APEPGT", Variant(std::string("1+4"))));
    EXPECT_NEAR(planos.FieldByName("PED_VLRTOT").AsFloat(), 220, 1e-9);
}

TEST_F(GradeDb, AGradeReferenceOrTryAllCodeIsTakenWithoutTheDialog) {
    int mostrados = 0;
    auto escopo = Dialogo([&](TfrmAchaGra&) {
        // Counts openings and rejects at once, so a search that should need no dialog cannot hang,
        // and shows up in the count.
        ++mostrados;
        return int(QDialog::Rejected);
    });
    TfrmAchaGra& d = frmAchaGra();
    std::string ref = "CAM-PR-P";
    EXPECT_TRUE(d.PesquisaGrade(ref));
    EXPECT_EQ(ref, "CAM-PR-P");
    // A basic reference, a bar code and a bar code with a wildcard. With try-all each is accepted
    // and handed back as typed.
    for (const char* typed : {"CIM", "7891000000019", "789100000001%"}) {
        ref = typed;
        EXPECT_TRUE(d.PesquisaGrade(ref, "", true)) << typed;
        EXPECT_EQ(ref, typed);
        std::string f, c, cor, tam;
        // Accepted does not mean resolved: none of the three yields a grade key, so the caller
        // still has to look up the cell itself.
        EXPECT_FALSE(TfrmAchaGra::ObtemPKGrade(ref, f, c, cor, tam)) << typed;
    }
    // Checked before the next call, which must be the first one to open the dialog.
    EXPECT_EQ(mostrados, 0);
    ref = "CIM";
    EXPECT_FALSE(d.PesquisaGrade(ref)) << "without try-all a basic reference opens the dialog";
    EXPECT_EQ(mostrados, 1);
    EXPECT_TRUE(d.LocalizaReferencia("CIM-20", "", "T"));
    EXPECT_FALSE(d.LocalizaReferencia("CAM-PR-P", "", "T"));
}

TEST_F(GradeDb, SingleChoiceReturnsTheCurrentRowAndComplainsWithoutOne) {
    auto escopo = Dialogo([](TfrmAchaGra& d) {
        // The first OK comes before any search: it leaves the message checked below and the dialog
        // goes on. The second, on a chosen row, sets the result that is returned.
        d.btOKClick();
        PesquisaBasica(d, "CIM");
        EXPECT_TRUE(d.dm.qrDin_Grade.Locate("REFPRO", Variant(std::string("CIM-20"))));
        // The selection handler is called by hand after the cursor was moved in code, before OK
        // takes the row.
        d.GridItensChanged();
        d.btOKClick();
        return d.result();
    });
    std::string ref;
    EXPECT_TRUE(frmAchaGra().PesquisaGrade(ref));
    EXPECT_EQ(ref, "CIM-20");
    EXPECT_EQ(Textos(), std::vector<std::string>{"Nenhum item de grade foi selecionado"});
}

TEST_F(GradeDb, TheSearchChecksComeInOrderAndStopTheSearch) {
    struct Caso {
        std::function<void(TfrmAchaGra&)> Prepara;
        std::string Mensagem;
    } casos[] = {
        {[](TfrmAchaGra& d) { d.CheckBoxRef->setChecked(true); }, "Entre com o código da referência"},
        {[](TfrmAchaGra& d) { d.ckREFBAS->setChecked(true); }, "Entre com o código da referência básica"},
        {[](TfrmAchaGra& d) { d.ckREFEAN->setChecked(true); }, "Entre com o código da referência de venda"},
        {[](TfrmAchaGra& d) { d.ckREFFOR->setChecked(true); }, "Entre com o código da referência fornecedor"},
        {[](TfrmAchaGra& d) { d.CheckBoxProdutor->setChecked(true); }, "Entre com a Filial e o Produtor"},
        {[](TfrmAchaGra& d) { d.ckFornecedor->setChecked(true); }, "Entre com a Filial e o Fornecedor"},
        {[](TfrmAchaGra& d) { d.ckPrecoVenda->setChecked(true); }, "Informe o preço do venda inicial."},
        {[](TfrmAchaGra& d) {
             d.ckPrecoVenda->setChecked(true);
             d.edPrecoDe->setText("10");
         },
         "Informe o preço do venda final."},
        {[](TfrmAchaGra& d) {
             d.ckPrecoVenda->setChecked(true);
             d.edPrecoDe->setText("10");
             d.edPrecoAte->setText("5");
         },
         "O preço do venda inicial não pode ser maior que o final."},
        {[](TfrmAchaGra&) {}, "Preencha pelo menos uma das condições ao lado antes de iniciar a pesquisa"},
        {[](TfrmAchaGra& d) { d.edGradeInicia->setText("CA"); },
         "Esta pesquisa fará uma busca demorada. Confirma mesmo assim?"},
    };
    auto escopo = Dialogo([&](TfrmAchaGra& d) {
        // One opening runs all the cases, so each pass has to undo what the previous one ticked or
        // typed.
        for (const Caso& c : casos) {
            ambiente.Mensagens.clear();
            // 7 is No. It is meant for the last case, where the short beginning "CA" raises the
            // slow-search question; declining must leave the result closed like a failed check.
            ambiente.Respostas = {7};
            d.LimpaFiltros(true);
            d.ckREFFOR->setChecked(false); // the full clearing leaves the supplier reference alone
            // Both edits are emptied as well, since the cases on missing codes expect a ticked box
            // beside an empty field.
            d.edREFBAS->clear();
            d.edReferencia->clear();
            c.Prepara(d);
            d.btPesquisarClick();
            // Exactly one message per case shows that the search stops at the first condition that
            // fails.
            EXPECT_EQ(Textos(), std::vector<std::string>{c.Mensagem});
            EXPECT_FALSE(d.dm.qrDin_Grade.Active()) << c.Mensagem;
        }
        return int(QDialog::Rejected);
    });
    std::string ref;
    EXPECT_FALSE(frmAchaGra().PesquisaGrade(ref));
}

TEST_F(GradeDb, TheMultiSelectChecksTheMultiplesOfTheMarkedRows) {
    // Turns on rounding for the company, which brings the suggested quantity into the message.
    Exec("UPDATE kv_cfg SET arredondam = 'T'");
    TStringList refs, qtds;
    std::string colunas;
    auto escopo = Dialogo([&](TfrmAchaGra& d) {
        // "C%" brings the shirts and the cement into one result, which the test needs to mark a
        // valid and an invalid row together.
        PesquisaBasica(d, "C%");
        for (const TColumnLine& l : d.GridItens->CurrentLines())
            colunas += l.FieldName + ",";
        Marca(d, "CAM-PR-P", 1);
        // 5 is no multiple of 2, so 6 is suggested. The queued No then drops this row, while
        // CAM-PR-P with its quantity of 1 must survive.
        Marca(d, "CIM-20", 5);
        ambiente.Respostas = {7};
        d.btOKClick();
        return d.result();
    });
    ASSERT_TRUE(Seleciona(refs, qtds));
    // The 27 characters cover the first three columns and the start of the fourth: the
    // multi-select puts the tick and the quantity ahead of the reference.
    EXPECT_EQ(colunas.substr(0, 27), "VIRTUAL,QTDITE,REFPRO,SIGNA");
    ASSERT_EQ(ambiente.Mensagens.size(), 1u);
    EXPECT_NE(ambiente.Mensagens[0].Text.find("Múltiplo: 2 / Informada: 5 / Sugerida: 6"), std::string::npos);
    EXPECT_EQ(ambiente.Mensagens[0].Text.rfind("Os seguintes produtos estão com a quantidade múltipla incorreta:", 0),
              0u);
    // The two lists run in parallel, the quantity at an index belonging to the reference at the
    // same index. Text ends each entry with a line break, hence the trailing one.
    EXPECT_EQ(refs.Text(), "CAM-PR-P\r\n");
    EXPECT_EQ(qtds.Text(), "1\r\n");
    EXPECT_FALSE(frmAchaGra().dm.qrDin_Grade.Active()) << "the result closes with the call";
}

TEST_F(GradeDb, TheSingleRowQuestionOffersTheSuggestionAndNothingMarkedTakesTheCurrentRow) {
    Exec("UPDATE kv_pro SET qtdmul = 3 WHERE codmat = '000802'");
    TStringList refs, qtds;
    auto escopo = Dialogo([&](TfrmAchaGra& d) {
        PesquisaBasica(d, "CIM");
        Marca(d, "CIM-20", 1);
        // 6 is Yes: with a multiple of 3 the typed 1 is replaced by the suggested 3, the quantity
        // expected below.
        ambiente.Respostas = {6};
        d.btOKClick();
        return d.result();
    });
    ASSERT_TRUE(Seleciona(refs, qtds));
    ASSERT_EQ(ambiente.Mensagens.size(), 1u);
    EXPECT_EQ(ambiente.Mensagens[0].Text,
              "A quantidade informada para o produto deve ser um número múltiplo do número: 3.\r\nO sistema sugere 3. "
              "Deseja adicionar essa quantidade ao item?\r\n\r\nCaso não seja informada uma quantidade múltipla "
              "válida, o item não será adicionado.");
    EXPECT_EQ(refs.Text(), "CIM-20\r\n");
    EXPECT_EQ(qtds.Text(), "3\r\n");

    // OK with no row ticked takes the current row, as a double click does
    Exec("UPDATE kv_pro SET qtdmul = 0 WHERE codmat = '000802'");
    std::string atual;
    // Installed while the first scope is still alive; the newest action is the one that the next
    // dialog runs.
    auto nada = Dialogo([&](TfrmAchaGra& d) {
        PesquisaBasica(d, "C%");
        // Moves to the last row, so that taking the first row by default would be noticed.
        d.dm.qrDin_Grade.Last();
        atual = d.dm.qrDin_Grade.FieldByName("REFPRO").AsString();
        d.btOKClick();
        return d.result();
    });
    // Leftovers from the caller must be gone after the call; otherwise the text and the count
    // below would not match.
    refs.Add("x");
    qtds.Add("y");
    EXPECT_TRUE(Seleciona(refs, qtds));
    EXPECT_EQ(refs.Text(), atual + "\r\n");
    EXPECT_EQ(qtds.Count(), 1);
    Exec("UPDATE kv_pro SET qtdmul = 3 WHERE codmat = '000802'");

    // a quantity typed as 0 keeps the one the row had
    auto zero = Dialogo([&](TfrmAchaGra& d) {
        PesquisaBasica(d, "CIM");
        Marca(d, "CIM-20", 6);
        TDataSet& g = d.dm.qrDin_Grade;
        g.Edit();
        // The field refuses the 0 with EAbort before it is stored. The row stays in edit mode and
        // can be posted with its 6, which is a multiple of 3 and raises no question.
        EXPECT_THROW(g.FieldByName("QTDITE").SetAsFloat(0), EAbort);
        g.Post();
        EXPECT_EQ(g.FieldByName("QTDITE").AsFloat(), 6);
        d.btOKClick();
        return d.result();
    });
    EXPECT_TRUE(Seleciona(refs, qtds));
    EXPECT_EQ(qtds.Text(), "6\r\n");

    // a double click marks the row under it before the OK step
    auto duplo = Dialogo([&](TfrmAchaGra& d) {
        PesquisaBasica(d, "CIM");
        d.GridItensDblClick();
        return d.result();
    });
    // Yes is queued for the multiple question, which the multiple of 3 set again above can raise
    // for the row's own quantity.
    ambiente.Respostas = {6};
    EXPECT_TRUE(Seleciona(refs, qtds));
    EXPECT_EQ(refs.Text(), "CIM-20\r\n");
}

TEST_F(GradeDb, ModeSevenRowsShowPackagesDepositKitAndPromotionalPrices) {
    // With desipi on, the displayed price includes IPI: the cement goes from 25.50 to 28.05.
    Exec("UPDATE td_fil SET desipi = 'T' WHERE codfil = '001'");
    // Gives the box CAM-PR-CX a price. This mode leaves out cells without one, as CAM-BR-CX shows
    // at the end.
    Exec("INSERT INTO kv_pre (filpre, codpre, filmat, codmat, codcor, codtam, precov, flgest, sequen) "
         "VALUES ('001', 1, '001', '000801', 'PR', 'CX', 50, 'T', 'B11')");
    // a second valid promotion of CAM-PR-M: one row, the lower price
    Exec("INSERT INTO kv_cpm (codfil, sequen, filmat, codmat, codcor, codtam, datini, datfim, precpm, filpre, seqpre) "
         "VALUES ('001', 'P2', '001', '000801', 'PR', 'M', trunc(agora()) - 1, trunc(agora()) + 1, 13, '001', 'B2')");
    TStringList refs, qtds;
    std::map<std::string, std::vector<std::string>> linhas;
    auto escopo = Dialogo([&](TfrmAchaGra& d) {
        PesquisaBasica(d, "%");
        // Fixes the indexes used below: 0 is SALREA, 1 is SALDEP and 2 is PRECOV. The rows are
        // read before Marca changes any of them.
        linhas = Linhas(d, {"SALREA", "SALDEP", "PRECOV"});
        QDir().mkpath(QString::fromStdString((std::filesystem::path(KORVEL_BINARY_DIR) / "screenshots").string()));
        Marca(d, "CAM-PR-P", 2);
        Marca(d, "CIM-20", 4);
        d.resize(1400, 600);
        d.grab().save(QString::fromStdString(
            (std::filesystem::path(KORVEL_BINARY_DIR) / "screenshots" / "pesquisa_grade_modo7.png").string()));
        // The rows are already copied, so the dialog is rejected and the call has to return false.
        return int(QDialog::Rejected);
    });
    EXPECT_FALSE(Seleciona(refs, qtds));
    // the box of 4 counts the 10 units less 1 reserved of M in packages
    ASSERT_EQ(linhas.count("CAM-PR-CX"), 1u);
    // (10 - 1) / 4 = 2.25, and whole packages count: 2.
    EXPECT_EQ(linhas["CAM-PR-CX"][0], "2");
    // the deposit branch 002 holds 7 less 2 of CAM-PR-P
    ASSERT_EQ(linhas.count("CAM-PR-P"), 1u);
    EXPECT_EQ(linhas["CAM-PR-P"][1], "5");
    // the kit: two cement bags make one kit
    ASSERT_EQ(linhas.count("KIT-01"), 1u);
    EXPECT_EQ(linhas["KIT-01"][0], "1");
    // promotion plus IPI (the cement's 10 %), one row per reference
    ASSERT_EQ(linhas.count("CAM-PR-M"), 1u);
    // Of the two promotions valid today the inserted 13 wins, and the count of one key with this
    // price shows no second cell under another reference.
    EXPECT_NEAR(StrToFloat(linhas["CAM-PR-M"][2]), 13, 1e-9);
    EXPECT_NEAR(StrToFloat(linhas["CIM-20"][2]), 28.05, 1e-9);
    // without PREZER: the unavailable price row and the cell without a price are left out
    EXPECT_EQ(linhas.count("CAM-BR-M"), 0u);
    EXPECT_EQ(linhas.count("CAM-BR-CX"), 0u);
}

TEST_F(GradeDb, ModeZeroListsTheDefaultTableAndABonusSearchDoesNotStayInTheMultiSelect) {
    // the caller's table 001/2 prices only CAM-PR-P; mode 0 keeps to the company's table 001/1
    std::map<std::string, std::vector<std::string>> bonus, dav;
    // One action serves both calls; MultiSelecao tells which of them is running and so which map
    // to fill.
    auto escopo = Dialogo([&](TfrmAchaGra& d) {
        PesquisaBasica(d, "%");
        if (d.MultiSelecao())
            dav = Linhas(d, {"PRECOV"});
        else
            bonus = Linhas(d, {"PRECOV"});
        return int(QDialog::Rejected);
    });
    std::string ref;
    // The final "T" limits the search to bonus items, which leaves CIM-20 alone in the result.
    EXPECT_FALSE(frmAchaGra().PesquisaGrade(ref, "", false, false, false, false, "T"));
    EXPECT_EQ(bonus.size(), 1u);
    EXPECT_EQ(bonus.count("CIM-20"), 1u);
    TStringList refs, qtds;
    // Opens the same dialog instance again, this time with price table 2 and mode 0. A bonus
    // filter left over from the previous call would again reduce the result to one row.
    EXPECT_FALSE(frmAchaGra().SelecionaItensGrade(refs, qtds, "1", false, "001", "001", 2, "001", "000001", true, false,
                                                  false, "", "", ""));
    EXPECT_GT(dav.size(), 3u) << "every cell again";
    EXPECT_EQ(dav.count("CAM-BR-M"), 1u) << "mode 0 lists the unavailable price rows";
    EXPECT_EQ(dav.count("CAM-PR-CX"), 0u) << "and only the cells priced in the company's table";
}

TEST_F(GradeDb, CriteriaCombinationsRunWithEveryValueBound) {
    // Gives each criterion a recognizable value such as XREF, so that finding it in the SQL text
    // proves it was written into the statement and not bound. Values too short to tell from
    // ordinary SQL, like the "3" of CodLpc, are set but not searched for.
    TCriteriosGrade c;
    c.Ativos = c.ReferenciaGrade = c.ReferenciaBasica = c.ReferenciaVenda = c.ReferenciaFornecedor = true;
    c.Referencia = "XREF";
    c.RefBas = "XBAS";
    c.RefEan = "XEAN";
    c.RefFor = "XFOR";
    c.NomeInicia = "XNI";
    c.NomeContem = "XNC";
    c.EspInicia = "XEI";
    c.EspContem = "XEC";
    c.Divisao = "XDIV";
    c.Subdivisao = "XSUB";
    c.MarcaInicia = "XMI";
    c.MarcaContem = "XMC";
    c.Palavras = "XPAL";
    c.Produtor = c.Fornecedor = c.FornecedorDaReferencia = c.Controlado = c.ProprioTerceiro = c.Classificacao =
        c.Preco = true;
    c.FilMar = "XFM";
    c.CodMar = "XCM";
    c.FilFor = "XFF";
    c.CodFor = "XCF";
    c.Depart = "XDEP";
    c.Classes = {"XC1", "XC2", "XC3", "XC4"};
    c.CodLpc = "3";
    c.IIPTPR = "P";
    c.FilCla = "XFC";
    c.SeqCla = "XSC";
    c.PrecoDe = 1.25;
    c.PrecoAte = 9.75;
    TDbDataSet q(&dmGeral().Db);
    // Two modes, five orders and all or no criteria make 20 statements. Each is opened, so the
    // server checks the syntax and the types of its parameters too.
    for (int modo : {0, 7})
        for (int ordem = 0; ordem < 5; ++ordem)
            for (bool tudo : {true, false}) {
                SCOPED_TRACE(std::to_string(modo) + "/" + std::to_string(ordem) + (tudo ? " all" : " none"));
                TCriteriosGrade usado = tudo ? c : TCriteriosGrade{};
                usado.Ordem = ordem;
                TContextoGrade x;
                x.Modo = modo;
                x.Tipo = tudo ? "XTIPO" : "";
                // Tied to tudo like the type and the lot, so the runs without criteria also leave
                // out these optional parts of the statement.
                x.ExcluiTipo1 = tudo;
                x.NumLot = tudo ? "XLOTE" : "";
                x.CODFIL = "001";
                x.FILDEP = "002";
                x.FILPRE = "001";
                x.CODPRE = 1;
                x.FILPGT = "001";
                x.CODPGT = "000001";
                x.FilialLogin = "001";
                // Rebuilds the text and parameters on the same query, which is why every pass ends
                // with a Close.
                MontaPesquisaGrade(q, usado, x);
                const std::string texto = q.SQL().Text();
                for (const char* v : {"XREF", "XBAS", "XEAN", "XFOR",  "XNI",   "XNC",  "XEI", "XEC", "XDIV",
                                      "XSUB", "XMI",  "XMC",  "XPAL",  "XFM",   "XCM",  "XFF", "XCF", "XDEP",
                                      "XC1",  "XFC",  "XSC",  "XTIPO", "XLOTE", "1.25", "9.75"})
                    EXPECT_EQ(texto.find(v), std::string::npos) << v;
                EXPECT_NO_THROW(q.Open());
                // No product carries the X markers, so the runs with every criterion must come
                // back empty.
                EXPECT_EQ(q.RecordCount(), tudo ? 0 : q.RecordCount());
                q.Close();
            }
    TContextoGrade oracle;
    oracle.Oracle = true;
    TCriteriosGrade palavras;
    palavras.Palavras = "CIMENTO";
    MontaPesquisaGrade(q, palavras, oracle);
    // The Oracle text is inspected but not opened, since the connection of this test is
    // PostgreSQL.
    EXPECT_NE(q.SQL().Text().find("(select filmat, codmat from TABLE(produtos_nomes(:MODO_GRAFIA, :PALAVRAS)))"),
              std::string::npos);
    oracle.Oracle = false;
    MontaPesquisaGrade(q, palavras, oracle);
    EXPECT_NE(q.SQL().Text().find("(select filmat, codmat from produtos_nomes(:MODO_GRAFIA, :PALAVRAS))"),
              std::string::npos);
    q.Open();
    // Opening the PostgreSQL form of the statement shows that the two parameters inside the
    // function call are bound as well.
    EXPECT_EQ(q.RecordCount(), 1);
    // Branch 001 has 002 as its deposit, while 002 gives itself back.
    EXPECT_EQ(ObtemFilialDeposito(q, "001"), "002");
    EXPECT_EQ(ObtemFilialDeposito(q, "002"), "002");
}

TEST_F(GradeDb, TheSettingsAndTheGridLayoutLandInTheirSections) {
    TStringList refs, qtds;
    std::string secaoGrid;
    auto escopo = Dialogo([&](TfrmAchaGra& d) {
        d.ckGrafia->setChecked(false);
        d.dbOrdenar->setCurrentIndex(4);
        PesquisaBasica(d, "CIM");
        // Read while the dialog is open, as the section name depends on the kind of search
        // running.
        secaoGrid = d.GridItens->IniAttributes().SectionName;
        return int(QDialog::Rejected);
    });
    EXPECT_FALSE(Seleciona(refs, qtds));
    EXPECT_EQ(secaoGrid, "_frmAchaGraGridItensTESTETrue");
    TIniFile ini(ObtemArquivoIni());
    // The defaults "?" and -1 cannot be mistaken for stored values, so a missing section or key
    // fails the check. The cleared box is stored as "0".
    EXPECT_EQ(ini.ReadString("_frmAchaGraTESTEckGrafia", "Grafia", "?"), "0");
    EXPECT_EQ(ini.ReadInteger("_frmAchaGraTESTEckGrafia", "Ordena", -1), 4);
    EXPECT_TRUE(ini.SectionExists("_frmAchaGraGridItensTESTETrue"));
    frmAchaGra().CarregaIni(frmAchaGra().ckGrafia);
    EXPECT_FALSE(frmAchaGra().ckGrafia->isChecked());
}

TEST_F(GradeDb, TheResultButtonsOpenTheirPanelsAndCheckTheirConditions) {
    // Leaves the cement without a price, which the plan button must complain about further down.
    Exec("UPDATE kv_pre SET precov = 0 WHERE sequen = 'B5'");
    auto escopo = Dialogo([&](TfrmAchaGra& d) {
        PesquisaBasica(d, "CIM");
        EXPECT_TRUE(d.btPlano->isEnabled());
        d.bt_MostraSaldoClick();
        // The dialog itself is not shown, so isVisible would be false for its children;
        // isVisibleTo asks whether the panel would appear with the dialog.
        EXPECT_TRUE(d.pn_Saldo->isVisibleTo(&d));
        EXPECT_TRUE(d.dm.qr_SaldoEstoque.Active());
        d.bt_MostraLoteClick();
        EXPECT_TRUE(d.freLotes1->isVisibleTo(&d));
        // Both calls end in a message, the first for the missing permission 312 and the second for
        // the zero price. The order of the calls is the order of the texts expected below.
        d.btSimilarClick();
        d.btPlanoClick();
        d.btCancelarClick();
        // Cancelling undoes the whole result state: the data closes, the stock panel hides and the
        // buttons that need a current row go dead.
        EXPECT_FALSE(d.dm.qrDin_Grade.Active());
        EXPECT_FALSE(d.pn_Saldo->isVisibleTo(&d));
        EXPECT_FALSE(d.btPlano->isEnabled());
        EXPECT_FALSE(d.bt_MostraSaldo->isEnabled());
        return int(QDialog::Rejected);
    });
    std::string ref;
    EXPECT_FALSE(frmAchaGra().PesquisaGrade(ref));
    EXPECT_EQ(Textos(), (std::vector<std::string>{"Usuário sem permissão \"312 - Acessar produtos similares\"",
                                                  "Este produto está com preço zerado ou não informado."}));
}

TEST_F(GradeDb, ThePlanValuesFormIsShownOffscreen) {
    TfrmPlanoseProdutos f;
    ASSERT_TRUE(f.apresentaProduto("CAM-PR-M", "001", "1", false, "", "", "", false, "", ""));
    f.show();
    const std::filesystem::path pasta = std::filesystem::path(KORVEL_BINARY_DIR) / "screenshots";
    // Created before the save, because saving an image does not create missing folders and the
    // check below would fail.
    std::filesystem::create_directories(pasta);
    EXPECT_TRUE(f.grab().save(QString::fromStdString((pasta / "valores_plano_produto.png").string())));
}

// The dialog shown for real on a desktop's screen, where a new user saw it open 1018 x 754 at y = 40 and widen
// to 1276 from x = 165 with the multi-select's buttons.
class GradeNaTelaDb : protected korvel::test::TelaDesktop, public GradeDb {};

TEST_F(GradeNaTelaDb, TheDialogAndItsButtonsStayInsideTheScreenAsTheSearchWidensIt) {
    // On any other screen the geometry checks would measure the wrong area, so the test stops
    // here.
    ASSERT_TRUE(NaTelaDesktop()) << "the test needs the screen of its own process";
    const QRect area = AreaDesktop();
    const auto confere = [&](TfrmAchaGra& d, const char* pQuando) {
        // Lets pending layout and resize events run first; geometry read straight after a search
        // could still be the old one.
        QApplication::processEvents();
        EXPECT_TRUE(area.contains(d.frameGeometry()))
            << pQuando << ": " << d.frameGeometry().x() << "," << d.frameGeometry().y() << " "
            << d.frameGeometry().width() << "x" << d.frameGeometry().height();
        for (QPushButton* b : d.tbGrid->findChildren<QPushButton*>()) {
            if (b->isVisible()) {
                // Child positions are relative to their parent, so they are mapped to screen
                // coordinates before they are compared with the desktop area. Hidden buttons are
                // skipped, as their geometry means nothing.
                EXPECT_TRUE(area.contains(QRect(b->mapToGlobal(QPoint(0, 0)), b->size())))
                    << pQuando << ": " << b->objectName().toStdString();
            }
        }
        EXPECT_TRUE(area.contains(QRect(d.GridItens->mapToGlobal(QPoint(0, 0)), d.GridItens->size()))) << pQuando;
    };
    int botoes = 0;
    TStringList refs, qtds;
    // Installs its action directly and not through Dialogo, which calls FormShow by hand without
    // showing the window; here the real window and its frame are measured.
    TModalDialogScope escopo([&](QDialog& q) {
        auto& d = dynamic_cast<TfrmAchaGra&>(q);
        d.move(165, 40);
        d.show();
        confere(d, "aberta");
        // lower than its criteria, which then scroll: it fits also where a task bar and a title bar take from
        // the screen's height
        EXPECT_LT(d.minimumSizeHint().height(), d.Fichario->minimumSizeHint().height());
        // The widest case: the multi-select with every reference, whose extra buttons make the
        // dialog grow from the position set above.
        PesquisaBasica(d, "%");
        EXPECT_TRUE(d.bt_InvSelecao->isVisible());
        confere(d, "depois da pesquisa");
        d.bt_MostraSaldoClick();
        d.bt_MostraLoteClick();
        confere(d, "com saldo e lote");
        // Counted with the stock and lot panels open. The fixed number expected below catches a
        // button that was hidden to make the bar fit, which the containment check alone would
        // miss.
        for (QPushButton* b : d.tbGrid->findChildren<QPushButton*>())
            botoes += b->isVisible();
        d.reject();
        return d.result();
    });
    EXPECT_FALSE(Seleciona(refs, qtds));
    EXPECT_EQ(botoes, 10) << "every button of the result's bar is shown";
}

} // namespace

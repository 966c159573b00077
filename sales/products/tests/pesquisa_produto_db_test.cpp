// The product search against the private cluster, headless: the direct find, the checks in their order, the
// long-search question, the reference modes and the conditions of the statement.
#include "sales/products/KVFLCPRO.h"

#include "platform/ui/ModalDialog.h"
#include "platform/ui/TDbGrid.h"
#include "platform/ui/TMappedComboBox.h"
#include "sales/products/tests/ProdutosTesteBanco.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>

#include <functional>
#include <set>

namespace {

// The answers queued in ambiente.Respostas. A case that expects the long-search question must
// queue one before it calls btPesquisarClick.
constexpr int mrYes = 6, mrNo = 7;

// Each test installs an action with Dialogo and then calls the search, which runs that action in
// place of a user. The returned scope has to stay in a live local variable during the call, which
// is why tests that never read escopo still name it.
class PesquisaProdutoDb : public korvel::test::ProdutosBanco {
protected:
    void SetUp() override {
        ProdutosBanco::SetUp();
        Exec("SELECT carrega_demo_pesquisa_grade()");
        Exec("SELECT carrega_demo_saldo_grade()");
    }
    // Shows the dialog through pAcao, which returns the modal result; counts the showings.
    TModalDialogScope Dialogo(std::function<int(TfrmAchaPro&)> pAcao) {
        // pAcao is captured by value because it runs after Dialogo has returned. The lambda also
        // keeps this, so the scope must not outlive the fixture.
        return TModalDialogScope([this, pAcao](QDialog& d) {
            ++exibicoes;
            // The cast is to a reference, so a dialog of another class throws std::bad_cast
            // instead of being counted and then ignored.
            auto& p = dynamic_cast<TfrmAchaPro&>(d);
            // FormShow runs before the action, so whatever the action sets or checks comes after
            // the dialog's own show handling.
            p.FormShow();
            const int r = pAcao(p);
            // The test looks at the dialog's own result, not at r. An action that just returns
            // Rejected without closing the dialog gets its FormClose here, while one that accepted
            // through btOKClick does not.
            if (p.result() != QDialog::Accepted)
                p.FormClose();
            return r;
        });
    }
    // Every box unticked and every text cleared, as a user would leave the dialog empty.
    static void Limpa(TfrmAchaPro& d) {
        // findChildren is recursive, so boxes and edits on every tab page are reached. Unticking a
        // ticked box also fires its handlers, which brings back the groups a reference box had
        // hidden. ckGrafia keeps its state, and so do the rows of the last search, which several
        // tests rely on.
        for (QCheckBox* c : d.findChildren<QCheckBox*>())
            if (c != d.ckGrafia)
                c->setChecked(false);
        for (QLineEdit* e : d.findChildren<QLineEdit*>())
            e->clear();
        d.rbTodos->setChecked(true);
    }
    // Collects the listed product codes as a set, so row order and repeated codes do not matter. A
    // query that is not open gives the same empty set as one without rows. The loop leaves the
    // cursor at the end of the dataset.
    static std::set<std::string> Produtos(TfrmAchaPro& d) {
        std::set<std::string> r;
        TDataSet& q = d.dm.qrDin_Produto;
        if (q.Active())
            for (q.First(); !q.Eof(); q.Next())
                r.insert(q.FieldByName("CODMAT").AsString());
        return r;
    }
    // Starts from an empty key, so there is nothing to find directly and the dialog opens. Returns
    // branch and product joined, such as "001000801", or an empty string after a cancel.
    std::string Pesquisa() {
        std::string f, c;
        frmAchaPro().PesquisaProduto(f, c);
        return f + c;
    }
    int exibicoes = 0;
};

// The installed action rejects, so a true answer with no showings can only come from the direct
// find. The second half types a key in the same way, but kv_cfg now names it as the auxiliary
// product, and the dialog must appear.
TEST_F(PesquisaProdutoDb, ATypedKeyIsFoundWithoutTheDialogButTheAuxiliaryProductOpensIt) {
    auto escopo = Dialogo([](TfrmAchaPro&) { return int(QDialog::Rejected); });
    std::string f = "001", c = "000801";
    EXPECT_TRUE(frmAchaPro().PesquisaProduto(f, c));
    EXPECT_EQ(f + c, "001000801");
    EXPECT_EQ(exibicoes, 0);
    Exec("UPDATE kv_cfg SET filmat_aux = '000', codmat_aux = '000806'");
    f = "000";
    c = "000806";
    EXPECT_FALSE(frmAchaPro().PesquisaProduto(f, c));
    EXPECT_EQ(exibicoes, 1);
    // A rejected dialog leaves the typed key as it was: "000" followed by "000806".
    EXPECT_EQ(f + c, "000000806");
}

TEST_F(PesquisaProdutoDb, TheChecksComeInOrderWithTheirPageAndFocusAndKeepThePreviousResult) {
    // One refused search: Prepara usually ticks a box and leaves its value empty, then the
    // message, the page brought forward and the focused field are compared. Pagina and Foco are
    // null where no page is expected.
    struct Caso {
        std::function<void(TfrmAchaPro&)> Prepara;
        std::string Mensagem;
        std::function<QWidget*(TfrmAchaPro&)> Pagina, Foco;
    };
    // The table is built before the dialog is shown, so pages and fields are looked up later in
    // the dialog passed in.
    auto geral = [](TfrmAchaPro& d) { return d.pgGeral; };
    auto outros = [](TfrmAchaPro& d) { return d.pgOutros; };
    auto grade = [](TfrmAchaPro& d) { return d.pgGrade; };
    const Caso casos[] = {
        {[](TfrmAchaPro& d) { d.ckREFBAS->setChecked(true); }, "Entre com o código da referência básica do Produto.",
         geral, [](TfrmAchaPro& d) { return d.edREFBAS; }},
        {[](TfrmAchaPro& d) { d.CheckBoxMarca->setChecked(true); }, "Entre com o produtor.", outros,
         [](TfrmAchaPro& d) { return d.edMarcaFil; }},
        {[](TfrmAchaPro& d) { d.ck_cla->setChecked(true); }, "Entre com a classe.", outros,
         [](TfrmAchaPro& d) { return d.cb_filcla; }},
        {[](TfrmAchaPro& d) { d.ck_lpc->setChecked(true); }, "Entre com o produto controlado.", outros,
         [](TfrmAchaPro& d) { return d.cb_lpc; }},
        {[](TfrmAchaPro& d) { d.CheckBoxDepto->setChecked(true); }, "Entre com o departamento.", outros,
         [](TfrmAchaPro& d) { return d.ComboDepto; }},
        {[](TfrmAchaPro& d) { d.CheckBoxClasse2->setChecked(true); }, "Entre com a classe Coleção.", outros,
         [](TfrmAchaPro& d) { return d.ComboClasse2; }},
        {[this](TfrmAchaPro& d) {
             // The message takes the class name from kv_cfg: "Coleção" while it is set, "2" when
             // it is null. CFG must be reopened to see the update. The change lasts for the
             // remaining cases, so this one has to follow the "Coleção" case.
             Exec("UPDATE kv_cfg SET class2 = NULL");
             d.dm.CFG.Close();
             d.dm.CFG.Open();
             d.CheckBoxClasse2->setChecked(true);
         },
         "Entre com a classe 2.", outros, [](TfrmAchaPro& d) { return d.ComboClasse2; }},
        {[](TfrmAchaPro& d) { d.CheckBoxRef->setChecked(true); }, "Entre com a referência de grade.", grade,
         [](TfrmAchaPro& d) { return d.edReferencia; }},
        {[](TfrmAchaPro& d) { d.ckREFEAN->setChecked(true); }, "Entre com a referência de venda.", grade,
         [](TfrmAchaPro& d) { return d.edREFEAN; }},
        {[](TfrmAchaPro& d) { d.ckFornecedor->setChecked(true); }, "Entre com o fornecedor.", grade,
         [](TfrmAchaPro& d) { return d.edFilFor; }},
        {[](TfrmAchaPro&) {}, "Preencha pelo menos uma das condições ao lado antes de iniciar a pesquisa.", nullptr,
         nullptr},
    };
    Exec("UPDATE kv_cfg SET class2 = 'Coleção'");
    auto escopo = Dialogo([&](TfrmAchaPro& d) {
        d.show();
        d.dm.CFG.Close();
        d.dm.CFG.Open();
        // a result to keep: the shirt by a grade reference
        Limpa(d);
        d.CheckBoxRef->setChecked(true);
        d.edReferencia->setText("CAM-PR-P");
        d.btPesquisarClick();
        EXPECT_EQ(Produtos(d), std::set<std::string>{"000801"});
        for (const Caso& c : casos) {
            ambiente.Mensagens.clear();
            Limpa(d);
            // Several cases in a row expect the same page. Going back to the first tab keeps a
            // page left open by the previous case from satisfying the next one.
            d.Fichario->setCurrentIndex(0);
            c.Prepara(d);
            d.btPesquisarClick();
            EXPECT_EQ(Textos(), std::vector<std::string>{c.Mensagem});
            // Calling an empty std::function throws, so the case without a page skips both checks.
            if (c.Pagina) {
                EXPECT_EQ(d.Fichario->currentWidget(), c.Pagina(d)) << c.Mensagem;
                EXPECT_EQ(d.focusWidget(), c.Foco(d)) << c.Mensagem;
            }
            // A refused search must stop before it touches the query, so the shirt found at the
            // start is still listed.
            EXPECT_EQ(Produtos(d), std::set<std::string>{"000801"}) << c.Mensagem;
        }
        d.hide();
        return int(QDialog::Rejected);
    });
    EXPECT_EQ(Pesquisa(), "");
}

TEST_F(PesquisaProdutoDb, OnlyTheNameStartAsksTheLongSearchQuestionAndNoKeepsThePreviousResult) {
    // The search lists only products that have a grade, so 000804 needs one before DES-01 can find
    // it.
    Exec("UPDATE kv_pro SET codgra = 5 WHERE codmat = '000804'");
    auto escopo = Dialogo([&](TfrmAchaPro& d) {
        Limpa(d);
        d.CheckBoxRef->setChecked(true);
        d.edReferencia->setText("DES-01");
        d.btPesquisarClick();
        EXPECT_TRUE(Textos().empty());
        const std::set<std::string> antes = Produtos(d);
        EXPECT_EQ(antes, std::set<std::string>{"000804"});
        Limpa(d);
        d.edProdutoInicia->setText("Camis");
        // With No the list must still hold 000804. The same criteria answered with Yes then
        // replace it with 000801.
        ambiente.Respostas = {mrNo};
        d.btPesquisarClick();
        EXPECT_EQ(Textos(), std::vector<std::string>{"Esta pesquisa fará uma busca demorada. Confirma mesmo assim?"});
        EXPECT_EQ(ambiente.Mensagens.back().Caption, "Pesquisa de produto");
        EXPECT_EQ(Produtos(d), antes);
        ambiente.Mensagens.clear();
        ambiente.Respostas = {mrYes};
        d.btPesquisarClick();
        EXPECT_EQ(Produtos(d), std::set<std::string>{"000801"});
        // three letters in every start and nothing else: no question
        ambiente.Mensagens.clear();
        // "Camis" is still in the name field, so all three starts are filled. No answer is queued,
        // and the single message expected shows that the question was not asked.
        d.ed_EspIni->setText("ALG");
        d.edMarIni->setText("XYZ");
        d.btPesquisarClick();
        EXPECT_EQ(Textos(), std::vector<std::string>{"Nenhum produto satisfaz a condição."});
        return int(QDialog::Rejected);
    });
    Pesquisa();
}

TEST_F(PesquisaProdutoDb, TheReferenceBoxesExcludeEachOtherAndHideTheOtherGroups) {
    auto escopo = Dialogo([&](TfrmAchaPro& d) {
        Limpa(d);
        d.CheckBoxRef->setChecked(true);
        d.ckREFEAN->setChecked(true);
        EXPECT_FALSE(d.CheckBoxRef->isChecked());
        EXPECT_TRUE(d.ckREFEAN->isChecked());
        EXPECT_TRUE(d.edREFEAN->isEnabled());
        EXPECT_FALSE(d.edReferencia->isEnabled());
        // isHidden reads each group's own hidden state. isVisible would also be false for a group
        // that is not hidden while the dialog itself is not on screen.
        for (QGroupBox* g : {d.gbSituacao, d.gbMarca, d.gbEspecificacao, d.gbNome, d.gbREFBAS, d.gbOutros,
                             d.gbFornecedor, d.gbGrade, d.gbPalavras})
            EXPECT_TRUE(g->isHidden()) << g->title().toStdString();
        EXPECT_FALSE(d.gbReferencias->isHidden());
        d.ckREFEAN->setChecked(false);
        EXPECT_FALSE(d.gbNome->isHidden());
        EXPECT_FALSE(d.edREFEAN->isEnabled());
        // the sale reference finds the product of the EAN
        d.ckREFEAN->setChecked(true);
        d.edREFEAN->setText("7891000000019");
        d.btPesquisarClick();
        return int(QDialog::Rejected);
    });
    Pesquisa();
    // the cement has no grade list: the search lists products of a grade only
    EXPECT_EQ(Textos(), std::vector<std::string>{"Nenhum produto satisfaz a condição."});
}

TEST_F(PesquisaProdutoDb, TheStateStockAndTextConditionsRestrictTheResult) {
    Exec("UPDATE kv_pro SET codgra = 5 WHERE codmat IN ('000804', '000805')");
    // stock only in sub-stock 1 (000805), only in branch 002 (000809), in the login branch (000810)
    Exec("INSERT INTO kv_pro (filmat, codmat, desmat, refbas, tippro, signat, codgra) VALUES "
         "('001', '000809', 'ESTOQUE OUTRA FILIAL', 'EOF', 0, 1, 5), ('001', '000810', 'ESTOQUE LOJA', 'EL', 0, 1, 5),"
         "('001', '000811', 'CAMISA 100% D''AGUA', 'CDA', 0, 1, 5), ('001', '000812', 'CAMISA 100 DAGUA', 'CD2', 0, 1, "
         "5)");
    Exec("INSERT INTO kv_gra (filmat, codmat, codcor, codtam, refpro) VALUES ('001', '000809', 'PR', 'P', 'EOF-1'),"
         "('001', '000810', 'PR', 'P', 'EL-1')");
    // Moves the whole branch 001 balance of 000805 out of sub-stock 0, so a positive-stock search
    // there must miss it.
    Exec("UPDATE kv_sal SET codmul = 1 WHERE codfil = '001' AND codmat = '000805'");
    Exec("INSERT INTO kv_sal (codfil, filmat, codmat, codcor, codtam, codmul, qtdest, reserv) VALUES "
         "('002', '001', '000809', 'PR', 'P', 0, 5, 0), ('001', '001', '000810', 'PR', 'P', 0, 2, 0)");
    auto escopo = Dialogo([&](TfrmAchaPro& d) {
        Limpa(d);
        // a deactivated product by its grade reference
        d.CheckBoxRef->setChecked(true);
        d.edReferencia->setText("DES-01");
        d.rbDesativados->setChecked(true);
        d.btPesquisarClick();
        EXPECT_EQ(Produtos(d), std::set<std::string>{"000804"});
        // rbDesativados is still ticked. CAM-PR-P belongs to 000801, which other tests find with
        // rbTodos, so an empty result here shows the situation filter at work.
        d.edReferencia->setText("CAM-PR-P");
        d.btPesquisarClick();
        EXPECT_EQ(Textos(), std::vector<std::string>{"Nenhum produto satisfaz a condição."});
        ambiente.Mensagens.clear();
        // positive stock in sub-stock 0 of the login branch
        Limpa(d);
        d.ckREFBAS->setChecked(true);
        // The box needs some text to pass its check, and "%" matches any base reference, leaving
        // the stock condition to decide the result.
        d.edREFBAS->setText("%");
        d.Ck_estPos->setChecked(true);
        ambiente.Respostas = {mrYes};
        d.btPesquisarClick();
        const std::set<std::string> comEstoque = Produtos(d);
        // Single codes are checked instead of the whole set, because the demo data may hold other
        // products in stock.
        EXPECT_TRUE(comEstoque.count("000801"));
        EXPECT_TRUE(comEstoque.count("000810"));
        EXPECT_FALSE(comEstoque.count("000805"));
        EXPECT_FALSE(comEstoque.count("000809"));
        // a name holding a quote and a percent sign reaches the server as a value
        Limpa(d);
        // The insert doubles the quote for SQL, but here it is typed once. 000812 has neither the
        // quote nor the percent sign and must stay out.
        d.edProdutoCom->setText("100% D'AGUA");
        ambiente.Respostas = {mrYes};
        d.btPesquisarClick();
        EXPECT_EQ(Produtos(d), std::set<std::string>{"000811"});
        // words, division and subdivision look into the grade cells
        Limpa(d);
        // 000811 and 000812 are also named CAMISA, but the test gives them no kv_gra row, so the
        // subdivision condition leaves only 000801.
        d.edFonetica->setText("KAMIZA");
        d.edSubdivisao->setText("Pequ%");
        ambiente.Respostas = {mrYes};
        d.btPesquisarClick();
        EXPECT_EQ(Produtos(d), std::set<std::string>{"000801"});
        return int(QDialog::Rejected);
    });
    Pesquisa();
}

TEST_F(PesquisaProdutoDb, TheChosenRowGoesBackAndTheCriteriaStayForTheNextCall) {
    auto primeira = Dialogo([&](TfrmAchaPro& d) {
        Limpa(d);
        // Without a chosen row OK only reports the refusal, and the same showing carries on with a
        // search.
        d.btOKClick();
        EXPECT_EQ(Textos(), std::vector<std::string>{"Nenhum produto foi selecionado."});
        d.CheckBoxRef->setChecked(true);
        d.edReferencia->setText("CAM-BR-M");
        d.btPesquisarClick();
        EXPECT_TRUE(d.GridProdutos->isEnabled());
        EXPECT_TRUE(d.bt_MostraSaldo->isEnabled());
        EXPECT_EQ(d.GridProdutos->IniAttributes().SectionName, "_frmAchaProGridProdutosTESTEFalse");
        // the balance panel of one grade cell of the product
        d.bt_MostraSaldoClick();
        EXPECT_TRUE(d.dm.qr_SaldoEstoque.Active());
        d.btOKClick();
        return d.result();
    });
    std::string f, c;
    EXPECT_TRUE(frmAchaPro().PesquisaProduto(f, c));
    EXPECT_EQ(f + c, "001000801");
    // There is no Limpa here, so the criteria seen are those left by the first call. The balance
    // panel opened then must be hidden again.
    auto segunda = Dialogo([&](TfrmAchaPro& d) {
        EXPECT_TRUE(d.CheckBoxRef->isChecked());
        EXPECT_EQ(d.edReferencia->text().toStdString(), "CAM-BR-M");
        EXPECT_TRUE(d.pn_Saldo->isHidden());
        return int(QDialog::Rejected);
    });
    f.clear();
    c.clear();
    EXPECT_FALSE(frmAchaPro().PesquisaProduto(f, c));
    EXPECT_EQ(exibicoes, 2);
}

} // namespace

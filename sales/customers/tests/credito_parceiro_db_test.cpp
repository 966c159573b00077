// The customer's current account and credit against the private cluster, offscreen: bearers per branch, limit and
// billing-date rules, the manual credit, the score's limits and the credit-score page.
#include "sales/customers/KVFPARCEIRO.h"

#include "platform/rtl/MessageAnswerer.h"
#include "platform/testsupport/TestSql.h"
#include "platform/ui/TDbEdit.h"
#include "platform/ui/TDbGrid.h"
#include "platform/ui/TLookupComboBox.h"
#include "platform/ui/TMappedComboBox.h"
#include "sales/customers/KVDPARCEIRO.h"
#include "sales/customers/tests/PesquisaTesteBanco.h"
#include "sales/foundation/ValoresAtuais.h"
#include "sales/shell/uTreeViewKorvel.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QSpinBox>
#include <QTabWidget>
#include <QToolButton>

namespace {

// Drives the customer form and its data module against a live database and checks what the message
// boxes say and what the datasets and tables hold. Each test starts from reloaded demo rows and a
// fixed session, then Carrega builds a fresh module and form for one customer code. The tests edit
// the module's datasets or call the form's handlers directly, as a user's clicks would. Box texts
// gather in Mensagens, so a test clears it before a step whose boxes it compares exactly. A form
// reference from Carrega is valid only until the next Carrega, which destroys that form.
class CreditoParceiroDb : public korvel::test::PesquisaBanco {
public:
    void SetUp() override {
        PesquisaBanco::SetUp();
        Exec("SELECT carrega_demo_cadastro_parceiros()");
        Sessao().FilialAtual = "001";
        Sessao().UsuarioFilial = "001";
        // The code is padded on the left to six characters, the same width as the customer codes
        // in the SQL below, such as '  7001'.
        Sessao().UsuarioCodigo = "     1";
        Permite({1, 45, 159});
        DefineParceiroAtual("", "");
    }
    // The form goes before the module whose raw pointer it was given, and both go before the base
    // class tears down its part. Permissions and current customer are emptied because they live
    // outside the fixture and would carry over into the next test.
    void TearDown() override {
        frm.reset();
        dm.reset();
        Sessao().Permissoes.assign(TSessao::QuantidadePermissoes, false);
        DefineParceiroAtual("", "");
        PesquisaBanco::TearDown();
    }
    // Replaces the whole permission list instead of adding to it, so a number left out of the call
    // is withdrawn. Numbers count from 1, so 159 sets index 158; they must lie between 1 and
    // QuantidadePermissoes.
    static void Permite(std::initializer_list<int> pNumeros) {
        Sessao().Permissoes.assign(TSessao::QuantidadePermissoes, false);
        for (int n : pNumeros)
            Sessao().Permissoes[n - 1] = true;
    }
    TfrmParceiro& Carrega(const char* pCodigo) {
        // The old form must be gone before the next line replaces the module it points to.
        frm.reset();
        dm = std::make_unique<TdmParceiro>(&dmGeral().Db);
        frm = std::make_unique<TfrmParceiro>(dm.get());
        frm->FormShow();
        frm->Controle<QLineEdit>("EditCodigo")->setText(pCodigo);
        // Setting the text from code does not move the focus, so the exit handler is called by
        // hand to load the customer.
        frm->EditCodigoExit();
        return *frm;
    }
    std::string Valor(const std::string& pSql) { return korvel::test::Scalar(dmGeral().Db, pSql); }
    // The boxes shown meanwhile, answered OK.
    std::vector<std::string> Mensagens;
    // Answers idOK to every request while the fixture lives. It is declared after Mensagens, so it
    // is destroyed first and its lambda never writes to a dead vector.
    TMessageAnswererScope Respostas{[this](const TMessageRequest& r) {
        Mensagens.push_back(r.Text);
        return idOK;
    }};
    // Moves the limit cursor and then calls the row handler by hand, so that the form follows to
    // the new limit. A failed ASSERT leaves only this helper; the calling test still goes on.
    void VaiAoLimite(int pTipo) {
        ASSERT_TRUE(dm->qrlim.Locate("TIPCCC", Variant(pTipo)));
        frm->gdlimcccRowChanged();
    }
    // Adds a bearer to the limit that is current at the call, so VaiAoLimite has to come first.
    // Post only puts the row in the dataset's cache; an empty argument makes an incomplete row on
    // purpose.
    void NovoPortador(const char* pFilial, const char* pPortador) {
        frm->tbPortadIncluiClick();
        dm->qr_limxfil.FieldByName("CODFIL").SetAsString(pFilial);
        dm->qr_limxfil.FieldByName("CODCOB").SetAsString(pPortador);
        dm->qr_limxfil.Post();
    }

    // Declared before the form, so that it outlives the form when members are destroyed in reverse
    // order.
    std::unique_ptr<TdmParceiro> dm;
    std::unique_ptr<TfrmParceiro> frm;
};

// ValidaPortadoresFilial returns the text of the objection, or an empty string when the rows are
// acceptable. The cases change only cached rows and never apply them, so each Carrega starts again
// from the stored ones.
TEST_F(CreditoParceiroDb, BearersPerBranchAreCheckedAcrossAllLimits) {
    struct TCaso {
        const char* Nome;
        std::function<void(CreditoParceiroDb&)> Prepara;
        std::string Texto;
    };
    const std::vector<TCaso> casos = {
        {"stored rows as read", [](CreditoParceiroDb&) {}, ""},
        {"same branch under another limit",
         [](CreditoParceiroDb& f) {
             // Branch 001 already has a bearer under another limit, so adding it to limit 2 is
             // refused: a branch may appear once per customer, not once per limit.
             f.VaiAoLimite(2);
             f.NovoPortador("001", "31");
         },
         "Não é possível ter mais de um portador (Limites da C/C) por filial! (Carteira)."},
        {"branch of a stored row changed",
         [](CreditoParceiroDb& f) {
             // A stored row may not change its branch, even to one that is otherwise free. The
             // next case reaches branch 002 in the accepted way, by deletion and insertion.
             f.VaiAoLimite(1);
             f.dm->qr_limxfil.Edit();
             f.dm->qr_limxfil.FieldByName("CODFIL").SetAsString("002");
             f.dm->qr_limxfil.Post();
         },
         "Não é possível alterar filial do portador! (002 - Banco Capixaba)."},
        {"stored row deleted and one added for the other branch",
         [](CreditoParceiroDb& f) {
             // The deleted row no longer counts in the check, and the new row is not a changed
             // one, so no objection is returned.
             f.VaiAoLimite(1);
             f.frm->tbExcluirPortadClick();
             f.NovoPortador("002", "32");
         },
         ""},
        {"row without branch",
         [](CreditoParceiroDb& f) {
             // Post accepts the incomplete row and only the later check objects. The message names
             // the bearer here, while the next case, which has no bearer, names the branch.
             f.VaiAoLimite(2);
             f.NovoPortador("", "31");
         },
         "Informe a filial do portador! (Carteira)."},
        {"row without bearer",
         [](CreditoParceiroDb& f) {
             f.VaiAoLimite(2);
             f.NovoPortador("002", "");
         },
         "Informe o portador da filial! (002)."},
    };
    for (const TCaso& c : casos) {
        SCOPED_TRACE(c.Nome);
        Carrega("7002");
        c.Prepara(*this);
        EXPECT_EQ(frm->ValidaPortadoresFilial(), c.Texto);
    }
}

TEST_F(CreditoParceiroDb, TheDiscountStaysWithinItsBounds) {
    struct TCaso {
        // Digitado is assigned to the field and Fica is what it should hold afterwards. A null
        // Mensagem means that no box may appear.
        double Digitado, Fica;
        const char* Mensagem;
    };
    for (const TCaso& c : std::vector<TCaso>{{99.99, 99.99, nullptr},
                                             {-99.99, -99.99, nullptr},
                                             {100, 0, "O valor máximo para desconto é 99,99"},
                                             {-100, 0, "O valor mínimo para desconto é -99,99"}}) {
        SCOPED_TRACE(c.Digitado);
        Carrega("7001");
        Mensagens.clear();
        dm->qrlim.Edit();
        // The check runs on the assignment itself, so the corrected value is read while the row is
        // still being edited, before any Post.
        dm->qrlim.FieldByName("DESCON").SetAsFloat(c.Digitado);
        EXPECT_DOUBLE_EQ(dm->qrlim.FieldByName("DESCON").AsFloat(), c.Fica);
        EXPECT_EQ(Mensagens, c.Mensagem ? std::vector<std::string>{c.Mensagem} : std::vector<std::string>{});
    }
}

TEST_F(CreditoParceiroDb, StoredLimitsKeepTheirKindAndDeletionIsGuarded) {
    TfrmParceiro& t = Carrega("7002");
    VaiAoLimite(1);
    // Choosing another kind for a stored limit brings a box and leaves TIPCCC at 1.
    t.lcTipoCloseUp("2");
    EXPECT_EQ(Mensagens, std::vector<std::string>{"Este campo não pode ser alterado!"});
    EXPECT_EQ(dm->qrlim.FieldByName("TIPCCC").AsInteger(), 1);

    Mensagens.clear();
    t.btExcluiLimiteClick();
    EXPECT_EQ(Mensagens, std::vector<std::string>{"Para excluir o limite primeiro exclua os seus portadores!"});
    // With its bearer deleted the limit gets past the first refusal and meets the second one. The
    // count of 2 shows that neither attempt removed a row.
    t.tbExcluirPortadClick();
    Mensagens.clear();
    t.btExcluiLimiteClick();
    EXPECT_EQ(Mensagens, std::vector<std::string>{"Não é possível apagar!"});
    EXPECT_EQ(dm->qrlim.RecordCount(), 2);

    // Without permission 45 both deleting and adding stop at the same box, hence the text twice in
    // the expected list.
    Permite({1, 159});
    VaiAoLimite(2);
    Mensagens.clear();
    t.btExcluiLimiteClick();
    t.btIncluiLimiteClick();
    EXPECT_EQ(Mensagens, (std::vector<std::string>{"Usuário sem permissão 45-Altera Limite de C/C.",
                                                   "Usuário sem permissão 45-Altera Limite de C/C."}));
    // The tab's show handler applies the permissions, so it is called again after they change.
    // Only the LIMCCC column becomes read-only; the grid as a whole stays editable.
    t.TabContaCorrenteShow();
    EXPECT_TRUE(t.Controle<TDbGrid>("gdlimccc")->ColumnReadOnly("LIMCCC"));
    EXPECT_FALSE(t.Controle<TDbGrid>("gdlimccc")->ReadOnly());
    Permite({1, 45, 159});
    t.TabContaCorrenteShow();
    EXPECT_FALSE(t.Controle<TDbGrid>("gdlimccc")->ColumnReadOnly("LIMCCC"));
    // Adding a limit needs 159 as well as 45, and the box names the one that is lacking.
    Permite({1, 45});
    Mensagens.clear();
    t.btIncluiLimiteClick();
    EXPECT_EQ(Mensagens,
              std::vector<std::string>{"Usuário sem permissão 159-Alterar Dados Financeiros e de Conta Corrente."});
}

TEST_F(CreditoParceiroDb, WeekDayAndMonthDayExcludeEachOtherAndTheCachesReachTheDatabase) {
    TfrmParceiro& t = Carrega("7001");
    t.btIncluiFatClick();
    dm->qrdxc.FieldByName("CODCCC").SetAsInteger(1);
    dm->qrdxc.FieldByName("DIASEM").SetAsString("3");
    // Whichever day is set last wins and the other falls back to 0: month day 10 clears week day
    // 3, then week day 5 clears month day 10. The row therefore ends as 5 and 0, which the last
    // query looks for.
    dm->qrdxc.FieldByName("DIAMES").SetAsString("10");
    EXPECT_EQ(dm->qrdxc.FieldByName("DIASEM").AsString(), "0");
    dm->qrdxc.FieldByName("DIASEM").SetAsString("5");
    EXPECT_EQ(dm->qrdxc.FieldByName("DIAMES").AsString(), "0");
    dm->qrdxc.Post();

    t.btIncluiLimiteClick();
    // the new limit takes the first plan and the first address
    EXPECT_FALSE(dm->qrlim.FieldByName("CODPGT").AsString().empty());
    EXPECT_EQ(dm->qrlim.FieldByName("ENDCOB").AsInteger(), 1);
    // The kind can be chosen here because the limit is new; on a stored limit the same call is
    // refused.
    t.lcTipoCloseUp("2");
    dm->qrlim.FieldByName("LIMCCC").SetAsFloat(300);
    dm->qrlim.FieldByName("CODCOB").SetAsInteger(31);
    dm->qrlim.FieldByName("TIPCOB").SetAsString("P");
    dm->qrlim.Post();
    // the stored bearer of branch 002 moves from limit 1 to limit 2
    VaiAoLimite(1);
    ASSERT_TRUE(dm->qr_limxfil.Locate("CODFIL", Variant("002")));
    // The deletion has to come before the insertion, or branch 002 would be held by both limits
    // and the validation would object.
    t.tbExcluirPortadClick();
    VaiAoLimite(2);
    NovoPortador("002", "31");
    ASSERT_EQ(t.ValidaPortadoresFilial(), "");

    // The three caches are written in one transaction, limits first, so that limit 2 is in its
    // table before the bearer that belongs to it.
    dmGeral().Db.StartTransaction();
    dm->qrlim.ApplyUpdates();
    dm->qr_limxfil.ApplyUpdates();
    dm->qrdxc.ApplyUpdates();
    dmGeral().Db.Commit();
    EXPECT_EQ(Valor("SELECT limccc FROM kv_lim WHERE filcli = '001' AND codcli = '  7001' AND tipccc = 2"), "300");
    // The test never sets SEQUEN, so a non-blank value shows that it was filled in on the way to
    // the table.
    EXPECT_EQ(Valor("SELECT COUNT(*) FROM kv_limxfil WHERE filcli = '001' AND codcli = '  7001' AND tipccc = 2 AND "
                    "codfil = '002' AND TRIM(sequen) <> ''"),
              "1");
    // One bearer remains under limit 1, which shows that the cached deletion reached the table
    // too.
    EXPECT_EQ(Valor("SELECT COUNT(*) FROM kv_limxfil WHERE filcli = '001' AND codcli = '  7001' AND tipccc = 1"), "1");
    EXPECT_EQ(Valor("SELECT COUNT(*) FROM kv_dxc WHERE filcli = '001' AND codcli = '  7001' AND diasem = '5' AND "
                    "diames = '0' AND TRIM(sequen) <> ''"),
              "1");
}

TEST_F(CreditoParceiroDb, TypingALimitMakesTheCreditManual) {
    // Settings are changed before Carrega here and in the later steps, so that each newly built
    // form meets them from the start.
    Exec("UPDATE kv_cfg SET credit_score = 'T', limcredito_somalim = 'F'");
    Exec("UPDATE kv_cli SET edicre = 'F' WHERE codcli = '  7001'");
    TfrmParceiro& t = Carrega("7001");
    ASSERT_TRUE(t.CreditScoreAtivo());
    ASSERT_EQ(dm->Clientes.FieldByName("EDICRE").AsString(), "F");
    t.Controle<QTabWidget>("Fichario")->setTabVisible(pgCreditScore, true);
    Permite({1, 45, 159, 378});
    t.Ficha3Show();
    ASSERT_TRUE(t.Controle<TDbEdit>("DBVALOR1")->isEnabled());
    // Leaving the box without typing must not turn the credit manual, so EDICRE stays F.
    t.DBVALOR1Exit();
    EXPECT_EQ(dm->Clientes.FieldByName("EDICRE").AsString(), "F");
    t.Controle<TDbEdit>("DBVALOR1")->setText("777");
    // In Qt, setText clears the modified flag, so it is set by hand to stand for typing. Without
    // it the exit would look like the untouched one above.
    t.Controle<TDbEdit>("DBVALOR1")->setModified(true);
    t.DBVALOR1Exit();
    EXPECT_EQ(dm->Clientes.FieldByName("EDICRE").AsString(), "T");
    EXPECT_DOUBLE_EQ(dm->Clientes.FieldByName("VALOR1").AsFloat(), 777);

    // With this setting on, both amount boxes are disabled although the permissions granted above
    // still stand.
    Exec("UPDATE kv_cfg SET limcredito_somalim = 'T'");
    TfrmParceiro& s = Carrega("7001");
    s.Ficha3Show();
    s.CreditScoreShow();
    EXPECT_FALSE(s.Controle<TDbEdit>("DBVALOR1")->isEnabled());
    EXPECT_FALSE(s.Controle<TDbEdit>("DBLIMMAX")->isEnabled());

    Exec("UPDATE kv_cfg SET credit_score = 'F', limcredito_somalim = 'F'");
    TfrmParceiro& u = Carrega("7001");
    // With the score switched off the customer reads as manual straight after loading, though the
    // UPDATE above stored F, and a change in DBLIMMAX leaves it so.
    EXPECT_EQ(dm->Clientes.FieldByName("EDICRE").AsString(), "T");
    dm->Clientes.Edit();
    u.DBLIMMAXChange();
    EXPECT_EQ(dm->Clientes.FieldByName("EDICRE").AsString(), "T");
}

TEST_F(CreditoParceiroDb, TheScoresLimitsReachCustomerAndSpouseAndANegativeOneIsZero) {
    Exec("UPDATE kv_cfg SET credit_score = 'T'");
    Exec("UPDATE kv_cli SET edicre = 'F' WHERE codcli IN ('  7001', '  7003')");
    // an income of minus a hundred thousand gives a negative score for the spouse
    Exec("UPDATE kv_spc SET salbas = -100000 WHERE codcli = '  7003'");
    TfrmParceiro& t = Carrega("7001");
    const std::string limite = Valor("SELECT CreditScore_Pontos('001', '  7001', 'LIMMAX')");
    // Makes sure that the score really is negative; otherwise the zeros expected below would prove
    // nothing.
    ASSERT_LT(std::stod(Valor("SELECT CreditScore_Pontos('001', '  7003', 'LIMMAX')")), 0);
    dmGeral().Db.StartTransaction();
    t.Documento().AtualizaLimiteCreditScore("001", "  7001");
    // The form has 7001 loaded, yet 7003 is updated as well: the method goes by its arguments, not
    // by the customer on screen.
    t.Documento().AtualizaLimiteCreditScore("001", "  7003");
    dmGeral().Db.Commit();
    // Compared as numbers, since the two texts may differ in their decimals.
    EXPECT_DOUBLE_EQ(std::stod(Valor("SELECT valor1 FROM kv_cli WHERE codcli = '  7001'")), std::stod(limite));
    EXPECT_EQ(std::stod(Valor("SELECT valor1 FROM kv_cli WHERE codcli = '  7003'")), 0);
    EXPECT_EQ(std::stod(Valor("SELECT limpar FROM kv_cli WHERE codcli = '  7003'")), 0);

    // a manual credit is left alone
    Exec("UPDATE kv_cli SET edicre = 'T', valor1 = 1234 WHERE codcli = '  7001'");
    TfrmParceiro& m = Carrega("7001");
    // EDICRE is now T, so the update must leave the typed 1234 in place.
    m.Documento().AtualizaLimiteCreditScore("001", "  7001");
    EXPECT_EQ(std::stod(Valor("SELECT valor1 FROM kv_cli WHERE codcli = '  7001'")), 1234);
}

TEST_F(CreditoParceiroDb, ThePointsTreeTotalsItsGroups) {
    TfrmParceiro& t = Carrega("7001");
    TDbDataSet pontos(&dmGeral().Db);
    // Literal rows keep the totals independent of the stored score. Their order matters, because a
    // row of level 1 goes under the level 0 row before it.
    pontos.SQL().Add(
        "SELECT * FROM (VALUES (1, 0, 'Renda', 0), (2, 1, 'Salário', 10), (3, 1, 'Outras rendas', 25), "
        "(4, 0, 'Histórico compras na empresa', 0), (5, 1, 'Compras', 7)) AS P(ORDEM, NIVEL, DESCRI, PONTOS) "
        "ORDER BY ORDEM");
    pontos.Open();
    t.MontaArvorePontos(pontos);
    ASSERT_EQ(t.Controle<TfcTreeViewKORVEL>("tvPontos")->topLevelItemCount(), 2);
    // The group's caption gets the sum of its children, 10 + 25 = 35. The second group keeps its
    // bare caption although its child has 7 points.
    EXPECT_EQ(t.Controle<TfcTreeViewKORVEL>("tvPontos")->topLevelItem(0)->text(0).toStdString(), "Renda (35)");
    EXPECT_EQ(t.Controle<TfcTreeViewKORVEL>("tvPontos")->topLevelItem(0)->child(1)->text(0).toStdString(),
              "Outras rendas (25)");
    EXPECT_EQ(t.Controle<TfcTreeViewKORVEL>("tvPontos")->topLevelItem(1)->text(0).toStdString(),
              "Histórico compras na empresa");

    TDbDataSet muitos(&dmGeral().Db);
    // Every tenth of the 200 rows opens a group, which gives 20 groups of nine children. The last
    // opens at 190 and totals 9, so the group's own point is not counted. Finding 20 and not 22
    // also shows that the earlier tree was cleared.
    muitos.SQL().Add("SELECT CASE WHEN N % 10 = 0 THEN 0 ELSE 1 END AS NIVEL, 'Item ' || N AS DESCRI, 1 AS PONTOS "
                     "FROM generate_series(0, 199) N ORDER BY N");
    muitos.Open();
    t.MontaArvorePontos(muitos);
    ASSERT_EQ(t.Controle<TfcTreeViewKORVEL>("tvPontos")->topLevelItemCount(), 20);
    EXPECT_EQ(t.Controle<TfcTreeViewKORVEL>("tvPontos")->topLevelItem(19)->text(0).toStdString(), "Item 190 (9)");
}

TEST_F(CreditoParceiroDb, TheCreditScorePageShowsCommittedAndAvailableAmounts) {
    Exec("UPDATE kv_cfg SET credit_score = 'T'");
    Exec("UPDATE kv_cli SET edicre = 'T', valor1 = 1200 WHERE codcli = '  7001'");
    // Two open rows add 150.25 + 49.75 = 200.00 to the committed amount. The third, of 500, has
    // REGEXC filled in and must not count.
    Exec("INSERT INTO kv_dev (codfil, sequen, filcli, codcli, vlrdev, regexc) VALUES ('001', 9101, '001', '  7001', "
         "150.25, NULL), ('001', 9102, '001', '  7001', 49.75, NULL), ('001', 9103, '001', '  7001', 500, "
         "TIMESTAMP '2026-01-01')");
    TfrmParceiro& t = Carrega("7001");
    Mensagens.clear();
    t.CarregaCreditScore();
    EXPECT_TRUE(Mensagens.empty());
    // Summed from the table instead of fixed at 200, so other open rows of this customer are
    // included as well. The available amount is the manual 1200 less this sum.
    const double aberto = std::stod(Valor("SELECT SUM(vlrdev) FROM kv_dev WHERE filcli = '001' AND codcli = '  7001' "
                                          "AND regexc IS NULL"));
    EXPECT_EQ(t.Controle<QLineEdit>("DBLIMCOM")->text().toStdString(), QString::number(aberto, 'f', 2).toStdString());
    EXPECT_EQ(t.Controle<QLineEdit>("DBLIMDIS")->text().toStdString(),
              QString::number(1200 - aberto, 'f', 2).toStdString());
    EXPECT_GT(t.Controle<TfcTreeViewKORVEL>("tvPontos")->topLevelItemCount(), 0);
    EXPECT_FALSE(t.Controle<TDbMemo>("DBSugestoes")->toPlainText().isEmpty());

    // Without the document number the page stops at a single box and the committed amount stays
    // empty.
    Exec("UPDATE kv_cli SET numdoc = NULL WHERE codcli = '  7003'");
    TfrmParceiro& s = Carrega("7003");
    Mensagens.clear();
    s.CarregaCreditScore();
    EXPECT_EQ(Mensagens, std::vector<std::string>{"O campo CPF deve ser preenchido."});
    EXPECT_TRUE(s.Controle<QLineEdit>("DBLIMCOM")->text().isEmpty());

    // For this customer the page raises no box and builds no points tree.
    TfrmParceiro& j = Carrega("7002");
    Mensagens.clear();
    j.CarregaCreditScore();
    EXPECT_TRUE(Mensagens.empty());
    EXPECT_EQ(j.Controle<TfcTreeViewKORVEL>("tvPontos")->topLevelItemCount(), 0);
}

} // namespace

namespace {

TEST_F(CreditoParceiroDb, TheGridEditorsWriteTheirChoicesIntoTheRows) {
    TfrmParceiro& t = Carrega("7002");
    t.TabContaCorrenteShow();
    // every editor sits on its column
    const struct {
        TDbGrid* Grade;
        const char* Campo;
        QWidget* Editor;
    } editores[] = {{t.Controle<TDbGrid>("gdlimccc"), "DESCCC", t.Controle<TLookupComboBox>("lcTipo")},
                    {t.Controle<TDbGrid>("gdlimccc"), "APEPGT", t.Controle<TLookupComboBox>("lcplanopadrao")},
                    {t.Controle<TDbGrid>("gdlimccc"), "DESEND", t.Controle<TLookupComboBox>("lcendereco")},
                    {t.Controle<TDbGrid>("gdlimccc"), "DESCOB", t.Controle<TLookupComboBox>("luPortador")},
                    {t.Controle<TDbGrid>("gdlimccc"), "CARENC", t.Controle<QSpinBox>("spCarenc")},
                    {t.Controle<TDbGrid>("gdlimccc"), "DIAFIX", t.Controle<QSpinBox>("spDiafix")},
                    {t.Controle<TDbGrid>("gdlimccc"), "LIMCCC", t.Controle<QLineEdit>("ed_limccc")},
                    {t.Controle<TDbGrid>("grPortadorFil"), "CODFIL", t.Controle<TMappedComboBox>("DBLIMCODFIL")},
                    {t.Controle<TDbGrid>("grPortadorFil"), "CODCOB", t.Controle<TMappedComboBox>("luPORTAD")},
                    {t.Controle<TDbGrid>("gddatas"), "DESCCC", t.Controle<TLookupComboBox>("lctipodatas")},
                    {t.Controle<TDbGrid>("gddatas"), "DIAMES", t.Controle<QSpinBox>("DBDIAMES")},
                    {t.Controle<TDbGrid>("gddatas"), "DIASEM", t.Controle<TMappedComboBox>("cbdiasemana")}};
    for (const auto& e : editores) {
        // A missing editor has to fail here, since a null one could otherwise match a column that
        // has no control.
        ASSERT_NE(e.Editor, nullptr) << e.Campo;
        EXPECT_EQ(e.Grade->CellControl(e.Campo), e.Editor) << e.Campo;
    }
    EXPECT_EQ(std::make_pair(t.Controle<QSpinBox>("spCarenc")->minimum(), t.Controle<QSpinBox>("spCarenc")->maximum()),
              std::make_pair(0, 999));
    EXPECT_EQ(std::make_pair(t.Controle<QSpinBox>("spDiafix")->minimum(), t.Controle<QSpinBox>("spDiafix")->maximum()),
              std::make_pair(1, 31));
    EXPECT_EQ(std::make_pair(t.Controle<QSpinBox>("DBDIAMES")->minimum(), t.Controle<QSpinBox>("DBDIAMES")->maximum()),
              std::make_pair(1, 31));
    EXPECT_EQ(t.Controle<QLineEdit>("ed_limccc")->maxLength(), 9);
    EXPECT_GT(t.Controle<TMappedComboBox>("DBLIMCODFIL")->count(), 0);
    EXPECT_GT(t.Controle<TMappedComboBox>("luPORTAD")->count(), 0);
    // The value written is a code and not the list position: the entry at index 2, Terça, has the
    // value 3.
    t.Controle<TMappedComboBox>("cbdiasemana")->setCurrentIndex(2);
    EXPECT_EQ(t.Controle<TMappedComboBox>("cbdiasemana")->currentText().toStdString(), "Terça");
    EXPECT_EQ(t.Controle<TMappedComboBox>("cbdiasemana")->Value(), "3");

    // a stored limit keeps its kind, and the combo goes back to it so that the cell writes nothing
    VaiAoLimite(1);
    t.Controle<TLookupComboBox>("lcTipo")->SetKeyValue(Variant(2));
    // The close-up event is raised by hand, as if the user had picked the entry. Mensagens has not
    // been cleared in this test, so the single box also shows that loading raised none.
    t.Controle<TLookupComboBox>("lcTipo")->OnCloseUp(*t.Controle<TLookupComboBox>("lcTipo"), true);
    EXPECT_EQ(Mensagens, std::vector<std::string>{"Este campo não pode ser alterado!"});
    EXPECT_EQ(dm->qrlim.FieldByName("TIPCCC").AsInteger(), 1);
    EXPECT_EQ(t.Controle<TLookupComboBox>("lcTipo")->KeyValue().AsInteger(), 1);

    // plan and billing address of the chosen rows
    t.Controle<TLookupComboBox>("lcplanopadrao")->Refresh();
    ASSERT_GT(t.Controle<TLookupComboBox>("lcplanopadrao")->count(), 0);
    t.Controle<TLookupComboBox>("lcplanopadrao")
        ->setCurrentIndex(t.Controle<TLookupComboBox>("lcplanopadrao")->count() - 1);
    t.Controle<TLookupComboBox>("lcplanopadrao")->OnCloseUp(*t.Controle<TLookupComboBox>("lcplanopadrao"), true);
    // The combo's key is CHAVE while the limit stores CODPGT, so the plan row is looked up by key
    // before the codes are compared.
    ASSERT_TRUE(dm->Planos.Locate("CHAVE", t.Controle<TLookupComboBox>("lcplanopadrao")->KeyValue()));
    EXPECT_EQ(dm->qrlim.FieldByName("CODPGT").AsString(), dm->Planos.FieldByName("CODPGT").AsString());
    t.CarregaEnderecosLimite();
    t.Controle<TLookupComboBox>("lcendereco")->Refresh();
    ASSERT_EQ(t.Controle<TLookupComboBox>("lcendereco")->count(), 2);
    // the head office's other address, whichever its place in the list
    int segundo = -1;
    for (dm->EnderecoLim.First(); !dm->EnderecoLim.Eof(); dm->EnderecoLim.Next())
        if (dm->EnderecoLim.FieldByName("NUMEND").AsInteger() == 2)
            segundo = dm->EnderecoLim.RecNo() - 1;
    ASSERT_GE(segundo, 0);
    t.Controle<TLookupComboBox>("lcendereco")->setCurrentIndex(segundo);
    t.Controle<TLookupComboBox>("lcendereco")->OnCloseUp(*t.Controle<TLookupComboBox>("lcendereco"), true);
    EXPECT_EQ(dm->qrlim.FieldByName("ENDCOB").AsInteger(), 2);

    // the kind of a billing date
    t.btIncluiFatClick();
    t.Controle<TLookupComboBox>("lctipodatas")->Refresh();
    t.Controle<TLookupComboBox>("lctipodatas")->SetKeyValue(Variant(2));
    t.Controle<TLookupComboBox>("lctipodatas")->OnCloseUp(*t.Controle<TLookupComboBox>("lctipodatas"), true);
    EXPECT_EQ(dm->qrdxc.FieldByName("CODCCC").AsInteger(), 2);
}

TEST_F(CreditoParceiroDb, TheFinancialPanelIsCentredInItsPage) {
    TfrmParceiro& t = Carrega("7002");
    ASSERT_NE(t.Controle<QWidget>("PnlFinanceiro"), nullptr);
    QWidget* ficha = t.Controle<QWidget>("PnlFinanceiro")->parentWidget();
    // The page is made 30 wider and 11 taller than the panel, so the margins are 30 / 2 = 15 and
    // 11 / 2 = 5, rounded down.
    ficha->resize(t.Controle<QWidget>("PnlFinanceiro")->width() + 30,
                  t.Controle<QWidget>("PnlFinanceiro")->height() + 11);
    // Called directly, so the result does not depend on when Qt delivers the resize event.
    t.Ficha3Resize();
    EXPECT_EQ(t.Controle<QWidget>("PnlFinanceiro")->pos(), QPoint(15, 5));
}

} // namespace

// The customer's commercial settings against the private cluster with the demo customers: the default plan, bearer
// and seller combos, the purchase discount and its kind, the bonus rules and the commercial agreements with their
// checks, their page rules and the class titles, and the save of them all read back from the database.
#include "sales/customers/KVFPARCEIRO.h"

#include "platform/data/EditMode.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/MessageAnswerer.h"
#include "platform/rtl/StrUtils.h"
#include "platform/testsupport/TestSql.h"
#include "platform/ui/Controls.h"
#include "platform/ui/TDbGrid.h"
#include "platform/ui/TLookupComboBox.h"
#include "platform/ui/TMappedComboBox.h"
#include "sales/customers/KVDPARCEIRO.h"
#include "sales/customers/ServicosParceiro.h"
#include "sales/customers/tests/PesquisaTesteBanco.h"
#include "sales/customers/tests/ServicosParceiroTeste.h"
#include "sales/foundation/ValoresAtuais.h"
#include "sales/shell/Sessao.h"

#include <QDoubleSpinBox>
#include <QFrame>
#include <QLineEdit>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>

namespace {

// Works the customer form as a user would, with its data module on the demo database, and follows
// the plan, bearer, seller, discount, bonus and agreement settings from the controls to the
// tables. Carrega builds a new data module and form and loads a customer; Poe changes a field,
// after which the test calls the form's handler itself. Changes stay in the data sets until
// GravaParceiro. Permissions, the current partner and the registered services are shared by the
// program, so SetUp sets them and TearDown clears them.
class ComercialParceiroDb : public korvel::test::PesquisaBanco {
protected:
    void SetUp() override {
        PesquisaBanco::SetUp();
        Exec("SELECT carrega_demo_cadastro_parceiros()");
        Sessao().FilialAtual = "001";
        Sessao().UsuarioFilial = "001";
        Sessao().UsuarioCodigo = "     1";
        // The set most tests work with; those about permissions replace it before they call
        // Carrega.
        Permite({1, 45, 158, 159, 165, 166, 167, 192, 198, 222, 255});
        DefineParceiroAtual("", "");
        // Stands in for the product search: it notes the reference it was opened with, then gives
        // back escolha, or reports a cancel while escolha is empty. It captures the fixture, so it
        // must be unregistered in TearDown.
        korvel::test::ParceiroTeste().Grade = [this](std::string& pReferencia) {
            pesquisas.push_back(pReferencia);
            if (escolha.empty())
                return false;
            pReferencia = escolha;
            return true;
        };
        // Empty functions, so that a call to either service does nothing.
        korvel::test::ParceiroTeste().AtualizaSimulacao = [] {};
        korvel::test::ParceiroTeste().ParceiroDAV = [](const std::string&, const std::string&) {};
    }
    void TearDown() override {
        // The form holds a pointer to the data module and therefore has to go first.
        frm.reset();
        dm.reset();
        korvel::test::LimpaServicosParceiro();
        Sessao().Permissoes.assign(TSessao::QuantidadePermissoes, false);
        DefineParceiroAtual("", "");
        PesquisaBanco::TearDown();
    }
    // Replaces the whole set and does not add to it. Permissions are numbered from 1 and stored
    // from 0, so 198 is kept at index 197; a number outside 1 to QuantidadePermissoes would write
    // outside the vector.
    static void Permite(const std::vector<int>& pNumeros) {
        Sessao().Permissoes.assign(TSessao::QuantidadePermissoes, false);
        for (int n : pNumeros)
            Sessao().Permissoes[n - 1] = true;
    }
    // Every call destroys the previous form and data module, so references taken from an earlier
    // call are no longer valid. The exit handler is called directly because setting the text does
    // not move the focus. Messages shown while loading are dropped, which leaves a test with its
    // own.
    TfrmParceiro& Carrega(const char* pCodigo = "7001") {
        frm.reset();
        dm = std::make_unique<TdmParceiro>(&dmGeral().Db);
        frm = std::make_unique<TfrmParceiro>(dm.get());
        frm->FormShow();
        frm->Controle<QLineEdit>("EditCodigo")->setText(pCodigo);
        frm->EditCodigoExit();
        ambiente.Mensagens.clear();
        return *frm;
    }
    void ClicaPagina(int pPagina) {
        QTabBar* abas = frm->Controle<QTabWidget>("Fichario")->tabBar();
        // Clicks the tab itself, so the page change takes the same way as a user's, permission
        // checks included.
        QTest::mouseClick(abas, Qt::LeftButton, Qt::NoModifier, abas->tabRect(pPagina).center());
    }
    std::string Valor(const std::string& pSql) { return korvel::test::Scalar(dmGeral().Db, pSql, "<nenhum>"); }
    std::string Cliente(const char* pCampo) { return dm->Clientes.FieldByName(pCampo).AsString(); }
    // Puts the data set into edit mode only when it is not there yet, so several fields can be
    // changed in one edit. It sets the field alone: the grid's handler does not run through it.
    static void Poe(TDataSet& pDados, const char* pCampo, const Variant& pValor) {
        if (!IsEditing(pDados))
            pDados.Edit();
        pDados.FieldByName(pCampo).SetValue(pValor);
    }
    static std::string Titulo(TDbGrid& pGrade, const std::string& pCampo) {
        for (int i = 0; i < pGrade.Selected().Count(); ++i) {
            const std::string& l = pGrade.Selected()[i];
            // Each line is split by tabs, with the field name first and the title third. Searching
            // for the name together with its tab keeps CLASS1 from matching a longer name that
            // starts alike.
            if (l.rfind(pCampo + "\t", 0) == 0)
                return SplitString(l, "\t").at(2);
        }
        return "<sem coluna>";
    }

    std::unique_ptr<TdmParceiro> dm;
    std::unique_ptr<TfrmParceiro> frm;
    std::vector<std::string> pesquisas;
    std::string escolha;
};

TEST_F(ComercialParceiroDb, AgreementValuesOutOfTheirKindsRangeBecomeZero) {
    struct Caso {
        const char* Descricao;
        const char* Campo;
        const char* Tipo;
        // Valor is what is typed and Fica what the handler leaves in the field.
        double Valor, Fica;
        std::vector<std::string> Mensagens;
    };
    // The upper limit of 100 holds for kind P and includes 100 itself. A negative agreement is
    // refused for kind F but kept for P and V, while a negative sale value is turned to zero.
    const Caso casos[] = {
        {"percentage of 100", "ACORDO", "P", 100, 100, {}},
        {"percentage above 100", "ACORDO", "P", 100.01, 0, {"O percentual de acordo não pode ser maior que 100!"}},
        {"negative percentage", "ACORDO", "P", -5, -5, {}},
        {"negative fixed price", "ACORDO", "F", -5, 0, {"O valor acordado não pode ser negativo!"}},
        {"negative value", "ACORDO", "V", -5, -5, {}},
        {"fixed price above 100", "ACORDO", "F", 150, 150, {}},
        {"negative minimum sale", "VLRVEN", "P", -1, 0, {"O valor da venda não pode ser negativo!"}},
    };
    TfrmParceiro& t = Carrega();
    TDataSet& d = dm->qrDesCon;
    ASSERT_EQ(d.RecordCount(), 1);
    for (const Caso& c : casos) {
        Poe(d, "TIPACO", c.Tipo);
        // Valid values go in first, so that the one field changed below is the only cause of a
        // message.
        Poe(d, "ACORDO", 5.0);
        Poe(d, "VLRVEN", 100.0);
        ambiente.Mensagens.clear();
        Poe(d, c.Campo, c.Valor);
        t.gdDescontoFieldChanged(d.FieldByName(c.Campo));
        EXPECT_DOUBLE_EQ(d.FieldByName(c.Campo).AsFloat(), c.Fica) << c.Descricao;
        EXPECT_EQ(Textos(), c.Mensagens) << c.Descricao;
    }
    // a kind changed to P over a value above 100 is checked too
    Poe(d, "TIPACO", "V");
    // 120 is allowed under kind V and becomes too high only with the change to P.
    Poe(d, "ACORDO", 120.0);
    Poe(d, "TIPACO", "P");
    ambiente.Mensagens.clear();
    // The field passed is the kind, yet it is ACORDO that the handler sets to zero.
    t.gdDescontoFieldChanged(d.FieldByName("TIPACO"));
    EXPECT_DOUBLE_EQ(d.FieldByName("ACORDO").AsFloat(), 0);
    EXPECT_EQ(Textos(), std::vector<std::string>{"O percentual de acordo não pode ser maior que 100!"});
}

TEST_F(ComercialParceiroDb, ADeactivatedPlanIsRefusedAndThePlanAsReadComesBack) {
    TfrmParceiro& t = Carrega();
    TDataSet& d = dm->qrDesCon;
    // Moving the plan list to a row stands for the user's choice; the close-up handler copies the
    // keys and the name from the current row.
    ASSERT_TRUE(dm->qr_pgt.Locate("APEPGT", Variant("4X VENDA")));
    t.cb_pgtCloseUp();
    EXPECT_EQ(d.FieldByName("CODPGT").AsString(), "   904");
    EXPECT_EQ(d.FieldByName("APEPGT").AsString(), "4X VENDA");
    EXPECT_TRUE(ambiente.Mensagens.empty());

    ASSERT_TRUE(dm->qr_pgt.Locate("APEPGT", Variant("60D ANTIGO")));
    EXPECT_EQ(dm->qr_pgt.FieldByName("STATUS").AsString(), "Desativo");
    t.cb_pgtCloseUp();
    EXPECT_EQ(Textos(), std::vector<std::string>{"Planos desativados não podem ser utilizados"});
    EXPECT_EQ(d.FieldByName("FILPGT").AsString(), "001");
    // The plan restored is the 901 read from the database, not the 904 chosen a moment ago: a
    // refusal also drops an earlier choice that was not saved.
    EXPECT_EQ(d.FieldByName("CODPGT").AsString(), "   901");
    EXPECT_EQ(d.FieldByName("APEPGT").AsString(), "AVISTA CAD");
}

TEST_F(ComercialParceiroDb, TheAgreementsProductComesFromTheGradeSearchAndTheView) {
    TfrmParceiro& t = Carrega();
    TDataSet& d = dm->qrDesCon;
    // nothing chosen: the agreement keeps its product
    t.cdRefProDesCustomDlg();
    EXPECT_EQ(pesquisas, std::vector<std::string>{""});
    EXPECT_EQ(d.FieldByName("CODMAT").AsString(), "007101");

    escolha = "NAO-EXISTE-01";
    // A reference that belongs to no product is kept as text, while the keys and the description
    // of the former product are cleared, so the two cannot be taken for a pair.
    t.SelecionaProdutoDesconto("NAO");
    EXPECT_EQ(d.FieldByName("REFPRO").AsString(), "NAO-EXISTE-01");
    for (const char* campo : {"FILMAT", "CODMAT", "CODCOR", "CODTAM", "DESMAT"})
        EXPECT_TRUE(d.FieldByName(campo).IsNull()) << campo;

    escolha = "CAD-200-UN";
    // The description may be locked against typing; the selection still has to fill it and must
    // leave the lock as it was.
    d.FieldByName("DESMAT").SetReadOnly(true);
    t.SelecionaProdutoDesconto("CAD-200-UN");
    EXPECT_EQ(d.FieldByName("FILMAT").AsString(), "001");
    EXPECT_EQ(d.FieldByName("CODMAT").AsString(), "007101");
    EXPECT_EQ(d.FieldByName("CODCOR").AsString(), "00");
    EXPECT_EQ(d.FieldByName("CODTAM").AsString(), "UN");
    EXPECT_EQ(d.FieldByName("DESMAT").AsString(), "CADERNO UNIVERSITÁRIO 200 FOLHAS");
    EXPECT_TRUE(d.FieldByName("DESMAT").ReadOnly());

    // without a grade search registered the reference says so
    korvel::test::ParceiroTeste().Grade = nullptr;
    EXPECT_THROW(t.SelecionaProdutoDesconto("X"), Exception);
}

TEST_F(ComercialParceiroDb, BonusQuantitiesMustNotBeNegativeAndTheKindDefaultsToCustomer) {
    struct Caso {
        const char* Campo;
        Variant Valor;
        double Fica;
        std::vector<std::string> Mensagens;
    };
    // Zero is a valid quantity. A null is handled like a negative one, with the same message, and
    // becomes 0.
    const Caso casos[] = {
        {"QTDVEN", Variant(0.0), 0, {}},
        {"QTDVEN", Variant(-1.0), 0, {"Preencha o valor em \"quantidade comprada até\", com valor positivo."}},
        {"QTDVEN", Variant::Null(), 0, {"Preencha o valor em \"quantidade comprada até\", com valor positivo."}},
        {"QTDBON", Variant(3.0), 3, {}},
        {"QTDBON", Variant(-2.0), 0, {"Preencha o valor em \"Bônus\", com valor positivo."}},
    };
    TfrmParceiro& t = Carrega();
    TDataSet& b = dm->qrBonus;
    ASSERT_EQ(b.RecordCount(), 1);
    for (const Caso& c : casos) {
        ambiente.Mensagens.clear();
        Poe(b, c.Campo, c.Valor);
        t.gridBonusFieldChanged(b.FieldByName(c.Campo));
        EXPECT_DOUBLE_EQ(b.FieldByName(c.Campo).AsFloat(), c.Fica) << c.Campo;
        // AsFloat alone would not tell a null from zero, so the null is ruled out here.
        EXPECT_FALSE(b.FieldByName(c.Campo).IsNull()) << c.Campo;
        EXPECT_EQ(Textos(), c.Mensagens) << c.Campo;
        for (const TMessageRequest& m : ambiente.Mensagens)
            EXPECT_EQ(m.Caption, "Aviso");
    }
    // a new rule gets the customer, and the kind C at its first change
    b.Post();
    t.tbIncluiBonusClick();
    EXPECT_EQ(b.FieldByName("CODCLI").AsString(), "  7001");
    // The kind is still empty right after the insert; the first change handled by the grid fills
    // it in.
    EXPECT_TRUE(b.FieldByName("TIPPAR").IsNull());
    Poe(b, "QTDVEN", 5.0);
    t.gridBonusFieldChanged(b.FieldByName("QTDVEN"));
    EXPECT_EQ(b.FieldByName("TIPPAR").AsString(), "C");
}

TEST_F(ComercialParceiroDb, TheDefaultCombosCopyTheChosenKeysOnlyWhenChanged) {
    TfrmParceiro& t = Carrega();
    EXPECT_EQ(t.Controle<TLookupComboBox>("cmbPlanos")->currentText(), "AVISTA CAD");
    EXPECT_EQ(t.Controle<TLookupComboBox>("cmbPortador")->currentText(), "Carteira");
    EXPECT_EQ(t.Controle<TLookupComboBox>("cmbVendedor")->currentText(), "CARLOSV");

    // left untouched: nothing happens, even with the stored plan gone from the list
    dm->Clientes.Edit();
    // A code that is in no plan on the list. If the exit handler copied without looking for a
    // change, it would overwrite or clear it.
    dm->Clientes.FieldByName("CODPLA").SetAsString("   999");
    t.cmbPlanosExit();
    EXPECT_EQ(Cliente("CODPLA"), "   999");

    // Filial and Codigo are the names of the two fields a combo writes, Filial2 and Codigo2 the
    // values expected in them. For the bearer the pair is the kind of collection and the bearer
    // code, "B" and "32".
    struct Caso {
        TLookupComboBox* Combo;
        void (TfrmParceiro::*Saida)();
        const char* Escolha;
        const char* Filial;
        const char* Codigo;
        const char* Filial2;
        const char* Codigo2;
    };
    const Caso casos[] = {
        {t.Controle<TLookupComboBox>("cmbPlanos"), &TfrmParceiro::cmbPlanosExit, "30D COMPRA", "FILPLA", "CODPLA",
         "001", "   903"},
        {t.Controle<TLookupComboBox>("cmbVendedor"), &TfrmParceiro::cmbVendedorExit, "PROSPECTA", "FILVEN", "CODVEN",
         "001", "000070"},
        {t.Controle<TLookupComboBox>("cmbPortador"), &TfrmParceiro::cmbPortadorExit, "Banco Capixaba", "TIPCOB",
         "PORPAD", "B", "32"},
    };
    for (const Caso& c : casos) {
        QLineEdit* texto = c.Combo->lineEdit();
        // Selects the old text so that the typed keys replace it.
        texto->selectAll();
        QTest::keyClicks(texto, QString::fromUtf8(c.Escolha));
        (t.*c.Saida)();
        EXPECT_EQ(Cliente(c.Filial), c.Filial2) << c.Escolha;
        EXPECT_EQ(Cliente(c.Codigo), c.Codigo2) << c.Escolha;
        EXPECT_EQ(c.Combo->currentText().toStdString(), c.Escolha);
        // emptied and left: both keys cleared
        texto->selectAll();
        // Leaving an emptied combo counts as a change, unlike leaving it untouched, and clears
        // both keys so that no half of a pair remains.
        QTest::keyClick(texto, Qt::Key_Delete);
        (t.*c.Saida)();
        EXPECT_TRUE(dm->Clientes.FieldByName(c.Filial).IsNull()) << c.Escolha;
        EXPECT_TRUE(dm->Clientes.FieldByName(c.Codigo).IsNull()) << c.Escolha;
    }
    // the plans offered: APLICA 0 and 1, none deactivated
    std::vector<std::string> planos;
    // This list is narrower than the one behind the agreements, where "4X VENDA" can be chosen and
    // "60D ANTIGO" is found and then refused.
    for (int i = 0; i < t.Controle<TLookupComboBox>("cmbPlanos")->count(); ++i)
        planos.push_back(t.Controle<TLookupComboBox>("cmbPlanos")->itemText(i).toStdString());
    EXPECT_NE(std::find(planos.begin(), planos.end(), "30D COMPRA"), planos.end());
    EXPECT_EQ(std::find(planos.begin(), planos.end(), "4X VENDA"), planos.end());
    EXPECT_EQ(std::find(planos.begin(), planos.end(), "60D ANTIGO"), planos.end());
}

TEST_F(ComercialParceiroDb, APurchaseDiscountAsksForItsKindAndZeroClearsIt) {
    TfrmParceiro& t = Carrega();
    EXPECT_EQ(t.Controle<TMappedComboBox>("cbTipoDesconto")->Value(), "1");
    // chosen with the keyboard (the kinds in the order of their texts)
    t.Controle<TMappedComboBox>("cbTipoDesconto")->setFocus();
    // The kinds are sorted by text and not by value, so Up goes from "1" to "2" and Down back to
    // "1".
    QTest::keyClick(t.Controle<TMappedComboBox>("cbTipoDesconto"), Qt::Key_Up);
    EXPECT_EQ(Cliente("TIPDES"), "2");
    QTest::keyClick(t.Controle<TMappedComboBox>("cbTipoDesconto"), Qt::Key_Down);
    // With a discount above zero the exit handler highlights the combo that needs an answer and
    // keeps the kind already chosen.
    t.DBDESCONExit();
    EXPECT_EQ(ControlColor(t.Controle<TMappedComboBox>("cbTipoDesconto")), clInfoBk);
    EXPECT_EQ(Cliente("TIPDES"), "1");

    // Without a discount a kind has no meaning, so it is cleared in the record and in the combo,
    // and the highlight goes.
    t.Controle<QDoubleSpinBox>("DBDESCON")->setValue(0);
    t.DBDESCONExit();
    EXPECT_DOUBLE_EQ(dm->Clientes.FieldByName("DESCON").AsFloat(), 0);
    EXPECT_TRUE(dm->Clientes.FieldByName("TIPDES").IsNull());
    EXPECT_EQ(ControlColor(t.Controle<TMappedComboBox>("cbTipoDesconto")), clWindow);
    EXPECT_EQ(t.Controle<TMappedComboBox>("cbTipoDesconto")->Value(), "");

    // an empty spin starts from zero
    Exec("UPDATE KV_CLI SET DESCON = NULL WHERE CODCLI = '  7002'");
    TfrmParceiro& e = Carrega("7002");
    EXPECT_TRUE(e.Controle<QDoubleSpinBox>("DBDESCON")->text().isEmpty());
    // The null discount is shown as an empty text; one step up counts from zero and stores 1.
    e.Controle<QDoubleSpinBox>("DBDESCON")->stepUp();
    EXPECT_DOUBLE_EQ(dm->Clientes.FieldByName("DESCON").AsFloat(), 1);
}

TEST_F(ComercialParceiroDb, TheBonusAndAgreementPagesFollowTheirPermissions) {
    struct Caso {
        const char* Descricao;
        std::vector<int> Permissoes;
        int Pagina;
        bool Pode;
        std::vector<std::string> Mensagens;
    };
    const Caso casos[] = {
        {"bonus without 198", {1}, pgBonus, false, {"Usuário sem permissão \"198 - Alterar bônus\"."}},
        {"bonus with 198", {1, 198}, pgBonus, true, {}},
        {"agreements without 192",
         {1},
         pgAcordos,
         false,
         {"Usuário sem permissão \"192 - Alterar desconto por valor de compra\""}},
        {"agreements with 192", {1, 192}, pgAcordos, true, {}},
    };
    // Only the second class gets a title of its own, so the checks cover both a configured title
    // and the default one. It must be there before the form loads.
    Exec("UPDATE KV_CFG SET CLASS2 = 'Linha'");
    for (const Caso& c : casos) {
        Permite(c.Permissoes);
        TfrmParceiro& t = Carrega();
        ClicaPagina(c.Pagina);
        // The page opens with or without the permission; what the permission decides is whether
        // its controls can be used.
        EXPECT_EQ(t.Controle<QTabWidget>("Fichario")->currentIndex(), c.Pagina) << c.Descricao;
        EXPECT_EQ(Textos(), c.Mensagens) << c.Descricao;
        for (const TMessageRequest& m : ambiente.Mensagens)
            EXPECT_EQ(m.Caption, "Aviso Permissão") << c.Descricao;
        if (c.Pagina == pgBonus) {
            // The bonus grid is made read-only and grey but stays enabled, whereas the agreements
            // grid further down is disabled as a whole.
            EXPECT_EQ(t.Controle<TDbGrid>("gridBonus")->ReadOnly(), !c.Pode) << c.Descricao;
            EXPECT_EQ(ControlColor(t.Controle<TDbGrid>("gridBonus")), c.Pode ? clWindow : clBtnFace) << c.Descricao;
            EXPECT_EQ(t.Controle<QFrame>("tbBonus")->isEnabled(), c.Pode) << c.Descricao;
            // The blank at the end belongs to the default title in this grid; the agreements grid
            // has "Classe 1" without it.
            EXPECT_EQ(Titulo(*t.Controle<TDbGrid>("gridBonus"), "CLASS1"), "Classe 1 ");
            EXPECT_EQ(Titulo(*t.Controle<TDbGrid>("gridBonus"), "CLASS2"), "Linha");
        } else {
            EXPECT_EQ(t.Controle<TDbGrid>("gdDesconto")->isEnabled(), c.Pode) << c.Descricao;
            EXPECT_EQ(t.Controle<QFrame>("tbDescontos")->isEnabled(), c.Pode) << c.Descricao;
        }
    }
    // the agreements' class columns took the configured titles at load
    EXPECT_EQ(Titulo(*frm->Controle<TDbGrid>("gdDesconto"), "CLASS1"), "Classe 1");
    EXPECT_EQ(Titulo(*frm->Controle<TDbGrid>("gdDesconto"), "CLASS2"), "Linha");
}

TEST_F(ComercialParceiroDb, TheFinancialPageLocksTheDefaultsTheUserMayNotDefine) {
    struct Caso {
        std::vector<int> Permissoes;
        bool Plano, Portador, Vendedor;
    };
    // The plan needs both 165 and 255: the second row lacks 255, the third lacks 165, and both
    // lock it. The bearer follows 166 and the seller 167.
    const Caso casos[] = {
        {{1, 158, 159, 165, 255, 166, 167}, true, true, true},
        {{1, 158, 159, 165, 167}, false, false, true},
        {{1, 158, 159, 255, 166}, false, true, false},
    };
    for (const Caso& c : casos) {
        Permite(c.Permissoes);
        TfrmParceiro& t = Carrega();
        ClicaPagina(pgFinanceiro);
        ASSERT_EQ(t.Controle<QTabWidget>("Fichario")->currentIndex(), pgFinanceiro);
        // The pointers are widened to QWidget so that one loop can check enabling and colour alike
        // for all three.
        const std::pair<QWidget*, bool> esperados[] = {{t.Controle<TLookupComboBox>("cmbPlanos"), c.Plano},
                                                       {t.Controle<TLookupComboBox>("cmbPortador"), c.Portador},
                                                       {t.Controle<TLookupComboBox>("cmbVendedor"), c.Vendedor}};
        for (auto [combo, pode] : esperados) {
            EXPECT_EQ(combo->isEnabled(), pode) << combo->objectName().toStdString();
            EXPECT_EQ(ControlColor(combo), pode ? clWindow : clBtnFace) << combo->objectName().toStdString();
        }
        // The highlight comes from the customer's discount and not from the permissions, so it is
        // the same in every row.
        EXPECT_EQ(ControlColor(t.Controle<TMappedComboBox>("cbTipoDesconto")), clInfoBk);
    }
    // allowed to see but not to change: the sales and purchase settings go with the panel
    Permite({1, 158, 165, 255});
    TfrmParceiro& t = Carrega();
    ClicaPagina(pgFinanceiro);
    EXPECT_FALSE(t.Controle<QWidget>("PnlFinanceiro")->isEnabled());
    EXPECT_FALSE(t.Controle<TLookupComboBox>("cmbPlanos")->isEnabled());
    EXPECT_FALSE(t.Controle<QDoubleSpinBox>("DBDESCON")->isEnabled());
}

TEST_F(ComercialParceiroDb, ReadOnlyPaintingReachesTheCommercialControls) {
    TfrmParceiro& t = Carrega();
    t.PintaCamposSomenteLeitura();
    // The element type is written out because the controls are of different classes, from which no
    // common type could be deduced.
    for (QWidget* w : std::initializer_list<QWidget*>{
             t.Controle<TLookupComboBox>("cmbPlanos"), t.Controle<TLookupComboBox>("cmbPortador"),
             t.Controle<TLookupComboBox>("cmbVendedor"), t.Controle<TDbGrid>("gridBonus"),
             t.Controle<TDbGrid>("gdDesconto")})
        EXPECT_EQ(ControlColor(w), clBtnFace) << w->objectName().toStdString();
}

TEST_F(ComercialParceiroDb, TheSaveWritesTheDefaultsBonusRulesAndAgreements) {
    TfrmParceiro& t = Carrega();
    QLineEdit* plano = t.Controle<TLookupComboBox>("cmbPlanos")->lineEdit();
    plano->selectAll();
    // Plan "3X CAD" has the code 902, which is what the saved customer must carry.
    QTest::keyClicks(plano, "3X CAD");
    t.cmbPlanosExit();
    TDataSet& b = dm->qrBonus;
    Poe(b, "QTDBON", 2.0);
    b.Post();
    t.tbIncluiBonusClick();
    Poe(b, "FILVEN", "001");
    Poe(b, "QTDVEN", 20.0);
    Poe(b, "QTDBON", 3.0);
    // Gives the new rule its kind C, which the text read back below expects; Poe alone would leave
    // it null.
    t.gridBonusFieldChanged(b.FieldByName("QTDBON"));
    b.Post();
    TDataSet& d = dm->qrDesCon;
    Poe(d, "ACORDO", 7.5);
    // a blank agreement never reaches the database
    t.btAddDesClick();
    // The empty row is posted in the data set, so it is the save that has to leave it out: the
    // count below stays at 1.
    d.Post();
    ASSERT_TRUE(t.GravaParceiro());

    EXPECT_EQ(Valor("SELECT CODPLA FROM KV_CLI WHERE CODCLI = '  7001'"), "   902");
    EXPECT_EQ(Valor("SELECT COUNT(*) FROM KV_BONXCLI WHERE CODCLI = '  7001'"), "2");
    // PostgreSQL builds this text, so the numbers keep the point and four decimals. ACORDO, read
    // below as a single value, comes back as "7,5".
    EXPECT_EQ(Valor("SELECT STRING_AGG(QTDVEN || '/' || QTDBON || '/' || TIPPAR, ';' ORDER BY QTDVEN) "
                    "FROM KV_BONXCLI WHERE CODCLI = '  7001'"),
              "10.0000/2.0000/C;20.0000/3.0000/C");
    EXPECT_EQ(Valor("SELECT COUNT(*) FROM KV_DESXCLI WHERE CODCLI = '  7001'"), "1");
    EXPECT_EQ(Valor("SELECT ACORDO FROM KV_DESXCLI WHERE CODCLI = '  7001'"), "7,5");

    // deleted rows go at the next save
    TfrmParceiro& s = Carrega();
    s.btDelDesClick();
    s.tbExcluiBonusClick();
    ASSERT_TRUE(s.GravaParceiro());
    EXPECT_EQ(Valor("SELECT COUNT(*) FROM KV_DESXCLI WHERE CODCLI = '  7001'"), "0");
    // The button removes one rule, the current one, so one of the two saved before remains.
    EXPECT_EQ(Valor("SELECT COUNT(*) FROM KV_BONXCLI WHERE CODCLI = '  7001'"), "1");
}

} // namespace

// The partner screen's page switch against the private cluster with the demo customers: what each user may see
// of the financial, current-account, address and vehicle pages, the characterisation loaded on its first show, and
// the credit-bureau flags normalised.
#include "sales/customers/KVFPARCEIRO.h"

#include "platform/rtl/MessageAnswerer.h"
#include "platform/ui/Controls.h"
#include "platform/ui/TDbEdit.h"
#include "platform/ui/TDbGrid.h"
#include "sales/customers/KVDPARCEIRO.h"
#include "sales/customers/tests/PesquisaTesteBanco.h"
#include "sales/foundation/ValoresAtuais.h"
#include "sales/shell/Sessao.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>

namespace {

// Drives the partner form against a real database: a test grants permissions, loads a partner by
// code, clicks the form's tabs, then compares its controls, its datasets and the messages recorded
// in the test environment. Permissions have to be granted before the load, because the form works
// from copies taken when it is shown. The session and its permissions outlive the fixture, so each
// test starts from values set in SetUp and the permissions are emptied again in TearDown. The form
// and its data module are rebuilt on each load, and references from an earlier load die with them.
class PaginasParceiroDb : public korvel::test::PesquisaBanco {
protected:
    void SetUp() override {
        PesquisaBanco::SetUp();
        Exec("SELECT carrega_demo_cadastro_parceiros()");
        Sessao().FilialAtual = "001";
        Sessao().UsuarioFilial = "001";
        // Codes are right-aligned in six characters: five blanks and the digit here, as with '
        // 7001' and '     0' in the SQL further down.
        Sessao().UsuarioCodigo = "     1";
        DefineParceiroAtual("", "");
    }
    void TearDown() override {
        // The form goes first because it was built on a raw pointer to the data module; the
        // reverse order would leave it pointing at a destroyed object.
        frm.reset();
        dm.reset();
        Sessao().Permissoes.assign(TSessao::QuantidadePermissoes, false);
        DefineParceiroAtual("", "");
        PesquisaBanco::TearDown();
    }
    // Replaces the whole set instead of adding to it. Numbers count from 1 while the container
    // counts from 0, so permission 158 sits at index 157. A number must lie between 1 and
    // QuantidadePermissoes, as the index is not checked here.
    static void Permite(const std::vector<int>& pNumeros) {
        Sessao().Permissoes.assign(TSessao::QuantidadePermissoes, false);
        for (int n : pNumeros)
            Sessao().Permissoes[n - 1] = true;
    }
    // Returns the form after the partner is loaded, valid until the next call or TearDown. The
    // exit handler is called directly because setText moves no focus. Messages raised while
    // loading are dropped, so a test sees only those caused by its own steps.
    TfrmParceiro& Carrega(const char* pCodigo) {
        // Assigning a new data module destroys the old one, so the form that still points to it
        // has to be gone by then.
        frm.reset();
        dm = std::make_unique<TdmParceiro>(&dmGeral().Db);
        frm = std::make_unique<TfrmParceiro>(dm.get());
        frm->FormShow();
        frm->Controle<QLineEdit>("EditCodigo")->setText(pCodigo);
        frm->EditCodigoExit();
        ambiente.Mensagens.clear();
        return *frm;
    }

    // The page's tab clicked, as the user does.
    void ClicaPagina(int pPagina) {
        // The click lands in the middle of the tab's rectangle. Calling setCurrentIndex instead
        // would skip the permission check, as the test of the screen's own moves shows.
        QTabBar* abas = frm->Controle<QTabWidget>("Fichario")->tabBar();
        QTest::mouseClick(abas, Qt::LeftButton, Qt::NoModifier, abas->tabRect(pPagina).center());
    }

    std::unique_ptr<TdmParceiro> dm;
    std::unique_ptr<TfrmParceiro> frm;
};

TEST_F(PaginasParceiroDb, EachUserSeesThePagesHisPermissionsAllow) {
    // Ativa is the page expected to be current after the click, which differs from Pagina when
    // entry is refused. An empty Mensagens means the click must pass in silence.
    struct Caso {
        const char* Descricao;
        std::vector<int> Permissoes;
        int Pagina;
        int Ativa;
        std::vector<std::string> Mensagens;
    };
    // Permission 158 opens both the financial and the current-account page, and 159 is needed as
    // well to change financial data. With {1, 165, 45} the click falls back to pgIdentificacao and
    // the message names the rights held: 165 gives the standard plan line, 45 the limit line. With
    // {1, 158} the page opens but one message says it cannot be altered. Texts are compared
    // exactly, including the order of their line-break characters.
    const Caso casos[] = {
        {"financial without 158",
         {1, 165, 45},
         pgFinanceiro,
         pgIdentificacao,
         {"Usuário com as seguintes permissões: \n\r- Alterar plano padrão\n\r- Alterar limite de CC\n\rporém, sem "
          "permissão para visualizar os dados financeiros."}},
        {"financial without any",
         {1},
         pgFinanceiro,
         pgIdentificacao,
         {"Usuário sem permissão para visualizar dados financeiros."}},
        {"financial to see only",
         {1, 158},
         pgFinanceiro,
         pgFinanceiro,
         {"Usuário sem permissão para alterar dados financeiros."}},
        {"financial to change", {1, 158, 159}, pgFinanceiro, pgFinanceiro, {}},
        {"current account without 158",
         {1, 45},
         pgContaCorrente,
         pgIdentificacao,
         {"Usuário com as seguintes permissões: \n\r- Altera Limite de C/C\n\rporém, sem permissão para alterar os "
          "dados de conta corrente."}},
        {"current account to see only",
         {1, 158},
         pgContaCorrente,
         pgContaCorrente,
         {"Usuário sem permissão para alterar dados de conta corrente."}},
        {"vehicles without 193", {1}, pgVeiculos, pgVeiculos, {"Usuário sem permissão \"193 - Cadastrar veículos\" ."}},
        {"vehicles with 193", {1, 193}, pgVeiculos, pgVeiculos, {}},
    };
    for (const Caso& c : casos) {
        Permite(c.Permissoes);
        // A fresh form for each case, since one already showing would keep the permissions of the
        // case before.
        TfrmParceiro& t = Carrega("7001");
        ClicaPagina(c.Pagina);
        std::vector<std::string> textos;
        for (const TMessageRequest& m : ambiente.Mensagens) {
            textos.push_back(m.Text);
            EXPECT_EQ(m.Caption, "Aviso Permissão") << c.Descricao;
        }
        EXPECT_EQ(textos, c.Mensagens) << c.Descricao;
        EXPECT_EQ(t.Controle<QTabWidget>("Fichario")->currentIndex(), c.Ativa) << c.Descricao;
        // The panel is checked only when entry was granted. It must be enabled exactly when no
        // message came: {1, 158} gives one message and a disabled panel, {1, 158, 159} none and an
        // enabled one.
        if (c.Pagina == pgFinanceiro && c.Ativa == pgFinanceiro) {
            EXPECT_EQ(t.Controle<QWidget>("PnlFinanceiro")->isEnabled(), c.Mensagens.empty()) << c.Descricao;
        }
        // Lack of 193 does not close the vehicle page; it opens with a message and a read-only
        // grid.
        if (c.Pagina == pgVeiculos) {
            EXPECT_EQ(t.Controle<TDbGrid>("grVeiculo")->ReadOnly(), !c.Mensagens.empty()) << c.Descricao;
        }
    }
}

TEST_F(PaginasParceiroDb, TheScreensOwnMovesBetweenPagesAskNothing) {
    Permite({1});
    TfrmParceiro& t = Carrega("7001");
    // The page changes without a tab click, so permission 1 alone reaches the financial page,
    // where a click by the same user would be sent back.
    t.Controle<QTabWidget>("Fichario")->setCurrentIndex(pgFinanceiro);
    EXPECT_EQ(t.Controle<QTabWidget>("Fichario")->currentIndex(), pgFinanceiro);
    EXPECT_TRUE(ambiente.Mensagens.empty());
}

TEST_F(PaginasParceiroDb, AnEspecialPartnersAddressesNeedPermission157) {
    for (const bool permitido : {false, true}) {
        Permite(permitido ? std::vector<int>{1, 157} : std::vector<int>{1});
        TfrmParceiro& t = Carrega("7002");
        // The type is changed on the loaded partner, so the address check has to follow the
        // combo's current choice. Messages are cleared afterwards so that only the click's own are
        // counted.
        t.Controle<QComboBox>("DBFLGTIP")->setCurrentIndex(3);
        ambiente.Mensagens.clear();
        ClicaPagina(pgEnderecos);
        EXPECT_EQ(t.Controle<QTabWidget>("Fichario")->currentIndex(), permitido ? pgEnderecos : pgIdentificacao);
        EXPECT_EQ(ambiente.Mensagens.size(), permitido ? 0u : 1u);
    }
}

TEST_F(PaginasParceiroDb, ThePersonalisedPageLoadsTheCharacterisationOnce) {
    Permite({1});
    TfrmParceiro& t = Carrega("7001");
    // Checked before the click, so the true values below can only come from showing the page.
    EXPECT_FALSE(t.CaracterizacaoParceiro());
    ClicaPagina(pgPersonalizado);
    EXPECT_TRUE(t.CaracterizacaoParceiro());
    EXPECT_TRUE(t.CaracterizacaoCarregada());
    EXPECT_TRUE(t.Controle<QTabWidget>("pc_Personalizado")->isTabVisible(2));
}

TEST_F(PaginasParceiroDb, TheCreditBureauFlagsAreNormalisedWhenItsPageShows) {
    // Covers the three kinds of content: NULL and the unknown 'X' must both become 'F', while a
    // valid 'T' stays. The update runs before the load so that the form reads the altered row.
    Exec("UPDATE kv_spc SET tem_tc = NULL, tem_cc = 'X', carloj = 'T' WHERE codcli = '  7001'");
    Permite({1});
    TfrmParceiro& t = Carrega("7001");
    ClicaPagina(pgSPC);
    EXPECT_EQ(t.Dados().SPC.FieldByName("TEM_TC").AsString(), "F");
    EXPECT_EQ(t.Dados().SPC.FieldByName("TEM_CC").AsString(), "F");
    EXPECT_EQ(t.Dados().SPC.FieldByName("CARLOJ").AsString(), "T");
}

// A natural person's credit-bureau page edits the row's columns in its scroll box; for a company the page only
// says it is not used.
TEST_F(PaginasParceiroDb, TheCreditBureauPageEditsItsColumnsForANaturalPersonOnly) {
    // Two different occupations, 72 for the partner and 71 for the spouse, so that a combo bound
    // to the wrong column would show the wrong name.
    Exec("INSERT INTO td_ocu (codtab, desocu) VALUES (71, 'Enfermeira'), (72, 'Professora') ON CONFLICT DO NOTHING");
    Exec("UPDATE kv_spc SET tem_tc = NULL, conspc = 'T', firatu = 'Hospital Central', codocu = 72, tipres = 2,"
         " conocu = 71, fircon = 'Escola Azul' WHERE codcli = '  7001'");
    Permite({1});
    TfrmParceiro& t = Carrega("7001");
    ClicaPagina(pgSPC);
    TDataSet& spc = t.Dados().SPC;
    auto* empresa = t.findChild<TDbEdit*>("DBFIRATU");
    auto* cartao = t.findChild<QComboBox*>("DBTEM_TC");
    auto* ocupacao = t.findChild<QComboBox*>("DBCODOCU");
    auto* residencia = t.findChild<QComboBox*>("DBTIPRES");
    auto* consulta = t.findChild<QCheckBox*>("DBCONSPC");
    auto* comercial = t.findChild<QCheckBox*>("DBCON_TC");
    // findChild gives null for a name it does not find, so the test stops here before any of these
    // pointers is used.
    ASSERT_TRUE(empresa && cartao && ocupacao && residencia && consulta && comercial);
    EXPECT_FALSE(t.findChild<QWidget*>("sbSPC")->isHidden());
    // The window has not been shown yet, so isVisible would be false; isVisibleTo asks whether the
    // field would appear along with the form.
    EXPECT_TRUE(empresa->isVisibleTo(&t));
    EXPECT_EQ(empresa->text().toStdString(), "Hospital Central");
    // The column was set to NULL above; it reads as "Não tem" because showing the page turns it
    // into 'F'.
    EXPECT_EQ(cartao->currentText().toStdString(), "Não tem");
    EXPECT_EQ(ocupacao->currentText().toStdString(), "Professora");
    EXPECT_EQ(residencia->currentText().toStdString(), "Própria");
    // the spouse's job in its own group, with its own occupation combo
    EXPECT_EQ(t.findChild<QComboBox*>("DBCONOCU")->currentText().toStdString(), "Enfermeira");
    EXPECT_EQ(t.findChild<TDbEdit*>("DBFIRCON")->parentWidget(), t.Controle<QGroupBox>("gbConjugeSPC"));
    EXPECT_EQ(t.findChild<TDbEdit*>("DBFIRCON")->text().toStdString(), "Escola Azul");
    EXPECT_TRUE(consulta->isChecked());
    EXPECT_FALSE(comercial->isChecked());

    // With the old text selected, the typed keys replace "Hospital Central" instead of being added
    // to it.
    empresa->selectAll();
    QTest::keyClicks(empresa, "Clinica Sul");
    // Emitted by hand because neither Enter nor a loss of focus happens here, and typing alone
    // does not raise this signal.
    Q_EMIT empresa->editingFinished();
    QTest::mouseClick(consulta, Qt::LeftButton);
    QTest::mouseClick(comercial, Qt::LeftButton);
    cartao->setCurrentIndex(1);
    // Qt raises activated only for a choice made by the user, not for setCurrentIndex, so the
    // signal is sent by hand for both combos.
    Q_EMIT cartao->activated(1);
    ocupacao->setCurrentIndex(ocupacao->findText("Enfermeira"));
    Q_EMIT ocupacao->activated(ocupacao->currentIndex());
    // The edits are read back from the dataset: CONSPC started at 'T' and one click makes it 'F',
    // CON_TC started unchecked and becomes 'T', and the chosen name "Enfermeira" is held as its
    // code, 71.
    EXPECT_EQ(spc.FieldByName("FIRATU").AsString(), "Clinica Sul");
    EXPECT_EQ(spc.FieldByName("CONSPC").AsString(), "F");
    EXPECT_EQ(spc.FieldByName("CON_TC").AsString(), "T");
    EXPECT_EQ(spc.FieldByName("TEM_TC").AsString(), "T");
    EXPECT_EQ(spc.FieldByName("CODOCU").AsInteger(), 71);
    t.show();
    ClicaPagina(pgSPC);
    // Pending events are handled before the pictures are taken, so that layout and painting have
    // caught up with the shown page.
    QApplication::processEvents();
    const std::filesystem::path pasta = std::filesystem::path(KORVEL_BINARY_DIR) / "screenshots";
    std::filesystem::create_directories(pasta);
    EXPECT_TRUE(t.grab().save(QString::fromStdString((pasta / "frmParceiroSPC.png").string())));
    EXPECT_TRUE(t.Controle<QWidget>("pnSPC1")->grab().save(
        QString::fromStdString((pasta / "frmParceiroSPC-grupos.png").string())));
    t.hide();

    // This load destroys the previous form, so t, spc and the control pointers above must not be
    // used from here on.
    TfrmParceiro& empresaJuridica = Carrega("7002");
    EXPECT_TRUE(empresaJuridica.findChild<QWidget*>("sbSPC")->isHidden());
    EXPECT_FALSE(empresaJuridica.Controle<QWidget>("pnSPC2")->isHidden());
    auto* texto = empresaJuridica.findChild<QLabel*>("lbSomenteFisica");
    ASSERT_NE(texto, nullptr);
    EXPECT_FALSE(texto->isHidden());
    EXPECT_EQ(texto->text().toStdString(), "Somente utilizado para pessoa física");
}

TEST_F(PaginasParceiroDb, TheEmailIsRequiredOnlyWhenTheBranchsParameterIsTwo) {
    Exec("INSERT INTO kv_pcs (id_pcs, nompcs, tippcs, pcsger, pcsfil) VALUES (9901, 'OBRIG_EMAIL', 'N', 'T', 'T')");
    struct Caso {
        const char* Geral;
        const char* Filial;
        bool Obrigatorio;
    };
    // The branch's value wins over the general one when it exists: general 2 with branch 1 is not
    // required, general 1 with branch 2 is. A null Filial means no branch row, and the general
    // value decides.
    const Caso casos[] = {{"2", nullptr, true}, {"1", nullptr, false}, {"2", "1", false}, {"1", "2", true}};
    Permite({1});
    for (const Caso& c : casos) {
        // Both rows are removed on each round, or a branch value from one case would still
        // override the general value of the next.
        Exec("DELETE FROM kv_ipc WHERE id_pcs = 9901");
        Exec(std::string("INSERT INTO kv_ipc (id_pcs, filipc, vlrnum) VALUES (9901, NULL, ") + c.Geral + ")");
        if (c.Filial)
            Exec(std::string("INSERT INTO kv_ipc (id_pcs, filipc, vlrnum) VALUES (9901, '001', ") + c.Filial + ")");
        TfrmParceiro& t = Carrega("7001");
        // The requirement is observed through the field's background: clInfoBk when it must be
        // filled in, clWindow when it is optional.
        EXPECT_EQ(ControlColor(t.Controle<TDbEdit>("DBE_MAIL")), c.Obrigatorio ? clInfoBk : clWindow)
            << c.Geral << "/" << (c.Filial ? c.Filial : "-");
        // the state, city and IBGE code are always required
        EXPECT_EQ(ControlColor(t.Controle<TDbEdit>("DBNOMCIDCli")), clInfoBk);
    }
}

TEST_F(PaginasParceiroDb, TheBranchItselfLeavesOnlyItsLimitAndCnaeEditable) {
    Exec("INSERT INTO kv_cli (filcli, codcli, nomcli, numdoc, flgtip, codpai) VALUES ('001', '     0', 'LOJA CENTRO',"
         " '11222333000181', 1, '1058') ON CONFLICT DO NOTHING");
    Exec("UPDATE kv_cfg SET limcredito_somalim = 'F'");
    Permite({1, 148, 158, 159});
    TfrmParceiro& t = Carrega("0");
    EXPECT_EQ(t.Controle<QComboBox>("DBFLGTIP")->currentText().toStdString(), "Filial");
    // The row inserted above carries type 1, while the loaded dataset must hold 5, the type the
    // combo shows as "Filial".
    EXPECT_EQ(t.Dados().Clientes.FieldByName("FLGTIP").AsInteger(), 5);
    EXPECT_FALSE(t.Controle<QToolButton>("BtnDesativa")->isEnabled());
    EXPECT_FALSE(t.Controle<TDbEdit>("DBNUMDOC")->isEnabled());
    EXPECT_EQ(ControlColor(t.Controle<TDbEdit>("DBNUMDOC")), clBtnFace);
    EXPECT_FALSE(t.Controle<TDbEdit>("DBENDERECli")->isEnabled());
    // The exceptions to the lock: these fields stay enabled with the normal window colour, whereas
    // the document number turns to clBtnFace.
    for (QWidget* w : std::initializer_list<QWidget*>{t.Controle<TDbEdit>("DBVALOR1"), t.Controle<TDbEdit>("DBVALLIM"),
                                                      t.Controle<TDbEdit>("DBCODNAE")}) {
        EXPECT_TRUE(w->isEnabled()) << w->objectName().toStdString();
        EXPECT_EQ(ControlColor(w), clWindow) << w->objectName().toStdString();
    }
    // another partner afterwards is editable again
    TfrmParceiro& outra = Carrega("7001");
    EXPECT_TRUE(outra.Controle<TDbEdit>("DBNUMDOC")->isEnabled());
}

TEST_F(PaginasParceiroDb, ThePersonalisedPagesAreNumberedAsTheyShow) {
    Permite({1});
    for (const bool farmacia : {true, false}) {
        Sessao().TIPFAR = farmacia;
        TfrmParceiro& t = Carrega("7001");
        std::vector<std::string> visiveis;
        // Hidden tabs are skipped, so the list holds what the user sees. Without the pharmacy tab
        // the numbering closes up and "Campos" moves from 2 to 1.
        for (int i = 0; i < t.Controle<QTabWidget>("pc_Personalizado")->count(); ++i)
            if (t.Controle<QTabWidget>("pc_Personalizado")->isTabVisible(i))
                visiveis.push_back(t.Controle<QTabWidget>("pc_Personalizado")->tabText(i).toStdString());
        const std::vector<std::string> esperadas =
            farmacia ? std::vector<std::string>{"&1 - Farmácia", "&2 - Campos", "&3 - Caracterização"}
                     : std::vector<std::string>{"&1 - Campos", "&2 - Caracterização"};
        EXPECT_EQ(visiveis, esperadas);
        // shown again: the captions stay
        t.FormShow();
        // Index 2 counts hidden tabs too, so it is the same tab in both rounds, though its caption
        // number is 3 or 2. A second number added by the repeated FormShow would fail here.
        EXPECT_EQ(t.Controle<QTabWidget>("pc_Personalizado")->tabText(2).toStdString(),
                  farmacia ? "&3 - Caracterização" : "&2 - Caracterização");
        EXPECT_TRUE(t.Controle<QTabWidget>("Fichario")->isTabVisible(pgPersonalizado));
    }
    // TearDown does not restore this session flag, so the test leaves it false itself.
    Sessao().TIPFAR = false;
}

TEST_F(PaginasParceiroDb, PermissionsGivenAfterTheScreenShowsCountFromItsNextShowing) {
    Permite({1});
    TfrmParceiro& t = Carrega("7001");
    // 158 and 159 given while the screen is open: the financial page stays closed
    Permite({1, 158, 159, 193});
    ClicaPagina(pgFinanceiro);
    EXPECT_EQ(t.Controle<QTabWidget>("Fichario")->currentIndex(), pgIdentificacao);
    EXPECT_EQ(Textos(), std::vector<std::string>{"Usuário sem permissão para visualizar dados financeiros."});
    ambiente.Mensagens.clear();
    ClicaPagina(pgVeiculos);
    EXPECT_TRUE(t.Controle<TDbGrid>("grVeiculo")->ReadOnly());
    // shown again, the screen takes them
    TfrmParceiro& u = Carrega("7001");
    // ClicaPagina acts on the form loaded last, which is now u; the earlier t no longer exists.
    ClicaPagina(pgFinanceiro);
    EXPECT_EQ(u.Controle<QTabWidget>("Fichario")->currentIndex(), pgFinanceiro);
    EXPECT_TRUE(u.Controle<QWidget>("PnlFinanceiro")->isEnabled());
    ClicaPagina(pgVeiculos);
    EXPECT_FALSE(u.Controle<TDbGrid>("grVeiculo")->ReadOnly());
    EXPECT_TRUE(ambiente.Mensagens.empty());
    // taken away while it is open: the copies still open the pages
    Permite({1});
    // The vehicle page was left current above, so this click is a real change of page and not a
    // click on the tab already open.
    ClicaPagina(pgFinanceiro);
    EXPECT_EQ(u.Controle<QTabWidget>("Fichario")->currentIndex(), pgFinanceiro);
    EXPECT_TRUE(ambiente.Mensagens.empty());
}

} // namespace

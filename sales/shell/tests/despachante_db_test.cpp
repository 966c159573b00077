// The screen dispatcher of the main window: screens by name as MDI children, the windows reopened and
// stored per user, the session table and the commands with their permissions.
#include "sales/shell/KVFPRINC.h"

#include "platform/db/TDbQuery.h"
#include "platform/rtl/TIniFile.h"
#include "platform/testsupport/PgTestConnection.h"
#include "platform/testsupport/PgTestDatabase.h"
#include "sales/foundation/FuncoesGerais.h"
#include "sales/foundation/KVUDialetoBanco.h"
#include "sales/shell/ConfiguracaoEstacao.h"
#include "sales/shell/KVFDUMMY.h"
#include "sales/shell/RegistroFormularios.h"
#include "sales/shell/Sessao.h"
#include "sales/shell/tests/AmbienteShell.h"
#include "signing/SigningSettings.h"

#include <QAction>
#include <QMdiSubWindow>
#include <QSplitter>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <filesystem>

namespace {

using korvel::test::TAmbienteShell;

// A screen of the test: a splitter with two panes.
class TTelaTeste : public QWidget {
public:
    // The constructor sets no object name, yet Filhas and Filha find screens by objectName, so the
    // name has to come from the code that creates the form.
    TTelaTeste() {
        auto* layout = new QVBoxLayout(this);
        Divisor = new QSplitter(this);
        Divisor->addWidget(new QWidget(Divisor));
        Divisor->addWidget(new QWidget(Divisor));
        layout->addWidget(Divisor);
        resize(300, 200);
    }
    // Owned by the screen as a Qt child. It is kept as a member so that a test can read the panes'
    // limits after the dispatcher has bound the controls.
    QSplitter* Divisor;
};

// Each test gets its own main window, database and recorded messages, but the SQL dialect, the
// registered screens and the session are reached through free functions. SetUp therefore gives
// them known values before the window is used, and the tests then drive frm and compare its MDI
// children, the settings file and the messages.
class Despachante : public ::testing::Test {
protected:
    void SetUp() override {
        // The last argument, 1, replaces a value the process may have inherited. The variable is
        // set before Reload so that the reload can see it.
        setenv(TSigningSettings::EnvironmentVariable, KORVEL_SOURCE_DIR "/signing/tests/data/guardela.keys", 1);
        TSigningSettings::Reload();
        // The dialect is chosen before the connection is opened and the first statement runs. It
        // outlives the fixture, which is why TearDown sets it again.
        vendalo::SetTipoBancoSQL(vendalo::tbPostgreSQL);
        korvel::test::OpenTestConnection(frm.DBGeral, db);
        frm.DBGeral.ExecSQL("SELECT carrega_demo_vendalo()");
        // All five names build the same test screen. TfrmHistParc is not among them, and the first
        // test relies on that for a screen that cannot be built.
        for (const char* classe : {"TfrmPedix", "TfrmSalEst", "TfrmDebitos", "TfrmParceiro", "TfrmAchaTeste"})
            RegistraJanela<TTelaTeste>(classe);
        // The nickname is also the section of the settings file that holds the user's windows, so
        // the tests read and write them under ANA. No permission is granted here: a test that
        // needs one sets it itself.
        TSessao& s = Sessao();
        s.UsuarioApelido = "ANA";
        s.UsuarioFilial = "001";
        s.UsuarioCodigo = "000001";
        frm.LeIniFile();
        frm.AtualizaMenuPreferencias();
        frm.resize(1000, 700);
        frm.show();
    }
    void TearDown() override { vendalo::SetTipoBancoSQL(vendalo::tbOracle); }

    // Names are listed in creation order, not stacking order, so activating a screen does not
    // change the result. A subwindow without a widget still counts, as "?".
    std::vector<std::string> Filhas() const {
        std::vector<std::string> nomes;
        for (QMdiSubWindow* w : frm.Area->subWindowList(QMdiArea::CreationOrder))
            nomes.push_back(w->widget() ? w->widget()->objectName().toStdString() : "?");
        return nomes;
    }
    // The comparison is case-sensitive, unlike the dispatcher's own lookup, and the result is null
    // when no child matches. The tests dereference it directly, so ask only for a screen that
    // should be open.
    QMdiSubWindow* Filha(const std::string& pNome) const {
        for (QMdiSubWindow* w : frm.Area->subWindowList())
            if (w->widget() && w->widget()->objectName().toStdString() == pNome)
                return w;
        return nullptr;
    }
    std::vector<std::string> Textos() const {
        std::vector<std::string> t;
        for (const TMessageRequest& m : ambiente.Mensagens)
            t.push_back(m.Text);
        return t;
    }
    // Each call opens the file anew, so a test sees what the window wrote since the last reading.
    TIniFile Ini() const { return TIniFile(ObtemArquivoIni()); }

    // Members are built in this order: the recorder of messages and answers exists before the main
    // window and outlives it.
    TAmbienteShell ambiente;
    TDUMMY dummy;
    TfrmMenu frm;
    korvel::test::PgTestDatabase db;
};

TEST_F(Despachante, ScreensOpenOnceAndAreFreedWhenClosed) {
    frm.AbreTela("frmSalEst");
    frm.AbreTela("frmDebitos");
    ASSERT_EQ(Filhas(), (std::vector<std::string>{"frmSalEst", "frmDebitos"}));
    // The lower-case name here and the upper-case one below show that lookup and opening both
    // ignore case.
    QWidget* saldo = LocalizaFormulario("frmsalest")->Janela();
    Filha("frmSalEst")->showMinimized();
    frm.AbreTela("FRMSALEST");
    EXPECT_EQ(Filhas().size(), 2u);
    // The same pointer proves that the minimized screen was restored and activated, not built a
    // second time.
    EXPECT_EQ(LocalizaFormulario("frmSalEst")->Janela(), saldo);
    EXPECT_FALSE(Filha("frmSalEst")->isMinimized());
    EXPECT_EQ(frm.Area->activeSubWindow(), Filha("frmSalEst"));
    // names outside the table, or of screens not built, open nothing and say nothing
    frm.AbreTela("frmQualquer");
    frm.AbreTela("frmHistParc");
    EXPECT_EQ(Filhas().size(), 2u);
    EXPECT_TRUE(ambiente.Mensagens.empty());
    // a closed screen is freed and made again on the next opening
    Filha("frmSalEst")->close();
    EXPECT_EQ(LocalizaFormulario("frmSalEst"), nullptr);
    EXPECT_EQ(Filhas(), (std::vector<std::string>{"frmDebitos"}));
    frm.AbreTela("frmSalEst");
    // The reopened screen is a new child, so it now comes after frmDebitos.
    EXPECT_EQ(Filhas(), (std::vector<std::string>{"frmDebitos", "frmSalEst"}));
}

TEST_F(Despachante, AFormThatIsNoChildOnlyHasItsControlsBoundAgain) {
    // The form is created outside the MDI area. AbreTela then finds it already existing and
    // neither shows it nor makes it a child. The cast holds because SetUp registered this class
    // name with TTelaTeste.
    auto* pesquisa = static_cast<TTelaTeste*>(CriaFormulario("TfrmAchaTeste").Janela());
    frm.AbreTela("frmAchaTeste");
    EXPECT_TRUE(Filhas().empty());
    EXPECT_FALSE(pesquisa->isVisible());
    // A plain Qt widget has minimum width 0 and a splitter lets its panes collapse, so both values
    // can only come from the binding.
    EXPECT_EQ(pesquisa->Divisor->widget(0)->minimumWidth(), 20);
    EXPECT_FALSE(pesquisa->Divisor->childrenCollapsible());
}

TEST_F(Despachante, TheUsersWindowsComeBackAfterLogin) {
    {
        // The block ends this file object's life before ReabreTelas reads the settings.
        TIniFile ini = Ini();
        ini.WriteString("ANA", "tela0", "frmPedix");
        // The state digits are 0 for normal, 1 for minimized and 2 for maximized; GravaIniGeral
        // writes the same ones.
        ini.WriteString("ANA", "status0", "2");
        ini.WriteString("DEFAULT", "tela0", "frmSalEst");
        ini.WriteString("DEFAULT", "status0", "1");
        ini.WriteString("DEFAULT", "tela1", "frmDebitos");
        ini.WriteString("DEFAULT", "status1", "x");
        ini.WriteString("DEFAULT", "tela2", "");
        ini.WriteString("DEFAULT", "status2", "0");
    }
    frm.ReabreTelas();
    // ANA has a window of her own, so nothing from DEFAULT is added to it.
    EXPECT_EQ(Filhas(), (std::vector<std::string>{"frmPedix"}));
    EXPECT_TRUE(Filha("frmPedix")->isMaximized());
    // Storing also closes the children, so BIA starts with an empty area.
    frm.GravaIniGeral();

    // a user with an empty section gets the windows of DEFAULT; a state that is no digit leaves the window
    Sessao().UsuarioApelido = "BIA";
    frm.ReabreTelas();
    // The empty name in tela2 opens nothing, which leaves two windows.
    EXPECT_EQ(Filhas(), (std::vector<std::string>{"frmSalEst", "frmDebitos"}));
    EXPECT_TRUE(Filha("frmSalEst")->isMinimized());
    EXPECT_FALSE(Filha("frmDebitos")->isMinimized());
}

TEST_F(Despachante, LogOffStoresTheChildrenInTheirOrder) {
    frm.AbreTelaEstado("frmDebitos", 1);
    frm.AbreTela("frmSalEst");
    frm.AbreTelaEstado("frmPedix", 2);
    frm.GravaIniGeral();
    EXPECT_TRUE(Filhas().empty());
    EXPECT_EQ(LocalizaFormulario("frmPedix"), nullptr);
    {
        const TIniFile ini = Ini();
        EXPECT_EQ(ini.ReadString("ANA", "tela0", "?"), "frmDebitos");
        EXPECT_EQ(ini.ReadString("ANA", "status0", "?"), "1");
        EXPECT_EQ(ini.ReadString("ANA", "tela1", "?"), "frmSalEst");
        EXPECT_EQ(ini.ReadString("ANA", "status1", "?"), "0");
        EXPECT_EQ(ini.ReadString("ANA", "tela2", "?"), "frmPedix");
        EXPECT_EQ(ini.ReadString("ANA", "status2", "?"), "2");
        // ReadString gives back its default for a key that does not exist, so "?" means that
        // nothing was written after the third window.
        EXPECT_EQ(ini.ReadString("ANA", "tela3", "?"), "?");
    }
    // With no children left, the second call still writes entry 0, with an empty name and state 0.
    // It also removes the older entries: tela1 reads as missing, not as empty.
    frm.GravaIniGeral();
    const TIniFile ini = Ini();
    EXPECT_EQ(ini.ReadString("ANA", "tela0", "?"), "");
    EXPECT_EQ(ini.ReadString("ANA", "status0", "?"), "0");
    EXPECT_EQ(ini.ReadString("ANA", "tela1", "?"), "?");
    EXPECT_TRUE(ambiente.Mensagens.empty());
}

TEST_F(Despachante, TheSessionTableIsMadeAgainForEachLogin) {
    ASSERT_TRUE(frm.CriaTabelaDados());
    const std::string primeiro = frm.TmpDados->Name;
    EXPECT_EQ(frm.TmpDados->State(), dsInsert);
    EXPECT_EQ(frm.TmpDados->FieldByName("DESEND").Size(), 20);
    ASSERT_TRUE(frm.CriaTabelaDados());
    EXPECT_NE(frm.TmpDados->Name, primeiro);
    // Name is the path of the table's file, and making the new table deletes the old file.
    EXPECT_FALSE(std::filesystem::exists(primeiro));
    // The session keeps both names, even that of the deleted file, so code that walks this list
    // must expect files that are gone.
    EXPECT_EQ(Sessao().ArquivosTemporarios, (std::vector<std::string>{primeiro, frm.TmpDados->Name}));
}

TEST_F(Despachante, EveryCommandTestsItsPermission) {
    struct Caso {
        const char* Comando;
        const char* Recusa;
    };
    const Caso casos[] = {
        {"acParceiro", "Usuário não tem permissão para acessar o Cadastro de Parceiros!"},
        {"acHistPar", "Usuário sem permissão 323 - Consultar Histórico de Parceiro."},
        {"acHistPro", "Usuário sem permissão 201 - Visualizar Dados de Produtos."},
        {"ac_ConsultaServicosAdicionais",
         "Usuário sem permissão 365 - Acessar tela de consulta de serviços adicionais pós-venda."},
        {"acSaldoPorGrade", "Usuário não tem permissão para acessar Saldo Por Grade!"},
        {"acPedix", "Usuário não tem permissão para acessar a tela de DAV/Pré-Venda!"},
        {"ac_ServicosAvulsos", "Usuário sem permissão 364 - Acessar tela de venda de serviços adicionais avulsos."},
        {"acVenPer", "Usuário não tem permissão para acessar a tela de Vendas Perdidas!"},
        {"acSilRec", "Usuário não tem permissão para acessar a tela de Simulação de Recebimentos!"},
        {"HistricodeOramentos1", "Usuário sem permissão 324 - Acesso a Movimentação de DAV ."},
        {"ac_ContVenECommerce", "Usuário sem permissão 345 - Controle de Vendas no E-Commerce."},
        {"acResgateBonus", "Usuário não tem permissão para Resgatar Bônus!"},
        {"acReneg", "Usuário sem permissão 141 - Renegociar contas a receber."},
    };
    // the two ways that used to go without a test: the registration beside an open DAV screen in
    // simultaneous use, and the DAV movement without the operation password
    frm.AbreTela("frmPedix");
    Sessao().UsoSimultaneo = true;
    DefineConfig("Config", "SenhaOperacao", std::string("0"));
    for (const Caso& c : casos) {
        // Cleared for each command, so that a size of 1 means exactly one refusal from this
        // command. The ASSERT below also keeps the index 0 valid.
        ambiente.Mensagens.clear();
        frm.ExecutaComando(c.Comando);
        ASSERT_EQ(ambiente.Mensagens.size(), 1u) << c.Comando;
        EXPECT_EQ(ambiente.Mensagens[0].Text, c.Recusa);
        EXPECT_EQ(ambiente.Mensagens[0].Caption, "Aviso");
    }
    // AbreTela itself asks for no permission, which is how frmPedix came to be open. None of the
    // refused commands added a child.
    EXPECT_EQ(Filhas(), (std::vector<std::string>{"frmPedix"}));
    EXPECT_EQ(LocalizaFormulario("frmParceiro"), nullptr);

    // with permission 280 the registration floats over the DAV screen
    Sessao().Permissoes[280 - 1] = true;
    frm.ExecutaComando("acParceiro");
    QWidget* parceiro = LocalizaFormulario("frmParceiro")->Janela();
    EXPECT_TRUE(parceiro->isVisible());
    EXPECT_TRUE(parceiro->windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_EQ(Filhas(), (std::vector<std::string>{"frmPedix"}));
    // the balance, with the permission of its menu item, floats the same way
    Sessao().Permissoes[40 - 1] = true;
    frm.ExecutaComando("acSaldo");
    EXPECT_TRUE(LocalizaFormulario("frmSalEst")->Janela()->isVisible());
    EXPECT_EQ(Filhas(), (std::vector<std::string>{"frmPedix"}));
    // a command with the permission its menu item carries opens its screen
    Sessao().Permissoes[286 - 1] = true;
    // Unlike the two floating screens, this one becomes an MDI child beside frmPedix.
    frm.ExecutaComando("acDebitos");
    EXPECT_EQ(Filhas(), (std::vector<std::string>{"frmPedix", "frmDebitos"}));
}

// The classic menu, the tool bars and the actions run the dispatcher's commands directly: each command
// refuses a user without the permission that its menu item, button or action carries.
TEST_F(Despachante, EveryWayToACommandTestsThePermissionOfItsMenuItem) {
    DefineConfig("Config", "SenhaOperacao", std::string("0"));
    for (const TPermissaoEntrada& e : PermissoesDasEntradas()) {
        // An entry with permission 0 demands none, so there is no refusal to expect.
        if (e.Permissao == 0)
            continue;
        ambiente.Mensagens.clear();
        frm.ExecutaComando(e.Executa);
        ASSERT_EQ(ambiente.Mensagens.size(), 1u) << e.Entrada << " -> " << e.Executa;
        EXPECT_EQ(ambiente.Mensagens[0].Caption, "Aviso") << e.Entrada;
        EXPECT_TRUE(Filhas().empty()) << e.Entrada;
        EXPECT_EQ(LocalizaFormulario("frmSalEst"), nullptr) << e.Entrada;
    }
    ambiente.Mensagens.clear();
    frm.ExecutaComando("acDebitos");
    // A command without a refusal text of its own gets this general one, with the number of the
    // missing permission.
    EXPECT_EQ(Textos(), (std::vector<std::string>{"Usuário sem a permissão: 286"}));
}

TEST_F(Despachante, TheDavScreenNeedsAPriceTableWithoutCategories) {
    Sessao().Permissoes[29 - 1] = true;
    Sessao().ConfiguracaoAlterada = true;
    // Every price table already loaded gets a category, so none of them qualifies.
    frm.DBGeral.ExecSQL("UPDATE KV_TPR SET CATEG1 = 1");
    // This row has no category but carries SIGNAT -1, so it does not count as active and the
    // screen stays closed.
    frm.DBGeral.ExecSQL("INSERT INTO KV_TPR (CODFIL, CODPRE, DESPRE, SIGNAT) VALUES ('001', 90, 'Inativa', -1)");
    // The answer No goes to the configuration question. Declining does not end the command: it
    // goes on to the price table check, hence two messages.
    ambiente.Respostas = {idNo};
    frm.ExecutaComando("acPedix");
    EXPECT_EQ(Textos(), (std::vector<std::string>{
                            "O arquivo de configuração não foi encontrado ou foi alterado\rDeseja configurar agora?",
                            "É necessário ter configurado na base ao menos uma tabela de preço ativa e sem categoria "
                            "definida!"}));
    EXPECT_EQ(ambiente.Mensagens[0].Buttons, mbYesNo);
    EXPECT_TRUE(Filhas().empty());

    ambiente.Mensagens.clear();
    Sessao().ConfiguracaoAlterada = false;
    // A null SIGNAT counts as active, so this single row is enough for the screen to open.
    frm.DBGeral.ExecSQL("INSERT INTO KV_TPR (CODFIL, CODPRE, DESPRE, SIGNAT) VALUES ('001', 91, 'Livre', NULL)");
    frm.ExecutaComando("acPedix");
    EXPECT_TRUE(ambiente.Mensagens.empty());
    EXPECT_EQ(Filhas(), (std::vector<std::string>{"frmPedix"}));
}

} // namespace

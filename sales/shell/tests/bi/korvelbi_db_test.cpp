// The BI binder over the test module beside this program: binding and versions, the menu of a query-file tree,
// the preferences, a query click, and the main window's identification before the menu is rebuilt.
#include "sales/shell/BIObject.h"

#include "platform/rtl/Paths.h"
#include "platform/rtl/TIniFile.h"
#include "platform/testsupport/PgTestConnection.h"
#include "platform/testsupport/PgTestDatabase.h"
#include "sales/foundation/KVUDialetoBanco.h"
#include "sales/shell/ConfiguracaoEstacao.h"
#include "sales/shell/KVFDUMMY.h"
#include "sales/shell/KVFPRINC.h"
#include "sales/shell/ServicosTelas.h"
#include "sales/shell/Sessao.h"
#include "sales/shell/tests/AmbienteShell.h"
#include "sales/shell/tests/ServicosTelasTeste.h"

#include <QAction>
#include <QMenu>
#include <QWidget>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

// A query window of the BI module, as the module would open it.
class TfrmClass : public QWidget {
    Q_OBJECT
};

namespace {

using korvel::test::TAmbienteShell;

// Gives each test a private folder and tells the test module, through environment variables, where
// to log its calls and which ini name to report. Tests then compare the log, read by Chamadas,
// with the calls they expect from the binder.
class ModuloBI : public ::testing::Test {
protected:
    void SetUp() override {
        registro = ambiente.Pasta() + "/chamadas.txt";
        setenv("KORVEL_BI_REGISTRO", registro.c_str(), 1);
        // TearDown leaves this variable alone, so a version set by an earlier test in the same
        // process is dropped here.
        unsetenv("KORVEL_BI_VERSAO");
        // The ini lies beside the executable and not in the private folder; the process id keeps
        // test processes running side by side from sharing it.
        ini = "bi_" + std::to_string(getpid()) + ".ini";
        setenv("KORVEL_BI_INI", ini.c_str(), 1);
    }
    void TearDown() override {
        std::error_code ec;
        // The error_code overload does not throw, and a test that never created the ini is no
        // error.
        fs::remove(ExecutableDirectory() + ini, ec);
        unsetenv("KORVEL_BI_REGISTRO");
        unsetenv("KORVEL_BI_INI");
    }

    // Reads the whole log again at each call, so the result holds everything since SetUp and not
    // just the latest calls. With no log file yet it is empty.
    std::vector<std::string> Chamadas() const {
        std::vector<std::string> linhas;
        std::ifstream f(registro);
        for (std::string l; std::getline(f, l);)
            linhas.push_back(l);
        return linhas;
    }
    static void Arquivo(const std::string& pCaminho) {
        fs::create_directories(fs::path(pCaminho).parent_path());
        // The temporary stream closes at the end of the statement, so the file is complete before
        // the binder looks at the folder.
        std::ofstream(pCaminho) << "consulta";
    }
    // Separators become "-", which lets one list comparison check titles, order and grouping
    // together.
    static std::vector<std::string> Titulos(QMenu* pMenu) {
        std::vector<std::string> t;
        for (QAction* a : pMenu->actions())
            t.push_back(a->isSeparator() ? "-" : a->text().toStdString());
        return t;
    }
    // Returns the first entry with exactly this text, or nullptr; an ampersand in the title counts
    // as part of it.
    static QAction* Item(QMenu* pMenu, const std::string& pTitulo) {
        for (QAction* a : pMenu->actions())
            if (a->text().toStdString() == pTitulo)
                return a;
        return nullptr;
    }
    // A binder ready to build its menu under a fresh "Listar" item.
    void Prepara(TKorvelBI& pBI, const std::string& pPasta) {
        pBI.SetMenuItem(&listar);
        // This is the root of the query tree; the files are expected one level down, in the folder
        // named like Modulo, here pPasta/Pedix.
        pBI.DirConsulta = pPasta;
        pBI.Modulo = "Pedix";
        pBI.Usuario = "ANA";
        pBI.BCOAlias = "LOJA";
        pBI.BCOServidor = "servidor:5432";
        pBI.BCOUsuario = "ANA";
        pBI.BCOSenha = "Senha#1";
    }

    // Declared before listar because its constructor brings up the Qt application; members are
    // destroyed in reverse, so the action also goes first.
    TAmbienteShell ambiente;
    std::string registro, ini;
    QAction listar{"Listar"};
};

TEST_F(ModuloBI, BindsOnceTheVersionIsThreeAndTellsTheIniFile) {
    TKorvelBI bi(nullptr);
    EXPECT_TRUE(ambiente.Mensagens.empty());
    EXPECT_TRUE(TKorvelBI::Vinculado());
    // The version is asked before anything else, and the constructor alone makes all three calls.
    EXPECT_EQ(Chamadas(), (std::vector<std::string>{"ObtemVersao", "PrepareAmbiente", "ObtemFileIni"}));
    EXPECT_EQ(bi.ArquivoIni(), ExecutableDirectory() + ini);
    bi.SetNomeProduto("Pedix Ação");
    // In UTF-8 ç and ã take two bytes each; the module receives the single bytes E7 and E3.
    EXPECT_EQ(Chamadas().back(), "SetNomeProduto|Pedix A\xE7\xE3o") << "the module gets Windows-1252 text";
}

TEST_F(ModuloBI, AWrongVersionLeavesEveryUseRefused) {
    // Must be set before the binder is constructed, since the constructor is what asks for the
    // version.
    setenv("KORVEL_BI_VERSAO", "2", 1);
    TKorvelBI bi(nullptr);
    ASSERT_EQ(ambiente.Mensagens.size(), 1u);
    EXPECT_EQ(ambiente.Mensagens[0].Text, "Versão da DLL: 2 é diferente do esperado: 3");
    EXPECT_EQ(ambiente.Mensagens[0].Icon, miWarning);
    // The log stops after the version: neither PrepareAmbiente nor ObtemFileIni is reached.
    EXPECT_EQ(Chamadas(), (std::vector<std::string>{"ObtemVersao"}));
    // Every property is filled in, so the errors below can only come from the version and not from
    // ValidaPropriedades.
    Prepara(bi, ambiente.Pasta());
    for (auto uso : {&TKorvelBI::MontaMenu, &TKorvelBI::Conecta, &TKorvelBI::Desconecta}) {
        try {
            (bi.*uso)();
            ADD_FAILURE() << "no error";
        } catch (const std::exception& e) {
            EXPECT_STREQ(e.what(), "Versão da DLL é imcompatível!");
        }
    }
}

TEST_F(ModuloBI, PropertiesAreCheckedInTheirOrder) {
    TKorvelBI bi(nullptr);
    struct Caso {
        // A pointer to member lets each row name the field to blank.
        std::string TKorvelBI::*Campo;
        const char* Mensagem;
    } casos[] = {
        {&TKorvelBI::DirConsulta, "Informe o DirConsulta para o TKorvelBI!"},
        {&TKorvelBI::Usuario, "Informe o Usuario para o TKorvelBI!"},
        {&TKorvelBI::Modulo, "Informe o Modulo para o TKorvelBI!"},
        {&TKorvelBI::BCOAlias, "Informe o Alias para o TKorvelBI!"},
        {&TKorvelBI::BCOUsuario, "Informe o Usuário de Banco de banco para o TKorvelBI!"},
    };
    // Nothing has been set yet, and the menu item is the one reported.
    EXPECT_EQ(bi.ValidaPropriedades(), "Informe o MenuItem para o TKorvelBI!");
    for (const Caso& c : casos) {
        // Refills all the fields, so only the one blanked next is empty and the message belongs to
        // it alone.
        Prepara(bi, ambiente.Pasta());
        bi.*c.Campo = "";
        EXPECT_EQ(bi.ValidaPropriedades(), c.Mensagem);
    }
    Prepara(bi, ambiente.Pasta());
    EXPECT_EQ(bi.ValidaPropriedades(), "");
    {
        // the item is forgotten when it goes away
        auto item = std::make_unique<QAction>("Outro");
        bi.SetMenuItem(item.get());
        // The binder does not own the item. Destroying the action must bring back the message
        // about the menu item and not leave a dangling pointer.
        item.reset();
        EXPECT_EQ(bi.ValidaPropriedades(), "Informe o MenuItem para o TKorvelBI!");
    }
}

TEST_F(ModuloBI, BuildsOneSubMenuPerFolderWithTheHeadersOfEachKind) {
    const std::string raiz = ambiente.Pasta() + "/consultas";
    Arquivo(raiz + "/Pedix/Vendas/Vendas por vendedor e mes.NDF");
    // This file gets no entry in the expected menu, while [c].NDM below does: the brackets hide
    // the .NDF but not the .NDM.
    Arquivo(raiz + "/Pedix/Vendas/[b].NDF");
    Arquivo(raiz + "/Pedix/Vendas/[c].NDM");
    Arquivo(raiz + "/Pedix/Vendas/notas.txt");
    Arquivo(raiz + "/Pedix/Vendas/Diarias/a.NDF");
    Arquivo(raiz + "/Pedix/Vendas/Diarias/b.ndf"); // the extension is compared exactly
    // A folder without any query still gets its entry.
    fs::create_directories(raiz + "/Pedix/Estoque");
    TKorvelBI bi(nullptr);
    Prepara(bi, raiz);
    bi.MontaMenu();

    ASSERT_NE(listar.menu(), nullptr);
    EXPECT_EQ(Titulos(listar.menu()),
              (std::vector<std::string>{"Estoque", "Vendas", "-", "Ver totais em tela  (Colunas Vituais)",
                                        "Diferenciar Maiúscula de Minúscula", "Permitir Cancelamento de Consultas", "-",
                                        "Aceitar quebras nos títulos", "Forçar quebra nos títulos", "-",
                                        "Configurações..."}));
    QMenu* vendas = Item(listar.menu(), "Vendas")->menu();
    ASSERT_NE(vendas, nullptr);
    // Subfolders come first, then the .NDF files and then the .NDM files, each kind under its
    // header. Both headers are 25 characters wide, exactly as long as "Vendas por vendedor e mes".
    EXPECT_EQ(Titulos(vendas),
              (std::vector<std::string>{"Diarias", "____  Personalizados ____", "Vendas por vendedor e mes",
                                        "________ Modelos ________", "[c]"}));
    // The headers are menu entries too; being disabled, they cannot be clicked.
    EXPECT_FALSE(Item(vendas, "____  Personalizados ____")->isEnabled());
    EXPECT_FALSE(Item(vendas, "________ Modelos ________")->isEnabled());
    // The title drops the folder and the extension, so the tool tip is where the full path can be
    // seen.
    EXPECT_EQ(Item(vendas, "[c]")->toolTip().toStdString(), raiz + "/Pedix/Vendas/[c].NDM");
    QMenu* diarias = Item(vendas, "Diarias")->menu();
    ASSERT_NE(diarias, nullptr);
    // The only title here is one character long, and the header keeps a single underscore on each
    // side. The file b.ndf has no entry.
    EXPECT_EQ(Titulos(diarias), (std::vector<std::string>{"_  Personalizados _", "a"}));

    // a rebuild replaces what the binder made and keeps the item's own entries
    bi.Opcoes.erase(ndoVerOpcoesEmMenu);
    bi.MontaMenu();
    EXPECT_EQ(Titulos(listar.menu()), (std::vector<std::string>{"Estoque", "Vendas"}));
    EXPECT_TRUE(ambiente.Mensagens.empty());
}

TEST_F(ModuloBI, FilesWithoutFoldersAtTheTopTellTheMissingStructureOnClick) {
    const std::string raiz = ambiente.Pasta() + "/plana";
    // The file lies directly in the module's folder, and only folders become submenus at the top.
    Arquivo(raiz + "/Pedix/solta.NDF");
    TKorvelBI bi(nullptr);
    Prepara(bi, raiz);
    // With the options block switched off too, nothing is left to put in a menu, so the item stays
    // a plain action that can be clicked.
    bi.Opcoes.erase(ndoVerOpcoesEmMenu);
    bi.MontaMenu();
    EXPECT_EQ(listar.menu(), nullptr);
    listar.trigger();
    ASSERT_EQ(ambiente.Mensagens.size(), 1u);
    EXPECT_EQ(ambiente.Mensagens[0].Text,
              "Não foi encontrado estrutura de arquivos a partir de:\r\n" + raiz + "/Pedix");
    EXPECT_EQ(ambiente.Mensagens[0].Icon, miError);
    // a rebuild clears that click
    ambiente.Mensagens.clear();
    Arquivo(raiz + "/Pedix/Sub/x.NDF");
    // Now there is a folder, so the item gets a menu. If the rebuild kept the earlier click
    // handler, the trigger below would show the error again.
    bi.MontaMenu();
    listar.trigger();
    EXPECT_TRUE(ambiente.Mensagens.empty());
}

TEST_F(ModuloBI, CancellingQueriesIsOfferedOnOracleOnly) {
    const std::string raiz = ambiente.Pasta() + "/pref";
    Arquivo(raiz + "/Pedix/Sub/x.NDF");
    struct Caso {
        TBancoDados Tipo;
        bool Cancelar;
        const char* CancelarGravado;
    } casos[] = {{bdPostgreSQL, false, "1"}, {bdOracle, true, "0"}};
    // Both rounds start with the cancel preference stored as "1". On PostgreSQL the entry is
    // disabled and unchecked, yet the stored "1" survives the save; on Oracle it is enabled, the
    // test unchecks it and "0" is stored.
    for (const Caso& c : casos) {
        TKorvelBI bi(nullptr);
        Prepara(bi, raiz);
        bi.BCOTipo = c.Tipo;
        {
            TIniFile ini(bi.ArquivoIni());
            // Both rounds use the same ini file, so what the first one saved is wiped before the
            // second.
            ini.EraseSection("PREFERENCIAS(ANA)");
            ini.WriteString("PREFERENCIAS(ANA)", "im_CancelarConsultas", "1");
            ini.WriteString("PREFERENCIAS(ANA)", "im_TotaisColVirtual", "1");
        }
        bi.MontaMenu();
        EXPECT_EQ(bi.im_CancelarConsultas->isEnabled(), c.Cancelar) << c.Tipo;
        EXPECT_EQ(bi.im_CancelarConsultas->isChecked(), c.Cancelar) << c.Tipo;
        EXPECT_TRUE(bi.im_TotaisColVirtual->isChecked()) << "read from the preferences";
        // Without the cancel option the sum is 8 + 16 = 24; with it checked, on Oracle, 64 more
        // gives 88.
        EXPECT_EQ(bi.Flags(), c.Cancelar ? 8 + 16 + 64 : 8 + 16);
        if (c.Cancelar)
            bi.im_CancelarConsultas->setChecked(false);
        bi.im_AjustarPalavra->trigger();
        // Opened after the trigger, so that it reads what the binder has saved by then.
        const TIniFile ini(bi.ArquivoIni());
        EXPECT_EQ(ini.ReadString("PREFERENCIAS(ANA)", "im_AjustarPalavra", ""), "1");
        // The test never wrote this key and erased the section beforehand, so the value comes from
        // the binder itself.
        EXPECT_EQ(ini.ReadString("PREFERENCIAS(ANA)", "im_DifMaiusculaDeMinuscula", ""), "1");
        EXPECT_EQ(ini.ReadString("PREFERENCIAS(ANA)", "im_CancelarConsultas", ""), c.CancelarGravado) << c.Tipo;
    }
}

TEST_F(ModuloBI, AQueryClickConnectsAndHandsTheFileToTheModule) {
    const std::string raiz = ambiente.Pasta() + "/clique";
    // The ampersand is part of the file name. The path must reach the module with it, while the
    // caption arrives as plain "Margem".
    Arquivo(raiz + "/Pedix/Sub/&Margem.NDF");
    QWidget dono;
    dono.setGeometry(10, 20, 640, 480);
    TKorvelBI bi(&dono);
    Prepara(bi, raiz);
    bi.BCOTipo = bdPostgreSQL;
    bi.MontaMenu();
    QAction* margem = Item(Item(listar.menu(), "Sub")->menu(), "&Margem");
    ASSERT_NE(margem, nullptr);
    margem->trigger();
    // The second click shows that the connection is reused: the log must hold one Connect followed
    // by two equal MenuClick lines.
    margem->trigger();
    // The position is read back from the frame instead of being written as 10 and 20, because a
    // window frame could shift it; the size is the one set above.
    const QRect r = dono.frameGeometry();
    const std::string clique = "MenuClick|" + raiz + "/Pedix/Sub/&Margem.NDF|Margem|8|" + std::to_string(r.x()) + "|" +
                               std::to_string(r.y()) + "|640|480";
    const std::vector<std::string> chamadas = Chamadas();
    // Skips the three calls made while binding: ObtemVersao, PrepareAmbiente and ObtemFileIni.
    const std::vector<std::string> depois(chamadas.begin() + 3, chamadas.end());
    EXPECT_EQ(depois, (std::vector<std::string>{"Connect|Pedix|LOJA|servidor:5432|ANA|ANA|Senha#1|3", clique, clique}))
        << "connected once";

    // with a query window of the module open, that window comes forward instead
    TfrmClass janela;
    janela.show();
    margem->trigger();
    // Three binding calls plus the three in depois make 6, so the refused click reached the module
    // with nothing.
    EXPECT_EQ(Chamadas().size(), depois.size() + 3);
    ASSERT_EQ(ambiente.Mensagens.size(), 1u);
    EXPECT_EQ(ambiente.Mensagens[0].Text, "Já existe uma consulta do Korvel BI aberta, para executar uma nova consulta "
                                          "primeiro finalize-a.");
    EXPECT_EQ(ambiente.Mensagens[0].Icon, miInformation);
}

// The main window: the identification before the menu is rebuilt for the identified user's query folder.
class MenuBI : public ModuloBI {
protected:
    void SetUp() override {
        ModuloBI::SetUp();
        vendalo::SetTipoBancoSQL(vendalo::tbPostgreSQL);
        korvel::test::OpenTestConnection(frm.DBGeral, db);
        raiz = ambiente.Pasta() + "/ana";
        Arquivo(raiz + "/Pedix/Vendas/Resumo.NDF");
        // ANA's folder is stored with blanks around it to show that they are trimmed; JOAO has no
        // folder at all.
        frm.DBGeral.ExecSQL("INSERT INTO KV_USU (FILUSU, CODUSU, APEUSU, CODEXT, PATNDB) VALUES "
                            "('001', '000091', 'ANA', '0000000091', '  " +
                            raiz +
                            "  '), "
                            "('001', '000092', 'JOAO', '0000000092', NULL)");
        TSessao& s = Sessao();
        s.BancoPostgreSQL = true;
        s.UsuarioApelido = "ANA";
        s.AliasBanco = "LOJA";
        s.ServidorBanco = "servidor";
        s.UsuarioSenha = "Senha#1";
        // Plays the identification window: an empty identificado gives 2, a refusal; otherwise the
        // name goes into the session and 0 accepts it. The counter shows whether the user was
        // asked.
        korvel::test::RespondeIdentificacao([this](std::string&, std::string&, std::string&, bool) {
            ++identificacoes;
            if (identificado.empty())
                return 2;
            Sessao().UsuarioIdentificado = identificado;
            return 0;
        });
        // Comes last, once the connection, the session values and the identification answer are in
        // place.
        frm.PreparaBI();
    }
    void TearDown() override {
        // The answer captured this fixture and sits in a static double, so it has to go before the
        // fixture is destroyed.
        korvel::test::RespondeIdentificacao(nullptr);
        // The dialect is a setting of the whole process; tests that run later expect Oracle.
        vendalo::SetTipoBancoSQL(vendalo::tbOracle);
        ModuloBI::TearDown();
    }

    TDUMMY dummy;
    TfrmMenu frm;
    korvel::test::PgTestDatabase db;
    std::string raiz;
    int identificacoes = 0;
    std::string identificado;
};

// Follows ConsultasBIClick through its outcomes. It returns true when it went on to rebuild the
// menu, even if the rebuild then failed, and false both when the user was refused and when the
// menu was already authorised.
TEST_F(MenuBI, AsksForTheUserAndBuildsTheMenuFromTheirFolder) {
    TKorvelBI& bi = *frm.KorvelBI1;
    EXPECT_EQ(bi.BCOTipo, bdPostgreSQL);
    EXPECT_EQ(bi.MenuItem(), frm.Componente("Listar1"));
    EXPECT_EQ(frm.KorvelBI2->MenuItem(), frm.Componente("Listar2"));

    // the operation password off and no one identified yet: still asked
    DefineConfig("Config", "SenhaOperacao", std::string("0"));
    EXPECT_FALSE(frm.ConsultasBIClick(bi)) << "refused";
    EXPECT_EQ(identificacoes, 1);
    EXPECT_EQ(frm.Componente("Listar1")->menu(), nullptr);

    identificado = "ana";
    EXPECT_TRUE(frm.ConsultasBIClick(bi));
    EXPECT_EQ(identificacoes, 2);
    // The name is kept as typed, while the row in KV_USU says ANA: the folder is found regardless
    // of case.
    EXPECT_EQ(bi.Usuario, "ana");
    EXPECT_EQ(bi.DirConsulta, raiz);
    EXPECT_EQ(Sessao().PastaConsultasBI, raiz);
    QMenu* listar = frm.Componente("Listar1")->menu();
    ASSERT_NE(listar, nullptr);
    EXPECT_EQ(Titulos(listar).front(), "Vendas");
    // A query click connects only when there is no connection yet, so without this disconnect a
    // later query would run under the earlier login.
    EXPECT_EQ(Chamadas().back(), "Disconnect");

    // authorised: the menu opens as it is
    EXPECT_FALSE(frm.ConsultasBIClick(bi));
    // a click on "Geral" asks again next time; the identified user is taken without asking now
    frm.GeralBIClick();
    EXPECT_TRUE(frm.ConsultasBIClick(bi));
    // Still 2: with SenhaOperacao at "0", the user already in the session is accepted.
    EXPECT_EQ(identificacoes, 2);

    // another user without a query folder: the rebuild fails with the reason
    frm.GeralBIClick();
    // With "1" the identification is asked again although ANA is still in the session, which is
    // how JOAO gets in.
    DefineConfig("Config", "SenhaOperacao", std::string("1"));
    identificado = "JOAO";
    EXPECT_TRUE(frm.ConsultasBIClick(bi));
    ASSERT_EQ(ambiente.Mensagens.size(), 1u);
    // JOAO's null folder leaves DirConsulta empty, and the text of ValidaPropriedades becomes the
    // second line of the message.
    EXPECT_EQ(ambiente.Mensagens[0].Text,
              "Não foi possível acionar o Korvel BI\nInforme o DirConsulta para o TKorvelBI!");
}

TEST_F(MenuBI, AnExternalCodeFindsTheUserToo) {
    // This is ANA's CODEXT and not her APEUSU, yet it must lead to the same folder; the second
    // binder fills its own item, Listar2.
    identificado = "0000000091";
    EXPECT_TRUE(frm.ConsultasBIClick(*frm.KorvelBI2));
    EXPECT_EQ(frm.KorvelBI2->DirConsulta, raiz);
    ASSERT_NE(frm.Componente("Listar2")->menu(), nullptr);
}

} // namespace

#include "korvelbi_db_test.moc"

// The report popup menu over real folders: listing, the remembered choice, the root line, the INI keys and
// the tool button's one-time repeat.
#include "sales/shell/RBPOPMEN.h"

#include "sales/foundation/KVUDadosServidor.h"

#include "platform/data/TDataSet.h"
#include "platform/rtl/Paths.h"
#include "platform/rtl/TIniFile.h"
#include "sales/shell/tests/AmbienteShell.h"

#include <QToolButton>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>

namespace fs = std::filesystem;

namespace {

using korvel::test::TAmbienteShell;

// Captions of the direct children only, in menu order, so that one comparison checks both content
// and order.
std::vector<std::string> Titulos(const TRBMenuItem& pItem) {
    std::vector<std::string> r;
    for (int i = 0; i < pItem.Count(); ++i)
        r.push_back(pItem.Items(i).Caption);
    return r;
}

// Each test gets its own report folder, a one-record dataset whose RBPATH points at it, and a menu
// from Novo(). A later run of the program is played by resetting the menu and calling Novo()
// again, while the INI file stays. Members are destroyed in reverse order, so the menu goes before
// the dataset it points to.
class RBPopupMenu : public ::testing::Test {
protected:
    void SetUp() override {
        base = fs::path(ambiente.Pasta()) / "relatorios";
        fs::create_directories(base / "ORCAMENT");
        // One file for each of the three template extensions, in mixed case, and a text file that
        // the listing must leave out.
        for (const char* nome : {"Orcamento.rtm", "DAVTEXTO.R40", "A.R80", "leiame.txt"})
            std::ofstream(base / "ORCAMENT" / nome) << "x";
        cfg.AddField("RBPATH", ftString, 254);
        cfg.Open();
        cfg.Append();
        cfg.FieldByName("RBPATH").SetAsString(base.string() + "/");
        cfg.Post();
        menu = Novo();
    }

    // The object name is the prefix of the INI keys, so each menu made here has the same name and
    // file and finds what the one before it stored.
    std::unique_ptr<TRBPopupMenu> Novo() {
        auto m = std::make_unique<TRBPopupMenu>();
        m->setObjectName("PopupMenuPrincipal");
        m->ArquivoIni = ini();
        m->DataSet = &cfg;
        // The left side names the designed item that receives the files, the right side the folder
        // below RBPATH, written with backslashes.
        m->RBList.Add("MenuItemSalvaDAVImprime=\\ORCAMENT");
        m->Items().Add("MenuItemSalvaDAV", "Salva DAV");
        m->Items().Add("MenuItemSalvaDAVImprime", "Salva DAV e Imprime");
        return m;
    }
    std::string ini() const { return ambiente.Pasta() + "/vendalo.INI"; }
    // The "?" default tells a key that was never written from one stored empty.
    std::string Le(const std::string& pChave) const { return TIniFile(ini()).ReadString("RBPopupMenu", pChave, "?"); }
    // Looked up on each call, since a test may replace the menu and a kept reference would dangle.
    TRBMenuItem& Imprime() { return menu->Items().Items(1); }

    TAmbienteShell ambiente;
    fs::path base;
    TDataSet cfg;
    std::unique_ptr<TRBPopupMenu> menu;
};

TEST_F(RBPopupMenu, ListsTemplatesByNameAndTheChosenOneFirst) {
    std::vector<std::string> eventos;
    menu->OnRBEventItem = [&](TRBMenuItem& i) { eventos.push_back(i.Caption); };
    menu->DoPopup();
    // Captions are in upper case and without extension: "Orcamento.rtm" on disk shows as
    // "ORCAMENTO".
    ASSERT_EQ(Titulos(Imprime()), (std::vector<std::string>{"A", "DAVTEXTO", "ORCAMENTO"}));
    EXPECT_EQ(Imprime().Items(0).Extensao, ".R80");
    EXPECT_EQ(Imprime().Items(0).Picture, "RBFILE80");
    EXPECT_EQ(Imprime().Items(1).Picture, "RBFILE40");
    EXPECT_EQ(Imprime().Items(2).Picture, "RBFILE");
    EXPECT_EQ(Imprime().Items(2).Tag, TRBMenuItem::TagGerado);

    Imprime().Items(2).Click();
    EXPECT_EQ(eventos, std::vector<std::string>{"ORCAMENTO"});
    // The upper-case caption joined to the extension as found on disk: "ORCAMENTO" and ".rtm".
    EXPECT_EQ(menu->NomeEscolhido(), "ORCAMENTO.rtm");
    EXPECT_EQ(menu->CaminhoEscolhido(), (base / "ORCAMENT" / "ORCAMENTO.rtm").string());
    EXPECT_EQ(Le("PopupMenuPrincipal"), "ORCAMENTO.rtm");
    EXPECT_EQ(Le("PopupMenuPrincipal_MenuItem"), "?"); // only with a tool button

    menu->DoPopup();
    // The stored choice moves to the front and the others keep their alphabetical order. The new
    // popup also forgets the choice of the previous one, hence the empty name below.
    EXPECT_EQ(Titulos(Imprime()), (std::vector<std::string>{"ORCAMENTO", "A", "DAVTEXTO"}));
    EXPECT_EQ(menu->NomeEscolhido(), "");
    // the designed items stay, the generated ones are rebuilt
    EXPECT_EQ(menu->Items().Count(), 2);
}

TEST_F(RBPopupMenu, RootLineAfterTheDesignedItemsAndEmptyBase) {
    fs::create_directories(base / "SEGVIA");
    std::ofstream(base / "SEGVIA" / "Via.rtm") << "x";
    // This name stands for no designed item: its files go to the top level after a separator,
    // which makes 2 designed items, "-" and "VIA", 4 in all.
    menu->RBList.Add("<< RAIZ >>=\\SEGVIA\\");
    menu->DoPopup();
    EXPECT_EQ(Titulos(menu->Items()), (std::vector<std::string>{"Salva DAV", "Salva DAV e Imprime", "-", "VIA"}));
    EXPECT_EQ(menu->actions().size(), 4);
    EXPECT_TRUE(menu->actions()[2]->isSeparator());

    // an empty base lists under the user's report folder, never the program's
    cfg.Edit();
    cfg.FieldByName("RBPATH").Clear();
    cfg.Post();
    const std::string programa = PastaRelatoriosUsuario();
    // rfind with position 0 can match only at the start, so a result of 0 means the path begins
    // with the data directory.
    EXPECT_EQ(programa.rfind(DataDirectory(), 0), 0u) << programa;
    EXPECT_EQ(menu->DiretorioDaLinha("MenuItemSalvaDAVImprime"), programa + "ORCAMENT/");
    // "<" sorts before "M", so the "<< RAIZ >>" line comes first although it was added last, and
    // an unknown name gets its folder.
    EXPECT_EQ(menu->DiretorioDaLinha("Desconhecido"), programa + "SEGVIA/"); // the first line once sorted
}

TEST_F(RBPopupMenu, MissingFoldersCreatedOrWarned) {
    menu->RBList.Clear();
    // Both MOVDAV and NOVO are missing, so the whole path has to be created, and without a
    // message.
    menu->RBList.Add("Grafico=MOVDAV\\NOVO");
    menu->DoPopup();
    EXPECT_TRUE(fs::is_directory(base / "MOVDAV" / "NOVO"));
    EXPECT_TRUE(ambiente.Mensagens.empty());

    // A plain file standing where a folder is needed makes the creation fail whatever rights the
    // user running the test has.
    std::ofstream(base / "ARQUIVO") << "um arquivo no caminho";
    menu->RBList.Clear();
    menu->RBList.Add("Grafico=ARQUIVO\\DENTRO");
    menu->DoPopup();
    ASSERT_EQ(ambiente.Mensagens.size(), 1u);
    // The message shows the resolved path: the backslash of the line has become "/" and a final
    // "/" is added.
    EXPECT_EQ(ambiente.Mensagens[0].Text,
              "Não foi possível criar o diretório " + (base / "ARQUIVO" / "DENTRO").string() + "/");
    EXPECT_EQ(ambiente.Mensagens[0].Icon, miWarning);
}

TEST_F(RBPopupMenu, ToolButtonRemembersFileAndDesignedItem) {
    auto botao = std::make_unique<QToolButton>();
    botao->setObjectName("btnImprime");
    botao->setProperty("ImageIndex", 12);
    int proprios = 0;
    // The callback is the button's own action; the counter runs through the whole test, across the
    // three menus.
    menu->SetRBToolButton(botao.get(), [&] { ++proprios; });
    menu->DoPopup();
    Imprime().Items(2).Click();
    const std::string caminho = (base / "ORCAMENT" / "ORCAMENTO.rtm").string();
    EXPECT_EQ(Le("PopupMenuPrincipal_MenuItem"), caminho);

    // Next run: the file is marked at load and repeated once by the button.
    menu.reset();
    EXPECT_EQ(Le("PopupMenuPrincipal_IMAGEM_btnImprime"), "12");
    EXPECT_EQ(Le("PopupMenuPrincipal_MenuItem"), caminho);
    menu = Novo();
    std::vector<std::string> eventos;
    menu->OnRBEventItem = [&](TRBMenuItem& i) { eventos.push_back(i.Caption + i.Extensao); };
    // Takes the image away, so the 12 expected after Loaded() can only come from the INI file.
    botao->setProperty("ImageIndex", -1);
    menu->SetRBToolButton(botao.get(), [&] { ++proprios; });
    // Called once the button is set, as Loaded() has to give the button its image and mark the
    // remembered item.
    menu->Loaded();
    EXPECT_EQ(botao->property("ImageIndex").toInt(), 12);
    ASSERT_NE(menu->Lembrado(), nullptr);
    EXPECT_EQ(menu->Lembrado()->Caption, "ORCAMENTO");
    EXPECT_TRUE(Imprime().Checked);
    botao->click();
    // The first click repeats the remembered file and fires the event; the second falls to the
    // button's own action, so each count ends at 1.
    botao->click();
    EXPECT_EQ(eventos, std::vector<std::string>{"ORCAMENTO.rtm"});
    EXPECT_EQ(proprios, 1);

    // A designed item as the remembered choice.
    menu.reset();
    // A designed item is remembered by its name, while a file is remembered by its full path.
    TIniFile(ini()).WriteString("RBPopupMenu", "PopupMenuPrincipal_MenuItem", "MenuItemSalvaDAV");
    menu = Novo();
    int salva = 0;
    menu->Items().Items(0).OnClick = [&](TRBMenuItem&) { ++salva; };
    menu->SetRBToolButton(botao.get(), [&] { ++proprios; });
    menu->Loaded();
    EXPECT_TRUE(menu->Items().Items(0).Checked);
    botao->click();
    botao->click();
    EXPECT_EQ(salva, 1);
    // One from the earlier run and one from the second click here; the first click went to the
    // designed item.
    EXPECT_EQ(proprios, 2);
    menu.reset();
    EXPECT_EQ(Le("PopupMenuPrincipal_MenuItem"), "MenuItemSalvaDAV");
}

} // namespace

// The workstation settings: defaults, round trips, the preference and column items, the price check value.
#include "sales/shell/ConfiguracaoEstacao.h"
#include "sales/shell/KVFPRINC.h"

#include "platform/rtl/Encoding.h"
#include "platform/rtl/TIniFile.h"
#include "platform/ui/ColorDialog.h"
#include "sales/foundation/FuncoesGerais.h"
#include "sales/shell/KVFDUMMY.h"
#include "sales/shell/tests/AmbienteShell.h"
#include "signing/SigningSettings.h"

#include <QAction>
#include <QMenu>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

using korvel::test::TAmbienteShell;

// Binary mode keeps the line endings and the Windows-1252 bytes as they are on disk, so two files
// can be compared byte for byte. A file that cannot be opened gives an empty string.
std::string LeArquivo(const std::string& pCaminho) {
    std::ifstream f(pCaminho, std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

// The variable belongs to the whole process and keeps its value after a test ends, so each
// TEstacao sets it again. The Reload must follow the setenv: the settings are read from the new
// path only then.
void UsaChaves(const std::string& pCaminho) {
    setenv(TSigningSettings::EnvironmentVariable, pCaminho.c_str(), 1);
    TSigningSettings::Reload();
}

// One simulated workstation per test. Members are built in declaration order, so the environment
// exists before the form, and the constructor body selects the test keys only once the form is
// built.
struct TEstacao {
    TAmbienteShell ambiente;
    TDUMMY dummy;
    TfrmMenu frm;
    TEstacao() { UsaChaves(KORVEL_SOURCE_DIR "/signing/tests/data/guardela.keys"); }
    QAction* C(const std::string& pNome) { return frm.Componente(pNome); }
    // the file is Windows-1252 text
    void Escreve(const std::string& pTexto) {
        // Replaces the whole settings file. The stream is a temporary, closed at the end of the
        // statement, so a following Le() finds the complete text.
        std::ofstream(ObtemArquivoIni(), std::ios::binary) << Utf8ToWin1252(pTexto);
    }
    // The file is read into the session first, then the preference and column items are brought
    // into line with it. The tests look at the items' check marks only after this.
    void Le() {
        frm.LeIniFile();
        frm.AtualizaMenuPreferencias();
        frm.MontaMenuColunas();
    }
    // Writes the columns, the Preco values and the menu preferences. Tool bars are left out; a
    // test that needs them calls GravaIniBarras itself.
    void Grava() {
        frm.GravaIniColunas();
        frm.GravaIniPedix();
        frm.GravaIniMenu();
    }
    TIniFile Ini() { return TIniFile(ObtemArquivoIni()); }
};

TEST(ConfiguracaoEstacao, AFreshFileReadAndWrittenBackHoldsEveryDefault) {
    TEstacao e;
    e.Le();
    e.frm.LeIniBarras();
    e.Grava();
    e.frm.GravaIniBarras();
    // the tool-bar positions depend on the window; they are checked apart
    TIniFile ini = e.Ini();
    EXPECT_FALSE(ini.ReadString("POSICOES", "Estado", "").empty());
    // Must come after the check that Estado was written, and must reach the disk before the
    // comparison below, which reads the file directly and not through ini.
    ini.EraseSection("POSICOES");
    // Key order, line endings and encoding all count here, so a new or changed default also needs
    // the reference file updated.
    EXPECT_EQ(LeArquivo(ObtemArquivoIni()),
              LeArquivo(KORVEL_SOURCE_DIR "/sales/shell/tests/dados/ConfiguracaoPadrao.ini"));
}

TEST(ConfiguracaoEstacao, SectionsMatchIgnoringCaseBadValuesGiveTheDefaultAndNothingElseIsLost) {
    TEstacao e;
    // Montagem and Tabela get the same bad text but have different defaults, on and off. In
    // CamposCbProdutos quotes protect a comma and a doubled quote stands for one, so the line
    // gives three fields, the last being Cód "A".
    e.Escreve("[Colunas]\r\nREFBAS=1\r\nDESCRI=0\r\n[Config]\r\nMontagem=abc\r\nTabela=abc\r\nOutra=fica\r\n"
              "ONExpandido=chr(27) || 'W1'\r\nCamposCbProdutos=Descrição,\"Preço, venda\",\"Cód \"\"A\"\"\"\r\n");
    e.Le();
    EXPECT_TRUE(e.C("mnColREFBAS")->isChecked());
    EXPECT_FALSE(e.C("mnColDESCRI")->isChecked());
    EXPECT_TRUE(e.C("mnMontagem")->isChecked());
    EXPECT_FALSE(ConfigLogico("Config", "Tabela"));
    EXPECT_EQ(Sessao().CamposCbProdutos, (std::vector<std::string>{"Descrição", "Preço, venda", "Cód \"A\""}));
    e.Grava();
    const TIniFile ini = e.Ini();
    // The bad text is replaced by the default that was in force, while the key Outra, which the
    // program does not know, survives the write.
    EXPECT_EQ(ini.ReadString("Config", "Montagem", ""), "1");
    EXPECT_EQ(ini.ReadString("Config", "Tabela", ""), "0");
    EXPECT_EQ(ini.ReadString("Config", "Outra", ""), "fica");
    EXPECT_EQ(ini.ReadString("Config", "ONExpandido", ""), "chr(27) || 'W1'");
    EXPECT_EQ(ini.ReadString("Config", "CamposCbProdutos", ""), "Descrição,\"Preço, venda\",\"Cód \"\"A\"\"\"");
    EXPECT_EQ(ini.ReadString("COLUNAS", "REFBAS", ""), "1");
}

TEST(ConfiguracaoEstacao, ComandaNeedsOcultarComandasOffAndAnEmptyPanelIsWrittenAsBottom) {
    TEstacao e;
    e.Le();
    EXPECT_FALSE(Sessao().Comanda);
    EXPECT_FALSE(e.C("mnComanda")->isChecked());
    EXPECT_TRUE(e.C("mnPainelInferior")->isChecked());
    // With OcultarComandas still on, the click is refused and the item stays unchecked; the same
    // click succeeds once the session flag is off.
    e.C("mnComanda")->trigger();
    EXPECT_FALSE(e.C("mnComanda")->isChecked());
    Sessao().OcultarComandas = false;
    e.C("mnComanda")->trigger();
    EXPECT_TRUE(e.C("mnComanda")->isChecked());
    e.Grava();
    const TIniFile ini = e.Ini();
    EXPECT_EQ(ini.ReadString("Config", "Comanda", ""), "1");
    EXPECT_EQ(ini.ReadString("Config", "OcultarComandas", ""), "0");
    EXPECT_EQ(ini.ReadString("Config", "PosicaoPainel", ""), "I");
}

TEST(ConfiguracaoEstacao, AvailableDavKindsFollowTheFileAndTheBranch) {
    // Disp is the stored list, the three flags are what the branch allows, and Esperado is the
    // list left. S needs both NaoFiscal and Os. An empty list means every allowed kind, so "" with
    // all flags on gives "O,S,P,". "P,O,X," gives "O,P,": X is dropped, the order is fixed and the
    // absent S is not added.
    struct TCaso {
        const char* Disp;
        bool NaoFiscal, PreVenda, Os;
        const char* Esperado;
    } casos[] = {
        {"S,", false, true, true, ""},    {"S,", true, false, true, "S,"},      {"S,", true, true, false, ""},
        {"", true, true, true, "O,S,P,"}, {"P,O,X,", true, true, true, "O,P,"}, {"", false, true, false, "P,"},
    };
    for (const TCaso& c : casos) {
        TEstacao e;
        e.Escreve(std::string("[Config]\r\nOperacoesDisp=") + c.Disp + "\r\n");
        // The flags must be set before Le(), because the list is filtered while the settings are
        // read.
        Sessao().EmiteDavNaoFiscal = c.NaoFiscal;
        Sessao().FilialPreVenda = c.PreVenda;
        Sessao().TIPSOFT = c.Os;
        e.Le();
        EXPECT_EQ(Sessao().OperacoesDisponiveis, c.Esperado) << c.Disp;
        // the service-order columns only with kind S
        const bool os = Sessao().OperacoesDisponiveis.find('S') != std::string::npos;
        EXPECT_EQ(e.C("mnColDESEQP")->isChecked(), os) << c.Disp;
        e.Grava();
        // The "?" default tells a missing key from an empty one: an empty list must still be
        // written as a key with no value.
        EXPECT_EQ(e.Ini().ReadString("Config", "OperacoesDisp", "?"), c.Esperado);
        // Without kind S the column key is not written at all, so the read falls back to "?".
        EXPECT_EQ(e.Ini().ReadString("COLUNAS", "DESEQP", "?"), os ? "1" : "?");
    }
}

TEST(ConfiguracaoEstacao, PharmacyColumnsAndTheTwoItemsOfOneColumn) {
    TEstacao e;
    e.Le();
    EXPECT_FALSE(e.C("mnColAPLICA")->isVisible());
    EXPECT_FALSE(e.C("mnColAPLICA")->isChecked());
    // Both items stand for the single column QTDEMB, so clicking one has to uncheck the other too.
    e.C("mnColQTDEMB2")->trigger();
    EXPECT_FALSE(e.C("mnColQTDEMB")->isChecked());
    EXPECT_FALSE(e.C("mnColQTDEMB2")->isChecked());
    // No Grava() has run here, so the click itself must have stored the new value.
    EXPECT_EQ(e.Ini().ReadString("COLUNAS", "QTDEMB", ""), "0");
    EXPECT_EQ(e.Ini().ReadString("COLUNAS", "APLICA", ""), "0");
    Sessao().TIPFAR = true;
    e.Escreve("[COLUNAS]\r\nAPLICA=1\r\n");
    // Enough on its own, without LeIniFile: it reads the column values from the file again and
    // applies the pharmacy flag just set in the session.
    e.frm.MontaMenuColunas();
    EXPECT_TRUE(e.C("mnColAPLICA")->isVisible());
    EXPECT_TRUE(e.C("mnColAPLICA")->isChecked());
}

TEST(ConfiguracaoEstacao, ThePriceCheckValue) {
    TEstacao e;
    e.Le();
    // the defaults do not match
    EXPECT_TRUE(Sessao().ConfiguracaoAlterada);
    // the sum of the codes does not depend on the order of the parts
    EXPECT_EQ(CalculaControlePreco("ab1"), CalculaControlePreco("1ba"));
    EXPECT_NE(CalculaControlePreco("ab1"), CalculaControlePreco("ab2"));

    DefineConfig("Preco", "CodigoPreco", std::string("7"));
    DefineConfig("Preco", "FilialPreco", std::string("001"));
    DefineConfig("Preco", "CodigoUsuario", std::string("GERENTE "));
    // Set last, because the control value is computed from the values stored just above. Changing
    // one of them afterwards makes it stale.
    DefineConfig("Preco", "SenhaFilial", CalculaControlePreco(TextoControlePreco()));
    // The values have to be in the file before Le() reads it again and compares them.
    e.frm.GravaIniPedix();
    e.Le();
    EXPECT_FALSE(Sessao().ConfiguracaoAlterada);

    // a value computed with another factor does not match
    const std::string outras = std::filesystem::path(ObtemArquivoIni()).parent_path() / "outras.keys";
    // Only the keys change; the settings file still holds the value computed with the first
    // factor, so the mismatch comes from the factor and divisor alone.
    std::ofstream(outras) << "CONTROLE_PRECO_FATOR=2000\nCONTROLE_PRECO_DIVISOR=13\n";
    UsaChaves(outras);
    e.Le();
    EXPECT_TRUE(Sessao().ConfiguracaoAlterada);
    // Puts the first keys back, so that the next mismatch can only come from the edited
    // CodigoPreco.
    UsaChaves(KORVEL_SOURCE_DIR "/signing/tests/data/guardela.keys");

    // editing the table by hand sets it again
    TIniFile ini = e.Ini();
    // Changes 7 to 8 without recomputing SenhaFilial.
    ini.WriteString("Preco", "CodigoPreco", "8");
    e.Le();
    EXPECT_TRUE(Sessao().ConfiguracaoAlterada);
}

TEST(ConfiguracaoEstacao, ColourItemsStartAtTheStoredColourAndKeepTheChosenOne) {
    TEstacao e;
    e.Le();
    std::vector<QColor> inicio;
    bool escolhe = true;
    // Answers the colour dialog in place of a user: it records the colour the dialog opens with,
    // and returning false stands for cancelling.
    TColorAnswererScope respostas([&](const QColor& pInicio, QColor& pEscolhida) {
        inicio.push_back(pInicio);
        if (escolhe)
            pEscolhida = QColor(0x12, 0x34, 0x56);
        return escolhe;
    });
    e.C("mnCorFundo")->trigger();
    // The second click shows that the dialog now opens with the colour chosen by the first.
    e.C("mnCorFundo")->trigger();
    escolhe = false;
    e.C("mnCorLetraCodMul")->trigger();
    // the default background is the workspace's system colour; a chosen one is stored blue first
    ASSERT_EQ(inicio.size(), 3u);
    EXPECT_EQ(inicio[0], QColor(0xAB, 0xAB, 0xAB));
    EXPECT_EQ(inicio[1], QColor(0x12, 0x34, 0x56));
    EXPECT_EQ(inicio[2], QColor(Qt::black));
    EXPECT_FALSE(e.C("mnBanner")->isChecked());
    e.Grava();
    // Red 0x12 is the lowest byte and blue 0x56 the highest, so the file holds the decimal text
    // 5649426.
    EXPECT_EQ(e.Ini().ReadString("Config", "CorFundo", ""), std::to_string(0x563412));
    // The dialog was cancelled for this item, so the black it started with is stored.
    EXPECT_EQ(e.Ini().ReadString("Config", "CorLetraCodMul", ""), "0");
}

TEST(ConfiguracaoEstacao, ToolBarPositionsOfAnotherFormatAreIgnored) {
    TEstacao e;
    e.frm.LeIniBarras();
    e.frm.GravaIniBarras();
    EXPECT_NO_THROW(e.frm.LeIniBarras());
    TIniFile ini = e.Ini();
    ini.WriteString("POSICOES", "Estado", "não é estado");
    // The visibility flags must still be applied when the position text is unusable: Vendas turns
    // off while mn_geral keeps its mark.
    ini.WriteBool("BARRAS", "Vendas", false);
    EXPECT_NO_THROW(e.frm.LeIniBarras());
    EXPECT_FALSE(e.C("mn_ven")->isChecked());
    EXPECT_TRUE(e.C("mn_geral")->isChecked());
}

} // namespace

// The second copy of an issued document on the private cluster: the print mode of "O&K", F12 and the drop-down,
// the built-in layout read back from its PDF, the chosen template and a print that fails after the save.
#include "sales/followup/KVFCONNT.h"

#include "platform/data/TField.h"
#include "platform/report/TReport.h"
#include "platform/rtl/StrUtils.h"
#include "platform/testsupport/RunProgram.h"
#include "platform/testsupport/TestSql.h"
#include "platform/ui/FileDialogs.h"
#include "platform/ui/ModalDialog.h"
#include "platform/ui/TMappedComboBox.h"
#include "sales/customers/tests/PesquisaTesteBanco.h"
#include "sales/followup/KVDCONNT.h"
#include "sales/foundation/FuncoesDiversas.h"
#include "sales/shell/KVFRELAT.h"
#include "sales/shell/RBPOPMEN.h"
#include "sales/shell/Sessao.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <stdexcept>

namespace fs = std::filesystem;

namespace {

const std::string kFotos = std::string(KORVEL_BINARY_DIR) + "/screenshots/segunda_via";

// Prepares the demo documents, a template folder and a save dialog that answers itself. A test
// loads the document with Carrega, changes it with Altera and wraps the saving action in Imprime,
// which counts the report windows and returns the printed text.
class SegundaViaDb : public korvel::test::PesquisaBanco {
protected:
    void SetUp() override {
        PesquisaBanco::SetUp();
        Exec("SELECT carrega_demo_notas_manutencao()");
        Sessao().FilialAtual = "001";
        relatorios = ambiente.Pasta() + "/relatorios";
        // The template folder must exist before a form is created, and RBPATH has to point to its
        // parent.
        fs::create_directories(relatorios + "/SEGVIA");
        // The UPDATE that follows has no effect on an empty table, so a row is ensured first. The
        // currency names it sets end up in the value in words.
        Exec("INSERT INTO KV_CFG (NATVEN) SELECT 51 WHERE NOT EXISTS (SELECT 1 FROM KV_CFG)");
        Exec("UPDATE KV_CFG SET RBPATH = '" + relatorios +
             "', SINGULINT = 'real', PLURALINT = 'reais',"
             " SINGULDEC = 'centavo', PLURALDEC = 'centavos'");
        // Answers each request for a file name with the same path, so no file window waits for a
        // user. The callback uses this fixture, which is why the previous answerer is kept and put
        // back in TearDown.
        anterior = SetSaveFileAnswerer([this](const TSaveFileRequest&, std::string& pArquivo) {
            pArquivo = pdf;
            return true;
        });
    }
    void TearDown() override {
        SetSaveFileAnswerer(std::move(anterior));
        PesquisaBanco::TearDown();
    }
    // The branch, series, ECF and number together find the document. A completed save closes it
    // again, so the tests call this before every new change.
    static bool Carrega(TFrmConNot& f) {
        f.Prepara();
        f.Edfilial->SetValue("001");
        f.cb_Serie->setEditText("1");
        f.EdECF->setText("001");
        f.Ednota->setText("4810");
        return f.Carrega();
    }
    static void Altera(TFrmConNot& f, const std::string& pObservacao) {
        TDataSet& v = f.Dm().Venda;
        // A field can only be written in an editing state. Edit is called from browsing only, so a
        // record already being edited is left in that state.
        if (v.State() == dsBrowse)
            v.Edit();
        v.FieldByName("OBSERV").SetAsString(pObservacao);
    }
    // Looks through the top level and one level of drop-down below it. The reference points into
    // the form's own menu and must not outlive the form; an unknown name throws, so callers need
    // no null check.
    static TRBMenuItem& Item(TFrmConNot& f, const std::string& pNome) {
        TRBMenuItem& raiz = f.Menu->Items();
        for (int i = 0; i < raiz.Count(); ++i) {
            if (raiz.Items(i).Name == pNome)
                return raiz.Items(i);
            for (int j = 0; j < raiz.Items(i).Count(); ++j)
                if (raiz.Items(i).Items(j).Name == pNome)
                    return raiz.Items(i).Items(j);
        }
        throw std::runtime_error("no menu item " + pNome);
    }
    std::string Valor(const std::string& pSql) { return korvel::test::Scalar(dmGeral().Db, pSql, "<none>"); }
    // Runs pAcao with the report window answered: its PDF exported, its text returned; pFalha throws instead.
    std::string Imprime(const std::function<void()>& pAcao, bool pFalha = false) {
        // An old PDF would look like the result of this run. With it removed, a file found
        // afterwards was exported by pAcao.
        fs::remove(pdf);
        janelas = 0;
        // Answers modal windows only while this scope lasts. With pFalha the exception leaves from
        // inside the report window, at the point where a printer would fail.
        TModalDialogScope previa([this, pFalha](QDialog& d) {
            ++janelas;
            if (pFalha)
                throw std::runtime_error("impressora indisponível");
            // The cast to a reference throws when some other dialog opens, so an unexpected window
            // cannot be taken for a printed report.
            auto& janela = dynamic_cast<TFRMRELATORIOS&>(d);
            janela.ItemClick(janela.ItemExportacao("ItemPDF"));
            return static_cast<int>(QDialog::Rejected);
        });
        pAcao();
        // No file means nothing was printed, and the caller gets an empty text.
        if (!fs::exists(pdf))
            return {};
        // The layout option keeps the text in its place on the page, which the searches by order
        // rely on; the final dash sends it to standard output.
        return korvel::test::RunProgram({"pdftotext", "-layout", pdf, "-"}).Output;
    }
    // Lists the known references in the order they stand in the text, repeats included. With KP01
    // at position 40 and TA18 at 10 the pairs sort to TA18, KP01. An item printed twice therefore
    // fails the comparison as surely as a missing one.
    static std::vector<std::string> Referencias(const std::string& pTexto) {
        std::vector<std::pair<size_t, std::string>> achadas;
        for (const char* r : {"TA18", "RL23", "BD01", "KP01"})
            for (size_t p = pTexto.find(r); p != std::string::npos; p = pTexto.find(r, p + 1))
                achadas.emplace_back(p, r);
        std::sort(achadas.begin(), achadas.end());
        std::vector<std::string> out;
        for (auto& [p, r] : achadas)
            out.push_back(r);
        return out;
    }
    // Pictures the first page of the last exported PDF, so it belongs after Imprime and before the
    // next one, which deletes that file.
    void Foto(const std::string& pNome) {
        fs::create_directories(kFotos);
        korvel::test::RunProgram(
            {"pdftoppm", "-png", "-r", "60", "-f", "1", "-l", "1", "-singlefile", pdf, kFotos + "/" + pNome});
    }

    std::string relatorios;
    std::string pdf = ambiente.Pasta() + "/segunda_via.pdf";
    int janelas = 0;
    TSaveFileAnswerer anterior;
};

TEST_F(SegundaViaDb, StandardPrintShowsTheSecondCopyWithTheValueInWordsAndInvoiceItems) {
    TFrmConNot f;
    f.show();
    // A new form starts with printing after the save switched on.
    ASSERT_TRUE(f.ImprimeAposGravar());
    ASSERT_TRUE(Carrega(f));
    Altera(f, "Segunda via padrão");
    const std::string texto = Imprime([&] { Item(f, "Padrao").Click(); });
    EXPECT_EQ(janelas, 1);
    Foto("padrao");
    EXPECT_NE(texto.find("2ª VIA"), std::string::npos) << texto;
    // The expected words come from the same function the application offers and are then compared
    // with a fixed text, so an error in the function cannot hide behind itself.
    const std::string extenso = AnsiUpperCase(ValorPorExtenso("1234,56", LeNomesMoeda(dmGeral().Db), true));
    EXPECT_EQ(extenso, "UM MIL DUZENTOS E TRINTA E QUATRO REAIS E CINQUENTA E SEIS CENTAVOS");
    const size_t rotulo = texto.find("VALOR POR EXTENSO:");
    ASSERT_NE(rotulo, std::string::npos);
    // Searched from the label onwards, so the words only count when they come after it.
    EXPECT_NE(texto.find(extenso, rotulo), std::string::npos) << extenso << "\n" << texto;
    // the kit with IMPKIT 'T' by its components, the other by its header; by item number
    EXPECT_EQ(Referencias(texto), (std::vector<std::string>{"TA18", "RL23", "BD01", "KP01"}));
    // the cancelled instalment is left out of the invoice
    EXPECT_NE(texto.find("R$617,28"), std::string::npos);
    EXPECT_EQ(texto.find("999,99"), std::string::npos);
    EXPECT_NE(texto.find("R$ 1.234,56"), std::string::npos);
    EXPECT_NE(texto.find("Transportes Rápidos Ltda"), std::string::npos);
    // the issuer: the branch's company data and the address of its own partner record
    EXPECT_NE(texto.find("Comercial Centro Ltda"), std::string::npos) << texto;
    EXPECT_NE(texto.find("11222333000181"), std::string::npos) << texto;
    EXPECT_NE(texto.find("01010-000"), std::string::npos) << texto;
    EXPECT_NE(texto.find("110042490114"), std::string::npos) << texto;
    // SEQUEN is right-aligned in ten characters: six spaces and 4810. Without the padding no row
    // would match.
    EXPECT_EQ(Valor("SELECT OBSERV FROM KV_VEN WHERE SEQUEN = '      4810'"), "Segunda via padrão");
    EXPECT_FALSE(f.Dm().Venda.Active());
}

TEST_F(SegundaViaDb, AlphabeticalPrintListsTheItemsByProductName) {
    TFrmConNot f;
    f.show();
    ASSERT_TRUE(Carrega(f));
    Altera(f, "Segunda via alfabética");
    const std::string texto = Imprime([&] { Item(f, "Alfabetica").Click(); });
    Foto("alfabetica");
    // The choice stays set on the form after the print. The references below come in another order
    // than by item number, where TA18 is first.
    EXPECT_TRUE(f.Alfabetica());
    EXPECT_EQ(Referencias(texto), (std::vector<std::string>{"BD01", "KP01", "RL23", "TA18"}));
}

TEST_F(SegundaViaDb, OkAndALaterF12SaveWithoutPrintingUntilSaveAndPrintTurnsItOn) {
    TFrmConNot f;
    f.show();
    ASSERT_TRUE(Carrega(f));
    Altera(f, "Sem impressão");
    // OK saves and also switches printing off. F12 follows the mode left by the last command, so
    // the next save prints nothing either.
    Imprime([&] { QTest::mouseClick(f.btOk, Qt::LeftButton); });
    EXPECT_EQ(janelas, 0);
    EXPECT_EQ(Valor("SELECT OBSERV FROM KV_VEN WHERE SEQUEN = '      4810'"), "Sem impressão");

    ASSERT_TRUE(Carrega(f));
    Altera(f, "F12 sem impressão");
    Imprime([&] { QTest::keyClick(f.Ednota, Qt::Key_F12); });
    EXPECT_EQ(janelas, 0);
    EXPECT_EQ(Valor("SELECT OBSERV FROM KV_VEN WHERE SEQUEN = '      4810'"), "F12 sem impressão");

    ASSERT_TRUE(Carrega(f));
    Altera(f, "Salva");
    Imprime([&] { Item(f, "Salva").Click(); });
    EXPECT_EQ(janelas, 0);

    ASSERT_TRUE(Carrega(f));
    Altera(f, "Volta a imprimir");
    // The print command switches the mode back on, and this is the first of the four saves to open
    // the report window.
    Imprime([&] { Item(f, "Padrao").Click(); });
    EXPECT_EQ(janelas, 1);
    EXPECT_TRUE(f.ImprimeAposGravar());
}

TEST_F(SegundaViaDb, AChosenTemplateIsLoadedAndAMissingOneFallsBackToTheBuiltInLayout) {
    // Written before the form is created, because the form's menu lists the templates it finds.
    // The temporary stream closes at the end of the statement, so the file is complete by then.
    // The entry is captioned with the file name without its extension.
    std::ofstream(relatorios + "/SEGVIA/SIMPLES.rtm") << R"({"pipeline": "ItensPedido", "bands": [
        {"band": "title", "height": 8, "elements": [{"kind": "text", "text": "MODELO DO CLIENTE",
          "x": 0, "y": 0, "width": 80, "height": 6}]},
        {"band": "detail", "height": 6, "elements": [{"kind": "field", "field": "REFPRO",
          "x": 0, "y": 0, "width": 40, "height": 5}]}]})";
    TFrmConNot f;
    f.show();
    TRBMenuItem* modelo = nullptr;
    for (int i = 0; i < f.Menu->Items().Count(); ++i)
        if (f.Menu->Items().Items(i).Caption == "SIMPLES")
            modelo = &f.Menu->Items().Items(i);
    ASSERT_NE(modelo, nullptr);
    ASSERT_TRUE(Carrega(f));
    Altera(f, "Modelo escolhido");
    std::string texto = Imprime([&] { f.Menu->RBMenuItemClick(*modelo); });
    EXPECT_NE(texto.find("MODELO DO CLIENTE"), std::string::npos) << texto;
    EXPECT_EQ(texto.find("2ª VIA"), std::string::npos);

    // Only the file goes; the entry found earlier stays in the menu and is clicked again, which
    // leads to the built-in layout with its "2ª VIA".
    fs::remove(relatorios + "/SEGVIA/SIMPLES.rtm");
    ASSERT_TRUE(Carrega(f));
    Altera(f, "Modelo ausente");
    texto = Imprime([&] { f.Menu->RBMenuItemClick(*modelo); });
    EXPECT_NE(texto.find("2ª VIA"), std::string::npos) << texto;
}

TEST_F(SegundaViaDb, APrintFailureLeavesTheSavedRowCommittedAndTheScreenReset) {
    TFrmConNot f;
    f.show();
    ASSERT_TRUE(Carrega(f));
    Altera(f, "Gravada antes da falha");
    // The save is committed before the report window opens, so the failure cannot undo it. The
    // error does not reach the test as an exception but is shown as a message, and the form still
    // closes the document as after a normal print.
    Imprime([&] { Item(f, "Padrao").Click(); }, true);
    EXPECT_EQ(janelas, 1);
    EXPECT_EQ(Textos(), std::vector<std::string>{"impressora indisponível"});
    EXPECT_EQ(Valor("SELECT OBSERV FROM KV_VEN WHERE SEQUEN = '      4810'"), "Gravada antes da falha");
    EXPECT_FALSE(f.Dm().Venda.Active());
}

} // namespace

/*
 * Runs the grid export, the editor button, the saved layouts and the run-time columns against a
 * real grid fed by a query of the test database. The fixture builds table, query, form and grid
 * anew for each test and puts lambdas in the place of the save dialog, the document opener and the
 * message box. Those lambdas record each request in vectors, so a test sets escolhido, calls the
 * function and then reads the vectors and the files written. The temporary folder keeps the
 * settings and exported files of one test away from the next.
 */
#include "sales/ui/ExportaGrade.h"

#include "platform/data/TDbDataSet.h"
#include "platform/db/TDbConnection.h"
#include "platform/rtl/Paths.h"
#include "platform/rtl/StrUtils.h"
#include "platform/rtl/Streams.h"
#include "platform/testsupport/PgTestConnection.h"
#include "platform/ui/Controls.h"
#include "platform/ui/FileDialogs.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/TDbGrid.h"
#include "platform/ui/TDbNavigator.h"
#include "platform/ui/TRecordView.h"
#include "platform/ui/tests/UiTestApp.h"
#include "sales/foundation/FuncoesGerais.h"
#include "sales/ui/tests/PastaTemporaria.h"

#include <QAbstractButton>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include <filesystem>

namespace {

// Points into the source tree, so the tests run from any working folder and an update reaches the
// checked-in files.
const std::string kDados = KORVEL_SOURCE_DIR "/sales/ui/tests/data/";

// A form with a grid over a query of the test database, as the sales screens build them.
class ExportaGradeDb : public ::testing::Test {
protected:
    // The column lines go into Selected before the dataset is attached, and the query is opened
    // before its field is given a display format. The previous dialog and opener handlers are kept
    // for TearDown.
    void SetUp() override {
        korvel::test::OpenTestConnection(conn, db);
        for (const char* sql :
             {"CREATE TABLE T_CLI (CODCLI INTEGER, NOMCLI VARCHAR(40), CIDADE VARCHAR(30), VLRLIM NUMERIC(15,2),"
              " DATCAD DATE, FLGATI VARCHAR(1))",
              "INSERT INTO T_CLI VALUES (1, 'José da Silva & Filhos', 'São Paulo', 1500.5, DATE '2024-03-01', 'T'),"
              " (2, 'Maria <Ltda>', 'Curitiba; PR', NULL, DATE '2023-12-25', 'F'),"
              " (3, 'Açougue \"Boi Gordo\"', NULL, 98765.43, NULL, 'T')"}) {
            // A fresh query for each statement, so no SQL text is left over from the one before.
            TDbQuery q(&conn);
            q.SQL().Add(sql);
            q.ExecSQL();
        }
        form.setObjectName("frmConsultaClientes");
        form.setWindowTitle("Consulta de Clientes");
        auto* layout = new QVBoxLayout(&form);
        layout->addWidget(new QLabel("Clientes cadastrados", &form));
        grade = new TDbGrid(&form);
        grade->setObjectName("gdClientes");
        layout->addWidget(grade);
        qr.SQL().Add("SELECT CODCLI, NOMCLI, CIDADE, VLRLIM, DATCAD, FLGATI FROM T_CLI ORDER BY CODCLI");
        qr.Open();
        qr.FieldByName("VLRLIM").SetDisplayFormat("#,##0.00");
        // Parts split by tabs: field, width, title, read-only flag and an optional group. A "~"
        // breaks the title into lines. FLGATI is queried but has no line, so it feeds the cell
        // colour without being a column.
        for (const char* linha : {"CODCLI\t6\tCódigo\tT", "NOMCLI\t30\tNome do~Cliente\tF\tCadastro",
                                  "CIDADE\t18\tCidade\tF\t ", "VLRLIM\t12\tLimite\tF", "DATCAD\t10\tCadastro\tF"})
            grade->Selected().Add(linha);
        grade->SetDataSet(&qr);
        // inactive customers in red, as the grids' cell-colour events do
        grade->SetCellColor([](TDataSet& ds, TField& f) {
            // Only the customer name of a row with flag F is coloured, here "Maria <Ltda>". An
            // invalid QColor() stands for no colour of its own.
            return SameText(f.FieldName(), "NOMCLI") && ds.FieldByName("FLGATI").AsString() == "F"
                       ? QColor(255, 192, 192)
                       : QColor();
        });
        grade->SetShowFooter(true);
        // The footer is plain text given by the caller, not computed by the grid: 1500.50 +
        // 98765.43 = 100265.93, the null limit adding nothing.
        grade->SetFooterValue("VLRLIM", "100.265,93");
        form.resize(760, 260);
        // Returning false means the user cancelled. escolhido is read at each request, so a test
        // can change the answer between two exports.
        salvar = SetSaveFileAnswerer([this](const TSaveFileRequest& r, std::string& nome) {
            pedidos.push_back(r);
            if (escolhido.empty())
                return false;
            nome = escolhido;
            return true;
        });
        abrir = SetDocumentOpener([this](const std::string& p) { abertos.push_back(p); });
    }
    void TearDown() override {
        // The installed lambdas capture this fixture and must not outlive it, so the handlers
        // found at SetUp go back in.
        SetSaveFileAnswerer(std::move(salvar));
        SetDocumentOpener(std::move(abrir));
    }

    QApplication& app = korvel::test::UiApp(); // before any widget
    korvel::test::TPastaTemporaria tmp;
    korvel::test::PgTestDatabase db;
    // Members are destroyed in reverse order: the form goes first with its grids, then the query,
    // the connection and the database. Moving the form above the query would leave a grid attached
    // to a destroyed dataset.
    TDbConnection conn;
    TDbDataSet qr{&conn};
    QWidget form;
    TDbGrid* grade = nullptr;
    // Path the save dialog answers with; empty cancels it.
    std::string escolhido;
    std::vector<TSaveFileRequest> pedidos;
    std::vector<std::string> abertos;
    std::vector<TMessageRequest> caixas;
    // Answers each box with OK so that no test waits for a user. It stands after caixas because
    // its lambda writes there.
    TMessageAnswererScope respondente{[this](const TMessageRequest& r) {
        caixas.push_back(r);
        return idOK;
    }};
    TSaveFileAnswerer salvar;
    TDocumentOpener abrir;
};

// The rows hold accents, quotes, "&", "<", ";" and nulls, so a byte-for-byte comparison also
// covers how each format writes them.
TEST_F(ExportaGradeDb, ExportsEqualTheCheckedInFiles) {
    struct Caso {
        void (*exporta)(TDbGrid*);
        const char* filtro;
        const char* nomePadrao;
        const char* esperado;
    };
    // The Excel export proposes an .xls name, but the path chosen here ends in .slk, the second
    // choice of its filter.
    const Caso casos[] = {
        {ExportaGradeHtml, "(*.html)|*.html|(*.htm)|*.htm", "ExportaHtml.html", "ExportaGrade.html"},
        {ExportaGradeExcel, "(*.xls)|*.xls|(*.slk)|*.slk", "ExportaExcel.xls", "ExportaGrade.slk"},
        {ExportaGradeTexto, "(*.txt)|*.TXT", "ExportaTxT.txt", "ExportaGrade.txt"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.esperado);
        // Emptied for each case, since the checks below expect exactly one request and one opened
        // file.
        pedidos.clear();
        abertos.clear();
        escolhido = tmp.Pasta() + "/" + c.esperado;
        c.exporta(grade);
        ASSERT_EQ(pedidos.size(), 1u);
        EXPECT_EQ(pedidos[0].Filter, c.filtro);
        EXPECT_EQ(pedidos[0].FileName, c.nomePadrao);
        EXPECT_EQ(abertos, std::vector<std::string>{escolhido});
        // With this variable set the checked-in file is rewritten from the output just made, so
        // the comparison below then holds by itself; the difference in the file is what has to be
        // looked at.
        if (std::getenv("KORVEL_UPDATE_EXPECTED"))
            WriteFileBytes(kDados + c.esperado, ReadFileBytes(escolhido));
        EXPECT_EQ(ReadFileBytes(escolhido), ReadFileBytes(kDados + c.esperado));
    }
    // Checked once after the loop: none of the three exports may have shown a box.
    EXPECT_TRUE(caixas.empty());
}

TEST_F(ExportaGradeDb, ExistingFileIsLeftUntouchedAndCancelDoesNothing) {
    escolhido = tmp.Pasta() + "/existe.html";
    WriteFileBytes(escolhido, "antigo");
    ExportaGradeHtml(grade);
    // An ASSERT rather than an EXPECT, because the lines below index the first box.
    ASSERT_EQ(caixas.size(), 1u);
    EXPECT_EQ(caixas[0].Text, "Já existe um arquivo com o mesmo nome.");
    EXPECT_EQ(caixas[0].Caption, "Aviso.");
    EXPECT_EQ(caixas[0].Icon, miWarning);
    EXPECT_EQ(ReadFileBytes(escolhido), "antigo");
    escolhido.clear(); // the dialog is cancelled
    ExportaGradeTexto(grade);
    EXPECT_TRUE(abertos.empty());
    // Still the one box of the refused overwrite: cancelling the second export adds none.
    EXPECT_EQ(caixas.size(), 1u);
}

// The x position of the click inside the button decides: 5 and 11 open the record view, 15 opens
// the export menu.
TEST_F(ExportaGradeDb, EditorButtonOpensTheMenuOrTheRecordView) {
    auto* outra = new TDbGrid(&form);
    outra->setObjectName("gdSemBotao");
    // Tag -1 opts a grid out of the button; grade has no tag set and gets one.
    SetTag(outra, -1);
    AdicionaBotaoEditorGrades(&form);
    EXPECT_EQ(outra->IndicatorButton(), nullptr);
    QAbstractButton* botao = grade->IndicatorButton();
    ASSERT_NE(botao, nullptr);
    EXPECT_EQ(botao->toolTip(), "Korvel Lojane (Editor)");
    EXPECT_EQ(botao->width(), 22);
    // 35 pixels: the "~" in "Nome do~Cliente" makes the title row two lines of 13 high, and 9 are
    // added.
    EXPECT_EQ(botao->height(), 13 * 2 + 9); // two title lines

    AbreEditorGrade(botao, QPoint(15, 5), QPoint(100, 100));
    auto* menu = grade->findChild<QMenu*>("pmExportaGrade");
    ASSERT_NE(menu, nullptr);
    ASSERT_EQ(menu->actions().size(), 3);
    EXPECT_EQ(menu->actions()[0]->text(), "HTML");
    EXPECT_EQ(menu->actions()[1]->text(), "Excel");
    EXPECT_EQ(menu->actions()[2]->text(), "Txt");
    // a file that cannot be written: the user sees the error, nothing is opened
    escolhido = tmp.Pasta() + "/falta/lista.html";
    menu->actions()[0]->trigger();
    ASSERT_EQ(caixas.size(), 1u);
    EXPECT_EQ(caixas[0].Icon, miError);
    // The box must name the file, so that the user knows which export failed.
    EXPECT_NE(caixas[0].Text.find("lista.html"), std::string::npos);
    EXPECT_TRUE(abertos.empty());
    caixas.clear();
    menu->close();

    // within the first 11 pixels: the record view, read-only because the grid is
    grade->SetReadOnly(true);
    grade->Selected().Add("FANTASMA\t5\tSem campo\tF"); // not a field of the query: left out
    grade->ApplySelected();
    std::vector<std::string> linhas;
    bool somenteLeitura = false;
    std::set<TNavButton> botoes;
    std::string titulo;
    // The record view is modal and holds AbreEditorGrade until it closes. The timer is queued
    // first and fires inside the dialog's event loop, where it copies what is to be checked and
    // closes the dialog. The checks can only run after that.
    QTimer::singleShot(0, [&] {
        auto* dlg = FindControlOf<TRecordViewDialog>(&form, "RecView_gdClientes");
        if (!dlg)
            return;
        linhas = dlg->Panel().Selected().Items();
        somenteLeitura = dlg->Panel().ReadOnly();
        botoes = dlg->Navigator().VisibleButtons();
        titulo = dlg->windowTitle().toStdString();
        dlg->reject();
    });
    AbreEditorGrade(botao, QPoint(5, 5), QPoint(100, 100));
    EXPECT_EQ(titulo, "Korvel Lojane (Editor)");
    EXPECT_TRUE(somenteLeitura);
    // Each line now has the read-only flag T. The group is put in front of the title, so NOMCLI
    // becomes "Cadastro~Nome do~Cliente", while the blank group of CIDADE adds nothing.
    EXPECT_EQ(linhas, (std::vector<std::string>{
                          "CODCLI\t6\tCódigo\tT", "NOMCLI\t30\tCadastro~Nome do~Cliente\tT\tCadastro",
                          "CIDADE\t18\tCidade\tT\t ", "VLRLIM\t12\tLimite\tT", "DATCAD\t10\tCadastro\tT"}));
    // Read-only leaves just the buttons that move or handle bookmarks, none that change data.
    EXPECT_EQ(botoes, (std::set<TNavButton>{nbFirst, nbPrior, nbNext, nbLast, nbSaveBookmark, nbRestoreBookmark}));

    // an editable grid: editable record view with post and cancel, one dialog reused
    grade->SetReadOnly(false);
    // A single dialog at the second opening shows that the first was reused. somenteLeitura is
    // still true from before, so the check below passes only if this lambda has read the panel.
    QTimer::singleShot(0, [&] {
        auto dialogs = ControlsOf<TRecordViewDialog>(&form);
        if (dialogs.size() != 1)
            return;
        somenteLeitura = dialogs[0]->Panel().ReadOnly();
        botoes = dialogs[0]->Navigator().VisibleButtons();
        dialogs[0]->reject();
    });
    // x = 11 is the last position tried that still opens the record view: the limit is inclusive.
    AbreEditorGrade(botao, QPoint(11, 5), QPoint(100, 100));
    EXPECT_FALSE(somenteLeitura);
    EXPECT_TRUE(botoes.count(nbPost) && botoes.count(nbCancel) && botoes.count(nbInsert) && botoes.count(nbDelete));
}

// Tag 12 and a fixed column width each keep a grid out of the ini; tag 2 and no tag leave it in.
TEST_F(ExportaGradeDb, GridsKeepTheirLayoutInTheIniByTag) {
    auto* doze = new TDbGrid(&form);
    doze->setObjectName("gdDoze");
    SetTag(doze, 12);
    auto* dois = new TDbGrid(&form);
    dois->setObjectName("gdDois");
    SetTag(dois, 2);
    auto* fixa = new TDbGrid(&form);
    fixa->setObjectName("gdFixa");
    fixa->SetColumnResize(false);
    int larguras = 0;
    // Counts how often the width callback runs; the setup itself must not call it, as the total is
    // 1 after the resize further down.
    ConfiguraGradesIni(
        &form, "ANA", [&](TDbGrid&, int) { ++larguras; }, nullptr);
    EXPECT_FALSE(doze->IniAttributes().Enabled);
    EXPECT_FALSE(fixa->IniAttributes().Enabled);
    EXPECT_TRUE(dois->IniAttributes().Enabled);
    ASSERT_TRUE(grade->IniAttributes().Enabled);
    // The section is "_" followed by form name, grid name and user, so each user has a layout of
    // their own for each grid.
    EXPECT_EQ(grade->IniAttributes().SectionName, "_frmConsultaClientesgdClientesANA");
    EXPECT_EQ(grade->IniAttributes().FileName, ObtemArquivoIni());

    // the user moves and widens columns; the handler saves, the next run reads it back
    grade->OnColumnMoved = [](TDbGrid& g, int, int) { RestauraLayoutGrade(&g, true); };
    // Moves the fourth column, VLRLIM, to the front; this is the first field expected from the
    // second grid at the end.
    grade->View()->horizontalHeader()->moveSection(3, 0);
    grade->View()->horizontalHeader()->resizeSection(1, grade->PixelsOf(25));
    EXPECT_EQ(larguras, 1);
    // The handler runs on moves only and the resize came after it, so this call takes in the new
    // width before the text is kept.
    RestauraLayoutGrade(grade, true);
    const std::string salvo = grade->Selected().Text();

    // Same form name, grid name and user give the same ini section. This grid starts with two
    // columns, so matching the saved text shows that the layout was read back and not merely left
    // as built.
    QWidget form2;
    form2.setObjectName("frmConsultaClientes");
    auto* grade2 = new TDbGrid(&form2);
    grade2->setObjectName("gdClientes");
    for (const char* linha : {"CODCLI\t6\tCódigo\tT", "NOMCLI\t30\tNome do~Cliente\tF\tCadastro"})
        grade2->Selected().Add(linha);
    grade2->SetDataSet(&qr);
    ConfiguraGradesIni(&form2, "ANA", nullptr, nullptr);
    EXPECT_EQ(grade2->Selected().Text(), salvo);
    EXPECT_EQ(grade2->CurrentLines().at(0).FieldName, "VLRLIM");
}

TEST_F(ExportaGradeDb, ColumnsAddedAndRemovedAtRunTime) {
    // Position 1 puts the new column second, and the displayed lines follow at once.
    IncluiColunaGrade(grade, "FLGATI", "FLGATI\t3\tAtivo\tF", 1);
    EXPECT_EQ(grade->Selected()[1], "FLGATI\t3\tAtivo\tF");
    EXPECT_EQ(grade->CurrentLines().at(1).FieldName, "FLGATI");
    // a line that merely contains the name counts as present
    IncluiColunaGrade(grade, "CLI", "CLI\t3\tX\tF", -1);
    // "CLI" is found inside "CODCLI", so nothing is added: the five lines of SetUp plus FLGATI
    // make 6.
    EXPECT_EQ(grade->Selected().Count(), 6);
    // Blanks around the name are ignored, and one line goes: 6 - 1 = 5.
    RemoveColunaGrade(grade, " NOMCLI ");
    EXPECT_EQ(grade->Selected().Count(), 5);
    EXPECT_EQ(grade->Selected().IndexOf("NOMCLI\t30\tNome do~Cliente\tF\tCadastro"), -1);
    EXPECT_EQ(grade->View()->model()->columnCount(), 5);
}

// The picture is compared with nothing; the test proves only that the form can be drawn and saved.
TEST_F(ExportaGradeDb, ScreenshotOfTheGridForm) {
    AdicionaBotaoEditorGrades(&form);
    form.show();
    // Lets Qt handle the pending show and layout events before the form is grabbed.
    QApplication::processEvents();
    const std::string pasta = KORVEL_BINARY_DIR "/screenshots";
    std::filesystem::create_directories(pasta);
    const std::string arquivo = pasta + "/grade_consulta_clientes.png";
    QPixmap imagem = form.grab();
    ASSERT_FALSE(imagem.isNull());
    ASSERT_TRUE(imagem.save(QString::fromStdString(arquivo), "PNG"));
    EXPECT_GT(FileSize(arquivo), 0);
}

} // namespace

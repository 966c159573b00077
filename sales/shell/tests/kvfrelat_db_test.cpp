// The report window, offscreen, over a two-page sample report: the template file or folder, the filter text,
// the page box, the export menu and its save dialog, the page files, PDF by e-mail and template editing.
#include "sales/shell/KVFRELAT.h"

#include "platform/data/TDataSet.h"
#include "platform/report/TReport.h"
#include "platform/report/TReportDesigner.h"
#include "platform/report/TReportTemplateEditor.h"
#include "platform/report/TReportViewer.h"
#include "platform/rtl/Paths.h"
#include "platform/rtl/StrUtils.h"
#include "platform/testsupport/PgTestConnection.h"
#include "platform/testsupport/PgTestDatabase.h"
#include "platform/testsupport/RunProgram.h"
#include "platform/ui/FileDialogs.h"
#include "sales/foundation/KVDDB.h"
#include "sales/foundation/KVUDialetoBanco.h"
#include "sales/shell/FormulariosRelatorio.h"
#include "sales/shell/KVFDUMMY.h"
#include "sales/shell/KVFPRINC.h"
#include "sales/shell/LOPanelWidget.h"
#include "sales/shell/kvfreeml.h"
#include "sales/shell/tests/AmbienteShell.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QSpinBox>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>

namespace fs = std::filesystem;
using ::testing::ContainsRegex;
using ::testing::HasSubstr;

namespace {

const std::string kAmostra = KORVEL_SOURCE_DIR "/sales/shell/tests/dados/Amostra.rtm";

// A printing screen's report form: the sample report over 70 rows and the filter query, with its designer.
class TFormularioAmostra final : public TFormularioRelatorio {
public:
    // The component names must match the strings Abre passes, since the window is told by name
    // which registered report and designer to use. The filter dataset belongs to DUMMY(), so a
    // TDUMMY has to exist before this form is built and must outlive it.
    TFormularioAmostra() {
        Name = "frmRelatorioAmostra";
        rpAmostra.Name = "rpAmostra";
        dsAmostra.Name = "dsAmostra";
        dsAmostra.Report = &rpAmostra;
        itens.AddField("NUMERO", ftInteger);
        itens.AddField("DESCRICAO", ftString, 60);
        itens.Open();
        // Seventy rows are enough to run onto a second page. The page counts, page files and "Item
        // 70" checked below all depend on this number.
        for (int i = 1; i <= 70; ++i) {
            itens.Append();
            itens.FieldByName("NUMERO").SetAsInteger(i);
            itens.FieldByName("DESCRICAO").SetAsString("Item " + std::to_string(i));
            itens.Post();
        }
        rpAmostra.AddDataSet("ITENS", itens);
        rpAmostra.AddDataSet("qrFiltros", DUMMY()->qrFiltros);
        rpAmostra.LoadFromFile(kAmostra);
        // A fixed print time keeps the printed output independent of the clock.
        rpAmostra.PrintDateTime = EncodeDateTime(2026, 12, 14, 10, 0, 0, 0);
        RegistraRelatorio(rpAmostra);
        RegistraDesigner(dsAmostra);
    }
    TReport rpAmostra;
    TReportDesigner dsAmostra;
    TDataSet itens;
};

// Handed to the window as a factory: the window builds the form itself and places it in the
// fixture's formulario.
std::unique_ptr<TFormularioRelatorio> NovaAmostra() {
    return std::make_unique<TFormularioAmostra>();
}

std::string Saida(const std::vector<std::string>& pArgs) {
    return korvel::test::RunProgram(pArgs).Output;
}

// Fixture around one window at a time. The window takes its data from the shared dmGeral().Db and
// the TDUMMY, and its save dialog is replaced by a scripted answerer, so tests queue replies in
// respostas and read what was asked from pedidos.
class JanelaRelatorios : public ::testing::Test {
protected:
    void SetUp() override {
        // The window and the template editor change the process's current folder, so it is
        // remembered here and restored in TearDown.
        pastaOriginal = fs::current_path();
        vendalo::SetTipoBancoSQL(vendalo::tbPostgreSQL);
        ambiente = std::make_unique<korvel::test::TAmbienteShell>();
        db = std::make_unique<korvel::test::PgTestDatabase>();
        dmGeral().Db.SetProviderName("PostgreSQL");
        korvel::test::OpenTestConnection(dmGeral().Db, *db);
        relatorios = ambiente->Pasta() + "/relatorios";
        fs::create_directories(relatorios);
        dmGeral().Db.ExecSQL("INSERT INTO KV_CFG (NATVEN, RBPATH) VALUES (1, '" + relatorios + "')");
        dummy = std::make_unique<TDUMMY>();
        // Each request is logged before it is answered, so cancelled dialogs can be checked too.
        // An answer is used once, from the front; with none left the dialog counts as cancelled. A
        // test that queues nothing therefore exports nothing.
        anteriorSalvar = SetSaveFileAnswerer([this](const TSaveFileRequest& r, std::string& pArquivo) {
            pedidos.push_back(r);
            if (respostas.empty())
                return false;
            pArquivo = respostas.front();
            respostas.erase(respostas.begin());
            return true;
        });
    }
    // The window goes first because its report form refers to the TDUMMY's filter dataset. The
    // current folder is restored before ambiente goes, since it may lie inside that environment's
    // folder.
    void TearDown() override {
        janela.reset();
        SetSaveFileAnswerer(std::move(anteriorSalvar));
        fs::current_path(pastaOriginal);
        dummy.reset();
        dmGeral().Db.Close();
        db.reset();
        ambiente.reset();
        vendalo::SetTipoBancoSQL(vendalo::tbOracle);
    }

    TFRMRELATORIOS& Abre(const std::string& pModelo = "", const std::string& pFiltros = "Sem filtro",
                         const std::string& pPrefixo = "", const std::string& pSufixo = "",
                         const std::string& pPermissao = "", const std::string& pDesigner = "dsAmostra") {
        // The old window must be gone before the new one is built. Assigning alone would construct
        // the new window first, and destroying the old one afterwards would act on the formulario
        // the two share.
        janela.reset();
        janela =
            std::make_unique<TFRMRELATORIOS>(nullptr, NovaAmostra, formulario, "rpAmostra", pDesigner, pModelo,
                                             pFiltros, "001", "    42", "", pPrefixo, pSufixo, false, true, pPermissao);
        return *janela;
    }
    // Kept apart from Abre because some effects, such as the change of the current folder, are
    // checked after showing. Processing events lets the window handle its show and layout events
    // before the checks.
    void Mostra() {
        janela->show();
        QApplication::processEvents();
    }
    // sendEvent delivers the key straight to the given widget before returning, so no focus or
    // event loop is needed.
    void Tecla(QWidget* pAlvo, int pTecla) {
        QKeyEvent e(QEvent::KeyPress, pTecla, Qt::NoModifier);
        QApplication::sendEvent(pAlvo, &e);
    }
    // Writes into the spin box's inner edit line. setText signals a text change but no finished
    // edit, so the viewer has to follow while the user is still typing, without Enter.
    void DigitaPagina(const QString& pTexto) {
        QLineEdit* linha = janela->edPaginaAtual->findChild<QLineEdit*>();
        linha->setText(pTexto);
    }
    std::vector<std::string> Mensagens() const {
        std::vector<std::string> t;
        for (const TMessageRequest& m : ambiente->Mensagens)
            t.push_back(m.Text);
        return t;
    }

    std::unique_ptr<korvel::test::TAmbienteShell> ambiente;
    std::unique_ptr<korvel::test::PgTestDatabase> db;
    std::unique_ptr<TDUMMY> dummy;
    // Filled and emptied by the window, not by the tests. It is declared before janela, so it is
    // still alive when the window's destructor clears it.
    std::unique_ptr<TFormularioRelatorio> formulario;
    std::unique_ptr<TFRMRELATORIOS> janela;
    std::string relatorios;
    fs::path pastaOriginal;
    TSaveFileAnswerer anteriorSalvar;
    // Grows over the whole test, also across several windows, which is why later checks use back()
    // instead of a fixed index.
    std::vector<TSaveFileRequest> pedidos;
    std::vector<std::string> respostas;
};

TEST_F(JanelaRelatorios, TemplateFileOrFolderAndTheFilterText) {
    const std::string outro = ambiente->Pasta() + "/Outro.rtm";
    {
        std::ifstream in(kAmostra);
        std::string texto((std::istreambuf_iterator<char>(in)), {});
        // A changed name inside the copied template shows which file was loaded. The temporary
        // stream is closed at the end of the statement, so the copy is complete before the window
        // reads it.
        std::ofstream(outro) << StringReplace(texto, "\"Amostra de relatório\",", "\"Outro modelo\",", rfReplaceAll);
    }
    const std::string pasta = ambiente->Pasta() + "/modelos";
    fs::create_directories(pasta);
    struct Caso {
        std::string Modelo;
        std::string Nome;       // template name after creation
        std::string Diretorio;  // kept template folder
        std::string Escolha;    // folder choice with the default "padrao"
        std::string PastaAtual; // current folder after showing; empty: unchanged
    } casos[] = {
        {outro, "Outro modelo", "", "padrao", ""},
        {pasta, "Amostra de relatório", pasta, pasta, pasta},
        {"/nao/existe", "Amostra de relatório", "/nao/existe", "padrao", ""},
    };
    for (const Caso& c : casos) {
        // The folder case changes the current folder, so each case starts again from the original
        // one. Otherwise the "unchanged" cases would see the folder of the case before.
        fs::current_path(pastaOriginal);
        TFRMRELATORIOS& j = Abre(c.Modelo);
        EXPECT_EQ(j.Relatorio()->Template().Name, c.Nome) << c.Modelo;
        EXPECT_EQ(j.DiretorioModelo(), c.Diretorio) << c.Modelo;
        // A kept folder wins over the default only if it exists: "/nao/existe" is remembered as
        // the template folder, yet the choice falls back to "padrao".
        EXPECT_EQ(j.EscolheDiretorio("padrao"), c.Escolha) << c.Modelo;
        Mostra();
        EXPECT_EQ(fs::current_path(), c.PastaAtual.empty() ? pastaOriginal : fs::path(c.PastaAtual)) << c.Modelo;
    }

    // line breaks reach the report as single CRs, apostrophes as they are
    Abre("", "Loja 'Centro'\r\nVendedor: D'Ávila\r\nfim");
    TField& filtro = DUMMY()->qrFiltros.FieldByName("FILTROS");
    EXPECT_EQ(filtro.AsString(), "Loja 'Centro'\rVendedor: D'Ávila\rfim");
    Mostra();
    std::string pagina1;
    // Joins the texts drawn on page one with "|". Finding "Loja 'Centro'|Vedendor" style
    // neighbours would not be enough as one block, so each filter line has to come out as a
    // drawing operation of its own.
    for (const TDrawOp& op : janela->ppViewer->Pages().Pages.at(0).Ops)
        pagina1 += op.Text + "|";
    EXPECT_THAT(pagina1, HasSubstr("Loja 'Centro'|Vendedor: D'Ávila|fim|"));

    // the window takes the report form with it
    EXPECT_TRUE(formulario);
    janela.reset();
    EXPECT_FALSE(formulario);

    // with a text file named, the report is printed into it at once
    const std::string texto = ambiente->Pasta() + "/amostra.txt";
    // The tenth argument names the text file. Printing happens in the constructor, so the file is
    // read without showing the window. "Item 70" is the last row and proves that the report ran to
    // its end.
    janela = std::make_unique<TFRMRELATORIOS>(nullptr, NovaAmostra, formulario, "rpAmostra", "", "", "Filtro", "", "",
                                              texto, "", "", false, true, "");
    std::ifstream in(texto, std::ios::binary);
    const std::string impresso((std::istreambuf_iterator<char>(in)), {});
    EXPECT_THAT(impresso, HasSubstr("Item 70"));
    EXPECT_THAT(impresso, HasSubstr("\r\n"));
}

TEST_F(JanelaRelatorios, PageBoxNavigationAndScreenshot) {
    Abre();
    Mostra();
    EXPECT_EQ(janela->ppViewer->PageCount(), 2);
    EXPECT_EQ(janela->MaximoPagina(), 2);
    EXPECT_EQ(janela->edPaginaAtual->value(), 1);
    // Out-of-range input is clamped to the report: "0" gives page 1 and "9" gives page 2. Each
    // case expects another page than the case before, so input that was ignored would be noticed.
    struct Caso {
        QString Digitado;
        int Pagina;
    } casos[] = {{"2", 2}, {"0", 1}, {"9", 2}, {"1", 1}};
    for (const Caso& c : casos) {
        DigitaPagina(c.Digitado);
        EXPECT_EQ(janela->ppViewer->CurrentPage(), c.Pagina) << c.Digitado.toStdString();
        EXPECT_EQ(janela->edPaginaAtual->value(), c.Pagina) << c.Digitado.toStdString();
    }
    janela->SpdBtnUltimo->click();
    EXPECT_EQ(janela->edPaginaAtual->value(), 2);
    janela->SpdBtnAnterior->click();
    EXPECT_EQ(janela->ppViewer->CurrentPage(), 1);
    // One button toggles between 100% and the whole page, and its hint names what the next click
    // will do, not the current state.
    janela->SpdBtnCemPorCento->click();
    EXPECT_EQ(janela->ppViewer->ZoomPercentage(), 100);
    EXPECT_EQ(janela->SpdBtnCemPorCento->toolTip(), "Diminui");
    janela->SpdBtnCemPorCento->click();
    EXPECT_EQ(janela->ppViewer->ZoomMode(), TZoomMode::WholePage);
    EXPECT_EQ(janela->SpdBtnCemPorCento->toolTip(), "Amplia 100%");
    EXPECT_FALSE(janela->SpdBtnExpandir->isEnabled());
    EXPECT_TRUE(janela->SpdBtnEditar->isEnabled());

    const std::string pasta = std::string(KORVEL_BINARY_DIR) + "/screenshots";
    fs::create_directories(pasta);
    EXPECT_TRUE(janela->grab().save(QString::fromStdString(pasta + "/relatorios_janela.png")));
    // the command bar stays at the right edge
    EXPECT_EQ(janela->tbComandos->geometry().right(), janela->pnTopo->width() - 6);

    // The last argument leaves the designer name empty; without a designer the edit button must be
    // disabled.
    Abre("", "Sem filtro", "", "", "", "");
    Mostra();
    EXPECT_FALSE(janela->SpdBtnEditar->isEnabled());
}

TEST_F(JanelaRelatorios, ExportMenuSaveDialogAndPageFiles) {
    Abre("", "Sem filtro", "DAV", "");
    Mostra();
    for (const char* indisponivel : {"ItemWK1", "ItemWQ1", "ItemRAF"})
        EXPECT_FALSE(janela->ItemExportacao(indisponivel)->isEnabled()) << indisponivel;
    EXPECT_EQ(janela->ItemExportacao("ItemXLS")->text(), "Excel (*.xlsx)");
    EXPECT_EQ(janela->PopupMenu1->actions().at(4)->isSeparator(), true);

    // F12 before any export shows the export menu
    Tecla(janela.get(), Qt::Key_F12);
    EXPECT_TRUE(janela->PopupMenu1->isVisible());
    janela->PopupMenu1->hide();
    EXPECT_EQ(janela->EstadoSalvar(), TFRMRELATORIOS::TEstadoSalvar::Menu);

    const std::string pdf = ambiente->Pasta() + "/amostra.pdf";
    // The single answer is used up by this export. The F12 further down finds the queue empty and
    // so meets a cancelled dialog.
    respostas = {pdf};
    janela->ItemExportacao("ItemPDF")->trigger();
    ASSERT_EQ(pedidos.size(), 1u);
    EXPECT_EQ(pedidos[0].Filter, "Acrobat (*.pdf)|*.pdf");
    EXPECT_EQ(pedidos[0].FileName, relatorios + "/"); // only the prefix: the last name chosen, none yet
    EXPECT_THAT(Saida({"pdfinfo", pdf}), ContainsRegex("Pages: +2"));
    EXPECT_TRUE(janela->ItemExportacao("ItemPDF")->isChecked());
    EXPECT_TRUE(janela->ppViewer->isVisible());
    EXPECT_EQ(janela->ppViewer->PageCount(), 2);

    // F12 now repeats the PDF export, proposing the name chosen last; cancelled, nothing is written
    fs::remove(pdf);
    // Puts the device back to the screen, so the repeated export cannot rely on the PDF device
    // left in the report and must use the format the window remembers.
    janela->Relatorio()->DeviceType = "Screen";
    Tecla(janela->edPaginaAtual, Qt::Key_F12);
    ASSERT_EQ(pedidos.size(), 2u);
    EXPECT_EQ(pedidos[1].Filter, "Acrobat (*.pdf)|*.pdf");
    EXPECT_EQ(pedidos[1].FileName, pdf);
    EXPECT_FALSE(fs::exists(pdf));
    EXPECT_FALSE(janela->PopupMenu1->isVisible());
    EXPECT_EQ(janela->EstadoSalvar(), TFRMRELATORIOS::TEstadoSalvar::ArquivoUnico);

    // a name without extension takes the format's; other formats propose no name
    respostas = {ambiente->Pasta() + "/planilha"};
    janela->ItemExportacao("ItemXLS")->trigger();
    // The PDF name chosen earlier must not leak into the spreadsheet's dialog, which proposes just
    // the report folder.
    EXPECT_EQ(pedidos.back().FileName, relatorios + "/");
    EXPECT_TRUE(fs::exists(ambiente->Pasta() + "/planilha.xlsx"));
    EXPECT_FALSE(janela->ItemExportacao("ItemPDF")->isChecked());

    // prefix and suffix together give the proposed PDF name
    Abre("", "Sem filtro", "DAV", "00001234");
    Mostra();
    // No answer is queued, so nothing is written here; the name proposed in the request is what
    // counts.
    janela->ItemExportacao("ItemPDF")->trigger();
    EXPECT_EQ(pedidos.back().FileName, relatorios + "/DAV00001234.pdf");

    // page files go into the folder picked
    const std::string paginas = ambiente->Pasta() + "/paginas";
    fs::create_directories(paginas);
    std::string inicio;
    const TFolderAnswerer anterior = SetFolderAnswerer([&](const std::string& pInicio, std::string& pPasta) {
        inicio = pInicio;
        // The folder is answered with a final slash. TextFileName below must still hold one
        // separator and not two.
        pPasta = paginas + "/";
        return true;
    });
    janela->ItemExportacao("ItemBMP")->trigger();
    SetFolderAnswerer(anterior);
    EXPECT_EQ(inicio, relatorios);
    // The five x stand for the page number padded with zeros: page 1 goes to IMG00001.bmp and page
    // 2 to IMG00002.bmp.
    EXPECT_EQ(janela->Relatorio()->TextFileName, paginas + "/IMGxxxxx.bmp");
    EXPECT_TRUE(fs::exists(paginas + "/IMG00001.bmp"));
    EXPECT_TRUE(fs::exists(paginas + "/IMG00002.bmp"));
    EXPECT_EQ(janela->EstadoSalvar(), TFRMRELATORIOS::TEstadoSalvar::ArquivosPagina);
}

TEST_F(JanelaRelatorios, TemplateEditingPermissionFolderAndDefaultName) {
    TReportTemplateEditor* aberto = nullptr;
    std::string arquivoEditado;
    // Takes the place of the editor and notes what it would have opened. It reads janela when
    // called, so it follows each new window from Abre. It captures locals by reference, so the
    // previous answerer has to be put back before the test ends.
    const TDesignerAnswerer anterior = SetDesignerAnswerer([&](TReportTemplateEditor& pEditor) {
        aberto = &pEditor;
        arquivoEditado = janela->Designer()->Report->TemplateFileName();
    });

    Abre("", "Sem filtro", "", "", "418 - Acessar a edição de Report de DAV");
    Mostra();
    janela->SpdBtnEditarClick();
    EXPECT_EQ(Mensagens(), std::vector<std::string>{"Usuário sem permissão para editar relatório.\rPermissão: 418 - "
                                                    "Acessar a edição de Report de DAV."});
    EXPECT_EQ(ambiente->Mensagens.at(0).Icon, miWarning);
    EXPECT_EQ(aberto, nullptr);

    // a template without file name is edited as Relatorio.rtm in the report folder
    Abre();
    // Clearing the file name forces the fallback. Opening the editor also makes the report folder
    // the current one, which matters for the last case.
    janela->Designer()->Report->SetTemplateFileName("");
    janela->SpdBtnEditarClick();
    EXPECT_NE(aberto, nullptr);
    EXPECT_EQ(arquivoEditado, relatorios + "/Relatorio.rtm");
    EXPECT_EQ(fs::current_path(), fs::path(relatorios));
    EXPECT_EQ(janela->Designer()->DefaultExtension, ".rtm");
    EXPECT_EQ(janela->Designer()->FileFilter, "Report File Gráfico(*.rtm)|*.rtm|Report File Texto 40c(*.r40)|*.r40"
                                              "|Report File Texto 80c(*.r80)|*.r80");

    // a template kept in the report folder under its own name; the DAV template asks for approval
    const std::string orcamento = relatorios + "/Orcamento.rtm";
    // The file has to be in place before Abre, which is given its path as the template.
    fs::copy_file(kAmostra, orcamento);
    Abre(orcamento);
    ambiente->Mensagens.clear();
    janela->SpdBtnEditarClick();
    EXPECT_EQ(arquivoEditado, orcamento);
    EXPECT_EQ(Mensagens(),
              std::vector<std::string>{"Para utilizar este DAV é necessário enviar o RTM para aprovação da Korvel."});

    // no report folder: nothing opens
    fs::current_path(pastaOriginal);
    fs::remove_all(relatorios);
    // Reset because an earlier case set it; otherwise the null check below would say nothing about
    // this attempt.
    aberto = nullptr;
    ambiente->Mensagens.clear();
    Abre();
    janela->SpdBtnEditarClick();
    EXPECT_EQ(aberto, nullptr);
    EXPECT_EQ(Mensagens(),
              std::vector<std::string>{"Diretório configurado para o Report Builder (" + relatorios + ") não existe."});
    SetDesignerAnswerer(anterior);
}

TEST_F(JanelaRelatorios, PdfByMailHandsTheReportAndCustomerToTheQueue) {
    // The mail window works with the menu's connection, so this test needs a TfrmMenu besides the
    // fixture's own database connection.
    auto menu = std::make_unique<TfrmMenu>();
    korvel::test::OpenTestConnection(menu->DBGeral, *db);
    RegistraFormulariosRelatorio();
    Abre();
    Mostra();
    std::string paginas, cliente;
    // Queued before the click because the click blocks in the modal mail window. The PDF has to be
    // inspected while that window is open, since cancelling deletes it.
    QTimer::singleShot(0, [&] {
        TfrmRelacaoEmails& frm = frmRelacaoEmails();
        paginas = Saida({"pdfinfo", TfrmRelacaoEmails::ArquivoRelatorio()});
        cliente = frm.FilialCliente() + frm.CodigoCliente();
        frm.bt_CancelarClick();
    });
    janela->SpdBtnEnviar->click();
    EXPECT_THAT(paginas, ContainsRegex("Pages: +2"));
    EXPECT_EQ(cliente, "001    42");
    EXPECT_FALSE(fs::exists(TfrmRelacaoEmails::ArquivoRelatorio()));
    // Takes down the report window, the registered forms and the menu, in that order, while the
    // database still exists; TearDown releases it afterwards.
    janela.reset();
    LimpaRegistroFormularios();
    menu.reset();
}

} // namespace

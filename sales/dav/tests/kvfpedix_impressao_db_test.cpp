// DAV printing on the private cluster: the report of each save mode through the preview (answered by the test),
// "imprime.txt", the PDF of mode 9, the indications and the payment suggestion, format editing, the print lock,
// the invoiced DAV, the clean-up after a failure, the print copy of the items and the tinting sheet.
#include "sales/dav/KVFPEDIX.h"

#include "platform/data/TDataSet.h"
#include "platform/data/TDbDataSet.h"
#include "platform/report/TReport.h"
#include "platform/testsupport/PgTestDatabase.h"
#include "platform/testsupport/RunProgram.h"
#include "platform/testsupport/TestSql.h"
#include "platform/ui/FileDialogs.h"
#include "platform/ui/ModalDialog.h"
#include "platform/ui/TMappedComboBox.h"
#include "sales/dav/KVDPEDIX.h"
#include "sales/dav/tests/ControleTela.h"
#include "sales/dav/tests/PedixTesteBanco.h"
#include "sales/dialogs/KVFSUGESTAO.h"
#include "sales/foundation/KVDDB.h"
#include "sales/foundation/KVUDialetoBanco.h"
#include "sales/products/KVDImpressaoOrdemTingimento.h"
#include "sales/shell/KVFPRINC.h"
#include "sales/shell/KVFRELAT.h"
#include "sales/shell/RegistroFormularios.h"
#include "sales/shell/tests/AmbienteShell.h"

#include <QImage>
#include <QPixmap>
#include <QToolButton>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::Not;

namespace {

using korvel::test::Controle;

// Reads the bytes as they are, with no conversion. Imprime.txt is Windows-1252, so callers may
// look for plain ASCII text in the result, while accented words need the iconv route. A file that
// can't be opened gives an empty string instead of an error.
std::string LeArquivo(const std::string& pCaminho) {
    std::ifstream in(pCaminho, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// Fixture that prints DAVs through the real screen with each dialog answered in code. Messages,
// dialogs and save requests are recorded in separate lists, and tests compare those lists and the
// files left in the temporary folder. The window in tela is borrowed from the form registry, not
// owned here.
class ImpressaoPedix : public ::testing::Test {
protected:
    // The order matters: Exec and Dav write through the data module's connection, so the databases
    // open first, and the window has to be registered before it can be fetched. The answerers come
    // last, before a test prints anything.
    void SetUp() override {
        AbreBancosPedix(db, frm);
        SessaoVendedorPedix(frm);
        relatorios = ambiente.Pasta() + "/relatorios";
        fs::create_directories(relatorios + "/ORCAMENT");
        // Points the report root at the temporary folder, so templates are looked for and written
        // under this test's own ORCAMENT directory.
        Exec("UPDATE KV_CFG SET RBPATH = '" + relatorios + "'");
        // Delivery type 1 brings up no payment suggestion, so tests on this DAV expect the preview
        // as the single dialog. The header total of 50 equals the five items of 10 inserted below.
        Dav("00000470", "001", "000100", "1");
        // items in three situations, out of item order within them
        const char* itens[][4] = {{"1", "000020", "00', 'UN", "A"},
                                  {"2", "000030", "00', 'UN", "C"},
                                  {"3", "000010", "01', '18L", "O"},
                                  {"4", "000010", "01', '18L", "A"},
                                  {"5", "000020", "00', 'UN", "C"}};
        // The third column fills two SQL literals at once: 00', 'UN closes the colour and opens
        // the size, giving '00', 'UN'. The first column serves as both item number and item order.
        for (auto& i : itens)
            Exec(std::string("INSERT INTO KV_IOR (CODFIL, TIPPED, NUMPED, NUMITE, ORDITE, FILMAT, CODMAT, CODCOR, "
                             "CODTAM, QTDITE, VLRITE, VLRENT, VLRCUS, FLGEST, TIPENT, FILRES, CODMUL, SIGNAT) VALUES "
                             "('001', 'O', '00000470', ") +
                 i[0] + ", " + i[0] + ", '001', '" + i[1] + "', '" + i[2] + "', 1, 10, 10, 10, '" + i[3] +
                 "', '1', '001', 0, 1)");
        // the application's DAV screen, which the payment suggestion dialog finds
        RegistraJanela<TfrmPedix>("TfrmPedix");
        tela = &JanelaAplicacao<TfrmPedix>("TfrmPedix");
        Controle<TMappedComboBox>(*tela, "EditFilial").SetValue("001");
        respostas = RespondeMensagens(mensagens, respostasMensagens);
        // The suggested file name is recorded before the answer, so a cancelled save still shows
        // in pedidosSalvar. An empty arquivoSalvar means the user cancelled. The previous answerer
        // is kept so that TearDown can put it back.
        anteriorSalvar = SetSaveFileAnswerer([this](const TSaveFileRequest& r, std::string& pArquivo) {
            pedidosSalvar.push_back(r.FileName);
            if (arquivoSalvar.empty())
                return false;
            pArquivo = arquivoSalvar;
            return true;
        });
    }
    // The save answerer captures this fixture, so it must be replaced before the fixture dies. The
    // window pointer is dropped before the registry is cleared. The SQL dialect and the session
    // permissions are global and would otherwise carry over into the next test.
    void TearDown() override {
        SetSaveFileAnswerer(std::move(anteriorSalvar));
        respostas.reset();
        tela = nullptr;
        LimpaRegistroFormularios();
        FechaBancosPedix();
        vendalo::SetTipoBancoSQL(vendalo::tbPostgreSQL);
        Sessao().Permissoes.assign(TSessao::QuantidadePermissoes, false);
    }

    static void Exec(const std::string& sql) { korvel::test::Exec(dmGeral().Db, sql); }
    // Inserts a header with a fixed total of 50 and no items. The arguments are pasted into SQL
    // literals, so they can't contain a quote. The state defaults to A; the lock test passes E for
    // an invoiced DAV.
    static void Dav(const std::string& pNumPed, const std::string& pFilCli, const std::string& pCodCli,
                    const std::string& pTipEnt, const std::string& pFlgEst = "A") {
        Exec("INSERT INTO KV_ORC (CODFIL, TIPPED, NUMPED, FILCLI, CODCLI, FLGEST, VLRTOT, VLRFRE, VLRDES, FILPGT,"
             " CODPGT, TIPENT, FILVEN, CODVEN, FILUSU, CODUSU, FILPRE, CODPRE, SIGNAT, PED_EM) VALUES ('001', 'O', '" +
             pNumPed + "', '" + pFilCli + "', '" + pCodCli + "', '" + pFlgEst + "', 50, 0, 0, '001', '000001', '" +
             pTipEnt + "', '001', '000010', '001', '000011', '001', 1, 1, localtimestamp(0))");
    }
    // Opens the DAV as the screen holds it and prints it in the mode; pPrevia answers the preview.
    void Imprime(const std::string& pNumPed, int pModo, bool pEdicao = false,
                 std::function<void(TFRMRELATORIOS&)> pPrevia = {}) {
        // ImprimeOrcamento receives no DAV number: it works on what the data module has loaded and
        // on OpcaoSalvar, so all three are set before the call. Eventos is not cleared here, so a
        // test that prints twice and compares the list clears it in between.
        TdmPedix& dm = dmPedix();
        dm.AbreQueryPedido("001", "O", pNumPed);
        dm.AbreQueryItens("001", "O", pNumPed, "001", "1", "001", "IOR.NUMITE", false);
        tela->OpcaoSalvar = pModo;
        // the payment suggestion dialog is recorded in the sequence of what the print shows
        TModalDialogScope previa([this, pPrevia](QDialog& d) {
            if (dynamic_cast<TfrmSugestao*>(&d)) {
                eventos.push_back("sugestao");
                if (sugere)
                    sugere();
                return static_cast<int>(QDialog::Rejected);
            }
            // The cast is to a reference, so a dialog that is neither the suggestion nor the
            // preview throws std::bad_cast and fails the test. The event is recorded before
            // pPrevia runs, so it stays in the list even when the callback throws.
            auto& janela = dynamic_cast<TFRMRELATORIOS&>(d);
            eventos.push_back("previa " + janela.Relatorio()->Name);
            if (pPrevia)
                pPrevia(janela);
            return static_cast<int>(QDialog::Rejected);
        });
        tela->ImprimeOrcamento(pEdicao);
    }
    // The file stays in the folder between prints of one test, so a check that it does not exist
    // has to come before any mode that writes it.
    std::string Imprime_txt() const { return ambiente.Pasta() + "/imprime.txt"; }
    // The lines of the text file that name a situation or an item reference, in file order.
    std::vector<std::string> Sequencia(const std::string& pTexto) const {
        // Each key counts at most once per line, and a line holding several keys yields them in
        // the order of the list, not of their position. The text must be UTF-8 already, or
        // "Concluído" would not match.
        std::vector<std::string> out;
        std::istringstream in(pTexto);
        for (std::string linha; std::getline(in, linha);)
            for (const char* chave : {"Cancelado", "Concluído", "Em aberto", "RL23", "FC48", "TA18-BR"})
                if (linha.find(chave) != std::string::npos)
                    out.push_back(chave);
        return out;
    }

    // Declared first, so the temporary environment is built before the main form and the database
    // and destroyed after them.
    korvel::test::TAmbienteShell ambiente;
    TfrmMenu frm;
    korvel::test::PgTestDatabase db{DemoPedix()};
    TfrmPedix* tela = nullptr;
    // what the salesperson leaves in the suggestion list, when the test gives it
    std::function<void()> sugere;
    std::vector<std::string> mensagens, eventos, pedidosSalvar;
    // Answers keyed by message text. It stays empty in these tests, which look at the messages
    // recorded and not at a chosen reply.
    std::map<std::string, int> respostasMensagens;
    std::unique_ptr<TMessageAnswererScope> respostas;
    TSaveFileAnswerer anteriorSalvar;
    std::string relatorios, arquivoSalvar;
};

TEST_F(ImpressaoPedix, TheDavModesWriteImprimeTxtGroupedBySituationAndTheOthersPrintNothing) {
    // These modes run before mode 2, because the imprime.txt that mode 2 writes would make the
    // absence checks fail.
    for (int modo : {0, 1, 4, 7}) {
        SCOPED_TRACE(modo);
        Imprime("00000470", modo);
        EXPECT_TRUE(eventos.empty());
        EXPECT_FALSE(fs::exists(Imprime_txt()));
    }
    // the pre-sale prints its own report with its live items only, and writes no text file
    std::vector<std::string> itensPreVenda;
    // The item copy has to be read inside the preview callback: once the print returns,
    // ItensDaImpressao is null again, as the end of this test checks.
    Imprime("00000470", 8, false, [&](TFRMRELATORIOS&) {
        ASSERT_NE(tela->ItensDaImpressao(), nullptr);
        TDataSet& copia = *tela->ItensDaImpressao();
        for (copia.First(); !copia.Eof(); copia.Next())
            itensPreVenda.push_back(copia.FieldByName("SITITE").AsString());
    });
    EXPECT_THAT(eventos, ElementsAre("previa rpPreVenda"));
    // Needed beside the next check, since an empty list would also contain no "Cancelado" and pass
    // without proving anything.
    EXPECT_FALSE(itensPreVenda.empty());
    EXPECT_THAT(itensPreVenda, Not(Contains("Cancelado")));
    EXPECT_FALSE(fs::exists(Imprime_txt()));
    eventos.clear();
    Imprime("00000470", 2);
    EXPECT_THAT(eventos, ElementsAre("previa rpGraficoDAV"));
    ASSERT_TRUE(fs::exists(Imprime_txt()));
    // Windows-1252 text, read back by an independent converter
    const auto utf8 = korvel::test::RunProgram({"iconv", "-f", "WINDOWS-1252", "-t", "UTF-8", Imprime_txt()});
    ASSERT_EQ(utf8.ExitCode, 0);
    EXPECT_THAT(utf8.Output, HasSubstr("00000470"));
    // Situations come out in alphabetical order and items keep their number order within each.
    // Cancelled items 2 and 5 give FC48, RL23; concluded item 3 gives TA18-BR; open items 1 and 4
    // give RL23, TA18-BR.
    EXPECT_THAT(Sequencia(utf8.Output),
                ElementsAre("Cancelado", "FC48", "RL23", "Concluído", "TA18-BR", "Em aberto", "RL23", "TA18-BR"));
    // the screen's state after the print: the copy and the print source are gone, the items' controls are back
    EXPECT_EQ(tela->ItensDaImpressao(), nullptr);
    EXPECT_EQ(tela->CopiaDaImpressao(), nullptr);
    EXPECT_FALSE(dmPedix().qr_Item.ControlsDisabled());
    EXPECT_FALSE(dmPedix().qr_DocFis.Active());
    EXPECT_FALSE(dmPedix().qr_ind_cli.Active());
}

TEST_F(ImpressaoPedix, APersonalisedTemplateLaysOutTheDavAndOneThatDoesNotParseIsRefused) {
    const std::string modelo = relatorios + "/ORCAMENT/Personalizado.rtm";
    // The stream is a temporary, destroyed at the end of the statement, so the template is flushed
    // and closed before the print reads it. The layout has a title and one field per item, with no
    // situation heading, hence the check that "Em aberto" is absent.
    std::ofstream(modelo) << R"({"pipeline": "plPedixItens", "bands": [
        {"band": "title", "height": 6, "elements": [{"kind": "text", "text": "MODELO DA LOJA", "x": 0, "y": 0,
          "width": 60, "height": 5}]},
        {"band": "detail", "height": 6, "elements": [{"kind": "field", "field": "REFPRO", "x": 0, "y": 0,
          "width": 40, "height": 5}]}]})";
    tela->CaminhoRelatorioPersonalizado = modelo;
    Imprime("00000470", 11);
    EXPECT_THAT(eventos, ElementsAre("previa rpGraficoDAV"));
    const std::string texto = LeArquivo(Imprime_txt());
    EXPECT_THAT(texto, HasSubstr("MODELO DA LOJA"));
    EXPECT_THAT(texto, HasSubstr("TA18-BR"));
    EXPECT_THAT(texto, Not(HasSubstr("Em aberto")));

    // Overwrites the template at the same path, so the screen's setting is unchanged and the
    // second print must read the file again to notice that it no longer parses.
    std::ofstream(modelo, std::ios::trunc) << "{ isto não é um modelo";
    eventos.clear();
    try {
        Imprime("00000470", 11);
        // FAIL records the failure and returns from the test; it does not pass through the catch
        // below. The error must name the template file, so that the user knows which one to
        // repair.
        FAIL() << "the template was taken";
    } catch (const std::exception& e) {
        EXPECT_THAT(e.what(), HasSubstr("Personalizado.rtm"));
    }
    EXPECT_TRUE(eventos.empty());
    EXPECT_EQ(tela->ItensDaImpressao(), nullptr);
    EXPECT_FALSE(dmPedix().qr_Item.ControlsDisabled());
    EXPECT_FALSE(dmPedix().qr_DocFis.Active());
}

TEST_F(ImpressaoPedix, ModeNineSavesThePdfAndOffersNoPrinting) {
    const std::string pdf = ambiente.Pasta() + "/dav.pdf";
    arquivoSalvar = pdf;
    const std::string pasta = std::string(KORVEL_BINARY_DIR) + "/sales/dav/tests";
    fs::create_directories(pasta + "/screenshots");
    // Starts as true, the opposite of what is expected, so a preview that never opens fails the
    // check after the print.
    bool imprimir = true;
    Imprime("00000470", 9, false, [&](TFRMRELATORIOS& j) {
        imprimir = j.SpdBtnImprimir->isEnabled();
        EXPECT_TRUE(j.SpdBtnEnviar->isEnabled());
        EXPECT_EQ(j.SpdBtnEnviar->toolTip().toStdString(), "Envia o relatório por e-mail (F8)");
        j.resize(900, 700);
        j.show();
        EXPECT_TRUE(j.grab().save(QString::fromStdString(pasta + "/screenshots/impressao_dav_modo9.png")));
        // The export asks for a file name through the save answerer, which returns the path set in
        // arquivoSalvar. That is how the PDF ends up at a place the test knows.
        j.ItemClick(j.ItemExportacao("ItemPDF"));
        j.hide();
    });
    EXPECT_FALSE(imprimir);
    EXPECT_FALSE(fs::exists(Imprime_txt()));
    ASSERT_TRUE(fs::exists(pdf));
    // The suggested name is the DAV number followed by the branch: 00000470 and 001 give
    // 00000470001.pdf.
    EXPECT_THAT(pedidosSalvar, ElementsAre(HasSubstr("00000470001.pdf")));
    const std::string texto = korvel::test::RunProgram({"pdftotext", "-layout", pdf, "-"}).Output;
    EXPECT_THAT(texto, HasSubstr("00000470"));
    EXPECT_THAT(texto, HasSubstr("Ana Souza"));
    EXPECT_THAT(texto, testing::ContainsRegex("Fita Crepe +1,0000 +10,00"));
    // With -singlefile, pdftoppm adds just .png to the given name and no page number, which is the
    // name the next check opens.
    EXPECT_EQ(korvel::test::RunProgram(
                  {"pdftoppm", "-png", "-f", "1", "-l", "1", "-singlefile", pdf, pasta + "/impressao_dav_modo9"})
                  .ExitCode,
              0);
    EXPECT_TRUE(QImage(QString::fromStdString(pasta + "/impressao_dav_modo9.png")).width() > 0);
}

// The items' services print under their item, and the screen's services come back as they were.
TEST_F(ImpressaoPedix, TheItemsServicesPrintUnderTheirItemAndStayUnfiltered) {
    // SERITE 1 ties this row to item 1 as its service. Its value of 7 differs from the 10 of the
    // other items, so "7,00" in the PDF can be traced to this row.
    Exec("INSERT INTO KV_IOR (CODFIL, TIPPED, NUMPED, NUMITE, ORDITE, FILMAT, CODMAT, CODCOR, CODTAM, QTDITE, VLRITE,"
         " VLRENT, VLRCUS, FLGEST, TIPENT, FILRES, CODMUL, SIGNAT, SERITE) VALUES ('001', 'O', '00000470', 6, 6,"
         " '001', '000030', '00', 'UN', 1, 7, 7, 7, 'A', '1', '001', 0, 1, 1)");
    const std::string pdf = ambiente.Pasta() + "/servicos.pdf";
    arquivoSalvar = pdf;
    TDbDataSet& servicos = dmPedix().qr_Servicos;
    // The query is closed while its parameters change, then opened to give the one-row baseline.
    // The same count and no filter are expected after the print, which shows that the print put
    // back whatever narrowing it used.
    servicos.Close();
    for (auto [p, v] : {std::pair{"CODFIL", "001"}, std::pair{"TIPPED", "O"}, std::pair{"NUMPED", "00000470"}})
        servicos.ParamByName(p).SetAsString(v);
    servicos.Open();
    ASSERT_EQ(servicos.RecordCount(), 1);
    Imprime("00000470", 9, false, [&](TFRMRELATORIOS& j) { j.ItemClick(j.ItemExportacao("ItemPDF")); });
    ASSERT_TRUE(fs::exists(pdf));
    // item 1's service of 7,00 right under it, and only there
    const std::string texto = korvel::test::RunProgram({"pdftotext", "-layout", pdf, "-"}).Output;
    EXPECT_THAT(texto, testing::ContainsRegex("1 +RL23 +Entrega Direta +Rolo de Lã +1,0000 +10,00\n +Serviço +7,00"));
    // The first and last occurrence being the same position means the amount is printed once, so
    // the service is neither repeated under other items nor listed as an item of its own.
    EXPECT_EQ(texto.find("7,00"), texto.rfind("7,00"));
    EXPECT_FALSE(servicos.Filtered());
    EXPECT_EQ(servicos.RecordCount(), 1);
}

TEST_F(ImpressaoPedix, ModeFourteenSendsTheQuoteLayoutFromThePersonalisedTemplate) {
    const std::string modelo = relatorios + "/ORCAMENT/Envio.rtm";
    std::ofstream(modelo) << R"({"pipeline": "plPedixItens", "bands": [{"band": "detail", "height": 6,
        "elements": [{"kind": "field", "field": "REFPRO", "x": 0, "y": 0, "width": 40, "height": 5}]}]})";
    tela->CaminhoRelatorioPersonalizado = modelo;
    // Each flag starts at the opposite of its expected value, so the checks below can't pass
    // unless the preview callback ran.
    bool imprimir = true, editar = false, enviar = false;
    int linhas = 0;
    Imprime("00000470", 14, false, [&](TFRMRELATORIOS& j) {
        imprimir = j.SpdBtnImprimir->isEnabled();
        editar = j.SpdBtnEditar->isEnabled();
        enviar = j.SpdBtnEnviar->isEnabled();
        linhas = static_cast<int>(j.Relatorio()->Pages().Pages.at(0).Ops.size());
        EXPECT_TRUE(j.Relatorio()->Template().Bands.size() == 1);
    });
    EXPECT_THAT(eventos, ElementsAre("previa rpGrafico"));
    EXPECT_FALSE(imprimir);
    EXPECT_TRUE(editar);
    EXPECT_TRUE(enviar);
    // The template draws one field per item and has no title band, so the five items, cancelled
    // ones included, give five drawing operations on the first page.
    EXPECT_EQ(linhas, 5);
    EXPECT_FALSE(fs::exists(Imprime_txt()));
}

TEST_F(ImpressaoPedix, IndicationsPrintOnlyForARealCustomerAndQuotesShowTheSuggestionFirst) {
    struct TCaso {
        const char* NumPed;
        const char* CodCli;
        const char* TipEnt;
        bool Indicadores;
        std::vector<std::string> Eventos;
    } casos[] = {
        {"00000471", "000001", "7", false, {"sugestao", "previa rpGraficoDAV"}},
        {"00000472", "000100", "0", true, {"previa rpGraficoDAV"}},
        {"00000473", "000100", "6", true, {"sugestao", "previa rpGraficoDAV"}},
    };
    // Customer 000001 gets no indications, while 000100 gets one row. Delivery types 7 and 6 bring
    // the suggestion before the preview and type 0 goes straight to it. The -1 start value makes a
    // preview that never opened fail.
    for (const TCaso& c : casos) {
        SCOPED_TRACE(c.NumPed);
        Dav(c.NumPed, "001", c.CodCli, c.TipEnt);
        eventos.clear();
        int indicadores = -1;
        Imprime(c.NumPed, 3, false, [&](TFRMRELATORIOS&) { indicadores = dmPedix().qr_ind_cli.RecordCount(); });
        EXPECT_EQ(eventos, c.Eventos);
        EXPECT_EQ(indicadores, c.Indicadores ? 1 : 0);
        EXPECT_EQ(LeArquivo(Imprime_txt()).find("Indicadores do Cliente") != std::string::npos, c.Indicadores);
    }
}

TEST_F(ImpressaoPedix, TheDavShowsItsPaymentPlanAndOnlyTheSuggestionsTheSalespersonChose) {
    // The plan adds up to the DAV total: 16.68 down plus 2 instalments of 16.66 is 50.00.
    Exec("UPDATE KV_ORC SET SINAL = 16.68, QTDPAR = 2, VLRPAR = 16.66, DATPRI = DATE '2027-01-27'"
         " WHERE NUMPED = '00000470'");
    Imprime("00000470", 2);
    std::string texto = korvel::test::RunProgram({"iconv", "-f", "WINDOWS-1252", "-t", "UTF-8", Imprime_txt()}).Output;
    EXPECT_THAT(texto, HasSubstr("Condições de Pagamento"));
    EXPECT_THAT(texto, testing::ContainsRegex("Plano: *À vista +27/01/2027"));
    EXPECT_THAT(texto, testing::ContainsRegex("1ª Parcela +R\\$16,68 *Nº Vezes +2 x +Demais Parcelas +R\\$16,66"));
    EXPECT_THAT(texto, testing::ContainsRegex("Vendedor: +[A-Za-z]"));
    // no suggestion was chosen: the query's blank row prints no line
    EXPECT_THAT(texto, Not(HasSubstr("Sugestão")));

    // a quote of delivery type 7 asks for the suggestions first; the plan chosen there prints
    Dav("00000474", "001", "000100", "7");
    sugere = [] {
        TDataSet& sug = dmPedix().qrSug;
        sug.Append();
        sug.FieldByName("FILPGT").SetAsString("001");
        sug.FieldByName("CODPGT").SetAsString("000010");
        sug.FieldByName("DESPGT").SetAsString("Entrada + 3 vezes");
        sug.FieldByName("PED_QTDPAR").SetAsInteger(3);
        sug.FieldByName("PED_VLRPAR").SetAsFloat(12.5);
        sug.Post();
    };
    // Printing again rewrites imprime.txt, so the text read next belongs to the second DAV. The
    // row added by sugere, 3 payments of 12.5, must appear as "3 x 12,50".
    Imprime("00000474", 2);
    texto = korvel::test::RunProgram({"iconv", "-f", "WINDOWS-1252", "-t", "UTF-8", Imprime_txt()}).Output;
    EXPECT_THAT(texto, testing::ContainsRegex("Sugestão: +Entrada \\+ 3 vezes +3 *x +12,50"));
    EXPECT_EQ(texto.find("Sugestão"), texto.rfind("Sugestão"));
}

TEST_F(ImpressaoPedix, APrintedDavLocksTheScreenAndAnInvoicedOneEndsReadOnlyWithoutTheOpenTransaction) {
    Exec("UPDATE KV_ORC SET ORCIMP = 'T' WHERE NUMPED = '00000470'");
    // Enabled by hand, so that finding the button disabled afterwards is the work of the print.
    Controle<QToolButton>(*tela, "btnOk").setEnabled(true);
    Imprime("00000470", 2);
    EXPECT_TRUE(tela->DavImpresso);
    EXPECT_FALSE(Controle<QToolButton>(*tela, "btnOk").isEnabled());

    // Type 7 would normally ask for the suggestion, so its absence below comes from state E. This
    // row has no ORCIMP mark, which is why DavImpresso goes back to false.
    Dav("00000474", "001", "000100", "7", "E");
    dmGeral().Db.StartTransaction();
    eventos.clear();
    Imprime("00000474", 2);
    // no suggestion for an invoiced DAV
    EXPECT_THAT(eventos, ElementsAre("previa rpGraficoDAV"));
    EXPECT_FALSE(dmGeral().Db.InTransaction());
    EXPECT_FALSE(tela->DavImpresso);
    EXPECT_FALSE(Controle<QToolButton>(*tela, "btnOk").isEnabled());
}

TEST_F(ImpressaoPedix, ADavJustCreatedOnTheScreenIsReadAgainBeforeItPrints) {
    TdmPedix& dm = dmPedix();
    // Mode 1 prints nothing and serves here to load the DAV into the data module.
    Imprime("00000470", 1);
    TDataSet& cab = dm.qr_Pedido;
    // Puts 999 over the total of 50 that was stored. The preview seeing 50 shows that the header
    // was read again, and not taken from the screen's row.
    DefineValores(cab, {{"NOVO_ORCAMENTO", Variant(std::string("T"))}, {"VLRTOT", Variant(999.0)}});
    cab.Post();
    tela->OpcaoSalvar = 3;
    double impresso = 0;
    // The test sets up its own dialog answer and calls ImprimeOrcamento directly, because the
    // Imprime helper reopens the header and would hide whether the print does so itself.
    TModalDialogScope previa([&](QDialog&) {
        impresso = dm.qr_Pedido.FieldByName("VLRTOT").AsFloat();
        return static_cast<int>(QDialog::Rejected);
    });
    tela->ImprimeOrcamento(false);
    EXPECT_EQ(impresso, 50);
    EXPECT_EQ(dm.qr_Pedido.FieldByName("NOVO_ORCAMENTO").AsString(), "F");
}

TEST_F(ImpressaoPedix, AnErrorInsideThePreviewStillRestoresTheScreen) {
    EXPECT_THROW(Imprime("00000470", 2, false, [](TFRMRELATORIOS&) { throw std::runtime_error("falhou"); }),
                 std::runtime_error);
    TdmPedix& dm = dmPedix();
    EXPECT_FALSE(dm.qr_DocFis.Active());
    // The parameter is cleared as well as the query closed, so a later opening can't pick up the
    // number of the failed print.
    EXPECT_TRUE(dm.qr_DocFis.ParamByName("NUMPED").IsNull());
    EXPECT_FALSE(dm.qr_Item.ControlsDisabled());
    EXPECT_EQ(tela->ItensDaImpressao(), nullptr);
    EXPECT_EQ(tela->CopiaDaImpressao(), nullptr);
    EXPECT_EQ(tela->RelatorioDaImpressao(), nullptr);
}

TEST_F(ImpressaoPedix, FormatEditingNeedsPermission418) {
    tela->MenuItemAlterarFormatoDavClick();
    EXPECT_THAT(mensagens, ElementsAre("Aviso: Usuário sem permissão para alterar formato de DAV.\rPermissão: 418 - "
                                       "Acessar a edição de Report de DAV."));
    EXPECT_TRUE(eventos.empty());
    EXPECT_EQ(tela->OpcaoSalvar, 0);

    // With it the click takes mode 11 and the print kind into the print-only path, which wants a saved DAV.
    Sessao().Permissoes[418 - 1] = true;
    mensagens.clear();
    // With no header open there is no saved DAV, so the click sets its mode and print kind and
    // then stops at the refusal, without a preview.
    dmPedix().qr_Pedido.Close();
    tela->MenuItemAlterarFormatoDavClick();
    EXPECT_EQ(tela->OpcaoSalvar, 11);
    EXPECT_EQ(tela->TipoImpressao, 1);
    EXPECT_THAT(mensagens, ElementsAre("Aviso: Esse orçamento ainda não foi gravado. Impressão não permitida."));

    // The DAV template opens for editing, with nothing to save, print or send.
    bool algum = true;
    Imprime("00000470", 11, true, [&](TFRMRELATORIOS& j) {
        algum = j.SpdBtnSalvar->isEnabled() || j.SpdBtnImprimir->isEnabled() || j.SpdBtnEnviar->isEnabled();
        EXPECT_NE(j.Designer(), nullptr);
        EXPECT_EQ(j.Salvar.InitialDir, relatorios + "/ORCAMENT");
    });
    EXPECT_FALSE(algum);
}

TEST_F(ImpressaoPedix, ThePrintCopyKeepsTheFieldsAndSortsStablyBySituation) {
    TDbDataSet origem(&dmGeral().Db);
    // The casts in the first row fix the column types and sizes, which the field-by-field
    // comparison below relies on. The nulls in the date column cover copying a value that is
    // absent.
    origem.SQL().SetText("SELECT * FROM (VALUES (CAST('Reservado' AS VARCHAR(20)), 1, CAST(1.5 AS NUMERIC(15,4)), "
                         "TIMESTAMP '2026-12-01 10:30:00'), ('Cancelado', 2, 2.25, TIMESTAMP '2026-12-02 11:00:00'), "
                         "('Reservado', 3, 3, NULL), ('Cancelado', 4, 4, NULL)) AS T (SITITE, NUMITE, VLRITE, PED_EM)");
    origem.Open();
    // Leaves the source on its last row, so a copy that started at the current position would lose
    // the first three. Afterwards the source is expected back on row 1.
    origem.Last();
    TDataSet& copia = tela->CopiaParaTabelaVirtual(origem, "SITITE");
    EXPECT_EQ(origem.RecNo(), 1);
    EXPECT_FALSE(origem.ControlsDisabled());
    ASSERT_EQ(copia.FieldCount(), origem.FieldCount());
    for (int i = 0; i < copia.FieldCount(); ++i) {
        SCOPED_TRACE(origem.Fields(i).FieldName());
        EXPECT_EQ(copia.Fields(i).FieldName(), origem.Fields(i).FieldName());
        EXPECT_EQ(copia.Fields(i).DataType(), origem.Fields(i).DataType());
        EXPECT_EQ(copia.Fields(i).Size(), origem.Fields(i).Size());
    }
    auto ordem = [&copia] {
        std::vector<int> out;
        for (copia.First(); !copia.Eof(); copia.Next())
            out.push_back(copia.FieldByName("NUMITE").AsInteger());
        return out;
    };
    // Sorting by SITITE puts "Cancelado" (2, 4) before "Reservado" (1, 3), and rows with equal
    // situations keep their source order. The walk ends past the last row, hence the First that
    // follows.
    EXPECT_THAT(ordem(), ElementsAre(2, 4, 1, 3));
    copia.First();
    EXPECT_EQ(copia.FieldByName("VLRITE").AsString(), "2,25");
    EXPECT_EQ(copia.FieldByName("PED_EM").AsDateTime(), EncodeDateTime(2026, 12, 2, 11, 0, 0, 0));
    copia.Edit();
    copia.FieldByName("VLRITE").SetAsFloat(9);
    copia.Post();
    EXPECT_THAT(ordem(), ElementsAre(2, 4, 1, 3));

    // A failing copy leaves the source's controls enabled.
    EXPECT_ANY_THROW(tela->CopiaParaTabelaVirtual(origem, "NAOEXISTE"));
    EXPECT_FALSE(origem.ControlsDisabled());
}

TEST_F(ImpressaoPedix, TheTintModesPrintTheTintingSheetThroughThePreview) {
    Exec("SELECT carrega_demo_dav_tintas()");
    // Links item 1 of the DAV to formula 1, which gives the tinting sheet something to print.
    Exec("INSERT INTO KV_BSC (CODFIL, ID, FILPED, TIPPED, NUMPED, ITEPED, FILTIN, SEQTIN) VALUES "
         "('001', 990, '001', 'O', '00000470', 1, '001', '1')");
    for (int modo : {15, 16}) {
        SCOPED_TRACE(modo);
        // Both modes share one fixture, so the list is emptied each time; otherwise the second
        // pass would find two previews.
        eventos.clear();
        int paginas = 0;
        Imprime("00000470", modo, false, [&](TFRMRELATORIOS& j) {
            paginas = j.Relatorio()->PageCount();
            EXPECT_NE(j.Designer(), nullptr);
        });
        EXPECT_THAT(eventos, ElementsAre("previa rpOrdemTingimento"));
        EXPECT_EQ(paginas, 1);
        // base and two active colourants of formula 1
        EXPECT_EQ(dmImpressaoOrdemTingimento().qr_OrdemTingimento.RecordCount(), 3);
        EXPECT_FALSE(fs::exists(Imprime_txt()));
    }
}

} // namespace

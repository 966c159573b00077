// The customer history's prints and the registration sheet over the demo rows of the history, offscreen: each
// report window prints to a PDF read back with pdftotext; the first pages are kept as pictures under
// screenshots/.
#include "sales/customers/Kvfhipar.h"

#include "platform/data/TField.h"
#include "platform/db/StatementObserver.h"
#include "platform/report/TReport.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/MessageAnswerer.h"
#include "platform/rtl/StrUtils.h"
#include "platform/testsupport/RunProgram.h"
#include "platform/testsupport/TestSql.h"
#include "platform/ui/ModalDialog.h"
#include "platform/ui/TChart.h"
#include "platform/ui/TMappedComboBox.h"
#include "sales/customers/KVDHIPAR.h"
#include "sales/customers/KVFRBUSH.h"
#include "sales/customers/tests/PesquisaTesteBanco.h"
#include "sales/foundation/FuncoesDiversas.h"
#include "sales/foundation/FuncoesGerais.h"
#include "sales/foundation/ValoresAtuais.h"
#include "sales/shell/KVFRELAT.h"
#include "sales/shell/RBPOPMEN.h"
#include "sales/shell/ServicosTelas.h"
#include "sales/shell/Sessao.h"
#include "sales/shell/tests/ServicosTelasTeste.h"

#include <QLineEdit>
#include <QTabWidget>

#include <gmock/gmock.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <regex>
#include <set>

namespace {

namespace fs = std::filesystem;
using ::testing::ContainsRegex;
using ::testing::HasSubstr;
using ::testing::Not;

// Both texts are compared whole with the captured messages, so a change of wording in the form
// breaks these tests.
constexpr const char* kSemDocumento = "Parceiro não possui documento (CPF/CNPJ).";
constexpr const char* kNenhum = "Nenhum registro encontrado.";

// The fixture for these tests. No report window stays open: the dialog hook prints each one to a
// numbered PDF and notes its name, so a test clicks a menu or button, then checks the messages,
// the list of names and the text of the last PDF.
class HistoricoImpressaoDb : public korvel::test::PesquisaBanco {
protected:
    // The order matters: the base opens the database, the demo rows and session values come next,
    // and the form is created last because it is shown against all of them.
    void SetUp() override {
        PesquisaBanco::SetUp();
        Exec("SELECT carrega_demo_historico_parceiro()");
        Sessao().UsuarioApelido = "ANA";
        Sessao().Config["CONFIG.SENHAOPERACAO"] = "0";
        Sessao().Permissoes.assign(TSessao::QuantidadePermissoes, true);
        Sessao().PrimeiroDiaMes = EncodeDate(2026, 11, 1);
        Sessao().DataInicial = EncodeDate(2026, 12, 19);
        DefineParceiroAtual("", "");
        // every report window prints to the next PDF instead of showing
        modal_ = std::make_unique<TModalDialogScope>([this](QDialog& d) {
            // Any dialog other than a report window fails the test here and returns at once, so an
            // unexpected one cannot block the run waiting for a user.
            auto* janela = dynamic_cast<TFRMRELATORIOS*>(&d);
            EXPECT_NE(janela, nullptr);
            if (!janela)
                return 0;
            TReport& r = *janela->Relatorio();
            // The name goes in before the file name is built, so the new size of the list is the
            // number of this print: the first goes to impressao1.pdf, the second to
            // impressao2.pdf.
            relatorios_.push_back(r.Name);
            modelos_.push_back(r.Template().Name);
            r.DeviceType = "PDFFile";
            r.TextFileName = Pdf(relatorios_.size());
            // With no user to answer it, the report's own print dialog must stay off.
            r.ShowPrintDialog = false;
            r.Print();
            return 0;
        });
        // ExisteImpressora gives back a reference to a hook shared by the whole class. Its value
        // is kept here because a test may replace it, and TearDown puts it back for the tests that
        // follow.
        impressora_ = TfrmHistParc::ExisteImpressora();
        tela = std::make_unique<TfrmHistParc>();
        // The form is not displayed, so its show handler is called by hand.
        tela->FormShow();
    }
    // Undoes SetUp before the base closes down. The observer goes first, as a test that stopped
    // early may have left one that refers to its own local variables; the form goes before the
    // dialog hook it prints through.
    void TearDown() override {
        SetStatementObserver(dmGeral().Db, {});
        TfrmHistParc::ExisteImpressora() = impressora_;
        tela.reset();
        modal_.reset();
        korvel::test::LimpaServicosTelas();
        Sessao().Config.clear();
        PesquisaBanco::TearDown();
    }

    // Numbers start at 1 and follow the length of relatorios_.
    std::string Pdf(size_t pNumero) const { return ambiente.Pasta() + "/impressao" + std::to_string(pNumero) + ".pdf"; }
    // The text of the last print.
    std::string Texto() const {
        // Without a print there is no file to read, so the text is empty and the expectations on
        // it fail with a plain message.
        if (relatorios_.empty())
            return {};
        // The -layout option keeps the columns of a report row on one text line, which the row
        // patterns in the tests depend on; the final "-" sends the text to standard output.
        return korvel::test::RunProgram({"pdftotext", "-layout", Pdf(relatorios_.size()), "-"}).Output;
    }
    // The first page of the last print as a picture of the build folder.
    void Foto(const std::string& pNome) const {
        const fs::path pasta = fs::path(KORVEL_BINARY_DIR) / "screenshots";
        fs::create_directories(pasta);
        // Only page 1 is drawn, at 60 dots per inch. With -singlefile the picture is named
        // pNome.png, with no page number added.
        const auto r = korvel::test::RunProgram({"pdftoppm", "-png", "-r", "60", "-f", "1", "-l", "1", "-singlefile",
                                                 Pdf(relatorios_.size()), (pasta / pNome).string()});
        EXPECT_EQ(r.ExitCode, 0) << r.Output;
    }
    // The partner searched for the kind, as the user does.
    void Pesquisa(const char* pCodigo, const char* pTipo) {
        // Setting the text of the controls does not stand for leaving the field or closing the
        // list, so the handlers for those steps are called explicitly, in the order a user would
        // cause them.
        tela->edParFil->setEditText("001");
        tela->ComboParCod->setText(pCodigo);
        tela->ComboParCodExit();
        // The kind is found by its visible text, accents included; findText gives -1 for a text
        // that is not in the list, which would leave no kind selected.
        tela->ComboEvento->setCurrentIndex(tela->ComboEvento->findText(QString::fromUtf8(pTipo)));
        tela->ComboEventoCloseUp();
        tela->btPesquisarClick();
        // A fatal assertion in a helper leaves only the helper: the calling test is marked as
        // failed but runs on.
        ASSERT_TRUE(Textos().empty()) << Textos().front();
    }
    std::string Valor(const std::string& pSql) { return korvel::test::Scalar(dmGeral().Db, pSql, ""); }

    std::unique_ptr<TfrmHistParc> tela;
    std::unique_ptr<TModalDialogScope> modal_;
    std::function<bool()> impressora_;
    // relatorios_ holds the report names in print order, and its length doubles as the number of
    // the last PDF.
    std::vector<std::string> relatorios_, modelos_;
};

TEST_F(HistoricoImpressaoDb, TheSheetQueryGivesARowPerAddressPairWithTheTextsInWords) {
    TdmHistParc dm(&dmGeral().Db);
    dm.MontaFichaCadastral(dm.DimHistorico, "001", "48");
    dm.DimHistorico.Open();
    // two addresses of the customer times two of the guarantor
    ASSERT_EQ(dm.DimHistorico.RecordCount(), 4);
    EXPECT_EQ(dm.DimHistorico.FieldByName("NOMCLI_FIA").AsString(), "MARCOS PEREIRA");
    // A count of four rows could also come from repeated rows; collecting the pairs in a set shows
    // that all four combinations differ.
    std::set<std::string> pares;
    for (dm.DimHistorico.First(); !dm.DimHistorico.Eof(); dm.DimHistorico.Next()) {
        pares.insert(dm.DimHistorico.FieldByName("ENDERE").AsString() + "/" +
                     dm.DimHistorico.FieldByName("ENDERECO_FIA").AsString());
        // no credit-bureau row: every flag "Não"
        for (const char* c : {"CONSPC", "CON_TC", "CON_LT", "CON_LR", "TEM_TC", "TEM_CC", "CARLOJ", "TEMAUT", "ESTRAN"})
            EXPECT_EQ(dm.DimHistorico.FieldByName(c).AsString(), "Não") << c;
    }
    EXPECT_EQ(pares.size(), 4u);
    EXPECT_EQ(dm.DimHistorico.FieldByName("CATEGORIA1").AsString(), "Varejo");
    // Only the first 15 bytes are compared, exactly the length of "Vila Velha - ES"; whatever
    // follows in the field is left open.
    EXPECT_EQ(dm.DimHistorico.FieldByName("LOCAL_FIA").AsString().substr(0, 15), "Vila Velha - ES");
    // The expected text comes from the program's own function with the currency names of the same
    // database, so this checks that the SQL and the C++ wording agree.
    EXPECT_EQ(dm.DimHistorico.FieldByName("VALOR1_EXTENSO").AsString(),
              ValorPorExtenso("1234,56", LeNomesMoeda(dmGeral().Db), true));
    // today in words from the server's date
    const char* meses[] = {"Janeiro", "Fevereiro", "Março",    "Abril",   "Maio",     "Junho",
                           "Julho",   "Agosto",    "Setembro", "Outubro", "Novembro", "Dezembro"};
    // The date is asked from the server, not from this machine, as the two clocks may differ. The
    // integer cast gives a day without a leading zero, such as "5".
    const std::string dia = Valor("SELECT CAST(EXTRACT(DAY FROM AGORA()) AS INTEGER)"),
                      ano = Valor("SELECT CAST(EXTRACT(YEAR FROM AGORA()) AS INTEGER)");
    // EXTRACT counts months from 1 and the array from 0, so month 3 reads meses[2], "Março".
    const int mes = std::stoi(Valor("SELECT CAST(EXTRACT(MONTH FROM AGORA()) AS INTEGER)"));
    EXPECT_EQ(dm.DimHistorico.FieldByName("DATA_EXTENSO").AsString(), dia + " de " + meses[mes - 1] + " de " + ano);
    EXPECT_EQ(Valor("SELECT NOMEMES(3)"), "Março");
}

TEST_F(HistoricoImpressaoDb, AmountsInWordsAgreeWithTheProgram) {
    // The names are fixed before LeNomesMoeda reads them, so both sides work with the same
    // singular and plural forms.
    Exec("UPDATE KV_CFG SET SINGULINT = 'Real', PLURALINT = 'Reais', SINGULDEC = 'Centavo', PLURALDEC = 'Centavos'");
    const TNomesMoeda moeda = LeNomesMoeda(dmGeral().Db);
    // The values cover singular and plural, cents alone, zero, round hundreds and millions, and a
    // negative amount.
    for (const char* v : {"1234.56", "1", "2.01", "0.5", "0.01", "0", "100", "1000000", "1234567.89", "21.21", "-3.5",
                          "110", "999999.99"}) {
        // SQL takes the value with a point, the program takes text with a comma and two decimals.
        // "1" becomes "1,00"; "0.5" becomes "0,5", where only two characters are left from the
        // comma on, so a zero is added to give "0,50"; "1234.56" just becomes "1234,56".
        std::string texto = StringReplace(v, ".", ",", rfReplaceAll);
        if (texto.find(',') == std::string::npos)
            texto += ",00";
        else if (texto.size() - texto.find(',') == 2)
            texto += "0";
        EXPECT_EQ(Valor(std::string("SELECT EXTENSO(") + v + ")"), ValorPorExtenso(texto, moeda, true)) << v;
    }
    // A very large amount must still fit in 254 bytes. The size counts bytes, so an accented
    // letter in UTF-8 takes two of them.
    EXPECT_LE(Valor("SELECT EXTENSO(987654321987654.99)").size(), 254u);
}

// Three prints follow one search. Texto reads only the latest PDF, so each text is taken before
// the next print starts.
TEST_F(HistoricoImpressaoDb, TheSalesPrintGroupsTheInstalmentsByDocument) {
    Pesquisa("48", "Vendas");
    tela->btImpVenClick();
    ASSERT_TRUE(Textos().empty()) << Textos().front();
    ASSERT_EQ(relatorios_, (std::vector<std::string>{"rpHisParVenda"}));
    const std::string texto = Texto();
    Foto("historico_parceiro_vendas");
    EXPECT_THAT(texto, HasSubstr("Histórico de Parceiros - VENDAS"));
    EXPECT_THAT(texto, HasSubstr("48 - JOANA, PEREIRA"));
    // one group per sale with instalments (the cancelled one has none)
    const std::regex doc("Doc: *001/D1/001-48\\d\\d");
    // The distance between the two iterators is the number of matches, here one document heading
    // for each of three sales.
    EXPECT_EQ(std::distance(std::sregex_iterator(texto.begin(), texto.end(), doc), std::sregex_iterator()), 3);
    // the paid instalment: received, nothing to receive; the open one the other way round
    EXPECT_THAT(texto, ContainsRegex("\n *1 +03/12/2026 +R\\$120,00 +R\\$120,00 +02/12/2026 *\n"));
    // The pattern runs to the end of the line, so a received value or a payment date after the
    // open amount would make it fail.
    EXPECT_THAT(texto, ContainsRegex("\n *2 +03/01/2027 +R\\$120,00 +R\\$120,00 *\n"));
    // the card instalment is nothing to receive: both blank
    EXPECT_THAT(texto, ContainsRegex("\n *1 +01/01/2027 +R\\$180,00 *\n"));
    // Received and still to receive: the paid instalment gives 120,00 of the 219,90, and the open
    // one is the other 120,00. The 180,00 of the card instalment is in neither total.
    EXPECT_THAT(texto, ContainsRegex("Total: +R\\$219,90 +R\\$120,00"));
    EXPECT_THAT(texto, HasSubstr("Resumo com toda a história deste parceiro"));
    // the summary print of the same search: the balances and the indicators
    tela->MenuResumoClick();
    ASSERT_TRUE(Textos().empty()) << Textos().front();
    const std::string resumo = Texto();
    EXPECT_THAT(resumo, HasSubstr("Histórico de Parceiros - Resumo Financeiro"));
    EXPECT_THAT(resumo, ContainsRegex("Rec Dinheiro e Outros +R\\$219,90"));
    EXPECT_THAT(resumo, ContainsRegex("Quitadas +Em dia +2\n"));
    // the registration record: the main address, the guarantor's, the categories and the limit in words
    tela->btImpCadClick();
    ASSERT_TRUE(Textos().empty()) << Textos().front();
    const std::string cadastro = Texto();
    for (const char* t : {"Histórico de Parceiros - CADASTROS", "JOANA", "Rua das Palmeiras", "MARCOS PEREIRA",
                          "Rua Sete de Setembro 300 - Centro", "Varejo", "Jardinagem", "R$1.234,56",
                          "um mil duzentos e trinta e quatro"})
        EXPECT_THAT(cadastro, HasSubstr(t));
    // The customer has more than one address and the sheet's query gives a row per address pair,
    // so this checks that the other address stays off the paper.
    EXPECT_THAT(cadastro, Not(HasSubstr("Avenida Beira Mar")));
    // The list keeps growing through the test, so one comparison proves both the order of the
    // three reports and that nothing else was printed.
    EXPECT_EQ(relatorios_, (std::vector<std::string>{"rpHisParVenda", "rpResumoFinanceiro", "rpHisParCadastros"}));
    // the debts' controls are back on
    EXPECT_FALSE(tela->Dm().qr_Divida.ControlsDisabled());
}

TEST_F(HistoricoImpressaoDb, TheSalesWithItemsPrintEachSalesItemsUnderItOnly) {
    Pesquisa("48", "Vendas");
    int itens = 0;
    // Counts the statements that read the items, recognised by the table and its alias. Changing
    // that alias in the query would leave the count at 0.
    SetStatementObserver(dmGeral().Db, [&itens](const std::string& sql) {
        if (sql.find("KV_IVE IVE") != std::string::npos)
            ++itens;
    });
    tela->MenuImpVenItePadraoClick();
    // The observer holds a reference to the local counter, so it is taken off as soon as the print
    // is done.
    SetStatementObserver(dmGeral().Db, {});
    ASSERT_TRUE(Textos().empty()) << Textos().front();
    // One query loads the items of all the sales, and a filter then picks those of the sale being
    // printed; a query per sale would raise this count.
    EXPECT_EQ(itens, 1);
    ASSERT_EQ(relatorios_, (std::vector<std::string>{"rpHisParVendaItens"}));
    const std::string texto = Texto();
    // Position in the text stands for grouping: an item belongs to the first sale when it is found
    // after that sale's document number and before the second one's.
    const size_t primeira = texto.find("001/D1/001-4801"), segunda = texto.find("001/D1/001-4802");
    ASSERT_NE(primeira, std::string::npos);
    ASSERT_NE(segunda, std::string::npos);
    for (const char* d : {"Kit Jardinagem", "Regador"}) {
        const size_t p = texto.find(d);
        EXPECT_TRUE(p > primeira && p < segunda) << d << "\n" << texto;
        // Searching again from the next character shows that the item is not repeated under
        // another sale.
        EXPECT_EQ(texto.find(d, p + 1), std::string::npos) << d;
    }
    // the kit's component is left out; the filter and the hook are removed afterwards
    EXPECT_THAT(texto, Not(HasSubstr("Pá de Jardim")));
    EXPECT_FALSE(tela->Dm().DimHistoricoItem.Filtered());
    // With the filter gone the data set shows its full content again: the two items printed above.
    EXPECT_EQ(tela->Dm().DimHistoricoItem.RecordCount(), 2);
    EXPECT_FALSE(static_cast<bool>(tela->Dm().DimHistorico.AfterScroll));
}

TEST_F(HistoricoImpressaoDb, ThePurchasesPrintListsTheSuppliersPayables) {
    Pesquisa("4850", "Compras e Títulos a Pagar");
    tela->btImpComClick();
    ASSERT_TRUE(Textos().empty()) << Textos().front();
    const std::string texto = Texto();
    EXPECT_THAT(texto, HasSubstr("Histórico de Parceiros - COMPRAS"));
    EXPECT_THAT(texto, ContainsRegex("Condição: *30/60 dias +Doc: *001/1/0-5001"));
    // paid: nothing to pay; open: the open value of the payable
    EXPECT_THAT(texto, ContainsRegex("5001/1 +09/11/2026 +R\\$300,00 +09/11/2026 +R\\$300,00"));
    // Anchored at the line end, so the single amount after the instalment's value is the open one
    // and no payment follows it.
    EXPECT_THAT(texto, ContainsRegex("5001/2 +09/12/2026 +R\\$300,00 +R\\$300,00 *\n"));
    // Paid and open: the two instalments of 300,00 fall one on each side.
    EXPECT_THAT(texto, ContainsRegex("Total: +R\\$300,00 +R\\$300,00"));
}

TEST_F(HistoricoImpressaoDb, APartnerWithoutDocumentPrintsOnlyItsDebtsOnceTheirTabWasOpened) {
    // The code is stored right-aligned in six characters, so the row needs '    47' although the
    // search is given "47".
    Exec("INSERT INTO KV_CLI (FILCLI, CODCLI, NOMCLI, ULTNOM) VALUES ('001', '    47', 'SEM', 'DOCUMENTO')");
    Exec("INSERT INTO KV_DEV (CODFIL, SEQUEN, FILCLI, CODCLI, DATVEN, VLRDEV) VALUES ('001', 47001, '001', '    47', "
         "TIMESTAMP '2026-10-01', 10)");
    Pesquisa("47", "Todos os Eventos");
    using Acao = void (TfrmHistParc::*)(const std::string&);
    // The handlers are called through one member pointer type. A default argument is not part of
    // such a pointer, so the empty string has to be passed here, while the direct calls elsewhere
    // leave it out.
    for (Acao a : {&TfrmHistParc::btImpVenClick, &TfrmHistParc::btImpComClick, &TfrmHistParc::btImpCadClick,
                   &TfrmHistParc::MenuImpVenItePadraoClick, &TfrmHistParc::MenuResumoClick}) {
        // Cleared on each turn, so the count of one below belongs to this action alone.
        ambiente.Mensagens.clear();
        (tela.get()->*a)("");
        // an empty print stops before the document check
        ASSERT_EQ(Textos().size(), 1u);
        EXPECT_TRUE(Textos()[0] == kSemDocumento || Textos()[0] == kNenhum) << Textos()[0];
        // The controls of the debts must be enabled again even when the print is refused halfway.
        EXPECT_FALSE(tela->Dm().qr_Divida.ControlsDisabled());
    }
    // The registration sheet is tried again by itself: here the message must be the one about the
    // document, as the loop accepts either text.
    ambiente.Mensagens.clear();
    tela->btImpCadClick();
    EXPECT_EQ(Textos(), (std::vector<std::string>{kSemDocumento}));
    EXPECT_TRUE(relatorios_.empty());
    // the debts tab opened: the debts print
    ambiente.Mensagens.clear();
    // Changing the page is what makes the debts available to print; the same partner printed
    // nothing until now.
    tela->PageControl2->setCurrentWidget(tela->pg_Dividas);
    tela->MenuImpDividasClick();
    ASSERT_TRUE(Textos().empty()) << Textos().front();
    EXPECT_EQ(relatorios_, (std::vector<std::string>{"rpDivida"}));
    EXPECT_THAT(Texto(), ContainsRegex("Total da Dívida: +R\\$10,00"));
}

TEST_F(HistoricoImpressaoDb, EmptyPrintsSayThereIsNothing) {
    // the supplier has no debts and no sales
    Pesquisa("4850", "Todos os Eventos");
    tela->MenuImpDividasClick();
    tela->MenuResumoClick();
    // Messages pile up in order, one from each of the two prints.
    EXPECT_EQ(Textos(), (std::vector<std::string>{kNenhum, kNenhum}));
    EXPECT_TRUE(relatorios_.empty());
    // the events print of the registration row
    ambiente.Mensagens.clear();
    tela->MenuEventosClick();
    ASSERT_TRUE(Textos().empty()) << Textos().front();
    EXPECT_THAT(Texto(), HasSubstr("Histórico de Parceiros - Eventos"));
    EXPECT_THAT(Texto(), HasSubstr("Compra"));
    // a partner without events: the events print says so and prints nothing
    tela->edParFil->setEditText("001");
    // The fields are filled in directly instead of through Pesquisa, which fails on any message.
    // Messages from the search itself are cleared before the print, so only the print's own answer
    // is compared.
    tela->ComboParCod->setText("4849");
    tela->ComboParCodExit();
    tela->btPesquisarClick();
    ambiente.Mensagens.clear();
    tela->MenuEventosClick();
    EXPECT_EQ(Textos(), (std::vector<std::string>{"Não há nenhum evento para este parceiro."}));
    // Still the one print of the supplier's events from before.
    EXPECT_EQ(relatorios_.size(), 1u);
}

TEST_F(HistoricoImpressaoDb, AListedTemplateFileIsLoadedAndPadraoUsesTheBuiltInLayout) {
    const fs::path pasta = fs::path(ambiente.Pasta()) / "modelos" / "HiParVen";
    fs::create_directories(pasta);
    // The built-in layout with another title makes a valid template, and the title then tells
    // which of the two layouts was printed.
    std::string modelo = ModeloHisParVenda();
    modelo = StringReplace(modelo, "Histórico de Parceiros - VENDAS", "Vendas da Loja Modelo", rfReplaceAll);
    const fs::path arquivo = pasta / "LOJA.RTM";
    // The stream is a temporary that closes at the end of this statement, so the file is complete
    // before the menu looks for it.
    std::ofstream(arquivo) << modelo;
    // The setting names the parent folder; HiParVen below it holds the templates of the sales
    // print.
    Exec("UPDATE KV_CFG SET RBPATH = '" + (fs::path(ambiente.Pasta()) / "modelos").string() + "'");
    Pesquisa("48", "Vendas");
    // the menu lists the file under "Vendas"; choosing it prints with it
    tela->RBPopupMenu->DataSet->Close();
    // The path was set after SetUp had shown the form, so the menu's data set is closed first and
    // the popup then builds its items for the new folder.
    tela->RBPopupMenu->DoPopup();
    TRBMenuItem* vendas = tela->ItemMenu("MenuVendas");
    TRBMenuItem* item = nullptr;
    // Gerado picks out the items made from files among the fixed ones. Only one file exists, so
    // keeping the last match is enough.
    for (int i = 0; i < vendas->Count(); ++i)
        if (vendas->Items(i).Gerado())
            item = &vendas->Items(i);
    ASSERT_NE(item, nullptr);
    item->Click();
    ASSERT_TRUE(Textos().empty()) << Textos().front();
    EXPECT_THAT(Texto(), HasSubstr("Vendas da Loja Modelo"));
    // The button must return to the built-in layout, even though the file's layout was used just
    // before.
    tela->btImpVenClick();
    EXPECT_THAT(Texto(), HasSubstr("Histórico de Parceiros - VENDAS"));
    // Both prints carry the same report name, so this list cannot tell the layouts apart; the
    // titles above do.
    EXPECT_EQ(relatorios_, (std::vector<std::string>{"rpHisParVenda", "rpHisParVenda"}));
}

TEST_F(HistoricoImpressaoDb, TheChartPrintNeedsADefaultPrinter) {
    Pesquisa("48", "Vendas");
    tela->Dm().DimHistorico.Close();
    int comandos = 0;
    // Counts every statement, whatever its text, to show that a missing printer is noticed before
    // the database is asked for anything.
    SetStatementObserver(dmGeral().Db, [&comandos](const std::string&) { ++comandos; });
    TfrmHistParc::ExisteImpressora() = [] { return false; };
    tela->MenuGraficoClick();
    EXPECT_EQ(Textos(), (std::vector<std::string>{"Não é possível utilizar esta opção de impressão sem uma impressora "
                                                  "padrão configurada no Windows."}));
    EXPECT_EQ(ambiente.Mensagens.at(0).Caption, "Aviso");
    EXPECT_EQ(comandos, 0);
    EXPECT_FALSE(tela->Dm().DimGrafico.Active());
    // Taken off before the second click, whose queries are expected and need no counting.
    SetStatementObserver(dmGeral().Db, {});
    ambiente.Mensagens.clear();
    TfrmHistParc::ExisteImpressora() = [] { return true; };
    tela->MenuGraficoClick();
    ASSERT_TRUE(Textos().empty()) << Textos().front();
    EXPECT_EQ(relatorios_, (std::vector<std::string>{"QuickRep1"}));
    // A successful print also leaves the chart's tab in front.
    EXPECT_EQ(tela->PageControl2->currentWidget(), tela->tsGrafico);
    // one bar per month and kind: the sales of November and December, the purchase of November
    std::vector<std::string> barras;
    TDataSet& g = tela->Dm().DimGrafico;
    for (g.First(); !g.Eof(); g.Next())
        barras.push_back(g.FieldByName("MESANO").AsString() + "=" + g.FieldByName("VALOR").DisplayText());
    // The "-" after the month marks the sales, which keeps November's two bars apart. Its 339,90
    // equals the 219,90 received plus the 120,00 to receive of the sales print. Months do not
    // follow the due dates: the card instalment of 180,00 is due on 01/01/2027 but counts in
    // 12/2026.
    EXPECT_EQ(barras, (std::vector<std::string>{"11/2026 -=339,90", "11/2026=75,00", "12/2026 -=180,00"}));
    // the tab's chart shows the same bars
    tela->DBChartBar->resize(400, 300);
    (void)tela->DBChartBar->grab();
    // Painted reflects what was last drawn, so the chart is first given a size and grabbed, which
    // makes it paint without being on screen.
    EXPECT_EQ(tela->DBChartBar->Painted().Labels, (std::vector<std::string>{"11/2026 -", "11/2026", "12/2026 -"}));
    const std::string texto = Texto();
    Foto("historico_parceiro_grafico");
    EXPECT_THAT(texto, HasSubstr("Evolução de Movimento Financeiro"));
    EXPECT_THAT(texto, ContainsRegex("Cliente: +48 - JOANA, PEREIRA"));
    EXPECT_THAT(texto, ContainsRegex("CPF/CNPJ: +86288366757"));
    // the bars' labels and values are text of the page
    for (const char* t : {"11/2026 -", "12/2026 -", "339,90", "75,00", "180,00", "Movimentação Financeira"})
        EXPECT_THAT(texto, HasSubstr(t));
    // All three labels on one text line, in this order, show that the bars stand side by side from
    // left to right.
    EXPECT_THAT(texto, ContainsRegex("11/2026 - +11/2026 +12/2026 -"));
}

} // namespace

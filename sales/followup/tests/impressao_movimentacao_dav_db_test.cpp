// The DAV print of the movement screen on the private cluster: the marked items through the report window, read
// back from its PDF, "imprime.txt", the discount and surcharge, the delivery type and the print without items.
#include "sales/followup/KVFHIORC.h"

#include "platform/data/TField.h"
#include "platform/rtl/Paths.h"
#include "platform/rtl/StrUtils.h"
#include "platform/testsupport/RunProgram.h"
#include "platform/ui/FileDialogs.h"
#include "platform/ui/ModalDialog.h"
#include "platform/ui/TMappedComboBox.h"
#include "sales/customers/tests/PesquisaTesteBanco.h"
#include "sales/followup/KVDHIORC.h"
#include "sales/foundation/FuncoesGerais.h"
#include "sales/shell/KVFRELAT.h"
#include "sales/shell/RBPOPMEN.h"
#include "sales/shell/Sessao.h"

#include <QLineEdit>
#include <QPushButton>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;

namespace {

// Prints a DAV from the movement screen against a test database and checks what reaches the paper.
// Each test changes the demo rows with SQL, loads one DAV through Pesquisa and prints it through
// Imprime, which answers the report window by exporting a PDF and returns its text. The tests then
// look at that text, at the datasets the print has opened and at the messages shown. The handlers
// for the save dialog and the report window share pdf, proposto and janelas with the tests, so
// these fields describe the latest print.
const std::string kFotos = std::string(KORVEL_BINARY_DIR) + "/screenshots/movimentacao_dav";

class ImpressaoMovimentacaoDb : public korvel::test::PesquisaBanco {
protected:
    // The base set-up comes first, because it provides the connection that the statements below
    // run on.
    void SetUp() override {
        PesquisaBanco::SetUp();
        Exec("SELECT carrega_demo_movimentacao_dav()");
        Sessao().FilialAtual = "001";
        // The UPDATE that follows needs a row to act on, so one is inserted when the table is
        // empty and an existing one is left alone.
        Exec("INSERT INTO KV_CFG (NATVEN) SELECT 51 WHERE NOT EXISTS (SELECT 1 FROM KV_CFG)");
        Exec("UPDATE KV_CFG SET RBPATH = '" + ambiente.Pasta() + "/relatorios', ENVIAR_ENTREGA = 'T'");
        Exec(
            "INSERT INTO KV_MUN (CODIGO, NOMCID, SIGEST) VALUES ('3550308', 'São Paulo', 'SP') ON CONFLICT DO NOTHING");
        // The branch is given a name, a tax number and the town inserted just above, so that the
        // report's heading has data to show.
        Exec("UPDATE TD_FIL SET CODCID = '3550308', RAZSOC = 'Loja Centro Ltda', CGCFIL = '11222333000181'"
             " WHERE CODFIL = '001'");
        // Each item of DAV 181 gets a price row equal to its own VLRITE. DISTINCT and ON CONFLICT
        // let two items share a product, or a price exist already, without an error.
        Exec("INSERT INTO KV_PRE (FILPRE, CODPRE, FILMAT, CODMAT, CODCOR, CODTAM, PRECOV, FLGEST)"
             " SELECT DISTINCT ORC.FILPRE, ORC.CODPRE, IOR.FILMAT, IOR.CODMAT, IOR.CODCOR, IOR.CODTAM, IOR.VLRITE, 'T'"
             " FROM KV_IOR IOR JOIN KV_ORC ORC ON ORC.CODFIL = IOR.CODFIL AND ORC.TIPPED = IOR.TIPPED"
             " AND ORC.NUMPED = IOR.NUMPED WHERE IOR.NUMPED = '00000181' ON CONFLICT DO NOTHING");
        // a service of 7,00 under item 1 and an additional service
        Exec("INSERT INTO KV_IOR (CODFIL, TIPPED, NUMPED, NUMITE, ORDITE, FILMAT, CODMAT, CODCOR, CODTAM, QTDITE,"
             " VLRITE, VLRCUS, FLGEST, SERITE, SIGNAT) VALUES ('001', 'O', '00000181', 9, 9, '001', '000182', '00',"
             " 'UN', 1, 7, 7, 'A', '1', 1)");
        // Answers the save dialog without a user: it keeps the proposed name for the tests and
        // sends the export to pdf. The previous handler is stored so that it can be put back.
        anterior = SetSaveFileAnswerer([this](const TSaveFileRequest& pPedido, std::string& pArquivo) {
            proposto = pPedido.FileName;
            pArquivo = pdf;
            return true;
        });
    }
    void TearDown() override {
        // The handler captures this fixture, so it has to be replaced before the fixture is gone;
        // a later save dialog would otherwise call into a destroyed object.
        SetSaveFileAnswerer(std::move(anterior));
        Sessao().Permissoes.assign(TSessao::QuantidadePermissoes, false);
        PesquisaBanco::TearDown();
    }
    // Searches by customer 181 and then leaves the cursor on the wanted DAV. A failed ASSERT ends
    // this helper but not the test that called it.
    void Pesquisa(TfrmHistoricoOrcamento& f, const std::string& pDav = "00000181") {
        f.Prepara();
        f.cbfilcli->SetValue("001");
        f.cdcliente->setText("   181");
        ASSERT_TRUE(f.Pesquisa());
        TDataSet& d = f.Dm().qrOrcamento;
        // The details are opened for the current DAV, so the walk must stop on the right row
        // before AbreDetalhes. Reaching the end means the search did not find it.
        for (d.First(); !d.Eof() && d.FieldByName("NUMPED").AsString() != pDav;)
            d.Next();
        ASSERT_FALSE(d.Eof());
        f.Dm().AbreDetalhes();
    }
    // Clicks "Padrão" of the print menu; the report window exports its PDF, whose text is returned.
    std::string Imprime(TfrmHistoricoOrcamento& f, std::function<void(TFRMRELATORIOS&)> pJanela = {}) {
        // The old PDF is removed first. A print that exports nothing then returns an empty text,
        // and not the text of the print before it.
        fs::remove(pdf);
        janelas = 0;
        // Takes the place of the user while the report window is modal: it counts the window, runs
        // the test's own step, exports the PDF and closes with Rejected. A dialog of another class
        // makes the cast throw, so it cannot pass for the report.
        TModalDialogScope previa([this, pJanela](QDialog& d) {
            ++janelas;
            auto& janela = dynamic_cast<TFRMRELATORIOS&>(d);
            if (pJanela)
                pJanela(janela);
            janela.ItemClick(janela.ItemExportacao("ItemPDF"));
            return static_cast<int>(QDialog::Rejected);
        });
        // The handler above runs inside this click, so the PDF and the count are ready when it
        // returns.
        f.PopupImprime->Items().Items(0).Click();
        if (!fs::exists(pdf))
            return {};
        // The layout option keeps the columns of a printed line on one text line, which the
        // patterns with several values in a row depend on.
        return korvel::test::RunProgram({"pdftotext", "-layout", pdf, "-"}).Output;
    }
    // Saves the first page of the current PDF as a small picture for viewing. It reads the file of
    // the last print, so it belongs after Imprime; no test checks the picture.
    void Foto(const std::string& pNome) {
        fs::create_directories(kFotos);
        korvel::test::RunProgram(
            {"pdftoppm", "-png", "-r", "60", "-f", "1", "-l", "1", "-singlefile", pdf, kFotos + "/" + pNome});
    }

    // Built from the folder of the base fixture's environment, which exists by then because base
    // classes are constructed first.
    std::string pdf = ambiente.Pasta() + "/movimentacao.pdf";
    std::string proposto;
    int janelas = 0;
    TSaveFileAnswerer anterior;
};

TEST_F(ImpressaoMovimentacaoDb, TheMarkedItemsPrintWithTheirServiceAndTheDiscount) {
    // A negative VLRDES is a discount and a positive one a surcharge.
    Exec("UPDATE KV_ORC SET VLRDES = -20 WHERE NUMPED = '00000181'");
    TfrmHistoricoOrcamento f;
    f.show();
    EXPECT_TRUE(f.btImprime->isVisibleTo(&f));
    Pesquisa(f);
    const std::string texto = Imprime(f);
    ASSERT_EQ(janelas, 1) << ::testing::PrintToString(Textos());
    EXPECT_EQ(f.Dm().qrPedido.RecordCount(), 1);
    Foto("padrao");
    // The number of blanks between columns depends on the layout, so the pattern accepts one or
    // more of them where a plain search would need the exact count.
    EXPECT_TRUE(
        testing::internal::RE::PartialMatch(texto, testing::internal::RE("DOCUMENTO AUXILIAR DE VENDA – +ORCAMENTO")))
        << texto;
    EXPECT_NE(texto.find("Valor Total Serviços"), std::string::npos) << texto;
    EXPECT_NE(texto.find("Entrega Direta"), std::string::npos) << texto;
    EXPECT_NE(texto.find("-20,00"), std::string::npos) << texto;
    // each item's line total and the net total of its situation group
    EXPECT_TRUE(testing::internal::RE::PartialMatch(texto, testing::internal::RE("TA181 .* 2 +90,00 +180,00")))
        << texto;
    EXPECT_TRUE(testing::internal::RE::PartialMatch(texto, testing::internal::RE("Total Líquido +(R\\$)?180,00")))
        << texto;
}

TEST_F(ImpressaoMovimentacaoDb, AnItemsDescriptionCarriesTheExternalCodeOfItsGradeCell) {
    // The external code is given to product 000181 alone, so the other item shows the description
    // without one.
    Exec("UPDATE KV_GRA SET CODEXT = 'EXT-77' WHERE FILMAT = '001' AND CODMAT = '000181'");
    TfrmHistoricoOrcamento f;
    f.show();
    Pesquisa(f);
    const std::string texto = Imprime(f);
    ASSERT_EQ(janelas, 1) << ::testing::PrintToString(Textos());
    EXPECT_NE(texto.find("EXT-77"), std::string::npos) << texto;
    // between the name and the brand, and no second blank for a cell without one
    TDataSet& i = f.Dm().qrdyn_Item;
    ASSERT_EQ(i.RecordCount(), 2);
    for (i.First(); !i.Eof(); i.Next()) {
        const std::string nome = i.FieldByName("NOMPRO").AsString(), marca = i.FieldByName("DESMAR").AsString();
        // The code brings its own leading blank: a name A with brand B gives "A EXT-77 B" for item
        // 1 and "A B" for the other. Trim covers an item without a brand.
        const std::string codigo = i.FieldByName("NUMITE").AsInteger() == 1 ? " EXT-77" : "";
        EXPECT_EQ(i.FieldByName("DESCRICAO_DAV").AsString(), Trim(nome + codigo + " " + marca));
    }
}

// A discount shows its rate and no surcharge, a surcharge the opposite; without ENVIAR_ENTREGA 'T' the delivery type
// of the items stays empty; the approval, the delivery, the billing address and the plan's first date of the DAV.
TEST_F(ImpressaoMovimentacaoDb, DiscountOrSurchargeDeliveryTypeAndThePaymentBlock) {
    Exec("UPDATE KV_END SET LOCTRA = 'Perto da praça', CODCEP = '01010', CODLOG = '000' WHERE FILCLI = '001'"
         " AND CODCLI = '   181'");
    // The billing address is set to the delivery address, and the approval, delivery type and
    // first date get fixed values, so that the payment block has known text to look for.
    Exec("UPDATE KV_ORC SET APROVA = 'A', TIPENT = '0', FILCOB = FILENT, NUMCOB = NUMENT,"
         " DATPRI = TIMESTAMP '2027-01-15 00:00:00' WHERE NUMPED = '00000181'");
    // Each case pairs an adjustment with a setting of ENVIAR_ENTREGA. The rates fit a base of 200
    // less VLRDES: 20 of 220 is 9.09 % for the discount, and 20 of 180 is 11.11 % for the
    // surcharge.
    struct {
        const char* Ajuste;
        const char* EnviarEntrega;
        const char* Linha;
        bool TipoEntrega, Rotulo;
    } casos[] = {
        {"-20", "T", "Desconto +-?(R\\$)?20,00 +-9,09 %", true, true},
        {"20", "F", "Acréscimo +R\\$20,00 +11,11 %", false, false},
        // another value: the label stays, the type is empty
        {"20", "N", "Acréscimo +R\\$20,00 +11,11 %", false, true},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.Ajuste);
        Exec(std::string("UPDATE KV_ORC SET VLRDES = ") + c.Ajuste + " WHERE NUMPED = '00000181'");
        Exec(std::string("UPDATE KV_CFG SET ENVIAR_ENTREGA = '") + c.EnviarEntrega + "'");
        // A new form for each case, so nothing loaded under the previous setting or adjustment is
        // carried into this print.
        TfrmHistoricoOrcamento f;
        f.show();
        Pesquisa(f);
        const std::string texto = Imprime(f);
        ASSERT_FALSE(texto.empty());
        EXPECT_TRUE(testing::internal::RE::PartialMatch(texto, testing::internal::RE(c.Linha))) << texto;
        // Comparing the result of the search with the flag checks both directions: the text must
        // be there when expected and absent when not.
        EXPECT_EQ(texto.find("Entrega Direta") != std::string::npos, c.TipoEntrega) << texto;
        EXPECT_EQ(texto.find("Tipo de Entrega") != std::string::npos, c.Rotulo) << texto;
        EXPECT_TRUE(testing::internal::RE::PartialMatch(texto, testing::internal::RE("Aprovação: +Aprovado"))) << texto;
        EXPECT_TRUE(testing::internal::RE::PartialMatch(texto, testing::internal::RE("Entrega: +Cliente Leva")))
            << texto;
        EXPECT_NE(texto.find("Perto da praça"), std::string::npos) << texto;
        EXPECT_NE(texto.find("01010-000"), std::string::npos) << texto;
        // the plan's first instalment date
        EXPECT_TRUE(testing::internal::RE::PartialMatch(texto, testing::internal::RE("Plano: .*15/01/2027"))) << texto;
    }
}

// The demo's DAV 182: its service under its item, its additional service with the validity and its two sellers.
TEST_F(ImpressaoMovimentacaoDb, TheDemoDavWithServicesAndTwoSellers) {
    TfrmHistoricoOrcamento f;
    f.show();
    Pesquisa(f, "00000182");
    const std::string texto = Imprime(f);
    ASSERT_FALSE(texto.empty());
    Foto("dav-182");
    EXPECT_NE(texto.find("Garantia estendida - 12 mês(es)"), std::string::npos) << texto;
    EXPECT_NE(texto.find("SN-182"), std::string::npos) << texto;
    // The service total is 6,00 for this DAV, and the number must follow its label on the same
    // line, so an equal amount elsewhere on the page does not satisfy the check.
    EXPECT_TRUE(testing::internal::RE::PartialMatch(texto, testing::internal::RE("Valor Total Serviços +R\\$6,00")))
        << texto;
    EXPECT_TRUE(testing::internal::RE::PartialMatch(texto, testing::internal::RE("Desconto +-?\\$?5,00"))) << texto;
    // the service prints under its item only
    EXPECT_EQ(f.Dm().qrdyn_Item.RecordCount(), 1);
    // the window is given the DAV's number and branch: the PDF is proposed under them
    EXPECT_EQ(fs::path(proposto).filename().string(), "00000182001.pdf");
    EXPECT_EQ(f.Dm().qr_MultVendedor.RecordCount(), 2);
}

// The pipelines the default template leaves unused still carry the customer's and the DAV's rows.
TEST_F(ImpressaoMovimentacaoDb, TheCustomersContactsAndTheDavsTasksAndSellersAreOpenedForThePrint) {
    // Class 'F' sends PEDRO to qr_Parentes. JOANA, with class 'P', and the contact without a
    // relation both belong to qr_Contatos, which makes 1 and 2 rows below.
    Exec("INSERT INTO TD_CON (CODTAB, DESCON, CLACON) VALUES (91, 'Filho', 'F'), (92, 'Vizinho', 'P')");
    Exec("INSERT INTO KV_CON (FILCLI, CODCLI, NUMCON, CONTAT, CODREL) SELECT FILCLI, CODCLI, N, NOME, REL FROM KV_ORC,"
         " (VALUES (1, 'PEDRO', 91), (2, 'JOANA', 92), (3, 'SEM RELACAO', NULL)) AS C (N, NOME, REL)"
         " WHERE NUMPED = '00000181'");
    Exec("INSERT INTO TD_SIT (CODTAB, DESSIT) VALUES (1, 'Aberta') ON CONFLICT DO NOTHING");
    Exec("INSERT INTO KV_WOR (CODFIL, DESTAR, FLGSIT, FILPED, TIPPED, NUMPED) VALUES ('001', 'Montar prateleira', 1,"
         " '001', 'O', '00000181')");
    TfrmHistoricoOrcamento f;
    f.show();
    Pesquisa(f);
    TdmHistoricoOrcamento& d = f.Dm();
    // Reads the names from the open dataset and sorts them, so the checks do not depend on the
    // order in which the query returns the sellers.
    const auto vendedores = [&d] {
        std::vector<std::string> v;
        for (d.qr_MultVendedor.First(); !d.qr_MultVendedor.Eof(); d.qr_MultVendedor.Next())
            v.push_back(d.qr_MultVendedor.FieldByName("APEUSU").AsString());
        std::sort(v.begin(), v.end());
        return v;
    };
    // the DAV's own seller alone, then with another one listed in KV_VDD, then listed there itself
    Exec("UPDATE KV_ORC SET FILVEN = '001', CODVEN = '000181' WHERE NUMPED = '00000181'");
    ASSERT_FALSE(Imprime(f).empty());
    EXPECT_EQ(d.qr_IndCli.RecordCount(), 1);
    EXPECT_EQ(d.qr_Parentes.RecordCount(), 1);
    EXPECT_EQ(d.qr_Parentes.FieldByName("CONTAT").AsString(), "PEDRO");
    EXPECT_EQ(d.qr_Contatos.RecordCount(), 2);
    EXPECT_EQ(d.qr_Tarefas.RecordCount(), 1);
    EXPECT_EQ(d.qr_Tarefas.FieldByName("SITUAC").AsString(), "Aberta");
    EXPECT_EQ(vendedores(), std::vector<std::string>{"TERESA"});
    // A second seller is listed for the same DAV. The form is kept and printed again, which shows
    // that the print reads the sellers anew each time.
    Exec("INSERT INTO KV_VDD (CODFIL, FILPED, TIPPED, NUMPED, FILUSU, CODUSU) VALUES ('001', '001', 'O', '00000181',"
         " '001', '000001')");
    ASSERT_FALSE(Imprime(f).empty());
    EXPECT_EQ(vendedores(), (std::vector<std::string>{"GERENTE", "TERESA"}));
    Exec("INSERT INTO KV_VDD (CODFIL, FILPED, TIPPED, NUMPED, FILUSU, CODUSU) VALUES ('001', '001', 'O', '00000181',"
         " '001', '000181')");
    // The DAV's own seller is now found both on the DAV and in KV_VDD, and must still appear once:
    // the list stays at two names.
    ASSERT_FALSE(Imprime(f).empty());
    EXPECT_EQ(vendedores(), (std::vector<std::string>{"GERENTE", "TERESA"}));
}

TEST_F(ImpressaoMovimentacaoDb, WithoutAMarkedItemThePrintWarnsAndShowsNoWindow) {
    TfrmHistoricoOrcamento f;
    f.show();
    Pesquisa(f);
    // Takes the mark off the items after the search, leaving the print with nothing to work on.
    f.MarcaItens('F');
    Imprime(f);
    // The count is reset by Imprime, so 0 means that this very print opened no window; the single
    // warning is then the whole list of messages.
    EXPECT_EQ(janelas, 0);
    EXPECT_EQ(Textos(), std::vector<std::string>{"É necessário selecionar ao menos um item para impressão."});
}

TEST_F(ImpressaoMovimentacaoDb, ImprimeTxtHoldsTheDavKindAndTheEditorNeedsPermission418) {
    TfrmHistoricoOrcamento f;
    f.show();
    Pesquisa(f);
    std::string recusa;
    // Both calls run inside the open report window, before its PDF export. The text file is
    // written to the same temporary path that is read back below.
    Imprime(f, [&](TFRMRELATORIOS& j) {
        j.ImprimeArquivoTexto(IncludeTrailingPathDelimiter(ObtemDiretorioTemp()) + "imprime.txt");
        j.SpdBtnEditarClick();
    });
    ASSERT_EQ(janelas, 1) << ::testing::PrintToString(Textos());
    std::ifstream in(IncludeTrailingPathDelimiter(ObtemDiretorioTemp()) + "imprime.txt", std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    EXPECT_NE(s.str().find("DOCUMENTO AUXILIAR DE VENDA"), std::string::npos);
    // Other messages may have been shown as well, so the whole list is searched for the one that
    // names the permission.
    bool nomeada = false;
    for (const std::string& t : Textos())
        nomeada = nomeada || t.find("418 - Acessar a edição de Report de DAV") != std::string::npos;
    EXPECT_TRUE(nomeada);
}

} // namespace

// The separation list screen: the missing filter values, CRIA_SEPARACAO before the search (and its failure), the DAV
// and invoice rows with what is left to separate, the padded values the server gets, and the print grouped by
// document, read back from its PDF.
#include "sales/followup/tests/SeparacaoTeste.h"

#include "platform/report/TReport.h"
#include "platform/rtl/TDateTime.h"
#include "platform/testsupport/RunProgram.h"
#include "platform/ui/Controls.h"
#include "platform/ui/FileDialogs.h"
#include "platform/ui/GridCell.h"
#include "platform/ui/ModalDialog.h"
#include "platform/ui/OptionalDateEdit.h"
#include "platform/ui/TDbGrid.h"
#include "platform/ui/TMappedComboBox.h"
#include "sales/followup/KVFIMPSEP.h"
#include "sales/foundation/KVDDB.h"
#include "sales/shell/KVFRELAT.h"
#include "sales/shell/RBPOPMEN.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>

#include <filesystem>
#include <sstream>
#include <vector>

namespace {

// Fixture for the separation list screen. It adds the list's demo rows to the base class's
// database, points the main connection at that database and answers the save dialog, so a whole
// search and print run without a user. TearDown undoes these in reverse order.
class ListaSeparacao : public korvel::test::SeparacaoBanco {
protected:
    void SetUp() override {
        SeparacaoBanco::SetUp();
        Exec("SELECT carrega_demo_separacao_lista()");
        // The row is inserted only when KV_CFG is empty, because the UPDATE that follows needs a
        // row to change. Its four captions reach the screen's class check boxes, counted from 0:
        // ck_classe[1] must read "Subgrupo".
        Exec("INSERT INTO KV_CFG (CLASS1) SELECT NULL WHERE NOT EXISTS (SELECT 1 FROM KV_CFG)");
        Exec("UPDATE KV_CFG SET CLASS1 = 'Grupo', CLASS2 = 'Subgrupo', CLASS3 = 'Linha', CLASS4 = 'Coleção'");
        // the lists and the report window read through the program's main connection
        dmGeral().Db.Close();
        dmGeral().Db.SetProviderName("PostgreSQL");
        korvel::test::OpenTestConnection(dmGeral().Db, db);
        // Takes the place of the save dialog: the PDF export receives the path in pdf and true for
        // an accepted dialog. The previous answerer is kept, since this one captures the fixture
        // and must not outlive it.
        anterior = SetSaveFileAnswerer([this](const TSaveFileRequest&, std::string& pArquivo) {
            pArquivo = pdf;
            return true;
        });
    }
    void TearDown() override {
        // The former answerer goes back before the fixture is destroyed, because the lambda set in
        // SetUp holds its this pointer.
        SetSaveFileAnswerer(std::move(anterior));
        dmGeral().Db.Close();
        SeparacaoBanco::TearDown();
    }
    // Returns a form that has already been through Prepara. Each test builds its form here, after
    // SetUp has written the captions and opened the main connection that the form reads through.
    std::unique_ptr<TfrmIMPSEP> Tela() {
        auto f = std::make_unique<TfrmIMPSEP>();
        f->Prepara();
        return f;
    }
    // Returns a copy holding the texts only. A test that needs the caption must read
    // ambiente.Mensagens itself.
    std::vector<std::string> Mensagens() const {
        std::vector<std::string> m;
        for (const TMessageRequest& r : ambiente.Mensagens)
            m.push_back(r.Text);
        return m;
    }
    // The result's documents and quantities, "DOCUME=QTDSEP" in order.
    static std::string Linhas(TfrmIMPSEP& f) {
        // The walk moves the form's own cursor and leaves it at the end of the data set, so a
        // caller that needs a certain row must position it again.
        TDataSet& d = f.Dm().qr_ivo;
        std::string r;
        for (d.First(); !d.Eof(); d.Next()) {
            std::ostringstream q;
            // The stream drops trailing zeros: 10.0000 gives "10" and 2.5000 gives "2.5". The
            // expected strings therefore don't depend on the column's scale.
            q << d.FieldByName("qtdsep").AsFloat();
            r += (r.empty() ? "" : ",") + d.FieldByName("docume").AsString() + "=" + q.str();
        }
        return r;
    }
    // Set while the fixture is constructed, before SetUp installs the answerer that hands the path
    // out.
    std::string pdf = ambiente.Pasta() + "/impsep.pdf";
    TSaveFileAnswerer anterior;
};

// The table checks the rule alone through ValidaFiltros. The second half repeats the DAV case on
// the form, to show that Pesquisa stops at the warning.
TEST_F(ListaSeparacao, EveryMissingValueOfTheCheckedGroupsIsOneLineOfOneWarning) {
    // Same order as CLASS1 to CLASS4, because an unfilled class is named by its caption: Classe[3]
    // gives "Informe Coleção!".
    const std::array<std::string, 4> classes = {"Grupo", "Subgrupo", "Linha", "Coleção"};
    const struct {
        const char* Caso;
        TFiltrosIMPSEP Filtros;
        const char* Aviso;
    } casos[] = {
        {"nothing checked", {}, ""},
        {"DAV without both",
         [] {
             TFiltrosIMPSEP f;
             f.Orcamento = true;
             return f;
         }(),
         "Informe a filial do Orçamento!\nInforme o número do Orçamento!\n"},
        {"invoice with its branch only",
         [] {
             TFiltrosIMPSEP f;
             f.Nota = true;
             // Only the branch is filled, so series, ECF and number remain and the warning has
             // three lines.
             f.FilDoc = "001";
             return f;
         }(),
         "Informe a série  da Nota Fiscal!\nInforme o número do ECF da Nota Fiscal!\nInforme o número da Nota "
         "Fiscal!\n"},
        {"partner, period, a class, department and delivery",
         [] {
             TFiltrosIMPSEP f;
             f.Parceiro = true;
             // The code is given without its branch, so the partner group adds one line, for the
             // branch.
             f.CodPar = "   100";
             f.Periodo = true;
             // The end date is filled and the start date is not, so only "Informe a Data Inicial!"
             // comes from the period.
             f.DatFim = EncodeDate(2026, 3, 1);
             f.Classe[3] = true;
             f.Departamento = true;
             f.TipoEntrega = true;
             // A checked group with its value present adds no line, which is why delivery is
             // absent from the expected text.
             f.CodTipoEntrega = "1";
             return f;
         }(),
         "Informe a filial do Parceiro!\nInforme a Data Inicial!\nInforme Coleção!\nInforme o departamento!\n"},
        {"blank values count as missing",
         [] {
             TFiltrosIMPSEP f;
             f.Orcamento = true;
             f.FilOrc = "001";
             f.NumOrc = "  ";
             return f;
         }(),
         "Informe o número do Orçamento!\n"},
    };
    for (const auto& c : casos)
        EXPECT_EQ(ValidaFiltros(c.Filtros, classes), c.Aviso) << c.Caso;

    // on the screen: one warning, nothing run, the filters still open
    auto f = Tela();
    EXPECT_EQ(f->ck_classe[1]->text().toStdString(), "Subgrupo");
    // Counted before the search: an equal count afterwards shows that CRIA_SEPARACAO was not
    // reached, since a search that runs it adds rows.
    const std::string antes = Valor("SELECT COUNT(*) FROM KV_IVO");
    f->ck_Orc->setChecked(true);
    EXPECT_TRUE(f->cb_CodOrc->isEnabled());
    EXPECT_FALSE(f->Pesquisa());
    ASSERT_EQ(Mensagens().size(), 1u);
    EXPECT_EQ(Mensagens()[0], "Informe a filial do Orçamento!\nInforme o número do Orçamento!\n");
    EXPECT_EQ(ambiente.Mensagens[0].Caption, "Aviso");
    EXPECT_EQ(Valor("SELECT COUNT(*) FROM KV_IVO"), antes);
    EXPECT_TRUE(f->bt_pesquisa->isEnabled());
}

// Follows one form through search, lock, cancel and search again. The partner filter stays checked
// throughout, so the later period searches are narrowed by both conditions.
TEST_F(ListaSeparacao, SearchCreatesTheDueRowsFirstAndListsDavAndInvoiceRows) {
    auto f = Tela();
    f->ck_par->setChecked(true);
    f->cb_filpar->SetValue("001");
    f->cb_codpar->setText("000100");
    f->ck_Doc->setChecked(true);
    // Checked and unchecked again, the invoice group must not restrict the search: DAV rows are
    // expected beside the invoice rows.
    f->ck_Doc->setChecked(false);
    ASSERT_TRUE(f->Pesquisa()) << (Mensagens().empty() ? "" : Mensagens()[0]);
    // CRIA_SEPARACAO committed on the shared connection: the invoice's row and DAV 170's rows exist
    EXPECT_FALSE(menu.DBGeral.InTransaction());
    EXPECT_EQ(Valor("SELECT COUNT(*) FROM KV_IVO WHERE SEQIVE = '0000000175' AND FLGEST = 'A'"), "1");
    // one product on both documents; 1 of 4 counted on the DAV
    EXPECT_EQ(Linhas(*f), "NF 001/01-170=2.5,NF 001/01-170=3,NF 001/01-175=2,PED 001/00000170=10,PED 001/00000170=7.5,"
                          "PED 001/00000170=5,PED 001/00000174=2,PED 001/00000174=3,PED 001/00000175=3");
    // locked: search off, cancel and print on, every filter off and grey
    EXPECT_FALSE(f->bt_pesquisa->isEnabled());
    EXPECT_TRUE(f->bt_cancela->isEnabled());
    EXPECT_TRUE(f->bt_imp->isEnabled());
    EXPECT_FALSE(f->ck_par->isEnabled());
    EXPECT_FALSE(f->cb_codpar->isEnabled());
    EXPECT_EQ(ControlColor(f->cb_codpar), clBtnFace);
    // every cell in the button face colour
    EXPECT_EQ(f->gd_dados->CellStyle(0, 0, false, {}).Brush, clBtnFace);
    // Cancela closes the result and enables each field again according to its own check box: the
    // partner code comes back, while the invoice branch stays off.
    f->Cancela();
    EXPECT_FALSE(f->Dm().qr_ivo.Active());
    EXPECT_TRUE(f->cb_codpar->isEnabled());
    EXPECT_EQ(ControlColor(f->cb_codpar), clWindow);
    EXPECT_FALSE(f->cb_FilDoc->isEnabled()); // its box is not checked
    // the period from 00:00:00 of its first day to 23:59:59 of its last: only the documents of today have a moment
    f->ck_per->setChecked(true);
    f->cb_datini->SetDate(Date());
    f->cb_datfim->SetDate(Date());
    ASSERT_TRUE(f->Pesquisa());
    EXPECT_EQ(Linhas(*f), "NF 001/01-175=2,PED 001/00000175=3");
    f->Cancela();
    // The same form with the period moved to the two days before today, where no document of this
    // partner has a moment, so the search is answered as empty.
    f->cb_datini->SetDate(Date() - 2);
    f->cb_datfim->SetDate(Date() - 1);
    EXPECT_FALSE(f->Pesquisa());
    // The whole list is compared, so this also proves that the two successful searches before it
    // showed no message.
    EXPECT_EQ(Mensagens(), std::vector<std::string>{"Não existem dados para esta consulta!"});
}

TEST_F(ListaSeparacao, TypedNumbersAndCodesReachTheServerPaddedAsBindValues) {
    auto f = Tela();
    // the note number right-aligned to 6 when leaving the field, the DAV number zero-padded to 8
    f->ed_NumDoc->setText("175");
    // setText doesn't move the focus, so the handler for leaving the field is called directly.
    f->ed_NumDocExit();
    EXPECT_EQ(f->ed_NumDoc->text().toStdString(), "   175");
    f->cb_FilOrc->SetValue("001");
    f->cb_CodOrc->setText("175");
    f->cb_CodOrcExit();
    EXPECT_EQ(f->cb_CodOrc->text().toStdString(), "00000175");

    // MontaPesquisa is called without opening the query, so that the bound values and the SQL text
    // can be examined on their own.
    TFiltrosIMPSEP n;
    n.Nota = true;
    n.FilDoc = "001";
    // The trailing blank must be gone in the parameter: "01 " is bound as "01", while the number
    // "123" is widened to "   123".
    n.SerDoc = "01 ";
    n.EcfDoc = "001";
    n.NumDoc = "123";
    f->Dm().MontaPesquisa(n);
    EXPECT_EQ(f->Dm().qr_ivo.ParamByName("DOCVEN").AsString(), "   123");
    EXPECT_EQ(f->Dm().qr_ivo.ParamByName("SERVEN").AsString(), "01");
    EXPECT_EQ(f->Dm().qr_ivo.SQL().Text().find("123"), std::string::npos);
    // a partner code and a quoted value stay values
    TFiltrosIMPSEP p;
    p.Parceiro = true;
    p.FilPar = "001";
    // The quotes must remain part of the compared text. As a bind value it matches no partner
    // code, so the query opens without error and is empty.
    p.CodPar = "1' OR '1'='1";
    f->Dm().MontaPesquisa(p);
    f->Dm().qr_ivo.Open();
    EXPECT_TRUE(f->Dm().qr_ivo.IsEmpty());
    // Closed here because the screen search below uses the same data set.
    f->Dm().qr_ivo.Close();

    // the invoice typed short on the screen is found; note 123 is not
    f->ck_Doc->setChecked(true);
    // The number isn't typed again: ed_NumDoc still holds "   175" from the start of the test. The
    // DAV fields are filled too, but their group is unchecked, so only the invoice comes back.
    f->cb_FilDoc->SetValue("001");
    f->ed_SerDoc->setText("01");
    f->ed_EcfDoc->setText("001");
    ASSERT_TRUE(f->Pesquisa()) << (Mensagens().empty() ? "" : Mensagens()[0]);
    EXPECT_EQ(Linhas(*f), "NF 001/01-175=2");
    f->Cancela();
    EXPECT_EQ(f->ed_NumDoc->text().toStdString(), "   175");
    f->ed_NumDoc->setText("123");
    f->ed_NumDocExit();
    EXPECT_FALSE(f->Pesquisa());
    ASSERT_EQ(Mensagens().size(), 1u);
    EXPECT_EQ(Mensagens()[0], "Não existem dados para esta consulta!");
    EXPECT_TRUE(f->bt_pesquisa->isEnabled());
    EXPECT_FALSE(f->Dm().qr_ivo.Active());
    // the partner code typed short: right-aligned, found at once, its name shown
    f->ck_par->setChecked(true);
    f->cb_filpar->SetValue("001");
    // Inserted after the form was prepared, so the name can only come from a lookup made when the
    // field is left.
    Exec("INSERT INTO KV_CLI (FILCLI, CODCLI, NOMCLI, ULTNOM) VALUES ('001', '   100', 'Carla', 'Dias')");
    f->cb_codpar->setText("100");
    f->cb_codparExit();
    EXPECT_EQ(f->cb_codpar->text().toStdString(), "   100");
    EXPECT_EQ(f->ed_nomcli->text().toStdString(), "Carla Dias");
    // unchecking the invoice group clears its values
    f->ck_Doc->setChecked(false);
    EXPECT_TRUE(f->ed_NumDoc->text().isEmpty());
    EXPECT_EQ(f->cb_FilDoc->Value(), "");
}

// The replacement function inserts a row before it raises, so the count of 0 at the end means that
// its work was undone and not merely that nothing ran.
TEST_F(ListaSeparacao, AFailingCreationRollsBackAndStopsTheSearch) {
    Exec("CREATE OR REPLACE FUNCTION cria_separacao() RETURNS void LANGUAGE plpgsql AS $$ BEGIN"
         " INSERT INTO kv_ivo (filvol, filive, seqive, numive, flgest) VALUES ('001', '001', '0000000175', 1, 'A');"
         " RAISE EXCEPTION 'sem espaço para separações'; END $$");
    auto f = Tela();
    EXPECT_FALSE(f->Pesquisa());
    ASSERT_EQ(Mensagens().size(), 1u);
    // rfind with position 0 tests the beginning of the text. What follows is the server's message,
    // which may carry more than the raised sentence, so that part is only searched for.
    EXPECT_EQ(Mensagens()[0].rfind("Erro ao executar função CRIA_SEPARACAO. Erro: ", 0), 0u) << Mensagens()[0];
    EXPECT_NE(Mensagens()[0].find("sem espaço para separações"), std::string::npos) << Mensagens()[0];
    EXPECT_EQ(ambiente.Mensagens[0].Caption, "Erro");
    // PostgreSQL refuses further statements in a failed transaction until it is ended, so the
    // shared connection must not be left inside one.
    EXPECT_FALSE(menu.DBGeral.InTransaction());
    EXPECT_EQ(Valor("SELECT COUNT(*) FROM KV_IVO WHERE SEQIVE = '0000000175'"), "0");
    EXPECT_FALSE(f->Dm().qr_ivo.Active());
    EXPECT_TRUE(f->bt_pesquisa->isEnabled());
}

TEST_F(ListaSeparacao, ThePrintHasOneGroupPerDocumentAndAGroupThatDoesNotFitStartsANewPage) {
    // a customer of its own with a short DAV and one of 45 items, too long for what the first page has left
    Exec("INSERT INTO KV_CLI (FILCLI, CODCLI, NOMCLI, ULTNOM) VALUES ('001', '  1761', 'Bruno', 'Lima')");
    Exec("INSERT INTO KV_ORC (CODFIL, TIPPED, NUMPED, FILCLI, CODCLI, PED_EM, FLGEST, VLRTOT, VLRFRE, VLRDES, TIPENT,"
         " PREDAV, SIGNAT) SELECT '001', 'O', n, '001', '  1761', localtimestamp(0), 'A', 1, 0, 0, '1', 'D', 1"
         " FROM unnest(ARRAY['00000176', '00000177']) n");
    // Items 1 and 2 go to DAV 176 and items 3 to 47 to DAV 177, which makes 45. Even numbers take
    // product 000702 and odd ones 000701.
    Exec("INSERT INTO KV_IOR (CODFIL, TIPPED, NUMPED, NUMITE, ORDITE, FILMAT, CODMAT, CODCOR, CODTAM, QTDITE, VLRITE,"
         " VLRENT, FLGEST, PROMOC, FLGENC, TIPENT, FILRES, CODMUL, SIGNAT)"
         " SELECT '001', 'O', CASE WHEN i <= 2 THEN '00000176' ELSE '00000177' END, i, i, '001',"
         " CASE WHEN i % 2 = 0 THEN '000702' ELSE '000701' END, '00', 'UN', 1.5, 1, 1, 'A', 'N', 'F', '1', '001', 0, 1"
         " FROM generate_series(1, 47) i");
    auto f = Tela();
    f->ck_par->setChecked(true);
    f->cb_filpar->SetValue("001");
    // Typed short and without cb_codparExit; the customer stored as '  1761' must still be found
    // by the search.
    f->cb_codpar->setText("1761");
    ASSERT_TRUE(f->Pesquisa()) << (Mensagens().empty() ? "" : Mensagens()[0]);
    ASSERT_EQ(f->Dm().qr_ivo.RecordCount(), 47);
    int janelas = 0;
    {
        // Answers the report window for as long as this block lasts, so the click that opens it
        // must stay inside. The cast to a reference throws if another dialog appears.
        TModalDialogScope previa([&janelas](QDialog& d) {
            ++janelas;
            auto& janela = dynamic_cast<TFRMRELATORIOS&>(d);
            EXPECT_EQ(janela.Relatorio()->Name, "rp_impsep");
            // The export asks for a file name, which the answerer from SetUp supplies. Rejected
            // then closes the window.
            janela.ItemClick(janela.ItemExportacao("ItemPDF"));
            return static_cast<int>(QDialog::Rejected);
        });
        // "Padrão"
        f->pp_imp->Items().Items(0).Click();
    }
    EXPECT_EQ(janelas, 1);
    ASSERT_TRUE(std::filesystem::exists(pdf));
    const std::string texto = korvel::test::RunProgram({"pdftotext", "-layout", pdf, "-"}).Output;
    std::vector<std::string> paginas;
    std::stringstream s(texto);
    // pdftotext ends a page with a form feed. Blank pieces are dropped, so that an empty remainder
    // after the last one isn't counted as a page.
    for (std::string p; std::getline(s, p, '\f');)
        if (p.find_first_not_of(" \n") != std::string::npos)
            paginas.push_back(p);
    ASSERT_GE(paginas.size(), 2u) << texto;
    for (const char* esperado : {"Relatório de Separação", "Documento:", "PED 001/00000176", "Cliente", "Bruno", "Lima",
                                 "Referência", "Produto", "Qtd. Separar", "PS840", "Parafuso Sextavado", "1,50"})
        EXPECT_NE(paginas[0].find(esperado), std::string::npos) << esperado << "\n" << paginas[0];
    // The 45-item group must not begin in the space left on page one; it starts on page two, where
    // the report title is printed again.
    EXPECT_EQ(paginas[0].find("00000177"), std::string::npos) << paginas[0];
    EXPECT_NE(paginas[1].find("PED 001/00000177"), std::string::npos) << paginas[1];
    EXPECT_NE(paginas[1].find("Relatório de Separação"), std::string::npos);
    // the grid moves again after the print
    EXPECT_FALSE(f->Dm().qr_ivo.ControlsDisabled());
}

} // namespace

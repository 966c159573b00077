// The OK button's save menu of the customer form and the registration sheet printed after a save, over the demo
// customers on the private cluster, offscreen; the sheet's report window prints to a PDF read with pdftotext.
#include "sales/customers/KVFPARCEIRO.h"

#include "platform/data/EditMode.h"
#include "platform/report/TReport.h"
#include "platform/rtl/MessageAnswerer.h"
#include "platform/rtl/StrUtils.h"
#include "platform/testsupport/RunProgram.h"
#include "platform/testsupport/TestSql.h"
#include "platform/ui/ModalDialog.h"
#include "sales/customers/KVDPARCEIRO.h"
#include "sales/customers/KVFRBUSH.h"
#include "sales/customers/ServicosParceiro.h"
#include "sales/customers/tests/PesquisaTesteBanco.h"
#include "sales/customers/tests/ServicosParceiroTeste.h"
#include "sales/foundation/ValoresAtuais.h"
#include "sales/shell/KVFRELAT.h"
#include "sales/shell/RBPOPMEN.h"
#include "sales/shell/Sessao.h"
#include "sales/ui/FuncoesTela.h"

#include <QLabel>
#include <QToolButton>

#include <gmock/gmock.h>

#include <filesystem>
#include <fstream>

namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;

// The button's icon is picture n of the shared 16-pixel list.
bool MostraFigura(QToolButton* pBotao, int pFigura) {
    // The expected picture comes from the same loader, drawn into a throwaway label. Both images
    // are converted to one pixel format because QImage compares the format as well as the pixels.
    QLabel figura;
    CarregaImagemLista(&figura, pFigura, 16);
    const QImage esperada = figura.pixmap().toImage().convertToFormat(QImage::Format_ARGB32);
    // Two null images compare equal, so a picture that failed to load must be ruled out first.
    return !esperada.isNull() &&
           pBotao->icon().pixmap(esperada.size()).toImage().convertToFormat(QImage::Format_ARGB32) == esperada;
}

// Each test starts with customer 7001 loaded and a handler waiting for modal windows. When a save
// opens the report window, the handler notes the report's name, prints it to a numbered PDF and
// closes the window. The tests then compare relatorios_, the stored customer and the text of the
// last PDF.
class FichaCadastralDb : public korvel::test::PesquisaBanco {
protected:
    void SetUp() override {
        PesquisaBanco::SetUp();
        Exec("SELECT carrega_demo_cadastro_parceiros()");
        Exec("UPDATE KV_CFG SET VLDCLIEXT = 'T'");
        Sessao().FilialAtual = "001";
        Sessao().UsuarioFilial = "001";
        Sessao().UsuarioCodigo = "     1";
        Sessao().Permissoes.assign(TSessao::QuantidadePermissoes, false);
        // Permission numbers count from 1, hence n - 1.
        for (int n : {1, 2, 45, 148, 152, 159, 222})
            Sessao().Permissoes[n - 1] = true;
        DefineParceiroAtual("", "");
        // The save calls this hook after its commit; an empty function keeps it out of these
        // tests.
        korvel::test::ParceiroTeste().AtualizaSimulacao = [] {};
        // Without an answer from this scope the report window would wait for a user. Another kind
        // of dialog fails the test and is still closed, so the run does not hang.
        modal_ = std::make_unique<TModalDialogScope>([this](QDialog& d) {
            auto* janela = dynamic_cast<TFRMRELATORIOS*>(&d);
            EXPECT_NE(janela, nullptr);
            if (!janela)
                return 0;
            TReport& r = *janela->Relatorio();
            // Added before the file name is built, so the first report becomes ficha1.pdf. Texto
            // uses the same count to find it.
            relatorios_.push_back(r.Name);
            r.DeviceType = "PDFFile";
            r.TextFileName = ambiente.Pasta() + "/ficha" + std::to_string(relatorios_.size()) + ".pdf";
            r.ShowPrintDialog = false;
            r.Print();
            return 0;
        });
        dm = std::make_unique<TdmParceiro>(&dmGeral().Db);
        frm = std::make_unique<TfrmParceiro>(dm.get());
        frm->FormShow();
        frm->Controle<QLineEdit>("EditCodigo")->setText("7001");
        frm->EditCodigoExit();
    }
    void TearDown() override {
        // The form goes before its data module, and both go before the modal handler and the
        // service hooks that the form may call.
        frm.reset();
        dm.reset();
        modal_.reset();
        korvel::test::LimpaServicosParceiro();
        Sessao().Permissoes.assign(TSessao::QuantidadePermissoes, false);
        DefineParceiroAtual("", "");
        PesquisaBanco::TearDown();
    }
    std::string Valor(const std::string& pSql) { return korvel::test::Scalar(dmGeral().Db, pSql, ""); }
    // A change to save: the customer's home page.
    void Altera(const char* pPagina) {
        TDataSet& c = dm->Clientes;
        if (!IsEditing(c))
            c.Edit();
        // The edit is left open without a Post, so the save itself has to take in a value still
        // being typed.
        c.FieldByName("HOMPGE").SetAsString(pPagina);
    }
    // Reads the PDF of the last report, so at least one must have been printed. The "-" sends the
    // text to standard output, and -layout keeps the words of a line together.
    std::string Texto() const {
        return korvel::test::RunProgram({"pdftotext", "-layout",
                                         ambiente.Pasta() + "/ficha" + std::to_string(relatorios_.size()) + ".pdf",
                                         "-"})
            .Output;
    }
    std::string Pagina() { return Valor("SELECT HOMPGE FROM KV_CLI WHERE FILCLI = '001' AND CODCLI = '  7001'"); }

    // Declared before the form so that it is destroyed after it.
    std::unique_ptr<TModalDialogScope> modal_;
    std::unique_ptr<TdmParceiro> dm;
    std::unique_ptr<TfrmParceiro> frm;
    std::vector<std::string> relatorios_;
};

// The plain save writes the customer, opens no report window and makes "Salva" the checked entry
// behind the OK button.
TEST_F(FichaCadastralDb, SalvaSavesWithoutPrinting) {
    EXPECT_FALSE(frm->ImprimeAposGravar());
    EXPECT_EQ(frm->Controle<QToolButton>("OKBtn")->menu(), frm->MenuSalva());
    EXPECT_EQ(frm->MenuSalva()->RBIniVar(), "CadastroParceiros");
    Altera("www.mariana.com.br");
    frm->MenuItemSalvaClick();
    // The text after << is evaluated only when the check fails, so front() is never called on an
    // empty list.
    EXPECT_TRUE(Textos().empty()) << Textos().front();
    EXPECT_EQ(Pagina(), "www.mariana.com.br");
    EXPECT_TRUE(relatorios_.empty());
    EXPECT_TRUE(frm->ItemSalva()->Checked);
    EXPECT_FALSE(frm->ItemSalvaImprime()->Checked);
    EXPECT_EQ(frm->Controle<QToolButton>("OKBtn")->property("ImageIndex").toInt(), 50);
    // The property and the drawn icon are checked apart, because one could change without the
    // other.
    EXPECT_TRUE(MostraFigura(frm->Controle<QToolButton>("OKBtn"), 50));
}

// The same save followed by the sheet: one report by name, the saved data in its text, and the
// choice kept when the form is shown again.
TEST_F(FichaCadastralDb, SalvaEImprimePadraoSavesThenPrintsTheSheet) {
    Altera("www.costa.com.br");
    frm->MenuPadraoClick();
    EXPECT_TRUE(Textos().empty()) << Textos().front();
    EXPECT_EQ(Pagina(), "www.costa.com.br");
    ASSERT_EQ(relatorios_, (std::vector<std::string>{"rpHisParCadastros"}));
    EXPECT_TRUE(frm->ImprimeAposGravar());
    EXPECT_FALSE(frm->ItemSalva()->Checked);
    EXPECT_TRUE(frm->ItemSalvaImprime()->Checked);
    EXPECT_EQ(frm->Controle<QToolButton>("OKBtn")->property("ImageIndex").toInt(), 33);
    EXPECT_TRUE(MostraFigura(frm->Controle<QToolButton>("OKBtn"), 33));
    const std::string texto = Texto();
    EXPECT_THAT(texto, HasSubstr("Histórico de Parceiros - CADASTROS"));
    EXPECT_THAT(texto, HasSubstr("MARIANA"));
    EXPECT_THAT(texto, HasSubstr("www.costa.com.br"));
    // The database builds the expected date, day, month name and year joined by " de ", so the
    // test holds for whatever day it runs on.
    EXPECT_THAT(texto, HasSubstr(Valor("SELECT CAST(EXTRACT(DAY FROM AGORA()) AS INTEGER) || ' de ' || "
                                       "NOMEMES(CAST(EXTRACT(MONTH FROM AGORA()) AS INTEGER)) || ' de ' || "
                                       "CAST(EXTRACT(YEAR FROM AGORA()) AS INTEGER)")));
    // one record per row of the sheet's query
    TDbDataSet ficha(&dmGeral().Db);
    // Runs the sheet's query on its own. It must return as many rows as the customer has
    // addresses.
    frm->MontaHistoricoCadastro(ficha);
    ficha.Open();
    EXPECT_EQ(ficha.RecordCount(),
              std::stoi(Valor("SELECT COUNT(*) FROM KV_END WHERE FILCLI = '001' AND CODCLI = '  7001'")));
    // the form shown again keeps printing after the save
    frm->FormShow();
    EXPECT_TRUE(frm->ImprimeAposGravar());
}

TEST_F(FichaCadastralDb, ATemplateListedUnderSalvaEImprimeSavesAndPrintsWithIt) {
    const fs::path pasta = fs::path(ambiente.Pasta()) / "modelos" / "HiParCad";
    // The folder and the template are made before the menu is opened. The stream is a temporary
    // that closes at the end of its statement, so the file is complete when the menu looks for it.
    fs::create_directories(pasta);
    std::ofstream(pasta / "FICHA.RTM") << StringReplace(ModeloHisParCadastros(), "Histórico de Parceiros - CADASTROS",
                                                        "Ficha da Loja Modelo", rfReplaceAll);
    // RBPATH names the parent folder "modelos", while the template lies in its subfolder HiParCad.
    Exec("UPDATE KV_CFG SET RBPATH = '" + (fs::path(ambiente.Pasta()) / "modelos").string() + "'");
    // Closes the rows read before the UPDATE, so DoPopup builds the menu with the new folder.
    frm->MenuSalva()->DataSet->Close();
    frm->MenuSalva()->DoPopup();
    TRBMenuItem* item = nullptr;
    // Gerado tells an entry made from a template file from the fixed "Padrão" at position 0. One
    // template was written, so one such entry is expected.
    for (int i = 0; i < frm->ItemSalvaImprime()->Count(); ++i)
        if (frm->ItemSalvaImprime()->Items(i).Gerado())
            item = &frm->ItemSalvaImprime()->Items(i);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(frm->ItemSalvaImprime()->Items(0).Caption, "Padrão");
    Altera("www.ficha.com.br");
    item->Click();
    EXPECT_TRUE(Textos().empty()) << Textos().front();
    EXPECT_EQ(Pagina(), "www.ficha.com.br");
    ASSERT_EQ(relatorios_.size(), 1u);
    // This title exists only in the changed template, which shows that the built-in sheet was not
    // the one printed.
    EXPECT_THAT(Texto(), HasSubstr("Ficha da Loja Modelo"));
    EXPECT_EQ(frm->Controle<QToolButton>("OKBtn")->property("ImageIndex").toInt(), 33);
    EXPECT_TRUE(MostraFigura(frm->Controle<QToolButton>("OKBtn"), 33));
}

} // namespace

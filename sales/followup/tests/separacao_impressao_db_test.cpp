// "Salva e Imprime" of the goods separation: the rows as stored printed through the report window with the
// built-in layout, read back from its PDF.
#include "sales/followup/tests/SeparacaoTeste.h"

#include "platform/testsupport/RunProgram.h"
#include "platform/ui/FileDialogs.h"
#include "platform/ui/ModalDialog.h"
#include "sales/foundation/KVDDB.h"
#include "sales/shell/KVFRELAT.h"
#include "sales/shell/RBPOPMEN.h"

#include <QAction>
#include <QMenu>
#include <QToolButton>

#include <filesystem>

namespace {

using korvel::test::TDoc;

// Borrows program-wide state for each test: the main connection points at the test database, and
// save-file questions are answered with pdf. TearDown releases both before the base fixture's own
// teardown runs.
class SeparacaoImpressao : public korvel::test::SeparacaoBanco {
protected:
    void SetUp() override {
        SeparacaoBanco::SetUp();
        // the report window reads through the program's main connection
        dmGeral().Db.Close();
        dmGeral().Db.SetProviderName("PostgreSQL");
        korvel::test::OpenTestConnection(dmGeral().Db, db);
        // The previous answerer is kept so that TearDown can put it back; this one captures the
        // fixture and must not outlive it.
        anterior = SetSaveFileAnswerer([this](const TSaveFileRequest&, std::string& pArquivo) {
            pArquivo = pdf;
            return true;
        });
    }
    void TearDown() override {
        SetSaveFileAnswerer(std::move(anterior));
        dmGeral().Db.Close();
        SeparacaoBanco::TearDown();
    }
    std::string pdf = ambiente.Pasta() + "/separacao.pdf";
    TSaveFileAnswerer anterior;
};

TEST_F(SeparacaoImpressao, SaveAndPrintRendersTheStoredRowsWithTheirTotals) {
    Sessao().Permissoes[176 - 1] = false;
    auto f = Tela();
    Carrega(*f, TDoc::Pedido, "001O00000174");
    ASSERT_TRUE(f->Carregado()) << Painel(*f);
    // The five pieces of PS840 end up in two stored rows, of 2 and 3; at 1,25 each they print as
    // R$2,50 and R$3,75, totalling 5,00 and R$6,25.
    Digita(*f, "5XPS840");
    QApplication::processEvents();
    int janelas = 0;
    {
        // The click below opens the report window modally, so this handler has to be in place
        // first: it exports the PDF from inside the window, then answers Rejected. The inner block
        // limits it to that one click.
        TModalDialogScope previa([&janelas](QDialog& d) {
            ++janelas;
            auto& janela = dynamic_cast<TFRMRELATORIOS&>(d);
            janela.ItemClick(janela.ItemExportacao("ItemPDF"));
            return static_cast<int>(QDialog::Rejected);
        });
        // "Salva e Imprime", "Padrão"
        f->PopupMenuPrincipal->Items().Items(1).Items(0).Click();
    }
    EXPECT_EQ(janelas, 1);
    EXPECT_FALSE(f->Carregado());
    ASSERT_TRUE(std::filesystem::exists(pdf));
    // The final "-" sends the text to standard output, and -layout keeps the printed columns in
    // place.
    const std::string texto = korvel::test::RunProgram({"pdftotext", "-layout", pdf, "-"}).Output;
    for (const char* esperado : {"Filial:", "Número Nota/Pedido:", "00000174", "Página:", "Emissão:", "PS840",
                                 "Parafuso Sextavado", "2,00", "3,00", "R$2,50", "R$3,75", "Total:", "5,00", "R$6,25"})
        EXPECT_NE(texto.find(esperado), std::string::npos) << esperado << "\n" << texto;
    EXPECT_EQ(Valor("SELECT STRING_AGG(FLGEST, '' ORDER BY NUMITE) FROM KV_IVO WHERE NUMPED = '00000174'"), "EE");
}

} // namespace

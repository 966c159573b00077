// The stock movements with their running balance against the private cluster, headless: the three sequences, the
// shaded rows, the empty period, the checks and the period kept between openings.
#include "sales/products/KVFHISMOV.h"

#include "platform/testsupport/RunProgram.h"
#include "platform/ui/OptionalDateEdit.h"
#include "platform/ui/TComboDlg.h"
#include "platform/ui/TDbGrid.h"
#include "platform/ui/TMappedComboBox.h"
#include "sales/foundation/KVUDadosServidor.h"
#include "sales/products/KVRHISMOV.h"
#include "sales/products/tests/ProdutosTesteBanco.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

#include <cmath>
#include <cstdlib>
#include <functional>
#include <vector>

namespace {

// Exercises the stock movement form without a modal loop: the tests call its event handlers
// directly and read the result from its data module. Prepara brings the form back to the input
// state with a valid filter, and Linhas turns the result into rows that compare as a whole, order
// included. Messages and queued answers go through the fixture's ambiente, so a test clears
// Mensagens before the step it wants to check. The last tests follow the dates from FormClose to
// the next form and the report from the search into a PDF.
constexpr int mrYes = 6, mrNo = 7;

class MovimentacaoDb : public korvel::test::ProdutosBanco {
protected:
    void SetUp() override {
        ProdutosBanco::SetUp();
        Exec("SELECT carrega_demo_pesquisa_grade()");
        Exec("SELECT carrega_demo_saldo_grade()");
        Exec("SELECT carrega_demo_estoque_consultas()");
    }
    // Val counts days with the time as the fraction, so floor gives midnight by the server's clock
    // and whole numbers can be subtracted as days.
    static double Hoje() { return std::floor(ObtemDataHoraServidor(dmGeral().Db).Val); }
    // The shirt's CAM-PR-M in branch 001, stock type 0, between two days before the server's today.
    static void Prepara(TFrmhismov& f, int pDe, int pAte, int pOrdem = 0, const char* pReferencia = "CAM-PR-M") {
        // Cancelling first leaves the result of an earlier search, so that the fields are filled
        // in the input mode.
        f.btCancelarClick();
        f.Edfilial->SetValue("001");
        f.Edestoque->SetValue("0");
        f.Edrefpro->setText(pReferencia);
        // setText moves no focus, so the exit handler that looks the reference up has to be called
        // by hand.
        f.EdrefproExit();
        f.EdDataIni->SetDate(TDateTime(Hoje() - pDe));
        f.EdDataFim->SetDate(TDateTime(Hoje() - pAte));
        f.cbOrdenacao->setCurrentIndex(pOrdem);
    }
    // The defaulted comparison is exact on doubles, which holds here because the expected
    // quantities are small whole numbers.
    struct TLinha {
        double SALANT, QTDMOV, SALATU;
        std::string SITMOV;
        bool operator==(const TLinha&) const = default;
    };
    static std::vector<TLinha> Linhas(TFrmhismov& f) {
        std::vector<TLinha> r;
        TDataSet& m = f.dm.qrDin_Estoque;
        for (m.First(); !m.Eof(); m.Next())
            r.push_back({m.FieldByName("SALANT").AsFloat(), m.FieldByName("QTDMOV").AsFloat(),
                         m.FieldByName("SALATU").AsFloat(), m.FieldByName("SITMOV").AsString()});
        // Puts the cursor back on the first row, as the loop leaves it past the end.
        m.First();
        return r;
    }
    static bool MostraSaldoAnterior(TFrmhismov& f) {
        for (const std::string& l : f.GrdEstoque->Selected())
            if (l.rfind("SALANT\t", 0) == 0)
                return true;
        return false;
    }
};

TEST_F(MovimentacaoDb, TheBalanceRunsInTheDisplayedSequenceFromTheBalanceBeforeTheFirstRow) {
    TFrmhismov f;
    f.FormShow();
    // by date: from the day before the purchase; the cancelled sale and the one that moves no stock are shaded
    Prepara(f, 3, 0);
    f.btPesquisarClick();
    ASSERT_TRUE(f.ModoResultado());
    // Traced: 0 + 12 = 12, then 12 - 2 = 10. The two C rows carry -1 but leave the balance at 10,
    // so QTDMOV may be added to SALANT in the N rows alone.
    EXPECT_EQ(Linhas(f),
              (std::vector<TLinha>{{0, 12, 12, "N"}, {12, -2, 10, "N"}, {10, -1, 10, "C"}, {10, -1, 10, "C"}}));
    EXPECT_TRUE(MostraSaldoAnterior(f));
    TDataSet& m = f.dm.qrDin_Estoque;
    m.Last();
    // The last row is NORMAL and still marked C, because it moves no stock: C covers more than
    // cancelled sales.
    EXPECT_EQ(m.FieldByName("SITUACAO").AsString(), "NORMAL");
    EXPECT_EQ(m.FieldByName("MOVIMENTA_ESTOQUE").AsString(), "NÃO");
    EXPECT_TRUE(f.Btimprimir->isEnabled());
    // by nature and date: the purchase first, as by date
    Prepara(f, 3, 0, 1);
    f.btPesquisarClick();
    EXPECT_EQ(Linhas(f),
              (std::vector<TLinha>{{0, 12, 12, "N"}, {12, -2, 10, "N"}, {10, -1, 10, "C"}, {10, -1, 10, "C"}}));
    EXPECT_FALSE(MostraSaldoAnterior(f));
    // by quantity and date: from the balance before the day of the sale of 2, the purchase last
    Prepara(f, 3, 0, 2);
    f.btPesquisarClick();
    // The balance follows the displayed sequence: it starts at 12 and ends at 10 + 12 = 22,
    // although by date the same rows end at 10. The last balance of this order is therefore no
    // stock level.
    EXPECT_EQ(Linhas(f),
              (std::vector<TLinha>{{12, -2, 10, "N"}, {10, -1, 10, "C"}, {10, -1, 10, "C"}, {10, 12, 22, "N"}}));
    EXPECT_FALSE(MostraSaldoAnterior(f));
    // a day without movements (equal dates): one row on that day with the balance before it
    Prepara(f, 2, 2);
    f.btPesquisarClick();
    ASSERT_TRUE(f.ModoResultado());
    // With no movement in the period the form still gives one row, quantity 0, so the user sees
    // the balance of 12 that held on that day.
    EXPECT_EQ(Linhas(f), (std::vector<TLinha>{{12, 0, 12, "N"}}));
    EXPECT_DOUBLE_EQ(std::floor(f.dm.qrDin_Estoque.FieldByName("DATMOV").AsDateTime().Val), Hoje() - 2);
    EXPECT_TRUE(Textos().empty());
    // a changed input closes the result
    f.Edestoque->setCurrentIndex(-1);
    EXPECT_FALSE(f.ModoResultado());
    EXPECT_FALSE(f.dm.qrDin_Estoque.Active());
}

TEST_F(MovimentacaoDb, TheChecksComeInOrderAndLeaveTheInputMode) {
    struct Caso {
        std::function<void(TFrmhismov&)> Prepara;
        std::string Mensagem;
    };
    // Each entry spoils one input of the valid filter that Prepara sets, so a message points to
    // one check. In the date case the period starts 3 days back and ends 4 days back, hence start
    // after end.
    const Caso casos[] = {
        {[](TFrmhismov& f) { f.Edfilial->setCurrentIndex(-1); }, "Informe a Filial!..."},
        {[](TFrmhismov& f) { f.Edrefpro->clear(); }, "Informe a Referência!..."},
        {[](TFrmhismov& f) { f.Edestoque->setCurrentIndex(-1); }, "Informe o Estoque!..."},
        {[](TFrmhismov& f) { f.EdDataIni->SetDate(TDateTime()); }, "Informe o Período Inicial!..."},
        {[](TFrmhismov& f) { f.EdDataFim->SetDate(TDateTime()); }, "Informe o Período Final!..."},
        {[](TFrmhismov& f) { f.EdDataFim->SetDate(TDateTime(Hoje() - 4)); },
         "O Período Inicial deve ser menor do que o Período Final!..."},
        {[](TFrmhismov& f) {
             f.Edrefpro->setText("KIT-01");
             f.EdrefproExit();
         },
         "O produto informado é um Kit! Movimentação apenas dos produtos que compõem este Kit!"},
        {[](TFrmhismov& f) { f.EdDataIni->SetDate(TDateTime(Hoje() - 91)); },
         "Esta pesquisa fará uma busca demorada. Confirma mesmo assim?"},
    };
    TFrmhismov f;
    f.FormShow();
    for (const Caso& c : casos) {
        Prepara(f, 3, 0);
        // Cleared after Prepara, so that messages raised while filling the form do not count. The
        // No is assigned afresh in each pass and is meant for the slow-search question of the last
        // case, where it must keep the form in the input mode.
        ambiente.Mensagens.clear();
        ambiente.Respostas = {mrNo};
        c.Prepara(f);
        f.btPesquisarClick();
        EXPECT_EQ(Textos(), std::vector<std::string>{c.Mensagem});
        EXPECT_FALSE(f.ModoResultado()) << c.Mensagem;
    }
    // ninety days ask nothing
    Prepara(f, 90, 0);
    ambiente.Mensagens.clear();
    f.btPesquisarClick();
    // Marks the limit from below: a period that starts 91 days back asked for confirmation in the
    // table above, one that starts 90 days back goes straight to the result.
    EXPECT_TRUE(Textos().empty());
    EXPECT_TRUE(f.ModoResultado());
    // an unknown reference
    f.btCancelarClick();
    ambiente.Mensagens.clear();
    f.Edrefpro->setText("NADA");
    f.EdrefproExit();
    EXPECT_EQ(Textos(), std::vector<std::string>{"A Referência não existe!..."});
}

TEST_F(MovimentacaoDb, ThePeriodOfTheLastUseComesBackOnTheNextOpening) {
    {
        // The inner block destroys the first form, so the dates read from the second one must come
        // from what FormClose stored and not from a living control.
        TFrmhismov f;
        f.FormShow();
        Prepara(f, 5, 1);
        f.FormClose();
    }
    TFrmhismov g;
    g.FormShow();
    EXPECT_DOUBLE_EQ(g.EdDataIni->Date().Val, Hoje() - 5);
    EXPECT_DOUBLE_EQ(g.EdDataFim->Date().Val, Hoje() - 1);
    EXPECT_EQ(g.cbOrdenacao->currentIndex(), 0);
    // The period comes back alone; without the other inputs a search cannot start yet.
    EXPECT_FALSE(g.btPesquisar->isEnabled());
}

TEST_F(MovimentacaoDb, TheListPrintsWithThePeriodTheBranchAndTheVersion) {
    Exec("UPDATE kv_cfg SET nomemp = 'Korvel Demonstração'");
    TFrmhismov f;
    f.FormShow();
    Prepara(f, 3, 0);
    f.btPesquisarClick();
    ASSERT_TRUE(f.ModoResultado());
    // The report reads the rows of the form's data module, so the search must be open and the form
    // must outlive the report.
    TrelHisMov relatorio(f.dm);
    const std::string de = f.EdDataIni->text().toStdString(), ate = f.EdDataFim->text().toStdString();
    relatorio.Prepara(de, ate, "001");
    TReport& r = relatorio.rpHisMov;
    const std::string pdf = ambiente.Pasta() + "/movimentos.pdf";
    r.DeviceType = "PDFFile";
    r.TextFileName = pdf;
    r.ShowPrintDialog = false;
    r.AllowPrintToFile = true;
    ASSERT_TRUE(r.Print());
    // the text's runs of blanks come out of the PDF as the layout places them: compared as one blank
    auto compacta = [](const std::string& t) {
        // Drops a blank when the last kept character is one too, so "De:   Até" becomes "De: Até".
        // Line breaks stay, and the expected texts go through the same function because they hold
        // runs of blanks themselves.
        std::string r;
        for (char c : t)
            if (c != ' ' || r.empty() || r.back() != ' ')
                r += c;
        return r;
    };
    const std::string texto = compacta(korvel::test::RunProgram({"pdftotext", "-layout", pdf, "-"}).Output);
    EXPECT_NE(texto.find(compacta("Histórico de Movimentação do Produto   -   De: " + de + "   Até " + ate)),
              std::string::npos)
        << texto;
    EXPECT_NE(texto.find("Filial: 001"), std::string::npos);
    EXPECT_NE(texto.find(compacta("Korvel Demonstração    -    Estoques")), std::string::npos);
    EXPECT_NE(texto.find("Versão 2.20"), std::string::npos);
    EXPECT_NE(texto.find("CAM-PR-M"), std::string::npos);
    EXPECT_NE(texto.find("12,0000"), std::string::npos);
    // without a printer queue (a print server that does not answer) the print button only warns
    const char* antes = std::getenv("CUPS_SERVER");
    // Copied at once, since the pointer from getenv may no longer be valid after setenv. An empty
    // copy stands for a variable that was not set.
    const std::string servidor = antes ? antes : "";
    setenv("CUPS_SERVER", "127.0.0.1:1", 1);
    ambiente.Mensagens.clear();
    f.BtimprimirClick();
    // Restores the environment for the tests that follow in this process; a variable that was
    // missing is removed and not left behind as an empty one.
    if (servidor.empty())
        unsetenv("CUPS_SERVER");
    else
        setenv("CUPS_SERVER", servidor.c_str(), 1);
    EXPECT_EQ(Textos(), std::vector<std::string>{"Não é possível utilizar esta opção de impressão sem uma impressora "
                                                 "padrão configurada no Windows."});
}

} // namespace

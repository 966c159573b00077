// The balance by grade against the private cluster, headless: the used sizes, the balance of a past day and of
// today, the kit, the prices per destination branch, the display kinds and the collected input problems.
#include "sales/products/KVFSLGRA.h"

#include "platform/ui/ModalDialog.h"
#include "platform/ui/OptionalDateEdit.h"
#include "platform/ui/TComboDlg.h"
#include "platform/ui/TDbGrid.h"
#include "platform/ui/TMappedComboBox.h"
#include "sales/foundation/KVUDadosServidor.h"
#include "sales/products/KVFLCPRO.h"
#include "sales/products/tests/ProdutosTesteBanco.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>

#include <cmath>
#include <map>

namespace {

// Each test starts from the demo data loaded below and drives the form by calling its handlers
// directly, then reads the result dataset. Expected figures belong to that demo data, so a change
// there moves them.
class SaldoGradeDb : public korvel::test::ProdutosBanco {
protected:
    // The base set-up comes first, so that the demo loads run on what it has prepared.
    void SetUp() override {
        ProdutosBanco::SetUp();
        Exec("SELECT carrega_demo_pesquisa_grade()");
        Exec("SELECT carrega_demo_saldo_grade()");
    }
    // The whole part of a TDateTime counts days, so floor drops the time: 45000.75 becomes 45000.
    // Subtracting an integer from the result then moves by full days.
    static TDateTime HojeServidor() { return TDateTime(std::floor(ObtemDataHoraServidor(dmGeral().Db).Val)); }
    // The search of the shirt at a day (days before the server's today) with the wholesale table.
    static bool Pesquisa(TfrmSaldoGrade& f, int pDiasAntes, const std::string& pAtacado = "0019") {
        // The result mode locks the inputs, so cancelling first lets a test search again on the
        // same form.
        f.btCancelarClick();
        f.edREFBAS->setText("CAM");
        // Filling the edit from code does not count as the user leaving it, so the product lookup
        // is called by hand.
        f.LocalizaProdutoBasico("CAM");
        f.edData->SetDate(TDateTime(HojeServidor().Val - pDiasAntes));
        f.cbAtacado->SetValue(pAtacado);
        f.btPesquisarClick();
        // A refused search does not reach the result mode, so callers assert this value before
        // they read any figure.
        return f.ModoResultado();
    }
    // Branch and colour -> column -> value.
    static std::map<std::string, std::map<std::string, double>> Matriz(TfrmSaldoGrade& f) {
        // The key joins branch and colour, as in "001PR", and its first three characters are the
        // branch. Reading an absent key through operator[] gives 0, so a zero expectation proves
        // something only beside a nonzero one on the same row.
        std::map<std::string, std::map<std::string, double>> m;
        TDataSet& q = f.dm.qrPesquisa;
        for (q.First(); !q.Eof(); q.Next())
            for (const char* c : {"sldp", "sldm", "varp", "varm", "atap", "atam", "SLDTOT"})
                m[q.FieldByName("CODFIL").AsString() + q.FieldByName("CODCOR").AsString()][c] =
                    q.FieldByName(c).AsFloat();
        return m;
    }
};

TEST_F(SaldoGradeDb, TheSizesHeldByAnotherHaveNoColumnAndADayBeforeTodayReadsTheMovements) {
    TfrmSaldoGrade f;
    f.FormShow();
    // "E" is the kind that shows the balance columns; the display test below relies on this
    // starting value.
    EXPECT_EQ(f.edFiltroColunas->Value(), "E");
    EXPECT_EQ(f.cbEstoque->Value(), "0");
    EXPECT_EQ(f.cbVarejo->Value(), "0011");
    ASSERT_TRUE(Pesquisa(f, 2));
    ASSERT_EQ(f.Tamanhos().size(), 2u);
    EXPECT_EQ(f.Tamanhos()[0].CODITE, "P");
    EXPECT_EQ(f.Tamanhos()[1].NOMEXT, "Média");
    // A size's column is a prefix plus its code in lower case: P gives sldp, M gives sldm. A size
    // held by another grade must therefore leave no such field.
    EXPECT_EQ(f.dm.qrPesquisa.FindField("sldcx"), nullptr);
    // the third day before today's closing balances: no reservations
    auto m = Matriz(f);
    EXPECT_DOUBLE_EQ(m["001PR"]["sldp"], 5);
    EXPECT_DOUBLE_EQ(m["001PR"]["sldm"], 12);
    // The total adds the two sizes of the row: 5 + 12 = 17.
    EXPECT_DOUBLE_EQ(m["001PR"]["SLDTOT"], 17);
    EXPECT_DOUBLE_EQ(m["001BR"]["sldm"], 8);
    EXPECT_DOUBLE_EQ(m["002PR"]["sldp"], 9);
    ASSERT_TRUE(Pesquisa(f, 1));
    m = Matriz(f);
    // One day later the same cells have dropped, M from 12 to 10 here and P of branch 002 from 9
    // to 7, which shows that the chosen day takes part in the result.
    EXPECT_DOUBLE_EQ(m["001PR"]["sldm"], 10);
    EXPECT_DOUBLE_EQ(m["002PR"]["sldp"], 7);
    // rows by branch, then colour
    TDataSet& q = f.dm.qrPesquisa;
    // An empty string sorts before any other, so the first row passes the comparison.
    std::string anterior;
    for (q.First(); !q.Eof(); q.Next()) {
        const std::string linha = q.FieldByName("FILIAL").AsString() + q.FieldByName("ITEDIV").AsString();
        EXPECT_LE(anterior, linha);
        anterior = linha;
    }
}

TEST_F(SaldoGradeDb, TodayReadsTheBalancesLessReservationsAndTheKitsOfItsComponents) {
    TfrmSaldoGrade f;
    f.FormShow();
    ASSERT_TRUE(Pesquisa(f, 0));
    auto m = Matriz(f);
    EXPECT_DOUBLE_EQ(m["001PR"]["sldp"], 3);
    EXPECT_DOUBLE_EQ(m["001PR"]["sldm"], 9);
    EXPECT_DOUBLE_EQ(m["001BR"]["sldm"], 4);
    // With M at 4, a total of 5 leaves 1 for P.
    EXPECT_DOUBLE_EQ(m["001BR"]["SLDTOT"], 5);
    EXPECT_DOUBLE_EQ(m["002PR"]["sldp"], 5);
    EXPECT_DOUBLE_EQ(m["002PR"]["sldm"], 3);
    // the wholesale table meant for branch 002 prices only its rows; the retail one every branch
    EXPECT_DOUBLE_EQ(m["002PR"]["atap"], 10);
    EXPECT_DOUBLE_EQ(m["002BR"]["atam"], 11);
    // The row exists, as its balance of 3 above shows, so this zero means no wholesale price and
    // not a missing row.
    EXPECT_DOUBLE_EQ(m["001PR"]["atap"], 0);
    EXPECT_DOUBLE_EQ(m["001PR"]["varp"], 12.9);
    EXPECT_DOUBLE_EQ(m["002BR"]["varm"], 14);
    // one branch only
    f.btCancelarClick();
    // setChecked does not emit clicked, so the click handler has to be called as well.
    f.chFilial->setChecked(true);
    f.chFilialClick();
    f.cbFilial->SetValue("002");
    f.btPesquisarClick();
    ASSERT_TRUE(f.ModoResultado());
    for (const auto& [linha, valores] : Matriz(f))
        EXPECT_EQ(linha.substr(0, 3), "002");

    // the kit of a grade of one size: the kits its components make up (two cements each), less its reservation
    Exec("INSERT INTO td_gra (codtab, nomgra, graati, coddiv, codsub) VALUES (6, 'Único', 'T', 6, 6)");
    Exec("INSERT INTO kv_div (coddiv, codite, nomite, nomext) VALUES (6, '00', 'Única', 'Única')");
    Exec("INSERT INTO kv_sub (codsub, codite, nomite, nomext, ordsub, fatcon) VALUES (6, 'UN', 'Unidade', 'Un', 1, 1)");
    // Moving the kit to the new grade leaves it a single size, UN, and so a single balance column,
    // sldun.
    Exec("UPDATE kv_pro SET codgra = 6 WHERE codmat = '000808'");
    // Seven units at two per kit make 3 whole kits, the odd unit being lost; the reservation of 1
    // set next brings the expected balance to 2.
    Exec("UPDATE kv_sal SET qtdest = 7 WHERE codfil = '001' AND codmat = '000802'");
    Exec("UPDATE kv_sal SET reserv = 1 WHERE codfil = '001' AND codmat = '000808'");
    f.btCancelarClick();
    // The branch filter has to go, or the row of branch 001 sought below would not be in the
    // result.
    f.chFilial->setChecked(false);
    f.chFilialClick();
    f.edREFBAS->setText("KIT");
    f.LocalizaProdutoBasico("KIT");
    f.btPesquisarClick();
    ASSERT_TRUE(f.ModoResultado());
    TDataSet& q = f.dm.qrPesquisa;
    ASSERT_TRUE(q.Locate("CODFIL", Variant(std::string("001"))));
    EXPECT_DOUBLE_EQ(q.FieldByName("sldun").AsFloat(), 2);
}

TEST_F(SaldoGradeDb, TheDisplayKindChangesOnlyTheColumnsShown) {
    TfrmSaldoGrade f;
    f.FormShow();
    ASSERT_TRUE(Pesquisa(f, 0));
    // A grid entry is the field name followed by tab-separated settings, so cutting at the first
    // tab leaves the name.
    auto linhas = [&] {
        std::vector<std::string> campos;
        for (const std::string& s : f.grdPesquisa->Selected())
            campos.push_back(s.substr(0, s.find('\t')));
        return campos;
    };
    EXPECT_EQ(linhas(), (std::vector<std::string>{"FILIAL", "ITEDIV", "sldp", "sldm", "SLDTOT"}));
    EXPECT_NE(f.grdPesquisa->Selected()[2].find("\tSaldo Real"), std::string::npos);
    // The count is taken before the kind changes, to show that the same open result serves the
    // other kinds with no rows lost.
    const int linhasAntes = f.dm.qrPesquisa.RecordCount();
    f.edFiltroColunas->SetValue("A");
    EXPECT_EQ(linhas(), (std::vector<std::string>{"FILIAL", "ITEDIV", "atap", "atam"}));
    EXPECT_TRUE(f.dm.qrPesquisa.Active());
    EXPECT_EQ(f.dm.qrPesquisa.RecordCount(), linhasAntes);
    f.edFiltroColunas->SetValue("V");
    EXPECT_EQ(linhas(), (std::vector<std::string>{"FILIAL", "ITEDIV", "varp", "varm"}));
    // the result mode holds the inputs until it is cancelled
    EXPECT_FALSE(f.edREFBAS->isEnabled());
    EXPECT_FALSE(f.btPesquisar->isEnabled());
    // Cancelling closes the result and frees the inputs but keeps the typed reference.
    f.btCancelarClick();
    EXPECT_TRUE(f.edREFBAS->isEnabled());
    EXPECT_FALSE(f.dm.qrPesquisa.Active());
    EXPECT_EQ(f.edREFBAS->text().toStdString(), "CAM");
}

TEST_F(SaldoGradeDb, TheInputProblemsComeTogetherInOneError) {
    TfrmSaldoGrade f;
    f.FormShow();
    f.edREFBAS->clear();
    // Leaving the empty field loads no product, which brings the second product message besides
    // the one about the empty reference.
    f.edREFBASExit();
    f.edData->SetDate(TDateTime(HojeServidor().Val + 1));
    f.btPesquisarClick();
    // The vector holds a single text: the three problems share one message, in this order, under
    // one heading line.
    EXPECT_EQ(Textos(), std::vector<std::string>{"Erro ao realizar pesquisa.\r\n"
                                                 "Preencha o Campo \"Referência básica\" do Produto!\r\n"
                                                 "Produto não Localizada!\r\n"
                                                 "Data do Saldo não pode ser maior que hoje!\r\n"});
    EXPECT_FALSE(f.ModoResultado());
    // an unknown reference warns, and a cancelled product search loads nothing
    ambiente.Mensagens.clear();
    f.LocalizaProdutoBasico("NADA");
    EXPECT_EQ(Textos(), std::vector<std::string>{"Produto não localizado."});
    EXPECT_FALSE(f.dm.qrProduto.Active());
    // A product is loaded first, so that the closed dataset at the end can only come from the
    // cancelled search.
    f.LocalizaProdutoBasico("CAM");
    ASSERT_TRUE(f.dm.qrProduto.Active());
    // While this object lives it answers modal dialogs in the user's place. The cast to a
    // reference throws if a dialog other than the product search opens.
    TModalDialogScope cancela([](QDialog& d) {
        dynamic_cast<TfrmAchaPro&>(d).FormShow();
        return int(QDialog::Rejected);
    });
    f.edREFBASCustomDlg();
    EXPECT_FALSE(f.dm.qrProduto.Active());
}

// The server's today decides between the movements and the balances, whatever the workstation's clock says.
TEST_F(SaldoGradeDb, TheServersTodayReadsTheBalancesWhenTheWorkstationsClockIsADayOff) {
    // Each pass redefines agora() one day behind or ahead of the database's own clock, and the
    // form is created only afterwards, so that it opens under the shifted day.
    for (const char* desvio : {"- interval '1 day'", "+ interval '1 day'"}) {
        Exec(std::string("CREATE OR REPLACE FUNCTION public.agora() RETURNS timestamp LANGUAGE sql STABLE AS "
                         "$$ SELECT date_trunc('second', statement_timestamp())::timestamp ") +
             desvio + " $$");
        TfrmSaldoGrade f;
        f.FormShow();
        EXPECT_DOUBLE_EQ(f.edData->Date().Val, HojeServidor().Val) << desvio;
        ASSERT_TRUE(Pesquisa(f, 0)) << desvio;
        // 9 is the figure of the balances less reservations; the movements gave 10 and 12 for the
        // past days in the first test.
        EXPECT_DOUBLE_EQ(Matriz(f)["001PR"]["sldm"], 9) << desvio;
    }
}

} // namespace

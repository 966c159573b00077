// The product history against the private cluster, headless: the chart queries by month, week and branch, the
// pages loaded on demand with one recalculation a search, the permission check, the logs and prices, the balance
// footers, the average-cost colours and statement, the window's INI state and the chart print.
#include "sales/products/KVFHIPRO.h"

#include "platform/db/StatementObserver.h"
#include "platform/db/TDbQuery.h"
#include "platform/report/ReportPrinting.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/StrUtils.h"
#include "platform/rtl/TIniFile.h"
#include "platform/testsupport/RunProgram.h"
#include "platform/testsupport/TestSql.h"
#include "platform/ui/Controls.h"
#include "platform/ui/OptionalDateEdit.h"
#include "platform/ui/TChart.h"
#include "platform/ui/TComboDlg.h"
#include "platform/ui/TDbGrid.h"
#include "platform/ui/TMappedComboBox.h"
#include "platform/ui/WindowsColor.h"
#include "sales/foundation/FuncoesGerais.h"
#include "sales/foundation/KVUDadosServidor.h"
#include "sales/foundation/KVUPosicaoEstoque.h"
#include "sales/products/KVFImpGrafico.h"
#include "sales/products/tests/ProdutosTesteBanco.h"
#include "sales/shell/ConfiguracaoEstacao.h"
#include "sales/shell/ServicosTelas.h"
#include "sales/shell/tests/ServicosTelasTeste.h"

#include <QCheckBox>
#include <QDate>
#include <QPrinter>
#include <QRadioButton>
#include <QRegularExpression>
#include <QStackedWidget>
#include <QTabWidget>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

// Indexed by month number minus one, as QDate counts months from 1: March is 3 and takes
// kMeses[2], "MAR".
const char* const kMeses[] = {"JAN", "FEV", "MAR", "ABR", "MAI", "JUN", "JUL", "AGO", "SET", "OUT", "NOV", "DEZ"};

// Fixture of the history tests. SetUp loads the demo history and opens the way for a search:
// operation password off, permission 3 granted at index 2, and an authorisation answer that counts
// its calls in autorizacoes and returns resposta. Tests change these settings to reach the refused
// cases.
class HistoricoProdutoDb : public korvel::test::ProdutosBanco {
protected:
    void SetUp() override {
        ProdutosBanco::SetUp();
        Exec("SELECT carrega_demo_historico_produto()");
        DefineConfig("Config", "SenhaOperacao", std::string("0"));
        Sessao().Permissoes[2] = true; // permission 3
        Sessao().FilialAtual = "001";
        // The answer captures this fixture, so TearDown must take it back before the object goes.
        // In the cases below a resposta of 0 lets the search go on and 1 refuses it.
        korvel::test::RespondeAutorizacao([this](std::string&, std::string&, std::string&, int pPermissao, bool) {
            EXPECT_EQ(pPermissao, 3);
            ++autorizacoes;
            return resposta;
        });
    }
    void TearDown() override {
        // A test may have installed an observer that refers to one of its local variables, which
        // no longer exists at this point; it has to go before the base class runs any more
        // statements.
        SetStatementObserver(dmGeral().Db, nullptr);
        korvel::test::RespondeAutorizacao(nullptr);
        ProdutosBanco::TearDown();
    }
    // Today by the database server's clock, not the local one; floor cuts off the time of day and
    // leaves whole days.
    static double Hoje() { return std::floor(ObtemDataHoraServidor(dmGeral().Db).Val); }
    // TDateTime counts days from 30 December 1899, so a value of 2 is 1 January 1900.
    static QDate DataDe(double pDias) { return QDate(1899, 12, 30).addDays(static_cast<qint64>(pDias)); }
    static double Escalar(const std::string& pSql) { return korvel::test::ScalarFloat(dmGeral().Db, pSql); }
    // The shirt's CAM-BR-P from 200 days ago to today, searched.
    void Pesquisa(TFrmhispro& f, const char* pReferencia = "CAM-BR-P") {
        // A form still showing a result is taken out of result mode first, so a test can search
        // again on the same form.
        if (f.ModoResultado())
            f.btDesfazClick();
        f.ComboCodRef->setText(pReferencia);
        f.DtInicial->SetDate(TDateTime(Hoje() - 200));
        f.DtFinal->SetDate(TDateTime(Hoje()));
        // Set before the click, so that the recalculation runs on the connection whose statements
        // the page test observes and counts.
        f.ConexaoRecalculo = &dmGeral().Db;
        f.btPesquisarClick();
    }
    // Walks the whole set and leaves it on the first row, so the caller's position is lost.
    // Callers that need another row move there afterwards.
    static std::vector<std::string> Coluna(TDataSet& d, const char* pCampo) {
        std::vector<std::string> r;
        for (d.First(); !d.Eof(); d.Next())
            r.push_back(d.FieldByName(pCampo).AsString());
        d.First();
        return r;
    }
    // Like Coluna, it ends on the first row; an empty set gives 0.
    static double Soma(TDataSet& d, const char* pCampo) {
        double s = 0;
        for (d.First(); !d.Eof(); d.Next())
            s += d.FieldByName(pCampo).AsFloat();
        d.First();
        return s;
    }
    int autorizacoes = 0, resposta = 0;
};

TEST_F(HistoricoProdutoDb, ChartsLabelMonthsAndWeeksAndTheBalanceAddsEveryBranch) {
    TFrmhispro f;
    // The charts are painted and saved as pictures below, so the window gets a fixed size.
    f.resize(1000, 760);
    f.show();
    Pesquisa(f);
    ASSERT_TRUE(f.ModoResultado());
    // The number given to Carregada is not the tab index: further down, tab 2 loads page 3 and tab
    // 6 loads page 9.
    ASSERT_TRUE(f.Carregada(6));
    // one row a month of the demo's six months, labelled as a Brazilian login writes them
    std::vector<std::string> meses;
    // Counts down so that the oldest month comes first, as in the chart. In March, i = 5 gives OUT
    // of the year before and i = 0 gives MAR.
    for (int i = 5; i >= 0; --i) {
        // addMonths falls back to the last day of a shorter month, so running this on the 31st
        // neither skips nor repeats a month.
        const QDate m = DataDe(Hoje()).addMonths(-i);
        meses.push_back(std::string(kMeses[m.month() - 1]) + "/" + std::to_string(m.year()));
    }
    EXPECT_EQ(Coluna(f.dm.qrDin_Grafico, "TITULO"), meses);
    EXPECT_EQ(Coluna(f.dm.qrDin_Giro, "TITULO"), meses);
    EXPECT_GT(Soma(f.dm.qrDin_Grafico, "VLRVEN"), 0);
    EXPECT_GT(Soma(f.dm.qrDin_Grafico, "VLRCOM"), 0);
    EXPECT_GT(f.dm.qrDin_Giro.FieldByName("VLRGIR").AsFloat(), 0);
    // Kept for the one-branch search below, which must sell less than this total.
    const double vendidoTodas = Soma(f.dm.qrDin_Grafico, "QTDVEN");
    const std::vector<std::string> saldos = Coluna(f.dm.qrDin_Grafico, "SALDO");
    // Coluna left the set on its first row; the latest month is the last one.
    f.dm.qrDin_Grafico.Last();
    // The balance of the latest month must equal today's stock. The query has no condition on
    // codfil, so it adds up every branch.
    EXPECT_DOUBLE_EQ(f.dm.qrDin_Grafico.FieldByName("SALDO").AsFloat(),
                     Escalar("SELECT SUM(qtdest) FROM kv_sal WHERE filmat = '001' AND codmat = '000801' "
                             "AND codcor = 'BR' AND codtam = 'P'"));
    // the values chart shows values, the balance line only with quantities
    EXPECT_EQ(f.GraficoBarras->Model.Series[1].ValueField, "VLRVEN");
    EXPECT_FALSE(f.GraficoBarras->Model.Series[4].Visible);
    // Saving a picture does not create its folder, so the folder is made first.
    std::filesystem::create_directories(KORVEL_BINARY_DIR "/screenshots/historico");
    // No handler is called here: checking the button alone must switch the chart, through the
    // signal it emits.
    f.rbQuantidades->setChecked(true);
    EXPECT_EQ(f.GraficoBarras->Model.Title, "Quantidades");
    EXPECT_TRUE(f.GraficoBarras->Model.Series[4].Visible);
    f.GraficoBarras->grab().save(KORVEL_BINARY_DIR "/screenshots/historico/grafico-barras.png");
    // grab() draws the chart, so the labels really painted can be compared, not just those in the
    // data.
    ASSERT_EQ(f.GraficoBarras->Painted().Labels, meses);
    f.rbLinhas->setChecked(true);
    EXPECT_EQ(f.pcGraficos->currentWidget(), f.GraficoLinhas);
    f.GraficoLinhas->grab().save(KORVEL_BINARY_DIR "/screenshots/historico/grafico-linhas.png");
    f.rbGiros->setChecked(true);
    EXPECT_EQ(f.pcGraficos->currentWidget(), f.GiroLin);
    f.rbBarras->setChecked(true);
    EXPECT_EQ(f.pcGraficos->currentWidget(), f.GiroBar);
    EXPECT_DOUBLE_EQ(f.GiroBar->Model.LeftAxisStep, 0.05);

    // one branch: its sales only, the balance line still of every branch
    f.btDesfazClick();
    f.ckFilial->setChecked(true);
    f.cbFilial->SetValue("001");
    Pesquisa(f);
    // This needs demo sales of the product in another branch as well; with branch 001 alone both
    // totals would be equal.
    EXPECT_LT(Soma(f.dm.qrDin_Grafico, "QTDVEN"), vendidoTodas);
    EXPECT_DOUBLE_EQ(Soma(f.dm.qrDin_Grafico, "QTDVEN"),
                     Escalar("SELECT SUM(qtdven) FROM tr_mov WHERE codfil = '001' AND codtam = 'P' AND codcor = 'BR' "
                             "AND codmat = '000801'"));
    f.dm.qrDin_Grafico.Last();
    EXPECT_DOUBLE_EQ(f.dm.qrDin_Grafico.FieldByName("SALDO").AsFloat(), std::stod(saldos.back()));

    // weekly: the week's Sunday and Saturday
    f.btDesfazClick();
    f.ckFilial->setChecked(false);
    f.rbSemanal->setChecked(true);
    Pesquisa(f);
    ASSERT_FALSE(f.dm.qrDin_Grafico.IsEmpty());
    // Groups 1 and 2 are the first day and month, 3 to 5 the last day, month and year. The label
    // gives a year only for the end of the week.
    const QRegularExpression semana("^(\\d\\d)/(\\d\\d) à (\\d\\d)/(\\d\\d)/(\\d{4})$");
    std::string grupo;
    for (const std::string& t : Coluna(f.dm.qrDin_Grafico, "TITULO")) {
        const auto m = semana.match(QString::fromStdString(t));
        ASSERT_TRUE(m.hasMatch()) << t;
        const QDate fim(m.captured(5).toInt(), m.captured(4).toInt(), m.captured(3).toInt());
        // The start is worked out from the end because only the end has a year. "29/12 à
        // 04/01/2025" ends on a Saturday, and six days earlier is Sunday 29/12 of the year before.
        // Qt numbers Sunday as 7.
        const QDate inicio = fim.addDays(-6);
        EXPECT_EQ(inicio.dayOfWeek(), 7) << t; // a Sunday
        EXPECT_EQ(inicio.toString("dd/MM").toStdString(),
                  m.captured(1).toStdString() + "/" + m.captured(2).toStdString());
    }
    const std::vector<std::string> grupos = Coluna(f.dm.qrDin_Grafico, "GRUPO");
    // The order is checked on GRUPO because the titles begin with the day: as text, "29/12" would
    // sort after the "05/01" that follows it.
    EXPECT_TRUE(std::is_sorted(grupos.begin(), grupos.end()));
}

TEST_F(HistoricoProdutoDb, PagesLoadOnDemandWithOneRecalculationASearch) {
    int calculos = 0;
    // Counts the statements that name the recalculation, whatever their letter case; everything
    // else passes uncounted.
    SetStatementObserver(dmGeral().Db, [&calculos](const std::string& sql) {
        if (UpperCase(sql).find("CALCULACUSTOMEDIO") != std::string::npos)
            ++calculos;
    });
    // One recalculation sends one statement a branch, so the counts below are multiples of this
    // number: with 3 branches, 3 after the first and 6 after the second.
    const int filiais = static_cast<int>(Escalar("SELECT COUNT(*) FROM td_fil"));
    TFrmhispro f;
    f.FormShow();
    Pesquisa(f);
    // The search alone recalculates nothing; the first page that needs the figures starts it.
    EXPECT_EQ(calculos, 0);
    f.PageControl1->setCurrentIndex(2); // "Saldo de Estoque", "Por Filial"
    EXPECT_TRUE(f.Carregada(3));
    EXPECT_EQ(calculos, filiais);
    TDataSet& s = f.dm.qrDin_Saldo;
    ASSERT_FALSE(s.IsEmpty());
    EXPECT_EQ(s.FieldByName("CODFIL").AsString(), "001") << "the remembered branch's row";
    // The footers must show the sum over all rows, formatted like this with four decimals, not the
    // value of the current row.
    for (const char* c : {"QTD1", "SLD1", "TOTCOM"})
        EXPECT_EQ(f.gdSaldo->FooterValue(c), FloatToStrF(Soma(s, c), ffNumber, 14, 4)) << c;
    EXPECT_EQ(f.lbSaldosDia->text().toStdString(), FormatDateTime("dd/mm/yyyy", TDateTime(Hoje())));
    f.PageControl1->setCurrentIndex(6); // "Custo Médio"
    EXPECT_TRUE(f.Carregada(9));
    // The count stays as it was: the cost page uses the recalculation that the balance page
    // already made for this search.
    EXPECT_EQ(calculos, filiais);
    // the rows take the legend's colours by movement type
    TDataSet& c = f.dm.qrDin_CusMed;
    ASSERT_FALSE(c.IsEmpty());
    std::vector<std::string> tipos;
    for (c.First(); !c.Eof(); c.Next()) {
        const std::string t = c.FieldByName("TIPMOV").AsString();
        // The last colour takes every type other than S, C and A, the V rows included. The numbers
        // hold blue in the high byte, hence ColorFromBgr.
        const unsigned cor = t == "S" ? 13631229u : t == "C" ? 14085098u : t == "A" ? 10935728u : 15526869u;
        EXPECT_EQ(f.gdCusMed->CellColor(c.FieldByName("NATURE")), ColorFromBgr(cor)) << t;
        tipos.push_back(t);
    }
    // Makes sure the demo rows contain both types; without them the loop above would pass without
    // testing those colours.
    EXPECT_NE(std::find(tipos.begin(), tipos.end(), "C"), tipos.end());
    EXPECT_NE(std::find(tipos.begin(), tipos.end(), "V"), tipos.end());

    // the same product again: no permission asked, only the active page reloaded, one more recalculation
    DefineConfig("Config", "SenhaOperacao", std::string("1"));
    // The button is clicked directly and the product stays as it was. With the password now on, a
    // new product would go through the authorisation that autorizacoes counts.
    f.btDesfazClick();
    f.btPesquisarClick();
    EXPECT_EQ(autorizacoes, 0);
    EXPECT_TRUE(f.Carregada(9));
    // The new search marks the other pages as not loaded, so their old figures cannot be taken for
    // those of the new search.
    EXPECT_FALSE(f.Carregada(3));
    EXPECT_FALSE(f.Carregada(6));
    EXPECT_EQ(calculos, 2 * filiais);
}

TEST_F(HistoricoProdutoDb, PermissionAndUnknownReference) {
    // Senha "0" looks at the session's permission 3 and asks nobody; "1" ignores it and asks the
    // authorisation, where a Resposta other than 0 refuses. Aberta is whether the window stays
    // open with a result.
    struct TCaso {
        const char* Senha;
        bool Permissao3;
        int Resposta;
        bool Aberta;
        std::vector<std::string> Mensagens;
    };
    const TCaso casos[] = {
        {"0", false, 0, false, {"Usuário não tem permissão para acessar as informações dos produtos!"}},
        {"0", true, 0, true, {}},
        {"1", false, 1, false, {}},
        {"1", false, 0, true, {}},
    };
    for (const TCaso& c : casos) {
        DefineConfig("Config", "SenhaOperacao", std::string(c.Senha));
        Sessao().Permissoes[2] = c.Permissao3;
        resposta = c.Resposta;
        autorizacoes = 0;
        ambiente.Mensagens.clear();
        TFrmhispro f;
        // The window must really be visible, because a refusal is recognised by its closing.
        f.show();
        // the product the field loads on leaving it is still checked by the search
        f.ComboCodRef->setText("CAM-BR-P");
        f.ComboCodRefExit();
        Pesquisa(f);
        EXPECT_EQ(f.isVisible(), c.Aberta) << c.Senha << c.Permissao3;
        EXPECT_EQ(f.ModoResultado(), c.Aberta);
        // Leaving the field and searching must together ask once, not twice, although both deal
        // with the product.
        EXPECT_EQ(autorizacoes, std::string(c.Senha) == "0" ? 0 : 1);
        EXPECT_EQ(Textos(), c.Mensagens);
        f.close();
    }
    // The settings of the last case still hold, with an authorisation that answers 0, so only the
    // unknown reference can stop this search.
    TFrmhispro f;
    f.show();
    ambiente.Mensagens.clear();
    Pesquisa(f, "NAO-EXISTE");
    // Two messages in this order: the reference is not found, and the search then has no product
    // to work with.
    EXPECT_EQ(Textos(), (std::vector<std::string>{"Produto não existe!", "Selecione o Produto!"}));
    EXPECT_FALSE(f.ModoResultado());
    EXPECT_FALSE(f.tsPrecos->isEnabled());
}

TEST_F(HistoricoProdutoDb, LogsPricesPurchasesAndCompetitors) {
    TFrmhispro f;
    f.FormShow();
    Pesquisa(f);
    EXPECT_EQ(f.lbDesmat->text().toStdString(), "Camisa Polo");
    f.PageControl1->setCurrentIndex(1); // "Preços"
    TDataSet& v = f.dm.Venda;
    // the active tables first, the inactive one shaded
    const std::vector<std::string> tabelas = Coluna(v, "TABELA");
    // With a single table, the first and the last row would be the same and the order below would
    // prove nothing.
    ASSERT_GE(tabelas.size(), 2u);
    EXPECT_EQ(tabelas.back(), "Atacado Antigo");
    EXPECT_NE(std::find(tabelas.begin(), tabelas.end(), "Vitrine"), tabelas.end());
    // CellColor answers for the current row, so the set is moved to the inactive table first and
    // to an active one by Locate after that.
    v.Last();
    EXPECT_EQ(f.gdVenda->CellColor(v.FieldByName("TABELA")), QColor(0xA0, 0xA0, 0xA0));
    ASSERT_TRUE(v.Locate("TABELA", Variant(std::string("Vitrine"))));
    EXPECT_EQ(f.gdVenda->CellColor(v.FieldByName("TABELA")), clBtnFace);
    // The display text has a decimal comma and four decimals, so 19.9 reads "19,9000".
    EXPECT_EQ(v.FieldByName("PRECO").DisplayText(), "19,9000");
    EXPECT_EQ(Coluna(f.dm.TLPre, "MSGLOG"),
              (std::vector<std::string>{"Preço alterado de 18,90 para 19,90", "Tabela Atacado Antigo desativada"}));
    f.PageControl1->setCurrentIndex(3); // "Alterações Cadastrais"
    EXPECT_EQ(Coluna(f.dm.TLProTLGra, "MSGLOG"),
              (std::vector<std::string>{"Descrição alterada [Usuarios SO: maria] [Estação: ESTACAO-07] [Versão da Base "
                                        "de Dados: 512] [Versão do Sistema: 7.0.0] [Módulo: Retaguarda]",
                                        "Grade incluída"}));
    EXPECT_EQ(Coluna(f.dm.TLProTLGra, "APEUSU"), (std::vector<std::string>{"COMPRADOR", "COMPRADOR"}));
    f.PageControl1->setCurrentIndex(4); // "Últimas Compras": the two branches' monthly purchases, newest first
    TDataSet& c = f.dm.Compras;
    // Two branches with one purchase in each of the six demo months make 12 rows.
    EXPECT_EQ(c.RecordCount(), 12);
    EXPECT_DOUBLE_EQ(c.FieldByName("VLRUNI_CM").AsFloat(), 12.5);
    f.PageControl1->setCurrentIndex(5); // "Preços da Concorrência"
    TDataSet& k = f.dm.Concor;
    ASSERT_EQ(k.RecordCount(), 1);
    EXPECT_NEAR(k.FieldByName("DIFCOLETA").AsFloat(), 7.5, 1e-9);
    // Our 19.90 as a percentage of 21.50, less 100: 92.56 - 100 = -7.44, negative because our
    // price is the lower one.
    EXPECT_NEAR(k.FieldByName("DIFNOSSOS").AsFloat(), 19.9 * 100 / 21.5 - 100, 1e-6);
}

TEST_F(HistoricoProdutoDb, CostHistoryStatementOpensWithTheOpeningBalance) {
    const double d1 = Hoje() - 60, d2 = Hoje();
    // The detailed and the grouped statement must keep the same rules, so both run through the
    // same checks; only the expected number of rows differs.
    for (bool agrupado : {false, true}) {
        TDbQuery q(&dmGeral().Db);
        q.SQL().SetText(MontaSQLMovimentacaoCusto(agrupado, true));
        q.ParamByName("CODFIL").SetAsString("001");
        q.ParamByName("FILMAT").SetAsString("001");
        q.ParamByName("CODMAT").SetAsString("000801");
        q.ParamByName("CODCOR").SetAsString("BR");
        q.ParamByName("CODTAM").SetAsString("P");
        q.ParamByName("DATINI").SetAsDateTime(TDateTime(d1));
        q.ParamByName("DATFIM").SetAsDateTime(TDateTime(d2));
        q.Open();
        ASSERT_FALSE(q.Eof()) << agrupado;
        EXPECT_EQ(q.FieldByName("NATURE").AsString(), "Saldo Anterior");
        EXPECT_EQ(q.FieldByName("TIPMOV").AsString(), "S");
        // The period starts 60 days ago, so the opening balance is the figure at the end of the
        // day before, 61 days ago. Argument 1 of customedio gives the balance and 5 the value
        // compared with GER_FINANC.
        EXPECT_DOUBLE_EQ(
            q.FieldByName("SALDO").AsFloat(),
            Escalar("SELECT customedio('001', '001', '000801', 'BR', 'P', 1, CAST(agora() AS DATE) - 61)"));
        EXPECT_DOUBLE_EQ(
            q.FieldByName("GER_FINANC").AsFloat(),
            Escalar("SELECT customedio('001', '001', '000801', 'BR', 'P', 5, CAST(agora() AS DATE) - 61)"));
        double ordem = 0, dia = 0;
        int movimentos = 0;
        for (q.Next(); !q.Eof(); q.Next()) {
            // The sequence is compared without its sign, so a negative ORD_CM counts by its size.
            const double o = std::fabs(q.FieldByName("ORD_CM").AsFloat());
            const double d = std::floor(q.FieldByName("DATMOV").AsDateTime().Val);
            EXPECT_GE(d, d1);
            EXPECT_LE(d, d2);
            // Day and sequence must rise strictly: within a day an equal or smaller sequence
            // fails, and on a later day the sequence may start lower. Both start at 0, so the
            // first movement passes.
            EXPECT_TRUE(d > dia || (d == dia && o > ordem)) << "in the order of day and sequence";
            ordem = o;
            dia = d;
            ++movimentos;
            // The opening balance is the first row only; no later row may have its type.
            EXPECT_NE(q.FieldByName("TIPMOV").AsString(), "S");
        }
        // Grouped, the rows are one a day and movement type; otherwise one a sequence number.
        // Three sales and one purchase on the same day give 2 rows grouped and 4 in detail.
        EXPECT_EQ(movimentos, static_cast<int>(Escalar(
                                  "SELECT COUNT(DISTINCT (CASE WHEN " + std::string(agrupado ? "true" : "false") +
                                  " THEN date_trunc('day', datmov)::text || tipmov ELSE ord_cm::text END))"
                                  " FROM tv_cusmed WHERE codfil = '001' AND codtam = 'P' AND codcor = 'BR'"
                                  " AND datmov >= CAST(agora() AS DATE) - 60")))
            << agrupado;
    }
}

TEST_F(HistoricoProdutoDb, WindowStateRoundTripsThroughTheIni) {
    // The section name ends with the user's nickname, so each user has a window state of their
    // own.
    const std::string secao = "_frmHisPro" + Servico<IServicosPesquisa>().ApelidoUsuario();
    {
        TIniFile ini(ObtemArquivoIni());
        // Removes what an earlier run or the form itself saved, so the values restored below are
        // the ones written here.
        ini.EraseSection(secao);
        ini.WriteInteger(secao, "WState", 1);
        ini.WriteInteger(secao, "Largura", 920);
        ini.WriteInteger(secao, "Altura", 710);
        ini.WriteInteger(secao, "Pagina", 4);
        ini.WriteString(secao, "Filial", "002");
    }
    {
        TFrmhispro f;
        f.FormShow();
        EXPECT_EQ(f.PageControl1->currentIndex(), 4);
        EXPECT_EQ(f.width(), 920);
        EXPECT_EQ(f.height(), 710);
        Pesquisa(f);
        f.PageControl1->setCurrentIndex(2);
        EXPECT_EQ(f.dm.qrDin_Saldo.FieldByName("CODFIL").AsString(), "002") << "the remembered branch";
        // Size and page are changed from the restored values, so the checks at the end prove that
        // FormClose wrote them and did not leave the old ones.
        f.resize(900, 690);
        f.PageControl1->setCurrentIndex(1);
        f.FormClose();
    }
    // Reads the file again through a new object. Each default differs from the value expected, so
    // a key that was not written fails.
    TIniFile ini(ObtemArquivoIni());
    EXPECT_EQ(ini.ReadInteger(secao, "WState", -1), 1);
    EXPECT_EQ(ini.ReadInteger(secao, "Largura", 0), 900);
    EXPECT_EQ(ini.ReadInteger(secao, "Altura", 0), 690);
    EXPECT_EQ(ini.ReadInteger(secao, "Pagina", 0), 1);
    EXPECT_EQ(ini.ReadString(secao, "Filial", ""), "002");
}

TEST_F(HistoricoProdutoDb, TheBarPrintHoldsTheHeaderAndTheThreeCharts) {
    TFrmhispro f;
    f.FormShow();
    Pesquisa(f);
    // The report prints from the form's own data module, so the search has to run first.
    TFrmimpBar relatorio(f.dm);
    ASSERT_TRUE(relatorio.Prepara());
    TReport& r = relatorio.rpGrafico;
    const std::string pdf = ambiente.Pasta() + "/historico.pdf";
    // Sends the report to a PDF file without a dialog, so it needs neither a printer nor a user.
    r.DeviceType = "PDFFile";
    r.TextFileName = pdf;
    r.ShowPrintDialog = false;
    r.AllowPrintToFile = true;
    ASSERT_TRUE(r.Print());
    // The "-" makes pdftotext write to its standard output, which RunProgram returns; the whole
    // text is shown when a word is missing.
    const std::string texto = korvel::test::RunProgram({"pdftotext", pdf, "-"}).Output;
    for (const char* t : {"Valores:", "Quantidades:", "Giro:", "Referência:", "CAM-BR-P", "Camisa Polo", "Data:"})
        EXPECT_NE(texto.find(t), std::string::npos) << t << "\n" << texto;
    // without a printer queue (a print server that does not answer) the print button only warns
    const char* antes = std::getenv("CUPS_SERVER");
    // Copied before setenv runs, since the pointer from getenv may stop being valid once the
    // environment changes.
    const std::string servidor = antes ? antes : "";
    setenv("CUPS_SERVER", "127.0.0.1:1", 1);
    ambiente.Mensagens.clear();
    f.btimprimeClick();
    // Puts the variable back for the tests that follow; one that was empty is treated like one
    // that was not set and is removed.
    if (servidor.empty())
        unsetenv("CUPS_SERVER");
    else
        setenv("CUPS_SERVER", servidor.c_str(), 1);
    EXPECT_EQ(Textos(), std::vector<std::string>{"Não é possível utilizar esta opção de impressão sem uma impressora "
                                                 "padrão configurada no Windows."});
}

// The copies chosen in the printer set-up print one by one, each a job of one copy.
TEST_F(HistoricoProdutoDb, TheChartPrintPrintsEachChosenCopyAlone) {
    TFrmhispro f;
    f.FormShow();
    Pesquisa(f);
    std::vector<TPrintJob> trabalhos;
    // Collects the jobs for as long as this object lives. The list it refers to is declared before
    // it and so outlives it.
    TPrintJobObserverScope observador([&](const TRenderedReport& pPaginas, const TPrintJob& pTrabalho) {
        EXPECT_GT(pPaginas.PageCount(), 0);
        trabalhos.push_back(pTrabalho);
    });
    int oferecidas = 0;
    // The dialog answer reads this variable by reference, so changing it below turns the same
    // answer into a cancel.
    bool confirma = true;
    TPrintDialogAnswererScope dialogo([&](QPrinter& pImpressora) {
        // Notes the number of copies the dialog opens with before choosing 3, to show that it
        // starts from 1.
        oferecidas = pImpressora.copyCount();
        pImpressora.setCopyCount(3);
        return confirma;
    });
    TFrmimpLin relatorio(f.dm);
    EXPECT_TRUE(relatorio.Imprime());
    EXPECT_EQ(oferecidas, 1);
    // Three chosen copies become three jobs of one copy each. Were the number also passed on in
    // each job, nine would come out.
    ASSERT_EQ(trabalhos.size(), 3u);
    for (const TPrintJob& t : trabalhos) {
        EXPECT_EQ(t.Copies, 1);
        // The dialog was answered once for all the copies, so the single jobs must not open it
        // again.
        EXPECT_FALSE(t.ShowDialog);
    }
    // cancelled: nothing printed
    trabalhos.clear();
    confirma = false;
    // A cancelled dialog makes Imprime return false, and no job may reach the observer.
    EXPECT_FALSE(relatorio.Imprime());
    EXPECT_TRUE(trabalhos.empty());
}

} // namespace

// The stock balance screen against the private cluster, headless: both pivots, the unit substitution, kits, EANs,
// the checks, the supervisor recalculation, the remembered branch, the server's today and both balance frames.
#include "sales/products/KVFSLEST.h"

#include "platform/rtl/Format.h"
#include "platform/rtl/TIniFile.h"
#include "platform/ui/OptionalDateEdit.h"
#include "platform/ui/TComboDlg.h"
#include "platform/ui/TDbGrid.h"
#include "sales/foundation/FuncoesGerais.h"
#include "sales/foundation/KVUDadosServidor.h"
#include "sales/foundation/ValoresAtuais.h"
#include "sales/products/KVFOrigemReservas.h"
#include "sales/products/KVFSaldoNatureza.h"
#include "sales/products/tests/ProdutosTesteBanco.h"
#include "sales/shell/ServicosTelas.h"
#include "sales/shell/tests/ServicosTelasTeste.h"

#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>

#include <cmath>
#include <map>
#include <string>
#include <vector>

namespace {

// Fixture for the stock balance screen. Each test builds a TfrmSalEst, drives it through its
// handlers and reads the outcome from the pivot dataset, the grid footers, the recorded boxes or
// kv_sal itself. The members permissoes and cancela are the supervisor dialog's answers, so a test
// sets them before the click that asks for identification.
class SaldoEstoqueDb : public korvel::test::ProdutosBanco {
protected:
    void SetUp() override {
        ProdutosBanco::SetUp();
        Exec("SELECT carrega_demo_pesquisa_grade()");
        Exec("SELECT carrega_demo_saldo_grade()");
        Exec("SELECT carrega_demo_saldo_estoque()");
        // only the demo's two branches take part
        Exec("UPDATE td_fil SET filati = CASE WHEN codfil IN ('001', '002') THEN 'T' ELSE 'F' END");
        // The handler captures the fixture and reads cancela and permissoes when it is called, so
        // one registration serves a test that changes them between clicks. It returns 2 for a
        // cancelled dialog and 0 for an accepted one.
        korvel::test::RespondeIdentificacao([this](std::string& f, std::string& c, std::string& p, bool pSupervisor) {
            EXPECT_TRUE(pSupervisor);
            ++identificacoes;
            f = "001";
            c = "000001";
            p = permissoes;
            return cancela ? 2 : 0;
        });
    }
    void TearDown() override {
        // The handler holds a pointer to this fixture, so it must be removed before the fixture
        // goes away. The current product outlives the form too, and a leftover value would make
        // the next FormShow start a search by itself.
        korvel::test::RespondeIdentificacao(nullptr);
        DefineProdutoAtual("");
        ProdutosBanco::TearDown();
    }
    // The floor drops the time of day, which leaves whole day numbers: Hoje() - 1 is yesterday and
    // Hoje() + 1 is tomorrow by the server's clock.
    static double Hoje() { return std::floor(ObtemDataHoraServidor(dmGeral().Db).Val); }
    // Runs one search from the input state and tells whether it ended with a result. False covers
    // both a refused input and a search that found nothing; the recorded message tells them apart.
    static bool Pesquisa(TfrmSalEst& f, const std::string& pReferencia, double pDia) {
        // A result still on display is undone first, so tests can chain searches without resetting
        // the form themselves.
        if (f.ModoResultado())
            f.sbDesfazClick();
        f.ComboDlgProduto->setText(QString::fromStdString(pReferencia));
        f.edFinal->SetDate(TDateTime(pDia));
        f.btPesquisarClick();
        return f.ModoResultado();
    }
    // Branch -> column -> value of the pivot.
    static std::map<std::string, std::map<std::string, double>> Pivo(TfrmSalEst& f) {
        std::map<std::string, std::map<std::string, double>> r;
        TDataSet& s = f.dm.qrDin_Saldo;
        for (s.First(); !s.Eof(); s.Next())
            for (const char* c : {"QTD1", "RES1", "SLD1", "QTD2", "RES2", "SLD2", "QTDPED"})
                r[s.FieldByName("CODFIL").AsString()][c] = s.FieldByName(c).AsFloat();
        // Goes back to the first row, because the callers read fields such as LOC1 straight from
        // the dataset afterwards. A test that checks where the cursor stands must do so before
        // calling this.
        s.First();
        return r;
    }
    // Adds up one column over the pivot rows and formats the sum as the footer does, with four
    // decimals, so the two can be compared as text.
    static std::string Soma(TfrmSalEst& f, const char* pCampo) {
        double soma = 0;
        TDataSet& s = f.dm.qrDin_Saldo;
        for (s.First(); !s.Eof(); s.Next())
            soma += s.FieldByName(pCampo).AsFloat();
        s.First();
        return FloatToStrF(soma, TFloatFormat::ffNumber, 10, 4);
    }
    static void ConfereRodapes(TfrmSalEst& f) {
        for (const char* c : {"QTD1", "RES1", "SLD1", "QTD2", "RES2", "SLD2", "QTDPED"})
            EXPECT_EQ(f.griditens->FooterValue(c), Soma(f, c)) << c;
    }
    // Reads the stored balance of one size of CAM-BR, bypassing the screen. A sum over no rows is
    // null and becomes -1, which tells a missing row from a balance of 0. In the pivot, type 0
    // appears under the suffix 1 and type 1 under the suffix 2.
    double Saldo(const std::string& pFilial, const std::string& pTamanho, int pTipo) {
        TDbQuery q(&dmGeral().Db);
        q.SQL().Add("SELECT coalesce(sum(qtdest), -1) AS q FROM kv_sal WHERE codfil = '" + pFilial +
                    "' AND filmat = '001' AND codmat = '000801' AND codcor = 'BR' AND codtam = '" + pTamanho +
                    "' AND codmul = " + std::to_string(pTipo));
        q.Open();
        return q.FieldByName("Q").AsFloat();
    }

    // One letter per permission, counted from 1: 149 times N and then S grants number 150 alone.
    std::string permissoes = std::string(149, 'N').append("S");
    bool cancela = false;
    int identificacoes = 0;
};

using Valores = std::map<std::string, double>;

// Follows one form through today's search, past days and the cancel. Today's figures include
// reservations and locations; a past day's have neither.
TEST_F(SaldoEstoqueDb, TodayAndAPastDayPivotTheBranchesByStockTypeWithTheirFooters) {
    TfrmSalEst f;
    f.FormShow();
    EXPECT_DOUBLE_EQ(f.edFinal->Date().Val, Hoje());
    EXPECT_FALSE(f.ModoResultado());
    EXPECT_EQ(f.gbPromocoes->height(), 0);
    // the empty layout already has the columns, the stock types as groups
    EXPECT_EQ(f.griditens->Selected().Count(), 1 + 4 * 2 + 1);
    // An entry holds field, width, title, a flag and the group, separated by tabs. Index 0
    // precedes the groups, 1 to 4 belong to the first stock type and 5 to 8 to the second, so
    // index 6 is the second column of Depósito.
    EXPECT_EQ(f.griditens->Selected()[1], "QTD1\t10\tSaldo\tT\tLoja");
    EXPECT_EQ(f.griditens->Selected()[6], "RES2\t10\tReserva~Atual\tT\tDepósito");
    EXPECT_EQ(f.griditens->TitleLines(), 4);

    ASSERT_TRUE(Pesquisa(f, "CAM-BR-M", Hoje()));
    auto p = Pivo(f);
    // The available balance is the quantity less the reservation: 6 - 2 = 4 for the first type and
    // 6 - 1 = 5 for the second.
    EXPECT_EQ(p["001"],
              (Valores{{"QTD1", 6}, {"RES1", 2}, {"SLD1", 4}, {"QTD2", 6}, {"RES2", 1}, {"SLD2", 5}, {"QTDPED", 10}}));
    // A branch with nothing to show still gets its row, filled with zeros.
    EXPECT_EQ(p["002"],
              (Valores{{"QTD1", 0}, {"RES1", 0}, {"SLD1", 0}, {"QTD2", 0}, {"RES2", 0}, {"SLD2", 0}, {"QTDPED", 0}}));
    EXPECT_EQ(f.dm.qrDin_Saldo.FieldByName("LOC1").AsString(), "Prateleira A");
    EXPECT_EQ(f.dm.qrDin_Saldo.FieldByName("LOC2").AsString(), "Corredor 3");
    ConfereRodapes(f);
    EXPECT_EQ(f.griditens->FooterValue("QTDPED"), FloatToStrF(10, TFloatFormat::ffNumber, 10, 4));
    // the detail, the retail price, the promotion box and the pending delivery
    EXPECT_EQ(f.lbDesmat->text().toStdString(), "Camisa Polo");
    EXPECT_EQ(f.lbValorPreco->text().toStdString(), FormatFloat("###,###,##0.00", 14.9));
    EXPECT_EQ(f.gbPromocoes->height(), 200);
    EXPECT_EQ(f.dm.qrDin_Promocoes.FieldByName("TABELA").AsString(), "Atacado Depósito");
    EXPECT_EQ(f.dm.qr_EntregasPendentes.RecordCount(), 1);
    EXPECT_EQ(f.dm.qr_EntregasPendentes.FieldByName("SITUACAO").AsString(), "Aberto");
    EXPECT_EQ(f.dm.qr_EntregasPendentes.FieldByName("NOMCLI").AsString(), "Têxtil Sul Ltda");
    EXPECT_FALSE(f.btPesquisar->isEnabled());
    EXPECT_TRUE(f.RecalculaSaldo->isEnabled());

    // yesterday from the movements: no reservation, the stock type 1 from its only movement, branch 002 through
    // stock type 0 with zeros
    ASSERT_TRUE(Pesquisa(f, "CAM-BR-M", Hoje() - 1));
    p = Pivo(f);
    // Without reservations the available balance equals the quantity, 6 in both types, while
    // QTDPED keeps the same 10 as today.
    EXPECT_EQ(p["001"],
              (Valores{{"QTD1", 6}, {"RES1", 0}, {"SLD1", 6}, {"QTD2", 6}, {"RES2", 0}, {"SLD2", 6}, {"QTDPED", 10}}));
    EXPECT_EQ(p["002"],
              (Valores{{"QTD1", 0}, {"RES1", 0}, {"SLD1", 0}, {"QTD2", 0}, {"RES2", 0}, {"SLD2", 0}, {"QTDPED", 0}}));
    // The location columns do not exist at all in the past day's dataset, so the lookup has to
    // allow for a missing field.
    EXPECT_EQ(f.dm.qrDin_Saldo.FindField("LOC1"), nullptr);
    ConfereRodapes(f);
    // a stock type without movements shows 0; before any movement the branch shows zeros
    ASSERT_TRUE(Pesquisa(f, "CAM-PR-M", Hoje() - 1));
    EXPECT_EQ(Pivo(f)["001"]["QTD1"], 10);
    EXPECT_EQ(Pivo(f)["001"]["QTD2"], 0);
    ASSERT_TRUE(Pesquisa(f, "CAM-PR-M", Hoje() - 4));
    // The search still counts as successful here: a day before the first movement gives zero rows,
    // not the message for an empty result.
    EXPECT_EQ(Pivo(f)["001"]["QTD1"], 0);
    // cancel: back to the input, the typed product stays, the promotions hidden
    f.sbDesfazClick();
    EXPECT_FALSE(f.ModoResultado());
    EXPECT_EQ(f.ComboDlgProduto->text().toStdString(), "CAM-PR-M");
    EXPECT_EQ(f.gbPromocoes->height(), 0);
    EXPECT_FALSE(f.dm.qrDin_Saldo.Active());
    // None of the searches above, nor the cancel, may have raised a box.
    EXPECT_TRUE(Textos().empty());
}

TEST_F(SaldoEstoqueDb, FractionSizesKitsEansAndBasicReferences) {
    // The odd balance makes the rounding of kits visible: 5 / 2 is 2.5 and must show as 2. The
    // cement searches further down expect the same 5.
    Exec("UPDATE kv_sal SET qtdest = 5 WHERE codfil = '001' AND codmat = '000802' AND codmul = 0");
    TfrmSalEst f;
    f.FormShow();
    // the box holds 4 of M: M's balance divided by 4
    ASSERT_TRUE(Pesquisa(f, "CAM-PR-CX", Hoje()));
    // Size M has 10 in stock, and 10 / 4 = 2.5, so a fraction size keeps its decimals. The
    // reservation is divided likewise, 1 / 4 = 0.25, which leaves 2.25.
    EXPECT_EQ(
        Pivo(f)["001"],
        (Valores{{"QTD1", 2.5}, {"RES1", 0.25}, {"SLD1", 2.25}, {"QTD2", 0}, {"RES2", 0}, {"SLD2", 0}, {"QTDPED", 0}}));
    // a kit of two bags: 5 bags make 2 kits
    ASSERT_TRUE(Pesquisa(f, "KIT-01", Hoje()));
    EXPECT_EQ(Pivo(f)["001"]["QTD1"], 2);
    EXPECT_EQ(Pivo(f)["001"]["SLD1"], 2);
    // an EAN stays as typed; today finds the cement through it, a past day finds nothing
    f.sbDesfazClick();
    f.SelecionaProduto("7891000000019");
    f.ComboDlgProduto->setText("7891000000019");
    ASSERT_TRUE(Pesquisa(f, "7891000000019", Hoje()));
    EXPECT_EQ(f.ComboDlgProduto->text().toStdString(), "7891000000019");
    // The row carries the product's own reference although the input box still shows the EAN.
    EXPECT_EQ(f.dm.qrDin_Saldo.FieldByName("REFPRO").AsString(), "CIM-20");
    EXPECT_EQ(Pivo(f)["001"]["QTD1"], 5);
    EXPECT_EQ(f.lbDesmat->text().toStdString(), "Cimento Cola");
    EXPECT_FALSE(Pesquisa(f, "7891000000019", Hoje() - 1));
    // the basic reference of a product without grade finds its cells today
    ASSERT_TRUE(Pesquisa(f, "CIM", Hoje()));
    EXPECT_EQ(Pivo(f)["001"]["QTD1"], 5);
    // The single message comes from the past day search by EAN; the other searches of this test so
    // far raise none.
    EXPECT_EQ(Textos(), std::vector<std::string>{"A pesquisa não retornou nenhum resultado"});

    // the refusals, each leaving the input state
    struct Caso {
        std::string Referencia;
        double Dia;
        // When true the date is emptied and Dia is ignored.
        bool Limpa;
        std::string Mensagem;
    };
    // Each of the first four cases breaks one rule and keeps the other input valid, so the message
    // identifies the check. The last one passes the input checks and is refused only because
    // nothing is found.
    const Caso casos[] = {
        {"CAM", Hoje(), false,
         "Não são permitidas pesquisas pela referência básica com produtos que usam grade. Por favor, refaça sua "
         "pesquisa."},
        {"", Hoje(), false, "Preencha o Campo Produto!"},
        {"CAM-BR-M", Hoje(), true, "Preencha o Campo Data!"},
        {"CAM-BR-M", Hoje() + 1, false, "Data não pode ser maior que hoje!"},
        {"NADA-01", Hoje(), false, "A pesquisa não retornou nenhum resultado"},
    };
    for (const Caso& c : casos) {
        // The preceding search by CIM left a result on display, so the form must return to input
        // first. The loop does not use Pesquisa because that helper cannot leave the date empty.
        f.sbDesfazClick();
        ambiente.Mensagens.clear();
        f.ComboDlgProduto->setText(QString::fromStdString(c.Referencia));
        f.edFinal->SetDate(c.Limpa ? TDateTime() : TDateTime(c.Dia));
        f.btPesquisarClick();
        EXPECT_EQ(Textos(), std::vector<std::string>{c.Mensagem});
        EXPECT_FALSE(f.ModoResultado()) << c.Mensagem;
        EXPECT_TRUE(f.btPesquisar->isEnabled()) << c.Mensagem;
    }
}

TEST_F(SaldoEstoqueDb, TheRecalculationNeedsPermission150AndRollsBackAsAWhole) {
    // Plants a balance that disagrees with the movements, which add up to 6. As long as 99 is
    // read, no recalculation has taken effect.
    Exec("UPDATE kv_sal SET qtdest = 99 WHERE codfil = '001' AND filmat = '001' AND codmat = '000801'"
         " AND codcor = 'BR' AND codtam = 'M' AND codmul = 0");
    TfrmSalEst f;
    f.FormShow();
    ASSERT_TRUE(Pesquisa(f, "CAM-BR-M", Hoje()));
    EXPECT_EQ(Pivo(f)["001"]["QTD1"], 99);
    // cancelled, then without the permission: nothing changes
    cancela = true;
    f.RecalculaSaldoClick();
    EXPECT_TRUE(Textos().empty());
    cancela = false;
    // The reverse of the default: everything granted except number 150, which proves that no other
    // permission opens the recalculation.
    permissoes = std::string(149, 'S').append("N");
    f.RecalculaSaldoClick();
    EXPECT_EQ(Textos(), std::vector<std::string>{"Usuário não tem permissão para recalcular saldo."});
    EXPECT_EQ(Saldo("001", "M", 0), 99);
    // a failure on the second call undoes the first
    permissoes = std::string(149, 'N').append("S");
    // The real function moves aside so that a wrapper can take its name and signature; the
    // screen's own call then reaches the wrapper unchanged.
    Exec("ALTER FUNCTION atualizamov(varchar, varchar, varchar, varchar, varchar, integer) RENAME TO atualizamov_real");
    // A sequence counts the calls because nextval is not undone by a rollback. The first call goes
    // through to the real function and the second raises the error.
    Exec("CREATE SEQUENCE sq_falha");
    Exec("CREATE FUNCTION atualizamov(a varchar, b varchar, c varchar, d varchar, e varchar, g integer) "
         "RETURNS numeric LANGUAGE plpgsql AS $$ BEGIN IF nextval('sq_falha') = 2 THEN "
         "RAISE EXCEPTION 'falha no recalculo'; END IF; RETURN atualizamov_real(a, b, c, d, e, g); END $$");
    EXPECT_ANY_THROW(f.RecalculaSaldoClick());
    // The error must reach the caller with the transaction already ended, or the statements below
    // would run inside a failed one.
    EXPECT_FALSE(dmGeral().Db.InTransaction());
    EXPECT_EQ(Saldo("001", "M", 0), 99);
    // Still -1: the failed run left no inserted row behind for branch 002.
    EXPECT_EQ(Saldo("002", "M", 0), -1);
    // The wrapper has to go first, since two functions with the same name and argument types
    // cannot coexist in a schema.
    Exec("DROP FUNCTION atualizamov(varchar, varchar, varchar, varchar, varchar, integer)");
    Exec("ALTER FUNCTION atualizamov_real(varchar, varchar, varchar, varchar, varchar, integer) RENAME TO atualizamov");
    // with it: every row and active type rewritten from the movements, the missing rows inserted, footers again
    f.RecalculaSaldoClick();
    EXPECT_EQ(Saldo("001", "M", 0), 6);
    EXPECT_EQ(Saldo("001", "M", 1), 6);
    // 0 instead of the earlier -1 shows that the missing row was inserted, not merely displayed as
    // zero.
    EXPECT_EQ(Saldo("002", "M", 0), 0);
    EXPECT_EQ(Saldo("002", "M", 1), 0);
    // The pivot follows the recalculation without a new search: 99 became 6, and 6 - 2 reserved
    // leaves 4.
    EXPECT_EQ(Pivo(f)["001"]["QTD1"], 6);
    EXPECT_EQ(Pivo(f)["001"]["SLD1"], 4);
    ConfereRodapes(f);
}

// The inner block ends the first form before the second exists, so the branch can only travel
// between them through the ini file.
TEST_F(SaldoEstoqueDb, TheRememberedBranchIsWrittenPerUserAndTheNextSearchStandsOnIt) {
    {
        TfrmSalEst f;
        f.FormShow();
        EXPECT_EQ(f.FilialLembrada(), "001");
        ASSERT_TRUE(Pesquisa(f, "CAM-BR-M", Hoje()));
        TDataSet& s = f.dm.qrDin_Saldo;
        ASSERT_TRUE(s.Locate("CODFIL", Variant(std::string("002"))));
        // The test calls the row change handler itself after moving the dataset; that call is what
        // updates the remembered branch.
        f.griditensRowChanged();
        EXPECT_EQ(f.FilialLembrada(), "002");
        // Closing writes the branch to the ini file, so it must come before the file is read
        // below.
        f.FormClose();
    }
    EXPECT_EQ(TIniFile(ObtemArquivoIni()).ReadString("_frmSalEstTESTE", "Filial", ""), "002");
    // the product of the DAV screen is searched at once, standing on the remembered branch
    DefineProdutoAtual("CAM-BR-M");
    // The current product is set before the form is shown because FormShow is what starts the
    // search.
    TfrmSalEst f;
    f.FormShow();
    ASSERT_TRUE(f.ModoResultado());
    EXPECT_EQ(f.ComboDlgProduto->text().toStdString(), "CAM-BR-M");
    // Read directly from the dataset: Pivo would rewind to the first row and hide where the search
    // left the cursor.
    EXPECT_EQ(f.dm.qrDin_Saldo.FieldByName("CODFIL").AsString(), "002");
}

// The server's today decides between the balances and the movements, whatever the workstation's clock says.
TEST_F(SaldoEstoqueDb, TheServersTodayReadsTheBalancesWhenTheWorkstationsClockIsADayOff) {
    // Moves the database's clock one day back and then one day ahead, while the machine running
    // the test keeps its own time.
    for (const char* desvio : {"- interval '1 day'", "+ interval '1 day'"}) {
        Exec(std::string("CREATE OR REPLACE FUNCTION public.agora() RETURNS timestamp LANGUAGE sql STABLE AS "
                         "$$ SELECT date_trunc('second', statement_timestamp())::timestamp ") +
             desvio + " $$");
        TfrmSalEst f;
        f.FormShow();
        // The day comes from the form, so the date it proposed by itself is the one being
        // searched.
        ASSERT_TRUE(Pesquisa(f, "CAM-BR-M", f.edFinal->Date().Val)) << desvio;
        // The reservation reveals the source: the balances give 2 for this product, whereas the
        // movements of a past day would give 0.
        EXPECT_EQ(Pivo(f)["001"]["RES1"], 2) << desvio;
    }
}

TEST_F(SaldoEstoqueDb, TheFramesShowThePendingNaturesAndTheReservations) {
    TfrmSalEst f;
    f.FormShow();
    ASSERT_TRUE(Pesquisa(f, "CAM-BR-M", Hoje()));
    f.PageControl1->setCurrentWidget(f.freSaldoNatureza);
    // The reference stays bound to the frame's query, which lets the end of this block check that
    // undoing the search closed it.
    TDataSet& n = f.freSaldoNatureza->dm.qr_ConsultaFinal;
    ASSERT_EQ(n.RecordCount(), 1);
    EXPECT_EQ(n.FieldByName("CODFIL").AsString(), "002");
    EXPECT_EQ(n.FieldByName("NATUREZA").AsString(), "Venda para entrega futura");
    // One column per stock type, with the type's code as suffix: T_0 is Loja and T_1 is Depósito.
    EXPECT_EQ(n.FieldByName("T_0").AsFloat(), 3);
    EXPECT_EQ(n.FieldByName("T_1").AsFloat(), 0);
    EXPECT_EQ(f.freSaldoNatureza->gd_Saldos->Selected()[2], "T_0\t12\tLoja\tT");
    EXPECT_EQ(f.freSaldoNatureza->gd_Saldos->Selected()[3], "T_1\t12\tDepósito\tT");
    EXPECT_EQ(f.freSaldoNatureza->lbDesmat->text().toStdString(), "Camisa Polo");
    // a quoted reference is only a value
    f.freSaldoNatureza->FechaConsultas();
    // Spliced into the SQL text, the quote would end the literal and the added condition would
    // hold for every row. An empty result shows that the whole string was compared as one
    // reference.
    f.freSaldoNatureza->CarregaSaldosNatureza("CAM-BR-M' OR '1'='1");
    EXPECT_TRUE(f.freSaldoNatureza->dm.qr_ConsultaFinal.IsEmpty());
    f.sbDesfazClick();
    EXPECT_FALSE(n.Active());

    // The reservations frame is used on its own, without the balance form, and is given the cell
    // of CAM-BR-M in branch 001.
    TfreOrigemReservas r;
    r.CarregaReservas("001", "000801", "BR", "M");
    struct TLinha {
        std::string Filial, Documento, Tipo;
        double Quantidade;
        std::string Cliente;
        // The defaulted comparison goes field by field, so the list check below covers content,
        // row count and order together.
        bool operator==(const TLinha&) const = default;
    };
    std::vector<TLinha> linhas;
    TDataSet& q = r.qr_Consulta;
    for (q.First(); !q.Eof(); q.Next())
        linhas.push_back({q.FieldByName("Filial").AsString(), q.FieldByName("Documento").AsString(),
                          q.FieldByName("Tipo").AsString(), q.FieldByName("Quantidade").AsFloat(),
                          q.FieldByName("Cliente").AsString()});
    // The branch in a row may differ from the one asked for: the query for 001 also lists a
    // document of 002.
    EXPECT_EQ(linhas,
              (std::vector<TLinha>{{"001", "001/00000601", "Orçamento", 1, "Marina Costa"},
                                   {"002", "001/NFE-001-8101", "Venda para entrega futura", 3, "Marina Costa"}}));
    // reservations up to the configured moment are ignored
    Exec("UPDATE kv_cfg SET ignora_reserva = localtimestamp");
    // The limit was just set to the present moment, so the reservations listed before now fall
    // within it. Loading again on the same frame replaces the earlier rows.
    r.CarregaReservas("001", "000801", "BR", "M");
    EXPECT_TRUE(r.qr_Consulta.IsEmpty());
    // a failing query is shown and stops silently
    Exec("ALTER TABLE kv_cfg RENAME COLUMN ignora_reserva TO ignora_reserva_x");
    ambiente.Mensagens.clear();
    // With the column renamed the query cannot run. The frame reports this in one box and then
    // throws EAbort, the exception that by convention shows no further message.
    EXPECT_THROW(r.CarregaReservas("001", "000801", "BR", "M"), EAbort);
    ASSERT_EQ(Textos().size(), 1u);
    // Searching backwards from position 0 makes this a prefix test; the database's own error text
    // follows and is left unchecked.
    EXPECT_EQ(Textos()[0].rfind("Não foi possível abrir a consulta. Erro: ", 0), 0u);
}

} // namespace

// The DAV movement screen and the online-shop sales control against the private cluster with their demo DAVs:
// the number rule and the checks, a handed-over DAV, the delivery-list entries, a failing VINCULA_ROMANEIO, the
// footer that counts a DAV once, the situation cycle and the confirmation's checks and write.
#include "platform/testsupport/TestSql.h"
#include "sales/followup/KVFHIORC.h"
#include "sales/followup/KVFVENEC.h"

#include "platform/data/TField.h"
#include "platform/rtl/MessageAnswerer.h"
#include "platform/ui/OptionalDateEdit.h"
#include "platform/ui/TDbGrid.h"
#include "platform/ui/TMappedComboBox.h"
#include "sales/customers/tests/PesquisaTesteBanco.h"
#include "sales/foundation/ValoresAtuais.h"
#include "sales/shell/Sessao.h"

#include <QAction>
#include <QCheckBox>
#include <QLineEdit>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

// Fixture for both DAV screens. Form and assertions read the same main connection, dmGeral().Db,
// so a test can compare what a form holds with what is stored. The static helpers position and
// edit rows the way a user would in the grid.
class MovimentacaoDavDb : public korvel::test::PesquisaBanco {
protected:
    void SetUp() override {
        PesquisaBanco::SetUp();
        Exec("SELECT carrega_demo_movimentacao_dav()");
        Sessao().FilialAtual = "001";
    }
    void TearDown() override {
        // The handed-over DAV and the permissions live outside the fixture. Left set, the DAV
        // would be taken up by the next form that is prepared, and a granted permission would
        // change the permission test.
        DefineProdutoAtual("");
        Sessao().Permissoes.assign(TSessao::QuantidadePermissoes, false);
        PesquisaBanco::TearDown();
    }
    std::string Valor(const std::string& pSql) { return korvel::test::Scalar(dmGeral().Db, pSql, "<none>"); }
    // The online-shop DAVs of March 2026, newest first: 185, 184, 183, 183.
    static void PesquisaMarco(TfrmVendasECommerce& f) {
        f.Prepara();
        f.ckFiltrarPedidoEm->setChecked(true);
        f.dt_dePedidoEm->SetDate(EncodeDate(2026, 3, 1));
        f.dt_atePEdidoEm->SetDate(EncodeDate(2026, 3, 31));
        // A failed ASSERT leaves only this helper, and the calling test goes on. The row count
        // matters because the tests address rows by position: 0 is DAV 185, 1 is 184, and 2 and 3
        // are both 183.
        ASSERT_TRUE(f.Pesquisa());
        ASSERT_EQ(f.Dm().qr_Vendas.RecordCount(), 4);
    }
    // Makes row pLinha current, counting from 0; it must be below the record count.
    static void Linha(TDataSet& d, int pLinha) {
        d.First();
        for (int i = 0; i < pLinha; ++i)
            d.Next();
    }
    // Changes one field of one row and leaves the cursor there. The change stays in the data set
    // until Confirma writes it or Cancela drops it. An empty pValor means NULL, not an empty text.
    static void Altera(TDataSet& d, int pLinha, const char* pCampo, const std::string& pValor) {
        Linha(d, pLinha);
        d.Edit();
        if (pValor.empty())
            d.FieldByName(pCampo).Clear();
        else
            d.FieldByName(pCampo).SetAsString(pValor);
        d.Post();
    }
};

// Needs no database: the rules are plain functions over the values passed in.
TEST(MovimentacaoDavRegras, NumberRuleChecksAndSituationCycle) {
    EXPECT_EQ(NumeroDav("123"), "00000123");
    EXPECT_EQ(NumeroDav(" 45 "), "00000045");
    // Ten characters come down to eight by losing surplus leading zeros, while " 45 " loses its
    // blanks before it is filled up.
    EXPECT_EQ(NumeroDav("0000000123"), "00000123");
    EXPECT_EQ(NumeroDav("00000123"), "00000123");

    TFiltrosMovimentacao f;
    EXPECT_TRUE(ValidaFiltros(f).Nenhuma);
    EXPECT_EQ(ValidaFiltros(f).Aviso, "Selecione pelo menos uma condição!");
    f.FilCli = "001";
    f.CodCli = "   181";
    EXPECT_TRUE(ValidaFiltros(f).Aviso.empty()); // the customer alone is enough
    f.Regiao = true;
    f.Periodo = true;
    // Region and period are both incomplete, yet only the region is reported: the check stops at
    // the first gap and names in Foco the control to go to.
    EXPECT_EQ(ValidaFiltros(f).Aviso, "Selecione a região para efetuar a pesquisa.");
    EXPECT_EQ(ValidaFiltros(f).Foco, "cbregiao");
    f.CodRegiao = "1";
    f.De = EncodeDate(2026, 3, 1);
    EXPECT_EQ(ValidaFiltros(f).Foco, "dtate");
    // Equal dates make a valid period of one day, so the check passes on to the DAV, which has its
    // branch but no number.
    f.Ate = f.De;
    f.Orcamento = true;
    f.FilOrc = "001";
    EXPECT_EQ(ValidaFiltros(f).Aviso, "Selecione o DAV para efetuar a pesquisa.");
    EXPECT_EQ(ValidaFiltros(f).Foco, "cbNUMPED");

    // The stored letter itself closes each list, so the current situation can be kept. An unknown
    // letter such as "X" allows nothing but itself. The order is compared as well.
    const struct {
        const char* Armazenada;
        std::vector<std::string> Alvos;
    } ciclo[] = {{"T", {"P", "T"}}, {"R", {"P", "R"}}, {"P", {"T", "R", "P"}},
                 {"F", {"E", "F"}}, {"E", {"F", "E"}}, {"X", {"X"}}};
    for (const auto& c : ciclo)
        EXPECT_EQ(SituacoesPermitidas(c.Armazenada), c.Alvos) << c.Armazenada;
}

TEST_F(MovimentacaoDavDb, AHandedOverDavIsListedWithItsDetailsAndTheFooterCountsItOnce) {
    // Branch 001, type O and number 00000181 in one key. It must be set before Prepara, which
    // takes it up, checks the boxes and runs the search; the test never calls Pesquisa.
    DefineProdutoAtual("001O00000181");
    TfrmHistoricoOrcamento f;
    f.Prepara();
    EXPECT_TRUE(f.ckTitulo->isChecked());
    EXPECT_TRUE(f.ckOrcamento->isChecked());
    EXPECT_EQ(f.cbNUMPED->text().toStdString(), "00000181");
    TDataSet& davs = f.Dm().qrOrcamento;
    ASSERT_TRUE(davs.Active());
    EXPECT_EQ(davs.RecordCount(), 2); // items to two regions
    EXPECT_EQ(davs.FieldByName("QTDPAR").AsInteger(), 4);
    // Both rows belong to DAV 181, so its total enters the footer once.
    EXPECT_EQ(f.gridOrcamento->FooterValue("VLRTOT"), "200,00");
    // the entries of both separation lines of the delivery list
    EXPECT_EQ(Valor("SELECT COUNT(*) FROM KV_IRO WHERE SEQUEN = '0000000181'"), "2");
    EXPECT_EQ(f.Dm().qrNotas.RecordCount(), 2);
    EXPECT_EQ(f.Dm().qrRomaneios.RecordCount(), 1);
    EXPECT_EQ(f.Dm().qrItemRomaneio.RecordCount(), 2);
    EXPECT_EQ(f.Dm().qr_Ivo.RecordCount(), 2);
    TDataSet& itens = f.Dm().qrItensOrcamento;
    itens.First();
    EXPECT_DOUBLE_EQ(itens.FieldByName("VLRDES").AsFloat(), -10);
    EXPECT_DOUBLE_EQ(itens.FieldByName("TAXDES").AsFloat(), -10);
    // The unit value times the quantity of the same row: -10 times 2,0000 gives -20.
    EXPECT_DOUBLE_EQ(itens.FieldByName("TOTDES").AsFloat(), -20);
    // one form per column: quantities with four decimals, amounts with two
    EXPECT_EQ(itens.FieldByName("QTDITE").DisplayText(), "2,0000");
    EXPECT_EQ(itens.FieldByName("TOTDES").DisplayText(), "-20,00");
    // The comma's position plus five equals the length exactly when four decimals follow: in
    // "2,0000" it is 1 + 5 = 6.
    EXPECT_EQ(f.Dm().qrItemRomaneio.FieldByName("QTDITE").DisplayText().find(',') + 5,
              f.Dm().qrItemRomaneio.FieldByName("QTDITE").DisplayText().size());
    EXPECT_TRUE(Textos().empty());
}

TEST_F(MovimentacaoDavDb, AFailingProcedureIsShownAndTheSearchGoesOnAndNoRowIsAnswered) {
    // With the function gone the call must fail. The search reports that once and still returns
    // true with its rows.
    Exec("DROP FUNCTION vincula_romaneio()");
    TfrmHistoricoOrcamento f;
    f.Prepara();
    f.cbfilcli->SetValue("001");
    f.cdcliente->setText("   181");
    EXPECT_TRUE(f.Pesquisa());
    ASSERT_EQ(Textos().size(), 1u);
    EXPECT_EQ(Textos()[0].rfind("Erro ao executar função VINCULA_ROMANEIO. Erro: ", 0), 0u) << Textos()[0];
    EXPECT_EQ(f.Dm().qrOrcamento.RecordCount(), 6); // 181 on two rows, 182 to 185
    ambiente.Mensagens.clear();
    // Cancela ends the customer search first, so that the DAV number is tried as a new one.
    f.Cancela();
    f.ckOrcamento->setChecked(true);
    f.cbFILORC->SetValue("001");
    f.cbNUMPED->setText("00009999");
    EXPECT_FALSE(f.Pesquisa());
    EXPECT_EQ(Textos().back(), "Nenhum DAV satisfaz a condição");
    EXPECT_FALSE(f.Dm().qrOrcamento.Active());
}

TEST_F(MovimentacaoDavDb, TheSituationCycleFollowsTheStoredValueAndTheCardShowsFourDigits) {
    TfrmVendasECommerce f;
    PesquisaMarco(f);
    TDataSet& v = f.Dm().qr_Vendas;
    Linha(v, 0);
    f.AtualizaSituacoes();
    EXPECT_EQ(f.DBFLGECO->count(), 2); // "E": "F" and "E"
    // Posted to the data set but not confirmed, so the value in the database is still "E".
    Altera(v, 0, "FLGECO", "F");
    f.AtualizaSituacoes();
    EXPECT_EQ(f.DBFLGECO->count(), 2); // still by the stored "E"
    Linha(v, 3);
    f.AtualizaSituacoes();
    ASSERT_EQ(f.DBFLGECO->count(), 2); // "T": "T" and "P"
    // An item is the shown text, a tab and the stored letter. The box keeps its own order, T
    // before P, although SituacoesPermitidas gives P first.
    EXPECT_EQ(f.DBFLGECO->Items()[0], "Pagamento em Análise\tT");
    EXPECT_EQ(f.DBFLGECO->Items()[1], "Pagamento Aprovado\tP");
    EXPECT_EQ(v.FieldByName("NUMCAR").AsString().size(), 4u);
    EXPECT_TRUE(v.FieldByName("NUMCAR").ReadOnly());
}

// Each refusal is followed by Cancela and a fresh search, so that no edit from one check reaches
// the next.
TEST_F(MovimentacaoDavDb, TheConfirmationChecksRefuseAndWriteNothing) {
    TfrmVendasECommerce f;
    PesquisaMarco(f);
    TDataSet& v = f.Dm().qr_Vendas;
    // "E" without tracking code
    Altera(v, 0, "CODRAS", "");
    EXPECT_FALSE(f.Confirma());
    EXPECT_EQ(Textos().back(), "Para selecionar o estado Produto Enviado digite um Código de Rastreamento.");
    f.Cancela();
    EXPECT_EQ(Valor("SELECT CODRAS FROM KV_ORC WHERE NUMPED = '00000185'"), "BR123456789BR");
    // a six-character service code
    PesquisaMarco(f);
    Altera(v, 1, "CODSVE", "123456");
    EXPECT_FALSE(f.Confirma());
    EXPECT_EQ(Textos().back(), "O Código do Serviço dos Correios deve ter no máximo 5 dígitos.");
    f.Cancela();
    // a tracking code without date or days asks once; Cancel writes nothing
    PesquisaMarco(f);
    Altera(v, 1, "CODRAS", "BR1");
    Altera(v, 2, "CODRAS", "BR2");
    // Both rows of DAV 183 get the same code, because rows of one DAV that differ would be refused
    // before anything is saved.
    Altera(v, 3, "CODRAS", "BR2");
    ambiente.Mensagens.clear();
    ambiente.Respostas = {idCancel};
    // Cancel stops the save but keeps the edits, so the second Confirma below can write them
    // without typing them again.
    EXPECT_FALSE(f.Confirma());
    EXPECT_EQ(Textos().size(), 1u);
    ambiente.Respostas = {idOK};
    EXPECT_TRUE(f.Confirma());
    // The messages were cleared before the first Confirma, so two means one question for each
    // call.
    EXPECT_EQ(Textos().size(), 2u); // asked once for the three rows
    EXPECT_EQ(Valor("SELECT CODRAS FROM KV_ORC WHERE NUMPED = '00000184'"), "BR1");
    EXPECT_EQ(Valor("SELECT CODRAS FROM KV_ORC WHERE NUMPED = '00000183'"), "BR2");
    // only the six columns of changed DAVs
    EXPECT_EQ(Valor("SELECT SIGNAT FROM KV_ORC WHERE NUMPED = '00000185'"), "1");
    EXPECT_EQ(Valor("SELECT CODRAS FROM KV_ORC WHERE NUMPED = '00000185'"), "BR123456789BR");
    // "&Cancelar" after editing writes nothing
    f.Cancela();
    PesquisaMarco(f);
    Altera(v, 1, "PRZENT", "9");
    f.Cancela();
    EXPECT_EQ(Valor("SELECT COALESCE(PRZENT, '-') FROM KV_ORC WHERE NUMPED = '00000184'"), "-");
}

// A tracking code saves without the question only with both the sent date and the days for delivery.
TEST_F(MovimentacaoDavDb, ATrackingCodeAsksOnlyWithoutTheSentDateOrTheDays) {
    // Only the first case has both values and saves without a question; the other two lack one
    // value each.
    const struct {
        const char *Data, *Dias;
        bool Pergunta;
    } casos[] = {{"2026-04-01", "5", false}, {"2026-04-01", "", true}, {"", "5", true}};
    TfrmVendasECommerce f;
    TDataSet& v = f.Dm().qr_Vendas;
    for (const auto& c : casos) {
        SCOPED_TRACE(std::string(c.Data) + "/" + c.Dias);
        // Searched again in each round. Earlier rounds have saved their values to DAV 184, which
        // is why date and days are both set or cleared explicitly below.
        PesquisaMarco(f);
        Altera(v, 1, "CODRAS", "BR7");
        Linha(v, 1);
        v.Edit();
        if (*c.Data)
            v.FieldByName("DATENV").SetAsDateTime(EncodeDate(2026, 4, 1));
        else
            v.FieldByName("DATENV").Clear();
        v.Post();
        Altera(v, 1, "PRZENT", c.Dias);
        ambiente.Mensagens.clear();
        // With OK as the prepared answer the save succeeds in all three cases, and the number of
        // messages alone tells whether the question came.
        ambiente.Respostas = {idOK};
        EXPECT_TRUE(f.Confirma());
        EXPECT_EQ(Textos().size(), c.Pergunta ? 1u : 0u) << ::testing::PrintToString(Textos());
        // The three columns are read as one text with "-" for NULL; the second case gives
        // "BR7|2026-04-01|-".
        EXPECT_EQ(Valor("SELECT CODRAS || '|' || COALESCE(TO_CHAR(DATENV, 'YYYY-MM-DD'), '-') || '|' || "
                        "COALESCE(CAST(PRZENT AS VARCHAR), '-') FROM KV_ORC WHERE NUMPED = '00000184'"),
                  std::string("BR7|") + (*c.Data ? c.Data : "-") + "|" + (*c.Dias ? c.Dias : "-"));
        f.Cancela();
    }
}

TEST_F(MovimentacaoDavDb, TwoReceiptRowsOfOneDavMustCarryTheSameValues) {
    TfrmVendasECommerce f;
    PesquisaMarco(f);
    TDataSet& v = f.Dm().qr_Vendas;
    Altera(v, 2, "PRZENT", "3");
    // Rows 2 and 3 are the two receipts of DAV 183. With 3 against 4 there is no single value to
    // store, so Confirma refuses the save and the column stays NULL.
    Altera(v, 3, "PRZENT", "4");
    EXPECT_FALSE(f.Confirma());
    EXPECT_EQ(Textos().back(), "A DAV 001/00000183 tem linhas com valores diferentes; iguale-as antes de confirmar.");
    EXPECT_EQ(Valor("SELECT COALESCE(PRZENT, '-') FROM KV_ORC WHERE NUMPED = '00000183'"), "-");
    // Only the differing row is corrected; the edit made to row 2 survived the refusal.
    Altera(v, 3, "PRZENT", "3");
    EXPECT_TRUE(f.Confirma());
    EXPECT_EQ(Valor("SELECT PRZENT FROM KV_ORC WHERE NUMPED = '00000183'"), "3");
}

// Replica copies the selected column from the current row, so each call depends on the cursor
// being placed first: false fills all rows, true only those marked in VIRTUAL.
TEST_F(MovimentacaoDavDb, AnEmptyDateReplicatedClearsTheMarkedRowsOnly) {
    TfrmVendasECommerce f;
    PesquisaMarco(f);
    TDataSet& v = f.Dm().qr_Vendas;
    // every row gets the sent date of DAV 185
    Linha(v, 0);
    f.gr_Vendas->SetSelectedField("DATENV");
    // Called by hand after the column is selected; it enables the button and puts the column's
    // title into the menu text.
    f.EntraColuna();
    EXPECT_TRUE(f.bt_Replicar->isEnabled());
    EXPECT_EQ(f.mi_ReplicarSitTodos->text().toStdString(), "Replicar 'Data de Envio  ao Cliente' para todos");
    f.Replica(false);
    for (v.First(); !v.Eof(); v.Next())
        EXPECT_FALSE(v.FieldByName("DATENV").IsNull());
    // row 184 marked, then an empty date replicated from it
    Altera(v, 1, "VIRTUAL", "T");
    Altera(v, 1, "DATENV", "");
    // Row 1 is both source and the only marked row. Rows 0 and 2 must keep the date they received
    // in the first replication.
    Linha(v, 1);
    f.Replica(true);
    Linha(v, 0);
    EXPECT_FALSE(v.FieldByName("DATENV").IsNull());
    Linha(v, 1);
    EXPECT_TRUE(v.FieldByName("DATENV").IsNull());
    Linha(v, 2);
    EXPECT_FALSE(v.FieldByName("DATENV").IsNull());
}

TEST_F(MovimentacaoDavDb, TheHistoryButtonAsksForPermission324) {
    TfrmVendasECommerce f;
    PesquisaMarco(f);
    f.MostraHistorico();
    EXPECT_EQ(Textos().back(), "Usuário sem permissão 324 - Acesso a Movimentação de DAV .");
    // The refused call must not leave a DAV handed over for the history screen.
    EXPECT_EQ(ObtemProdutoAtual(), "");
}

} // namespace

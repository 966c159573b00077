// The renegotiation's data module against the private cluster: the demo customer's sales, the selection of
// the instalments to renegotiate, the plans' default conditions and the new schedule.
#include "sales/finance/KVDRenegocia.h"

#include "platform/db/TDbConnection.h"
#include "platform/rtl/MessageAnswerer.h"
#include "platform/testsupport/PgTestConnection.h"
#include "platform/testsupport/PgTestDatabase.h"
#include "sales/foundation/KVUDialetoBanco.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Works on the data module directly, without a screen. The cases follow the order a user would
// impose: open the customer, tick sales, filter their instalments, prepare the plans, then build
// the schedule from the current plan row. Message boxes are answered and recorded by the fixture
// itself.
class RenegociacaoSelecaoDb : public ::testing::Test {
protected:
    void SetUp() override {
        vendalo::SetTipoBancoSQL(vendalo::tbPostgreSQL);
        conn_.SetProviderName("PostgreSQL");
        korvel::test::OpenTestConnection(conn_, db_);
        conn_.ExecSQL("SELECT carrega_demo_renegociacao()");
        dm_.UsaConexao(&conn_);
    }
    void TearDown() override {
        // The module's datasets are closed while their connection is still open.
        dm_.Fecha();
        conn_.Close();
        vendalo::SetTipoBancoSQL(vendalo::tbOracle);
    }

    // Walks the dataset from first to last and leaves it at the end, so a case has to position it
    // again before reading a field.
    std::vector<std::string> Coluna(TDataSet& pDados, const char* pCampo) {
        std::vector<std::string> v;
        for (pDados.First(); !pDados.Eof(); pDados.Next())
            v.push_back(pDados.FieldByName(pCampo).AsString());
        return v;
    }
    // Sets the tick and nothing else; the cases call FiltraParcelasSelecionadas themselves to
    // apply it.
    void Marca(const std::string& pSequen) {
        ASSERT_TRUE(dm_.qrVendas.Locate("SEQUEN", {Variant(pSequen)}));
        dm_.qrVendas.Edit();
        dm_.qrVendas.FieldByName("RENEG").SetAsString("T");
        dm_.qrVendas.Post();
    }
    // Moves the plan cursor as well as reporting success. MontaSituacaoApos builds the schedule
    // for the row it stops on.
    bool Localiza(const std::string& pCodPgt) { return dm_.qrPlanos.Locate("CODPGT", {Variant(pCodPgt)}); }

    korvel::test::PgTestDatabase db_;
    TDbConnection conn_;
    TdmRenegocia dm_;
    // Must stay above respostas_, whose callback writes into it: members are created in this order
    // and destroyed in reverse.
    std::vector<TMessageRequest> caixas_;
    TMessageAnswererScope respostas_{[this](const TMessageRequest& r) {
        caixas_.push_back(r);
        return FirstButton(r.Buttons);
    }};
};

TEST_F(RenegociacaoSelecaoDb, OpenSalesOfTheCustomer) {
    ASSERT_TRUE(dm_.AbreCliente("001", " 52001"));
    EXPECT_EQ(dm_.qrClientes.FieldByName("NOMCLI").AsString(), "MARIA");
    EXPECT_EQ(Coluna(dm_.qrVendas, "SEQUEN"), (std::vector<std::string>{"0000095001", "0000095002"}));
    EXPECT_EQ(Coluna(dm_.qrVendas, "DOCUME"), (std::vector<std::string>{"001 / D1 -    501", "001 / D1 -    502"}));
    // Every open instalment of the customer but the one paid by cheque.
    EXPECT_EQ(Coluna(dm_.qrParcelas, "NUMPAR"), (std::vector<std::string>{"1", "2", "1", "2", "1"}));
    // The tick can be edited while the sale's value cannot.
    EXPECT_TRUE(dm_.qrVendas.FieldByName("VLRLIQ").ReadOnly());
    EXPECT_FALSE(dm_.qrVendas.FieldByName("RENEG").ReadOnly());
    // An unknown customer returns false and also closes the sales left open by the previous one.
    EXPECT_FALSE(dm_.AbreCliente("001", " 99999"));
    EXPECT_FALSE(dm_.qrVendas.Active());
}

TEST_F(RenegociacaoSelecaoDb, TickedSalesGiveTheInstalmentsToRenegotiate) {
    ASSERT_TRUE(dm_.AbreCliente("001", " 52001"));
    // With nothing ticked the filter returns false and leaves the list closed, so callers must
    // test the result before reading it.
    EXPECT_FALSE(dm_.FiltraParcelasSelecionadas());
    EXPECT_FALSE(dm_.qrRenegocia.Active());
    Marca("0000095001");
    Marca("0000095002");
    ASSERT_TRUE(dm_.FiltraParcelasSelecionadas());
    // Four instalments, although the customer's list above holds five: the fifth is not taken in
    // by ticking these two sales.
    EXPECT_EQ(dm_.qrRenegocia.RecordCount(), 4);
    const TSomasRenegociacao s = dm_.SomasRenegociacao();
    EXPECT_NEAR(s.Valor, 380.00, 1e-9);
    // Until a plan spreads another base over the instalments, the base equals their own values.
    EXPECT_NEAR(s.Base, 380.00, 1e-9);
    EXPECT_GT(s.Atualizado, s.Valor);

    dm_.CalculaPercentualVenda();
    std::vector<double> percentuais;
    for (dm_.qrVendas.First(); !dm_.qrVendas.Eof(); dm_.qrVendas.Next())
        percentuais.push_back(dm_.qrVendas.FieldByName("PERCENTUAL").AsFloat());
    EXPECT_EQ(percentuais, (std::vector<double>{75.0, 25.0}));
    // The module fills in the share itself, and the field must be locked again afterwards.
    EXPECT_TRUE(dm_.qrVendas.FieldByName("PERCENTUAL").ReadOnly());

    // One sale unticked: its share goes to 0 and its instalments leave the list.
    ASSERT_TRUE(dm_.qrVendas.Locate("SEQUEN", {Variant(std::string("0000095002"))}));
    dm_.qrVendas.Edit();
    dm_.qrVendas.FieldByName("RENEG").SetAsString("F");
    dm_.qrVendas.Post();
    ASSERT_TRUE(dm_.FiltraParcelasSelecionadas());
    EXPECT_EQ(Coluna(dm_.qrRenegocia, "SEQUEN"), (std::vector<std::string>{"0000095001", "0000095001"}));
}

TEST_F(RenegociacaoSelecaoDb, PlansAndTheNewSchedule) {
    ASSERT_TRUE(dm_.AbreCliente("001", " 52001"));
    Marca("0000095001");
    Marca("0000095002");
    ASSERT_TRUE(dm_.FiltraParcelasSelecionadas());
    const TSomasRenegociacao s = dm_.SomasRenegociacao();
    // A fixed date near the end of the year makes the due dates predictable and takes the schedule
    // across into 2027.
    const TDateTime hoje = EncodeDate(2026, 12, 19);
    ASSERT_TRUE(dm_.PreparaPlanos(s, hoje));
    EXPECT_EQ(Coluna(dm_.qrPlanos, "APEPGT"),
              (std::vector<std::string>{"RENEG 3X", "RENEG ATUALIZADO", "RENEG ORIGINAL"}));

    // Own values plus 10 %: 418.00; 25 % entry and three instalments.
    ASSERT_TRUE(Localiza("000901"));
    EXPECT_EQ(dm_.qrPlanos.FieldByName("QTDPAR").AsInteger(), 3);
    // 380.00 x 1.10 = 418.00, of which 25% is 104.50. The remaining 313.50 over three instalments
    // is 104.50 again.
    EXPECT_NEAR(dm_.qrPlanos.FieldByName("VLRENT").AsFloat(), 104.50, 1e-9);
    EXPECT_NEAR(dm_.qrPlanos.FieldByName("VLRPAR").AsFloat(), 104.50, 1e-9);
    EXPECT_NEAR(dm_.qrPlanos.FieldByName("OLD_VLRPAR").AsFloat(), 104.50, 1e-9);
    dm_.MontaSituacaoApos(hoje);
    // The entry takes number 1 and the plan's three instalments follow it, so QTDPAR 3 gives four
    // rows.
    EXPECT_EQ(Coluna(dm_.qrApos, "NUMPAR"), (std::vector<std::string>{"1", "2", "3", "4"}));
    dm_.qrApos.First();
    // The entry is due on the day of the renegotiation itself, and the next row one month later.
    EXPECT_EQ(dm_.qrApos.FieldByName("DATVEN").AsDateTime().Val, hoje.Val);
    EXPECT_EQ(dm_.qrApos.FieldByName("SUBPAR").AsString(), " 0");
    EXPECT_EQ(dm_.qrApos.FieldByName("FLGEST").AsString(), "A");
    dm_.qrApos.Next();
    EXPECT_EQ(dm_.qrApos.FieldByName("DATVEN").AsDateTime().Val, EncodeDate(2027, 1, 19).Val);
    // In the new schedule the value can be changed by hand, but the numbering cannot.
    EXPECT_FALSE(dm_.qrApos.FieldByName("VLRPAR").ReadOnly());
    EXPECT_TRUE(dm_.qrApos.FieldByName("NUMPAR").ReadOnly());

    // No entry: the schedule starts with the instalment dated DATSEG. One payment, so that no rounding remainder
    // is left for the entry.
    conn_.ExecSQL("UPDATE kv_pla SET paride = 1 WHERE codpgt = '000902'");
    // The plans are prepared again because the change was made in the table, behind the rows
    // already loaded.
    ASSERT_TRUE(dm_.PreparaPlanos(s, hoje));
    ASSERT_TRUE(Localiza("000902"));
    EXPECT_NEAR(dm_.qrPlanos.FieldByName("VLRENT").AsFloat(), 0, 1e-9);
    const TDateTime datSeg = dm_.qrPlanos.FieldByName("DATSEG").AsDateTime();
    // DATSEG falls 61 days after 19 December 2026.
    EXPECT_EQ(datSeg.Val, EncodeDate(2027, 2, 18).Val);
    EXPECT_EQ(dm_.qrPlanos.FieldByName("QTDPAR").AsInteger(), 1);
    dm_.MontaSituacaoApos(hoje);
    dm_.qrApos.First();
    // Without an entry there is no row for today, so number 1 goes to the instalment due on
    // DATSEG.
    EXPECT_EQ(dm_.qrApos.FieldByName("NUMPAR").AsInteger(), 1);
    EXPECT_EQ(dm_.qrApos.FieldByName("DATVEN").AsDateTime().Val, datSeg.Val);

    // The base of an updated-values plan shared by the instalments' updated values.
    dm_.DistribuiValorBase(dm_.qrPlanos.FieldByName("VLRBASE").AsFloat(), s.Atualizado);
    EXPECT_NEAR(dm_.SomasRenegociacao().Base, dm_.qrPlanos.FieldByName("VLRBASE").AsFloat(), 1e-6);
}

TEST_F(RenegociacaoSelecaoDb, NoPlanForRenegotiation) {
    conn_.ExecSQL("UPDATE kv_pla SET renego = 'F'");
    ASSERT_TRUE(dm_.AbreCliente("001", " 52001"));
    // Empty sums are enough here, since the lack of plans is reported whatever the amounts are.
    EXPECT_FALSE(dm_.PreparaPlanos({}, EncodeDate(2026, 12, 19)));
    ASSERT_EQ(caixas_.size(), 1U);
    EXPECT_EQ(caixas_[0].Text, "Não existem planos configurados para renegociação.");
    EXPECT_EQ(caixas_[0].Caption, "Aviso.");
}

} // namespace

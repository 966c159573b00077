// The plan arithmetic of the DAV document on its own datasets: a plan row of the list and the header.
#include "sales/dav/DocumentoPedix.h"

#include "platform/data/TDataSet.h"
#include "platform/rtl/TDateTime.h"
#include "platform/testsupport/PgTestConnection.h"
#include "platform/testsupport/PgTestDatabase.h"
#include "platform/testsupport/TestSql.h"
#include "sales/dav/KVDPEDIX.h"
#include "sales/dav/tests/PedixTesteBanco.h"
#include "sales/dav/tests/TelaPedixRegistrada.h"
#include "sales/foundation/KVDDB.h"
#include "sales/foundation/KVUDialetoBanco.h"
#include "sales/shell/Sessao.h"
#include "sales/shell/tests/AmbienteShell.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using korvel::test::TAmbienteShell;

class PlanoPedix : public ::testing::Test {
protected:
    void SetUp() override {
        AbreBancoDocumentoPedix(db);
        Sessao().FilialAtual = "001";
        doc = std::make_unique<TDocumentoPedix>(tela, dmGeral().Db);
        TdmPedix& dm = doc->Dados();
        dm.AbreQueryPedido("001", "O", "00000012");
        dm.qr_Plano.Close();
        dm.qr_Plano.Open();
        ASSERT_FALSE(dm.qr_Pedido.IsEmpty());
        ASSERT_FALSE(dm.qr_Plano.IsEmpty());
    }
    void TearDown() override {
        doc.reset();
        dmGeral().Db.Close();
    }
    void Exec(const std::string& sql) { korvel::test::Exec(dmGeral().Db, sql); }
    double Valor(TDataSet& d, const char* campo) { return d.FieldByName(campo).AsFloat(); }

    // The plan-list form on the current plan row, with the row's PRIIDE and PARIDE set first.
    bool CalculaLinha(int praide, int paride, double priide, double de1ide, bool entvlr, const TSomasPlano& totais) {
        TDataSet& plano = doc->Dados().qr_Plano;
        plano.Edit();
        plano.FieldByName("PRIIDE").SetAsFloat(priide);
        plano.FieldByName("PARIDE").SetAsInteger(paride);
        const bool ok = doc->CalculeTotaisPlano(plano, false, true, praide, paride, priide, de1ide, false, entvlr,
                                                "PED_QTDPAR", "PED_VLRENT", "PED_DATPRI", "PED_VLRPAR", "", "", "", "",
                                                "VLRSAD", true, true, false, totais);
        plano.Post();
        return ok;
    }

    TAmbienteShell ambiente;
    korvel::test::PgTestDatabase db{DemoPedix()};
    korvel::test::TTelaPedixRegistrada tela;
    std::unique_ptr<TDocumentoPedix> doc;
};

TEST_F(PlanoPedix, PlanRowReceivesItsValuesOrKeepsThemWhenTheInstallmentIsNegative) {
    TDataSet& h = doc->Dados().qr_Pedido;
    h.Edit();
    h.FieldByName("VLRSAD").SetAsFloat(0);
    h.FieldByName("VLRFRE").SetAsFloat(0);
    h.Post();
    TDataSet& plano = doc->Dados().qr_Plano;

    ASSERT_TRUE(CalculaLinha(30, 4, 25, 0, false, {1000, 0, 0, 0}));
    EXPECT_TRUE(doc->FTotaisPlanoOk);
    EXPECT_EQ(plano.FieldByName("PED_QTDPAR").AsInteger(), 3);
    EXPECT_DOUBLE_EQ(Valor(plano, "PED_VLRENT"), 250.00);
    EXPECT_DOUBLE_EQ(Valor(plano, "PED_VLRPAR"), 250.00);
    EXPECT_DOUBLE_EQ(plano.FieldByName("PED_DATPRI").AsDateTime(), Date() + 30);

    // The row's own PRIIDE gives the divisor: three equal payments.
    ASSERT_TRUE(CalculaLinha(0, 3, 33, 0, false, {100, 0, 0, 0}));
    EXPECT_EQ(plano.FieldByName("PED_QTDPAR").AsInteger(), 2);
    EXPECT_DOUBLE_EQ(Valor(plano, "PED_VLRENT"), 33.34);
    EXPECT_DOUBLE_EQ(Valor(plano, "PED_VLRPAR"), 33.33);
    EXPECT_DOUBLE_EQ(plano.FieldByName("PED_DATPRI").AsDateTime(), Date());

    // An entry of 5,000.00 on 1,000.00: nothing written, the row keeps the last values.
    EXPECT_FALSE(CalculaLinha(10, 3, 5000, 0, true, {1000, 0, 0, 0}));
    EXPECT_FALSE(doc->FTotaisPlanoOk);
    EXPECT_EQ(plano.FieldByName("PED_QTDPAR").AsInteger(), 2);
    EXPECT_DOUBLE_EQ(Valor(plano, "PED_VLRENT"), 33.34);
    EXPECT_DOUBLE_EQ(plano.FieldByName("PED_DATPRI").AsDateTime(), Date());
}

// The worked examples of the plan arithmetic, on a plan row as the plan list computes it (the header's own plan
// giving the planned entry of the surcharge base), and on the header when it keeps its values.
TEST_F(PlanoPedix, WorkedExamplesOfThePlanArithmetic) {
    struct Caso {
        const char* Nome;
        int PraIde, ParIde;
        double PriIde, De1Ide;
        bool JurTot, EntVlr;
        double Itens, Promocao, PriIdeDav;
        int Parcelas;
        double Entrada, Parcela, DescAcr;
    };
    const Caso casos[] = {
        {"entry of 25 %", 30, 4, 25, 0, false, false, 1000, 0, 0, 3, 250.00, 250.00, 0},
        // without an entry the plan's three payments share the amount, the first (due on the first due date)
        // taking the remainder, in the entry's place
        {"no entry, 100.00", 0, 3, 0, 0, false, false, 100, 0, 0, 2, 33.34, 33.33, 0},
        {"no entry, 200.00", 0, 3, 0, 0, false, false, 200, 0, 0, 2, 66.66, 66.67, 0},
        // three equal payments within a cent, the remainder in the entry
        {"three equal payments", 0, 3, 33, 0, false, false, 100, 0, 0, 2, 33.34, 33.33, 0},
        {"entry as an installment", 0, 3, -1, 0, false, false, 300, 0, 0, 3, 99.99, 66.67, 0},
        {"cash discount", 0, 1, 100, -5, true, false, 200, 50, 0, 0, 192.50, 0, -7.50},
        {"surcharge without the planned entry", 0, 5, 20, 3, false, false, 1000, 0, 20, 4, 204.80, 204.80, 24.00},
        {"surcharge on the whole", 0, 5, 20, 3, true, false, 1000, 0, 20, 4, 206.00, 206.00, 30.00},
        // no entry to carry the promoted part: the whole amount is split
        {"promoted items without an entry", 0, 4, 0, 0, false, false, 1000, 200, 0, 3, 250.00, 250.00, 0},
        // an entry of its own takes the promoted part held out of the split
        {"promoted items with an entry", 0, 4, 25, 0, false, false, 1000, 200, 0, 3, 450.01, 183.33, 0},
        {"the dav's own planned entry", 0, 5, 50, 10, false, false, 1000, 0, 20, 4, 540.00, 135.00, 80.00},
        {"entry value", 0, 3, 150, 0, false, true, 450, 0, 0, 2, 150.00, 150.00, 0},
    };
    TDataSet& h = doc->Dados().qr_Pedido;
    TDataSet& plano = doc->Dados().qr_Plano;
    for (const Caso& c : casos) {
        h.Edit();
        for (const char* campo : {"VLRSAD", "VLRFRE", "TOTSUB", "TOTVLRIPIFRE"})
            h.FieldByName(campo).SetAsFloat(0);
        h.FieldByName("TOTITE").SetAsFloat(c.Itens);
        h.FieldByName("PLA_PRIIDE").SetAsFloat(c.PriIdeDav);
        h.Post();
        plano.Edit();
        plano.FieldByName("PRIIDE").SetAsFloat(c.PriIde);
        plano.FieldByName("PARIDE").SetAsInteger(c.ParIde);
        ASSERT_TRUE(doc->CalculeTotaisPlano(plano, false, true, c.PraIde, c.ParIde, c.PriIde, c.De1Ide, c.JurTot,
                                            c.EntVlr, "PED_QTDPAR", "PED_VLRENT", "PED_DATPRI", "PED_VLRPAR", "", "",
                                            "", "", "VLRSAD", true, true, false, {c.Itens, 0, 0, c.Promocao}))
            << c.Nome;
        EXPECT_EQ(plano.FieldByName("PED_QTDPAR").AsInteger(), c.Parcelas) << c.Nome;
        EXPECT_DOUBLE_EQ(Valor(plano, "PED_VLRENT"), c.Entrada) << c.Nome;
        EXPECT_DOUBLE_EQ(Valor(plano, "PED_VLRPAR"), c.Parcela) << c.Nome;
        EXPECT_DOUBLE_EQ(plano.FieldByName("PED_DATPRI").AsDateTime(), Date() + c.PraIde) << c.Nome;
        // entry and installments pay the amount with its discount or surcharge, to the cent
        EXPECT_NEAR(c.Entrada + c.Parcelas * c.Parcela, c.Itens + c.DescAcr, 0.001) << c.Nome;
        plano.Post();
    }
}

TEST_F(PlanoPedix, HeaderWithoutIdealKeepsItsValuesRoundedAgain) {
    TDataSet& h = doc->Dados().qr_Pedido;
    const TDateTime vencimento = EncodeDate(2027, 3, 10);
    h.Edit();
    h.FieldByName("QTDPAR").SetAsInteger(2);
    h.FieldByName("SINAL").SetAsFloat(10.004);
    h.FieldByName("VLRPAR").SetAsFloat(45.5);
    h.FieldByName("VLRDES").SetAsFloat(-3);
    h.FieldByName("TAXDES").SetAsFloat(1.5);
    h.FieldByName("VLRDES_DESC").SetAsFloat(3);
    h.FieldByName("DATPRI").SetAsDateTime(vencimento);
    ASSERT_TRUE(doc->CalculeTotaisPlano(h, false, false, 30, 6, 10, -5, false, false, "QTDPAR", "SINAL", "DATPRI",
                                        "VLRPAR", "VLRDES", "TAXDES", "VLRDES_DESC", "VLRDES_ACRE", "VLRSAD", false,
                                        false, false, {1000, 0, 0, 0}));
    EXPECT_EQ(h.FieldByName("QTDPAR").AsInteger(), 2);
    EXPECT_DOUBLE_EQ(Valor(h, "SINAL"), 10.00);
    EXPECT_DOUBLE_EQ(Valor(h, "VLRPAR"), 45.50);
    EXPECT_DOUBLE_EQ(Valor(h, "VLRDES"), -3.00);
    EXPECT_DOUBLE_EQ(Valor(h, "TAXDES"), 1.50);
    EXPECT_DOUBLE_EQ(Valor(h, "VLRDES_DESC"), 3.00);
    EXPECT_DOUBLE_EQ(h.FieldByName("DATPRI").AsDateTime(), vencimento);

    // No discount left: its rate and both halves are cleared.
    h.FieldByName("VLRDES").SetAsFloat(0);
    ASSERT_TRUE(doc->CalculeTotaisPlano(h, false, false, 30, 6, 10, -5, false, false, "QTDPAR", "SINAL", "DATPRI",
                                        "VLRPAR", "VLRDES", "TAXDES", "VLRDES_DESC", "VLRDES_ACRE", "VLRSAD", false,
                                        false, false, {1000, 0, 0, 0}));
    EXPECT_DOUBLE_EQ(Valor(h, "TAXDES"), 0);
    EXPECT_DOUBLE_EQ(Valor(h, "VLRDES_DESC"), 0);
    EXPECT_DOUBLE_EQ(Valor(h, "VLRDES_ACRE"), 0);
    h.Cancel();
}

TEST_F(PlanoPedix, IdealEntryOfTheDavsPlan) {
    TDataSet& h = doc->Dados().qr_Pedido;
    const double v = Valor(h, "TOTITE") + Valor(h, "TOTSUB") + Valor(h, "TOTVLRIPIFRE");
    ASSERT_GT(v, 0);
    h.Edit();
    h.FieldByName("PLA_JURTOT").SetAsFloat(0);
    h.FieldByName("PLA_PRIIDE").SetAsInteger(20);
    EXPECT_DOUBLE_EQ(doc->EntradaIdeal(), v * 20 / 100);
    // An equal-split value is still taken as a percentage.
    h.FieldByName("PLA_PRIIDE").SetAsInteger(-1);
    EXPECT_DOUBLE_EQ(doc->EntradaIdeal(), -v / 100);
    h.FieldByName("PLA_JURTOT").SetAsFloat(1);
    EXPECT_DOUBLE_EQ(doc->EntradaIdeal(), 0);
    h.Cancel();
}

} // namespace

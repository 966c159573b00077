// The renegotiation screen offscreen against the private cluster, the boxes answered by the shell environment.
#include "sales/finance/KVFRenegocia.h"

#include "platform/db/TDbConnection.h"
#include "platform/rtl/MessageAnswerer.h"
#include "platform/testsupport/PgTestConnection.h"
#include "platform/testsupport/PgTestDatabase.h"
#include "platform/ui/TDbGrid.h"
#include "sales/customers/BuscaParceiro.h"
#include "sales/foundation/KVUDialetoBanco.h"
#include "sales/shell/tests/AmbienteShell.h"

#include <QLineEdit>
#include <QToolButton>

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

class RenegociacaoTelaDb : public ::testing::Test {
protected:
    void SetUp() override {
        vendalo::SetTipoBancoSQL(vendalo::tbPostgreSQL);
        ambiente_ = std::make_unique<korvel::test::TAmbienteShell>();
        conn_.SetProviderName("PostgreSQL");
        korvel::test::OpenTestConnection(conn_, db_);
        conn_.ExecSQL("SELECT carrega_demo_renegociacao()");
        conn_.ExecSQL("INSERT INTO kv_cli (filcli, codcli, nomcli) VALUES ('001', ' 52002', 'SEM DIVIDAS')");
        anterior_ = DefineBuscaParceiro([](TTipoBuscaParceiro, std::string&, std::string&, bool) { return true; });
        tela_ = std::make_unique<TfrmRenegocia>();
        tela_->UsaConexao(&conn_);
    }
    void TearDown() override {
        tela_.reset();
        DefineBuscaParceiro(anterior_);
        ambiente_.reset();
        conn_.Close();
        vendalo::SetTipoBancoSQL(vendalo::tbOracle);
    }

    void Marca(const std::string& pSequen) {
        TDataSet& v = tela_->dm().qrVendas;
        ASSERT_TRUE(v.Locate("SEQUEN", {Variant(pSequen)}));
        v.Edit();
        v.FieldByName("RENEG").SetAsString("T");
        v.Post();
        tela_->SelecaoAlterada();
    }

    korvel::test::PgTestDatabase db_;
    TDbConnection conn_;
    std::unique_ptr<korvel::test::TAmbienteShell> ambiente_;
    TBuscaParceiro anterior_;
    std::unique_ptr<TfrmRenegocia> tela_;
};

TEST_F(RenegociacaoTelaDb, ACustomerWithoutOpenInstalments) {
    tela_->CarregaCliente("001", "52002");
    ASSERT_EQ(ambiente_->Mensagens.size(), 1U);
    EXPECT_EQ(ambiente_->Mensagens[0].Text, "O Cliente não possui parcelas para renegociar.");
    EXPECT_FALSE(tela_->dm().qrVendas.Active());
    EXPECT_FALSE(tela_->btDesfaz->isEnabled());
}

TEST_F(RenegociacaoTelaDb, TickedSalesBuildTheScheduleAndUntickingClosesIt) {
    tela_->CarregaCliente("001", "52001");
    EXPECT_EQ(tela_->DBNOMPAR->text().toStdString(), "MARIA");
    Marca("0000095001");
    Marca("0000095002");
    EXPECT_EQ(tela_->dm().qrRenegocia.RecordCount(), 4);
    EXPECT_TRUE(tela_->dm().qrApos.Active());
    EXPECT_FALSE(tela_->dm().qrApos.IsEmpty());
    EXPECT_TRUE(tela_->btOk->isEnabled());
    EXPECT_FALSE(tela_->edTotal->text().isEmpty());

    // Desfaz asks; No keeps the schedule.
    ambiente_->Respostas = {idNo};
    tela_->btDesfazClick();
    ASSERT_FALSE(ambiente_->Mensagens.empty());
    EXPECT_EQ(ambiente_->Mensagens.back().Text, "Foram inseridos dados. Deseja abandonar as alterações?");
    EXPECT_TRUE(tela_->dm().qrApos.Active());

    // Unticking every sale closes both lists and disables OK.
    for (const char* s : {"0000095001", "0000095002"}) {
        TDataSet& v = tela_->dm().qrVendas;
        ASSERT_TRUE(v.Locate("SEQUEN", {Variant(std::string(s))}));
        v.Edit();
        v.FieldByName("RENEG").SetAsString("F");
        v.Post();
        tela_->SelecaoAlterada();
    }
    EXPECT_FALSE(tela_->dm().qrRenegocia.Active());
    EXPECT_FALSE(tela_->dm().qrApos.Active());
    EXPECT_FALSE(tela_->btOk->isEnabled());
}

} // namespace

// The renegotiation screen offscreen against the private cluster, the boxes answered by the shell environment.
#include "sales/finance/KVFRenegocia.h"

#include "platform/db/TDbConnection.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/MessageAnswerer.h"
#include "platform/testsupport/PgTestConnection.h"
#include "platform/testsupport/PgTestDatabase.h"
#include "platform/ui/TDbEdit.h"
#include "platform/ui/TDbGrid.h"
#include "platform/ui/TMappedComboBox.h"
#include "sales/customers/BuscaParceiro.h"
#include "sales/foundation/KVUDialetoBanco.h"
#include "sales/shell/tests/AmbienteShell.h"

#include <QAbstractItemModel>
#include <QComboBox>
#include <QLineEdit>
#include <QToolButton>

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

// Operates the screen's controls and handlers and checks what the user would see: messages,
// enabled buttons, list columns, cell colours and dates. A change made in code is followed by a
// call to the matching handler, because the cases do not rely on events. The schedule follows from
// the ticked sales and the chosen plan.
class RenegociacaoTelaDb : public ::testing::Test {
protected:
    void SetUp() override {
        vendalo::SetTipoBancoSQL(vendalo::tbPostgreSQL);
        ambiente_ = std::make_unique<korvel::test::TAmbienteShell>();
        conn_.SetProviderName("PostgreSQL");
        korvel::test::OpenTestConnection(conn_, db_);
        conn_.ExecSQL("SELECT carrega_demo_renegociacao()");
        // A customer with no sales at all, for the case where there is nothing to renegotiate.
        conn_.ExecSQL("INSERT INTO kv_cli (filcli, codcli, nomcli) VALUES ('001', ' 52002', 'SEM DIVIDAS')");
        // Accepts the partner as given, so loading a customer never waits for a search window.
        anterior_ = DefineBuscaParceiro([](TTipoBuscaParceiro, std::string&, std::string&, bool) { return true; });
        tela_ = std::make_unique<TfrmRenegocia>();
        tela_->UsaConexao(&conn_);
        Sessao().FilialAtual = "001";
        TStringList series;
        series.Add("Renegociação\tRN");
        tela_->cb_Codser->SetItems(series);
        tela_->cb_Codser->SetValue("RN");
    }
    void TearDown() override {
        // The screen is destroyed before the environment and the connection it uses, and the
        // dialect returns to the Oracle default last.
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
        // Without this call the tick would stay in the dataset and neither the instalment list nor
        // the schedule would follow it.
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
    // The refused customer leaves no sales open and nothing to undo.
    EXPECT_FALSE(tela_->dm().qrVendas.Active());
    EXPECT_FALSE(tela_->btDesfaz->isEnabled());
}

TEST_F(RenegociacaoTelaDb, TickedSalesBuildTheScheduleAndUntickingClosesIt) {
    tela_->CarregaCliente("001", "52001");
    EXPECT_EQ(tela_->DBNOMPAR->text().toStdString(), "MARIA");
    Marca("0000095001");
    Marca("0000095002");
    EXPECT_EQ(tela_->dm().qrRenegocia.RecordCount(), 4);
    // No plan has been chosen by the case: ticking sales is enough for the screen to build a
    // schedule with a plan of its own choice.
    EXPECT_TRUE(tela_->dm().qrApos.Active());
    EXPECT_FALSE(tela_->dm().qrApos.IsEmpty());
    EXPECT_TRUE(tela_->btOk->isEnabled());
    EXPECT_FALSE(tela_->edTotal->text().isEmpty());

    // Desfaz asks; No keeps the schedule.
    ambiente_->Respostas = {idNo};
    tela_->btDesfazClick();
    // The last message is the one examined, so that boxes shown earlier in the case do not matter.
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
        // The selection is applied after each untick, as in the screen, so the first pass still
        // leaves one sale selected and the second leaves none.
        tela_->SelecaoAlterada();
    }
    EXPECT_FALSE(tela_->dm().qrRenegocia.Active());
    EXPECT_FALSE(tela_->dm().qrApos.Active());
    EXPECT_FALSE(tela_->btOk->isEnabled());
}

// The plan drop-down's columns, the base column by the plan's kind, the cell colours and the first due date.
TEST_F(RenegociacaoTelaDb, PlanListBaseColumnColoursAndTheFirstDueDate) {
    tela_->CarregaCliente("001", "52001");
    Marca("0000095001");
    auto* lista = tela_->cb_Plano->model();
    ASSERT_EQ(lista->columnCount(), 6);
    EXPECT_EQ(lista->headerData(2, Qt::Horizontal).toString().toStdString(), "Data 1ª parcela");
    EXPECT_EQ(lista->headerData(5, Qt::Horizontal).toString().toStdString(), "Valor Entrada");
    const int linha3x = tela_->cb_Plano->findText("RENEG 3X");
    // findText gives -1 when the plan is missing, and the row is used as an index below.
    ASSERT_GE(linha3x, 0);
    EXPECT_EQ(lista->index(linha3x, 1).data().toString().toStdString(), "Renegociação em três vezes");

    struct Caso {
        const char* Plano;
        bool Base;
    };
    // The order matters: RENEG 3X comes last and so remains the chosen plan for the rest of the
    // case, including its conditions and date limits.
    for (const Caso& c : {Caso{"RENEG ATUALIZADO", true}, Caso{"RENEG 3X", false}}) {
        tela_->cb_Plano->setCurrentText(c.Plano);
        tela_->cb_PlanoClick();
        EXPECT_EQ(tela_->ColunaBaseVisivel(), c.Base) << c.Plano;
    }
    // after choosing, the list shows the chosen plan's conditions
    EXPECT_EQ(lista->index(linha3x, 3).data().toString().toStdString(), "2");
    // The amount is shown with a decimal comma, so it is compared as displayed text.
    EXPECT_EQ(lista->index(linha3x, 4).data().toString().toStdString(), "100,00");

    TdmRenegocia& d = tela_->dm();
    const QPalette& cores = tela_->palette();
    d.qrApos.First();
    // The editable value has a colour of its own, while the branch code takes the button colour.
    EXPECT_EQ(tela_->grdAposReneg->CellColor(d.qrApos.FieldByName("VLRPAR")), cores.color(QPalette::ToolTipBase));
    EXPECT_EQ(tela_->grdAposReneg->CellColor(d.qrApos.FieldByName("CODFIL")), cores.color(QPalette::Button));
    // Both cursors are put on the same sale, because an instalment is highlighted when it belongs
    // to the sale current in the other grid. The ticked sale 0000095001 gets the plain colour
    // further down, so the tick plays no part.
    ASSERT_TRUE(d.qrVendas.Locate("SEQUEN", {Variant(std::string("0000095002"))}));
    ASSERT_TRUE(d.qrParcelas.Locate("SEQUEN", {Variant(std::string("0000095002"))}));
    EXPECT_EQ(tela_->grdParcelas->CellColor(d.qrParcelas.FieldByName("VLRPAR")), cores.color(QPalette::Mid));
    ASSERT_TRUE(d.qrParcelas.Locate("SEQUEN", {Variant(std::string("0000095001"))}));
    EXPECT_EQ(tela_->grdParcelas->CellColor(d.qrParcelas.FieldByName("VLRPAR")), cores.color(QPalette::Button));
    EXPECT_EQ(tela_->grdVendas->CellColor(d.qrVendas.FieldByName("DOCUME")), cores.color(QPalette::Button));

    // The first due date typed: the second follows it one month on; refused dates keep the accepted one.
    const TDateTime hoje = DateOf(Now());
    const TDateTime aceita = DateOf(d.qrPlanos.FieldByName("DATPRI").AsDateTime());
    // Imitates typing a date and leaving the field. setText clears the edit's modified mark, so
    // the mark is set afterwards; then come the change handler, the write to the record and the
    // exit handler. Messages are cleared first, so each call is judged by its own.
    auto digita = [&](TDateTime pData) {
        ambiente_->Mensagens.clear();
        const QString texto = QString::fromStdString(FormatDateTime("dd/mm/yyyy", pData));
        tela_->ed_PriPar->setText(texto);
        tela_->ed_PriPar->setModified(true);
        tela_->ed_PriParChange(texto);
        tela_->ed_PriPar->UpdateRecord();
        tela_->ed_PriParExit();
    };
    digita(hoje + 40);
    ASSERT_EQ(ambiente_->Mensagens.size(), 1U);
    EXPECT_EQ(ambiente_->Mensagens[0].Text, "A data da primeira parcela está fora dos limites deste plano.");
    EXPECT_EQ(DateOf(d.qrPlanos.FieldByName("DATPRI").AsDateTime()).Val, aceita.Val);
    // The refused date must not leave the plan row in edit mode, or it could still be posted
    // later.
    EXPECT_EQ(d.qrPlanos.State(), dsBrowse);
    digita(hoje - 1);
    ASSERT_EQ(ambiente_->Mensagens.size(), 1U);
    EXPECT_EQ(ambiente_->Mensagens[0].Text, "A data da primeira parcela deve ser maior ou igual a hoje.");
    // Drops any edit still pending from the refused date before the next one is typed.
    d.qrPlanos.Cancel();
    digita(hoje + 10);
    EXPECT_TRUE(ambiente_->Mensagens.empty()) << ambiente_->Mensagens.front().Text;
    // IncMonth keeps the day of the month and shortens it where the month is too short: 31 January
    // gives the last day of February. Adding 30 days would not match.
    EXPECT_EQ(DateOf(d.qrPlanos.FieldByName("DATSEG").AsDateTime()).Val, IncMonth(hoje + 10).Val);
    d.qrApos.First();
    // The accepted date reaches the schedule too, without choosing the plan again: the first row
    // takes the typed date and the second the one a month on.
    EXPECT_EQ(DateOf(d.qrApos.FieldByName("DATVEN").AsDateTime()).Val, TDateTime(hoje + 10).Val);
    d.qrApos.Next();
    EXPECT_EQ(DateOf(d.qrApos.FieldByName("DATVEN").AsDateTime()).Val, IncMonth(hoje + 10).Val);
    EXPECT_TRUE(tela_->ed_SegPar->isEnabled());
}

} // namespace

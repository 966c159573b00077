// The simplified sales history on the private cluster.
#include "sales/dialogs/KVFLCHIVENSIM.h"

#include "platform/db/TDbQuery.h"
#include "platform/testsupport/PgTestConnection.h"
#include "platform/testsupport/PgTestDatabase.h"
#include "platform/ui/ModalDialog.h"
#include "platform/ui/OptionalDateEdit.h"
#include "platform/ui/TMappedComboBox.h"
#include "sales/dialogs/tests/ConsultaTeste.h"
#include "sales/foundation/KVDDB.h"
#include "sales/foundation/KVUDialetoBanco.h"
#include "sales/shell/KVFDUMMY.h"
#include "sales/shell/KVFPRINC.h"
#include "sales/shell/Sessao.h"
#include "sales/shell/tests/AmbienteShell.h"
#include "sales/shell/tests/VigiaModal.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>

#include <gtest/gtest.h>

namespace {

using korvel::test::TAmbienteShell;
using korvel::test::TVigiaModal;

// These tests drive the simplified sales history form over demo sales, moving between its two
// states: choosing filters and showing results. A search from the filter state either stops with a
// message or opens the sale, item and installment queries and locks the filters; cancelling closes
// the results and unlocks them. The form starts from the period kept in the session and writes it
// back when closed. Limpa brings the form back to the filter state with nothing ticked, so one
// test can run several searches in a row.
class HistoricoVendas : public ::testing::Test {
protected:
    void SetUp() override {
        vendalo::SetTipoBancoSQL(vendalo::tbPostgreSQL);
        korvel::test::OpenTestConnection(frm.DBGeral, db);
        frm.DBGeral.ExecSQL("SELECT carrega_demo_dav_clientes()");
        // This connection is shared outside the fixture, so it is closed before its provider
        // changes and then reopened on the same test database as frm.DBGeral.
        dmGeral().Db.Close();
        dmGeral().Db.SetProviderName("PostgreSQL");
        korvel::test::OpenTestConnection(dmGeral().Db, db);
        Sessao().PrimeiroDiaMes = EncodeDate(2026, 3, 1);
        Sessao().DataInicial = EncodeDate(2026, 3, 31);
    }
    void TearDown() override {
        dmGeral().Db.Close();
        vendalo::SetTipoBancoSQL(vendalo::tbOracle);
    }
    std::vector<std::string> Textos() const { return korvel::test::Textos(ambiente); }
    // A closed dataset gives an empty list, the same as one without rows, so tests that need the
    // difference check Active() too. The cursor is left on the first row, and later field reads
    // depend on that.
    std::vector<std::string> Coluna(TDataSet& pDados, const char* pCampo) {
        std::vector<std::string> v;
        if (!pDados.Active())
            return v;
        for (pDados.First(); !pDados.Eof(); pDados.Next())
            v.push_back(pDados.FieldByName(pCampo).AsString());
        pDados.First();
        return v;
    }
    // Cancelling comes first because the filter panel is disabled while results are shown.
    // Messages are cleared last, so anything raised on the way does not leak into the next check.
    void Limpa() {
        if (!h.Filtrando())
            h.btCancelarClick();
        for (QCheckBox* c : {h.chkFilial, h.chkParceiro, h.chkDocumento, h.chkPeriodo, h.chkVendedor})
            c->setChecked(false);
        ambiente.Mensagens.clear();
    }

    TAmbienteShell ambiente;
    TDUMMY dummy;
    TfrmMenu frm;
    korvel::test::PgTestDatabase db;
    TfrmHistVenSim h{&frm.DBGeral};
};

TEST_F(HistoricoVendas, TheBranchAloneAsksBeforeTheLongSearchAndTheDocumentDoesNot) {
    std::string filial, cliente;
    TVigiaModal<TfrmHistVenSim> vigia({[&](TfrmHistVenSim& d) {
        filial = d.chkFilial->isChecked() ? d.cbFilial->Value() : "";
        cliente = d.chkParceiro->isChecked() ? d.ednome->text().toStdString() : "";
        QDir().mkpath(QString(KORVEL_BINARY_DIR) + "/screenshots");
        d.grab().save(QString(KORVEL_BINARY_DIR) + "/screenshots/historico_vendas.png");
        d.btCancelar->setEnabled(false);
        d.done(QDialog::Rejected);
    }});
    h.MostraHistorico("001", "001", " 41230");
    EXPECT_EQ(filial, "001");
    EXPECT_EQ(cliente, "ANA");
    Limpa();
    h.chkFilial->setChecked(true);
    h.cbFilial->SetValue("001");
    // Queues the reply to the long-search question. Answering No must leave the form choosing
    // filters with the sale query unopened.
    ambiente.Respostas = {idNo};
    h.btPesquisarClick();
    EXPECT_EQ(Textos(), (std::vector<std::string>{"Essa pesquisa fará uma busca demorada. Deseja continuar?"}));
    EXPECT_TRUE(h.Filtrando());
    EXPECT_FALSE(h.dm.qr_Venda.Active());
    // with the whole document: no question; the number is searched right-aligned
    ambiente.Mensagens.clear();
    h.chkDocumento->setChecked(true);
    h.edSerDoc->setText("D1");
    h.edEcfDoc->setText("001");
    h.edNumDoc->setText("123");
    h.btPesquisarClick();
    EXPECT_TRUE(Textos().empty());
    // The number is padded on the left to six characters, '123' becoming three blanks and 123,
    // while the ECF '001' already fills its field and stays as typed.
    EXPECT_EQ(h.edNumDoc->text().toStdString(), "   123");
    EXPECT_EQ(h.edEcfDoc->text().toStdString(), "001");
    EXPECT_FALSE(h.Filtrando());
    EXPECT_FALSE(h.pnFiltros->isEnabled());
    // the plan code of two branches still lists the sale once, with the plan of its branch
    EXPECT_EQ(Coluna(h.dm.qr_Venda, "SEQUEN"), (std::vector<std::string>{"0000090001"}));
    EXPECT_EQ(Coluna(h.dm.qr_Venda, "DESPGT"), (std::vector<std::string>{"Dez vezes loja"}));
    EXPECT_EQ(Coluna(h.dm.qr_Venda, "APEUSU"), (std::vector<std::string>{"VENDE"}));
    // the kit component is not listed; quantities delivered and unit values come along
    EXPECT_EQ(Coluna(h.dm.qr_Item, "NUMITE"), (std::vector<std::string>{"1", "2"}));
    // Coluna has just returned the item query to its first row, so this quantity and the unit
    // value below belong to item 1.
    EXPECT_EQ(h.dm.qr_Item.FieldByName("QTDENT").AsFloat(), 1);
    EXPECT_EQ(h.dm.qr_Item.FieldByName("VLRUNI").AsFloat(), 100);
    EXPECT_EQ(Coluna(h.dm.qr_Parcela, "PARCELA"), (std::vector<std::string>{"1 ", "2 "}));
    h.btCancelarClick();
    EXPECT_TRUE(h.Filtrando());
    EXPECT_FALSE(h.dm.qr_Venda.Active());
}

TEST_F(HistoricoVendas, ChecksPeriodAndSortOrders) {
    // The form is shown without a modal loop, so the handlers can be called one after another and
    // done() closes it at the end.
    h.show();
    // nothing ticked
    Limpa();
    h.btPesquisarClick();
    EXPECT_EQ(Textos(), (std::vector<std::string>{"É necessário pelo menos um filtro para a pesquisa."}));
    Limpa();
    h.chkPeriodo->setChecked(true);
    // The start, 20 March, lies after the end, 1 March, so the search must stop at the period
    // check.
    h.dtPerIni->SetDate(EncodeDate(2026, 3, 20));
    h.dtPerFim->SetDate(EncodeDate(2026, 3, 1));
    h.btPesquisarClick();
    EXPECT_EQ(Textos(), (std::vector<std::string>{"Data inicial do campo período não pode ser maior que a final!"}));
    Limpa();
    // The salesman filter is ticked with nobody chosen; the tick alone does not count as a usable
    // filter.
    h.chkVendedor->setChecked(true);
    h.btPesquisarClick();
    EXPECT_EQ(Textos(), (std::vector<std::string>{"Selecione um vendedor."}));
    // an empty end date searches up to the end of today
    Limpa();
    // Dated 23:59 today, this sale is found only if the upper limit covers the whole day; a limit
    // at midnight this morning would miss it. No salesman is given, which matters for the last
    // search of the test.
    frm.DBGeral.ExecSQL("INSERT INTO KV_VEN (CODFIL, SEQUEN, NUMECF, CODSER, NUMNOT, DATHOR, FILCLI, CODCLI) "
                        "VALUES ('001', '0000090003', '001', 'D1', '   200', "
                        "CAST(CURRENT_DATE AS TIMESTAMP) + INTERVAL '23 hours 59 minutes', '001', ' 41230')");
    h.chkPeriodo->setChecked(true);
    h.dtPerIni->SetDate(EncodeDate(2026, 3, 1));
    h.dtPerFim->SetDate(TDateTime{});
    h.btPesquisarClick();
    // The search writes today's date into the empty field, so the user sees the limit that was
    // applied.
    EXPECT_EQ(h.dtPerFim->Date().Val, Date().Val);
    EXPECT_EQ(Coluna(h.dm.qr_Venda, "SEQUEN"), (std::vector<std::string>{"0000090003", "0000090002", "0000090001"}));
    // by document: branch, ECF, series, number
    h.btCancelarClick();
    // The period stays ticked, so the same three sales return and only their order changes.
    h.cbOrdem->setCurrentIndex(1);
    h.btPesquisarClick();
    EXPECT_EQ(Coluna(h.dm.qr_Venda, "SEQUEN"), (std::vector<std::string>{"0000090001", "0000090003", "0000090002"}));
    // the salesman by nickname
    h.btCancelarClick();
    h.chkVendedor->setChecked(true);
    h.cbFilVen->SetValue("001");
    h.cbApeVen->SetValue("VENDE");
    h.btPesquisarClick();
    // The filters add up: the period is still on, and sale 0000090003 drops out because it was
    // inserted without a salesman. The other two keep the document order chosen before.
    EXPECT_EQ(Coluna(h.dm.qr_Venda, "SEQUEN"), (std::vector<std::string>{"0000090001", "0000090002"}));
    // closing keeps the period for the next history screen
    h.done(QDialog::Accepted);
    EXPECT_EQ(Sessao().PrimeiroDiaMes.Val, EncodeDate(2026, 3, 1).Val);
    // SetUp had put 31 March 2026 here, so today's date can only come from the form's end date
    // being stored on closing.
    EXPECT_EQ(Sessao().DataInicial.Val, Date().Val);
}

} // namespace

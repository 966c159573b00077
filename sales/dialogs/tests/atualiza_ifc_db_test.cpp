/*
 * Runs the update form against a PostgreSQL test database: a test queues changes in TM_IFC, starts
 * a run and checks what became of the queue and of the calculated rows in KV_IFC. A queue row
 * holds an origin, such as PRO or PXF, and a key whose layout depends on that origin. A run finds
 * the KV_IFC rows those keys touch, recalculates them and removes the queue rows, all in one
 * transaction that an error undoes. Rows planted with -1 in their tax columns show which ones were
 * recalculated. The last test calls the data module's steps one by one to place another session
 * between them.
 */
#include "sales/dialogs/KVFATUIFC.h"

#include "platform/db/TDbQuery.h"
#include "platform/testsupport/PgTestConnection.h"
#include "platform/testsupport/TestSql.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/tests/UiTestApp.h"
#include "sales/foundation/KVDDB.h"
#include "shared/tax/KVUImpostos.h"

#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QTest>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>

using ::testing::HasSubstr;

namespace {

// Cell 1/10 of product 001/00100 from supplier 001/000502 in the "PXF" layout.
const std::string kPxfMineiro = std::string("00100100") + "1    " + "10   " + "001" + "000502";

// As the fixture's first member this creates the Qt application before the form, since a widget
// can't be built without one.
struct TAplicacao {
    TAplicacao() { korvel::test::UiApp(); }
};

// The demo data: branch 001 (SP) buys product 001/00100 (cells 1/10 and 2/10) from 001/000501 (SP) and
// 001/000502 (MG), and 001/00200 (cell 1/1, no price) from 001/000501.
class AtualizaIFCDb : public ::testing::Test {
protected:
    // The connection is shared by the whole process, so it is closed before its provider is
    // changed and opened again on this test's own database.
    void SetUp() override {
        dmGeral().Db.Close();
        dmGeral().Db.SetProviderName("PostgreSQL");
        korvel::test::OpenTestConnection(dmGeral().Db, db);
        Exec("SELECT carrega_demo_simulacao_compra()");
        // A second buying branch in another state, the target of the test that changes the
        // configured branch.
        Exec("INSERT INTO td_fil (codfil, nomfil, ufloja, regtri, ie_fil, desipi, tipluc)"
             " VALUES ('002', 'Filial Rio', 'RJ', 'N', '12345678', 'T', 'P')");
    }
    void TearDown() override { dmGeral().Db.Close(); }

    // Without a connection the statement runs on the shared one; the test with two sessions passes
    // its own.
    void Exec(const std::string& sql, TDbConnection* c = nullptr) { korvel::test::Exec(c ? *c : dmGeral().Db, sql); }
    std::string Texto(const std::string& sql) { return korvel::test::Scalar(dmGeral().Db, sql, "<null>", "<null>"); }
    double Valor(const std::string& sql) { return korvel::test::ScalarFloat(dmGeral().Db, sql); }
    int Numero(const std::string& sql) { return std::stoi(Texto(sql)); }
    // The key is bound as a parameter, so one with an apostrophe can be queued as it is.
    void Enfileira(const std::string& origem, const std::string& regist) {
        TDbQuery q(&dmGeral().Db);
        q.SQL().Add("INSERT INTO TM_IFC (ORIGEM, REGIST, FLGEST) VALUES (:O, :R, 'N')");
        q.ParamByName("O").SetAsString(origem);
        q.ParamByName("R").SetAsString(regist);
        q.ExecSQL();
    }
    // A row with values no calculation gives, to see whether it was recomputed.
    void LinhaMarcada(const std::string& cor, const std::string& codfor, const std::string& uf,
                      const std::string& codmat = "00100", const std::string& filcmp = "001") {
        // The size is fixed at 10, and pairs such as cor "1" and codfor "000502" name one of the
        // demo's cells. Both tax columns get -1, which BasIcm reads back unchanged if the run left
        // the row alone.
        Exec("INSERT INTO KV_IFC (FILMAT, CODMAT, CODCOR, CODTAM, FILFOR, CODFOR, UF_ORI, FILCMP, BASICM, VLRICM)"
             " VALUES ('001', '" +
             codmat + "', " + cor + ", 10, '001', '" + codfor + "', '" + uf + "', '" + filcmp + "', -1, -1)");
    }
    // The filters leave out CODTAM and UF_ORI, which is enough because the cells of product 00100
    // differ in colour only.
    double BasIcm(const std::string& cor, const std::string& codfor, const std::string& filcmp = "001") {
        return Valor("SELECT BASICM FROM KV_IFC WHERE CODMAT = '00100' AND CODCOR = " + cor + " AND CODFOR = '" +
                     codfor + "' AND FILCMP = '" + filcmp + "'");
    }
    // Counts only rows still flagged 'N', so a row that a run marked and committed without
    // deleting would not show here.
    int Pendentes() { return Numero("SELECT COUNT(*) FROM TM_IFC WHERE FLGEST = 'N'"); }

    // The order matters: the application comes first, and the form is destroyed before the
    // database and the application.
    TAplicacao app;
    korvel::test::PgTestDatabase db;
    TfrmAtualizaIFC form;
};

// The engine run by hand on the demo's interstate supplier and cell 1/10.
TLinhaIFC LinhaMineira() {
    // These values repeat by hand what the run reads from the demo tables, so they have to follow
    // any change in the demo data. PerICMForDest is 12 because the supplier is in MG and the buyer
    // in SP; the same 12 is expected in PERICM.
    TLinhaIFC l;
    l.Chave = {"001", "00100", 1, 10, "001", "000502", "MG", "001"};
    l.FlgSub = "F";
    l.IcmTip = "0";
    l.FlgRedIcmPST = "F";
    l.PerIPI = 5;
    l.PerICMIntOrig = 18;
    l.PerICMIntDest = 18;
    l.PerICMForDest = 12;
    l.ProDesMat = "Tinta acrílica 18 L";
    l.DFilRegTri = "N";
    l.DFilIEFil = "110042490114";
    l.DFilUFLoja = "SP";
    l.DFilDesIPI = "F";
    l.DFilRegTriLuc = "R";
    l.ChaveFil = "0010";
    return l;
}

// With the simulation switched off the form reports nothing pending although one row is queued,
// says it succeeded and leaves that row in place.
TEST_F(AtualizaIFCDb, SimulacaoDesligadaNaoTocaFilaEFechaSozinho) {
    Exec("UPDATE KV_CFG SET FPV_PRECO_SIMULADO = 'F'");
    Enfileira("PRO", "00100100");
    EXPECT_EQ(form.QuantidadePendente(), 0);
    form.Automatico = true;
    form.show();
    form.activateWindow();
    QTest::qWait(50);
    form.ExecutaAtualizacao();
    EXPECT_THAT(form.Mensagem()->toPlainText().toStdString(), HasSubstr("Atualizado com sucesso!"));
    // The form closes itself some time after the run, so events have to be processed while the
    // test waits.
    QTest::qWait(700);
    EXPECT_FALSE(form.isVisible());
    EXPECT_EQ(Pendentes(), 1);
}

TEST_F(AtualizaIFCDb, IFOCriaUmaLinhaPorCelulaECalculaComOMotor) {
    Enfileira("IFO", "0010000000002");
    Enfileira("IFO", "0010000000002 "); // same record twice in one run: the second insertion finds the rows
    Enfileira("IFO", "0010000000003");  // product without simulated price
    EXPECT_EQ(form.QuantidadePendente(), 3);
    form.ExecutaAtualizacao();
    ASSERT_EQ(form.Log()->toPlainText().toStdString(), "");
    // Two rows for the two cells 1/10 and 2/10, although the supplier record was queued twice.
    EXPECT_EQ(Numero("SELECT COUNT(*) FROM KV_IFC WHERE CODFOR = '000502' AND FILCMP = '001'"), 2);
    EXPECT_EQ(Numero("SELECT COUNT(*) FROM KV_IFC WHERE CODMAT = '00200'"), 1);
    // The product without a simulated price gets its row too, but its tax base stays at 0.
    EXPECT_EQ(Valor("SELECT BASICM FROM KV_IFC WHERE CODMAT = '00200'"), 0);
    EXPECT_EQ(Numero("SELECT COUNT(*) FROM TM_IFC"), 0);
    EXPECT_EQ(form.ImagemAtual(), 50);

    // The expected figures come from the tax engine itself, fed with the same item, so the test
    // checks that the run passes the right inputs and stores each result in the right column.
    auto impostos = MontaDocumentoFornecedor(LinhaMineira(), {230, 0, 15});
    const TImpostosItemDocumento& item = *AdicionaItemFornecedor(*impostos, LinhaMineira(), {230, 0, 15});
    impostos->CalculaImpostos();
    // Guards the comparison below: if the engine gave zeros, a row that was never calculated would
    // match as well.
    ASSERT_GT(item.BaseICMS, 0);
    TDbQuery q(&dmGeral().Db);
    q.SQL().Add("SELECT BASICM, VLRICM, BAS_ST, VLR_ST, BASIPI, VLRIPI, PERICM, LUCMVA FROM KV_IFC"
                " WHERE CODFOR = '000502' AND CODCOR = 1");
    q.Open();
    // The order must match the columns of the SELECT, since the two are compared by position. The
    // tolerance of 0.00005 allows for values rounded to four decimals.
    const double esperado[] = {item.BaseICMS, item.ValorICMS, item.BaseST,        item.ValorST,
                               item.BaseIPI,  item.ValorIPI,  item.RegraAliqICMS, item.RegraMVAOperacao};
    for (int i = 0; i < 8; ++i)
        EXPECT_NEAR(q.Fields(i).AsFloat(), esperado[i], 0.00005) << q.Fields(i).FieldName();
    EXPECT_DOUBLE_EQ(q.FieldByName("PERICM").AsFloat(), 12);
}

// A CFG entry has no key and touches every row. The count stays at 3, so the rows are moved to
// branch 002 and not copied, and BASICM above 0 shows that each -1 was replaced.
TEST_F(AtualizaIFCDb, CFGMoveTudoParaANovaFilialERecalcula) {
    LinhaMarcada("1", "000502", "MG");
    LinhaMarcada("2", "000502", "MG");
    LinhaMarcada("1", "000501", "SP");
    Exec("UPDATE KV_CFG SET FILCMP = '002'");
    Enfileira("CFG", "");
    form.ExecutaAtualizacao();
    ASSERT_EQ(form.Log()->toPlainText().toStdString(), "");
    EXPECT_EQ(Numero("SELECT COUNT(*) FROM KV_IFC"), 3);
    EXPECT_EQ(Numero("SELECT COUNT(*) FROM KV_IFC WHERE FILCMP = '002' AND BASICM > 0"), 3);
}

TEST_F(AtualizaIFCDb, SoAsLinhasTocadasComPrecoSimuladoSaoRecalculadas) {
    LinhaMarcada("1", "000502", "MG");
    LinhaMarcada("2", "000502", "MG");
    LinhaMarcada("2", "000501", "SP"); // no simulated price
    LinhaMarcada("1", "000501", "SP");
    // A simulated price of 0 counts the same as no price: the rows of this supplier must keep
    // their mark.
    Exec("UPDATE KV_PXF SET PRESIM = 0 WHERE CODFOR = '000501'");
    Enfileira("PXF", kPxfMineiro);
    // An unknown origin touches no row and raises no error, yet it is taken off the queue with the
    // others.
    Enfileira("XYZ", "qualquer");
    Enfileira("PRO", "00'00100"); // an apostrophe in a key finds no row
    form.ExecutaAtualizacao();
    ASSERT_EQ(form.Log()->toPlainText().toStdString(), "");
    EXPECT_NE(BasIcm("1", "000502"), -1);
    EXPECT_EQ(BasIcm("2", "000502"), -1); // PXF names the cell: the other cell is left alone
    EXPECT_EQ(BasIcm("1", "000501"), -1);
    EXPECT_EQ(Numero("SELECT COUNT(*) FROM TM_IFC"), 0);

    Enfileira("PRO", "00100100"); // every row of the product; the SP ones have no price or a price of 0
    form.ExecutaAtualizacao();
    ASSERT_EQ(form.Log()->toPlainText().toStdString(), "");
    EXPECT_NE(BasIcm("2", "000502"), -1);
    EXPECT_EQ(BasIcm("1", "000501"), -1);
    EXPECT_EQ(BasIcm("2", "000501"), -1);
    EXPECT_EQ(Numero("SELECT COUNT(*) FROM TM_IFC"), 0);
}

// The queued product does match the planted row, but a negative SIGNAT on the product keeps it out
// of the recalculation, without an error in the log.
TEST_F(AtualizaIFCDb, SignatNegativoNuncaERecalculado) {
    LinhaMarcada("1", "000502", "MG");
    Exec("UPDATE KV_PRO SET SIGNAT = -1 WHERE CODMAT = '00100'");
    Enfileira("PRO", "00100100");
    form.ExecutaAtualizacao();
    ASSERT_EQ(form.Log()->toPlainText().toStdString(), "");
    EXPECT_EQ(BasIcm("1", "000502"), -1);
}

TEST_F(AtualizaIFCDb, AliquotaFaltandoDesfazTudoEDeixaPendente) {
    // This row has its rates and would be recalculated by the PRO entry; its -1 must survive
    // because the other supplier's missing rate fails the whole run.
    LinhaMarcada("1", "000501", "SP");
    Exec("UPDATE KV_IFO SET PERICM_INT_DEST = 0 WHERE CODFOR = '000502'");
    Enfileira("PRO", "00100100");
    Enfileira("IFO", "0010000000002");
    form.show();
    form.ExecutaAtualizacao();
    const std::string log = form.Log()->toPlainText().toStdString();
    EXPECT_THAT(log, HasSubstr("% ICMS Interno no Destino não informado. Guia Impostos de Fornecedores do Cadastro "
                               "de Produtos. Produto 001/00100 Tinta acrílica 18 L. UF MG. Fornecedor 001/000502 "
                               "Fornecedor Mineiro S.A.."));
    // Both entries are pending again, so the marking was undone too. The single KV_IFC row is the
    // planted one: those inserted for supplier 000502 went with the rollback.
    EXPECT_EQ(Pendentes(), 2);
    EXPECT_EQ(BasIcm("1", "000501"), -1);
    EXPECT_EQ(Numero("SELECT COUNT(*) FROM KV_IFC"), 1);
    EXPECT_TRUE(form.PermiteTentarNovamente());
    EXPECT_EQ(form.ImagemAtual(), 97);
    EXPECT_TRUE(form.Log()->isVisibleTo(&form));
    EXPECT_FALSE(form.PainelProgresso()->isVisibleTo(&form));
    QTest::qWait(20);
    const std::filesystem::path pasta = std::filesystem::path(KORVEL_BINARY_DIR) / "screenshots";
    std::filesystem::create_directories(pasta);
    ASSERT_TRUE(form.grab().save(QString::fromStdString((pasta / "frmAtualizaIFC_erro.png").string())));

    // Enter runs again once the rate is there.
    Exec("UPDATE KV_IFO SET PERICM_INT_DEST = 18 WHERE CODFOR = '000502'");
    // The key is sent to the log and not to the form, because the log is what the user sees after
    // an error and it must pass Enter on.
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(form.Log(), &enter);
    EXPECT_EQ(form.Log()->toPlainText().toStdString(), "");
    EXPECT_EQ(Pendentes(), 0);
    // The planted row plus the two cells of supplier 000502.
    EXPECT_EQ(Numero("SELECT COUNT(*) FROM KV_IFC"), 3);
    EXPECT_FALSE(form.PermiteTentarNovamente());
    QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(&form, &esc);
    EXPECT_FALSE(form.isVisible());
}

// Only the rows marked at the start of a run belong to it. The steps are called by hand, in the
// order marking, opening, each record, the lists, deletion and commit, so that a second session
// can act between the marking and the commit.
TEST_F(AtualizaIFCDb, MudancasDeOutrasSessoesDuranteUmaExecucaoFicamPendentes) {
    TDbConnection outra;
    korvel::test::OpenTestConnection(outra, db);
    Enfileira("PXF", kPxfMineiro);
    TdmAtualizaIFC dm(&dmGeral().Db);
    dmGeral().Db.StartTransaction();
    dm.MarcaPendencias();
    // queued by another workstation between the marking and the commit
    TDbQuery q(&outra);
    // This session has no transaction open, so the row is committed at once and is visible to the
    // first run before it reads and deletes its entries.
    q.SQL().Add("INSERT INTO TM_IFC (ORIGEM, REGIST, FLGEST) VALUES ('PXF', '00100200' || '1    1    001000502', 'N')");
    q.ExecSQL();
    // a second run started meanwhile cannot take the changes of the first
    TdmAtualizaIFC dm2(&outra);
    // The first run holds its row locks on this same thread, so an unlimited wait would never end.
    // The timeout makes PostgreSQL raise an error after 200 ms instead.
    Exec("SET lock_timeout = '200ms'", &outra);
    outra.StartTransaction();
    EXPECT_THROW(dm2.MarcaPendencias(), std::exception);
    outra.Rollback();
    const auto pares = dm.AbrePendencias();
    // One pair only: the entry queued after the marking is not picked up.
    ASSERT_EQ(pares.size(), 1u);
    for (const auto& [o, r] : pares)
        dm.ProcessaRegistro(o, r);
    dm.ProcessaListas();
    dm.ApagaProcessadas();
    dmGeral().Db.Commit();
    // The row left over is the late one, still flagged 'N'; the deletion took just the marked row.
    EXPECT_EQ(Numero("SELECT COUNT(*) FROM TM_IFC WHERE FLGEST = 'N' AND REGIST LIKE '00100200%'"), 1);
    EXPECT_EQ(Numero("SELECT COUNT(*) FROM TM_IFC"), 1);
    // the next run takes it
    form.ExecutaAtualizacao();
    EXPECT_EQ(Numero("SELECT COUNT(*) FROM TM_IFC"), 0);
}

} // namespace

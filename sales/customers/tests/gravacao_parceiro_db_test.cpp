// The customer save against the private cluster with the demo customers, offscreen: the checks in order with their
// messages, the one transaction over the customer's tables, the row versions, the spouse links, the relations and
// the free fields, and what runs after the commit.
#include "sales/customers/KVFPARCEIRO.h"

#include "platform/data/EditMode.h"
#include "platform/db/TDbConnection.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/MessageAnswerer.h"
#include "platform/testsupport/PgTestConnection.h"
#include "platform/testsupport/TestSql.h"
#include "platform/ui/ModalDialog.h"
#include "platform/ui/TDbEdit.h"
#include "platform/ui/TMappedComboBox.h"
#include "sales/customers/KVDPARCEIRO.h"
#include "sales/customers/ServicosParceiro.h"
#include "sales/customers/tests/PesquisaTesteBanco.h"
#include "sales/customers/tests/ServicosParceiroTeste.h"
#include "sales/foundation/KVUUpSQL.h"
#include "sales/foundation/ValoresAtuais.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QSpinBox>
#include <QTabWidget>
#include <QToolButton>

#include <gmock/gmock.h>

#include <algorithm>
#include <functional>

namespace {

using ::testing::HasSubstr;

// Line feed first, then carriage return, the reverse of the usual pair. Messages are compared
// character by character, so the order matters.
constexpr const char* kSep = "\n\r";

// Runs the form's whole save against the database. Carrega loads a customer, Edita or the data
// sets change it, ambiente.Respostas holds the answers to the questions the save may ask, and
// Grava reports how it ended. The tests then compare three things: the messages shown, what the
// tables hold and what the screen still holds. Two hooks record what the save calls, for the tests
// that check when it does so.
class GravacaoParceiroDb : public korvel::test::PesquisaBanco {
protected:
    void SetUp() override {
        PesquisaBanco::SetUp();
        Exec("SELECT carrega_demo_cadastro_parceiros()");
        Sessao().FilialAtual = "001";
        Sessao().UsuarioFilial = "001";
        Sessao().UsuarioCodigo = "     1";
        Sessao().Permissoes.assign(TSessao::QuantidadePermissoes, false);
        // Permission numbers count from 1 and the vector from 0.
        for (int n : {1, 2, 45, 148, 152, 159, 222})
            Sessao().Permissoes[n - 1] = true;
        DefineParceiroAtual("", "");
        // the demo company with its trade name, so that it can be saved
        Exec("UPDATE KV_CLI SET ULTNOM = 'CAPIXABA' WHERE FILCLI = '001' AND CODCLI = '  7002'");
        // Records whether a transaction is open at the moment of the call. A false entry means the
        // save had already ended its transaction.
        korvel::test::ParceiroTeste().AtualizaSimulacao = [this] {
            simulacoes.push_back(dmGeral().Db.InTransaction());
        };
        korvel::test::ParceiroTeste().ParceiroDAV = [this](const std::string& f, const std::string& c) {
            davs.push_back(f + "|" + c);
        };
    }
    void TearDown() override {
        frm.reset();
        dm.reset();
        // The hooks capture this fixture, so they must be removed before it is destroyed.
        korvel::test::LimpaServicosParceiro();
        Sessao().Permissoes.assign(TSessao::QuantidadePermissoes, false);
        DefineParceiroAtual("", "");
        PesquisaBanco::TearDown();
    }
    // The old form goes first because it points to the data module that the next line replaces.
    // References from an earlier call are invalid afterwards.
    TfrmParceiro& Carrega(const char* pCodigo) {
        frm.reset();
        dm = std::make_unique<TdmParceiro>(&dmGeral().Db);
        frm = std::make_unique<TfrmParceiro>(dm.get());
        frm->FormShow();
        frm->Controle<QLineEdit>("EditCodigo")->setText(pCodigo);
        frm->EditCodigoExit();
        return *frm;
    }
    std::string Campo(const char* pNome) { return dm->Clientes.FieldByName(pNome).AsString(); }
    std::string Valor(const std::string& pSql) { return korvel::test::Scalar(dmGeral().Db, pSql, "<nenhum>"); }
    // pColuna goes into the SQL as it stands, so it may be an expression such as FILCON || CODCON.
    // The code must be given in its stored form, blank-padded to six characters.
    std::string Cli(const char* pColuna, const char* pCodigo = "  7001") {
        return Valor(std::string("SELECT ") + pColuna + " FROM KV_CLI WHERE FILCLI = '001' AND CODCLI = '" + pCodigo +
                     "'");
    }
    // The save as the button runs it: true committed, false refused, an EAbort a silent end.
    enum TResultado { grGravou, grRecusou, grSilencio };
    // Only EAbort becomes a result. Any other exception leaves this method, and the tests that
    // expect one call GravaParceiro directly.
    TResultado Grava() {
        try {
            return frm->GravaParceiro() ? grGravou : grRecusou;
        } catch (const EAbort&) {
            return grSilencio;
        }
    }
    // Opens an edit if there is none and leaves it open; the save has to post it.
    void Edita(const char* pCampo, const std::string& pValor) {
        TDataSet& c = dm->Clientes;
        if (!IsEditing(c))
            c.Edit();
        c.FieldByName(pCampo).SetAsString(pValor);
    }

    std::unique_ptr<TdmParceiro> dm;
    std::unique_ptr<TfrmParceiro> frm;
    std::vector<bool> simulacoes;
    std::vector<std::string> davs;
};

// Follows a new customer from the New button to the tables: the main row, its address, the SPC row
// and the supplier relation, all found under the code the form assigned.
TEST_F(GravacaoParceiroDb, ANewPersonIsWrittenWithVersionTwoAndTheHooksRunAfterTheCommit) {
    Exec("UPDATE KV_CFG SET VLDCLIEXT = 'F'");
    TfrmParceiro& t = Carrega("7001");
    // Queued before the clicks, because a question is answered while the handler is still running.
    ambiente.Respostas = {idYes};
    t.BtnDesfazClick();
    t.BtnNovoClick();
    ASSERT_TRUE(t.Documento().Carga.Novo);
    // The code already exists before the save and is kept to find the written rows.
    const std::string codigo = Campo("CODCLI");
    Edita("NOMCLI", "JOANA");
    Edita("ULTNOM", "PRADO");
    Edita("NUMDOC", "39053344705");
    TDataSet& e = dm->Enderecos;
    // A new customer comes with an address row already, so the test fills that one and does not
    // add another.
    e.First();
    if (!IsEditing(e))
        e.Edit();
    for (const auto& [campo, valor] :
         std::initializer_list<std::pair<const char*, const char*>>{{"TIPEND", "11"},
                                                                    {"ENDERE", "SETE DE SETEMBRO"},
                                                                    {"NUMERO", "12"},
                                                                    {"BAIRRO", "CENTRO"},
                                                                    {"CODCEP", "29010"},
                                                                    {"CODLOG", "130"},
                                                                    {"NOMCID", "Vitória"},
                                                                    {"SIGEST", "ES"},
                                                                    {"CODIBG", "3205309"},
                                                                    {"CODPAI", "1058"}})
        e.FieldByName(campo).SetAsString(valor);
    // Box 0 is the supplier relation, stored as TIPPAR 'F'.
    t.CaixaRelacao(0)->setChecked(true);
    ambiente.Mensagens.clear();
    // No answers are queued, since complete data must be saved without a question.
    ambiente.Respostas = {};
    ASSERT_EQ(Grava(), grGravou) << ::testing::PrintToString(Textos());
    EXPECT_TRUE(Textos().empty()) << ::testing::PrintToString(Textos());
    const std::string chave = "FILCLI = '001' AND CODCLI = '" + codigo + "'";
    EXPECT_EQ(Valor("SELECT SIGNAT FROM KV_CLI WHERE " + chave), "2");
    EXPECT_EQ(Valor("SELECT NOMCLI || '/' || ULTNOM || '/' || NUMDOC FROM KV_CLI WHERE " + chave),
              "JOANA/PRADO/39053344705");
    EXPECT_EQ(Valor("SELECT ENDERE || ',' || NUMERO FROM KV_END WHERE " + chave), "SETE DE SETEMBRO,12");
    // The SPC row is written although the test typed nothing into it.
    EXPECT_EQ(Valor("SELECT COUNT(*) FROM KV_SPC WHERE " + chave), "1");
    EXPECT_EQ(Valor("SELECT TIPPAR FROM KV_REL WHERE FILPAR = '001' AND CODPAR = '" + codigo + "'"), "F");
    EXPECT_FALSE(t.EmEdicao());
    // A single entry that is false: the hook ran once, with no transaction open.
    EXPECT_EQ(simulacoes, std::vector<bool>{false});
    EXPECT_EQ(davs, std::vector<std::string>{"001|" + codigo});
}

TEST_F(GravacaoParceiroDb, EverySaveMovesTheVersionOnWithinItsSign) {
    // SIGNAT moves one step away from zero and keeps its sign, so a deactivated customer stays
    // deactivated. After 98 it returns to 2: 97 gives 98, 98 gives 2, -98 gives -2 and -5 gives
    // -6.
    const struct { int Antes, Depois; } casos[] = {{97, 98}, {98, 2}, {-98, -2}, {-5, -6}};
    for (const auto& caso : casos) {
        // Changed before the load, because the save compares the table with the version it loaded.
        Exec("UPDATE KV_CLI SET SIGNAT = " + std::to_string(caso.Antes) + " WHERE CODCLI = '  7001'");
        TfrmParceiro& t = Carrega("7001");
        ambiente.Respostas = {idYes, idYes, idYes};
        // Nothing was edited, yet the save still moves the version on.
        ASSERT_EQ(Grava(), grGravou) << caso.Antes << ::testing::PrintToString(Textos());
        EXPECT_EQ(Cli("SIGNAT"), std::to_string(caso.Depois)) << caso.Antes;
        (void)t;
    }
}

// The row changes in the table between load and save. The save must notice this by SIGNAT, write
// nothing and leave the typed values on the screen.
TEST_F(GravacaoParceiroDb, ASaveByAnotherUserMeanwhileStopsWithTheVersionMessageAndKeepsTheEdits) {
    TfrmParceiro& t = Carrega("7001");
    Edita("NOMCLI", "MARIANA ALTERADA");
    {
        // A second connection plays the other user. Its change is committed on its own, and the
        // connection is gone at the end of the block, before the save starts.
        TDbConnection outra;
        outra.SetProviderName("PostgreSQL");
        OpenTestConnection(outra, db);
        outra.ExecSQL("UPDATE KV_CLI SET SIGNAT = 3, OBSOUT = 'outro' WHERE FILCLI = '001' AND CODCLI = '  7001'");
    }
    ambiente.Respostas = {idYes, idYes};
    // Caught by hand because the exact text matters as well as the exception.
    try {
        t.GravaParceiro();
        ADD_FAILURE() << "saved";
    } catch (const Exception& e) {
        EXPECT_STREQ(e.what(), "Registro foi alterado por outro usuário, refaça a consulta e tente gravar novamente.");
    }
    EXPECT_EQ(Cli("NOMCLI"), "MARIANA");
    EXPECT_EQ(Campo("NOMCLI"), "MARIANA ALTERADA");
    // The data set keeps the version it was loaded with, 2 against 3 in the table, so the customer
    // has to be loaded again before a save can succeed.
    EXPECT_EQ(Campo("SIGNAT"), "2");
    // The change may be an open edit or a posted row waiting in the cache; either way it has not
    // been lost.
    EXPECT_TRUE(dm->Clientes.State() == dsEdit || dm->Clientes.UpdatesPending());
    EXPECT_FALSE(dmGeral().Db.InTransaction());
}

// The version check covers the address rows too. Only the address was changed by someone else, but
// the customer's row must stay at version 2 as well, because all the tables share one transaction.
TEST_F(GravacaoParceiroDb, AnAddressDeactivatedMeanwhileStopsTheSaveAsWell) {
    TfrmParceiro& t = Carrega("7001");
    dm->Enderecos.First();
    dm->Enderecos.Edit();
    dm->Enderecos.FieldByName("NUMERO").SetAsString("211");
    dm->Enderecos.Post();
    // Deactivation changes SIGNAT, so it counts as a change of version like any other.
    Exec("UPDATE KV_END SET SIGNAT = -1 WHERE FILCLI = '001' AND CODCLI = '  7001' AND NUMEND = 1");
    try {
        t.GravaParceiro();
        ADD_FAILURE() << "saved";
    } catch (const Exception& e) {
        EXPECT_STREQ(e.what(), "Registro foi alterado por outro usuário, refaça a consulta e tente gravar novamente.");
    }
    EXPECT_EQ(Cli("SIGNAT"), "2");
    EXPECT_EQ(Valor("SELECT NUMERO FROM KV_END WHERE CODCLI = '  7001' AND NUMEND = 1"), "210");
    EXPECT_EQ(dm->Enderecos.FieldByName("NUMERO").AsString(), "211");
}

TEST_F(GravacaoParceiroDb, ClosingWithASaveThatIsRefusedKeepsTheScreenAndTheTyping) {
    // "T" makes the sex a required field, and the value 0 typed below counts as not filled in.
    Exec("UPDATE KV_CFG SET CLI_CODSEX = 'T'");
    TfrmParceiro& t = Carrega("7001");
    // The form has to be visible first, or the check that it is still open after close() would
    // mean nothing.
    t.show();
    Edita("CODSEX", "0");
    Edita("OBSOUT", "digitado");
    ambiente.Mensagens.clear();
    // Yes to the question about saving. The save is then refused, and that refusal must also stop
    // the closing.
    ambiente.Respostas = {idYes};
    t.close();
    EXPECT_TRUE(t.isVisible());
    EXPECT_EQ(Textos(), (std::vector<std::string>{"O arquivo de Clientes foi alterado. Deseja gravá-lo antes de sair "
                                                  "da tela?",
                                                  std::string(kSep) + "Preencha Sexo do Parceiro."}));
    EXPECT_EQ(Campo("OBSOUT"), "digitado");
    EXPECT_TRUE(t.EmEdicao());
    // COALESCE turns the null still in the table into "-", so the unsaved text can be seen to be
    // absent.
    EXPECT_EQ(Cli("COALESCE(OBSOUT, '-')"), "-");
}

// A trigger makes one of four changed tables fail. The test checks that the other three are
// undone, that the data sets still hold the changes as pending, and that a second save writes them
// without anything being typed again.
TEST_F(GravacaoParceiroDb, AFailingTableRollsEverythingBackAndTheNextSaveWritesIt) {
    // Gives the company a bank account, so that KV_CBP has a row to change.
    Exec("INSERT INTO KV_CBP (CODFIL, SEQUEN, FILCLI, CODCLI, FILEND, NUMEND, CODBCO, NUMAGE, CTACRR)"
         " VALUES ('001', '     70021', '001', '  7002', '001', 1, '001', '1234', '55667')");
    Exec("CREATE FUNCTION falha_dxc() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN RAISE EXCEPTION 'sem datas'; "
         "END $$");
    Exec("CREATE TRIGGER tg_falha_dxc BEFORE UPDATE OR INSERT ON KV_DXC FOR EACH ROW EXECUTE FUNCTION falha_dxc()");
    TfrmParceiro& t = Carrega("7002");
    Edita("NOMCLI", "PAPELARIA NOVA LTDA");
    // Moves to address 1, which the demo company has.
    for (dm->Enderecos.First(); dm->Enderecos.FieldByName("NUMEND").AsInteger() != 1;)
        dm->Enderecos.Next();
    dm->Enderecos.Edit();
    dm->Enderecos.FieldByName("NUMERO").SetAsString("999");
    dm->Enderecos.Post();
    dm->qr_cbp.First();
    dm->qr_cbp.Edit();
    dm->qr_cbp.FieldByName("CTACRR").SetAsString("88990");
    dm->qr_cbp.Post();
    dm->qrdxc.First();
    dm->qrdxc.Edit();
    dm->qrdxc.FieldByName("DIAFIX").SetAsInteger(25);
    dm->qrdxc.Post();
    // Address 2 of this customer is marked as moved, and the save asks whether to correct that. No
    // goes on with the save; the other saves of 7002 queue the same answer.
    ambiente.Respostas = {idNo};
    EXPECT_THROW(t.GravaParceiro(), std::exception);
    // Reads one value from each of the four tables, so a single comparison shows whether all were
    // written or none.
    const auto gravado = [&] {
        return Cli("NOMCLI", "  7002") + "|" +
               Valor("SELECT NUMERO FROM KV_END WHERE CODCLI = '  7002' AND NUMEND = 1") + "|" +
               Valor("SELECT CTACRR FROM KV_CBP WHERE CODCLI = '  7002'") + "|" +
               Valor("SELECT MAX(DIAFIX) FROM KV_DXC WHERE CODCLI = '  7002'");
    };
    EXPECT_EQ(gravado(), "PAPELARIA CAPIXABA LTDA|455|55667|20");
    EXPECT_EQ(Campo("NOMCLI"), "PAPELARIA NOVA LTDA");
    EXPECT_TRUE(dm->qr_cbp.UpdatesPending());
    EXPECT_TRUE(dm->qrdxc.UpdatesPending());
    EXPECT_TRUE(dm->Enderecos.UpdatesPending());
    // The work that follows a commit must not run when there was none.
    EXPECT_TRUE(simulacoes.empty());
    Exec("DROP TRIGGER tg_falha_dxc ON KV_DXC");
    ambiente.Mensagens.clear();
    ambiente.Respostas = {idNo};
    ASSERT_EQ(Grava(), grGravou) << ::testing::PrintToString(Textos());
    EXPECT_EQ(gravado(), "PAPELARIA NOVA LTDA|999|88990|25");
    // One step from 2 to 3: the failed save did not use up a version.
    EXPECT_EQ(Cli("SIGNAT", "  7002"), "3");
}

// 7001 and 7003 are married to each other in the demo data. When 7010 takes 7003 as spouse, 7001
// would still name 7003, so the save clears that link as well.
TEST_F(GravacaoParceiroDb, ChoosingASpouseNamedByAThirdCustomerClearsItsLinkInTheSameCommit) {
    Exec("INSERT INTO KV_CLI (FILCLI, CODCLI, NOMCLI, ULTNOM, NUMDOC, FLGTIP, CODPAI, CODSEX, ESTCIV, ESTRAN, SIGNAT)"
         " VALUES ('001', '  7010', 'PAULO', 'REIS', '71428793860', 0, '1058', 1, 2, 'F', 2)");
    Exec("INSERT INTO KV_END (FILCLI, CODCLI, FILEND, NUMEND, TIPEND, ENDERE, NUMERO, BAIRRO, CODCEP, CODLOG, "
         "NOMCID, SIGEST, CODIBG, CODPAI, SIGNAT) VALUES ('001', '  7010', '001', 1, 11, 'GAMA ROSA', '5', 'CENTRO', "
         "'29010', '210', 'Vitória', 'ES', 3205309, '1058', 0)");
    TfrmParceiro& t = Carrega("7010");
    Edita("FILCON", "001");
    Edita("CODCON", "  7003");
    ambiente.Respostas = {idYes, idYes, idYes};
    ASSERT_EQ(Grava(), grGravou) << ::testing::PrintToString(Textos());
    EXPECT_EQ(Cli("FILCON || CODCON", "  7010"), "001  7003");
    // Each column is replaced by "-" when null, so "--" shows that both halves of the link are
    // empty. A plain concatenation with a null would give null.
    EXPECT_EQ(Cli("COALESCE(FILCON, '-') || COALESCE(CODCON, '-')"), "--");
    // The chosen spouse's own link is left alone: 7003 still names 7001.
    EXPECT_EQ(Cli("FILCON || CODCON", "  7003"), "001  7001");
    (void)t;
}

// First a relation that nothing uses is removed, then one that a foreign key holds is refused. The
// blocking table is created in the test, so the save cannot know it from a fixed list.
TEST_F(GravacaoParceiroDb, RelationsAreWrittenOnlyWhenTheyChangeAndAUsedOneCannotGo) {
    // The demo may already hold these relations, hence the conflict clause. Box 0 stands for 'F'
    // and box 2 for 'T'.
    Exec("INSERT INTO KV_REL (FILPAR, CODPAR, TIPPAR) VALUES ('001', '  7002', 'F'), ('001', '  7002', 'T')"
         " ON CONFLICT DO NOTHING");
    TfrmParceiro& t = Carrega("7002");
    ASSERT_TRUE(t.CaixaRelacao(0)->isChecked());
    ASSERT_TRUE(t.CaixaRelacao(2)->isChecked());
    // the ticked supplier writes nothing, the cleared carrier goes
    t.CaixaRelacao(2)->setChecked(false);
    ambiente.Respostas = {idNo};
    ASSERT_EQ(Grava(), grGravou) << ::testing::PrintToString(Textos());
    EXPECT_EQ(Valor("SELECT STRING_AGG(TIPPAR, '' ORDER BY TIPPAR) FROM KV_REL WHERE CODPAR = '  7002'"), "F");
    // a table that references the relation keeps the supplier
    Exec("CREATE TABLE kv_tst_rel (codfil VARCHAR(3), filfor VARCHAR(3), codfor VARCHAR(6), tipfor CHAR(1), "
         "CONSTRAINT fk_tst_rel FOREIGN KEY (filfor, codfor, tipfor) REFERENCES kv_rel (filpar, codpar, tippar))");
    // This row points to the supplier relation, so clearing box 0 has to be refused.
    Exec("INSERT INTO kv_tst_rel VALUES ('001', '001', '  7002', 'F')");
    Carrega("7002");
    frm->CaixaRelacao(0)->setChecked(false);
    ambiente.Mensagens.clear();
    ambiente.Respostas = {idNo};
    EXPECT_EQ(Grava(), grRecusou);
    ASSERT_FALSE(Textos().empty());
    // Only the last message is compared, because the question about the moved address comes before
    // it.
    EXPECT_THAT(Textos().back(), HasSubstr(std::string(kSep) + "Parceiro não pode deixar de ser Fornecedor" + kSep +
                                           " pois já foi movimentado!"));
    EXPECT_EQ(Valor("SELECT COUNT(*) FROM KV_REL WHERE CODPAR = '  7002' AND TIPPAR = 'F'"), "1");
    // beside the demo's table of supplier documents
    const auto tst = std::find_if(frm->Documento().TabelasRelacao().begin(), frm->Documento().TabelasRelacao().end(),
                                  [](const TVinRel& pTabela) { return pTabela.Tabela == "KV_TST_REL"; });
    // Must hold before the iterator is read on the next line.
    ASSERT_NE(tst, frm->Documento().TabelasRelacao().end());
    // Of the three columns in the foreign key, this is the one that holds the partner's code.
    EXPECT_EQ(tst->Codigo, "CODFOR");
}

// The credit-bureau times show as years and months of the stored month counts, and the save stores years x 12 +
// months of the spin edits; a count the spouse's data sets shows at once.
TEST_F(GravacaoParceiroDb, TheCreditBureauTimesShowInYearsAndMonthsAndAreSavedAsMonths) {
    TfrmParceiro& t = Carrega("7001");
    // The years and months boxes that together show one stored count.
    struct TPar {
        QSpinBox *Anos, *Meses;
    };
    const TPar tra{t.Controle<QSpinBox>("se_AnoTra"), t.Controle<QSpinBox>("se_MesTra")},
        mor{t.Controle<QSpinBox>("se_AnoMor"), t.Controle<QSpinBox>("se_MesMor")},
        cas{t.Controle<QSpinBox>("se_AnoCas"), t.Controle<QSpinBox>("se_MesCas")},
        ant{t.Controle<QSpinBox>("se_AnoAnt"), t.Controle<QSpinBox>("se_MesAnt")};
    const auto mostra = [](const TPar& p) {
        return std::to_string(p.Anos->value()) + "a" + std::to_string(p.Meses->value());
    };
    // the demo's 50, 130, 96 and no months
    EXPECT_EQ(mostra(tra) + " " + mostra(mor) + " " + mostra(cas) + " " + mostra(ant), "4a2 10a10 8a0 0a0");
    // Twelve months are one year more, so the months box ends at 11.
    EXPECT_EQ(t.Controle<QSpinBox>("se_MesTra")->maximum(), 11);

    tra.Anos->setValue(5);
    tra.Meses->setValue(11);
    mor.Meses->setValue(0);
    ant.Anos->setValue(1);
    ant.Meses->setValue(6);
    // Set in the data set and not in the boxes: 27 months must appear at once as 2 years and 3
    // months.
    dm->SPC.FieldByName("CASMES").SetAsInteger(27);
    EXPECT_EQ(mostra(cas), "2a3");
    ambiente.Respostas = {idYes, idYes, idYes};
    ASSERT_EQ(Grava(), grGravou) << ::testing::PrintToString(Textos());
    // The sums are 5 x 12 + 11 = 71, 10 x 12 + 0 = 120, the 27 set directly and 1 x 12 + 6 = 18.
    // For the second one only the months box was touched, so the 10 years come from the load.
    EXPECT_EQ(Valor("SELECT ATUMES || '/' || MORMES || '/' || CASMES || '/' || ANTMES FROM KV_SPC WHERE FILCLI = "
                    "'001' AND CODCLI = '  7001'"),
              "71/120/27/18");
    TfrmParceiro& r = Carrega("7001");
    EXPECT_EQ(r.Controle<QSpinBox>("se_AnoTra")->value(), 5);
    EXPECT_EQ(r.Controle<QSpinBox>("se_MesTra")->value(), 11);
    EXPECT_EQ(r.Controle<QSpinBox>("se_AnoAnt")->value(), 1);
}

// The store's own columns beside the keys of the free-field tables, titled by their layouts.
void ColunasLivres(const std::function<void(const std::string&)>& pExec) {
    // These columns must exist before a customer is loaded, because the data sets and the record
    // views take their fields from the tables.
    pExec("ALTER TABLE TP_CLI ADD TIMFUT VARCHAR(30), ADD QTDFIL INTEGER");
    pExec("ALTER TABLE TP_END ADD PORTAR VARCHAR(30), ADD REFERE VARCHAR(60)");
    // CODTAB 'PCLI' gives the titles for TP_CLI and 'PEND' those for TP_END. PODNUL 'T' lets a
    // field stay empty; a later test sets it to 'F' to make one required.
    pExec("INSERT INTO TP_LAY (CODTAB, NOMCPO, NOMUSU, TIPCPO, PODNUL) VALUES ('PCLI', 'TIMFUT', 'Time', 'C', 'T'), "
          "('PCLI', 'QTDFIL', 'Filhos', 'N', 'T'), ('PEND', 'PORTAR', 'Portaria', 'C', 'T'), "
          "('PEND', 'REFERE', 'Referência', 'C', 'T')");
}

// Takes the free fields through their whole life: a first row made by an edit, a change, an
// emptied text and the removal of a row without values. Then it checks the statements built for
// these tables.
TEST_F(GravacaoParceiroDb, FreeFieldsAreOneRowOfTheCustomerAndOneOfEachAddress) {
    ColunasLivres([this](const std::string& q) { Exec(q); });
    Exec("INSERT INTO TP_END (FILCLI, CODCLI, CODFIL, NUMEND, PORTAR) VALUES "
         "('001', '  7002', '001', 1, 'A'), ('001', '  7002', '001', 2, 'B')");
    TfrmParceiro& t = Carrega("7002");
    // the record views list the store's columns under their titles, without the keys
    ASSERT_NE(t.Controle<TRecordViewPanel>("RecViewCli")->EditorOf("TIMFUT"), nullptr);
    EXPECT_EQ(t.Controle<TRecordViewPanel>("RecViewCli")->EditorOf("CODCLI"), nullptr);
    // The title comes from the layout row and not from the column name.
    EXPECT_EQ(dm->ClienteTP.FieldByName("QTDFIL").DisplayLabel(), "Filhos");
    EXPECT_NE(t.Controle<TRecordViewPanel>("RecViewEnd")->EditorOf("REFERE"), nullptr);
    EXPECT_EQ(t.Controle<TRecordViewPanel>("RecViewEnd")->EditorOf("NUMEND"), nullptr);
    // the customer has no row yet: the first edit makes it
    dm->ClienteTP.Edit();
    dm->ClienteTP.FieldByName("TIMFUT").SetAsString("Desportiva");
    dm->ClienteTP.Post();
    ASSERT_TRUE(dm->Enderecos.Locate("NUMEND", Variant(1)));
    // Moves the free-field row to the address just located; without this the edit below could
    // reach another address.
    t.FiltraEnderecoPersonalizado();
    dm->EnderecoTP.Edit();
    dm->EnderecoTP.FieldByName("PORTAR").SetAsString("FUNDOS");
    dm->EnderecoTP.Post();
    ambiente.Respostas = {idNo};
    ASSERT_EQ(Grava(), grGravou) << ::testing::PrintToString(Textos());
    // Shows a null as "<null>", so it can be told from the single blank that an emptied text
    // leaves.
    const auto cliente = [this] {
        return Valor("SELECT COALESCE(TIMFUT, '<null>') || '|' || COALESCE(QTDFIL::TEXT, '<null>') FROM TP_CLI "
                     "WHERE FILCLI = '001' AND CODCLI = '  7002'");
    };
    EXPECT_EQ(cliente(), "Desportiva|<null>");
    // an address's row is written for that address only
    EXPECT_EQ(Valor("SELECT STRING_AGG(NUMEND || '=' || PORTAR, ',' ORDER BY NUMEND) FROM TP_END "
                    "WHERE CODCLI = '  7002'"),
              "1=FUNDOS,2=B");

    // an emptied text is kept as one blank beside a number
    Carrega("7002");
    dm->ClienteTP.Edit();
    // Two blanks typed become one blank in the table. The row stays because QTDFIL holds 3.
    dm->ClienteTP.FieldByName("TIMFUT").SetAsString("  ");
    dm->ClienteTP.FieldByName("QTDFIL").SetAsInteger(3);
    dm->ClienteTP.Post();
    ambiente.Respostas = {idNo};
    ASSERT_EQ(Grava(), grGravou) << ::testing::PrintToString(Textos());
    EXPECT_EQ(cliente(), " |3");
    // a row left with no value goes, the customer's as each address's
    Carrega("7002");
    dm->ClienteTP.Edit();
    // What is left is the blank text, which does not count as a value, so the save deletes the
    // row.
    dm->ClienteTP.FieldByName("QTDFIL").Clear();
    dm->ClienteTP.Post();
    TDataSet& te = dm->EnderecoTP;
    // The filter shows the current address only; it is lifted to reach the row of address 2.
    te.SetFiltered(false);
    ASSERT_TRUE(te.Locate("NUMEND", Variant(2)));
    te.Edit();
    // REFERE was never filled for address 2, so emptying PORTAR leaves the row without any value.
    te.FieldByName("PORTAR").SetAsString("");
    te.Post();
    ambiente.Respostas = {idNo};
    ASSERT_EQ(Grava(), grGravou) << ::testing::PrintToString(Textos());
    EXPECT_EQ(Valor("SELECT COUNT(*) FROM TP_CLI WHERE CODCLI = '  7002'"), "0");
    // Address 1 still has "FUNDOS", so its row is the one that remains.
    EXPECT_EQ(Valor("SELECT STRING_AGG(NUMEND::TEXT, ',') FROM TP_END WHERE CODCLI = '  7002'"), "1");

    // the statements: every column but ATU_EM in, the free columns set by the row's whole key
    TKORVELUpdateSQL& up = dm->Atualizacao("updTPend");
    // Builds the statements from the fields of the data set, so the store's own columns are
    // included without being named in the code. The key columns stay out of SET and are matched
    // through their OLD_ values, which are those the row was loaded with.
    TDocumentoParceiro::PreencheUpdate(up, te, "tp_end");
    EXPECT_THAT(up.ModifySQL().Text(), HasSubstr("UPDATE tp_end SET PORTAR = :PORTAR, REFERE = :REFERE WHERE FILCLI = "
                                                 ":OLD_FILCLI AND CODCLI = :OLD_CODCLI AND CODFIL = :OLD_CODFIL AND "
                                                 "NUMEND = :OLD_NUMEND"));
    EXPECT_THAT(up.InsertSQL().Text(),
                HasSubstr("INSERT INTO tp_end (FILCLI, CODCLI, CODFIL, NUMEND, PORTAR, REFERE) VALUES"));
    TKORVELUpdateSQL& uc = dm->Atualizacao("updClienteTP");
    TDocumentoParceiro::PreencheUpdate(uc, dm->ClienteTP, "tp_cli");
    EXPECT_THAT(uc.ModifySQL().Text(), HasSubstr("UPDATE tp_cli SET TIMFUT = :TIMFUT, QTDFIL = :QTDFIL WHERE FILCLI = "
                                                 ":OLD_FILCLI AND CODCLI = :OLD_CODCLI"));
    EXPECT_THAT(uc.DeleteSQL().Text(), HasSubstr("DELETE FROM tp_cli WHERE FILCLI = :OLD_FILCLI AND CODCLI = "
                                                 ":OLD_CODCLI"));
}

// Both cases leave one required field empty, once in the customer's row and once in the row of an
// address that is not current. The message names the field by its layout title.
TEST_F(GravacaoParceiroDb, AnEmptyFreeFieldTheLayoutRequiresRefusesTheSave) {
    const struct {
        const char* Obrigatoria;
        bool NoEndereco; // the second address's row lacks it, else the customer's
        const char* Mensagem;
    } casos[] = {{"QTDFIL", false, "Informe o Filhos!"}, {"PORTAR", true, "Informe o Portaria!"}};
    // Called once, outside the loop, since adding the same columns again would fail.
    ColunasLivres([this](const std::string& q) { Exec(q); });
    for (const auto& c : casos) {
        SCOPED_TRACE(c.Obrigatoria);
        // Makes one column required and lets all the others be empty, which also undoes the case
        // before.
        Exec(std::string("UPDATE TP_LAY SET PODNUL = CASE NOMCPO WHEN '") + c.Obrigatoria +
             "' THEN 'F' ELSE 'T' END WHERE CODTAB IN ('PCLI', 'PEND')");
        Exec("DELETE FROM TP_CLI");
        Exec("DELETE FROM TP_END");
        Exec("INSERT INTO TP_CLI (FILCLI, CODCLI, TIMFUT) VALUES ('001', '  7002', 'Desportiva')");
        Exec("INSERT INTO TP_END (FILCLI, CODCLI, CODFIL, NUMEND, PORTAR, REFERE) VALUES "
             "('001', '  7002', '001', 1, 'A', 'X'), ('001', '  7002', '001', 2, NULL, 'Y')");
        // In the customer's case address 2 gets its value, so QTDFIL is the only thing missing.
        if (!c.NoEndereco)
            Exec("UPDATE TP_END SET PORTAR = 'B' WHERE NUMEND = 2");
        Carrega("7002");
        // the current address is the first: the second's row is checked all the same
        ASSERT_TRUE(dm->Enderecos.Locate("NUMEND", Variant(1)));
        frm->FiltraEnderecoPersonalizado();
        ambiente.Mensagens.clear();
        ambiente.Respostas = {idNo};
        EXPECT_EQ(Grava(), grRecusou);
        // the second address is marked as moved: its question comes first
        EXPECT_EQ(Textos(),
                  (std::vector<std::string>{"O endereço COBRANÇA está marcado como Mudou-se. Deseja corrigir?",
                                            std::string(kSep) + c.Mensagem}));
    }
}

// One case per rule family: the configuration and the rows before the load, the edits after it, the answers given
// and what the save does and says.
struct TCasoValidacao {
    // Printed with a failed check, since all the cases share one loop.
    const char* Nome;
    std::vector<std::string> Sql;
    // A function and not plain data, because it works on the data module that Carrega creates
    // after the table of cases has been built.
    std::function<void()> Edicao;
    // Answers to the questions in the order they are asked; empty when the save should ask
    // nothing.
    std::vector<int> Respostas;
    // Holds a TResultado of the fixture.
    int Resultado;
    // The complete list in order, so an extra message fails the case just as a missing one does.
    std::vector<std::string> Mensagens;
};

// Each case starts from the same customer, 7001. The loop resets the rows, applies the case's SQL,
// loads the form, makes the edits and saves; then it compares the outcome and all the messages.
TEST_F(GravacaoParceiroDb, EveryRuleFamilyRefusesOrAsksWithItsOwnText) {
    // Returns a function that sets the fixed day of the first limit row. An empty text clears the
    // field to null, which is accepted, while "0" writes a zero, which is refused as outside 1 to
    // 31.
    const auto limite = [this](const char* pDia) {
        return [this, pDia] {
            TDataSet& l = dm->qrlim;
            l.First();
            l.Edit();
            if (std::string(pDia).empty())
                l.FieldByName("DIAFIX").Clear();
            else
                l.FieldByName("DIAFIX").SetAsString(pDia);
            l.Post();
        };
    };
    // The returned function runs later, so it keeps its own copy of the list of fields.
    const auto campos = [this](std::vector<std::pair<const char*, const char*>> pCampos) {
        return [this, pCampos] {
            for (const auto& [campo, valor] : pCampos)
                Edita(campo, valor);
        };
    };
    // Two missing desired fields are gathered into one question, one line each in the order of the
    // checks.
    const std::string avisos =
        std::string(kSep) + "O campo Sexo não foi preenchido." + kSep + "O campo Estado Civil não foi preenchido.";
    // The last two digits of a CPF are check digits. The nine digits 529982247 give 25, so the
    // 52998224700 used below is invalid.
    const std::string invalido = "CPF inválido! Aceitar com erro?";
    const std::string m25 = "Número de Identificação informado é inválido! Aceitar com erro?";
    // In the CLI_ settings "T" makes a field required and "D" only desired. Desired fields alone
    // lead to a question; together with an error they are listed in the same message and nothing
    // is asked. The document cases differ by status: an invalid CPF stops an active customer, but
    // is only asked about for a deactivated one.
    const std::vector<TCasoValidacao> casos = {
        {"only desired fields missing: one question, No writes nothing",
         {"UPDATE KV_CFG SET CLI_CODSEX = 'D', CLI_ESTCIV = 'D'"},
         campos({{"CODSEX", "0"}, {"ESTCIV", "0"}}),
         {idNo},
         grRecusou,
         {"Os seguintes campos, apesar de não obrigatórios, são importantes." + std::string(kSep) +
          "Confirma a gravação mesmo assim?" + kSep + avisos}},
        {"errors and warnings in one message",
         {"UPDATE KV_CFG SET CLI_CODSEX = 'T', CLI_ESTCIV = 'D'"},
         campos({{"CODSEX", "0"}, {"ESTCIV", "0"}}),
         {},
         grRecusou,
         {std::string(kSep) + "Preencha Sexo do Parceiro." + kSep + kSep +
          "Os seguintes campos, apesar de não obrigatórios, são importantes:" + kSep +
          "O campo Estado Civil não foi preenchido."}},
        {"limit fixed day null", {}, limite(""), {}, grGravou, {}},
        {"limit fixed day 0",
         {},
         limite("0"),
         {},
         grRecusou,
         {std::string(kSep) + "O Dia Fixo para Vencimento dever estar entre 1 e 31."}},
        {"limit fixed day 31", {}, limite("31"), {}, grGravou, {}},
        {"limit fixed day 32",
         {},
         limite("32"),
         {},
         grRecusou,
         {std::string(kSep) + "O Dia Fixo para Vencimento dever estar entre 1 e 31."}},
        {"eleven zeros are an invalid document",
         {"UPDATE KV_CFG SET USADOC = 'T'"},
         campos({{"NUMDOC", "00000000000"}}),
         {idNo},
         grRecusou,
         {m25}},
        {"an invalid CPF of an active customer is refused",
         {"UPDATE KV_CFG SET USADOC = 'T', VALIDA_NUMDOC = 'T'"},
         campos({{"NUMDOC", "52998224700"}}),
         {},
         grRecusou,
         {"Número de Identificação inválido. Verifique!"}},
        {"an invalid CPF of a deactivated customer is asked",
         {"UPDATE KV_CFG SET USADOC = 'T', VALIDA_NUMDOC = 'T'",
          "UPDATE KV_CLI SET SIGNAT = -2 WHERE CODCLI = '  7001'"},
         campos({{"NUMDOC", "52998224700"}}),
         {idNo},
         grRecusou,
         {invalido}},
        {"a foreign customer's short document is asked",
         {"UPDATE KV_CFG SET USADOC = 'T'"},
         [this] {
             // The country goes into the combo and the field alike, so both agree that the
             // customer is foreign when the document is checked.
             frm->Controle<TMappedComboBox>("DBCODPAI")->SetValue("2496");
             Edita("CODPAI", "2496");
             Edita("NUMDOC", "A123");
         },
         {idNo},
         grRecusou,
         {m25}},
        {"a document another partner holds",
         {},
         campos({{"NUMDOC", "11144477735"}}),
         {},
         grRecusou,
         {"A Identificação informado para o parceiro já foi utilizado."}},
        {"a linked customer skips the CPF check",
         {"UPDATE KV_CFG SET USADOC = 'T', VALIDA_NUMDOC = 'T'"},
         campos({{"NUMDOC", "52998224700"}, {"FILVIN", "001"}, {"CODVIN", "  7003"}}),
         {},
         grGravou,
         {}},
        {"the walk-in consumer skips the configurable fields",
         {"UPDATE KV_CFG SET CLI_CODSEX = 'T', VC_FILCLI = '001', VC_CODCLI = '  7001'"},
         campos({{"CODSEX", "0"}}),
         {},
         grGravou,
         {}},
        {"a deactivated partner skips the configurable fields",
         {"UPDATE KV_CFG SET CLI_CODSEX = 'T'", "UPDATE KV_CLI SET SIGNAT = -2 WHERE CODCLI = '  7001'"},
         campos({{"CODSEX", "0"}}),
         {},
         grGravou,
         {}},
        {"an unknown district only warns",
         {"UPDATE KV_CFG SET CLI_BAIRRO = '2'"},
         [this] {
             dm->Enderecos.First();
             dm->Enderecos.Edit();
             // No such district exists for the city. The message appears, but the save goes on and
             // returns grGravou.
             dm->Enderecos.FieldByName("BAIRRO").SetAsString("BAIRRO NENHUM");
             dm->Enderecos.Post();
         },
         {},
         grGravou,
         {"Bairro informado não cadastrado para o município!"}},
        {"two addresses of a kind without duplicates",
         {"INSERT INTO KV_END (FILCLI, CODCLI, FILEND, NUMEND, TIPEND, ENDERE, NUMERO, BAIRRO, CODCEP, CODLOG, "
          "NOMCID, SIGEST, CODIBG, CODPAI, SIGNAT) VALUES ('001', '  7001', '001', 2, 11, 'GAMA ROSA', '5', "
          "'CENTRO', '29010', '210', 'Vitória', 'ES', 3205309, '1058', 0)"},
         [] {},
         {},
         grRecusou,
         {std::string(kSep) + "Tipo de Endereço RESIDÊNCIA não aceita duplicidade"}},
        {"an address registration refused by the checker",
         {"UPDATE KV_CLI SET TIPDOC = 'IE' WHERE CODCLI = '  7001'",
          "UPDATE KV_END SET INSEST = '251040853', SIGEST = 'SC' WHERE CODCLI = '  7001' AND NUMEND = 1"},
         [] {},
         {},
         grRecusou,
         {std::string(kSep) + "Inscrição Estadual para endereço 1: Resultado inválido."}},
        {"a repeated alternative code ends silently",
         {"UPDATE KV_CLI SET CODEXT = 'ALT-1' WHERE CODCLI = '  7003'"},
         campos({{"CODEXT", "ALT-1"}}),
         {},
         grSilencio,
         {"O código alternativo único digitado já é utilizado por outro parceiro."}},
    };
    // Undoes what the cases write to the settings, to customer 7001 and to its addresses. A new
    // case that changes another column needs that column reset here as well, or the cases after it
    // will start from its value.
    const std::vector<std::string> limpa = {
        "UPDATE KV_CFG SET CLI_CODSEX = NULL, CLI_ESTCIV = NULL, USADOC = NULL, VALIDA_NUMDOC = NULL, "
        "VC_FILCLI = NULL, VC_CODCLI = NULL, CLI_BAIRRO = NULL",
        "UPDATE KV_CLI SET SIGNAT = 2, CODEXT = NULL, NUMDOC = '52998224725', CODSEX = 1, ESTCIV = 2, FILVIN = NULL, "
        "CODVIN = NULL WHERE CODCLI = '  7001'",
        "DELETE FROM KV_END WHERE CODCLI = '  7001' AND NUMEND = 2",
        "UPDATE KV_CLI SET CODEXT = NULL",
        "UPDATE KV_CLI SET TIPDOC = NULL WHERE CODCLI = '  7001'",
        "UPDATE KV_END SET INSEST = NULL, SIGEST = 'ES' WHERE CODCLI = '  7001'"};
    for (const TCasoValidacao& c : casos) {
        for (const std::string& sql : limpa)
            Exec(sql);
        // Runs after the reset and before the load, so the form is opened with the settings and
        // rows of this case.
        for (const std::string& sql : c.Sql)
            Exec(sql);
        Carrega("7001");
        c.Edicao();
        // Drops what the load and the edits may have said, so only the messages of the save are
        // compared.
        ambiente.Mensagens.clear();
        ambiente.Respostas = c.Respostas;
        // Read after the case's SQL, because some cases start from version -2 and not from 2.
        const std::string antes = Cli("SIGNAT");
        const int r = Grava();
        EXPECT_EQ(r, c.Resultado) << c.Nome;
        EXPECT_EQ(Textos(), c.Mensagens) << c.Nome;
        // A save that was refused or ended silently must leave the version as it was, which shows
        // that the customer's row was not written.
        if (r != grGravou) {
            EXPECT_EQ(Cli("SIGNAT"), antes) << c.Nome;
        }
    }
    // a refused save keeps the screen in edit with what was typed
    EXPECT_TRUE(frm->EmEdicao());
}

} // namespace

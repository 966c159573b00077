// The customer questionnaire on the private cluster: which questions are offered, the option controls and their
// comments, moving between questions, and what a run writes.
#include "sales/customers/KVFRespQuest.h"

#include "platform/db/TDbQuery.h"
#include "platform/rtl/MessageAnswerer.h"
#include "platform/testsupport/PgTestConnection.h"
#include "platform/testsupport/PgTestDatabase.h"
#include "platform/testsupport/TestSql.h"
#include "sales/foundation/KVDDB.h"
#include "sales/foundation/KVUDadosServidor.h"
#include "sales/foundation/KVUDialetoBanco.h"
#include "sales/shell/RegistroFormularios.h"
#include "sales/shell/Sessao.h"
#include "sales/shell/tests/AmbienteShell.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

// Runs the questionnaire form against a throwaway database filled with small questionnaires,
// options and earlier answers. `Prepara` picks the questions for a customer, a set of context
// flags and a moment; the tests then click the option controls by name, move between questions,
// and read `kv_res` to see what was stored. The set of flags here selects the registration
// questionnaire. The form, the shared `dmGeral().Db` and the messages in `ambiente` carry the
// state, so `Prepara` must succeed before controls are looked up.
const TContextosQuestionario kCadastro{"F", "F", "F", "T", "F", "F"};

class Questionario : public ::testing::Test {
protected:
    void SetUp() override {
        // The SQL dialect is process-wide: it is chosen before the connection opens and put back
        // to Oracle in TearDown, so that later tests find it as it was there.
        vendalo::SetTipoBancoSQL(vendalo::tbPostgreSQL);
        // The connection is shared between tests, so it is closed before its provider changes.
        dmGeral().Db.Close();
        dmGeral().Db.SetProviderName("PostgreSQL");
        korvel::test::OpenTestConnection(dmGeral().Db, db);
        Exec("INSERT INTO kv_cli (filcli, codcli, nomcli) VALUES ('001', '  8001', 'ANA'), ('001', '  8002', 'RUI')");
        // Adds the settings row just when the table is empty. Without a row the UPDATE statements
        // on `maxper`, here and in the tests, would change nothing.
        Exec("INSERT INTO kv_cfg (maxper) SELECT NULL WHERE NOT EXISTS (SELECT 1 FROM kv_cfg)");
        Exec("UPDATE kv_cfg SET maxper = NULL");
        // a questionnaire of the registration valid today, one of the sale, one expired
        Exec("INSERT INTO kv_que (filque, codque, titque, datini, datfim, priper, avista, regmkt, regven, regpre,"
             " regcli, regsac, regwor) VALUES"
             " ('001', '00001', 'Cadastro', trunc(agora()) - 10, trunc(agora()) + 10, 1, 'T', 'F','F','F','T','F','F'),"
             " ('001', '00002', 'Venda', trunc(agora()) - 10, trunc(agora()) + 10, 1, 'T', 'F','T','F','F','F','F'),"
             " ('001', '00003', 'Antigo', trunc(agora()) - 90, trunc(agora()) - 1, 1, 'T', 'F','F','F','T','F','F')");
        // REPETE and PERIOD of each question; P1 to P5 are asked in the registration
        Exec("INSERT INTO kv_per (filper, codper, titper, msgper, forrep, priper, repete, period, mulesc, signat)"
             " VALUES ('001', '00001', 'Sempre', 'Como nos conheceu?', 1, 1, 0, NULL, 'F', 2),"
             " ('001', '00002', 'Uma vez, respondida', 'P2', 1, 1, 1, NULL, 'F', 2),"
             " ('001', '00003', 'Uma vez, nova', 'Quais interesses?', 1, 1, 1, NULL, 'T', 2),"
             " ('001', '00004', 'Bimestral antiga', 'P4', 1, 1, 2, 3, 'F', 2),"
             " ('001', '00005', 'Bimestral recente', 'P5', 1, 1, 2, 3, 'F', 2),"
             " ('001', '00006', 'Da venda', 'P6', 1, 1, 0, NULL, 'F', 2),"
             " ('001', '00007', 'Vencida', 'P7', 1, 1, 0, NULL, 'F', 2),"
             " ('001', '00008', 'Desativada', 'P8', 1, 1, 0, NULL, 'F', -2)");
        // Places questions in questionnaires. P8 belongs to the valid registration one and is kept
        // out by its negative `signat` alone; P6 and P7 drop out through their questionnaires, one
        // of the sale and one expired.
        Exec("INSERT INTO kv_iqu (filque, codque, filper, codper, numiqv) VALUES"
             " ('001', '00001', '001', '00001', 1), ('001', '00001', '001', '00002', 2),"
             " ('001', '00001', '001', '00003', 3), ('001', '00001', '001', '00004', 4),"
             " ('001', '00001', '001', '00005', 5), ('001', '00002', '001', '00006', 1),"
             " ('001', '00003', '001', '00007', 1), ('001', '00001', '001', '00008', 6)");
        // The `coment` number steers the comment field: 1 gives none, 2 demands a comment, 3 gives
        // a field too. P1 has one option of each, so most comment tests use it.
        Exec("INSERT INTO kv_opc (filper, codper, codopc, nomopc, coment) VALUES"
             " ('001', '00001', '1', 'Indicação', 1), ('001', '00001', '2', 'Outro', 2), ('001', '00001', '3', "
             "'Rádio', 3),"
             " ('001', '00002', '1', 'Sim', 1), ('001', '00003', '1', 'Livros', 1), ('001', '00003', '2', 'Jogos', 3),"
             " ('001', '00004', '1', 'Bom', 1), ('001', '00005', '1', 'Bom', 1)");
        // what the first customer answered before: P1 and P5 last week, P2 long ago, P4 three months ago
        Exec(
            "INSERT INTO kv_res (codfil, filcli, codcli, filque, codque, filper, codper, codopc, numiqu, dathor) VALUES"
            " ('001', '001', '  8001', '001', '00001', '001', '00001', '1', 1, agora() - 7),"
            " ('001', '001', '  8001', '001', '00001', '001', '00002', '1', 2, agora() - 400),"
            " ('001', '001', '  8001', '001', '00001', '001', '00004', '1', 4, agora() - 92),"
            " ('001', '001', '  8001', '001', '00001', '001', '00005', '1', 5, agora() - 7)");
        // Taken from the server after the rows are in, so that the dates built with `agora()` and
        // the moment handed to `Prepara` come from the same clock.
        datHor = ObtemDataHoraServidor(dmGeral().Db);
        Sessao().FilialAtual = "001";
    }
    void TearDown() override {
        // The registered forms are dropped while the connection is still open.
        LimpaRegistroFormularios();
        dmGeral().Db.Close();
        vendalo::SetTipoBancoSQL(vendalo::tbOracle);
    }
    void Exec(const std::string& pSql) { korvel::test::Exec(dmGeral().Db, pSql); }
    std::string Valor(const std::string& pSql) { return korvel::test::Scalar(dmGeral().Db, pSql, ""); }
    // Cuts the first 11 characters of each list entry and keeps the question code behind them. An
    // entry shorter than 11 would make `substr` throw.
    std::vector<std::string> Perguntas(const TfrmRespQuest& pFrm) {
        std::vector<std::string> codigos;
        for (const std::string& e : pFrm.Lista())
            codigos.push_back(e.substr(11));
        return codigos;
    }
    // Empties the recorded messages as it reads them, so a second call returns just what came
    // after the first.
    std::vector<std::string> Textos() {
        std::vector<std::string> t;
        for (const TMessageRequest& m : ambiente.Mensagens)
            t.push_back(m.Text);
        ambiente.Mensagens.clear();
        return t;
    }
    // Looks by object name inside `Conteudo`. Names are a prefix plus branch, question and option,
    // as in rb_001_00001_2: rb for a radio button, ck for a check box, ed for the comment, sb for
    // the marker. A control that does not exist gives null, and some tests check for exactly that.
    template <class W> W* Controle(TfrmRespQuest& pFrm, const std::string& pNome) {
        return pFrm.Conteudo->findChild<W*>(QString::fromStdString(pNome));
    }

    // Members are destroyed in reverse order, so the database goes before the message recorder,
    // and both after TearDown has closed the connection.
    korvel::test::TAmbienteShell ambiente;
    korvel::test::PgTestDatabase db;
    TDateTime datHor;
};

TEST_F(Questionario, TheQuestionsOfferedFollowValidityContextAndRepetition) {
    TfrmRespQuest frm;
    // With the repeat setting 2 and a period of 3, P4, answered 92 days ago, is due again and P5,
    // answered 7 days ago, is not. P2 has the setting 1, so even an answer 400 days old keeps it
    // out.
    ASSERT_TRUE(frm.Prepara("001", "  8001", kCadastro, datHor));
    // P1 always; P2 answered once; P3 never answered; P4 two-monthly answered three months ago, P5 last week
    EXPECT_EQ(Perguntas(frm), (std::vector<std::string>{"00001", "00003", "00004"}));
    // Shows how many questions were found, filled with zeros to three digits.
    EXPECT_EQ(frm.paNrPergunta->text().toStdString(), "003");
    // The same form is prepared again and must replace its list. This customer has no earlier
    // answers, so repetition excludes nothing and all five valid questions come.
    ASSERT_TRUE(frm.Prepara("001", "  8002", kCadastro, datHor));
    EXPECT_EQ(Perguntas(frm), (std::vector<std::string>{"00001", "00002", "00003", "00004", "00005"}));
    // The third flag selects the sale questionnaire, although `regven` is second among the flags
    // in the INSERT: the two orders differ, so don't copy one into the other.
    ASSERT_TRUE(frm.Prepara("001", "  8002", {"F", "F", "T", "F", "F", "F"}, datHor));
    EXPECT_EQ(Perguntas(frm), (std::vector<std::string>{"00006"}));
    // With a single question there is nowhere to move, forward or back.
    EXPECT_FALSE(frm.btProximo->isEnabled());
    EXPECT_FALSE(frm.btPrimeiro->isEnabled());
}

TEST_F(Questionario, MaxperLimitsTheListAndAnUnknownCustomerIsRefused) {
    // Five questions are due for this customer; a limit of 2 keeps the first two in questionnaire
    // order.
    Exec("UPDATE kv_cfg SET maxper = 2");
    TfrmRespQuest frm;
    ASSERT_TRUE(frm.Prepara("001", "  8002", kCadastro, datHor));
    EXPECT_EQ(Perguntas(frm), (std::vector<std::string>{"00001", "00002"}));
    // A refused `Prepara` also leaves the form finished, although the call before it had loaded
    // questions.
    EXPECT_FALSE(frm.Prepara("001", "  9999", kCadastro, datHor));
    EXPECT_EQ(Textos(), std::vector<std::string>{"Cliente não encontrado"});
    EXPECT_TRUE(frm.Finalizado());
}

TEST_F(Questionario, ARequiredCommentShowsItsFieldAndMarkerUntilAnotherOptionIsChosen) {
    TfrmRespQuest frm;
    ASSERT_TRUE(frm.Prepara("001", "  8002", kCadastro, datHor));
    auto* outro = Controle<QRadioButton>(frm, "rb_001_00001_2");
    auto* indicacao = Controle<QRadioButton>(frm, "rb_001_00001_1");
    ASSERT_NE(outro, nullptr);
    ASSERT_NE(indicacao, nullptr);
    // Option 1 has `coment` 1, so no field is created for it, not even a hidden one.
    EXPECT_EQ(Controle<QLineEdit>(frm, "ed_001_00001_1"), nullptr);
    auto* campo = Controle<QLineEdit>(frm, "ed_001_00001_2");
    ASSERT_NE(campo, nullptr);
    // The form is not shown in this test, so `isVisible` would be false for every control.
    // `isHidden` tells whether the control itself was hidden.
    EXPECT_TRUE(campo->isHidden());
    outro->click();
    EXPECT_FALSE(campo->isHidden());
    // The marker exists just while its option is chosen, so it is looked up after the click and
    // again at the end, where null is expected.
    auto* marca = Controle<QToolButton>(frm, "sb_001_00001_2");
    ASSERT_NE(marca, nullptr);
    EXPECT_EQ(marca->toolTip().toStdString(), "Exige Comentario");
    campo->setText("vizinho");
    indicacao->click();
    EXPECT_TRUE(campo->isHidden());
    // Choosing another option empties the comment as well as hiding it, so "vizinho" cannot be
    // stored with the wrong answer.
    EXPECT_TRUE(campo->text().isEmpty());
    EXPECT_EQ(Controle<QToolButton>(frm, "sb_001_00001_2"), nullptr);
}

TEST_F(Questionario, AnswersComeBackOnReturnAndClearingDropsThem) {
    TfrmRespQuest frm;
    ASSERT_TRUE(frm.Prepara("001", "  8002", kCadastro, datHor));
    // Question 1 gets option 3 and a comment. The controls are looked up anew after each move
    // instead of keeping pointers across questions.
    Controle<QRadioButton>(frm, "rb_001_00001_3")->click();
    Controle<QLineEdit>(frm, "ed_001_00001_3")->setText("no rádio");
    frm.btProximo->click();
    EXPECT_EQ(frm.Atual(), 2);
    frm.btProximo->click();
    // Question 3 allows several answers (`mulesc` is 'T'), so its options are check boxes and both
    // can stay ticked.
    ASSERT_NE(Controle<QCheckBox>(frm, "ck_001_00003_1"), nullptr);
    Controle<QCheckBox>(frm, "ck_001_00003_1")->click();
    Controle<QCheckBox>(frm, "ck_001_00003_2")->click();
    frm.btPrimeiro->click();
    ASSERT_TRUE(Controle<QRadioButton>(frm, "rb_001_00001_3")->isChecked());
    EXPECT_EQ(Controle<QLineEdit>(frm, "ed_001_00001_3")->text().toStdString(), "no rádio");
    EXPECT_FALSE(Controle<QLineEdit>(frm, "ed_001_00001_3")->isHidden());
    // Jumps from question 1 to 3 through the number box, the third way of moving beside the next
    // and first buttons.
    frm.seIrPara->setValue(3);
    EXPECT_TRUE(Controle<QCheckBox>(frm, "ck_001_00003_1")->isChecked());
    EXPECT_TRUE(Controle<QCheckBox>(frm, "ck_001_00003_2")->isChecked());
    // Clears the question on screen and no other: the answer to question 1 is still written below.
    frm.btLimpar->click();
    EXPECT_FALSE(Controle<QCheckBox>(frm, "ck_001_00003_1")->isChecked());
    EXPECT_FALSE(Controle<QCheckBox>(frm, "ck_001_00003_2")->isChecked());
    // what is left is written with one date and time for the whole run
    frm.btUltimo->click();
    // The last question is number 5. Questions 2 and 4 stay unanswered, and that does not stop the
    // write.
    Controle<QRadioButton>(frm, "rb_001_00005_1")->click();
    ASSERT_TRUE(frm.GravaRespostas());
    // One entry per stored answer. COALESCE is needed because a null comment would make the whole
    // joined text null, and STRING_AGG would skip that answer unseen.
    EXPECT_EQ(Valor("SELECT STRING_AGG(codper || '/' || codopc || '/' || COALESCE(coment, '-') || '/' || codfil, ','"
                    " ORDER BY codper) FROM kv_res WHERE codcli = '  8002'"),
              "00001/3/no rádio/001,00005/1/-/001");
    EXPECT_EQ(Valor("SELECT COUNT(DISTINCT dathor) FROM kv_res WHERE codcli = '  8002'"), "1");
    EXPECT_TRUE(frm.Finalizado());
}

TEST_F(Questionario, AMissingRequiredCommentStopsTheWriteAndShowsItsQuestion) {
    TfrmRespQuest frm;
    ASSERT_TRUE(frm.Prepara("001", "  8002", kCadastro, datHor));
    // Option 2 demands a comment and gets none. Moving to the last question first makes the form
    // find the gap in a question that is no longer on screen.
    Controle<QRadioButton>(frm, "rb_001_00001_2")->click();
    frm.btUltimo->click();
    EXPECT_FALSE(frm.GravaRespostas());
    EXPECT_EQ(Textos(), std::vector<std::string>{"Resposta 2 da Pergunta 1 exige comentário!"});
    // The form goes back from question 5 to the one at fault, with the chosen option still marked.
    EXPECT_EQ(frm.Atual(), 1);
    EXPECT_TRUE(Controle<QRadioButton>(frm, "rb_001_00001_2")->isChecked());
    // The check covers all answers before anything is stored, so no partial set is left behind.
    EXPECT_EQ(Valor("SELECT COUNT(*) FROM kv_res WHERE codcli = '  8002'"), "0");
}

TEST_F(Questionario, EscapeAnsweredNoWritesNothingAndCancelStays) {
    TfrmRespQuest frm;
    ASSERT_TRUE(frm.Prepara("001", "  8002", kCadastro, datHor));
    Controle<QRadioButton>(frm, "rb_001_00001_1")->click();
    // Cancel refuses the close and leaves the run unfinished, so the same form can be asked a
    // second time.
    ambiente.Respostas = {idCancel};
    EXPECT_FALSE(frm.PodeFechar());
    EXPECT_FALSE(frm.Finalizado());
    ambiente.Respostas = {idNo};
    // No allows the close and drops the answer; the count below confirms that nothing reached the
    // table.
    EXPECT_TRUE(frm.PodeFechar());
    EXPECT_EQ(Textos(), (std::vector<std::string>{"Deseja gravar as alterações antes de sair da tela?",
                                                  "Deseja gravar as alterações antes de sair da tela?"}));
    EXPECT_EQ(Valor("SELECT COUNT(*) FROM kv_res WHERE codcli = '  8002'"), "0");
}

} // namespace

// The financial update and the financial postings of a document against the private cluster, headless, the boxes
// answered by the shell environment; pictures of both windows under screenshots/financeiro.
#include "platform/testsupport/TestSql.h"
#include "sales/finance/KVFAtualizaFinanc.h"
#include "sales/finance/KVFVisualisaLctosFinanceiros.h"
#include "sales/finance/RegistroTelas.h"

#include "platform/db/StatementObserver.h"
#include "platform/db/TDbConnection.h"
#include "platform/db/TDbQuery.h"
#include "platform/testsupport/PgTestConnection.h"
#include "platform/testsupport/PgTestDatabase.h"
#include "platform/ui/TDbEdit.h"
#include "platform/ui/TDbGrid.h"
#include "sales/foundation/KVUDialetoBanco.h"
#include "sales/shell/ServicosTelas.h"
#include "sales/shell/tests/AmbienteShell.h"
#include "sales/shell/tests/ServicosTelasTeste.h"
#include "sales/shell/tests/VigiaModal.h"

#include <QLabel>
#include <QLineEdit>
#include <QTextEdit>
#include <QToolButton>

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

using korvel::test::TAmbienteShell;

const std::string kFotos = std::string(KORVEL_BINARY_DIR) + "/screenshots/financeiro";

// Base for the tests of both windows: it connects, loads the demo customers and lays down a
// configuration that passes the checks before an update, which single tests then break. A derived
// fixture builds its window after this SetUp and destroys it before this TearDown, because the
// window works on conn_.
class FinanceiroDb : public ::testing::Test {
protected:
    void SetUp() override {
        vendalo::SetTipoBancoSQL(vendalo::tbPostgreSQL);
        ambiente_ = std::make_unique<TAmbienteShell>();
        conn_.SetProviderName("PostgreSQL");
        korvel::test::OpenTestConnection(conn_, db_);
        Exec("SELECT carrega_demo_dav_clientes()");
        Exec("INSERT INTO KV_CFG (NATVEN) SELECT 1 WHERE NOT EXISTS (SELECT 1 FROM KV_CFG)");
        // No WHERE: every branch gets a treasury account, so clearing it in one branch is enough
        // to bring about that refusal.
        Exec("UPDATE TD_FIL SET TESFIL = '001', TESSEQ = '90', TESTIP = 'N'");
        // There is no account 89 here: a posting that names it becomes the inconsistent one. Type
        // G is used for 81 alone, which Lanca() relies on.
        Exec("INSERT INTO KV_CTA (CODFIL, SEQUEN, TIPCTA, TITCTA) VALUES ('001', '80', 'N', 'Caixa'),"
             " ('001', '81', 'G', 'Receita'), ('001', '82', 'N', 'Banco'), ('001', '83', 'N', 'Cofre')"
             " ON CONFLICT DO NOTHING");
        std::filesystem::create_directories(kFotos);
    }
    void TearDown() override {
        // Comes first because an observer may refer to a local of the finished test, as in the
        // test of the unknown origins; a statement sent after this point must not reach it.
        SetStatementObserver(conn_, {});
        korvel::test::RespondeLancamentos(nullptr);
        ambiente_.reset();
        conn_.Close();
        vendalo::SetTipoBancoSQL(vendalo::tbOracle);
    }

    void Exec(const std::string& pSql) { korvel::test::Exec(conn_, pSql); }
    int Conta(const std::string& pSql) { return korvel::test::ScalarInt(conn_, pSql); }
    // A waiting posting of a document.
    void Lanca(const std::string& pOrigem, const std::string& pSequen, const std::string& pConta,
               const std::string& pContra, const std::string& pValor, const std::string& pNumPar = "NULL",
               const std::string& pHistorico = "NULL", const std::string& pCliente = "' 41230'",
               const std::string& pTipLan = "'REC'") {
        // Has to agree with the types in KV_CTA. Account 89 gets N as well, hence the "001/89-N"
        // in the messages.
        const auto tipo = [](const std::string& c) { return c == "81" ? "'G'" : "'N'"; };
        // Origin, document and accounts are quoted here; the value, instalment, note, customer and
        // type go in as written, so callers give them with their own quotes or as NULL. SUBPAR
        // follows the instalment: NULL without one, otherwise ' 0'. FLGEST is not filled in, and
        // the tests find such a row with 'N' until an update handles it.
        Exec("INSERT INTO TL_FIN (ORIGEM, FILORI, SEQORI, NUMPAR, SUBPAR, FILCTA, SEQCTA, TIPCTA, FILCRT, SEQCRT, "
             "TIPCRT,"
             " FILCLI, CODCLI, DATLAN, VLRLAN, TIPLAN, HISTOR) VALUES ('" +
             pOrigem + "', '001', '" + pSequen + "', " + pNumPar + ", " + (pNumPar == "NULL" ? "NULL" : "' 0'") +
             ", '001', '" + pConta + "', " + tipo(pConta) + ", '001', '" + pContra + "', " + tipo(pContra) +
             ", '001', " + pCliente + ", TIMESTAMP '2026-03-10', " + pValor + ", " + pTipLan + ", " + pHistorico + ")");
    }
    std::vector<std::string> Textos() const {
        std::vector<std::string> t;
        for (const TMessageRequest& m : ambiente_->Mensagens)
            t.push_back(m.Text);
        return t;
    }
    bool Mostrou(const std::string& pTexto) const {
        for (const TMessageRequest& m : ambiente_->Mensagens)
            if (m.Text.find(pTexto) != std::string::npos)
                return true;
        return false;
    }

    korvel::test::PgTestDatabase db_;
    TDbConnection conn_;
    std::unique_ptr<TAmbienteShell> ambiente_;
};

// --- the financial update

class AtualizaFinancDb : public FinanceiroDb {
protected:
    void SetUp() override {
        FinanceiroDb::SetUp();
        janela_ = std::make_unique<TfrmAtualizaFinanc>(nullptr, &conn_);
    }
    void TearDown() override {
        janela_.reset();
        FinanceiroDb::TearDown();
    }
    // One run of "Atualizar financeiro", every text the memo showed on the way kept.
    void Atualiza() {
        // The memo is rewritten during the run, so Memo() gives only the last text and the count
        // of postings would be lost; each change is kept in memos_. The connection is made on each
        // call, so a second Atualiza() in one test would record every text twice.
        QObject::connect(janela_->mm_Mensagem, &QTextEdit::textChanged,
                         [this] { memos_.push_back(janela_->mm_Mensagem->toPlainText().toStdString()); });
        janela_->show();
        janela_->bt_AtualizarClick();
    }
    bool MemoMostrou(const std::string& pTexto) const {
        for (const std::string& m : memos_)
            if (m.find(pTexto) != std::string::npos)
                return true;
        return false;
    }
    std::string Memo() const { return janela_->mm_Mensagem->toPlainText().toStdString(); }
    // The look shared by the refusals, the audit finding and the error: bold red text with both
    // buttons and the grid usable, so the run can be repeated. After success bt_Atualizar is
    // disabled instead.
    void EsperaVermelhoComAmbos() const {
        EXPECT_TRUE(janela_->mm_Mensagem->font().bold());
        EXPECT_EQ(janela_->mm_Mensagem->palette().color(QPalette::Text), QColor(Qt::red));
        EXPECT_TRUE(janela_->bt_Atualizar->isEnabled());
        EXPECT_TRUE(janela_->bt_Sair->isEnabled());
        EXPECT_TRUE(janela_->gd_Diag->isEnabled());
    }

    std::unique_ptr<TfrmAtualizaFinanc> janela_;
    std::vector<std::string> memos_;
};

TEST_F(AtualizaFinancDb, ABranchWithoutTreasuryStopsInTheRedTreasuryState) {
    Exec("UPDATE TD_FIL SET TESFIL = NULL WHERE CODFIL = '001'");
    Atualiza();
    EXPECT_EQ(janela_->Estado(), TEstadoAtualizacao::SemTesouraria);
    EXPECT_NE(Memo().find("Conta de tesouraria não informada para alguma filial.\nVerifique no KVConfig em: Outros > "
                          "Filiais > Financeiro > Tesouraria"),
              std::string::npos);
    EsperaVermelhoComAmbos();
}

TEST_F(AtualizaFinancDb, AnActiveBranchWithoutChequeChangeAccountStopsInItsState) {
    // Together with the next statement this makes the check fail: an account marked CHETRO 'T' and
    // an active branch with an empty FIL_CT.
    Exec("INSERT INTO KV_CTB (FILCTA, SEQCTA, TIPCTA, CHETRO) VALUES ('001', '82', 'N', 'T')");
    Exec("UPDATE TD_FIL SET FILATI = 'T', FIL_CT = NULL WHERE CODFIL = '001'");
    Lanca("REC", "0000090001", "80", "81", "100");
    EXPECT_FALSE(TfrmAtualizaFinanc::VerificaContasChequeTroco(&conn_));
    Atualiza();
    EXPECT_EQ(janela_->Estado(), TEstadoAtualizacao::SemChequeTroco);
    EXPECT_NE(Memo().find("Conta de cheque-troco não informada para alguma filial.\nVerifique no KVConfig em: Outros > "
                          "Filiais > Contas > Outros"),
              std::string::npos);
    EsperaVermelhoComAmbos();
    // The posting still waits: the run stopped before the update.
    EXPECT_EQ(Conta("SELECT COUNT(*) FROM TL_FIN WHERE FLGEST = 'N'"), 1);
}

TEST_F(AtualizaFinancDb, WithoutWaitingPostingsTheUpdateIsNotRunAndTheRunIsDone) {
    Lanca("REC", "0000090001", "80", "81", "100");
    Exec("UPDATE TL_FIN SET FLGEST = 'P'");
    // Of the two items of this sale, only the one with a TIPCAR counts as a card operation and
    // gets a TEF record; the one with NULL stays without, as the two counts of 1 below show.
    Exec("INSERT INTO KV_OPE (CODFIL, NUMECF, TRN_ID, NUMITE, TIPCAR) VALUES ('001', '001', 7, 1, 'C'), ('001', '001', "
         "7, 2,"
         " NULL)");
    Atualiza();
    // the card operation got its TEF record
    EXPECT_EQ(Conta("SELECT COUNT(*) FROM KV_OPE OPE JOIN KV_TEF TEF ON TEF.CODFIL = OPE.FILTEF AND TEF.SEQUEN = "
                    "OPE.SEQTEF WHERE OPE.NUMITE = 1"),
              1);
    EXPECT_EQ(Conta("SELECT COUNT(*) FROM KV_OPE WHERE SEQTEF IS NOT NULL"), 1);
    EXPECT_EQ(janela_->Estado(), TEstadoAtualizacao::Atualizado);
    EXPECT_EQ(Memo(), "\nAtualizado com sucesso!");
    EXPECT_FALSE(MemoMostrou("lançamento(s)"));
    EXPECT_EQ(Conta("SELECT COUNT(*) FROM KV_RFI"), 0);
    EXPECT_FALSE(janela_->bt_Atualizar->isEnabled());
    EXPECT_TRUE(janela_->bt_Sair->isEnabled());
    EXPECT_TRUE(Textos().empty());
}

TEST_F(AtualizaFinancDb, WaitingPostingsBecomePostingsAndTheInconsistentOneIsAnAuditFinding) {
    Exec("SELECT carrega_demo_financeiro()");
    Atualiza();
    EXPECT_TRUE(MemoMostrou("Atualizando financeiro...\n3 lançamento(s)"));
    EXPECT_EQ(Conta("SELECT COUNT(*) FROM KV_RFI WHERE FLGFLX = 'R'"), 2);
    EXPECT_EQ(Conta("SELECT COUNT(*) FROM TL_FIN WHERE FLGEST = 'I' AND MSGERR LIKE '%001/89-N%'"), 1);
    EXPECT_EQ(janela_->Estado(), TEstadoAtualizacao::Auditoria);
    EXPECT_NE(Memo().find("A auditoria interna do sistema identificou"), std::string::npos);
    EsperaVermelhoComAmbos();
    ASSERT_TRUE(janela_->qr_Dia.Active());
    EXPECT_EQ(janela_->qr_Dia.RecordCount(), 1);
    EXPECT_EQ(janela_->qr_Dia.FieldByName("TIPDIA").AsString(), "09");
    EXPECT_NE(janela_->qr_Dia.FieldByName("MSGERR").AsString().find("001/89-N"), std::string::npos);
    janela_->grab().save(QString::fromStdString(kFotos + "/atualizacao-auditoria.png"));
    // a new show starts from the start message
    janela_->hide();
    janela_->show();
    EXPECT_EQ(janela_->Estado(), TEstadoAtualizacao::Inicio);
    EXPECT_NE(Memo().find("Pressione o botão \"Atualizar financeiro\" para iniciar o processo."), std::string::npos);
}

TEST_F(AtualizaFinancDb, AFailingCheckEndsInTheErrorStateNeverInDone) {
    // Renaming the table makes the check itself fail with a database error, which is another end
    // than a check that finds an account missing.
    Exec("ALTER TABLE TD_FIL RENAME TO TD_FIL_FORA");
    Atualiza();
    ASSERT_FALSE(ambiente_->Mensagens.empty());
    EXPECT_TRUE(Mostrou("Erro verificando contas de tesouraria. Erro: "));
    EXPECT_EQ(ambiente_->Mensagens.front().Icon, miError);
    EXPECT_EQ(janela_->Estado(), TEstadoAtualizacao::Erro);
    EXPECT_EQ(Memo().find("Atualizado com sucesso!"), std::string::npos);
    EXPECT_NE(Memo().find("Erro verificando contas de"), std::string::npos);
    EsperaVermelhoComAmbos();
}

// --- the postings of a document

class LancamentosDb : public FinanceiroDb {
protected:
    // The window receives the bare pointer to the data module, so dm_ is built before f_ and
    // destroyed after it, and both go before the connection closes.
    void SetUp() override {
        FinanceiroDb::SetUp();
        dm_ = std::make_unique<TdmVisualisaLctosFinanceiros>(&conn_);
        f_ = std::make_unique<TfrmVisualisaLctosFinanceiros>(nullptr, dm_.get());
    }
    void TearDown() override {
        f_.reset();
        dm_.reset();
        FinanceiroDb::TearDown();
    }
    // The sale 001/0000090001: 100.00 from the cash to the revenue, and an entry and its reversal between two
    // numbered accounts that cancel out; one posting names an account that does not exist.
    void LancaVenda() {
        // Four postings in all, of which three can be listed: 100, 100 and -100. The first has no
        // instalment, the two between 82 and 83 share instalment 1, and the last stays behind
        // because of account 89.
        Lanca("REC", "0000090001", "80", "81", "100", "NULL", "'Entrada da venda'");
        Lanca("REC", "0000090001", "82", "83", "100", "1", "'Parcela 1'");
        Lanca("REC", "0000090001", "82", "83", "-100", "1", "'Estorno da parcela 1'");
        Lanca("REC", "0000090001", "89", "81", "10", "2", "'Conta errada'");
    }
    // Returns the values in the order of the list and leaves the cursor on the first row, so a
    // caller can go on reading that row's fields. Callers that do not care about the order sort
    // the result.
    std::vector<std::string> Coluna(TDataSet& pDados, const char* pCampo) {
        std::vector<std::string> v;
        for (pDados.First(); !pDados.Eof(); pDados.Next())
            v.push_back(pDados.FieldByName(pCampo).AsString());
        pDados.First();
        return v;
    }

    std::unique_ptr<TdmVisualisaLctosFinanceiros> dm_;
    std::unique_ptr<TfrmVisualisaLctosFinanceiros> f_;
};

TEST_F(LancamentosDb, TheSaleListsItsPostingsResultsTotalsAndInconsistency) {
    LancaVenda();
    // The five values are origin, branch, document, instalment and sub-instalment; the last two
    // empty mean the whole document. Prepara() runs the update itself, which is why the postings
    // are listed though the test never calls AtualizaFinanceiro().
    ASSERT_TRUE(f_->Prepara({"REC", "001", "0000090001", "", ""}));
    EXPECT_TRUE(Textos().empty());
    TDataSet& l = dm_->qrLancamentos;
    EXPECT_EQ(l.RecordCount(), 3);
    EXPECT_EQ(l.FieldByName("CONTA").AsString(), "001/80-N - Caixa");
    EXPECT_EQ(l.FieldByName("CONTRA").AsString(), "001/81-G - Receita");
    EXPECT_EQ(l.FieldByName("EST_CONTA").AsString(), "Numerária > Caixa");
    EXPECT_EQ(l.FieldByName("EST_CONTRA").AsString(), "Gerencial > Receita");
    EXPECT_EQ(l.FieldByName("DOCUME").AsString(), "001 / D1 - 123");
    EXPECT_EQ(l.FieldByName("TIPLAN").AsString(), "Recebimentos");
    EXPECT_EQ(l.FieldByName("CODCLI").AsString(), "001/ 41230");
    EXPECT_EQ(f_->ed_DOCUME->text().toStdString(), "001 / D1 - 123");
    // the cancelling accounts 82 and 83 are absent
    EXPECT_EQ(Coluna(dm_->qrResultados, "CONTA"), (std::vector<std::string>{"001/80-N - Caixa", "001/81-G - Receita"}));
    // Read from the first row, where Coluna() left the cursor. Accounts 82 and 83 net to 100 - 100
    // = 0, which leaves the 100 from 80 to 81.
    EXPECT_DOUBLE_EQ(dm_->qrResultados.FieldByName("LANCAMENTO").AsFloat(), 100.0);
    EXPECT_EQ(f_->ed_de->text().toStdString(), "100,0000");
    EXPECT_EQ(f_->ed_para->text().toStdString(), "100,0000");
    // The window is not shown, so isVisible() would be false for the labels in any case;
    // isHidden() gives the state of the label itself.
    EXPECT_FALSE(f_->lb_lcto->isHidden());
    EXPECT_FALSE(f_->lb_incon->isHidden());
    EXPECT_EQ(f_->mm_OBSERV->toPlainText().trimmed().toStdString(), "Entrada da venda");
}

TEST_F(LancamentosDb, TheNoteIsThatOfTheInstalmentWhenOneIsGiven) {
    LancaVenda();
    // The sub-instalment has its leading blank, as Lanca() writes it. Both the entry and its
    // reversal belong to instalment 1, and the note is that of the entry.
    ASSERT_TRUE(f_->Prepara({"REC", "001", "0000090001", "1", " 0"}));
    EXPECT_EQ(f_->mm_OBSERV->toPlainText().trimmed().toStdString(), "Parcela 1");
}

TEST_F(LancamentosDb, ADocumentWithoutPostingsShowsTheWarningAndNoWindow) {
    LancaVenda();
    EXPECT_FALSE(f_->Prepara({"REC", "001", "0000090002", "", ""}));
    EXPECT_EQ(Textos(), std::vector<std::string>{"Este documento não possui lançamento financeiro! Verifique!"});
    EXPECT_FALSE(dm_->qrLancamentos.Active());
    EXPECT_TRUE(f_->lb_incon->isHidden() || !f_->isVisible());
}

TEST_F(LancamentosDb, TheWalkInCustomerOfADocumentIsDiversos) {
    // The walk-in customer is set to the default customer of Lanca(), so the posting shows
    // DIVERSOS in place of that customer's own name.
    Exec("UPDATE KV_CFG SET VC_FILCLI = '001', VC_CODCLI = ' 41230'");
    Lanca("DOP", "D1", "80", "81", "50", "NULL", "NULL", "' 41230'", "'DOP'");
    ASSERT_TRUE(f_->Prepara({"DOP", "001", "D1", "", ""}));
    EXPECT_EQ(dm_->qrLancamentos.FieldByName("NOMCLI").AsString(), "DIVERSOS");
    EXPECT_EQ(dm_->qrLancamentos.FieldByName("ULTNOM").AsString(), "DIVERSOS");
    EXPECT_EQ(dm_->qrLancamentos.FieldByName("TIPLAN").AsString(), "Documentos");
}

TEST_F(LancamentosDb, APurchaseListsItsBilledPurchasesPaymentsAndTheirDocuments) {
    // C2 is billed with C1 through SEQFAT, and the payment of C1 points to the document P1. The
    // expected list follows these links: 10 of C1, 20 of C2, 30 of the payment and 40 of P1.
    Exec("INSERT INTO KV_COM (CODFIL, SEQUEN, SEQFAT) VALUES ('001', 'C1', 'C1'), ('001', 'C2', 'C1')");
    Exec("INSERT INTO KV_PGT (CODFIL, SEQUEN, NUMPAR, SUBPAR, FILDOP, SEQDOP) VALUES ('001', 'C1', 1, ' 0', '001', "
         "'P1')");
    Lanca("COM", "C1", "80", "81", "10", "NULL", "NULL", "' 41230'", "'COM'");
    // Left out of the list by its type 'NAO', though origin and document match.
    Lanca("COM", "C1", "80", "81", "99", "NULL", "NULL", "' 41230'", "'NAO'");
    Lanca("COM", "C2", "80", "81", "20", "NULL", "NULL", "' 41230'", "'COM'");
    Lanca("PAG", "C1", "80", "81", "30", "NULL", "NULL", "' 41230'", "'PAG'");
    Lanca("DOP", "P1", "80", "81", "40", "NULL", "NULL", "' 41230'", "'DOP'");
    // No payment points to P9, so its 50 must not appear.
    Lanca("DOP", "P9", "80", "81", "50", "NULL", "NULL", "' 41230'", "'DOP'");
    Exec("SELECT AtualizaFinanceiro()");
    ASSERT_TRUE(f_->Prepara({"COM", "001", "C1", "", ""}));
    std::vector<std::string> valores = Coluna(dm_->qrLancamentos, "VLRLAN");
    std::sort(valores.begin(), valores.end());
    EXPECT_EQ(valores, (std::vector<std::string>{"10", "20", "30", "40"}));
    // Starting from P1 gives the same four: the search goes back to the purchase and from there to
    // what is linked to it.
    ASSERT_TRUE(f_->Prepara({"DOP", "001", "P1", "", ""}));
    valores = Coluna(dm_->qrLancamentos, "VLRLAN");
    std::sort(valores.begin(), valores.end());
    EXPECT_EQ(valores, (std::vector<std::string>{"10", "20", "30", "40"}));
}

TEST_F(LancamentosDb, AFailingChequeChangeCheckUpdatesNothingAndStillLists) {
    LancaVenda();
    // Must run while the configuration is still good: it turns the sale into postings, which
    // leaves the one added next as the only waiting one.
    Exec("SELECT AtualizaFinanceiro()");
    Lanca("REC", "0000090001", "80", "81", "5");
    Exec("INSERT INTO KV_CTB (FILCTA, SEQCTA, TIPCTA, CHETRO) VALUES ('001', '82', 'N', 'T')");
    Exec("UPDATE TD_FIL SET FILATI = 'T', FIL_CT = NULL WHERE CODFIL = '001'");
    ASSERT_TRUE(f_->Prepara({"REC", "001", "0000090001", "", ""}));
    EXPECT_EQ(Textos(), std::vector<std::string>{"Conta de cheque-troco não informada para alguma filial.\r\n"
                                                 "Verifique no KVConfig em: Outros > Filiais > Contas > Outros\r\n"
                                                 "Não será feito a Atualização Financeira"});
    // The new posting still waits and the list keeps the three from before: the refusal stops the
    // update, not the listing.
    EXPECT_EQ(Conta("SELECT COUNT(*) FROM TL_FIN WHERE FLGEST = 'N'"), 1);
    EXPECT_EQ(dm_->qrLancamentos.RecordCount(), 3);
}

TEST_F(LancamentosDb, AnUnknownOriginIsRefusedBeforeAnyStatement) {
    std::vector<std::string> enviados;
    // Set after SetUp, so the list holds only what the calls below send.
    SetStatementObserver(conn_, [&](const std::string& s) { enviados.push_back(s); });
    // The origin has to match exactly: an unknown one, a valid one with text behind it, one in
    // lower case and an empty one are refused alike.
    for (const char* origem : {"XYZ", "REC; DROP TABLE KV_RFI", "rec", ""}) {
        try {
            f_->Prepara({origem, "001", "0000090001", "", ""});
            ADD_FAILURE() << origem;
        } catch (const std::exception& e) {
            EXPECT_EQ(std::string(e.what()), std::string("Origem de lançamento inválida: ") + origem);
        }
    }
    EXPECT_TRUE(enviados.empty());
}

TEST_F(LancamentosDb, TheServiceNamesItselfUntilRegisteredThenOpensTheWindow) {
    LancaVenda();
    try {
        Servico<ILancamentosFinanceiros>().MostraLancamentos("REC", "001", "0000090001", "", "");
        ADD_FAILURE();
    } catch (const std::exception& e) {
        EXPECT_NE(std::string(e.what()).find("ILancamentosFinanceiros"), std::string::npos);
    }
    RegistraTelasFinanceiro();
    Registra<ILancamentosFinanceiros>(LancamentosFinanceiros());
    // The service uses the shared data module and not dm_, so that one needs the connection of
    // this test.
    dmVisualisaLctosFinanceiros().UsaConexao(&conn_);
    bool visto = false;
    // MostraLancamentos() opens the window modally and returns when it closes, so the watcher has
    // to exist before the call; its function checks the window and ends it with reject(). The
    // expectations inside run only if the window appears, which visto proves.
    korvel::test::TVigiaModal<TfrmVisualisaLctosFinanceiros> vigia({[&](TfrmVisualisaLctosFinanceiros& d) {
        visto = true;
        EXPECT_EQ(d.windowTitle().toStdString(), "Lançamentos Financeiros");
        EXPECT_EQ(d.dm().qrLancamentos.RecordCount(), 3);
        d.grab().save(QString::fromStdString(kFotos + "/lancamentos.png"));
        d.pc_Paginas->setCurrentIndex(1);
        d.grab().save(QString::fromStdString(kFotos + "/lancamentos-resultados.png"));
        d.reject();
    }});
    Servico<ILancamentosFinanceiros>().MostraLancamentos("REC", "001", "0000090001", "", "");
    EXPECT_TRUE(visto);
    // closing closes the queries
    EXPECT_FALSE(dmVisualisaLctosFinanceiros().qrLancamentos.Active());
    EXPECT_FALSE(dmVisualisaLctosFinanceiros().qrResultados.Active());
}

} // namespace

// The bonus redemption screen offscreen against the private cluster, the boxes answered by the shell environment.
#include "sales/finance/KVFCDBON.h"

#include "platform/db/TDbConnection.h"
#include "platform/db/TDbQuery.h"
#include "platform/rtl/MessageAnswerer.h"
#include "platform/rtl/StrUtils.h"
#include "platform/testsupport/PgTestConnection.h"
#include "platform/testsupport/PgTestDatabase.h"
#include "platform/testsupport/TestSql.h"
#include "platform/ui/TComboDlg.h"
#include "platform/ui/TDbEdit.h"
#include "platform/ui/TDbGrid.h"
#include "platform/ui/TMappedComboBox.h"
#include "sales/customers/BuscaParceiro.h"
#include "sales/foundation/KVDDB.h"
#include "sales/foundation/KVUDialetoBanco.h"
#include "sales/shell/Sessao.h"
#include "sales/shell/tests/AmbienteShell.h"
#include "shared/log/KVULogErro.h"

#include <QLabel>
#include <QToolButton>

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Numbered from one, while Sessao().Permissoes is indexed from zero, so users of this constant
// subtract one: permission 375 sits at index 374.
constexpr int PermissaoAjuste = 375;

// Gives each test a freshly loaded database, a customer 9001 of branch 001 without bonus rows and
// a screen already positioned on him. Tests add credits through Bonus, press the screen's handlers
// directly and then compare the recorded boxes and the stored rows.
class ResgateBonusDb : public ::testing::Test {
protected:
    void SetUp() override {
        // The dialect is global state, so it is set before the first statement and TearDown puts
        // it back to Oracle.
        vendalo::SetTipoBancoSQL(vendalo::tbPostgreSQL);
        ambiente_ = std::make_unique<korvel::test::TAmbienteShell>();
        // dmGeral().Db is shared with the code under test; it is closed first so that the provider
        // and the target database change on an idle connection.
        dmGeral().Db.Close();
        dmGeral().Db.SetProviderName("PostgreSQL");
        korvel::test::OpenTestConnection(dmGeral().Db, db_);
        Exec("SELECT carrega_demo_pesquisas()");
        Exec("INSERT INTO td_mul (codtab, desmul, mulati) VALUES (0, 'Loja', 'T') ON CONFLICT DO NOTHING");
        for (const char* carga : {"carrega_demo_produtos_busca", "carrega_demo_pesquisa_grade", "carrega_demo_bonus"})
            Exec(std::string("SELECT ") + carga + "()");
        // These settings fix the date arithmetic of the tests: credits last 90 days and the scheme
        // began 365 days ago. A credit 200 days old has therefore expired, yet lies after the
        // start date, while one 400 days old breaks both limits.
        Exec("UPDATE kv_cfg SET dias_bonus = 90, data_bonus = TRUNC(Agora()) - 365, arredondam = 'F'");
        // The code is stored right-aligned in six characters, so direct SQL has to write '  9001'
        // although the screen is given 9001.
        Exec("INSERT INTO kv_cli (filcli, codcli, nomcli, ultnom) VALUES ('001', '  9001', 'ANA', 'SOUZA')");
        Sessao().FilialAtual = "001";
        Sessao().UsuarioFilial = "001";
        Sessao().UsuarioCodigo = "000001";
        Sessao().Permissoes.assign(TSessao::QuantidadePermissoes, true);
        // The partner search is replaced by one that returns true and leaves its arguments alone,
        // so no search dialog waits for a user. The previous function is kept for TearDown.
        anterior_ = DefineBuscaParceiro([](TTipoBuscaParceiro, std::string&, std::string&, bool) { return true; });
        // Comes last because NovaTela already reads the customer and needs the connection, the
        // session and the search function in place.
        tela_ = NovaTela(dm_);
    }
    void TearDown() override {
        // The screens go first, while the connection and the shell environment they use still
        // exist. outra_ is empty except in the two-station test, and resetting an empty pointer
        // does nothing.
        tela_.reset();
        outra_.reset();
        DefineBuscaParceiro(anterior_);
        ambiente_.reset();
        dmGeral().Db.Close();
        vendalo::SetTipoBancoSQL(vendalo::tbOracle);
    }

    // Opens a screen on pDm and loads the customer. The exit handler is called by hand because
    // setting the text moves no focus. pDm is used by address, so it has to outlive the returned
    // screen.
    std::unique_ptr<TfrmResgateBonus> NovaTela(TdmResgateBonus& pDm) {
        auto t = std::make_unique<TfrmResgateBonus>(nullptr, &pDm);
        t->DBParFil->SetValue("001");
        t->DBParCod->setText("9001");
        t->DBParCodExit();
        return t;
    }

    void Exec(const std::string& pSql) { korvel::test::Exec(dmGeral().Db, pSql); }
    std::string Valor(const std::string& pSql) { return korvel::test::Scalar(dmGeral().Db, pSql, "<none>"); }
    // A bonus row of the customer pDias days (and pHoras hours) ago.
    void Bonus(double pValor, int pDias, int pHoras = 0, const char* pHistor = "venda") {
        BonusEm(pValor,
                "Agora() - INTERVAL '" + std::to_string(pDias) + " days' - INTERVAL '" + std::to_string(pHoras) +
                    " hours'",
                pDias, pHistor);
    }
    // A credit at the first moment of the day pDias days ago: that day's date, but more than pDias days old.
    void BonusNoInicioDoDia(double pValor, int pDias) {
        BonusEm(pValor, "TRUNC(Agora()) - INTERVAL '" + std::to_string(pDias) + " days'", pDias, "venda");
    }
    // pDatope is pasted unquoted as an SQL expression and evaluated by the server. pDias serves
    // only to build seqven, e.g. 8 days gives '108', which lets a test recognise the credit a
    // split row came from.
    void BonusEm(double pValor, const std::string& pDatope, int pDias, const char* pHistor) {
        Exec("INSERT INTO kv_bon (codfil, filusu, codusu, filcli, codcli, datope, vlrlan, filven, seqven, histor) "
             "VALUES ('001', '001', '000001', '001', '  9001', " +
             pDatope + ", " + std::to_string(pValor) + ", '001', '" + std::to_string(100 + pDias) + "', '" + pHistor +
             "')");
    }
    // A snapshot of every row the redemption may write.
    std::string Gravado() {
        // Reads like "1|1|6.00B,4.00-": the row counts of kv_ccc and kv_fin, then the bonus rows
        // by date with their dummy mark, '-' standing for null. sequen breaks the tie between the
        // two halves of a split row, which share a date. With kv_bon empty string_agg is null and
        // so is the whole text, so add a bonus before calling.
        return Valor("SELECT (SELECT COUNT(*) FROM kv_ccc) || '|' || (SELECT COUNT(*) FROM kv_fin) || '|' || "
                     "(SELECT string_agg(vlrlan || coalesce(dummy, '-'), ',' ORDER BY datope, sequen) FROM kv_bon)");
    }
    std::vector<std::string> Textos() const {
        std::vector<std::string> t;
        for (const TMessageRequest& m : ambiente_->Mensagens)
            t.push_back(m.Text);
        return t;
    }
    // Runs a whole current account redemption. The result of ConfirmaResgate is dropped, as
    // callers judge by the boxes and the tables. A failing ASSERT_EQ leaves only this helper, and
    // the calling test goes on.
    void ResgataCC(TfrmResgateBonus& pTela, double pQuantidade) {
        pTela.btResgateCCClick();
        ASSERT_EQ(pTela.Operacao(), "RC");
        pTela.dm().qrResgateCC.FieldByName("QTDUTILIZADA").SetAsFloat(pQuantidade);
        pTela.ConfirmaResgate();
    }
    // A product row typed with its values (the look-up left out).
    static void Produto(TfrmResgateBonus& pTela, const char* pDesmat, double pQtdBon, double pQtdMul, double pQtdReg,
                        double pPreCom) {
        TDataSet& p = pTela.dm().qrResgateProduto;
        // The insert button has to come first, since it opens the new row that the assignments
        // below fill.
        pTela.btInsProClick();
        // The look-up normally fills these fields and some are read-only to the user, so the flag
        // is lifted before values are assigned directly.
        for (const char* c : {"REFPRO", "DESMAT", "QTDBON", "QTDMUL", "PRECOM"})
            p.FieldByName(c).SetReadOnly(false);
        p.FieldByName("REFPRO").SetAsString(pDesmat);
        p.FieldByName("DESMAT").SetAsString(pDesmat);
        p.FieldByName("QTDBON").SetAsFloat(pQtdBon);
        p.FieldByName("QTDMUL").SetAsFloat(pQtdMul);
        p.FieldByName("PRECOM").SetAsFloat(pPreCom);
        p.FieldByName("QTDREG").SetAsFloat(pQtdReg);
        p.Post();
    }
    // Counts occurrences of pTrecho in the whole error log; a file that cannot be opened counts as
    // zero. The log may already hold entries from earlier tests, so callers compare a count taken
    // before with one taken after.
    static int ContaLogErro(const std::string& pTrecho) {
        std::ifstream in(ArquivoLogErro(), std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        const std::string texto = s.str();
        int n = 0;
        for (size_t p = texto.find(pTrecho); p != std::string::npos; p = texto.find(pTrecho, p + 1))
            ++n;
        return n;
    }

    // Members are destroyed in reverse order, so the database object declared first outlasts the
    // others.
    korvel::test::PgTestDatabase db_;
    std::unique_ptr<korvel::test::TAmbienteShell> ambiente_;
    TBuscaParceiro anterior_;
    // Declared before the screens, which hold pointers to them and must therefore be destroyed
    // earlier.
    TdmResgateBonus dm_, outroDm_;
    std::unique_ptr<TfrmResgateBonus> tela_, outra_;
};

// SetUp read the customer before these rows existed, hence the second DBParCodExit. The balance is
// 30 - 4 = 26: negative rows count, and the 7 from 200 days ago is beyond the 90 days. Clearing
// the code must also take the redemption button away.
TEST_F(ResgateBonusDb, TheCustomerAndHisBalance) {
    Bonus(30, 20);
    Bonus(-4, 3);
    Bonus(7, 200); // expired
    tela_->DBParCodExit();
    EXPECT_EQ(tela_->DBNOMPAR->text().toStdString(), "ANA");
    EXPECT_EQ(tela_->lbSaldoAtual->text().toStdString(), "26,00");
    EXPECT_TRUE(tela_->btResgateCC->isEnabled());
    tela_->DBParCod->clear();
    tela_->DBParCodExit();
    EXPECT_FALSE(tela_->btResgateCC->isEnabled());
}

// The oldest rows first, the last one split: its rest keeps the origin of the credit.
TEST_F(ResgateBonusDb, ACurrentAccountRedemptionConsumesTheOldestRowsFirst) {
    // Bonus lists the consumed rows plus the 8 credit whatever its state; Resto is the open
    // remainder as value, seqven and histor, or "0" when none is left.
    struct TCaso {
        double Quantidade;
        const char* Bonus;
        const char* Resto;
    };
    // Rows of 10, 5 and 8 are taken by age. Redeeming 12 uses the 10 and 2 of the 5, leaves 3 and
    // does not touch the 8; redeeming 23 uses up all three, so nothing is split.
    for (const TCaso& c : {TCaso{12, "10.00B,2.00B,8.00-", "3.00|108|venda"}, TCaso{23, "10.00B,5.00B,8.00B", "0"}}) {
        SCOPED_TRACE(c.Quantidade);
        // Both cases share one database, so leftovers of the first would be consumed or counted by
        // the second.
        for (const char* t : {"kv_bon", "kv_ccc", "kv_fin"})
            Exec(std::string("DELETE FROM ") + t);
        Bonus(10, 10);
        Bonus(5, 8);
        Bonus(8, 2);
        ambiente_->Mensagens.clear();
        // The screen last read the balance in SetUp, when it was zero, so the button has to find
        // the new rows by itself.
        ResgataCC(*tela_, c.Quantidade);
        EXPECT_EQ(Textos(), std::vector<std::string>{"Resgate para crédito em Conta Corrente realizado com sucesso."});
        EXPECT_EQ(Valor("SELECT string_agg(vlrlan || coalesce(dummy, '-'), ',' ORDER BY datope, sequen) FROM kv_bon "
                        "WHERE datres IS NOT NULL OR sequen IN (SELECT MAX(sequen) FROM kv_bon WHERE vlrlan = 8)"),
                  c.Bonus);
        // The untouched 8 is filtered out to leave just the remainder. For 12 it carries seqven
        // 108, the mark of the credit made 8 days ago.
        EXPECT_EQ(Valor("SELECT coalesce(MAX(vlrlan || '|' || seqven || '|' || histor), '0') FROM kv_bon WHERE "
                        "datres IS NULL AND vlrlan <> 8"),
                  c.Resto);
        // the rest row is dated as the row it split
        if (c.Quantidade == 12) {
            // The self-join meets each half of the split once from either side, so one pair
            // sharing a date counts as 2.
            EXPECT_EQ(Valor("SELECT COUNT(*) FROM kv_bon a JOIN kv_bon b ON a.datope = b.datope AND a.sequen <> "
                            "b.sequen WHERE a.seqven = '108'"),
                      "2");
        }
        // Consumed rows point to their posting through filccc and seqccc. The join drops a row
        // whose link matches nothing, so the count falls short if a link is missing or wrong.
        EXPECT_EQ(Valor("SELECT COUNT(*) FROM kv_bon b JOIN kv_ccc c ON c.codfil = b.filccc AND c.sequen = b.seqccc "
                        "WHERE b.datres IS NOT NULL"),
                  c.Quantidade == 12 ? "2" : "3");
        // The remainder copies the origin of the split row but must not inherit the link to the
        // posting, since it is still open.
        EXPECT_EQ(Valor("SELECT COUNT(*) FROM kv_bon WHERE datres IS NULL AND filccc IS NOT NULL"), "0");
    }
}

TEST_F(ResgateBonusDb, TheCreditIsRoundedHalfUpAndPostedOnBothAccounts) {
    Exec("UPDATE kv_cfg SET valor_bon = 0.333");
    // qrCFG holds the settings it read when it was opened; without reopening, the redemption would
    // still use the old valor_bon.
    tela_->dm().qrCFG.Close();
    tela_->dm().qrCFG.Open();
    Bonus(10, 1);
    // 7.5 bonus at 0.333 each make 2.4975, which is posted as 2.50.
    ResgataCC(*tela_, 7.5);
    EXPECT_EQ(Textos(), std::vector<std::string>{"Resgate para crédito em Conta Corrente realizado com sucesso."});
    // Several columns are run together without separators, so a change in the width of one also
    // fails the comparison. The sequence number is checked by its length, not its value.
    EXPECT_EQ(Valor("SELECT vlrlan || '|' || numdoc || '|' || tiplan || tipccc || status || numecf || porori || '|' "
                    "|| length(sequen) || '|' || filcli || codcli FROM kv_ccc"),
              "2.50|RESGATE BÔNUS|D0P0000|10|001  9001");
    // The financial posting carries the same amount with the opposite sign. The two account keys
    // in the middle depend on the row of terminal '000', which the next test removes.
    EXPECT_EQ(Valor("SELECT vlrmov || '|' || filger || seqger || tipger || '|' || filnum || seqnum || tipnum || '|' || "
                    "numdoc || '|' || flgfin || orilan || numecf || codctr || '|' || length(sequen) FROM kv_fin"),
              "-2.50|00196G|00193N|RESGATE DE BÔNUS|SB0000|10");
    EXPECT_EQ(Valor("SELECT vlrlan || '|' || dummy FROM kv_bon WHERE datres IS NOT NULL"), "7.50|B");
    // This 2.50 is the quantity left over, 10 - 7.5, and agrees with the amount of money posted
    // only by coincidence.
    EXPECT_EQ(Valor("SELECT vlrlan::text FROM kv_bon WHERE datres IS NULL"), "2.50");
}

TEST_F(ResgateBonusDb, WithoutTheTerminalAccountsNothingIsWritten) {
    // Without this row the accounts of the posting cannot be found, and the redemption fails after
    // it has already been confirmed.
    Exec("DELETE FROM td_ecf WHERE numecf = '000'");
    Bonus(10, 1);
    const std::string antes = Gravado();
    const int logAntes = ContaLogErro("Dados de contas");
    ResgataCC(*tela_, 4);
    EXPECT_EQ(Textos(), std::vector<std::string>{"Erro ao realizar Resgate para crédito em Conta Corrente: Dados de "
                                                 "contas numerária e gerencial não encontradas."});
    EXPECT_EQ(ambiente_->Mensagens.front().Caption, "Erro");
    // One failure has to add exactly one entry to the log, besides showing the box.
    EXPECT_EQ(ContaLogErro("Dados de contas"), logAntes + 1);
    // The credit of 10 must be neither split nor marked: a failed redemption leaves the three
    // tables as they were.
    EXPECT_EQ(Gravado(), antes);
    // A failure also takes the screen out of editing, so the user starts again from the kind
    // buttons.
    EXPECT_FALSE(tela_->Editando());
}

// A credit on the last day of its validity counts in the balance but can no longer be consumed.
TEST_F(ResgateBonusDb, ARedemptionBeyondTheConsumableRowsIsRefused) {
    Bonus(5, 1);
    Bonus(3, 2);
    // The balance compares by day and still counts this credit, giving 5 + 3 + 4 = 12. Consumption
    // compares by the exact moment, for which it is already past 90 days, so just 8 can be taken.
    BonusNoInicioDoDia(4, 90);
    tela_->DBParCodExit();
    EXPECT_EQ(tela_->lbSaldoAtual->text().toStdString(), "12,00");
    const std::string antes = Gravado();
    // 12 equals the displayed balance and so passes the check on the screen; the refusal comes
    // from the redemption itself, which is why the text carries its error prefix.
    ResgataCC(*tela_, 12);
    EXPECT_EQ(Textos(), std::vector<std::string>{"Erro ao realizar Resgate para crédito em Conta Corrente: Quantidade "
                                                 "a utilizar excede o saldo disponível!"});
    // The 5 and the 3 could be consumed before the shortage shows, so this proves that they are
    // not left marked.
    EXPECT_EQ(Gravado(), antes);
}

TEST_F(ResgateBonusDb, TwoStationsRedeemingTheSameRows) {
    TDbConnection segunda;
    segunda.SetProviderName("PostgreSQL");
    korvel::test::OpenTestConnection(segunda, db_);
    // Must precede NovaTela, which already queries through the data module. With its own
    // connection the second screen acts as a separate station.
    outroDm_.UsaConexao(&segunda);
    Bonus(10, 1);
    outra_ = NovaTela(outroDm_);
    // Both stations start before either confirms, so both work from the same open credit of 10.
    tela_->btResgateCCClick();
    outra_->btResgateCCClick();
    tela_->dm().qrResgateCC.FieldByName("QTDUTILIZADA").SetAsFloat(6);
    outra_->dm().qrResgateCC.FieldByName("QTDUTILIZADA").SetAsFloat(6);
    EXPECT_TRUE(tela_->ConfirmaResgate());
    const std::string depois = Gravado();
    // The first station has turned the 10 into 6 consumed and 4 open, so the row the second one
    // read is no longer as it was. It must fail and write nothing instead of redeeming 6 a second
    // time.
    EXPECT_FALSE(outra_->ConfirmaResgate());
    EXPECT_EQ(Textos().back(), "Erro ao realizar Resgate para crédito em Conta Corrente: Falha na atualização");
    EXPECT_EQ(Gravado(), depois);
    EXPECT_EQ(depois, "1|1|6.00B,4.00-");
    // segunda is local to this test, so the screen working through it is released here and not
    // left for TearDown.
    outra_.reset();
    segunda.Close();
}

TEST_F(ResgateBonusDb, TheProductChecks) {
    // An empty Mensagem marks the case whose values pass the checks.
    struct TCaso {
        const char* Arredonda;
        double QtdMul, QtdReg, PreCom;
        const char* Mensagem;
    };
    // With rounding on, 2.5 in multiples of 1 is refused with 3 suggested; with it off, the
    // suggestion is missing. 3 is twice 1.5 and passes. A QtdMul of 0 turns the multiple check
    // off, which lets the last three cases reach the price, zero and balance checks. The last one
    // needs 100 x 0.5 = 50 against a balance of 30.
    const TCaso casos[] = {
        {"T", 1, 2.5, 10,
         "A quantidade inserida deve ser um número múltiplo do número: 1 para o produto P.\r\nO sistema sugere 3."},
        {"T", 1.5, 3, 10, ""},
        {"F", 1, 0.5, 10, "A quantidade inserida deve ser um número múltiplo do número: 1 para o produto P.\r\n"},
        {"F", 0, 1, 0, "\"Preço de Compra\" não definido na grade para o produto P!\r\n"},
        {"F", 0, 0, 10, "\"Quantidade para Resgate\" deve ser superior a ZERO para o produto P!\r\n"},
        {"F", 0, 100, 10, "Quantidade a utilizar excede o saldo disponível!\r\n"},
    };
    Bonus(30, 1);
    for (const TCaso& c : casos) {
        SCOPED_TRACE(c.Mensagem);
        Exec(std::string("UPDATE kv_cfg SET arredondam = '") + c.Arredonda + "'");
        // The rounding flag is read from the open qrCFG, so each case has to reload it after the
        // update.
        tela_->dm().qrCFG.Close();
        tela_->dm().qrCFG.Open();
        ambiente_->Mensagens.clear();
        tela_->btResgateProdutoClick();
        Produto(*tela_, "P", 0.5, c.QtdMul, c.QtdReg, c.PreCom);
        const bool gravou = tela_->ConfirmaResgate();
        // False holds for the passing case too, because there the redemption itself fails later
        // on.
        EXPECT_FALSE(gravou);
        ASSERT_EQ(ambiente_->Mensagens.size(), 1U);
        if (*c.Mensagem) {
            EXPECT_EQ(ambiente_->Mensagens[0].Text, c.Mensagem);
            EXPECT_EQ(ambiente_->Mensagens[0].Caption, "Aviso");
        } else {
            // the checks passed: the redemption ran and refused the typed product, which has no price row
            EXPECT_EQ(ambiente_->Mensagens[0].Text,
                      "Erro ao realizar \"Resgate de Produto\": Produto P sem preço na tabela de preços configurada!");
        }
        EXPECT_EQ(Valor("SELECT COUNT(*) FROM kv_bon WHERE datres IS NOT NULL"), "0");
        // A refused check ends the editing as well, which is why each case presses the kind button
        // again.
        EXPECT_FALSE(tela_->Editando());
    }
    ambiente_->Mensagens.clear();
    // Confirming with no product row at all is refused with a message of its own.
    tela_->btResgateProdutoClick();
    tela_->ConfirmaResgate();
    EXPECT_EQ(Textos(), std::vector<std::string>{"Deve ser informado pelo menos um produto para resgate!\r\n"});
}

// The look-up fills the row from the bonus grid item; the footer follows the quantities of the rows present.
TEST_F(ResgateBonusDb, TheProductLookUpAndTheFooter) {
    Bonus(100, 1);
    tela_->btResgateProdutoClick();
    TDataSet& p = tela_->dm().qrResgateProduto;
    tela_->btInsProClick();
    p.FieldByName("REFPRO").SetAsString("CIM-20");
    // Leaving the reference field triggers the look-up; it is called directly because assigning
    // the field moves no focus.
    tela_->DBREFPROExit();
    EXPECT_EQ(p.FieldByName("DESMAT").AsString(), "Cimento Cola");
    EXPECT_EQ(p.FieldByName("QTDBON").AsFloat(), 10);
    EXPECT_EQ(p.FieldByName("QTDMUL").AsFloat(), 2);
    EXPECT_EQ(p.FieldByName("PRECOM").AsFloat(), 10);
    EXPECT_EQ(p.FieldByName("CODMAT").AsString(), "000802");
    // The looked-up values are closed to the user, which is why Produto has to lift the flag.
    EXPECT_TRUE(p.FieldByName("QTDBON").ReadOnly());
    p.FieldByName("QTDREG").SetAsFloat(2);
    // 2 units at 10 bonus each: the footer counts the row still being edited, before any Post.
    EXPECT_DOUBLE_EQ(tela_->TotalRodape(), 20);
    p.FieldByName("QTDREG").SetAsFloat(4);
    p.Post();
    EXPECT_DOUBLE_EQ(tela_->TotalRodape(), 40);
    // The balance of 100 less the 40 of the posted row.
    EXPECT_EQ(tela_->lbSaldoFinal->text().toStdString(), "60,00");
    tela_->btInsProClick();
    p.FieldByName("REFPRO").SetAsString("CIM-20");
    tela_->DBREFPROExit();
    // 1 is no multiple of 2, yet the footer counts it and no box appears; multiples are checked on
    // confirmation. 40 + 10 gives 50.
    p.FieldByName("QTDREG").SetAsFloat(1);
    EXPECT_DOUBLE_EQ(tela_->TotalRodape(), 50);
    tela_->btDelProClick(); // cancels the new row
    EXPECT_DOUBLE_EQ(tela_->TotalRodape(), 40);
    // a row without a reference is dropped
    tela_->btInsProClick();
    p.Post();
    EXPECT_EQ(p.RecordCount(), 1);
    // Deleting a posted row asks first, unlike cancelling a new one. The list of texts at the end
    // holds this single question, which proves that the earlier cancel was silent.
    ambiente_->Respostas = {idYes};
    tela_->btDelProClick();
    EXPECT_EQ(p.RecordCount(), 0);
    EXPECT_DOUBLE_EQ(tela_->TotalRodape(), 0);
    EXPECT_EQ(Textos(), std::vector<std::string>{"Excluir o produto?"});
}

TEST_F(ResgateBonusDb, TheKindButtonChecks) {
    // a balance of 0
    tela_->btResgateProdutoClick();
    tela_->btResgateCCClick();
    EXPECT_EQ(Textos(), (std::vector<std::string>{"Parceiro não possui saldo de bônus disponível.",
                                                  "Parceiro não possui saldo de bônus disponível."}));
    EXPECT_FALSE(tela_->Editando());
    // An adjustment is allowed with a zero balance, unlike the two redemptions, since it can
    // itself add the credit.
    tela_->btAjusteClick();
    EXPECT_EQ(tela_->Operacao(), "AJ");
    EXPECT_TRUE(tela_->Editando());
    tela_->btCancelarClick();
    EXPECT_FALSE(tela_->Editando());
    ambiente_->Mensagens.clear();
    // Takes away just the adjustment permission; the others stay granted from SetUp.
    Sessao().Permissoes[PermissaoAjuste - 1] = false;
    tela_->btAjusteClick();
    EXPECT_FALSE(tela_->Editando());
    Exec("UPDATE kv_cfg SET valor_bon = NULL");
    tela_->dm().qrCFG.Close();
    tela_->dm().qrCFG.Open();
    // The customer still has no balance, so getting the settings message here shows that a missing
    // valor_bon is tested before the balance.
    tela_->btResgateCCClick();
    ASSERT_EQ(ambiente_->Mensagens.size(), 2U);
    EXPECT_EQ(ambiente_->Mensagens[0].Text, "Usuário não tem permissão para lançamento avulso de bônus.");
    EXPECT_NE(ambiente_->Mensagens[1].Text.find("Outros >>> Ambiente >>> (guia Operação) >>> (guia Bônus)"),
              std::string::npos);
    EXPECT_FALSE(tela_->Editando());
}

TEST_F(ResgateBonusDb, TheAdjustmentChecks) {
    struct TCaso {
        // Pasted unquoted into the UPDATE, so "NULL" becomes a real null.
        const char* MaxBon;
        double Lancamento;
        const char* Mensagem;
    };
    // Taking 5 from a balance of 3 would go below zero. A limit of 0 and a null limit both mean no
    // limit, so 100 passes. Under a limit of 50, a balance of 45 plus 10 is refused, and an entry
    // of 0 is refused before anything is stored.
    const TCaso casos[] = {
        {"NULL", -5, "Quantidade de bônus deve ser inferior ou igual ao saldo atual!\r\n"},
        {"0", 100, ""},
        {"NULL", 100, ""},
        {"50", 10, "Limite de bônus do parceiro excedido!\r\nLimite do parceiro: 50,00\r\n"},
        {"50", 0, "Quantidade de bônus deve ser diferente de ZERO!\r\n"},
    };
    for (const TCaso& c : casos) {
        SCOPED_TRACE(c.Mensagem);
        Exec("DELETE FROM kv_bon");
        Bonus(c.MaxBon == std::string("50") ? 45 : 3, 1);
        Exec(std::string("UPDATE kv_cli SET maxbon = ") + c.MaxBon + " WHERE codcli = '  9001'");
        // Reloads the customer, whose limit and bonus rows were just changed behind the screen.
        tela_->DBParCodExit();
        ambiente_->Mensagens.clear();
        tela_->btAjusteClick();
        tela_->dm().qrBonus.FieldByName("VLRLAN").SetAsFloat(c.Lancamento);
        const bool gravou = tela_->ConfirmaResgate();
        EXPECT_EQ(gravou, !*c.Mensagem);
        EXPECT_EQ(Textos(), std::vector<std::string>{*c.Mensagem ? c.Mensagem : "Ajuste realizado com sucesso."});
        // The credit from Bonus is one row; an accepted adjustment adds a second.
        EXPECT_EQ(Valor("SELECT COUNT(*) FROM kv_bon"), *c.Mensagem ? "1" : "2");
    }
}

TEST_F(ResgateBonusDb, AnAdjustmentOfFourIsOneInsertAtTheTypedDateAndTheTimeNow) {
    Bonus(3, 1);
    tela_->btAjusteClick();
    TDataSet& b = tela_->dm().qrBonus;
    // The typed value is a bare date, so the time of day in the stored row has to be added on
    // saving.
    b.FieldByName("DATOPE").SetAsDateTime(IncDay(Date(), -2));
    b.FieldByName("VLRLAN").SetAsFloat(4);
    EXPECT_TRUE(tela_->ConfirmaResgate());
    EXPECT_EQ(Textos(), std::vector<std::string>{"Ajuste realizado com sucesso."});
    // Compares the stored time of day with the present one, allowing 120 seconds for the run. The
    // closing "--" shows that both dummy and histor stay null for an adjustment.
    EXPECT_EQ(Valor("SELECT vlrlan || '|' || codfil || filusu || codusu || filcli || codcli || '|' || "
                    "(TRUNC(datope) = TRUNC(Agora()) - 2) || '|' || (abs(extract(epoch FROM (datope - TRUNC(datope)) "
                    "- (Agora() - TRUNC(Agora())))) < 120) || '|' || coalesce(dummy, '-') || coalesce(histor, '-') "
                    "FROM kv_bon WHERE vlrlan = 4"),
              "4.00|001001000001001  9001|true|true|--");
    EXPECT_EQ(Valor("SELECT COUNT(*) FROM kv_bon"), "2");
}

// Outside the validity the adjustment asks; yes stores it as typed, no writes nothing.
TEST_F(ResgateBonusDb, AnAdjustmentOutsideTheValidityAsks) {
    Bonus(3, 1);
    // No goes first: it must leave no row, so the count of 1 after yes can come only from the
    // second pass.
    for (int resposta : {idNo, idYes}) {
        ambiente_->Mensagens.clear();
        ambiente_->Respostas = {resposta};
        tela_->btAjusteClick();
        // 400 days ago is past the 90 days of validity and also before the start date of 365 days
        // ago, so the question lists both reasons.
        tela_->dm().qrBonus.FieldByName("DATOPE").SetAsDateTime(IncDay(Date(), -400));
        tela_->dm().qrBonus.FieldByName("VLRLAN").SetAsFloat(2);
        EXPECT_EQ(tela_->ConfirmaResgate(), resposta == idYes);
        // At least one box, not exactly one, because a yes lets the adjustment go on to further
        // messages.
        ASSERT_GE(ambiente_->Mensagens.size(), 1U);
        EXPECT_EQ(ambiente_->Mensagens[0].Text,
                  "Lançamento não será válido pelas inconsistências!\r\nData operação vencida!\r\nData operação "
                  "anterior a \"Data inicial do bônus\"!\r\n\r\nDeseja continuar o lançamento?");
        EXPECT_EQ(Valor("SELECT COUNT(*) FROM kv_bon WHERE TRUNC(datope) = TRUNC(Agora()) - 400"),
                  resposta == idYes ? "1" : "0");
        EXPECT_FALSE(tela_->Editando());
    }
}

TEST_F(ResgateBonusDb, ClosingWithProductRowsAsks) {
    Bonus(30, 1);
    tela_->btResgateProdutoClick();
    // Leaves one posted row pending, which is what makes closing ask.
    Produto(*tela_, "P", 1, 0, 2, 10);
    ambiente_->Respostas = {idCancel};
    // Cancel refuses the close and must keep both the editing state and the typed row.
    EXPECT_FALSE(tela_->FormCloseQuery());
    EXPECT_EQ(Textos(), std::vector<std::string>{"Foram alterados dados do bônus. Deseja gravar as alterações antes "
                                                 "de sair da tela?"});
    EXPECT_TRUE(tela_->Editando());
    EXPECT_EQ(tela_->dm().qrResgateProduto.RecordCount(), 1);
    ambiente_->Respostas = {idNo};
    // No discards the row and lets the window close, with the data sets closed as well.
    EXPECT_TRUE(tela_->FormCloseQuery());
    EXPECT_FALSE(tela_->dm().qrResgateProduto.Active());
    EXPECT_FALSE(tela_->dm().qrParceiro.Active());
}

} // namespace

// The branch settings and the domain lists loaded after login, on the private cluster.
#include "sales/shell/KVFPRINC.h"

#include "platform/db/TDbQuery.h"
#include "platform/testsupport/PgTestConnection.h"
#include "platform/testsupport/PgTestDatabase.h"
#include "platform/testsupport/TestSql.h"
#include "sales/foundation/KVUDialetoBanco.h"
#include "sales/shell/KVFDUMMY.h"
#include "sales/shell/Sessao.h"
#include "sales/shell/tests/AmbienteShell.h"
#include "signing/SigningSettings.h"

#include <QAction>
#include <QMenu>

#include <gtest/gtest.h>

namespace {

using korvel::test::TAmbienteShell;

// Each test gets its own form and database, with the demo rows loaded and three extra branches
// added. The tests change session fields and rows, run the form's loading methods and then compare
// the session, the menu items and the messages shown.
class ConfiguracoesFilial : public ::testing::Test {
protected:
    void SetUp() override {
        setenv(TSigningSettings::EnvironmentVariable, KORVEL_SOURCE_DIR "/signing/tests/data/guardela.keys", 1);
        TSigningSettings::Reload();
        // The dialect is a process-wide setting, chosen before the first statement runs; TearDown
        // puts Oracle back for the tests that follow.
        vendalo::SetTipoBancoSQL(vendalo::tbPostgreSQL);
        korvel::test::OpenTestConnection(frm.DBGeral, db);
        frm.DBGeral.ExecSQL("SELECT carrega_demo_vendalo()");
        frm.DBGeral.ExecSQL("SELECT carrega_demo_sessao()");
        // 010 has no state; 011 and 012 have fiscal printers (one inactive, one without software version)
        frm.DBGeral.ExecSQL("INSERT INTO TD_FIL (CODFIL, NOMFIL, FILATI, UFLOJA, PREVEN) VALUES "
                            "('010', 'Sem Estado', 'T', NULL, 'F'), ('011', 'Com ECF', 'T', NULL, 'T'), "
                            "('012', 'ECF Parado', 'T', 'SP', 'F')");
        // Only 011 ends up with a printer that counts. Branch 012 has two, but one is inactive and
        // the other has no software version, so it behaves as if it had none.
        frm.DBGeral.ExecSQL("INSERT INTO TD_ECF (CODTAB, NUMECF, ECFATI, FILECF, VSWECF) VALUES "
                            "(10, '010', 'T', '011', '01.00.01'), (11, '011', 'F', '012', '01.00.01'), "
                            "(12, '012', 'T', '012', NULL)");
    }
    void TearDown() override { vendalo::SetTipoBancoSQL(vendalo::tbOracle); }

    // Joins caption and text with a bar, so that a whole message can be compared with one expected
    // string, in the order shown.
    std::vector<std::string> Mensagens() const {
        std::vector<std::string> t;
        for (const TMessageRequest& m : ambiente.Mensagens)
            t.push_back(m.Caption + "|" + m.Text);
        return t;
    }
    // Uses the form's own connection, so it would also see changes not yet committed; the
    // transaction check at the end of the company settings test covers that.
    std::string Valor(const std::string& pSql) { return korvel::test::Scalar(frm.DBGeral, pSql); }
    // Loaded as after a login, then the activation's own question.
    void Carrega(const std::string& pFilial) {
        // Earlier messages are dropped so that each load is judged on its own. FilialAtual must be
        // set before the load, which takes the branch from the session.
        ambiente.Mensagens.clear();
        Sessao().FilialAtual = pFilial;
        frm.CarregaConfiguracoesFilial();
        frm.AtualizaEmitePreVenda();
    }

    TAmbienteShell ambiente;
    TDUMMY dummy;
    TfrmMenu frm;
    korvel::test::PgTestDatabase db;
};

TEST_F(ConfiguracoesFilial, TheStateProfileAndThePrintersDecide) {
    const std::string erro = "Erro|Erro ao consultar perfil do estado: \rEstado informado inválido.";
    // PreVenda is the answer of the state profile, while FilialPreVenda is the branch's own PREVEN
    // mark. They are independent: 012 has the first on and the second off, 011 the reverse.
    struct Caso {
        const char* Filial;
        bool ExigePaf, DavNaoFiscal, PreVenda, FilialPreVenda;
        std::vector<std::string> Mensagens;
    };
    // The number of errors equals the number of questions asked. 010 has no counting printer, so
    // two fail and ExigePaf stays false; 011 asks three, and the failed one leaves ExigePaf true.
    // In both, the non-fiscal DAV default is on and the pre-sale default is off.
    const Caso casos[] = {
        // SP has no profile: what it does not forbid is allowed; no active printer with software: no question
        {"001", false, true, true, true, {}},
        {"012", false, true, true, false, {}},
        // no state: each question asked fails and keeps its default (EXIGEPAF only asked with a printer)
        {"010", false, true, false, false, {erro, erro}},
        {"011", true, true, false, true, {erro, erro, erro}},
    };
    for (const Caso& c : casos) {
        Carrega(c.Filial);
        const TSessao& s = Sessao();
        EXPECT_EQ(s.ExigePaf, c.ExigePaf) << c.Filial;
        EXPECT_EQ(s.EmiteDavNaoFiscal, c.DavNaoFiscal) << c.Filial;
        EXPECT_EQ(s.EmitePreVenda, c.PreVenda) << c.Filial;
        EXPECT_EQ(s.FilialPreVenda, c.FilialPreVenda) << c.Filial;
        EXPECT_EQ(Mensagens(), c.Mensagens) << c.Filial;
        EXPECT_EQ(frm.Componente("mnDavConfiguravel")->isVisible(), c.DavNaoFiscal);
    }
    // an activation asks again, without repeating a message already shown for this branch
    ambiente.Mensagens.clear();
    // Relies on 011 being the last case: its state is still missing, so the question fails again,
    // but silently, and the answer stays false.
    frm.AtualizaEmitePreVenda(false);
    EXPECT_TRUE(ambiente.Mensagens.empty());
    EXPECT_FALSE(Sessao().EmitePreVenda);
}

TEST_F(ConfiguracoesFilial, CompanySettingsAndTheBranchMarks) {
    // Mixes upper and lower case on purpose: 'y', 'T', 'Y' and 't' must read as true, and 'N', 'F'
    // and NULL as false.
    frm.DBGeral.ExecSQL("UPDATE KV_CFG SET TIPFAR = 'y', VLDCLIEXT = 'T', VLDESTEXT = 'N', VALIDA_ESTOQUE_PEDIX = 'F', "
                        "MULT_VENDEDORES = 'Y', TIPSOFT = 't', PAPHOTO = NULL, TAMCODLOTE = 12, SEMESTLOTE = 3, "
                        "VLDORC = 15");
    // Clears every mark first, so that marks found later can only come from the load under test.
    frm.DBGeral.ExecSQL("UPDATE TD_FIL SET FISCORA = 'F'");
    // With no current branch the load must stop before it marks any row.
    Sessao().FilialAtual.clear();
    frm.CarregaConfiguracoesFilial();
    EXPECT_EQ(Valor("SELECT COUNT(*) FROM TD_FIL WHERE FISCORA = 'T'"), "0") << "nothing without a branch";

    Carrega("012");
    const TSessao& s = Sessao();
    EXPECT_TRUE(s.TIPFAR);
    EXPECT_TRUE(s.VLDCLIEXT);
    EXPECT_FALSE(s.VLDESTEXT);
    EXPECT_FALSE(s.VALIDA_ESTOQUE_PEDIX);
    EXPECT_TRUE(s.MULT_VENDEDORES);
    EXPECT_TRUE(s.TIPSOFT);
    EXPECT_FALSE(s.PAPHOTO);
    EXPECT_EQ(s.TAMCODLOTE, 12);
    EXPECT_EQ(s.SEMESTLOTE, 3);
    EXPECT_EQ(s.ValidadeOrcamento, 15);
    EXPECT_EQ(s.UFFilial, "SP");
    // every active branch, and only those, follows the fiscal rules
    EXPECT_EQ(Valor("SELECT STRING_AGG(CODFIL, ',' ORDER BY CODFIL) FROM TD_FIL WHERE FISCORA = 'T'"),
              Valor("SELECT STRING_AGG(CODFIL, ',' ORDER BY CODFIL) FROM TD_FIL WHERE FILATI = 'T'"));
    // A branch that must stay unmarked, so the comparison above cannot pass simply because every
    // branch was marked.
    EXPECT_EQ(Valor("SELECT FISCORA FROM TD_FIL WHERE CODFIL = '009'"), "F");
    // a pharmacy branch shows the pharmacy columns and the order-number item
    bool farmacia = false;
    // The submenu is found by its visible text. If no entry has that text, farmacia stays false
    // and the check fails.
    for (QAction* a : frm.ApresentacaoColunas->actions())
        if (a->text() == QString::fromUtf8("Farmácia"))
            farmacia = a->isVisible();
    EXPECT_TRUE(farmacia);
    EXPECT_TRUE(frm.Componente("mnComanda")->isVisible());
    // the second login marks nothing again and shows nothing
    Carrega("012");
    EXPECT_TRUE(ambiente.Mensagens.empty());
    // The load must not leave a transaction open on the connection the rest of the program shares.
    EXPECT_FALSE(frm.DBGeral.InTransaction());
}

TEST_F(ConfiguracoesFilial, DomainListsFollowTheirTemplates) {
    // Rows with a NULL or blank description are left out, and the rest are sorted by text, not by
    // code: Atacado (4) comes before Balcão (1).
    frm.DBGeral.ExecSQL(
        "INSERT INTO TD_COM (CODTAB, DESCOM) VALUES (1, 'Balcão'), (2, NULL), (3, ' '), (4, 'Atacado')");
    frm.DBGeral.ExecSQL("DELETE FROM TD_IR2");
    // Codes 1 and -1 share the rate 0. The list keeps one entry per rate with the lowest code, so
    // 0 goes with -1, and the NULL rate is dropped.
    frm.DBGeral.ExecSQL("INSERT INTO TD_IR2 (CODTAB, ICMSR2) VALUES (1, 0), (2, 12), (-1, 0), (3, NULL)");
    frm.DBGeral.ExecSQL("DELETE FROM TD_SER");
    // Series follow another rule: a missing description keeps the row, giving "1 - ", and the
    // order is by code.
    frm.DBGeral.ExecSQL("INSERT INTO TD_SER (CODSER, DESSER) VALUES ('2', 'Série 2'), ('1', NULL)");
    frm.CarregaListasDominio(frm.QryTabela);
    const TSessao& s = Sessao();
    EXPECT_EQ(s.ListasDominio.size(), 24u);
    const TSessao::TListaDominio& com = s.ListasDominio.at("TD_COM");
    // Textos and Codigos run in parallel: the code of a text is found at the same index, so both
    // must keep the same order and length.
    EXPECT_EQ(com.Textos, (std::vector<std::string>{"Atacado", "Balcão"}));
    EXPECT_EQ(com.Codigos, (std::vector<std::string>{"4", "1"}));
    const TSessao::TListaDominio& ir2 = s.ListasDominio.at("TD_IR2");
    EXPECT_EQ(ir2.Textos, (std::vector<std::string>{"0", "12"}));
    EXPECT_EQ(ir2.Codigos, (std::vector<std::string>{"-1", "2"}));
    EXPECT_EQ(s.ListaSeries, (std::vector<std::string>{"1 - ", "2 - Série 2"}));
    // The query is lent by the form, so it has to be closed again after the last list.
    EXPECT_FALSE(frm.QryTabela.Active());
}

} // namespace

// The remittance instructions of the title DAO against the test cluster: the selection for a remittance file and
// its marking, single marks, links to the stored file, the existence tests and the pruning walk.
#include "fiscal/dataaccess/KVUFabricaLojaneDAO.h"
#include "fiscal/documents/KVUTituloBancarioDAO.h"
#include "fiscal/documents/tests/support/DocumentosTeste.h"
#include "platform/rtl/TStringList.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <vector>

namespace {

using namespace korvel::test;

// The instruction codes: 1 inclusion (CODREM "01"), 2 cancellation ("02"), 9 settlement ("09"), 6 due-date change
// ("06"), 47 value change ("47"). pTitulos: sequence, days from today to the due date, state and wallet of each title
// of the customer 42, one sale and instalment each.
void Titulos(DaoTestDatabase& d, const std::string& pTitulos) {
    d.Exec(R"(
UPDATE kv_cfg SET int_inc_tit = 1, int_can_tit = 2, int_pag_car = 9, int_alt_dat = 6, int_alt_vlr = 47;
CREATE TEMP TABLE t_tit (n integer, dias integer, flgest char(1), codccb integer);
INSERT INTO t_tit VALUES )" +
           pTitulos + R"(;
INSERT INTO kv_ven (codfil, sequen, filcli, codcli, numecf, codser, numnot, datfis)
SELECT '001', lpad(n::text, 10), '001', '    42', '001', '1', lpad((100 + n)::text, 6), agora() FROM t_tit;
INSERT INTO kv_rec (codfil, sequen, numpar, subpar, flgest, vlrpar, datven)
SELECT '001', lpad(n::text, 10), 1, '01', 'A', 100, agora() FROM t_tit;
INSERT INTO kv_tit (codfil, sequen, filrec, seqrec, parrec, subrec, nosnum, flgest, codbco, numage, ctacrr, codccb,
                    datven, vlrpar)
SELECT '001', lpad(n::text, 10), '001', lpad(n::text, 10), 1, '01', '555' || n, flgest, '001', '01234', '0000012345',
       codccb, trunc(agora()) + dias, 100
  FROM t_tit;
)");
}

// pInstrucoes: sequence, title, code, sent or not.
void Instrucoes(DaoTestDatabase& d, const std::string& pInstrucoes) {
    d.Exec(R"(
CREATE TEMP TABLE t_ixt (n integer, tit integer, rembco integer, enviada boolean);
INSERT INTO t_ixt VALUES )" +
           pInstrucoes + R"(;
INSERT INTO kv_ixt (codfil, sequen, seqtit, codbco, rembco, codrem, datenv)
SELECT '001', lpad(n::text, 10), lpad(tit::text, 10), '001', rembco, lpad(rembco::text, 2, '0'),
       CASE WHEN enviada THEN TIMESTAMP '2026-01-01 08:00' END
  FROM t_ixt;
)");
}

class InstrucaoBancaria : public ::testing::Test {
protected:
    void SetUp() override {
        PreparaAmbienteDocumentos();
        CadastroDocumentos(d);
        con = TFabricaLojaneDAO::NewConexao(bdPostGreSQL, d.Servidor(), d.db.Name(), d.db.User(), "");
        dao = TFabricaLojaneDAO::NewTituloBancarioDAO(con.get());
        conta.SetCodigoBanco("1");
        conta.NumeroAgencia = "1234";
        conta.ContaCorrente = "12345";
        conta.CodigoCarteira = 18;
    }
    void TearDown() override {
        dao.reset();
        con.reset();
        LiberaAmbienteDocumentos();
    }

    // The instructions still pending, by sequence.
    std::string Pendentes() {
        return d.Texto("SELECT string_agg(trim(sequen), ',' ORDER BY sequen::integer) FROM kv_ixt WHERE datenv IS "
                       "NULL");
    }

    static std::string Erro(const std::function<void()>& pAcao) {
        try {
            pAcao();
        } catch (const std::exception& e) {
            return e.what();
        }
        return "(sem erro)";
    }

    DaoTestDatabase d;
    std::unique_ptr<TConexaoLojaneBancoDAO> con;
    std::unique_ptr<TTituloBancarioDAO> dao;
    TContaBancaria conta;
};

TEST_F(InstrucaoBancaria, SelectedForTheRemittanceAndMarkedAsSent) {
    // Title 1 due yesterday, 2 cancelled, 3 and 4 due in ten days (4 on another wallet).
    Titulos(d, "(1, -1, 'A', 18), (2, 10, 'C', 18), (3, 10, 'A', 18), (4, 10, 'A', 19)");
    Instrucoes(d, "(1, 1, 1, false), (2, 1, 6, false), (3, 2, 1, false), (4, 2, 2, false), (5, 1, 2, false), "
                  "(6, 3, 1, false), (7, 3, 47, false), (8, 4, 1, false), (9, 3, 6, true)");

    auto remessa = dao->ConsultaTituloBancarioParaRemessa("1", &conta, nullptr);
    std::vector<std::string> selecionadas;
    for (const auto& t : *remessa)
        selecionadas.push_back(t->CodigoRemessa() + ":" + Trim(t->SequenInstrucao));
    std::sort(selecionadas.begin(), selecionadas.end());
    EXPECT_EQ(selecionadas, (std::vector<std::string>{"01:6", "02:4", "02:5", "06:9", "47:7"}));
    EXPECT_EQ(remessa->Items(0)->CodigoRemessa(), "01");
    EXPECT_EQ(remessa->Items(0)->Chave, "001/3");
    EXPECT_EQ(remessa->Items(0)->Sequen(), "         3");
    ASSERT_NE(remessa->Items(0)->Sacado(), nullptr);
    EXPECT_EQ(remessa->Items(0)->Sacado()->RazaoSocial, "Cliente");

    TStringList codigos;
    codigos.Add(" 1");
    auto inclusoes = dao->ConsultaTituloBancarioParaRemessa("", &conta, &codigos);
    ASSERT_EQ(inclusoes->Count(), 1);
    EXPECT_EQ(Trim(inclusoes->Items(0)->SequenInstrucao), "6");

    // The marking takes what the selection yields and is still pending; a sent instruction keeps its date.
    dao->SetaInstrucaoBancariaComoEnvida("1", &conta, nullptr);
    EXPECT_EQ(Pendentes(), "1,2,3,8");
    EXPECT_EQ(d.Texto("SELECT to_char(datenv, 'DD/MM/YYYY HH24:MI') FROM kv_ixt WHERE trim(sequen) = '9'"),
              "01/01/2026 08:00");
    dao->SetaInstrucaoBancariaComoEnvida("1", "1");
    EXPECT_EQ(Pendentes(), "2,3,8");
    d.Exec("UPDATE kv_ixt SET datenv = TIMESTAMP '2026-02-02 10:00' WHERE trim(sequen) = '1'");
    dao->SetaInstrucaoBancariaComoEnvida("001", "         1");
    EXPECT_EQ(d.Texto("SELECT to_char(datenv, 'DD/MM HH24:MI') FROM kv_ixt WHERE trim(sequen) = '1'"), "02/02 10:00");

    dao->PersisteVinculoInstrucaoComArquivoRemessa("1", "6", 55);
    EXPECT_EQ(d.Inteiro("SELECT id_aqv FROM kv_ixt WHERE trim(sequen) = '6'"), 55);

    struct Caso {
        const char* Descricao;
        std::function<void()> Acao;
        const char* Mensagem;
    };
    const Caso casos[] = {
        {"link with id 0", [&] { dao->PersisteVinculoInstrucaoComArquivoRemessa("1", "6", 0); },
         "ID do arquivo não informado"},
        {"link without branch", [&] { dao->PersisteVinculoInstrucaoComArquivoRemessa(" ", "6", 5); },
         "Filial não informado!"},
        {"mark without sequence", [&] { dao->SetaInstrucaoBancariaComoEnvida("1", ""); }, "Sequência não informada!"},
        {"selection without account", [&] { dao->ConsultaTituloBancarioParaRemessa("1", nullptr, nullptr); },
         "Conta Bancária não informada!"},
        {"marking without account", [&] { dao->SetaInstrucaoBancariaComoEnvida("1", nullptr, nullptr); },
         "Conta Bancária não informada!"},
        {"pruning without account", [&] { dao->ProcessaInstrucaoBancarias("1", nullptr); },
         "Conta Bancária não informada!"},
        {"existence without branch", [&] { dao->ExisteInstrucaoInclusaoPendente("", "1"); }, "Filial não informado!"},
    };
    for (const auto& c : casos)
        EXPECT_EQ(Erro(c.Acao), c.Mensagem) << c.Descricao;

    // Of title 1: the date change pending; of title 3: its inclusion and the value change sent, the date change sent.
    EXPECT_TRUE(dao->ExisteInstrucaoAlteracaoPendente("1", "1"));
    EXPECT_FALSE(dao->ExisteInstrucaoInclusaoPendente("1", "1"));
    EXPECT_FALSE(dao->ExisteInstrucaoBaixaOuCancelamentoPendente("1", "1"));
    EXPECT_TRUE(dao->ExisteInstrucaoInclusaoEnviada("1", "3"));
    EXPECT_FALSE(dao->ExisteInstrucaoAlteracaoPendente("1", "3"));
    EXPECT_TRUE(dao->ExisteInstrucaoInclusaoPendente("1", "4"));
    EXPECT_FALSE(dao->ExisteInstrucaoBaixaOuCancelamentoPendente("1", "4"));
}

TEST_F(InstrucaoBancaria, PruningMarksWhatNeedNotReachTheBank) {
    // Title 1: inclusion, cancellation and a date change pending. Title 2: inclusion sent, three date changes and a
    // value change pending. Title 3: inclusion sent and two instructions of code 300. Title 4: an inclusion pending.
    // Title 5 is on another wallet.
    Titulos(d, "(1, 10, 'A', 18), (2, 10, 'A', 18), (3, 10, 'A', 18), (4, 10, 'A', 18), (5, 10, 'A', 19)");
    Instrucoes(d, "(1, 1, 1, false), (2, 1, 2, false), (3, 1, 6, false), (4, 2, 1, true), (5, 2, 6, false), "
                  "(6, 2, 6, false), (7, 2, 6, false), (8, 2, 47, false), (9, 3, 1, true), (10, 3, 300, false), "
                  "(11, 3, 300, false), (12, 4, 1, false), (13, 5, 1, false), (14, 5, 2, false)");
    dao->ProcessaInstrucaoBancarias("", &conta);
    const std::string pendentes = Pendentes();
    // One of the three date changes of title 2 stays, whichever the order met first.
    const int datasPendentes =
        d.Inteiro("SELECT COUNT(*) FROM kv_ixt WHERE datenv IS NULL AND trim(sequen) IN ('5', '6', '7')");
    EXPECT_EQ(datasPendentes, 1) << pendentes;
    EXPECT_EQ(d.Texto("SELECT string_agg(trim(sequen), ',' ORDER BY sequen::integer) FROM kv_ixt WHERE datenv IS NULL "
                      "AND trim(sequen) NOT IN ('5', '6', '7')"),
              "8,10,11,12,13,14");
    EXPECT_EQ(d.Inteiro("SELECT COUNT(*) FROM kv_ixt WHERE datenv IS NOT NULL AND trim(sequen) IN ('1', '2', '3')"), 3);
}

} // namespace

/*
 * Checks the user and payment-plan DAOs against a PostgreSQL test database. The fixture inserts
 * one user and opens a connection, from which the DAOs are made; the tests then read through the
 * DAOs and use direct SQL to change rows behind them or to see what was stored. Refusals are
 * compared by their exact message, which Recusa takes out of the exception.
 */
#include "fiscal/dataaccess/KVUFabricaLojaneDAO.h"

#include "shared/base/KVUKorvelException.h"
#include "shared/dao/tests/support/DaoTestDatabase.h"
#include "shared/domain/KVUPlanoDePagamento.h"
#include "shared/domain/KVUUsuario.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using namespace korvel::test;

class UsuarioPlano : public ::testing::Test {
protected:
    void SetUp() override {
        d.Exec("INSERT INTO kv_usu (filusu, codusu, apeusu, nomusu, permis, csenha) VALUES"
               " ('001', '000007', 'MARIA', 'Maria Souza', 'SSN', 'ANTIGA')");
        con = TFabricaLojaneDAO::NewConexao(bdPostGreSQL, d.Servidor(), d.db.Name(), d.db.User(), "");
        usuarios = TFabricaLojaneDAO::NewUsuario(con.get());
    }

    // Only a TKorvelException counts as a refusal; another exception leaves the helper and fails
    // the test. The fixed text for a call that went through matches no expected message.
    std::string Recusa(const std::function<void()>& f) {
        try {
            f();
        } catch (const TKorvelException& e) {
            return e.Message();
        }
        return "no refusal";
    }

    DaoTestDatabase d;
    std::unique_ptr<TConexaoLojaneBancoDAO> con;
    std::unique_ptr<TUsuarioDAO> usuarios;
};

TEST_F(UsuarioPlano, UsersByKeyNicknameAndConnection) {
    auto u = usuarios->ConsultaUsuario("001", "000007");
    ASSERT_NE(u, nullptr);
    EXPECT_EQ(u->Chave, "001000007");
    EXPECT_EQ(u->Nome, "Maria Souza");
    EXPECT_EQ(u->Apelido, "MARIA");
    EXPECT_EQ(u->Permissoes, "SSN");
    // The row holds a password, but the query must not hand it out.
    EXPECT_EQ(u->Senha, "");
    // The code is matched as stored, leading zeros included, so "7" does not find 000007.
    EXPECT_EQ(usuarios->ConsultaUsuario("001", "7"), nullptr);

    EXPECT_EQ(usuarios->ConsultaUsuarioPeloApelido("MARIA")->Chave, "001000007");
    EXPECT_EQ(Recusa([&] { usuarios->ConsultaUsuarioPeloApelido("JOSE"); }), "Usuário \"JOSE\" não encontrado.");

    // The logged user carries no name, so the name found below can only come from the table.
    auto logado = std::make_unique<TUsuario>("001000007");
    logado->Apelido = "MARIA";
    con->SetUsuarioLogado(std::move(logado));
    EXPECT_EQ(usuarios->ConsultaUsuarioConexao()->Nome, "Maria Souza");
    d.Exec("DELETE FROM kv_usu WHERE apeusu = 'MARIA'");
    EXPECT_EQ(Recusa([&] { usuarios->ConsultaUsuarioConexao(); }), "Usuário \"MARIA\" não encontrado.");
}

TEST_F(UsuarioPlano, ChangingAPassword) {
    TUsuario u("001000007");
    u.Senha = "5F4DCC3B5AA765D61D8327DEB882CF99";
    // Blanks alone count as empty, and the refusal comes before the row is touched.
    EXPECT_EQ(Recusa([&] { usuarios->TrocaSenha(u, "   "); }), "Senha não pode ser vazia");
    EXPECT_EQ(d.Texto("SELECT csenha FROM kv_usu"), "ANTIGA");

    TRetorno r = usuarios->TrocaSenha(u, "password");
    EXPECT_EQ(r.Tipo, tfOk);
    EXPECT_EQ(r.Mensagem, "");
    // What gets stored is u.Senha as the caller set it, not the second argument.
    EXPECT_EQ(d.Texto("SELECT csenha FROM kv_usu"), u.Senha);

    // A key without a row changes nothing and is no error.
    TUsuario outro("001000099");
    outro.Senha = "X";
    EXPECT_EQ(usuarios->TrocaSenha(outro, "nova").Tipo, tfOk);
    EXPECT_EQ(d.Inteiro("SELECT COUNT(*) FROM kv_usu WHERE csenha = 'X'"), 0);

    // The server's message is reported without the password the failing row carried.
    d.Exec("CREATE FUNCTION recusa_senha() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN"
           " RAISE EXCEPTION 'senha recusada: %', NEW.csenha USING DETAIL = 'linha ' || NEW.csenha; END $$;"
           "CREATE TRIGGER tg_recusa BEFORE UPDATE ON kv_usu FOR EACH ROW EXECUTE FUNCTION recusa_senha()");
    u.Senha = "segredo-guardado";
    r = usuarios->TrocaSenha(u, "segredo-digitado");
    EXPECT_EQ(r.Tipo, tfErro);
    // A search from the end limited to position 0 matches only at the start, so this tests the
    // prefix.
    EXPECT_EQ(r.Mensagem.rfind("Erro ao alterar a senha no sistema: senha recusada: ", 0), 0u) << r.Mensagem;
    EXPECT_EQ(r.Mensagem.find("segredo"), std::string::npos) << r.Mensagem;
}

TEST_F(UsuarioPlano, PaymentPlanByKey) {
    d.Exec("INSERT INTO kv_pla (filpgt, codpgt, despgt) VALUES ('001', '30DD', '30 dias'), ('001', 'AV  ', 'À vista')");
    auto planos = TFabricaLojaneDAO::NewPlanoPagamentoDAO(con.get());
    // The key is the three-character branch followed by the code: 001 and 30DD.
    auto p = planos->carregaPlanoPagamento("00130DD");
    EXPECT_EQ(p->Chave, "00130DD");
    EXPECT_EQ(p->Filial, "001");
    EXPECT_EQ(p->Codigo, "30DD");
    EXPECT_EQ(p->Descricao, "30 dias");
    // the code part as stored, trailing blanks included
    EXPECT_EQ(planos->carregaPlanoPagamento("001AV  ")->Descricao, "À vista");
    EXPECT_EQ(Recusa([&] { planos->carregaPlanoPagamento("001AV"); }),
              "Não foi encontrado Plano de Pagamento com a chave: 001AV");
    // A key with a branch and no code part is reported as not found, like any other unknown key.
    EXPECT_EQ(Recusa([&] { planos->carregaPlanoPagamento("001"); }),
              "Não foi encontrado Plano de Pagamento com a chave: 001");
}

} // namespace

// Equipment and task DAOs against the test cluster.
#include "fiscal/dataaccess/KVUFabricaLojaneDAO.h"
#include "fiscal/documents/KVUEquipamentoDAO.h"
#include "fiscal/documents/KVUTarefaDAO.h"
#include "fiscal/documents/tests/support/DocumentosTeste.h"
#include "platform/rtl/StrUtils.h"
#include "shared/domain/KVUEquipamento.h"
#include "shared/domain/KVUTarefa.h"
#include "shared/domain/KVUTransacao.h"
#include "shared/enums/EEnumeradorInvalido.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace korvel::test;

// Each test runs against its own d, reached through a factory connection, with transacao naming
// the customer 001/"    42" as participant. The DAOs compare character keys as stored, so every
// code here carries its leading blanks: six characters for the customer, ten for a sequence.
class Equipamentos : public ::testing::Test {
protected:
    void SetUp() override {
        PreparaAmbienteDocumentos();
        CadastroDocumentos(d);
        // Both addresses belong to the same customer and differ in number and document, so a test
        // can tell whether an address was found by its number (2, Rua B) or by its document
        // ("111", Rua A).
        d.Exec(R"(
INSERT INTO kv_end (filcli, codcli, filend, numend, endere, numdoc) VALUES
  ('001', '    42', '001', 1, 'Rua A', '111'), ('001', '    42', '001', 2, 'Rua B', '222');
INSERT INTO kv_teq (codfil, sequen, destip) VALUES ('001', '         3', 'Ar condicionado');
)");
        con = TFabricaLojaneDAO::NewConexao(bdPostGreSQL, d.Servidor(), d.db.Name(), d.db.User(), "");
        // A pointer to the fixture's own member, so it stays valid for as long as any test body
        // uses transacao.
        transacao.Participante = &participante;
        participante.FilCli = "001";
        participante.CodCli = "    42";
    }
    void TearDown() override {
        // Dropped here and not left to the destructor, so that the connection is gone before the
        // environment is released and before d is destroyed.
        con.reset();
        LiberaAmbienteDocumentos();
    }
    // Carries neither an address nor a type; each test adds the ones its case depends on.
    std::unique_ptr<TEquipamento> Novo() {
        auto e = std::make_unique<TEquipamento>();
        e->Filial = "001";
        e->NumeroSerie = "SN-1";
        e->DescricaoEquipamento = "Split 12000";
        e->DescricaoMarcaLivre = "Frio";
        return e;
    }
    // An exception from f skips the commit, so this serves the calls expected to succeed; the
    // refusals call the DAO directly.
    template <class F> void NaTransacao(F&& f) {
        con->StartTransaction();
        f();
        con->Commit();
    }

    DaoTestDatabase d;
    std::unique_ptr<TConexaoLojaneBancoDAO> con;
    TTransacao transacao;
    TParceiro participante{"001    42"};
};

TEST_F(Equipamentos, InsertedWithTheParticipantsAddressThenUpdatedAndRead) {
    auto dao = TFabricaLojaneDAO::NewEquipamentoDAO(con.get());
    // Refused without a transaction or participant, before a key is taken.
    auto e = Novo();
    // EXPECT_THROW alone cannot look at the message, so the inner catch compares it and throws
    // again for the macro to see.
    EXPECT_THROW(
        {
            try {
                dao->InserirEquipamento(*e, nullptr);
            } catch (const std::exception& x) {
                EXPECT_STREQ(x.what(), "Transação ou participante do equipamento não informado.");
                throw;
            }
        },
        std::exception);
    // The other half of the check: a transaction is given but its participant is unset, and the
    // update refuses it as the insert refuses a null transaction.
    TTransacao semParticipante;
    EXPECT_THROW(dao->AtualizarEquipamento(*e, &semParticipante), std::exception);

    // Branch and number pick the address among the participant's own; 2 selects Rua B, which shows
    // up below as filend and numend "0012".
    e->Endereco()->CodFil = "001";
    e->Endereco()->NumEnd = 2;
    e->TipoDeEquipamento()->Chave = "001         3";
    e->TipoDeEquipamento()->Filial = "001";
    e->TipoDeEquipamento()->Sequen = "         3";
    NaTransacao([&] { dao->InserirEquipamento(*e, &transacao); });
    // The insert hands the new key back in the object: the first sequence, padded, and Chave as
    // branch plus that padded text.
    EXPECT_EQ(Trim(e->Sequen), "1");
    EXPECT_EQ(e->Chave, "001" + e->Sequen);
    // The customer columns hold "001    42" although the equipment names no customer: they come
    // from the transaction's participant. The version, which the test leaves unset, is written as
    // 0.
    EXPECT_EQ(
        d.Texto("SELECT codfil || sequen || '|' || filteq || seqteq || '|' || signat || '|' || filcli || codcli || "
                "'|' || filend || numend || '|' || numser || '|' || deseqp || '|' || desmar FROM kv_eqp"),
        "001" + e->Sequen + "|001         3|0|001    42|0012|SN-1|Split 12000|Frio");

    // An address given by document, with a version written as given.
    e->Endereco()->CodFil.clear();
    // With the branch and number emptied, the document is all that is left to find the address.
    // "111" belongs to number 1, so the update moves the equipment from Rua B to Rua A.
    e->Endereco()->NumEnd = 0;
    e->Endereco()->Documento = "111";
    e->Signat = 4;
    e->NumeroSerie = "SN-2";
    NaTransacao([&] { dao->AtualizarEquipamento(*e, &transacao); });
    auto lido = dao->LerEquipamento("001", e->Sequen);
    ASSERT_NE(lido, nullptr);
    EXPECT_EQ(lido->Chave, e->Chave);
    EXPECT_EQ(lido->Signat, 4);
    EXPECT_EQ(lido->NumeroSerie, "SN-2");
    EXPECT_EQ(lido->TipoDeEquipamento()->Chave, "001         3");
    // The address key read back is the one TEnderecoHelper builds from branch and number, so a
    // change to that format has to reach the reader too.
    EXPECT_EQ(lido->Endereco()->Chave, TEnderecoHelper::MontaChave("001", 1));
    EXPECT_EQ(lido->Endereco()->FilCli + lido->Endereco()->CodCli, "001    42");
    EXPECT_EQ(lido->Endereco()->NumEnd, 1);
}

// An unknown document and an empty one end the same way: the lookup fails with its own message and
// no equipment row appears. The empty string must not match some address by chance.
TEST_F(Equipamentos, AddressTheParticipantLacksWritesNothing) {
    auto dao = TFabricaLojaneDAO::NewEquipamentoDAO(con.get());
    for (const char* documento : {"999", ""}) {
        auto e = Novo();
        e->Endereco()->Documento = documento;
        try {
            dao->InserirEquipamento(*e, &transacao);
            // Without this line a call that does not throw would pass unnoticed.
            ADD_FAILURE() << "no error for the document \"" << documento << "\"";
        } catch (const std::exception& x) {
            EXPECT_STREQ(x.what(), "Endereço do partipante do equipamento não localizado.");
        }
    }
    EXPECT_EQ(d.Inteiro("SELECT COUNT(*) FROM kv_eqp"), 0);
}

TEST_F(Equipamentos, ReadWithoutTypeOrAddressAndMissingKey) {
    // Inserted by SQL with the type and address columns left null, to see how the reader copes
    // with them.
    d.Exec("INSERT INTO kv_eqp (codfil, sequen, signat, numser) VALUES ('001', '         5', 2, 'S5')");
    auto dao = TFabricaLojaneDAO::NewEquipamentoDAO(con.get());
    // A missing key gives a null pointer, not an exception or an empty object, so callers have to
    // test the result.
    EXPECT_EQ(dao->LerEquipamento("001", "         6"), nullptr);
    auto e = dao->LerEquipamento("001", "         5");
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->Signat, 2);
    EXPECT_EQ(e->NumeroSerie, "S5");
    // Null columns become empty strings and zero, and the type and address objects still exist, so
    // they can be read without a null check.
    EXPECT_EQ(e->TipoDeEquipamento()->Chave, "");
    EXPECT_EQ(e->TipoDeEquipamento()->Filial, "");
    EXPECT_EQ(e->Endereco()->Chave, "");
    EXPECT_EQ(e->Endereco()->NumEnd, 0);
}

// Takes over the equipment fixture unchanged; the separate name only groups the task tests in a
// suite of their own.
class Tarefas : public Equipamentos {};

TEST_F(Tarefas, InsertedUpdatedAndReadBack) {
    auto dao = TFabricaLojaneDAO::NewTarefaDAO(con.get());
    TTarefa t;
    t.Filial = "001";
    t.Cobranca = TEnumCobrancaDeTarefa::TEnumCobrancaDeTarefa_Contrato;
    // User keys are branch plus six-digit code: "001000007" is stored as filreg 001 and codreg
    // 000007.
    t.UsuarioRegistrador()->Chave = "001000007";
    t.UsuarioResponsavel()->Chave = "001000002";
    // The package is given by its parts with no Chave; reading it back yields the joined key "001
    // 8".
    t.PacoteDeTrabalho()->Filial = "001";
    t.PacoteDeTrabalho()->Sequen = "         8";
    t.PercentualDeConclusao = 100;
    t.Prioridade = 2;
    t.Tipo()->Chave = "4";
    t.Tipo()->Codigo = 4;
    t.Modulo()->Codigo = 12; // no key: not written
    t.ClassificacaoDoTipo = TEnumClassificacaoDeTipoDeTarefa::TEnumClassificacaoDeTipoDeTarefa_Suporte;
    t.HorasPrevistas = 6;
    t.DataFimProjetada = EncodeDate(2026, 4, 30);
    t.Versao = "5.11";
    t.Titulo = "Instalar";
    t.Solicitacao = "Pedido";
    t.Documentacao = "Manual";
    t.Signat = 3;
    NaTransacao([&] { dao->InserirTarefa(t); });
    EXPECT_EQ(Trim(t.Sequen), "1");
    EXPECT_EQ(t.Chave, "001" + t.Sequen);
    // In PostgreSQL a null operand makes the whole || result null, hence COALESCE with '~' on the
    // columns expected to be null: the update time, the module and the situation. The enumerations
    // are stored as letters, C for the contract and S for support.
    EXPECT_EQ(d.Texto("SELECT fatura || '|' || filreg || codreg || '|' || filres || codres || '|' || filprj || seqprj "
                      "|| '|' || COALESCE(atu_em::text, '~') || '|' || COALESCE(modulo::text, '~') || '|' || tiptar || "
                      "'|' || COALESCE(flgsit::text, '~') || '|' || tipcws || '|' || conclu || '|' || fimprt || '|' || "
                      "docume FROM kv_wor"),
              "C|001000007|001000002|001         8|~|~|4|~|S|100|2026-04-30 00:00:00|Manual");

    // Row and object now disagree, 9 against 7. The update still goes through and stores 7: it
    // writes the version it is given, neither comparing it with the stored one nor counting it up.
    d.Exec("UPDATE kv_wor SET signat = 9");
    t.Signat = 7;
    t.AtualizadoEm = EncodeDateTime(2026, 3, 15, 10, 30, 0, 0);
    // Null after the insert; with a key present the update fills the column, and the reader
    // returns the key "2".
    t.Situacao()->Chave = "2";
    t.Situacao()->Codigo = 2;
    NaTransacao([&] { dao->AtualizarTarefa(t); });
    auto lida = dao->LerTarefa("001", t.Sequen);
    ASSERT_NE(lida, nullptr);
    EXPECT_EQ(lida->Chave, t.Chave);
    EXPECT_EQ(lida->Signat, 7);
    EXPECT_EQ(lida->Cobranca, TEnumCobrancaDeTarefa::TEnumCobrancaDeTarefa_Contrato);
    EXPECT_EQ(lida->UsuarioRegistrador()->Chave, "001000007");
    EXPECT_EQ(lida->PacoteDeTrabalho()->Chave, "001         8");
    EXPECT_EQ(lida->AtualizadoEm, t.AtualizadoEm);
    EXPECT_EQ(lida->PercentualDeConclusao, 100);
    EXPECT_EQ(lida->Modulo()->Chave, "");
    EXPECT_EQ(lida->Tipo()->Codigo, 4);
    EXPECT_EQ(lida->Situacao()->Chave, "2");
    EXPECT_EQ(lida->ClassificacaoDoTipo, TEnumClassificacaoDeTipoDeTarefa::TEnumClassificacaoDeTipoDeTarefa_Suporte);
    EXPECT_EQ(lida->DataFimProjetada, EncodeDate(2026, 4, 30));
    EXPECT_EQ(lida->Documentacao, "Manual");
}

TEST_F(Tarefas, MissingKeyAndStoredCodesOutsideTheEnumeration) {
    // Written by SQL so that letters the enumerations lack can reach the table. Row 5 is refused
    // for its billing letter Z; row 6 passes with D there and is refused for Q in the
    // classification.
    d.Exec("INSERT INTO kv_wor (codfil, sequen, fatura, tipcws) VALUES ('001', '         5', 'Z', 'W'), "
           "('001', '         6', 'D', 'Q')");
    auto dao = TFabricaLojaneDAO::NewTarefaDAO(con.get());
    EXPECT_EQ(dao->LerTarefa("001", "         7"), nullptr);
    const struct {
        const char* Sequen;
        const char* Mensagem;
    } casos[] = {
        {"         5", "Valor de enumerador \"Z\" inválido para TEnumCobrancaDeTarefa."},
        {"         6", "Valor de enumerador \"Q\" inválido para TEnumClassificacaoDeTipoDeTarefa."},
    };
    for (const auto& caso : casos) {
        // Only EEnumeradorInvalido is caught, so an exception of another type fails the test. The
        // message must name both the stored letter and the enumeration.
        try {
            dao->LerTarefa("001", caso.Sequen);
            ADD_FAILURE() << caso.Sequen;
        } catch (const EEnumeradorInvalido& x) {
            EXPECT_STREQ(x.what(), caso.Mensagem);
        }
    }
}

} // namespace

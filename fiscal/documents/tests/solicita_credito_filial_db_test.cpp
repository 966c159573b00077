// Credit requests and the active branches against the test cluster.
#include "fiscal/dataaccess/KVUFabricaLojaneDAO.h"
#include "fiscal/documents/KVUFilial.h"
#include "fiscal/documents/KVUFilialDAO.h"
#include "fiscal/documents/KVUSolicitaCreditoDAO.h"
#include "fiscal/documents/tests/support/DocumentosTeste.h"
#include "shared/domain/KVUSolicitaCredito.h"
#include "shared/domain/KVUTransacao.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace korvel::test;

// Gives each test its own database, an open connection and a sale from branch 001, ECF 005, Id 77.
// SetUp leaves transacao.Participante unset, so a test that needs a customer must link
// participante itself.
class SolicitaCredito : public ::testing::Test {
protected:
    void SetUp() override {
        PreparaAmbienteDocumentos();
        CadastroDocumentos(d);
        con = TFabricaLojaneDAO::NewConexao(bdPostGreSQL, d.Servidor(), d.db.Name(), d.db.User(), "");
        transacao.Filial = "001";
        transacao.NumeroECF = "005";
        transacao.Id = 77;
        participante.FilCli = "001";
        // The customer code is left-padded with spaces to six characters; the key "001    42" is
        // the branch followed by that padded code.
        participante.CodCli = "    42";
        participante.Documento = "12345678909";
    }
    void TearDown() override {
        // Fixture members are destroyed only after TearDown returns, so without this reset the
        // connection would still be open when the environment is released.
        con.reset();
        LiberaAmbienteDocumentos();
    }

    DaoTestDatabase d;
    std::unique_ptr<TConexaoLojaneBancoDAO> con;
    TTransacao transacao;
    TParceiro participante{"001    42"};
};

TEST_F(SolicitaCredito, OpenAnalysesNumberedByTheDatabase) {
    transacao.Participante = &participante;
    auto dao = TFabricaLojaneDAO::NewSolicitaCreditoDAO(con.get());
    TSolicitaCredito zero;
    TSolicitaCredito pedido;
    pedido.ValorSolicitado = Currency(1500);
    pedido.Observacao = "Compra de sofá";
    EXPECT_EQ(dao->PersisteSolicitacao(zero, transacao).Tipo, tfOk);
    EXPECT_EQ(dao->PersisteSolicitacao(pedido, transacao).Tipo, tfOk);
    // COALESCE is needed because one NULL would turn the whole concatenated row into NULL, and
    // string_agg would drop it. The zero request thus shows as 0.00 with ~ for its missing note.
    // Numbers come back padded to ten characters, so ordering them as text is also numeric order.
    EXPECT_EQ(
        d.Texto("SELECT string_agg(sequen || '|' || codfil || filcli || codcli || '|' || numdoc || '|' || "
                "flgacr || '|' || vlrpre || '|' || COALESCE(observ, '~'), ';' ORDER BY sequen) FROM kv_acr"),
        "         1|001001    42|12345678909|A|0.00|~;         2|001001    42|12345678909|A|1500.00|Compra de sofá");
}

TEST_F(SolicitaCredito, WithoutParticipantTheRefusalIsReported) {
    auto dao = TFabricaLojaneDAO::NewSolicitaCreditoDAO(con.get());
    const TRetorno r = dao->PersisteSolicitacao(TSolicitaCredito{}, transacao);
    EXPECT_EQ(r.Tipo, tfErro);
    // Searching backwards from position 0 can match only at the start, so this checks the prefix.
    // The text after "Mensagem: " is tested only for the column name filcli.
    EXPECT_EQ(
        r.Mensagem.rfind("Erro ao persistir Análise de Crédito.\r\nFilial: 001\r\nECF: 005\r\nID: 77\r\nMensagem: ", 0),
        0u)
        << r.Mensagem;
    EXPECT_NE(r.Mensagem.find("filcli"), std::string::npos) << r.Mensagem;
    // The failed request must leave no row behind.
    EXPECT_EQ(d.Inteiro("SELECT COUNT(*) FROM kv_acr"), 0);
}

class FiliaisAtivas : public SolicitaCredito {};

// Branch 002 is active but has no partner row with code 0, and 003 has one but is inactive, so
// neither is listed.
TEST_F(FiliaisAtivas, BranchesWithTheirOwnPartner) {
    d.Exec(R"(
INSERT INTO td_est (estado, estibg) VALUES ('SP', '35');
UPDATE td_fil SET cgcfil = '11222333000181', razsoc = 'Loja Centro Ltda', insmun = '123', tipluc = 'P', nf_con = 'T',
                  codibg = 3550308, dddfil = '0119', fonfil = ' 3333-4444 ' WHERE codfil = '001';
INSERT INTO td_fil (codfil, nomfil, ufloja, filati, cgcfil, regtri, trisim, tipluc, dddfil) VALUES
  ('002', 'Sem parceiro', 'SP', 'T', '22', NULL, NULL, NULL, NULL),
  ('003', 'Inativa', 'SP', 'F', '33', NULL, NULL, NULL, NULL),
  ('004', 'Simples excesso', 'RJ', 'T', '44', 'S', 'O', 'P', ' 11 '),
  ('005', 'Simples', NULL, 'T', '55', 'S', NULL, NULL, NULL),
  ('006', 'Real', 'SP', 'T', '66', 'N', NULL, 'R', NULL);
INSERT INTO kv_cli (filcli, codcli, nomcli, codnae) VALUES ('001', '     0', 'Loja', '4744001'), ('003', '     0', 'x', NULL),
  ('004', '     0', 'x', NULL), ('005', '     0', 'x', NULL), ('006', '     0', 'x', NULL);
)");
    auto dao = TFabricaLojaneDAO::NewFilial(con.get());
    auto lista = dao->GetListaFiliaisAtivas("");
    std::string lidas;
    for (int i = 0; i < lista->Count(); ++i) {
        const TFilial& f = *(*lista)[i];
        lidas += f.Chave + "|" + TEnum::RegimeTributarioToStr(f.RegimeTributario) + "|" +
                 std::to_string(f.CodigoUfIbge) + "|" + f.DDDFone() + "|" + f.NumFone() + "|" +
                 (f.GeraRPS ? "T" : "F") + ";";
    }
    // Regime: 004 has regtri S with trisim O and gives E despite tipluc P; 005 has S alone and
    // gives S; 006 has N and takes R from tipluc. The state code is 0 for 004, since RJ is not
    // inserted here, and for 005, which has no state.
    EXPECT_EQ(lidas, "001|P|35|01|3333-4444|T;004|E|0|11||F;005|S|0|||F;006|R|35|||F;");

    // Filtering by tax number leaves one branch, whose CNAE comes from its partner row in kv_cli.
    auto uma = dao->GetListaFiliaisAtivas("11222333000181");
    ASSERT_EQ(uma->Count(), 1);
    const TFilial& f = *(*uma)[0];
    EXPECT_EQ(f.Codfil, "001");
    EXPECT_EQ(f.Cnpj, "11222333000181");
    EXPECT_EQ(f.RazaoSocial, "Loja Centro Ltda");
    EXPECT_EQ(f.InscricaoMunicipal, "123");
    EXPECT_EQ(f.CNAE, "4744001");
    EXPECT_EQ(f.CodigoMunicipioIbge, "3550308");
}

TEST(Filial, AreaCodeAndPhone) {
    // Blanks are trimmed before the cut to two characters: " 11" gives 11, whereas cutting first
    // would leave a single 1. A leading zero counts, so 0119 gives 01.
    struct {
        const char* Ddd;
        const char* Esperado;
    } const casos[] = {{"0119", "01"}, {" 11 ", "11"}, {" 11", "11"}, {"011", "01"}, {" 1", "1"}, {"", ""}};
    for (const auto& caso : casos) {
        TFilial f;
        f.SetDDDFone(caso.Ddd);
        EXPECT_EQ(f.DDDFone(), caso.Esperado) << "[" << caso.Ddd << "]";
    }
    TFilial f;
    f.SetNumFone("  3333-4444 ");
    EXPECT_EQ(f.NumFone(), "3333-4444");
}

} // namespace

/*
 * Checks the questions that the shared query DAO answers from configuration and code tables:
 * features, messaging system, defaults, card operators, descriptions and operating expenses. The
 * fixture creates two branches, connects and borrows the DAO from the connection's controller.
 * Tests write rows through the separate test database object and then ask the DAO, so most answers
 * must reflect the rows as they stand at the call. Absent data gives null, a default value or an
 * empty text, depending on the question, whereas bad arguments raise TKorvelException.
 */
#include "fiscal/dataaccess/KVUFabricaLojaneDAO.h"

#include "shared/base/KVUKorvelException.h"
#include "shared/dao/tests/support/DaoTestDatabase.h"
#include "shared/domain/KVUCartao.h"
#include "shared/domain/KVUPacoteDeTrabalho.h"
#include "shared/domain/KVUPlanoDePagamento.h"
#include "shared/domain/KVUProdutoServico.h"
#include "shared/domain/KVUTabelaDePrecos.h"
#include "shared/domain/KVUTipoDeEquipamento.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using namespace korvel::test;

class Funcionalidades : public ::testing::Test {
protected:
    void SetUp() override {
        d.Exec("INSERT INTO td_fil (codfil, nomfil) VALUES ('001', 'Centro'), ('002', 'Norte')");
        con = TFabricaLojaneDAO::NewConexao(bdPostGreSQL, d.Servidor(), d.db.Name(), d.db.User(), "");
        util = GetLojaneUtilDAO(con->Controlador());
    }

    // Returns the message of a TKorvelException, or a fixed text if the call went through. Other
    // exception types aren't caught and fail the test, so a plain database error can't pass for a
    // refusal.
    std::string Refusal(const std::function<void()>& f) {
        try {
            f();
        } catch (const TKorvelException& e) {
            return e.Message();
        }
        return "no refusal";
    }

    DaoTestDatabase d;
    std::unique_ptr<TConexaoLojaneBancoDAO> con;
    // Owned by the controller of con, so it is valid only as long as the connection object exists.
    TLojaneUtilDAO* util = nullptr;
};

// The name is matched as a prefix, so asking for NUMNOT_GUA finds the row NUMNOT_GUA2. A feature
// without a date exists but isn't active.
TEST_F(Funcionalidades, AFeatureExistsByPrefixAndIsActiveFromTheServerDayOfItsDate) {
    // Dates are built from the server's clock, not the client's. HOJE is set to 23:59 of today,
    // normally still ahead, and must count as active already, because the day decides and not the
    // time; AMANHA starts at midnight of the next day and must not.
    d.Exec("INSERT INTO kv_fun (nomfun, datfun) VALUES"
           " ('NUMNOT_GUA2', NULL),"
           " ('AMANHA', TRUNC(Agora()) + INTERVAL '1 day'),"
           " ('HOJE', TRUNC(Agora()) + INTERVAL '23 hours 59 minutes'),"
           " ('ONTEM', TRUNC(Agora()) - INTERVAL '1 day' + INTERVAL '8 hours')");
    struct Caso {
        const char* Nome;
        bool Existe, Ativa;
    };
    const Caso casos[] = {
        {"NUMNOT_GUA", true, false}, {"NUMNOT_GUA2", true, false}, {"AMANHA", true, false},
        {"HOJE", true, true},        {"ONTEM", true, true},        {"VEN_S_ORC", false, false},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.Nome);
        EXPECT_EQ(util->GetExisteFuncionalidade(c.Nome), c.Existe);
        EXPECT_EQ(util->GetFuncionalidadeAtiva(c.Nome), c.Ativa);
    }
}

TEST_F(Funcionalidades, TheBranchMessagingSystemFallsBackToTheConfiguration) {
    // Branch 001 has no value of its own and takes the configuration's 1. Branch 002 holds 0,
    // which is a real choice and must not be mistaken for a missing value.
    d.Exec("INSERT INTO kv_cfg (sisdfe) VALUES (1); UPDATE td_fil SET sisdfe = 0 WHERE codfil = '002'");
    EXPECT_EQ(util->GetMensageriaDfe("001"), TEnumMensageriaDfe::TEnumMensageriaDfe_DidizAzu);
    EXPECT_EQ(util->GetMensageriaDfe("002"), TEnumMensageriaDfe::TEnumMensageriaDfe_KorvelMiddleware);
    // An unknown branch takes the configuration's too.
    EXPECT_EQ(util->GetMensageriaDfe("9"), TEnumMensageriaDfe::TEnumMensageriaDfe_DidizAzu);
}

// Runs in two stages: first with kv_cfg empty, where objects come back null and codes fall to a
// default, then with one row that fills the columns read here.
TEST_F(Funcionalidades, ConfigurationDefaults) {
    // No configuration row.
    EXPECT_EQ(util->GetPlanoDePagamentoAVista(), nullptr);
    EXPECT_EQ(util->GetTabelaDePrecos(), nullptr);
    EXPECT_EQ(util->GetTipoEquipamentoPadrao(), nullptr);
    EXPECT_EQ(util->GetProjetoPadrao(), nullptr);
    EXPECT_EQ(util->GetProdutoPadraoCreditoICMS(), nullptr);
    EXPECT_EQ(util->GetTipoValorProdutoTransferencia(), TEnumTipoValorProduto::TEnumTipoValorProduto_CustoDeReposicao);
    EXPECT_FALSE(util->AgrupaProdutoImpressaoNF());

    // Partner and payment plan codes are stored padded with blanks to six characters, and the
    // padding is part of the key: '001' and '    AV' make "001    AV". The price table code is a
    // number and is appended as it is, which gives "0013".
    d.Exec("INSERT INTO kv_cfg (vc_filcli, vc_codcli, vc_filpgt, vc_codpgt, filpre, codpre, filteq, seqteq, filprj,"
           "                    seqprj, ckpaagrupa, regra_codfis, valortransferencia, oricre, cc_devolucao, rbpath)"
           " VALUES ('001', '     1', '001', '    AV', '001', 3, '001', '0000000004', '002', '0000000005', 'T', 3, 'M',"
           "         'I', 77, '/srv/relatorios')");
    auto plano = util->GetPlanoDePagamentoAVista();
    ASSERT_NE(plano, nullptr);
    EXPECT_EQ(plano->Chave, "001    AV");
    EXPECT_EQ(plano->Codigo, "    AV");
    auto tabela = util->GetTabelaDePrecos();
    ASSERT_NE(tabela, nullptr);
    EXPECT_EQ(tabela->Chave, "0013");
    EXPECT_EQ(tabela->Codigo, 3);
    auto tipo = util->GetTipoEquipamentoPadrao();
    ASSERT_NE(tipo, nullptr);
    EXPECT_EQ(tipo->Chave, "0010000000004");
    EXPECT_EQ(tipo->Sequen, "0000000004");
    auto projeto = util->GetProjetoPadrao();
    ASSERT_NE(projeto, nullptr);
    EXPECT_EQ(projeto->Chave, "0020000000005");
    EXPECT_TRUE(util->AgrupaProdutoImpressaoNF());
    // The configuration holds short codes that the DAO turns into enum values: 3 gives
    // ReferenciaGrade, 'M' gives CustoMedioFiscal and 'I' gives Internet.
    EXPECT_EQ(util->RegraCodigoFiscal(), TEnumRegraCodigoFiscal::TEnumRegraCodigoFiscal_ReferenciaGrade);
    EXPECT_EQ(util->GetTipoValorProdutoTransferencia(), TEnumTipoValorProduto::TEnumTipoValorProduto_CustoMedioFiscal);
    EXPECT_EQ(util->GetOrigemRequisicaoExterna(), TEnumOrigemRequisicaoExterna::TEnumOrigemRequisicaoExterna_Internet);
    EXPECT_EQ(util->GetCCDevolucao(), 77);
    EXPECT_EQ(util->GetRBPath(), "/srv/relatorios");

    // The walk-in consumer is read once for the life of the DAO.
    EXPECT_EQ(util->getChaveParceiroVendaConsumidor(), "001     1");
    // The row changes after the first read, yet the key ending in 1 must still come back; a new
    // customer in the configuration takes effect with a new DAO.
    d.Exec("UPDATE kv_cfg SET vc_codcli = '     2'");
    EXPECT_EQ(util->getChaveParceiroVendaConsumidor(), "001     1");
    EXPECT_EQ(util->ChaveParceiroVendaConsumidor, "001     1");
}

TEST_F(Funcionalidades, TheProductOfCreditNotesIsLoadedThroughTheProductDAO) {
    // The product can't be loaded from kv_pro alone, so the rows it refers to are created too:
    // unit, colour and size tables with their items, and the grid row in kv_gra.
    d.Exec("INSERT INTO td_med (codtab, unimed, medati) VALUES (1, 'UN', 'T');"
           "INSERT INTO td_div (codtab, nomdiv) VALUES (1, 'Cores');"
           "INSERT INTO kv_div (coddiv, codite, nomite) VALUES (1, '0', 'Única');"
           "INSERT INTO td_sub (codtab, nomsub, codsal) VALUES (1, 'Tamanhos', NULL);"
           "INSERT INTO kv_sub (codsub, codite, nomite, fatcon) VALUES (1, '0', 'Único', 1);"
           "INSERT INTO kv_pro (filmat, codmat, desmat, unidad, codfps) VALUES ('001', '   42', 'Crédito', 1, '00');"
           "INSERT INTO kv_gra (filmat, codmat, codcor, codtam, sequen, unidad) VALUES"
           " ('001', '   42', '0', '0', '0000000042', 1);"
           "INSERT INTO kv_cfg (filmat_tra, codmat_tra, codcor_tra, codtam_tra) VALUES ('   ', '   42', '0', '0')");
    // A blank branch in the configuration counts as no product, even though the code, colour and
    // size are filled in.
    EXPECT_EQ(util->GetProdutoPadraoCreditoICMS(), nullptr);
    // The same DAO sees this update, so this setting isn't kept from the first read as the walk-in
    // consumer is.
    d.Exec("UPDATE kv_cfg SET filmat_tra = '001'");
    auto p = util->GetProdutoPadraoCreditoICMS();
    ASSERT_NE(p, nullptr);
    // The key is the branch followed by the grid row's sequence '0000000042', not by the product
    // code '   42'.
    EXPECT_EQ(p->Chave, "0010000000042");
    EXPECT_EQ(p->Desmat, "Crédito");
}

// The type, 'C' or 'D', selects which rate and which flag column count. If the description finds
// nothing, the administrator's document or the flag code can still lead to the operator.
TEST_F(Funcionalidades, ACardOperatorIsFoundByDescriptionRateAdministratorOrFlag) {
    // Card 1 has a credit rate alone and card 3 a debit rate alone. Card 3 reaches its
    // administrator's document through the kv_cli row, and its flag '05' is in the debit column,
    // so the same flag asked for with 'C' finds nothing. Card 2 has no rates at all but is still
    // found by its full description, and card 4, without a description, answers a blank one.
    d.Exec("INSERT INTO kv_cli (filcli, codcli, numdoc) VALUES ('001', '    77', '11222333000181');"
           "INSERT INTO td_car (codtab, desout, taxcar, taxdeb, diacar, diadeb, filadm, codadm, codcre, bandeb,"
           "                    bancre) VALUES"
           " (1, 'Visa Crédito', 2.5, 0, 30, 0, NULL, NULL, 'C1', NULL, '03'),"
           " (2, 'NÃO IDENTIFICADO', 0, 0, 0, 0, NULL, NULL, NULL, NULL, NULL),"
           " (3, 'Elo', 0, 1.5, 0, 1, '001', '    77', 'C3', '05', NULL),"
           " (4, NULL, 1, 1, 0, 0, NULL, NULL, NULL, NULL, NULL)");
    struct Caso {
        const char* Descricao;
        const char* Tipo;
        const char* CNPJ;
        const char* Bandeira;
        int Codigo; // 0: none
    };
    const Caso casos[] = {
        {"visa", "C", "", "", 1},
        {"visa", "D", "", "", 0}, // no debit rate
        {"NÃO IDENTIFICADO", "D", "", "", 2},
        {"  ", "C", "", "", 4},
        {"Amex", "D", "11222333000181", "", 3},
        {"Amex", "D", "", "05", 3},
        {"Amex", "C", "", "05", 0},
        {"Amex", "C", "", "03", 1},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(std::string(c.Descricao) + "/" + c.Tipo + "/" + c.CNPJ + "/" + c.Bandeira);
        auto cartao = util->GetCartao(c.Descricao, c.Tipo, c.CNPJ, c.Bandeira);
        // Null is mapped to 0, which is no code in the table, so hits and misses share one
        // comparison.
        EXPECT_EQ(cartao ? cartao->Codigo : 0, c.Codigo);
    }
    // Lower case "elo" must find 'Elo'. The document isn't a column of td_car; it comes from the
    // administrator's partner row.
    auto elo = util->GetCartao("elo", "D", "", "");
    ASSERT_NE(elo, nullptr);
    EXPECT_EQ(elo->Descricao, "Elo");
    EXPECT_EQ(elo->TaxaDebito, Currency(1.5));
    EXPECT_EQ(elo->TaxaCredito, Currency(0));
    EXPECT_EQ(elo->DiasDebito, 1);
    EXPECT_EQ(elo->CNPJCredenciadora, "11222333000181");
    EXPECT_EQ(elo->CodigoCredenciadora, "C3");
}

TEST_F(Funcionalidades, CodeTables) {
    d.Exec("INSERT INTO td_cws (codtab, descws, tipcws) VALUES (1, 'Geral', 'A'), (2, 'Chamado', 'S');"
           "INSERT INTO td_fid (codtab, desfid) VALUES (5, 'Ouro')");
    EXPECT_EQ(util->GetClassificacaoDoTipoDeTarefa(2),
              TEnumClassificacaoDeTipoDeTarefa::TEnumClassificacaoDeTipoDeTarefa_Suporte);
    // An unknown code gives Ambos instead of an error, so the result alone doesn't tell whether
    // the row exists.
    EXPECT_EQ(util->GetClassificacaoDoTipoDeTarefa(9),
              TEnumClassificacaoDeTipoDeTarefa::TEnumClassificacaoDeTipoDeTarefa_Ambos);
    EXPECT_TRUE(util->TemFidelizacao(5));
    EXPECT_FALSE(util->TemFidelizacao(6));
    // Table and column names are accepted in either case, and a code without a row gives an empty
    // text.
    EXPECT_EQ(util->GetDescricaoTD("TD_CWS", "DESCWS", "CODTAB", 2), "Chamado");
    EXPECT_EQ(util->GetDescricaoTD("td_cws", "descws", "codtab", 9), "");
    // SQL can't bind a table or column name as a parameter, so names must be plain identifiers.
    // Blanks, quotes, an empty name and a leading digit are tried in each of the three positions,
    // and all must be refused.
    for (const char* nome : {"TD_CWS WHERE 1=1 --", "TD_CWS'", "", "1TD"}) {
        SCOPED_TRACE(nome);
        EXPECT_THROW(util->GetDescricaoTD(nome, "DESCWS", "CODTAB", 1), TKorvelException);
        EXPECT_THROW(util->GetDescricaoTD("TD_CWS", nome, "CODTAB", 1), TKorvelException);
        EXPECT_THROW(util->GetDescricaoTD("TD_CWS", "DESCWS", nome, 1), TKorvelException);
    }
}

TEST_F(Funcionalidades, OperatingExpenseIsRefusedBeforeAnyQueryWithoutTypeProductOrTable) {
    TProdutoServico produto;
    produto.Classe1 = 3;
    TTabelaDePrecos tabela;
    tabela.Filial = "001";
    tabela.Codigo = 1;
    // One row is for class 3 and one has no class. perfix answers type "F" and pervar type "V", so
    // the four different numbers show which row and column were read.
    d.Exec("INSERT INTO kv_dop (filpre, codpre, class1, perfix, pervar) VALUES ('001', 1, '3', 4, 6),"
           " ('001', 1, NULL, 1, 2)");
    EXPECT_EQ(util->GetDespesaOperacional("F", "001", &produto, &tabela), Currency(4));
    EXPECT_EQ(util->GetDespesaOperacional("V", "001", &produto, &tabela), Currency(6));
    // Class 0 means that the product has none, so the row with the null class answers: its pervar
    // is 2.
    produto.Classe1 = 0;
    EXPECT_EQ(util->GetDespesaOperacional("V", "001", &produto, &tabela), Currency(2));

    // From here on a query would fail, so getting the exact refusal text proves that the arguments
    // are checked before the database is used.
    con->Desconecta();
    const std::string tipo = "Tipo de Despesa Operacional deve ser \"F - Fixa\" ou \"V - Variável\".";
    EXPECT_EQ(Refusal([&] { util->GetDespesaOperacional("f", "001", &produto, &tabela); }), tipo);
    // Product and table are null as well, yet the message is about the type, which shows that the
    // type is checked first.
    EXPECT_EQ(Refusal([&] { util->GetDespesaOperacional("FV", "001", nullptr, nullptr); }), tipo);
    EXPECT_EQ(Refusal([&] { util->GetDespesaOperacional("F", "001", nullptr, &tabela); }), "Produto não informado.");
    EXPECT_EQ(Refusal([&] { util->GetDespesaOperacional("V", "001", &produto, nullptr); }),
              "Tabela de Preço não informada.");
}

} // namespace

// Bank returns stored by the title DAO against the test cluster: header, batch and detail rows as written, the
// refusals before anything is written, the step prefixes of a failure, and the check of the return situations.
#include "fiscal/dataaccess/KVUFabricaLojaneDAO.h"
#include "fiscal/documents/KVURetornoBancario.h"
#include "fiscal/documents/KVUTituloBancarioDAO.h"
#include "fiscal/documents/tests/support/DocumentosTeste.h"
#include "platform/rtl/TDateTime.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using namespace korvel::test;

// The key is the same for every partner built here; only document, name and kind tell them apart.
std::unique_ptr<TParceiro> Parceiro(const std::string& pDocumento, const std::string& pNome, TEnumTipoParceiro pTipo) {
    auto p = std::make_unique<TParceiro>("001     1");
    p->Documento = pDocumento;
    p->RazaoSocial = pNome;
    p->TipoPessoa = pTipo;
    return p;
}

// Account 001 / 01234-5 / 12345-X of wallet 18, held by the branch; the titles are added by the tests.
std::unique_ptr<TRetornoBancario> NovoRetorno() {
    auto r = std::make_unique<TRetornoBancario>();
    // Branch and bank code are given as "1" and expected in the table as "001".
    r->SetFilial("1");
    r->ContaBancaria = std::make_unique<TContaBancaria>();
    TContaBancaria& c = *r->ContaBancaria;
    c.SetCodigoBanco("1");
    // Longer than its column on purpose: NOMBCO is expected in capitals and cut to 30 characters,
    // counting É as one.
    c.NomeBanco = "Banco Nacional do Comércio e da Indústria S.A.";
    c.NumeroAgencia = "01234";
    c.DigitoAgencia = "5";
    c.ContaCorrente = "12345";
    // A check digit that is a letter: DIG_CC is expected as 0.
    c.DigitoContaCorrente = "X";
    // 24 digits, of which CONVEN keeps the first 20.
    c.CodigoConvenio = "123456789012345678901234";
    c.CodigoCarteira = 18;
    c.SetTitular(Parceiro("11222333000181", "Comercial Centro de Materiais de Construção Ltda",
                          TEnumTipoParceiro::TEnumTipoParceiro_Filial));
    // The file number appears twice in the expected rows, as CODARQ of the header and as SEQRET of
    // the batch.
    r->NumeroArquivo = 77;
    r->DataGeracaoArquivo = EncodeDate(2026, 3, 10);
    r->DataCredito = EncodeDate(2026, 3, 11);
    return r;
}

// pChave is the title's key and pSituacao the letter expected in FLGNEW. The title keeps a pointer
// to the account of r, so ContaBancaria must be set before this is called. The returned reference
// lets a test change the title after r has taken it over.
TTituloBancario& NovoTitulo(TRetornoBancario& r, const std::string& pChave, const std::string& pSituacao) {
    auto t = std::make_unique<TTituloBancario>(pChave, r.ContaBancaria.get());
    // Cut like the agreement number: NOSNUM keeps 20 of the 24 digits, and MOTOCO below keeps 10
    // of the 14 digits of the reason code.
    t->SetNossoNumero("123456789012345678901234");
    t->NumeroDocumento = "000101";
    t->CodigoOcorrencia = "06";
    t->DescricaoOcorrencia = "Liquidação";
    t->SituacaoDeRetorno = pSituacao;
    t->CodigoMotivoOcorrencia = "00112233445566";
    // The occurrence date also serves as the credit date of a paid title that has none of its own.
    t->DataOcorrencia = EncodeDate(2026, 3, 9);
    t->DataVencimento = EncodeDate(2026, 3, 8);
    t->ValorDocumento = Currency(100);
    t->SetSacado(Parceiro("12345678909", "Maria Aparecida dos Santos Souza e Oliveira Pereira",
                          TEnumTipoParceiro::TEnumTipoParceiro_Fisica));
    TTituloBancario& ref = *t;
    r.TitulosBancario.Add(std::move(t));
    return ref;
}

// Each test builds its returns in memory, stores them through dao and reads the rows back through
// d. The DAO reports a failure by raising, unlike writers that return a result.
class RetornoBancario : public ::testing::Test {
protected:
    void SetUp() override {
        PreparaAmbienteDocumentos();
        con = TFabricaLojaneDAO::NewConexao(bdPostGreSQL, d.Servidor(), d.db.Name(), d.db.User(), "");
        dao = TFabricaLojaneDAO::NewTituloBancarioDAO(con.get());
    }
    void TearDown() override {
        dao.reset();
        con.reset();
        LiberaAmbienteDocumentos();
    }

    // Turns the exception into its text so that it can be compared. A save that unexpectedly
    // succeeds gives "(sem erro)", which matches none of the expected messages.
    std::string Falha(TRetornoBancario& r) {
        try {
            dao->PersisteRetornoBancario(r);
        } catch (const std::exception& e) {
            return e.what();
        }
        return "(sem erro)";
    }

    DaoTestDatabase d;
    std::unique_ptr<TConexaoLojaneBancoDAO> con;
    std::unique_ptr<TTituloBancarioDAO> dao;
};

TEST_F(RetornoBancario, HeaderBatchAndDetailsAsStored) {
    auto r = NovoRetorno();
    TTituloBancario& pago = NovoTitulo(*r, "001/123", "P");
    // Interest 1.50, other credits 0.25 and other expenses 0.10 add up to the 1.85 expected in
    // ACRESC; with the 100.00 of the document they give the 101.85 paid.
    pago.ValorMoraJuros = Currency(1.5);
    pago.ValorOutrosCreditos = Currency(0.25);
    pago.ValorOutrasDespesas = Currency(0.1);
    pago.ValorPago = Currency(101.85);
    // The slash stands after four characters instead of three, so this key is not stored and
    // IDEEMP stays null.
    TTituloBancario& pagoComCredito = NovoTitulo(*r, "0012/45", "P");
    // A credit date of its own wins over the occurrence date: DATCRE is 12/03 here and 09/03 for
    // the first title.
    pagoComCredito.DataCredito = EncodeDate(2026, 3, 12);
    // Nothing follows the slash, so IDEEMP is null again. Situation R without a credit date leaves
    // DATCRE null, as the fallback to the occurrence date applies to P.
    NovoTitulo(*r, "001/", "R");
    dao->PersisteRetornoBancario(*r);
    // The sequence is assigned during the save and written back into the object, padded to ten
    // characters.
    EXPECT_EQ(r->Sequen(), "         1");

    EXPECT_EQ(d.Texto("SELECT codfil || '|' || sequen || '|' || cbanco || '|' || tipdoc || '|' || docemp || '|' || "
                      "conven || '|' || codage || '|' || digage || '|' || cod_cc || '|' || dig_cc || '|' || nomemp || "
                      "'|' || nombco || '|' || to_char(datger, 'DD/MM/YYYY') || '|' || codarq || '|' || "
                      "coalesce(tipenv, qtdlot::text, '-') FROM kv_htb"),
              "001|         1|001|5|11222333000181|12345678901234567890|01234|5|12345|0|Comercial Centro de "
              "Materiais |BANCO NACIONAL DO COMÉRCIO E D|10/03/2026|77|-");
    EXPECT_EQ(d.Texto("SELECT seqarq || '|' || codlot || '|' || seqret || '|' || to_char(datgra, 'DD/MM') || '|' || "
                      "to_char(datcre, 'DD/MM') || '|' || nomemp || '|' || coalesce(qtdreg::text, '-') FROM kv_ltb"),
              "         1|1|77|10/03|11/03|Comercial Centro de Materiais |-");
    // SEQREG numbers the titles from 1 in list order.
    EXPECT_EQ(d.Texto("SELECT string_agg(seqreg || '|' || coalesce(ideemp, '-') || '|' || nosnum || '|' || cartei || "
                      "'|' || motoco || '|' || flgnew || '|' || coalesce(to_char(datcre, 'DD/MM'), '-') || '|' || "
                      "acresc || '|' || vlrpag || '|' || vlrdes || '|' || nomcli || '|' || tipdoc || '|' || flgest || "
                      "'|' || codmoe || '|' || coderr || '|' || diga_c || '|' || coalesce(bcocob, '-'), ';' ORDER BY "
                      "seqreg) FROM kv_rtb"),
              "1|001/123|12345678901234567890|18|0011223344|P|09/03|1.85|101.85|0.00|Maria Aparecida dos Santos "
              "Souza e Olive|0|E|9|0|0|-;"
              "2|-|12345678901234567890|18|0011223344|P|12/03|0.00|0.00|0.00|Maria Aparecida dos Santos Souza e "
              "Olive|0|E|9|0|0|-;"
              "3|-|12345678901234567890|18|0011223344|R|-|0.00|0.00|0.00|Maria Aparecida dos Santos Souza e "
              "Olive|0|E|9|0|0|-");

    // The next return takes the next sequence; one given with a key already stored fails at the header.
    auto segundo = NovoRetorno();
    NovoTitulo(*segundo, "001/124", "P");
    dao->PersisteRetornoBancario(*segundo);
    EXPECT_EQ(segundo->Sequen(), "         2");
    auto repetido = NovoRetorno();
    // Padded like an assigned sequence, this becomes the key of the second return. No title is
    // needed, because the save stops at the header.
    repetido->SetSequen("2");
    const std::string falha = Falha(*repetido);
    EXPECT_EQ(falha.rfind("Erro ao gravar Retorno Bancário:Erro ao incluir na tabela de \"KV_HTB - Header do Arquivo "
                          "de Retorno Bancário\":",
                          0),
              0u)
        << falha;
    // The name of the primary key shows that the duplicate caused the failure and not some other
    // fault in the header.
    EXPECT_NE(falha.find("pk_htb"), std::string::npos) << falha;
}

TEST_F(RetornoBancario, IncompleteReturnsRefusedBeforeAnyRow) {
    struct Caso {
        const char* Descricao;
        // Spoils one thing in an otherwise complete return, so the message can have only one
        // cause.
        std::function<void(TRetornoBancario&)> Estraga;
        std::string Mensagem;
    };
    const Caso casos[] = {
        {"no account", [](TRetornoBancario& r) { r.ContaBancaria.reset(); },
         "Erro ao gravar Retorno Bancário:Conta bancária do retorno não informada."},
        {"no holder", [](TRetornoBancario& r) { r.ContaBancaria->SetTitular(nullptr); },
         "Erro ao gravar Retorno Bancário:Titular da conta bancária não informado."},
        {"a title without payer", [](TRetornoBancario& r) { r.TitulosBancario[1]->SetSacado(nullptr); },
         "Erro ao gravar Retorno Bancário:Sacado do título 001/2 não informado."},
    };
    for (const auto& c : casos) {
        auto r = NovoRetorno();
        NovoTitulo(*r, "001/1", "P");
        NovoTitulo(*r, "001/2", "P");
        // In the last case the first title is complete and only the second lacks its payer. The
        // zero count after the loop therefore proves that all titles are checked before the header
        // is written.
        c.Estraga(*r);
        EXPECT_EQ(Falha(*r), c.Mensagem) << c.Descricao;
    }
    EXPECT_EQ(d.Inteiro("SELECT (SELECT COUNT(*) FROM kv_htb) + (SELECT COUNT(*) FROM kv_ltb) + "
                        "(SELECT COUNT(*) FROM kv_rtb)"),
              0);

    // A detail that fails inside the caller's transaction: header and batch stay for the caller to decide.
    auto r = NovoRetorno();
    // The occurrence code has 11 characters and makes the insert of the detail fail, by which time
    // header and batch are already written.
    NovoTitulo(*r, "001/1", "P").CodigoOcorrencia = "12345678901";
    con->StartTransaction();
    const std::string falha = Falha(*r);
    EXPECT_EQ(falha.rfind("Erro ao gravar Retorno Bancário:Erro ao incluir na tabela de \"KV_RTB - Detalhe do "
                          "Arquivo de Retorno Bancário\":",
                          0),
              0u)
        << falha;
    con->Commit();
    // In PostgreSQL a failed statement spoils the whole transaction unless it is rolled back to a
    // savepoint. One header and one batch can survive this commit only if the failed insert was
    // undone on its own.
    EXPECT_EQ(d.Texto("SELECT (SELECT COUNT(*) FROM kv_htb) || '/' || (SELECT COUNT(*) FROM kv_ltb) || '/' || "
                      "(SELECT COUNT(*) FROM kv_rtb)"),
              "1/1/0");
}

TEST_F(RetornoBancario, ReturnSituationsConfigured) {
    // Eight codes get a situation here, and 30 is added without one. Code 31 already has B, so
    // that letter on another code does not make up for the gap at 30.
    d.Exec("INSERT INTO td_ret (codtab, desret, flgnew) SELECT c, 'Situação ' || c, 'P' FROM "
           "unnest(ARRAY[3, 6, 9, 17, 23, 24, 25, 26]) c");
    d.Exec("INSERT INTO td_ret (codtab, desret, flgnew) VALUES (30, 'Baixa', NULL), (31, 'Outra', 'B')");
    EXPECT_FALSE(dao->ValidaCodigoRetornoCobranca());
    // Filling code 30 is the only change between the two calls, so it alone turns the answer to
    // true.
    d.Exec("UPDATE td_ret SET flgnew = 'B' WHERE codtab = 30");
    EXPECT_TRUE(dao->ValidaCodigoRetornoCobranca());
}

} // namespace

/*
 * Checks the loading of a whole checkout document, from raw text to a list of filled transactions.
 * The log tests work in a scratch folder and read back what a refused text leaves there, making
 * sure passwords and card data stay out. The other tests use either inline documents, wrapped by
 * Documento, or the carga-transacoes.xml fixture, whose transactions are found by Id. Between them
 * they cover errors, copied values, the choice of members by transaction type, and the markup kept
 * with each transaction.
 */
#include "CargaCheckout.h"

#include "fiscal/intake/KVUTransacaoLoadXMLDAO.h"
#include "platform/rtl/Encoding.h"
#include "platform/rtl/StrUtils.h"
#include "platform/xml/TXMLDocument.h"
#include "shared/base/KVUFuncoes.h"
#include "shared/domain/KVUCupomFiscal.h"
#include "shared/domain/KVUDocEmitidoEletronico.h"
#include "shared/enums/EEnumeradorInvalido.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>

#include <unistd.h>

namespace {

// The plain log of the test program, read back from a folder of its own.
class LogDoTeste : public ::testing::Test {
protected:
    // The old folder must be saved before the change, or TearDown could not return to it. The
    // process id in the name keeps test processes running at the same time out of each other's
    // log.
    void SetUp() override {
        FAnterior = std::filesystem::current_path();
        FPasta = std::filesystem::path(KORVEL_BINARY_DIR) / ("intake_log_" + std::to_string(getpid()));
        std::filesystem::create_directories(FPasta);
        std::filesystem::current_path(FPasta);
    }
    // Leaves the folder before deleting it, so the process is never left in a directory that no
    // longer exists. Deleting also matters between tests: those in one process share the same
    // folder name, and old entries would break the exact comparisons.
    void TearDown() override {
        std::filesystem::current_path(FAnterior);
        std::filesystem::remove_all(FPasta);
    }
    // The file is in Windows-1252 and the expected texts are in UTF-8, hence the conversion.
    // Binary mode keeps each \r\n as written. If no log was written the result is an empty string.
    std::string Log() const {
        std::ifstream in(DiretorioLog("") + NomeArquivoLog(), std::ios::binary);
        std::ostringstream buf;
        buf << in.rdbuf();
        return Win1252ToUtf8(buf.str());
    }
    // The entry's text after its date line.
    std::string Entrada() const {
        const std::string log = Log();
        // The search starts at 2 to pass over a line break that opens the entry, so the break
        // found is the one that ends the date line. The text then begins two characters later,
        // after that \r\n. With no such break the whole log is returned.
        const size_t linha = log.find("\r\n", 2);
        return linha == std::string::npos ? log : log.substr(linha + 2);
    }

private:
    std::filesystem::path FAnterior;
    std::filesystem::path FPasta;
};

// One transaction with two passwords, a card number and its expiry. The values are distinctive, so
// the log tests can find a leak by plain search. It has no root element; each test adds the one it
// needs.
const char* const cSenhaECartao =
    "<Transacao Id=\"1\"><Tipo>803</Tipo><Operacao><TrocaDeSenha><Atual>segredo1</Atual><Nova>segredo2</Nova>"
    "</TrocaDeSenha></Operacao><LancamentosFinanceiros><LancamentoFinanceiro Valor=\"10.00\"><TipoMeio>C</TipoMeio>"
    "<Detalhamento><CartaoManual><Cartao>4111111111111111</Cartao><AnoValidade>2031</AnoValidade>"
    "<MesValidade>07</MesValidade><CartaoChave>3</CartaoChave></CartaoManual></Detalhamento>"
    "</LancamentoFinanceiro></LancamentosFinanceiros></Transacao>";

} // namespace

using TransacaoLoadXMLDAOLog = LogDoTeste;

TEST_F(TransacaoLoadXMLDAOLog, EmptyTextIsRefusedAndLoggedAlone) {
    // The caller gets only the general message, while the log names the actual cause. Comparing
    // the entire entry proves nothing else was written with it.
    EXPECT_EQ(ErroDe([] { CarregaTransacoes(""); }), "Formato de XML inválido");
    EXPECT_EQ(Entrada(), "ERRO Ao ler XML: Conteúdo vazio\r\n\r\n");
}

TEST_F(TransacaoLoadXMLDAOLog, RootOtherThanTransacoesLogsAndGivesAnEmptyList) {
    // The text is well formed and differs from a good document only in the lower-case root, so the
    // root name is matched with regard to case.
    const std::string texto = "<transacoes>" + std::string(cSenhaECartao) + "</transacoes>";
    std::unique_ptr<TKorvelList<TTransacao>> lista;
    // An empty message means no exception was thrown: a wrong root is logged and answered with an
    // empty list, never with null.
    EXPECT_EQ(ErroDe([&] { lista = CarregaTransacoes(texto); }), "");
    ASSERT_NE(lista, nullptr);
    EXPECT_EQ(lista->Count(), 0);
    const std::string entrada = Entrada();
    // rfind with position 0 can match only at the start, which makes this a test for a prefix.
    EXPECT_EQ(entrada.rfind("ERRO ao ler XML de transações: ", 0), 0u) << entrada;
    // The password elements stay in the logged markup but lose their content, so the structure can
    // still be read.
    EXPECT_NE(entrada.find("<TrocaDeSenha><Atual/><Nova/></TrocaDeSenha>"), std::string::npos) << entrada;
    // Of the sixteen card digits, twelve become asterisks and the last four remain.
    EXPECT_NE(entrada.find("************1111"), std::string::npos) << entrada;
    // The masked number ends in 1111, so looking for 4111 finds only an unmasked one. The month is
    // searched with its brackets because a bare 07 could turn up in unrelated text.
    for (const char* segredo : {"segredo", "4111", "2031", ">07<"})
        EXPECT_EQ(entrada.find(segredo), std::string::npos) << segredo;
}

TEST_F(TransacaoLoadXMLDAOLog, MalformedTextLogsTheMessageButNotTheText) {
    // The stray bracket after a complete document makes the text unparseable while all its secrets
    // are still in it.
    const std::string texto = Documento(cSenhaECartao) + "<";
    EXPECT_EQ(ErroDe([&] { CarregaTransacoes(texto); }), "Formato de XML inválido");
    const std::string entrada = Entrada();
    ASSERT_EQ(entrada.rfind("ERRO Ao ler XML: ", 0), 0u) << entrada;
    EXPECT_EQ(entrada.substr(entrada.size() - 4), "\r\n\r\n") << entrada;
    // The first line break is also the closing one, so the message is a single line with no markup
    // after it.
    EXPECT_EQ(entrada.find("\r\n"), entrada.size() - 4) << entrada;
    // Unlike the wrong-root case, even the last four digits must be absent, because here the text
    // is not logged in masked form either.
    for (const char* segredo : {"segredo", "4111", "1111", "2031"})
        EXPECT_EQ(entrada.find(segredo), std::string::npos) << segredo;
}

TEST(TransacaoLoadXMLDAO, FactoryKnowsOnlyTheXMLSource) {
    // The lambda spans both the construction and GetTransacaoDAO, so the refusal may come from
    // either.
    for (TEnumTipoConexao tipo : {TEnumTipoConexao::tcJSON, TEnumTipoConexao::tcBancoDados})
        EXPECT_EQ(ErroDe([&] { TFabricaCheckoutDAO(tipo, Documento("")).GetTransacaoDAO(); }),
                  "Tipo Não Implementado.(FabricaCheckoutDAO)");
    // A loader made without a document is valid and gives an empty list, whereas loading an empty
    // text is refused.
    TTransacaoLoadXMLDAO dao;
    EXPECT_EQ(dao.Query, nullptr);
    EXPECT_EQ(dao.newTransacoes()->Count(), 0);
}

TEST(TransacaoLoadXMLDAO, ErrorsOfATransactionPropagate) {
    // An empty Erro marks a load that must succeed. In the third case the first transaction is
    // good, yet the error of the second leaves the caller with no list at all.
    struct {
        const char* Caso;
        std::string Texto;
        std::string Erro;
    } const casos[] = {
        {"no transaction", Documento(""), ""},
        {"no type", Documento("<Transacao Id=\"1\"/>"), "Tipo de transação não implementado"},
        {"type 0 after a good one",
         Documento("<Transacao Id=\"1\"><Tipo>101</Tipo></Transacao><Transacao Id=\"2\"><Tipo>0</Tipo></Transacao>"),
         "Tipo de transação não implementado"},
        {"a value that does not convert", Documento("<Transacao Id=\"1\"><Tipo>101</Tipo><CRO>x</CRO></Transacao>"),
         "'x' is not a valid integer value"},
    };
    for (const auto& c : casos) {
        std::unique_ptr<TKorvelList<TTransacao>> lista;
        EXPECT_EQ(ErroDe([&] { lista = CarregaTransacoes(c.Texto); }), c.Erro) << c.Caso;
        if (c.Erro.empty()) {
            ASSERT_NE(lista, nullptr);
            EXPECT_EQ(lista->Count(), 0) << c.Caso;
        }
    }
    // The message was compared above; this pins the exception's type, which callers can catch on
    // its own.
    EXPECT_THROW(CarregaTransacoes(Documento("<Transacao Id=\"1\"><Tipo>0</Tipo></Transacao>")), EEnumeradorInvalido);
}

// The fixture of the transaction's own values, one transaction per case.
TEST(TransacaoLoadXMLDAO, TransactionParticipantAndAddresses) {
    TCargaFixture f("carga-transacoes.xml");
    ASSERT_EQ(f.Lista->Count(), 10);
    TTransacao& t1 = f["1"];
    EXPECT_EQ(t1.Id, 1);
    EXPECT_EQ(t1.Filial, "001");
    EXPECT_EQ(t1.NumeroECF, "003");
    EXPECT_EQ(t1.COO, 77);
    EXPECT_EQ(t1.NumeroInstalacao, 4);
    EXPECT_EQ(t1.ValorOriginal, C("12.34"));
    EXPECT_TRUE(t1.Laboratorio);
    EXPECT_EQ(t1.VersaoSistema, "X4");
    EXPECT_EQ(t1.Release, 12);
    EXPECT_EQ(t1.VersaoBancoDados, 440);
    EXPECT_EQ(t1.Tipo, TEnumTipoTransacao::ttAbreCaixa);
    ASSERT_NE(t1.Usuario, nullptr);
    EXPECT_EQ(t1.Usuario->Chave, "001JOAO");
    TParceiro& p1 = *t1.Participante;
    EXPECT_EQ(p1.Chave, "001000123");
    EXPECT_TRUE(p1.Gravar);
    EXPECT_EQ(p1.Documento, "12345678909");
    EXPECT_EQ(Length(p1.Observ), 254);
    // Copy counts from 1, so this takes characters 250 to 254, the last five of the text.
    EXPECT_EQ(Copy(p1.Observ, 250, 5), "ABCDE");
    EXPECT_FALSE(p1.Revenda);
    EXPECT_EQ(p1.CodigoPais, 1058);
    // Compares addresses, not contents: the participant must refer to the transaction's own user
    // object and not to an equal copy. The address is held to the same rule further down.
    EXPECT_EQ(p1.Usuario.get(), t1.Usuario);
    EXPECT_EQ(p1.DataOperacao, t1.Fim);
    ASSERT_NE(p1.ChaveCheckout(), nullptr);
    // Register 002 differs from the transaction's own 003, so a loader that took the number from
    // the transaction would fail here.
    EXPECT_EQ(p1.ChaveCheckout()->Filial + p1.ChaveCheckout()->NumeroECF, "001002");
    ASSERT_EQ(p1.EnderecoList().Count(), 1);
    TEndereco& e1 = *p1.EnderecoList()[0];
    EXPECT_EQ(e1.Chave, "0010007");
    EXPECT_EQ(e1.CEP, 12345678);
    EXPECT_EQ(e1.Logradouro, "Rua das Flores");
    EXPECT_EQ(e1.Pais, "BRASIL");
    EXPECT_EQ(e1.CodPai, 1058);
    EXPECT_TRUE(e1.Gravar);
    EXPECT_EQ(e1.ChaveAlternativaParceiro()->Filial + e1.ChaveAlternativaParceiro()->NumeroECF, "004005");
    EXPECT_EQ(e1.ChaveAlternativaParceiro()->Chave, 55);
    EXPECT_EQ(e1.ChaveAlternativaEndereco, 66);
    EXPECT_EQ(e1.Usuario.get(), t1.Usuario);

    TTransacao& t2 = f["2"];
    EXPECT_EQ(t2.VersaoSistema, "");
    EXPECT_EQ(t2.Release, 5);
    TParceiro& p2 = *t2.Participante;
    // Gravar is false here, yet the document number is still filled in, so the flag does not stop
    // the participant from being read.
    EXPECT_FALSE(p2.Gravar);
    EXPECT_EQ(p2.RazaoSocial, "");
    EXPECT_EQ(p2.Documento, "222");
    ASSERT_EQ(p2.EnderecoList().Count(), 2);
    EXPECT_EQ(p2.EnderecoList()[0]->Pais + "/" + std::to_string(p2.EnderecoList()[0]->CodPai), "CHINA/1600");
    EXPECT_EQ(p2.EnderecoList()[0]->ChaveAlternativaParceiro()->NumeroECF, "");
    // Without the participant's IdInclusao, the transaction's ParticipanteId.
    EXPECT_EQ(p2.EnderecoList()[1]->ChaveAlternativaParceiro()->Chave, 31);
    EXPECT_EQ(p2.EnderecoList()[1]->ChaveAlternativaParceiro()->NumeroECF, "008");

    // The user ends up with the new password from the password change.
    EXPECT_EQ(f["10"].Usuario->Senha, "nova");
}

TEST(TransacaoLoadXMLDAO, DispatchByTypeAndState) {
    TCargaFixture f("carga-transacoes.xml");
    TTransacao& sat = f["3"];
    // What does not apply is left as null for members held by pointer and as an empty list for
    // those held by value, so readers of a transaction must test the two differently.
    EXPECT_EQ(sat.DocEmitido, nullptr);
    EXPECT_EQ(sat.LancamentosFinanceiros.Count(), 0);
    EXPECT_TRUE(sat.ListaBloqueios.empty());
    EXPECT_EQ(sat.ListaBonus, nullptr);

    TTransacao& cupom = f["4"];
    ASSERT_NE(cupom.DocEmitido, nullptr);
    // DocEmitido is declared as a base type, so the cast both checks the class the loader chose
    // and gives access to the coupon's own fields.
    auto* cf = dynamic_cast<TCupomFiscal*>(cupom.DocEmitido);
    ASSERT_NE(cf, nullptr);
    EXPECT_EQ(cf->Coo, 1520);
    EXPECT_EQ(cf->Cro, 3);
    EXPECT_EQ(cf->Situacao, TEnumSituacaoDocEmitido::tfCancelada);
    EXPECT_EQ(cupom.LancamentosFinanceiros.Count(), 1);
    EXPECT_EQ(cupom.ListaPagamentos.Count(), 1);
    ASSERT_EQ(cupom.ListaBloqueios.size(), 1u);
    EXPECT_EQ(cupom.ListaBloqueios[0]->Chave, "B1");
    ASSERT_NE(cupom.ListaBonus, nullptr);
    EXPECT_EQ(cupom.ListaBonus->size(), 1u);

    EXPECT_EQ(f["5"].DocEmitido, nullptr);
    TTransacao& pendencia = f["6"];
    EXPECT_EQ(pendencia.NumeroECF, "000");
    ASSERT_NE(dynamic_cast<TDocEmitidoEletronico*>(pendencia.DocEmitido), nullptr);
    EXPECT_EQ(pendencia.DocEmitido->NumeroECF, "000");
    EXPECT_EQ(pendencia.DocEmitido->VersaoSchema, TEnumVersaoNfe::vn400);

    EXPECT_NE(f["7"].Orcamento, nullptr);
    EXPECT_EQ(f["8"].Orcamento, nullptr);
    ASSERT_NE(f["9"].Orcamento, nullptr);
    EXPECT_NE(f["9"].Orcamento->DocEmitido(), nullptr);
}

// The copy of each transaction is its element as sent: nothing the readers asked for was added.
TEST(TransacaoLoadXMLDAO, CopyIsTheMarkupAsSent) {
    const std::string texto = ArquivoDeTeste("carga-transacoes.xml");
    TCargaFixture f("carga-transacoes.xml");
    // The file is parsed again on its own, so this tree is untouched by the loader and can serve
    // as the reference for the copies.
    TXMLDocument doc = TXMLDocument::Parse(texto, true);
    int n = 0;
    for (TXMLElement e : doc.DocumentElement().Elements("Transacao")) {
        const TTransacao& t = f[e.Attribute("Id")];
        EXPECT_EQ(t.XML, e.Markup());
        ++n;
    }
    // Guards the loop above: if no element were found, it would pass without comparing anything.
    EXPECT_EQ(n, 10);
    // Reading an absent element through a wrapper that creates it would leave an empty tag in the
    // copy. Transaction 8 has neither element, so any trace of one would show.
    EXPECT_EQ(f["8"].XML.find("<Participante"), std::string::npos);
    EXPECT_EQ(f["8"].XML.find("<Numero"), std::string::npos);
    // The copy keeps the content of the password element, unlike the log, where it is emptied.
    EXPECT_NE(f["10"].XML.find("<Nova>nova</Nova>"), std::string::npos);
}

// Each step of the dispatch fills its member of the transaction from its element.
TEST(TransacaoLoadXMLDAO, EachDispatchStepFillsItsMember) {
    // Preenchido is a plain function pointer, so the lambdas in the table must not capture
    // anything. Similar elements can lead to different results: LeituraZ gives a ReducaoZ only
    // when it has a Data, and Cancelamento fills Cancelamento under type 59 but ListaDevolucao
    // under 301.
    struct {
        const char* Tipo;
        std::string Operacao;
        bool (*Preenchido)(const TTransacao&);
    } const casos[] = {
        {"299", "<FechaCaixa/>", [](const TTransacao& t) { return t.FechaCaixa != nullptr; }},
        {"299",
         "<FechaCaixa><CaixaPendencias><Pendencia><Solucao>X</Solucao></Pendencia></CaixaPendencias></FechaCaixa>",
         [](const TTransacao& t) { return t.ListaPendencias && t.ListaPendencias->size() == 1; }},
        {"101", "<LeituraZ Data=\"2024-03-15\"><CRZ>5</CRZ></LeituraZ>",
         [](const TTransacao& t) { return t.ReducaoZ != nullptr; }},
        {"101", "<LeituraZ><CRZ>5</CRZ></LeituraZ>", [](const TTransacao& t) { return t.ReducaoZ == nullptr; }},
        {"700", "<SangriaOuReforco/>", [](const TTransacao& t) { return t.SangriaOuReforco != nullptr; }},
        {"400",
         "<RecebimentosDeClientes><Recebimento><Tipo>1</Tipo><Chave>001000012345601</Chave></Recebimento></"
         "RecebimentosDeClientes>",
         [](const TTransacao& t) { return t.ListaRecebimentos.size() == 1; }},
        {"407", "<ContaCorrente/>", [](const TTransacao& t) { return t.ContaCorrente != nullptr; }},
        {"59", "<Cancelamento><TipoDaTransacaoCancelada>50</TipoDaTransacaoCancelada></Cancelamento>",
         [](const TTransacao& t) { return t.Cancelamento != nullptr; }},
        {"301", "<Cancelamento/>", [](const TTransacao& t) { return t.ListaDevolucao.Count() == 1; }},
        {"101", "<RetiradaDeCheques><Cheque/></RetiradaDeCheques>",
         [](const TTransacao& t) { return t.ListaRetiradaCheques && t.ListaRetiradaCheques->Count() == 1; }},
        {"401", "<RecebimentoDeTerceiro/>",
         [](const TTransacao& t) { return t.ListaRecebimentoDeTerceiro != nullptr; }},
        {"314", "<RecargaTelefone/>", [](const TTransacao& t) { return t.ListaRecebimentoDeTerceiro != nullptr; }},
        {"307", "<ValeGas/>", [](const TTransacao& t) { return t.ListaRecebimentoDeTerceiro != nullptr; }},
        {"304", "<ValePresente/>", [](const TTransacao& t) { return t.ListaRecebimentoDeTerceiro != nullptr; }},
        {"405",
         "<RecebimentosPendencias><Pendencia><Solucao>X</Solucao></Pendencia><Pendencia><Solucao>X</Solucao></"
         "Pendencia></RecebimentosPendencias>",
         [](const TTransacao& t) { return t.ListaPendencias && t.ListaPendencias->size() == 2; }},
        {"892", "<Formula><Uso>1</Uso></Formula>", [](const TTransacao& t) { return t.Formula != nullptr; }},
        {"52", "<SolicitaCredito/>", [](const TTransacao& t) { return t.SolicitaCredito != nullptr; }},
        {"101", "<SangriaOuReforco/><ContaCorrente/><Cancelamento/><Formula/>",
         [](const TTransacao& t) {
             // All four elements are in the text, but type 101 does not lead to them: presence
             // alone is not enough for these members. FechaCaixa is not sent and must be null too.
             return !t.SangriaOuReforco && !t.ContaCorrente && !t.Cancelamento && !t.Formula && !t.FechaCaixa;
         }},
    };
    for (const auto& c : casos) {
        std::unique_ptr<TKorvelList<TTransacao>> lista;
        const std::string texto = Documento("<Transacao Id=\"1\"><Tipo>" + std::string(c.Tipo) + "</Tipo><Operacao>" +
                                            c.Operacao + "</Operacao></Transacao>");
        EXPECT_EQ(ErroDe([&] { lista = CarregaTransacoes(texto); }), "") << c.Tipo << " " << c.Operacao;
        // A fatal check, since the next line dereferences the list. The null test comes first, so
        // Count is not called on a load that failed.
        ASSERT_TRUE(lista && lista->Count() == 1) << c.Tipo << " " << c.Operacao;
        EXPECT_TRUE(c.Preenchido(*(*lista)[0])) << c.Tipo << " " << c.Operacao;
    }
}

/*
 * Signs sample rows with the support helpers, then alters one thing at a time and expects the
 * check to accept or refuse accordingly. The first test runs the signed tables through both text
 * forms and both stored forms; the later ones pin exact row texts, compare with a digest made by
 * the openssl program, and repeat the check from many threads. Checks by table name go through
 * ConfereAssinaturaTipada, others call a table's own function. The SQL fragments are tested apart,
 * without the fixture, because they need no keys.
 */
#include "fiscal/dataaccess/signatures/KVUAssinaturaSQL.h"
#include "fiscal/dataaccess/signatures/KVUConfereAssinatura.h"
#include "fiscal/dataaccess/signatures/tests/support/AssinadorLinhas.h"
#include "platform/rtl/TDateTime.h"
#include "platform/testsupport/RunProgram.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <fstream>
#include <stdexcept>
#include <thread>
#include <unistd.h>

#include "ConfereAssinaturaTipada.inc"

namespace {

using namespace korvel::test;

class AssinaturaTabela : public ::testing::Test {
protected:
    // Signing and checking must see the same keys, so they are chosen before a test body makes its
    // first signature.
    void SetUp() override { UsaChavesDesenvolvimento(); }

    static bool Confere(const TLinhaTeste& l, const TAcessoAssinatura& a, const std::string& assina) {
        return ConfereAssinaturaTipada(l.Tabela().Nome, a, assina, l.Valores());
    }
};

TEST_F(AssinaturaTabela, EveryTableWithItsFormsAndAccessRows) {
    // ASSERT and not EXPECT: with another number of tables the rest of the test would not be worth
    // reading.
    ASSERT_EQ(TabelasAssinadas().size(), 28u);
    int comAcesso = 0;
    const auto tabelas = TabelasAssinadas();
    for (std::size_t n = 0; n < tabelas.size(); ++n) {
        const TTabelaAssinada& t = tabelas[n];
        SCOPED_TRACE(t.Nome);
        // The flag adds 0 or 1, which gives the number of tables that test the access row,
        // compared after the loop.
        comAcesso += t.ConfereAcesso;
        const TLinhaTeste linha(t);
        const TAcessoAssinatura semAcesso;                     // CODUID points nowhere: "000"
        const TAcessoAssinatura emp0 = AcessoExemplo(71, "0"); // access row not tested
        const TAcessoAssinatura emp3 = AcessoExemplo(72, "3"); // with its own good signature
        // TextoAcesso uses neither Assina nor CodEmp. This copy and empInvalida therefore give the
        // same row text as emp3, and only the test of the access row's own signature can tell them
        // apart.
        TAcessoAssinatura emp3Estragado = emp3;
        // The replacement differs whatever stood there: an A becomes B, and another character
        // becomes A.
        emp3Estragado.Assina[5] = emp3Estragado.Assina[5] == 'A' ? 'B' : 'A';
        TAcessoAssinatura outroAcesso = emp3;
        // The machine name is part of the access text, so this copy fails on the row text itself,
        // in tables with and without the access-row test.
        outroAcesso.NomMaq = "loja-02";
        TAcessoAssinatura empInvalida = emp3;
        empInvalida.CodEmp = "";

        for (TFormaGuardada forma : {TFormaGuardada::Banco, TFormaGuardada::Biblioteca}) {
            SCOPED_TRACE(forma == TFormaGuardada::Banco ? "banco" : "biblioteca");
            // plain form: whatever the row's CODUID points to
            const std::string simples = linha.Assina(emp3, TTextoLinha::Simples, forma);
            // With a plain signature the access form fails and the second attempt decides. That
            // text holds nothing of the access row, so even the damaged ones pass.
            for (const TAcessoAssinatura* a : std::initializer_list<const TAcessoAssinatura*>{
                     &semAcesso, &emp0, &emp3, &emp3Estragado, &outroAcesso, &empInvalida})
                EXPECT_TRUE(Confere(linha, *a, simples));

            // access form: only with the values of its own access row
            const std::string acesso = linha.Assina(emp3, TTextoLinha::Acesso, forma);
            EXPECT_TRUE(Confere(linha, emp3, acesso));
            EXPECT_FALSE(Confere(linha, outroAcesso, acesso));
            // The default access row contributes 000 where the signed text has the values of emp3.
            EXPECT_FALSE(Confere(linha, semAcesso, acesso));
            // the access row's own signature counts only for the tables that test it
            EXPECT_EQ(Confere(linha, emp3Estragado, acesso), !t.ConfereAcesso);
            EXPECT_EQ(Confere(linha, empInvalida, acesso), !t.ConfereAcesso);
            const std::string acesso0 = linha.Assina(emp0, TTextoLinha::Acesso, forma);
            // Company code 0 skips the access row's own signature, so this passes whether or not
            // the table makes that test.
            EXPECT_TRUE(Confere(linha, emp0, acesso0));

            // without an access row the access-row text is "000"; its empty company code fails the
            // access-row test of the tables that make it
            EXPECT_EQ(Confere(linha, semAcesso, linha.Assina(semAcesso, TTextoLinha::Acesso, forma)), !t.ConfereAcesso);

            // every field is part of the text
            for (std::size_t i = 0; i < t.Campos.size(); ++i) {
                // A fresh copy for this field, so that the damage of earlier rounds does not add
                // up and hide a field missing from the text.
                TLinhaTeste estragada = linha;
                estragada.Estraga(i);
                EXPECT_FALSE(Confere(estragada, emp3, simples)) << t.Campos[i].Nome;
                EXPECT_FALSE(Confere(estragada, emp3, acesso)) << t.Campos[i].Nome;
            }

            // the same values signed under another table's name
            const std::string outra = tabelas[(n + 1) % tabelas.size()].Nome;
            // Put together by hand, because the row helpers would use the table's own name. Only
            // the name differs from the text the check rebuilds, so the refusal shows that the
            // name is signed.
            const std::string outraTabela = AssinaTexto(outra + TextoCampos(t, linha.Valores()) + "0", forma);
            EXPECT_FALSE(Confere(linha, emp3, outraTabela));
        }
        // the library form is compared exactly, the database-side form in any case
        const std::string minusculas = [&] {
            std::string s = linha.Assina(emp3, TTextoLinha::Simples, TFormaGuardada::Banco);
            for (char& c : s)
                c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            return s;
        }();
        EXPECT_TRUE(Confere(linha, emp3, minusculas));
        EXPECT_FALSE(Confere(linha, emp3, ""));
    }
    EXPECT_EQ(comAcesso, 15);
}

TEST_F(AssinaturaTabela, TextColumnsIgnoreTheCaseOfAToZOnly) {
    const TTabelaAssinada& cli = *TabelaAssinada("KV_CLI");
    const TAcessoAssinatura a;
    for (TFormaGuardada forma : {TFormaGuardada::Banco, TFormaGuardada::Biblioteca}) {
        // The parts are KV_CLI, 001, 000001, AB  CD, 1, 23 and the closing 0. No separator stands
        // between them, so 1 and 23 read as 123.
        const std::string ab = AssinaTexto("KV_CLI001000001AB  CD123"
                                           "0",
                                           forma);
        // Outer blanks are dropped and letters raised, while the two inner blanks stay: the field
        // enters as AB  CD. The tab in the next case goes the same way.
        EXPECT_TRUE(ConfereAssinaturaKV_CLI(a, ab, "001", "000001", " ab  cd", "1", "23"));
        EXPECT_TRUE(ConfereAssinaturaKV_CLI(a, ab, "001", "000001", "AB  CD\t", "1", "23"));
        // One inner blank instead of two is a different text.
        EXPECT_FALSE(ConfereAssinaturaKV_CLI(a, ab, "001", "000001", "AB CD", "1", "23"));

        TLinhaTeste minusculas(cli);
        // Only the plain letters are raised, so this enters the text as AçãO, while the row below
        // keeps its Ç and Ã. The two texts differ, and the signature of one must not pass for the
        // other.
        minusculas.Define(2, std::string("ação"));
        TLinhaTeste maiusculas(cli);
        maiusculas.Define(2, std::string("AÇÃO"));
        const std::string assina = minusculas.Assina(a, TTextoLinha::Simples, forma);
        EXPECT_TRUE(ConfereAssinaturaTipada("KV_CLI", a, assina, minusculas.Valores()));
        EXPECT_FALSE(ConfereAssinaturaTipada("KV_CLI", a, assina, maiusculas.Valores()));
    }
}

TEST_F(AssinaturaTabela, RowTextsOfZeroDatesAndValues) {
    const TTabelaAssinada& icm = *TabelaAssinada("TD_ICM");
    const TValorAssinado icm17[] = {std::int64_t{3}, 17.0};
    // 17.0 enters as 170000, with four decimals and no separator; the last 0 is the plain form's
    // ending.
    EXPECT_EQ(TextoLinhaSimples(icm, icm17), "TD_ICM31700000");
    const TValorAssinado icm0[] = {std::int64_t{3}, 0.0};
    // A zero value enters as a single 0 and not as 00000, so the text ends in 3, 0 and the closing
    // 0.
    EXPECT_EQ(TextoLinhaSimples(icm, icm0), "TD_ICM300");
    // The access text 000 stands between name and fields, and the closing 0 of the plain form is
    // absent.
    EXPECT_EQ(TextoLinhaAcesso(icm, TAcessoAssinatura(), icm0), "TD_ICM00030");

    const TValorAssinado fil[] = {std::string_view("001"),
                                  TDateTime(),
                                  std::string_view("12.345.678/0001-90"),
                                  std::string_view(""),
                                  std::string_view(" x "),
                                  std::string_view("Lojas Ltda")};
    // The zero date and the empty text add nothing, so the third value follows 001 directly; the
    // padded x enters as X.
    EXPECT_EQ(TextoLinhaSimples(*TabelaAssinada("TD_FIL"), fil), "TD_FIL00112.345.678/0001-90XLOJAS LTDA0");
    EXPECT_EQ(TabelaAssinada("KV_UID"), nullptr);
    // values of another form than the field's are a programming error
    const TValorAssinado trocados[] = {17.0, std::int64_t{3}};
    // The double meets an integer field first, and the throw comes from there.
    EXPECT_THROW(TextoLinhaSimples(icm, trocados), std::invalid_argument);
    // One value for two fields is refused by the size comparison, before a field is read.
    EXPECT_THROW(TextoLinhaSimples(icm, std::span<const TValorAssinado>(icm17, 1)), std::invalid_argument);
}

TEST_F(AssinaturaTabela, DatabaseSideSignatureMadeByOpenssl) {
    // mkstemp writes the chosen name over the X characters, so this must be a writable array and
    // not a pointer to a literal.
    char nome[] = "/tmp/td_icmXXXXXX";
    const int fd = mkstemp(nome);
    ASSERT_GE(fd, 0);
    close(fd);
    // The stream is a temporary that closes at the end of this statement, so the text is on file
    // before openssl reads it. It is the plain text of TD_ICM with 3 and 17, followed by the salt.
    std::ofstream(nome, std::ios::binary) << "TD_ICM31700000" << SaltDesenvolvimento();
    const ProgramResult r = RunProgram({"openssl", "dgst", "-md5", "-r", nome});
    std::remove(nome);
    ASSERT_EQ(r.ExitCode, 0) << r.Output;
    // The -r option prints the digest first, and an MD5 is 32 hexadecimal digits; the file name
    // after it is cut off.
    std::string assina = r.Output.substr(0, 32);
    for (char& c : assina)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    EXPECT_TRUE(ConfereAssinaturaTD_ICM(TAcessoAssinatura(), assina, 3, 17));
    // The fourth decimal is the last one in the text: 17.0001 enters as 170001, so this is the
    // smallest change that must be noticed.
    EXPECT_FALSE(ConfereAssinaturaTD_ICM(TAcessoAssinatura(), assina, 3, 17.0001));
    EXPECT_FALSE(ConfereAssinaturaTD_ICM(TAcessoAssinatura(), assina, 4, 17));
}

TEST_F(AssinaturaTabela, ManyThreadsGetTheSingleThreadedAnswers) {
    struct Caso {
        TLinhaTeste Linha;
        TAcessoAssinatura Acesso;
        std::string Assina;
        bool Esperado;
    };
    std::vector<Caso> casos;
    int semente = 0;
    for (const TTabelaAssinada& t : TabelasAssinadas()) {
        // The counter makes the rows differ and alternates the company codes: the first table gets
        // access row 100 with code 0, the second 101 with code 3.
        const TAcessoAssinatura a = AcessoExemplo(100 + semente, semente % 2 ? "3" : "0");
        TLinhaTeste l(t, ++semente);
        const std::string simples = l.Assina(a, TTextoLinha::Simples, TFormaGuardada::Biblioteca);
        const std::string acesso = l.Assina(a, TTextoLinha::Acesso, TFormaGuardada::Banco);
        TAcessoAssinatura outro = a;
        // The session number is part of the access text, so the signature made for a no longer
        // fits this copy.
        outro.SessionId += 1;
        // The false is a placeholder; the loop after this one fills in the expected answer.
        casos.push_back({l, a, simples, false});
        casos.push_back({l, a, acesso, false});
        casos.push_back({l, outro, acesso, false});
        TLinhaTeste estragada = l;
        estragada.Estraga(0);
        casos.push_back({estragada, a, simples, false});
    }
    // Expected answers come from the check itself on one thread. The comparison below thus shows
    // that the answers agree, not that they are right, which the first test covers.
    for (Caso& c : casos)
        c.Esperado = ConfereAssinaturaTipada(c.Linha.Tabela().Nome, c.Acesso, c.Assina, c.Linha.Valores());

    // Atomic because the threads count into it at the same time.
    std::atomic<int> diferentes{0};
    std::vector<std::thread> threads;
    // Four cases for each of 28 tables make 112, so 24 threads with 20 rounds do 53760 checks. The
    // cases are only read from here on and need no lock.
    for (int n = 0; n < 24; ++n)
        threads.emplace_back([&] {
            for (int volta = 0; volta < 20; ++volta)
                for (const Caso& c : casos)
                    if (ConfereAssinaturaTipada(c.Linha.Tabela().Nome, c.Acesso, c.Assina, c.Linha.Valores()) !=
                        c.Esperado)
                        ++diferentes;
        });
    // Joined before the count is read, so that it is final and no thread outlives the cases it
    // refers to.
    for (auto& t : threads)
        t.join();
    EXPECT_EQ(diferentes.load(), 0);
}

TEST(AssinaturaSQL, FragmentsOfTheSignedRowQueries) {
    EXPECT_EQ(CampoAssinaturaSQL("ORC", "ASSINA", false), "ORC.ASSINA AS ORCASSINA, ");
    // The result name takes ASSINA and not the column's own name, so callers read it alike for
    // differently named columns.
    EXPECT_EQ(CampoAssinaturaSQL("CFG", "FISCORA_ASSINA", false), "CFG.FISCORA_ASSINA AS CFGASSINA, ");
    EXPECT_EQ(CampoAssinaturaSQL("UID_ORC", "ASSINA", false), "UID_ORC.ASSINA AS UID_ORCASSINA, ");
    EXPECT_EQ(CampoAssinaturaSQL("ORC", "ASSINA", true), "ORC.ASSINA, ");
    // The comma after SESSION_ID has no blank behind it, unlike the earlier ones, and the text
    // ends in a comma.
    EXPECT_EQ(CamposUidSQL("UID_ORC", false),
              "UID_ORC.CODUID AS UID_ORCCODUID, UID_ORC.USEROS AS UID_ORCUSEROS, UID_ORC.DATOPE AS UID_ORCDATOPE, "
              "UID_ORC.NOMMAQ AS UID_ORCNOMMAQ, UID_ORC.VERBAS AS UID_ORCVERBAS, UID_ORC.VERSIS AS UID_ORCVERSIS, "
              "UID_ORC.NOMSIS AS UID_ORCNOMSIS, UID_ORC.SESSION_ID AS UID_ORCSESSION_ID,"
              "UID_ORC.CODEMP AS UID_ORCCODEMP,");
    EXPECT_EQ(CamposUidSQL("U", true),
              "U.CODUID, U.USEROS, U.DATOPE, U.NOMMAQ, U.VERBAS, U.VERSIS, U.NOMSIS, U.SESSION_ID, U.CODEMP");
    // The two extra blanks after on are part of the expected text, which is compared character by
    // character.
    EXPECT_EQ(JoinUidSQL("ORC", "CODUID"), " Left Join KV_UID UID_ORC on   UID_ORC.CODUID = ORC.CODUID");
}

} // namespace

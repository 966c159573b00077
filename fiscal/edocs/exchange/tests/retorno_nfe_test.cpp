/*
 * Checks the exchange of text files between the ERP and the NF-e emitter through a shared folder.
 * A request goes out as a base name plus ".erp", and the answer is looked for under the same base
 * name with an extension for its kind. The tests plant answers by hand in a temporary folder, then
 * compare names, bytes and the files left behind. Creating a request first validates its values,
 * then clears the previous exchange and then writes, and several tests rest on that order. A read
 * answer is renamed with ".ok", except the authorisation, which keeps its name.
 */
#include "fiscal/edocs/exchange/KVURetornoNFE.h"

#include "platform/rtl/Encoding.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/Paths.h"
#include "platform/rtl/StrUtils.h"
#include "platform/rtl/Streams.h"
#include "platform/rtl/TempFile.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <vector>

namespace {

// Already has the 14 digits of the CNPJ field, so it appears in the expected names without fill.
const std::string C = "12345678000190";
// The macro is joined to the literal at compile time, so the expected files are found in the
// source tree whatever the working directory of the test run.
const std::string Dados = KORVEL_SOURCE_DIR "/fiscal/edocs/exchange/tests/data/";
const std::string Just = "Cancelamento por erro de digitação";

// Counts the direct entries of a folder, files and subfolders alike, without descending. The empty
// braces are the end iterator, and a folder that does not exist makes the iterator throw.
std::size_t Entradas(const std::string& pasta) {
    return static_cast<std::size_t>(std::distance(std::filesystem::directory_iterator(pasta), {}));
}

TEST(RetornoNFE, BaseNamesAreTrimmedAndFilledButNeverCut) {
    TRetornoNFE r(1, 0);
    // The series is filled with zeros to three digits and the number to nine: "1" and "123" become
    // 001 and 000000123.
    EXPECT_EQ(r.NomeArquivoERP(C, "1", "123"), "nf" + C + "001000000123");
    EXPECT_EQ(r.NomeArquivoAutorizacao(" " + C + " ", " 1", "123 "), "nf" + C + "001000000123");
    // A short CNPJ is filled to 14 digits, but a series of four digits and a number of ten go in
    // whole. The name then grows longer than usual, where a cut could make two documents share a
    // file.
    EXPECT_EQ(r.NomeArquivoConsulta("1", "1234", "1234567890"), "cs000000000000011234"
                                                                "1234567890");
}

TEST(RetornoNFE, EveryKindHasItsPrefixThenTheFilledFields) {
    TRetornoNFE r(1, 0);
    const std::string campos = C + "001" + "000000123";
    EXPECT_EQ(r.NomeArquivoERP(C, "1", "123"), "nf" + campos);
    EXPECT_EQ(r.NomeArquivoConsulta(C, "1", "123"), "cs" + campos);
    EXPECT_EQ(r.NomeArquivoCancelamento(C, "1", "123"), "canc" + campos);
    EXPECT_EQ(r.NomeArquivoCorrecao(C, "1", "123"), "cc" + campos);
    // The voiding name has no series, and its id is filled to ten digits: "7" becomes 0000000007.
    // The next line shows that an id of eleven digits is trimmed but kept whole.
    EXPECT_EQ(r.NomeArquivoInutilizacao(C, "7"), "inut" + C + "0000000007");
    EXPECT_EQ(r.NomeArquivoInutilizacao(C, " 12345678901 "), "inut" + C + "12345678901");
}

TEST(RetornoNFE, RequestFilesEqualTheCheckedInBytes) {
    TTempDirectory pasta;
    TRetornoNFE r(1, 0);
    // Reads the request back as raw bytes, so line ends and the encoding of accented letters are
    // part of the comparison.
    const auto erp = [&](const std::string& base) { return ReadFileBytes(pasta.Path() + base + ".erp"); };

    r.CriaArquivoCancelamento(C, "1", "123", pasta.Path(), " " + Just + " ");
    EXPECT_EQ(erp(r.NomeArquivoCancelamento(C, "1", "123")), ReadFileBytes(Dados + "cancelamento.erp"));
    // 05/03/2024 gives the year 24
    r.CriaArquivoInutilizacao("7", "35", "24", C, "1", "123", "123", Just, pasta.Path());
    EXPECT_EQ(erp(r.NomeArquivoInutilizacao(C, "7")), ReadFileBytes(Dados + "inutilizacao.erp"));
    // The three corrections below use the same base name, so each one replaces the file of the one
    // before. Each comparison has to run before the next request is created.
    r.CriaArquivoCorrecao(C, "1", "123", pasta.Path(), "Corrige o endereço do destinatário", TEnumTipCon::tcSEFAZ);
    EXPECT_EQ(erp(r.NomeArquivoCorrecao(C, "1", "123")), ReadFileBytes(Dados + "correcao_sefaz.erp"));
    r.CriaArquivoCorrecao(C, "1", "123", pasta.Path(), "Corrige o endereço do destinatário", TEnumTipCon::tcDidizAZu);
    EXPECT_EQ(erp(r.NomeArquivoCorrecao(C, "1", "123")), ReadFileBytes(Dados + "correcao_emissor.erp"));
    r.CriaArquivoCorrecao(C, "1", "123", pasta.Path(), "x", TEnumTipCon::tcSER);
    // EndsStr takes the ending first and the text second. Only the tail is compared here: for
    // tcSER the last line is the idsre one, after the correction text.
    EXPECT_TRUE(EndsStr("<xcorrecao>x\r\n<idsre>1\r\n", erp(r.NomeArquivoCorrecao(C, "1", "123"))));
    r.CriaArquivoConsulta(C, "1", "123", TEnumTipCon::tcSER, pasta.Path());
    EXPECT_EQ(erp(r.NomeArquivoConsulta(C, "1", "123")), ReadFileBytes(Dados + "consulta_ser.erp"));
}

TEST(RetornoNFE, TextsThatTheRequestFileCannotHoldAreRefusedBeforeAnyFile) {
    TTempDirectory pasta;
    TRetornoNFE r(1, 0);
    const std::string base = pasta.Path() + r.NomeArquivoCancelamento(C, "1", "123");
    // An old answer is planted so that the test can tell a refusal before the clearing step from
    // one after it. A refused request must leave the previous exchange as it was.
    WriteFileBytes(base + ".canc", "velho");
    // The arrow has no byte in Windows-1252. A line break would end the value early and make the
    // rest a tagged line of its own, here a second <nnf> with 999, so both CR LF and a lone LF are
    // refused.
    const struct {
        const char* texto;
        const char* mensagem;
    } casos[] = {
        {"Cancelada por engano \u2192 refazer", "TRetornoNFE: caractere sem forma em Windows-1252 no valor de <xJust>"},
        {"Cancelada por engano\r\n<nnf>999", "TRetornoNFE: quebra de linha no valor de <xJust>"},
        {"Cancelada por engano\n<nnf>999", "TRetornoNFE: quebra de linha no valor de <xJust>"},
    };
    for (const auto& c : casos) {
        try {
            r.CriaArquivoCancelamento(C, "1", "123", pasta.Path(), c.texto);
            ADD_FAILURE() << c.texto;
        } catch (const std::exception& e) {
            EXPECT_STREQ(e.what(), c.mensagem);
        }
        EXPECT_FALSE(FileExists(base + ".erp"));
        EXPECT_TRUE(FileExists(base + ".canc")) << "the last exchange was cleared before the refusal";
    }
    // a character Windows-1252 has, outside Latin-1, is written in its byte
    r.CriaArquivoCancelamento(C, "1", "123", pasta.Path(), "Cancelada: custo de 5 \u20ac a mais");
    // The euro sign is the single byte 80 in Windows-1252. The space after the escape is needed in
    // the literal: without it the letter a would be taken as another hex digit.
    EXPECT_NE(ReadFileBytes(base + ".erp").find("<xJust>Cancelada: custo de 5 \x80 a mais\r\n"), std::string::npos);
}

TEST(RetornoNFE, ValuesThatAreNotDigitsNeverReachAFileName) {
    TTempDirectory raiz;
    // The exchange folder sits one level below the temporary root, so a series such as "../1" that
    // got into a path would leave its trace in the root, where the last check looks.
    const std::string pasta = raiz.Path() + "troca/";
    std::filesystem::create_directory(pasta);
    TRetornoNFE r(1, 0);
    // Each row has one field that is not plain digits, and the others are valid, so the value
    // named in the message is known.
    const struct {
        std::string cnpj, serie, numero;
    } casos[] = {
        {"12.345.678/0001-90", "1", "123"}, {C, "../1", "123"}, {C, "1", "12/3"}, {C, "1", ".."}, {C + "x", "1", "1"}};
    for (const auto& c : casos) {
        SCOPED_TRACE(c.cnpj + " " + c.serie + " " + c.numero);
        // Picks the field that differs from the valid value, in the order CNPJ, series, number.
        // For the row with "../1" the CNPJ equals C, the series is not "1", so the series is the
        // one expected in the message.
        const std::string ruim = c.cnpj != C ? c.cnpj : c.serie != "1" ? c.serie : c.numero;
        const std::string mensagem = "TRetornoNFE: valor inválido para nome de arquivo: " + ruim;
        // The position in this list matters: 2, 6 and 11 are the voiding calls, which the loop
        // below skips for a bad series. A call inserted before them shifts those indexes.
        const std::vector<std::function<void()>> chamadas = {
            [&] { r.NomeArquivoERP(c.cnpj, c.serie, c.numero); },
            [&] { r.NomeArquivoAutorizacao(c.cnpj, c.serie, c.numero); },
            [&] { r.NomeArquivoInutilizacao(c.cnpj, c.numero); },
            [&] { r.CriaArquivoConsulta(c.cnpj, c.serie, c.numero, TEnumTipCon::tcDidizAZu, pasta); },
            [&] { r.CriaArquivoCancelamento(c.cnpj, c.serie, c.numero, pasta, Just); },
            [&] { r.CriaArquivoCorrecao(c.cnpj, c.serie, c.numero, pasta, Just, TEnumTipCon::tcSEFAZ); },
            [&] { r.CriaArquivoInutilizacao(c.numero, "35", "24", c.cnpj, c.serie, "1", "1", Just, pasta); },
            [&] { r.LeArquivoAutorizacao(c.cnpj, c.serie, c.numero, pasta); },
            [&] { r.LeArquivoConsulta(c.cnpj, c.serie, c.numero, pasta); },
            [&] { r.LeArquivoCancelamento(c.cnpj, c.serie, c.numero, pasta); },
            [&] { r.LeArquivoCorrecao(c.cnpj, c.serie, c.numero, pasta); },
            [&] { r.LeArquivoInutilizacao(c.cnpj, c.numero, pasta); },
        };
        for (std::size_t i = 0; i < chamadas.size(); ++i) {
            // the voiding names take the number as their id and no series
            if (c.serie != "1" && (i == 2 || i == 6 || i == 11))
                continue;
            // Names, creation and reading all have to refuse the value with the same message, so
            // the check applies to the read methods too, not just to those that write.
            try {
                chamadas[i]();
                ADD_FAILURE() << "call " << i << " took the value";
            } catch (const std::exception& e) {
                EXPECT_EQ(e.what(), mensagem) << "call " << i;
            }
        }
    }
    // The exchange folder must still be empty, and the root must hold one entry, which is that
    // folder itself.
    EXPECT_EQ(Entradas(pasta), 0u);
    EXPECT_EQ(Entradas(raiz.Path()), 1u);
}

TEST(RetornoNFE, CorrectionRequestRemovesTheOlderAnswer) {
    TTempDirectory pasta;
    TRetornoNFE r(1, 0);
    const std::string base = pasta.Path() + r.NomeArquivoCorrecao(C, "1", "123");
    // These are the files an earlier correction can leave: the answer, the answer already read,
    // and the two status files. One left behind could be taken for the reply to the new request.
    for (const char* velho : {".cce", ".cce.ok", ".ok", ".erro"})
        WriteFileBytes(base + velho, "x");
    r.CriaArquivoCorrecao(C, "1", "123", pasta.Path(), "texto", TEnumTipCon::tcSEFAZ);
    // A count of one covers both halves: the four old files are gone, and nothing but the new
    // request was left in the folder.
    EXPECT_EQ(Entradas(pasta.Path()), 1u);
    EXPECT_TRUE(FileExists(base + ".erp"));
}

TEST(RetornoNFE, EachAnswerIsReadUnderItsNameAndMarkedRead) {
    TTempDirectory pasta;
    TRetornoNFE r(3, 1);
    const std::string resposta = "<cstat>3\r\n<xmotivo>Cancelamento homologado\r\n";
    // The read is stored as a callable because the answer is written only inside the loop, and
    // because each row reads twice.
    const struct {
        std::string arquivo;
        std::function<std::unique_ptr<TRetornoStatusNFE>()> le;
    } casos[] = {
        {r.NomeArquivoCancelamento(C, "1", "123") + ".canc",
         [&] { return r.LeArquivoCancelamento(C, "1", "123", pasta.Path()); }},
        {r.NomeArquivoCorrecao(C, "1", "123") + ".cce",
         [&] { return r.LeArquivoCorrecao(C, "1", "123", pasta.Path()); }},
        {r.NomeArquivoInutilizacao(C, "7") + ".inut", [&] { return r.LeArquivoInutilizacao(C, "7", pasta.Path()); }},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.arquivo);
        WriteFileBytes(pasta.Path() + c.arquivo, resposta);
        auto a = c.le();
        ASSERT_TRUE(a);
        EXPECT_EQ(a->CStat, "3");
        EXPECT_EQ(a->XMotivo, "Cancelamento homologado");
        // The rename to ".ok" is what keeps an answer from being processed twice: the second read
        // below no longer finds the name it looks for.
        EXPECT_FALSE(FileExists(pasta.Path() + c.arquivo));
        EXPECT_TRUE(FileExists(pasta.Path() + c.arquivo + ".ok"));
        // no answer: null after the attempts
        EXPECT_FALSE(c.le());
    }
}

TEST(RetornoNFE, AnswerTextsAreReadLineByLine) {
    // Lines without a tag are joined to the value above with nothing in between. CR LF and a lone
    // LF both end a line, and the last line counts even without an end.
    const TRetornoStatusNFE a =
        LeTextoRetorno("<xmotivo>Rejeicao\r\ncontinua\r\nfim\r\n<cnpj> " + C + "\n<serie>1\n<nnf>123");
    EXPECT_EQ(a.XMotivo, "Rejeicaocontinuafim");
    EXPECT_EQ(a.CNPJ, C);
    EXPECT_EQ(a.Serie, "1");
    EXPECT_EQ(a.NNF, "123");
    // a later <data> wins over <dataemissao>; the emitter's Windows-1252 motive is taken as such
    const TRetornoStatusNFE b = LeTextoRetorno("<dataemissao>01/01/2024\r\n<data>02/01/2024\r\n<xmotivo>N\xe3o\r\n");
    EXPECT_EQ(b.DataEmissao, "02/01/2024");
    // The byte E3 in the input is ã in Windows-1252, and the parsed text holds it in UTF-8.
    EXPECT_EQ(b.XMotivo, "Não");
}

TEST(RetornoNFE, AnAnswerPastTheLimitIsRefusedUnread) {
    TTempDirectory pasta;
    TRetornoNFE r(1, 0);
    const std::string nome = pasta.Path() + r.NomeArquivoConsulta(C, "1", "123") + ".stat";
    // One byte over the limit is enough. The file does exist, so the exception is about its size;
    // a missing answer would give null instead.
    WriteFileBytes(nome, std::string(TamanhoMaximoRetornoNFE + 1, 'x'));
    EXPECT_THROW(r.LeArquivoConsulta(C, "1", "123", pasta.Path()), EInOutError);
}

TEST(RetornoNFE, ConsultationRequestClearsTheLastExchangeAndWritesItsLines) {
    TTempDirectory pasta;
    TRetornoNFE r(1, 0);
    const std::string base = pasta.Path() + r.NomeArquivoConsulta(C, "1", "123");
    for (const char* velho : {".stat", ".ok", ".erro", ".stat.ok"})
        WriteFileBytes(base + velho, "x");
    // The leading space is trimmed both in the file name and in the <cnpj> line, since the file is
    // found under the base name built from the plain value.
    r.CriaArquivoConsulta(" " + C, "1", "123", TEnumTipCon::tcDidizAZu, pasta.Path());
    EXPECT_EQ(ReadFileBytes(base + ".erp"),
              "<versao>1.00\r\n<cnpj>" + C + "\r\n<serie>1\r\n<nnf>123\r\n<tpconsulta>0\r\n");
    for (const char* velho : {".stat", ".ok", ".erro", ".stat.ok"})
        EXPECT_FALSE(FileExists(base + velho)) << velho;

    r.CriaArquivoConsulta(C, "1", "123", TEnumTipCon::tcSEFAZ, pasta.Path());
    // The query type line depends on the last choice: tcDidizAZu writes 0, tcSEFAZ writes 1, and
    // tcSER leaves the line out. The whole file is compared for tcSER, as only that proves the
    // absence.
    EXPECT_NE(ReadFileBytes(base + ".erp").find("\r\n<tpconsulta>1\r\n"), std::string::npos);
    r.CriaArquivoConsulta(C, "1", "123", TEnumTipCon::tcSER, pasta.Path());
    EXPECT_EQ(ReadFileBytes(base + ".erp"), "<versao>1.00\r\n<cnpj>" + C + "\r\n<serie>1\r\n<nnf>123\r\n");
}

TEST(RetornoNFE, StatusAnswerIsParsedAndMarkedRead) {
    TTempDirectory pasta;
    TRetornoNFE r(2, 1);
    const std::string nome = pasta.Path() + r.NomeArquivoConsulta(C, "1", "123") + ".stat";
    // The text mixes the irregularities a reader must accept: spaces around a value, a tag it does
    // not know, continuation lines and a line ended by LF alone.
    WriteFileBytes(nome, "<versao>1.00\r\n<cstat> 12 \r\n<data>01/02/2026\r\n<nprot>135\r\n<outra>z\r\n"
                         "<xmotivo>Rejeicao\r\ncontinua\r\n fim\n<chnfe>3526\r\n");
    auto a = r.LeArquivoConsulta(C, "1", "123", pasta.Path());
    ASSERT_TRUE(a);
    EXPECT_EQ(a->Versao, "1.00");
    EXPECT_EQ(a->CStat, "12");
    EXPECT_EQ(a->DataEmissao, "01/02/2026");
    EXPECT_EQ(a->NProt, "135");
    EXPECT_EQ(a->ChNFE, "3526");
    // The joined lines keep their own leading spaces: "Rejeicao", "continua" and " fim" give a
    // space only before the last word. The unknown tag before them leaves nothing in the motive.
    EXPECT_EQ(a->XMotivo, "Rejeicaocontinua fim");
    EXPECT_FALSE(FileExists(nome));
    EXPECT_TRUE(FileExists(nome + ".ok"));
    EXPECT_FALSE(r.LeArquivoConsulta(C, "1", "123", pasta.Path()));
}

TEST(RetornoNFE, AuthorisationAnswerKeepsItsName) {
    TTempDirectory pasta;
    TRetornoNFE r(1, 0);
    const std::string nome = pasta.Path() + r.NomeArquivoAutorizacao(C, "1", "123") + ".aut";
    WriteFileBytes(nome, "<cstat>1\r\n<xmotivo>Autorizado o uso da NF-e\r\n");
    auto a = r.LeArquivoAutorizacao(C, "1", "123", pasta.Path());
    ASSERT_TRUE(a);
    EXPECT_EQ(a->XMotivo, "Autorizado o uso da NF-e");
    // This is the one kind whose answer is not renamed after reading, so the file is still there
    // under ".aut" for whoever looks next.
    EXPECT_TRUE(FileExists(nome));
}

TEST(RetornoNFE, FolderIsCheckedBeforeAnyFile) {
    TRetornoNFE r(1, 0);
    try {
        // An empty path and a path that does not exist have different messages, the first for a
        // missing setting and the second for a folder that cannot be reached. Both the request
        // side and the answer side check it.
        r.CriaArquivoConsulta(C, "1", "1", TEnumTipCon::tcDidizAZu, "");
        FAIL();
    } catch (const std::exception& e) {
        EXPECT_STREQ(e.what(), "TRetornoNFE: Caminho de integração com NF-e (PATNFE) não informado!");
    }
    try {
        r.LeArquivoConsulta(C, "1", "1", "/nao/existe/pasta");
        FAIL();
    } catch (const std::exception& e) {
        EXPECT_STREQ(e.what(),
                     "TRetornoNFE: Caminho de integração com NF-e (PATNFE) não existe (ou não pode ser acessado)!");
    }
}

TEST(RetornoNFE, TagsAndSefazCode) {
    EXPECT_EQ(ExtraiTag("<cstat>100"), "<cstat>");
    EXPECT_EQ(ExtraiTag("sem tag"), "");
    // A closing bracket alone is not a tag: with no opening "<" the line counts as untagged and
    // gives an empty string.
    EXPECT_EQ(ExtraiTag("a > b"), "");
    EXPECT_EQ(ExtraiValor("<cstat>  100 ", "<cstat>"), "100");
    // A value is given only when the line has the tag asked for, so a mismatch gives empty and not
    // the value of another field.
    EXPECT_EQ(ExtraiValor("<cstat>100", "<nnf>"), "");
    TRetornoStatusNFE s;
    // The code is the number at the start of the motive text: "563 Rejeicao" gives 563. A motive
    // that starts with a word gives 0, which stands for no code.
    s.XMotivo = "563 Rejeicao";
    EXPECT_EQ(s.GetCodigoSEFAZ(), 563);
    s.XMotivo = "Rejeicao";
    EXPECT_EQ(s.GetCodigoSEFAZ(), 0);
    s.XMotivo = "12";
    EXPECT_EQ(s.GetCodigoSEFAZ(), 12);
    // a code outside 0 to 999 is a malformed answer, read as no code
    for (const char* malformado : {"-2 Rejeicao", "-99", "-0x"})
        EXPECT_EQ((s.XMotivo = malformado, s.GetCodigoSEFAZ()), 0) << malformado;
}

} // namespace

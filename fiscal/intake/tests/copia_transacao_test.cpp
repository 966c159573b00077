/*
 * Checks that MascaraXMLTransacao hides passwords and typed-in card data in a transaction's XML
 * and leaves the rest alone. The masked copy is compared with the original after the same edits
 * are applied by hand, both in canonical form through the external xmllint program, which must be
 * installed for the test to pass.
 */
#include "fiscal/intake/KVUCopiaTransacao.h"
#include "platform/testsupport/RunProgram.h"
#include "platform/xml/XmlError.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>

#include <unistd.h>

namespace {

// The sample mixes a comment, a namespace, attributes and a CDATA password, since each could be
// lost or missed when the text is parsed and written again.
const char* const Original = R"(<?xml version="1.0" encoding="UTF-8"?>
<Transacoes xmlns="urn:korvel:checkout" Filial="001">
  <!-- turno 2 -->
  <Transacao Id="7">
    <Situacao>E</Situacao>
    <Operacao><TrocaDeSenha><Atual>velha#1</Atual><Nova><![CDATA[nova&2]]></Nova><AssinaturaOk>1</AssinaturaOk></TrocaDeSenha></Operacao>
  </Transacao>
  <Transacao Id="8">
    <LancamentosFinanceiros><LancamentoFinanceiro Valor="10.00"><Detalhamento><CartaoManual Bandeira="VISA">
      <Cartao>4111111111111111</Cartao><AnoValidade>2031</AnoValidade><MesValidade>07</MesValidade>
      <NSU>55</NSU><Valor>10.00</Valor>
    </CartaoManual></Detalhamento></LancamentoFinanceiro></LancamentosFinanceiros>
  </Transacao>
</Transacoes>
)";

// Canonical form removes differences that carry no meaning, such as CDATA against escaped text.
// The process id in the name keeps parallel runs apart, and the temporary stream closes at the end
// of its statement, so the file is complete before xmllint reads it.
std::string C14n(const std::string& text) {
    const std::string path = std::string(KORVEL_BINARY_DIR) + "/copia_transacao_" + std::to_string(getpid()) + ".xml";
    std::ofstream(path, std::ios::binary) << text;
    const auto r = korvel::test::RunProgram({"xmllint", "--c14n", path});
    std::remove(path.c_str());
    EXPECT_EQ(r.ExitCode, 0) << r.Output;
    return r.Output;
}

// Only the first occurrence changes. A text that is not found fails the test, so an outdated
// expectation cannot pass unnoticed.
std::string Replace(std::string text, const std::string& from, const std::string& to) {
    const size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    return at == std::string::npos ? text : text.replace(at, from.size(), to);
}

} // namespace

TEST(CopiaTransacao, PasswordsAndTypedInCardAreMaskedAndNothingElseChanges) {
    const std::string copia = MascaraXMLTransacao(Original);
    EXPECT_EQ(copia.find("velha#1"), std::string::npos);
    EXPECT_EQ(copia.find("nova&2"), std::string::npos);
    EXPECT_EQ(copia.find("4111111111111111"), std::string::npos);
    // The last four of the sixteen digits remain, behind twelve asterisks.
    EXPECT_NE(copia.find("<Cartao>************1111</Cartao>"), std::string::npos);
    EXPECT_NE(copia.find("<AnoValidade>****</AnoValidade>"), std::string::npos);
    EXPECT_NE(copia.find("<MesValidade>**</MesValidade>"), std::string::npos);

    // Every other byte is the original's, canonical form against canonical form.
    std::string expected = C14n(Original);
    expected = Replace(expected, "<Atual>velha#1</Atual>", "<Atual></Atual>");
    // The CDATA section has become escaped text by now, hence the entity.
    expected = Replace(expected, "<Nova>nova&amp;2</Nova>", "<Nova></Nova>");
    expected = Replace(expected, "4111111111111111", "************1111");
    expected = Replace(expected, "<AnoValidade>2031<", "<AnoValidade>****<");
    expected = Replace(expected, "<MesValidade>07<", "<MesValidade>**<");
    EXPECT_EQ(C14n(copia), expected);
}

TEST(CopiaTransacao, TextWithoutSecretsKeepsItsMarkupAndMalformedTextRaises) {
    const std::string plain = "<Transacoes><Transacao Id=\"1\"><CartaoManual><Cartao>123</Cartao></CartaoManual>"
                              "<Observacao>a &amp; b</Observacao></Transacao></Transacoes>";
    // Four characters or fewer stay as they are; nothing absent is added.
    EXPECT_EQ(MascaraXMLTransacao(plain), plain + "\n");
    EXPECT_THROW(MascaraXMLTransacao("<Transacoes><Transacao></Transacoes>"), EXMLError);
    // Empty text counts as malformed and gives no empty copy.
    EXPECT_THROW(MascaraXMLTransacao(""), EXMLError);
}

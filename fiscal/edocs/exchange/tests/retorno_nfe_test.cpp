#include "fiscal/edocs/exchange/KVURetornoNFE.h"

#include "platform/rtl/Paths.h"
#include "platform/rtl/Streams.h"
#include "platform/rtl/TempFile.h"

#include <gtest/gtest.h>

namespace {

const std::string C = "12345678000190";

TEST(RetornoNFE, BaseNamesAreTrimmedAndFilledButNeverCut) {
    TRetornoNFE r(1, 0);
    EXPECT_EQ(r.NomeArquivoERP(C, "1", "123"), "nf" + C + "001000000123");
    EXPECT_EQ(r.NomeArquivoAutorizacao(" " + C + " ", " 1", "123 "), "nf" + C + "001000000123");
    EXPECT_EQ(r.NomeArquivoConsulta("1", "1234", "1234567890"), "cs000000000000011234" "1234567890");
}

TEST(RetornoNFE, ConsultationRequestClearsTheLastExchangeAndWritesItsLines) {
    TTempDirectory pasta;
    TRetornoNFE r(1, 0);
    const std::string base = pasta.Path() + r.NomeArquivoConsulta(C, "1", "123");
    for (const char* velho : {".stat", ".ok", ".erro", ".stat.ok"})
        WriteFileBytes(base + velho, "x");
    r.CriaArquivoConsulta(" " + C, "1", "123", TEnumTipCon::tcDidizAZu, pasta.Path());
    EXPECT_EQ(ReadFileBytes(base + ".erp"),
              "<versao>1.00\r\n<cnpj>" + C + "\r\n<serie>1\r\n<nnf>123\r\n<tpconsulta>0\r\n");
    for (const char* velho : {".stat", ".ok", ".erro", ".stat.ok"})
        EXPECT_FALSE(FileExists(base + velho)) << velho;

    r.CriaArquivoConsulta(C, "1", "123", TEnumTipCon::tcSEFAZ, pasta.Path());
    EXPECT_NE(ReadFileBytes(base + ".erp").find("\r\n<tpconsulta>1\r\n"), std::string::npos);
    r.CriaArquivoConsulta(C, "1", "123", TEnumTipCon::tcSER, pasta.Path());
    EXPECT_EQ(ReadFileBytes(base + ".erp"), "<versao>1.00\r\n<cnpj>" + C + "\r\n<serie>1\r\n<nnf>123\r\n");
}

TEST(RetornoNFE, StatusAnswerIsParsedAndMarkedRead) {
    TTempDirectory pasta;
    TRetornoNFE r(2, 1);
    const std::string nome = pasta.Path() + r.NomeArquivoConsulta(C, "1", "123") + ".stat";
    WriteFileBytes(nome, "<versao>1.00\r\n<cstat> 12 \r\n<data>01/02/2026\r\n<nprot>135\r\n<outra>z\r\n"
                         "<xmotivo>Rejeicao\r\ncontinua\r\n fim\n<chnfe>3526\r\n");
    auto a = r.LeArquivoConsulta(C, "1", "123", pasta.Path());
    ASSERT_TRUE(a);
    EXPECT_EQ(a->Versao, "1.00");
    EXPECT_EQ(a->CStat, "12");
    EXPECT_EQ(a->DataEmissao, "01/02/2026");
    EXPECT_EQ(a->NProt, "135");
    EXPECT_EQ(a->ChNFE, "3526");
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
    EXPECT_TRUE(FileExists(nome));
}

TEST(RetornoNFE, FolderIsCheckedBeforeAnyFile) {
    TRetornoNFE r(1, 0);
    try {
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
    EXPECT_EQ(ExtraiTag("a > b"), "");
    EXPECT_EQ(ExtraiValor("<cstat>  100 ", "<cstat>"), "100");
    EXPECT_EQ(ExtraiValor("<cstat>100", "<nnf>"), "");
    TRetornoStatusNFE s;
    s.XMotivo = "563 Rejeicao";
    EXPECT_EQ(s.GetCodigoSEFAZ(), 563);
    s.XMotivo = "Rejeicao";
    EXPECT_EQ(s.GetCodigoSEFAZ(), 0);
    s.XMotivo = "12";
    EXPECT_EQ(s.GetCodigoSEFAZ(), 12);
}

} // namespace

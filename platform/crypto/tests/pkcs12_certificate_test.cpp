#include "platform/crypto/Pkcs12Certificate.h"
#include "platform/crypto/Rsa.h"
#include "platform/rtl/TempFile.h"
#include "platform/testsupport/TestCertificates.h"
#include "platform/testsupport/TestPkcs12.h"

#include <gtest/gtest.h>

TEST(Pkcs12Certificate, SerieTitularEValidade) {
    TTempDirectory pasta("pkcs12");
    const std::string arquivo = pasta.Path() + "empresa.pfx";
    korvel::test::WriteTestPkcs12(arquivo, "s3nha", "00AB12CD", "EMPRESA TESTE:11222333000181", -10, 20);

    const TPkcs12CertificateInfo info = ReadPkcs12CertificateInfo(arquivo, "s3nha");
    EXPECT_EQ(info.SerialNumber, "AB12CD");
    EXPECT_EQ(info.Subject, "CN=EMPRESA TESTE:11222333000181");
    const double hoje = static_cast<double>(Now());
    EXPECT_NEAR(static_cast<double>(info.ValidFrom), hoje - 10, 1.0);
    EXPECT_NEAR(static_cast<double>(info.ValidTo), hoje + 20, 1.0);

    // The shared company certificate made by the openssl tool reads too.
    const auto& c = korvel::test::TestCertificates::Get();
    EXPECT_NE(ReadPkcs12CertificateInfo(c.CompanyPkcs12, c.CompanyPkcs12Password).Subject.find(c.CompanyCnpj),
              std::string::npos);
}

TEST(Pkcs12Certificate, ErrosSemASenha) {
    TTempDirectory pasta("pkcs12");
    const std::string arquivo = pasta.Path() + "empresa.pfx";
    korvel::test::WriteTestPkcs12(arquivo, "s3nha", "01", "X", 0, 1);
    try {
        ReadPkcs12CertificateInfo(arquivo, "errada");
        FAIL();
    } catch (const EPkcs12OpenError& e) {
        EXPECT_EQ(std::string(e.what()).find("errada"), std::string::npos);
    }
    EXPECT_THROW(ReadPkcs12CertificateInfo(pasta.Path() + "nao-existe.pfx", "s3nha"), EPkcs12ReadError);
    EXPECT_THROW(ReadPkcs12CertificateInfo(pasta.Path(), "s3nha"), EPkcs12ReadError);
}

TEST(Pkcs12Certificate, SeriesComparadasComoAsLojasLeem) {
    EXPECT_TRUE(SameCertificateSerial("ab:12:cd", "00AB12CD"));
    EXPECT_TRUE(SameCertificateSerial("AB 12 CD", "ab12cd"));
    EXPECT_FALSE(SameCertificateSerial("AB12CE", "AB12CD"));
    EXPECT_FALSE(SameCertificateSerial("", ""));
}

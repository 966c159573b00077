#pragma once

// The signing and transport choices of the fiscal-document components, with the numbers the settings
// files store.
enum class TSSLLib { libNone = 0, libOpenSSL = 1, libCapicom = 2, libCapicomSoap = 3, libWinCrypt = 4, libCustom = 5 };
enum class TSSLCryptLib { cryNone = 0, cryOpenSSL = 1, cryCapicom = 2, cryWinCrypt = 3 };
enum class TSSLHttpLib { httpNone = 0, httpWinINet = 1, httpWinHttp = 2, httpOpenSSL = 3, httpIndy = 4 };
enum class TSSLXmlSignLib { xsNone = 0, xsXmlSec = 1, xsMsXml = 2, xsMsXmlCapicom = 3, xsLibXml2 = 4 };
enum class TSSLType {
    LT_all = 0,
    LT_SSLv2 = 1,
    LT_SSLv3 = 2,
    LT_TLSv1 = 3,
    LT_TLSv1_1 = 4,
    LT_TLSv1_2 = 5,
    LT_SSHv2 = 6
};

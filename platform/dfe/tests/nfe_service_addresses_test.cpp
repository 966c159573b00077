/*
 * Covers the lookup of NF-e service addresses and the conversion of zoned timestamps to local
 * time. A semicolon-separated table of state, model, environment, emission type, service and
 * address is parsed once; lookups then prefer the state's own line over the "*" line. Bad table
 * text fails on parsing, a missing address on lookup.
 */
#include "platform/dfe/DFeError.h"
#include "platform/dfe/NFeServiceAddresses.h"
#include "platform/rtl/Format.h"
#include "platform/testsupport/ScopedTimeZone.h"
#include "platform/xml/TXMLGroupReader.h"

#include <gtest/gtest.h>

TEST(NFeServiceAddresses, EstadoProprioAntesDoCuringaEContingencia) {
    const auto e = TNFeServiceAddresses::FromText("# comment\n"
                                                  "*;55;2;1;NFeAutorizacao;https://todos/aut\n"
                                                  "SP;55;2;1;NFeAutorizacao;https://sp/aut\n"
                                                  "*;55;2;6;NFeAutorizacao;https://svc-an/aut\n",
                                                  "teste");
    // The state is matched regardless of case, and its own line wins although the wildcard line
    // comes first in the text.
    EXPECT_EQ(e.Endereco("sp", 55, TDFeEnvironment::Homologation, 1, TNFeServico::Autorizacao), "https://sp/aut");
    EXPECT_EQ(e.Endereco("RS", 55, TDFeEnvironment::Homologation, 1, TNFeServico::Autorizacao), "https://todos/aut");
    // SP has a line only for emission 1, so for emission 6 the wildcard applies; the state's line
    // for another emission type must not be used instead.
    EXPECT_EQ(e.Endereco("SP", 55, TDFeEnvironment::Homologation, 6, TNFeServico::Autorizacao), "https://svc-an/aut");
    // the off-line form has no services of its own
    EXPECT_EQ(e.Endereco("SP", 55, TDFeEnvironment::Homologation, 9, TNFeServico::Autorizacao), "https://sp/aut");
    try {
        e.Endereco("SC", 65, TDFeEnvironment::Production, 1, TNFeServico::StatusServico);
        FAIL();
    } catch (const EDFeError& x) {
        EXPECT_EQ(x.Message(), "Endereço do serviço NFeStatusServico não encontrado para a UF SC, modelo 65, "
                               "ambiente 1, emissão 1 (teste).");
    }
    // The environment field must be a number, and one bad line refuses the whole text.
    EXPECT_THROW(TNFeServiceAddresses::FromText("SP;55;x;1;NFeAutorizacao;https://a\n", "ruim"), EDFeError);
    // the built-in file holds test addresses only
    const std::string padrao =
        TNFeServiceAddresses::Padrao().Endereco("MG", 55, TDFeEnvironment::Production, 7, TNFeServico::RecepcaoEvento);
    EXPECT_NE(padrao.find(".invalid/"), std::string::npos) << padrao;
    // and both public NFC-e pages, apart, in each environment
    for (const TDFeEnvironment ambiente : {TDFeEnvironment::Homologation, TDFeEnvironment::Production}) {
        const auto& p = TNFeServiceAddresses::Padrao();
        EXPECT_NE(p.Endereco("PR", 65, ambiente, 1, TNFeServico::QRCodeNFCe),
                  p.Endereco("PR", 65, ambiente, 1, TNFeServico::ConsultaNFCe));
    }
    EXPECT_EQ(UFParaCodigo("SP"), 35);
    EXPECT_EQ(CodigoParaUF(43), "RS");
}

TEST(NFeServiceAddresses, DataHoraComZonaEmHoraLocal) {
    // In POSIX notation BRT3 means three hours behind UTC; fixing it makes the expected times
    // independent of the machine.
    korvel::test::ScopedTimeZone zona("BRT3");
    struct Caso {
        const char* texto;
        const char* local;
    } casos[] = {
        {"2024-03-05T10:00:00-03:00", "05/03/2024 10:00:00"}, {"2024-03-05T13:00:00Z", "05/03/2024 10:00:00"},
        {"2024-03-05T15:30:00+02:00", "05/03/2024 10:30:00"}, {"2024-03-05T01:00:00.250+00:00", "04/03/2024 22:00:00"},
        {"2024-03-05T10:00:00", "05/03/2024 10:00:00"}, // no zone: as written
        {"2024-03-05T10:00:00.5", "05/03/2024 10:00:00"}};
    // For example, 15:30+02:00 is 13:30 UTC and so 10:30 local, and 01:00 UTC falls at 22:00 on
    // the previous day.
    for (const Caso& c : casos)
        EXPECT_EQ(DateTimeToStr(TXMLGroupReader::ParseDateTimeLocal(c.texto)), c.local) << c.texto;
    EXPECT_THROW(TXMLGroupReader::ParseDateTimeLocal("2024-03-05T10:00:00-3"), EConvertError);
    // the zone-blind reader keeps the clock as written
    EXPECT_EQ(DateTimeToStr(TXMLGroupReader::ParseDateTime("2024-03-05T13:00:00Z")), "05/03/2024 13:00:00");
}

/*
 * Checks, without a database or network, how a product takes its GTIN, how its values pass into a
 * Bloco X product entry, and which argument errors the XML generation raises first. ServicoExposto
 * opens the conversion to the tests, and Erro turns a raised message into text that can be
 * compared. The service is built with four null pointers, so a call whose arguments pass ends at
 * the missing back-office connection. That final error is therefore the sign that the arguments
 * were accepted.
 */
#include "fiscal/paf/blocox/ACBrBlocoX_Produto.h"
#include "fiscal/paf/blocox/KVUProdutoServicoBlocoX.h"
#include "fiscal/paf/blocox/KVUServicoBlocoX.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/TDateTime.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

using TC = TACBrBlocoX_TipoCodigo;

// The using-declaration makes PreencheProduto public here. The tests call it through the class
// name with no object, so it has to stay static.
class ServicoExposto : public TServicoBlocoX {
public:
    ServicoExposto() : TServicoBlocoX(nullptr, nullptr, nullptr, nullptr) {}
    using TServicoBlocoX::PreencheProduto;
};

// Only the runtime library's Exception is caught; another type escapes and fails the test. The
// fixed text for a call that raises nothing can be compared like a message.
std::string Erro(const std::function<void()>& f) {
    try {
        f();
    } catch (const Exception& e) {
        return e.Message();
    }
    return "(sem erro)";
}

// A GTIN is kept only when its check digit fits. In 7891000315507 the first twelve digits,
// weighted 1 and 3 in turn, add up to 73, and 7 more reach 80, so the last digit must be 7; the
// same code ending in 8 is dropped.
TEST(ProdutoServicoBlocoX, KeepsOnlyAValidGtin) {
    const struct {
        const char* Codigo;
        const char* Guardado;
    } casos[] = {
        {"7891000315507", "7891000315507"},
        {"12345670", "12345670"},
        {"17891000315504", "17891000315504"},
        {"789123456789", ""}, // 12 digits with a wrong check digit
        {"7891000315508", ""},
        {"REF-002", ""},
        {"", ""},
    };
    for (const auto& c : casos) {
        // A new product for each row, since a refused code leaves the earlier one in place, as the
        // end of this test shows.
        TProdutoServicoBlocoX p("REF");
        p.SetCodigoGTIN(c.Codigo);
        EXPECT_EQ(p.CodigoGTIN(), c.Guardado) << c.Codigo;
        EXPECT_EQ(p.Chave, "REF");
    }
    TProdutoServicoBlocoX p("REF");
    p.SetCodigoGTIN("7891000315507");
    p.SetCodigoGTIN("7891000315508");
    EXPECT_EQ(p.CodigoGTIN(), "7891000315507");
}

TEST(ServicoBlocoX, EntryTakesTheCodeKindAndTheValues) {
    // The kind depends on the length as well as on the check digit: a valid code of 13 digits
    // gives tpcEAN, valid ones of 14 or 8 digits give tpcGTIN, and the others, the empty code
    // included, give tpcProprio.
    const struct {
        const char* Codigo;
        TC Tipo;
    } casos[] = {
        {"7891000315507", TC::tpcEAN}, {"7891000315508", TC::tpcProprio}, {"17891000315504", TC::tpcGTIN},
        {"12345670", TC::tpcGTIN},     {"000123", TC::tpcProprio},        {"", TC::tpcProprio},
    };
    for (const auto& c : casos) {
        TProdutoServicoBlocoX p("REF");
        p.CodigoProprio = c.Codigo;
        TACBrBlocoX_Produto e;
        ServicoExposto::PreencheProduto(e, p);
        EXPECT_EQ(e.Codigo.Tipo, c.Tipo) << c.Codigo;
        EXPECT_EQ(e.Codigo.CodigoProprio, c.Codigo);
    }

    TProdutoServicoBlocoX p("7891000315507");
    p.SetCodigoGTIN("7891000315507");
    // The negative sign and the four decimals below must survive the change from Currency to
    // double.
    p.Quantidade = Currency(-2.5);
    p.ValorUnitario = Currency(10.1234);
    p.Aliquota = Currency(18);
    p.ValorTotalICMSST = Currency(0.5);
    // Lower-case letters are accepted for both codes.
    p.SituacaoTributaria = "f";
    p.Ippt = "t";
    p.IndicadorArredondamento = true;
    TACBrBlocoX_Produto e;
    ServicoExposto::PreencheProduto(e, p);
    EXPECT_EQ(e.Codigo.CodigoGTIN, "7891000315507");
    EXPECT_DOUBLE_EQ(e.Quantidade, -2.5);
    EXPECT_DOUBLE_EQ(e.ValorUnitario, 10.1234);
    EXPECT_DOUBLE_EQ(e.Aliquota, 18);
    EXPECT_DOUBLE_EQ(e.ValorTotalICMSST, 0.5);
    EXPECT_EQ(e.SituacaoTributaria, TACBrBlocoX_SitTributaria::stSubstTributaria);
    EXPECT_EQ(e.Ippt, TACBrBlocoX_Ippt::ipptTerceiros);
    EXPECT_TRUE(e.IndicadorArredondamento);

    // The same entry is filled again, so the fallbacks must overwrite the earlier values: X gives
    // stIsento and an empty Ippt gives ipptProprio.
    p.SituacaoTributaria = "X";
    p.Ippt = "";
    ServicoExposto::PreencheProduto(e, p);
    EXPECT_EQ(e.SituacaoTributaria, TACBrBlocoX_SitTributaria::stIsento);
    EXPECT_EQ(e.Ippt, TACBrBlocoX_Ippt::ipptProprio);
}

// The argument checks come first, in order; a date that passes them reaches the establishment, which this
// service without a connection cannot read.
TEST(ServicoBlocoX, ArgumentsAreCheckedInOrder) {
    TServicoBlocoX s(nullptr, nullptr, nullptr, nullptr);
    const auto rz = [&](const char* filial, const char* ecf, int crz, const char* arquivo) {
        return Erro([&] {
            s.GeracaoFiscoReducaoZ("11222333000181", "", "", "Dev", "PAF", "1.0", "CRED", filial, ecf, crz, 0, arquivo,
                                   false);
        });
    };
    const std::string prefixoRZ = "ERRO ao gerar XML da Redução Z:\r\n";
    // The first calls leave later arguments wrong too, so the message shows which check runs
    // first. A single space counts as missing.
    EXPECT_EQ(rz(" ", "", 0, ""), prefixoRZ + "Filial não informada.");
    EXPECT_EQ(rz("001", " ", 0, ""), prefixoRZ + "Número do ECF não informada.");
    EXPECT_EQ(rz("001", "001", 0, ""), prefixoRZ + "Número da Redução Z não informada.");
    EXPECT_EQ(rz("001", "001", 7, " "), prefixoRZ + "Arquivo de destino não informada.");
    EXPECT_EQ(rz("001", "001", 7, "rz.xml"),
              prefixoRZ + "ERRO ao consultar dados do Estabelecimento:\r\nConexão com a retaguarda não informada.");

    const auto estoque = [&](const char* filial, TDateTime data, const char* arquivo) {
        return Erro([&] {
            s.GeracaoFiscoEstoque("11222333000181", "", "", "Dev", "PAF", "1.0", "CRED", filial, data, arquivo, false);
        });
    };
    const std::string prefixoEst = "ERRO ao gerar XML de Estoque:\r\n";
    const std::string aceita =
        prefixoEst + "ERRO ao consultar dados do Estabelecimento:\r\nConexão com a retaguarda não informada.";
    EXPECT_EQ(estoque("", EncodeDate(2024, 4, 30), "e.xml"), prefixoEst + "Filial não informada.");
    // A default TDateTime counts as no date.
    EXPECT_EQ(estoque("001", TDateTime(), "e.xml"), prefixoEst + "Data do Estoque não informada.");
    EXPECT_EQ(estoque("001", EncodeDate(2024, 4, 29), "e.xml"),
              prefixoEst + "Data informada deve ser o último dia do mês.");
    // 2024 is a leap year, so 28 February is refused here and 29 February is accepted below.
    EXPECT_EQ(estoque("001", EncodeDate(2024, 2, 28), "e.xml"),
              prefixoEst + "Data informada deve ser o último dia do mês.");
    EXPECT_EQ(estoque("001", EncodeDate(2024, 4, 30), ""), prefixoEst + "Arquivo de destino não informada.");
    EXPECT_EQ(estoque("001", EncodeDate(2024, 4, 30), "e.xml"), aceita);
    EXPECT_EQ(estoque("001", EncodeDate(2024, 2, 29), "e.xml"), aceita);
    // The time of day does not matter: 18:00 on the last day of the month is still that day.
    EXPECT_EQ(estoque("001", EncodeDateTime(2024, 4, 30, 18, 0, 0, 0), "e.xml"), aceita);

    // The component's own checks come before the data.
    EXPECT_EQ(Erro([&] {
                  s.GeracaoFiscoEstoque("11222333000181", "", "", "Dev", "PAF", "1.0", " ", "001",
                                        EncodeDate(2024, 4, 30), "e.xml", false);
              }),
              prefixoEst +
                  "Número do credenciamento do PAF-ECF na unidade federativa que autorizou seu uso não informado.");
}

} // namespace

// The codes of the ERP file in two stages: file code to DF-e value, DF-e value to the business value.
#include "fiscal/edocs/exchange/KVUConversoesDfe.h"
#include "fiscal/edocs/exchange/KVUEnumeradoresDfe.h"
#include "shared/enums/EEnumeradorInvalido.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

// The business value's ordinal, or the error's text.
using TConversao = std::function<int()>;

// Puts both outcomes of a conversion into one string, so a row can expect a value or a refusal
// with the same comparison. An exception of another type is not caught here and fails the test.
std::string Resultado(const TConversao& f) {
    try {
        return std::to_string(f());
    } catch (const EEnumeradorInvalido& e) {
        return e.Message();
    }
}

// One row of the table. The conversion is kept as a callable, not as its result, so that a throw
// happens inside the try of Resultado and not while the array is being built.
struct TCaso {
    const char* Prova;
    TConversao Converte;
    std::string Esperado;
};

TEST(EnumeradoresDfe, CodigosDoArquivoViramOsValoresDoNegocio) {
    // Chains the two stages: the inner call turns the file's number into the DF-e value, the outer
    // one turns that into the business value. A code refused by the first stage never gets to the
    // second.
    const auto modelo = [](int c) { return TConvDFe::ConverteModeloDocumento(TEnumDfe::DfeModeloDocumentoFromInt(c)); };
    const auto pagamento = [](int c) { return TConvDFe::ConverteTipoPagamento(TEnumDfe::DfeTipoPagamentoFromInt(c)); };
    const auto presenca = [](int c) {
        return TConvDFe::ConverteIndicadorPresenca(TEnumDfe::DfeIndicadorPresencaFromInt(c));
    };
    const auto bandeira = [](int c) { return TConvDFe::ConverteBandeiraCartao(TEnumDfe::DfeBandeiraCartaoFromInt(c)); };
    // This code is read as text because an empty field has a meaning of its own: "" gives
    // NaoInformado while "0" gives AVista, a difference an integer read would lose.
    const auto indPag = [](const std::string& c) {
        return TConvDFe::ConverteIndicadorPagamento(TEnumDfe::DfeIndPagFromStr(c));
    };
    // The refusal of a coupon code names TEnumDfeModeloDocumentoCFRef, which differs from the name
    // in the function called here, so the expected text cannot be derived from the function name.
    const auto cupom = [](const std::string& c) {
        return TConvDFe::ConverteModeloFiscalCFRef(TEnumDfe::DfeModeloFiscalCFRefFromStr(c));
    };
    // Builds the text of a first-stage refusal. For "6" and "TEnumDfeTipoPagamento" it gives:
    // Valor de enumerador "6" inválido para TEnumDfeTipoPagamento.
    const auto erro = [](const char* codigo, const char* tipo) {
        return std::string("Valor de enumerador \"") + codigo + "\" inválido para " + tipo + ".";
    };
    // Takes an enumerator of either stage and gives its ordinal as text, the form Resultado
    // returns. Expectations written this way follow the enum if its ordinals change.
    const auto v = [](auto e) { return std::to_string(static_cast<int>(e)); };
    // Several file codes may share one business value: 55, 0 and 1 all end as mdNFe. Codes in a
    // gap are refused, such as payment 6, except in the header indicator, where 7 falls back to
    // dfeIpCabOutros. The lambdas hold references to the local converters above, so the table must
    // not outlive this test.
    const TCaso casos[] = {
        {"model 55 is an NF-e", [&] { return static_cast<int>(modelo(55)); }, v(TEnumModeloDocumento::mdNFe)},
        {"model 0 is an NF-e", [&] { return static_cast<int>(modelo(0)); }, v(TEnumModeloDocumento::mdNFe)},
        {"model 1 is an NF-e", [&] { return static_cast<int>(modelo(1)); }, v(TEnumModeloDocumento::mdNFe)},
        {"model 65 is an NFC-e", [&] { return static_cast<int>(modelo(65)); }, v(TEnumModeloDocumento::mdNFCe)},
        {"model 59 is a CF-e SAT", [&] { return static_cast<int>(modelo(59)); }, v(TEnumModeloDocumento::mdCFeSAT)},
        {"payment 6 has no meaning", [&] { return static_cast<int>(pagamento(6)); },
         erro("6", "TEnumDfeTipoPagamento")},
        {"payment 99 is other", [&] { return static_cast<int>(pagamento(99)); }, v(TEnumTipoPagamento::tfOutros)},
        {"payment 15 is a bank slip", [&] { return static_cast<int>(pagamento(15)); },
         v(TEnumTipoPagamento::tfBoletoBancario)},
        {"presence 9 is not in person", [&] { return static_cast<int>(presenca(9)); },
         v(TEnumIndicadorPresenca::ipOperacaoNaoPresencial)},
        {"presence 4 is a delivered NFC-e", [&] { return static_cast<int>(presenca(4)); },
         v(TEnumIndicadorPresenca::ipNFCeEmOperacaoEntregaADomicilio)},
        {"presence 6 has no meaning", [&] { return static_cast<int>(presenca(6)); },
         erro("6", "TEnumDfeIndicadorPresenca")},
        {"brand 99 is other", [&] { return static_cast<int>(bandeira(99)); }, v(TEnumBandeiraCartao::bcOutros)},
        {"brand 5 is Diners", [&] { return static_cast<int>(bandeira(5)); }, v(TEnumBandeiraCartao::bcDinersClub)},
        {"brand 10 has no meaning", [&] { return static_cast<int>(bandeira(10)); },
         erro("10", "TEnumDfeBandeiraCartao")},
        {"intermediation 0 has no meaning", [] { return static_cast<int>(TEnumDfe::DfeIntermediacaoDIFromInt(0)); },
         erro("0", "TEnumDfeIntermediacaoDI")},
        {"header indicator 7 is other, without error",
         [] { return static_cast<int>(TEnumDfe::DfeCabIndPagFromInt(7)); }, v(TEnumDfeCabIndPag::dfeIpCabOutros)},
        {"header indicator 1 is by instalments", [] { return static_cast<int>(TEnumDfe::DfeCabIndPagFromInt(1)); },
         v(TEnumDfeCabIndPag::dfeIpCabAPrazo)},
        {"payment indicator empty is not informed", [&] { return static_cast<int>(indPag("")); },
         v(TEnumIndicadorPagamento::TEnumIndicadorPagamento_NaoInformado)},
        {"payment indicator 0 is cash", [&] { return static_cast<int>(indPag("0")); },
         v(TEnumIndicadorPagamento::TEnumIndicadorPagamento_AVista)},
        {"payment indicator 2 has no meaning", [&] { return static_cast<int>(indPag("2")); },
         erro("2", "TEnumDfeIndPag")},
        {"ST modality 6 is the operation's value",
         [] { return static_cast<int>(TConvDFe::ConverteModalidadeBCST(TEnumDfe::DfeModalidadeBCSTFromInt(6))); },
         v(TEnumModalidadeBCST::bsValordaOperacao)},
        {"coupon model 2D is an ECF", [&] { return static_cast<int>(cupom("2D")); },
         v(TEnumModeloFiscalCFRef::cfRefECF)},
        {"coupon model 2E names the documented type", [&] { return static_cast<int>(cupom("2E")); },
         erro("2E", "TEnumDfeModeloDocumentoCFRef")},
        {"paper invoice model 01",
         [] {
             // The code is passed as text with its leading zero, "01", just as the coupon codes
             // "2D" and "2E" are text.
             return static_cast<int>(TConvDFe::ConverteModeloFiscalNFRef(TEnumDfe::DfeModeloFiscalNFRefFromStr("01")));
         },
         v(TEnumModeloFiscalNFRef::NFRefModelo11A)},
        {"recipient 9 is no taxpayer",
         [] { return static_cast<int>(TEnumDfe::DfeIndicadorContribuicaoICMSFromInt(9)); },
         v(TEnumDfeIndicadorContribuicaoICMS::dfeIcNaoContribuinte)},
    };
    // Each row is checked even after an earlier one fails, since EXPECT_EQ does not stop the test;
    // Prova tells which row it was.
    for (const TCaso& c : casos) {
        EXPECT_EQ(Resultado(c.Converte), c.Esperado) << c.Prova;
    }
}

// A value outside its DF-e type is refused with the name of the conversion.
TEST(EnumeradoresDfe, ValorForaDoTipoRecusadoPelaConversao) {
    // The casts make DF-e values that the first stage did not produce, such as payment 40, so the
    // refusal can come only from the second stage.
    const struct {
        TConversao Converte;
        const char* Operacao;
    } casos[] = {
        {[] { return static_cast<int>(TConvDFe::ConverteTipoPagamento(static_cast<TEnumDfeTipoPagamento>(40))); },
         "ConverteTipoPagamento"},
        {[] { return static_cast<int>(TConvDFe::ConverteViaTransporteDI(static_cast<TEnumDfeViaTransporteDI>(12))); },
         "ConverteViaTransporteDI"},
        {[] { return static_cast<int>(TConvDFe::ConverteModeloDocumento(static_cast<TEnumDfeModeloDocumento>(3))); },
         "ConverteModeloDocumento"},
    };
    for (const auto& c : casos) {
        // The second stage has its own wording, built from the class and method. The first row
        // expects "Opção para conversão inválida em TConvDFe.ConverteTipoPagamento."
        EXPECT_EQ(Resultado(c.Converte), std::string("Opção para conversão inválida em TConvDFe.") + c.Operacao + ".");
    }
}

} // namespace

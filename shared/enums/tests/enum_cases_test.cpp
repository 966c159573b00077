// The documented behaviour of single conversions: defaults, errors and their words, case rules, special readers.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <type_traits>

#include "EnumNames.h"
#include "platform/rtl/Exception.h"
#include "shared/base/KVUKorvelException.h"
#include "shared/enums/EEnumeradorInvalido.h"
#include "shared/enums/EnumTable.h"
#include "shared/enums/KVUEnumeradores.h"

namespace korvel::test {
namespace {

// The Show overloads turn every result type used here into one text, so a single list can mix
// conversions that return text, numbers, amounts and enumerators. Text is put in quotes: an empty
// result shows as two quote characters, and a written "9" stays distinct from the integer 9.
std::string Show(const std::string& s) {
    return "\"" + s + "\"";
}

// Integers stay bare, so the expected word also pins the return type: -1 is a number, "\"-1\""
// would be text.
std::string Show(int n) {
    return std::to_string(n);
}

// The amount is shown as its raw scaled integer, which avoids rounding in the comparison: 3.1 is
// held as 31000 and shows as 31000e-4.
std::string Show(Currency c) {
    return std::to_string(c.Raw()) + "e-4";
}

// Enumerators show by name, so a failed row prints two names instead of two numbers. The
// constraint takes this template out of the overload set for types that are not enumerations.
template <class E>
requires std::is_enum_v<E> std::string Show(E v) {
    return std::string(NameOf(v));
}

// The call is kept as a function and not as its result, because it must run inside the try block
// of Outcome. Evaluated while the vector was being built, the first conversion that raises would
// end the whole test. The raw pointer is enough for the call text, as CASE fills it with a string
// literal.
struct Case {
    const char* call;
    std::function<std::string()> run;
    std::string expected;
};

// The result of a call, or the class and words of what it raised.
std::string Outcome(const Case& c) {
    // Handlers are tried in order, so the enumerator error has to come before the general one to
    // get its own prefix. The prefix makes a row fail when the words are right but the class is
    // wrong. An exception of neither class leaves Check too, and the remaining rows do not run.
    try {
        return c.run();
    } catch (const EEnumeradorInvalido& e) {
        return "EEnumeradorInvalido: " + e.Message();
    } catch (const Exception& e) {
        return "Exception: " + e.Message();
    }
}

// The call is used twice: #call keeps its source text as the label of the row, and the lambda runs
// it later. The lambda captures nothing, so a call can use constants but no local variables of the
// test. Commas inside the parentheses of the call do not split the macro arguments, which lets
// two-argument conversions be written as they are.
#define CASE(call, expected)                                                                                           \
    Case {                                                                                                             \
#call, [] { return Show(call); }, expected                                                                     \
    }

// Makes an enumeration value from a bare number, to reach the writers' handling of values that no
// enumerator names. E has to be given at the call, since the number does not determine it.
template <class E> E Outside(int n) {
    return static_cast<E>(n);
}

// EXPECT_EQ lets the list go on after a failed row, so one run shows every deviation. A failure in
// any row is reported at the same source line, and only the streamed call text tells which
// conversion it was.
void Check(const std::vector<Case>& cases) {
    for (const auto& c : cases) {
        EXPECT_EQ(Outcome(c), c.expected) << c.call;
    }
}

// Three rules for unknown text appear here. SituacaoOrc raises for it, the empty text included.
// SituacaoEcommerce raises for "X" but reads the empty text as its Nulo value.
// SituacaoItemOrcamento raises for neither and gives soCancelado for both. A caller therefore
// cannot tell a stored soCancelado from a code that was not recognised.
TEST(EnumCases, TextReadersCompareExactlyAndApplyTheirRule) {
    // Nothing is trimmed or normalised before the comparison: " A" fails where "A" reads, and
    // "3.1" gives vnNaoDefinido although the numeric reader accepts 3.1 as vn310. The long text "E
    // - Exclusao", which TipoLogDAVToStr writes, is refused by TipoLogDAVFromStr.
    Check({
        CASE(TEnum::SituacaoOrcFromStr("A"), "TEnumSituacaoOrc_EmAberto"),
        CASE(TEnum::SituacaoOrcFromStr("a"),
             "EEnumeradorInvalido: Valor de enumerador \"a\" inválido para TEnumSituacaoOrc."),
        CASE(TEnum::SituacaoOrcFromStr(" A"),
             "EEnumeradorInvalido: Valor de enumerador \" A\" inválido para TEnumSituacaoOrc."),
        CASE(TEnum::SituacaoOrcFromStr(""),
             "EEnumeradorInvalido: Valor de enumerador \"\" inválido para TEnumSituacaoOrc."),
        CASE(TEnum::SituacaoEcommerceFromStr(""), "TEnumSituacaoEcommerce_Nulo"),
        CASE(TEnum::SituacaoEcommerceFromStr("X"),
             "EEnumeradorInvalido: Valor de enumerador \"X\" inválido para TEnumSituacaoEcommerce."),
        CASE(TEnum::SituacaoItemOrcamentoFromStr("X"), "soCancelado"),
        CASE(TEnum::SituacaoItemOrcamentoFromStr(""), "soCancelado"),
        CASE(TEnum::AprovacaoOrcPeloClienteFromStr("1"), "TEnumAprovacaoOrcPeloCliente_Aprovado"),
        CASE(TEnum::AprovacaoOrcPeloClienteFromStr("2"), "TEnumAprovacaoOrcPeloCliente_Reprovado"),
        CASE(TEnum::TipoLogDAVFromStr("E - Exclusao"),
             "EEnumeradorInvalido: Valor de enumerador \"E - Exclusao\" inválido para TEnumTipoLogDAV."),
        CASE(TEnum::FormadorPrecoFromStr("2"), "fpPromocaoPorPlano"),
        CASE(TEnum::FormadorPrecoFromStr("p"), "fpNulo"),
        CASE(TEnum::TipoVendaFromStr("-"), "tvDevolucao"),
        CASE(TEnum::TipoVendaFromStr("+"), "tvVenda"),
        CASE(TEnum::ImpostosTipoNotaFromStr("R"), "TEnumImpostosTipoNota_Recebida"),
        CASE(TEnum::ImpostosTipoNotaFromStr("e"),
             "EEnumeradorInvalido: Valor de enumerador \"e\" inválido para TEnumImpostosTipoNota."),
        CASE(TEnum::AplicacaoRedAliqFromStr(""), "TEnumAplicacaoRedAliq_SomenteContribuintes"),
        CASE(TEnum::RelacaoParceiroFromStr("a"), "rpCliente"),
        CASE(TEnum::SituacaoCancelamentoFromStr("E"), "scEstornado"),
        CASE(TEnum::SituacaoCancelamentoFromStr("?"), "scEstornado"),
        CASE(TEnum::TipoDeMultaFromStr("%"), "TEnumTipoDeMulta_Percentual"),
        CASE(TEnum::TipoDeMultaFromStr("x"), "TEnumTipoDeMulta_Percentual"),
        CASE(TEnum::DistribuicaoBoletoFromStr(""), "TEnumDistribuicaoBoleto_NaoInformado"),
        CASE(TEnum::DistribuicaoBoletoFromStr("4"),
             "EEnumeradorInvalido: Valor de enumerador \"4\" inválido para TEnumDistribuicaoBoleto."),
        CASE(TEnum::SerialStopFromStr("1,5"), "TEnumSerialStop_1"),
        CASE(TEnum::RequisitoPerfilFromStr("?"), "rpNaoExistenteER"),
        CASE(TEnum::FuncionalidadeFiscoraFromStr("exigepaf"), "fpNaoDefinida"),
        CASE(TEnum::FuncionalidadeFiscoraFromStr("EXIGEPAF"), "fpExigeFiscora"),
        CASE(TEnum::VersaoNfeFromStr("3.1"), "vnNaoDefinido"),
        CASE(TEnum::VersaoNfeFromStr("4.00"), "vn400"),
        // A value whose code is the empty text is not read when the reader raises for the empty text.
        CASE(TEnum::DestinoOperacaoFromStr(""),
             "EEnumeradorInvalido: Valor de enumerador \"\" inválido para TEnumIdDestinoOperacao."),
        CASE(TEnum::SolucaoPendenciaFromStr(""),
             "EEnumeradorInvalido: Valor de enumerador \"\" inválido para TEnumSolucaoPendencia."),
    });
}

// The whole code has to match once case is ignored: "sefazonline" reads, while its beginning
// "Sefaz" gives the not-found value. Error messages quote the input as it was passed, so "Elgin"
// appears in the words as Elgin and not in capitals. For HandShake, "Q" and the code "N" end in
// the same value.
TEST(EnumCases, CaseInsensitiveReadersUpperCaseBothSides) {
    Check({
        CASE(TEnum::HandShakeFromStr("x"), "TEnumHandShake_XON_XOFF"),
        CASE(TEnum::HandShakeFromStr("Q"), "TEnumHandShake_Nenhum"),
        CASE(TEnum::HandShakeFromStr("N"), "TEnumHandShake_Nenhum"),
        CASE(TEnum::ModeloImpressoraFromStr("epson"), "miEpson"),
        CASE(TEnum::ModeloImpressoraFromStr("Elgin"), "EEnumeradorInvalido: Modelo de impressora não tratado:Elgin"),
        CASE(TEnum::ModeloImpressoraFromStr(""), "EEnumeradorInvalido: Modelo de impressora não tratado:"),
        CASE(TEnum::SerialParityFromStr("e"), "TEnumSerialParity_Even"),
        CASE(TEnum::CaracteristicaCarteiraFromStr("9"), "TEnumCaracteristicaCarteira_Simples"),
        CASE(TEnum::CertificadoTipoFromStr("a3"), "TEnumCertificadoTipo_A3"),
        CASE(TEnum::CertificadoTipoFromStr("A4"),
             "EEnumeradorInvalido: Valor de enumerador \"A4\" inválido para TEnumCertificadoTipo."),
        CASE(TEnum::ServicosNFeAPIFromStr("sefazonline"), "TNFeAPI_SefazOnLine"),
        CASE(TEnum::ServicosNFeAPIFromStr("Sefaz"), "TNFeAPI_NaoEncontrado"),
        CASE(TEnum::ServicosPAFAPIFromStr("permitegeracaofiscoreducaoz_2"), "TPAFAPI_PermiteGeracaoFiscoReducaoZ_2"),
        CASE(TEnum::ServicosImpressoraNaoFiscalAPIFromStr("IMPRIMETEXTONAOFISCAL"),
             "TImpressoraNaoFiscalAPI_imprimeTextoNaoFiscal"),
        CASE(TEnum::ServicosPafLocalAPIFromStr("arquivosfiscora"), "TPafLocalAPI_ArquivosFiscora"),
        CASE(TEnum::ServicosConexaoLocalAPIFromStr(""), "TConexaoLocalAPI_NaoEncontrado"),
        CASE(TEnum::ServicosMiddlewareAPIFromStr("csrt"), "TMiddlewareAPI_CSRT"),
    });
    // Only a to z change case; other letters must match as they are.
    EXPECT_TRUE(enumtable::SameCode("AÇÃO", "aÇÃo", true));
    // Upper-casing turns "ação" into "AçãO", which still differs from "AÇÃO" in the two accented
    // letters.
    EXPECT_FALSE(enumtable::SameCode("AÇÃO", "ação", true));
    // With the last argument false no folding takes place, and the comparison is exact.
    EXPECT_FALSE(enumtable::SameCode("A", "a", false));
}

// These readers accept codes that differ from those of related conversions, so a code must go to
// the reader it was written for. AmbienteSEFAZFromCodigo reads 2 as amHomologacao and 1 as
// amProducao, whereas in the selection list of the same enumeration 1 stands for Homologação. The
// signs differ between types as well: "+" is tpEntrada for TipoDocumentoFiscal but tvVenda for
// TipoVenda.
TEST(EnumCases, ReadersWithTheirOwnCodeSets) {
    // Some readers keep one code for "no value" and still raise for others: ExigibilidadeISS takes
    // "9" and the empty text as Nulo but refuses "8". ModeloDocumentoFromCodigo separates blank
    // from unknown, with "", "0" and "1" giving mdVazio and "57" giving mdInvalido.
    // BancoDadosFromInt never raises in these rows: 3 is the last code it knows, and 4 gives
    // Nenhum just as -1 does.
    Check({
        CASE(TEnum::TipoDIFromStr("00"), "tpDeclaracaoImportacao"),
        CASE(TEnum::TipoDIFromStr("01"), "tpDeclaracaoImportacaoSimplificada"),
        CASE(TEnum::TipoDIFromStr("2"), "EEnumeradorInvalido: Valor de enumerador \"2\" inválido para TEnumTipoDI."),
        CASE(TEnum::ExigibilidadeISSFromStr("9"), "TEnumExigibilidadeISS_Nulo"),
        CASE(TEnum::ExigibilidadeISSFromStr(""), "TEnumExigibilidadeISS_Nulo"),
        CASE(TEnum::ExigibilidadeISSFromStr("8"),
             "EEnumeradorInvalido: Valor de enumerador \"8\" inválido para TEnumExigibilidadeISS."),
        CASE(TEnum::NaturezaOuOperacaoDaNFSeFromStr("999"), "TEnumNaturezaOuOperacaoDaNFSe_Nulo"),
        CASE(TEnum::TipoDeTributacaoServicoFromStr("99"), "TEnumTipoDeTributacaoServico_Nulo"),
        CASE(TEnum::RegimeTributarioFromStr("X"), "rtPresumido"),
        CASE(TEnum::RegimeTributarioFromStr("P"), "rtPresumido"),
        CASE(TEnum::RegimeTributarioFromStr("E"), "rtSimplesComExcesso"),
        CASE(TEnum::SituacaoDocEmitidoFromStr("Q"), "tfQuitada"),
        CASE(TEnum::SituacaoDocEmitidoFromStr("q"), "tfCancelada"),
        CASE(TEnum::TipoDocumentoFiscalFromStr("+"), "tpEntrada"),
        CASE(TEnum::TipoDocumentoFiscalFromStr("-"), "tpSaida"),
        CASE(TEnum::TipoDocumentoFiscalFromStr("0"),
             "EEnumeradorInvalido: Valor de enumerador \"0\" inválido para TEnumTipoDocumentoFiscal."),
        CASE(TEnum::ModeloDocumentoFromCodigo("0"), "mdVazio"),
        CASE(TEnum::ModeloDocumentoFromCodigo("1"), "mdVazio"),
        CASE(TEnum::ModeloDocumentoFromCodigo(""), "mdVazio"),
        CASE(TEnum::ModeloDocumentoFromCodigo("57"), "mdInvalido"),
        CASE(TEnum::ModeloDocumentoFromCodigo("SE"), "mdNFSe"),
        CASE(TEnum::ModeloDocumentoFromInt(104), "mdNFCe"),
        CASE(TEnum::ModeloDocumentoFromInt(65), "mdInvalido"),
        CASE(TEnum::TipoOperacaoTEFFromStrPosControle("01"), "toDebito"),
        CASE(TEnum::TipoOperacaoTEFFromStrPosControle("02"), "toCredito"),
        CASE(TEnum::TipoOperacaoTEFFromStrPosControle("D"), "toNulo"),
        CASE(TEnum::ArquivoBDTipoFromStr("R"), "TEnumArquivoBDTipo_RemessaCNAB"),
        CASE(TEnum::ArquivoBDTipoFromStr("N"),
             "EEnumeradorInvalido: Valor de enumerador \"N\" inválido para TEnumArquivoBDTipo."),
        CASE(TEnum::BancoDadosFromStr("Oracle"), "TEnumBancoDados_Oracle"),
        CASE(TEnum::BancoDadosFromStr("PG"), "TEnumBancoDados_PostgreSQL"),
        CASE(TEnum::BancoDadosFromStr("oracle"), "TEnumBancoDados_Nenhum"),
        CASE(TEnum::BancoDadosFromInt(-1), "TEnumBancoDados_Nenhum"),
        CASE(TEnum::BancoDadosFromInt(3), "TEnumBancoDados_OraClient"),
        CASE(TEnum::BancoDadosFromInt(4), "TEnumBancoDados_Nenhum"),
        CASE(TEnum::AmbienteSEFAZFromCodigo(2), "amHomologacao"),
        CASE(TEnum::AmbienteSEFAZFromCodigo(1), "amProducao"),
        CASE(TEnum::AmbienteSEFAZFromCodigo(0), "amProducao"),
        CASE(TEnum::UFFromCodigoIbge(43), "ufRioGrandeDoSul"),
        CASE(TEnum::UFFromCodigoIbge(34), "EEnumeradorInvalido: Valor de enumerador \"34\" inválido para TEnumUF."),
        CASE(TEnum::RegraAbcXyzFromInt(2), "TEnumRegraAbcXyz_NumeroVendas"),
        CASE(TEnum::RegraAbcXyzFromInt(3),
             "EEnumeradorInvalido: Valor de enumerador \"3\" inválido para TEnumRegraAbcXyz."),
    });
}

// Zero has no common meaning among the number readers. It is a real code for UsoCaixa (ucSangria),
// falls to the 400 layout for LayoutRemessa, gives Nulo for OrientacaoEtiqueta and raises for
// FinalidadeNfe. The version reader compares the amount exactly: 3.1 is 31000 ten-thousandths and
// matches vn310, while 3.11 is 31100 and gives vnNaoDefinido instead of the nearest version.
TEST(EnumCases, NumberReadersApplyTheirRule) {
    Check({
        CASE(TEnum::MotivoCancelamentoNFSeFromInt(-5),
             "EEnumeradorInvalido: Valor de enumerador \"-5\" inválido para TEnumMotivoCancelamentoNFSe."),
        CASE(TEnum::TintometricoFromInt(0), "TEnumTintometrico_SelfColor"),
        CASE(TEnum::RegraTipoSubstituicaoFromInt(3), "TEnumRegraTipoSubstituicao_CalculaST"),
        CASE(TEnum::RegimeTributarioFromInt(4),
             "EEnumeradorInvalido: Valor de enumerador \"4\" inválido para TEnumRegimeTributario."),
        CASE(TEnum::IndicadorPresencaFromInt(-1), "ipNaoInformado"),
        CASE(TEnum::IndicadorPresencaFromInt(6), "ipNaoInformado"),
        CASE(TEnum::TipoParceiroFromInt(0), "TEnumTipoParceiro_Fisica"),
        CASE(TEnum::TipoParceiroFromInt(9), "TEnumTipoParceiro_Fisica"),
        CASE(TEnum::ParceiroDenegadoFromInt(0), "TEnumParceiroDenegado_Nao"),
        CASE(TEnum::ParceiroDenegadoFromInt(1), "TEnumParceiroDenegado_Nao"),
        CASE(TEnum::CodigoEmpresaFromInt(10), "TEnumCodigoEmpresa_NaoDefinido"),
        CASE(TEnum::UsoCaixaFromInt(0), "ucSangria"),
        CASE(TEnum::LayoutRemessaFromInt(240), "TEnumLayoutRemessa_240"),
        CASE(TEnum::LayoutRemessaFromInt(0), "TEnumLayoutRemessa_400"),
        CASE(TEnum::OrientacaoEtiquetaFromInt(0), "TEnumOrientacaoEtiqueta_Nulo"),
        CASE(TEnum::OrientacaoEtiquetaFromInt(45), "TEnumOrientacaoEtiqueta_Nulo"),
        CASE(TEnum::OrientacaoEtiquetaFromInt(180), "TEnumOrientacaoEtiqueta_180"),
        CASE(TEnum::DPIImpressoraFromInt(203), "TEnumDPIImpressora_203"),
        CASE(TEnum::DPIImpressoraFromInt(999), "TEnumDPIImpressora_203"),
        CASE(TEnum::TipoTransacaoFromInt(104), "ttNFCe"),
        CASE(TEnum::TipoTransacaoFromInt(4), "EEnumeradorInvalido: Tipo de transação não implementado"),
        CASE(TEnum::FinalidadeNfeFromInt(0), "EEnumeradorInvalido: Finalidade de NF-e inválida"),
        CASE(TEnum::ModalidadeBCFromInt(4),
             "EEnumeradorInvalido: Opção de enumerador não implementada para TEnumModalidadeBC."),
        CASE(TEnum::ModalidadeBCSTFromInt(7),
             "EEnumeradorInvalido: Opção de enumerador não implementada para TEnumModalidadeBCST."),
        CASE(TEnum::StatusImportacaoFromInt(3), "EEnumeradorInvalido: Opção inválida para TEnumStatusImportacao."),
        CASE(TEnum::AmbienteSEFAZFromInt(2), "EEnumeradorInvalido: Opção inválida para TEnumAmbienteSEFAZ."),
        CASE(TEnum::MensageriaDfeFromInt(2),
             "EEnumeradorInvalido: Mensageria para Documento Fiscal Eletrônico inválida."),
        CASE(TEnum::VersaoNfeFromFloat(Currency(3.1)), "vn310"),
        CASE(TEnum::VersaoNfeFromFloat(Currency(3.11)), "vnNaoDefinido"),
        CASE(TEnum::VersaoNfeFromFloat(Currency(4)), "vn400"),
    });
}

// The full message is compared, so accents, spacing and the final period count. Two of these
// readers append the refused input after a colon; the one for SituacaoRecebimento uses a fixed
// sentence.
TEST(EnumCases, ReadersWithTheirOwnWords) {
    Check({
        CASE(TEnum::SituacaoRecebimentoFromStr(""), "EEnumeradorInvalido: Situacao de recebimento desconhecida."),
        CASE(TEnum::SituacaoItemTEFFromStr("x"), "EEnumeradorInvalido: Situação do item de TEF inválida: x"),
        CASE(TEnum::TipoCobrancaTEFFromStr("Z"), "EEnumeradorInvalido: Tipo de cobrança de TEF não implementado: Z"),
    });
}

// The suffix ToStr does not say which form a writer gives. For TipoLogDAV the plain name writes
// the code "E" and ToStr the long text; for TipoMeio the plain name writes "P - Pendência" and
// ToStr the code "9". The letter in that long text is no code for the same value either, because
// "P" reads as tmValePresenteViaTEF.
TEST(EnumCases, WritersGiveTheirFormAndGuardTheirInput) {
    // A value that stands for "none" is handled type by type: TEnumTintometrico_Nenhum,
    // ucNaoInformado and fnNaoDefinido raise, while ipNaoInformado writes -1 and
    // TEnumBancoDados_Nenhum writes -1 or the empty text. In TipoTributacaoFiscoraToStr the item
    // type changes the result for Tributado, "S" for a service and "T" for goods for resale; an
    // exempt service still gives "I".
    Check({
        CASE(TEnum::RecebimentoOrcToStr(TEnumRecebimentoOrc::TEnumRecebimentoOrc_Orcamento), "\"O\""),
        CASE(TEnum::RecebimentoOrcToStr(TEnumRecebimentoOrc::TEnumRecebimentoOrc_Outros), "\"O\""),
        CASE(TEnum::TipoLogDAV(TEnumTipoLogDAV::tlDAVExclusao), "\"E\""),
        CASE(TEnum::TipoLogDAVToStr(TEnumTipoLogDAV::tlDAVExclusao), "\"E - Exclusao\""),
        CASE(TEnum::Tintometrico(TEnumTintometrico::TEnumTintometrico_Nenhum),
             "EEnumeradorInvalido: Opção de enumerador não implementada para TEnumTintometrico."),
        CASE(TEnum::TintometricoToInt(TEnumTintometrico::TEnumTintometrico_Nenhum),
             "EEnumeradorInvalido: Opção de enumerador não implementada para TEnumTintometrico."),
        CASE(TEnum::UsoCaixa(TEnumUsoCaixa::ucNaoInformado),
             "EEnumeradorInvalido: Opção de enumerador não implementada para TEnumUsoCaixa."),
        CASE(TEnum::FinalidadeNfe(TEnumFinalidadeNfe::fnNaoDefinido),
             "EEnumeradorInvalido: Finalidade de NF-e não definida"),
        CASE(TEnum::FinalidadeNfeToInt(Outside<TEnumFinalidadeNfe>(9)),
             "EEnumeradorInvalido: Finalidade de NF-e não definida"),
        CASE(TEnum::OrigemTipo(TEnumOrigemTipo::TEnumOrigemTipoDAVLocal), "\"7 - DAV Local (Korvel PoS)\""),
        CASE(TEnum::TipoTributacaoFiscoraToStr(TEnumRegraTipoTributacao::TEnumRegraTipoTributacao_Tributado,
                                               TEnumTipoItem::tiServicos),
             "\"S\""),
        CASE(TEnum::TipoTributacaoFiscoraToStr(TEnumRegraTipoTributacao::TEnumRegraTipoTributacao_Tributado,
                                               TEnumTipoItem::tiMercadoriaRevenda),
             "\"T\""),
        CASE(TEnum::TipoTributacaoFiscoraToStr(TEnumRegraTipoTributacao::TEnumRegraTipoTributacao_IsentoEstado,
                                               TEnumTipoItem::tiServicos),
             "\"I\""),
        CASE(TEnum::TipoTributacaoFiscoraToStr(TEnumRegraTipoTributacao::TEnumRegraTipoTributacao_NaoInformado,
                                               TEnumTipoItem::tiServicos),
             "\"\""),
        CASE(TEnum::IndicadorPresencaToInt(TEnumIndicadorPresenca::ipNaoInformado), "-1"),
        CASE(TEnum::UFToSigla(TEnumUF::ufMatoGrossoDoSul), "\"MS\""),
        CASE(TEnum::UFToSigla(Outside<TEnumUF>(27)), "EEnumeradorInvalido: Enumerador inválido para TEnumUF."),
        CASE(TEnum::VersaoNfeToFloat(TEnumVersaoNfe::vn310), "31000e-4"),
        CASE(TEnum::CodigoEmpresaToInt(TEnumCodigoEmpresa::TEnumCodigoEmpresa_NaoDefinido), "-1"),
        CASE(TEnum::BandeiraCartaoToStr(TEnumBandeiraCartao::bcOutros), "\"OUTRO\""),
        CASE(TEnum::TipoMeio(TEnumTipoMeio::tmPendencia), "\"P - Pendência\""),
        CASE(TEnum::TipoMeioToStr(TEnumTipoMeio::tmPendencia), "\"9\""),
        CASE(TEnum::TipoMeioFromStr("P"), "tmValePresenteViaTEF"),
        CASE(TEnum::AcaoTituloBancarioToStr(TEnumAcaoTituloBancario::TEnumAcaoTituloBancario_AlterarValor), "\"V\""),
        CASE(TEnum::AcaoTituloBancarioFromStr("V"), "TEnumAcaoTituloBancario_AlterarValores"),
        CASE(TEnum::ArquivoBDTipoToStr(TEnumArquivoBDTipo::TEnumArquivoBDTipo_NaoDefinido), "\"N\""),
        CASE(TEnum::OrientacaoEtiquetaToInt(TEnumOrientacaoEtiqueta::TEnumOrientacaoEtiqueta_Normal), "100"),
        CASE(TEnum::SerialStop(TEnumSerialStop::TEnumSerialStop_1eMeio), "\"1/2\""),
        CASE(TEnum::TipoTransacao(TEnumTipoTransacao::ttFechaCaixa), "\"299 - Fecha caixa\""),
        CASE(TEnum::ServicosLojaneAPIToStr(TEnumServicos_TLojaneAPI::TLojaneAPI_ImprimeOrdemDeSeparacaoDAV),
             "\"ImprimeOrdemDeSeparacaoDAV\""),
        CASE(TEnum::BancoDadosToInt(TEnumBancoDados::TEnumBancoDados_Nenhum), "-1"),
        CASE(TEnum::BancoDadosToStr(TEnumBancoDados::TEnumBancoDados_Nenhum), "\"\""),
        CASE(TEnum::BancoDadosToStr(Outside<TEnumBancoDados>(-2)),
             "EEnumeradorInvalido: Enumerador inválido para TEnumBancoDados."),
        // Guards on a value outside the enumeration.
        CASE(TEnum::SituacaoOrcToStr(Outside<TEnumSituacaoOrc>(4)),
             "EEnumeradorInvalido: Opção de enumerador não implementada para TEnumSituacaoOrc."),
        CASE(TEnum::TipoConexao(Outside<TEnumTipoConexao>(3)),
             "EEnumeradorInvalido: Enumerador inválido para TEnumTipoConexao."),
        CASE(TEnum::AmbienteSEFAZ(Outside<TEnumAmbienteSEFAZ>(2)),
             "EEnumeradorInvalido: Opção inválida para TEnumAmbienteSEFAZ."),
        CASE(TEnum::ModeloImpressoraToStr(Outside<TEnumModeloImpressora>(4)),
             "EEnumeradorInvalido: Opção inválida para TEnumModeloImpressora."),
        CASE(TEnum::MensageriaDfe(Outside<TEnumMensageriaDfe>(2)),
             "EEnumeradorInvalido: Mensageria para Documento Fiscal Eletrônico inválida."),
        // Without a guard a value outside the enumeration still raises instead of reading past the table.
        CASE(TEnum::SituacaoOrc(Outside<TEnumSituacaoOrc>(200)),
             "EEnumeradorInvalido: Enumerador inválido para TEnumSituacaoOrc."),
    });
}

// BandeiraCartaoFromStr looks for brand words anywhere in the text, with no regard for word
// limits: "EXPRESSO" is enough for bcAmericanExpress. The order of its checks decides when two
// brands occur, not their position, so "MASTERCARD VISA" gives bcVisa and "DINERS ELO" gives
// bcDinersClub. Changing that order changes results. The search is case-sensitive, and "visa" ends
// as bcOutros.
TEST(EnumCases, HandWrittenReaders) {
    // The state exceptions in the cancellation period belong to mdNFe alone: MT gives 2 there but
    // 24 for mdNFCe. An empty state yields 24 even for mdCFeSAT, a model that raises when a state
    // is given, so the empty state is settled before the model is rejected. States match in
    // capitals only; "rs" silently gets the general 24 instead of 168. Refused models raise an
    // error other than EEnumeradorInvalido, and a caller catching just that class would not see
    // it.
    Check({
        CASE(TEnum::BandeiraCartaoFromStr("VISA ELECTRON"), "bcVisa"),
        CASE(TEnum::BandeiraCartaoFromStr("MASTERCARD VISA"), "bcVisa"),
        CASE(TEnum::BandeiraCartaoFromStr("MASTERCARD"), "bcMastercard"),
        CASE(TEnum::BandeiraCartaoFromStr("visa"), "bcOutros"),
        CASE(TEnum::BandeiraCartaoFromStr(""), "bcOutros"),
        CASE(TEnum::BandeiraCartaoFromStr("CARTAO AMERICAN"), "bcAmericanExpress"),
        CASE(TEnum::BandeiraCartaoFromStr("EXPRESSO"), "bcAmericanExpress"),
        CASE(TEnum::BandeiraCartaoFromStr("DINERS ELO"), "bcDinersClub"),
        CASE(TEnum::BandeiraCartaoFromStr(TEnum::BandeiraCartaoToStr(TEnumBandeiraCartao::bcOutros)), "bcOutros"),
        CASE(TEnum::PrazoCancelamentoFromModeloUF(TEnumModeloDocumento::mdNFe, "RS"), "168"),
        CASE(TEnum::PrazoCancelamentoFromModeloUF(TEnumModeloDocumento::mdNFe, "PR"), "168"),
        CASE(TEnum::PrazoCancelamentoFromModeloUF(TEnumModeloDocumento::mdNFe, "MT"), "2"),
        CASE(TEnum::PrazoCancelamentoFromModeloUF(TEnumModeloDocumento::mdNFe, "SP"), "24"),
        CASE(TEnum::PrazoCancelamentoFromModeloUF(TEnumModeloDocumento::mdNFe, "rs"), "24"),
        CASE(TEnum::PrazoCancelamentoFromModeloUF(TEnumModeloDocumento::mdNFCe, "MT"), "24"),
        CASE(TEnum::PrazoCancelamentoFromModeloUF(TEnumModeloDocumento::mdCFeSAT, "SP"),
             "Exception: Prazo não definido para Modelo informado."),
        CASE(TEnum::PrazoCancelamentoFromModeloUF(TEnumModeloDocumento::mdCFeSAT, ""), "24"),
        CASE(TEnum::TipoEmissaoContingenciaFromModeloUF(TEnumModeloDocumento::mdNFe, "BA"), "TEnumTipoEmissao_SVCRS"),
        CASE(TEnum::TipoEmissaoContingenciaFromModeloUF(TEnumModeloDocumento::mdNFe, "PR"), "TEnumTipoEmissao_SVCRS"),
        CASE(TEnum::TipoEmissaoContingenciaFromModeloUF(TEnumModeloDocumento::mdNFe, "SP"), "TEnumTipoEmissao_SVCAN"),
        CASE(TEnum::TipoEmissaoContingenciaFromModeloUF(TEnumModeloDocumento::mdNFe, "ba"), "TEnumTipoEmissao_SVCAN"),
        CASE(TEnum::TipoEmissaoContingenciaFromModeloUF(TEnumModeloDocumento::mdNFCe, "SP"),
             "TEnumTipoEmissao_OffLine"),
        CASE(TEnum::TipoEmissaoContingenciaFromModeloUF(TEnumModeloDocumento::mdNFCe, "xx"),
             "TEnumTipoEmissao_OffLine"),
        CASE(TEnum::TipoEmissaoContingenciaFromModeloUF(TEnumModeloDocumento::mdNFSe, "SP"),
             "Exception: Tipo de Emissão não encontrar para Modelo informado."),
    });
}

TEST(EnumCases, ContingencyByStateCoversTheElevenSvcRsStates) {
    int svcrs = 0;
    // The abbreviation comes from UFToSigla, so this loop also ties the spelling of that writer to
    // the state list inside the contingency rule.
    for (const TEnumUF uf : kAllTEnumUF) {
        const auto tipo = TEnum::TipoEmissaoContingenciaFromModeloUF(TEnumModeloDocumento::mdNFe, TEnum::UFToSigla(uf));
        // The comparison adds 1 when true and 0 when false, so svcrs counts the states sent to
        // SVCRS.
        svcrs += tipo == TEnumTipoEmissao::TEnumTipoEmissao_SVCRS;
        EXPECT_NE(tipo, TEnumTipoEmissao::TEnumTipoEmissao_Normal) << NameOf(uf);
    }
    // A state missing from the rule would raise no error, as an abbreviation it does not know goes
    // to SVCAN like "ba" above. The total reveals such a slip. It does not say which states are
    // meant; BA, PR and SP are pinned by name in HandWrittenReaders.
    EXPECT_EQ(svcrs, 11);
}

// These mappings lose information and cannot be reversed. Sources without a counterpart get a
// neutral value: tmQualquer becomes tfOutros, sgAEnviar becomes fnNulo and a Boleto receipt
// becomes bcVazio.
TEST(EnumCases, MappingsBetweenEnumerations) {
    Check({
        CASE(TEnum::TipoPagamentoFromTipoMeio(TEnumTipoMeio::tmCheque), "tfCheque"),
        CASE(TEnum::TipoPagamentoFromTipoMeio(TEnumTipoMeio::tmQualquer), "tfOutros"),
        CASE(TEnum::TipoPagamentoFromTipoMeio(TEnumTipoMeio::tmValeCompra), "tfValepresente"),
        CASE(TEnum::FlagNfeFromSituacaoGuarda(TEnumSituacaoGuarda::sgInutilizacaoRejeitada), "fnErroImportacao"),
        CASE(TEnum::FlagNfeFromSituacaoGuarda(TEnumSituacaoGuarda::sgAEnviar), "fnNulo"),
        CASE(TEnum::RecebimentoOrcToBandeira(TEnumRecebimentoOrc::TEnumRecebimentoOrc_Dinners), "bcDinersClub"),
        CASE(TEnum::RecebimentoOrcToBandeira(TEnumRecebimentoOrc::TEnumRecebimentoOrc_Boleto), "bcVazio"),
    });
    // Every delivery type maps to the item delivery type of the same position.
    ASSERT_EQ(std::size(kAllTEnumTipoEntrega), std::size(kAllTEnumTipoEntregaItemOrc));
    // One index walks both arrays, which needs equal lengths. ASSERT_EQ leaves the test on a
    // mismatch, where EXPECT_EQ would let the loop read past the shorter array. A delivery type
    // added to one enumeration has to be added at the same position in the other.
    for (std::size_t i = 0; i < std::size(kAllTEnumTipoEntrega); ++i) {
        EXPECT_EQ(TEnum::TipoEntregaItemOrcFromTipoEntrega(kAllTEnumTipoEntrega[i]), kAllTEnumTipoEntregaItemOrc[i])
            << NameOf(kAllTEnumTipoEntrega[i]);
    }
}

// TParLista declares no equality operator, so its fields are copied into standard pairs, which
// compare directly and print readably on failure. The order of the list is kept.
std::vector<std::pair<std::string, std::string>> Pairs(const TParListaList& lista) {
    std::vector<std::pair<std::string, std::string>> out;
    for (const auto& p : lista) {
        out.emplace_back(p.Valor, p.Descricao);
    }
    return out;
}

using PairList = std::vector<std::pair<std::string, std::string>>;

// Vectors compare element by element, so the order of the entries is part of what is checked, not
// just their content. Numeric codes arrive as text, for example 203 as "203" and -1 as "-1".
TEST(EnumCases, SelectionLists) {
    EXPECT_EQ(Pairs(TEnum::DPIImpressoraGetList()),
              (PairList{{"203", "203 - DPI"}, {"300", "300 - DPI"}, {"600", "600 - DPI"}}));
    EXPECT_EQ(Pairs(TEnum::BancoDadosGetList()),
              (PairList{{"-1", "Nenhum"}, {"0", "Oracle"}, {"1", "PostgreSQL"}, {"2", "ODBC"}, {"3", "OraClient"}}));
    EXPECT_EQ(Pairs(TEnum::ModeloImpressoraGetList()),
              (PairList{{"Nenhuma", "Nenhuma"}, {"Daruma", "Daruma"}, {"Epson", "Epson"}, {"Bematech", "Bematech"}}));
    EXPECT_EQ(Pairs(TEnum::PortaVirtualImpressoraGetList()), (PairList{{"XPSPort:", "Microsoft XPS Document Writer"},
                                                                       {"PORTPROMPT:", "Microsoft Print to PDF"},
                                                                       {"SHRFAX:", "Microsoft Shared Fax"},
                                                                       {"PDF_REDIRECT_PORT:", "PDF reDirect Pro"},
                                                                       {"FOXIT_Reader:", "Foxit Reader PDF Printer"},
                                                                       {"nul:", "Send to Microsoft OneNote 16"},
                                                                       {"file:", "Impressão em arquivo"},
                                                                       {"cups-pdf:", "Impressora PDF virtual"}}));
    const auto funcionalidades = Pairs(TEnum::FuncionalidadeFiscoraGetList());
    // front() and back() are undefined on an empty vector, so a wrong size has to stop the test
    // here. For this long list only the size and the two ends are compared.
    ASSERT_EQ(funcionalidades.size(), 15u);
    EXPECT_EQ(funcionalidades.front(), (std::pair<std::string, std::string>{"", "Requisito Inválido/Não Definido"}));
    EXPECT_EQ(funcionalidades.back(),
              (std::pair<std::string, std::string>{"PERMITIR_TROCO_TEF", "Permitir Troco com TEF"}));
    // These codes are 0 and 1, not the 1 and 2 that AmbienteSEFAZFromCodigo reads; a value chosen
    // from this list must not be passed to that reader.
    EXPECT_EQ(Pairs(TEnum::AmbienteSEFAZGetList()), (PairList{{"0", "Produção"}, {"1", "Homologação"}}));
}

TEST(EnumCases, InvalidEnumeratorIsABusinessException) {
    try {
        TEnum::SituacaoOrcFromStr("a");
        // Reached only if the conversion returns. Without this line the test would then pass,
        // since no expectation would have run.
        ADD_FAILURE() << "no exception";
    } catch (const TKorvelException& e) {
        // The error is caught by its base class, yet it must still report its own class name, so a
        // handler for TKorvelException can tell which error it holds.
        EXPECT_EQ(e.ClassName(), "EEnumeradorInvalido");
        EXPECT_EQ(e.Message(), "Valor de enumerador \"a\" inválido para TEnumSituacaoOrc.");
    }
}

// An int selects the constructor that formats the code in decimal, without padding; a string is
// stored as given. Lists built from numbers and from text therefore hold the same kind of Valor.
TEST(EnumCases, ParListaFromAnInteger) {
    EXPECT_EQ(TParLista(-1, "Nenhum").Valor, "-1");
    EXPECT_EQ(TParLista(600, "600 - DPI").Valor, "600");
    EXPECT_EQ(TParLista(std::string("A"), "x").Valor, "A");
}

} // namespace
} // namespace korvel::test

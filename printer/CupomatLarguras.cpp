/*
 * Limits what is written into caller buffers by one table of widths, keyed by export and argument.
 * CopiaResposta looks the width up, converts the text to the caller's encoding, cuts it and ends
 * it with a NUL. The table is constant, so lookups share no changing state.
 */
#include "printer/CupomatLarguras.h"

#include "platform/rtl/Exception.h"
#include "platform/rtl/ExportText.h"

#include <array>
#include <cstring>

namespace {

// An export with several answers has one row for each, as Korvel_FI_CGC_IE has for "cnpj" and
// "ie". The array size must follow the rows: too small does not compile, too large leaves blank
// entries at the end. Raising a width makes callers need larger buffers.
constexpr std::array<TLarguraResposta, 45> Larguras = {{
    {"Korvel_RetornoImpressora", "mensagem", 200},
    {"Korvel_FI_VersaoDll", "versao", 20},
    {"Korvel_Versao", "versao", 20},
    {"Korvel_FI_SubTotal", "subtotal", 14},
    {"Korvel_FI_NumeroCupom", "numero", 10},
    {"Korvel_FI_NumeroSerie", "numero", 20},
    {"Korvel_FI_NumeroSerieMFD", "numero", 20},
    {"Korvel_FI_CNPJMFD", "cnpj", 20},
    {"Korvel_FI_CGC_IE", "cnpj", 20},
    {"Korvel_FI_CGC_IE", "ie", 20},
    {"Korvel_FI_NumeroIntervencoes", "numero", 6},
    {"Korvel_FI_ContadorCupomFiscalMFD", "contador", 6},
    {"Korvel_FI_NumeroCaixa", "numero", 4},
    {"Korvel_FI_DataHoraImpressora", "data", 6},
    {"Korvel_FI_DataHoraImpressora", "hora", 6},
    {"Korvel_FI_DataHoraImpressoraSimp", "datahora", 12},
    {"Korvel_FI_DataMovimento", "data", 6},
    {"Korvel_FI_NumeroReducoes", "numero", 4},
    {"Korvel_FI_ContadorRelatoriosGerenciaisMFD", "contador", 6},
    {"Korvel_FI_NumeroOperacoesNaoFiscais", "numero", 6},
    {"Korvel_FI_ContadorComprovantesCreditoMFD", "contador", 4},
    {"Korvel_FI_VerificaTruncamento", "flag", 1},
    {"Korvel_FI_VersaoFirmware", "versao", 4},
    {"Korvel_FI_VersaoFirmwareMFD", "versao", 20},
    {"Korvel_FI_DataHoraGravacaoUsuarioSWBasicoMFAdicional", "datahora", 19},
    {"Korvel_FI_ModeloImpressora", "modelo", 20},
    {"Korvel_FI_MarcaModeloTipoImpressoraMFD", "marca", 20},
    {"Korvel_FI_MarcaModeloTipoImpressoraMFD", "modelo", 20},
    {"Korvel_FI_GrandeTotal", "total", 18},
    {"Korvel_FI_Cancelamentos", "total", 18},
    {"Korvel_FI_Descontos", "total", 18},
    {"Korvel_FI_Acrescimos", "total", 18},
    {"Korvel_FI_RetornoAliquotas", "aliquotas", 79},
    {"Korvel_FI_VerificaIndiceAliquotasIss", "indices", 50},
    {"Korvel_FI_ValorFormaPagamento", "valor", 18},
    {"Korvel_FI_ValorFormaPagamentoMFD", "valor", 18},
    {"Korvel_FI_VerificaFormasPagamento", "formas", 1160},
    {"Korvel_FI_VerificaFormasPagamentoMFD", "formas", 920},
    {"Korvel_FI_VerificaTotalizadoresNaoFiscais", "totalizadores", 399},
    {"Korvel_FI_VerificaTotalizadoresNaoFiscaisMFD", "totalizadores", 399},
    {"Korvel_FI_VerificaTotalizadoresParciaisMFD", "totalizadores", 1001},
    {"Korvel_FI_DadosUltimaReducao", "dados", 648},
    {"Korvel_FI_DataHoraReducao", "data", 6},
    {"Korvel_FI_DataHoraReducao", "hora", 12},
    {"Korvel_FI_LeituraChequeMFD", "cmc7", 34},
}};

} // namespace

// A view of the static table, not a copy; it stays valid as long as the library is loaded.
std::span<const TLarguraResposta> TabelaLarguras() {
    return Larguras;
}

// Both names must match exactly and the first matching row wins, so a pair should appear once.
int LarguraResposta(std::string_view pExport, std::string_view pArgumento) {
    for (const auto& l : Larguras)
        if (l.Export == pExport && l.Argumento == pArgumento)
            return l.Largura;
    // A misspelt name raises instead of falling back to some width, since a wrong one could
    // overrun the caller's buffer.
    throw Exception("Largura de resposta não documentada: " + std::string(pExport) + " " + std::string(pArgumento));
}

void CopiaResposta(char* pBuffer, const std::string& pTexto, std::string_view pExport, std::string_view pArgumento) {
    // Looked up before the null test, so an unknown pair raises even when there is no buffer to
    // fill.
    const auto largura = static_cast<size_t>(LarguraResposta(pExport, pArgumento));
    if (pBuffer == nullptr)
        return;
    // Converted before the cut because the width counts Windows-1252 bytes, one per character.
    // "não" takes four bytes in UTF-8 and three here; cutting first could split a letter.
    const std::string bytes = ExportResultBytes(pTexto);
    const size_t n = std::min(bytes.size(), largura);
    std::memcpy(pBuffer, bytes.data(), n);
    // n is at most the width, so with width 14 the NUL lands at index 14 at the latest, the last
    // of the 15 bytes provided. A shorter answer is not filled up.
    pBuffer[n] = '\0';
}

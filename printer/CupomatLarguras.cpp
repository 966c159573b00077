#include "printer/CupomatLarguras.h"

#include "platform/rtl/Exception.h"
#include "platform/rtl/ExportText.h"

#include <array>
#include <cstring>

namespace {

constexpr std::array<TLarguraResposta, 4> Larguras = {{
    {"Korvel_RetornoImpressora", "mensagem", 200},
    {"Korvel_FI_VersaoDll", "versao", 20},
    {"Korvel_Versao", "versao", 20},
    {"Korvel_FI_SubTotal", "subtotal", 14},
}};

} // namespace

std::span<const TLarguraResposta> TabelaLarguras() {
    return Larguras;
}

int LarguraResposta(std::string_view pExport, std::string_view pArgumento) {
    for (const auto& l : Larguras)
        if (l.Export == pExport && l.Argumento == pArgumento)
            return l.Largura;
    throw Exception("Largura de resposta não documentada: " + std::string(pExport) + " " + std::string(pArgumento));
}

void CopiaResposta(char* pBuffer, const std::string& pTexto, std::string_view pExport, std::string_view pArgumento) {
    const auto largura = static_cast<size_t>(LarguraResposta(pExport, pArgumento));
    if (pBuffer == nullptr)
        return;
    const std::string bytes = ExportResultBytes(pTexto);
    const size_t n = std::min(bytes.size(), largura);
    std::memcpy(pBuffer, bytes.data(), n);
    pBuffer[n] = '\0';
}

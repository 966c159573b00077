/*
 * Converts the Bloco X enumerations to the texts the documents write, and reads two of them back
 * from letters. One table holds all the pairs; the public functions only cast between their enum
 * type and the table's integer, and a private tag picks the rows of the right enumeration. Each
 * number must therefore stay equal to the position of its enumerator in the header.
 */
#include "fiscal/paf/blocox/ACBrBlocoX_Enumeradores.h"

#include "platform/rtl/StrUtils.h"

namespace {

enum class TEnumeracao { TipoCodigo, SitTributaria, Ippt };

// Every enumeration, values first to last: the text the documents write and the letter it is read from.
constexpr struct {
    TEnumeracao Enumeracao;
    int Valor;
    const char* Texto;
    const char* Letra;
} Textos[] = {
    {TEnumeracao::TipoCodigo, 0, "GTIN", ""},
    {TEnumeracao::TipoCodigo, 1, "EAN", ""},
    {TEnumeracao::TipoCodigo, 2, "Proprio", ""},
    {TEnumeracao::SitTributaria, 0, "Isento", "I"},
    {TEnumeracao::SitTributaria, 1, "Nao tributado", "N"},
    {TEnumeracao::SitTributaria, 2, "Substituicao tributaria", "F"},
    {TEnumeracao::SitTributaria, 3, "Tributado pelo ICMS", "T"},
    {TEnumeracao::SitTributaria, 4, "Tributado pelo ISSQN", "S"},
    {TEnumeracao::Ippt, 0, "Proprio", "P"},
    {TEnumeracao::Ippt, 1, "Terceiros", "T"},
};

std::string Texto(TEnumeracao pEnumeracao, int pValor) {
    for (const auto& t : Textos)
        if (t.Enumeracao == pEnumeracao && t.Valor == pValor)
            return t.Texto;
    // Reached only by a value with no row, such as an enumerator added to the header but not to
    // the table.
    return "";
}

// The tag keeps equal letters apart: "t" gives 3 (stTributado) for the tax situation but 1
// (ipptTerceiros) for the IPPT.
int PelaLetra(TEnumeracao pEnumeracao, std::string_view pLetra) {
    for (const auto& t : Textos)
        if (t.Enumeracao == pEnumeracao && SameText(pLetra, t.Letra))
            return t.Valor;
    return 0;
}

} // namespace

std::string TipoCodigoToStr(TACBrBlocoX_TipoCodigo pTipo) {
    return Texto(TEnumeracao::TipoCodigo, static_cast<int>(pTipo));
}

std::string SitTributariaToStr(TACBrBlocoX_SitTributaria pSituacao) {
    return Texto(TEnumeracao::SitTributaria, static_cast<int>(pSituacao));
}

TACBrBlocoX_SitTributaria StrToSitTributaria(std::string_view pLetra) {
    return static_cast<TACBrBlocoX_SitTributaria>(PelaLetra(TEnumeracao::SitTributaria, pLetra));
}

std::string IpptToStr(TACBrBlocoX_Ippt pIppt) {
    return Texto(TEnumeracao::Ippt, static_cast<int>(pIppt));
}

TACBrBlocoX_Ippt StrToIppt(std::string_view pLetra) {
    return static_cast<TACBrBlocoX_Ippt>(PelaLetra(TEnumeracao::Ippt, pLetra));
}

#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// The domain model has its own TPoliticaFrete (a code reference); this is the sales program's full policy.
namespace vendalo {

// Kind of a freight policy; its letter is stored in DFRE_TIPCOB.
enum TEnumTipoCobrancaFrete : uint8_t {
    tcfValorVenda = 0,    // V
    tcfPorEntrega = 1,    // E
    tcfPorPeso = 2,       // P
    tcfPorQuantidade = 3, // Q
    tcfPorRegiao = 4,     // R
};

// Freight policy of a vehicle, filled from its TD_FRE row.
class TPoliticaFrete {
public:
    double ValorPorPeso = 0;       // DFRE_VALPES
    double MinimoDesconto = 0;     // DFRE_MINDES
    double ValorPorQuantidade = 0; // DFRE_VALQTD
    double PercentualVenda = 0;    // DFRE_PERVEN
    double ValorPorEntrega = 0;    // DFRE_VALENT
    double PercentualDesconto = 0; // DFRE_PERDES
    double FreteMinimo = 0;        // DFRE_FREMIN
    int Codigo = 0;                // CODTAB
    std::string Descricao;         // DESFRE
    TEnumTipoCobrancaFrete TipoCobranca = tcfValorVenda;
    std::string Ativo; // FREATI as stored

    // Kind from the first letter of DFRE_TIPCOB; any other letter is the sale-value kind.
    static TEnumTipoCobrancaFrete TipoPoliticaDeTexto(std::string_view texto);
};

} // namespace vendalo

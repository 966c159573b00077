#pragma once

#include <array>
#include <string_view>

inline constexpr std::string_view cMunicipioExterior = "EXTERIOR";
inline constexpr std::string_view cUFExterior = "EX";
inline constexpr std::string_view cVersaoLayoutNFe = "4.00";

// Position of a state in the per-state tables.
inline constexpr std::array<std::string_view, 27> cListaUF = {"AC", "AL", "AM", "AP", "BA", "CE", "DF", "ES", "GO",
                                                              "MA", "MG", "MS", "MT", "PA", "PB", "PE", "PI", "PR",
                                                              "RJ", "RN", "RO", "RR", "RS", "SC", "SE", "SP", "TO"};

struct TDBRegrasValidacao {
    std::string_view Codigo;
    std::string_view Mensagem;
};

// Raised by a trigger of the middleware store as Codigo + " - " + Mensagem.
inline constexpr TDBRegrasValidacao cRegrasValidacao = {"RV-00001",
                                                        "Guarda autorizada não pode ter alterada, apenas cancelada."};

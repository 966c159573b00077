/*
 * Takes the version code from the program's identity and derives the printed label from it.
 */
#include "sales/foundation/VersaoPrograma.h"

#include "shared/system/KVUIdentidadePrograma.h"

std::string CodigoVersaoPrograma() {
    return IdentidadePrograma().VersaoBanco;
}

std::string RotuloVersaoPrograma() {
    const std::string codigo = CodigoVersaoPrograma();
    // The size test keeps an empty code from reaching substr(1, 2), which would throw
    // std::out_of_range.
    return "Versão " + codigo.substr(0, 1) + "." + (codigo.size() > 1 ? codigo.substr(1, 2) : std::string());
}

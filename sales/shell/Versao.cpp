/*
 * Derives the program's module name, version digits and identifier from the one identity that
 * IdentidadeVendalo() returns.
 */
#include "sales/shell/Versao.h"

#include "shared/system/KVUIdentidadePrograma.h"

std::string NomeModulo() {
    return PalavraProduto(IdentidadeVendalo());
}

std::string VersaoExecutavel() {
    return IdentidadeVendalo().DigitosVersao;
}

std::string IdentificadorSistema() {
    return IdentidadeVendalo().NomeSemBrancos;
}

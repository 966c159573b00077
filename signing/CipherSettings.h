#pragma once

#include <array>
#include <cstdint>
#include <string>

// Settings of the file store, the attachment cipher, the text scrambler and the container, kept in
// the signing settings file beside the default keys.

// CHAVE_ANEXO: the passphrase of the ".cps" attachments, 31 letters and digits.
std::string ChaveAnexo();

// SENHA_COMPACT: the fixed ten digits written in every container entry.
std::string SenhaCompact();

// EMBARALHA_PERMUTACAO: six distinct digits 1 to 6; digit i of the result is digit
// Permutacao[i] of the six code digits. EMBARALHA_SEQUENCIA: three distinct digits 1 to 3;
// the i-th written number is the Sequencia[i]-th two-digit number of the rearranged digits.
struct TEmbaralhamento {
    std::array<int, 6> Permutacao{};
    std::array<int, 3> Sequencia{};
};
TEmbaralhamento EmbaralhamentoTexto();

// LIMITE_ARQUIVO: the most bytes a file named by a caller may hold to be digested, signed or enciphered
// (1073741824, 1 GiB, when absent or when there is no settings file); a larger file is refused.
std::uint64_t LimiteArquivo();

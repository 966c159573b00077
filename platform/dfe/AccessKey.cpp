/*
 * Builds, checks and takes apart the 44-digit access key. Gerar and ComTipoEmissao join 43 digits
 * and append the computed check digit, while FromText accepts a ready key only if its digit
 * agrees. The getters read fixed positions through Campo without checking again, so they depend on
 * these three functions to pass complete keys to the private constructor.
 */
#include "platform/dfe/AccessKey.h"

#include "platform/dfe/DFeError.h"
#include "platform/rtl/StrUtils.h"

#include <fmt/format.h>

#include <algorithm>

namespace {

// Pads with zeros on the left: 7 in width 3 gives "007". A value of 1000 is refused there, because
// a wider part would shift everything after it.
std::string Parte(const char* nome, long valor, int largura) {
    if (valor < 0 || std::to_string(valor).size() > static_cast<size_t>(largura))
        throw EDFeError(fmt::format("Chave de acesso: {} {} não cabe em {} dígitos.", nome, valor, largura));
    return fmt::format("{:0{}}", valor, largura);
}

} // namespace

// Expects digits only; callers check that first. For a text ending in "12" after zeros the sum is
// 2 x 2 + 1 x 3 = 7, and the digit 11 - 7 = 4.
int TChaveNFe::CalcularDigito(std::string_view digitos43) {
    int soma = 0, peso = 2;
    for (auto it = digitos43.rbegin(); it != digitos43.rend(); ++it) {
        soma += (*it - '0') * peso;
        peso = peso == 9 ? 2 : peso + 1;
    }
    const int resto = soma % 11;
    return resto < 2 ? 0 : 11 - resto;
}

bool TChaveNFe::Valida(std::string_view chave) {
    // The length is tested first, since the later tests read position 43.
    return chave.size() == 44 && IsDigitText(chave) && CalcularDigito(chave.substr(0, 43)) == chave[43] - '0';
}

TChaveNFe TChaveNFe::Gerar(int cUF, int ano, int mes, std::string_view cnpjCpf, int modelo, int serie, int numero,
                           int tpEmis, int codigo) {
    if (cnpjCpf.empty() || cnpjCpf.size() > 14 || !IsDigitText(cnpjCpf))
        throw EDFeError(fmt::format("Chave de acesso: CNPJ ou CPF \"{}\" inválido.", cnpjCpf));
    if (mes < 1 || mes > 12)
        throw EDFeError(fmt::format("Chave de acesso: mês {} inválido.", mes));
    // 2024 becomes "24", and a CPF of 11 digits gets three zeros in front to fill the 14 places.
    std::string chave = Parte("cUF", cUF, 2) + Parte("ano", ano % 100, 2) + Parte("mês", mes, 2) +
                        std::string(14 - cnpjCpf.size(), '0') + std::string(cnpjCpf) + Parte("modelo", modelo, 2) +
                        Parte("série", serie, 3) + Parte("número", numero, 9) + Parte("tpEmis", tpEmis, 1) +
                        Parte("código", codigo, 8);
    chave += static_cast<char>('0' + CalcularDigito(chave));
    return TChaveNFe(std::move(chave));
}

TChaveNFe TChaveNFe::FromText(std::string_view chave) {
    std::string_view digitos = chave;
    // Only unaccented letters at the front are dropped; blanks or punctuation make the length or
    // digit test fail.
    while (!digitos.empty() &&
           ((digitos.front() >= 'A' && digitos.front() <= 'Z') || (digitos.front() >= 'a' && digitos.front() <= 'z')))
        digitos.remove_prefix(1);
    if (digitos.size() != 44 || !IsDigitText(digitos))
        throw EDFeError(fmt::format("Chave de acesso \"{}\" inválida: não tem 44 dígitos.", chave));
    const int digito = CalcularDigito(digitos.substr(0, 43));
    if (digito != digitos[43] - '0')
        throw EDFeError(
            fmt::format("Chave de acesso \"{}\" inválida: o dígito verificador deveria ser {}.", chave, digito));
    return TChaveNFe(std::string(digitos));
}

TChaveNFe TChaveNFe::ComTipoEmissao(int tpEmis) const {
    // 34 digits, the new form and the 8 of the code make 43; the old check digit is left out.
    std::string chave = FChave.substr(0, 34) + Parte("tpEmis", tpEmis, 1) + FChave.substr(35, 8);
    chave += static_cast<char>('0' + CalcularDigito(chave));
    return TChaveNFe(std::move(chave));
}

// The widest field read this way has 9 digits, which fits an int of 32 bits.
int TChaveNFe::Campo(size_t inicio, size_t tamanho) const {
    int valor = 0;
    for (size_t i = inicio; i < inicio + tamanho; ++i)
        valor = valor * 10 + (FChave[i] - '0');
    return valor;
}

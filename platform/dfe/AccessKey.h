#pragma once

#include <string>
#include <string_view>

// The 44-digit access key of an NF-e, NFC-e or CF-e: cUF (2), AAMM (4), CNPJ or CPF of the issuer (14), model
// (2), series (3), number (9), emission form (1), numeric code (8) and the check digit.
class TChaveNFe {
public:
    // Builds a key from its parts; each part must fit its width. The check digit is computed.
    static TChaveNFe Gerar(int cUF, int ano, int mes, std::string_view cnpjCpf, int modelo, int serie, int numero,
                           int tpEmis, int codigo);
    // Splits a key of 44 digits, with or without a prefix of letters ("NFe", "CFe"); a key of another length,
    // with other characters or with a wrong check digit is refused with EDFeError naming it.
    static TChaveNFe FromText(std::string_view chave);

    // Modulo 11 of the first 43 digits: weights 2 to 9 from the right; a remainder of 0 or 1 gives 0.
    static int CalcularDigito(std::string_view digitos43);
    static bool Valida(std::string_view chave);

    // The same key with another emission form (position 35) and its new check digit.
    TChaveNFe ComTipoEmissao(int tpEmis) const;

    const std::string& Chave() const { return FChave; }
    int cUF() const { return Campo(0, 2); }
    int Ano() const { return Campo(2, 2); } // two digits
    int Mes() const { return Campo(4, 2); }
    std::string CNPJCPF() const { return FChave.substr(6, 14); }
    int Modelo() const { return Campo(20, 2); }
    int Serie() const { return Campo(22, 3); }
    int Numero() const { return Campo(25, 9); }
    int TipoEmissao() const { return Campo(34, 1); }
    std::string Codigo() const { return FChave.substr(35, 8); }
    int Digito() const { return Campo(43, 1); }

private:
    explicit TChaveNFe(std::string chave) : FChave(std::move(chave)) {}
    int Campo(size_t inicio, size_t tamanho) const;
    std::string FChave;
};

#pragma once

#include <string>

// The identification parts of the Bloco X component.

// The PAF-ECF program and its developer.
class TACBrBlocoX_PafEcf {
public:
    std::string Versao;
    std::string NumeroCredenciamento;
    std::string NomeComercial;
    std::string NomeEmpresarialDesenvolvedor;
    std::string CnpjDesenvolvedor;
};

// The establishment that uses the ECF.
class TACBrBlocoX_Estabelecimento {
public:
    std::string Cnpj;
    std::string Ie;
    std::string NomeEmpresarial;
};

class TACBrBlocoX_ECF {
public:
    std::string Versao;
    std::string NumeroCredenciamento;
    std::string NumeroFabricacao;
    std::string Modelo;
    std::string Marca;
    std::string Caixa;
    std::string Tipo;
};

#pragma once

#include <string>

// The software house's identification, a setting of the deployment: section [Desenvolvedor] of the
// library's settings file (fiscora.ini). Read when made; a missing file or value raises naming it.
class TDesenvolvedorPAF {
public:
    // The library's settings file.
    TDesenvolvedorPAF();
    explicit TDesenvolvedorPAF(const std::string& pArquivo);

    static constexpr const char* Secao = "Desenvolvedor";

    std::string CNPJ;
    std::string IE;
    std::string IM; // may be blank
    std::string RazaoSocial;
    std::string UF;
    std::string Endereco;    // street and number
    std::string Complemento; // may be blank
    std::string Bairro;
    std::string Cidade;
    std::string Telefone;
    std::string Contato;
};

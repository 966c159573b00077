#pragma once

#include <string>

// Texts that name a record inside a validation message.
class TIdentificacoes {
public:
    // "Parceiro " + branch + "/" + code without surrounding blanks.
    static std::string GetIdentificacaoParceiro(const std::string& filial, const std::string& codigo);
    // "Embalagem " + unit abbreviation of the package's unit.
    static std::string GetIdentificacaoEmbalagem(const std::string& siglaMedida);
    // "(Sigla) Unidade de medida: " + abbreviation + "/" + "Descrição: " + description.
    static std::string GetIdentificacaoMedida(const std::string& sigla, const std::string& descricao);
};

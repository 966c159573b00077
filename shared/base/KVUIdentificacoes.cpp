/*
 * Builds record names by plain concatenation; only the partner's code is trimmed, so branch, unit
 * and description keep any blanks they arrive with.
 */
#include "shared/base/KVUIdentificacoes.h"

#include "platform/rtl/StrUtils.h"

std::string TIdentificacoes::GetIdentificacaoParceiro(const std::string& filial, const std::string& codigo) {
    return "Parceiro " + filial + "/" + Trim(codigo);
}

std::string TIdentificacoes::GetIdentificacaoEmbalagem(const std::string& siglaMedida) {
    return "Embalagem " + siglaMedida;
}

std::string TIdentificacoes::GetIdentificacaoMedida(const std::string& sigla, const std::string& descricao) {
    return "(Sigla) Unidade de medida: " + sigla + "/" + "Descrição: " + descricao;
}

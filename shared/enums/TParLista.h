#pragma once

#include <string>
#include <vector>

// One (code, description) pair of a selection list.
class TParLista {
public:
    TParLista(const std::string& pValor, const std::string& pDescricao) : Valor(pValor), Descricao(pDescricao) {}
    // The code in decimal, a minus sign for negative numbers.
    TParLista(int pValor, const std::string& pDescricao) : Valor(std::to_string(pValor)), Descricao(pDescricao) {}

    std::string Valor;
    std::string Descricao;
};

// The list a GetList operation returns; it owns its pairs.
using TParListaList = std::vector<TParLista>;

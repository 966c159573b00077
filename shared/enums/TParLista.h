#pragma once

#include <string>
#include <utility>
#include <vector>

// One (code, description) pair of a selection list.
class TParLista {
public:
    TParLista(std::string pValor, std::string pDescricao)
        : Valor(std::move(pValor)), Descricao(std::move(pDescricao)) {}
    // The code in decimal, a minus sign for negative numbers.
    TParLista(int pValor, std::string pDescricao) : Valor(std::to_string(pValor)), Descricao(std::move(pDescricao)) {}

    std::string Valor;
    std::string Descricao;
};

// The list a GetList operation returns; it owns its pairs.
using TParListaList = std::vector<TParLista>;

#pragma once

#include "shared/domain/KVUUsuario.h"
#include "shared/enums/KVUEnumeradores.h"

#include <memory>
#include <string>

// A stored formula (SQL text or printing rule) the checkout runs; it owns its authoriser.
class TFormula {
public:
    TFormula() : Autorizador(std::make_unique<TUsuario>()) {}

    TEnumFormulaUso Uso = TEnumFormulaUso::TEnumFormulaUsoDiversas;
    std::string Chave;
    std::string Descricao;
    std::unique_ptr<TUsuario> Autorizador;
    bool Ativa = false;
    std::string Conteudo;
    bool Validacao = false;
};

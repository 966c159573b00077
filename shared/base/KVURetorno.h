#pragma once

#include <string>

enum TEnumRetorno { tfErro = 0, tfErroRegistrado = 1, tfOk = 2, tfJaExiste = 3, tfNaoExiste = 4 };

// Result of save and lock operations; Mensagem is empty on success.
struct TRetorno {
    TEnumRetorno Tipo = tfErro;
    std::string Mensagem;
};

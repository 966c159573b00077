#pragma once

#include "shared/base/KVUFuncoes.h"
#include "shared/base/KVURetorno.h"

#include <exception>
#include <string>

// The results of the vault DAO's writes, shared by the files of TGuardaDAO.
namespace guardadao {

inline TRetorno Ok() {
    TRetorno r;
    r.Tipo = tfOk;
    return r;
}

// tfErro with the prefix and the error's text, also written to the plain log.
inline TRetorno Erro(const std::string& pPrefixo, const std::exception& e) {
    TRetorno r;
    r.Tipo = tfErro;
    r.Mensagem = pPrefixo + e.what();
    GravaLog(r.Mensagem, true);
    return r;
}

} // namespace guardadao

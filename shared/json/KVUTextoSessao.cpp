#include "shared/json/KVUTextoSessao.h"

#include "signing/SigningSession.h"
#include "signing/TextConnectionCipher.h"

std::string CriptografaTextoSessao(const std::string& pTexto) {
    if (pTexto.empty())
        return std::string();
    const int id = Conecta();
    return CifraTextoConexao(id, HashConexao(id, 0), pTexto);
}

std::string DescriptografaTextoSessao(const std::string& pTexto) {
    if (pTexto.empty())
        return std::string();
    const int id = Conecta();
    return DecifraTextoConexao(id, HashConexao(id, 0), pTexto);
}

#pragma once

#include "shared/base/KVURetorno.h"
#include "shared/dao/KVULojaneDAO.h"

#include <memory>
#include <string>

class TUsuario;

// Users of the back office (KV_USU). The stored password is written, never read back.
class TUsuarioDAO : public TLojaneDAO {
public:
    explicit TUsuarioDAO(TConexaoLojaneBancoDAO* pDB) : TLojaneDAO(pDB) {}

    // None when the key has no row.
    std::unique_ptr<TUsuario> ConsultaUsuario(const std::string& pFilUsu, const std::string& pCodUsu);
    // Raises 'Usuário "<nickname>" não encontrado.' when there is none.
    std::unique_ptr<TUsuario> ConsultaUsuarioPeloApelido(const std::string& pApelido);
    // The user logged on this DAO's connection.
    std::unique_ptr<TUsuario> ConsultaUsuarioConexao();
    // Stores the user's Senha as the caller prepared it; a blank pNovaSenha raises "Senha não pode ser vazia".
    // A failing update is reported and logged, without the password.
    TRetorno TrocaSenha(const TUsuario& pUsuario, const std::string& pNovaSenha);
};

#pragma once

#include "shared/dao/KVUConexaoBancoDAO.h"

#include <string>

// The connection to the middleware store: no version is required of it and it is never in maintenance.
class TConexaoMiddlewareBancoDAO final : public TConexaoBancoDAO {
public:
    // Connected, or raises (the failure logged to the plain log).
    TConexaoMiddlewareBancoDAO(TQualBanco pTipo, const std::string& pServidor, const std::string& pDatabase,
                               const std::string& pUsuario, const std::string& pSenha);

    void ValidaVersaoBancoDados() override {}
    void CarregaVersaoBancoDados() override {}
    bool BaseDadosEmManutencao() override { return false; }
};

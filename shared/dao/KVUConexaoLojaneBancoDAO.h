#pragma once

#include "shared/dao/KVUConexaoBancoDAO.h"
#include "shared/dao/KVUConfiguracoes.h"
#include "shared/domain/KVUUsuario.h"

#include <memory>
#include <string>

// The back-office connection: writes a signed access-register row in the act of connecting, refuses a
// database older than this build requires, and offers the settings and the connected user.
class TConexaoLojaneBancoDAO : public TConexaoBancoDAO {
public:
    // Connected, or raises (the failure logged to the plain log).
    TConexaoLojaneBancoDAO(TQualBanco pTipo, const std::string& pServidor, const std::string& pDatabase,
                           const std::string& pUsuario, const std::string& pSenha);
    ~TConexaoLojaneBancoDAO() override;

    void Conecta() override;
    void ValidaVersaoBancoDados() override;
    void CarregaVersaoBancoDados() override;
    bool BaseDadosEmManutencao() override;

    // Loaded from KV_CFG on first read and kept.
    TConfiguracoes* Configuracoes();
    void SetConfiguracoes(std::unique_ptr<TConfiguracoes> p) { FConfiguracoes = std::move(p); }
    // The user whose nickname is the connection's user name, loaded on first read; null when none.
    TUsuario* UsuarioLogado();
    void SetUsuarioLogado(std::unique_ptr<TUsuario> p);

private:
    std::unique_ptr<TConfiguracoes> FConfiguracoes;
    std::unique_ptr<TUsuario> FUsuarioLogado;
    bool FUsuarioLido = false;
};

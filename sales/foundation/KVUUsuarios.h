#pragma once

#include <string>

class TDbConnection;

// Users of KV_USU: look-up, password checks and rules, expiry, password change and the maintenance gate.

struct TUsuarioLocalizado {
    bool Encontrado = false;
    std::string Filial;
    std::string Codigo;
};

// An integer text is the external code (CODEXT, zero-padded to ten digits), anything else the nickname in
// upper case; users with a negative SIGNAT are never found.
TUsuarioLocalizado LocalizaUsuario(TDbConnection& pConexao, const std::string& pUsuario);

// The older numeric password code of variant 1 or 2 (SENHA1, SENHA2); empty when the trimmed password,
// branch or code is empty. Computed in 80-bit extended precision.
std::string CodificaSenha(const std::string& pFilial, const std::string& pCodigo, int pVariante,
                          const std::string& pSenha);

struct TValidacaoUsuario {
    bool Aceito = false;
    std::string Filial;
    std::string Codigo;
    std::string Permissoes;
};

// The user is found as LocalizaUsuario finds it; CSENHA (MD5 of the trimmed password) when filled, else
// the two numeric codes.
TValidacaoUsuario ValidaSenhaUsuario(TDbConnection& pConexao, const std::string& pUsuario, const std::string& pSenha);
bool ConfereSenhaUsuario(TDbConnection& pConexao, const std::string& pUsuario, const std::string& pSenha);

// The message of the first password rule broken, empty when the new password is acceptable.
std::string ValidaSenha(TDbConnection& pConexao, const std::string& pApelido, const std::string& pSenha,
                        const std::string& pConfirmacao);

bool SenhaExpirada(TDbConnection& pConexao, const std::string& pApelido);

// Empty when the password was changed in KV_USU and, where the nickname is also a database user, in the
// database; else the error text.
std::string AlteraSenha(TDbConnection& pConexao, const std::string& pApelido, const std::string& pNovaSenha);

bool ExisteUsuarioBanco(TDbConnection& pConexao, const std::string& pNome);

// True when the program must not go on: maintenance (KV_IDF.MANUT 'T') or a failed check; shows why.
bool VerificaManutencao(TDbConnection& pConexao);

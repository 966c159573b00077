#pragma once

#include <string>

// The detail of a failed connection test: one line per missing argument (the database only for kind
// "PG"), each after CR LF; without any, the refused-login line or the error message after CR LF.
std::string DetalheErroConexao(const std::string& pServidor, const std::string& pBanco, const std::string& pTipo,
                               const std::string& pUsuario, const std::string& pSenha, const std::string& pMensagem);

// Connects with the user name in upper case, writes the access row when pRegistra is "T", opens the
// probe query and disconnects. "" when all went well, else a text beginning with "Erro ao ".
std::string TestaConexaoBanco(const std::string& pServidor, const std::string& pBanco, const std::string& pTipo,
                              const std::string& pUsuario, const std::string& pSenha, const std::string& pRegistra);

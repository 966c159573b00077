#pragma once

#include <string>

class TDbQuery;

// SQL from files the caller names, run with the caller's credentials: scripts with XML answers,
// single statements and the asynchronous query. Each answers its message or its failure text.

std::string ConsultarNoBanco(const std::string& pServidor, const std::string& pBanco, const std::string& pTipo,
                             const std::string& pUsuario, const std::string& pSenha, const std::string& pArqSQL,
                             const std::string& pArqRetorno, const std::string& pRegistra);

std::string ExecutarNoBanco(const std::string& pServidor, const std::string& pBanco, const std::string& pTipo,
                            const std::string& pUsuario, const std::string& pSenha, const std::string& pTipoExecucao,
                            const std::string& pArqSQL, const std::string& pRegistra);

std::string ConsultarNoBancoAssinc(const std::string& pServidor, const std::string& pBanco, const std::string& pTipo,
                                   const std::string& pUsuario, const std::string& pSenha, const std::string& pArqSQL,
                                   const std::string& pPathRetorno, const std::string& pRegistra);

// An EXECUTE statement in the call form of the server kind.
std::string PreparaComandoExecute(const std::string& pComando, const std::string& pTipoServidor);

// A statement that evaluates pTexto on the library connection's provider.
std::string MontaChamadaFuncao(const std::string& pTexto);

// Writes the rows of the open query to pArqRetorno as an XML dataset; answers the row-count message
// or a failure text (logged). Never throws.
std::string SalvaConsultaXML(TDbQuery& pQuery, const std::string& pArqRetorno) noexcept;

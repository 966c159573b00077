#pragma once

#include <functional>
#include <string>

// A result text for the caller: a new block of the library's arena holding the Windows-1252 bytes
// and the zero byte. It stays valid until the library is unloaded; nobody frees it. Never throws.
const char* NovoResultado(const std::string& pTexto) noexcept;

// The steps of one export, arguments converted inside; the text they answer is the result.
using TPassosExportacao = std::function<std::string()>;

// Whether the frame writes a failure's text to the log.
enum class TLogFalha { Registra, Omite };

// The common frame of an export: logs pTitulo + " - Início", runs the steps (holding the connection
// lock and disconnecting afterwards when pUsaConexao), logs pTitulo + " - Fim". A failure that escapes
// the steps or the clean-up becomes pFalha, CR LF and its message, logged at nlErro unless pLog says
// otherwise. Never throws.
std::string ExecutaPassos(const std::string& pTitulo, const std::string& pFalha, bool pUsaConexao,
                          const TPassosExportacao& pPassos, TLogFalha pLog = TLogFalha::Registra) noexcept;

// ExecutaPassos with the result handed out as a new block.
const char* ExecutaExportacao(const std::string& pTitulo, const std::string& pFalha, bool pUsaConexao,
                              const TPassosExportacao& pPassos, TLogFalha pLog = TLogFalha::Registra) noexcept;

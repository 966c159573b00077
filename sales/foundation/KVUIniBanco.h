#pragma once

#include "sales/foundation/FuncoesGerais.h"

#include <string>

class TDbConnection;
class TIniFile;

// A user's settings kept in the database (KV_INI, one row per user and module): the lines of the
// program's INI file without the workstation sections [GERAL] and [IMP], each followed by a carriage
// return, single quotes stored as double quotes.

// Stores the settings of the INI file (when the user keeps them in the database) and leaves only the
// workstation sections in the file. Empty on success or when nothing is stored, else "Erro: " + message.
std::string GravaIniBanco(TDbConnection& pConexao, const std::string& pArquivoIni, const std::string& pApelido,
                          const std::string& pFilial, const std::string& pCodigo, const std::string& pModulo);

// Restores the settings from the database into the INI file: the user's own, or those of the user whose
// settings this one takes (that user's nickname replaced by this one's). Same result convention.
std::string LeIniBanco(TDbConnection& pConexao, TIniFile& pIni, const std::string& pApelido, const std::string& pFilial,
                       const std::string& pCodigo, const std::string& pModulo);

// Rewrites the INI file with only the kept sections, each with its values under its header.
void LimpaIniLocal(bool pMantemGeral, bool pMantemImp, const std::string& pArquivo = ObtemArquivoIni());

// The text with every whole-word occurrence of the word (ignoring case) replaced.
std::string SubstituiPalavra(const std::string& pTexto, const std::string& pPalavra, const std::string& pNova);
// True when the word found at the 1-based character position of the text stands alone: no letter, digit
// or "_" right before or right after it.
bool EhPalavraInteira(const std::string& pTexto, const std::string& pPalavra, int pPosicao);

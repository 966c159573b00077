#pragma once

#include "platform/rtl/TStringList.h"

#include <cstdint>
#include <string>

// Files that a caller of the library names: only a regular file is read, of at most [Arquivos]
// LimiteLeitura bytes (268435456 when absent or not above 0); anything else raises EInputFileError with
// a message naming the file.
std::uint64_t LimiteLeituraArquivo();

// The file's bytes.
std::string LeArquivoDoChamador(const std::string& pArquivo);

// Its lines, as TStringList::LoadFromFile reads them (a UTF-8 mark at the start wins over pCodificacao).
void CarregaArquivoDoChamador(TStringList& pLinhas, const std::string& pArquivo,
                              TTextEncoding pCodificacao = TTextEncoding::Win1252);

// The same checks without reading, for a file that another routine reads afterwards.
void ConfereArquivoDoChamador(const std::string& pArquivo);

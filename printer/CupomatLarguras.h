#pragma once

#include <span>
#include <string>
#include <string_view>

// The widest answer each export writes into a caller's buffer, in characters, the NUL not
// counted. The caller provides width + 1 bytes; nothing is written past them. Repeated in README.md.
struct TLarguraResposta {
    std::string_view Export;
    std::string_view Argumento;
    int Largura;
};
std::span<const TLarguraResposta> TabelaLarguras();
// Raises for an export or argument the table does not hold.
int LarguraResposta(std::string_view pExport, std::string_view pArgumento);

// Copies the text as Windows-1252, cut to the documented width, and its NUL; a null buffer is
// left alone.
void CopiaResposta(char* pBuffer, const std::string& pTexto, std::string_view pExport, std::string_view pArgumento);

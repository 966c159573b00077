// Exports of the file, text and mail ciphers. Every text result is released by DllStrFree.

#include "korvel/guardela.h"

#include "signing/FileCipher.h"
#include "signing/TextScrambler.h"
#include "signing/exports/ExportText.h"

extern "C" {

// The file fuzz target reads an empty result as success; with no prefix, an escaped exception
// gives just its message.
char* CriptografaArquivo(const char* pArquivoOrigem, const char* pArquivoDestino) {
    return ExportText("", [&] { return CriptografaArquivo(ExportArg(pArquivoOrigem), ExportArg(pArquivoDestino)); });
}

char* DescriptografaArquivo(int pId, const char* pHashConexao, const char* pArquivoOrigem,
                            const char* pArquivoDestino) {
    return ExportText("", [&] {
        return DescriptografaArquivo(pId, ExportArg(pHashConexao), ExportArg(pArquivoOrigem),
                                     ExportArg(pArquivoDestino));
    });
}

// Null counts as an empty text. ExportArg is left out here on purpose, while
// DescriptografaTextoKorvel below does convert its input.
char* CriptografaTextoKorvel(const char* pTexto) {
    // Scrambled from the bytes as given, so that no character is lost to a conversion.
    return ExportText("ERRO ", [&] { return CriptografaTextoKorvelAnsi(pTexto == nullptr ? "" : pTexto); });
}

char* DescriptografaTextoKorvel(int pId, const char* pHashConexao, const char* pTexto) {
    return ExportText("ERRO ",
                      [&] { return DescriptografaTextoKorvel(pId, ExportArg(pHashConexao), ExportArg(pTexto)); });
}

// A result that is not empty is the path of the stored file. The inner catch is needed because
// ExportText, with its empty prefix, would return the exception's message, which a caller would
// take for such a path. The declared return type lets the empty literal and the routine's result
// leave the same lambda.
char* CriptografaEmail(const char* pPathOrigem, const char* pNomeArquivoOrigem, const char* pPathDestino,
                       const char* pSubDiretorio, const char* pNomeArquivoDestino, int pApagaOrigem) {
    return ExportText("", [&]() -> std::string {
        try {
            return CriptografaEmail(ExportArg(pPathOrigem), ExportArg(pNomeArquivoOrigem), ExportArg(pPathDestino),
                                    ExportArg(pSubDiretorio), ExportArg(pNomeArquivoDestino), pApagaOrigem);
        } catch (const std::exception&) {
            return ""; // its only failure form
        }
    });
}

// Here an escaped failure does carry a prefix, so "Erro: " marks it apart from the empty result of
// success.
char* DescriptografaEmail(int pId, const char* pHashConexao, const char* pArquivo, const char* pArquivoDestino) {
    return ExportText("Erro: ", [&] {
        return DescriptografaEmail(pId, ExportArg(pHashConexao), ExportArg(pArquivo), ExportArg(pArquivoDestino));
    });
}

} // extern "C"

// Exports of the signing library: digests, text and row signatures, EAD records and report signature
// files. Every text result is released by DllStrFree.

#include "korvel/guardela.h"

#include "signing/EAD.h"
#include "signing/ReportSignature.h"
#include "signing/RowSignature.h"
#include "signing/SigningProfile.h"
#include "signing/TextSignature.h"
#include "signing/exports/ExportText.h"

extern "C" {

// A null text is digested as an empty one, since a std::string cannot be built from null.
char* MD5_String(const char* pTexto) {
    // Digest of the bytes as given, so that no byte is lost to a conversion.
    return ExportText("Erro: ", [&] { return MD5_StringAnsi(pTexto == nullptr ? "" : pTexto); });
}

char* MD5_Arquivo(const char* pArquivo) {
    // The inner call reaches the C++ routine of the same name through its converted argument.
    // Passing pArquivo itself would match this export again and recurse without end.
    return ExportText("Erro: ", [&] { return MD5_Arquivo(ExportArg(pArquivo)); });
}

char* AssinaturaTexto(int pId, const char* pHashConexao, const char* pTexto, const char* pCaminhoChavePrivada,
                      int pCodemp) {
    // ExportArg runs inside the lambda, so that a conversion that throws also becomes an "ERRO "
    // text instead of an exception crossing the C boundary. Capturing by reference is sound
    // because ExportText runs the lambda before it returns.
    return ExportText("ERRO ", [&] {
        return AssinaturaTexto(pId, ExportArg(pHashConexao), ExportArg(pTexto), ExportArg(pCaminhoChavePrivada),
                               pCodemp);
    });
}

char* ConfereAssinaturaTexto(const char* pTexto, const char* pAssinatura) {
    return ExportText("Erro: ", [&] { return ConfereAssinaturaTexto(ExportArg(pTexto), ExportArg(pAssinatura)); });
}

char* ConfereAssinaturaTextoUid(int pId, int pCodemp, const char* pTexto, const char* pAssinatura) {
    return ExportText(
        "Erro: ", [&] { return ConfereAssinaturaTextoUid(pId, pCodemp, ExportArg(pTexto), ExportArg(pAssinatura)); });
}

// The last parameter is ignored but keeps its place in the exported signature, which callers are
// built against.
char* AssinaturaArquivo(int pId, const char* pHashConexao, const char* pCaminhoArquivo,
                        const char* pCaminhoChavePrivada, int /*pNaoUsado*/) {
    return ExportText("ERRO ", [&] {
        return AssinaturaArquivo(pId, ExportArg(pHashConexao), ExportArg(pCaminhoArquivo),
                                 ExportArg(pCaminhoChavePrivada));
    });
}

// The third argument is never read or converted, so null will do, as the file fuzz target passes.
char* ConfereAssinaturaArquivo(const char* pCaminhoArquivo, const char* pAssinatura, const char* /*pNaoUsado*/) {
    return ExportText("Erro: ",
                      [&] { return ConfereAssinaturaArquivo(ExportArg(pCaminhoArquivo), ExportArg(pAssinatura)); });
}

// A failure comes back in place of the record, as "ERRO: " and a message, so the caller has to
// tell them apart; the EAD benchmark does so by the record's 259 characters.
char* CalculaRegistroEAD(int pId, const char* pHashConexao, const char* pCaminhoArquivo,
                         const char* pCaminhoChavePrivada) {
    return ExportText("ERRO: ", [&] {
        return CalculaRegistroEAD(pId, ExportArg(pHashConexao), ExportArg(pCaminhoArquivo),
                                  ExportArg(pCaminhoChavePrivada));
    });
}

// An empty result is what the file fuzz target takes for success. The prefix is empty too, so an
// escaped exception gives its bare message.
char* AdicionaRegistroEAD(int pId, const char* pHashConexao, const char* pCaminhoArquivo,
                          const char* pCaminhoChavePrivada, const char* pCaminhoArquivoRegistroEAD) {
    return ExportText("", [&] {
        return AdicionaRegistroEAD(pId, ExportArg(pHashConexao), ExportArg(pCaminhoArquivo),
                                   ExportArg(pCaminhoChavePrivada), ExportArg(pCaminhoArquivoRegistroEAD));
    });
}

char* ConfereRegistroEAD(const char* pCaminhoArquivo, const char* pCaminhoChavePublica) {
    return ExportText("",
                      [&] { return ConfereRegistroEAD(ExportArg(pCaminhoArquivo), ExportArg(pCaminhoChavePublica)); });
}

// Takes no key path, unlike the EAD exports; the fourth argument names the signature file itself,
// apart from the report.
char* AdicionaRegistroASS(int pId, const char* pHashConexao, const char* pCaminhoRelatorio,
                          const char* pCaminhoAssinatura) {
    return ExportText("Erro: ", [&] {
        return AdicionaRegistroASS(pId, ExportArg(pHashConexao), ExportArg(pCaminhoRelatorio),
                                   ExportArg(pCaminhoAssinatura));
    });
}

char* ConfereRegistroASS(const char* pCaminhoRelatorio, const char* pCaminhoAssinatura) {
    return ExportText("Erro: ",
                      [&] { return ConfereRegistroASS(ExportArg(pCaminhoRelatorio), ExportArg(pCaminhoAssinatura)); });
}

// BM_AssinaTabExport finds this export by its name at run time and casts it to a signature of its
// own, so a change to the parameters here would still compile there and fail only when called.
char* AssinaTab(const char* pTab, const char* pTexto, int pID, const char* pHashConexao,
                const char* pCaminhoChavePrivada, int pCodemp) {
    return ExportText("ERRO ", [&] {
        return AssinaTab(ExportArg(pTab), ExportArg(pTexto), pID, ExportArg(pHashConexao),
                         ExportArg(pCaminhoChavePrivada), pCodemp);
    });
}

char* AssinaTabSessao(const char* pTab, const char* pUID_Texto, const char* pUID_Assina, const char* pTexto,
                      const char* pCaminhoChavePrivada) {
    return ExportText("ERRO ", [&] {
        return AssinaTabSessao(ExportArg(pTab), ExportArg(pUID_Texto), ExportArg(pUID_Assina), ExportArg(pTexto),
                               ExportArg(pCaminhoChavePrivada));
    });
}

// Each call makes a new block, even for this fixed kind of text, so each result needs its own
// DllStrFree.
char* VersaoDLL() {
    return ExportText("", [] { return PerfilGuardela().Versao; });
}

// Accepts only the exact pointer an export returned, or null: the block starts ahead of the text,
// so a pointer moved along the text or taken from another allocator would free a wrong address.
void DllStrFree(char* pResultado) {
    ReleaseExportResult(pResultado);
}

} // extern "C"

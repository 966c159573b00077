// Exports of the signing library: sessions, digests, text and row signatures, EAD records and
// report signature files. Every text result is released by DllStrFree.

#include "signing/EAD.h"
#include "signing/ReportSignature.h"
#include "signing/RowSignature.h"
#include "signing/SigningSession.h"
#include "signing/TextSignature.h"
#include "signing/exports/ExportText.h"

#include "platform/rtl/Export.h"

// The C++ session routines carry the same names and parameters, so these two exports take their
// symbol names through an assembler label.
extern "C" KORVEL_EXPORT int ExportConectaEmp(int pCodemp) __asm__("ConectaEmp");
extern "C" KORVEL_EXPORT int ExportConecta() __asm__("Conecta");

extern "C" {

KORVEL_EXPORT char* MD5_String(const char* pTexto) {
    // Digest of the bytes as given, so that no byte is lost to a conversion.
    return ExportText("Erro: ", [&] { return MD5_StringAnsi(pTexto == nullptr ? "" : pTexto); });
}

KORVEL_EXPORT char* MD5_Arquivo(const char* pArquivo) {
    return ExportText("Erro: ", [&] { return MD5_Arquivo(ExportArg(pArquivo)); });
}

int ExportConectaEmp(int pCodemp) {
    try {
        return ConectaEmp(pCodemp);
    } catch (const std::exception&) {
        return 0;
    }
}

int ExportConecta() {
    try {
        return Conecta();
    } catch (const std::exception&) {
        return 0;
    }
}

KORVEL_EXPORT char* AssinaturaTexto(int pId, const char* pHashConexao, const char* pTexto,
                                    const char* pCaminhoChavePrivada, int pCodemp) {
    return ExportText("ERRO ", [&] {
        return AssinaturaTexto(pId, ExportArg(pHashConexao), ExportArg(pTexto), ExportArg(pCaminhoChavePrivada),
                               pCodemp);
    });
}

KORVEL_EXPORT char* ConfereAssinaturaTexto(const char* pTexto, const char* pAssinatura) {
    return ExportText("Erro: ", [&] { return ConfereAssinaturaTexto(ExportArg(pTexto), ExportArg(pAssinatura)); });
}

KORVEL_EXPORT char* ConfereAssinaturaTextoUid(int pId, int pCodemp, const char* pTexto, const char* pAssinatura) {
    return ExportText(
        "Erro: ", [&] { return ConfereAssinaturaTextoUid(pId, pCodemp, ExportArg(pTexto), ExportArg(pAssinatura)); });
}

KORVEL_EXPORT char* AssinaturaArquivo(int pId, const char* pHashConexao, const char* pCaminhoArquivo,
                                      const char* pCaminhoChavePrivada, int /*pNaoUsado*/) {
    return ExportText("ERRO ", [&] {
        return AssinaturaArquivo(pId, ExportArg(pHashConexao), ExportArg(pCaminhoArquivo),
                                 ExportArg(pCaminhoChavePrivada));
    });
}

KORVEL_EXPORT char* ConfereAssinaturaArquivo(const char* pCaminhoArquivo, const char* pAssinatura,
                                             const char* /*pNaoUsado*/) {
    return ExportText("Erro: ",
                      [&] { return ConfereAssinaturaArquivo(ExportArg(pCaminhoArquivo), ExportArg(pAssinatura)); });
}

KORVEL_EXPORT char* CalculaRegistroEAD(int pId, const char* pHashConexao, const char* pCaminhoArquivo,
                                       const char* pCaminhoChavePrivada) {
    return ExportText("ERRO: ", [&] {
        return CalculaRegistroEAD(pId, ExportArg(pHashConexao), ExportArg(pCaminhoArquivo),
                                  ExportArg(pCaminhoChavePrivada));
    });
}

KORVEL_EXPORT char* AdicionaRegistroEAD(int pId, const char* pHashConexao, const char* pCaminhoArquivo,
                                        const char* pCaminhoChavePrivada, const char* pCaminhoArquivoRegistroEAD) {
    return ExportText("", [&] {
        return AdicionaRegistroEAD(pId, ExportArg(pHashConexao), ExportArg(pCaminhoArquivo),
                                   ExportArg(pCaminhoChavePrivada), ExportArg(pCaminhoArquivoRegistroEAD));
    });
}

KORVEL_EXPORT char* ConfereRegistroEAD(const char* pCaminhoArquivo, const char* pCaminhoChavePublica) {
    return ExportText("",
                      [&] { return ConfereRegistroEAD(ExportArg(pCaminhoArquivo), ExportArg(pCaminhoChavePublica)); });
}

KORVEL_EXPORT char* AdicionaRegistroASS(int pId, const char* pHashConexao, const char* pCaminhoRelatorio,
                                        const char* pCaminhoAssinatura) {
    return ExportText("Erro: ", [&] {
        return AdicionaRegistroASS(pId, ExportArg(pHashConexao), ExportArg(pCaminhoRelatorio),
                                   ExportArg(pCaminhoAssinatura));
    });
}

KORVEL_EXPORT char* ConfereRegistroASS(const char* pCaminhoRelatorio, const char* pCaminhoAssinatura) {
    return ExportText("Erro: ",
                      [&] { return ConfereRegistroASS(ExportArg(pCaminhoRelatorio), ExportArg(pCaminhoAssinatura)); });
}

KORVEL_EXPORT char* AssinaTab(const char* pTab, const char* pTexto, int pID, const char* pHashConexao,
                              const char* pCaminhoChavePrivada, int pCodemp) {
    return ExportText("ERRO ", [&] {
        return AssinaTab(ExportArg(pTab), ExportArg(pTexto), pID, ExportArg(pHashConexao),
                         ExportArg(pCaminhoChavePrivada), pCodemp);
    });
}

KORVEL_EXPORT char* AssinaTabSessao(const char* pTab, const char* pUID_Texto, const char* pUID_Assina,
                                    const char* pTexto, const char* pCaminhoChavePrivada) {
    return ExportText("ERRO ", [&] {
        return AssinaTabSessao(ExportArg(pTab), ExportArg(pUID_Texto), ExportArg(pUID_Assina), ExportArg(pTexto),
                               ExportArg(pCaminhoChavePrivada));
    });
}

KORVEL_EXPORT char* VersaoDLL() {
    return ExportText("", [] { return PerfilGuardela().Versao; });
}

KORVEL_EXPORT void DllStrFree(char* pResultado) {
    ReleaseExportResult(pResultado);
}

} // extern "C"

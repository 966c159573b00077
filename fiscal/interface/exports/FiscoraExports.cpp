// Exports of the fiscal library: the connection test, the version and the SQL pass-through. Every result is a block of
// the library's arena, valid until the library is unloaded; there is no release export.

#include "korvel/fiscora.h"

#include "fiscal/edocs/api/KVUNFeAPIRegistro.h"
#include "fiscal/interface/KVUComponentesFiscora.h"
#include "fiscal/interface/KVUConexaoFiscora.h"
#include "fiscal/interface/KVUConsultaBanco.h"
#include "fiscal/interface/KVUResultadoFiscora.h"
#include "fiscal/interface/KVUTestaConexao.h"
#include "fiscal/middleware/KVUInicializacaoBiblioteca.h"

#include "platform/rtl/ExportText.h"
#include "shared/log/KVUKorvelLog.h"
#include "shared/system/KVUFuncoesVersao.h"

#include <cstring>

KORVEL_VERSAO_ARQUIVO(KORVEL_VERSION_MAJOR, KORVEL_VERSION_MINOR, KORVEL_VERSION_PATCH, 0);

namespace {

// The version text has four numbers of up to five digits and three dots.
constexpr std::size_t TamanhoVersao = 23;

__attribute__((constructor)) void CarregaFiscora() {
    try {
        RegistraComponentesFiscora();
        IniciaBibliotecaFiscora();
        RegistraNFeAPI();
    } catch (const std::exception& e) {
        // nothing may leave the loader; the exports still answer their own failures
        RegistraLog("Carga da biblioteca: " + std::string(e.what()), nlErro);
    }
}

} // namespace

extern "C" {

const char* TestaConexao(const char* pServidor, const char* pBanco, const char* pTipo, const char* pUsuario,
                         const char* pSenha, const char* pRegistra) {
    return ExecutaExportacao("TestaConexao", "Erro ao testar a conexão:", true, [&] {
        return TestaConexaoBanco(ExportArg(pServidor), ExportArg(pBanco), ExportArg(pTipo), ExportArg(pUsuario),
                                 ExportArg(pSenha), ExportArg(pRegistra));
    });
}

void Versao(char* pBuffer) {
    const std::string texto =
        ExportResultBytes(ExecutaPassos("Versao", "ERRO [Versao]", false, [] { return ObtemVersaoFiscora(); }));
    if (pBuffer == nullptr)
        return;
    // The caller's buffer holds the longest version text and its zero byte, nothing more.
    const std::size_t n = texto.size() < TamanhoVersao ? texto.size() : TamanhoVersao;
    std::memcpy(pBuffer, texto.data(), n);
    pBuffer[n] = '\0';
}

const char* getVersaoDll() {
    return ExecutaExportacao("getVersaoDll", "ERRO [getVersaoDll]", false, [] { return ObtemVersaoFiscora(); });
}

const char* ConsultarNoBanco(const char* pServidor, const char* pBanco, const char* pTipo, const char* pUsuario,
                             const char* pSenha, const char* pArqSQL, const char* pArqRetorno, const char* pRegistra) {
    return ExecutaExportacao("ConsultarNoBanco", "ERRO: [Consultar no Banco]", true, [&] {
        return ConsultarNoBanco(ExportArg(pServidor), ExportArg(pBanco), ExportArg(pTipo), ExportArg(pUsuario),
                                ExportArg(pSenha), ExportArg(pArqSQL), ExportArg(pArqRetorno), ExportArg(pRegistra));
    });
}

const char* ExecutarNoBanco(const char* pServidor, const char* pBanco, const char* pTipo, const char* pUsuario,
                            const char* pSenha, const char* pTipoExecucao, const char* pArqSQL, const char* pRegistra) {
    return ExecutaExportacao("ExecutarNoBanco", "ERRO: [Executar no Banco]", true, [&] {
        return ExecutarNoBanco(ExportArg(pServidor), ExportArg(pBanco), ExportArg(pTipo), ExportArg(pUsuario),
                               ExportArg(pSenha), ExportArg(pTipoExecucao), ExportArg(pArqSQL), ExportArg(pRegistra));
    });
}

const char* ConsultarNoBancoAssinc(const char* pServidor, const char* pBanco, const char* pTipo, const char* pUsuario,
                                   const char* pSenha, const char* pArqSQL, const char* pPathRetorno,
                                   const char* pRegistra) {
    return ExecutaExportacao("ConsultarNoBancoAssinc", "ERRO: [Consultar no Banco Assinc]", false, [&] {
        return ConsultarNoBancoAssinc(ExportArg(pServidor), ExportArg(pBanco), ExportArg(pTipo), ExportArg(pUsuario),
                                      ExportArg(pSenha), ExportArg(pArqSQL), ExportArg(pPathRetorno),
                                      ExportArg(pRegistra));
    });
}

} // extern "C"

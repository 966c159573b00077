// Exports of the checkout's daily routine: DAV print and quote merge, counter numbers, the online cashier
// day and the state profile.

#include "korvel/fiscora.h"

#include "fiscal/interface/KVUCaixaOnline.h"
#include "fiscal/interface/KVUImprimeDAV.h"
#include "fiscal/interface/KVUMesclaOrcamento.h"
#include "fiscal/interface/KVUNumeroSequencial.h"
#include "fiscal/interface/KVUPerfilEstado.h"
#include "fiscal/interface/KVUResultadoFiscora.h"

#include "platform/rtl/ExportText.h"

extern "C" {

// Answers an empty text on success, since the service returns nothing.
const char* ImprimeDAV(const char* pServidor, const char* pBanco, const char* pTipo, const char* pUsuario,
                       const char* pSenha, const char* pPasta, const char* pArquivo, const char* pFilial,
                       const char* pTipoDAV, const char* pNumero) {
    return ExecutaExportacao("ImprimeDAV", "ERRO [ImprimeDAV] ao gerar arquivo:", false, [&] {
        // The ExportArg results pick the service's overload; ten bare pointers would call this
        // export again without end.
        ImprimeDAV(ExportArg(pServidor), ExportArg(pBanco), ExportArg(pTipo), ExportArg(pUsuario), ExportArg(pSenha),
                   ExportArg(pPasta), ExportArg(pArquivo), ExportArg(pFilial), ExportArg(pTipoDAV), ExportArg(pNumero));
        return std::string();
    });
}

const char* MesclarOrc(const char* pServidor, const char* pBanco, const char* pTipo, const char* pUsuario,
                       const char* pSenha, const char* pArquivo) {
    // Passes true where ImprimeDAV passes false. FechamentoCaixaOnline runs its steps with the
    // same flag, and they end with a commit and a disconnect.
    return ExecutaExportacao("MesclarOrc", "ERRO [MesclarOrc]", true, [&] {
        return MesclarOrc(ExportArg(pServidor), ExportArg(pBanco), ExportArg(pTipo), ExportArg(pUsuario),
                          ExportArg(pSenha), ExportArg(pArquivo));
    });
}

const char* GeraProximoNumeroSequencial(const char* pServidor, const char* pBanco, const char* pTipo,
                                        const char* pUsuario, const char* pSenha, const char* pFilial,
                                        const char* pTabela, const char* pSerie, const char* pChave) {
    return ExecutaExportacao("GeraProximoNumeroSequencial", "ERRO [Gera Proximo Numero Sequencial]", true, [&] {
        // The service's text is the answer itself, so the caller has to tell a number from a
        // failure by the ERRO at its start.
        return GeraProximoNumeroSequencial(ExportArg(pServidor), ExportArg(pBanco), ExportArg(pTipo),
                                           ExportArg(pUsuario), ExportArg(pSenha), ExportArg(pFilial),
                                           ExportArg(pTabela), ExportArg(pSerie), ExportArg(pChave));
    });
}

// The opening has no output buffer: the empty text alone tells the caller that it succeeded.
const char* AberturaCaixaOnline(const char* pServidor, const char* pBanco, const char* pTipo, const char* pUsuario,
                                const char* pSenha, const char* pRegistra, const char* pFilial, const char* pNumEcf,
                                const char* pFilUsu, const char* pCodUsu) {
    return ExecutaExportacao(
        "AberturaCaixaOnline", "ERRO [Abertura Caixa Online] ao realizar abertura de caixa:", true, [&] {
            AberturaCaixaOnline(ExportArg(pServidor), ExportArg(pBanco), ExportArg(pTipo), ExportArg(pUsuario),
                                ExportArg(pSenha), ExportArg(pRegistra), ExportArg(pFilial), ExportArg(pNumEcf),
                                ExportArg(pFilUsu), ExportArg(pCodUsu));
            return std::string();
        });
}

// Uses ExecutaPassos and not ExecutaExportacao because it has to look at the outcome before it
// answers: the service's flag goes to the caller's buffer and the returned text only reports
// failure.
const char* FechamentoCaixaOnline(const char* pServidor, const char* pBanco, const char* pTipo, const char* pUsuario,
                                  const char* pSenha, const char* pRegistra, const char* pFilial, const char* pNumEcf,
                                  const char* pFilUsu, const char* pCodUsu, const char* pDataAbertura,
                                  char* pResultado) {
    // Lives outside the steps so that it can be read after they end. It stays empty when the
    // service throws.
    std::string flag;
    const std::string resposta = ExecutaPassos(
        "FechamentoCaixaOnline", "ERRO [Fechamento Caixa Online] ao realizar fechamento de caixa:", true, [&] {
            // The service takes eleven arguments; pResultado is held back, so the service cannot
            // write to it before the outcome is known.
            flag =
                FechamentoCaixaOnline(ExportArg(pServidor), ExportArg(pBanco), ExportArg(pTipo), ExportArg(pUsuario),
                                      ExportArg(pSenha), ExportArg(pRegistra), ExportArg(pFilial), ExportArg(pNumEcf),
                                      ExportArg(pFilUsu), ExportArg(pCodUsu), ExportArg(pDataAbertura));
            return std::string();
        });
    // Only a whole success reaches the caller's buffer, after the commit and the disconnect.
    if (resposta.empty() && flag.size() == 1 && pResultado != nullptr) {
        // The buffer needs two bytes, the flag and its zero. If the steps fail after the flag was
        // set, or the flag is empty or longer than one byte, the buffer keeps its old content. In
        // the second case the answer is still empty, so a caller should clear the buffer
        // beforehand.
        pResultado[0] = flag[0];
        pResultado[1] = '\0';
    }
    // Reached on both outcomes: an empty text also becomes a result block, so success is not a
    // null pointer.
    return NovoResultado(resposta);
}

// Takes no connection data, only the feature and the state, and answers the service's text as it
// is.
const char* ConsultarPerfilEstado(const char* pFuncionalidade, const char* pEstado) {
    return ExecutaExportacao("ConsultarPerfilEstado", "ERRO [ConsultarPerfilEstado]:", false,
                             [&] { return ConsultarPerfilEstado(ExportArg(pFuncionalidade), ExportArg(pEstado)); });
}

} // extern "C"

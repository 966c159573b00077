// Exports of the fiscal library over files: MP-Bem kits, NF-e status and cancellation through the
// emitter's exchange folder, and Base64 files. None of them uses the library connection.

#include "korvel/fiscora.h"

#include "fiscal/interface/KVUCarregaMPBem.h"
#include "fiscal/interface/KVUResultadoFiscora.h"
#include "fiscal/interface/KVUStatusNFe.h"

#include "fiscal/edocs/exchange/KVUCancelaNFE.h"

#include "platform/rtl/ExportText.h"

#include <cstring>

namespace {

// The caller's message buffer has no known size: the emitter's reasons are cut to the longest
// reason an NF-e can carry.
constexpr std::size_t TamanhoMensagemNFe = 255;

} // namespace

extern "C" {

// Answers whatever text the service returns. The prefix has to begin with ERRO: the fuzz target
// rejects a result that holds the word further in but does not start with it.
const char* CarregaMPBem(const char* pArquivo, const char* pPastaRetorno, const char* pServidor, const char* pBanco,
                         const char* pTipo, const char* pUsuario, const char* pSenha) {
    return ExecutaExportacao("CarregaMPBem", "ERRO: [CarregaMPBem]", false, [&] {
        // The file and the folder come before the five connection texts, unlike the cancellation
        // export, where the connection comes first. All seven are texts, so a swapped pair would
        // still compile.
        return CarregaMPBemArquivo(ExportArg(pArquivo), ExportArg(pPastaRetorno), ExportArg(pServidor),
                                   ExportArg(pBanco), ExportArg(pTipo), ExportArg(pUsuario), ExportArg(pSenha));
    });
}

// Has three outputs: the returned text, the status number and the message. The caller must test
// the returned text first, because the other two are written only when it is OK.
const char* ConsultarStatusNFe(const char* pPasta, const char* pCnpj, const char* pSerie, const char* pNumero,
                               int* pStatus, char* pMensagem) {
    return ExecutaExportacao("ConsultarStatusNFe", "ERRO [Consultar Status NF-e]", false, [&] {
        const TRespostaStatusNFe r =
            ConsultaStatusNFe(ExportArg(pPasta), ExportArg(pCnpj), ExportArg(pSerie), ExportArg(pNumero));
        // On any other result both output arguments keep what the caller had in them.
        if (r.Resultado == "OK") {
            if (pStatus != nullptr)
                *pStatus = r.Status;
            if (pMensagem != nullptr) {
                // The length is taken after the conversion, so the limit counts the bytes that are
                // really copied.
                const std::string bytes = ExportResultBytes(r.Mensagem);
                // The caller must provide 256 bytes. A message of 300 bytes is cut to 255 with the
                // zero at index 255; one of 10 bytes puts the zero at index 10, and an empty one
                // leaves an empty text.
                const std::size_t n = bytes.size() < TamanhoMensagemNFe ? bytes.size() : TamanhoMensagemNFe;
                std::memcpy(pMensagem, bytes.data(), n);
                pMensagem[n] = '\0';
            }
        }
        return r.Resultado;
    });
}

const char* GeraArquivoCancelamentoNfe(const char* pServidor, const char* pBanco, const char* pTipo,
                                       const char* pUsuario, const char* pSenha, const char* pCodfilEmitente,
                                       const char* pSerieExterna, const char* pNumeroNota, const char* pDataEmissao,
                                       const char* pJustificativa) {
    // the failure text may carry the note's data or the justification: it is answered, never logged
    return ExecutaExportacao(
        "GeraArquivoCancelamentoNfe", "ERRO: [Gera Arquivo Cancelamento Nfe]", false,
        [&] {
            // Built inside the steps, so a constructor that throws is answered like any other
            // failure.
            TCancelaNFE cancela(ExportArg(pServidor), ExportArg(pBanco), ExportArg(pTipo), ExportArg(pUsuario),
                                ExportArg(pSenha));
            cancela.CancelaDidizAZu(ExportArg(pCodfilEmitente), ExportArg(pSerieExterna), ExportArg(pNumeroNota),
                                    ExportArg(pDataEmissao), ExportArg(pJustificativa));
            // The empty text is the success answer; a failure can only arrive as an exception.
            return std::string();
        },
        TLogFalha::Omite);
}

const char* EncodeFileBase64(const char* pEntrada, const char* pCompacta, const char* pSaida) {
    return ExecutaExportacao(
        "EncodeFileBase64", "ERRO [Encode File Base64] ao realizar codificação do arquivo:", false, [&] {
            // The service gives nothing back, so success is the empty text returned after it and
            // an exception skips that return.
            CodificaArquivoParaBase64(ExportArg(pEntrada), ExportArg(pCompacta), ExportArg(pSaida));
            return std::string();
        });
}

const char* DecodeFileBase64(const char* pBase64, const char* pDescompacta, const char* pSaida) {
    return ExecutaExportacao(
        "DecodeFileBase64", "ERRO [Decode File Base64] ao realizar decodificação do arquivo:", false, [&] {
            DecodificaBase64ParaArquivo(ExportArg(pBase64), ExportArg(pDescompacta), ExportArg(pSaida));
            return std::string();
        });
}

} // extern "C"

/*
 * Reads files named by a caller through TInputFile, asking the configuration for the byte limit at
 * each read. Text files are then decoded and split into lines as UTF-8.
 */
#include "fiscal/middleware/KVULeituraArquivo.h"

#include "fiscal/middleware/KVUConfiguracaoFiscora.h"
#include "platform/rtl/Encoding.h"
#include "platform/rtl/InputFile.h"

std::uint64_t LimiteLeituraArquivo() {
    const int lido = TConfiguracaoFiscora::Atual()->Inteiro("Arquivos", "LimiteLeitura", 0);
    return lido > 0 ? static_cast<std::uint64_t>(lido) : 268435456u;
}

std::string LeArquivoDoChamador(const std::string& pArquivo) {
    return TInputFile(pArquivo, LimiteLeituraArquivo()).ReadAll();
}

void CarregaArquivoDoChamador(TStringList& pLinhas, const std::string& pArquivo, TTextEncoding pCodificacao) {
    std::string bytes = LeArquivoDoChamador(pArquivo);
    // The mark is cut off before the text is split, so it never lands in the first line; a file
    // shorter than three bytes simply compares unequal.
    if (bytes.compare(0, 3, "\xEF\xBB\xBF") == 0) {
        bytes.erase(0, 3);
        pCodificacao = TTextEncoding::Utf8;
    }
    pLinhas.SetText(pCodificacao == TTextEncoding::Utf8 ? bytes : Win1252ToUtf8(bytes));
}

void ConfereArquivoDoChamador(const std::string& pArquivo) {
    TInputFile(pArquivo, LimiteLeituraArquivo());
}

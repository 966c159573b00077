/*
 * Hands a note to an external emitter through files instead of calling a web service. Validation
 * runs against the loaded note; sending then writes two files into the save folder, the note's XML
 * first and a print request second, both named by issuer, series and number. Each file goes
 * through a temporary name and a rename. Failures come back as text starting with "**ABORTE**",
 * not as exceptions.
 */
#include "fiscal/edocs/nfe/KVUMensageriaDFeDidizAzu.h"

#include "fiscal/edocs/nfe/KVUFuncoesXML.h"
#include "fiscal/middleware/KVUCfgMiddleware.h"
#include "platform/dfe/NFeComponent.h"
#include "platform/rtl/Encoding.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/Paths.h"
#include "platform/rtl/StrUtils.h"
#include "platform/rtl/Streams.h"
#include "shared/base/KVUFuncoes.h"

#include <cstdio>
#include <fcntl.h>

namespace {

// The text as a list of lines saved by the 8-bit programs: Windows-1252, every line ended by CR LF.
std::string TextoAnsi(const std::string& pTexto) {
    // "a\nb" becomes "a\r\nb\r\n": the last line gains an ending even when the input has none, and
    // an empty text stays empty.
    std::string linhas;
    size_t inicio = 0;
    while (inicio < pTexto.size()) {
        size_t fim = pTexto.find('\n', inicio);
        if (fim == std::string::npos)
            fim = pTexto.size();
        std::string linha = pTexto.substr(inicio, fim - inicio);
        // A line that already ended in CR LF loses its CR here, otherwise it would be written with
        // two.
        if (!linha.empty() && linha.back() == '\r')
            linha.pop_back();
        linhas += linha + "\r\n";
        inicio = fim + 1;
    }
    return Utf8ToWin1252(linhas);
}

} // namespace

std::string TMensageriaDFeDidizAzu::AssinarValidarNF() {
    std::string r = "OK";
    try {
        FACBrNFe->NotasFiscais.Validar();
    } catch (const std::exception& e) {
        r = std::string("**ABORTE** ERRO VALIDACAO:") + e.what();
        GravaLog(r, true);
    }
    return r;
}

// The content is written in full under the .tmp name and then renamed in the same folder, so a
// reader waiting for the final name does not meet a half-written file.
void TMensageriaDFeDidizAzu::GravaArquivo(const std::string& pNome, const std::string& pConteudo,
                                          const char* pErroRenomear) const {
    const std::string temporario = ChangeFileExt(pNome, ".tmp");
    WriteFileBytes(temporario, TextoAnsi(pConteudo));
    // Never over a file the emitter has not consumed yet.
    if (renameat2(AT_FDCWD, temporario.c_str(), AT_FDCWD, pNome.c_str(), RENAME_NOREPLACE) != 0)
        throw Exception(pErroRenomear);
}

std::string TMensageriaDFeDidizAzu::EnviarNF(int /*pLote*/, bool /*pForcaSEFAZOffline*/, int& pcStat) {
    // 1.
    GravaLog("TDidizAzu.enviaNF - Inicio", true);
    std::string r = "OK";
    try {
        // 2.
        if (Trim(PathSalvar()).empty())
            throw Exception("Diretório para gravação do XML inválido.");
        const TNotaFiscal* nota = NFe();
        if (nota == nullptr)
            throw Exception("Nenhuma NF-e carregada.");
        const std::string pasta = IncluiBarraDiretorio(PathSalvar());
        // The parts are padded to 14, 3 and 9 characters: series 1 and number 1234 give "001" and
        // "000001234".
        const std::string c = PreencheEsquerda(Trim(nota->NFe().Emit.CNPJCPF), U'0', 14);
        const std::string s = PreencheEsquerda(std::to_string(nota->NFe().Ide.serie), U'0', 3);
        const std::string n = PreencheEsquerda(std::to_string(nota->NFe().Ide.nNF), U'0', 9);
        // 3.
        GravaArquivo(pasta + "nf" + c + s + n + ".xml", TFuncoesXML::RemoveIDeCNF(XMLNota()),
                     "Erro ao renomear arquivo temporário da NF-e.");
        // 4.
        std::string pedido = "<versao>1.00\n<cnpj>" + c + "\n<serie>" + s + "\n<nnf>" + n + "\n";
        // The printer line is optional; without a company or a printer name the request goes out
        // without it.
        if (CfgEmpresa != nullptr && !Trim(CfgEmpresa->DANFEImpressora).empty())
            pedido += "<impressora>" + CfgEmpresa->DANFEImpressora + "\n";
        GravaArquivo(pasta + "imp" + c + s + n + ".erp", pedido, "Erro ao renomear arquivo temporário de impressão.");
        // 5.
        pcStat = 100;
    } catch (const std::exception& e) {
        // 7.
        GravaLog(e.what(), true);
        r = std::string("**ABORTE** ERRO ENVIO DIDIZAZU: ") + e.what();
    }
    // 6.
    GravaLog("TDidizAzu.enviaNF - Fim", true);
    return r;
}

/*
 * Writes a report's signature to a signature file and later checks that file against the report.
 * Both ways compute the signature afresh with CalculaAssinaturaArquivo, so checking is a text
 * comparison that needs no session, while writing must pass ConfereHashConexao first. An empty
 * text means success.
 */
#include "signing/ReportSignature.h"

#include "signing/CipherSettings.h"
#include "signing/SigningSession.h"
#include "signing/TextSignature.h"

#include "platform/rtl/Exception.h"
#include "platform/rtl/InputFile.h"

#include <filesystem>
#include <fstream>

namespace {

namespace fs = std::filesystem;

// A missing path, a folder and a failed query all count as absent.
bool Existe(const std::string& caminho) {
    std::error_code ec;
    return fs::is_regular_file(caminho, ec);
}

} // namespace

std::string AdicionaRegistroASS(int pId, const std::string& pHashConexao, const std::string& pCaminhoRelatorio,
                                const std::string& pCaminhoAssinatura) {
    try {
        // Computed before the old signature file is removed, so a report that makes this throw
        // leaves that file in place.
        std::string assinatura = CalculaAssinaturaArquivo(pCaminhoRelatorio);
        ConfereHashConexao(pId, pHashConexao, 0);
        std::error_code ec;
        if (Existe(pCaminhoAssinatura) && !fs::remove(pCaminhoAssinatura, ec))
            throw Exception("Não foi possível excluir o arquivo " + pCaminhoAssinatura);
        std::ofstream out(pCaminhoAssinatura, std::ios::binary | std::ios::trunc);
        out.write(assinatura.data(), static_cast<std::streamsize>(assinatura.size()));
        // Closing flushes, so the test that follows covers the whole write.
        out.close();
        if (!out)
            throw Exception("Não foi possível gravar o arquivo " + pCaminhoAssinatura);
        return {};
    } catch (const std::exception& e) {
        return std::string("Erro: ") + e.what();
    }
}

std::string ConfereRegistroASS(const std::string& pCaminhoRelatorio, const std::string& pCaminhoAssinatura) {
    try {
        if (!Existe(pCaminhoAssinatura))
            return "Arquivo de Assinatura não encontrado. Envie o relatório a Korvel e solicite o arquivo de "
                   "Assinatura.";
        // a signature is 32 characters: a first line longer than a block never matches
        TInputFile in(pCaminhoAssinatura, LimiteArquivo());
        char bloco[1024];
        std::string primeiraLinha(bloco, in.Read(bloco, sizeof bloco));
        // Without a line feed, find gives npos and the whole block is kept. With CR LF the CR is
        // dropped next, so "ABC", CR, LF compares as "ABC".
        primeiraLinha = primeiraLinha.substr(0, primeiraLinha.find('\n'));
        if (!primeiraLinha.empty() && primeiraLinha.back() == '\r')
            primeiraLinha.pop_back();
        if (primeiraLinha != CalculaAssinaturaArquivo(pCaminhoRelatorio))
            return "Assinatura não confere. Se houve modificação no relatório, é necessário um novo arquivo de "
                   "assinatura.";
        return {};
    } catch (const std::exception& e) {
        return std::string("Erro: ") + e.what();
    }
}

#include "fiscal/middleware/KVUConfiguracaoFiscora.h"

#include "platform/rtl/Paths.h"

#include <cstdlib>
#include <memory>
#include <mutex>
#include <vector>

namespace {

struct TAtual {
    std::mutex Trava;
    std::unique_ptr<TConfiguracaoFiscora> Configuracao;
};

TAtual& Atual() {
    static TAtual atual;
    return atual;
}

} // namespace

std::string TConfiguracaoFiscora::Caminho() {
    const char* env = std::getenv(EnvironmentVariable);
    if (env != nullptr && *env != '\0')
        return env;
    return ModuleDirectory() + FileName;
}

const TConfiguracaoFiscora& TConfiguracaoFiscora::Atual() {
    auto& atual = ::Atual();
    std::lock_guard<std::mutex> trava(atual.Trava);
    if (!atual.Configuracao)
        atual.Configuracao = std::make_unique<TConfiguracaoFiscora>(Caminho());
    return *atual.Configuracao;
}

void TConfiguracaoFiscora::Recarrega() {
    auto& atual = ::Atual();
    std::lock_guard<std::mutex> trava(atual.Trava);
    // Kept alive: callers may still hold references into the old settings.
    static std::vector<std::unique_ptr<TConfiguracaoFiscora>> antigas;
    if (atual.Configuracao)
        antigas.push_back(std::move(atual.Configuracao));
}

TConfiguracaoFiscora::TConfiguracaoFiscora(const std::string& pCaminho) : FCaminho(pCaminho) {
    switch (FArquivo.Read(pCaminho)) {
    case TNameValueFile::TResult::Ok:
        return;
    case TNameValueFile::TResult::Missing:
        throw EConfiguracaoFiscora("Arquivo de configuração da biblioteca fiscal não encontrado: " + pCaminho);
    case TNameValueFile::TResult::BadLine:
        throw EConfiguracaoFiscora("Linha inválida no arquivo de configuração " + pCaminho + ": " +
                                   FArquivo.BadLineText);
    case TNameValueFile::TResult::ReadError:
        break;
    }
    throw EConfiguracaoFiscora("Erro ao ler o arquivo de configuração " + pCaminho);
}

std::string TConfiguracaoFiscora::MonitorReplicacaoHost() const {
    auto valor = FArquivo.Find("MonitorReplicacaoHost");
    if (!valor)
        throw EConfiguracaoFiscora("Configuração MonitorReplicacaoHost ausente em " + FCaminho);
    return *valor;
}

int TConfiguracaoFiscora::MonitorReplicacaoPorta() const {
    auto valor = FArquivo.Find("MonitorReplicacaoPorta");
    if (!valor)
        return 8080;
    try {
        size_t fim = 0;
        const int porta = std::stoi(*valor, &fim);
        if (fim == valor->size() && porta > 0 && porta <= 65535)
            return porta;
    } catch (const std::exception&) {
    }
    throw EConfiguracaoFiscora("Configuração MonitorReplicacaoPorta inválida em " + FCaminho + ": " + *valor);
}

std::string TConfiguracaoFiscora::MiddlewareSenha() const {
    return FArquivo.Find("MiddlewareSenha").value_or("590847");
}

#include "fiscal/interface/KVUConfiguracaoFiscora.h"

#include "platform/rtl/TIniFile.h"

#include <memory>
#include <mutex>

namespace {

struct TConfiguracao {
    std::mutex Trava;
    std::unique_ptr<TIniFile> Arquivo;
};

TConfiguracao& Configuracao() {
    static TConfiguracao c;
    return c;
}

int LeInteiro(const char* pSecao, const char* pChave, int pPadrao) {
    TConfiguracao& c = Configuracao();
    std::lock_guard<std::mutex> g(c.Trava);
    if (!c.Arquivo)
        c.Arquivo = std::make_unique<TIniFile>(CaminhoConfiguracaoFiscora());
    return c.Arquivo->ReadInteger(pSecao, pChave, pPadrao);
}

} // namespace

int TentativasRetornoNFe() {
    return LeInteiro("NFe", "TentativasRetorno", 30);
}

int PausaRetornoNFeMs() {
    return LeInteiro("NFe", "PausaRetornoMs", 3000);
}

void RecarregaConfiguracaoFiscora() {
    TConfiguracao& c = Configuracao();
    std::lock_guard<std::mutex> g(c.Trava);
    c.Arquivo.reset();
}

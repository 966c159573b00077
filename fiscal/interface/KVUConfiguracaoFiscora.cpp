/*
 * Serves the library's settings from one cached settings file. The getters reach it through
 * LeInteiro, which opens the file on first use under a mutex. RecarregaConfiguracaoFiscora drops
 * the file under that same mutex, so a reload cannot destroy the object while another thread is
 * reading from it. The database waits also pass a sign check, while the two NFe values are
 * returned as read, negatives included.
 */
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

// Only negatives fall back to the default: TempoComando=-5 gives 120, while TempoComando=0 stays 0
// and keeps its meaning.
int LeNaoNegativo(const char* pSecao, const char* pChave, int pPadrao) {
    const int valor = LeInteiro(pSecao, pChave, pPadrao);
    return valor < 0 ? pPadrao : valor;
}

} // namespace

int TentativasRetornoNFe() {
    return LeInteiro("NFe", "TentativasRetorno", 30);
}

int PausaRetornoNFeMs() {
    return LeInteiro("NFe", "PausaRetornoMs", 3000);
}

TDbWaits EsperasBancoFiscora() {
    TDbWaits e;
    e.ConnectTimeout = LeNaoNegativo("BancoDados", "TempoConexao", 10);
    e.KeepAlives = LeNaoNegativo("BancoDados", "KeepAlive", 1) != 0;
    e.KeepAliveIdle = LeNaoNegativo("BancoDados", "KeepAliveOcioso", 30);
    e.KeepAliveInterval = LeNaoNegativo("BancoDados", "KeepAliveIntervalo", 10);
    e.KeepAliveCount = LeNaoNegativo("BancoDados", "KeepAliveTentativas", 3);
    e.StatementTimeout = LeNaoNegativo("BancoDados", "TempoComando", 120);
    return e;
}

void RecarregaConfiguracaoFiscora() {
    TConfiguracao& c = Configuracao();
    std::lock_guard<std::mutex> g(c.Trava);
    c.Arquivo.reset();
}

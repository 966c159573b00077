#include "fiscal/interface/KVUResultadoFiscora.h"

#include "fiscal/interface/KVUConexaoFiscora.h"
#include "fiscal/middleware/KVUConfiguracaoFiscora.h"
#include "platform/rtl/ExportText.h"
#include "shared/log/KVUKorvelLog.h"

#include <deque>
#include <mutex>
#include <new>

namespace {

// Handed out when not even a result block can be made; never an empty text, which reads as success.
const char* const SemMemoria = "ERRO [Fiscora] Memória insuficiente para o resultado.";

struct TArena {
    std::mutex Trava;
    // A deque never moves its elements, so every text keeps its address.
    std::deque<std::string> Blocos;
};

TArena& Arena() {
    static TArena a;
    return a;
}

std::string Falha(const std::string& prefixo, const char* msg) {
    return prefixo + "\r\n" + msg;
}

} // namespace

const char* NovoResultado(const std::string& pTexto) noexcept {
    try {
        std::string bytes = ExportResultBytes(pTexto);
        TArena& a = Arena();
        std::lock_guard<std::mutex> g(a.Trava);
        return a.Blocos.emplace_back(std::move(bytes)).c_str();
    } catch (const std::bad_alloc&) {
        return SemMemoria;
    } catch (const std::system_error&) { // the lock could not be taken
        return SemMemoria;
    }
}

std::string ExecutaPassos(const std::string& pTitulo, const std::string& pFalha, bool pUsaConexao,
                          const TPassosExportacao& pPassos, TLogFalha pLog) noexcept {
    try {
        RegistraLog(pTitulo + " - Início", nlDepurar);
        // every connection of the call, and of a worker it starts, waits no longer than the settings say
        SetDefaultDbWaits(TConfiguracaoFiscora::Atual()->EsperasBanco());
        // and goes through the driver they name (an Oracle back office through its ODBC driver)
        SetDefaultDbTransport(TConfiguracaoFiscora::Atual()->TransporteBanco());
        std::string resultado;
        bool falhou = false;
        {
            std::unique_lock<std::mutex> trava(TravaConexaoFiscora(), std::defer_lock);
            if (pUsaConexao)
                trava.lock();
            try {
                resultado = pPassos();
            } catch (const std::exception& e) {
                resultado = Falha(pFalha, e.what());
                falhou = true;
            } catch (...) {
                resultado = Falha(pFalha, "Erro desconhecido.");
                falhou = true;
            }
            if (pUsaConexao) {
                try {
                    DesconectaBanco();
                } catch (const std::exception& e) {
                    // a failure of the steps comes first; a clean success still reports the clean-up
                    if (!falhou) {
                        resultado = Falha(pFalha, e.what());
                        falhou = true;
                    }
                }
            }
        }
        if (falhou && pLog == TLogFalha::Registra)
            RegistraLog(resultado, nlErro);
        RegistraLog(pTitulo + " - Fim", nlDepurar);
        return resultado;
    } catch (const std::exception& e) {
        // only out of memory or a lock refused get here
        try {
            return Falha(pFalha, e.what());
        } catch (const std::bad_alloc&) {
            return SemMemoria;
        }
    }
}

const char* ExecutaExportacao(const std::string& pTitulo, const std::string& pFalha, bool pUsaConexao,
                              const TPassosExportacao& pPassos, TLogFalha pLog) noexcept {
    return NovoResultado(ExecutaPassos(pTitulo, pFalha, pUsaConexao, pPassos, pLog));
}

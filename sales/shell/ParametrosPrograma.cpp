/*
 * Keeps the start-up parameters, the exit handler and the last requested exit code in one
 * process-wide store behind a mutex. CapturaParametros fills it from the argument memory and
 * ParametroPrograma reads from it. EncerraAplicacao records the code before it ends the program
 * through the handler, or through Qt's event loop when none is set.
 */
#include "sales/shell/ParametrosPrograma.h"

#include <QCoreApplication>

#include <cstring>
#include <mutex>

namespace {

struct TParametros {
    std::mutex Trava;
    std::vector<std::string> Valores;
    std::function<void(int)> Encerra;
    int Codigo = 0;
};

TParametros& Parametros() {
    static TParametros p;
    return p;
}

} // namespace

void CapturaParametros(int pArgc, char* pArgv[]) {
    std::vector<std::string> valores;
    for (int i = 1; i < pArgc; ++i)
        valores.emplace_back(pArgv[i]);
    // The copies are already taken, so blanking loses nothing; strlen keeps the write inside each
    // string.
    for (int i = 3; i <= 4 && i < pArgc; ++i)
        std::memset(pArgv[i], 0, std::strlen(pArgv[i]));
    DefineParametrosPrograma(std::move(valores));
}

std::string ParametroPrograma(int n) {
    std::lock_guard<std::mutex> trava(Parametros().Trava);
    const std::vector<std::string>& v = Parametros().Valores;
    return n >= 1 && n <= static_cast<int>(v.size()) ? v[static_cast<size_t>(n - 1)] : std::string();
}

void DefineParametrosPrograma(std::vector<std::string> pParametros) {
    std::lock_guard<std::mutex> trava(Parametros().Trava);
    Parametros().Valores = std::move(pParametros);
}

void EncerraAplicacao(int pCodigo) {
    // The handler is copied out and called after the lock is released: Trava is not recursive, so
    // a handler that asked for the code would otherwise deadlock.
    std::function<void(int)> encerra;
    {
        std::lock_guard<std::mutex> trava(Parametros().Trava);
        encerra = Parametros().Encerra;
        Parametros().Codigo = pCodigo;
    }
    if (encerra)
        encerra(pCodigo);
    else
        QCoreApplication::exit(pCodigo);
}

void DefineEncerramentoAplicacao(std::function<void(int)> pEncerra) {
    std::lock_guard<std::mutex> trava(Parametros().Trava);
    Parametros().Encerra = std::move(pEncerra);
}

int CodigoEncerramentoPedido() {
    std::lock_guard<std::mutex> trava(Parametros().Trava);
    return Parametros().Codigo;
}

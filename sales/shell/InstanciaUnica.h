#pragma once

#include <QObject>

#include <functional>
#include <memory>
#include <string>

class QLocalServer;
class QLockFile;

// One running copy of the program per user: a lock file and a local socket, both named after the program
// identifier and the user id. The first copy holds the lock and listens; a later one asks it to come forward.
class TInstanciaUnica : public QObject {
public:
    // The request a later copy sends.
    static constexpr const char* PedidoAtivacao = "ATIVA\n";

    explicit TInstanciaUnica(const std::string& pIdentificador);
    ~TInstanciaUnica() override;

    // "KorvelLojanePedix-1000": the socket's name; the lock is this name + ".lock" in the temporary folder.
    static std::string Nome(const std::string& pIdentificador);
    static std::string ArquivoTrava(const std::string& pIdentificador);

    // True when this copy now holds the lock (a lock left by a copy that no longer runs is taken over).
    bool Adquire();
    // Listens for the requests of later copies; pAtiva runs on each.
    void Escuta(std::function<void()> pAtiva);
    // Asks the running copy to restore and raise its window; false when it cannot be reached.
    bool PedeAtivacao(int pEsperaMs = 3000) const;

private:
    std::string nome_;
    std::unique_ptr<QLockFile> trava_;
    QLocalServer* servidor_ = nullptr;
};

/*
 * Keeps one copy per user with a lock file, and lets a later copy reach the first through a local
 * socket of the same base name. The copy that gets the lock calls Escuta; one that does not calls
 * PedeAtivacao. Adquire has to succeed before Escuta, because Escuta removes whatever socket bears
 * the name.
 */
#include "sales/shell/InstanciaUnica.h"

#include "platform/rtl/Paths.h"

#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>

#include <unistd.h>

TInstanciaUnica::TInstanciaUnica(const std::string& pIdentificador)
    : nome_(Nome(pIdentificador)),
      trava_(std::make_unique<QLockFile>(QString::fromStdString(ArquivoTrava(pIdentificador)))) {
    // only a lock whose process is gone is stale, never one by age
    trava_->setStaleLockTime(0);
}

TInstanciaUnica::~TInstanciaUnica() = default;

std::string TInstanciaUnica::Nome(const std::string& pIdentificador) {
    return pIdentificador + "-" + std::to_string(getuid());
}

std::string TInstanciaUnica::ArquivoTrava(const std::string& pIdentificador) {
    return TempDirectory() + Nome(pIdentificador) + ".lock";
}

bool TInstanciaUnica::Adquire() {
    // With a wait of 0 the answer comes at once, so a later copy does not hang at start.
    return trava_->tryLock(0);
}

void TInstanciaUnica::Escuta(std::function<void()> pAtiva) {
    servidor_ = new QLocalServer(this);
    servidor_->setSocketOptions(QLocalServer::UserAccessOption);
    const QString nome = QString::fromStdString(nome_);
    // we hold the lock, so a socket of that name was left by a copy that ended without closing it
    QLocalServer::removeServer(nome);
    servidor_->listen(nome);
    connect(servidor_, &QLocalServer::newConnection, this, [this, ativa = std::move(pAtiva)] {
        while (QLocalSocket* s = servidor_->nextPendingConnection()) {
            connect(s, &QLocalSocket::disconnected, s, &QObject::deleteLater);
            // The text is matched by its start, so the line end sent with it does not matter; one
            // read ends the connection.
            connect(s, &QLocalSocket::readyRead, this, [s, ativa] {
                if (s->readAll().startsWith("ATIVA") && ativa)
                    ativa();
                s->disconnectFromServer();
            });
        }
    });
}

bool TInstanciaUnica::PedeAtivacao(int pEsperaMs) const {
    QLocalSocket s;
    s.connectToServer(QString::fromStdString(nome_));
    if (!s.waitForConnected(pEsperaMs))
        return false;
    s.write(PedidoAtivacao);
    const bool escrito = s.waitForBytesWritten(pEsperaMs);
    s.disconnectFromServer();
    // The disconnect may already be complete; the wait is for one still pending.
    if (s.state() != QLocalSocket::UnconnectedState)
        s.waitForDisconnected(pEsperaMs);
    return escrito;
}

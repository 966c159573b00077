/*
 * Keeps one TSessao, built at the first call of Sessao(). ReiniciaSessao assigns into that object,
 * so references already handed out stay valid.
 */
#include "sales/shell/Sessao.h"

#include "sales/foundation/KVULogPedix.h"

#include <QCoreApplication>
#include <QThread>

#include <cassert>

TSessao& Sessao() {
    // The session belongs to the user-interface thread.
    assert(!QCoreApplication::instance() || QThread::currentThread() == QCoreApplication::instance()->thread());
    static TSessao sessao;
    return sessao;
}

void ReiniciaSessao() {
    Sessao() = TSessao{};
    ReiniciaFalhaLogPedix();
}

/*
 * Handles Qt events in slices of up to 10 ms until the deadline, checking for shutdown before each
 * slice.
 */
#include "sales/foundation/Aguarda.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QThread>

void Aguarda(int pMilissegundos) {
    QDeadlineTimer prazo(pMilissegundos);
    while (!prazo.hasExpired()) {
        auto* app = QCoreApplication::instance();
        if (!app || QCoreApplication::closingDown())
            return;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        // Without this pause an empty event queue would keep the CPU spinning.
        QThread::msleep(1);
    }
}

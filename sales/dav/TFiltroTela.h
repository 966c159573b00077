#pragma once

#include <QObject>

// An event filter that calls back into the DAV screen. The screen deletes every one of them before Qt destroys
// its controls, so no exit or key handler runs on a screen that is being destroyed.
class TFiltroTela : public QObject {
public:
    explicit TFiltroTela(QObject* pDono) : QObject(pDono) {}
};

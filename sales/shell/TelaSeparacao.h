#pragma once

// What the dispatcher asks of the goods-separation screen, which lives in a folder above the shell.
class TTelaSeparacao {
public:
    virtual ~TTelaSeparacao() = default;
    // 0 goods separation, 1 goods checking.
    virtual void DefineModoConferencia(int pModo) = 0;
};

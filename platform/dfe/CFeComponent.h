#pragma once

#include "platform/dfe/CFeDocument.h"

// The CF-e SAT component: the sale and the cancellation it holds.
class TACBrSAT {
public:
    TCFe& CFe() { return FCFe; }
    TCFeCanc& CFeCanc() { return FCFeCanc; }

private:
    TCFe FCFe;
    TCFeCanc FCFeCanc;
};

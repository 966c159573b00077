#pragma once

#include "fiscal/paf/registers/ACBrPAF_L.h"

// Passenger ticket issued as a fiscal coupon.
class TRegistroM2 : public TRegistroLM_Base {
public:
    int32_t CCF = 0;
    int32_t COO = 0;
    Currency ALIQ;
};

using TRegistroM2List = TRegistroList<TRegistroM2>;

#pragma once

#include "fiscal/paf/registers/ACBrPAF_L.h"
#include "fiscal/paf/registers/ACBrTXTClass.h"

#include <memory>

// Writer of block L: passenger tickets.
class TPAF_L : public TACBrTXTClass {
public:
    TPAF_L();
    ~TPAF_L() override;

    TRegistroL2List& RegistroL2() { return *FRegistroL2; }

    // Drops the records and creates them anew; the text buffer stays.
    void LimpaRegistros();
    void WriteRegistroL2();

private:
    std::unique_ptr<TRegistroL2List> FRegistroL2;
};

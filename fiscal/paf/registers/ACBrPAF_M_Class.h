#pragma once

#include "fiscal/paf/registers/ACBrPAF_M.h"
#include "fiscal/paf/registers/ACBrTXTClass.h"

#include <memory>

// Writer of block M: passenger tickets.
class TPAF_M : public TACBrTXTClass {
public:
    TPAF_M();
    ~TPAF_M() override;

    TRegistroM2List& RegistroM2() { return *FRegistroM2; }

    // Drops the records and creates them anew; the text buffer stays.
    void LimpaRegistros();
    void WriteRegistroM2();

private:
    std::unique_ptr<TRegistroM2List> FRegistroM2;
};

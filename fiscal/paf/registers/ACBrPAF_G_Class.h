#pragma once

#include "fiscal/paf/registers/ACBrPAF_G.h"
#include "fiscal/paf/registers/ACBrTXTClass.h"

#include <memory>

// Writer of block G: daily totals of the toll booths.
class TPAF_G : public TACBrTXTClass {
public:
    TPAF_G();
    ~TPAF_G() override;

    TRegistroG2List& RegistroG2() { return *FRegistroG2; }

    // Drops the records and creates them anew; the text buffer stays.
    void LimpaRegistros();
    void WriteRegistroG2();

private:
    std::unique_ptr<TRegistroG2List> FRegistroG2;
};

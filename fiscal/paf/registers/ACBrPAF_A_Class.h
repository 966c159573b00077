#pragma once

#include "fiscal/paf/registers/ACBrPAF_A.h"
#include "fiscal/paf/registers/ACBrTXTClass.h"

#include <memory>

// Writer of block A: daily totals by means of payment.
class TPAF_A : public TACBrTXTClass {
public:
    TPAF_A();
    ~TPAF_A() override;

    TRegistroA2List& RegistroA2() { return *FRegistroA2; }

    // Drops the records and creates them anew; the text buffer stays.
    void LimpaRegistros();
    void WriteRegistroA2();

private:
    std::unique_ptr<TRegistroA2List> FRegistroA2;
};

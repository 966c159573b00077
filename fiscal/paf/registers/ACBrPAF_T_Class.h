#pragma once

#include "fiscal/paf/registers/ACBrPAF_T.h"
#include "fiscal/paf/registers/ACBrTXTClass.h"

#include <memory>

// Writer of block T: tickets summed by day, series and tax rate.
class TPAF_T : public TACBrTXTClass {
public:
    TPAF_T();
    ~TPAF_T() override;

    TRegistroT1& RegistroT1() { return *FRegistroT1; }
    TRegistroT2List& RegistroT2() { return *FRegistroT2; }
    TRegistroT9& RegistroT9() { return *FRegistroT9; }

    // Drops the records and creates them anew with the counter at 0; the text buffer stays.
    void LimpaRegistros();
    void WriteRegistroT1();
    void WriteRegistroT2();
    void WriteRegistroT9();

private:
    std::unique_ptr<TRegistroT1> FRegistroT1;
    std::unique_ptr<TRegistroT2List> FRegistroT2;
    std::unique_ptr<TRegistroT9> FRegistroT9;
};

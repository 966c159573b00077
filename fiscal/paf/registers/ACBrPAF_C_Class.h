#pragma once

#include "fiscal/paf/registers/ACBrPAF_C.h"
#include "fiscal/paf/registers/ACBrTXTClass.h"

#include <memory>

// Writer of block C: fuel supplies and pump totalisers.
class TPAF_C : public TACBrTXTClass {
public:
    TPAF_C();
    ~TPAF_C() override;

    TRegistroC1& RegistroC1() { return *FRegistroC1; }
    TRegistroC2List& RegistroC2() { return *FRegistroC2; }
    TRegistroC9& RegistroC9() { return *FRegistroC9; }

    // Drops the records and creates them anew with the counter at 0; the text buffer stays.
    void LimpaRegistros();
    void WriteRegistroC1();
    void WriteRegistroC2();
    void WriteRegistroC9();

private:
    std::unique_ptr<TRegistroC1> FRegistroC1;
    std::unique_ptr<TRegistroC2List> FRegistroC2;
    std::unique_ptr<TRegistroC9> FRegistroC9;
};

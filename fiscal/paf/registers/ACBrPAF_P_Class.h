#pragma once

#include "fiscal/paf/registers/ACBrPAF_P.h"
#include "fiscal/paf/registers/ACBrTXTClass.h"

#include <memory>

// Writer of block P: the price table of goods and services.
class TPAF_P : public TACBrTXTClass {
public:
    TPAF_P();
    ~TPAF_P() override;

    TRegistroP1& RegistroP1() { return *FRegistroP1; }
    TRegistroP2List& RegistroP2() { return *FRegistroP2; }
    TRegistroP9& RegistroP9() { return *FRegistroP9; }

    // Drops the records and creates them anew with the counter at 0; the text buffer stays.
    void LimpaRegistros();
    void WriteRegistroP1();
    void WriteRegistroP2();
    void WriteRegistroP9();

private:
    std::unique_ptr<TRegistroP1> FRegistroP1;
    std::unique_ptr<TRegistroP2List> FRegistroP2;
    std::unique_ptr<TRegistroP9> FRegistroP9;
};

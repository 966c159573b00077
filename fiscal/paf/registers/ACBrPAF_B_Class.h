#pragma once

#include "fiscal/paf/registers/ACBrPAF_B.h"
#include "fiscal/paf/registers/ACBrTXTClass.h"

#include <memory>

// Writer of block B: replacements of the electronic pump-management board.
class TPAF_B : public TACBrTXTClass {
public:
    TPAF_B();
    ~TPAF_B() override;

    TRegistroB1& RegistroB1() { return *FRegistroB1; }
    TRegistroB2List& RegistroB2() { return *FRegistroB2; }
    TRegistroB9& RegistroB9() { return *FRegistroB9; }

    // Drops the records and creates them anew with the counter at 0; the text buffer stays.
    void LimpaRegistros();
    void WriteRegistroB1();
    void WriteRegistroB2();
    void WriteRegistroB9();

private:
    std::unique_ptr<TRegistroB1> FRegistroB1;
    std::unique_ptr<TRegistroB2List> FRegistroB2;
    std::unique_ptr<TRegistroB9> FRegistroB9;
};

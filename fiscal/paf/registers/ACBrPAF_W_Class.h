#pragma once

#include "fiscal/paf/registers/ACBrPAF_W.h"
#include "fiscal/paf/registers/ACBrTXTClass.h"

#include <memory>

// Writer of the W file: the external requests.
class TPAF_W : public TACBrTXTClass {
public:
    TPAF_W();
    ~TPAF_W() override;

    TRegistroW1& RegistroW1() { return *FRegistroW1; }
    TRegistroW2& RegistroW2() { return *FRegistroW2; }
    TRegistroW3& RegistroW3() { return *FRegistroW3; }
    TRegistroW4List& RegistroW4() { return *FRegistroW4; }
    TRegistroW9& RegistroW9() { return *FRegistroW9; }

    // Drops the records and creates them anew with the counter at 0; the text buffer stays.
    void LimpaRegistros();
    // The whole file: W1, W2, W3, the W4 lines and W9.
    void WriteRegistroW1();

private:
    void WriteRegistroW2();
    void WriteRegistroW3();
    void WriteRegistroW4();
    void WriteRegistroW9();

    std::unique_ptr<TRegistroW1> FRegistroW1;
    std::unique_ptr<TRegistroW2> FRegistroW2;
    std::unique_ptr<TRegistroW3> FRegistroW3;
    std::unique_ptr<TRegistroW4List> FRegistroW4;
    std::unique_ptr<TRegistroW9> FRegistroW9;
};

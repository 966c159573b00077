#pragma once

#include "fiscal/paf/registers/ACBrPAF_D.h"
#include "fiscal/paf/registers/ACBrTXTClass.h"

#include <memory>

// Writer of block D: DAVs issued, their items and the item changes.
class TPAF_D : public TACBrTXTClass {
public:
    TPAF_D();
    ~TPAF_D() override;

    TRegistroD1& RegistroD1() { return *FRegistroD1; }
    TRegistroD2List& RegistroD2() { return *FRegistroD2; }
    TRegistroD9& RegistroD9() { return *FRegistroD9; }

    // Drops the records and creates them anew with the counters at 0; the text buffer stays.
    void LimpaRegistros();
    void WriteRegistroD1();
    // The D2 lines, then the D3 lines of each D2, then the D4 lines of each D2.
    void WriteRegistroD2();
    void WriteRegistroD3(TRegistroD2& RegD2);
    void WriteRegistroD4(TRegistroD2& RegD2);
    void WriteRegistroD9();

private:
    std::unique_ptr<TRegistroD1> FRegistroD1;
    std::unique_ptr<TRegistroD2List> FRegistroD2;
    std::unique_ptr<TRegistroD9> FRegistroD9;
};

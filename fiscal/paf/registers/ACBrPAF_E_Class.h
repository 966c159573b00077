#pragma once

#include "fiscal/paf/registers/ACBrPAF_E.h"
#include "fiscal/paf/registers/ACBrTXTClass.h"

#include <memory>

// Writer of block E: stock of goods.
class TPAF_E : public TACBrTXTClass {
public:
    TPAF_E();
    ~TPAF_E() override;

    TRegistroE1& RegistroE1() { return *FRegistroE1; }
    TRegistroE2List& RegistroE2() { return *FRegistroE2; }
    TRegistroE3& RegistroE3() { return *FRegistroE3; }
    TRegistroE9& RegistroE9() { return *FRegistroE9; }

    // Drops the records and creates them anew with the counter at 0; the text buffer stays.
    void LimpaRegistros();
    void WriteRegistroE1();
    void WriteRegistroE2();
    void WriteRegistroE3();
    void WriteRegistroE9();

private:
    std::unique_ptr<TRegistroE1> FRegistroE1;
    std::unique_ptr<TRegistroE2List> FRegistroE2;
    std::unique_ptr<TRegistroE3> FRegistroE3;
    std::unique_ptr<TRegistroE9> FRegistroE9;
};

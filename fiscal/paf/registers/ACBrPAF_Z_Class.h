#pragma once

#include "fiscal/paf/registers/ACBrPAF_Z.h"
#include "fiscal/paf/registers/ACBrTXTClass.h"

#include <functional>
#include <memory>

// Writer of the Z file: sales summed per identified customer.
class TPAF_Z : public TACBrTXTClass {
public:
    TPAF_Z();
    ~TPAF_Z() override;

    TRegistroZ1& RegistroZ1() { return *FRegistroZ1; }
    TRegistroZ2& RegistroZ2() { return *FRegistroZ2; }
    TRegistroZ3& RegistroZ3() { return *FRegistroZ3; }
    TRegistroZ4List& RegistroZ4() { return *FRegistroZ4; }
    TRegistroZ9& RegistroZ9() { return *FRegistroZ9; }

    // Clock of the moment written in the Z4 lines; Now by default.
    using TRelogio = std::function<TDateTime()>;
    void SetRelogio(TRelogio Value) { FRelogio = Value ? std::move(Value) : TRelogio(Now); }

    // Drops the records and creates them anew with the counter at 0; the text buffer stays.
    void LimpaRegistros();
    // The whole file: Z1, Z2, Z3, the Z4 lines and Z9.
    void WriteRegistroZ1();

private:
    void WriteRegistroZ2();
    void WriteRegistroZ3();
    void WriteRegistroZ4();
    void WriteRegistroZ9();

    TRelogio FRelogio = Now;
    std::unique_ptr<TRegistroZ1> FRegistroZ1;
    std::unique_ptr<TRegistroZ2> FRegistroZ2;
    std::unique_ptr<TRegistroZ3> FRegistroZ3;
    std::unique_ptr<TRegistroZ4List> FRegistroZ4;
    std::unique_ptr<TRegistroZ9> FRegistroZ9;
};

#pragma once

#include "fiscal/paf/registers/ACBrPAF_V.h"
#include "fiscal/paf/registers/ACBrTXTClass.h"

#include <memory>

// Writer of the V file: the list of fiscal printers.
class TPAF_V : public TACBrTXTClass {
public:
    TPAF_V();
    ~TPAF_V() override;

    TRegistroV1& RegistroV1() { return *FRegistroV1; }
    TRegistroV2& RegistroV2() { return *FRegistroV2; }
    TRegistroV3& RegistroV3() { return *FRegistroV3; }
    TRegistroV4List& RegistroV4() { return *FRegistroV4; }
    TRegistroV9& RegistroV9() { return *FRegistroV9; }

    // Drops the records and creates them anew with the counter at 0; the text buffer stays.
    void LimpaRegistros();
    // The whole file: V1, V2, V3, the V4 lines and V9.
    void WriteRegistroV1();

private:
    void WriteRegistroV2();
    void WriteRegistroV3();
    void WriteRegistroV4();
    void WriteRegistroV9();

    std::unique_ptr<TRegistroV1> FRegistroV1;
    std::unique_ptr<TRegistroV2> FRegistroV2;
    std::unique_ptr<TRegistroV3> FRegistroV3;
    std::unique_ptr<TRegistroV4List> FRegistroV4;
    std::unique_ptr<TRegistroV9> FRegistroV9;
};

#pragma once

#include "fiscal/paf/registers/ACBrPAF_F.h"
#include "fiscal/paf/registers/ACBrTXTClass.h"

#include <memory>

// Writer of block F: trip manifests, their tickets and the totals by service type.
class TPAF_F : public TACBrTXTClass {
public:
    TPAF_F();
    ~TPAF_F() override;

    TRegistroF2List& RegistroF2() { return *FRegistroF2; }
    TRegistroF3List& RegistroF3() { return *FRegistroF3; }
    TRegistroF4List& RegistroF4() { return *FRegistroF4; }

    // Drops the records and creates them anew; the text buffer stays.
    void LimpaRegistros();
    void WriteRegistroF2();
    void WriteRegistroF3();
    void WriteRegistroF4();

private:
    std::unique_ptr<TRegistroF2List> FRegistroF2;
    std::unique_ptr<TRegistroF3List> FRegistroF3;
    std::unique_ptr<TRegistroF4List> FRegistroF4;
};

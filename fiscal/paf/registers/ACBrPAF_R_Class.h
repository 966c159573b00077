#pragma once

#include "fiscal/paf/registers/ACBrPAF_R.h"
#include "fiscal/paf/registers/ACBrTXTClass.h"

#include <cstdint>
#include <memory>

// Writer of block R: per fiscal printer its reductions Z, coupons, other documents and means of payment.
class TPAF_R : public TACBrTXTClass {
public:
    TPAF_R();
    ~TPAF_R() override;

    TRegistroR01List& RegistroR01() { return *FRegistroR01; }
    // R03 and R05 lines written since the records were created; the R07 counter stays 0.
    int32_t RegistroR03Count() const { return FRegistroR03Count; }
    int32_t RegistroR05Count() const { return FRegistroR05Count; }
    int32_t RegistroR07Count() const { return FRegistroR07Count; }

    // Drops the records and creates them anew with the counters at 0; the text buffer stays.
    void LimpaRegistros();
    // The whole block: all R01, then per R01 its R02, their R03, its R04, their R05, its R06 and the R07 of
    // its R04 and R06 together.
    void WriteRegistroR01();

private:
    void WriteRegistroR02(TRegistroR01& RegR01);
    void WriteRegistroR03(TRegistroR02& RegR02, const TRegistroR01& RegR01);
    void WriteRegistroR04(TRegistroR01& RegR01);
    void WriteRegistroR05(TRegistroR04& RegR04, const TRegistroR01& RegR01);
    void WriteRegistroR06(TRegistroR01& RegR01);
    void WriteRegistroR07(const TRegistroR01& RegR01);

    std::unique_ptr<TRegistroR01List> FRegistroR01;
    int32_t FRegistroR03Count = 0;
    int32_t FRegistroR05Count = 0;
    int32_t FRegistroR07Count = 0;
};

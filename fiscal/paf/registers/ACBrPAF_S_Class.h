#pragma once

#include "fiscal/paf/registers/ACBrPAF_S.h"
#include "fiscal/paf/registers/ACBrTXTClass.h"

#include <memory>

// Writer of block S: open table accounts and their items.
class TPAF_S : public TACBrTXTClass {
public:
    TPAF_S();
    ~TPAF_S() override;

    TRegistroS2List& RegistroS2() { return *FRegistroS2; }

    // Drops the records and creates them anew; the text buffer stays.
    void LimpaRegistros();
    // The S2 lines after sorting, then the S3 lines of each S2 in list sequence.
    void WriteRegistroS2();

private:
    void WriteRegistroS3(const TRegistroS2& RegS2);

    std::unique_ptr<TRegistroS2List> FRegistroS2;
};

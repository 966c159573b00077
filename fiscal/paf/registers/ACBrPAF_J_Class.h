#pragma once

#include "fiscal/paf/registers/ACBrPAF_J.h"
#include "fiscal/paf/registers/ACBrTXTClass.h"

#include <memory>

// Writer of block J: fiscal documents issued and their items.
class TPAF_J : public TACBrTXTClass {
public:
    TPAF_J();
    ~TPAF_J() override;

    TRegistroJ1List& RegistroJ1() { return *FRegistroJ1; }

    // Drops the records and creates them anew; the text buffer stays.
    void LimpaRegistros();
    // The J1 lines in list sequence, then the J2 lines of each J1; nothing is sorted.
    void WriteRegistroJ1();

private:
    void WriteRegistroJ2(const TRegistroJ1& RegJ1);

    std::unique_ptr<TRegistroJ1List> FRegistroJ1;
};

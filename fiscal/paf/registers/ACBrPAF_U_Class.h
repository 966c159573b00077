#pragma once

#include "fiscal/paf/registers/ACBrPAF_U.h"
#include "fiscal/paf/registers/ACBrTXTClass.h"

#include <memory>

// Writer of block U: the identification line of the register file.
class TPAF_U : public TACBrTXTClass {
public:
    TPAF_U();
    ~TPAF_U() override;

    TRegistroU1& RegistroU1() { return *FRegistroU1; }

    // Drops the record and creates it anew; the text buffer stays.
    void LimpaRegistros();
    void WriteRegistroU1();

private:
    std::unique_ptr<TRegistroU1> FRegistroU1;
};

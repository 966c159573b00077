#pragma once

#include "fiscal/paf/registers/ACBrPAF_H.h"
#include "fiscal/paf/registers/ACBrTXTClass.h"

#include <memory>

// Writer of block H: change handed to card companies or donated.
class TPAF_H : public TACBrTXTClass {
public:
    TPAF_H();
    ~TPAF_H() override;

    TRegistroH1& RegistroH1() { return *FRegistroH1; }
    TRegistroH2List& RegistroH2() { return *FRegistroH2; }
    TRegistroH9& RegistroH9() { return *FRegistroH9; }

    // Drops the records and creates them anew with the counter at 0; the text buffer stays.
    void LimpaRegistros();
    void WriteRegistroH1();
    void WriteRegistroH2();
    void WriteRegistroH9();

private:
    std::unique_ptr<TRegistroH1> FRegistroH1;
    std::unique_ptr<TRegistroH2List> FRegistroH2;
    std::unique_ptr<TRegistroH9> FRegistroH9;
};

#pragma once

#include "fiscal/paf/registers/ACBrPAF_TITP.h"
#include "fiscal/paf/registers/ACBrTXTClass.h"
#include "platform/rtl/TDateTime.h"

#include <memory>
#include <string>

// Writer of the goods list of the technical production index.
class TPAF_TITP : public TACBrTXTClass {
public:
    TPAF_TITP();
    ~TPAF_TITP() override;

    std::string Titulo;
    TDateTime DataHora;
    TTITP_Mercadorias& Mercadorias() { return *FMercadorias; }

    // Empties the title, the moment and the goods; the list object stays.
    void LimpaRegistros();
    // Heading, ruler, then each good followed by its inputs and an empty line, then one more empty line;
    // nothing without goods.
    void WriteMercadorias();

private:
    void WriteInsumos(const TTITP_Insumos& Insumos);

    std::unique_ptr<TTITP_Mercadorias> FMercadorias;
};

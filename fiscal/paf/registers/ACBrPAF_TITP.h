#pragma once

#include "fiscal/paf/registers/ACBrPAFRegistros.h"

#include <string>

// Fields shared by the goods and their inputs in the technical production index.
class TTITP_Base {
public:
    std::string Descricao;
    std::string Codigo;
    double Aliquota = 0;
    std::string Unidade;
    double Quantidade = 0;
    std::string Ean;
    std::string CST;
    double VlrUnitario = 0;
};

// An input of a good.
class TTITP_Insumo : public TTITP_Base {};

using TTITP_Insumos = TRegistroList<TTITP_Insumo>;

// A good with its inputs.
class TTITP_Mercadoria : public TTITP_Base {
public:
    TTITP_Insumos Insumos;
};

using TTITP_Mercadorias = TRegistroList<TTITP_Mercadoria>;

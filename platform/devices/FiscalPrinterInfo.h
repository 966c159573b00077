#pragma once

#include "platform/rtl/Currency.h"
#include "platform/rtl/TDateTime.h"

#include <string>

// The identity and counter texts a printer answers, as it writes them.
enum TFiscalPrinterText {
    txtNumSerie,
    txtCNPJ,
    txtIE,
    txtNumCRO,
    txtNumCCF,
    txtNumECF,
    txtNumGRG,
    txtNumGNF,
    txtNumCDC,
    txtNumVersao,
    txtSubModeloECF,
};

// The day's totals and the grand total a printer answers.
enum TFiscalPrinterTotal {
    totGrandeTotal,
    totCancelamentos,
    totDescontos,
    totAcrescimos,
    totIsencao,
    totNaoTributado,
    totSubstituicaoTributaria,
    totIsencaoISSQN,
    totNaoTributadoISSQN,
    totSubstituicaoTributariaISSQN,
    totDescontosISSQN,
    totAcrescimosISSQN,
    totCancelamentosISSQN,
};

// A non-fiscal totaliser: its code ("03", or "SA" and "SU" for withdrawal and supply) and name.
struct TFiscalPrinterNonFiscal {
    std::string Indice;
    std::string Descricao;
};

// A managerial report as the printer lists it.
struct TFiscalPrinterReport {
    std::string Indice;
    std::string Descricao;
};

// The last reduction Z, field by field.
struct TFiscalPrinterReductionData {
    int CRZ = 0;
    int COO = 0;
    int CRO = 0;
    TDateTime DataDoMovimento;
    TDateTime DataHoraEmissao;
    Currency ValorGrandeTotal;
    Currency ValorVendaBruta;
    Currency ValorVendaLiquida;
    Currency CancelamentoICMS;
    Currency DescontoICMS;
    Currency AcrescimoICMS;
    Currency CancelamentoISSQN;
    Currency DescontoISSQN;
    Currency AcrescimoISSQN;
};

// The last reduction Z as the printer's "Name = value" text and as fields.
struct TFiscalPrinterReductionZ {
    std::string Texto;
    TFiscalPrinterReductionData Dados;
};

/*
 * Holds the ICMS settings of a product for one state as plain public fields, with no checks of its
 * own. A calculation uses one record for the origin and another for the destination, and a copy is
 * fully independent of its source. A new record means fully taxed with every rate at zero, so
 * whoever fills it must supply the rates.
 */
#pragma once

#include "shared/enums/KVUEnumeradores.h"

#include <string>

// State tax data of a product in one state.
class TImpostosEstaduais {
public:
    TEnumRegraTipoTributacao SitTrib = TEnumRegraTipoTributacao::TEnumRegraTipoTributacao_Tributado;
    TEnumCalcSub CalcSub = TEnumCalcSub::TEnumCalcSub_Destaca;
    // Rates are in percentage points, 18 for 18 %. Zero is not a harmless default: a taxed sale
    // item with no rate at the origin is refused by the calculation.
    double AliqICMS = 0;
    double AliqICMSEsp = 0;
    double PercRedAliqICMS = 0;
    double PercRedAliqICMSInterestadual = 0;
    double PercRedAliqICMS07 = 0;
    double PercRedAliqICMS12 = 0;
    double PercRedAliqICMSConsumidorFinal = 0;
    TEnumAplicacaoRedICMSConsumidorFinal AplicacaoRedICMSConsumidorFinal =
        TEnumAplicacaoRedICMSConsumidorFinal::TEnumAplicacaoRedICMSConsumidorFinal_Todos;
    TEnumAplicacaoRedAliq AplicacaoRedAliq = TEnumAplicacaoRedAliq::TEnumAplicacaoRedAliq_SomenteContribuintes;
    double PercRedAliqICMSSTSimples = 0;
    double MVAInterno = 0;
    bool ReduzBaseICMSProprio = false;
    bool RegimeEspecialParaImportacao = false;
    // Used for the item in preference to the rate of the state record: with 2 here and 1 there, an
    // item of 100.00 gets 2.00.
    double AliqFundoCombatePobreza = 0;
    double PercICMSDiferimento = 0;
    std::string CodigoBeneficioFiscal_00;
    std::string CodigoBeneficioFiscal_10;
    std::string CodigoBeneficioFiscal_20;
    std::string CodigoBeneficioFiscal_30;
    std::string CodigoBeneficioFiscal_40;
    std::string CodigoBeneficioFiscal_41;
    std::string CodigoBeneficioFiscal_50;
    std::string CodigoBeneficioFiscal_51;
    std::string CodigoBeneficioFiscal_60;
    std::string CodigoBeneficioFiscal_70;
    std::string CodigoBeneficioFiscal_90;
    TEnumRegimeUF Regime = TEnumRegimeUF::TEnumRegimeUF_Normal;
    double PercRetencaoME = 0;
    double PercServicoRegEsp8020 = 0;
    bool InsumoAgropecuarioDeduzido = false;
    bool IsentaICMSFormacaoPreco = false;
};

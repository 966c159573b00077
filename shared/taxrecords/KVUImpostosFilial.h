/*
 * Holds the tax profile of a branch: its state, tax regime, rates and the switches that steer a
 * calculation. The fields are public and unchecked until Valida is called, and that looks only at
 * the state. A new record is a retail branch under the Simples regime.
 */
#pragma once

#include "platform/rtl/Currency.h"
#include "shared/enums/KVUEnumeradores.h"

#include <string>

// A branch of a tax calculation: the issuing branch or a transfer's destination.
class TImpostosFilial {
public:
    // Starts empty, so a new record fails Valida until a state is set.
    std::string UFLoja;
    EnumRegimeTributario RegimeTributario = EnumRegimeTributario::rtSimples;
    TEnumTipoTribSimples TipoTributacaoSimples = TEnumTipoTribSimples::ttsNaoSeAplica;
    bool PermiteCreditoSimples = true;
    Currency AliqSimples;
    bool DestacaIPI = true;
    bool DestacaIPITransf = false;
    TEnumTipoComercio TipoComercio = TEnumTipoComercio::TEnumTipoComercio_Varejo;
    bool BaseICMSMajorada = false;
    bool ReducaoBaseICMSConsumidorFinal = true;
    bool Importadora = false;
    bool Substituta = false;
    double PercDespOperacional = 0;
    double PercDespOperacionalFixa = 0;
    Currency AliqPisVenda;
    Currency AliqCofVenda;
    Currency AliqPisParaRetencaoEmServico;
    Currency AliqCofinsParaRetencaoEmServico;
    Currency AliqCsllParaRetencaoEmServico;
    Currency LimiteRetencao;
    // Appended to the document's fiscal observation about ST already collected, after a dash.
    std::string ObservacaoDestaqueST;
    std::string Documento;
    TEnumRegimeUF Regime = TEnumRegimeUF::TEnumRegimeUF_Normal;

    bool Valida() const;
};

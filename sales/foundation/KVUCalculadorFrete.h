#pragma once

#include "sales/foundation/KVUDadosFrete.h"
#include "sales/foundation/KVUPoliticaFrete.h"
#include "shared/base/KVUMensagemValidacaoList.h"

#include <memory>
#include <string_view>

// Computes the freight of a DAV by its vehicle's policy and spreads it over the items.
// It owns the policy and the data once they are handed to it.
class TCalculadorFrete {
public:
    TCalculadorFrete();
    ~TCalculadorFrete();
    TCalculadorFrete(const TCalculadorFrete&) = delete;
    TCalculadorFrete& operator=(const TCalculadorFrete&) = delete;

    std::unique_ptr<vendalo::TPoliticaFrete> PoliticaFrete;
    std::unique_ptr<TDadosFrete> DadosFrete;
    std::unique_ptr<TMensagemValidacaoList> Mensagens;
    double ValorFreteRegiao = 0; // band value for the region and weight; kind 4 only

    // False when a validation failed; the reasons are in Mensagens.
    bool CalculeFrete(bool pGravaLog);

    // Appends a line to the DAV screen's daily trace file when the switch is on.
    void GravaLog(std::string_view pPasso, std::string_view pTexto) const;
    bool GravandoLog() const { return FGravaLog; }

private:
    bool ValidaPoliticaFrete();
    bool ValidaDadosFrete();
    bool ValidaItensFrete();
    void CalculaPesoTotal();
    void CalculaCapacidadeVeiculo();
    void CalculaValorTotalFrete();
    void CalculaFreteMinimo();
    void CalculaDescontoMinimo();
    void CalculaValorTotalItens();
    void CalculaRateioItensFrete();

    bool FGravaLog = false;
};

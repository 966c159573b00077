/*
 * Replaces the cost, margin, agreement and price-copy steps of the DAV screen with empty
 * overrides, so those steps write nothing to the datasets they are handed.
 */
#pragma once

#include "sales/dav/KVFPEDIX.h"

#include <string>
#include <utility>

// A DAV screen whose item fill leaves costs, margins and agreements alone; the operating expense is the test's.
class TPedixSemCustos : public TfrmPedix {
public:
    // Set this before the code under test asks for the expense; left alone, both halves are zero.
    std::pair<double, double> Despesa{0, 0};
    // Ignores all eight arguments, so a test cannot tell from the result which ones the caller
    // passed.
    std::pair<double, double> ObtemDespesaOperacional(const std::string&, const std::string&, const std::string&,
                                                      const std::string&, const std::string&, const std::string&,
                                                      const std::string&, const std::string&) override {
        return Despesa;
    }
    void CalculaCustoEmbalagem(TDataSet&, const std::string&, const std::string&, const std::string&,
                               const std::string&, const std::string&, const std::string&,
                               const std::string&) override {}
    void CalculaMargemProjetada(TDataSet&, TDataSet*) override {}
    void AplicaAcordoComercial(TDataSet&, TDataSet&) override {}
    void CopiaDadosPrecoItem(TDataSet&, TDataSet&) override {}
};

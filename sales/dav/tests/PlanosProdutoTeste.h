/*
 * Stands in for the plans-and-products service without opening a window. The window object writes
 * its arguments into the service's own string, so they can still be read after the window is
 * destroyed, but the service must outlive the windows it creates.
 */
#pragma once

// The plans-and-products window as DAV screen tests see it: the arguments of apresentaProduto in their order,
// its answer, and how many windows were shown.
#include "sales/dav/PlanosProduto.h"

#include <memory>
#include <string>

namespace korvel::test {

struct TJanelaPlanosTeste : IJanelaPlanosProduto {
    std::string& Argumentos;
    bool Acha;
    TJanelaPlanosTeste(std::string& a, bool acha) : Argumentos(a), Acha(acha) {}
    bool apresentaProduto(const std::string& RefPro, const std::string& FilPre, const std::string& CodPre,
                          bool Atualiza, const std::string& C1, const std::string& C2, const std::string& C3,
                          bool Tinta, const std::string& FilTin, const std::string& SeqTin) override {
        // Each call overwrites the last; R1, 001, 1, true, three empty codes, false and two empty
        // strings give "R1|001|1|T||||F||".
        Argumentos = RefPro + "|" + FilPre + "|" + CodPre + "|" + (Atualiza ? "T" : "F") + "|" + C1 + "|" + C2 + "|" +
                     C3 + "|" + (Tinta ? "T" : "F") + "|" + FilTin + "|" + SeqTin;
        return Acha;
    }
    void Mostra() override {}
};

struct TPlanosTeste : IPlanosProduto {
    std::string Argumentos;
    // Copied into the window at creation, so set it before CriaJanela runs.
    bool Acha = true;
    int Mostradas = 0;
    TValoresPlanosReferencia CalculeTotal(const std::string&, const std::string&, const std::string&,
                                          const std::string&, const std::string&, const std::string&) override {
        return {};
    }
    std::unique_ptr<IJanelaPlanosProduto> CriaJanela() override {
        return std::make_unique<TJanelaPlanosTeste>(Argumentos, Acha);
    }
    // Takes ownership, so the window is gone on return and only the count remains.
    void MostraJanela(std::unique_ptr<IJanelaPlanosProduto>) override { ++Mostradas; }
};

} // namespace korvel::test

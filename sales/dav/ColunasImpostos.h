#pragma once

#include "platform/data/TDataSet.h"

#include <vector>

// The tax columns of an item or detail dataset that the grid shows read-only, and their writing by the rules.
namespace colunas_impostos {

inline constexpr const char* kColunasSomenteLeitura[] = {
    "ICMTIP", "BASICM", "VLRICM", "BASIPI", "VLRIPI", "BASSUB", "VLRSUB", "VLRIPIFRE", "BASSTC",
    "VLRSTC", "MVAVEN", "DESRAT", "VLRSEG", "TAXICM", "TAXSUB", "REDICM", "REDSUB",    "IPI_RESIPI"};

// The eighteen tax columns a dataset has.
inline std::vector<TField*> ColunasSomenteLeitura(TDataSet& pItens) {
    std::vector<TField*> campos;
    for (const char* c : kColunasSomenteLeitura)
        if (TField* f = pItens.FindField(c))
            campos.push_back(f);
    return campos;
}

// The tax columns writable for the life of the object, read-only again on every path.
class TImpostosGravaveis {
public:
    explicit TImpostosGravaveis(const std::vector<TField*>& pColunas) : colunas_(pColunas) { Define(false); }
    ~TImpostosGravaveis() { Define(true); }
    TImpostosGravaveis(const TImpostosGravaveis&) = delete;
    TImpostosGravaveis& operator=(const TImpostosGravaveis&) = delete;

private:
    void Define(bool pSomenteLeitura) {
        for (TField* f : colunas_)
            f->SetReadOnly(pSomenteLeitura);
    }
    const std::vector<TField*>& colunas_;
};

} // namespace colunas_impostos

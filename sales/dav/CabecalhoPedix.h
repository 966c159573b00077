#pragma once

#include "platform/data/EditMode.h"
#include "platform/data/TDataSet.h"
#include "platform/data/TDbDataSet.h"

#include <string>

// Small dataset helpers of the DAV header routines.
namespace cabecalho {

// The dataset is open on a row.
inline bool TemLinha(const TDataSet& d) {
    return d.Active() && !d.IsEmpty();
}

inline void PostaSeEditando(TDataSet& d) {
    if (IsEditing(d))
        d.Post();
}

// Controls of a dataset detached while a routine walks it, attached again on every path.
class TControlesDesligados {
public:
    explicit TControlesDesligados(TDataSet& d) : d_(d) { d_.DisableControls(); }
    ~TControlesDesligados() { d_.EnableControls(); }
    TControlesDesligados(const TControlesDesligados&) = delete;
    TControlesDesligados& operator=(const TControlesDesligados&) = delete;

private:
    TDataSet& d_;
};

// A parameter the statement may lack.
inline void Parametro(TDbDataSet& q, const char* pNome, const std::string& pValor) {
    if (TDbParam* p = q.Params().FindParam(pNome))
        p->SetAsString(pValor);
}

} // namespace cabecalho

#pragma once

#include "platform/db/TDbField.h"
#include "platform/db/TDbQuery.h"
#include "shared/dao/KVUConexaoLojaneBancoDAO.h"
#include "shared/db/KVUSQLAD.h"

#include <memory>

// A query of the connection, written and bound by pMonta and opened (prepared once per session with pPrepara); the
// caller's pointer frees it on every path.
template <class F>
std::unique_ptr<TDbQuery> AbreConsultaLojane(TConexaoLojaneBancoDAO* pDB, F&& pMonta, bool pPrepara = false) {
    auto q = pDB->NewQuery();
    {
        TSqlAdd sql(q.get(), false);
        pMonta(sql);
    }
    if (pPrepara)
        q->SetAutoPrepare(true);
    q->Open();
    return q;
}

// One column of a row copied into one field of a record, with its conversion.
template <class T> struct TCampoLojane {
    const char* Coluna;
    void (*Le)(T&, const TDbField&);
};

template <class T, size_t N> void LeCamposLojane(T& pRegistro, TDbQuery& pQuery, const TCampoLojane<T> (&pCampos)[N]) {
    for (const auto& c : pCampos)
        c.Le(pRegistro, pQuery.FieldByName(c.Coluna));
}

// "= 'T'": true exactly when the column holds 'T'.
inline bool CampoT(const TDbField& f) {
    return f.AsString() == "T";
}

// The dataset's Boolean reading: 'T' (or a non-zero number) is true, null false.
inline bool CampoLogico(const TDbField& f) {
    if (f.IsNull())
        return false;
    switch (f.DataType()) {
    case ftSmallint:
    case ftInteger:
    case ftLargeint:
    case ftFloat:
    case ftCurrency:
    case ftBCD:
        return f.AsFloat() != 0;
    default:
        return f.AsBoolean();
    }
}

#pragma once

#include "platform/db/SqlScanner.h"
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

// The kept query pQuery (made on first use, prepared once per session) written and bound again by pMonta and
// opened: a statement run for every row of a document keeps its parsed text and its fields from one run to the
// next. The result stays open until the next run.
template <class F>
TDbQuery& ReabreConsultaLojane(std::unique_ptr<TDbQuery>& pQuery, TConexaoLojaneBancoDAO* pDB, F&& pMonta) {
    if (!pQuery) {
        pQuery = pDB->NewQuery();
        pQuery->SetAutoPrepare(true);
    }
    {
        TSqlAdd sql(pQuery.get(), false);
        pMonta(sql);
    }
    pQuery->Open();
    return *pQuery;
}

// One column of a row copied into one field of a record, with its conversion.
template <class T> struct TCampoLojane {
    const char* Coluna;
    void (*Le)(T&, const TDbField&);
};

// The columns are looked for from the one after the last found, so that a table in the order of the select list
// finds each at once; a missing one raises as FieldByName does.
template <class T, size_t N> void LeCamposLojane(T& pRegistro, TDbQuery& pQuery, const TCampoLojane<T> (&pCampos)[N]) {
    const int n = pQuery.FieldCount();
    int proximo = 0;
    for (const auto& c : pCampos) {
        const TDbField* campo = nullptr;
        for (int k = 0; k < n && !campo; ++k) {
            const int i = (proximo + k) % n;
            if (SameName(pQuery.Fields(i).FieldName(), c.Coluna)) {
                campo = &pQuery.Fields(i);
                proximo = i + 1;
            }
        }
        c.Le(pRegistro, campo ? *campo : pQuery.FieldByName(c.Coluna));
    }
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

/*
 * Writes one cached row change to the database by running the statement of its kind with
 * parameters filled from the row's fields. Apply calls SetParams and then ExecSQL; both fetch the
 * query through GetQuery, which first brings its connection and statement up to date. The dataset
 * and this object point at each other, and SetDataSet and the destructor undo that link.
 */
#include "sales/foundation/KVUUpSQL.h"

#include "platform/data/ParamValue.h"
#include "platform/data/TDbDataSet.h"
#include "platform/db/DbError.h"
#include "platform/db/TDbConnection.h"
#include "platform/rtl/StrUtils.h"

#include <algorithm>

TKORVELUpdateSQL::TKORVELUpdateSQL(TDbConnection* conn) : conn_(conn) {}

TKORVELUpdateSQL::~TKORVELUpdateSQL() {
    // The dataset may have received another update object meanwhile, so the link is cleared only
    // while it still points here.
    if (dataSet_ && dataSet_->UpdateObject() == this)
        dataSet_->SetUpdateObject(nullptr);
}

void TKORVELUpdateSQL::SetSQL(TUpdateKind kind, const TStringList& list) {
    sql_[kind] = list;
}

void TKORVELUpdateSQL::SetDataSet(TDataSet* ds) {
    if (dataSet_ && dataSet_->UpdateObject() == this)
        dataSet_->SetUpdateObject(nullptr);
    dataSet_ = ds;
    if (ds)
        ds->SetUpdateObject(this);
}

TDbConnection* TKORVELUpdateSQL::QueryConnection() const {
    if (auto* dbds = dynamic_cast<TDbDataSet*>(dataSet_); dbds && dbds->Connection())
        return dbds->Connection();
    return conn_;
}

TDbQuery& TKORVELUpdateSQL::GetQuery(TUpdateKind kind) {
    auto& q = queries_[kind];
    if (!q)
        q = std::make_unique<TDbQuery>(QueryConnection());
    else if (q->Connection() != QueryConnection())
        q->SetConnection(QueryConnection());
    // A changed statement list replaces the query's statement and its parameters.
    if (q->SQL().Items() != sql_[kind].Items()) {
        q->Params().Clear();
        q->SQL() = sql_[kind];
        // Cleared here because a new statement with the same number of parameters would pass the
        // count test in SetParams and keep the old field names.
        bindings_[kind].clear();
    }
    return *q;
}

void TKORVELUpdateSQL::Apply(TDataSet& dataSet, TUpdateKind kind) {
    if (&dataSet != dataSet_)
        SetDataSet(&dataSet);
    // Without a statement of this kind the change stays in memory only.
    const auto& lines = sql_[kind].Items();
    const auto blank = [](const std::string& l) {
        return std::all_of(l.begin(), l.end(), [](unsigned char c) { return c <= ' '; });
    };
    // An empty list also counts as blank, since all_of is true for no lines.
    if (std::all_of(lines.begin(), lines.end(), blank))
        return;
    TDbConnection* conn = QueryConnection();
    const bool memoAsText = conn && SameText(conn->ProviderName(), "PostgreSQL");
    SetParams(kind, memoAsText);
    ExecSQL(kind);
}

TField* TKORVELUpdateSQL::BoundField(TBinding& b) {
    // The index found last time serves while the dataset keeps that field there (fields are rebuilt on reopening).
    if (b.index >= 0 && b.index < dataSet_->FieldCount()) {
        TField& f = dataSet_->Fields(b.index);
        if (SameText(f.FieldName(), b.field))
            return &f;
    }
    TField* f = dataSet_->FindField(b.field);
    b.index = f ? f->Index() : -1;
    return f;
}

void TKORVELUpdateSQL::SetParams(TUpdateKind kind, bool memoAsText) {
    if (!dataSet_)
        return;
    TDbQuery& q = GetQuery(kind);
    TDbParams& params = q.Params();
    std::vector<TBinding>& bindings = bindings_[kind];
    if (static_cast<int>(bindings.size()) != params.Count()) {
        bindings.clear();
        for (int i = 0; i < params.Count(); ++i) {
            const std::string& name = params[i].Name();
            // "OLD_CODCOR" binds to the old value of CODCOR; a bare "OLD_" is taken as a field
            // name.
            const bool old = name.size() > 4 && SameText(std::string_view(name).substr(0, 4), "OLD_");
            bindings.push_back({old ? name.substr(4) : name, old, -1});
        }
    }
    for (int i = 0; i < params.Count(); ++i) {
        TDbParam& p = params[i];
        TBinding& b = bindings[static_cast<size_t>(i)];
        TField* f = BoundField(b);
        // A parameter that matches no field keeps the value it already holds.
        if (!f)
            continue;
        Variant v = b.old ? f->OldValue() : f->Value();
        // An empty new value falls back to the old one, so the column is written with its former
        // content.
        if (!b.old && v.IsEmpty())
            v = f->OldValue();
        if (f->DataType() == ftMemo) {
            if (memoAsText)
                p.SetAsString(VarToStr(v));
            else if (v.IsClear())
                p.Clear();
            else
                p.SetAsMemo(v.AsString());
            continue;
        }
        SetParamValue(p, v);
        // A null carries no type of its own, so the parameter takes the field's.
        if (v.IsClear())
            p.SetDataType(f->DataType());
    }
}

void TKORVELUpdateSQL::ExecSQL(TUpdateKind kind) {
    TDbQuery& q = GetQuery(kind);
    q.ExecSQL();
    // Zero rows means the statement matched nothing, two or more that its condition was too wide.
    // The statement has already run by then, and its effect is not undone here.
    if (q.RowsAffected() != 1)
        throw EDbError("Falha na atualização");
}

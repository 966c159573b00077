#include "sales/foundation/KVUUpSQL.h"

#include "platform/data/ParamValue.h"
#include "platform/data/TDbDataSet.h"
#include "platform/db/DbError.h"
#include "platform/db/TDbConnection.h"
#include "platform/rtl/StrUtils.h"

TKORVELUpdateSQL::TKORVELUpdateSQL(TDbConnection* conn) : conn_(conn) {}

TKORVELUpdateSQL::~TKORVELUpdateSQL() {
    if (dataSet_ && dataSet_->UpdateObject() == this)
        dataSet_->SetUpdateObject(nullptr);
}

void TKORVELUpdateSQL::SetSQL(TUpdateKind kind, const TStringList& list) { sql_[kind] = list; }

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
    if (q->SQL().Text() != sql_[kind].Text()) {
        q->Params().Clear();
        q->SQL() = sql_[kind];
    }
    return *q;
}

void TKORVELUpdateSQL::Apply(TDataSet& dataSet, TUpdateKind kind) {
    if (&dataSet != dataSet_)
        SetDataSet(&dataSet);
    // Without a statement of this kind the change stays in memory only.
    if (Trim(sql_[kind].Text()).empty())
        return;
    TDbConnection* conn = QueryConnection();
    bool memoAsText = conn && UpperCase(conn->ProviderName()) == "POSTGRESQL";
    SetParams(kind, memoAsText);
    ExecSQL(kind);
}

void TKORVELUpdateSQL::SetParams(TUpdateKind kind, bool memoAsText) {
    if (!dataSet_)
        return;
    TDbQuery& q = GetQuery(kind);
    TDbParams& params = q.Params();
    for (int i = 0; i < params.Count(); ++i) {
        TDbParam& p = params[i];
        std::string name = p.Name();
        bool old = name.size() > 4 && UpperCase(name.substr(0, 4)) == "OLD_";
        TField* f = dataSet_->FindField(old ? name.substr(4) : name);
        if (!f)
            continue;
        Variant v = old ? f->OldValue() : f->Value();
        if (!old && v.IsEmpty())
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
        if (v.IsClear())
            p.SetDataType(f->DataType());
    }
}

void TKORVELUpdateSQL::ExecSQL(TUpdateKind kind) {
    TDbQuery& q = GetQuery(kind);
    q.ExecSQL();
    if (q.RowsAffected() != 1)
        throw EDbError("Falha na atualização");
}

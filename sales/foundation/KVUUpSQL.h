#pragma once

#include "platform/data/TDataSet.h"
#include "platform/db/TDbQuery.h"

#include <array>
#include <memory>
#include <string>
#include <vector>

// Update object of a dataset with cached updates: one statement per kind (modify, insert, delete)
// whose parameters come from the row's fields (":FIELD" new value, ":OLD_FIELD" old value).
class TKORVELUpdateSQL : public TDataSetUpdateObject {
public:
    // conn serves when the dataset has no connection of its own.
    explicit TKORVELUpdateSQL(TDbConnection* conn = nullptr);
    ~TKORVELUpdateSQL() override;

    TStringList& ModifySQL() { return sql_[ukModify]; }
    TStringList& InsertSQL() { return sql_[ukInsert]; }
    TStringList& DeleteSQL() { return sql_[ukDelete]; }
    TStringList& GetSQL(TUpdateKind kind) { return sql_[kind]; }
    void SetSQL(TUpdateKind kind, const TStringList& list);

    TDataSet* DataSet() const { return dataSet_; }
    // Serves the dataset and becomes its update object.
    void SetDataSet(TDataSet* ds);
    TDbConnection* Connection() const { return conn_; }
    void SetConnection(TDbConnection* conn) { conn_ = conn; }

    TDbQuery& GetQuery(TUpdateKind kind);
    void Apply(TDataSet& dataSet, TUpdateKind kind) override;
    void SetParams(TUpdateKind kind, bool memoAsText);
    // Raises "Falha na atualização" unless exactly one row was affected.
    void ExecSQL(TUpdateKind kind);

private:
    TDbConnection* QueryConnection() const;

    // Field a parameter takes its value from: the name without "OLD_", and the field's index when last found.
    struct TBinding {
        std::string field;
        bool old = false;
        int index = -1;
    };
    TField* BoundField(TBinding& b);

    std::array<TStringList, 3> sql_;
    std::array<std::unique_ptr<TDbQuery>, 3> queries_;
    // One per parameter of each statement, rebuilt when the statement changes.
    std::array<std::vector<TBinding>, 3> bindings_;
    TDataSet* dataSet_ = nullptr;
    TDbConnection* conn_;
};

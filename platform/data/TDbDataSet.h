#pragma once

#include "platform/data/TDataSet.h"
#include "platform/db/TDbQuery.h"

// A dataset filled by a query: the result is fetched at Open and kept while open, each row's values read from it
// when the row is first used; SQL and parameters can change between openings.
class TDbDataSet : public TDataSet {
public:
    explicit TDbDataSet(TDbConnection* conn = nullptr);
    ~TDbDataSet() override;

    TDbConnection* Connection() const { return query_.Connection(); }
    // The query behind the rows, for builders that compose its text and parameters.
    TDbQuery& Query() { return query_; }
    void SetConnection(TDbConnection* conn) { query_.SetConnection(conn); }
    TStringList& SQL() { return query_.SQL(); }
    TDbParam& ParamByName(const std::string& name) { return query_.ParamByName(name); }
    TDbParams& Params() { return query_.Params(); }
    // On: each text is prepared once per session, so reopening it spares the server's planning.
    bool AutoPrepare() const { return query_.AutoPrepare(); }
    void SetAutoPrepare(bool v) { query_.SetAutoPrepare(v); }
    // Runs a statement that returns no rows (the dataset stays as it is).
    void ExecSQL() { query_.ExecSQL(); }
    int RowsAffected() const { return query_.RowsAffected(); }

    // Detail of a master dataset: on every scroll of the master the parameters named after the
    // master fields ("CODFIL;NUMPED") take their values and the detail is read again.
    void SetMasterSource(TDataSet* master, const std::string& masterFields);

protected:
    void InternalOpen() override;
    void InternalClose() override;
    void ReadRow(int source, std::vector<Variant>& values) const override;
    bool ReadCell(int source, int index, Variant& value) const override;

private:
    void RefreshFromMaster();

    // A column of the kept result and the field it fills.
    struct TColumnRead {
        TDbField Reader;
        int Index;
        TFieldType Type;
    };

    TDbQuery query_;
    std::unique_ptr<TDbRows> result_;
    // The row the readers read.
    mutable TDbCursor cursor_;
    std::vector<TColumnRead> reads_;
    // Per field index, its entry of reads_ plus one; 0 for a field no column fills.
    std::vector<int> readOf_;
    std::string masterFields_;
    TDataLink masterLink_;
    std::vector<std::string> autoFields_;
};

#pragma once

#include "platform/db/TDbConnection.h"
#include "platform/db/TDbField.h"
#include "platform/db/TDbParam.h"
#include "platform/rtl/TStringList.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

// A statement with :NAME parameters and its result. The parameters follow the SQL text: when the text
// changes, the list is rebuilt and the values of names that stay are kept. Values are bound as typed
// positional parameters (an empty text as NULL), never written into the text.
class TDbQuery {
public:
    explicit TDbQuery(TDbConnection* conn = nullptr);
    virtual ~TDbQuery();
    TDbQuery(const TDbQuery&) = delete;
    TDbQuery& operator=(const TDbQuery&) = delete;

    TDbConnection* Connection() const noexcept { return conn_; }
    void SetConnection(TDbConnection* conn);

    TStringList& SQL() noexcept { return sql_; }
    const TStringList& SQL() const noexcept { return sql_; }

    TDbParams& Params();
    TDbParam& ParamByName(std::string_view name);
    TDbParam* FindParam(std::string_view name);
    // Off: the text is sent as it is and no parameters are looked for.
    bool ParamCheck() const noexcept { return paramCheck_; }
    void SetParamCheck(bool v) noexcept { paramCheck_ = v; }

    // Settings of the dataset layers above; the query itself keeps no edit buffer.
    bool CachedUpdates() const noexcept { return cachedUpdates_; }
    void SetCachedUpdates(bool v) noexcept { cachedUpdates_ = v; }
    bool ReadOnly() const noexcept { return readOnly_; }
    void SetReadOnly(bool v) noexcept { readOnly_ = v; }
    bool RequiredCheck() const noexcept { return requiredCheck_; }
    void SetRequiredCheck(bool v) noexcept { requiredCheck_ = v; }
    // On: each text is prepared once per session and later runs only send the values.
    bool AutoPrepare() const noexcept { return autoPrepare_; }
    void SetAutoPrepare(bool v) noexcept { autoPrepare_ = v; }
    // Driver options as Name=Value lines.
    TStringList& SpecificOptions() noexcept { return specificOptions_; }

    void Open();
    void Close() noexcept;
    bool Active() const noexcept { return result_ != nullptr; }
    // Runs the statement; output parameters take the columns of the same name of a first row, if any.
    void ExecSQL();
    // Rows changed by the last ExecSQL (or Open of a data-changing statement).
    int RowsAffected() const noexcept;
    // Hands the open result over to the caller, who may keep it past later runs, and closes.
    std::unique_ptr<TDbRows> TakeResult() noexcept;

    void First() noexcept;
    void Next() noexcept;
    void Prior() noexcept;
    void Last() noexcept;
    // True after Next on the last row (which stays current) and on an empty result.
    bool Eof() const noexcept { return eof_; }
    bool Bof() const noexcept { return bof_; }
    bool IsEmpty() const noexcept { return cursor_.Rows == 0; }
    int RecordCount() const noexcept { return cursor_.Rows; }
    // 1-based number of the current row; 0 without rows.
    int RecNo() const noexcept { return cursor_.Rows ? cursor_.Row + 1 : 0; }

    // Fields exist while the query is open; opening the same columns again keeps the same field objects.
    int FieldCount() const noexcept { return Active() ? static_cast<int>(fields_.size()) : 0; }
    TDbField& Fields(int i);
    TDbField* FindField(std::string_view name) noexcept;
    // Raises EDbError "Campo 'X' não encontrado" when the result has no such column.
    TDbField& FieldByName(std::string_view name);

protected:
    // The text to send and the parameters for $1, $2, ...; a query takes them from its SQL. The text returned is
    // either the query's own parsed text or text, which a statement built anew is written into.
    virtual const std::string& BuildStatement(std::string& text, std::vector<TDbParam*>& refs);
    // Parameters that are declared, not found in the text (stored procedures).
    void SetAutoParams(bool v) noexcept { autoParams_ = v; }
    // Sends the statement with its parameters and keeps the result.
    void Run();
    const TDbRows* Result() const noexcept { return result_.get(); }
    // Copies the first row into the output parameters: by column name, else the next unused column.
    void FetchOutParams(bool byPosition);

private:
    void SyncParams();
    void Bind(const std::vector<TDbParam*>& refs);
    void MakeFields();

    TDbConnection* conn_;
    TStringList sql_;
    TStringList specificOptions_;
    TDbParams params_;
    bool paramCheck_ = true;
    bool autoParams_ = true;
    bool cachedUpdates_ = false;
    bool readOnly_ = false;
    bool requiredCheck_ = true;
    bool autoPrepare_ = false;

    // The SQL text last parsed and its positional form.
    std::vector<std::string> parsedFrom_;
    bool parsed_ = false;
    std::string sendText_;
    std::vector<std::string> paramNames_;

    // A statement text built for the run (stored procedures) and the bind arrays, reused from one run to the next.
    std::string runText_;
    std::vector<TDbParam*> refs_;
    // The parameters' generation refs_ was taken in; ~0 before any.
    unsigned long refsGeneration_ = ~0ul;
    std::vector<TDbBind> binds_;

    std::unique_ptr<TDbRows> result_;
    // The result of the last ExecSQL, kept until the next run so that its count is read only when asked.
    std::unique_ptr<TDbRows> done_;
    TDbCursor cursor_;
    std::vector<TDbColumn> layout_;
    std::vector<TDbField> fields_;
    bool eof_ = true;
    bool bof_ = true;
    // -1: not read yet from the result of the last run.
    mutable int rowsAffected_ = 0;
};

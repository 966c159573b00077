#pragma once

#include "platform/db/DbDriver.h"
#include "platform/db/TDbQuery.h"

#include <string>
#include <vector>

// Calls a server function or procedure. The parameters are declared (CreateParam), not read from a text. Each
// kind of session takes the call in its own form (StoredProcCallText). On PostgreSQL the input ones (in, in/out)
// are passed in their order and the first row of the answer fills the output ones, a column of the same name
// first, else the next column not yet taken: through libpq as a query, through ODBC in the call escape, with a
// function's result (ptResult) in the escape's result marker. On Oracle the escape binds every parameter in its
// declared order, which must be the routine's, and the output ones take the values the call leaves in them.
class TDbStoredProc : public TDbQuery {
public:
    explicit TDbStoredProc(TDbConnection* conn = nullptr);

    const std::string& StoredProcName() const noexcept { return procName_; }
    void SetStoredProcName(const std::string& name) { procName_ = name; }

    void ExecProc();

protected:
    const std::string& BuildStatement(std::string& text, std::vector<TDbParam*>& refs) override;

private:
    std::string procName_;
    // The parameters the last statement passed, in their order.
    std::vector<TDbParam*> passed_;
};

// The statement that calls name with parameters of these directions on a kind of session, with $1, $2, ... for
// the parameters it passes, and which of them (0-based, in the directions' order) they are. Raises EDbError for a
// name that is not a plain, optionally schema-qualified, identifier.
struct TDbCallText {
    std::string Text;
    std::vector<int> Params;
};
TDbCallText StoredProcCallText(TDbSessionKind kind, const std::string& name, const std::vector<TParamType>& dirs);

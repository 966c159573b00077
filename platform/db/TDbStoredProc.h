#pragma once

#include "platform/db/TDbQuery.h"

#include <string>

// Calls a server function. The parameters are declared (CreateParam), not read from a text: the input
// ones (in, in/out) are passed in their order, and the first row of the answer fills the output ones,
// a column of the same name first, else the next column not yet taken.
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
};

#include "platform/db/TDbStoredProc.h"

#include <cctype>

namespace {

// A function name may be schema-qualified; anything else would change the statement.
bool IsQualifiedName(const std::string& s) {
    if (s.empty())
        return false;
    bool start = true;
    for (const char c : s) {
        const unsigned char u = static_cast<unsigned char>(c);
        if (c == '.') {
            if (start)
                return false;
            start = true;
        } else if (std::isalpha(u) || c == '_' || u >= 0x80 || (!start && (std::isdigit(u) || c == '$'))) {
            start = false;
        } else {
            return false;
        }
    }
    return !start;
}

} // namespace

TDbStoredProc::TDbStoredProc(TDbConnection* conn) : TDbQuery(conn) {
    SetAutoParams(false);
}

const std::string& TDbStoredProc::BuildStatement(std::string& text, std::vector<TDbParam*>& refs) {
    if (!IsQualifiedName(procName_))
        throw EDbError("Nome de procedimento inválido: \"" + procName_ + "\".");
    refs.clear();
    TDbParams& params = Params();
    for (int i = 0; i < params.Count(); ++i) {
        const TParamType d = params[i].ParamType();
        if (d == ptInput || d == ptInputOutput || d == ptUnknown)
            refs.push_back(&params[i]);
    }
    text = "SELECT * FROM " + procName_ + "(";
    for (size_t i = 0; i < refs.size(); ++i)
        text += (i ? ", $" : "$") + std::to_string(i + 1);
    text += ")";
    return text;
}

void TDbStoredProc::ExecProc() {
    Run();
    FetchOutParams(true);
    Close();
}

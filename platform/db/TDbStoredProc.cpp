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

// How each kind of session takes a call: the text before the name, and with a function's result in front (null:
// the result comes in the answer's row); the text after the arguments; whether output parameters stand among the
// arguments. The PostgreSQL ODBC driver turns the escape into its query and answers with a row, which gives the
// outputs as on libpq; an output it is given to fill makes an empty answer fail.
struct TCallForm {
    TDbSessionKind Kind;
    const char* Call;
    const char* FunctionCall;
    const char* Close;
    bool OutArguments;
};

constexpr TCallForm kCallForms[] = {
    {TDbSessionKind::PostgreSQL, "SELECT * FROM ", nullptr, ")", false},
    {TDbSessionKind::PostgreSQLOdbc, "{call ", "{$1 = call ", ")}", false},
    {TDbSessionKind::OracleOdbc, "{call ", "{$1 = call ", ")}", true},
};

const TCallForm& FormOf(TDbSessionKind kind) {
    for (const TCallForm& f : kCallForms)
        if (f.Kind == kind)
            return f;
    return kCallForms[0];
}

} // namespace

TDbCallText StoredProcCallText(TDbSessionKind kind, const std::string& name, const std::vector<TParamType>& dirs) {
    if (!IsQualifiedName(name))
        throw EDbError("Nome de procedimento inválido: \"" + name + "\".");
    const TCallForm& form = FormOf(kind);
    TDbCallText out;
    int result = -1;
    std::vector<int> args;
    for (size_t i = 0; i < dirs.size(); ++i) {
        const TParamType d = dirs[i];
        if (d == ptResult) {
            if (form.FunctionCall && result < 0)
                result = static_cast<int>(i);
        } else if (form.OutArguments || d == ptInput || d == ptInputOutput || d == ptUnknown) {
            args.push_back(static_cast<int>(i));
        }
    }
    if (result >= 0)
        out.Params.push_back(result);
    out.Text = std::string(result >= 0 ? form.FunctionCall : form.Call) + name + "(";
    for (size_t i = 0; i < args.size(); ++i) {
        out.Params.push_back(args[i]);
        out.Text += (i ? ", $" : "$") + std::to_string(out.Params.size());
    }
    out.Text += form.Close;
    return out;
}

TDbStoredProc::TDbStoredProc(TDbConnection* conn) : TDbQuery(conn) {
    SetAutoParams(false);
}

const std::string& TDbStoredProc::BuildStatement(std::string& text, std::vector<TDbParam*>& refs) {
    TDbParams& params = Params();
    std::vector<TParamType> dirs;
    dirs.reserve(static_cast<size_t>(params.Count()));
    for (int i = 0; i < params.Count(); ++i)
        dirs.push_back(params[i].ParamType());
    const TDbDriver* driver = Connection() ? Connection()->Driver() : nullptr;
    TDbCallText call = StoredProcCallText(driver ? driver->SessionKind() : TDbSessionKind::PostgreSQL, procName_, dirs);
    refs.clear();
    for (const int i : call.Params)
        refs.push_back(&params[i]);
    passed_ = refs;
    text = std::move(call.Text);
    return text;
}

void TDbStoredProc::ExecProc() {
    Run();
    const TDbRows* r = Result();
    if (r->HasOutValues() && !(r->HasResultSet() && r->Rows() > 0)) {
        // The values the call left in its parameters, in the order they were passed.
        for (size_t i = 0; i < passed_.size(); ++i) {
            TDbParam& p = *passed_[i];
            const TParamType d = p.ParamType();
            if (d == ptOutput || d == ptInputOutput || d == ptResult)
                p.SetRaw(r->OutValue(static_cast<int>(i)), r->OutIsNull(static_cast<int>(i)));
        }
    } else {
        FetchOutParams(true);
    }
    Close();
}

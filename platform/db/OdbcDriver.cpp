/*
 * Runs SQL over ODBC for PostgreSQL and Oracle behind the TDbDriver interface. The $n markers of a
 * statement become "?" (OdbcMarkers), PostgreSQL's get casts (Typed), values are bound from member
 * buffers (BindParams), and after the run Results and Fetch copy the rows into a TOdbcRows that no
 * longer needs the handle. Buffers, column plans and the row counter are shared by the statement
 * handles, so one result is read to its end before the next statement runs. Errors go through
 * ErrorInfo, whose SQLSTATE and text also decide whether the session counts as lost.
 */
#include "platform/db/OdbcDriver.h"

#include "platform/db/DriverHelpers.h"
#include "platform/db/PgDriver.h"
#include "platform/db/SqlScanner.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cstring>
#include <deque>
#include <unordered_map>

#include <sql.h>
#include <sqlext.h>

namespace {

// ---- texts between UTF-8 and the driver manager's UTF-16 ----

// Into out, whose room is kept for the next text.
void WideInto(std::string_view s, std::basic_string<SQLWCHAR>& out) {
    out.clear();
    // One unit per byte is enough: sequences of one to three bytes give one UTF-16 unit, those of
    // four bytes give two.
    out.reserve(s.size());
    for (size_t i = 0; i < s.size();) {
        const unsigned char c = static_cast<unsigned char>(s[i]);
        char32_t cp;
        size_t n;
        if (c < 0x80) {
            cp = c;
            n = 1;
        } else if ((c >> 5) == 0x6) {
            cp = c & 0x1f;
            n = 2;
        } else if ((c >> 4) == 0xe) {
            cp = c & 0x0f;
            n = 3;
        } else if ((c >> 3) == 0x1e) {
            cp = c & 0x07;
            n = 4;
        } else {
            // A byte that cannot start a sequence becomes U+FFFD and is passed alone, so that
            // decoding resumes at the next byte.
            cp = 0xfffd;
            n = 1;
        }
        if (n > 1) {
            // A sequence cut off by the end of the text gives a single U+FFFD and takes up what is
            // left, which also ends the loop.
            if (i + n > s.size()) {
                cp = 0xfffd;
                n = s.size() - i;
            } else {
                for (size_t k = 1; k < n; ++k)
                    cp = (cp << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3f);
            }
        }
        i += n;
        // Above the 16-bit range a surrogate pair is needed. U+1F600 less 0x10000 is 0xF600: its
        // upper ten bits give 0xD83D, its lower ten 0xDE00.
        if (cp >= 0x10000) {
            cp -= 0x10000;
            out.push_back(static_cast<SQLWCHAR>(0xd800 + (cp >> 10)));
            out.push_back(static_cast<SQLWCHAR>(0xdc00 + (cp & 0x3ff)));
        } else {
            out.push_back(static_cast<SQLWCHAR>(cp));
        }
    }
}

// For texts sent once; callers that run often keep a buffer of their own and use WideInto.
std::basic_string<SQLWCHAR> Wide(std::string_view s) {
    std::basic_string<SQLWCHAR> out;
    WideInto(s, out);
    return out;
}

// Adds to out without clearing it, so that Fetch can gather many cells in one string. n counts
// UTF-16 units, not bytes or characters.
void AppendUtf8(std::string& out, const SQLWCHAR* w, size_t n) {
    for (size_t i = 0; i < n; ++i) {
        // A run of ASCII goes in at once.
        if (w[i] < 0x80) {
            size_t end = i + 1;
            while (end < n && w[end] < 0x80)
                ++end;
            const size_t at = out.size();
            out.resize(at + (end - i));
            for (char* d = out.data() + at; i < end; ++i)
                *d++ = static_cast<char>(w[i]);
            // The run left i one past its last character; the loop's own step would otherwise skip
            // a unit.
            --i;
            continue;
        }
        char32_t cp = w[i];
        // A high unit followed by a low one is joined: 0xD83D 0xDE00 gives 0x10000 + (0x3D << 10)
        // + 0x200 = U+1F600. A unit without its partner goes on alone and is written in three
        // bytes, so a caller that reads in pieces must not split a pair.
        if (cp >= 0xd800 && cp < 0xdc00 && i + 1 < n && w[i + 1] >= 0xdc00 && w[i + 1] < 0xe000) {
            cp = 0x10000 + ((cp - 0xd800) << 10) + (w[i + 1] - 0xdc00);
            ++i;
        }
        if (cp < 0x80) {
            out.push_back(static_cast<char>(cp));
        } else if (cp < 0x800) {
            out.push_back(static_cast<char>(0xc0 | (cp >> 6)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3f)));
        } else if (cp < 0x10000) {
            out.push_back(static_cast<char>(0xe0 | (cp >> 12)));
            out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3f)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3f)));
        } else {
            out.push_back(static_cast<char>(0xf0 | (cp >> 18)));
            out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3f)));
            out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3f)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3f)));
        }
    }
}

std::string Narrow(const SQLWCHAR* w, size_t n) {
    std::string out;
    out.reserve(n);
    AppendUtf8(out, w, n);
    return out;
}

// SQL_SUCCESS_WITH_INFO counts as success: it carries warnings, such as a text cut to its buffer.
// SQL_NO_DATA does not count, so callers that accept it test for it themselves.
bool Ok(SQLRETURN r) {
    return r == SQL_SUCCESS || r == SQL_SUCCESS_WITH_INFO;
}

// ---- what the driver reported ----

struct TDiag {
    std::string State;
    SQLINTEGER Native = 0;
    std::string Message;
};

// Reads the records of a handle in the driver's order. They last only until the next ODBC call on
// that handle, so this must come before any cleanup.
std::vector<TDiag> Diagnostics(SQLSMALLINT type, SQLHANDLE h) {
    std::vector<TDiag> out;
    // Records are numbered from 1 and the call fails past the last one. A null handle gives an
    // empty list.
    for (SQLSMALLINT i = 1; h != SQL_NULL_HANDLE; ++i) {
        SQLWCHAR state[6] = {};
        SQLINTEGER native = 0;
        SQLWCHAR text[2048];
        SQLSMALLINT len = 0;
        const SQLRETURN r = SQLGetDiagRecW(type, h, i, state, &native, text, sizeof text / sizeof *text, &len);
        if (!Ok(r))
            break;
        TDiag d;
        d.State = Narrow(state, 5);
        d.Native = native;
        // The reported length is that of the whole message, even when the buffer held less: a
        // message of 3000 units is read up to 2047, the buffer without its terminator.
        d.Message = Narrow(
            text, std::min<size_t>(static_cast<size_t>(std::max<SQLSMALLINT>(len, 0)), sizeof text / sizeof *text - 1));
        out.push_back(std::move(d));
    }
    return out;
}

// The server's own words: without the managers' "[vendor][driver]" prefixes, the severity word and the driver's
// trailing remarks.
std::string CleanMessage(std::string m) {
    // "[A][B]ERROR: no such table;\nError while executing the query" loses "[A]", then "[B]", then
    // the severity, then the tail, and ends as "no such table". A bracket that never closes is
    // left as it is.
    while (!m.empty() && m[0] == '[') {
        const size_t end = m.find(']');
        if (end == std::string::npos)
            break;
        m.erase(0, end + 1);
    }
    for (const char* severity : {"ERROR:", "FATAL:", "ERRO:"}) {
        if (m.rfind(severity, 0) == 0) {
            m.erase(0, std::strlen(severity));
            break;
        }
    }
    // The forms with a semicolon stand before the one without, which would otherwise leave the
    // semicolon at the end of the message.
    for (const char* tail : {";\nError while executing the query", "\nError while executing the query",
                             ";\nError while preparing parameters"}) {
        if (const size_t p = m.find(tail); p != std::string::npos)
            m.resize(p);
    }
    const auto notSpace = [](unsigned char c) { return !std::isspace(c); };
    m.erase(m.begin(), std::find_if(m.begin(), m.end(), notSpace));
    m.erase(std::find_if(m.rbegin(), m.rend(), notSpace).base(), m.end());
    return m;
}

// The constraint a message names: PostgreSQL's «constraint "NAME"», Oracle's «constraint (OWNER.NAME)».
std::string ConstraintOf(const std::string& m) {
    for (const char* word : {"constraint \"", "restrição \""}) {
        // The server words its messages in its own language, so the name is looked for after the
        // English and the Portuguese word.
        if (const size_t p = m.find(word); p != std::string::npos) {
            const size_t start = p + std::strlen(word);
            const size_t end = m.find('"', start);
            if (end != std::string::npos)
                return m.substr(start, end - start);
        }
    }
    // "ORA-00001: unique constraint (APP.UK_NAME) violated" gives "UK_NAME": the first pair of
    // parentheses is taken and the owner dropped. The ORA- prefix keeps parentheses in
    // PostgreSQL's messages from being read as a constraint.
    if (m.rfind("ORA-", 0) == 0) {
        const size_t open = m.find('(');
        const size_t close = m.find(')', open);
        if (open != std::string::npos && close != std::string::npos) {
            std::string name = m.substr(open + 1, close - open - 1);
            const size_t dot = name.rfind('.');
            return dot == std::string::npos ? name : name.substr(dot + 1);
        }
    }
    return {};
}

// Builds the error from the first record alone; the fallback text serves when the driver left
// none, and SqlState then stays empty.
TDbErrorInfo ErrorInfo(SQLSMALLINT type, SQLHANDLE h, const char* fallback) {
    TDbErrorInfo info;
    const std::vector<TDiag> diags = Diagnostics(type, h);
    if (diags.empty()) {
        info.Message = fallback;
        return info;
    }
    info.SqlState = diags[0].State;
    info.NativeCode = diags[0].Native;
    std::string message = CleanMessage(diags[0].Message);
    // The detail the server gave, when the driver passes it on a line of its own.
    for (const char* word : {"\nDETAIL:", "\nDETALHE:"}) {
        // The detail is cut out of the message and kept up to its first line break. An absent or
        // blank detail leaves the field empty.
        if (const size_t p = message.find(word); p != std::string::npos) {
            info.Detail = message.substr(p + std::strlen(word));
            message.resize(p);
            info.Detail.erase(0, info.Detail.find_first_not_of(' '));
            if (const size_t nl = info.Detail.find('\n'); nl != std::string::npos)
                info.Detail.resize(nl);
        }
    }
    info.Message = message;
    // Looked for after the detail has been cut off, so that a name quoted there is not taken for
    // the constraint.
    info.Constraint = ConstraintOf(message);
    return info;
}

// For failures that leave the transaction flags alone; an error of a running statement goes
// through StatementFailed instead.
[[noreturn]] void Fail(SQLSMALLINT type, SQLHANDLE h, const char* fallback) {
    throw EDbError(ErrorInfo(type, h, fallback));
}

// ---- connection string ----

// A value as it goes into the connection string: plain when it cannot end its keyword, else braced ("}" doubled),
// so that no value adds a keyword of its own.
std::string Braced(const std::string& v) {
    // An empty value or one with a space at either end is braced too, since the bare form could
    // lose it. "a;b}c" becomes "{a;b}}c}".
    const bool plain =
        v.find_first_of(";{}=") == std::string::npos && !v.empty() && v.front() != ' ' && v.back() != ' ';
    if (plain)
        return v;
    std::string out = "{";
    for (const char c : v) {
        out.push_back(c);
        if (c == '}')
            out.push_back('}');
    }
    out.push_back('}');
    return out;
}

// ---- result rows ----

class TOdbcRows final : public TDbRows {
public:
    bool HasResultSet() const noexcept override { return hasResultSet_; }
    int RowsAffected() const noexcept override { return rowsAffected_; }
    int Rows() const noexcept override { return rows_; }
    int Columns() const noexcept override { return static_cast<int>(columns_.size()); }
    // Checked, unlike the cells: a column out of range throws std::out_of_range.
    TDbColumn Column(int col) const override { return columns_.at(static_cast<size_t>(col)); }
    bool IsNull(int row, int col) const noexcept override { return Cell(row, col).Length < 0; }
    // NULL and an empty text both come back as an empty view; IsNull tells them apart.
    std::string_view Value(int row, int col) const noexcept override {
        const TCell& c = Cell(row, col);
        return c.Length < 0 ? std::string_view() : std::string_view(data_.data() + c.Start, c.Length);
    }
    bool HasOutValues() const noexcept override { return !outs_.empty(); }
    bool OutIsNull(int param) const noexcept override { return Out(param).Length < 0; }
    std::string_view OutValue(int param) const noexcept override {
        const TCell& c = Out(param);
        return c.Length < 0 ? std::string_view() : std::string_view(outData_.data() + c.Start, c.Length);
    }

    struct TCell {
        size_t Start = 0;
        // -1 marks NULL and 0 an empty value. A new cell is NULL until something is stored in it.
        long Length = -1;
    };
    bool hasResultSet_ = false;
    int rowsAffected_ = 0;
    int rows_ = 0;
    std::vector<TDbColumn> columns_;
    std::string data_;
    std::vector<TCell> cells_;
    // The out values by parameter; empty when none was bound for output.
    std::vector<TCell> outs_;
    std::string outData_;

private:
    const TCell& Cell(int row, int col) const noexcept {
        // Cells lie row by row: with 3 columns, row 2 column 1 is cell 7. The indexes are not
        // checked.
        return cells_[static_cast<size_t>(row) * columns_.size() + static_cast<size_t>(col)];
    }
    const TCell& Out(int param) const noexcept {
        // An index without an out value, negative or past the end, reads as NULL instead of
        // failing.
        static const TCell none;
        return param >= 0 && static_cast<size_t>(param) < outs_.size() ? outs_[static_cast<size_t>(param)] : none;
    }
};

// How a column travels from the driver.
enum class TCarry {
    Text,   // SQL_C_WCHAR, to UTF-8
    Ascii,  // SQL_C_CHAR: numbers, dates, Booleans
    Binary, // SQL_C_BINARY, to "\x" hex
};

// Set by ColumnOf for each column, then followed by Fetch to choose the C type, the buffer size
// and the way of reading.
struct TColumnPlan {
    TCarry Carry = TCarry::Text;
    bool Long = false; // read by SQLGetData
    SQLLEN Width = 0;  // bytes of one bound value
    SQLSMALLINT SqlType = 0;
};

// In characters, while kLongBinary is in bytes. Wider columns are not bound, since a bound buffer
// takes the full width for each row of a block.
constexpr SQLLEN kLongText = 4000;
constexpr SQLLEN kLongBinary = 8000;
// Room of an out value: the longest text a procedure's variable holds, the bytes of a binary value, a number or a
// moment as text.
constexpr size_t kOutText = 32767;
constexpr size_t kOutBinary = 32767;
constexpr size_t kOutAscii = 128;

// What a statement sent as text does to PostgreSQL's transaction.
enum class TTextTransaction { None, Begins, Ends };

// Expects LeadingWords to give at most two words in capitals. The second one decides the cases
// where the first is not enough.
TTextTransaction TransactionEffect(std::string_view statement) {
    const std::string w = LeadingWords(statement, 2);
    const std::string first = w.substr(0, w.find(' '));
    if (first == "BEGIN" || w == "START TRANSACTION")
        return TTextTransaction::Begins;
    // "ROLLBACK TO" returns to a savepoint within the same transaction, and "COMMIT AND CHAIN"
    // opens the next one at once; for both the session is still inside a transaction, so neither
    // counts as an end.
    if (first == "COMMIT" || first == "END" || first == "ABORT" || (first == "ROLLBACK" && w != "ROLLBACK TO"))
        return w == "COMMIT AND" || w == "ROLLBACK AND" ? TTextTransaction::None : TTextTransaction::Ends;
    return TTextTransaction::None;
}

bool IsOut(TParamType d) noexcept {
    return d == ptOutput || d == ptInputOutput || d == ptResult;
}

// ODBC is told of a function's result as of any other output; ptInput and undefined directions go
// in as input.
SQLSMALLINT ParamDirection(TParamType d) noexcept {
    switch (d) {
    case ptOutput:
    case ptResult:
        return SQL_PARAM_OUTPUT;
    case ptInputOutput:
        return SQL_PARAM_INPUT_OUTPUT;
    default:
        return SQL_PARAM_INPUT;
    }
}
// Rows asked for in one fetch when every column is bound. The column buffers are sized for this
// many, whatever a run asks.
constexpr SQLULEN kBlockRows = 256;

// Gives the column as callers see it and fills plan with how Fetch must read it. What the cases
// don't set stays as the lines before the switch leave it: text of at most 64 bytes, bound.
TDbColumn ColumnOf(std::string name, SQLSMALLINT type, SQLULEN size, SQLSMALLINT digits, TColumnPlan& plan) {
    TDbColumn c;
    c.Name = std::move(name);
    // Through unsigned short, since ODBC's own type codes can be negative: SQL_WVARCHAR, -9, is
    // kept as 65527.
    c.NativeType = static_cast<unsigned>(static_cast<unsigned short>(type));
    // Size and decimals in one number: a numeric(10,2) gives 1002.
    c.NativeMod = static_cast<int>(size) * 100 + digits;
    plan.SqlType = type;
    plan.Carry = TCarry::Ascii;
    plan.Width = 64;
    switch (type) {
    case SQL_CHAR:
    case SQL_VARCHAR:
    case SQL_WCHAR:
    case SQL_WVARCHAR:
        c.Type = ftString;
        // Size 0 means no usable limit, and such a column is read in pieces.
        c.Size = size > 0 && static_cast<SQLLEN>(size) <= kLongText ? static_cast<int>(size) : 0;
        plan.Carry = TCarry::Text;
        plan.Long = c.Size == 0;
        // Each character may need two UTF-16 units, and the driver adds a terminator: a
        // varchar(10) gets 21 units.
        plan.Width = static_cast<SQLLEN>((size * 2 + 1) * sizeof(SQLWCHAR));
        break;
    case SQL_LONGVARCHAR:
    case SQL_WLONGVARCHAR:
        c.Type = ftString;
        plan.Carry = TCarry::Text;
        plan.Long = true;
        break;
    case SQL_BINARY:
    case SQL_VARBINARY:
    case SQL_LONGVARBINARY:
        c.Type = ftBlob;
        plan.Carry = TCarry::Binary;
        // A size of 0 means that the driver does not know the limit, so no buffer could be sized
        // for it.
        plan.Long = type == SQL_LONGVARBINARY || size == 0 || static_cast<SQLLEN>(size) > kLongBinary;
        plan.Width = static_cast<SQLLEN>(size);
        break;
    case SQL_BIT:
        c.Type = ftBoolean;
        break;
    case SQL_TINYINT:
    case SQL_SMALLINT:
        c.Type = ftSmallint;
        break;
    case SQL_INTEGER:
        c.Type = ftInteger;
        break;
    case SQL_BIGINT:
        c.Type = ftLargeint;
        break;
    case SQL_REAL:
    case SQL_FLOAT:
    case SQL_DOUBLE:
        c.Type = ftFloat;
        break;
    case SQL_NUMERIC:
    case SQL_DECIMAL:
        c.Precision = static_cast<int>(size);
        c.Scale = digits;
        c.Size = c.Precision;
        // Past 18 digits the precision is passed as 0, unknown, which NumericFieldType answers
        // with a float. Precision and Scale above still hold what the driver said.
        c.Type = NumericFieldType(size <= 18 ? static_cast<int>(size) : 0, digits);
        // Room for the digits with sign, point and terminator: 64 bytes up to precision 56, then
        // precision + 8.
        plan.Width = static_cast<SQLLEN>(std::max<SQLULEN>(size + 8, 64));
        break;
    case SQL_TYPE_DATE:
        c.Type = ftDate;
        break;
    case SQL_TYPE_TIME:
        c.Type = ftTime;
        break;
    case SQL_TYPE_TIMESTAMP:
        c.Type = ftDateTime;
        break;
    // A type not listed is read as text of unknown length, which needs no guess about its size.
    default:
        c.Type = ftString;
        plan.Carry = TCarry::Text;
        plan.Long = true;
        break;
    }
    return c;
}

// Two lower-case digits per byte, the high half first: 0x0A gives "0a". The caller writes the "\x"
// before it.
void AppendHex(std::string& out, const unsigned char* p, size_t n) {
    static const char digits[] = "0123456789abcdef";
    for (size_t i = 0; i < n; ++i) {
        out.push_back(digits[p[i] >> 4]);
        out.push_back(digits[p[i] & 0xf]);
    }
}

// ---- the session ----

class TOdbcDriver final : public TDbDriver {
public:
    TOdbcDriver(const TDbOpenSettings& s, TOdbcServerKind kind);
    ~TOdbcDriver() override;

    // Lent, not given: the connection is closed and freed by the destructor.
    SQLHDBC Handle() const noexcept { return dbc_; }

    TDbSessionKind SessionKind() const noexcept override {
        return kind_ == TOdbcServerKind::PostgreSQL ? TDbSessionKind::PostgreSQLOdbc : TDbSessionKind::OracleOdbc;
    }
    bool Connected() const noexcept override;
    std::unique_ptr<TDbRows> Execute(const std::string& sql, const std::vector<TDbBind>& params,
                                     bool prepared) override;
    void ExecSQL(const std::string& sql) override;
    TDbTransactionState TransactionState() const noexcept override {
        // failed_ has a meaning only inside a transaction, so this is tested first.
        if (!inTransaction_)
            return TDbTransactionState::None;
        return failed_ ? TDbTransactionState::Failed : TDbTransactionState::Open;
    }
    void StartTransaction() override;
    void Commit(bool chain) override;
    void Rollback() override;
    void Savepoint(const std::string& name) override { Plain("SAVEPOINT " + name); }
    void RollbackToSavepoint(const std::string& name) override {
        Plain("ROLLBACK TO SAVEPOINT " + name);
        // Going back to a savepoint makes a failed PostgreSQL transaction usable again. If the
        // command fails, Plain throws and the flag stays.
        failed_ = false;
    }
    void ReleaseSavepoint(const std::string& name) override { Plain("RELEASE SAVEPOINT " + name); }
    std::string EncryptPassword(const std::string& role, const std::string& password) override;
    void Cancel() noexcept override;
    void BreakLink() noexcept override {}

private:
    // What a statement handle holds from its last run, so that a run like the last one sets nothing again.
    struct THandleState {
        // 1 is ODBC's default for a new handle, so the first run that wants one row sets nothing.
        SQLULEN ArraySize = 1;
        size_t Params = 0;  // parameters bound
        size_t Columns = 0; // columns bound
    };
    // A prepared statement with its own binding state. Parsed is kept because each run needs the
    // order of its markers again.
    struct TStatement {
        SQLHSTMT Handle = SQL_NULL_HSTMT;
        TOdbcStatement Parsed;
        THandleState State;
        bool Prepared = false;
    };
    // The first of the two steps of the constructor: it allocates the environment and the
    // connection. What it leaves behind on an exception is freed by the constructor.
    void Connect(const TDbOpenSettings& s);
    void Setup(const TDbOpenSettings& s);
    // The caller owns the handle and must free it before the connection.
    SQLHSTMT NewStatement();
    void Plain(const std::string& sql);
    void BindParams(SQLHSTMT h, THandleState& state, const TOdbcStatement& st, const std::vector<TDbBind>& params);
    // The text to send: on PostgreSQL each marker cast to its parameter's type.
    std::string Typed(const TOdbcStatement& st, const std::vector<TDbBind>& params) const;
    std::unique_ptr<TOdbcRows> Results(SQLHSTMT h, THandleState& state);
    // The values the run left in the parameters bound for output, into rows.
    void OutValues(const TOdbcStatement& st, const std::vector<TDbBind>& params, TOdbcRows& rows) const;
    void Fetch(SQLHSTMT h, THandleState& state, TOdbcRows& rows, std::vector<TColumnPlan>& plans);
    // Reads the error from h, updates the link and transaction flags, closes the cursor and
    // throws; the handle itself stays usable.
    [[noreturn]] void StatementFailed(SQLHSTMT h);
    // Whether the error says that the session is gone.
    bool LinkLost(const TDbErrorInfo& info) const;
    void EndTransaction(SQLSMALLINT completion);
    void SetAutoCommit(bool on);
    // PostgreSQL: follows a transaction that a statement text began or ended (BEGIN ... END of a script), which the
    // ODBC driver does not report.
    void FollowTextTransaction(std::string_view sql, bool script);

    TOdbcServerKind kind_;
    SQLHENV env_ = SQL_NULL_HENV;
    SQLHDBC dbc_ = SQL_NULL_HDBC;
    // The statement that runs texts sent once, and the prepared ones by text and types, oldest first.
    SQLHSTMT once_ = SQL_NULL_HSTMT;
    // Belongs to once_ and must follow each change of its bindings, or the next run would rely on
    // ones that are gone.
    THandleState onceState_;
    // The last text run unprepared, with its types, its markers and its wide form. The four belong
    // together: the last two are reused only when the text and the types both match.
    std::string lastSql_;
    std::vector<std::pair<TFieldType, TParamType>> lastTypes_;
    TOdbcStatement lastParsed_;
    std::basic_string<SQLWCHAR> lastWide_;
    std::unordered_map<std::string, TStatement> prepared_;
    // Keys in the order of preparation, not of use; the front one is freed first when the store is
    // full.
    std::deque<std::string> preparedOrder_;
    // The statement running now, for Cancel from another thread.
    std::atomic<SQLHSTMT> running_{SQL_NULL_HSTMT};
    // Set by StartTransaction or by a BEGIN seen in a text, and cleared when the transaction ends
    // or the link is lost.
    bool inTransaction_ = false;
    // PostgreSQL only: an error inside the transaction makes the server refuse further work until
    // a rollback, so Commit has to turn into one.
    bool failed_ = false;
    // Never cleared: once the session is gone this object stays unusable and Connected answers
    // false without asking the driver.
    bool lost_ = false;
    // The open transaction was begun by a statement text, with autocommit on: it is ended by text too.
    bool textBlock_ = false;

    // Bound column buffers and the piece buffer of SQLGetData, kept between fetches.
    struct TBuffer {
        std::vector<char> Data;
        // One length per row, or SQL_NULL_DATA for NULL.
        std::vector<SQLLEN> Ind;
    };
    std::vector<TBuffer> buffers_;
    std::vector<char> chunk_;
    std::vector<TColumnPlan> plans_;
    // Where every statement handle reports the rows of a fetch.
    SQLULEN fetched_ = 0;
    // Parameter buffers of the run, and how each travels.
    std::vector<TCarry> carry_;
    // The driver keeps pointers into these from SQLBindParameter until the run ends, and OutValues
    // reads from them afterwards. They may not be resized in between.
    std::vector<std::basic_string<SQLWCHAR>> wide_;
    std::vector<std::string> narrow_;
    std::vector<SQLLEN> indicators_;
};

} // namespace

// Replaces each $n by "?" and notes which parameter it stood for and where the "?" lies. "a = $2
// AND b = $1" gives "a = ? AND b = ?" with Markers {1, 0} and Places {4, 14}. ODBC counts markers
// by position, so a $1 used twice gives two markers for one parameter. Quoted texts, comments and
// dollar-quoted bodies are copied unchanged, so a $1 in them is no marker.
TOdbcStatement OdbcMarkers(std::string_view sql) {
    TOdbcStatement out;
    out.Text.reserve(sql.size());
    size_t i = 0;
    const size_t n = sql.size();
    // Copies from i up to end and moves i there; each branch below that uses it therefore only has
    // to find where its piece stops.
    auto copyUntil = [&](size_t end) {
        out.Text.append(sql.substr(i, end - i));
        i = end;
    };
    while (i < n) {
        const char c = sql[i];
        if (c == '\'' || c == '"') {
            size_t j = i + 1;
            while (j < n) {
                if (sql[j] == c) {
                    // A doubled quote is part of the text: in 'it''s $1' the scan passes over both
                    // and stops at the last one.
                    if (j + 1 < n && sql[j + 1] == c) {
                        j += 2;
                        continue;
                    }
                    break;
                }
                ++j;
            }
            // Without a closing quote j stands at n, and the limit keeps the copy within the text.
            copyUntil(std::min(j + 1, n));
        } else if (c == '-' && i + 1 < n && sql[i + 1] == '-') {
            const size_t e = sql.find('\n', i);
            // The line break is left for the next turn, which copies it as an ordinary character.
            copyUntil(e == std::string_view::npos ? n : e);
        } else if (c == '/' && i + 1 < n && sql[i + 1] == '*') {
            const size_t e = sql.find("*/", i + 2);
            copyUntil(e == std::string_view::npos ? n : e + 2);
        } else if (c == '$') {
            size_t j = i + 1;
            while (j < n && std::isdigit(static_cast<unsigned char>(sql[j])))
                ++j;
            // A dollar after a letter, digit or underscore belongs to a name: "tab$1" is copied as
            // it stands.
            const bool inWord = i > 0 && (std::isalnum(static_cast<unsigned char>(sql[i - 1])) || sql[i - 1] == '_');
            if (j > i + 1 && !inWord) {
                // Stored from zero: $3 becomes 2. A $0 becomes -1, which BindParams refuses.
                out.Markers.push_back(std::stoi(std::string(sql.substr(i + 1, j - i - 1))) - 1);
                // Taken before the "?" is added, so it is the position of the marker itself in
                // Text, where Typed later puts the cast.
                out.Places.push_back(out.Text.size());
                out.Text.push_back('?');
                i = j;
                continue;
            }
            // A dollar-quoted body: $$ ... $$ or $tag$ ... $tag$.
            size_t k = i + 1;
            while (k < n && (std::isalnum(static_cast<unsigned char>(sql[k])) || sql[k] == '_'))
                ++k;
            if (!inWord && k < n && sql[k] == '$') {
                // The tag includes both dollars, so "$body$" ends only at the next "$body$" and a
                // "$$" inside is passed over. A body that never closes runs to the end of the
                // text.
                const std::string_view tag = sql.substr(i, k - i + 1);
                const size_t e = sql.find(tag, k + 1);
                copyUntil(e == std::string_view::npos ? n : e + tag.size());
            } else {
                // A dollar that opens neither a marker nor a body is copied alone, and the scan
                // goes on after it.
                copyUntil(i + 1);
            }
        } else {
            out.Text.push_back(c);
            ++i;
        }
    }
    return out;
}

// A data source name takes precedence over a driver name. Settings that are empty are left out, so
// that the data source or the driver's default supplies them. The result holds the password in
// plain text.
std::string OdbcConnectionString(const TDbOpenSettings& s, TOdbcServerKind kind) {
    std::string cs = s.Dsn.empty() ? "DRIVER=" + Braced(s.OdbcDriver) + ";" : "DSN=" + Braced(s.Dsn) + ";";
    std::string host, port;
    HostAndPort(s, host, port);
    if (kind == TOdbcServerKind::PostgreSQL) {
        if (!host.empty())
            cs += "Servername=" + Braced(host) + ";";
        if (!port.empty())
            cs += "Port=" + Braced(port) + ";";
        if (!s.Database.empty())
            cs += "Database=" + Braced(s.Database) + ";";
        // A failed statement leaves the transaction failed, as on libpq (no rollback by the driver); parameters
        // are bound on the server; Booleans, texts and binary values keep their own types.
        cs += "Protocol=7.4-0;UseServerSidePrepare=1;BoolsAsChar=0;TextAsLongVarchar=1;ByteaAsLongVarBinary=1;"
              "UnknownsAsLongVarchar=1;";
        if (s.KeepAlives && s.KeepAliveIdle > 0)
            cs += "KeepaliveTime=" + std::to_string(s.KeepAliveIdle) + ";";
        if (s.KeepAlives && s.KeepAliveInterval > 0)
            cs += "KeepaliveInterval=" + std::to_string(s.KeepAliveInterval) + ";";
    } else {
        // "host:port:SID" as the site's Oracle driver takes it ("host:port/SID").
        std::string dbq = s.Server;
        // With two or more colons the last one turns into a slash: "db:1521:ORCL" gives
        // "db:1521/ORCL". With a single colon, as in "db:1521", the text is left alone.
        const size_t last = dbq.rfind(':');
        if (last != std::string::npos && dbq.find(':') != last)
            dbq[last] = '/';
        if (!dbq.empty())
            cs += "DBQ=" + Braced(dbq) + ";";
    }
    if (!s.User.empty())
        cs += "UID=" + Braced(s.User) + ";";
    if (!s.Password.empty())
        cs += "PWD=" + Braced(s.Password) + ";";
    return cs;
}

void* OdbcConnectionHandle(const TDbDriver* driver) noexcept {
    // A null pointer or a driver of another class gives null. The handle still belongs to the
    // driver.
    const auto* odbc = dynamic_cast<const TOdbcDriver*>(driver);
    return odbc ? odbc->Handle() : nullptr;
}

// The connection is open and set up when this returns; otherwise the constructor has thrown.
std::unique_ptr<TDbDriver> OpenOdbcDriver(const TDbOpenSettings& settings, TOdbcServerKind kind) {
    return std::make_unique<TOdbcDriver>(settings, kind);
}

namespace {

TOdbcDriver::TOdbcDriver(const TDbOpenSettings& s, TOdbcServerKind kind) : kind_(kind) {
    // Without either name the driver manager could not tell what to load, so the missing setting
    // is reported before any handle is allocated.
    if (s.OdbcDriver.empty() && s.Dsn.empty())
        throw EDbConnectionError(TDbConnectFailure::Other,
                                 "A conexão não informa o driver ODBC: preencha a chave odbc_driver (o nome do driver "
                                 "registrado no odbcinst.ini) ou a chave dsn (uma fonte de dados do odbc.ini) nas "
                                 "configurações de conexão.");
    try {
        Connect(s);
        Setup(s);
    } catch (...) {
        // The destructor does not run for an object whose constructor throws, so the handles are
        // freed here, from the inside out: statement, connection, environment. Those not reached
        // are still null and are skipped.
        if (once_ != SQL_NULL_HSTMT)
            SQLFreeHandle(SQL_HANDLE_STMT, once_);
        if (dbc_ != SQL_NULL_HDBC) {
            SQLDisconnect(dbc_);
            SQLFreeHandle(SQL_HANDLE_DBC, dbc_);
        }
        if (env_ != SQL_NULL_HENV)
            SQLFreeHandle(SQL_HANDLE_ENV, env_);
        throw;
    }
}

void TOdbcDriver::Connect(const TDbOpenSettings& s) {
    // The order is required: the environment must know its ODBC version before a connection can be
    // allocated in it.
    if (!Ok(SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &env_)) ||
        !Ok(SQLSetEnvAttr(env_, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0)) ||
        !Ok(SQLAllocHandle(SQL_HANDLE_DBC, env_, &dbc_)))
        throw EDbConnectionError(TDbConnectFailure::Other,
                                 "Não foi possível iniciar o gerenciador de drivers ODBC (libodbc).");
    // Must precede the connect call to have an effect. Zero or less leaves the driver's own limit.
    if (s.ConnectTimeout > 0)
        SQLSetConnectAttr(dbc_, SQL_ATTR_LOGIN_TIMEOUT,
                          reinterpret_cast<SQLPOINTER>(static_cast<SQLULEN>(s.ConnectTimeout)), 0);
    std::basic_string<SQLWCHAR> cs = Wide(OdbcConnectionString(s, kind_));
    SQLWCHAR out[1024];
    SQLSMALLINT outLen = 0;
    // NOPROMPT makes missing data an error instead of a dialog. The driver writes the completed
    // string to out, which is why that buffer is wiped as well.
    const SQLRETURN r = SQLDriverConnectW(dbc_, nullptr, cs.data(), static_cast<SQLSMALLINT>(cs.size()), out,
                                          sizeof out / sizeof *out, &outLen, SQL_DRIVER_NOPROMPT);
    // The text held the password: wiped before anything can show it.
    std::fill(cs.begin(), cs.end(), SQLWCHAR(0));
    std::fill(std::begin(out), std::end(out), SQLWCHAR(0));
    if (Ok(r))
        return;
    const TDbErrorInfo info = ErrorInfo(SQL_HANDLE_DBC, dbc_, "Falha ao abrir a conexão ODBC.");
    // IM002: no such driver or data source; 01000 "file not found": registered, but its library is missing.
    if (info.SqlState == "IM002" ||
        (info.SqlState == "01000" && info.Message.find("file not found") != std::string::npos)) {
        const std::string msg =
            s.Dsn.empty()
                ? "O driver ODBC \"" + s.OdbcDriver +
                      "\" (chave odbc_driver das configurações de conexão) não está registrado no odbcinst.ini desta "
                      "máquina."
                : "A fonte de dados ODBC \"" + s.Dsn +
                      "\" (chave dsn das configurações de conexão) não está registrada no odbc.ini desta máquina.";
        throw EDbConnectionError(TDbConnectFailure::Other, msg);
    }
    // The kind of failure is told by the message text where the SQLSTATE does not separate the
    // cases; both the English and the Portuguese wording of a missing database are tried.
    TDbConnectFailure kind = TDbConnectFailure::Other;
    const std::string& m = info.Message;
    if (m.find("database \"" + s.Database + "\" does not exist") != std::string::npos ||
        m.find("banco de dados \"" + s.Database + "\" não existe") != std::string::npos)
        kind = TDbConnectFailure::DatabaseMissing;
    else if (info.SqlState == "HYT00" || m.find("could not connect") != std::string::npos ||
             m.find("Connection refused") != std::string::npos || m.find("timeout expired") != std::string::npos ||
             m.find("ORA-12541") != std::string::npos || m.find("ORA-12170") != std::string::npos ||
             m.find("ORA-12543") != std::string::npos)
        kind = TDbConnectFailure::ServerUnreachable;
    throw EDbConnectionError(kind, m);
}

void TOdbcDriver::Setup(const TDbOpenSettings& s) {
    if (kind_ == TOdbcServerKind::PostgreSQL) {
        // As the libpq driver: ISO dates, the back office's functions ahead of the server's own.
        std::string set = "SET datestyle = ISO; SET search_path = public, dialeto, oracle, pg_catalog";
        // The setting is in seconds and the server takes milliseconds: 30 becomes 30000. The
        // product is formed in long long so that it does not overflow an int.
        if (s.StatementTimeout > 0)
            set += "; SET statement_timeout = " + std::to_string(static_cast<long long>(s.StatementTimeout) * 1000);
        // All commands go in one text. If one of them fails, the exception leaves the constructor
        // and the connection is closed again.
        Plain(set);
    }
}

TOdbcDriver::~TOdbcDriver() {
    // Statement handles go before the connection they were allocated on.
    for (auto& [key, st] : prepared_)
        SQLFreeHandle(SQL_HANDLE_STMT, st.Handle);
    if (once_ != SQL_NULL_HSTMT)
        SQLFreeHandle(SQL_HANDLE_STMT, once_);
    // Closing without a commit keeps nothing, as on libpq.
    if (inTransaction_ && !lost_)
        SQLEndTran(SQL_HANDLE_DBC, dbc_, SQL_ROLLBACK);
    // A driver refuses to disconnect inside a transaction it still holds: it is rolled back first.
    if (!Ok(SQLDisconnect(dbc_))) {
        SQLEndTran(SQL_HANDLE_DBC, dbc_, SQL_ROLLBACK);
        SQLDisconnect(dbc_);
    }
    SQLFreeHandle(SQL_HANDLE_DBC, dbc_);
    SQLFreeHandle(SQL_HANDLE_ENV, env_);
}

// Answers from lost_ or from what the driver last knew, so true does not prove that the server
// would reply. A driver that lacks the attribute counts as connected.
bool TOdbcDriver::Connected() const noexcept {
    if (lost_)
        return false;
    SQLUINTEGER dead = SQL_CD_FALSE;
    if (Ok(SQLGetConnectAttr(dbc_, SQL_ATTR_CONNECTION_DEAD, &dead, 0, nullptr)))
        return dead != SQL_CD_TRUE;
    return true;
}

SQLHSTMT TOdbcDriver::NewStatement() {
    SQLHSTMT h = SQL_NULL_HSTMT;
    if (!Ok(SQLAllocHandle(SQL_HANDLE_STMT, dbc_, &h)))
        Fail(SQL_HANDLE_DBC, dbc_, "Não foi possível criar um comando ODBC.");
    // The handle keeps this address for good, so Fetch finds the number of rows in fetched_
    // whichever handle it reads.
    SQLSetStmtAttr(h, SQL_ATTR_ROWS_FETCHED_PTR, &fetched_, 0);
    return h;
}

void TOdbcDriver::StatementFailed(SQLHSTMT h) {
    // Read first: the call that closes the cursor replaces the records of the handle.
    TDbErrorInfo info = ErrorInfo(SQL_HANDLE_STMT, h, "O comando falhou no driver ODBC.");
    SQLFreeStmt(h, SQL_CLOSE);
    if (LinkLost(info) || !Connected()) {
        lost_ = true;
        // The transaction went with the session. Its flag is cleared so that no rollback is tried,
        // and the note tells the user that the work is gone.
        if (inTransaction_) {
            inTransaction_ = false;
            info.Message += TransactionLostNote();
        }
    }
    // PostgreSQL refuses the rest of a transaction after an error; Oracle undoes only the statement.
    if (inTransaction_ && kind_ == TOdbcServerKind::PostgreSQL)
        failed_ = true;
    throw EDbError(std::move(info));
}

bool TOdbcDriver::LinkLost(const TDbErrorInfo& info) const {
    // Connection exceptions, and PostgreSQL's sessions ended by the server (terminated, shut down, crashed).
    if (info.SqlState.rfind("08", 0) == 0 || info.SqlState == "57P01" || info.SqlState == "57P02" ||
        info.SqlState == "57P03")
        return true;
    // Oracle: end of file on the channel, not connected, session killed, connection lost.
    if (kind_ == TOdbcServerKind::Oracle)
        for (const char* code : {"ORA-03113", "ORA-03114", "ORA-00028", "ORA-03135"})
            if (info.Message.find(code) != std::string::npos)
                return true;
    return false;
}

// Runs a text without parameters and throws its results away. It may hold several statements. It
// uses once_, as an unprepared Execute does, and leaves that handle without an open cursor.
void TOdbcDriver::Plain(const std::string& sql) {
    if (once_ == SQL_NULL_HSTMT)
        once_ = NewStatement();
    SQLFreeStmt(once_, SQL_CLOSE);
    // Bindings of an earlier Execute would still point into the parameter buffers, so they are
    // dropped and the count with them.
    if (onceState_.Params > 0) {
        SQLFreeStmt(once_, SQL_RESET_PARAMS);
        onceState_.Params = 0;
    }
    std::basic_string<SQLWCHAR> w = Wide(sql);
    // Set just around the blocking call, so that Cancel from another thread finds the handle only
    // while it runs.
    running_ = once_;
    const SQLRETURN r = SQLExecDirectW(once_, w.data(), static_cast<SQLINTEGER>(w.size()));
    running_ = SQL_NULL_HSTMT;
    // SQL_NO_DATA is what an UPDATE or DELETE that met no row returns, not an error.
    if (!Ok(r) && r != SQL_NO_DATA)
        StatementFailed(once_);
    // Several statements give several results: each is passed so that an error in a later one shows.
    for (;;) {
        const SQLRETURN m = SQLMoreResults(once_);
        if (m == SQL_NO_DATA)
            break;
        if (!Ok(m))
            StatementFailed(once_);
    }
    SQLFreeStmt(once_, SQL_CLOSE);
    // Reached only when every statement succeeded, so a failed BEGIN or COMMIT does not change the
    // flags here.
    FollowTextTransaction(sql, true);
}

void TOdbcDriver::FollowTextTransaction(std::string_view sql, bool script) {
    if (kind_ != TOdbcServerKind::PostgreSQL)
        return;
    TTextTransaction effect = TTextTransaction::None;
    if (script) {
        // The last statement with an effect decides: "BEGIN; ...; COMMIT" ends outside a
        // transaction, so nothing changes, while a script that stops after BEGIN leaves one open.
        for (const std::string& stmt : SplitSqlScript(sql))
            if (const TTextTransaction e = TransactionEffect(stmt); e != TTextTransaction::None)
                effect = e;
    } else {
        effect = TransactionEffect(sql);
    }
    // A BEGIN inside an open transaction starts no second one, so the flags stay as they are.
    if (effect == TTextTransaction::Begins && !inTransaction_) {
        inTransaction_ = true;
        textBlock_ = true;
        failed_ = false;
    } else if (effect == TTextTransaction::Ends && inTransaction_) {
        inTransaction_ = false;
        failed_ = false;
        // The transaction had been opened by StartTransaction and was ended by a text. Autocommit
        // is still off, and without this the next statement would silently open another one.
        if (!textBlock_)
            SetAutoCommit(true);
        textBlock_ = false;
    }
}

void TOdbcDriver::ExecSQL(const std::string& sql) {
    Plain(sql);
}

// Binds one value for each marker, in the order of the markers, and stores the bytes in members
// that the driver reads at execution. Must run before every execution, also of a prepared
// statement, since the buffers are shared and may have moved.
void TOdbcDriver::BindParams(SQLHSTMT h, THandleState& state, const TOdbcStatement& st,
                             const std::vector<TDbBind>& params) {
    const size_t n = st.Markers.size();
    // Bindings are replaced one by one; only those past the new count are dropped.
    if (state.Params > n) {
        SQLFreeStmt(h, SQL_RESET_PARAMS);
        state.Params = 0;
    }
    wide_.resize(n);
    narrow_.resize(n);
    indicators_.resize(n);
    carry_.resize(n);
    for (size_t i = 0; i < n; ++i) {
        const int which = st.Markers[i];
        // Refused before anything is sent: a $3 with two parameters, or a $0.
        if (which < 0 || static_cast<size_t>(which) >= params.size())
            throw EDbError("Parâmetro $" + std::to_string(which + 1) + " sem valor.");
        const TDbBind& p = params[static_cast<size_t>(which)];
        // Starting values for the types with no case below: text sent as a varchar of its own
        // length.
        SQLSMALLINT cType = SQL_C_CHAR;
        SQLSMALLINT sqlType = SQL_VARCHAR;
        SQLULEN size = 0;
        SQLSMALLINT digits = 0;
        SQLPOINTER value = nullptr;
        SQLLEN bytes = 0;
        SQLLEN room = 0;
        const bool out = IsOut(p.Direction);
        const std::string_view text = p.Value ? std::string_view(p.Value, static_cast<size_t>(p.Length)) : "";
        switch (p.Type) {
        case ftBlob:
            carry_[i] = TCarry::Binary;
            cType = SQL_C_BINARY;
            sqlType = SQL_LONGVARBINARY;
            narrow_[i].assign(text);
            // The length of the input is taken before the buffer grows for an output, or the
            // filler would be sent as part of the value.
            bytes = static_cast<SQLLEN>(narrow_[i].size());
            if (out)
                narrow_[i].resize(std::max(narrow_[i].size(), kOutBinary));
            // At least 1, since a driver may refuse a column size of zero; an empty value still
            // has length 0 through bytes.
            size = std::max<SQLULEN>(narrow_[i].size(), 1);
            value = narrow_[i].data();
            room = static_cast<SQLLEN>(narrow_[i].size());
            break;
        case ftString:
        case ftMemo:
        case ftUnknown:
            carry_[i] = TCarry::Text;
            cType = SQL_C_WCHAR;
            sqlType = p.Type == ftMemo ? SQL_WLONGVARCHAR : SQL_WVARCHAR;
            // Fills the string already in place, so that repeated runs reuse its memory.
            WideInto(text, wide_[i]);
            bytes = static_cast<SQLLEN>(wide_[i].size() * sizeof(SQLWCHAR));
            // An out text gets room for kOutText units and one more for the terminator, which
            // OutValues takes off again when it checks the length.
            if (out)
                wide_[i].resize(std::max(wide_[i].size(), kOutText) + 1);
            size = std::max<SQLULEN>(wide_[i].size(), 1);
            value = wide_[i].data();
            room = static_cast<SQLLEN>(wide_[i].size() * sizeof(SQLWCHAR));
            break;
        default:
            switch (p.Type) {
            case ftBoolean:
                sqlType = SQL_BIT;
                // Three spellings count as true and any other text as false. For a NULL the "0" is
                // stored as well but not read, since the indicator decides.
                narrow_[i] = text == "true" || text == "t" || text == "1" ? "1" : "0";
                break;
            case ftSmallint:
            case ftInteger:
                sqlType = SQL_INTEGER;
                break;
            case ftLargeint:
                sqlType = SQL_BIGINT;
                break;
            case ftFloat:
                sqlType = SQL_DOUBLE;
                break;
            case ftCurrency:
            case ftBCD:
                sqlType = SQL_NUMERIC;
                // A fixed precision and scale for each value, so that a prepared statement is
                // described alike whatever number it gets.
                size = 38;
                digits = 4;
                break;
            case ftDate:
                sqlType = SQL_TYPE_DATE;
                size = 10;
                break;
            case ftTime:
                sqlType = SQL_TYPE_TIME;
                size = 8;
                break;
            case ftDateTime:
                sqlType = SQL_TYPE_TIMESTAMP;
                // "2024-01-31 10:20:30.123" has 23 characters, three of them decimals of the
                // second.
                size = 23;
                digits = 3;
                break;
            default:
                break;
            }
            carry_[i] = TCarry::Ascii;
            if (p.Type != ftBoolean)
                narrow_[i].assign(text);
            // Types with a fixed size keep it; the others take the length of their text, at least
            // 1.
            if (size == 0)
                size = std::max<SQLULEN>(narrow_[i].size(), 1);
            bytes = static_cast<SQLLEN>(narrow_[i].size());
            if (out)
                narrow_[i].resize(std::max(narrow_[i].size(), kOutAscii) + 1);
            value = narrow_[i].data();
            room = static_cast<SQLLEN>(narrow_[i].size());
            break;
        }
        // Tells NULL from an empty text: both have length 0, and only this mark makes the first a
        // NULL.
        indicators_[i] = p.Value ? bytes : SQL_NULL_DATA;
        // Markers are numbered from 1. The driver takes the addresses now and reads them at
        // execution; for an output it writes the value and its length back to the same places.
        const SQLRETURN r = SQLBindParameter(h, static_cast<SQLUSMALLINT>(i + 1), ParamDirection(p.Direction), cType,
                                             sqlType, size, digits, value, room, &indicators_[i]);
        if (!Ok(r))
            StatementFailed(h);
        // Raised after each success, so that the count is right even if a later binding fails.
        state.Params = std::max(state.Params, i + 1);
    }
}

// "a = ?" with an integer becomes "a = ?::pg_catalog.int4". The cast is part of the text, so the
// same SQL with other types is another statement, and both caches in Execute compare the types
// too.
std::string TOdbcDriver::Typed(const TOdbcStatement& st, const std::vector<TDbBind>& params) const {
    if (kind_ != TOdbcServerKind::PostgreSQL || st.Markers.empty())
        return st.Text;
    std::string out;
    out.reserve(st.Text.size() + st.Markers.size() * 12);
    size_t from = 0;
    for (size_t i = 0; i < st.Markers.size(); ++i) {
        const size_t at = st.Places[i];
        // Copies up to and including the marker; the cast then follows it directly. from always
        // points at the first character not yet copied.
        out.append(st.Text, from, at + 1 - from);
        from = at + 1;
        const int which = st.Markers[i];
        // Cast to the type the libpq driver declares, so the server sees the same types (an untyped NULL could not
        // be placed); a marker that only receives a value stays bare, as the call escape takes it.
        if (which >= 0 && static_cast<size_t>(which) < params.size() &&
            params[static_cast<size_t>(which)].Direction != ptOutput &&
            params[static_cast<size_t>(which)].Direction != ptResult)
            if (const char* name = PgParamType(params[static_cast<size_t>(which)].Type).Name) {
                // Qualified: the back office's Oracle-style types (a "date" with time) stand ahead on the path.
                out += "::pg_catalog.";
                out += name;
            }
    }
    // The text after the last marker, which may be empty.
    out.append(st.Text, from, std::string::npos);
    return out;
}

// Runs one statement and returns its rows, its count and its out values. Without prepared it goes
// through once_ and remembers only the last text; with it, a handle is kept for each pair of text
// and types. Both ways then follow the same order: bind, run, read the results, take the out
// values, follow the transaction.
std::unique_ptr<TDbRows> TOdbcDriver::Execute(const std::string& sql, const std::vector<TDbBind>& params,
                                              bool prepared) {
    if (!prepared) {
        if (once_ == SQL_NULL_HSTMT)
            once_ = NewStatement();
        // The text sent last, kept in its driver form: a statement run again and again is parsed once.
        const auto sameTypes = [&] {
            if (lastTypes_.size() != params.size())
                return false;
            for (size_t i = 0; i < params.size(); ++i)
                if (lastTypes_[i] != std::pair(params[i].Type, params[i].Direction))
                    return false;
            return true;
        };
        if (sql != lastSql_ || !sameTypes()) {
            // Emptied first and set last: if parsing throws in between, the old text no longer
            // passes for the owner of half-replaced data.
            lastSql_.clear();
            lastParsed_ = OdbcMarkers(sql);
            lastWide_ = Wide(Typed(lastParsed_, params));
            lastTypes_.clear();
            for (const TDbBind& p : params)
                lastTypes_.emplace_back(p.Type, p.Direction);
            lastSql_ = sql;
        }
        BindParams(once_, onceState_, lastParsed_, params);
        running_ = once_;
        // An unchanged statement sends the wide text kept from last time; only its values were
        // bound anew.
        const SQLRETURN r = SQLExecDirectW(once_, lastWide_.data(), static_cast<SQLINTEGER>(lastWide_.size()));
        running_ = SQL_NULL_HSTMT;
        if (!Ok(r) && r != SQL_NO_DATA)
            StatementFailed(once_);
        std::unique_ptr<TOdbcRows> rows = Results(once_, onceState_);
        // After the rows, since a driver may fill the out parameters only when the results have
        // been read, and before the next BindParams reuses the buffers.
        OutValues(lastParsed_, params, *rows);
        FollowTextTransaction(sql, false);
        return rows;
    }
    // The text followed by three bytes for each parameter: a zero, the type and the direction. The
    // same SQL with an integer and with a text gets two entries, because its casts differ.
    std::string key(sql);
    for (const TDbBind& p : params) {
        key.push_back('\0');
        key.push_back(static_cast<char>(p.Type));
        key.push_back(static_cast<char>(p.Direction));
    }
    auto it = prepared_.find(key);
    if (it == prepared_.end()) {
        constexpr size_t kMaxPrepared = 256;
        // When 256 are stored the one prepared first is freed, even if it was used a moment ago.
        // Its handle has to go before the entry, which holds the only copy.
        if (preparedOrder_.size() >= kMaxPrepared) {
            if (auto old = prepared_.find(preparedOrder_.front()); old != prepared_.end()) {
                SQLFreeHandle(SQL_HANDLE_STMT, old->second.Handle);
                prepared_.erase(old);
            }
            preparedOrder_.pop_front();
        }
        TStatement st;
        st.Handle = NewStatement();
        st.Parsed = OdbcMarkers(sql);
        std::basic_string<SQLWCHAR> w = Wide(Typed(st.Parsed, params));
        // The new handle is not in the map yet, so nobody else would free it. That is why a
        // failure is handled here and not by StatementFailed, which leaves the handle alive.
        if (!Ok(SQLPrepareW(st.Handle, w.data(), static_cast<SQLINTEGER>(w.size())))) {
            TDbErrorInfo info = ErrorInfo(SQL_HANDLE_STMT, st.Handle, "O comando falhou no driver ODBC.");
            SQLFreeHandle(SQL_HANDLE_STMT, st.Handle);
            if (LinkLost(info)) {
                lost_ = true;
                if (inTransaction_) {
                    inTransaction_ = false;
                    info.Message += TransactionLostNote();
                }
            }
            if (inTransaction_ && kind_ == TOdbcServerKind::PostgreSQL)
                failed_ = true;
            throw EDbError(std::move(info));
        }
        // Stored only once prepared, so a text the server refused is prepared again at the next
        // call.
        it = prepared_.emplace(key, std::move(st)).first;
        preparedOrder_.push_back(key);
    }
    SQLHSTMT h = it->second.Handle;
    // Each prepared handle has its own state, while the buffers it binds are the common ones.
    BindParams(h, it->second.State, it->second.Parsed, params);
    running_ = h;
    const SQLRETURN r = SQLExecute(h);
    running_ = SQL_NULL_HSTMT;
    if (!Ok(r) && r != SQL_NO_DATA)
        StatementFailed(h);
    std::unique_ptr<TOdbcRows> rows = Results(h, it->second.State);
    OutValues(it->second.Parsed, params, *rows);
    FollowTextTransaction(sql, false);
    return rows;
}

// Reads the buffers that BindParams filled, so it must follow the same run. The marker indexes
// were checked there and are used here without a test.
void TOdbcDriver::OutValues(const TOdbcStatement& st, const std::vector<TDbBind>& params, TOdbcRows& rows) const {
    for (size_t i = 0; i < st.Markers.size(); ++i) {
        const size_t which = static_cast<size_t>(st.Markers[i]);
        if (!IsOut(params[which].Direction))
            continue;
        // Sized for all parameters at the first output found. Those that are input only keep a
        // NULL cell, so callers can use the parameter's own index.
        if (rows.outs_.empty())
            rows.outs_.resize(params.size());
        const SQLLEN ind = indicators_[i];
        TOdbcRows::TCell& cell = rows.outs_[which];
        if (ind == SQL_NULL_DATA) {
            cell = TOdbcRows::TCell();
            continue;
        }
        // What can be used without the terminator: the 129 bytes of a number hold 128. Binary
        // values have no terminator and use the whole buffer.
        const size_t room = carry_[i] == TCarry::Text    ? (wide_[i].size() - 1) * sizeof(SQLWCHAR)
                            : carry_[i] == TCarry::Ascii ? narrow_[i].size() - 1
                                                         : narrow_[i].size();
        // A length above the room means that the value was cut, and a negative one that its length
        // is unknown. Both raise an error instead of returning part of the value.
        if (ind < 0 || static_cast<size_t>(ind) > room)
            throw EDbError("O valor de saída do parâmetro " + std::to_string(which + 1) +
                           " não cabe no espaço reservado a ele.");
        cell.Start = rows.outData_.size();
        switch (carry_[i]) {
        case TCarry::Text:
            // The indicator is in bytes, while AppendUtf8 takes units.
            AppendUtf8(rows.outData_, wide_[i].data(), static_cast<size_t>(ind) / sizeof(SQLWCHAR));
            break;
        case TCarry::Ascii:
            rows.outData_.append(narrow_[i].data(), static_cast<size_t>(ind));
            break;
        case TCarry::Binary:
            rows.outData_ += "\\x";
            AppendHex(rows.outData_, reinterpret_cast<const unsigned char*>(narrow_[i].data()),
                      static_cast<size_t>(ind));
            break;
        }
        cell.Length = static_cast<long>(rows.outData_.size() - cell.Start);
    }
}

std::unique_ptr<TOdbcRows> TOdbcDriver::Results(SQLHSTMT h, THandleState& state) {
    // The cursor is closed however this ends, so that the handle's next run finds none open.
    struct TClose {
        SQLHSTMT H;
        // Runs also when StatementFailed throws; closing twice does no harm, as SQL_CLOSE without
        // an open cursor has no effect.
        ~TClose() { SQLFreeStmt(H, SQL_CLOSE); }
    } close{h};
    auto rows = std::make_unique<TOdbcRows>();
    SQLSMALLINT ncols = 0;
    if (!Ok(SQLNumResultCols(h, &ncols)))
        StatementFailed(h);
    // No columns means a statement without rows. A driver that cannot count gives -1, which leaves
    // the count at 0.
    if (ncols == 0) {
        SQLLEN count = 0;
        if (Ok(SQLRowCount(h, &count)) && count > 0)
            rows->rowsAffected_ = static_cast<int>(count);
        return rows;
    }
    rows->hasResultSet_ = true;
    rows->columns_.reserve(static_cast<size_t>(ncols));
    std::vector<TColumnPlan>& plans = plans_;
    // Reset in full, so that no plan of an earlier result stays in the reused vector.
    plans.assign(static_cast<size_t>(ncols), TColumnPlan());
    for (SQLSMALLINT c = 0; c < ncols; ++c) {
        SQLWCHAR name[256];
        SQLSMALLINT nameLen = 0, type = 0, digits = 0, nullable = 0;
        SQLULEN size = 0;
        if (!Ok(SQLDescribeColW(h, static_cast<SQLUSMALLINT>(c + 1), name, sizeof name / sizeof *name, &nameLen, &type,
                                &size, &digits, &nullable)))
            StatementFailed(h);
        // The driver reports the full length of a name even if it was cut, so it is limited to the
        // 255 units that fit.
        const size_t len = std::min<size_t>(static_cast<size_t>(std::max<SQLSMALLINT>(nameLen, 0)), 255);
        rows->columns_.push_back(ColumnOf(Narrow(name, len), type, size, digits, plans[static_cast<size_t>(c)]));
        // The PostgreSQL driver describes a date as a timestamp; its type name tells them apart. (An Oracle DATE
        // holds the time and stays a date-time.)
        if (type == SQL_TYPE_TIMESTAMP && kind_ == TOdbcServerKind::PostgreSQL) {
            char typeName[64] = {};
            SQLSMALLINT nameBytes = 0;
            if (Ok(SQLColAttribute(h, static_cast<SQLUSMALLINT>(c + 1), SQL_DESC_TYPE_NAME, typeName, sizeof typeName,
                                   &nameBytes, nullptr)) &&
                std::strcmp(typeName, "date") == 0)
                rows->columns_.back().Type = ftDate;
        }
    }
    Fetch(h, state, *rows, plans);
    // A count the driver gave before the fetch stands; else it is asked now.
    SQLLEN count = 0;
    if (rows->rowsAffected_ == 0 && Ok(SQLRowCount(h, &count)) && count > 0)
        rows->rowsAffected_ = static_cast<int>(count);
    return rows;
}

// Copies the whole result into rows. Short columns arrive in bound buffers, many rows at a time;
// from the first long column on, each value is fetched in pieces.
void TOdbcDriver::Fetch(SQLHSTMT h, THandleState& state, TOdbcRows& rows, std::vector<TColumnPlan>& plans) {
    const size_t ncols = plans.size();
    // Columns before the first long one are bound; from it on all are read by SQLGetData, in order, which every
    // driver allows. Without long columns the rows come in blocks.
    size_t bound = 0;
    // With the columns integer, long text, integer only the first is bound; the third is short but
    // comes after the long one.
    while (bound < ncols && !plans[bound].Long)
        ++bound;
    // One row at a time with long columns, because SQLGetData reads from the current row only.
    const SQLULEN block = bound == ncols ? kBlockRows : 1;
    // Kept from one fetch to the next: a buffer only grows, so the common run allocates nothing.
    if (buffers_.size() < bound)
        buffers_.resize(bound);
    std::vector<TBuffer>& buffers = buffers_;
    // The driver's fetch costs in the size of the row array: a result whose rows the driver already counted is
    // asked for no more than it holds (most are a row or none); a count it does not know leaves whole blocks.
    SQLULEN asked = block;
    if (SQLLEN count = 0; block > 1 && Ok(SQLRowCount(h, &count)) && count > 0) {
        rows.rowsAffected_ = static_cast<int>(count);
        // A known count of 1 asks for one row and one of 1000 for 256; the loop below then fetches
        // further blocks.
        asked = std::min(static_cast<SQLULEN>(count), block);
    }
    // The size stays on the handle between runs, so it is set only when it changes.
    if (asked != state.ArraySize) {
        SQLSetStmtAttr(h, SQL_ATTR_ROW_ARRAY_SIZE, reinterpret_cast<SQLPOINTER>(asked), 0);
        state.ArraySize = asked;
    }
    // Columns bound by the last run past this one's bound columns would be written by its fetch.
    if (state.Columns > bound) {
        // After a run with five bound columns and now two, the other three would still point at
        // buffers that may be too small. All are released and the needed ones bound again below.
        SQLFreeStmt(h, SQL_UNBIND);
        state.Columns = 0;
    }
    rows.cells_.reserve(ncols * asked);
    // A first guess of 16 bytes a cell, held to 64 KB; the string grows by itself beyond that.
    rows.data_.reserve(std::min<size_t>(ncols * asked * 16, 65536));
    for (size_t c = 0; c < bound; ++c) {
        TColumnPlan& p = plans[c];
        if (p.Width <= 0)
            p.Width = 64;
        const SQLSMALLINT cType = p.Carry == TCarry::Text     ? SQL_C_WCHAR
                                  : p.Carry == TCarry::Binary ? SQL_C_BINARY
                                                              : SQL_C_CHAR;
        // Sized for the full block even when fewer rows are asked for. Growing must come before
        // SQLBindCol, which is given the address.
        if (buffers[c].Data.size() < static_cast<size_t>(p.Width) * block)
            buffers[c].Data.resize(static_cast<size_t>(p.Width) * block);
        if (buffers[c].Ind.size() < block)
            buffers[c].Ind.resize(block);
        // Bound by column: the driver puts row r at r times p.Width, and its length in Ind[r].
        if (!Ok(SQLBindCol(h, static_cast<SQLUSMALLINT>(c + 1), cType, buffers[c].Data.data(), p.Width,
                           buffers[c].Ind.data())))
            StatementFailed(h);
        state.Columns = std::max(state.Columns, c + 1);
    }
    std::vector<char>& chunk = chunk_;
    if (chunk.empty())
        chunk.resize(16384);
    for (;;) {
        // Fills up to asked rows and sets fetched_, which is smaller for the last block.
        const SQLRETURN r = SQLFetch(h);
        if (r == SQL_NO_DATA)
            break;
        if (!Ok(r))
            StatementFailed(h);
        for (SQLULEN row = 0; row < fetched_; ++row) {
            for (size_t c = 0; c < bound; ++c) {
                const TColumnPlan& p = plans[c];
                const SQLLEN ind = buffers[c].Ind[row];
                TOdbcRows::TCell cell;
                if (ind != SQL_NULL_DATA) {
                    cell.Start = rows.data_.size();
                    const char* v = buffers[c].Data.data() + static_cast<size_t>(p.Width) * row;
                    // The length can exceed the buffer when the value was cut, so it is limited to
                    // what the buffer can hold.
                    const size_t len = static_cast<size_t>(std::min<SQLLEN>(std::max<SQLLEN>(ind, 0), p.Width));
                    if (p.Carry == TCarry::Text) {
                        AppendUtf8(rows.data_, reinterpret_cast<const SQLWCHAR*>(v), len / sizeof(SQLWCHAR));
                    } else if (p.Carry == TCarry::Binary) {
                        rows.data_ += "\\x";
                        AppendHex(rows.data_, reinterpret_cast<const unsigned char*>(v), len);
                    } else {
                        rows.data_.append(v, len);
                    }
                    cell.Length = static_cast<long>(rows.data_.size() - cell.Start);
                }
                // One cell for each column, NULL or not, in column order: Cell finds its place by
                // counting.
                rows.cells_.push_back(cell);
            }
            // Must go from left to right, as many drivers let SQLGetData move only forward within
            // a row.
            for (size_t c = bound; c < ncols; ++c) {
                const TColumnPlan& p = plans[c];
                const SQLSMALLINT cType = p.Carry == TCarry::Text     ? SQL_C_WCHAR
                                          : p.Carry == TCarry::Binary ? SQL_C_BINARY
                                                                      : SQL_C_CHAR;
                TOdbcRows::TCell cell;
                bool first = true;
                SQLWCHAR pendingHigh = 0;
                for (;;) {
                    SQLLEN ind = 0;
                    const SQLRETURN g = SQLGetData(h, static_cast<SQLUSMALLINT>(c + 1), cType, chunk.data(),
                                                   static_cast<SQLLEN>(chunk.size()), &ind);
                    // The piece before was the last one, though it came with a warning.
                    if (g == SQL_NO_DATA)
                        break;
                    if (!Ok(g))
                        StatementFailed(h);
                    // The cell keeps its length of -1 and nothing is added to the data.
                    if (ind == SQL_NULL_DATA)
                        break;
                    if (first) {
                        cell.Start = rows.data_.size();
                        // Marks the value as not NULL even if no byte follows, so an empty text
                        // stays different from NULL.
                        cell.Length = 0;
                        if (p.Carry == TCarry::Binary)
                            rows.data_ += "\\x";
                        first = false;
                    }
                    // A piece fills the buffer but for the terminator of a text.
                    const size_t terminator = p.Carry == TCarry::Text    ? sizeof(SQLWCHAR)
                                              : p.Carry == TCarry::Ascii ? 1
                                                                         : 0;
                    // ind is what was left before this call. Of 40000 bytes of text the first call
                    // brings 16382, the buffer less one unit, and so on until the rest is smaller
                    // than the buffer. An unknown total also means a full buffer.
                    size_t got = ind == SQL_NO_TOTAL || ind >= static_cast<SQLLEN>(chunk.size())
                                     ? chunk.size() - terminator
                                     : static_cast<size_t>(ind);
                    if (p.Carry == TCarry::Text) {
                        // A character of two UTF-16 units may be split between pieces: its first unit waits.
                        const SQLWCHAR* w = reinterpret_cast<const SQLWCHAR*>(chunk.data());
                        size_t n = got / sizeof(SQLWCHAR);
                        std::basic_string<SQLWCHAR> joined;
                        if (pendingHigh) {
                            joined.assign(1, pendingHigh);
                            joined.append(w, n);
                            w = joined.data();
                            n = joined.size();
                            pendingHigh = 0;
                        }
                        // Only when more is to come: at the end of the value a lone first unit has
                        // no partner to wait for. Converting the halves apart would give two wrong
                        // characters in place of one.
                        if (g != SQL_SUCCESS && n > 0 && w[n - 1] >= 0xd800 && w[n - 1] < 0xdc00) {
                            pendingHigh = w[n - 1];
                            --n;
                        }
                        AppendUtf8(rows.data_, w, n);
                    } else if (p.Carry == TCarry::Binary)
                        AppendHex(rows.data_, reinterpret_cast<const unsigned char*>(chunk.data()), got);
                    else
                        rows.data_.append(chunk.data(), got);
                    // Plain success means that the value is complete; with a warning the loop asks
                    // for the next piece.
                    if (g == SQL_SUCCESS)
                        break;
                }
                // The value ended while a unit was still waiting; it is written as it is, so that
                // nothing is dropped.
                if (pendingHigh)
                    AppendUtf8(rows.data_, &pendingHigh, 1);
                // Measured at the end in bytes of UTF-8 or hex, since the driver's lengths are
                // those before conversion.
                if (!first)
                    cell.Length = static_cast<long>(rows.data_.size() - cell.Start);
                rows.cells_.push_back(cell);
            }
            ++rows.rows_;
        }
    }
}

// ODBC has no call to begin a transaction: with autocommit off, the next statement opens one.
// Switching it on commits whatever is open, so callers end the transaction first.
void TOdbcDriver::SetAutoCommit(bool on) {
    const SQLRETURN r = SQLSetConnectAttr(
        dbc_, SQL_ATTR_AUTOCOMMIT,
        reinterpret_cast<SQLPOINTER>(static_cast<SQLULEN>(on ? SQL_AUTOCOMMIT_ON : SQL_AUTOCOMMIT_OFF)), 0);
    if (!Ok(r))
        Fail(SQL_HANDLE_DBC, dbc_, "Não foi possível mudar o modo de transação da conexão ODBC.");
}

void TOdbcDriver::StartTransaction() {
    SetAutoCommit(false);
    // The flags change only after the switch worked; if it throws, the session is still outside a
    // transaction.
    inTransaction_ = true;
    textBlock_ = false;
    failed_ = false;
}

// Ends the transaction at the driver and throws if that fails. The flags for a normal end are left
// to the caller; only a lost link is recorded here.
void TOdbcDriver::EndTransaction(SQLSMALLINT completion) {
    const SQLRETURN r = SQLEndTran(SQL_HANDLE_DBC, dbc_, completion);
    if (Ok(r))
        return;
    TDbErrorInfo info = ErrorInfo(SQL_HANDLE_DBC, dbc_, "O fim da transação falhou no driver ODBC.");
    if (LinkLost(info) || !Connected()) {
        lost_ = true;
        inTransaction_ = false;
        // The server may have committed before its answer was lost, so the caller gets an error of
        // its own kind, meaning that the outcome is unknown. A rollback needs none: a lost session
        // keeps nothing.
        if (completion == SQL_COMMIT) {
            info.Message = CommitInDoubtMessage(info.Message);
            if (info.SqlState.empty())
                info.SqlState = "08006";
            throw EDbCommitInDoubt(std::move(info));
        }
    }
    throw EDbError(std::move(info));
}

// A transaction begun by text is ended by text, any other through SQLEndTran. With chain the next
// one follows at once: inTransaction_ stays set and autocommit stays off. If the transaction had
// failed, it is rolled back and the caller is told so by an exception.
void TOdbcDriver::Commit(bool chain) {
    if (textBlock_ && inTransaction_) {
        // Copied because Plain, through FollowTextTransaction, clears the flag once the block has
        // ended.
        const bool failed = failed_;
        // The server answers the COMMIT of a failed block with a rollback.
        Plain(failed ? (chain ? "ROLLBACK AND CHAIN" : "ROLLBACK") : (chain ? "COMMIT AND CHAIN" : "COMMIT"));
        failed_ = false;
        if (failed)
            ThrowCommitRolledBack();
        return;
    }
    if (failed_) {
        // The server keeps nothing of a failed transaction; the driver would call its ROLLBACK a success.
        EndTransaction(SQL_ROLLBACK);
        failed_ = false;
        if (!chain) {
            inTransaction_ = false;
            SetAutoCommit(true);
        }
        // Comes last, so that the session is ready for new work when the exception reaches the
        // caller.
        ThrowCommitRolledBack();
    }
    EndTransaction(SQL_COMMIT);
    if (!chain) {
        inTransaction_ = false;
        // After the end of the transaction, never before it, as the switch itself would commit.
        SetAutoCommit(true);
    }
}

void TOdbcDriver::Rollback() {
    if (textBlock_ && inTransaction_) {
        // FollowTextTransaction, called by Plain, clears the three flags; autocommit was on all
        // the time and needs no change.
        Plain("ROLLBACK");
        return;
    }
    EndTransaction(SQL_ROLLBACK);
    // Reached only when the server accepted the rollback; otherwise EndTransaction has thrown and
    // the flags still show an open transaction, unless the link was lost.
    inTransaction_ = false;
    failed_ = false;
    SetAutoCommit(true);
}

std::string TOdbcDriver::EncryptPassword(const std::string& role, const std::string& password) {
    // Oracle takes the password itself in its ALTER USER; only PostgreSQL stores a secret built on the client.
    if (kind_ != TOdbcServerKind::PostgreSQL)
        throw EDbError("A cifra de senhas de usuários do banco é do PostgreSQL; no Oracle a senha vai no ALTER USER.");
    // The server's own setting chooses the method, so the secret has the form that this server
    // uses for new passwords. The query runs in the current transaction and fails if that one has
    // failed.
    const std::unique_ptr<TDbRows> metodo = Execute("SHOW password_encryption", {}, false);
    return PgPasswordSecret(role, password, std::string(metodo->Value(0, 0)));
}

// Called from another thread while a statement runs. The handle is read once into h, so the test
// and the call see the same value; between runs it is null and nothing happens.
void TOdbcDriver::Cancel() noexcept {
    if (SQLHSTMT h = running_.load(); h != SQL_NULL_HSTMT)
        SQLCancel(h);
}

} // namespace

/*
 * Runs PostgreSQL sessions over libpq's non-blocking calls, so that waits for an answer go through
 * poll with a deadline kept here. Execute and ExecSQL hand a send call to Exchange, which waits in
 * AwaitInput and keeps the last result; Checked turns a failed one into EDbError, and Execute
 * wraps a good one in TPgRows. Commit judges its own answer, because a link lost at that moment
 * leaves the outcome unknown. When the deadline passes, Unanswered cancels, shuts the socket and
 * sets broken_, after which Exchange sends nothing more.
 */
#include "platform/db/PgDriver.h"
#include "platform/db/DriverHelpers.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <poll.h>
#include <sys/socket.h>
#include <thread>

namespace {

using namespace PgOid;

// libpq ends its messages with a newline; cutting it lets callers append a note on the same line.
// Null gives an empty string.
std::string Trimmed(const char* s) {
    std::string out = s ? s : "";
    while (!out.empty() && (out.back() == '\n' || out.back() == ' '))
        out.pop_back();
    return out;
}

std::string Field(const PGresult* res, int code) {
    const char* v = res ? PQresultErrorField(res, code) : nullptr;
    return v ? v : "";
}

// Without a processor of our own, libpq would print the server's notices to stderr.
void IgnoreNotice(void*, const char*) {}

// The server's type of each field type, looked up for every parameter of every run.
const std::array<unsigned, ftBlob + 1> kTypeCodes = [] {
    // A type whose value lies above ftBlob falls outside this table; the lookups then give 0,
    // which leaves the server to infer the parameter's type.
    std::array<unsigned, ftBlob + 1> c{};
    for (int i = 0; i <= ftBlob; ++i)
        c[static_cast<size_t>(i)] = PgParamType(static_cast<TFieldType>(i)).Oid;
    return c;
}();

// Waits on one socket until the deadline, or without one; poll's answer, an interrupted wait taken up again.
int PollUntil(pollfd& pfd, std::chrono::steady_clock::time_point deadline, bool bounded) {
    for (;;) {
        int wait = -1;
        if (bounded) {
            // The time left is worked out anew on each turn, so signals that interrupt the wait do
            // not lengthen it.
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
            // poll takes a negative time as no limit: 5 ms past the deadline would give -5 and
            // wait for ever, so it becomes 0, a single look.
            wait = left.count() > 0 ? static_cast<int>(left.count()) : 0;
        }
        const int r = poll(&pfd, 1, wait);
        if (r >= 0 || errno != EINTR)
            return r;
    }
}

// The states a connection passes only after a server took the connection.
bool ServerReached(ConnStatusType s) {
    // CONNECTION_BAD does not tell how far an attempt came, so the constructor has to remember an
    // earlier true.
    return s != CONNECTION_STARTED && s != CONNECTION_BAD && s != CONNECTION_NEEDED;
}

} // namespace

unsigned PgTypeOid(TFieldType t) noexcept {
    const auto i = static_cast<size_t>(t);
    return i < kTypeCodes.size() ? kTypeCodes[i] : 0;
}

TDbColumn PgColumn(std::string name, unsigned typeOid, int typmod) {
    TDbColumn c;
    c.Name = std::move(name);
    c.NativeType = typeOid;
    c.NativeMod = typmod;
    switch (typeOid) {
    case kBool:
        c.Type = ftBoolean;
        break;
    case kBytea:
        c.Type = ftBlob;
        break;
    // An oid is unsigned and 32 bits wide, so its upper half would not fit ftInteger.
    case kInt8:
    case kOid:
        c.Type = ftLargeint;
        break;
    case kInt2:
        c.Type = ftSmallint;
        break;
    case kInt4:
        c.Type = ftInteger;
        break;
    case kFloat4:
    case kFloat8:
        c.Type = ftFloat;
        break;
    case kBpchar:
    case kVarchar:
        c.Type = ftString;
        // The modifier counts a 4-byte header: varchar(20) arrives as 24 and gives Size 20, while
        // a varchar without a length arrives as -1 and gives 0.
        c.Size = typmod > 4 ? typmod - 4 : 0;
        break;
    case kDate:
        c.Type = ftDate;
        break;
    case kTime:
    case kTimeTz:
        c.Type = ftTime;
        break;
    case kTimestamp:
    case kTimestampTz:
        c.Type = ftDateTime;
        break;
    case kNumeric:
        // Precision sits in the upper 16 bits and scale in the lower, plus 4: numeric(10,2)
        // arrives as 655366, less 4 is 655362, which splits into 10 and 2. A numeric without
        // limits arrives as -1 and keeps the default precision and scale.
        if (typmod >= 4) {
            c.Precision = ((typmod - 4) >> 16) & 0xffff;
            c.Scale = (typmod - 4) & 0xffff;
            c.Size = c.Precision;
        }
        c.Type = NumericFieldType(c.Precision, c.Scale);
        break;
    default:
        c.Type = ftString;
        break;
    }
    return c;
}

TPgRows::TPgRows(TPgResult res) : res_(std::move(res)) {}

// libpq gives the count as text, empty for a command that counts no rows, such as CREATE TABLE;
// that reads as 0.
int TPgRows::RowsAffected() const noexcept {
    const char* tuples = PQcmdTuples(res_.get());
    return tuples && *tuples ? std::atoi(tuples) : 0;
}

// The column must exist in the result: PQfname answers null outside it, and a string cannot be
// built from null.
TDbColumn TPgRows::Column(int col) const {
    return PgColumn(PQfname(res_.get(), col), PQftype(res_.get(), col), PQfmod(res_.get(), col));
}

bool TPgRows::SameColumn(int col, const TDbColumn& c) const {
    const PGresult* r = res_.get();
    if (c.NativeType != PQftype(r, col) || c.NativeMod != PQfmod(r, col) || c.Name != PQfname(r, col))
        return false;
    // The name aside, what the type and modifier make of the column.
    const TDbColumn t = PgColumn({}, c.NativeType, c.NativeMod);
    return t.Type == c.Type && t.Size == c.Size && t.Precision == c.Precision && t.Scale == c.Scale;
}

// The connection is opened by polling, so one deadline covers the whole attempt, login included.
// conn_ is set just on success; on failure the handle is released before the throw.
TPgDriver::TPgDriver(const TDbOpenSettings& s) {
    // Values go through the keyword arrays, never through a conninfo text that they could extend.
    std::vector<const char*> keys, values;
    std::string host, port;
    HostAndPort(s, host, port);
    // Only the pointer is kept, so each value passed must outlive PQconnectStartParams; that is
    // why even the numbers are held in named strings. An empty value is left out, and libpq's
    // default applies.
    auto add = [&](const char* k, const std::string& v) {
        if (!v.empty()) {
            keys.push_back(k);
            values.push_back(v.c_str());
        }
    };
    add("host", host);
    add("port", port);
    add("dbname", s.Database);
    add("user", s.User);
    add("password", s.Password);
    static const std::string utf8 = "UTF8";
    // The back office's Oracle-style functions stand ahead of the server's own (db/README.md).
    std::string options = "-c datestyle=ISO -c search_path=public,dialeto,oracle,pg_catalog";
    // The server counts in milliseconds: 30 s becomes 30000. The product is taken in long long
    // because an int would overflow above 2147483 s.
    if (s.StatementTimeout > 0)
        options += " -c statement_timeout=" + std::to_string(static_cast<long long>(s.StatementTimeout) * 1000);
    add("client_encoding", utf8);
    add("options", options);
    const std::string connectTimeout = s.ConnectTimeout > 0 ? std::to_string(s.ConnectTimeout) : "";
    add("connect_timeout", connectTimeout);
    static const std::string on = "1", off = "0";
    const std::string idle = std::to_string(s.KeepAliveIdle);
    const std::string interval = std::to_string(s.KeepAliveInterval);
    const std::string count = std::to_string(s.KeepAliveCount);
    add("keepalives", s.KeepAlives ? on : off);
    if (s.KeepAlives) {
        // A value of zero or less is not sent, which leaves the operating system's own setting.
        if (s.KeepAliveIdle > 0)
            add("keepalives_idle", idle);
        if (s.KeepAliveInterval > 0)
            add("keepalives_interval", interval);
        if (s.KeepAliveCount > 0)
            add("keepalives_count", count);
    }
    keys.push_back(nullptr);
    values.push_back(nullptr);

    // The final 0 keeps libpq from expanding dbname, so a database name with an equals sign is not
    // read as a connection string.
    PGconn* c = PQconnectStartParams(keys.data(), values.data(), 0);
    if (!c)
        throw EDbConnectionError(TDbConnectFailure::Other, "Memória insuficiente para abrir a conexão.");
    bool reached = ServerReached(PQstatus(c));
    bool timedOut = false;
    const int segundos = s.ConnectTimeout;
    // libpq ignores connect_timeout when the caller does the polling, so this deadline is what
    // limits the attempt.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(segundos);
    PostgresPollingStatusType st = PQstatus(c) == CONNECTION_BAD ? PGRES_POLLING_FAILED : PGRES_POLLING_WRITING;
    while (st != PGRES_POLLING_OK && st != PGRES_POLLING_FAILED) {
        // The socket is asked for on every turn, since libpq may open another one when it moves to
        // the next address.
        pollfd pfd{PQsocket(c), static_cast<short>(st == PGRES_POLLING_READING ? POLLIN : POLLOUT), 0};
        const int r = PollUntil(pfd, deadline, segundos > 0);
        if (r == 0) {
            timedOut = true;
            break;
        }
        st = PQconnectPoll(c);
        reached = reached || ServerReached(PQstatus(c));
    }
    if (st == PGRES_POLLING_OK && PQstatus(c) == CONNECTION_OK) {
        PQsetNoticeProcessor(c, IgnoreNotice, nullptr);
        // Sends that never block, so that every wait on the socket is one of ours, with its limit.
        PQsetnonblocking(c, 1);
        conn_ = c;
        // The margin lets the server's own timeout answer first: with a timeout of 30 s and a
        // margin of 5 s, the wait here ends at 35000 ms. A negative boundMs_ means no limit.
        if (s.StatementTimeout > 0)
            boundMs_ = (s.StatementTimeout + std::max(s.StatementMargin, 0)) * 1000;
        return;
    }
    // The text is copied before PQfinish, which frees the connection's message buffer.
    std::string msg =
        timedOut ? "Tempo de conexão esgotado (" + std::to_string(segundos) + " s)." : Trimmed(PQerrorMessage(c));
    PQfinish(c);
    TDbConnectFailure kind = TDbConnectFailure::Other;
    // A failed connection has no result to take an SQLSTATE from, so a missing database is
    // recognised by the message, in English or Portuguese; in another language it stays Other.
    if (!reached || timedOut)
        kind = TDbConnectFailure::ServerUnreachable;
    else if (msg.find("database \"" + s.Database + "\" does not exist") != std::string::npos ||
             msg.find("banco de dados \"" + s.Database + "\" não existe") != std::string::npos)
        kind = TDbConnectFailure::DatabaseMissing;
    throw EDbConnectionError(kind, msg);
}

TPgDriver::~TPgDriver() {
    PQfinish(conn_);
}

// The message is looked for in the result's primary field, then in the result's whole text, then
// on the connection, because a failure on the client side carries no server fields or no result at
// all.
TDbErrorInfo TPgDriver::ErrorInfo(const PGresult* res) const {
    TDbErrorInfo info;
    info.Message = Field(res, PG_DIAG_MESSAGE_PRIMARY);
    info.Detail = Field(res, PG_DIAG_MESSAGE_DETAIL);
    info.Hint = Field(res, PG_DIAG_MESSAGE_HINT);
    info.SqlState = Field(res, PG_DIAG_SQLSTATE);
    info.Schema = Field(res, PG_DIAG_SCHEMA_NAME);
    info.Table = Field(res, PG_DIAG_TABLE_NAME);
    info.Column = Field(res, PG_DIAG_COLUMN_NAME);
    info.Constraint = Field(res, PG_DIAG_CONSTRAINT_NAME);
    if (info.Message.empty())
        info.Message = Trimmed(res ? PQresultErrorMessage(res) : nullptr);
    if (info.Message.empty())
        info.Message = Trimmed(PQerrorMessage(conn_));
    // A code the server did send is kept, even when the link has dropped since.
    if (info.SqlState.empty() && PQstatus(conn_) == CONNECTION_BAD)
        info.SqlState = "08006"; // connection failure
    return info;
}

// Takes ownership of raw at once, so the throw frees it too. A null result counts as a fatal
// error, an empty statement as success, and a COPY answer as a failure.
TPgResult TPgDriver::Checked(PGresult* raw) const {
    TPgResult res(raw);
    const ExecStatusType st = res ? PQresultStatus(res.get()) : PGRES_FATAL_ERROR;
    if (st != PGRES_TUPLES_OK && st != PGRES_COMMAND_OK && st != PGRES_EMPTY_QUERY) {
        TDbErrorInfo info = ErrorInfo(res.get());
        if (inTransactionAtSend_ && PQstatus(conn_) == CONNECTION_BAD)
            info.Message += TransactionLostNote();
        throw EDbError(std::move(info));
    }
    return res;
}

bool TPgDriver::Connected() const noexcept {
    if (broken_ || PQstatus(conn_) != CONNECTION_OK)
        return false;
    // A server that ended an idle session left its last word, or the end of the stream, in the socket.
    // Each read takes what is there: the message first, the end of the stream on a later one.
    if (PQtransactionStatus(conn_) != PQTRANS_ACTIVE)
        for (int i = 0; i < 8 && PQstatus(conn_) == CONNECTION_OK; ++i) {
            pollfd pfd{PQsocket(conn_), POLLIN, 0};
            // A healthy idle link has nothing to read, so the first poll gives 0 and ends the loop
            // without waiting.
            if (poll(&pfd, 1, 0) <= 0 || !PQconsumeInput(conn_))
                break;
        }
    return PQstatus(conn_) == CONNECTION_OK;
}

// The caller owns the returned result, which is null when nothing was sent or no result came. send
// queues one command and answers 0 on failure.
template <class F> PGresult* TPgDriver::Exchange(F&& send, bool commit) {
    const PGTransactionStatusType tx = PQtransactionStatus(conn_);
    // Read before the send: afterwards the status is active, or unknown once the link is lost, and
    // no longer tells whether a transaction was open.
    inTransactionAtSend_ = tx == PQTRANS_INTRANS || tx == PQTRANS_INERROR;
    if (broken_ || !send())
        return nullptr;
    const auto deadline = boundMs_ < 0 ? std::chrono::steady_clock::time_point::max()
                                       : std::chrono::steady_clock::now() + std::chrono::milliseconds(boundMs_);
    TPgResult last;
    // libpq accepts the next command once PQgetResult has given null, so all results are read and
    // the last one kept: for two SELECTs in one text, the second. An error ends such a text and is
    // therefore the last.
    while (AwaitInput(deadline, commit)) {
        PGresult* r = PQgetResult(conn_);
        if (!r)
            break;
        last.reset(r);
        const ExecStatusType st = PQresultStatus(r);
        // During a COPY, PQgetResult gives the same state again and again, so the loop would not
        // end.
        if (st == PGRES_COPY_IN || st == PGRES_COPY_OUT || st == PGRES_COPY_BOTH || PQstatus(conn_) == CONNECTION_BAD)
            break;
    }
    // A link that failed while reading leaves its error as the next result.
    if (PQstatus(conn_) == CONNECTION_BAD && (!last || PQresultStatus(last.get()) != PGRES_FATAL_ERROR))
        if (PGresult* r = PQgetResult(conn_))
            last.reset(r);
    return last.release();
}

// True means PQgetResult can be called without blocking; false means the link or the wait failed.
// A passed deadline leaves by exception, through Unanswered.
bool TPgDriver::AwaitInput(std::chrono::steady_clock::time_point deadline, bool commit) {
    const bool bounded = deadline != std::chrono::steady_clock::time_point::max();
    for (;;) {
        // A dropped link has no socket left to wait on.
        if (PQstatus(conn_) == CONNECTION_BAD || PQsocket(conn_) < 0)
            return false;
        const int flush = PQflush(conn_);
        if (flush < 0)
            return false;
        if (flush == 0 && !PQisBusy(conn_))
            return true;
        // Input is watched even while output is pending: a server blocked on sending to us would
        // not read the rest of the command until we take its data.
        pollfd pfd{PQsocket(conn_), static_cast<short>(POLLIN | (flush > 0 ? POLLOUT : 0)), 0};
        const int r = PollUntil(pfd, deadline, bounded);
        if (r < 0)
            return false;
        if (r == 0)
            Unanswered(commit);
        if ((pfd.revents & (POLLIN | POLLERR | POLLHUP)) && !PQconsumeInput(conn_))
            return false;
    }
}

// Cancel comes first because it needs the address and key of a connection that still has its
// socket. The function always throws.
void TPgDriver::Unanswered(bool commit) {
    Cancel();
    BreakLink();
    broken_ = true;
    // libpq reads the end of the stream and drops the link.
    PQconsumeInput(conn_);
    TDbErrorInfo info;
    info.SqlState = "08006"; // connection failure
    info.Message = "O servidor de banco de dados não respondeu em " + std::to_string(boundMs_ / 1000) +
                   " s: o comando foi cancelado e a conexão, fechada.";
    // The server may have committed before falling silent, so the caller gets a separate exception
    // type and not a plain failure.
    if (commit) {
        info.Message = CommitInDoubtMessage(info.Message);
        throw EDbCommitInDoubt(std::move(info));
    }
    if (inTransactionAtSend_)
        info.Message += TransactionLostNote();
    throw EDbError(std::move(info));
}

std::unique_ptr<TDbRows> TPgDriver::Execute(const std::string& sql, const std::vector<TDbBind>& params, bool prepared) {
    const size_t n = params.size();
    types_.resize(n);
    values_.resize(n);
    lengths_.resize(n);
    formats_.resize(n);
    for (size_t i = 0; i < n; ++i) {
        const auto t = static_cast<size_t>(params[i].Type);
        types_[i] = t < kTypeCodes.size() ? kTypeCodes[t] : 0;
        // These pointers lead into the caller's memory, which must stay valid until the run ends.
        // A null value is an SQL NULL; text must end with a zero byte, since libpq ignores the
        // length outside the binary format.
        values_[i] = params[i].Value;
        lengths_[i] = params[i].Length;
        // Format 1 is binary, so a blob may contain zero bytes and is measured by its length.
        formats_[i] = params[i].Type == ftBlob ? 1 : 0;
    }
    const int np = static_cast<int>(n);
    const auto run = [&](const std::string& name) {
        return Checked(Exchange([&] {
            return PQsendQueryPrepared(conn_, name.c_str(), np, values_.data(), lengths_.data(), formats_.data(), 0);
        }));
    };
    if (!prepared)
        return std::make_unique<TPgRows>(Checked(Exchange([&] {
            return PQsendQueryParams(conn_, sql.c_str(), np, types_.data(), values_.data(), lengths_.data(),
                                     formats_.data(), 0);
        })));
    // Repeating the last statement skips building the key. The types must match too, since a
    // prepared statement is fixed to those it was prepared with.
    if (lastName_ && lastSql_ == sql && lastTypes_ == types_)
        return std::make_unique<TPgRows>(run(*lastName_));
    std::string& key = key_;
    // The key is the text, a zero byte and the raw type codes, so one text run with an integer and
    // then with a string gets two statements.
    key.assign(sql);
    key.push_back('\0');
    key.append(reinterpret_cast<const char*>(types_.data()), sizeof(Oid) * n);
    auto it = prepared_.find(key);
    if (it == prepared_.end()) {
        constexpr size_t kMaxPrepared = 256;
        // The 257th statement pushes out the one prepared first, however recently it ran.
        if (preparedOrder_.size() >= kMaxPrepared) {
            auto old = prepared_.find(preparedOrder_.front());
            if (old != prepared_.end()) {
                // lastName_ points into the map entry about to be erased and would be left
                // dangling.
                if (lastName_ == &old->second)
                    lastName_ = nullptr;
                // Best effort: a failed transaction refuses it, and the statement then lives until the session ends.
                const std::string deallocate = "DEALLOCATE " + old->second;
                TPgResult(Exchange([&] { return PQsendQuery(conn_, deallocate.c_str()); }));
                prepared_.erase(old);
            }
            preparedOrder_.pop_front();
        }
        // The number only grows, so a statement that could not be deallocated does not clash with
        // a later name.
        std::string name = "kv_stmt_" + std::to_string(++preparedSeq_);
        // Prepared before it is recorded: if this throws, the map holds no name that the server
        // does not know.
        Checked(Exchange([&] { return PQsendPrepare(conn_, name.c_str(), sql.c_str(), np, types_.data()); }));
        it = prepared_.emplace(key, std::move(name)).first;
        preparedOrder_.push_back(key);
    }
    lastSql_.assign(sql);
    lastTypes_.assign(types_.begin(), types_.end());
    lastName_ = &it->second;
    return std::make_unique<TPgRows>(run(it->second));
}

void TPgDriver::ExecSQL(const std::string& sql) {
    // The simple protocol, so that one text may hold several statements.
    Checked(Exchange([&] { return PQsendQuery(conn_, sql.c_str()); }));
}

// A lost link falls under None, as its status is unknown.
TDbTransactionState TPgDriver::TransactionState() const noexcept {
    switch (PQtransactionStatus(conn_)) {
    case PQTRANS_INERROR:
        return TDbTransactionState::Failed;
    case PQTRANS_INTRANS:
    case PQTRANS_ACTIVE:
        return TDbTransactionState::Open;
    default:
        return TDbTransactionState::None;
    }
}

void TPgDriver::StartTransaction() {
    ExecSQL("BEGIN");
}

// The true tells Exchange that a timeout here leaves the commit in doubt.
void TPgDriver::Commit(bool chain) {
    TPgResult res(Exchange([&] { return PQsendQuery(conn_, chain ? "COMMIT AND CHAIN" : "COMMIT"); }, true));
    const ExecStatusType st = res ? PQresultStatus(res.get()) : PGRES_FATAL_ERROR;
    if (st != PGRES_COMMAND_OK) {
        TDbErrorInfo info = ErrorInfo(res.get());
        // With the link gone, nobody can tell whether the server committed; an error over a live
        // link, such as a deferred constraint, means it did not.
        if (PQstatus(conn_) == CONNECTION_BAD) {
            info.Message = CommitInDoubtMessage(info.Message);
            throw EDbCommitInDoubt(std::move(info));
        }
        throw EDbError(std::move(info));
    }
    // A transaction that failed earlier answers COMMIT with ROLLBACK: nothing was kept.
    if (std::strcmp(PQcmdStatus(res.get()), "ROLLBACK") == 0)
        ThrowCommitRolledBack();
}

void TPgDriver::Rollback() {
    ExecSQL("ROLLBACK");
}

void TPgDriver::Savepoint(const std::string& name) {
    ExecSQL("SAVEPOINT " + name);
}

// The savepoint itself survives, and a failed transaction can go on from it.
void TPgDriver::RollbackToSavepoint(const std::string& name) {
    ExecSQL("ROLLBACK TO SAVEPOINT " + name);
}

void TPgDriver::ReleaseSavepoint(const std::string& name) {
    ExecSQL("RELEASE SAVEPOINT " + name);
}

std::string PgPasswordSecret(const std::string& role, const std::string& password, const std::string& method,
                             PGconn* conn) {
    // libpq builds the secret on a connection object, which it uses only for its messages when the method is
    // given: a session of another driver lends it one that never connected.
    PGconn* own = nullptr;
    if (conn == nullptr) {
        const char* const keys[] = {"host", nullptr};
        // A host that begins with a slash names a socket directory, so this attempt stays off the
        // network.
        const char* const values[] = {"/nonexistent", nullptr};
        own = PQconnectStartParams(keys, values, 0);
        conn = own;
    }
    char* enc = conn ? PQencryptPasswordConn(conn, password.c_str(), role.c_str(), method.c_str()) : nullptr;
    // Copied before PQfinish, which frees the message along with own; PQfinish does nothing for
    // null.
    const std::string erro = conn ? Trimmed(PQerrorMessage(conn)) : "memória insuficiente";
    PQfinish(own);
    if (enc == nullptr)
        throw EDbError("Não foi possível cifrar a senha: " + erro);
    std::string r(enc);
    PQfreemem(enc);
    return r;
}

std::string TPgDriver::EncryptPassword(const std::string& role, const std::string& password) {
    // The server's method asked here, within the bound; libpq would ask it without one.
    const std::unique_ptr<TDbRows> metodo = Execute("SHOW password_encryption", {}, false);
    return PgPasswordSecret(role, password, std::string(metodo->Value(0, 0)), conn_);
}

// PQgetCancel copies what the request needs, so the detached thread does not touch conn_, which
// may be gone before it ends. The thread frees the copy itself.
void TPgDriver::Cancel() noexcept {
    // The cancel request opens a connection of its own, which a dead server may never answer.
    if (PGcancel* cancela = PQgetCancel(conn_))
        std::thread([cancela] {
            char erro[256];
            PQcancel(cancela, erro, sizeof erro);
            PQfreeCancel(cancela);
        }).detach();
}

// Shut down but not closed: libpq still owns the descriptor and closes it, so its number cannot
// pass to another socket in between.
void TPgDriver::BreakLink() noexcept {
    if (PQsocket(conn_) >= 0)
        ::shutdown(PQsocket(conn_), SHUT_RDWR);
}

#include "platform/db/TDbConnection.h"

#include "platform/db/SqlScanner.h"
#include "platform/db/StatementObserver.h"

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <map>
#include <mutex>
#include <poll.h>
#include <vector>

namespace {

// The observers of the connections that have one; most have none, so the common path only reads a counter.
struct TObservadores {
    std::mutex lock;
    std::map<const TDbConnection*, TStatementObserver> porConexao;
    std::map<const TDbConnection*, TStatementValuesObserver> comValores;
    std::atomic<size_t> quantidade{0};
};

TObservadores& Observadores() {
    static TObservadores o;
    return o;
}

void Observa(const TDbConnection* conn, const char* sql) {
    TObservadores& o = Observadores();
    if (o.quantidade.load(std::memory_order_relaxed) == 0)
        return;
    TStatementObserver observador;
    {
        std::lock_guard<std::mutex> guard(o.lock);
        auto it = o.porConexao.find(conn);
        if (it == o.porConexao.end())
            return;
        observador = it->second;
    }
    observador(sql);
}

void ObservaComValores(const TDbConnection* conn, const char* sql, int nParams, const Oid* types,
                       const char* const* values, const int* lengths) {
    TObservadores& o = Observadores();
    if (o.quantidade.load(std::memory_order_relaxed) == 0)
        return;
    TStatementValuesObserver observador;
    {
        std::lock_guard<std::mutex> guard(o.lock);
        auto it = o.comValores.find(conn);
        if (it == o.comValores.end())
            return;
        observador = it->second;
    }
    TStatementSent enviado;
    enviado.Sql = sql;
    for (int i = 0; i < nParams; ++i) {
        enviado.Types.push_back(types ? types[i] : 0);
        if (values && values[i])
            enviado.Values.emplace_back(
                std::string(values[i], lengths ? static_cast<size_t>(lengths[i]) : std::strlen(values[i])));
        else
            enviado.Values.emplace_back(std::nullopt);
    }
    observador(enviado);
}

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

void IgnoreNotice(void*, const char*) {}

struct TEsperasPadrao {
    std::mutex lock;
    TDbWaits waits;
};

TEsperasPadrao& EsperasPadrao() {
    static TEsperasPadrao e;
    return e;
}

// The states a connection passes only after a server took the connection.
bool ServerReached(ConnStatusType s) {
    return s != CONNECTION_STARTED && s != CONNECTION_BAD && s != CONNECTION_NEEDED;
}

} // namespace

void SetDefaultDbWaits(const TDbWaits& waits) {
    TEsperasPadrao& e = EsperasPadrao();
    std::lock_guard<std::mutex> guard(e.lock);
    e.waits = waits;
}

TDbWaits DefaultDbWaits() {
    TEsperasPadrao& e = EsperasPadrao();
    std::lock_guard<std::mutex> guard(e.lock);
    return e.waits;
}

TDbConnection::TDbConnection() : waits_(DefaultDbWaits()) {}

TDbConnection::~TDbConnection() {
    Close();
    SetStatementObserver(*this, {});
    SetStatementValuesObserver(*this, {});
}

void SetStatementObserver(const TDbConnection& conn, TStatementObserver observer) {
    TObservadores& o = Observadores();
    std::lock_guard<std::mutex> guard(o.lock);
    if (observer)
        o.porConexao[&conn] = std::move(observer);
    else
        o.porConexao.erase(&conn);
    o.quantidade.store(o.porConexao.size() + o.comValores.size(), std::memory_order_relaxed);
}

void SetStatementValuesObserver(const TDbConnection& conn, TStatementValuesObserver observer) {
    TObservadores& o = Observadores();
    std::lock_guard<std::mutex> guard(o.lock);
    if (observer)
        o.comValores[&conn] = std::move(observer);
    else
        o.comValores.erase(&conn);
    o.quantidade.store(o.porConexao.size() + o.comValores.size(), std::memory_order_relaxed);
}

void TDbConnection::Open() {
    if (conn_)
        return;
    if (SameName(provider_, "PostgreSQL")) {
        OpenPostgreSQL();
    } else if (SameName(provider_, "Oracle")) {
        throw EDbConnectionError(TDbConnectFailure::Other,
                                 "O acesso a bancos Oracle não está disponível nesta plataforma.");
    } else {
        throw EDbConnectionError(TDbConnectFailure::Other,
                                 "Provedor de banco de dados desconhecido: \"" + provider_ + "\".");
    }
    if (afterConnect_) {
        try {
            afterConnect_(*this);
        } catch (...) {
            Close();
            throw;
        }
    }
}

void TDbConnection::OpenPostgreSQL() {
    // Values go through the keyword arrays, never through a conninfo text that they could extend.
    std::vector<const char*> keys, values;
    std::string host = server_;
    std::string port = port_ > 0 ? std::to_string(port_) : "";
    const size_t colon = host.rfind(':');
    // One colon only: an IPv6 address keeps its colons.
    if (colon != std::string::npos && host.find(':') == colon && colon + 1 < host.size() &&
        host.find_first_not_of("0123456789", colon + 1) == std::string::npos) {
        port = host.substr(colon + 1);
        host.resize(colon);
    }
    auto add = [&](const char* k, const std::string& v) {
        if (!v.empty()) {
            keys.push_back(k);
            values.push_back(v.c_str());
        }
    };
    add("host", host);
    add("port", port);
    add("dbname", database_);
    add("user", user_);
    add("password", password_);
    static const std::string utf8 = "UTF8";
    // The back office's Oracle-style functions stand ahead of the server's own (db/README.md).
    std::string options = "-c datestyle=ISO -c search_path=public,dialeto,oracle,pg_catalog";
    if (waits_.StatementTimeout > 0)
        options += " -c statement_timeout=" + std::to_string(static_cast<long long>(waits_.StatementTimeout) * 1000);
    add("client_encoding", utf8);
    add("options", options);
    const std::string connectTimeout = waits_.ConnectTimeout > 0 ? std::to_string(waits_.ConnectTimeout) : "";
    add("connect_timeout", connectTimeout);
    static const std::string on = "1", off = "0";
    const std::string idle = std::to_string(waits_.KeepAliveIdle);
    const std::string interval = std::to_string(waits_.KeepAliveInterval);
    const std::string count = std::to_string(waits_.KeepAliveCount);
    add("keepalives", waits_.KeepAlives ? on : off);
    if (waits_.KeepAlives) {
        if (waits_.KeepAliveIdle > 0)
            add("keepalives_idle", idle);
        if (waits_.KeepAliveInterval > 0)
            add("keepalives_interval", interval);
        if (waits_.KeepAliveCount > 0)
            add("keepalives_count", count);
    }
    keys.push_back(nullptr);
    values.push_back(nullptr);

    PGconn* c = PQconnectStartParams(keys.data(), values.data(), 0);
    if (!c)
        throw EDbConnectionError(TDbConnectFailure::Other, "Memória insuficiente para abrir a conexão.");
    bool reached = ServerReached(PQstatus(c));
    bool timedOut = false;
    const int segundos = waits_.ConnectTimeout;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(segundos);
    PostgresPollingStatusType st = PQstatus(c) == CONNECTION_BAD ? PGRES_POLLING_FAILED : PGRES_POLLING_WRITING;
    while (st != PGRES_POLLING_OK && st != PGRES_POLLING_FAILED) {
        pollfd pfd{PQsocket(c), static_cast<short>(st == PGRES_POLLING_READING ? POLLIN : POLLOUT), 0};
        int wait = -1;
        if (segundos > 0) {
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
            wait = left.count() > 0 ? static_cast<int>(left.count()) : 0;
        }
        const int r = poll(&pfd, 1, wait);
        if (r < 0 && errno == EINTR)
            continue;
        if (r == 0) {
            timedOut = true;
            break;
        }
        st = PQconnectPoll(c);
        reached = reached || ServerReached(PQstatus(c));
    }
    if (st == PGRES_POLLING_OK && PQstatus(c) == CONNECTION_OK) {
        PQsetNoticeProcessor(c, IgnoreNotice, nullptr);
        conn_ = c;
        return;
    }
    std::string msg =
        timedOut ? "Tempo de conexão esgotado (" + std::to_string(segundos) + " s)." : Trimmed(PQerrorMessage(c));
    PQfinish(c);
    TDbConnectFailure kind = TDbConnectFailure::Other;
    if (!reached || timedOut)
        kind = TDbConnectFailure::ServerUnreachable;
    else if (msg.find("database \"" + database_ + "\" does not exist") != std::string::npos ||
             msg.find("banco de dados \"" + database_ + "\" não existe") != std::string::npos)
        kind = TDbConnectFailure::DatabaseMissing;
    throw EDbConnectionError(kind, msg);
}

void TDbConnection::Close() noexcept {
    if (conn_) {
        PQfinish(conn_);
        conn_ = nullptr;
    }
    prepared_.clear();
    preparedOrder_.clear();
}

bool TDbConnection::Connected() const noexcept {
    return conn_ && PQstatus(conn_) == CONNECTION_OK;
}

void TDbConnection::SetConnected(bool v) {
    if (v)
        Open();
    else
        Close();
}

void TDbConnection::CheckOpen() const {
    if (!conn_)
        throw EDbError("A conexão com o banco de dados não está aberta.");
}

TDbErrorInfo TDbConnection::ErrorInfo(const PGresult* res) const {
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
    if (info.Message.empty() && conn_)
        info.Message = Trimmed(PQerrorMessage(conn_));
    if (info.SqlState.empty() && conn_ && PQstatus(conn_) == CONNECTION_BAD)
        info.SqlState = "08006"; // connection failure
    return info;
}

TPgResult TDbConnection::Checked(PGresult* raw) const {
    TPgResult res(raw);
    const ExecStatusType st = res ? PQresultStatus(res.get()) : PGRES_FATAL_ERROR;
    if (st != PGRES_TUPLES_OK && st != PGRES_COMMAND_OK && st != PGRES_EMPTY_QUERY)
        throw EDbError(ErrorInfo(res.get()));
    return res;
}

TPgResult TDbConnection::Execute(const char* sql, int nParams, const Oid* types, const char* const* values,
                                 const int* lengths, const int* formats) {
    CheckOpen();
    Observa(this, sql);
    ObservaComValores(this, sql, nParams, types, values, lengths);
    return Checked(PQexecParams(conn_, sql, nParams, types, values, lengths, formats, 0));
}

TPgResult TDbConnection::ExecutePrepared(const char* sql, int nParams, const Oid* types, const char* const* values,
                                         const int* lengths, const int* formats) {
    CheckOpen();
    Observa(this, sql);
    ObservaComValores(this, sql, nParams, types, values, lengths);
    std::string key(sql);
    key.push_back('\0');
    key.append(reinterpret_cast<const char*>(types), sizeof(Oid) * static_cast<size_t>(nParams));
    auto it = prepared_.find(key);
    if (it == prepared_.end()) {
        constexpr size_t kMaxPrepared = 256;
        if (preparedOrder_.size() >= kMaxPrepared) {
            auto old = prepared_.find(preparedOrder_.front());
            if (old != prepared_.end()) {
                // Best effort: a failed transaction refuses it, and the statement then lives until the session ends.
                TPgResult(PQexec(conn_, ("DEALLOCATE " + old->second).c_str()));
                prepared_.erase(old);
            }
            preparedOrder_.pop_front();
        }
        std::string name = "kv_stmt_" + std::to_string(++preparedSeq_);
        Checked(PQprepare(conn_, name.c_str(), sql, nParams, types));
        it = prepared_.emplace(key, std::move(name)).first;
        preparedOrder_.push_back(key);
    }
    return Checked(PQexecPrepared(conn_, it->second.c_str(), nParams, values, lengths, formats, 0));
}

void TDbConnection::ExecSQL(const std::string& sql) {
    CheckOpen();
    Observa(this, sql.c_str());
    // The simple protocol, so that one text may hold several statements.
    Checked(PQexec(conn_, sql.c_str()));
}

bool TDbConnection::TransactionFailed() const noexcept {
    return conn_ && PQtransactionStatus(conn_) == PQTRANS_INERROR;
}

bool TDbConnection::InTransaction() const noexcept {
    if (!conn_)
        return false;
    const PGTransactionStatusType t = PQtransactionStatus(conn_);
    return t == PQTRANS_INTRANS || t == PQTRANS_INERROR || t == PQTRANS_ACTIVE;
}

namespace {

const std::string& SavepointName(const std::string& name) {
    bool ok = !name.empty() && !(name[0] >= '0' && name[0] <= '9');
    for (char c : name)
        ok = ok && ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_');
    if (!ok)
        throw EDbError("Nome de savepoint inválido: " + name);
    return name;
}

} // namespace

void TDbConnection::Savepoint(const std::string& name) {
    ExecSQL("SAVEPOINT " + SavepointName(name));
}

void TDbConnection::RollbackToSavepoint(const std::string& name) {
    ExecSQL("ROLLBACK TO SAVEPOINT " + SavepointName(name));
}

void TDbConnection::ReleaseSavepoint(const std::string& name) {
    ExecSQL("RELEASE SAVEPOINT " + SavepointName(name));
}

std::string TDbConnection::EncryptPassword(const std::string& role, const std::string& password) {
    CheckOpen();
    char* enc = PQencryptPasswordConn(conn_, password.c_str(), role.c_str(), nullptr);
    if (enc == nullptr)
        throw EDbError("Não foi possível cifrar a senha: " + std::string(PQerrorMessage(conn_)));
    std::string r(enc);
    PQfreemem(enc);
    return r;
}

void TDbConnection::StartTransaction() {
    CheckOpen();
    if (InTransaction())
        throw EDbError("Já existe uma transação aberta nesta conexão.");
    ExecSQL("BEGIN");
}

namespace {

// Sends a COMMIT statement and classifies what the server answered.
void SendCommit(TDbConnection& c, const char* sql) {
    TPgResult res(PQexec(c.Handle(), sql));
    const ExecStatusType st = res ? PQresultStatus(res.get()) : PGRES_FATAL_ERROR;
    if (st != PGRES_COMMAND_OK) {
        TDbErrorInfo info = c.ErrorInfo(res.get());
        if (PQstatus(c.Handle()) == CONNECTION_BAD) {
            info.Message = "A conexão com o banco de dados foi perdida durante o COMMIT: não se sabe se a transação "
                           "foi gravada. (" +
                           info.Message + ")";
            throw EDbCommitInDoubt(std::move(info));
        }
        throw EDbError(std::move(info));
    }
    // A transaction that failed earlier answers COMMIT with ROLLBACK: nothing was kept.
    if (std::strcmp(PQcmdStatus(res.get()), "ROLLBACK") == 0) {
        TDbErrorInfo info;
        info.Message = "A transação foi desfeita pelo servidor por causa de um erro anterior: nada foi gravado.";
        info.SqlState = "25P02"; // in failed transaction
        throw EDbError(std::move(info));
    }
}

} // namespace

void TDbConnection::Commit() {
    CheckOpen();
    if (!InTransaction())
        return;
    SendCommit(*this, "COMMIT");
}

void CommitAndChain(TDbConnection& conn) {
    if (!conn.InTransaction()) {
        conn.StartTransaction();
        return;
    }
    SendCommit(conn, "COMMIT AND CHAIN");
}

void TDbConnection::Rollback() {
    CheckOpen();
    if (!InTransaction())
        return;
    ExecSQL("ROLLBACK");
}

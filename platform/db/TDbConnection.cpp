/*
 * Opens, uses and closes one database session through a replaceable driver, and keeps the
 * process-wide defaults that sessions start from. Open gathers the connection's fields, waits and
 * transport options into one settings record and picks the libpq or the ODBC driver. Statement
 * calls then check that a driver exists, tell the observers where they report, and forward to it.
 * The default waits, the default transport and the observers are shared by the whole process, each
 * group behind its own mutex; a connection's own members have no lock.
 */
#include "platform/db/TDbConnection.h"

#include "platform/db/CommitAndChain.h"
#include "platform/db/DbTransport.h"
#include "platform/db/OdbcDriver.h"
#include "platform/db/PgDriver.h"
#include "platform/db/SqlScanner.h"
#include "platform/db/StatementObserver.h"

#include <atomic>
#include <map>
#include <mutex>
#include <vector>

namespace {

// The observers of the connections that have one; most have none, so the common path only reads a counter.
struct TObservadores {
    std::mutex lock;
    std::map<const TDbConnection*, TStatementObserver> porConexao;
    std::map<const TDbConnection*, TStatementValuesObserver> comValores;
    // Entries of both maps together, so one connection with both kinds of observer counts as 2.
    // The setters rewrite it while they hold the lock.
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
        // Copied out so that the callback runs without the lock: std::mutex is not recursive, and
        // a callback that sets or removes an observer would otherwise block on itself.
        observador = it->second;
    }
    observador(sql);
}

void ObservaComValores(const TDbConnection* conn, const std::string& sql, const std::vector<TDbBind>& params) {
    TObservadores& o = Observadores();
    // The counter covers both maps and every connection, so passing this test does not mean that
    // this connection has a values observer; the lookup under the lock decides.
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
    // A null Value becomes nullopt, while an empty text stays an empty string. The length is
    // passed explicitly, so bytes after a zero byte are kept.
    for (const TDbBind& p : params) {
        enviado.Types.push_back(PgTypeOid(p.Type));
        if (p.Value)
            enviado.Values.emplace_back(std::string(p.Value, static_cast<size_t>(p.Length)));
        else
            enviado.Values.emplace_back(std::nullopt);
    }
    observador(enviado);
}

struct TEsperasPadrao {
    std::mutex lock;
    TDbWaits waits;
};

TEsperasPadrao& EsperasPadrao() {
    static TEsperasPadrao e;
    return e;
}

} // namespace

void SetDefaultDbWaits(const TDbWaits& waits) {
    TEsperasPadrao& e = EsperasPadrao();
    std::lock_guard<std::mutex> guard(e.lock);
    e.waits = waits;
}

// Returns a copy taken under the lock, so a concurrent SetDefaultDbWaits cannot hand the caller a
// mix of old and new fields.
TDbWaits DefaultDbWaits() {
    TEsperasPadrao& e = EsperasPadrao();
    std::lock_guard<std::mutex> guard(e.lock);
    return e.waits;
}

namespace {

struct TTransportePadrao {
    std::mutex lock;
    TDbTransport transport;
};

TTransportePadrao& TransportePadrao() {
    static TTransportePadrao t;
    return t;
}

} // namespace

void SetDefaultDbTransport(const TDbTransport& transport) {
    TTransportePadrao& t = TransportePadrao();
    std::lock_guard<std::mutex> guard(t.lock);
    t.transport = transport;
}

// Open reads this each time it builds a session, unlike the waits, so a changed default also
// reaches existing connections when they next open.
TDbTransport DefaultDbTransport() {
    TTransportePadrao& t = TransportePadrao();
    std::lock_guard<std::mutex> guard(t.lock);
    return t.transport;
}

// The waits are copied once, here: a later SetDefaultDbWaits does not change this connection.
TDbConnection::TDbConnection() : waits_(DefaultDbWaits()) {}

// The observers are keyed by address, so they must go with the object; otherwise a later
// connection built at the same address would inherit them.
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
    // Recounted from the maps instead of stepped up or down, so replacing an observer or erasing
    // an absent one cannot make the counter drift.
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
    // With a live session nothing below runs: changed settings wait for the next opening, and the
    // after-connect handler is not called again.
    if (driver_ && driver_->Connected())
        return;
    // A session that is gone is closed first, so that the new one starts clean.
    driver_.reset();
    TDbOpenSettings settings;
    settings.Provider = provider_;
    settings.Server = server_;
    settings.Database = database_;
    settings.Port = port_;
    settings.User = user_;
    settings.Password = password_;
    settings.ConnectTimeout = waits_.ConnectTimeout;
    settings.KeepAlives = waits_.KeepAlives;
    settings.KeepAliveIdle = waits_.KeepAliveIdle;
    settings.KeepAliveInterval = waits_.KeepAliveInterval;
    settings.KeepAliveCount = waits_.KeepAliveCount;
    settings.StatementTimeout = waits_.StatementTimeout;
    settings.StatementMargin = waits_.StatementMargin;
    // The connection's own options, else the process's default.
    const TDbTransport padrao = DefaultDbTransport();
    // An empty value falls back, so a connection can override a process default but cannot blank
    // it out.
    const auto option = [&](const char* name, const std::string& fallback) {
        const std::string v = specificOptions_.Values(name);
        return v.empty() ? fallback : v;
    };
    settings.OdbcDriver = option("odbc_driver", padrao.OdbcDriver);
    settings.Dsn = option("dsn", padrao.Dsn);
    if (SameName(provider_, "PostgreSQL")) {
        const std::string transport = option("transport", padrao.Transport);
        if (SameName(transport, "odbc"))
            driver_ = OpenOdbcDriver(settings, TOdbcServerKind::PostgreSQL);
        else if (transport.empty() || SameName(transport, "libpq"))
            driver_ = std::make_unique<TPgDriver>(settings);
        else
            throw EDbConnectionError(TDbConnectFailure::Other,
                                     "Transporte de conexão desconhecido: \"" + transport +
                                         "\" (chave transport do perfil de conexão; use odbc ou libpq).");
    } else if (SameName(provider_, "Oracle")) {
        // Oracle goes through ODBC whatever the transport option says; that option is read for
        // PostgreSQL only.
        driver_ = OpenOdbcDriver(settings, TOdbcServerKind::Oracle);
    } else {
        throw EDbConnectionError(TDbConnectFailure::Other,
                                 "Provedor de banco de dados desconhecido: \"" + provider_ + "\".");
    }
    // driver_ is already set at this point, so the handler can run statements on the connection it
    // receives.
    if (afterConnect_) {
        try {
            afterConnect_(*this);
        } catch (...) {
            // Drops the session before the handler's error reaches the caller, so one whose setup
            // failed halfway is not left open for use.
            Close();
            throw;
        }
    }
}

void TDbConnection::Close() noexcept {
    driver_.reset();
}

bool TDbConnection::Connected() const noexcept {
    return driver_ && driver_->Connected();
}

void TDbConnection::SetConnected(bool v) {
    if (v)
        Open();
    else
        Close();
}

// Tests only that a driver exists, not that its link is alive. After a lost link this still
// passes, and the driver call that follows has to deal with it.
void TDbConnection::CheckOpen() const {
    if (!driver_)
        throw EDbError("A conexão com o banco de dados não está aberta.");
}

std::unique_ptr<TDbRows> TDbConnection::Execute(const std::string& sql, const std::vector<TDbBind>& params,
                                                bool prepared) {
    CheckOpen();
    // Both observers run on the calling thread ahead of the driver, so an exception from either
    // keeps the statement from being sent.
    Observa(this, sql.c_str());
    ObservaComValores(this, sql, params);
    return driver_->Execute(sql, params, prepared);
}

void TDbConnection::ExecSQL(const std::string& sql) {
    CheckOpen();
    Observa(this, sql.c_str());
    driver_->ExecSQL(sql);
}

bool TDbConnection::TransactionFailed() const noexcept {
    return driver_ && driver_->TransactionState() == TDbTransactionState::Failed;
}

// A failed transaction counts as open too. That lets Rollback reach the driver after an error, and
// makes StartTransaction refuse until it has.
bool TDbConnection::InTransaction() const noexcept {
    return driver_ && driver_->TransactionState() != TDbTransactionState::None;
}

namespace {

// Callers join the name unquoted to a statement text, so only ASCII letters, digits and
// underscores pass, with no digit first: "sp_1" is accepted, while "1sp", "a b" and an empty name
// raise EDbError. The result is the argument itself, not a copy, so it lives only as long as the
// argument.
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
    const std::string& checked = SavepointName(name);
    CheckOpen();
    Observa(this, ("SAVEPOINT " + checked).c_str());
    driver_->Savepoint(checked);
}

void TDbConnection::RollbackToSavepoint(const std::string& name) {
    const std::string& checked = SavepointName(name);
    CheckOpen();
    Observa(this, ("ROLLBACK TO SAVEPOINT " + checked).c_str());
    driver_->RollbackToSavepoint(checked);
}

void TDbConnection::ReleaseSavepoint(const std::string& name) {
    const std::string& checked = SavepointName(name);
    CheckOpen();
    Observa(this, ("RELEASE SAVEPOINT " + checked).c_str());
    driver_->ReleaseSavepoint(checked);
}

std::string TDbConnection::EncryptPassword(const std::string& role, const std::string& password) {
    CheckOpen();
    return driver_->EncryptPassword(role, password);
}

void TDbConnection::StartTransaction() {
    CheckOpen();
    if (InTransaction())
        throw EDbError("Já existe uma transação aberta nesta conexão.");
    Observa(this, "BEGIN");
    driver_->StartTransaction();
}

void TDbConnection::Commit() {
    CheckOpen();
    if (!InTransaction())
        return;
    driver_->Commit(false);
}

// On success the connection is inside a transaction either way: with none open, one is started,
// and a closed connection raises there. Past the test Driver() cannot be null, because
// InTransaction is true only when a driver exists.
void CommitAndChain(TDbConnection& conn) {
    if (!conn.InTransaction()) {
        conn.StartTransaction();
        return;
    }
    conn.Driver()->Commit(true);
}

void TDbConnection::Rollback() {
    CheckOpen();
    if (!InTransaction())
        return;
    Observa(this, "ROLLBACK");
    driver_->Rollback();
}

// Does nothing while closed. driver_ is read without a lock, so a caller on another thread must
// keep Open, Close and destruction from running at the same time.
void TDbConnection::Cancel() noexcept {
    if (driver_)
        driver_->Cancel();
}

void TDbConnection::BreakLink() noexcept {
    if (driver_)
        driver_->BreakLink();
}

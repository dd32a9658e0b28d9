#pragma once
// Where the site keeps its data, and one connection to it. One code path serves SQLite and
// PostgreSQL: the few words in which their SQL differs live in Dialect, everything else is
// written once in the subset both understand.
#include "core/error.h"

#include <QHash>
#include <QSqlQuery>
#include <QString>
#include <QVariant>
#include <memory>
#include <mutex>

class QSqlError;

namespace site {

enum class Engine { Sqlite, Postgres };

// A database failure. text() is for the site's owner; detail() holds the driver's own words,
// never the values of the statement (a child's name must not reach a log).
class StoreError : public core::Error {
public:
    StoreError(const QString& text, const QString& detail = QString(), bool duplicate = false,
               bool diskFull = false)
        : core::Error(text, detail)
        , m_duplicate(duplicate)
        , m_diskFull(diskFull) {}
    // A unique key was already taken (a race both engines settle in the database).
    bool duplicate() const { return m_duplicate; }
    // The disk (or the database's room on it) is full.
    bool diskFull() const { return m_diskFull; }

private:
    bool m_duplicate;
    bool m_diskFull;
};

struct DatabaseAddress {
    Engine engine = Engine::Sqlite;
    QString path; // SQLite: the file
    // PostgreSQL
    QString host;
    int port = -1;
    QString user;
    QString password;
    QString name;
    QString options; // libpq options: "sslmode=require;connect_timeout=10"

    // "postgresql://user:password@host:port/name?sslmode=require" (or "postgres://"), else a
    // path of an SQLite file. Throws core::Error with a Russian text.
    static DatabaseAddress parse(const QString& text);
    // For the log: never the password.
    QString display() const;
};

struct Dialect {
    QString idColumn;   // an integer key that the database numbers itself, never reused
    QString blob;       // bytes
    QString beginWrite; // a transaction that writes: SQLite takes the write lock at once
    QString lockSchema; // inside the migration's transaction: one starting copy at a time
    // Inside a transaction, until its end: one writer at a time for a client's counts (bound
    // to the client's key), and for the order of the gallery. Empty where every write
    // transaction already excludes the others (SQLite).
    QString lockClient;
    QString lockGallery;
    static const Dialect& of(Engine engine);
    bool isUniqueViolation(const QSqlError& error) const;
    Engine engine;
};

// A statement run from the connection's cache; the rows are released when it goes (SQLite holds
// a read lock while a query is open).
class Rows {
public:
    explicit Rows(std::shared_ptr<QSqlQuery> query)
        : m_query(std::move(query)) {}
    Rows(const Rows&) = delete;
    Rows& operator=(const Rows&) = delete;
    ~Rows() { m_query->finish(); }
    bool next() { return m_query->next(); }
    QVariant value(int column) const { return m_query->value(column); }
    qint64 integer(int column) const { return m_query->value(column).toLongLong(); }
    QString text(int column) const { return m_query->value(column).toString(); }
    int affected() const { return m_query->numRowsAffected(); }

private:
    std::shared_ptr<QSqlQuery> m_query; // kept even when the connection is opened anew
};

// One connection, used by the thread that made it and no other (Qt SQL's rule). Prepared
// statements are kept, so a repeated query costs one round trip on PostgreSQL.
class Connection {
public:
    // Opens (creating an SQLite file and its folder); throws StoreError when it cannot.
    explicit Connection(const DatabaseAddress& address);
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    const Dialect& dialect() const { return *m_dialect; }
    Engine engine() const { return m_dialect->engine; }

    // Runs sql with its "?" placeholders bound to values in order; throws StoreError.
    Rows run(const QString& sql, const QVariantList& values = {});
    // A statement without placeholders and without a cache entry (schema changes, BEGIN).
    void exec(const QString& sql);

    // True after a failure that may have lost the connection; the owner opens a new one.
    bool broken() const { return m_broken; }
    bool inTransaction() const { return m_inTransaction; }

private:
    friend class Transaction;
    void open();
    void close();
    // After a failure outside a transaction on PostgreSQL (a restarted server drops every
    // connection, and the first statement of each notices): whether a new connection could
    // be opened to run the statement again.
    bool reconnected();
    [[noreturn]] void fail(const QString& what, const QSqlError& error);

    DatabaseAddress m_address;
    QString m_name;
    const Dialect* m_dialect;
    QHash<QString, std::shared_ptr<QSqlQuery>> m_statements;
    bool m_broken = false;
    bool m_inTransaction = false;
};

// A write transaction, rolled back unless committed (an exception on the way leaves nothing
// half-written). On SQLite the writers of this process take turns on a lock of the file before
// they ask SQLite, so none of them ever sleeps in SQLite's busy loop; another process (the
// password command) still waits there.
class Transaction {
public:
    explicit Transaction(Connection& connection);
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;
    void commit();

private:
    Connection& m_connection;
    std::unique_lock<std::mutex> m_writer;
    bool m_open = true;
};

} // namespace site

#include "site/database.h"

#include <QDir>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QUrl>
#include <QUrlQuery>
#include <atomic>

namespace site {

namespace {

const QString SqliteDriver = QStringLiteral("QSQLITE");
const QString PostgresDriver = QStringLiteral("QPSQL");

// A value of a libpq option must not be able to start another option.
bool plainOptionValue(const QString& value) {
    return !value.isEmpty() && !value.contains(QLatin1Char(';')) &&
           !value.contains(QLatin1Char(' ')) && !value.contains(QLatin1Char('='));
}

} // namespace

DatabaseAddress DatabaseAddress::parse(const QString& text) {
    DatabaseAddress address;
    if (!text.startsWith(QLatin1String("postgresql://")) &&
        !text.startsWith(QLatin1String("postgres://"))) {
        if (text.trimmed().isEmpty())
            throw core::Error(QStringLiteral("Не указан файл базы данных"));
        address.engine = Engine::Sqlite;
        address.path = QDir::cleanPath(QFileInfo(text).absoluteFilePath());
        return address;
    }
    const QUrl url(text, QUrl::StrictMode);
    if (!url.isValid())
        throw core::Error(
            QStringLiteral("Неверный адрес базы PostgreSQL: %1").arg(url.errorString()));
    address.engine = Engine::Postgres;
    address.host = url.host();
    address.port = url.port(-1);
    address.user = url.userName();
    address.password = url.password();
    address.name = url.path().mid(1);
    QStringList options;
    const QUrlQuery query(url);
    for (const auto& [key, value] : query.queryItems(QUrl::FullyDecoded)) {
        if (key == QLatin1String("host")) { // libpq's way to name a socket folder
            address.host = value;
            continue;
        }
        if (!plainOptionValue(key) || !plainOptionValue(value))
            throw core::Error(
                QStringLiteral("Неверный параметр в адресе базы PostgreSQL: %1").arg(key));
        options << key + QLatin1Char('=') + value;
    }
    if (!query.hasQueryItem(QStringLiteral("connect_timeout")))
        options << QStringLiteral("connect_timeout=10");
    address.options = options.join(QLatin1Char(';'));
    if (address.name.isEmpty())
        throw core::Error(QStringLiteral("В адресе базы PostgreSQL нет имени базы"));
    return address;
}

QString DatabaseAddress::display() const {
    if (engine == Engine::Sqlite)
        return QStringLiteral("SQLite %1").arg(path);
    return QStringLiteral("PostgreSQL %1@%2:%3/%4")
        .arg(user, host.isEmpty() ? QStringLiteral("localhost") : host)
        .arg(port < 0 ? 5432 : port)
        .arg(name);
}

const Dialect& Dialect::of(Engine engine) {
    static const Dialect sqlite{QStringLiteral("INTEGER PRIMARY KEY AUTOINCREMENT"),
                                QStringLiteral("BLOB"),
                                QStringLiteral("BEGIN IMMEDIATE"),
                                QString(),
                                QString(),
                                QString(),
                                Engine::Sqlite};
    // Fixed advisory locks: copies of the site that start together migrate one after another;
    // the counts of one client, and the gallery's order, have one writer at a time.
    static const Dialect postgres{
        QStringLiteral("BIGINT GENERATED ALWAYS AS IDENTITY PRIMARY KEY"),
        QStringLiteral("BYTEA"),
        QStringLiteral("BEGIN"),
        QStringLiteral("SELECT pg_advisory_xact_lock(727372)"),
        QStringLiteral("SELECT pg_advisory_xact_lock(727373, hashtext(?))"),
        QStringLiteral("SELECT pg_advisory_xact_lock(727374)"),
        Engine::Postgres};
    return engine == Engine::Sqlite ? sqlite : postgres;
}

bool Dialect::isUniqueViolation(const QSqlError& error) const {
    const QString code = error.nativeErrorCode();
    if (engine == Engine::Sqlite) // SQLITE_CONSTRAINT_UNIQUE, SQLITE_CONSTRAINT_PRIMARYKEY
        return code == QLatin1String("2067") || code == QLatin1String("1555");
    return code == QLatin1String("23505");
}

Connection::Connection(const DatabaseAddress& address)
    : m_address(address)
    , m_dialect(&Dialect::of(address.engine)) {
    open();
}

void Connection::open() {
    static std::atomic<int> counter{0};
    const DatabaseAddress& address = m_address;
    m_name = QStringLiteral("site-%1").arg(++counter);
    QSqlDatabase db = QSqlDatabase::addDatabase(
        address.engine == Engine::Sqlite ? SqliteDriver : PostgresDriver, m_name);
    if (!db.isValid())
        throw StoreError(
            address.engine == Engine::Sqlite
                ? QStringLiteral("Нет драйвера SQLite для Qt (пакет libqt6sql6-sqlite)")
                : QStringLiteral("Нет драйвера PostgreSQL для Qt (пакет libqt6sql6-psql)"));
    if (address.engine == Engine::Sqlite) {
        // The file holds the children's names and pictures that are not public yet: never
        // opened through a link someone else placed.
        if (QFileInfo(address.path).isSymLink())
            throw StoreError(
                QStringLiteral("Файл базы данных %1 - символическая ссылка").arg(address.path));
        QDir().mkpath(QFileInfo(address.path).absolutePath());
        db.setDatabaseName(address.path);
        // Only another process makes a writer wait here (ours take turns in Transaction).
        db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=30000"));
    } else {
        db.setHostName(address.host);
        if (address.port > 0)
            db.setPort(address.port);
        db.setUserName(address.user);
        db.setPassword(address.password);
        db.setDatabaseName(address.name);
        db.setConnectOptions(address.options);
    }
    if (!db.open()) {
        const QSqlError error = db.lastError();
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(m_name);
        throw StoreError(
            QStringLiteral("Не удалось открыть базу данных (%1)").arg(address.display()),
            error.text());
    }
    if (address.engine == Engine::Sqlite) {
        // WAL: readers never wait for the writer. FULL: an answer of 200 means the work is on
        // the disk, whatever happens to the process or the machine after it.
        exec(QStringLiteral("PRAGMA journal_mode=WAL"));
        exec(QStringLiteral("PRAGMA synchronous=FULL"));
        // A work deleted (rejected, or removed at its sender's wish) leaves no bytes of its
        // picture in the file's free pages. (Debian builds SQLite so; other builds do not.)
        exec(QStringLiteral("PRAGMA secure_delete=ON"));
    } else {
        exec(QStringLiteral("SET client_min_messages TO WARNING"));
    }
}

void Connection::close() {
    m_statements.clear();
    {
        QSqlDatabase db = QSqlDatabase::database(m_name, false);
        db.close();
    }
    QSqlDatabase::removeDatabase(m_name);
}

Connection::~Connection() {
    close();
}

bool Connection::reconnected() {
    if (engine() != Engine::Postgres || m_inTransaction)
        return false;
    close();
    try {
        open();
    } catch (const StoreError&) {
        m_broken = true;
        return false;
    }
    m_broken = false;
    return true;
}

void Connection::fail(const QString& what, const QSqlError& error) {
    // A lost PostgreSQL connection reports itself as an ordinary statement error, so any failure
    // but a key already taken makes the owner connect again.
    const bool duplicate = m_dialect->isUniqueViolation(error);
    if (error.type() == QSqlError::ConnectionError || (engine() == Engine::Postgres && !duplicate))
        m_broken = true;
    // SQLITE_FULL, SQLITE_IOERR_WRITE and its relatives; PostgreSQL's disk_full.
    const QString code = error.nativeErrorCode();
    const bool full = engine() == Engine::Sqlite
                          ? code == QLatin1String("13") || code == QLatin1String("778") ||
                                code == QLatin1String("4874") || code == QLatin1String("1290")
                          : code == QLatin1String("53100");
    throw StoreError(what, error.text(), duplicate, full);
}

Rows Connection::run(const QString& sql, const QVariantList& values) {
    for (bool again = true;; again = false) {
        std::shared_ptr<QSqlQuery>& statement = m_statements[sql];
        QSqlError error;
        if (!statement) {
            statement = std::make_shared<QSqlQuery>(QSqlDatabase::database(m_name, false));
            statement->setForwardOnly(true);
            if (!statement->prepare(sql)) {
                error = statement->lastError();
                m_statements.remove(sql);
            }
        }
        if (!error.isValid()) {
            for (int i = 0; i < values.size(); ++i)
                statement->bindValue(i, values[i]);
            if (statement->exec())
                return Rows(statement);
            error = statement->lastError();
        }
        if (!again || m_dialect->isUniqueViolation(error) || !reconnected())
            fail(QStringLiteral("Ошибка базы данных"), error);
    }
}

void Connection::exec(const QString& sql) {
    for (bool again = true;; again = false) {
        QSqlQuery query(QSqlDatabase::database(m_name, false));
        if (query.exec(sql))
            return;
        if (!again || !reconnected())
            fail(QStringLiteral("Ошибка базы данных"), query.lastError());
    }
}

namespace {

std::mutex& writerOf(const QString& path) {
    static std::mutex guard;
    static QHash<QString, std::shared_ptr<std::mutex>> writers;
    std::lock_guard lock(guard);
    std::shared_ptr<std::mutex>& writer = writers[path];
    if (!writer)
        writer = std::make_shared<std::mutex>();
    return *writer;
}

} // namespace

Transaction::Transaction(Connection& connection)
    : m_connection(connection) {
    if (connection.engine() == Engine::Sqlite)
        m_writer = std::unique_lock(writerOf(connection.m_address.path));
    m_connection.exec(m_connection.dialect().beginWrite);
    m_connection.m_inTransaction = true;
}

Transaction::~Transaction() {
    if (!m_open)
        return;
    m_connection.m_inTransaction = false;
    try {
        m_connection.exec(QStringLiteral("ROLLBACK"));
    } catch (const StoreError&) {
        // The connection is gone; the database drops the transaction itself.
    }
}

void Transaction::commit() {
    // Never run again on a new connection: there it would "commit" nothing and succeed.
    m_connection.exec(QStringLiteral("COMMIT"));
    m_connection.m_inTransaction = false;
    m_open = false;
}

} // namespace site

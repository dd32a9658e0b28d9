/*
 * Keeps the site's works, announcements, uploads, sessions and settings in the database through
 * one connection. A child's picture takes three steps: announce() records the name and age,
 * admitUpload() says whether the upload may go on, and storeUpload() claims the announcement and
 * saves the work with its picture. A drawing needs no announcement and goes from admitDrawing() to
 * storeDrawing(). Works wait until approve() gives them a time, which puts them in the gallery
 * queries. Times are passed in by the caller in seconds, and old rows are pruned when new ones are
 * written.
 */
#include "site/store.h"

#include "site/schema.h"

#include <QStringList>

namespace site {

namespace {

// Empty, not NULL: Qt SQL binds a null QString as NULL, and the columns are NOT NULL.
const QString NoText = QStringLiteral("");

// workFrom() reads these by position, so a column added or moved here must change its indexes too.
const QString WorkColumns =
    QStringLiteral("id, kind, file_name, child, age, title, width, height, sent_at, approved_at");

Work workFrom(const Rows& rows) {
    Work w;
    w.id = rows.integer(0);
    w.kind = WorkKind(rows.integer(1));
    w.fileName = rows.text(2);
    w.child = rows.text(3);
    w.age = rows.text(4);
    w.title = rows.text(5);
    w.width = int(rows.integer(6));
    w.height = int(rows.integer(7));
    w.sentAt = rows.integer(8);
    // NULL in the database means not yet approved; in a Work that is 0.
    w.approvedAt = rows.value(9).isNull() ? 0 : rows.integer(9);
    return w;
}

} // namespace

Store::Store(const DatabaseAddress& address)
    : m_connection(address) {}

void Store::migrate() {
    Schema::migrate(m_connection);
}

// A missing key gives a null QString.
QString Store::setting(const QString& key) {
    Rows rows = m_connection.run(QStringLiteral("SELECT value FROM settings WHERE key = ?"), {key});
    return rows.next() ? rows.text(0) : QString();
}

// One transaction covers the whole list, so related settings change together. If a key occurs
// twice, the later value wins.
void Store::setSettings(const QList<std::pair<QString, QString>>& values) {
    Transaction transaction(m_connection);
    for (const auto& [key, value] : values)
        m_connection.run(QStringLiteral("INSERT INTO settings (key, value) VALUES (?, ?) ON "
                                        "CONFLICT (key) DO UPDATE SET value = excluded.value"),
                         {key, value});
    transaction.commit();
}

// Prunes old announcements of all addresses first, so the count below covers only the last
// HourSeconds. A name already received is reported before the limit is looked at.
Store::Outcome Store::announce(const QString& address, const QString& fileName,
                               const QString& child, const QString& age, qint64 now,
                               int announcementsPerHour) {
    Transaction transaction(m_connection);
    m_connection.run(QStringLiteral("DELETE FROM announcements WHERE announced_at < ?"),
                     {now - HourSeconds});
    Outcome outcome = Outcome::Done;
    {
        Rows taken = m_connection.run(
            QStringLiteral("SELECT 1 FROM works WHERE kind = 1 AND file_name = ?"), {fileName});
        Rows received = m_connection.run(
            QStringLiteral("SELECT 1 FROM announcements WHERE address = ? AND file_name = ? AND "
                           "received_at IS NOT NULL"),
            {address, fileName});
        Rows recent = m_connection.run(
            QStringLiteral("SELECT COUNT(*) FROM announcements WHERE address = ?"), {address});
        // The limit is the number allowed: with 120, an address that has 119 rows may announce
        // again and one that has 120 may not. At the limit even a repeat of an earlier name is
        // refused.
        if (taken.next() || received.next())
            outcome = Outcome::AlreadyReceived;
        else if (recent.next() && recent.integer(0) >= announcementsPerHour)
            outcome = Outcome::TooMany;
    }
    // Announcing the same name again from the same address renews its row instead of adding one,
    // so it does not use up the limit. The latest child, age and time replace the earlier ones.
    if (outcome == Outcome::Done)
        m_connection.run(
            QStringLiteral("INSERT INTO announcements (address, file_name, child, "
                           "age, announced_at) VALUES (?, ?, ?, ?, ?) ON CONFLICT "
                           "(address, file_name) DO UPDATE SET child = excluded.child, "
                           "age = excluded.age, announced_at = excluded.announced_at"),
            {address, fileName, child, age, now});
    // Commits after a refusal too, which keeps the pruning.
    transaction.commit();
    return outcome;
}

// A sliding window that ends now, not a clock hour. With perHour 30, 29 earlier uploads give Done
// and 30 give TooMany. It only reads; recordUpload() adds to the count.
Store::Outcome Store::hourlyLimit(const QString& address, qint64 now, int perHour) {
    Rows recent = m_connection.run(
        QStringLiteral("SELECT COUNT(*) FROM uploads WHERE address = ? AND at >= ?"),
        {address, now - HourSeconds});
    return recent.next() && recent.integer(0) >= perHour ? Outcome::TooMany : Outcome::Done;
}

// Opens no transaction of its own: its callers already hold one, and the two statements belong in
// it.
void Store::recordUpload(const QString& address, qint64 now) {
    m_connection.run(QStringLiteral("DELETE FROM uploads WHERE at < ?"), {now - HourSeconds});
    m_connection.run(QStringLiteral("INSERT INTO uploads (address, at) VALUES (?, ?)"),
                     {address, now});
}

// Counts towards the hourly limit without storing a work; the transaction is here because
// recordUpload() has none.
void Store::countUpload(const QString& address, qint64 now) {
    Transaction transaction(m_connection);
    recordUpload(address, now);
    transaction.commit();
}

// A check ahead of storing that changes nothing. storeUpload() tests the announcement again but
// not the hourly limit, so that limit has to be asked about here.
Store::Outcome Store::admitUpload(const QString& address, const QString& fileName, qint64 now,
                                  int uploadsPerHour) {
    {
        Rows rows = m_connection.run(
            QStringLiteral("SELECT received_at FROM announcements WHERE address = ? AND "
                           "file_name = ? AND announced_at >= ?"),
            {address, fileName, now - AnnouncementSeconds});
        // An announcement older than AnnouncementSeconds is not selected and counts as never made.
        if (!rows.next())
            return Outcome::NotAnnounced;
        if (!rows.value(0).isNull())
            return Outcome::AlreadyReceived;
    }
    return hourlyLimit(address, now, uploadsPerHour);
}

// Saves the work, its picture and the upload count in one transaction. The child's name and age
// come from the announcement, not from the caller.
Store::Outcome Store::storeUpload(const QString& address, const QString& fileName,
                                  const Picture& picture, qint64 now, qint64* id) {
    try {
        Transaction transaction(m_connection);
        QString child, age;
        bool claimed = false;
        {
            // Claiming the announcement and storing the work are one step: two uploads of one
            // name cannot both pass (PostgreSQL makes the second wait for the first's row).
            Rows rows = m_connection.run(
                QStringLiteral("UPDATE announcements SET received_at = ? WHERE address = ? AND "
                               "file_name = ? AND received_at IS NULL AND announced_at >= ? "
                               "RETURNING child, age"),
                {now, address, fileName, now - AnnouncementSeconds});
            if (rows.next()) {
                claimed = true;
                child = rows.text(0);
                age = rows.text(1);
            }
        }
        // The UPDATE matched nothing, so leaving without a commit loses nothing. This query only
        // finds out why: the name was received before, or there is no announcement still in force.
        if (!claimed) {
            Rows received = m_connection.run(
                QStringLiteral("SELECT 1 FROM announcements WHERE address = ? AND file_name = ? "
                               "AND received_at IS NOT NULL"),
                {address, fileName});
            return received.next() ? Outcome::AlreadyReceived : Outcome::NotAnnounced;
        }
        const qint64 workId =
            insertWork(WorkKind::ChildWork, fileName, child, age, NoText, picture, now);
        recordUpload(address, now);
        transaction.commit();
        // Set only after the commit, so the caller never gets the id of a work that was not saved;
        // for other outcomes it stays untouched.
        if (id)
            *id = workId;
        return Outcome::Done;
    } catch (const StoreError& error) {
        // The claim is made per address, so two addresses can each hold an announcement of one
        // file name. A duplicate reported by the database is therefore an ordinary answer here,
        // while other errors go on to the caller.
        if (error.duplicate())
            return Outcome::AlreadyReceived;
        throw;
    }
}

// Drawings are not announced, so the hourly limit is the only test. They share it with the
// children's uploads.
Store::Outcome Store::admitDrawing(const QString& address, qint64 now, int uploadsPerHour) {
    return hourlyLimit(address, now, uploadsPerHour);
}

// Does not check the limit itself; admitDrawing() answers that beforehand.
qint64 Store::storeDrawing(const QString& address, const QString& title, const Picture& picture,
                           qint64 now) {
    Transaction transaction(m_connection);
    const qint64 workId =
        insertWork(WorkKind::Drawing, NoText, NoText, NoText, title, picture, now);
    recordUpload(address, now);
    transaction.commit();
    return workId;
}

// Writes the two rows that make up a work. It needs the caller's transaction, or a failure at the
// second insert would leave a work without a picture.
qint64 Store::insertWork(WorkKind kind, const QString& fileName, const QString& child,
                         const QString& age, const QString& title, const Picture& picture,
                         qint64 now) {
    qint64 workId = 0;
    {
        Rows inserted = m_connection.run(
            QStringLiteral("INSERT INTO works (kind, file_name, child, age, title, width, height, "
                           "sent_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?) RETURNING id"),
            {int(kind), fileName, child, age, title, picture.width, picture.height, now});
        // INSERT with RETURNING yields one row, whose id the picture row needs. The block closes
        // this query before the next insert.
        inserted.next();
        workId = inserted.integer(0);
    }
    m_connection.run(
        QStringLiteral("INSERT INTO pictures (work_id, image, thumb) VALUES (?, ?, ?)"),
        {workId, picture.image, picture.thumb});
    return workId;
}

// The condition becomes part of the SQL text, so callers pass fixed text with ? marks and put the
// values in the list. Both parts go into one arg() call, which does not look for %1 or %2 inside
// the inserted text.
QList<Work> Store::works(const QString& where, const QVariantList& values) {
    QList<Work> list;
    Rows rows =
        m_connection.run(QStringLiteral("SELECT %1 FROM works %2").arg(WorkColumns, where), values);
    while (rows.next())
        list.append(workFrom(rows));
    return list;
}

// The id settles the order of works approved in the same second; without it, pages could repeat or
// skip one. Offset 20 with count 10 gives the 21st to the 30th. LIMIT stands before OFFSET, so
// count is bound first.
QList<Work> Store::approved(WorkKind kind, int offset, int count) {
    return works(QStringLiteral("WHERE kind = ? AND approved_at IS NOT NULL "
                                "ORDER BY approved_at DESC, id DESC LIMIT ? OFFSET ?"),
                 {int(kind), count, offset});
}

// Lowest id first and both kinds together, so the works that have waited longest come up first.
QList<Work> Store::waiting(int count) {
    return works(QStringLiteral("WHERE approved_at IS NULL ORDER BY id LIMIT ?"), {count});
}

std::optional<Work> Store::work(qint64 id) {
    const QList<Work> list = works(QStringLiteral("WHERE id = ?"), {id});
    if (list.isEmpty())
        return std::nullopt;
    return list.first();
}

// Unless anyState is set, a work still waiting gives nullopt, just as an unknown id does, so the
// caller cannot tell the two apart.
std::optional<QByteArray> Store::picture(qint64 id, bool small, bool anyState) {
    // The column comes from this table, never from the request.
    Rows rows = m_connection.run(
        QStringLiteral("SELECT p.%1 FROM pictures p JOIN works w ON w.id = p.work_id "
                       "WHERE p.work_id = ? AND (w.approved_at IS NOT NULL OR ? = 1)")
            .arg(small ? QStringLiteral("thumb") : QStringLiteral("image")),
        {id, anyState ? 1 : 0});
    if (!rows.next())
        return std::nullopt;
    return rows.value(0).toByteArray();
}

// Same order as approved(), so these are the ids of its first count works.
QList<qint64> Store::approvedIds(WorkKind kind, int count) {
    QList<qint64> ids;
    Rows rows = m_connection.run(QStringLiteral("SELECT id FROM works WHERE kind = ? AND "
                                                "approved_at IS NOT NULL ORDER BY approved_at "
                                                "DESC, id DESC LIMIT ?"),
                                 {int(kind), count});
    while (rows.next())
        ids.append(rows.integer(0));
    return ids;
}

// The NULL test makes the first approval count: a second call changes no row, returns false and
// keeps the earlier time. An unknown id also gives false.
bool Store::approve(qint64 id, qint64 now) {
    Rows rows = m_connection.run(
        QStringLiteral("UPDATE works SET approved_at = ? WHERE id = ? AND approved_at IS NULL"),
        {now, id});
    return rows.affected() == 1;
}

// Pictures go first because they refer to the work by its id. An unknown id deletes nothing and
// returns false.
bool Store::remove(qint64 id) {
    Transaction transaction(m_connection);
    m_connection.run(QStringLiteral("DELETE FROM pictures WHERE work_id = ?"), {id});
    bool removed = false;
    {
        Rows rows = m_connection.run(QStringLiteral("DELETE FROM works WHERE id = ?"), {id});
        removed = rows.affected() == 1;
    }
    transaction.commit();
    return removed;
}

// Each new session clears out the expired ones. The test is <= here and > in hasSession(), so a
// session that expires exactly now is both refused and removable.
void Store::addSession(const QString& tokenHash, qint64 expiresAt, qint64 now) {
    Transaction transaction(m_connection);
    m_connection.run(QStringLiteral("DELETE FROM sessions WHERE expires_at <= ?"), {now});
    m_connection.run(QStringLiteral("INSERT INTO sessions (token_hash, expires_at) VALUES (?, ?)"),
                     {tokenHash, expiresAt});
    transaction.commit();
}

bool Store::hasSession(const QString& tokenHash, qint64 now) {
    Rows rows = m_connection.run(
        QStringLiteral("SELECT 1 FROM sessions WHERE token_hash = ? AND expires_at > ?"),
        {tokenHash, now});
    return rows.next();
}

void Store::removeSession(const QString& tokenHash) {
    m_connection.run(QStringLiteral("DELETE FROM sessions WHERE token_hash = ?"), {tokenHash});
}

void Store::removeAllSessions() {
    m_connection.run(QStringLiteral("DELETE FROM sessions"));
}

// Failures at exactly since are included. addLoginFailure() keeps 24 hours, so an earlier since
// may find no more than that.
int Store::loginFailures(const QString& address, qint64 since) {
    Rows rows = m_connection.run(
        QStringLiteral("SELECT COUNT(*) FROM login_failures WHERE address = ? AND at >= ?"),
        {address, since});
    return rows.next() ? int(rows.integer(0)) : 0;
}

// The same count over all addresses together.
int Store::loginFailures(qint64 since) {
    Rows rows = m_connection.run(
        QStringLiteral("SELECT COUNT(*) FROM login_failures WHERE at >= ?"), {since});
    return rows.next() ? int(rows.integer(0)) : 0;
}

void Store::addLoginFailure(const QString& address, qint64 now) {
    Transaction transaction(m_connection);
    m_connection.run(QStringLiteral("DELETE FROM login_failures WHERE at < ?"),
                     {now - 24 * HourSeconds});
    m_connection.run(QStringLiteral("INSERT INTO login_failures (address, at) VALUES (?, ?)"),
                     {address, now});
    transaction.commit();
}

void Store::clearLoginFailures(const QString& address) {
    m_connection.run(QStringLiteral("DELETE FROM login_failures WHERE address = ?"), {address});
}

int Store::count(const QString& table) {
    static const QStringList tables = {QStringLiteral("works"),          QStringLiteral("pictures"),
                                       QStringLiteral("announcements"),  QStringLiteral("sessions"),
                                       QStringLiteral("login_failures"), QStringLiteral("uploads"),
                                       QStringLiteral("settings")};
    // A table name cannot be bound as a ? value and has to be put into the SQL text, so only names
    // from this list get that far.
    if (!tables.contains(table))
        throw StoreError(QStringLiteral("Нет такой таблицы: %1").arg(table));
    Rows rows = m_connection.run(QStringLiteral("SELECT COUNT(*) FROM %1").arg(table));
    return rows.next() ? int(rows.integer(0)) : 0;
}

// Gives "ok" or the problems joined by "; ", for example "2 works without pictures; 1 pictures
// without works". SQLite first checks its own file, and reports a single row "ok" when it finds
// nothing; the other two checks run on both engines.
QString Store::integrityCheck() {
    QStringList problems;
    if (m_connection.engine() == Engine::Sqlite) {
        Rows rows = m_connection.run(QStringLiteral("PRAGMA integrity_check"));
        while (rows.next())
            if (rows.text(0) != QLatin1String("ok"))
                problems << rows.text(0);
    }
    // A work is its record and its pictures, or nothing.
    {
        // The left join keeps works that have no match, with NULL on the picture side, and those
        // are counted. The next query does the same the other way round.
        Rows rows = m_connection.run(
            QStringLiteral("SELECT COUNT(*) FROM works w LEFT JOIN pictures p ON p.work_id = w.id "
                           "WHERE p.work_id IS NULL"));
        if (rows.next() && rows.integer(0) > 0)
            problems << QStringLiteral("%1 works without pictures").arg(rows.integer(0));
    }
    {
        Rows rows = m_connection.run(
            QStringLiteral("SELECT COUNT(*) FROM pictures p LEFT JOIN works w ON w.id = p.work_id "
                           "WHERE w.id IS NULL"));
        if (rows.next() && rows.integer(0) > 0)
            problems << QStringLiteral("%1 pictures without works").arg(rows.integer(0));
    }
    return problems.isEmpty() ? QStringLiteral("ok") : problems.join(QLatin1String("; "));
}

} // namespace site

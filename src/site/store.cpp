#include "site/store.h"

#include "site/schema.h"

#include <QStringList>

namespace site {

namespace {

// Empty, not NULL: Qt SQL binds a null QString as NULL, and the columns are NOT NULL.
const QString NoText = QStringLiteral("");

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
    w.approvedAt = rows.value(9).isNull() ? 0 : rows.integer(9);
    return w;
}

} // namespace

Store::Store(const DatabaseAddress& address)
    : m_connection(address) {}

void Store::migrate() {
    Schema::migrate(m_connection);
}

QString Store::setting(const QString& key) {
    Rows rows = m_connection.run(QStringLiteral("SELECT value FROM settings WHERE key = ?"), {key});
    return rows.next() ? rows.text(0) : QString();
}

void Store::setSettings(const QList<std::pair<QString, QString>>& values) {
    Transaction transaction(m_connection);
    for (const auto& [key, value] : values)
        m_connection.run(QStringLiteral("INSERT INTO settings (key, value) VALUES (?, ?) ON "
                                        "CONFLICT (key) DO UPDATE SET value = excluded.value"),
                         {key, value.isNull() ? NoText : value});
    transaction.commit();
}

Store::Outcome Store::announce(const QString& address, const QString& fileName,
                               const QString& child, const QString& age, qint64 now,
                               int announcementsPerHour) {
    Transaction transaction(m_connection);
    lockClient(address);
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
        if (taken.next() || received.next())
            outcome = Outcome::AlreadyReceived;
        else if (recent.next() && recent.integer(0) >= announcementsPerHour)
            outcome = Outcome::TooMany;
    }
    if (outcome == Outcome::Done)
        m_connection.run(
            QStringLiteral("INSERT INTO announcements (address, file_name, child, "
                           "age, announced_at) VALUES (?, ?, ?, ?, ?) ON CONFLICT "
                           "(address, file_name) DO UPDATE SET child = excluded.child, "
                           "age = excluded.age, announced_at = excluded.announced_at"),
            {address, fileName, child, age, now});
    transaction.commit();
    return outcome;
}

void Store::lockClient(const QString& address) {
    if (!m_connection.dialect().lockClient.isEmpty())
        m_connection.run(m_connection.dialect().lockClient, {address});
}

Store::Outcome Store::countWithin(const QString& address, qint64 now, int perHour) {
    {
        Rows recent = m_connection.run(
            QStringLiteral("SELECT COUNT(*) FROM uploads WHERE address = ? AND at >= ?"),
            {address, now - HourSeconds});
        if (recent.next() && recent.integer(0) >= perHour)
            return Outcome::TooMany;
    }
    m_connection.run(QStringLiteral("DELETE FROM uploads WHERE at < ?"), {now - HourSeconds});
    m_connection.run(QStringLiteral("INSERT INTO uploads (address, at) VALUES (?, ?)"),
                     {address, now});
    return Outcome::Done;
}

Store::Outcome Store::admitUpload(const QString& address, const QString& fileName, qint64 now,
                                  int uploadsPerHour) {
    Transaction transaction(m_connection);
    lockClient(address);
    {
        Rows rows = m_connection.run(
            QStringLiteral("SELECT received_at FROM announcements WHERE address = ? AND "
                           "file_name = ? AND announced_at >= ?"),
            {address, fileName, now - AnnouncementSeconds});
        if (!rows.next())
            return Outcome::NotAnnounced;
        if (!rows.value(0).isNull())
            return Outcome::AlreadyReceived;
    }
    const Outcome outcome = countWithin(address, now, uploadsPerHour);
    transaction.commit();
    return outcome;
}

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
        if (!claimed) {
            Rows received = m_connection.run(
                QStringLiteral("SELECT 1 FROM announcements WHERE address = ? AND file_name = ? "
                               "AND received_at IS NOT NULL"),
                {address, fileName});
            return received.next() ? Outcome::AlreadyReceived : Outcome::NotAnnounced;
        }
        const qint64 workId =
            insertWork(WorkKind::ChildWork, fileName, child, age, NoText, picture, now);
        transaction.commit();
        if (id)
            *id = workId;
        return Outcome::Done;
    } catch (const StoreError& error) {
        if (error.duplicate())
            return Outcome::AlreadyReceived;
        throw;
    }
}

Store::Outcome Store::admitDrawing(const QString& address, qint64 now, int uploadsPerHour) {
    Transaction transaction(m_connection);
    lockClient(address);
    const Outcome outcome = countWithin(address, now, uploadsPerHour);
    transaction.commit();
    return outcome;
}

qint64 Store::storeDrawing(const QString& address, const QString& title, const Picture& picture,
                           qint64 now, int maxWaiting) {
    Q_UNUSED(address);
    Transaction transaction(m_connection);
    // The count and the insert under one lock: parallel drawings cannot pass the cap together.
    if (!m_connection.dialect().lockGallery.isEmpty())
        m_connection.run(m_connection.dialect().lockGallery);
    if (waitingCount(WorkKind::Drawing) >= maxWaiting)
        return 0;
    const qint64 workId =
        insertWork(WorkKind::Drawing, NoText, NoText, NoText, title, picture, now);
    transaction.commit();
    return workId;
}

qint64 Store::insertWork(WorkKind kind, const QString& fileName, const QString& child,
                         const QString& age, const QString& title, const Picture& picture,
                         qint64 now) {
    qint64 workId = 0;
    {
        Rows inserted = m_connection.run(
            QStringLiteral("INSERT INTO works (kind, file_name, child, age, title, width, height, "
                           "sent_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?) RETURNING id"),
            {int(kind), fileName, child, age, title, picture.width, picture.height, now});
        inserted.next();
        workId = inserted.integer(0);
    }
    m_connection.run(
        QStringLiteral("INSERT INTO pictures (work_id, image, thumb) VALUES (?, ?, ?)"),
        {workId, picture.image, picture.thumb});
    return workId;
}

QList<Work> Store::works(const QString& where, const QVariantList& values) {
    QList<Work> list;
    Rows rows =
        m_connection.run(QStringLiteral("SELECT %1 FROM works %2").arg(WorkColumns, where), values);
    while (rows.next())
        list.append(workFrom(rows));
    return list;
}

QList<Work> Store::approved(WorkKind kind, qint64 skipped, int count) {
    // Ranks run from 1 to the number of approved works without a gap, newest highest.
    return works(
        QStringLiteral("WHERE kind = ? AND gallery_rank IS NOT NULL AND gallery_rank <= "
                       "(SELECT COALESCE(MAX(gallery_rank), 0) FROM works WHERE kind = ? AND "
                       "gallery_rank IS NOT NULL) "
                       "- ? ORDER BY gallery_rank DESC LIMIT ?"),
        {int(kind), int(kind), skipped, count});
}

QList<Work> Store::waiting(int count) {
    return works(QStringLiteral("WHERE approved_at IS NULL ORDER BY id LIMIT ?"), {count});
}

int Store::waitingCount(WorkKind kind) {
    Rows rows = m_connection.run(
        QStringLiteral("SELECT COUNT(*) FROM works WHERE kind = ? AND approved_at IS NULL"),
        {int(kind)});
    return rows.next() ? int(rows.integer(0)) : 0;
}

std::optional<Work> Store::work(qint64 id) {
    const QList<Work> list = works(QStringLiteral("WHERE id = ?"), {id});
    if (list.isEmpty())
        return std::nullopt;
    return list.first();
}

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

QList<qint64> Store::approvedIds(WorkKind kind, int count) {
    QList<qint64> ids;
    Rows rows = m_connection.run(QStringLiteral("SELECT id FROM works WHERE kind = ? AND "
                                                "gallery_rank IS NOT NULL ORDER BY gallery_rank "
                                                "DESC LIMIT ?"),
                                 {int(kind), count});
    while (rows.next())
        ids.append(rows.integer(0));
    return ids;
}

bool Store::approve(qint64 id, qint64 now) {
    return approve(QList<qint64>{id}, now) == 1;
}

int Store::approve(const QList<qint64>& ids, qint64 now) {
    Transaction transaction(m_connection);
    if (!m_connection.dialect().lockGallery.isEmpty())
        m_connection.run(m_connection.dialect().lockGallery);
    int approved = 0;
    for (const qint64 id : ids) {
        Rows rows = m_connection.run(
            QStringLiteral("UPDATE works SET approved_at = ?, gallery_rank = (SELECT "
                           "COALESCE(MAX(ranked.gallery_rank), 0) + 1 FROM works ranked WHERE "
                           "ranked.kind = works.kind AND ranked.gallery_rank IS NOT NULL) "
                           "WHERE id = ? AND approved_at IS NULL"),
            {now, id});
        approved += rows.affected() == 1 ? 1 : 0;
    }
    transaction.commit();
    return approved;
}

void Store::renumberGallery(WorkKind kind, qint64 fromRank) {
    m_connection.run(
        QStringLiteral("UPDATE works SET gallery_rank = ranked.n + ? FROM (SELECT id, "
                       "ROW_NUMBER() OVER (ORDER BY gallery_rank) AS n FROM works WHERE kind = ? "
                       "AND gallery_rank >= ?) AS ranked WHERE works.id = ranked.id"),
        {fromRank - 1, int(kind), fromRank});
}

bool Store::remove(qint64 id) {
    return remove(QList<qint64>{id}) == 1;
}

int Store::remove(const QList<qint64>& ids) {
    Transaction transaction(m_connection);
    if (!m_connection.dialect().lockGallery.isEmpty())
        m_connection.run(m_connection.dialect().lockGallery);
    // The lowest rank each kind loses: the ranks above it close up once, after all are gone.
    QHash<int, qint64> lowest;
    int removed = 0;
    for (const qint64 id : ids) {
        {
            Rows rows = m_connection.run(
                QStringLiteral("SELECT kind, gallery_rank FROM works WHERE id = ?"), {id});
            if (!rows.next())
                continue;
            if (!rows.value(1).isNull()) {
                const int kind = int(rows.integer(0));
                const qint64 rank = rows.integer(1);
                lowest[kind] = lowest.contains(kind) ? std::min(lowest[kind], rank) : rank;
            }
        }
        m_connection.run(QStringLiteral("DELETE FROM pictures WHERE work_id = ?"), {id});
        Rows rows = m_connection.run(QStringLiteral("DELETE FROM works WHERE id = ?"), {id});
        removed += rows.affected() == 1 ? 1 : 0;
    }
    for (auto it = lowest.cbegin(); it != lowest.cend(); ++it)
        renumberGallery(WorkKind(it.key()), it.value());
    transaction.commit();
    return removed;
}

int Store::removeWaiting(WorkKind kind) {
    QList<qint64> ids;
    {
        Rows rows = m_connection.run(
            QStringLiteral("SELECT id FROM works WHERE kind = ? AND approved_at IS NULL"),
            {int(kind)});
        while (rows.next())
            ids.append(rows.integer(0));
    }
    return remove(ids);
}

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
    Transaction transaction(m_connection);
    m_connection.run(QStringLiteral("DELETE FROM sessions WHERE token_hash = ?"), {tokenHash});
    transaction.commit();
}

void Store::removeAllSessions() {
    Transaction transaction(m_connection);
    m_connection.run(QStringLiteral("DELETE FROM sessions"));
    transaction.commit();
}

int Store::loginFailures(const QString& address, qint64 since) {
    Rows rows = m_connection.run(
        QStringLiteral("SELECT COUNT(*) FROM login_failures WHERE address = ? AND at >= ?"),
        {address, since});
    return rows.next() ? int(rows.integer(0)) : 0;
}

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
    Transaction transaction(m_connection);
    m_connection.run(QStringLiteral("DELETE FROM login_failures WHERE address = ?"), {address});
    transaction.commit();
}

bool Store::admitLogin(const QString& address, qint64 now, qint64 since, int perAddress,
                       int forAll) {
    Transaction transaction(m_connection);
    // Every login counts against everyone's total: one writer at a time for all of them.
    if (!m_connection.dialect().lockClient.isEmpty())
        m_connection.run(m_connection.dialect().lockClient, {QStringLiteral("login")});
    const int here = loginFailures(address, since);
    if (here >= perAddress || (here > 0 && loginFailures(since) >= forAll))
        return false;
    m_connection.run(QStringLiteral("DELETE FROM login_failures WHERE at < ?"),
                     {now - 24 * HourSeconds});
    m_connection.run(QStringLiteral("INSERT INTO login_failures (address, at) VALUES (?, ?)"),
                     {address, now});
    transaction.commit();
    return true;
}

int Store::count(const QString& table) {
    static const QStringList tables = {QStringLiteral("works"),          QStringLiteral("pictures"),
                                       QStringLiteral("announcements"),  QStringLiteral("sessions"),
                                       QStringLiteral("login_failures"), QStringLiteral("uploads"),
                                       QStringLiteral("settings")};
    if (!tables.contains(table))
        throw StoreError(QStringLiteral("Нет такой таблицы: %1").arg(table));
    Rows rows = m_connection.run(QStringLiteral("SELECT COUNT(*) FROM %1").arg(table));
    return rows.next() ? int(rows.integer(0)) : 0;
}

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

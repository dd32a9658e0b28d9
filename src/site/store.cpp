/*
 * Keeps everything the site remembers in SQL: works and their pictures, groups, accounts,
 * sessions, limits and the moderation log. A child's work passes through announce(), admitUpload()
 * and storeUpload(), a drawing through admitDrawing() and storeDrawing(); both then wait until
 * approve() gives them a place in a gallery or a removal deletes them. Public methods open the
 * transaction, while helpers such as insertWork(), countWithin(), addLog() and removeLogged() work
 * inside their caller's. Leaving a method before commit() means that its changes are not kept.
 * Locks are taken at the start of a transaction, before the counts they protect are read.
 */
#include "site/store.h"

#include "site/auth.h"
#include "site/html.h"
#include "site/schema.h"

#include <QStringList>

namespace site {

namespace {

// Empty, not NULL: Qt SQL binds a null QString as NULL, and the columns are NOT NULL.
const QString NoText = QStringLiteral("");

// workFrom() reads these columns by position, so a column added or moved here must be moved there
// too. The gallery rank and the receipt are left out on purpose of Work: those who need them ask
// for them in SQL.
const QString WorkColumns = QStringLiteral(
    "id, kind, file_name, child, age, title, width, height, sent_at, approved_at, group_id");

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
    // A waiting work has NULL here and carries 0 in the struct.
    w.approvedAt = rows.value(9).isNull() ? 0 : rows.integer(9);
    w.group = rows.integer(10);
    return w;
}

// Every column has the prefix "a." because session() joins a second table to the accounts.
// accountFrom() reads them by position.
const QString AccountColumns = QStringLiteral("a.id, a.login, a.role, a.group_id, a.password_hash");

Account accountFrom(const Rows& rows) {
    Account a;
    a.id = rows.integer(0);
    a.login = rows.text(1);
    a.role = Role(rows.integer(2));
    a.group = rows.integer(3);
    a.passwordHash = rows.text(4);
    return a;
}

// Read by position in groupFrom(); the order of both must agree.
const QString GroupColumns = QStringLiteral("id, code, name, uploads_per_hour, created_at");

Group groupFrom(const Rows& rows) {
    Group g;
    g.id = rows.integer(0);
    g.code = rows.text(1);
    g.name = rows.text(2);
    g.uploadsPerHour = int(rows.integer(3));
    g.createdAt = rows.integer(4);
    return g;
}

// What the log keeps of a work: what the public pages show of it.
QString logDescription(const Work& work) {
    // A drawing has a title and no child; a child's work is described by first name and age alone,
    // so the full name does not stay in the log after the work is deleted.
    if (work.kind == WorkKind::Drawing)
        return QStringLiteral("Раскраска «%1»").arg(work.title);
    return html::firstName(work.child) + QStringLiteral(", ") + html::ageText(work.age);
}

// "AND group_id = ?" for one group, nothing for every group; the value goes after the others.
QString groupCondition(qint64 group, QVariantList& values) {
    // Appends its value at the moment it is called, so callers must call it at the point where the
    // "?" stands among the others. In waiting() the group goes in first, then the limit and the
    // offset.
    if (group == Store::AnyGroup)
        return {};
    values << group;
    return QStringLiteral(" AND group_id = ?");
}

} // namespace

Store::Store(const DatabaseAddress& address)
    : m_connection(address) {}

void Store::migrate() {
    Schema::migrate(m_connection);
}

// A key that is not there gives a null QString.
QString Store::setting(const QString& key) {
    Rows rows = m_connection.run(QStringLiteral("SELECT value FROM settings WHERE key = ?"), {key});
    return rows.next() ? rows.text(0) : QString();
}

// All the pairs are stored in one transaction, so a reader does not find half of a group of
// settings that belong together. A key already present gets the new value.
void Store::setSettings(const QList<std::pair<QString, QString>>& values) {
    Transaction transaction(m_connection);
    for (const auto& [key, value] : values)
        m_connection.run(QStringLiteral("INSERT INTO settings (key, value) VALUES (?, ?) ON "
                                        "CONFLICT (key) DO UPDATE SET value = excluded.value"),
                         {key, value.isNull() ? NoText : value});
    transaction.commit();
}

// Notes that an address is about to send a file, with the child's name and age that storeUpload()
// later copies into the work. The name must be free among the works received, and the address must
// be below its hourly number for the group.
Store::Outcome Store::announce(const QString& address, qint64 group, const QString& fileName,
                               const QString& child, const QString& age, qint64 now,
                               int announcementsPerHour) {
    Transaction transaction(m_connection);
    lockClient(address);
    // Old rows go first, which lets the count below do without a time condition: what is left is
    // at most an hour old.
    m_connection.run(QStringLiteral("DELETE FROM announcements WHERE announced_at < ?"),
                     {now - HourSeconds});
    Outcome outcome = Outcome::Done;
    {
        // A file name is taken for everybody once a work has it, whoever sent it. The second query
        // covers a work that has since been deleted: its announcement still says that the file
        // came.
        Rows taken = m_connection.run(
            QStringLiteral("SELECT 1 FROM works WHERE kind = 1 AND file_name = ?"), {fileName});
        Rows received = m_connection.run(
            QStringLiteral("SELECT 1 FROM announcements WHERE address = ? AND file_name = ? AND "
                           "received_at IS NOT NULL"),
            {address, fileName});
        Rows recent = m_connection.run(
            QStringLiteral("SELECT COUNT(*) FROM announcements WHERE address = ? AND group_id = ?"),
            {address, group});
        // With a limit of 30, the 30th announcement finds 29 rows and passes, and the 31st finds
        // 30 and is refused. The limit is tested before the name is looked at, so announcing the
        // same file again is refused too once the limit is reached.
        if (taken.next() || received.next())
            outcome = Outcome::AlreadyReceived;
        else if (recent.next() && recent.integer(0) >= announcementsPerHour)
            outcome = Outcome::TooMany;
    }
    // Announcing the same name again from the same address replaces the child, the age, the time
    // and the group instead of adding a row, so a repeat costs nothing from the limit.
    if (outcome == Outcome::Done)
        m_connection.run(
            QStringLiteral("INSERT INTO announcements (address, file_name, child, age, "
                           "announced_at, group_id) VALUES (?, ?, ?, ?, ?, ?) ON CONFLICT "
                           "(address, file_name) DO UPDATE SET child = excluded.child, "
                           "age = excluded.age, announced_at = excluded.announced_at, "
                           "group_id = excluded.group_id"),
            {address, fileName, child, age, now, group});
    transaction.commit();
    return outcome;
}

// Makes parallel requests of one address take turns between reading a count and adding to it. An
// engine whose dialect has no such statement runs nothing here.
void Store::lockClient(const QString& address) {
    if (!m_connection.dialect().lockClient.isEmpty())
        m_connection.run(m_connection.dialect().lockClient, {address});
}

// The same for the galleries: one lock for all of them, held by whoever counts waiting drawings,
// gives out ranks or closes gaps. It needs an open transaction around it.
void Store::lockGallery() {
    if (!m_connection.dialect().lockGallery.isEmpty())
        m_connection.run(m_connection.dialect().lockGallery);
}

// Counts and records in one step, so the caller must hold the client's lock. Only admitted uploads
// leave a row: a client that keeps trying after a refusal does not push its own waiting time
// further away.
Store::Outcome Store::countWithin(const QString& address, qint64 group, qint64 now, int perHour) {
    {
        Rows recent = m_connection.run(
            QStringLiteral("SELECT COUNT(*) FROM uploads WHERE address = ? AND group_id = ? AND "
                           "at >= ?"),
            {address, group, now - HourSeconds});
        // With perHour at 30 and 29 rows in the last hour, this upload becomes the 30th; the next
        // finds 30 and gets TooMany until the oldest row is more than an hour old.
        if (recent.next() && recent.integer(0) >= perHour)
            return Outcome::TooMany;
    }
    m_connection.run(QStringLiteral("DELETE FROM uploads WHERE at < ?"), {now - HourSeconds});
    m_connection.run(QStringLiteral("INSERT INTO uploads (address, group_id, at) VALUES (?, ?, ?)"),
                     {address, group, now});
    return Outcome::Done;
}

// Decides whether an upload may go on, before anything is stored. It leaves the announcement
// unclaimed, so its answer is provisional and storeUpload() checks again. The upload is counted
// here, and so counts even if storing it fails later.
Store::Outcome Store::admitUpload(const QString& address, qint64 group, const QString& fileName,
                                  qint64 now, int uploadsPerHour) {
    Transaction transaction(m_connection);
    lockClient(address);
    {
        Rows rows = m_connection.run(
            QStringLiteral("SELECT received_at FROM announcements WHERE address = ? AND "
                           "file_name = ? AND group_id = ? AND announced_at >= ?"),
            {address, fileName, group, now - AnnouncementSeconds});
        // No row means that the name was not announced by this address for this group, or too long
        // ago. Neither this return nor the next uses up any of the hourly number.
        if (!rows.next())
            return Outcome::NotAnnounced;
        if (!rows.value(0).isNull())
            return Outcome::AlreadyReceived;
    }
    const Outcome outcome = countWithin(address, group, now, uploadsPerHour);
    transaction.commit();
    return outcome;
}

// Stores the picture of an announced file and takes the child's name and age from the
// announcement, not from the upload. *id is set only with Outcome::Done, and id may be null.
Store::Outcome Store::storeUpload(const QString& address, qint64 group, const QString& fileName,
                                  const Picture& picture, qint64 now, const QString& receipt,
                                  qint64* id) {
    try {
        Transaction transaction(m_connection);
        Work work;
        work.kind = WorkKind::ChildWork;
        work.group = group;
        work.fileName = fileName;
        work.sentAt = now;
        bool claimed = false;
        {
            // Claiming the announcement and storing the work are one step: two uploads of one
            // name cannot both pass (PostgreSQL makes the second wait for the first's row).
            Rows rows = m_connection.run(
                QStringLiteral("UPDATE announcements SET received_at = ? WHERE address = ? AND "
                               "file_name = ? AND group_id = ? AND received_at IS NULL AND "
                               "announced_at >= ? RETURNING child, age"),
                {now, address, fileName, group, now - AnnouncementSeconds});
            // RETURNING yields a row only when the UPDATE changed one, so a row here means that
            // this call, and no other, has claimed the announcement.
            if (rows.next()) {
                claimed = true;
                work.child = rows.text(0);
                work.age = rows.text(1);
            }
        }
        // Nothing was changed, and this query only finds the reason: a second sending of a file
        // that has arrived, or a file never announced or announced too long ago.
        if (!claimed) {
            Rows received = m_connection.run(
                QStringLiteral("SELECT 1 FROM announcements WHERE address = ? AND file_name = ? "
                               "AND received_at IS NOT NULL"),
                {address, fileName});
            return received.next() ? Outcome::AlreadyReceived : Outcome::NotAnnounced;
        }
        // If the insert fails, the claim is not committed either, and the client can send the same
        // file again.
        const qint64 workId = insertWork(work, picture, receipt);
        transaction.commit();
        if (id)
            *id = workId;
        return Outcome::Done;
    } catch (const StoreError& error) {
        // A uniqueness conflict means that the work is there already, which the client is told as
        // for any repeat; other errors go on to the caller.
        if (error.duplicate())
            return Outcome::AlreadyReceived;
        throw;
    }
}

// Drawings need no announcement, and count against the address together with its uploads to the
// site's own gallery, since both add rows for the same group.
Store::Outcome Store::admitDrawing(const QString& address, qint64 now, int uploadsPerHour) {
    Transaction transaction(m_connection);
    lockClient(address);
    const Outcome outcome = countWithin(address, Group::SiteItself, now, uploadsPerHour);
    transaction.commit();
    return outcome;
}

qint64 Store::storeDrawing(const QString& title, const Picture& picture, qint64 now,
                           int maxWaiting) {
    Transaction transaction(m_connection);
    // The count and the insert under one lock: parallel drawings cannot pass the cap together.
    lockGallery();
    // The cap is on drawings waiting in all, whoever sent them. The returned 0 tells the caller
    // that there was no room; with a cap of 100, the 100th is stored and the 101st is not.
    if (waitingCount(WorkKind::Drawing) >= maxWaiting)
        return 0;
    Work work;
    work.kind = WorkKind::Drawing;
    work.title = title;
    work.sentAt = now;
    // A drawing gets an empty receipt, and receiptWork() refuses empty ones, so no one can claim a
    // drawing as its parent.
    const qint64 workId = insertWork(work, picture, QString());
    transaction.commit();
    return workId;
}

// Writes the two halves of a work, the record and the pictures. It opens no transaction of its
// own: the caller's must cover both inserts, or a failure between them would leave a work without
// pictures, which integrityCheck() reports.
qint64 Store::insertWork(const Work& work, const Picture& picture, const QString& receipt) {
    qint64 workId = 0;
    {
        Rows inserted = m_connection.run(
            QStringLiteral("INSERT INTO works (kind, file_name, child, age, title, width, height, "
                           "sent_at, group_id, receipt) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?) "
                           "RETURNING id"),
            {int(work.kind), work.fileName.isNull() ? NoText : work.fileName,
             work.child.isNull() ? NoText : work.child, work.age.isNull() ? NoText : work.age,
             work.title.isNull() ? NoText : work.title, picture.width, picture.height, work.sentAt,
             work.group, receipt.isNull() ? NoText : receipt});
        inserted.next();
        workId = inserted.integer(0);
    }
    // Comes second because the key of this row is the id that the first insert returned.
    m_connection.run(
        QStringLiteral("INSERT INTO pictures (work_id, image, thumb) VALUES (?, ?, ?)"),
        {workId, picture.image, picture.thumb});
    return workId;
}

// The condition is SQL written in this file, and whatever comes from outside goes through values,
// in the order of the question marks. Every reader of works passes through here, so they all fill
// a Work in the same way.
QList<Work> Store::works(const QString& where, const QVariantList& values) {
    QList<Work> list;
    Rows rows =
        m_connection.run(QStringLiteral("SELECT %1 FROM works %2").arg(WorkColumns, where), values);
    while (rows.next())
        list.append(workFrom(rows));
    return list;
}

// Pages by rank instead of OFFSET, so a late page costs no more than the first. With 45 approved
// works, skipped 20 and count 20, the subquery gives 45, the condition becomes rank <= 25, and the
// page holds ranks 25 down to 6. A gap in the ranks would shift the pages, which is why removals
// renumber. An empty gallery gives 0 and an empty list.
QList<Work> Store::approved(WorkKind kind, qint64 group, qint64 skipped, int count) {
    // Ranks run from 1 to the number of approved works of the group's gallery without a gap,
    // newest highest.
    return works(
        QStringLiteral("WHERE kind = ? AND group_id = ? AND gallery_rank IS NOT NULL AND "
                       "gallery_rank <= (SELECT COALESCE(MAX(gallery_rank), 0) FROM works WHERE "
                       "kind = ? AND group_id = ? AND gallery_rank IS NOT NULL) - ? "
                       "ORDER BY gallery_rank DESC LIMIT ?"),
        {int(kind), group, int(kind), group, skipped, count});
}

QList<Work> Store::waiting(qint64 group, qint64 skipped, int count) {
    // What waits is what adults have not looked at yet: a few pages, skipped by the index.
    QVariantList values;
    // The group's value must be in the list before the limit and the offset, as its "?" comes
    // first in the statement. Ordering by id puts the longest waiting work first.
    const QString inGroup = groupCondition(group, values);
    values << count << skipped;
    return works(
        QStringLiteral("WHERE approved_at IS NULL%1 ORDER BY id LIMIT ? OFFSET ?").arg(inGroup),
        values);
}

int Store::waitingCount(qint64 group) {
    QVariantList values;
    const QString inGroup = groupCondition(group, values);
    Rows rows = m_connection.run(
        QStringLiteral("SELECT COUNT(*) FROM works WHERE approved_at IS NULL%1").arg(inGroup),
        values);
    return rows.next() ? int(rows.integer(0)) : 0;
}

// Counts over all groups, unlike the overload by group. storeDrawing() uses it for its cap and
// must hold the gallery lock while it does.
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

// Finds a child's work for someone who shows the receipt given when it was stored. A wrong receipt
// and an unknown id look the same to the caller.
std::optional<Work> Store::receiptWork(qint64 id, const QString& receipt) {
    // Works stored without a receipt have an empty one in the table; without this test an empty
    // receipt would match them.
    if (receipt.isEmpty())
        return std::nullopt;
    const QList<Work> list =
        works(QStringLiteral("WHERE id = ? AND kind = 1 AND receipt = ?"), {id, receipt});
    if (list.isEmpty())
        return std::nullopt;
    return list.first();
}

// Gives the picture of any work, waiting ones included, so the caller must have checked who is
// asking. publicPicture() is the one for visitors.
std::optional<QByteArray> Store::picture(qint64 id, bool small) {
    // The column comes from this table, never from the request.
    Rows rows =
        m_connection.run(QStringLiteral("SELECT %1 FROM pictures WHERE work_id = ?")
                             .arg(small ? QStringLiteral("thumb") : QStringLiteral("image")),
                         {id});
    if (!rows.next())
        return std::nullopt;
    return rows.value(0).toByteArray();
}

// Puts the whole permission into the query: the work must be approved and belong to the group
// whose address was asked. A waiting work, one of another group and a missing one all give
// nullopt, so the answer does not tell them apart.
std::optional<QByteArray> Store::publicPicture(qint64 id, bool small, qint64 group) {
    // The column comes from this table, never from the request.
    Rows rows = m_connection.run(
        QStringLiteral("SELECT p.%1 FROM pictures p JOIN works w ON w.id = p.work_id WHERE "
                       "p.work_id = ? AND w.group_id = ? AND w.approved_at IS NOT NULL")
            .arg(small ? QStringLiteral("thumb") : QStringLiteral("image")),
        {id, group});
    if (!rows.next())
        return std::nullopt;
    return rows.value(0).toByteArray();
}

// Only the site's own gallery is read, so works of the groups do not turn up in this list. Newest
// approved first.
QList<qint64> Store::approvedIds(WorkKind kind, int count) {
    QList<qint64> ids;
    Rows rows = m_connection.run(QStringLiteral("SELECT id FROM works WHERE kind = ? AND "
                                                "group_id = 0 AND gallery_rank IS NOT NULL "
                                                "ORDER BY gallery_rank DESC LIMIT ?"),
                                 {int(kind), count});
    while (rows.next())
        ids.append(rows.integer(0));
    return ids;
}

// Copies the name of the person and a description of the work into the entry, so the log can still
// be read after the account or the work is gone. It runs in the caller's transaction: the action
// and its entry are kept together or not at all.
void Store::addLog(const Work& work, LogAction action, qint64 now, const Actor& actor) {
    m_connection.run(
        QStringLiteral("INSERT INTO moderation_log (at, account_id, who, action, work_id, "
                       "group_id, work) VALUES (?, ?, ?, ?, ?, ?, ?)"),
        {now, actor.account, actor.name.isNull() ? NoText : actor.name, int(action), work.id,
         work.group, logDescription(work)});
}

bool Store::approve(qint64 id, qint64 now, const Actor& actor) {
    return approve(QList<qint64>{id}, now, actor) == 1;
}

// Approves the works that still wait and returns how many there were. Unknown ids and approved
// ones are passed over, and so is an id listed twice, because each is read afresh inside the
// transaction.
int Store::approve(const QList<qint64>& ids, qint64 now, const Actor& actor) {
    Transaction transaction(m_connection);
    lockGallery();
    int approved = 0;
    for (const qint64 id : ids) {
        const std::optional<Work> found = work(id);
        if (!found || found->approved())
            continue;
        // Each work gets the highest rank of its own gallery plus one, so the order of ids is the
        // order in the gallery: with 5 approved works, two more get ranks 6 and 7. The gallery
        // lock keeps two approvals from reading the same maximum.
        Rows rows = m_connection.run(
            QStringLiteral("UPDATE works SET approved_at = ?, gallery_rank = (SELECT "
                           "COALESCE(MAX(ranked.gallery_rank), 0) + 1 FROM works ranked WHERE "
                           "ranked.kind = works.kind AND ranked.group_id = works.group_id AND "
                           "ranked.gallery_rank IS NOT NULL) WHERE id = ? AND approved_at IS NULL"),
            {now, id});
        if (rows.affected() != 1)
            continue;
        ++approved;
        addLog(*found, LogAction::Approved, now, actor);
    }
    transaction.commit();
    return approved;
}

// Closes the gaps from one rank upwards and keeps the order. If ranks 3 and 6 of 7 were removed,
// fromRank is 3, the rest above are 4, 5 and 7, ROW_NUMBER gives them 1, 2 and 3, and adding 2
// makes them 3, 4 and 5. Ranks below fromRank are not touched.
void Store::renumberGallery(WorkKind kind, qint64 group, qint64 fromRank) {
    m_connection.run(
        QStringLiteral("UPDATE works SET gallery_rank = ranked.n + ? FROM (SELECT id, "
                       "ROW_NUMBER() OVER (ORDER BY gallery_rank) AS n FROM works WHERE kind = ? "
                       "AND group_id = ? AND gallery_rank >= ?) AS ranked "
                       "WHERE works.id = ranked.id"),
        {fromRank - 1, int(kind), group, fromRank});
}

bool Store::remove(qint64 id, qint64 now, const Actor& actor) {
    return remove(QList<qint64>{id}, now, actor) == 1;
}

int Store::remove(const QList<qint64>& ids, qint64 now, const Actor& actor) {
    Transaction transaction(m_connection);
    const int removed = removeLogged(ids, now, actor, false);
    transaction.commit();
    return removed;
}

bool Store::removeByParent(qint64 id, const QString& receipt, qint64 now) {
    Transaction transaction(m_connection);
    // Checked inside the transaction that deletes, and the receipt is the only proof asked for. A
    // wrong one returns without a change or a log entry.
    if (!receiptWork(id, receipt))
        return false;
    // The log entry has account 0 and a fixed word in place of a name, since a parent has no
    // account.
    const bool removed = removeLogged({id}, now, Actor{0, QStringLiteral("родитель")}, true) == 1;
    transaction.commit();
    // The picture's pages are zeroed in the file already; the journal still holds the copies
    // written when it came, until it is emptied.
    if (removed && m_connection.engine() == Engine::Sqlite)
        m_connection.exec(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
    return removed;
}

// The common part of all removals: deletes the works with their pictures, logs each and closes the
// ranks. It needs the caller's transaction and takes the gallery lock itself. Ids that are not
// there, or that come twice, are passed over and not counted.
int Store::removeLogged(const QList<qint64>& ids, qint64 now, const Actor& actor, bool byParent) {
    lockGallery();
    // The lowest rank each gallery loses: the ranks above it close up once, after all are gone.
    QHash<std::pair<int, qint64>, qint64> lowest;
    int removed = 0;
    for (const qint64 id : ids) {
        // 0 stands for a work without a rank, one still waiting; ranks begin at 1. It is asked for
        // separately since Work does not carry it, and before the delete, after which it could no
        // longer be read.
        qint64 rank = 0;
        {
            Rows rows = m_connection.run(
                QStringLiteral("SELECT gallery_rank FROM works WHERE id = ?"), {id});
            if (rows.next() && !rows.value(0).isNull())
                rank = rows.integer(0);
        }
        // The whole work is kept in memory for the log entry and the gallery key, both of which
        // are needed after its row is gone.
        const std::optional<Work> found = work(id);
        if (!found)
            continue;
        m_connection.run(QStringLiteral("DELETE FROM pictures WHERE work_id = ?"), {id});
        Rows rows = m_connection.run(QStringLiteral("DELETE FROM works WHERE id = ?"), {id});
        if (rows.affected() != 1)
            continue;
        ++removed;
        // A removal by a parent is logged as such whether or not the work was approved. Otherwise
        // an approved work counts as removed and a waiting one as rejected.
        addLog(*found,
               byParent            ? LogAction::RemovedByParent
               : found->approved() ? LogAction::Removed
                                   : LogAction::Rejected,
               now, actor);
        if (rank > 0) {
            const std::pair<int, qint64> gallery{int(found->kind), found->group};
            // The kind and the group together name a gallery. Removing ranks 6 and 3 of one
            // gallery leaves 3 here, and one renumbering from 3 closes both gaps.
            lowest[gallery] = lowest.contains(gallery) ? std::min(lowest[gallery], rank) : rank;
        }
    }
    for (auto it = lowest.cbegin(); it != lowest.cend(); ++it)
        renumberGallery(WorkKind(it.key().first), it.key().second, it.value());
    return removed;
}

// Collects the ids first and gives them to remove(), so a mass removal writes the same log entries
// as single ones. Works of this kind are taken from all groups; those that arrive after the query
// stay.
int Store::removeWaiting(WorkKind kind, qint64 now, const Actor& actor) {
    QList<qint64> ids;
    {
        Rows rows = m_connection.run(
            QStringLiteral("SELECT id FROM works WHERE kind = ? AND approved_at IS NULL"),
            {int(kind)});
        while (rows.next())
            ids.append(rows.integer(0));
    }
    return remove(ids, now, actor);
}

QList<LogEntry> Store::log(qint64 group, qint64 skipped, int count) {
    QVariantList values;
    const QString inGroup = groupCondition(group, values);
    values << count << skipped;
    QList<LogEntry> list;
    // "1 = 1" is there so that the group's condition, which begins with AND, can follow whether or
    // not one is asked for. Newest entries come first.
    Rows rows = m_connection.run(
        QStringLiteral("SELECT id, at, who, action, work_id, group_id, work FROM moderation_log "
                       "WHERE 1 = 1%1 ORDER BY id DESC LIMIT ? OFFSET ?")
            .arg(inGroup),
        values);
    while (rows.next()) {
        LogEntry entry;
        entry.id = rows.integer(0);
        entry.at = rows.integer(1);
        entry.who = rows.text(2);
        entry.action = LogAction(rows.integer(3));
        entry.work = rows.integer(4);
        entry.group = rows.integer(5);
        entry.what = rows.text(6);
        list.append(entry);
    }
    return list;
}

// The highest id in the log, 0 when it is empty. Approvals and removals each add an entry, so a
// changed number tells a caller that what it remembers of the galleries may be out of date.
qint64 Store::logGeneration() {
    Rows rows = m_connection.run(QStringLiteral("SELECT COALESCE(MAX(id), 0) FROM moderation_log"));
    return rows.next() ? rows.integer(0) : 0;
}

QList<Group> Store::groupsWhere(const QString& where, const QVariantList& values) {
    QList<Group> list;
    Rows rows = m_connection.run(
        QStringLiteral("SELECT %1 FROM child_groups %2").arg(GroupColumns, where), values);
    while (rows.next())
        list.append(groupFrom(rows));
    return list;
}

Group Store::addGroup(const QString& name, int uploadsPerHour, qint64 now) {
    // A code already taken (one in a billion) is drawn again.
    for (int attempt = 0;; ++attempt) {
        Group group;
        group.code = auth::randomCode(Group::CodeAlphabet, Group::CodeLength);
        group.name = name;
        group.uploadsPerHour = uploadsPerHour;
        group.createdAt = now;
        try {
            // A new transaction for each attempt: after a failed statement PostgreSQL refuses
            // everything else in the same one.
            Transaction transaction(m_connection);
            {
                Rows rows = m_connection.run(
                    QStringLiteral("INSERT INTO child_groups (code, name, uploads_per_hour, "
                                   "created_at) VALUES (?, ?, ?, ?) RETURNING id"),
                    {group.code, name, uploadsPerHour, now});
                rows.next();
                group.id = rows.integer(0);
            }
            transaction.commit();
            return group;
        } catch (const StoreError& error) {
            // Only a conflict is worth another draw. Attempts run from 0 to 10, so the eleventh
            // conflict in a row is thrown, as is any other error at once.
            if (!error.duplicate() || attempt >= 10)
                throw;
        }
    }
}

QList<Group> Store::groups() {
    return groupsWhere(QStringLiteral("ORDER BY name, id"), {});
}

std::optional<Group> Store::group(const QString& code) {
    // Stored codes are compared in small letters, so a code typed as "K7M2QA9X" finds "k7m2qa9x".
    const QList<Group> list = groupsWhere(QStringLiteral("WHERE code = ?"), {code.toLower()});
    if (list.isEmpty())
        return std::nullopt;
    return list.first();
}

std::optional<Group> Store::group(qint64 id) {
    const QList<Group> list = groupsWhere(QStringLiteral("WHERE id = ?"), {id});
    if (list.isEmpty())
        return std::nullopt;
    return list.first();
}

// Changes the name and the limit but not the code, so addresses already given out keep working.
// False means that there is no such group.
bool Store::updateGroup(qint64 id, const QString& name, int uploadsPerHour) {
    Transaction transaction(m_connection);
    const bool updated =
        m_connection
            .run(QStringLiteral(
                     "UPDATE child_groups SET name = ?, uploads_per_hour = ? WHERE id = ?"),
                 {name, uploadsPerHour, id})
            .affected() == 1;
    transaction.commit();
    return updated;
}

// Deletes only an empty group. While it has works or accounts, false is returned and nothing
// changes, so they do not end up pointing to a group that is gone. False also means an unknown id.
bool Store::removeGroup(qint64 id) {
    Transaction transaction(m_connection);
    lockGallery();
    {
        Rows works =
            m_connection.run(QStringLiteral("SELECT 1 FROM works WHERE group_id = ?"), {id});
        Rows teachers =
            m_connection.run(QStringLiteral("SELECT 1 FROM accounts WHERE group_id = ?"), {id});
        if (works.next() || teachers.next())
            return false;
    }
    const bool removed =
        m_connection.run(QStringLiteral("DELETE FROM child_groups WHERE id = ?"), {id})
            .affected() == 1;
    transaction.commit();
    return removed;
}

QList<Account> Store::accountsWhere(const QString& where, const QVariantList& values) {
    QList<Account> list;
    Rows rows = m_connection.run(
        QStringLiteral("SELECT %1 FROM accounts a %2").arg(AccountColumns, where), values);
    while (rows.next())
        list.append(accountFrom(rows));
    return list;
}

// False means that the login is taken; other failures are thrown. The login is stored as typed
// apart from outer spaces, and beside it the key that account() searches by.
bool Store::addAccount(const QString& login, const QString& passwordHash, Role role, qint64 group,
                       qint64 now) {
    try {
        Transaction transaction(m_connection);
        m_connection.run(QStringLiteral("INSERT INTO accounts (login, login_key, password_hash, "
                                        "role, group_id, created_at) VALUES (?, ?, ?, ?, ?, ?)"),
                         {login.trimmed(), Account::loginKey(login), passwordHash, int(role),
                          role == Role::Administrator ? Group::SiteItself : group, now});
        transaction.commit();
        return true;
    } catch (const StoreError& error) {
        if (error.duplicate())
            return false;
        throw;
    }
}

// Uses the same loginKey() as addAccount(); if the two differed, an account could be created and
// then not found.
std::optional<Account> Store::account(const QString& login) {
    const QList<Account> list =
        accountsWhere(QStringLiteral("WHERE a.login_key = ?"), {Account::loginKey(login)});
    if (list.isEmpty())
        return std::nullopt;
    return list.first();
}

std::optional<Account> Store::account(qint64 id) {
    const QList<Account> list = accountsWhere(QStringLiteral("WHERE a.id = ?"), {id});
    if (list.isEmpty())
        return std::nullopt;
    return list.first();
}

QList<Account> Store::accounts() {
    return accountsWhere(QStringLiteral("ORDER BY a.role, a.login_key"), {});
}

int Store::accountCount() {
    Rows rows = m_connection.run(QStringLiteral("SELECT COUNT(*) FROM accounts"));
    return rows.next() ? int(rows.integer(0)) : 0;
}

// The new password and the end of the account's sessions are one step, so whoever was logged in
// with the old one must log in again.
void Store::setPassword(qint64 account, const QString& passwordHash) {
    Transaction transaction(m_connection);
    m_connection.run(QStringLiteral("UPDATE accounts SET password_hash = ? WHERE id = ?"),
                     {passwordHash, account});
    m_connection.run(QStringLiteral("DELETE FROM sessions WHERE account_id = ?"), {account});
    transaction.commit();
}

void Store::setAdministratorPassword(const QString& passwordHash, qint64 now) {
    const QString login = QString::fromLatin1(Account::AdministratorLogin);
    // An administrator already there keeps the account and gets a new password through
    // setPassword(), which also ends the sessions; otherwise the account is created. Each branch
    // opens its own transaction, so none is opened here.
    if (const std::optional<Account> admin = account(login))
        return setPassword(admin->id, passwordHash);
    addAccount(login, passwordHash, Role::Administrator, Group::SiteItself, now);
}

bool Store::removeAccount(qint64 id) {
    Transaction transaction(m_connection);
    // Sessions go before the account they refer to, in the same transaction. The log keeps the
    // name, since addLog() copied it.
    m_connection.run(QStringLiteral("DELETE FROM sessions WHERE account_id = ?"), {id});
    const bool removed =
        m_connection.run(QStringLiteral("DELETE FROM accounts WHERE id = ?"), {id}).affected() == 1;
    transaction.commit();
    return removed;
}

void Store::addSession(const QString& tokenHash, qint64 account, qint64 expiresAt, qint64 now) {
    Transaction transaction(m_connection);
    // Each login clears out the expired sessions, so the table does not need a separate cleaning.
    // The boundary agrees with session(): one that expires exactly now is deleted here and refused
    // there.
    m_connection.run(QStringLiteral("DELETE FROM sessions WHERE expires_at <= ?"), {now});
    m_connection.run(QStringLiteral("INSERT INTO sessions (token_hash, account_id, expires_at) "
                                    "VALUES (?, ?, ?)"),
                     {tokenHash, account, expiresAt});
    transaction.commit();
}

// Reads the account itself through the join, so a changed role or group holds from the next
// request on. An unknown session and an expired one both give nullopt.
std::optional<Account> Store::session(const QString& tokenHash, qint64 now) {
    const QList<Account> list = accountsWhere(
        QStringLiteral("JOIN sessions s ON s.account_id = a.id WHERE s.token_hash = ? AND "
                       "s.expires_at > ?"),
        {tokenHash, now});
    if (list.isEmpty())
        return std::nullopt;
    return list.first();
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

// The total over all addresses, which admitLogin() compares with its second limit.
int Store::loginFailures(qint64 since) {
    Rows rows = m_connection.run(
        QStringLiteral("SELECT COUNT(*) FROM login_failures WHERE at >= ?"), {since});
    return rows.next() ? int(rows.integer(0)) : 0;
}

void Store::addLoginFailure(const QString& address, qint64 now) {
    Transaction transaction(m_connection);
    // Rows are kept for 24 hours, so a count with an older since finds no more than the last day
    // holds.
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

// Asks and records in one step: an admitted login is written down as a failure before its outcome
// is known, so parallel guesses cannot all pass on the same count. clearLoginFailures() is what
// takes the rows of an address away again. A refused login adds no row.
bool Store::admitLogin(const QString& address, qint64 now, qint64 since, int perAddress,
                       int forAll) {
    Transaction transaction(m_connection);
    // Every login counts against everyone's total: one writer at a time for all of them.
    if (!m_connection.dialect().lockClient.isEmpty())
        m_connection.run(m_connection.dialect().lockClient, {QStringLiteral("login")});
    const int here = loginFailures(address, since);
    // With perAddress at 5, five logins pass and the sixth finds 5 rows. The total for all applies
    // only to an address that already has a failure: however many there are elsewhere, a first
    // attempt from a new address goes through, and so a flood of guesses does not shut out
    // everyone.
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
    static const QStringList tables = {
        QStringLiteral("works"),          QStringLiteral("pictures"),
        QStringLiteral("announcements"),  QStringLiteral("sessions"),
        QStringLiteral("login_failures"), QStringLiteral("uploads"),
        QStringLiteral("settings"),       QStringLiteral("child_groups"),
        QStringLiteral("accounts"),       QStringLiteral("moderation_log")};
    // A table name cannot be bound as a value and is put into the SQL as text, so only names from
    // the list are let through; any other throws. A new table has to be added to the list before
    // it can be counted.
    if (!tables.contains(table))
        throw StoreError(QStringLiteral("Нет такой таблицы: %1").arg(table));
    Rows rows = m_connection.run(QStringLiteral("SELECT COUNT(*) FROM %1").arg(table));
    return rows.next() ? int(rows.integer(0)) : 0;
}

// Returns "ok", or the problems found joined with "; ". SQLite is also asked to check its own
// file; the two queries on works and pictures run on either engine.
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
        // The left join keeps works that have no matching picture row, and the NULL test counts
        // just those. The query after it looks the other way, for pictures whose work is gone.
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

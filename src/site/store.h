#pragma once
// Everything the site keeps, behind the operations its pages need. Each operation that writes is
// one transaction, so a killed process leaves a work either whole (its record and its pictures)
// or absent. Times are passed in (seconds since 1970), so tests can place them.
#include "site/database.h"
#include "site/group.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <optional>

namespace site {

enum class WorkKind { ChildWork = 1, Drawing = 2 };

struct Work {
    qint64 id = 0;
    WorkKind kind = WorkKind::ChildWork;
    qint64 group = Group::SiteItself;
    QString fileName; // as announced (children's works)
    QString child;    // as sent; pages show the first name only
    QString age;
    QString title; // a parent's drawing
    int width = 0;
    int height = 0;
    qint64 sentAt = 0;
    qint64 approvedAt = 0; // 0 while it waits
    bool approved() const { return approvedAt != 0; }
};

struct Picture {
    QByteArray image; // JPEG for a child's work, PNG for a drawing; no metadata
    QByteArray thumb;
    int width = 0;
    int height = 0;
};

enum class Role { Administrator = 1, Teacher = 2 };

// An adult who logs in on /admin: the administrator (everything) or a group's teacher (that
// group's works only).
struct Account {
    static constexpr const char* AdministratorLogin = "admin";
    static constexpr int MaxLoginChars = 40;

    qint64 id = 0;
    QString login;
    Role role = Role::Teacher;
    qint64 group = Group::SiteItself; // a teacher's group
    QString passwordHash;

    bool isAdministrator() const { return role == Role::Administrator; }
    // Whether the account may look at and decide on works of the group.
    bool mayModerate(qint64 workGroup) const { return isAdministrator() || workGroup == group; }
    // "Мария" and "мария" are one login.
    static QString loginKey(const QString& login) { return login.trimmed().toCaseFolded(); }
};

// Who did what the log keeps: an adult's account, or the parent through the work's own page.
struct Actor {
    qint64 account = 0;
    QString name;
    static Actor of(const Account& account) { return {account.id, account.login}; }
};

enum class LogAction { Approved = 1, Rejected = 2, Removed = 3, RemovedByParent = 4 };

struct LogEntry {
    qint64 id = 0;
    qint64 at = 0;
    QString who;
    LogAction action = LogAction::Approved;
    qint64 work = 0;
    qint64 group = Group::SiteItself;
    QString what; // "Маша, 5 лет", as the public pages show the work
};

class Store {
public:
    // Every group's works, where a list may hold them (the administrator's lists).
    static constexpr qint64 AnyGroup = -1;

    static constexpr qint64 AnnouncementSeconds = 30 * 60;
    static constexpr qint64 HourSeconds = 60 * 60;

    // Opens a connection; the schema must be there (migrate() once at start).
    explicit Store(const DatabaseAddress& address);
    // Brings the schema up to date (one transaction); throws core::Error.
    void migrate();
    Connection& connection() { return m_connection; }
    bool broken() const { return m_connection.broken(); }

    // Settings of the site (the version notice, the password hash); empty when unset.
    QString setting(const QString& key);
    void setSettings(const QList<std::pair<QString, QString>>& values);

    enum class Outcome {
        Done,
        NotAnnounced,    // no announcement of this name from this address in the last 30 min
        AlreadyReceived, // the name was uploaded before
        TooMany,         // the address reached its hourly limit
    };

    // Records the announcement of a picture to a group (again, if it is repeated before the
    // upload). The limits count per address and group: a class sends from one address.
    Outcome announce(const QString& address, qint64 group, const QString& fileName,
                     const QString& child, const QString& age, qint64 now,
                     int announcementsPerHour);
    // Before the decoder runs: whether an upload of fileName may come in (announced to this
    // group, not yet received, the address under the group's hourly limit). When it may, it is
    // counted against the limit in the same transaction, so parallel uploads cannot pass the
    // limit together; a picture refused later counts all the same (the decoder's time was
    // spent).
    Outcome admitUpload(const QString& address, qint64 group, const QString& fileName, qint64 now,
                        int uploadsPerHour);
    // Claims the announcement and stores the work and its pictures, all or nothing. The
    // receipt is the hash of the secret its sender gets for the work's own page.
    Outcome storeUpload(const QString& address, qint64 group, const QString& fileName,
                        const Picture& picture, qint64 now, const QString& receipt = QString(),
                        qint64* id = nullptr);
    // A parent's drawing (for the site's own pack): the site's hourly limit, counted as it is
    // checked.
    Outcome admitDrawing(const QString& address, qint64 now, int uploadsPerHour);
    // Stores a drawing unless maxWaiting drawings wait already; its id, or 0.
    qint64 storeDrawing(const QString& title, const Picture& picture, qint64 now,
                        int maxWaiting = 1000000);

    // Approved works of a kind in a group's gallery, newest approval first, after the newest
    // `skipped`: found by their rank, so every page costs what the first does.
    QList<Work> approved(WorkKind kind, qint64 group, qint64 skipped, int count);
    // Works waiting for an adult, oldest first, of a group or of AnyGroup.
    QList<Work> waiting(qint64 group, qint64 skipped, int count);
    int waitingCount(qint64 group);
    int waitingCount(WorkKind kind);
    std::optional<Work> work(qint64 id);
    // A child's work by its receipt: only with the hash of the secret its sender got.
    std::optional<Work> receiptWork(qint64 id, const QString& receipt);
    // A picture's bytes, whatever the state of its work.
    std::optional<QByteArray> picture(qint64 id, bool small);
    // A picture's bytes when its work is approved and in the group's gallery.
    std::optional<QByteArray> publicPicture(qint64 id, bool small, qint64 group);
    // The ids of the approved works of a kind in the site's own gallery, newest first (the
    // parents' pack).
    QList<qint64> approvedIds(WorkKind kind, int count);

    // Approves waiting works (one transaction, each approval logged); how many were waiting.
    bool approve(qint64 id, qint64 now, const Actor& actor = {});
    int approve(const QList<qint64>& ids, qint64 now, const Actor& actor = {});
    // Deletes works and their pictures, waiting (rejected) or approved (removed), in one
    // transaction, each logged; how many.
    bool remove(qint64 id, qint64 now = 0, const Actor& actor = {});
    int remove(const QList<qint64>& ids, qint64 now = 0, const Actor& actor = {});
    // The work's sender removes it through its own page: only with its receipt.
    bool removeByParent(qint64 id, const QString& receipt, qint64 now);
    // Every work of a kind that waits for an adult (what a flood of drawings leaves).
    int removeWaiting(WorkKind kind, qint64 now = 0, const Actor& actor = {});

    // What the adults did, newest first: of a group, or of AnyGroup.
    QList<LogEntry> log(qint64 group, qint64 skipped, int count);
    // The newest entry of the log (0 while it is empty): it moves with every decision.
    qint64 logGeneration();

    // Groups. A new group gets a fresh random code (its address).
    Group addGroup(const QString& name, int uploadsPerHour, qint64 now);
    QList<Group> groups();
    // By its code in any case, or by id.
    std::optional<Group> group(const QString& code);
    std::optional<Group> group(qint64 id);
    bool updateGroup(qint64 id, const QString& name, int uploadsPerHour);
    // Only a group without works and teachers goes; whether it went.
    bool removeGroup(qint64 id);

    // Accounts. addAccount is false when the login is taken.
    bool addAccount(const QString& login, const QString& passwordHash, Role role, qint64 group,
                    qint64 now);
    std::optional<Account> account(const QString& login);
    std::optional<Account> account(qint64 id);
    QList<Account> accounts();
    int accountCount();
    // A new password closes the account's sessions.
    void setPassword(qint64 account, const QString& passwordHash);
    // The administrator "admin", made when missing.
    void setAdministratorPassword(const QString& passwordHash, qint64 now);
    bool removeAccount(qint64 id);

    // The adults' sessions, by the hash of their secret.
    void addSession(const QString& tokenHash, qint64 account, qint64 expiresAt, qint64 now);
    std::optional<Account> session(const QString& tokenHash, qint64 now);
    void removeSession(const QString& tokenHash);
    void removeAllSessions();

    // Wrong passwords: since a time, from one address or from all.
    int loginFailures(const QString& address, qint64 since);
    int loginFailures(qint64 since);
    void addLoginFailure(const QString& address, qint64 now);
    void clearLoginFailures(const QString& address);
    // Whether a password may be tried from the address: fewer than perAddress wrong ones since
    // `since`, and while more than forAll came from everywhere, none from this address (many
    // addresses slow down to one guess each; an address that guessed nothing is never locked
    // out). An admitted try counts as wrong, in the same transaction, until
    // clearLoginFailures(): parallel tries cannot pass the limit together.
    bool admitLogin(const QString& address, qint64 now, qint64 since, int perAddress, int forAll);

    // Counts for checks and tests.
    int count(const QString& table);
    // "ok", or what the database's own check found.
    QString integrityCheck();

private:
    // Inside a transaction: the client's counts are this transaction's alone until its end.
    void lockClient(const QString& address);
    void lockGallery();
    // Counts an upload against the address's hour in the group, when it is under perHour.
    Outcome countWithin(const QString& address, qint64 group, qint64 now, int perHour);
    void renumberGallery(WorkKind kind, qint64 group, qint64 fromRank);
    // A work's record and its pictures, inside the caller's transaction; its id.
    qint64 insertWork(const Work& work, const Picture& picture, const QString& receipt);
    // Inside the caller's transaction: deletes the works, each logged as what it was.
    int removeLogged(const QList<qint64>& ids, qint64 now, const Actor& actor, bool byParent);
    void addLog(const Work& work, LogAction action, qint64 now, const Actor& actor);
    QList<Work> works(const QString& where, const QVariantList& values);
    QList<Account> accountsWhere(const QString& where, const QVariantList& values);
    QList<Group> groupsWhere(const QString& where, const QVariantList& values);

    Connection m_connection;
};

} // namespace site

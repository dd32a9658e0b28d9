#pragma once
// Everything the site keeps, behind the operations its pages need. Each operation that writes is
// one transaction, so a killed process leaves a work either whole (its record and its pictures)
// or absent. Times are passed in (seconds since 1970), so tests can place them.
#include "site/database.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <optional>

namespace site {

enum class WorkKind { ChildWork = 1, Drawing = 2 };

struct Work {
    qint64 id = 0;
    WorkKind kind = WorkKind::ChildWork;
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

class Store {
public:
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

    // Records the announcement of a picture (again, if it is repeated before the upload).
    Outcome announce(const QString& address, const QString& fileName, const QString& child,
                     const QString& age, qint64 now, int announcementsPerHour);
    // Before the decoder runs: whether an upload of fileName may come in (announced, not yet
    // received, the address under its hourly limit). When it may, it is counted against the
    // limit in the same transaction, so parallel uploads cannot pass the limit together; a
    // picture refused later counts all the same (the decoder's time was spent).
    Outcome admitUpload(const QString& address, const QString& fileName, qint64 now,
                        int uploadsPerHour);
    // Claims the announcement and stores the work and its pictures, all or nothing.
    Outcome storeUpload(const QString& address, const QString& fileName, const Picture& picture,
                        qint64 now, qint64* id = nullptr);
    // A parent's drawing: the same hourly limit as uploads, counted as it is checked.
    Outcome admitDrawing(const QString& address, qint64 now, int uploadsPerHour);
    // Stores a drawing unless maxWaiting drawings wait already; its id, or 0.
    qint64 storeDrawing(const QString& address, const QString& title, const Picture& picture,
                        qint64 now, int maxWaiting = 1000000);

    // Approved works of a kind, newest approval first, after the newest `skipped`: found by
    // their rank, so every page costs what the first does.
    QList<Work> approved(WorkKind kind, qint64 skipped, int count);
    // Works waiting for an adult, oldest first.
    QList<Work> waiting(int count);
    int waitingCount(WorkKind kind);
    std::optional<Work> work(qint64 id);
    // A picture's bytes; of approved works only unless anyState.
    std::optional<QByteArray> picture(qint64 id, bool small, bool anyState = false);
    // The ids of the approved drawings, newest first (the parents' pack).
    QList<qint64> approvedIds(WorkKind kind, int count);

    // Approves waiting works (one transaction); how many were waiting.
    bool approve(qint64 id, qint64 now);
    int approve(const QList<qint64>& ids, qint64 now);
    // Deletes works and their pictures, waiting or approved (one transaction); how many.
    bool remove(qint64 id);
    int remove(const QList<qint64>& ids);
    // Every work of a kind that waits for an adult (what a flood of drawings leaves).
    int removeWaiting(WorkKind kind);

    // The admin's sessions, by the hash of their secret.
    void addSession(const QString& tokenHash, qint64 expiresAt, qint64 now);
    bool hasSession(const QString& tokenHash, qint64 now);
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
    // Counts an upload against the address's hour, when the address is under perHour.
    Outcome countWithin(const QString& address, qint64 now, int perHour);
    void renumberGallery(WorkKind kind, qint64 fromRank);
    // A work's record and its pictures, inside the caller's transaction; its id.
    qint64 insertWork(WorkKind kind, const QString& fileName, const QString& child,
                      const QString& age, const QString& title, const Picture& picture, qint64 now);
    QList<Work> works(const QString& where, const QVariantList& values);

    Connection m_connection;
};

} // namespace site

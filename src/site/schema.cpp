#include "site/schema.h"

#include "site/database.h"

namespace site {

namespace {

const QString VersionTable =
    QStringLiteral("CREATE TABLE IF NOT EXISTS schema_version (version INTEGER NOT NULL)");

QString expand(QString statement, const Dialect& dialect) {
    return statement.replace(QLatin1String("{id}"), dialect.idColumn)
        .replace(QLatin1String("{blob}"), dialect.blob);
}

} // namespace

const std::vector<Migration>& Schema::migrations() {
    // Times are seconds since 1970 (UTC). A work is a child's picture (kind 1) or a parent's line
    // drawing (kind 2); approved_at stays empty while it waits for an adult.
    static const std::vector<Migration> list = {
        {1,
         {
             QStringLiteral("CREATE TABLE settings (key TEXT PRIMARY KEY, value TEXT NOT NULL)"),
             // One row per announced picture, kept an hour: the upload must come from the same
             // address within 30 minutes. The child's name leaves with the row.
             QStringLiteral("CREATE TABLE announcements (address TEXT NOT NULL, "
                            "file_name TEXT NOT NULL, child TEXT NOT NULL, age TEXT NOT NULL, "
                            "announced_at BIGINT NOT NULL, received_at BIGINT, "
                            "PRIMARY KEY (address, file_name))"),
             QStringLiteral("CREATE INDEX announcements_time ON announcements (announced_at)"),
             QStringLiteral("CREATE TABLE works (id {id}, kind INTEGER NOT NULL, "
                            "file_name TEXT NOT NULL, child TEXT NOT NULL, age TEXT NOT NULL, "
                            "title TEXT NOT NULL, width INTEGER NOT NULL, height INTEGER NOT NULL, "
                            "sent_at BIGINT NOT NULL, approved_at BIGINT)"),
             // A picture is received once, whichever address announces its name again.
             QStringLiteral("CREATE UNIQUE INDEX works_file_name ON works (file_name) "
                            "WHERE kind = 1"),
             QStringLiteral("CREATE INDEX works_gallery ON works (kind, approved_at, id) "
                            "WHERE approved_at IS NOT NULL"),
             QStringLiteral("CREATE INDEX works_waiting ON works (id) WHERE approved_at IS NULL"),
             // Apart from works, so the lists never read picture bytes.
             QStringLiteral("CREATE TABLE pictures (work_id BIGINT PRIMARY KEY, "
                            "image {blob} NOT NULL, thumb {blob} NOT NULL)"),
             // Every upload that reached the decoder, for the hourly limit per address.
             QStringLiteral("CREATE TABLE uploads (address TEXT NOT NULL, at BIGINT NOT NULL)"),
             QStringLiteral("CREATE INDEX uploads_address ON uploads (address, at)"),
             // Only a hash of each session's secret: the database alone opens no session.
             QStringLiteral("CREATE TABLE sessions (token_hash TEXT PRIMARY KEY, "
                            "expires_at BIGINT NOT NULL)"),
             QStringLiteral("CREATE TABLE login_failures (address TEXT NOT NULL, "
                            "at BIGINT NOT NULL)"),
             QStringLiteral("CREATE INDEX login_failures_address ON login_failures (address, at)"),
             QStringLiteral("CREATE INDEX login_failures_time ON login_failures (at)"),
         }},
        // The gallery's order as a rank without gaps (1 the oldest approval of a kind), so any
        // page is found by a seek instead of skipping the rows before it.
        {2,
         {
             QStringLiteral("ALTER TABLE works ADD COLUMN gallery_rank BIGINT"),
             QStringLiteral("UPDATE works SET gallery_rank = ranked.n FROM (SELECT id, "
                            "ROW_NUMBER() OVER (PARTITION BY kind ORDER BY approved_at, id) AS n "
                            "FROM works WHERE approved_at IS NOT NULL) AS ranked "
                            "WHERE works.id = ranked.id"),
             QStringLiteral("DROP INDEX works_gallery"),
             QStringLiteral("CREATE INDEX works_gallery ON works (kind, gallery_rank) "
                            "WHERE gallery_rank IS NOT NULL"),
             QStringLiteral("CREATE INDEX works_waiting_kind ON works (kind, id) "
                            "WHERE approved_at IS NULL"),
         }},
        // Groups with their own address and gallery; adults' accounts with a role (the one
        // password so far becomes the administrator "admin"); a work's receipt (the hash of the
        // secret its sender got); the log of what the adults did.
        {3,
         {
             QStringLiteral("CREATE TABLE child_groups (id {id}, code TEXT NOT NULL, "
                            "name TEXT NOT NULL, uploads_per_hour INTEGER NOT NULL, "
                            "created_at BIGINT NOT NULL)"),
             QStringLiteral("CREATE UNIQUE INDEX child_groups_code ON child_groups (code)"),
             // login_key is the login in case-folded form: "Мария" and "мария" are one teacher.
             QStringLiteral("CREATE TABLE accounts (id {id}, login TEXT NOT NULL, "
                            "login_key TEXT NOT NULL, password_hash TEXT NOT NULL, "
                            "role INTEGER NOT NULL, group_id BIGINT NOT NULL, "
                            "created_at BIGINT NOT NULL)"),
             QStringLiteral("CREATE UNIQUE INDEX accounts_login ON accounts (login_key)"),
             QStringLiteral("INSERT INTO accounts (login, login_key, password_hash, role, "
                            "group_id, created_at) SELECT 'admin', 'admin', value, 1, 0, 0 "
                            "FROM settings WHERE key = 'admin_password' AND value <> ''"),
             QStringLiteral("DELETE FROM settings WHERE key = 'admin_password'"),
             QStringLiteral("ALTER TABLE sessions ADD COLUMN account_id BIGINT NOT NULL DEFAULT 0"),
             // Who was logged in stays logged in, as the administrator they were.
             QStringLiteral("UPDATE sessions SET account_id = COALESCE((SELECT id FROM accounts "
                            "WHERE login_key = 'admin'), 0)"),
             QStringLiteral("ALTER TABLE works ADD COLUMN group_id BIGINT NOT NULL DEFAULT 0"),
             QStringLiteral("ALTER TABLE works ADD COLUMN receipt TEXT NOT NULL DEFAULT ''"),
             QStringLiteral("DROP INDEX works_gallery"),
             QStringLiteral("CREATE INDEX works_gallery ON works (kind, group_id, gallery_rank) "
                            "WHERE gallery_rank IS NOT NULL"),
             QStringLiteral("CREATE INDEX works_waiting_group ON works (group_id, id) "
                            "WHERE approved_at IS NULL"),
             QStringLiteral(
                 "ALTER TABLE announcements ADD COLUMN group_id BIGINT NOT NULL DEFAULT 0"),
             QStringLiteral("ALTER TABLE uploads ADD COLUMN group_id BIGINT NOT NULL DEFAULT 0"),
             QStringLiteral("DROP INDEX uploads_address"),
             QStringLiteral("CREATE INDEX uploads_address ON uploads (address, group_id, at)"),
             // Every upload clears the counts older than an hour: found by their time, not by
             // a scan of the hour's uploads.
             QStringLiteral("CREATE INDEX uploads_time ON uploads (at)"),
             // The work is described as the public pages show it (first name, age), so the
             // log says which work it was after the work is gone.
             QStringLiteral("CREATE TABLE moderation_log (id {id}, at BIGINT NOT NULL, "
                            "account_id BIGINT NOT NULL, who TEXT NOT NULL, "
                            "action INTEGER NOT NULL, work_id BIGINT NOT NULL, "
                            "group_id BIGINT NOT NULL, work TEXT NOT NULL)"),
             QStringLiteral("CREATE INDEX moderation_log_group ON moderation_log (group_id, id)"),
         }},
    };
    return list;
}

int Schema::latestVersion() {
    return migrations().back().version;
}

int Schema::version(Connection& connection) {
    connection.exec(VersionTable);
    Rows rows = connection.run(QStringLiteral("SELECT MAX(version) FROM schema_version"));
    return rows.next() ? int(rows.integer(0)) : 0;
}

void Schema::migrate(Connection& connection, int upTo) {
    const Dialect& dialect = connection.dialect();
    Transaction transaction(connection);
    if (!dialect.lockSchema.isEmpty())
        connection.exec(dialect.lockSchema);
    const int current = version(connection);
    if (current > latestVersion())
        throw core::Error(QStringLiteral("База данных записана более новой версией сайта (схема "
                                         "%1, эта версия знает схемы до %2)")
                              .arg(current)
                              .arg(latestVersion()));
    for (const Migration& migration : migrations()) {
        if (migration.version <= current || (upTo >= 0 && migration.version > upTo))
            continue;
        for (const QString& statement : migration.statements)
            connection.exec(expand(statement, dialect));
        connection.exec(QStringLiteral("DELETE FROM schema_version"));
        connection.run(QStringLiteral("INSERT INTO schema_version (version) VALUES (?)"),
                       {migration.version});
    }
    transaction.commit();
}

} // namespace site

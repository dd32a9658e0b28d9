#pragma once
// The tables of the site, versioned: each start brings an older database up to date in one
// transaction, and refuses one written by a newer site.
#include <QStringList>
#include <vector>

namespace site {

class Connection;

struct Migration {
    int version;
    // In the SQL both engines share; "{id}" and "{blob}" stand for the words that differ.
    QStringList statements;
};

class Schema {
public:
    static const std::vector<Migration>& migrations();
    static int latestVersion();
    // The version the database is at (0 when it has no tables yet).
    static int version(Connection& connection);
    // Applies what is missing, up to a version (the latest unless told); throws core::Error
    // (nothing changed) on a failure or a database from a newer site.
    static void migrate(Connection& connection, int upTo = -1);
};

} // namespace site

#pragma once
// How the site is started: from its command line, with defaults that serve a family on one
// computer (SQLite in the user's data folder, 127.0.0.1:8080).
#include "site/database.h"

#include <QStringList>

namespace site {

struct SiteOptions {
    QString dataFolder; // the database file and the pack folder, unless named apart
    DatabaseAddress database;
    QString packFolder;
    QString listen = QStringLiteral("127.0.0.1");
    int port = 8080; // 0: any free port (the address is printed)
    int threads = 16;
    // Proxies whose X-Forwarded-For and X-Forwarded-Proto are believed.
    QStringList trustedProxies;
    int uploadsPerHour = 30;
    // Megabytes of approved works' pictures held in memory (0: none).
    int pictureCacheMegabytes = 64;
    // A client that makes the site wait longer than this beyond what its bytes justify (8 KB/s)
    // is cut off, so a slow one cannot hold a thread.
    int slowClientSeconds = 10;
    // Open connections at most: from one client address (an IPv6 /64; a trusted proxy is not
    // limited), and in all.
    int connectionsPerAddress = 256;
    int connections = 16384;
    // Share the port with other programs that ask for the same (SO_REUSEPORT).
    bool reusePort = false;
    bool setPassword = false;

    // Throws core::Error with a Russian text for a bad option. --help and --version print and
    // exit the process, as command-line programs do.
    static SiteOptions parse(const QStringList& arguments);
};

} // namespace site

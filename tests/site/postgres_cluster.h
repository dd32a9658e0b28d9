#pragma once
// A private PostgreSQL cluster for the tests: initdb and pg_ctl in a temporary folder, listening
// on 127.0.0.1 only, with a fresh database for each test. PostgreSQL refuses to run as root, so
// under root (CI) the cluster runs as the system user "postgres" (or "nobody"). One cluster per
// test process, stopped when the process ends.
#include "site/database.h"

#include <QDir>
#include <QProcess>
#include <QTcpServer>
#include <QTemporaryDir>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <pwd.h>
#include <unistd.h>

class PostgresCluster {
public:
    // The cluster of this process, started on first use; nullptr when PostgreSQL cannot start
    // here (whyNot() says why).
    static PostgresCluster* shared() {
        static std::unique_ptr<PostgresCluster> cluster = [] {
            auto c = std::unique_ptr<PostgresCluster>(new PostgresCluster);
            if (!c->start()) {
                reason() = c->m_problem;
                c.reset();
            }
            return c;
        }();
        return cluster.get();
    }
    static QString whyNot() { return reason(); }

    // A new empty database of the cluster.
    site::DatabaseAddress createDatabase() {
        const QString name = QStringLiteral("t%1").arg(++m_databases);
        {
            site::Connection admin(site::DatabaseAddress::parse(url(QStringLiteral("postgres"))));
            admin.exec(QStringLiteral("CREATE DATABASE %1").arg(name));
        }
        return site::DatabaseAddress::parse(url(name));
    }
    QString url(const QString& database) const {
        return QStringLiteral("postgresql://site@127.0.0.1:%1/%2").arg(m_port).arg(database);
    }

    // Stops the server and starts it again on the same port: every connection to it is lost.
    bool restart() {
        return run({m_bin + QStringLiteral("/pg_ctl"), QStringLiteral("-D"), m_data,
                    QStringLiteral("-m"), QStringLiteral("fast"), QStringLiteral("-w"),
                    QStringLiteral("-t"), QStringLiteral("120"), QStringLiteral("restart")});
    }

    // Runs at the process's end, after the application object: a plain shell command, no Qt.
    ~PostgresCluster() {
        if (!m_started)
            return;
        const QString as =
            m_user.isEmpty() ? QString() : QStringLiteral("runuser -u %1 -- ").arg(m_user);
        const QByteArray command = (as + QStringLiteral("'%1/pg_ctl' -D '%2' -m immediate -w stop "
                                                        ">/dev/null 2>&1")
                                             .arg(m_bin, m_data))
                                       .toLocal8Bit();
        if (std::system(command.constData()) != 0)
            std::fprintf(stderr, "the test's PostgreSQL did not stop: %s\n", command.constData());
    }

private:
    static QString& reason() {
        static QString text;
        return text;
    }

    PostgresCluster() = default;

    // The newest installed server's programs.
    static QString binFolder() {
        const QStringList versions = QDir(QStringLiteral("/usr/lib/postgresql"))
                                         .entryList(QDir::Dirs | QDir::NoDotAndDotDot);
        QString best;
        int bestVersion = 0;
        for (const QString& v : versions)
            if (v.toInt() > bestVersion &&
                QFile::exists(QStringLiteral("/usr/lib/postgresql/%1/bin/initdb").arg(v))) {
                bestVersion = v.toInt();
                best = QStringLiteral("/usr/lib/postgresql/%1/bin").arg(v);
            }
        return best;
    }

    // Runs a PostgreSQL program as the cluster's user; its output, or nothing on failure.
    bool run(const QStringList& command, QString* output = nullptr) {
        QStringList full = command;
        if (!m_user.isEmpty())
            full = QStringList{QStringLiteral("runuser"), QStringLiteral("-u"), m_user,
                               QStringLiteral("--")} +
                   command;
        QProcess process;
        process.setProcessChannelMode(QProcess::MergedChannels);
        process.setWorkingDirectory(m_dir.path());
        process.start(full.first(), full.mid(1));
        const bool ok = process.waitForFinished(180000) &&
                        process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
        if (output)
            *output = QString::fromLocal8Bit(process.readAll());
        return ok;
    }

    bool start() {
        m_bin = binFolder();
        if (m_bin.isEmpty()) {
            m_problem =
                QStringLiteral("PostgreSQL is not installed (scripts/setup.sh installs it)");
            return false;
        }
        if (!m_dir.isValid()) {
            m_problem = QStringLiteral("no temporary folder");
            return false;
        }
        if (geteuid() == 0) {
            // The server refuses root: the folder goes to a system user that runs it.
            for (const char* candidate : {"postgres", "nobody"})
                if (const passwd* user = getpwnam(candidate)) {
                    m_user = QString::fromLatin1(candidate);
                    if (chown(QFile::encodeName(m_dir.path()).constData(), user->pw_uid,
                              user->pw_gid) != 0) {
                        m_problem = QStringLiteral("cannot give the folder to %1").arg(m_user);
                        return false;
                    }
                    break;
                }
            if (m_user.isEmpty()) {
                m_problem = QStringLiteral("running as root and no user to run PostgreSQL as");
                return false;
            }
        }
        m_data = m_dir.path() + QStringLiteral("/data");
        QString output;
        if (!run({m_bin + QStringLiteral("/initdb"), QStringLiteral("-D"), m_data,
                  QStringLiteral("-U"), QStringLiteral("site"), QStringLiteral("-A"),
                  QStringLiteral("trust"), QStringLiteral("-E"), QStringLiteral("UTF8"),
                  QStringLiteral("--locale=C"), QStringLiteral("--no-sync")},
                 &output)) {
            m_problem = QStringLiteral("initdb failed: %1").arg(output.right(800));
            return false;
        }
        // Ports are tried until one is free when the server starts.
        for (int attempt = 0; attempt < 5 && !m_started; ++attempt) {
            QTcpServer probe;
            probe.listen(QHostAddress::LocalHost);
            m_port = probe.serverPort();
            probe.close();
            const QString options =
                QStringLiteral("-p %1 -h 127.0.0.1 -k %2 -c fsync=off -c full_page_writes=off "
                               "-c synchronous_commit=off -c max_connections=200 "
                               "-c shared_buffers=32MB")
                    .arg(m_port)
                    .arg(m_dir.path());
            m_started = run({m_bin + QStringLiteral("/pg_ctl"), QStringLiteral("-D"), m_data,
                             QStringLiteral("-l"), m_dir.path() + QStringLiteral("/server.log"),
                             QStringLiteral("-o"), options, QStringLiteral("-w"),
                             QStringLiteral("-t"), QStringLiteral("120"), QStringLiteral("start")},
                            &output);
        }
        if (!m_started) {
            QFile log(m_dir.path() + QStringLiteral("/server.log"));
            log.open(QIODevice::ReadOnly);
            m_problem =
                QStringLiteral("pg_ctl start failed: %1 %2")
                    .arg(output.right(400), QString::fromLocal8Bit(log.readAll().right(800)));
        }
        return m_started;
    }

    QTemporaryDir m_dir{QDir::tempPath() + QStringLiteral("/raskraska-pg-XXXXXX")};
    QString m_bin;
    QString m_data;
    QString m_user;
    QString m_problem;
    int m_port = 0;
    int m_databases = 0;
    bool m_started = false;
};

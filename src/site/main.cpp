// raskraska-site: the product web site of the colouring book.
#include "core/version.h"
#include "site/auth.h"
#include "site/site.h"
#include "site/store.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QLibraryInfo>
#include <QTranslator>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <iostream>
#include <malloc.h>
#include <mutex>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <termios.h>
#include <thread>
#include <unistd.h>

namespace {

void say(const QString& text) {
    std::fprintf(stderr, "%s\n", text.toUtf8().constData());
}

// One line of standard input; on a terminal without echo.
std::string readSecret(const char* prompt) {
    const bool terminal = isatty(STDIN_FILENO);
    termios saved{};
    if (terminal) {
        std::fprintf(stderr, "%s", prompt);
        tcgetattr(STDIN_FILENO, &saved);
        termios quiet = saved;
        quiet.c_lflag &= tcflag_t(~ECHO);
        tcsetattr(STDIN_FILENO, TCSANOW, &quiet);
    }
    std::string line;
    std::getline(std::cin, line);
    if (terminal) {
        tcsetattr(STDIN_FILENO, TCSANOW, &saved);
        std::fprintf(stderr, "\n");
    }
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
    return line;
}

int setPassword(const site::SiteOptions& options) {
    const std::string password = readSecret("Новый пароль администратора: ");
    if (isatty(STDIN_FILENO) && readSecret("Еще раз: ") != password) {
        say(QStringLiteral("Пароли не совпали, ничего не изменено."));
        return 1;
    }
    if (QString::fromStdString(password).size() < site::auth::MinPasswordLength) {
        say(QStringLiteral("Пароль слишком короткий: нужно не меньше %1 знаков.")
                .arg(site::auth::MinPasswordLength));
        return 1;
    }
    site::Store store(options.database);
    store.migrate();
    store.setAdministratorPassword(site::auth::hashPassword(QByteArray::fromStdString(password)),
                                   QDateTime::currentSecsSinceEpoch());
    // A new password closes every open session.
    store.removeAllSessions();
    say(QStringLiteral("Пароль администратора «%1» сохранен (%2).")
            .arg(QLatin1String(site::Account::AdministratorLogin), options.database.display()));
    return 0;
}

// A damaged picture makes Qt's image readers warn; a flood of them must not fill the log. The
// warnings are counted, and a line a minute at most says how many came, with the last one.
void countWarnings(QtMsgType type, const QMessageLogContext&, const QString& message) {
    if (type == QtCriticalMsg || type == QtFatalMsg) {
        say(message);
        return;
    }
    static std::mutex mutex;
    static qint64 counted = 0;
    static std::chrono::steady_clock::time_point last{};
    std::lock_guard lock(mutex);
    ++counted;
    const auto now = std::chrono::steady_clock::now();
    if (now - last < std::chrono::minutes(1) && last != std::chrono::steady_clock::time_point{})
        return;
    say(QStringLiteral("raskraska-site: предупреждений библиотек за минуту: %1 (последнее: %2)")
            .arg(counted)
            .arg(message.left(200)));
    counted = 0;
    last = now;
}

// Every connection is a descriptor: as many as the system lets this process have, less a
// reserve for the database, the pack files and the log.
int connectionsAllowed() {
    rlimit limit{};
    if (getrlimit(RLIMIT_NOFILE, &limit) != 0)
        return 1000;
    limit.rlim_cur = limit.rlim_max;
    setrlimit(RLIMIT_NOFILE, &limit);
    getrlimit(RLIMIT_NOFILE, &limit);
    constexpr rlim_t reserve = 256;
    return limit.rlim_cur > 2 * reserve ? int(std::min<rlim_t>(limit.rlim_cur - reserve, 1000000))
                                        : int(limit.rlim_cur / 2);
}

QString siteAddress(const site::SiteOptions& options, int port) {
    const QString host = options.listen.contains(QLatin1Char(':'))
                             ? QStringLiteral("[%1]").arg(options.listen)
                             : options.listen;
    return QStringLiteral("http://%1:%2/").arg(host).arg(port);
}

} // namespace

int main(int argc, char** argv) {
    // The database holds the children's names and pictures not yet public: only the site's own
    // user may read what it writes.
    umask(0077);
    // Every upload decodes into buffers of a few megabytes. glibc would map and unmap each one
    // afresh (a page fault for every 4 KB of every picture); kept in the heap they are reused.
    mallopt(M_MMAP_THRESHOLD, 32 * 1024 * 1024);
    mallopt(M_TRIM_THRESHOLD, 128 * 1024 * 1024);
    // Signals are taken by one thread that stops the server; every thread made later inherits
    // the mask, so none is interrupted in the middle of a request.
    sigset_t stopping;
    sigemptyset(&stopping);
    for (const int signal : {SIGTERM, SIGINT, SIGHUP})
        sigaddset(&stopping, signal);
    pthread_sigmask(SIG_BLOCK, &stopping, nullptr);
    std::signal(SIGPIPE, SIG_IGN);

    qInstallMessageHandler(countWarnings);
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("raskraska-site"));
    QCoreApplication::setApplicationVersion(core::programVersion());
    // The site speaks Russian whatever the server's locale: Qt's own lines of --help too
    // ("Использование:", "Параметры:"), from Debian's qt6-translations-l10n.
    QTranslator qtRussian;
    if (qtRussian.load(QStringLiteral("qtbase_ru"),
                       QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QCoreApplication::installTranslator(&qtRussian);
    try {
        const site::SiteOptions options = site::SiteOptions::parse(app.arguments());
        if (options.setPassword)
            return setPassword(options);
        {
            site::Store store(options.database);
            store.migrate();
        }
        QDir().mkpath(options.packFolder);
        site::SiteOptions serving = options;
        serving.connections = std::min(serving.connections, connectionsAllowed());
        site::Site site(serving);
        QString problem;
        const int port = site.bind(&problem);
        if (port < 0) {
            say(problem);
            return 1;
        }
        std::printf("Сайт работает: %s\n", siteAddress(options, port).toUtf8().constData());
        std::printf("База: %s\nРаскраски (*.pak) из папки: %s\n",
                    options.database.display().toUtf8().constData(),
                    options.packFolder.toUtf8().constData());
        std::fflush(stdout);
        std::atomic<bool> ended{false};
        std::thread waiter([&site, &stopping, &ended] {
            int signal = 0;
            sigwait(&stopping, &signal);
            // Until run() has returned: a signal in the instant before the server began to
            // listen would otherwise be lost.
            while (!ended) {
                site.stop();
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
            }
        });
        site.run();
        ended = true;
        kill(getpid(), SIGTERM); // ends the waiter when the server stopped on its own
        waiter.join();
        return 0;
    } catch (const core::Error& error) {
        say(error.detail().isEmpty() ? error.text()
                                     : QStringLiteral("%1 (%2)").arg(error.text(), error.detail()));
        return 1;
    }
}

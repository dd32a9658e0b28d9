#pragma once
// "/admin": where an adult looks at what was sent and decides what the site shows. The login
// is the password set with --set-password; the session cookie is HttpOnly and SameSite=Strict;
// every form carries a token derived from the session (the login form one from its own cookie);
// after repeated wrong passwords logins are refused for a while.
#include "site/store.h"

#include <QByteArray>
#include <QList>
#include <httplib.h>

namespace site {

class SiteContext;

namespace admin {

inline constexpr const char* SessionCookie = "raskraska_session";
inline constexpr const char* LoginCookie = "raskraska_login";
inline constexpr int SessionSeconds = 12 * 60 * 60;
inline constexpr int LockSeconds = 15 * 60;
// Wrong passwords within LockSeconds that lock out one address, and everyone.
inline constexpr int FailuresPerAddress = 5;
inline constexpr int FailuresForAll = 30;
inline constexpr int ListPage = 48;

// The settings key of the admin's password hash.
inline const QString PasswordKey = QStringLiteral("admin_password");

struct Dashboard {
    QList<Work> waiting;
    QList<Work> works;    // approved children's works, a page of them
    QList<Work> drawings; // approved drawings
    int page = 1;
    bool hasNext = false;
    QString version, versionDate, versionChanges, download;
    QString problem; // why the last form was refused
};

QByteArray loginPage(const QByteArray& formToken, const QString& problem);
QByteArray noPasswordPage();
QByteArray dashboardPage(const Dashboard& dashboard, const QByteArray& formToken);

void route(httplib::Server& server, SiteContext& context);

} // namespace admin
} // namespace site

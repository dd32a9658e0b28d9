#pragma once
// "/admin": where an adult looks at what was sent and decides what the site shows. The login
// is the password set with --set-password; the session cookie is HttpOnly and SameSite=Strict;
// every form carries a token derived from the session (the login form one from its own cookie);
// after repeated wrong passwords logins are refused for a while. Every handler but the login
// sits behind one gate that checks the session (and a form's token); the pages are in
// admin_views.
#include "site/router.h"
#include <QString>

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

void route(Router& router, SiteContext& context);

} // namespace admin
} // namespace site

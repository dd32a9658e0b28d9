#pragma once
// "/admin": where the adults look at what was sent and decide what the site shows. Each adult
// has an account: the administrator "admin" (its password set with --set-password) may do
// everything; a group's teacher, made by the administrator, sees and decides on that group's
// works only. The session cookie is HttpOnly and SameSite=Strict; every form carries a token
// derived from the session (the login form one from its own cookie); after repeated wrong
// passwords logins from an address are refused for a while. Every handler but the login sits
// behind one gate that checks the session (and a form's token); what an account may do is
// checked there and by each action. Every decision on a work is logged. The pages are in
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
// Works on a page of a tab: a class of a kindergarten.
inline constexpr int ListPage = 30;
inline constexpr int LogPage = 100;
// Works one form may decide on at once.
inline constexpr int MaxTicked = 500;

void route(Router& router, SiteContext& context);

} // namespace admin
} // namespace site

#pragma once
// What the adults see on /admin: the login, the note that no password is set, and the dashboard
// with its tabs: the works that wait (a class at a time: ticked on a page, approved or rejected
// at once), the works on the site, the log of what was done, and for the administrator the
// groups with their teachers and the site's own settings. Every form carries the session's
// token; no page needs a script, and every control is reached with the keyboard.
#include "site/pagination.h"
#include "site/store.h"

#include <QByteArray>
#include <QHash>
#include <QList>

namespace site::admin {

// Which tab of the dashboard, for which group, which page: what the query says, and what a form
// sends back so its answer returns to where it was.
struct Place {
    enum class Show { Waiting, Public, Log, Groups, Site };
    Show show = Show::Waiting;
    qint64 group = Store::AnyGroup; // one group's (0: the site's own), or every group's
    int page = 1;
    bool tickAll = false; // the works of the page shown ticked

    // "admin?show=public&group=3", with the page when it is past the first.
    QString address(bool withPage = true) const;
};

struct Dashboard {
    Account account;
    Place place;
    QString siteAddress; // "https://example.ru", for the groups' addresses the program takes
    QList<Group> groups; // every group (the administrator) or the teacher's own
    Pagination pagination;
    int waitingCount = 0; // of the place's group(s), all of them
    QList<Work> works;    // the page of the tab: waiting, or on the site
    QList<LogEntry> log;  // the tab's page, or the latest beside the waiting works
    // The administrator's tabs.
    QList<Account> accounts;
    QHash<qint64, int> waitingByGroup;
    QList<Work> drawings; // approved parents' drawings
    int waitingDrawings = 0;
    QString version, versionDate, versionChanges, download;
    QString problem; // why the last form was refused
    QString notice;  // what the last form did
};

QByteArray loginPage(const QByteArray& formToken, const QString& problem, bool askLogin);
QByteArray noPasswordPage();
QByteArray dashboardPage(const Dashboard& dashboard, const QByteArray& formToken);

} // namespace site::admin

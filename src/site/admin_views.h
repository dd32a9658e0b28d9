#pragma once
// What the adult sees on /admin: the login, the note that no password is set, and the dashboard
// (what waits, what is public, the new-version form). Every form carries the session's token.
#include "site/pagination.h"
#include "site/store.h"

#include <QByteArray>
#include <QList>

namespace site::admin {

struct Dashboard {
    QList<Work> waiting;
    int waitingDrawings = 0; // of all that wait, not only those shown
    QList<Work> works;       // approved children's works, a page of them
    QList<Work> drawings;    // approved drawings
    Pagination pagination;
    QString version, versionDate, versionChanges, download;
    QString problem; // why the last form was refused
};

QByteArray loginPage(const QByteArray& formToken, const QString& problem);
QByteArray noPasswordPage();
QByteArray dashboardPage(const Dashboard& dashboard, const QByteArray& formToken);

} // namespace site::admin

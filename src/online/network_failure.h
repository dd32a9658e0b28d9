#pragma once
// What went wrong on the way to the site, in our own Russian words for the user; the network
// library's (English) text is only ever a detail.
#include <QString>

class QNetworkReply;

namespace online {

// The host of the reply's address, as one short plain line.
QString shownHost(const QNetworkReply& reply);

// A connection that failed (refused, no such host, cut, a bad redirect, a proxy), as a phrase:
// "нет связи с сайтом example.org: он не принимает соединения".
QString connectionFailure(const QNetworkReply& reply);

// The HTTP status of a reply, 0 when there is none.
int httpStatus(const QNetworkReply& reply);

// A limit as the user reads it: whole minutes, or seconds.
QString shownDuration(int ms);

} // namespace online

#pragma once
// What families see, built from the data and nothing else: the home page, the children's works,
// a work's own page, the page packs, the form for a parent's drawing, the messages, and the two
// lists programs read (/packs.json, /version.json).
#include "site/html.h"
#include "site/pack_shelf.h"
#include "site/pagination.h"
#include "site/store.h"

#include <QByteArray>
#include <QList>

namespace site::family {

inline constexpr int WorksPerPage = 24;
inline constexpr int MaxTitleChars = 60;
// Parents' drawings waiting for an adult, at most: more are refused until some are looked at.
inline constexpr int MaxWaitingDrawings = 500;

QByteArray homePage(const QList<Work>& latest);
QByteArray galleryPage(const QList<Work>& works, const Pagination& pagination);
QByteArray workPage(const Work& work);
QByteArray packsPage(const QList<PackInfo>& packs);
QByteArray drawingForm(const QString& problem = QString(), const QString& title = QString());
QByteArray drawingThanks(const QString& title);
// A page saying why something is not there or not accepted; text may hold a link of ours.
QByteArray messagePage(const QString& title, const html::Markup& text);

// What programs read: the packs with their addresses relative to the site's address.
QByteArray packsJson(const QList<PackInfo>& packs);
// Empty when the site's owner has not set a version.
QByteArray versionJson(const QString& version, const QString& date, const QString& changes,
                       const QString& download);

} // namespace site::family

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

// At the site's root, or a group's own (its name on its pages).
QByteArray homePage(const QList<Work>& latest, const Group& group);
QByteArray galleryPage(const QList<Work>& works, const Pagination& pagination, const Group& group);
QByteArray workPage(const Work& work);
// A child's work as its sender sees it through the receipt ("w/ID?k=SECRET"): whether it waits
// or is shown, and the way to remove it; the question before removing; the page after.
QByteArray receiptPage(const Work& work, const QByteArray& secret);
QByteArray removalQuestion(const Work& work, const QByteArray& secret);
QByteArray removedPage();
QByteArray packsPage(const QList<PackInfo>& packs);
QByteArray drawingForm(const QString& problem = QString(), const QString& title = QString());
QByteArray drawingThanks(const QString& title);
// A page saying why something is not there or not accepted; text may hold a link of ours.
QByteArray messagePage(const QString& title, const html::Markup& text, int depth = 0);

// What programs read: the packs with their addresses relative to the site's address.
QByteArray packsJson(const QList<PackInfo>& packs);
// Empty when the site's owner has not set a version.
QByteArray versionJson(const QString& version, const QString& date, const QString& changes,
                       const QString& download);

} // namespace site::family

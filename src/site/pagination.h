#pragma once
// A list shown a page at a time, newest first: the page a visitor asked for ("?page=N"), whether
// an older page follows, and the links between them. Every list of the site pages this way.
#include "site/html.h"

#include <QList>
#include <httplib.h>

namespace site {

struct Pagination {
    static constexpr int MaxPage = 1000000;

    int page = 1;
    int perPage = 24;
    bool hasNext = false;
    // What the links say: a list of the newest first goes back in time page by page.
    bool oldestFirst = false;

    // The page in the query's "page" (1 when it is missing, repeated or not a number).
    static Pagination fromQuery(const httplib::Request& req, int perPage);

    // Items to ask the store for: one more than a page shows, to learn whether another follows.
    int fetchCount() const { return perPage + 1; }
    // Counted from the newest: how many items come before this page.
    qint64 skipped() const { return qint64(page - 1) * perPage; }
    // Takes what the store gave (up to fetchCount()) down to one page, noting whether more came.
    template <typename T> void keep(QList<T>& items) {
        hasNext = items.size() > perPage;
        if (hasNext)
            items.resize(perPage);
    }

    // Links to the newer and the older page ("baby.php?page=2", "admin?show=log&page=2");
    // nothing when everything fits on the first page.
    html::Markup links(const QString& address) const;
};

} // namespace site

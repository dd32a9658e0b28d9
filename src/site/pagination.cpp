/*
 * Turns a request's page number into a bounded Pagination and draws the links around that page.
 * keep() has to settle hasNext before links() is called, or the link onward is missing.
 */
#include "site/pagination.h"

#include "site/http_util.h"

#include <algorithm>

namespace site {

Pagination Pagination::fromQuery(const httplib::Request& req, int perPage) {
    Pagination pagination;
    pagination.perPage = perPage;
    const std::optional<std::string> asked = http::single(req, "page");
    const qint64 number = asked ? http::positiveNumber(*asked) : 1;
    // Clamped while still 64-bit, so narrowing to int cannot overflow: a number of 5000000000
    // becomes 1000000, and 0 becomes 1.
    pagination.page = int(std::clamp<qint64>(number, 1, MaxPage));
    return pagination;
}

html::Markup Pagination::links(const QString& address) const {
    using html::Markup;
    // A page past the end still gets its link back; only page 1 can go without links.
    if (page <= 1 && !hasNext)
        return {};
    // The address may carry a query of its own ("admin?show=log").
    const QString join =
        address.contains(QLatin1Char('?')) ? QStringLiteral("&page=") : QStringLiteral("?page=");
    const auto link = [&](int to, const char* text) {
        return Markup::fill("<a class=\"button quiet\" href=\"%1%2\">%3</a>", address + join, to,
                            QString::fromUtf8(text));
    };
    const Markup none = Markup::literal("<span></span>");
    return Markup::fill("<nav class=\"pager\">%1<span>Страница %2</span>%3</nav>",
                        page > 1 ? link(page - 1, oldestFirst ? "← Назад" : "← Новее") : none, page,
                        hasNext ? link(page + 1, oldestFirst ? "Дальше →" : "Раньше →") : none);
}

} // namespace site

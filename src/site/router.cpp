/*
 * Keeps the routes in the order they were added, and the first that fits wins. Add all of them
 * before serving: find() returns a pointer into the table, which a later add() may move.
 */
#include "site/router.h"

namespace site {

void Router::Get(const std::string& pattern, Handler handler, Reach reach) {
    add("GET", pattern, std::move(handler), reach);
}

void Router::Post(const std::string& pattern, Handler handler, Reach reach) {
    add("POST", pattern, std::move(handler), reach);
}

void Router::add(const char* method, const std::string& pattern, Handler handler, Reach reach) {
    Route route;
    route.method = method;
    // A dot does not make an expression: "/write_image.php" is compared literally.
    if (pattern.find_first_of("\\()[]{}*+?|^$") == std::string::npos)
        route.literal = pattern;
    else
        route.pattern = std::regex(pattern);
    route.reach = reach;
    route.handler = std::move(handler);
    m_routes.push_back(std::move(route));
}

const Handler* Router::find(httplib::Request& req, const std::string& path, bool inGroup) const {
    const std::string& method = req.method == "HEAD" ? std::string("GET") : req.method;
    for (const Route& route : m_routes) {
        if (route.method != method || (inGroup && route.reach == Reach::SiteOnly))
            continue;
        if (!route.literal.empty()) {
            if (path == route.literal)
                return &route.handler;
            continue;
        }
        // The matches point into path, so that string must live until the handler has read them.
        if (std::regex_match(path, req.matches, route.pattern))
            return &route.handler;
    }
    return nullptr;
}

} // namespace site

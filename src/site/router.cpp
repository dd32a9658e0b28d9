#include "site/router.h"

namespace site {

void Router::Get(const std::string& pattern, Handler handler) {
    add("GET", pattern, std::move(handler));
}

void Router::Post(const std::string& pattern, Handler handler) {
    add("POST", pattern, std::move(handler));
}

void Router::add(const char* method, const std::string& pattern, Handler handler) {
    Route route;
    route.method = method;
    if (pattern.find_first_of("\\()[]{}*+?|^$") == std::string::npos)
        route.literal = pattern;
    else
        route.pattern = std::regex(pattern);
    route.handler = std::move(handler);
    m_routes.push_back(std::move(route));
}

const Handler* Router::find(httplib::Request& req) const {
    const std::string& method = req.method == "HEAD" ? std::string("GET") : req.method;
    for (const Route& route : m_routes) {
        if (route.method != method)
            continue;
        if (!route.literal.empty()) {
            if (req.path == route.literal)
                return &route.handler;
            continue;
        }
        if (std::regex_match(req.path, req.matches, route.pattern))
            return &route.handler;
    }
    return nullptr;
}

} // namespace site

#pragma once
// Which handler serves a request: a table of method, path pattern and handler. A pattern is a
// literal path or a regular expression over the whole path whose groups the handler reads in
// req.matches. HEAD is served by the GET handler (the server sends no body). A route is served
// at the site's root only, or also under every group's address ("/g/CODE/..."), where the
// handler is given the group.
#include "site/group.h"

#include <functional>
#include <httplib.h>
#include <regex>
#include <string>
#include <vector>

namespace site {

using Handler =
    std::function<void(const httplib::Request&, httplib::Response&, const Group& group)>;

enum class Reach { SiteOnly, Everywhere };

class Router {
public:
    void Get(const std::string& pattern, Handler handler, Reach reach = Reach::Everywhere);
    void Post(const std::string& pattern, Handler handler, Reach reach = Reach::Everywhere);

    // The handler for the request's method and a path (the request's own, or the part of it
    // under a group's address when inGroup), its groups put into req.matches; or nullptr.
    const Handler* find(httplib::Request& req, const std::string& path, bool inGroup) const;

private:
    struct Route {
        std::string method;
        std::string literal; // when the pattern has no expression in it
        std::regex pattern;
        Reach reach = Reach::Everywhere;
        Handler handler;
    };
    void add(const char* method, const std::string& pattern, Handler handler, Reach reach);

    std::vector<Route> m_routes;
};

} // namespace site

#pragma once
// Which handler serves a request: a table of method, path pattern and handler. A pattern is a
// literal path or a regular expression over the whole path whose groups the handler reads in
// req.matches. HEAD is served by the GET handler (the server sends no body).
#include <functional>
#include <httplib.h>
#include <regex>
#include <string>
#include <vector>

namespace site {

using Handler = std::function<void(const httplib::Request&, httplib::Response&)>;

class Router {
public:
    void Get(const std::string& pattern, Handler handler);
    void Post(const std::string& pattern, Handler handler);

    // The handler for the request (its groups put into req.matches), or nullptr.
    const Handler* find(httplib::Request& req) const;

private:
    struct Route {
        std::string method;
        std::string literal; // when the pattern has no expression in it
        std::regex pattern;
        Handler handler;
    };
    void add(const char* method, const std::string& pattern, Handler handler);

    std::vector<Route> m_routes;
};

} // namespace site

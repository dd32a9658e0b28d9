#pragma once
// The site as a whole: its pages and requests on one HTTP server, with the limits and the
// access log a public server needs.
#include "site/http_server.h"
#include "site/site_context.h"

#include <memory>

namespace site {

class Site {
public:
    explicit Site(SiteOptions options);
    ~Site();

    // Binds the address of the options; the port it got (the options may ask for any), or -1.
    int bind();
    // Serves until stop(); false when it could not.
    bool run();
    // From any thread: the server finishes the requests under way and run() returns.
    void stop();

    // The access-log line of a request. Only the gallery's and the admin's queries (page numbers)
    // are kept: the announcement's query holds the child's name and age.
    static std::string logLine(const httplib::Request& req, const httplib::Response& res,
                               const QString& client, double milliseconds);

private:
    SiteContext m_context;
    HttpServer m_server;
};

} // namespace site

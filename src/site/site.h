#pragma once
// The site as a whole: its pages and requests on one HTTP server, with the limits and the
// access log a public server needs.
#include "site/disk_reserve.h"
#include "site/http_server.h"
#include "site/router.h"
#include "site/site_context.h"
#include "site/worker_pool.h"

#include <memory>

namespace site {

class Site {
public:
    explicit Site(SiteOptions options);
    ~Site();

    // Binds the address of the options; the port it got (the options may ask for any), or -1
    // with the reason in *problem.
    int bind(QString* problem);
    // Serves until stop().
    void run();
    // From any thread: the server finishes the requests under way and run() returns.
    void stop();

    // The access-log line of a request. Only the gallery's and the admin's queries (page numbers)
    // are kept: the announcement's query holds the child's name and age.
    static std::string logLine(const httplib::Request& req, const httplib::Response& res,
                               const QString& client, double milliseconds);

private:
    // The answer to a request, on a worker thread: its handler, or what a failure tells.
    void serve(httplib::Request& req, httplib::Response& res);
    HttpServer::Hooks hooks();

    SiteContext m_context;
    DiskReserve m_reserve;
    Router m_router;
    HttpServer m_server;
    WorkerPool m_pool; // ends first: the answers it still works on go to a server that is there
};

} // namespace site

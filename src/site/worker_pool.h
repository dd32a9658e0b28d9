#pragma once
// The threads that do the work of requests. Each keeps its own connection to the store (Qt SQL
// allows a connection only in the thread that made it), opened on first use and again after it
// was lost.
#include "site/database.h"

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace site {

class Store;

class WorkerPool {
public:
    WorkerPool(int threads, DatabaseAddress address);
    ~WorkerPool();
    WorkerPool(const WorkerPool&) = delete;
    WorkerPool& operator=(const WorkerPool&) = delete;

    void enqueue(std::function<void()> job);
    // Runs what is queued, then ends every thread.
    void shutdown();

    // The store of the calling worker thread; throws StoreError when the database cannot be
    // reached (the request is answered 503 and the next one tries again).
    static Store& store();

private:
    void work();

    DatabaseAddress m_address;
    std::vector<std::thread> m_threads;
    std::deque<std::function<void()>> m_jobs;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_stopping = false;
};

} // namespace site

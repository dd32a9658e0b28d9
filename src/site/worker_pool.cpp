/*
 * Runs queued jobs on a fixed set of threads, each lending its jobs a store of its own through a
 * thread-local pointer to a context on its stack.
 */
#include "site/worker_pool.h"

#include "site/store.h"

#include <memory>

namespace site {

namespace {

struct WorkerContext {
    const DatabaseAddress* address = nullptr;
    std::unique_ptr<Store> store;
};

thread_local WorkerContext* t_context = nullptr;

} // namespace

WorkerPool::WorkerPool(int threads, DatabaseAddress address)
    : m_address(std::move(address)) {
    for (int i = 0; i < threads; ++i)
        m_threads.emplace_back([this] { work(); });
}

WorkerPool::~WorkerPool() {
    shutdown();
}

void WorkerPool::enqueue(std::function<void()> job) {
    {
        std::lock_guard lock(m_mutex);
        m_jobs.push_back(std::move(job));
    }
    m_wake.notify_one();
}

void WorkerPool::shutdown() {
    {
        std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_wake.notify_all();
    // A joined thread is no longer joinable, so the destructor can repeat an earlier shutdown.
    for (std::thread& thread : m_threads)
        if (thread.joinable())
            thread.join();
}

void WorkerPool::work() {
    WorkerContext context;
    context.address = &m_address;
    t_context = &context;
    for (;;) {
        std::function<void()> job;
        {
            std::unique_lock lock(m_mutex);
            m_wake.wait(lock, [this] { return m_stopping || !m_jobs.empty(); });
            // Empty here means the wait ended on m_stopping; while jobs remain, a stopping thread
            // keeps taking them.
            if (m_jobs.empty())
                break;
            job = std::move(m_jobs.front());
            m_jobs.pop_front();
        }
        // Outside the lock, so other threads can take jobs meanwhile.
        job();
    }
    t_context = nullptr;
    // The connection closes here, in the thread that opened it.
}

Store& WorkerPool::store() {
    if (!t_context)
        throw StoreError(QStringLiteral("Запрос обслуживается не в потоке сайта"));
    if (!t_context->store || t_context->store->broken()) {
        // If the new Store throws, the pointer stays empty and the next call tries again.
        t_context->store.reset();
        t_context->store = std::make_unique<Store>(*t_context->address);
    }
    return *t_context->store;
}

} // namespace site

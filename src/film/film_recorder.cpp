/*
 * Keeps film writing off the caller's thread by turning each change into a job for a single
 * worker. The caller's side holds the last page's size and hashes, while m_writer is touched by
 * queued jobs alone and so needs no lock. Questions to the writer pass through the same queue and
 * block, so an answer covers every change posted before it. The session fields have no lock
 * either: the public methods must be called from one thread.
 */
#include "film/film_recorder.h"

namespace film {

// m_thread is declared last in the class, so the mutex, the conditions and the queue exist before
// run() starts using them.
FilmRecorder::FilmRecorder(qint64 maxBytes, int level)
    : m_max(maxBytes)
    , m_level(level)
    , m_thread([this] { run(); }) {}

FilmRecorder::~FilmRecorder() {
    end();
    {
        std::lock_guard lock(m_mutex);
        // Set under the lock, or the worker could miss it between testing its condition and
        // falling asleep.
        m_quit = true;
    }
    m_wake.notify_all();
    m_thread.join();
}

void FilmRecorder::post(std::function<void()> job) {
    {
        std::lock_guard lock(m_mutex);
        m_jobs.push_back(std::move(job));
    }
    m_wake.notify_one();
}

void FilmRecorder::run() {
    std::unique_lock lock(m_mutex);
    while (true) {
        m_wake.wait(lock, [this] { return m_quit || !m_jobs.empty(); });
        if (m_jobs.empty())
            return; // quitting, with nothing left to do
        std::function<void()> job = std::move(m_jobs.front());
        m_jobs.pop_front();
        // The job has left the queue but is not done; flush() needs this flag to tell the
        // difference.
        m_busy = true;
        // Unlocked while the job runs, so post() does not wait for the disk.
        lock.unlock();
        job();
        lock.lock();
        m_busy = false;
        if (m_jobs.empty())
            m_idle.notify_all();
    }
}

void FilmRecorder::flush() {
    std::unique_lock lock(m_mutex);
    m_idle.wait(lock, [this] { return m_jobs.empty() && !m_busy; });
}

void FilmRecorder::begin(const Session& session, const QImage& page, std::vector<quint64> hashes,
                         qint64 time) {
    end();
    m_session = session;
    m_active = true;
    m_size = page.size();
    m_hashes = std::move(hashes);
    // The page is shared, not copied: the window's next stroke copies it only if the thread
    // still holds it then.
    post([this, session, page, time, screen = m_screen] {
        m_writer = std::make_unique<FilmWriter>(session.paths, session.header, m_max, m_level);
        m_writer->start(page, time, session.continuing, screen);
    });
}

void FilmRecorder::record(const QImage& page, std::vector<quint64> hashes, qint64 time) {
    if (!m_active || page.isNull())
        return;
    // Tile numbers compare only between pages of one size and layout; otherwise the whole page
    // goes.
    if (page.size() != m_size || hashes.size() != m_hashes.size() ||
        page.format() != QImage::Format_RGB32) {
        post([this, page, time]() mutable { m_writer->addPage(time, std::move(page)); });
    } else {
        std::vector<int> tiles;
        // Hashes 5, 7, 9 after 5, 8, 9 give tile 1; the numbers come out ascending, as
        // FilmWriter::add expects.
        for (size_t t = 0; t < hashes.size(); ++t)
            if (hashes[t] != m_hashes[t])
                tiles.push_back(int(t));
        if (tiles.empty())
            return;
        // Mutable, so the page can be moved out and its shared pixels released before packing.
        post([this, tiles = std::move(tiles), page, time]() mutable {
            m_writer->add(time, tiles, std::move(page));
        });
    }
    m_size = page.size();
    m_hashes = std::move(hashes);
}

bool FilmRecorder::commit() {
    return m_active && ask([this] { return m_writer->commit(); });
}

void FilmRecorder::abandon() {
    finish(true);
}

void FilmRecorder::end() {
    finish(false);
}

void FilmRecorder::finish(bool letGo) {
    if (!m_active)
        return;
    ask([this, letGo] {
        if (letGo)
            m_writer->abandon();
        m_writer.reset();
        return true;
    });
    m_active = false;
}

QByteArray FilmRecorder::newestFilm() {
    return m_active ? ask([this] { return m_writer->newestFilm(); }) : QByteArray();
}

bool FilmRecorder::isStopped() {
    return !m_active || ask([this] { return m_writer->isStopped(); });
}

} // namespace film

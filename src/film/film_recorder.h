#pragma once
// Records the film of the page on the canvas while the child colours. The window tells it each
// change with the page's tile hashes; it compares them with the last ones it saw and hands the
// numbers of the tiles that changed, with the page itself (shared, not copied), to a thread of
// its own, which reads those tiles, packs them and appends them to the film at once. So a change
// costs the window a comparison of hashes; the page is copied only if the next stroke starts
// before the thread has read it (a stroke comes a tenth of a second later at the very least, the
// thread takes a few milliseconds). A killed program loses only what that thread had not yet
// written.
#include "film/film_writer.h"

#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

namespace film {

class FilmRecorder {
public:
    struct Session {
        FilmPaths paths;
        FilmHeader header;
        bool continuing = false; // the newest film of the page goes on (FilmWriter::start)
    };

    explicit FilmRecorder(qint64 maxBytes = MaxBytes, int level = 6);
    ~FilmRecorder(); // ends the session; what it recorded stays as it is
    FilmRecorder(const FilmRecorder&) = delete;
    FilmRecorder& operator=(const FilmRecorder&) = delete;

    // A film for the page now on the canvas (the last session ends first).
    void begin(const Session& session, const QImage& page, std::vector<quint64> hashes,
               qint64 time);
    // The page after a change, with its tile hashes (canvas::Page::tileHashes).
    void record(const QImage& page, std::vector<quint64> hashes, qint64 time);

    // The page was kept in the album: its film becomes the kept one. Waits for the thread.
    bool commit();
    // The colouring since the page was last kept is let go, and the session ends.
    void abandon();
    // The session ends; its files stay as they are.
    void end();
    // Waits until every change recorded so far is in the film.
    void flush();

    // The largest screen: with the page, it bounds the frames of a film that goes on.
    void setScreen(QSize screen) { m_screen = screen; }

    bool isRecording() const { return m_active; }
    const Session& session() const { return m_session; }
    // The film of this session as it stands; empty when there is no session.
    QByteArray newestFilm();
    bool isStopped(); // the film takes no more frames (FilmWriter::isStopped)

private:
    void post(std::function<void()> job);
    void run();
    // Runs job on the thread after everything posted before it, and returns its answer.
    template <typename Job> auto ask(Job job) -> decltype(job()) {
        decltype(job()) answer{};
        post([&answer, &job] { answer = job(); });
        flush();
        return answer;
    }
    // Ends the session, its unkept colouring let go or left as it is.
    void finish(bool letGo);

    qint64 m_max;
    int m_level;
    Session m_session;
    bool m_active = false;
    QSize m_screen;
    QSize m_size;                  // of the page last seen
    std::vector<quint64> m_hashes; // its tile hashes

    std::unique_ptr<FilmWriter> m_writer; // touched by the thread's jobs only
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::condition_variable m_idle;
    std::deque<std::function<void()>> m_jobs;
    bool m_busy = false;
    bool m_quit = false;
    std::thread m_thread;
};

} // namespace film

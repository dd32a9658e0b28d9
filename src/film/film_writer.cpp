#include "film/film_writer.h"

#include "core/file_replacer.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace film {

namespace {

QByteArray encoded(const QString& path) {
    return QFile::encodeName(path);
}

// A descriptor for appending to a regular file that is there (and reading it back when it is
// thinned or kept), never through a link.
int openForWriting(const QString& path) {
    const int fd =
        ::open(encoded(path).constData(), O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0)
        return -1;
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        return -1;
    }
    return fd;
}

bool writeAll(int fd, const char* data, qint64 size, qint64 at) {
    qint64 done = 0;
    while (done < size) {
        const ssize_t n = ::pwrite(fd, data + done, size_t(size - done), off_t(at + done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += n;
    }
    return true;
}

// The mode of the regular file at path, or -1.
int modeOf(const QString& path) {
    struct stat info {};
    if (::lstat(encoded(path).constData(), &info) != 0 || !S_ISREG(info.st_mode))
        return -1;
    return int(info.st_mode & 07777);
}

} // namespace

void cutTail(const QString& path, qint64 wholeBytes) {
    const int fd = openForWriting(path);
    if (fd < 0)
        return;
    struct stat info {};
    if (::fstat(fd, &info) == 0 && info.st_size > wholeBytes)
        static_cast<void>(::ftruncate(fd, off_t(wholeBytes)) == 0);
    ::close(fd);
}

FilmWriter::FilmWriter(FilmPaths paths, FilmHeader header, qint64 maxBytes, int level)
    : m_paths(std::move(paths))
    , m_header(std::move(header))
    , m_max(maxBytes)
    , m_level(level) {}

FilmWriter::~FilmWriter() {
    closeFile();
}

void FilmWriter::closeFile() {
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
}

void FilmWriter::start(const QImage& page, qint64 time, bool continuing, QSize screen) {
    closeFile();
    m_state = QImage();
    m_held.clear();
    m_base = encodeHeader(m_header);
    m_size = 0;
    m_stopped = false;
    bool goesOn = false;
    // The newest film of the page goes on: the unkept one, else the kept one.
    for (const QString& path : {m_paths.pending, m_paths.film}) {
        if (!continuing)
            break;
        const Film film = Film::read(path, largestFrame(page.size(), screen));
        if (!film.isValid() || film.tooLarge() || film.header().key != m_header.key ||
            film.frameCount() == 0)
            continue;
        QImage last = film.stateAfter(film.frameCount() - 1);
        if (last.isNull())
            continue;
        cutTail(path, film.wholeBytes());
        m_base = film.bytes().left(qsizetype(film.wholeBytes()));
        m_state = std::move(last);
        goesOn = true;
        break;
    }
    const QImage rgb = page.convertToFormat(QImage::Format_RGB32);
    FrameBuilder frame(m_state, time, rgb.size());
    if (!frame.isValid())
        return;
    frame.addPage(rgb);
    // A new film always has its first page; one that goes on, only if the page differs.
    if (!goesOn || !frame.isEmpty())
        m_held = frame.finish(m_level);
}

void FilmWriter::add(qint64 time, const std::vector<int>& tiles, QImage page) {
    if (m_stopped || m_state.isNull())
        return;
    if (page.size() != m_state.size() || page.format() != QImage::Format_RGB32)
        return addPage(time, std::move(page));
    FrameBuilder frame(m_state, time, m_state.size());
    for (int t : tiles) {
        if (t < 0 || t >= tileCount(m_state.size()))
            return; // not this page's tiles: nothing is recorded rather than a wrong frame
        const QRect r = tileRect(m_state.size(), t);
        frame.addTile(t, page.constScanLine(r.y()) + r.x() * 4, page.bytesPerLine());
    }
    page = QImage();
    if (!frame.isEmpty())
        append(frame.finish(m_level));
}

void FilmWriter::addPage(qint64 time, QImage page) {
    if (m_stopped || page.isNull())
        return;
    QImage rgb = page.convertToFormat(QImage::Format_RGB32);
    page = QImage();
    FrameBuilder frame(m_state, time, rgb.size());
    if (!frame.isValid())
        return;
    frame.addPage(rgb);
    rgb = QImage();
    if (!frame.isEmpty())
        append(frame.finish(m_level));
}

void FilmWriter::append(const QByteArray& frame) {
    if (frame.isEmpty()) {
        m_stopped = true; // a frame that could not be made: later ones would not match the page
        return;
    }
    if (m_fd < 0) {
        replaceWith(m_base + m_held + frame);
        m_held.clear();
        return;
    }
    if (m_size + frame.size() > m_max) {
        const std::optional<QByteArray> all = readBack();
        if (!all) {
            m_stopped = true;
            return;
        }
        replaceWith(*all + frame);
        return;
    }
    if (!writeAll(m_fd, frame.constData(), frame.size(), m_size)) {
        // Whatever part reached the file goes again, so the film ends on a whole frame; the
        // frames after this one would not match the film, so the film ends here.
        static_cast<void>(::ftruncate(m_fd, off_t(m_size)) == 0);
        m_stopped = true;
        return;
    }
    m_size += frame.size();
}

bool FilmWriter::replaceWith(QByteArray bytes) {
    if (bytes.size() > m_max) {
        bytes = thin(Film::parse(std::move(bytes)), m_max * 3 / 4, m_level);
        if (bytes.isEmpty()) {
            m_stopped = true; // even the first and last pages pass the bound
            return false;
        }
    }
    closeFile();
    m_size = 0;
    // The album's folder is made by its first page, which may come after the first film.
    if (!QDir().mkpath(QFileInfo(m_paths.pending).absolutePath()) ||
        !core::FileReplacer::write(m_paths.pending, bytes)) {
        m_stopped = true;
        return false;
    }
    m_fd = openForWriting(m_paths.pending);
    if (m_fd < 0) {
        m_stopped = true;
        return false;
    }
    // It will take the kept film's place: it takes its mode too.
    if (const int mode = modeOf(m_paths.film); mode >= 0)
        static_cast<void>(::fchmod(m_fd, mode_t(mode)) == 0);
    m_size = bytes.size();
    return true;
}

bool FilmWriter::commit() {
    if (m_fd < 0)
        return false;
    std::optional<QByteArray> all = readBack();
    if (::fsync(m_fd) != 0 || !all ||
        ::rename(encoded(m_paths.pending).constData(), encoded(m_paths.film).constData()) != 0)
        return false;
    closeFile();
    m_base = std::move(*all);
    m_size = 0;
    return true;
}

void FilmWriter::abandon() {
    m_stopped = true;
    if (m_fd < 0)
        return;
    closeFile();
    ::unlink(encoded(m_paths.pending).constData());
    m_size = 0;
}

QByteArray FilmWriter::newestFilm() const {
    if (m_fd < 0)
        return m_base + m_held;
    return readBack().value_or(QByteArray());
}

std::optional<QByteArray> FilmWriter::readBack() const {
    QByteArray all(qsizetype(m_size), Qt::Uninitialized);
    if (::pread(m_fd, all.data(), size_t(m_size), 0) != ssize_t(m_size))
        return std::nullopt;
    return all;
}

} // namespace film

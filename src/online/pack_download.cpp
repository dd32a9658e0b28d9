/*
 * Downloads one pack into a temporary file, verifies it and only then puts it under its own name.
 * start() checks the offer and opens the file, the fetch feeds the sink, fetched() compares size
 * and hash, and checked() takes the verdict of a check run on another thread and commits. m_state
 * says which step is awaited, so an answer for another step is ignored. Each failure passes
 * through fail() and setState().
 */
#include "online/pack_download.h"

#include "core/error.h"
#include "core/file_replacer.h"
#include "core/own_folder.h"
#include "core/plain_text.h"
#include "core/system_error.h"
#include "library/pack_check.h"

#include <QDir>
#include <QtConcurrent/QtConcurrentRun>

namespace online {

PackDownload::PackDownload(QNetworkAccessManager& network, QObject* parent)
    : QObject(parent)
    , m_fetch(network, MaxSitePackBytes) {
    // The total comes from the pack's promised size, because the site may not declare a length.
    connect(&m_fetch, &Fetch::progress, this,
            [this](qint64 received, qint64) { emit progress(received, m_pack.size); });
    connect(&m_fetch, &Fetch::finished, this, &PackDownload::fetched);
    connect(&m_check, &QFutureWatcher<QString>::finished, this, &PackDownload::checked);
}

PackDownload::~PackDownload() {
    // Both sources are cut off first, so neither can call into this object while its members are
    // being destroyed.
    m_fetch.disconnect(this);
    m_check.disconnect(this);
}

// The file is dropped before finished() is emitted, so a listener finds the download fully ended.
void PackDownload::setState(State state) {
    m_state = state;
    if (isDone()) {
        m_file.reset(); // an uncommitted file goes with it
        emit finished();
    }
}

// Both texts are stored before setState(), which drops m_file and tells the listeners. Callers may
// therefore pass texts taken from m_file.
void PackDownload::fail(const QString& why, const QString& detail) {
    m_failure = why;
    m_failureDetail = core::printableText(detail);
    setState(State::Failed);
}

// A refused pack fails before start() returns, so listeners should be connected beforehand. The
// old texts and hash are cleared first, so nothing of an earlier pack mixes in.
void PackDownload::start(const SitePack& pack, const QString& folder) {
    m_pack = pack;
    m_failure.clear();
    m_failureDetail.clear();
    m_hash.reset();
    m_state = State::Downloading;
    // The name becomes a path: it is checked here whatever the list that brought it.
    if (!isPackFileName(pack.name)) {
        fail(QStringLiteral("Сайт предложил набор с недопустимым именем файла «%1».")
                 .arg(core::plainLine(pack.name, 60)));
        return;
    }
    if (pack.size < 1 || pack.size > MaxSitePackBytes) {
        fail(QStringLiteral("Набор «%1» слишком большой.").arg(core::plainLine(pack.title, 60)));
        return;
    }
    if (const int error = core::makeOwnFolder(folder)) {
        fail(QStringLiteral("Не удалось создать папку %1: %2.")
                 .arg(QDir::toNativeSeparators(folder), core::russianReason(error)),
             core::systemText(error));
        return;
    }
    m_target = QDir::cleanPath(QDir(folder).absoluteFilePath(pack.name));
    m_file = std::make_unique<core::FileReplacer>(m_target);
    if (!m_file->open()) {
        fail(QStringLiteral("Не удалось записать набор в папку %1: %2.")
                 .arg(QDir::toNativeSeparators(folder), m_file->errorString()),
             m_file->detail());
        return;
    }
    // Exactly the promised bytes: one more and the download stops.
    m_fetch.setLimitBytes(pack.size);
    // Hashing each piece as it is written saves reading the file again. A short write returns
    // false, which ends the fetch as a Sink failure, and fetched() then takes the reason from
    // m_file.
    m_fetch.setSink([this](const QByteArray& piece) {
        m_hash.addData(piece);
        return m_file->device().write(piece) == piece.size();
    });
    m_fetch.start(pack.url);
}

void PackDownload::fetched() {
    if (m_state != State::Downloading)
        return;
    const QString title = core::plainLine(m_pack.title, 60);
    switch (m_fetch.state()) {
    case Fetch::State::Done:
        break;
    case Fetch::State::Cancelled:
        setState(State::Cancelled);
        return;
    default:
        // A Sink failure carries no text from the fetch, so the file's own error is used; a
        // TooLarge one is reworded, as the limit here was the promised size.
        if (m_fetch.failureKind() == Fetch::Failure::Sink)
            fail(QStringLiteral("Не удалось записать набор «%1»: %2.")
                     .arg(title, m_file->errorString()),
                 m_file->detail());
        else if (m_fetch.failureKind() == Fetch::Failure::TooLarge)
            fail(QStringLiteral("Набор «%1» не скачан: он больше, чем сказано на сайте.")
                     .arg(title));
        else
            fail(QStringLiteral("Набор «%1» не скачан: %2.").arg(title, m_fetch.failure()),
                 m_fetch.failureDetail());
        return;
    }
    // The fetch already stops at one byte too many, so this catches a short answer: 990 bytes of a
    // promised 1000 can still end as a success.
    if (m_fetch.received() != m_pack.size) {
        fail(QStringLiteral("Набор «%1» пришел не целиком: %2 из %3 байт.")
                 .arg(title)
                 .arg(m_fetch.received())
                 .arg(m_pack.size));
        return;
    }
    // toHex() gives lower-case digits, so the expected hash must be in lower case as well.
    if (m_hash.result().toHex() != m_pack.sha256) {
        fail(QStringLiteral("Набор «%1» пришел с ошибками: он не такой, как сказано на сайте.")
                 .arg(title));
        return;
    }
    // The state changes before the future is set, because checked() ignores an answer in any other
    // state.
    setState(State::Checking);
    m_check.setFuture(
        QtConcurrent::run(&PackDownload::checkPack, m_file->temporaryPath(), m_pack.pages));
}

void PackDownload::checked() {
    // After a cancel the check may still deliver its answer; it is dropped here.
    if (m_state != State::Checking)
        return;
    const QString problem = m_check.result();
    const QString title = core::plainLine(m_pack.title, 60);
    if (!problem.isEmpty()) {
        fail(QStringLiteral("Набор «%1» не подходит программе: %2.").arg(title, problem));
        return;
    }
    // The last step that can fail: the target name is taken only by a pack that passed the size,
    // hash and content checks.
    if (!m_file->commit()) {
        fail(QStringLiteral("Не удалось сохранить набор «%1»: %2.")
                 .arg(title, m_file->errorString()),
             m_file->detail());
        return;
    }
    setState(State::Stored);
}

// While downloading, the state changes only once the fetch reports back; while checking, it
// changes at once and the running check is left to end by itself. In other states nothing happens.
void PackDownload::cancel() {
    if (m_state == State::Downloading)
        m_fetch.cancel(); // finishes through fetched()
    else if (m_state == State::Checking)
        setState(State::Cancelled); // the check's answer is not waited for
}

// Runs on a pool thread with its own copies of the arguments and touches no member. An empty
// result means the pack passed; otherwise it is a phrase for the message in checked().
QString PackDownload::checkPack(const QString& path, int pages) {
    try {
        const library::PackCheckReport report = library::PackCheck::check(path);
        if (!report.problems.isEmpty())
            return core::plainLine(report.problems.first().text, 120);
        // A sound pack is still refused if its count differs from the site's: 11 records against a
        // promised 12 fail.
        if (report.records != pages)
            return QStringLiteral("в нем %1 страниц вместо %2").arg(report.records).arg(pages);
        return {};
    } catch (const core::Error& e) {
        // Caught here so that the error comes back as text instead of being thrown again by
        // result() in checked().
        return core::plainLine(e.text(), 120);
    }
}

} // namespace online

/*
 * Shows the packs a site offers and downloads one at a time. load() empties the window and starts
 * m_list; listArrived() either reports a problem or passes the packs to showList(), which builds
 * the rows, queues their pictures and looks up on a worker thread which packs are here. Rows,
 * lookup answers and queued pictures are tied together by row index, so m_rows keeps the order of
 * the list. A click goes through startDownload() to m_download and comes back in
 * downloadFinished(). The constructor does not ask for the list: the window stays empty until
 * load() is called.
 */
#include "online_ui/pack_download_dialog.h"

#include "core/plain_text.h"
#include "core/russian_words.h"
#include "online/site.h"

#include <QBuffer>
#include <QFrame>
#include <QHBoxLayout>
#include <QImageReader>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>
#include <QtConcurrent/QtConcurrentRun>

namespace online {

namespace {

// A small picture of the site's: a PNG no larger than a thumbnail is allowed to be, so a picture
// that claims a huge size is never decoded.
QImage sitePicture(const QByteArray& bytes) {
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, "png");
    // The size is read from the header before the pixels are decoded. A header that cannot be read
    // gives an invalid size and so the null image that fetchPictures() tests for. The limit is on
    // each side: 1024 by 1024 passes, 1025 by 10 does not.
    const QSize size = reader.size();
    if (!size.isValid() || size.width() > 1024 || size.height() > 1024)
        return {};
    return reader.read();
}

QString titleOf(const SitePack& pack) {
    return core::plainLine(pack.title, 60);
}

} // namespace

PackDownloadDialog::PackDownloadDialog(QNetworkAccessManager& network, const QUrl& site,
                                       const QString& downloadFolder,
                                       const QStringList& localFolders, QWidget* parent)
    : QDialog(parent)
    , m_network(network)
    , m_site(site)
    , m_folder(downloadFolder)
    , m_localFolders(localFolders)
    , m_list(network)
    , m_download(network) {
    setObjectName(QStringLiteral("Fm_Packs"));
    setWindowTitle(QStringLiteral("Скачать раскраски с сайта"));
    setModal(true);

    auto* heading = new QLabel(
        QStringLiteral("Раскраски на сайте %1").arg(core::plainLine(site.toDisplayString(), 80)),
        this);
    heading->setTextFormat(Qt::PlainText);
    heading->setStyleSheet(QStringLiteral("font-weight: bold;"));

    m_listWidget = new QWidget;
    m_listLayout = new QVBoxLayout(m_listWidget);
    // This stretch stays the last item of the layout and pushes the rows to the top; addRow()
    // inserts in front of it.
    m_listLayout->addStretch();
    m_scroll = new QScrollArea(this);
    m_scroll->setWidgetResizable(true);
    // Rows are as wide as the window: only the list scrolls, down.
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The list holds the focus until a pack can be taken, and again while one comes in: a key
    // pressed meanwhile must not land on "Отмена" or "Закрыть".
    m_scroll->setFocusPolicy(Qt::StrongFocus);
    m_scroll->setWidget(m_listWidget);

    // footRow() creates Label_Status, so it must run before the label is added to the layout
    // below, although the foot itself goes in last.
    QLayout* foot = footRow();
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(heading);
    layout->addWidget(m_scroll, 1);
    layout->addWidget(Label_Status);
    layout->addLayout(foot);

    m_scroll->setFocus();
    wire();

    // Four pictures, the texts and the button side by side; a few rows in view.
    const QFontMetrics metrics(font());
    // addRow() uses this width for the text column of each row, so it has to be set before the
    // first list arrives.
    m_textWidth = metrics.averageCharWidth() * 34;
    // For four pictures the first part is 4 * (96 + 8) = 416 pixels. "Обновить" is measured
    // because the button may change to it later, and with no horizontal scroll bar a row that is
    // too wide would be cut off.
    const int rowWidth = MaxPicturesPerPack * (PictureSide + 8) + m_textWidth +
                         metrics.horizontalAdvance(QStringLiteral("Обновить")) + 80;
    m_scroll->setMinimumWidth(rowWidth + m_scroll->verticalScrollBar()->sizeHint().width());
    m_scroll->setMinimumHeight(PictureSide * 2 + 60);
    QSize size(sizeHint().width(), PictureSide * 4 + 160 + metrics.height() * 4);
    // On a small screen the window starts at no more than nine tenths of the free area.
    if (const QScreen* screen = parent ? parent->screen() : this->screen())
        size = size.boundedTo(screen->availableGeometry().size() * 0.9);
    resize(size);
}

// The status line, and the download's progress, "Отмена" and "Закрыть" under it.
QLayout* PackDownloadDialog::footRow() {
    Label_Status = new QLabel(this);
    Label_Status->setObjectName(QStringLiteral("Label_Status"));
    Label_Status->setTextFormat(Qt::PlainText); // carries the site's host and pack names
    Label_Status->setWordWrap(true);
    ProgressBar = new QProgressBar(this);
    ProgressBar->setObjectName(QStringLiteral("ProgressBar"));
    // The bar counts thousandths, not bytes: it takes int values, and the byte counts are qint64.
    ProgressBar->setRange(0, 1000);
    ProgressBar->setTextVisible(false);
    QSizePolicy keepPlace = ProgressBar->sizePolicy();
    keepPlace.setRetainSizeWhenHidden(true); // the buttons stay at the right
    ProgressBar->setSizePolicy(keepPlace);
    ProgressBar->hide();
    Button_Cancel = new QPushButton(QStringLiteral("Отмена"), this);
    Button_Cancel->setObjectName(QStringLiteral("Button_Cancel"));
    Button_Cancel->setEnabled(false);
    Button_Close = new QPushButton(QStringLiteral("Закрыть"), this);
    Button_Close->setObjectName(QStringLiteral("Button_Close"));
    // In a dialog a push button is auto-default unless told otherwise, and Return could then press
    // one of these by itself.
    for (QPushButton* button : {Button_Cancel, Button_Close})
        button->setAutoDefault(false);
    connect(Button_Cancel, &QPushButton::clicked, &m_download, &PackDownload::cancel);
    connect(Button_Close, &QPushButton::clicked, this, &QDialog::reject);

    auto* foot = new QHBoxLayout;
    foot->addWidget(ProgressBar, 1);
    foot->addWidget(Button_Cancel);
    foot->addWidget(Button_Close);
    return foot;
}

void PackDownloadDialog::wire() {
    connect(&m_list, &PackList::finished, this, &PackDownloadDialog::listArrived);
    connect(&m_download, &PackDownload::progress, this, [this](qint64 received, qint64 total) {
        // 524288 of 2097152 bytes gives 250 of 1000. A total of zero or less, when the size is not
        // known, leaves the bar at 0 and avoids a division by zero.
        ProgressBar->setValue(total > 0 ? int(received * 1000 / total) : 0);
    });
    connect(&m_download, &PackDownload::finished, this, &PackDownloadDialog::downloadFinished);
    connect(&m_holdings, &QFutureWatcher<QList<PackHolding>>::finished, this, [this] {
        const QList<PackHolding> holdings = m_holdings.result();
        // Answer i belongs to row i. Both bounds are checked because load() may have cleared the
        // rows while the lookup was still running.
        for (std::size_t i = 0; i < m_rows.size() && i < std::size_t(holdings.size()); ++i)
            showHolding(i, holdings[qsizetype(i)]);
        // Space or Return takes the first pack that is not here yet; never "Обновить", which
        // would put a pack of the site's in the place of one of the same name here.
        for (const Row& row : m_rows)
            if (row.download->isEnabled() && row.holding == PackHolding::Missing) {
                row.download->setFocus();
                break;
            }
    });
}

PackDownloadDialog::~PackDownloadDialog() {
    // Disconnecting first keeps a late answer from reaching the rows while the window is being
    // destroyed. The wait then holds the destructor until the worker is done, so closing can take
    // as long as the hashing still needs.
    m_holdings.disconnect(this);
    m_holdings.waitForFinished(); // it reads the pack folders, not this window
}

// May be called again at any time to start over. Deleting a frame deletes the labels and the
// button inside it, so the row's pointers are dead from then until m_rows is cleared.
void PackDownloadDialog::load() {
    for (Row& row : m_rows)
        delete row.frame;
    m_rows.clear();
    // The pictures of the list before go unfetched.
    for (Fetch* fetch : findChildren<Fetch*>(QString(), Qt::FindDirectChildrenOnly)) {
        // The disconnect comes before the cancel: a finished signal from an old fetch would lower
        // the counters reset below and start further pictures.
        fetch->disconnect(this);
        fetch->cancel();
        fetch->deleteLater();
    }
    // The queue holds indices into the rows just deleted, so it is emptied and its position and
    // counters go back to zero together.
    m_pictureQueue.clear();
    m_nextPicture = 0;
    m_picturesRunning = 0;
    m_picturesPending = 0;
    setStatus(QStringLiteral("Загружаю список раскрасок..."));
    m_list.start(m_site);
}

// Only a list with at least one pack goes on to showList(). A failure and an answer that is not a
// list are shown as problems, an empty list as plain news, and any other state changes nothing.
void PackDownloadDialog::listArrived() {
    switch (m_list.state()) {
    case PackList::State::Failed:
        setStatus(QStringLiteral("Не удалось получить список раскрасок: %1.").arg(m_list.failure()),
                  true);
        return;
    case PackList::State::NotAList:
        setStatus(QStringLiteral("Сайт прислал не список раскрасок. Попробуйте позже."), true);
        return;
    case PackList::State::Listed:
        break;
    default:
        return;
    }
    if (m_list.packs().isEmpty()) {
        setStatus(QStringLiteral("На сайте пока нет раскрасок."));
        return;
    }
    showList(m_list.packs());
}

void PackDownloadDialog::showList(const QList<SitePack>& packs) {
    setStatus(QString());
    for (const SitePack& pack : packs)
        addRow(pack);
    // The queue runs row by row: packs with two pictures and one picture give (0,0), (0,1), (1,0).
    // All rows are added before the first fetch starts, since fetchPictures() looks labels and
    // addresses up by row.
    for (std::size_t i = 0; i < m_rows.size(); ++i)
        for (int k = 0; k < int(m_rows[i].pack.pictures.size()); ++k)
            m_pictureQueue.emplace_back(i, k);
    m_picturesPending = int(m_pictureQueue.size());
    fetchPictures();
    // Hashing the packs already here reads them whole: not on the window's thread.
    m_holdings.setFuture(QtConcurrent::run([packs, folders = m_localFolders] {
        QList<PackHolding> holdings;
        for (const SitePack& pack : packs)
            holdings.append(packHolding(pack, folders));
        return holdings;
    }));
}

void PackDownloadDialog::addRow(const SitePack& pack) {
    Row row;
    row.pack = pack;
    auto* frame = new QFrame(m_listWidget);
    frame->setFrameShape(QFrame::StyledPanel);
    frame->setSizePolicy(QSizePolicy::Preferred,
                         QSizePolicy::Maximum); // the list's foot takes the rest
    row.frame = frame;
    auto* line = new QHBoxLayout(frame);
    for (int k = 0; k < MaxPicturesPerPack; ++k) {
        auto* picture = new QLabel(frame);
        picture->setFixedSize(PictureSide, PictureSide);
        picture->setAlignment(Qt::AlignCenter);
        picture->setStyleSheet(QStringLiteral("background: #f2f2f2; border: 1px solid #d0d0d0;"));
        // A pack of fewer pages keeps the places, so the rows' texts line up.
        QSizePolicy keepPlace = picture->sizePolicy();
        keepPlace.setRetainSizeWhenHidden(true);
        picture->setSizePolicy(keepPlace);
        picture->setVisible(k < pack.pictures.size());
        line->addWidget(picture);
        row.pictures.push_back(picture);
    }
    auto* texts = new QVBoxLayout;
    auto* title = new QLabel(titleOf(pack), frame);
    title->setTextFormat(Qt::PlainText);
    title->setWordWrap(true);
    title->setStyleSheet(QStringLiteral("font-weight: bold; font-size: 13pt;"));
    auto* details = new QLabel(
        QStringLiteral("%1, %2").arg(core::pagesText(pack.pages), core::sizeText(pack.size)),
        frame);
    row.state = new QLabel(QStringLiteral("Проверяю, есть ли он в программе..."), frame);
    row.state->setWordWrap(true);
    texts->addWidget(title);
    texts->addWidget(details);
    texts->addWidget(row.state);
    texts->addStretch();
    auto* textColumn = new QWidget(frame);
    textColumn->setMinimumWidth(m_textWidth);
    textColumn->setLayout(texts);
    line->addWidget(textColumn, 1);
    row.download = new QPushButton(QStringLiteral("Скачать"), frame);
    row.download->setAutoDefault(false);
    row.download->setEnabled(false); // until we know whether it is here
    line->addWidget(row.download, 0, Qt::AlignVCenter);
    // The click handler keeps the row's index, not a reference: m_rows may move its elements when
    // it grows. The size before push_back() is the index this row will have.
    const std::size_t index = m_rows.size();
    connect(row.download, &QPushButton::clicked, this, [this, index] { startDownload(index); });
    // Position count() - 1 is just before the closing stretch, so rows stay in list order with the
    // stretch below them.
    m_listLayout->insertWidget(m_listLayout->count() - 1, frame);
    m_rows.push_back(std::move(row));
}

// Fills the free places, up to PicturesAtOnce, from the front of the queue. Each fetch that ends
// calls this again, so the queue drains without a timer; when it is empty the call does nothing.
void PackDownloadDialog::fetchPictures() {
    while (m_picturesRunning < PicturesAtOnce && m_nextPicture < m_pictureQueue.size()) {
        const auto [row, index] = m_pictureQueue[m_nextPicture++];
        auto* fetch = new Fetch(m_network, MaxPictureBytes, this);
        fetch->setTimeLimit(PictureTimeLimitMs);
        // A QPointer becomes null when the row's frame is deleted, so the handler can tell that
        // its label is gone.
        QPointer<QLabel> label = m_rows[row].pictures[std::size_t(index)];
        ++m_picturesRunning;
        connect(fetch, &Fetch::finished, this, [this, fetch, label] {
            // The counters go down and the next fetch starts before the result is looked at, so a
            // failed picture frees its place as well. deleteLater() waits for the event loop, so
            // fetch can still be read below.
            --m_picturesPending;
            --m_picturesRunning;
            fetch->deleteLater();
            fetchPictures();
            if (!label || fetch->state() != Fetch::State::Done)
                return; // a picture that does not come leaves its grey square
            const QImage image = sitePicture(fetch->bytes());
            if (image.isNull())
                return;
            const qreal ratio = label->devicePixelRatioF();
            // The picture is scaled in device pixels: at ratio 1 it fits 94 by 94, leaving a pixel
            // on each side for the border, and at ratio 1.5 it fits 142 by 142. Setting the ratio
            // on the pixmap brings it back to the label's size on screen.
            const int side = qRound(PictureSide * ratio) - 2;
            QPixmap pixmap = QPixmap::fromImage(
                image.scaled(side, side, Qt::KeepAspectRatio, Qt::SmoothTransformation));
            pixmap.setDevicePixelRatio(ratio);
            label->setPixmap(pixmap);
        });
        fetch->start(m_rows[row].pack.pictures[index]);
    }
}

// Records the answer for a row and sets its text and button to match. It is used both for the
// lookup and after a download. An answer that comes during a download leaves the button disabled;
// setBusy(false) enables it later from the values stored here.
void PackDownloadDialog::showHolding(std::size_t index, PackHolding holding) {
    Row& row = m_rows[index];
    row.holding = holding;
    row.looked = true;
    switch (holding) {
    case PackHolding::Same:
        row.state->setText(QStringLiteral("Уже есть в программе"));
        row.download->setText(QStringLiteral("Скачать"));
        break;
    case PackHolding::Other:
        row.state->setText(QStringLiteral("В программе есть другая версия этого набора"));
        row.download->setText(QStringLiteral("Обновить"));
        break;
    case PackHolding::Missing:
        row.state->setText(QString());
        row.download->setText(QStringLiteral("Скачать"));
        break;
    }
    row.download->setEnabled(holding != PackHolding::Same && !m_download.isBusy());
}

void PackDownloadDialog::startDownload(std::size_t index) {
    if (m_download.isBusy() || index >= m_rows.size())
        return;
    // The finished signal does not say which row it is for, so the index is kept here. It and the
    // busy state are set before start(), so downloadFinished() finds both in place however soon it
    // runs.
    m_downloading = index;
    setBusy(true);
    setStatus(QStringLiteral("Скачиваю «%1»...").arg(titleOf(m_rows[index].pack)));
    m_download.start(m_rows[index].pack, m_folder);
}

void PackDownloadDialog::downloadFinished() {
    // This enables the other rows again, and must come before showHolding(), which then turns off
    // the button of the pack just stored.
    setBusy(false);
    Row& row = m_rows.at(m_downloading);
    switch (m_download.state()) {
    case PackDownload::State::Stored:
        showHolding(m_downloading, PackHolding::Same);
        setStatus(QStringLiteral("Набор «%1» скачан и добавлен в каталог раскрасок.")
                      .arg(titleOf(row.pack)));
        // Sent last, when the row and the status line already show the pack as stored, so a
        // receiver sees the window up to date.
        emit packStored(m_download.path());
        break;
    case PackDownload::State::Cancelled:
        setStatus(QStringLiteral("Скачивание отменено."));
        break;
    // Any other end is shown as a problem, in the download's own words.
    default:
        setStatus(m_download.failure(), true);
        break;
    }
}

void PackDownloadDialog::setBusy(bool busy) {
    // The focus moves to the list before the buttons are disabled. Qt would otherwise pass it from
    // a disabled button to the next widget, which could be "Отмена".
    if (busy)
        m_scroll->setFocus();
    ProgressBar->setValue(0);
    ProgressBar->setVisible(busy);
    Button_Cancel->setEnabled(busy);
    // A row not looked up yet stays disabled even when nothing is downloading: its holding still
    // has the default Missing, which is not an answer.
    for (const Row& row : m_rows)
        row.download->setEnabled(!busy && row.looked && row.holding != PackHolding::Same);
}

void PackDownloadDialog::setStatus(const QString& text, bool problem) {
    Label_Status->setText(core::printableText(text));
    // An empty style sheet takes away the red left by an earlier problem.
    Label_Status->setStyleSheet(problem ? QStringLiteral("color: #b00000;") : QString());
}

// Both "Закрыть" and Esc come here. The lookup of local packs is not stopped; the destructor waits
// for it.
void PackDownloadDialog::reject() {
    // Closing while a pack comes in stops it: nothing half-written stays.
    m_download.cancel();
    m_list.cancel();
    QDialog::reject();
}

} // namespace online

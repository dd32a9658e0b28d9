/*
 * Plays a film frame by frame in a dialog and exports it to a file on a worker thread. Play, the
 * slider and the clock's ticks all end in seek(), which moves the player and then refreshes the
 * slider, the picture and the time label from where the player really stands. The play position is
 * computed from real elapsed time, so m_startAt, m_elapsed and m_speed have to change together. An
 * export runs on its own copy of the film and shares just the m_cancel flag with the window, which
 * therefore waits for it before going away.
 */
#include "app/film_window.h"

#include "app/message_box.h"

#include <QBoxLayout>
#include <QCloseEvent>
#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSlider>
#include <QToolButton>
#include <QtConcurrent/QtConcurrentRun>

namespace app {

namespace {

// Minutes and two-digit seconds, rounded to the nearest second: 64600 ms becomes 65100 / 1000 = 65
// s and reads "1:05".
QString clockText(qint64 ms) {
    const qint64 s = (ms + 500) / 1000;
    return QStringLiteral("%1:%2").arg(s / 60).arg(s % 60, 2, 10, QLatin1Char('0'));
}

} // namespace

FilmView::FilmView(QWidget* parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("View_Film"));
    setMinimumSize(320, 240);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
}

void FilmView::setPage(const QImage& page) {
    m_page = page;
    update();
}

// The largest rectangle of the page's proportions that leaves at least 8 pixels free on each side,
// centred. In a view of 416 x 316 the space is 400 x 300, so a page of 300 x 600 shows as 150 x
// 300 at (133, 8). Empty when there is no page.
QRect FilmView::pageRect() const {
    if (m_page.isNull())
        return {};
    const QSize shown = m_page.size().scaled(size() - QSize(16, 16), Qt::KeepAspectRatio);
    return QRect(QPoint((width() - shown.width()) / 2, (height() - shown.height()) / 2), shown);
}

void FilmView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), QColor(70, 70, 78)); // a dark cinema around the white page
    if (m_page.isNull())
        return;
    // Smooth on the screen only; the film itself keeps every pixel.
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.drawImage(pageRect(), m_page);
}

// m_times is computed from the player's film because the argument has been moved away by then.
// This relies on m_player being declared before m_times in the class.
FilmWindow::FilmWindow(film::Film film, const QString& proposedFile, QWidget* parent)
    : QDialog(parent)
    , m_player(std::move(film))
    , m_times(film::playTimes(m_player.film()))
    , m_proposed(proposedFile) {
    setObjectName(QStringLiteral("Fm_Film"));
    setWindowTitle(QStringLiteral("Фильм раскраски"));
    setAttribute(Qt::WA_DeleteOnClose);

    auto* layout = new QVBoxLayout(this);
    View_Film = new FilmView(this);
    layout->addWidget(View_Film, 1);

    auto* sliderRow = new QHBoxLayout;
    Slider_Film = new QSlider(Qt::Horizontal, this);
    Slider_Film->setObjectName(QStringLiteral("Slider_Film"));
    // An empty film would give -1 here, so the maximum is held at 0.
    Slider_Film->setRange(0, std::max(0, m_player.frameCount() - 1));
    Slider_Film->setPageStep(10);
    sliderRow->addWidget(Slider_Film, 1);
    Label_Time = new QLabel(this);
    Label_Time->setObjectName(QStringLiteral("Label_Time"));
    sliderRow->addWidget(Label_Time);
    layout->addLayout(sliderRow);
    layout->addLayout(buttonRow());
    layout->addLayout(saveRow());
    wire();

    openFolder = [](const QString& folder) {
        QDesktopServices::openUrl(QUrl::fromLocalFile(folder));
    };
    chooseFile = [this](const QString& proposed) {
        return QFileDialog::getSaveFileName(
            this, QStringLiteral("Сохранить фильм"), proposed,
            QStringLiteral("Видео MP4 (*.mp4);;Анимация WebP для мессенджеров (*.webp)"));
    };

    // These three touch the speed buttons, the slider, the view, the label and the play button, so
    // they come after all the rows are built. pause() is what gives the play button its first text
    // and icon.
    setSpeed(1);
    seek(0);
    pause();
    resize(900, 720);
}

QLayout* FilmWindow::buttonRow() {
    auto* buttons = new QHBoxLayout;
    Button_Play = new QPushButton(this);
    Button_Play->setObjectName(QStringLiteral("Button_Play"));
    Button_Play->setIconSize(QSize(40, 40));
    Button_Play->setMinimumHeight(56);
    Button_Play->setMinimumWidth(150);
    buttons->addWidget(Button_Play);
    buttons->addSpacing(12);
    for (int i = 0; i < 3; ++i) {
        Button_Speed[i] = new QToolButton(this);
        Button_Speed[i]->setObjectName(QStringLiteral("Button_Speed%1").arg(Speeds[i]));
        Button_Speed[i]->setText(QStringLiteral("%1x").arg(Speeds[i]));
        Button_Speed[i]->setCheckable(true);
        Button_Speed[i]->setMinimumSize(56, 56);
        QFont big = Button_Speed[i]->font();
        big.setPointSizeF(big.pointSizeF() * 1.4);
        big.setBold(true);
        Button_Speed[i]->setFont(big);
        buttons->addWidget(Button_Speed[i]);
        connect(Button_Speed[i], &QToolButton::clicked, this, [this, i] { setSpeed(Speeds[i]); });
    }
    buttons->addStretch(1);
    Button_SaveFilm = new QPushButton(QStringLiteral("Сохранить фильм..."), this);
    Button_SaveFilm->setObjectName(QStringLiteral("Button_SaveFilm"));
    Button_SaveFilm->setMinimumHeight(40);
    buttons->addWidget(Button_SaveFilm);
    Button_Close = new QPushButton(QStringLiteral("Закрыть"), this);
    Button_Close->setObjectName(QStringLiteral("Button_Close"));
    Button_Close->setMinimumHeight(40);
    buttons->addWidget(Button_Close);
    return buttons;
}

QLayout* FilmWindow::saveRow() {
    auto* row = new QHBoxLayout;
    Progress_Save = new QProgressBar(this);
    Progress_Save->setObjectName(QStringLiteral("Progress_Save"));
    // Thousandths, the same range the export reports in, so its progress values go to the bar
    // unconverted.
    Progress_Save->setRange(0, 1000);
    Progress_Save->setFormat(QStringLiteral("Фильм сохраняется: %p%"));
    Progress_Save->hide();
    row->addWidget(Progress_Save, 1);
    Button_CancelSave = new QPushButton(QStringLiteral("Отмена"), this);
    Button_CancelSave->setObjectName(QStringLiteral("Button_CancelSave"));
    Button_CancelSave->hide();
    row->addWidget(Button_CancelSave);
    Label_Saved = new QLabel(this);
    Label_Saved->setObjectName(QStringLiteral("Label_Saved"));
    Label_Saved->setTextFormat(Qt::PlainText); // it names a file the user chose
    Label_Saved->hide();
    row->addWidget(Label_Saved, 1);
    Button_OpenFolder = new QPushButton(QStringLiteral("Открыть папку"), this);
    Button_OpenFolder->setObjectName(QStringLiteral("Button_OpenFolder"));
    Button_OpenFolder->hide();
    row->addWidget(Button_OpenFolder);
    return row;
}

void FilmWindow::wire() {
    connect(Button_Play, &QPushButton::clicked, this, [this] { isPlaying() ? pause() : play(); });
    connect(Slider_Film, &QSlider::valueChanged, this, [this](int frame) { showFrame(frame); });
    connect(Button_SaveFilm, &QPushButton::clicked, this, [this] { saveFilm(); });
    connect(Button_CancelSave, &QPushButton::clicked, this, [this] { cancelSave(); });
    connect(Button_Close, &QPushButton::clicked, this, &QWidget::close);
    connect(Button_OpenFolder, &QPushButton::clicked, this, [this] {
        if (openFolder)
            openFolder(QFileInfo(m_savingTo).absolutePath());
    });
    connect(&m_saving, &QFutureWatcher<film::ExportResult>::progressValueChanged, Progress_Save,
            &QProgressBar::setValue);
    connect(&m_saving, &QFutureWatcher<film::ExportResult>::finished, this,
            [this] { finishSave(); });
    m_clock.setInterval(TickMs);
    connect(&m_clock, &QTimer::timeout, this, [this] { tick(); });
    m_savePool.setMaxThreadCount(1);
}

// The export's lambda reads m_cancel through this, so no member may go while it runs. The flag is
// set first; otherwise the wait would last for the whole export.
FilmWindow::~FilmWindow() {
    m_cancel = true;
    m_saving.waitForFinished();
}

void FilmWindow::closeEvent(QCloseEvent* event) {
    pause();
    cancelSave();
    m_saving.waitForFinished(); // quick: the export looks at the flag between pictures
    QDialog::closeEvent(event);
}

// Space reaches the window only when the focused control has not used it: a focused button takes
// it as its own press.
void FilmWindow::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Space) {
        isPlaying() ? pause() : play();
        return;
    }
    QDialog::keyPressEvent(event);
}

void FilmWindow::play() {
    if (m_player.frameCount() == 0)
        return;
    if (m_player.position() >= m_player.frameCount() - 1)
        seek(0); // from the start again
    // Read after the possible seek to the start, or the film would go on from its last frame's
    // time.
    m_startAt = m_times[size_t(m_player.position())];
    m_elapsed.start();
    m_clock.start();
    Button_Play->setText(QStringLiteral("Пауза"));
    Button_Play->setIcon(QIcon(QStringLiteral(":/art/glyph_pause.png")));
}

void FilmWindow::pause() {
    m_clock.stop();
    Button_Play->setText(QStringLiteral("Смотреть"));
    Button_Play->setIcon(QIcon(QStringLiteral(":/art/glyph_play.png")));
}

void FilmWindow::setSpeed(int speed) {
    // The time played so far is added at the old speed, before m_speed changes. After 2000 ms at
    // 1x a change to 4x makes m_startAt 2000, and 500 ms later the film is at 2000 + 500 * 4 =
    // 4000 ms; without this step it would jump to 2500 * 4 = 10000.
    if (isPlaying()) { // the film goes on from where it is, at the new speed
        m_startAt += m_elapsed.restart() * m_speed;
    }
    m_speed = speed;
    // A click has already toggled the checkable button, so all three are set again: pressing the
    // current speed's button leaves it checked.
    for (int i = 0; i < 3; ++i)
        Button_Speed[i]->setChecked(Speeds[i] == speed);
}

// The slider's changes arrive here. If the film is playing, its clock starts anew from the chosen
// frame; otherwise the next tick would carry on from the old time.
void FilmWindow::showFrame(int frame) {
    seek(frame);
    if (isPlaying()) {
        m_startAt = m_times[size_t(m_player.position())];
        m_elapsed.restart();
    }
}

// Moves to the last frame whose time has come, passing over the ones between. At 16x one step of
// 15 ms covers 240 ms of film, so several frames may fall into it, and a late tick catches up
// instead of slowing the film.
void FilmWindow::tick() {
    const qint64 now = m_startAt + m_elapsed.elapsed() * m_speed;
    int frame = std::max(0, m_player.position());
    while (frame + 1 < m_player.frameCount() && m_times[size_t(frame + 1)] <= now)
        ++frame;
    if (frame != m_player.position())
        seek(frame);
    // Asked again after the seek, which may have lowered the frame count.
    if (m_player.position() >= m_player.frameCount() - 1)
        pause(); // the end: the finished page stays
}

void FilmWindow::seek(int frame) {
    m_player.seek(frame);
    {
        // Without the blocker each tick's setValue would call showFrame, which restarts the clock
        // at the frame's own time. With a frame at 100 ms and the film at 130, those 30 ms would
        // be lost every time.
        const QSignalBlocker quiet(Slider_Film);
        // A frame that did not decode ends the film before it.
        Slider_Film->setMaximum(std::max(0, m_player.frameCount() - 1));
        // The player's position, not the requested frame, since the two may differ.
        Slider_Film->setValue(m_player.position());
    }
    View_Film->setPage(m_player.image());
    showTime();
}

// The total is the time of the last frame still counted, so it gets shorter if the film turns out
// to end early.
void FilmWindow::showTime() {
    const int last = m_player.frameCount() - 1;
    if (last < 0) {
        Label_Time->clear();
        return;
    }
    Label_Time->setText(QStringLiteral("%1 / %2")
                            .arg(clockText(m_times[size_t(std::max(0, m_player.position()))]))
                            .arg(clockText(m_times[size_t(last)])));
}

void FilmWindow::saveFilm() {
    if (isSaving() || m_player.frameCount() == 0 || !chooseFile)
        return;
    const QString path = chooseFile(m_proposed);
    if (path.isEmpty())
        return;
    // The name alone decides: "cat.WEBP" gives WebP, while "cat.mp4" and a name with no ending
    // both give MP4.
    const film::ExportFormat format = path.endsWith(QStringLiteral(".webp"), Qt::CaseInsensitive)
                                          ? film::ExportFormat::WebP
                                          : film::ExportFormat::Mp4;
    // An earlier cancel or close request leaves the flag set, and the new export would stop at
    // once.
    m_cancel = false;
    // Kept for the message and the folder button, which stays hidden until this save succeeds and
    // so never opens a folder other than the one named beside it.
    m_savingTo = path;
    m_savingNow = true;
    Label_Saved->hide();
    Button_OpenFolder->hide();
    Progress_Save->setValue(0);
    Progress_Save->show();
    Button_CancelSave->show();
    Button_SaveFilm->setEnabled(false);
    // Only the frames that decode: a film whose end was found damaged while playing ends there.
    const film::Film film = m_player.film();
    // Film, format and path are copied into the lambda, so playing and seeking on the window's
    // thread do not disturb the export.
    m_saving.setFuture(QtConcurrent::run(
        &m_savePool, [film, format, path, this](QPromise<film::ExportResult>& promise) {
            promise.setProgressRange(0, 1000);
            promise.addResult(film::exportFilm(
                film, format, path, {},
                [&promise](int done, int total) {
                    // Widened before multiplying, as an int would overflow from about 2.1 million
                    // frames. 150 of 600 gives 250, shown as 25%; a total of 0 is divided as 1.
                    promise.setProgressValue(int(qint64(done) * 1000 / std::max(1, total)));
                },
                &m_cancel));
        }));
}

void FilmWindow::cancelSave() {
    m_cancel = true;
}

void FilmWindow::finishSave() {
    m_savingNow = false;
    Progress_Save->hide();
    Button_CancelSave->hide();
    Button_SaveFilm->setEnabled(true);
    // A future may finish with no result in it, and result() may not be asked then; an empty
    // result stands in.
    m_lastSave = m_saving.future().resultCount() > 0 ? m_saving.result() : film::ExportResult{};
    if (m_lastSave.ok) {
        const QFileInfo saved(m_savingTo);
        Label_Saved->setText(
            QStringLiteral("Фильм сохранён под именем «%1» в папку %2")
                .arg(saved.fileName(), QDir::toNativeSeparators(saved.absolutePath())));
        Label_Saved->show();
        // A cancelled save shows neither label nor box. The signal below is sent whatever the
        // outcome.
        Button_OpenFolder->show();
    } else if (!m_lastSave.cancelled && !m_lastSave.error.isEmpty()) {
        showMessage({m_lastSave.error, QStringLiteral("Сохранить фильм"), MessageIcon::Warning});
    }
    emit saveFinished();
}

} // namespace app

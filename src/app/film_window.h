#pragma once
// "Фильм раскраски": the film of a page, played from the blank page to now, with play and pause,
// the speeds 1x, 4x and 16x and a slider over the frames. "Сохранить фильм..." saves it as an MP4
// or an animated WebP on a thread of its own, with a progress bar and "Отмена"; the window goes on
// playing meanwhile.
#include "film/film_export.h"
#include "film/film_player.h"

#include <QDialog>
#include <QElapsedTimer>
#include <QFutureWatcher>
#include <QThreadPool>
#include <QTimer>
#include <atomic>
#include <functional>

class QLabel;
class QLayout;
class QProgressBar;
class QPushButton;
class QSlider;
class QToolButton;

namespace app {

// The page of the film, scaled to the space it has, proportions kept.
class FilmView : public QWidget {
public:
    explicit FilmView(QWidget* parent = nullptr);
    void setPage(const QImage& page);
    QRect pageRect() const; // where the page is drawn

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QImage m_page;
};

class FilmWindow : public QDialog {
    Q_OBJECT
public:
    static constexpr int Speeds[] = {1, 4, 16};
    static constexpr int TickMs = 15; // the play clock's step; the frames follow the real time

    FilmWindow(film::Film film, const QString& proposedFile, QWidget* parent = nullptr);
    ~FilmWindow() override; // an export still running is cancelled and waited for

    // The save dialog: the chosen file or empty. Tests answer it instead of a person.
    std::function<QString(const QString& proposed)> chooseFile;
    // "Открыть папку" after a save: shows the folder in the file browser.
    std::function<void(const QString& folder)> openFolder;

    void play();
    void pause();
    void setSpeed(int speed);
    void showFrame(int frame); // pauses at that frame, as the slider does
    void saveFilm();           // "Сохранить фильм..."
    void cancelSave();         // "Отмена"

    bool isPlaying() const { return m_clock.isActive(); }
    int speed() const { return m_speed; }
    // From "Сохранить фильм..." until the window has shown how it went.
    bool isSaving() const { return m_savingNow; }
    const film::FilmPlayer& player() const { return m_player; }
    // The last export's result (for the window's message and for tests).
    const film::ExportResult& lastSave() const { return m_lastSave; }

    FilmView* View_Film;
    QPushButton* Button_Play;
    QToolButton* Button_Speed[3];
    QSlider* Slider_Film;
    QLabel* Label_Time;
    QPushButton* Button_SaveFilm;
    QProgressBar* Progress_Save;
    QPushButton* Button_CancelSave;
    QLabel* Label_Saved;
    QPushButton* Button_OpenFolder; // where the film went, after a save
    QPushButton* Button_Close;

signals:
    void saveFinished();

protected:
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    QLayout* buttonRow(); // play, the speeds, save and close
    QLayout* saveRow();   // the saving's progress, its cancel and where it went
    void wire();
    void tick();
    void seek(int frame);
    void showTime();
    void finishSave();

    film::FilmPlayer m_player;
    std::vector<qint64> m_times; // when each frame shows at 1x
    QString m_proposed;
    int m_speed = 1;
    QTimer m_clock;
    QElapsedTimer m_elapsed;
    qint64 m_startAt = 0; // film time at which the clock last started
    QThreadPool m_savePool;
    QFutureWatcher<film::ExportResult> m_saving;
    std::atomic<bool> m_cancel{false};
    QString m_savingTo;
    bool m_savingNow = false;
    film::ExportResult m_lastSave;
};

} // namespace app

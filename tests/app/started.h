#pragma once
// The program started in a fresh program folder (with the sample packs unless told otherwise)
// and its window shown, with the helpers the window tests drive it by.
#include "app/catalogue_thumbnails.h"
#include "app/catalogue_tree.h"
#include "app/main_window.h"
#include "app/paint_box.h"
#include "app/program.h"
#include "app_fixture.h"
#include "sound/recording_player.h"

#include <QDir>
#include <QMouseEvent>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>
#include <functional>
#include <memory>

// A program folder holding the sample packs, started and shown.
struct Started {
    QTemporaryDir dir;
    std::unique_ptr<app::Program> program;
    app::TForm1* form = nullptr;
    RecordingPlayer* player = nullptr; // what the window plays

    // The window is shown at the designed sizes unless told otherwise.
    explicit Started(bool withPacks = true, const std::function<void(const QDir&)>& prepare = {},
                     QSize windowSize = {1300, 950}) {
        QDir(dir.path()).mkpath("pak");
        if (prepare)
            prepare(QDir(dir.path()));
        if (withPacks)
            addSamplePacks(dir.path());
        start(dir.path(), windowSize);
    }
    // Started again in a program folder an earlier run used (the temporary folder goes unused).
    explicit Started(const QString& programFolder, QSize windowSize = {1300, 950}) {
        start(programFolder, windowSize);
    }

    static void addSamplePacks(const QString& programFolder) {
        QDir(programFolder).mkpath("pak");
        for (const QFileInfo& pak :
             QDir(RASKRASKA_SOURCE_DIR "/resources/pak").entryInfoList({"*.pak"}))
            QFile::copy(pak.filePath(), QDir(programFolder).filePath("pak/" + pak.fileName()));
    }

    void start(const QString& programFolder, QSize windowSize) {
        program = std::make_unique<app::Program>(programFolder);
        auto recorder = std::make_unique<RecordingPlayer>();
        player = recorder.get();
        program->player = std::move(recorder);
        program->start();
        form = program->mainWindow();
        form->resize(windowSize);
        QVERIFY(showAndWait(form));
    }

    QTreeWidgetItem* item(int index) const {
        QTreeWidgetItemIterator it(form->TreeView1);
        for (; *it; ++it)
            if ((*it)->data(0, Qt::UserRole).toInt() == index)
                return *it;
        return nullptr;
    }
    // A real click on the node in the open catalogue.
    void clickTree(int index) {
        form->Button_FolderClick();
        QTreeWidget* tree = form->TreeView1;
        tree->scrollToItem(item(index));
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {},
                          tree->visualItemRect(item(index)).center());
    }
    int firstPageOfPack(int pack) const {
        int packs = -1;
        for (int i = 0; i < form->catalogue().size(); ++i)
            if (form->catalogue().node(i).image == 1 && ++packs == pack)
                return i + 1;
        return -1;
    }
    QRgb pixel(QPoint at) const { return form->page().PageBitmap().pixel(at) | 0xFF000000u; }
    // "Случайная" until it opens a page: landing on "Мои раскраски" replaces nothing.
    void randomPage() {
        do
            form->Button_RndRaskraskaClick();
        while (!form->catalogue().isPageNode(form->AppState.CurrentPageIndex));
    }
};

// A press, moves through the points and a release, all with one button held.
inline void drag(QWidget* area, Qt::MouseButton button, const QList<QPoint>& points) {
    QTest::mousePress(area, button, {}, points.first());
    for (const QPoint& p : points.mid(1)) {
        QMouseEvent move(QEvent::MouseMove, p, area->mapToGlobal(p), Qt::NoButton, button,
                         Qt::NoModifier);
        QCoreApplication::sendEvent(area, &move);
    }
    QTest::mouseRelease(area, button, {}, points.last());
}

// A white point of the page well inside the picture, found by scanning from the centre.
inline QPoint whitePoint(const QImage& page) {
    for (int r = 0; r < page.width() / 2; ++r)
        for (QPoint p : {QPoint(page.width() / 2 + r, page.height() / 2),
                         QPoint(page.width() / 2 - r, page.height() / 2)})
            if ((page.pixel(p) & 0xFFFFFF) == 0xFFFFFF)
                return p;
    return {};
}

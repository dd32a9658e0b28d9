#pragma once
#include <QDialog>

class QCheckBox;

namespace settings {
class Settings;
struct Row;
} // namespace settings

namespace app {

// "Настройки программы": kept for the life of the program. Its boxes are bound to the settings:
// a tick changes the setting at once, and a setting changed elsewhere shows in its box.
class TFm_Options : public QDialog {
    Q_OBJECT
public:
    explicit TFm_Options(settings::Settings& settings, QWidget* parent = nullptr);

    QCheckBox* CheckBox_ScreenAll = nullptr;
    QCheckBox* CheckBox_Sound = nullptr;
    QCheckBox* CheckBox_MouseOut = nullptr; // "Детский замок", the child lock (key "Мышка")
    // A parent's choices for a child who cannot read: pictures in the catalogue, and the album
    // that keeps every coloured page.
    QCheckBox* CheckBox_Thumbnails = nullptr;
    QCheckBox* CheckBox_Album = nullptr;
    QCheckBox* CheckBox_CloseGaps = nullptr;    // fills stop at small holes in outlines
    QCheckBox* CheckBox_KeepOutlines = nullptr; // the page's lines stay on top of scribbles
    QCheckBox* CheckBox_CheckVersion = nullptr; // ask the web site once a day for a newer program

signals:
    // The parent clicked the box of a setting (a change made otherwise is not a click).
    void ticked(const settings::Row* row);

protected:
    void keyPressEvent(QKeyEvent* event) override;
};

} // namespace app

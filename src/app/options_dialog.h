#pragma once
#include <QDialog>

class QCheckBox;

namespace app {

struct Settings;

// "Настройки программы": kept for the life of the program, so its boxes hold the current
// settings; the sound box is the live switch every clip reads.
class TFm_Options : public QDialog {
    Q_OBJECT
public:
    explicit TFm_Options(QWidget* parent = nullptr);

    QCheckBox* CheckBox_ScreenAll;
    QCheckBox* CheckBox_Sound;
    QCheckBox* CheckBox_MouseOut; // "Детский замок", the child lock (key "Мышка")
    // A parent's choices for a child who cannot read: pictures in the catalogue, and the album
    // that keeps every coloured page.
    QCheckBox* CheckBox_Thumbnails;
    QCheckBox* CheckBox_Album;
    QCheckBox* CheckBox_CloseGaps;    // fills stop at small holes in outlines
    QCheckBox* CheckBox_KeepOutlines; // the page's lines stay on top of scribbles and the eraser
    QCheckBox* CheckBox_CheckVersion; // ask the web site once a day for a newer program

    // The parent's choices (the group "Для малышей" and the new-version check) from and into
    // the settings.
    void showParentOptions(const Settings& settings);
    void storeParentOptions(Settings& settings) const;

protected:
    void keyPressEvent(QKeyEvent* event) override;
};

} // namespace app

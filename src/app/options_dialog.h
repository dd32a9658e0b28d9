#pragma once
#include <QDialog>

class QCheckBox;

namespace app {

// "Настройки программы": kept for the life of the program, so its boxes hold the current
// settings; the sound box is the live switch every clip reads.
class TFm_Options : public QDialog {
    Q_OBJECT
public:
    explicit TFm_Options(QWidget* parent = nullptr);

    QCheckBox* CheckBox_ScreenAll;
    QCheckBox* CheckBox_Sound;
    QCheckBox* CheckBox_MouseOut;
    QCheckBox* CheckBox_CloseGaps; // fills stop at small holes in outlines

protected:
    void keyPressEvent(QKeyEvent* event) override;
};

} // namespace app

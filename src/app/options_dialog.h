#pragma once
#include <QDialog>
#include <functional>
#include <map>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace settings {
class Settings;
struct Row;
} // namespace settings

namespace app {

// "Настройки программы": kept for the life of the program. Its boxes are bound to the settings:
// a tick changes the setting at once, and a setting changed elsewhere shows in its box. A text
// (the site's address) is taken when the parent has finished writing it, as its check says.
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
    QLineEdit* Edit_SiteAddress = nullptr;      // "Адрес сайта"
    QLabel* Label_SiteAddress = nullptr;        // what is wrong with the address written
    QPushButton* Button_CheckNow = nullptr; // "Проверить сейчас": the new version, now
    QLabel* Label_CheckNow = nullptr;       // what that check found

    // What a text written into the dialog becomes as its setting: the value to keep, or a
    // problem (shown under it, the setting left as it was) when it cannot be one. Without a
    // check of its own a text is kept as written.
    struct TextCheck {
        std::function<QString(const QString& written, QString* problem)> check;
    };
    void setTextCheck(const settings::Row* row, TextCheck check);
    // Shows what "Проверить сейчас" found (plain text).
    void showCheckNow(const QString& text);

signals:
    // The parent clicked the box of a setting (a change made otherwise is not a click).
    void ticked(const settings::Row* row);
    void checkNowClicked();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    // A text's caption, its line and the note of what is wrong with it ("Label_" for "Edit_").
    void addTextLine(QWidget* parent, const settings::Row& row);
    static QByteArray noteName(const settings::Row& row);
    void addCheckNow(QWidget* parent, QCheckBox* daily);
    // The text written as its setting, when its check takes it; false (its note shown) if not.
    bool takeText(const settings::Row& row, QLineEdit* line);
    bool takeTexts();

    settings::Settings& m_settings;
    std::map<const settings::Row*, TextCheck> m_checks;
};

} // namespace app

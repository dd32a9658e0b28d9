/*
 * Builds the settings dialog and moves the parent's choices between its boxes and a Settings
 * object. One table drives the building, the loading and the storing, so the three cannot fall out
 * of step. The full-screen and sound boxes are made by hand outside that table, and neither
 * showParentOptions nor storeParentOptions touches them.
 */
#include "app/options_dialog.h"

#include "app/settings_file.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPushButton>
#include <QVBoxLayout>

namespace app {

namespace {

// The parent's choices, in the order shown: each box, its caption, the setting it holds and
// whether it belongs to the program's group rather than to "Для малышей". A new choice is a row
// here, a box member and a settings key.
struct ParentOption {
    const char* name;
    const char16_t* caption;
    // Pointers to members, not to objects: a row names which box and which setting belong
    // together, and the dialog and the Settings object are supplied where the row is used.
    QCheckBox* TFm_Options::*box;
    bool Settings::*setting;
    // False unless a row says otherwise, so a new row lands among the choices for small children.
    bool program = false;
};

// The order here is the order on screen within each group. Only the last row sets program, so that
// box joins the full-screen and sound boxes.
constexpr ParentOption ParentOptions[] = {
    {"CheckBox_MouseOut", u"Детский замок", &TFm_Options::CheckBox_MouseOut, &Settings::mouseGuard},
    {"CheckBox_Thumbnails", u"Картинки в каталоге", &TFm_Options::CheckBox_Thumbnails,
     &Settings::thumbnails},
    {"CheckBox_Album", u"Хранить в «Мой альбом»", &TFm_Options::CheckBox_Album, &Settings::album},
    {"CheckBox_CloseGaps", u"Заливка не течёт в дырочки", &TFm_Options::CheckBox_CloseGaps,
     &Settings::closeGaps},
    {"CheckBox_KeepOutlines", u"Контуры не стираются", &TFm_Options::CheckBox_KeepOutlines,
     &Settings::keepOutlines},
    {"CheckBox_CheckVersion", u"Проверять новую версию", &TFm_Options::CheckBox_CheckVersion,
     &Settings::checkVersion, true},
};

// Sets its own pixel size, 13, since the box would otherwise take the dialog's smaller font of 11.
QCheckBox* box(QWidget* parent, const char* name, const QString& caption) {
    auto* b = new QCheckBox(caption, parent);
    b->setObjectName(QLatin1String(name));
    QFont f = b->font();
    f.setPixelSize(13);
    b->setFont(f);
    return b;
}

QGroupBox* group(QWidget* parent, const char* name, const QString& title) {
    auto* g = new QGroupBox(title, parent);
    g->setObjectName(QLatin1String(name));
    g->setStyleSheet(QStringLiteral("QGroupBox { font-weight: bold; font-size: 13px; }"));
    // A layout created with the group as its parent becomes the group's layout, which is why the
    // constructor can add boxes through layout().
    new QVBoxLayout(g);
    return g;
}

} // namespace

TFm_Options::TFm_Options(QWidget* parent)
    : QDialog(parent) {
    setObjectName(QStringLiteral("Fm_Options"));
    setWindowTitle(QStringLiteral("Настройки программы"));
    setModal(true);
    QFont f(QStringLiteral("MS Sans Serif"));
    f.setPixelSize(11);
    setFont(f);

    auto* designed = group(this, "GroupBox1", QStringLiteral("Настройки программы"));
    CheckBox_ScreenAll =
        box(designed, "CheckBox_ScreenAll", QStringLiteral("Программа на весь экран"));
    CheckBox_Sound = box(designed, "CheckBox_Sound", QStringLiteral("Отключить все звуки"));
    designed->layout()->addWidget(CheckBox_ScreenAll);
    designed->layout()->addWidget(CheckBox_Sound);

    auto* parents = group(this, "GroupBox_Album", QStringLiteral("Для малышей"));
    // Must run after both groups exist, as each box is created inside the one its row selects.
    for (const ParentOption& option : ParentOptions) {
        QGroupBox* in = option.program ? designed : parents;
        QCheckBox* b = box(in, option.name, QString::fromUtf16(option.caption));
        // Starts from the default in a fresh Settings, so the box has a sensible state before
        // showParentOptions is called.
        b->setChecked(Settings{}.*option.setting);
        in->layout()->addWidget(b);
        // This is where the dialog's member gets its box; a member left out of the table would
        // stay unset, and using it would be undefined.
        this->*option.box = b;
    }

    auto* ok = new QPushButton(QStringLiteral("Ok"), this);
    ok->setObjectName(QStringLiteral("Button1"));
    ok->setMinimumWidth(75);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(designed);
    layout->addWidget(parents);
    layout->addWidget(ok, 0, Qt::AlignHCenter);
    // Wide enough that the window manager shows the whole title and every caption fits.
    setMinimumWidth(fontMetrics().horizontalAdvance(windowTitle()) * 2 + 120);
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

// Overwrites the state of each box in the table, including changes not yet stored.
void TFm_Options::showParentOptions(const Settings& settings) {
    for (const ParentOption& option : ParentOptions)
        (this->*option.box)->setChecked(settings.*option.setting);
}

// Writes only the settings in the table; the other fields of the object passed in keep their
// values.
void TFm_Options::storeParentOptions(Settings& settings) const {
    for (const ParentOption& option : ParentOptions)
        settings.*option.setting = (this->*option.box)->isChecked();
}

void TFm_Options::keyPressEvent(QKeyEvent* event) {
    // QDialog would reject on Esc. Here Esc ends the dialog with the same result as the Ok button,
    // and other keys keep their usual meaning.
    if (event->key() == Qt::Key_Escape)
        accept();
    else
        QDialog::keyPressEvent(event);
}

} // namespace app

#include "app/options_dialog.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QKeyEvent>
#include <QPushButton>

namespace app {

namespace {

QCheckBox* box(QWidget* parent, const char* name, const QString& caption, const QRect& place) {
    auto* b = new QCheckBox(caption, parent);
    b->setObjectName(QLatin1String(name));
    b->setGeometry(place);
    QFont f = b->font();
    f.setPixelSize(13);
    b->setFont(f);
    return b;
}

} // namespace

TFm_Options::TFm_Options(QWidget* parent)
    : QDialog(parent) {
    setObjectName(QStringLiteral("Fm_Options"));
    setWindowTitle(QStringLiteral("Настройки программы"));
    setFixedSize(243, 140);
    setModal(true);
    QFont f(QStringLiteral("MS Sans Serif"));
    f.setPixelSize(11);
    setFont(f);

    auto* group = new QGroupBox(QStringLiteral("Настройки программы"), this);
    group->setObjectName(QStringLiteral("GroupBox1"));
    group->setGeometry(8, 8, 225, 89);
    group->setStyleSheet(QStringLiteral("QGroupBox { font-weight: bold; font-size: 13px; }"));

    CheckBox_ScreenAll = box(group, "CheckBox_ScreenAll", QStringLiteral("Программа на весь экран"),
                             {11, 17, 209, 31});
    CheckBox_Sound =
        box(group, "CheckBox_Sound", QStringLiteral("Отключить все звуки"), {10, 49, 209, 31});
    // Nothing reads the mouse guard but the settings file; the box is never shown.
    CheckBox_MouseOut = box(group, "CheckBox_MouseOut", QStringLiteral("Защита от выхода мышки"),
                            {139, 4, 185, 31});
    CheckBox_MouseOut->hide();

    auto* ok = new QPushButton(QStringLiteral("Ok"), this);
    ok->setObjectName(QStringLiteral("Button1"));
    ok->setGeometry(72, 104, 75, 25);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    addParentOptions();
}

// A group of its own below the designed one; the dialog grows by its height and the Ok button
// moves down with it.
void TFm_Options::addParentOptions() {
    constexpr int Height = 96;
    auto* ok = findChild<QPushButton*>(QStringLiteral("Button1"));
    auto* group = new QGroupBox(QStringLiteral("Для малышей"), this);
    group->setObjectName(QStringLiteral("GroupBox_Album"));
    group->setGeometry(8, ok->y() - 2, 225, Height - 6);
    group->setStyleSheet(QStringLiteral("QGroupBox { font-weight: bold; font-size: 13px; }"));
    CheckBox_Thumbnails =
        box(group, "CheckBox_Thumbnails", QStringLiteral("Картинки в каталоге"), {10, 17, 209, 22});
    CheckBox_Album =
        box(group, "CheckBox_Album", QStringLiteral("Хранить в «Мой альбом»"), {10, 40, 209, 22});
    CheckBox_CloseGaps = box(group, "CheckBox_CloseGaps",
                             QStringLiteral("Заливка не течёт в дырочки"), {10, 63, 209, 22});
    CheckBox_Thumbnails->setChecked(true);
    CheckBox_Album->setChecked(true);
    CheckBox_CloseGaps->setChecked(true);
    ok->move(ok->x(), ok->y() + Height);
    setFixedSize(width(), height() + Height);
}

void TFm_Options::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape)
        accept();
    else
        QDialog::keyPressEvent(event);
}

} // namespace app

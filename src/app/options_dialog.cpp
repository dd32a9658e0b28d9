#include "app/options_dialog.h"

#include "settings/settings.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QKeyEvent>
#include <QPushButton>
#include <QVBoxLayout>

namespace app {

namespace {

// The dialog's two groups, in the order shown; the settings' rows say which box stands where.
struct GroupPlace {
    settings::Group group;
    const char* name;
    const char16_t* title;
};
constexpr GroupPlace Groups[] = {
    {settings::Group::Program, "GroupBox1", u"Настройки программы"},
    {settings::Group::Children, "GroupBox_Album", u"Для малышей"},
};

// The members that tests and the window's own code name, by the box's object name.
struct BoxMember {
    const char* name;
    QCheckBox* TFm_Options::*member;
};
constexpr BoxMember Members[] = {
    {"CheckBox_ScreenAll", &TFm_Options::CheckBox_ScreenAll},
    {"CheckBox_Sound", &TFm_Options::CheckBox_Sound},
    {"CheckBox_MouseOut", &TFm_Options::CheckBox_MouseOut},
    {"CheckBox_Thumbnails", &TFm_Options::CheckBox_Thumbnails},
    {"CheckBox_Album", &TFm_Options::CheckBox_Album},
    {"CheckBox_CloseGaps", &TFm_Options::CheckBox_CloseGaps},
    {"CheckBox_KeepOutlines", &TFm_Options::CheckBox_KeepOutlines},
    {"CheckBox_CheckVersion", &TFm_Options::CheckBox_CheckVersion},
};

QGroupBox* group(QWidget* parent, const GroupPlace& place) {
    auto* g = new QGroupBox(QString::fromUtf16(place.title), parent);
    g->setObjectName(QLatin1String(place.name));
    g->setStyleSheet(QStringLiteral("QGroupBox { font-weight: bold; font-size: 13px; }"));
    new QVBoxLayout(g);
    return g;
}

// A box bound to its flag both ways.
QCheckBox* boundBox(TFm_Options* dialog, QWidget* parent, const settings::Row& row,
                    settings::Settings& settings) {
    auto* b = new QCheckBox(QString::fromUtf16(row.caption), parent);
    b->setObjectName(QLatin1String(row.box));
    QFont f = b->font();
    f.setPixelSize(13);
    b->setFont(f);
    const auto flag = std::get<bool settings::Values::*>(row.member);
    b->setChecked(settings.values().*flag);
    QObject::connect(b, &QCheckBox::toggled, &settings,
                     [&settings, flag](bool on) { settings.set(flag, on); });
    settings.onChange(flag, b, [b](bool on) { b->setChecked(on); });
    QObject::connect(b, &QCheckBox::clicked, dialog, [dialog, &row] { emit dialog->ticked(&row); });
    return b;
}

} // namespace

TFm_Options::TFm_Options(settings::Settings& settings, QWidget* parent)
    : QDialog(parent) {
    setObjectName(QStringLiteral("Fm_Options"));
    setWindowTitle(QStringLiteral("Настройки программы"));
    setModal(true);
    QFont f(QStringLiteral("MS Sans Serif"));
    f.setPixelSize(11);
    setFont(f);

    auto* layout = new QVBoxLayout(this);
    for (const GroupPlace& place : Groups) {
        QGroupBox* in = group(this, place);
        for (const settings::Row& row : settings::rows())
            if (row.group == place.group)
                in->layout()->addWidget(boundBox(this, in, row, settings));
        layout->addWidget(in);
    }
    for (const BoxMember& m : Members)
        this->*m.member = findChild<QCheckBox*>(QLatin1String(m.name));

    auto* ok = new QPushButton(QStringLiteral("Ok"), this);
    ok->setObjectName(QStringLiteral("Button1"));
    ok->setMinimumWidth(75);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    layout->addWidget(ok, 0, Qt::AlignHCenter);
    // Wide enough that the window manager shows the whole title and every caption fits.
    setMinimumWidth(fontMetrics().horizontalAdvance(windowTitle()) * 2 + 120);
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

void TFm_Options::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape)
        accept();
    else
        QDialog::keyPressEvent(event);
}

} // namespace app

#include "app/options_dialog.h"

#include "settings/settings.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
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

void captionFont(QWidget* w) {
    QFont f = w->font();
    f.setPixelSize(13);
    w->setFont(f);
}

// A box bound to its flag both ways.
QCheckBox* boundBox(TFm_Options* dialog, QWidget* parent, const settings::Row& row,
                    settings::Settings& settings) {
    auto* b = new QCheckBox(QString::fromUtf16(row.caption), parent);
    b->setObjectName(QLatin1String(row.box));
    captionFont(b);
    const auto flag = std::get<bool settings::Values::*>(row.member);
    b->setChecked(settings.values().*flag);
    QObject::connect(b, &QCheckBox::toggled, &settings,
                     [&settings, flag](bool on) { settings.set(flag, on); });
    settings.onChange(flag, b, [b](bool on) { b->setChecked(on); });
    QObject::connect(b, &QCheckBox::clicked, dialog, [dialog, &row] { emit dialog->ticked(&row); });
    return b;
}

// A note under a line: what is wrong with it, or what a check found.
QLabel* note(QWidget* parent, const char* name) {
    auto* label = new QLabel(parent);
    label->setObjectName(QLatin1String(name));
    label->setTextFormat(Qt::PlainText); // it may quote what the parent wrote
    label->setWordWrap(true);
    captionFont(label);
    label->hide();
    return label;
}

} // namespace

TFm_Options::TFm_Options(settings::Settings& settings, QWidget* parent)
    : QDialog(parent)
    , m_settings(settings) {
    setObjectName(QStringLiteral("Fm_Options"));
    setWindowTitle(QStringLiteral("Настройки программы"));
    setModal(true);
    QFont f(QStringLiteral("MS Sans Serif"));
    f.setPixelSize(11);
    setFont(f);

    auto* layout = new QVBoxLayout(this);
    for (const GroupPlace& place : Groups) {
        QGroupBox* in = group(this, place);
        for (const settings::Row& row : settings::rows()) {
            if (row.group != place.group)
                continue;
            auto* lines = static_cast<QVBoxLayout*>(in->layout());
            if (!std::holds_alternative<bool settings::Values::*>(row.member))
                addTextLine(in, row);
            else if (row.holds(&settings::Values::checkVersion))
                addCheckNow(in, boundBox(this, in, row, settings));
            else // as wide as it reads, so a click beside it is no click on it
                lines->addWidget(boundBox(this, in, row, settings), 0, Qt::AlignLeft);
        }
        layout->addWidget(in);
    }
    for (const BoxMember& m : Members)
        this->*m.member = findChild<QCheckBox*>(QLatin1String(m.name));
    Edit_SiteAddress = findChild<QLineEdit*>(QStringLiteral("Edit_SiteAddress"));
    Label_SiteAddress = findChild<QLabel*>(QStringLiteral("Label_SiteAddress"));

    auto* ok = new QPushButton(QStringLiteral("Ok"), this);
    ok->setObjectName(QStringLiteral("Button1"));
    ok->setMinimumWidth(75);
    ok->setDefault(true); // Enter in a line takes it and closes, as Ok does
    // A text that cannot be a setting keeps the dialog open with its reason shown; Esc leaves
    // it untaken.
    connect(ok, &QPushButton::clicked, this, [this] {
        if (takeTexts())
            accept();
    });
    layout->addWidget(ok, 0, Qt::AlignHCenter);
    // Wide enough that the window manager shows the whole title and every caption fits.
    setMinimumWidth(fontMetrics().horizontalAdvance(windowTitle()) * 2 + 120);
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

void TFm_Options::addTextLine(QWidget* parent, const settings::Row& row) {
    auto* caption = new QLabel(QString::fromUtf16(row.caption), parent);
    captionFont(caption);
    auto* line = new QLineEdit(parent);
    line->setObjectName(QLatin1String(row.box));
    captionFont(line);
    // An address fits whole.
    line->setMinimumWidth(line->fontMetrics().horizontalAdvance(QLatin1Char('x')) * 40);
    caption->setBuddy(line);
    const auto text = std::get<QString settings::Values::*>(row.member);
    line->setText(m_settings.values().*text);
    m_settings.onChange(text, line, [line](const QString& value) { line->setText(value); });
    connect(line, &QLineEdit::editingFinished, this, [this, &row, line] { takeText(row, line); });
    QLabel* problem = note(parent, noteName(row).constData());
    problem->setStyleSheet(QStringLiteral("color: #b00000;"));
    for (QWidget* w : std::initializer_list<QWidget*>{caption, line, problem})
        parent->layout()->addWidget(w);
}

void TFm_Options::addCheckNow(QWidget* parent, QCheckBox* daily) {
    // "Проверить сейчас" beside the daily check's box, what it found under both.
    auto* row = new QHBoxLayout;
    row->addWidget(daily);
    row->addSpacing(12);
    Button_CheckNow = new QPushButton(QStringLiteral("Проверить сейчас"), parent);
    Button_CheckNow->setObjectName(QStringLiteral("Button_CheckNow"));
    captionFont(Button_CheckNow);
    // The address as written asks, once it can be one.
    connect(Button_CheckNow, &QPushButton::clicked, this, [this] {
        if (takeTexts())
            emit checkNowClicked();
    });
    row->addWidget(Button_CheckNow);
    row->addStretch(1);
    auto* lines = static_cast<QVBoxLayout*>(parent->layout());
    lines->addLayout(row);
    Label_CheckNow = note(parent, "Label_CheckNow");
    lines->addWidget(Label_CheckNow);
}

void TFm_Options::setTextCheck(const settings::Row* row, TextCheck check) {
    m_checks[row] = std::move(check);
}

QByteArray TFm_Options::noteName(const settings::Row& row) {
    return QByteArray(row.box).replace("Edit_", "Label_");
}

bool TFm_Options::takeText(const settings::Row& row, QLineEdit* line) {
    QString problem;
    QString value = line->text();
    if (const auto it = m_checks.find(&row); it != m_checks.end() && it->second.check)
        value = it->second.check(line->text(), &problem);
    if (auto* shown = findChild<QLabel*>(QLatin1String(noteName(row)))) {
        shown->setText(problem);
        shown->setVisible(!problem.isEmpty());
    }
    if (!problem.isEmpty())
        return false; // the setting stays as it was; the parent sees why
    const auto text = std::get<QString settings::Values::*>(row.member);
    m_settings.set(text, value);
    line->setText(m_settings.values().*text);
    return true;
}

bool TFm_Options::takeTexts() {
    bool all = true;
    for (const settings::Row& row : settings::rows())
        if (row.box && std::holds_alternative<QString settings::Values::*>(row.member))
            if (auto* line = findChild<QLineEdit*>(QLatin1String(row.box)))
                all = takeText(row, line) && all;
    return all;
}

void TFm_Options::showCheckNow(const QString& text) {
    Label_CheckNow->setText(text);
    Label_CheckNow->setVisible(!text.isEmpty());
}

void TFm_Options::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Each opening shows the settings as they are: what was left unfinished last time goes.
    for (const settings::Row& row : settings::rows())
        if (row.box && std::holds_alternative<QString settings::Values::*>(row.member)) {
            if (auto* line = findChild<QLineEdit*>(QLatin1String(row.box)))
                line->setText(m_settings.values().*
                              std::get<QString settings::Values::*>(row.member));
            if (auto* problem = findChild<QLabel*>(QLatin1String(noteName(row))))
                problem->hide();
        }
    showCheckNow(QString());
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

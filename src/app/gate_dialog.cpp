/*
 * Asks for the written answer to a sum and closes as accepted only when the gate judges it right.
 * The ParentsGate passed in holds the sum, the tries left and the shut time, and the dialog only
 * displays that state, so closing and reopening it resets nothing here. Each showing and each
 * answer ends in one of two faces: showSum, which takes input, or showShut, which blocks it and
 * counts down. A timer leads from the second back to the first.
 */
#include "app/gate_dialog.h"

#include "app/parents_gate.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

namespace app {

namespace {

// Used both to measure the note and to show it, so the space kept always fits the real wording.
QString shutNote(qint64 seconds) {
    return QStringLiteral("Три неверных ответа. Попробуйте снова через %1 с.").arg(seconds);
}

} // namespace

// The gate is kept by reference and must outlive the dialog.
GateDialog::GateDialog(ParentsGate& gate, QWidget* parent)
    : QDialog(parent)
    , m_gate(gate) {
    setObjectName(QStringLiteral("Fm_Gate"));
    setWindowTitle(QStringLiteral("Для взрослых"));
    setModal(true);
    // Nothing to shrink or enlarge: only the title and a close button, which cancels.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);
    QFont f = font();
    f.setPixelSize(14);
    setFont(f);

    auto* prompt = new QLabel(QStringLiteral("Решите пример и напишите ответ цифрами:"), this);
    Label_Sum = new QLabel(this);
    Label_Sum->setObjectName(QStringLiteral("Label_Sum"));
    Label_Sum->setTextFormat(Qt::PlainText);
    // An adult may copy the sum (a reading aid can take it from the clipboard); a child who
    // cannot read gains nothing by it.
    Label_Sum->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    Label_Sum->setFocusPolicy(Qt::StrongFocus); // Tab reaches it too
    QFont big = font();
    big.setPixelSize(18);
    big.setBold(true);
    Label_Sum->setFont(big);
    Edit_Answer = new QLineEdit(this);
    Edit_Answer->setObjectName(QStringLiteral("Edit_Answer"));
    Edit_Answer->setMaxLength(8);
    // Digits only: whatever else a child presses writes nothing here.
    Edit_Answer->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), this));
    // Only a hint to on-screen keyboards; the validator does the refusing.
    Edit_Answer->setInputMethodHints(Qt::ImhDigitsOnly);
    Label_Note = new QLabel(this);
    Label_Note->setObjectName(QStringLiteral("Label_Note"));
    Label_Note->setTextFormat(Qt::PlainText);
    Label_Note->setStyleSheet(QStringLiteral("color: #b00000;"));

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(prompt);
    layout->addWidget(Label_Sum);
    layout->addWidget(Edit_Answer);
    layout->addWidget(Label_Note);
    layout->addLayout(buttonRow());
    // The dialog follows the layout's size hint, so the labels' minimum sizes set next decide how
    // large it is.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    keepOneSize();

    // Four looks a second keep the countdown close to the clock and bring the sum back soon after
    // the gate opens.
    m_shutTick.setInterval(250);
    connect(&m_shutTick, &QTimer::timeout, this, [this] {
        if (m_gate.shut())
            showShut();
        else
            showSum();
    });
}

QLayout* GateDialog::buttonRow() {
    Button_Ok = new QPushButton(QStringLiteral("Ok"), this);
    Button_Ok->setObjectName(QStringLiteral("Button_Ok"));
    Button_Ok->setDefault(true);
    Button_Cancel = new QPushButton(QStringLiteral("Отмена"), this);
    Button_Cancel->setObjectName(QStringLiteral("Button_Cancel"));
    // Otherwise Enter would press this button when it has the focus; now it goes to Ok.
    Button_Cancel->setAutoDefault(false);
    connect(Button_Ok, &QPushButton::clicked, this, &GateDialog::check);
    connect(Button_Cancel, &QPushButton::clicked, this, &QDialog::reject);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(Button_Ok);
    buttons->addWidget(Button_Cancel);
    return buttons;
}

void GateDialog::keepOneSize() {
    // As large as the longest sum and note from the start, so the gate never changes its size.
    QString widest;
    // Widths are measured in the label's own font, so the large bold font must be set before this
    // runs.
    for (int n = ParentsGate::Smallest; n <= ParentsGate::Largest; ++n)
        if (const QString words = russianNumber(n);
            Label_Sum->fontMetrics().horizontalAdvance(words) >
            Label_Sum->fontMetrics().horizontalAdvance(widest))
            widest = words;
    // Every zero word in the default sum gives way to the widest number. This text only serves for
    // measuring: showEvent replaces it.
    Label_Sum->setText(ParentsGate::Sum{}.words().replace(russianNumber(0), widest));
    Label_Sum->setMinimumSize(Label_Sum->sizeHint());
    Label_Note->setText(shutNote(ParentsGate::ShutMs / 1000));
    Label_Note->setMinimumSize(Label_Note->sizeHint());
}

void GateDialog::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // A new sum every time the gate opens; a shut gate stays shut however often it is opened.
    if (m_gate.shut()) {
        showShut();
    } else {
        // A new sum must be asked for first, as showSum only displays the current one.
        m_gate.ask();
        showSum();
    }
}

void GateDialog::check() {
    switch (m_gate.answer(Edit_Answer->text())) {
    case ParentsGate::Verdict::Right:
        accept();
        return;
    case ParentsGate::Verdict::Wrong:
        showSum();
        // Set after showSum, which clears the note.
        Label_Note->setText(
            QStringLiteral("Неверно. Осталось попыток: %1.").arg(m_gate.triesLeft()));
        return;
    case ParentsGate::Verdict::Shut:
    case ParentsGate::Verdict::Closed:
        showShut();
        return;
    case ParentsGate::Verdict::Empty:
        // An empty answer leaves the sum and the note as they are.
        Edit_Answer->setFocus();
        return;
    }
}

void GateDialog::showSum() {
    // A tick left running would call this again and wipe what is being typed.
    m_shutTick.stop();
    Label_Sum->setText(m_gate.sum().words());
    Edit_Answer->clear();
    Edit_Answer->setEnabled(true);
    Button_Ok->setEnabled(true);
    Label_Note->clear();
    Edit_Answer->setFocus();
}

void GateDialog::showShut() {
    // Rounded up, so the note never says 0 while time is left: 1 ms gives 1, 1000 gives 1, 1001
    // gives 2.
    const qint64 seconds = (m_gate.shutForMs() + 999) / 1000;
    Label_Sum->setText(QString());
    Edit_Answer->clear();
    Edit_Answer->setEnabled(false);
    Button_Ok->setEnabled(false);
    Label_Note->setText(shutNote(seconds));
    if (!m_shutTick.isActive())
        m_shutTick.start();
}

} // namespace app

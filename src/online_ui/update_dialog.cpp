/*
 * Shows a new version on offer and passes its download address to the opener when the button is
 * pressed. showOffer() fills the version and the changes, hands the address to
 * setDownloadAddress() and then calls fitToTexts(), which measures the text already in Memo1, so
 * the text must be set first. The address lives in m_download, and the button is enabled only
 * while that address can be used.
 */
#include "online_ui/update_dialog.h"

#include "core/plain_text.h"

#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTextDocument>
#include <QVBoxLayout>
#include <algorithm>

namespace online {

TFm_Update::TFm_Update(UrlOpener open, QWidget* parent)
    : QDialog(parent)
    , m_open(std::move(open)) {
    setObjectName(QStringLiteral("Fm_Update"));
    setWindowTitle(QStringLiteral("Новая версия программы"));
    setModal(true);
    auto* available = new QLabel(QStringLiteral("Доступна новая версия программы:"), this);
    available->setObjectName(QStringLiteral("Label1"));
    available->setStyleSheet(QStringLiteral("color: red; font-weight: bold;"));
    // This text stands until showOffer() puts the offered version in its place.
    Label_Version = new QLabel(QStringLiteral("1 от 10 декабря 2012"), this);
    Label_Version->setObjectName(QStringLiteral("Label_Version"));
    Label_Version->setStyleSheet(QStringLiteral("font-weight: bold;"));
    // The site's texts are shown as they are, never as markup.
    available->setTextFormat(Qt::PlainText);
    Label_Version->setTextFormat(Qt::PlainText);
    Label_Version->setWordWrap(true);
    Memo1 = new QPlainTextEdit(this);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setReadOnly(true);
    Memo1->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    Button_Download = new QPushButton(QStringLiteral("Скачать новую версию"), this);
    Button_Download->setObjectName(QStringLiteral("Button_Download"));
    Button_Download->setAutoDefault(false);
    Button_Download->setEnabled(false);
    connect(Button_Download, &QPushButton::clicked, this, [this] {
        // An empty opener would throw when called, so it is tested along with the address.
        if (m_open && m_download.isValid())
            m_open(m_download);
    });
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(available);
    layout->addWidget(Label_Version);
    layout->addWidget(Memo1, 1);
    layout->addWidget(Button_Download, 0, Qt::AlignHCenter);
    // The window follows its size hint and cannot be resized by hand, so the fixed sizes set in
    // fitToTexts() decide how large it is.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    fitToTexts();
}

void TFm_Update::setDownloadAddress(const QUrl& address) {
    m_download = address;
    Button_Download->setEnabled(address.isValid() && !address.isEmpty());
}

void TFm_Update::showOffer(const VersionOffer& offer) {
    Label_Version->setText(core::plainLine(offer.versionText(), 120));
    QStringList lines;
    // Each change is cleaned on its own and joined afterwards, so one entry stays one line of the
    // memo.
    for (const QString& line : offer.changes)
        lines.append(core::plainLine(line, 200));
    Memo1->setPlainText(lines.join(QLatin1Char('\n')));
    setDownloadAddress(offer.download);
    fitToTexts();
}

void TFm_Update::fitToTexts() {
    // As wide as the longest line (within 24 and 60 average characters), as tall as the lines
    // wrapped at that width (within 4 and 14 lines); more lines scroll.
    const QFontMetrics metrics(Memo1->font());
    const int chars = metrics.averageCharWidth();
    const QStringList lines = Memo1->toPlainText().split(QLatin1Char('\n'));
    int widest = metrics.horizontalAdvance(windowTitle()) + 8 * chars; // the title bar's buttons
    for (const QString& line : lines)
        widest = std::max(widest, metrics.horizontalAdvance(line));
    // The room around the text: the memo's frame and the document's margin on both sides, and 4
    // pixels to spare.
    const int frame = 2 * Memo1->frameWidth() + 2 * int(Memo1->document()->documentMargin()) + 4;
    const int text = std::clamp(widest, 24 * chars, 60 * chars);
    int rows = 0;
    for (const QString& line : lines)
        rows += std::max(1, (metrics.horizontalAdvance(line) + text - 1) / text);
    rows = std::clamp(rows, 4, 14);
    // Room for the scroll bar is always kept, so the text does not wrap more narrowly than was
    // counted when the bar appears.
    Memo1->setFixedSize(text + frame + Memo1->verticalScrollBar()->sizeHint().width(),
                        rows * metrics.lineSpacing() + frame);
    // A word-wrapped label needs a fixed width to work out its height, so this comes before
    // adjustSize().
    Label_Version->setFixedWidth(Memo1->width());
    adjustSize();
}

void TFm_Update::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape)
        reject();
    else
        QDialog::keyPressEvent(event);
}

} // namespace online

/*
 * Builds a small modal window that announces a new version and offers its download. The button and
 * m_download change together in setDownloadAddress(), so the button stays disabled until a usable
 * address arrives. A click passes that address to the opener given to the constructor.
 */
#include "online/update_dialog.h"

#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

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
    Label_Version = new QLabel(QStringLiteral("1 от 10 декабря 2012"), this);
    Label_Version->setObjectName(QStringLiteral("Label_Version"));
    Label_Version->setStyleSheet(QStringLiteral("font-weight: bold;"));
    Memo1 = new QPlainTextEdit(this);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setReadOnly(true);
    Button_Download = new QPushButton(QStringLiteral("Скачать новую версию"), this);
    Button_Download->setObjectName(QStringLiteral("Button_Download"));
    // Buttons in a QDialog are automatic defaults otherwise, and Enter could then start the
    // download.
    Button_Download->setAutoDefault(false);
    Button_Download->setEnabled(false);
    connect(Button_Download, &QPushButton::clicked, this, [this] {
        // The opener may be empty, and calling an empty std::function would throw.
        if (m_open && m_download.isValid())
            m_open(m_download);
    });
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(available);
    layout->addWidget(Label_Version);
    // The stretch of 1 gives the text the spare height of the fixed window; longer text scrolls.
    layout->addWidget(Memo1, 1);
    layout->addWidget(Button_Download, 0, Qt::AlignHCenter);
    setFixedSize(360, 260);
}

void TFm_Update::setDownloadAddress(const QUrl& address) {
    m_download = address;
    // Passing an empty address later disables the button again.
    Button_Download->setEnabled(address.isValid() && !address.isEmpty());
}

void TFm_Update::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape)
        reject();
    else
        QDialog::keyPressEvent(event);
}

} // namespace online

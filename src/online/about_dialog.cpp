/*
 * Builds a small modal window of fixed size, with a bold title and a link, and passes the link's
 * address to a function given by the caller. The address arrives later through setSite, which
 * keeps it for the click and shows it on the label.
 */
#include "online/about_dialog.h"

#include "online/link_label.h"

#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QVBoxLayout>

namespace online {

TFm_About::TFm_About(UrlOpener open, QWidget* parent)
    : QDialog(parent)
    , m_open(std::move(open)) {
    setObjectName(QStringLiteral("Fm_About"));
    setWindowTitle(QStringLiteral("О программе"));
    setModal(true);
    auto* group = new QGroupBox(this);
    group->setObjectName(QStringLiteral("GroupBox1"));
    auto* name = new QLabel(QStringLiteral("Программа \"Zorbello раскраска\""), group);
    name->setObjectName(QStringLiteral("Label1"));
    name->setStyleSheet(QStringLiteral("font-weight: bold; font-size: 14px;"));
    name->setAlignment(Qt::AlignCenter);
    Label4 = new LinkLabel(group);
    Label4->setObjectName(QStringLiteral("Label4"));
    Label4->setAlignment(Qt::AlignCenter);
    // Both members are read at the click, so the site set last is the one opened; with no opener
    // the click does nothing.
    connect(Label4, &LinkLabel::clicked, this, [this] {
        if (m_open)
            m_open(m_site);
    });
    auto* inner = new QVBoxLayout(group);
    inner->setContentsMargins(16, 16, 16, 16);
    inner->setSpacing(12);
    inner->addWidget(name);
    inner->addWidget(Label4);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(8, 8, 8, 8);
    outer->addWidget(group);
    setFixedSize(320, 120);
}

void TFm_About::setSite(const QUrl& site) {
    // Kept whole for the click; the label's text leaves out a password.
    m_site = site;
    Label4->setText(site.toDisplayString());
}

void TFm_About::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape)
        reject();
    else
        QDialog::keyPressEvent(event);
}

} // namespace online

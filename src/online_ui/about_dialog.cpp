/*
 * Builds the modal about window and hands a click on its link to the function the caller supplied.
 * The constructor lays out the name, version, link and read-only credits once; setSite() fills in
 * the link text afterwards and may be called again. The address is kept in m_site and read at the
 * moment of the click, so the opener gets the QUrl last set, not the text on the label.
 */
#include "online_ui/about_dialog.h"

#include "core/version.h"
#include "online/credits.h"
#include "online_ui/link_label.h"

#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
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
    auto* version = new QLabel(QStringLiteral("Версия %1").arg(core::programVersion()), group);
    version->setObjectName(QStringLiteral("Label_Version"));
    version->setAlignment(Qt::AlignCenter);
    Label4 = new LinkLabel(group);
    Label4->setObjectName(QStringLiteral("Label4"));
    Label4->setAlignment(Qt::AlignCenter);
    // Calling an empty std::function throws, so a dialog made without an opener ignores the click.
    connect(Label4, &LinkLabel::clicked, this, [this] {
        if (m_open)
            m_open(m_site);
    });
    // The licences of the pages, stamps and voices ask for their authors to be named.
    auto* credits = new QPlainTextEdit(creditsText(), group);
    credits->setObjectName(QStringLiteral("Memo_Credits"));
    credits->setReadOnly(true);
    credits->setMinimumSize(440, 180);
    auto* inner = new QVBoxLayout(group);
    inner->setContentsMargins(16, 16, 16, 16);
    inner->setSpacing(8);
    inner->addWidget(name);
    inner->addWidget(version);
    inner->addWidget(Label4);
    inner->addWidget(credits, 1);

    auto* close = new QPushButton(QStringLiteral("Закрыть"), this);
    close->setObjectName(QStringLiteral("Button1"));
    close->setDefault(true);
    // The button ends the dialog as Accepted while Esc ends it as Rejected, which a caller reading
    // the result can tell apart.
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(8, 8, 8, 8);
    outer->addWidget(group, 1);
    outer->addWidget(close, 0, Qt::AlignHCenter);
    outer->setSizeConstraint(QLayout::SetFixedSize); // a dialog of fixed size, as laid out
}

void TFm_About::setSite(const QUrl& site) {
    m_site = site;
    // toDisplayString() leaves a password out of the shown text; m_site keeps the address whole
    // for the opener.
    Label4->setText(site.toDisplayString());
}

void TFm_About::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape)
        reject();
    else
        QDialog::keyPressEvent(event);
}

} // namespace online

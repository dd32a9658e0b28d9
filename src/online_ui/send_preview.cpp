/*
 * Shows the picture, name and age for a given site and asks for a yes or no. Nothing is sent from
 * here: the "Отправить" button ends the dialog as Accepted, "Отмена" and Esc as Rejected, and the
 * caller acts on that result. The constructor does all the work, so the values shown are those
 * passed in and there is no later update. publicNotice() is separate from the dialog and only
 * builds a text.
 */
#include "online_ui/send_preview.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

namespace online {

SendPreview::SendPreview(const QImage& picture, const QString& childName, const QString& age,
                         const QUrl& site, QWidget* parent)
    : QDialog(parent) {
    setObjectName(QStringLiteral("Fm_SendPreview"));
    setWindowTitle(QStringLiteral("Отправить работу ребенка"));
    setModal(true);

    auto* heading = new QLabel(
        QStringLiteral("На сайт %1 будет отправлено:").arg(site.toDisplayString()), this);
    heading->setStyleSheet(QStringLiteral("font-weight: bold;"));
    heading->setTextFormat(Qt::PlainText); // the address comes from the settings
    Image_Picture = new QLabel(this);
    Image_Picture->setObjectName(QStringLiteral("Image_Picture"));
    Image_Picture->setAlignment(Qt::AlignCenter);
    Image_Picture->setFrameShape(QFrame::Box);
    // The picture is fitted into 480 by 360 with its proportions kept, so 1600 by 900 becomes 480
    // by 270, and a smaller one is enlarged. Only this preview is scaled; the caller's image is
    // left as it was.
    Image_Picture->setPixmap(QPixmap::fromImage(
        picture.scaled(480, 360, Qt::KeepAspectRatio, Qt::SmoothTransformation)));

    // Plain text: a name is shown as typed, never read as markup.
    Label_Name = new QLabel(childName, this);
    Label_Name->setObjectName(QStringLiteral("Label_Name"));
    Label_Name->setTextFormat(Qt::PlainText);
    Label_Age = new QLabel(age, this);
    Label_Age->setObjectName(QStringLiteral("Label_Age"));
    Label_Age->setTextFormat(Qt::PlainText);
    for (QLabel* value : {Label_Name, Label_Age})
        value->setStyleSheet(QStringLiteral("font-weight: bold;"));
    auto* fields = new QGridLayout;
    fields->addWidget(new QLabel(QStringLiteral("Имя:"), this), 0, 0);
    fields->addWidget(Label_Name, 0, 1);
    fields->addWidget(new QLabel(QStringLiteral("Возраст:"), this), 1, 0);
    fields->addWidget(Label_Age, 1, 1);
    // The values' column takes the spare width, so the captions stay narrow and the values start
    // right beside them.
    fields->setColumnStretch(1, 1);

    auto* warning =
        new QLabel(QStringLiteral("Рисунок, имя и возраст увидят все посетители сайта."), this);
    warning->setWordWrap(true);

    Button_Send = new QPushButton(QStringLiteral("Отправить"), this);
    Button_Send->setObjectName(QStringLiteral("Button_Send"));
    Button_Cancel = new QPushButton(QStringLiteral("Отмена"), this);
    Button_Cancel->setObjectName(QStringLiteral("Button_Cancel"));
    // Return alone must not send: the parent presses "Отправить" on purpose.
    Button_Send->setAutoDefault(false);
    Button_Cancel->setDefault(true);
    connect(Button_Send, &QPushButton::clicked, this, &QDialog::accept);
    connect(Button_Cancel, &QPushButton::clicked, this, &QDialog::reject);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(Button_Send);
    buttons->addWidget(Button_Cancel);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(heading);
    layout->addWidget(Image_Picture, 1);
    layout->addLayout(fields);
    layout->addWidget(warning);
    layout->addLayout(buttons);
    // With the focus here as well, Space also cancels until the parent moves to the other button.
    Button_Cancel->setFocus();
}

// Returns the text with the site's address put in for %1; showing it, and deciding when, is left
// to the caller. The address is written without a password, as toDisplayString() drops it.
QString publicNotice(const QUrl& site) {
    return QStringLiteral(
               "Работа ребенка будет показана на сайте %1 среди работ детей вместе с именем и "
               "возрастом, которые вы введете. Их увидят все посетители сайта.\n\nПеред "
               "отправкой программа покажет рисунок, имя и возраст, и они уйдут на сайт, только "
               "когда вы нажмете \"Отправить\".")
        .arg(site.toDisplayString());
}

} // namespace online

#pragma once
#include <QDialog>

class QImage;
class QLabel;
class QPushButton;
class QUrl;

namespace online {

// What is about to leave the computer, shown to the parent before anything is sent: the
// picture, the child's name and age. Only "Отправить" sends.
class SendPreview : public QDialog {
    Q_OBJECT
public:
    SendPreview(const QImage& picture, const QString& childName, const QString& age,
                const QUrl& site, QWidget* parent = nullptr);

    QLabel* Image_Picture;
    QLabel* Label_Name;
    QLabel* Label_Age;
    QPushButton* Button_Send;
    QPushButton* Button_Cancel;
};

// The notice shown before the first sending: what the site will show to everyone.
QString publicNotice(const QUrl& site);

} // namespace online

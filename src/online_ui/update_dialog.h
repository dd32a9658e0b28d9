#pragma once
#include "online/version_check.h"
#include "online_ui/about_dialog.h"

#include <QDialog>
#include <QUrl>

class QLabel;
class QPlainTextEdit;
class QPushButton;

namespace online {

// "Новая версия программы": the version on offer, its changes and a button that opens the
// download address in the browser. With no download address the button stays disabled. The
// window takes the size its texts need, up to a limit past which the list scrolls.
class TFm_Update : public QDialog {
    Q_OBJECT
public:
    TFm_Update(UrlOpener open, QWidget* parent = nullptr);

    void setDownloadAddress(const QUrl& address);
    // The site's offer: its version text, its changes one a line, its download address.
    void showOffer(const VersionOffer& offer);

    QLabel* Label_Version;
    QPlainTextEdit* Memo1;
    QPushButton* Button_Download;

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void fitToTexts();

    UrlOpener m_open;
    QUrl m_download;
};

} // namespace online

// The window's part in the web site: sending the child's work, the links, About and the
// new-version window. The requests, the picture and the addresses belong to online::.
#include "app/event_hook.h"
#include "app/guarded.h"
#include "app/main_window.h"
#include "app/message_box.h"
#include "app/new_version.h"
#include "app/paint_box.h"
#include "app/work_sender.h"
#include "online/site.h"
#include "online_ui/about_dialog.h"
#include "online_ui/update_dialog.h"

#include <QDesktopServices>
#include <QLabel>
#include <QMenu>
#include <QNetworkAccessManager>

namespace app {

void TForm1::wireOnline() {
    openUrl = [](const QUrl& url) { QDesktopServices::openUrl(url); };
    SiteAddress = online::siteFromSetting(QString());
    const auto net = [this]() -> QNetworkAccessManager& { return network(); };
    m_newVersion = new NewVersion(m_settings, net, this);
    connect(m_newVersion, &NewVersion::shown, this, [this](bool visible) {
        if (auto* entry = findChild<QMenu*>(QStringLiteral("N17")))
            entry->menuAction()->setVisible(visible);
    });
    m_workSender = std::make_unique<WorkSender>(m_settings, net, this);
    const auto clicked = [this](QWidget* control, void (TForm1::*handler)()) {
        new EventHook(control, {QEvent::MouseButtonRelease}, [this, handler](QEvent*) {
            parentsCommand(handler)();
            return true;
        });
    };
    clicked(Label_Error2, &TForm1::Label_Error2Click);
    // The site's picture at the foot of the catalogue; its panel is never shown.
    if (auto* pnl1 = findChild<QWidget*>(QStringLiteral("pnl1"))) {
        auto* img1 = new QLabel(pnl1);
        img1->setObjectName(QStringLiteral("img1"));
        img1->setToolTip(QStringLiteral("Нажмите чтобы перейти на сайт"));
        img1->setCursor(Qt::PointingHandCursor);
        clicked(img1, &TForm1::img1Click);
    }
}

void TForm1::attachOnlineDialogs(online::TFm_About* about, online::TFm_Update* update) {
    Fm_About = about;
    Fm_Update = update;
}

QNetworkAccessManager& TForm1::network() {
    // Made when the site is first needed: a start that never asks it makes none.
    if (!m_network)
        m_network = new QNetworkAccessManager(this);
    return *m_network;
}

// ---- sending the child's work ---------------------------------------------------------------

void TForm1::menu_ColroingSendClick() {
    m_workSender->send(SiteAddress, AppState.folders.upload, [this] {
        // The drawing area as it shows now, overlay included, at its own size.
        QImage shown(PaintBox1->size(), QImage::Format_RGB32);
        shown.fill(Qt::white);
        PaintBox1->render(&shown);
        return shown;
    });
}

// ---- links ----------------------------------------------------------------------------------

void TForm1::menu_ColoringViewClick() {
    openUrl(online::sitePage(SiteAddress, online::page::ChildrensWorks));
}

void TForm1::N5Click() {
    openUrl(online::sitePage(SiteAddress, online::page::SendPages));
}

void TForm1::menu_MailClick() {
    openUrl(SiteAddress);
}

void TForm1::Label_Error2Click() {
    openUrl(SiteAddress);
}

void TForm1::img1Click() {
    openUrl(online::sitePage(SiteAddress, online::page::Pages));
}

void TForm1::menu_Menu_AboutClick() {
    if (!Fm_About)
        return;
    Fm_About->setSite(SiteAddress);
    Fm_About->exec();
}

void TForm1::N18Click() {
    if (!Fm_Update)
        return;
    if (m_newVersion->offer())
        Fm_Update->showOffer(*m_newVersion->offer());
    else
        Fm_Update->setDownloadAddress(DownloadAddress);
    Fm_Update->exec();
}

} // namespace app

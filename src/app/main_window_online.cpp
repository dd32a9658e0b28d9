// The window's part in the web site: sending the child's work, the links, About and the
// new-version window. The requests, the picture and the addresses belong to online::.
#include "app/guarded.h"
#include "app/main_window.h"
#include "app/message_box.h"
#include "app/new_version.h"
#include "app/paint_box.h"
#include "app/work_sender.h"
#include "online/site.h"
#include "online_ui/about_dialog.h"
#include "online_ui/update_dialog.h"

#include <QNetworkAccessManager>

namespace app {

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

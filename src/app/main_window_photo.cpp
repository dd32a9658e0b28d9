// "Сделать раскраску из фото...": a parent turns a photo or a drawing into an own page.
#include "app/main_window.h"

#include "app/message_box.h"
#include "app/photo_page_dialog.h"
#include "core/error.h"
#include "library/own_picture.h"
#include "library/photo_page.h"

#include <QDir>
#include <QFileInfo>
#include <QTreeWidgetItem>

namespace app {

namespace {

QString photoPageName(const QString& photoPath) {
    return QFileInfo(photoPath).completeBaseName() + QStringLiteral(" - раскраска.bmp");
}

} // namespace

std::optional<QImage> askPhotoPage(const QImage& photo, QWidget* parent) {
    PhotoPageDialog dialog(photo, parent);
    if (dialog.exec() != QDialog::Accepted || dialog.result().blank)
        return std::nullopt;
    return dialog.result().page;
}

void TForm1::menu_photoClick() {
    const QString chosen = asks.chooseOwnPicture();
    if (chosen.isEmpty())
        return;
    const QString caption = QStringLiteral("Раскраска из фото");
    try {
        // Decoded no larger than needed: the page is made at most PhotoPage::MaxSide wide.
        const QImage photo = library::OwnPicture::readPhoto(chosen, library::PhotoPage::MaxSide);
        const std::optional<QImage> page = asks.makePhotoPage(photo);
        if (!page)
            return;
        const QString name =
            storeOwnPage(page->convertToFormat(QImage::Format_RGB888), photoPageName(chosen));
        if (!name.isEmpty())
            openOwnPicture(name);
    } catch (const core::Error& e) {
        // A parent chose this on purpose: unlike a child's click, a failure is told.
        showMessage({e.text(), caption, MessageIcon::Warning});
    }
}

} // namespace app

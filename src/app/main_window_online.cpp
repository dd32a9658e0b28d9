// The window's part in the web site: sending the child's work, the links, About and the
// new-version window. The requests, the picture and the addresses belong to online::.
#include "app/event_hook.h"
#include "app/guarded.h"
#include "app/main_window.h"
#include "app/message_box.h"
#include "app/options_dialog.h"
#include "app/paint_box.h"
#include "core/file_replacer.h"
#include "core/own_folder.h"
#include "core/regular_file.h"
#include "core/system_error.h"
#include "core/version.h"
#include "online/about_dialog.h"
#include "online/connection.h"
#include "online/send_preview.h"
#include "online/site.h"
#include "online/update_dialog.h"
#include "online/upload_picture.h"
#include "online/upload_receipt.h"

#include <QCheckBox>
#include <QDesktopServices>
#include <QDir>
#include <QEventLoop>
#include <QInputDialog>
#include <QLabel>
#include <QMenu>
#include <QNetworkAccessManager>
#include <QProgressDialog>
#include <QTimer>

namespace app {

namespace {

// The site's answer that offered a newer program, beside config.ini.
const QString KeptOffer = QStringLiteral("new_version.json");
// The start's own work (the first page, the catalogue) comes first.
constexpr int VersionCheckDelayMs = 3000;

} // namespace

void TForm1::wireOnline() {
    openUrl = [](const QUrl& url) { QDesktopServices::openUrl(url); };
    SiteAddress = online::siteFromSetting(QString());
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

void TForm1::readSiteSettings(const Settings& s) {
    SiteAddress = online::siteFromSetting(s.siteAddress);
    DownloadAddress = online::webAddressFromSetting(s.downloadAddress);
    m_uploadNoticeShown = s.uploadNoticeShown;
    Label_Error2->setText(SiteAddress.toDisplayString());
    m_checkVersion = s.checkVersion;
    m_versionChecked = QDateTime::fromString(s.versionChecked, Qt::ISODate);
    // What the last check found shows again until the next one: the file is read as strictly
    // as the site's answer, and a program updated since has nothing newer to show.
    const core::FileBytes kept =
        core::readRegularFile(keptOfferPath(), online::VersionCheck::MaxAnswerBytes);
    std::optional<online::VersionOffer> offer;
    if (kept.status == core::FileBytes::Ok)
        offer = online::parseVersionAnswer(kept.bytes, SiteAddress);
    if (offer && online::compareVersions(offer->version, core::programVersion()).value_or(0) > 0)
        showNewVersion(offer);
}

void TForm1::writeSiteSettings(Settings& s) const {
    s.siteAddress = SiteAddress.toString(QUrl::FullyEncoded);
    s.downloadAddress = DownloadAddress.toString(QUrl::FullyEncoded);
    s.uploadNoticeShown = m_uploadNoticeShown;
    s.versionChecked =
        m_versionChecked.isValid() ? m_versionChecked.toUTC().toString(Qt::ISODate) : QString();
}

// ---- the new version ------------------------------------------------------------------------

QString TForm1::keptOfferPath() const {
    return AppState.folders.data.isEmpty() ? QString()
                                           : QDir(AppState.folders.data).filePath(KeptOffer);
}

QNetworkAccessManager& TForm1::network() {
    // Made when the site is first needed: a start that never asks it makes none.
    if (!m_network)
        m_network = new QNetworkAccessManager(this);
    return *m_network;
}

void TForm1::checkNewVersionSoon() {
    QTimer::singleShot(VersionCheckDelayMs, this,
                       [this] { guarded([this] { checkNewVersion(); }); });
}

bool TForm1::isCheckingVersion() const {
    return m_versionCheck && !m_versionCheck->isDone();
}

void TForm1::checkNewVersion() {
    showNewVersion(NewVersion); // shown or hidden as the option now says
    const QDateTime now = versionClock ? versionClock() : QDateTime::currentDateTimeUtc();
    if (!m_checkVersion || isCheckingVersion() ||
        !online::VersionCheck::isDue(m_versionChecked, now))
        return;
    // A failed check counts too: an offline computer is not asked again at every start.
    m_versionChecked = now;
    m_versionCheck =
        new online::VersionCheck(network(), core::programVersion(), versionTimeoutMs, this);
    connect(m_versionCheck, &online::VersionCheck::finished, this,
            [this] { guarded([this] { versionChecked(); }); });
    m_versionCheck->start(SiteAddress);
}

void TForm1::versionChecked() {
    online::VersionCheck* check = m_versionCheck;
    if (!check)
        return;
    check->deleteLater();
    // Nothing is ever said: the entry shows or not, and a file that cannot be kept only means
    // the next start of the day shows nothing.
    switch (check->outcome()) {
    case online::VersionCheck::Outcome::Newer:
        if (!keptOfferPath().isEmpty())
            core::FileReplacer::write(keptOfferPath(), check->answer());
        showNewVersion(check->offer());
        break;
    case online::VersionCheck::Outcome::NotNewer:
        if (!keptOfferPath().isEmpty())
            QFile::remove(keptOfferPath());
        showNewVersion(std::nullopt);
        break;
    default:
        break; // nothing is known: what an earlier check found stays
    }
}

void TForm1::showNewVersion(std::optional<online::VersionOffer> offer) {
    NewVersion = std::move(offer);
    if (auto* entry = findChild<QMenu*>(QStringLiteral("N17")))
        entry->menuAction()->setVisible(m_checkVersion && NewVersion.has_value());
}

// ---- sending the child's work ---------------------------------------------------------------

void TForm1::menu_ColroingSendClick() {
    if (!(isOnline ? isOnline(SiteAddress) : online::isConnected(SiteAddress)))
        return; // offline: the command does nothing, silently

    const QString folder = AppState.folders.upload;
    if (const int error = core::makeOwnFolder(folder))
        throw core::Error(QStringLiteral("Не удалось создать папку %1: %2.")
                              .arg(QDir::toNativeSeparators(folder), core::russianReason(error)),
                          core::systemText(error));

    // The drawing area as it shows now, overlay included, at its own size.
    QImage shown(PaintBox1->size(), QImage::Format_RGB32);
    shown.fill(Qt::white);
    PaintBox1->render(&shown);
    const std::optional<online::UploadPicture> picture = online::saveUploadPicture(shown, folder);
    if (!picture) {
        showMessage({QStringLiteral("Ошибка при создании изображения\nПопробуйте еще раз, если "
                                    "ошибка повторится, обратитесь к разработчику!"),
                     QStringLiteral("Предупреждение"), MessageIcon::Warning});
        return;
    }

    // Before the first name is typed, the parent learns what the site shows to everyone.
    if (!m_uploadNoticeShown) {
        showMessage({online::publicNotice(SiteAddress), QStringLiteral("Информация"),
                     MessageIcon::Information});
        m_uploadNoticeShown = true;
    }
    const std::optional<QString> name = askUntilAnswered(QStringLiteral("Введите имя ребенка"));
    if (!name)
        return;
    const std::optional<QString> age =
        askUntilAnswered(QStringLiteral("Введите возраст ребенка в цифрах"));
    if (!age)
        return;

    // Nothing leaves the computer until the parent has seen what goes and pressed "Отправить".
    online::SendPreview preview(QImage(picture->path), *name, *age, SiteAddress, this);
    if (preview.exec() != QDialog::Accepted)
        return; // the picture stays in the upload folder, as every one does
    sendPicture(*picture, *name, *age);
}

std::optional<QString> TForm1::askUntilAnswered(const QString& prompt) {
    // Cancelling counts as an empty answer: the box comes back until something is typed. Only
    // a box that ended without an answer or a cancel (the program is ending) stops the command.
    for (;;) {
        QInputDialog box(this);
        box.setWindowTitle(QStringLiteral("Параметры"));
        box.setLabelText(prompt);
        box.setInputMode(QInputDialog::TextInput);
        bool answered = false;
        connect(&box, &QDialog::finished, this, [&answered] { answered = true; });
        const int result = box.exec();
        if (!answered)
            return std::nullopt;
        if (result == QDialog::Accepted && !box.textValue().isEmpty())
            return box.textValue();
    }
}

void TForm1::sendPicture(const online::UploadPicture& picture, const QString& childName,
                         const QString& age) {
    online::SendSequence sequence(network(), sendTimeoutMs, sendOverallLimitMs);

    // The requests run while this box waits: the window keeps painting, and the parent may
    // give up; the picture stays in the upload folder either way.
    QProgressDialog progress(QStringLiteral("Отправляю..."), QStringLiteral("Отмена"), 0, 0, this);
    progress.setObjectName(QStringLiteral("Fm_Sending"));
    progress.setWindowTitle(QStringLiteral("Отправить работу ребенка"));
    progress.setWindowModality(Qt::ApplicationModal);
    progress.setMinimumDuration(0);
    progress.setMinimumWidth(320);
    progress.setAutoClose(false);
    progress.setAutoReset(false);
    connect(&progress, &QProgressDialog::canceled, &sequence, &online::SendSequence::cancel);

    QEventLoop wait;
    connect(&sequence, &online::SendSequence::finished, &wait, &QEventLoop::quit);
    sequence.start({SiteAddress, picture.fileName, picture.path, childName, age});
    if (!sequence.isDone()) {
        progress.show();
        wait.exec();
    }
    progress.hide();

    switch (sequence.state()) {
    case online::SendSequence::State::Sent:
        showMessage({online::sentMessage(SiteAddress, sequence.receipt(), sequence.receiptFile()),
                     QStringLiteral("Информация"), MessageIcon::Information});
        break;
    case online::SendSequence::State::Failed: {
        // Our site's own reason for a refusal goes under our sentence, quoted.
        const QString reason = sequence.refusalReason();
        showError(QStringLiteral("Рисунок не отправлен: %1.\n%2Он сохранен в файле %3")
                      .arg(sequence.failure(),
                           reason.isEmpty() ? QString()
                                            : QStringLiteral("Сайт сообщает: «%1»\n").arg(reason),
                           QDir::toNativeSeparators(picture.path)),
                  sequence.failureDetail());
        break;
    }
    default:
        break; // cancelled by the parent: nothing more to say
    }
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
    if (NewVersion)
        Fm_Update->showOffer(*NewVersion);
    else
        Fm_Update->setDownloadAddress(DownloadAddress);
    Fm_Update->exec();
}

} // namespace app

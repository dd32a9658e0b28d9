#include "app/work_sender.h"

#include "app/message_box.h"
#include "core/error.h"
#include "core/own_folder.h"
#include "core/system_error.h"
#include "online/connection.h"
#include "online/site.h"
#include "online/upload_picture.h"
#include "online/upload_receipt.h"
#include "online_ui/send_preview.h"
#include "settings/settings.h"

#include <QDir>
#include <QEventLoop>
#include <QInputDialog>
#include <QProgressDialog>

namespace app {

void WorkSender::send(const QUrl& site, const QString& folder,
                      const std::function<QImage()>& shownPicture) {
    if (!(isOnline ? isOnline(site) : online::isConnected(site)))
        return; // offline: the command does nothing, silently

    if (const int error = core::makeOwnFolder(folder))
        throw core::Error(QStringLiteral("Не удалось создать папку %1: %2.")
                              .arg(QDir::toNativeSeparators(folder), core::russianReason(error)),
                          core::systemText(error));

    const std::optional<online::UploadPicture> picture =
        online::saveUploadPicture(shownPicture(), folder);
    if (!picture) {
        showMessage({QStringLiteral("Ошибка при создании изображения\nПопробуйте еще раз, если "
                                    "ошибка повторится, обратитесь к разработчику!"),
                     QStringLiteral("Предупреждение"), MessageIcon::Warning});
        return;
    }

    // Before the first name is typed, the parent learns what the site shows to everyone.
    if (!m_settings.values().uploadNoticeShown) {
        showMessage(
            {online::publicNotice(site), QStringLiteral("Информация"), MessageIcon::Information});
        m_settings.set(&settings::Values::uploadNoticeShown, true);
    }
    const std::optional<QString> name = askUntilAnswered(QStringLiteral("Введите имя ребенка"));
    if (!name)
        return;
    const std::optional<QString> age =
        askUntilAnswered(QStringLiteral("Введите возраст ребенка в цифрах"));
    if (!age)
        return;

    // Nothing leaves the computer until the parent has seen what goes and pressed "Отправить".
    online::SendPreview preview(QImage(picture->path), *name, *age, site, m_window);
    if (preview.exec() != QDialog::Accepted)
        return; // the picture stays in the upload folder, as every one does
    sendPicture(site, *picture, *name, *age);
}

std::optional<QString> WorkSender::askUntilAnswered(const QString& prompt) {
    // Cancelling counts as an empty answer: the box comes back until something is typed. Only
    // a box that ended without an answer or a cancel (the program is ending) stops the command.
    for (;;) {
        QInputDialog box(m_window);
        box.setWindowTitle(QStringLiteral("Параметры"));
        box.setLabelText(prompt);
        box.setInputMode(QInputDialog::TextInput);
        bool answered = false;
        QObject::connect(&box, &QDialog::finished, &box, [&answered] { answered = true; });
        const int result = box.exec();
        if (!answered)
            return std::nullopt;
        if (result == QDialog::Accepted && !box.textValue().isEmpty())
            return box.textValue();
    }
}

void WorkSender::sendPicture(const QUrl& site, const online::UploadPicture& picture,
                             const QString& childName, const QString& age) {
    online::SendSequence sequence(m_network(), timeoutMs, overallLimitMs);

    // The requests run while this box waits: the window keeps painting, and the parent may
    // give up; the picture stays in the upload folder either way.
    QProgressDialog progress(QStringLiteral("Отправляю..."), QStringLiteral("Отмена"), 0, 0,
                             m_window);
    progress.setObjectName(QStringLiteral("Fm_Sending"));
    progress.setWindowTitle(QStringLiteral("Отправить работу ребенка"));
    progress.setWindowModality(Qt::ApplicationModal);
    progress.setMinimumDuration(0);
    progress.setMinimumWidth(320);
    progress.setAutoClose(false);
    progress.setAutoReset(false);
    QObject::connect(&progress, &QProgressDialog::canceled, &sequence,
                     &online::SendSequence::cancel);

    QEventLoop wait;
    QObject::connect(&sequence, &online::SendSequence::finished, &wait, &QEventLoop::quit);
    sequence.start({site, picture.fileName, picture.path, childName, age});
    if (!sequence.isDone()) {
        progress.show();
        wait.exec();
    }
    progress.hide();

    switch (sequence.state()) {
    case online::SendSequence::State::Sent:
        showMessage({online::sentMessage(site, sequence.receipt(), sequence.receiptFile()),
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

} // namespace app

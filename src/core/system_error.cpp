/*
 * Turns errno values into text in two forms: a Russian reason shared by related codes, and the C
 * library's own wording.
 */
#include "core/system_error.h"

#include <cerrno>
#include <cstring>

namespace core {

QString russianReason(int error) {
    switch (error) {
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
        return QStringLiteral("на диске не хватает места");
    case EACCES:
    case EPERM:
        return QStringLiteral("нет прав на запись или чтение");
    case EROFS:
        return QStringLiteral("диск открыт только для чтения");
    case ENAMETOOLONG:
        return QStringLiteral("слишком длинное имя файла");
    case ENOENT:
    case ENOTDIR:
        return QStringLiteral("папка не найдена");
    case EISDIR:
        return QStringLiteral("на этом месте папка");
    case ENOMEM:
        return QStringLiteral("не хватает памяти");
    case EMFILE:
    case ENFILE:
        return QStringLiteral("открыто слишком много файлов");
    case EIO:
        return QStringLiteral("ошибка чтения или записи диска");
    case ELOOP:
        return QStringLiteral("на этом месте ссылка");
    // A code without a case of its own, 0 included, still gets a reason, so the caller's sentence
    // is not left unfinished.
    default:
        return QStringLiteral("ошибка файловой системы");
    }
}

QString systemText(int error) {
    // The text is copied at once, because a later strerror call may overwrite its buffer.
    return QString::fromLocal8Bit(std::strerror(error));
}

} // namespace core

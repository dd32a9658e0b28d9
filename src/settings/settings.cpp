/*
 * Holds the table that ties each setting's key to a member of Values, and the code that works
 * through that table. Defaults, bulk updates and the lookup of a row all go by member pointer, so
 * no setting is named outside its row. A new value passes from set or setAll to change, which
 * stores it and then signals with the address of the row.
 */
#include "settings/settings.h"

namespace settings {

// Listeners compare row addresses, so the table is built once and must be handed out by reference,
// never copied. Fields left out take Row's defaults: DownloadAddress gives only key and member, so
// it has no words and no box. The first row reads as true when its key is missing, since its
// fallback is true, but as false for any word other than its first.
const std::vector<Row>& rows() {
    using G = Group;
    // The first four are the program's original lines; the rest were added after them. The
    // "Мышка" box was once hidden; it is the child lock now, shown with the parents' choices.
    static const std::vector<Row> table = {
        {QStringLiteral("Интерфейс"), &Values::babyTab, true, QStringLiteral("Малыш"),
         QStringLiteral("Детский")},
        {QStringLiteral("Мышка"),
         &Values::mouseGuard,
         false,
         {},
         {},
         G::Children,
         "CheckBox_MouseOut",
         u"Детский замок"},
        {QStringLiteral("Экран"),
         &Values::fullScreen,
         true,
         {},
         {},
         G::Program,
         "CheckBox_ScreenAll",
         u"Программа на весь экран"},
        {QStringLiteral("Звук"),
         &Values::soundOff,
         true,
         {},
         {},
         G::Program,
         "CheckBox_Sound",
         u"Отключить все звуки"},
        {QStringLiteral("Thumbnails"),
         &Values::thumbnails,
         true,
         {},
         {},
         G::Children,
         "CheckBox_Thumbnails",
         u"Картинки в каталоге"},
        {QStringLiteral("Album"),
         &Values::album,
         true,
         {},
         {},
         G::Children,
         "CheckBox_Album",
         u"Хранить в «Мой альбом»"},
        {QStringLiteral("CloseGaps"),
         &Values::closeGaps,
         true,
         {},
         {},
         G::Children,
         "CheckBox_CloseGaps",
         u"Заливка не течёт в дырочки"},
        {QStringLiteral("SiteAddress"),
         &Values::siteAddress,
         false,
         {},
         {},
         G::Program,
         "Edit_SiteAddress",
         u"Адрес сайта"},
        {QStringLiteral("DownloadAddress"), &Values::downloadAddress},
        {QStringLiteral("UploadNotice"), &Values::uploadNoticeShown, false},
        {QStringLiteral("KeepOutlines"),
         &Values::keepOutlines,
         true,
         {},
         {},
         G::Children,
         "CheckBox_KeepOutlines",
         u"Контуры не стираются"},
        {QStringLiteral("CheckVersion"),
         &Values::checkVersion,
         true,
         {},
         {},
         G::Program,
         "CheckBox_CheckVersion",
         u"Проверять новую версию"},
        {QStringLiteral("VersionChecked"), &Values::versionChecked},
        {QStringLiteral("VersionSite"), &Values::versionSite},
    };
    return table;
}

// Matches both the kind of member and the member itself, so a flag never matches a text. Returns
// nullptr for a member without a row.
const Row* rowOf(Member member) {
    for (const Row& row : rows())
        if (row.holds(member))
            return &row;
    return nullptr;
}

// The flags have no initialisers of their own, so a flag without a row would be left with an
// indeterminate value. With the rows as they stand, album starts true and mouseGuard false.
Values::Values() {
    for (const Row& row : rows()) {
        if (const auto* flag = std::get_if<bool Values::*>(&row.member))
            this->*(*flag) = row.fallback;
        else
            this->*std::get<QString Values::*>(row.member) = QString();
    }
}

template <class T> void Settings::change(T Values::*member, const T& value) {
    if (m_values.*member == value)
        return;
    // Stored before the signal, because onChange's handler reads the value back from m_values. A
    // handler that sets the same value again returns at the comparison above, so it causes no
    // second signal.
    m_values.*member = value;
    emit changed(rowOf(member));
}

void Settings::set(bool Values::*flag, bool on) {
    change(flag, on);
}

void Settings::set(QString Values::*text, const QString& value) {
    change(text, value);
}

// Signals once for each setting that differs, in row order. A listener called partway sees new
// values for earlier rows and old ones for later rows: when album is announced, closeGaps is not
// yet updated.
void Settings::setAll(const Values& values) {
    for (const Row& row : rows()) {
        if (const auto* flag = std::get_if<bool Values::*>(&row.member))
            set(*flag, values.*(*flag));
        else
            set(std::get<QString Values::*>(row.member),
                values.*std::get<QString Values::*>(row.member));
    }
}

} // namespace settings

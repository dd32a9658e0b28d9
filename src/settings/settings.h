#pragma once
// The parent's settings as one model: a row per setting (its key in config.ini, its default, and
// the box that shows it in "Настройки программы"), the values, and one object that holds them for
// the run and says when one changes. The options dialog's boxes are bound to it; everything else
// reads it, never a box. A new setting is a member of Values and its row in settings.cpp.
#include <QObject>
#include <QString>
#include <variant>
#include <vector>

namespace settings {

// Every setting's value. A default-made Values holds each row's default.
struct Values {
    Values();

    bool babyTab; // "Интерфейс": tab 0 "Режим малыш" only for the exact value "Малыш"
    bool mouseGuard; // "Мышка": the child lock, "Детский замок"
    bool fullScreen; // "Экран"
    bool soundOff;   // "Звук": all sounds off
    bool thumbnails; // "Thumbnails": the catalogue shows small pictures of the pages
    bool album;      // "Album": coloured pages are kept in "Мой альбом"
    bool closeGaps;  // "CloseGaps": fills stop at small holes in outlines
    // The web site. Empty addresses mean the defaults.
    QString siteAddress;     // "SiteAddress"
    QString downloadAddress; // "DownloadAddress", of the new-version window
    bool uploadNoticeShown;  // "UploadNotice": the parent has read what the site shows
    bool keepOutlines;       // "KeepOutlines": brush, spray, stamps and eraser leave lines black
    bool checkVersion;       // "CheckVersion": ask the site once a day for a newer program
    QString versionChecked;  // "VersionChecked": when it last asked (UTC, ISO 8601)
    QString versionSite;     // "VersionSite": the site it asked then; another site asks again
};

// Where the options dialog shows a setting's box.
enum class Group {
    None,     // no box: the program keeps the setting itself
    Program,  // "Настройки программы"
    Children, // "Для малышей"
};

using Member = std::variant<bool Values::*, QString Values::*>;

struct Row {
    QString key; // in config.ini, section "Настройки"
    Member member;
    bool fallback = false; // a flag's default; a text's is empty
    // A flag written as two words instead of 1 and 0: only the first reads as true.
    QString onWord = {}, offWord = {};
    Group group = Group::None;
    const char* box = nullptr; // the object name of its check box (a text's: its line)
    const char16_t* caption = nullptr;

    bool holds(Member m) const { return member == m; }
};

// In the order config.ini holds them; the dialog shows its boxes in this order too.
const std::vector<Row>& rows();
const Row* rowOf(Member member);

class Settings : public QObject {
    Q_OBJECT
public:
    explicit Settings(QObject* parent = nullptr)
        : QObject(parent) {}

    const Values& values() const { return m_values; }

    // A change is announced once, and only when the value differs.
    void set(bool Values::*flag, bool on);
    void set(QString Values::*text, const QString& value);
    // Every setting at once, as read from the file.
    void setAll(const Values& values);

    // Calls `react` with the new value whenever `member` changes, while `context` lives.
    template <class T, class React>
    QMetaObject::Connection onChange(T Values::*member, const QObject* context, React react) const {
        const Row* row = rowOf(member);
        return connect(this, &Settings::changed, context, [this, row, member, react](const Row* r) {
            if (r == row)
                react(m_values.*member);
        });
    }

signals:
    void changed(const settings::Row* row);

private:
    template <class T> void change(T Values::*member, const T& value);

    Values m_values;
};

} // namespace settings

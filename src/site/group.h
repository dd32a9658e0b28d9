#pragma once
// A group of children (a kindergarten's or a school's class) with a gallery of its own behind an
// address of its own under the site, "/g/CODE/". Everything the program asks for and every page
// of the families is served there exactly as at the site's root; the works sent there belong to
// the group, wait for its teacher and show in its gallery only. The site's own gallery at the
// root is the group of id 0, which is in no table.
#include <QString>
#include <string_view>

namespace site {

struct Group {
    static constexpr qint64 SiteItself = 0;
    // Letters and digits a teacher can read out and type without mistaking one for another.
    static constexpr std::string_view CodeAlphabet = "abcdefghjkmnpqrstuvwxyz23456789";
    static constexpr int CodeLength = 8;
    static constexpr int MaxNameChars = 60;

    qint64 id = SiteItself;
    QString code; // "k7m2qa9x"; empty for the site itself
    QString name; // "Группа Солнышко"; empty for the site itself
    int uploadsPerHour = 30;
    qint64 createdAt = 0;

    bool isSite() const { return id == SiteItself; }
    // A program announces before it uploads, and may announce again after a failure.
    int announcementsPerHour() const { return uploadsPerHour * 4; }
    // "g/k7m2qa9x/": the group's address relative to the site's; empty for the site itself.
    QString path() const;
};

// A request's path read as the site's own or a group's: "/g/k7m2qa9x/baby.php" is the group
// k7m2qa9x's "/baby.php". The code as it was typed; the store finds it in any case.
struct ScopedPath {
    std::string_view code; // empty: the site's own path
    std::string_view rest; // the path inside the group ("/baby.php"); empty for "/g/CODE"
    bool inGroup() const { return !code.empty(); }
    static ScopedPath of(std::string_view path);
};

// The requests that carry a picture, at the root or in a group: the program's upload and a
// parent's drawing. Decided from the method and the path, before the body is read.
bool carriesPicture(std::string_view method, std::string_view path);

} // namespace site

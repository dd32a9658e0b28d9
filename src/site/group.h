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
};

} // namespace site

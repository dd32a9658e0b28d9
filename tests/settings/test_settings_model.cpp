// The settings model: each row is its own line of the file and its own value, and a change is
// announced once, to the listeners of that setting only.
#include "settings/settings.h"
#include "settings/settings_file.h"
#include "test_registry.h"

#include <QSignalSpy>
#include <QTest>

namespace {

using settings::Values;

// The row's value changed to something other than its default.
void flip(Values& values, const settings::Row& row) {
    if (const auto* flag = std::get_if<bool Values::*>(&row.member))
        values.*(*flag) = !row.fallback;
    else
        values.*std::get<QString Values::*>(row.member) = QStringLiteral("http://x.example/");
}

bool same(const Values& a, const Values& b) {
    for (const settings::Row& row : settings::rows()) {
        if (const auto* flag = std::get_if<bool Values::*>(&row.member)) {
            if (a.*(*flag) != b.*(*flag))
                return false;
        } else if (a.*std::get<QString Values::*>(row.member) !=
                   b.*std::get<QString Values::*>(row.member)) {
            return false;
        }
    }
    return true;
}

QList<QByteArray> lines(const Values& values) {
    return settings::SettingsFile::encode(values).split('\n');
}

} // namespace

class TestSettingsModel : public QObject {
    Q_OBJECT
private slots:
    // A row changed alone changes its own line only, and reads back as itself: no two rows
    // share a member or a line, and a default-made Values holds every row's default.
    void eachRowIsItsOwnLineAndValue() {
        const QList<QByteArray> defaults = lines(Values{});
        QCOMPARE(defaults.size(), qsizetype(settings::rows().size()) + 2); // section, rest
        for (std::size_t i = 0; i < settings::rows().size(); ++i) {
            const settings::Row& row = settings::rows()[i];
            Values changed;
            flip(changed, row);
            const QList<QByteArray> now = lines(changed);
            for (qsizetype line = 0; line < now.size(); ++line)
                QVERIFY2((now[line] != defaults[line]) == (line == qsizetype(i) + 1),
                         qPrintable(row.key));
            QVERIFY2(same(settings::SettingsFile::decode(now.join('\n')).settings, changed),
                     qPrintable(row.key));
        }
    }

    void aChangeIsAnnouncedOnceToItsOwnListeners() {
        settings::Settings model;
        QSignalSpy changes(&model, &settings::Settings::changed);
        QList<bool> album, sound;
        model.onChange(&Values::album, this, [&](bool on) { album << on; });
        model.onChange(&Values::soundOff, this, [&](bool on) { sound << on; });

        model.set(&Values::album, false);
        model.set(&Values::album, false); // no change, nothing said
        QCOMPARE(changes.size(), 1);
        QCOMPARE(changes[0][0].value<const settings::Row*>(), settings::rowOf(&Values::album));
        QCOMPARE(album, QList<bool>{false});
        QVERIFY(sound.isEmpty());

        Values read = model.values();
        read.soundOff = false;
        read.siteAddress = QStringLiteral("http://127.0.0.1:8080");
        model.setAll(read); // two settings differ: two announcements
        QCOMPARE(changes.size(), 3);
        QCOMPARE(sound, QList<bool>{false});
        QCOMPARE(album, QList<bool>{false});
        QCOMPARE(model.values().siteAddress, read.siteAddress);
    }
};

RASKRASKA_TEST(TestSettingsModel)
#include "test_settings_model.moc"

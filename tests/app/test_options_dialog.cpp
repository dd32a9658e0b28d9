// "Настройки программы" bound to the settings: every row with a box shows in its group, in the
// rows' order, and a tick and the setting follow each other both ways.
#include "app/options_dialog.h"
#include "settings/settings.h"
#include "test_registry.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QSignalSpy>
#include <QTest>

class TestOptionsDialog : public QObject {
    Q_OBJECT
private slots:
    void boxesFollowTheirRows() {
        settings::Settings model;
        model.set(&settings::Values::closeGaps, false); // made before the dialog: shown unticked
        app::TFm_Options dialog(model);
        const std::map<settings::Group, QString> groups = {
            {settings::Group::Program, "GroupBox1"}, {settings::Group::Children, "GroupBox_Album"}};
        std::map<QString, QStringList> shown; // group -> boxes in order
        for (auto* group : dialog.findChildren<QGroupBox*>())
            for (auto* box : group->findChildren<QCheckBox*>())
                shown[group->objectName()] << box->objectName();
        std::map<QString, QStringList> rows;
        for (const settings::Row& row : settings::rows())
            if (row.box)
                rows[groups.at(row.group)] << QString::fromLatin1(row.box);
        QCOMPARE(shown, rows);

        QSignalSpy changes(&model, &settings::Settings::changed);
        for (const settings::Row& row : settings::rows()) {
            if (!row.box)
                continue;
            auto* box = dialog.findChild<QCheckBox*>(row.box);
            QCOMPARE(box->text(), QString::fromUtf16(row.caption));
            const auto flag = std::get<bool settings::Values::*>(row.member);
            QCOMPARE(box->isChecked(), model.values().*flag);
            const bool before = box->isChecked();
            QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(8, box->height() / 2));
            QCOMPARE(model.values().*flag, !before); // at once, not when the dialog closes
            model.set(flag, before);
            QCOMPARE(box->isChecked(), before);
        }
        QCOMPARE(changes.size(), 2 * int(rows[groups.at(settings::Group::Program)].size() +
                                         rows[groups.at(settings::Group::Children)].size()));
    }
};

RASKRASKA_TEST(TestOptionsDialog)
#include "test_options_dialog.moc"

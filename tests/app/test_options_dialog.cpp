// "Настройки программы" bound to the settings: every row with a box or a line shows in its group,
// in the rows' order, and the dialog and the setting follow each other both ways; a text is
// taken when the parent has finished writing it, and only as its check allows.
#include "app/options_dialog.h"
#include "settings/settings.h"
#include "test_registry.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

namespace {

// Writes into the line as the parent does, and leaves it (Tab): the text is finished.
void write(QLineEdit* line, const QString& text) {
    line->setFocus();
    line->selectAll();
    QTest::keyClick(line, Qt::Key_Delete);
    for (QChar ch : text)
        QTest::sendKeyEvent(QTest::Click, line, Qt::Key_unknown, QString(ch), Qt::NoModifier);
    emit line->editingFinished();
}

} // namespace

class TestOptionsDialog : public QObject {
    Q_OBJECT
private slots:
    void boxesFollowTheirRows() {
        settings::Settings model;
        model.set(&settings::Values::closeGaps, false); // made before the dialog: shown unticked
        app::TFm_Options dialog(model);
        const std::map<settings::Group, QString> groups = {
            {settings::Group::Program, "GroupBox1"}, {settings::Group::Children, "GroupBox_Album"}};
        std::map<QString, QStringList> shown; // group -> boxes and lines in order
        for (auto* group : dialog.findChildren<QGroupBox*>())
            for (auto* w : group->findChildren<QWidget*>())
                if (qobject_cast<QCheckBox*>(w) || qobject_cast<QLineEdit*>(w))
                    shown[group->objectName()] << w->objectName();
        std::map<QString, QStringList> rows;
        int bound = 0;
        for (const settings::Row& row : settings::rows())
            if (row.box) {
                rows[groups.at(row.group)] << QString::fromLatin1(row.box);
                ++bound;
            }
        QCOMPARE(shown, rows);

        QSignalSpy changes(&model, &settings::Settings::changed);
        for (const settings::Row& row : settings::rows()) {
            if (!row.box)
                continue;
            if (const auto* flag = std::get_if<bool settings::Values::*>(&row.member)) {
                auto* box = dialog.findChild<QCheckBox*>(row.box);
                QCOMPARE(box->text(), QString::fromUtf16(row.caption));
                QCOMPARE(box->isChecked(), model.values().**flag);
                const bool before = box->isChecked();
                QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(8, box->height() / 2));
                QCOMPARE(model.values().**flag, !before); // at once, not when the dialog closes
                model.set(*flag, before);
                QCOMPARE(box->isChecked(), before);
                continue;
            }
            const auto text = std::get<QString settings::Values::*>(row.member);
            auto* line = dialog.findChild<QLineEdit*>(row.box);
            const QList<QLabel*> labels = line->parentWidget()->findChildren<QLabel*>();
            const auto caption = std::find_if(labels.begin(), labels.end(),
                                              [line](QLabel* l) { return l->buddy() == line; });
            QVERIFY(caption != labels.end());
            QCOMPARE((*caption)->text(), QString::fromUtf16(row.caption));
            QCOMPARE(line->text(), model.values().*text);
            const QString before = line->text();
            write(line, "http://x.example");
            QCOMPARE(model.values().*text, QString("http://x.example"));
            model.set(text, before);
            QCOMPARE(line->text(), before);
        }
        QCOMPARE(changes.size(), 2 * bound);
    }

    // A text its check refuses: the reason shows under it, the setting stays, Ok keeps the dialog
    // open; mended, the check's own form of it is taken.
    void aTextItsCheckRefusesStaysUntaken() {
        settings::Settings model;
        model.set(&settings::Values::siteAddress, "https://site.example");
        app::TFm_Options dialog(model);
        dialog.setTextCheck(settings::rowOf(&settings::Values::siteAddress),
                            {[](const QString& written, QString* problem) {
                                if (!written.trimmed().startsWith("http"))
                                    *problem = "не адрес";
                                const QString address = written.trimmed();
                                return address.endsWith('/') ? address : address + "/";
                            }});
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        QLineEdit* line = dialog.Edit_SiteAddress;
        QCOMPARE(line->text(), QString("https://site.example"));
        write(line, "site.example");
        QVERIFY(dialog.Label_SiteAddress->isVisible());
        QCOMPARE(dialog.Label_SiteAddress->text(), QString("не адрес"));
        QCOMPARE(model.values().siteAddress, QString("https://site.example"));
        QTest::mouseClick(dialog.findChild<QPushButton*>("Button1"), Qt::LeftButton);
        QVERIFY(dialog.isVisible());
        write(line, " http://other.example ");
        QVERIFY(!dialog.Label_SiteAddress->isVisible());
        QCOMPARE(model.values().siteAddress, QString("http://other.example/"));
        QCOMPARE(line->text(), QString("http://other.example/"));
        QTest::mouseClick(dialog.findChild<QPushButton*>("Button1"), Qt::LeftButton);
        QVERIFY(!dialog.isVisible());
        // Opened again, the dialog shows the setting, whatever was left written in it.
        line->setText("half wri");
        dialog.show();
        QCOMPARE(line->text(), QString("http://other.example/"));
    }
};

RASKRASKA_TEST(TestOptionsDialog)
#include "test_options_dialog.moc"

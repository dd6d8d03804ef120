/*
 * Runs the grid dialog against the settings store: how stored values appear, how the check box
 * governs the two number fields, and which input OK accepts or refuses. Values are stored before
 * the dialog is constructed, since it is compared with them as soon as it opens. OK either writes
 * the three keys and closes, or shows one message, stays open and writes nothing. A message
 * recorder, created before OK is tried, collects those messages for checking.
 */
#include "MessageRecorder.h"
#include "TestEnv.h"

#include "settings/GridDlg.h"
#include "settings/Settings.h"
#include "settings/SettingsStore.h"

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {

// Has two uses: in a data row it means "do not store this key", and as a read default it means
// "this key was not found". It works only while no row uses -999 as a real value.
constexpr int kAbsent = -999;

// A result of kAbsent shows that the dialog did not write the key, which the refusal and Cancel
// checks depend on.
int Stored(const char* key) {
    return SettingsStore::GetProfileInt(Settings::kSection, QString::fromLatin1(key), kAbsent);
}

void Store(const char* key, int value) {
    SettingsStore::WriteProfileInt(Settings::kSection, QString::fromLatin1(key), value);
}

} // namespace

// Qt Test pairs each slot with the one of the same name ending in _data and runs it once for each
// row.
class TestGridDlg : public QObject {
    Q_OBJECT
private slots:
    // Runs before each row as well as each function, so the kAbsent checks start from a store
    // without leftovers.
    void init() { ZorvaneTest::ClearSettings(); }

    void opening_data() {
        QTest::addColumn<int>("isGrid"); // kAbsent: never stored
        QTest::addColumn<int>("gridWidth");
        QTest::addColumn<int>("gridHeight");
        QTest::addColumn<bool>("checked");
        QTest::addColumn<QString>("widthText");
        QTest::addColumn<QString>("heightText");
        // With nothing stored the grid is on and measures 8 by 16.
        QTest::newRow("first run") << kAbsent << kAbsent << kAbsent << true << "8"
                                   << "16";
        // Turning the grid off disables the fields but does not blank them: 20 and 30 are still
        // loaded and shown.
        QTest::newRow("grid off: numbers shown, edits disabled") << 0 << 20 << 30 << false << "20"
                                                                 << "30";
        QTest::newRow("any non-zero is on") << 7 << 1 << 2 << true << "1"
                                            << "2";
        // Opening does not apply the lower limit of 1. The values -5 and 0 appear unchanged,
        // although OK refuses such numbers when they are entered (see ok_data()).
        QTest::newRow("stored values below 1 shown as stored") << 1 << -5 << 0 << true << "-5"
                                                               << "0";
    }
    void opening() {
        QFETCH(int, isGrid);
        QFETCH(int, gridWidth);
        QFETCH(int, gridHeight);
        QFETCH(bool, checked);
        QFETCH(QString, widthText);
        QFETCH(QString, heightText);
        // Each key is skipped separately, so the dialog has to supply its own default for a
        // missing one.
        if (isGrid != kAbsent)
            Store("IsGrid", isGrid);
        if (gridWidth != kAbsent)
            Store("GridWidth", gridWidth);
        if (gridHeight != kAbsent)
            Store("GridHeight", gridHeight);

        CGridDlg dialog;
        dialog.show();
        // The focus check at the end needs an active window.
        QVERIFY(QTest::qWaitForWindowActive(&dialog));
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Dialog"));
        QCOMPARE(ZorvaneTest::Find<QCheckBox>(dialog, QStringLiteral("Show Grid"))->text(),
                 QStringLiteral("Show Grid"));
        QCOMPARE(ZorvaneTest::Find<QCheckBox>(dialog, QStringLiteral("Show Grid"))->isChecked(), checked);
        QCOMPARE(ZorvaneTest::Find<QLineEdit>(dialog, QStringLiteral("Width"))->text(), widthText);
        QCOMPARE(ZorvaneTest::Find<QLineEdit>(dialog, QStringLiteral("Height"))->text(), heightText);
        // The fields have to match the box from the start, not only after its first change.
        QCOMPARE(ZorvaneTest::Find<QLineEdit>(dialog, QStringLiteral("Width"))->isEnabled(), checked);
        QCOMPARE(ZorvaneTest::Find<QLineEdit>(dialog, QStringLiteral("Height"))->isEnabled(), checked);
        QCOMPARE(QApplication::focusWidget(), ZorvaneTest::Find<QPushButton>(dialog, QStringLiteral("OK")));
        QVERIFY(ZorvaneTest::Find<QPushButton>(dialog, QStringLiteral("OK"))->isDefault());
    }

    void labelsAndTabOrder() {
        CGridDlg dialog;
        const QStringList labels = [&] {
            QStringList texts;
            for (const QLabel* label : dialog.findChildren<QLabel*>())
                texts.append(label->text());
            return texts;
        }();
        QVERIFY(labels.contains(QStringLiteral("Widht:")));
        QVERIFY(labels.contains(QStringLiteral("Height:")));
        dialog.show();
        QVERIFY(QTest::qWaitForWindowActive(&dialog));
        // The list starts with Cancel because OK has the focus on opening, and five Tabs lead back
        // to OK. Width and Height are in it only because nothing is stored, which leaves the box
        // checked; Tab passes over disabled fields.
        const QList<QWidget*> expected = {ZorvaneTest::Find<QPushButton>(dialog, QStringLiteral("Cancel")),
                                          ZorvaneTest::Find<QCheckBox>(dialog, QStringLiteral("Show Grid")),
                                          ZorvaneTest::Find<QLineEdit>(dialog, QStringLiteral("Width")),
                                          ZorvaneTest::Find<QLineEdit>(dialog, QStringLiteral("Height")),
                                          ZorvaneTest::Find<QPushButton>(dialog, QStringLiteral("OK"))};
        for (QWidget* next : expected) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QCOMPARE(QApplication::focusWidget(), next);
        }
    }

    // However the box changes (mouse, Space, the accessibility toggle action that sends no click),
    // the edits are enabled exactly while it is checked.
    void theEditsFollowTheBox_data() {
        QTest::addColumn<int>("isGrid");
        QTest::addColumn<QStringList>("steps");
        // Three clicks go through both directions and repeat the first, so a reaction that works
        // only once would be noticed.
        const QStringList clicks{"click", "click", "click"};
        QTest::newRow("clicks, starting checked") << 1 << clicks;
        QTest::newRow("clicks, starting unchecked") << 0 << clicks;
        QTest::newRow("Space, starting checked") << 1 << QStringList{"space", "space"};
        QTest::newRow("toggle action, starting checked") << 1 << QStringList{"toggle", "click", "toggle"};
        QTest::newRow("toggle action, starting unchecked") << 0 << QStringList{"toggle", "toggle", "space"};
    }
    void theEditsFollowTheBox() {
        QFETCH(int, isGrid);
        QFETCH(QStringList, steps);
        Store("IsGrid", isGrid);
        CGridDlg dialog;
        dialog.show();
        QVERIFY(QTest::qWaitForWindowActive(&dialog));
        auto* box = ZorvaneTest::Find<QCheckBox>(dialog, QStringLiteral("Show Grid"));
        // Follows the same rule as the dialog, where a stored value other than 0 means checked.
        bool expected = isGrid != 0;
        for (const QString& step : steps) {
            if (step == QLatin1String("click")) {
                // Aims 4 pixels from the left edge at half height, where the check mark is. A
                // check box may be wider than its text, and a click on the empty part would not
                // toggle it.
                QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(4, box->height() / 2));
            } else if (step == QLatin1String("space")) {
                box->setFocus();
                QTest::keyClick(box, Qt::Key_Space);
            } else {
                // Qt's accessibility cache owns this interface, so it is not deleted here. Asking
                // for the action name first makes a missing toggle action fail clearly.
                QAccessibleActionInterface* actions = QAccessible::queryAccessibleInterface(box)->actionInterface();
                QVERIFY(actions && actions->actionNames().contains(QAccessibleActionInterface::toggleAction()));
                actions->doAction(QAccessibleActionInterface::toggleAction());
            }
            // Each step flips the box exactly once. Starting from 0, "toggle", "toggle", "space"
            // gives on, off, on, and the fields are compared after each step rather than only at
            // the end.
            expected = !expected;
            QCOMPARE(box->isChecked(), expected);
            QCOMPARE(ZorvaneTest::Find<QLineEdit>(dialog, QStringLiteral("Width"))->isEnabled(), expected);
            QCOMPARE(ZorvaneTest::Find<QLineEdit>(dialog, QStringLiteral("Height"))->isEnabled(), expected);
        }
    }

    void ok_data() {
        QTest::addColumn<QString>("widthText");
        QTest::addColumn<QString>("heightText");
        QTest::addColumn<bool>("uncheck");
        QTest::addColumn<QString>("message"); // empty: accepted
        QTest::addColumn<QString>("refused"); // "width" or "height"
        // The two stored columns count only for accepted rows. Refused rows carry 0 as a filler,
        // and ok() expects kAbsent for them instead.
        QTest::addColumn<int>("storedWidth");
        QTest::addColumn<int>("storedHeight");
        const QString notInteger = QStringLiteral("Please enter an integer.");
        const QString range = QStringLiteral("Please enter an integer between 1 and 2147483647.");

        // Blanks and tabs around a number are dropped, so " 12 " stores 12 and a tab followed by
        // 20 stores 20.
        QTest::newRow("blanks around a number") << " 12 "
                                                << "\t20" << false << ""
                                                << "" << 12 << 20;
        // A number too large for an int becomes 2147483647, which is still within the range, so it
        // is accepted rather than refused.
        QTest::newRow("huge number clamps") << "99999999999"
                                            << "16" << false << ""
                                            << "" << 2147483647 << 16;
        // The fields are disabled here, yet 9 and 17 are stored along with IsGrid 0, so the size
        // is kept for when the grid is turned on again.
        QTest::newRow("grid off still stores the numbers") << "9"
                                                           << "17" << true << ""
                                                           << "" << 9 << 17;
        QTest::newRow("letters after the number") << "12abc"
                                                  << "16" << false << notInteger << "width" << 0 << 0;
        // Blanks are allowed only around a number: "1 2" is refused, not read as 1.
        QTest::newRow("two numbers") << "8"
                                     << "1 2" << false << notInteger << "height" << 0 << 0;
        QTest::newRow("empty width") << ""
                                     << "16" << false << notInteger << "width" << 0 << 0;
        QTest::newRow("both bad: the width speaks") << "x"
                                                    << "y" << false << notInteger << "width" << 0 << 0;
        QTest::newRow("bad width beats a small height") << "x"
                                                        << "0" << false << notInteger << "width" << 0 << 0;
        // A disabled field is still checked, so bad text in it keeps the dialog open.
        QTest::newRow("bad text while the grid is off") << "x"
                                                        << "16" << true << notInteger << "width" << 0 << 0;
        QTest::newRow("zero width") << "0"
                                    << "16" << false << range << "width" << 0 << 0;
        QTest::newRow("negative height") << "8"
                                         << "-5" << false << range << "height" << 0 << 0;
        // Counts as an integer despite its size, so the message is the one about the range, not
        // the one about entering an integer.
        QTest::newRow("huge negative") << "-99999999999"
                                       << "16" << false << range << "width" << 0 << 0;
        // The width passes through both of its checks before the height is looked at. If both
        // texts were parsed first, "y" would bring up the other message here.
        QTest::newRow("small width beats a bad height") << "0"
                                                        << "y" << false << range << "width" << 0 << 0;
    }
    void ok() {
        QFETCH(QString, widthText);
        QFETCH(QString, heightText);
        QFETCH(bool, uncheck);
        QFETCH(QString, message);
        QFETCH(QString, refused);
        QFETCH(int, storedWidth);
        QFETCH(int, storedHeight);

        CGridDlg dialog;
        // The dialog has to be on screen, because a refusal is checked by its staying visible and
        // by where the focus goes.
        dialog.show();
        QVERIFY(QTest::qWaitForWindowActive(&dialog));
        ZorvaneTest::Find<QLineEdit>(dialog, QStringLiteral("Width"))->setText(widthText);
        ZorvaneTest::Find<QLineEdit>(dialog, QStringLiteral("Height"))->setText(heightText);
        // The box starts checked as nothing is stored, so one click turns the grid off. The texts
        // entered above stay in the disabled fields.
        if (uncheck)
            ZorvaneTest::Find<QCheckBox>(dialog, QStringLiteral("Show Grid"))->click();
        // Has to exist before OnOK() is called, or a refusal message would not be recorded.
        CMessageRecorder messages;
        const bool closed = dialog.OnOK();

        if (message.isEmpty()) {
            QVERIFY(closed);
            QCOMPARE(dialog.result(), int(QDialog::Accepted));
            QVERIFY(messages.Texts().isEmpty());
            // IsGrid is written even when the box was not touched, so the default becomes a stored
            // 1.
            QCOMPARE(Stored("IsGrid"), uncheck ? 0 : 1);
            QCOMPARE(Stored("GridWidth"), storedWidth);
            QCOMPARE(Stored("GridHeight"), storedHeight);
            return;
        }
        QVERIFY(!closed);
        QVERIFY(dialog.isVisible());
        // Comparing the whole list also proves that two bad fields bring up one message, not two.
        QCOMPARE(messages.Texts(), QStringList{message});
        QCOMPARE(messages.Requests().first().icon, EMbIcon::Exclamation);
        QLineEdit* edit = refused == QLatin1String("width")
                              ? ZorvaneTest::Find<QLineEdit>(dialog, QStringLiteral("Width"))
                              : ZorvaneTest::Find<QLineEdit>(dialog, QStringLiteral("Height"));
        // A disabled field cannot take the focus, so the row with bad text while the grid is off
        // skips these two checks. Otherwise the refused text is selected, ready to be typed over.
        if (edit->isEnabled()) {
            QCOMPARE(QApplication::focusWidget(), edit);
            QCOMPARE(edit->selectedText(), edit->text());
        }
        // A refusal stores nothing at all: with width 8 and height -5, the good width is not
        // written either.
        QCOMPARE(Stored("IsGrid"), kAbsent);
        QCOMPARE(Stored("GridWidth"), kAbsent);
        QCOMPARE(Stored("GridHeight"), kAbsent);
    }

    // A refused field does not stick: once mended, the same dialog closes and stores.
    void mendedFieldIsAccepted() {
        // This dialog is never shown; OnOK() checks and stores without a visible window.
        CGridDlg dialog;
        ZorvaneTest::Find<QLineEdit>(dialog, QStringLiteral("Width"))->setText(QStringLiteral("abc"));
        CMessageRecorder messages;
        QVERIFY(!dialog.OnOK());
        ZorvaneTest::Find<QLineEdit>(dialog, QStringLiteral("Width"))->setText(QStringLiteral("10"));
        QVERIFY(dialog.OnOK());
        // The single message comes from the first attempt, so the accepted one added none.
        QCOMPARE(messages.Texts().size(), 1);
        QCOMPARE(Stored("GridWidth"), 10);
    }

    void okButtonAndEnter() {
        CGridDlg dialog;
        dialog.show();
        QVERIFY(QTest::qWaitForWindowActive(&dialog));
        ZorvaneTest::Find<QLineEdit>(dialog, QStringLiteral("Width"))->setText(QStringLiteral("11"));
        // Return is sent to the field, not to the button. The dialog passes it on to its default
        // button, OK, which stores the 11.
        QTest::keyClick(ZorvaneTest::Find<QLineEdit>(dialog, QStringLiteral("Width")), Qt::Key_Return);
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QCOMPARE(Stored("GridWidth"), 11);
    }

    void cancelStoresNothing() {
        // Only the width is stored beforehand. It shows whether Cancel overwrites a value, while
        // the other two keys show whether it creates one.
        Store("GridWidth", 8);
        CGridDlg dialog;
        dialog.show();
        QVERIFY(QTest::qWaitForWindowActive(&dialog));
        ZorvaneTest::Find<QLineEdit>(dialog, QStringLiteral("Width"))->setText(QStringLiteral("40"));
        // The width and the box are both changed, so there is something unsaved of each kind for
        // Cancel to drop.
        ZorvaneTest::Find<QCheckBox>(dialog, QStringLiteral("Show Grid"))->click();
        QTest::mouseClick(ZorvaneTest::Find<QPushButton>(dialog, QStringLiteral("Cancel")), Qt::LeftButton);
        QCOMPARE(dialog.result(), int(QDialog::Rejected));
        QCOMPARE(Stored("GridWidth"), 8);
        QCOMPARE(Stored("IsGrid"), kAbsent);
        QCOMPARE(Stored("GridHeight"), kAbsent);
    }
};

// The class is declared in a source file, so the code that moc generates for it is included right
// after this line.
ZORVANE_TEST_MAIN(TestGridDlg)
#include "tst_griddlg.moc"

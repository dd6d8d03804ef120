/*
 * Runs the character dialog against the settings store and checks the text it shows, what OK
 * writes and that Cancel writes nothing. The store is the state that dialogs and tests share, so
 * it is cleared before each run. A stored text has to be written before the dialog is constructed,
 * because its field is already filled when the constructor returns. From there a test changes the
 * combo box, closes the dialog and reads the key back.
 */
#include "TestEnv.h"

#include "core/CharacterOrders.h"
#include "settings/CharacterDlg.h"
#include "settings/Settings.h"
#include "settings/SettingsStore.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>

namespace {

// Serves as the default when reading, so a key that was never written can be told from one that
// holds empty text.
const QString kAbsent = QStringLiteral("<absent>");

QString Stored() { return SettingsStore::GetProfileString(Settings::kSection, Settings::kKeyCharacter, kAbsent); }

void Store(const QString& text) {
    SettingsStore::WriteProfileString(Settings::kSection, Settings::kKeyCharacter, text);
}

// A position in kDialog is also an item index in the combo box; layout() checks that the items
// come in that order.
int DialogIndexOf(char ch) { return int(CharacterOrders::kDialog.find(ch)); }

} // namespace

// Qt Test runs the private slots by name: a slot ending in _data supplies the rows for the slot
// without that ending.
class TestCharacterDlg : public QObject {
    Q_OBJECT
private slots:
    // Qt Test calls this before each test function and again before each data row, so no row sees
    // what an earlier one stored.
    void init() { ZorvaneTest::ClearSettings(); }

    void layout() {
        CCharacterDlg dialog;
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Choose Character"));
        auto* group = dialog.findChild<QGroupBox*>();
        QVERIFY(group);
        QCOMPARE(group->title(), QStringLiteral("Config"));
        QComboBox* combo = ZorvaneTest::Find<QComboBox>(dialog, QStringLiteral("Character"));
        QVERIFY(combo->isEditable());
        QCOMPARE(combo->count(), 94);
        QString items;
        for (int i = 0; i < combo->count(); ++i)
            items += combo->itemText(i);
        // Joining the items checks their texts and order in one comparison. The explicit length
        // means the read does not depend on a closing zero.
        QCOMPARE(items, QString::fromLatin1(CharacterOrders::kDialog.data(), 94));

        dialog.show();
        // Without an active window focusWidget() may be null, and the focus checks and Tab keys
        // below rely on it.
        QVERIFY(QTest::qWaitForWindowActive(&dialog));
        QCOMPARE(QApplication::focusWidget(), ZorvaneTest::Find<QPushButton>(dialog, QStringLiteral("OK")));
        QVERIFY(ZorvaneTest::Find<QPushButton>(dialog, QStringLiteral("OK"))->isDefault());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), ZorvaneTest::Find<QPushButton>(dialog, QStringLiteral("Cancel")));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), combo);
    }

    void opening_data() {
        QTest::addColumn<QString>("stored"); // kAbsent: never stored
        QTest::addColumn<QString>("shown");
        QTest::addColumn<int>("index");
        QTest::newRow("first run") << kAbsent << "#" << DialogIndexOf('#');
        QTest::newRow("empty text") << ""
                                    << "#" << DialogIndexOf('#');
        // The lookup ignores case and settles on the lower-case item, so a stored "Q" comes up as
        // "q".
        QTest::newRow("upper case finds the lower-case item") << "Q"
                                                              << "q" << DialogIndexOf('q');
        QTest::newRow("digit") << "5"
                               << "5" << DialogIndexOf('5');
        QTest::newRow("backslash") << "\\"
                                   << "\\" << DialogIndexOf('\\');
        // Text that matches no item stays in the edit field, and the current index is -1.
        QTest::newRow("longer text shown as it is") << "abc"
                                                    << "abc" << -1;
        QTest::newRow("space matches no item") << " "
                                               << " " << -1;
    }
    void opening() {
        QFETCH(QString, stored);
        QFETCH(QString, shown);
        QFETCH(int, index);
        // The "first run" row skips the write, so the key really is missing rather than empty.
        if (stored != kAbsent)
            Store(stored);
        CCharacterDlg dialog;
        QCOMPARE(ZorvaneTest::Find<QComboBox>(dialog, QStringLiteral("Character"))->currentText(), shown);
        QCOMPARE(ZorvaneTest::Find<QComboBox>(dialog, QStringLiteral("Character"))->currentIndex(), index);
    }

    void ok_data() {
        QTest::addColumn<int>("chosen"); // an item index, or -1 to type
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("shownNext");
        // Choosing "Q" stores "Q", but the next dialog shows "q", and accepting that one untouched
        // stores "q".
        QTest::newRow("chosen item") << DialogIndexOf('Q') << ""
                                     << "Q"
                                     << "q";
        QTest::newRow("typed text of several characters") << -1 << "hello world"
                                                          << "hello world"
                                                          << "hello world";
        // Empty text is accepted and stored as it is; only the next opening turns it into "#".
        QTest::newRow("empty text") << -1 << ""
                                    << ""
                                    << "#";
        QTest::newRow("typed symbol") << -1 << "~"
                                      << "~"
                                      << "~";
    }
    void ok() {
        QFETCH(int, chosen);
        QFETCH(QString, typed);
        QFETCH(QString, stored);
        QFETCH(QString, shownNext);
        {
            CCharacterDlg dialog;
            if (chosen >= 0)
                ZorvaneTest::Find<QComboBox>(dialog, QStringLiteral("Character"))->setCurrentIndex(chosen);
            else
                ZorvaneTest::Find<QComboBox>(dialog, QStringLiteral("Character"))->setEditText(typed);
            QVERIFY(dialog.OnOK());
            QCOMPARE(dialog.result(), int(QDialog::Accepted));
            // Typed text must not become a new item of the list.
            QCOMPARE(ZorvaneTest::Find<QComboBox>(dialog, QStringLiteral("Character"))->count(), 94);
        }
        QCOMPARE(Stored(), stored);
        CCharacterDlg next;
        QCOMPARE(ZorvaneTest::Find<QComboBox>(next, QStringLiteral("Character"))->currentText(), shownNext);
        // Accepting without a change stores what is shown, which may differ from what was stored:
        // "" becomes "#" here.
        QVERIFY(next.OnOK());
        QCOMPARE(Stored(), shownNext);
    }

    void typingIntoTheFieldAndPressingOk() {
        CCharacterDlg dialog;
        dialog.show();
        QVERIFY(QTest::qWaitForWindowActive(&dialog));
        QLineEdit* edit = ZorvaneTest::Find<QComboBox>(dialog, QStringLiteral("Character"))->lineEdit();
        // The field already shows "#", so without the selection the typed keys would be added to
        // it instead of replacing it.
        edit->selectAll();
        QTest::keyClicks(edit, QStringLiteral("xyz"));
        QTest::mouseClick(ZorvaneTest::Find<QPushButton>(dialog, QStringLiteral("OK")), Qt::LeftButton);
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QCOMPARE(Stored(), QStringLiteral("xyz"));
    }

    void cancelStoresNothing_data() {
        QTest::addColumn<QString>("before");
        QTest::newRow("never stored") << kAbsent;
        QTest::newRow("stored") << "k";
    }
    void cancelStoresNothing() {
        QFETCH(QString, before);
        if (before != kAbsent)
            Store(before);
        CCharacterDlg dialog;
        dialog.show();
        QVERIFY(QTest::qWaitForWindowActive(&dialog));
        // "Z" differs from both starting texts, "#" and "k", so a write on Cancel would show up
        // below.
        ZorvaneTest::Find<QComboBox>(dialog, QStringLiteral("Character"))->setCurrentIndex(DialogIndexOf('Z'));
        QTest::mouseClick(ZorvaneTest::Find<QPushButton>(dialog, QStringLiteral("Cancel")), Qt::LeftButton);
        QCOMPARE(dialog.result(), int(QDialog::Rejected));
        // In the "never stored" row this also proves that Cancel does not write the default "#".
        QCOMPARE(Stored(), before);
    }
};

ZORVANE_TEST_MAIN(TestCharacterDlg)
#include "tst_characterdlg.moc"

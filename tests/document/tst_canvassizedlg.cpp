/*
 * Checks the canvas size dialog alone and as the step that CZorvaneDoc::OnNewDocument puts in
 * front of a new drawing. The first tests build the dialog directly and look at its texts, tab
 * order, proposed size and the reaction of OnOK to good and bad input. The last three answer it
 * from a callback while OnNewDocument runs, then look at the document and the settings. Settings
 * are the state the tests share, so init clears them.
 */
#include "document/CanvasSizeDlg.h"
#include "document/ZorvaneDoc.h"
#include "framework/Modal.h"
#include "settings/Settings.h"
#include "settings/SettingsStore.h"

#include "CanvasSizeAnswer.h"
#include "MessageRecorder.h"
#include "TestEnv.h"

#include <QAccessible>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {
const QString kInteger = QStringLiteral("Please enter an integer.");
const QString kRange = QStringLiteral("Please enter an integer between 0 and 3000.");

// The default -12345 can't be a size the dialog accepts (0 to 3000), so getting it back means the
// key was never written.
int StoredInt(const char* key) {
    return SettingsStore::GetProfileInt(Settings::kSection, QString::fromLatin1(key), -12345);
}
} // namespace

class TestCanvasSizeDlg : public QObject {
    Q_OBJECT
private slots:
    // Qt Test calls this before every test function and again before every data row, so a size
    // stored by one case can't turn up as the proposal of the next.
    void init() { ZorvaneTest::ClearSettings(); }

    void showsTheProgramTextsAndTabOrder() {
        CCanvasSizeDlg dlg;
        QCOMPARE(dlg.windowTitle(), QStringLiteral("Dialog"));
        // The caption says nothing; assistive technology hears what the dialog is for.
        QCOMPARE(QAccessible::queryAccessibleInterface(&dlg)->text(QAccessible::Name), QStringLiteral("Canvas size"));
        QStringList labels;
        for (QLabel* label : dlg.findChildren<QLabel*>())
            labels.append(label->text());
        // Sorting makes the check independent of the order in which the labels were created. The
        // comparison is by character code, so capitals come first and the two px labels last.
        labels.sort();
        QCOMPARE(labels, (QStringList{"Height:", "Widht:", "px", "px"}));
        QCOMPARE(dlg.findChild<QGroupBox*>()->title(), QStringLiteral("Canvas Size"));
        QStringList buttons;
        for (QPushButton* button : dlg.findChildren<QPushButton*>())
            buttons.append(button->text());
        // Not sorted, unlike the labels: OK has to be found before Cancel.
        QCOMPARE(buttons, (QStringList{"OK", "Cancel"}));

        dlg.show();
        // QApplication::focusWidget() is null while no window of the program is active, so the
        // focus check has to wait for activation.
        QVERIFY(QTest::qWaitForWindowActive(&dlg));
        QCOMPARE(QApplication::focusWidget(), ZorvaneTest::Find<QLineEdit>(dlg, QStringLiteral("Width")));
        QStringList order;
        QWidget* w = ZorvaneTest::Find<QLineEdit>(dlg, QStringLiteral("Width"));
        // Follows the focus chain from Width. The inner loop passes over widgets that Tab doesn't
        // stop at, such as labels; the step in the for header leaves the stop just noted, or the
        // inner loop would find it again.
        for (int i = 0; i < 4; ++i, w = w->nextInFocusChain()) {
            while (!(w->focusPolicy() & Qt::TabFocus))
                w = w->nextInFocusChain();
            order.append(w->accessibleName());
        }
        QCOMPARE(order, (QStringList{"Width", "Height", "OK", "Cancel"}));
    }

    void proposesTheStoredSize_data() {
        QTest::addColumn<bool>("stored");
        QTest::addColumn<QString>("width");
        QTest::addColumn<QString>("height");
        QTest::newRow("first run") << false << "400"
                                   << "208";
        QTest::newRow("after 640 x 480") << true << "640"
                                         << "480";
    }
    void proposesTheStoredSize() {
        QFETCH(bool, stored);
        QFETCH(QString, width);
        QFETCH(QString, height);
        if (stored) {
            SettingsStore::WriteProfileInt(Settings::kSection, Settings::kKeyCanvasWidth, 640);
            SettingsStore::WriteProfileInt(Settings::kSection, Settings::kKeyCanvasHeight, 480);
        }
        // The dialog is never shown here, so the constructor alone must fill the fields, and the
        // settings have to be written before it runs.
        CCanvasSizeDlg dlg;
        QCOMPARE(ZorvaneTest::Find<QLineEdit>(dlg, QStringLiteral("Width"))->text(), width);
        QCOMPARE(ZorvaneTest::Find<QLineEdit>(dlg, QStringLiteral("Height"))->text(), height);
    }

    // One field at a time, the other one good: what OK takes or says.
    void fieldRule_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("value"); // -1: refused
        QTest::addColumn<QString>("message");
        QTest::newRow("blanks around") << " 640 " << 640 << "";
        QTest::newRow("tab and plus") << "\t+640" << 640 << "";
        QTest::newRow("00") << "00" << 0 << "";
        QTest::newRow("0") << "0" << 0 << "";
        QTest::newRow("3000") << "3000" << 3000 << "";
        QTest::newRow("3001") << "3001" << -1 << kRange;
        // A well-formed number outside the range gets the range message, while -0 and +0 below
        // count as no integer at all.
        QTest::newRow("-1") << "-1" << -1 << kRange;
        // Too large for an int, yet it must be reported as out of range, neither wrapped into a
        // valid value nor called a non-integer.
        QTest::newRow("beyond 32 bits") << "99999999999" << -1 << kRange;
        QTest::newRow("empty") << "" << -1 << kInteger;
        QTest::newRow("12abc") << "12abc" << -1 << kInteger;
        QTest::newRow("-0") << "-0" << -1 << kInteger;
        QTest::newRow("+0") << "+0" << -1 << kInteger;
        QTest::newRow("0x10") << "0x10" << -1 << kInteger;
    }
    void fieldRule() {
        QFETCH(QString, text);
        QFETCH(int, value);
        QFETCH(QString, message);
        // Each row runs once per field, with a fresh dialog and recorder so that no message or
        // focus is left from the first pass.
        for (const bool heightField : {false, true}) {
            CMessageRecorder messages;
            CCanvasSizeDlg dlg;
            dlg.show();
            QVERIFY(QTest::qWaitForWindowActive(&dlg));
            QLineEdit* edit = heightField ? ZorvaneTest::Find<QLineEdit>(dlg, QStringLiteral("Height"))
                                          : ZorvaneTest::Find<QLineEdit>(dlg, QStringLiteral("Width"));
            QLineEdit* other = heightField ? ZorvaneTest::Find<QLineEdit>(dlg, QStringLiteral("Width"))
                                           : ZorvaneTest::Find<QLineEdit>(dlg, QStringLiteral("Height"));
            edit->setText(text);
            other->setText(QStringLiteral("100"));
            dlg.OnOK();
            if (value >= 0) {
                QCOMPARE(dlg.result(), int(QDialog::Accepted));
                QVERIFY(messages.Texts().isEmpty());
                QCOMPARE(heightField ? dlg.m_nHeight : dlg.m_nWidth, value);
                // The untouched field must come out as 100, which would catch width and height
                // being swapped.
                QCOMPARE(heightField ? dlg.m_nWidth : dlg.m_nHeight, 100);
            } else {
                // Rejected is also the result of a dialog that hasn't finished yet, so only the
                // visibility check below tells a refusal from a cancelled dialog.
                QCOMPARE(dlg.result(), int(QDialog::Rejected));
                QVERIFY(dlg.isVisible());
                QCOMPARE(messages.Texts(), QStringList{message});
                QCOMPARE(messages.Requests().first().caption, QStringLiteral("Zorvane"));
                QCOMPARE(messages.Requests().first().icon, EMbIcon::Exclamation);
                QCOMPARE(dlg.focusWidget(), edit);
                // The refused text is left selected so that typing replaces it. In the empty row
                // both sides are empty strings.
                QCOMPARE(edit->selectedText(), edit->text());
            }
        }
    }

    // Both fields wrong: the height is checked first and is the only one reported.
    void heightIsCheckedFirst() {
        CMessageRecorder messages;
        CCanvasSizeDlg dlg;
        dlg.show();
        QVERIFY(QTest::qWaitForWindowActive(&dlg));
        ZorvaneTest::Find<QLineEdit>(dlg, QStringLiteral("Width"))->setText(QStringLiteral("abc"));
        ZorvaneTest::Find<QLineEdit>(dlg, QStringLiteral("Height"))->setText(QStringLiteral("5000"));
        dlg.OnOK();
        // The two inputs earn different messages: 5000 is out of range, abc is no integer. The
        // range message alone therefore shows that checking stopped at the height.
        QCOMPARE(messages.Texts(), QStringList{kRange});
        QCOMPARE(dlg.focusWidget(), ZorvaneTest::Find<QLineEdit>(dlg, QStringLiteral("Height")));
        QCOMPARE(ZorvaneTest::Find<QLineEdit>(dlg, QStringLiteral("Height"))->selectedText(), QStringLiteral("5000"));
        // The recorder keeps collecting, so the first message has to go before the second attempt.
        // With the height now 20, the abc in Width is what remains to be refused.
        messages.Clear();
        ZorvaneTest::Find<QLineEdit>(dlg, QStringLiteral("Height"))->setText(QStringLiteral("20"));
        dlg.OnOK();
        QCOMPARE(messages.Texts(), QStringList{kInteger});
        QCOMPARE(dlg.focusWidget(), ZorvaneTest::Find<QLineEdit>(dlg, QStringLiteral("Width")));
    }

    // File New through the document: OK sets the size and stores it, width first; Cancel stores nothing.
    void newDocumentStoresTheSize() {
        // Must be in place before OnNewDocument, which doesn't return until its dialog is
        // answered. The blank in front of 480 goes through the same trimming as typed input.
        const ZorvaneTest::CModalAnswer answer(
            [](QDialog& dialog) { return ZorvaneTest::AnswerCanvasSize(dialog, "640", " 480"); });
        CMessageRecorder messages;
        CZorvaneDoc doc;
        QVERIFY(doc.OnNewDocument());
        QCOMPARE(doc.GetWidth(), 640);
        QCOMPARE(doc.GetHeight(), 480);
        // Choosing a size doesn't count as a change, so closing the new drawing needs no save
        // question.
        QVERIFY(!doc.IsModified());
        QCOMPARE(StoredInt("width"), 640);
        QCOMPARE(StoredInt("height"), 480);
        QVERIFY(messages.Texts().isEmpty());
    }

    void cancelMakesNoDrawing() {
        const ZorvaneTest::CModalAnswer answer([](QDialog& dialog) {
            auto& dlg = dynamic_cast<CCanvasSizeDlg&>(dialog);
            // The width is changed before the dialog is rejected, so a cancelled entry that was
            // stored anyway would show up as 640 below.
            ZorvaneTest::Find<QLineEdit>(dlg, QStringLiteral("Width"))->setText(QStringLiteral("640"));
            dlg.reject();
            return dlg.result();
        });
        CMessageRecorder messages;
        CZorvaneDoc doc;
        QVERIFY(!doc.OnNewDocument());
        // init removed both keys, so the default coming back proves that neither was written.
        QCOMPARE(StoredInt("width"), -12345);
        QCOMPARE(StoredInt("height"), -12345);
        QVERIFY(messages.Texts().isEmpty());
    }

    // First run: OK on the proposal makes a 400 x 208 drawing and stores that size.
    void okWithTheProposalStoresIt() {
        const ZorvaneTest::CModalAnswer answer(ZorvaneTest::PressOk);
        CZorvaneDoc doc;
        QVERIFY(doc.OnNewDocument());
        QCOMPARE(doc.GetWidth(), 400);
        QCOMPARE(doc.GetHeight(), 208);
        QCOMPARE(StoredInt("width"), 400);
        QCOMPARE(StoredInt("height"), 208);
    }
};

ZORVANE_TEST_MAIN(TestCanvasSizeDlg)
#include "tst_canvassizedlg.moc"

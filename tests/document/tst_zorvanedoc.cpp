/*
 * Tests when a document counts as modified and what closing it then does. Adding or erasing a
 * record sets the flag, while an erase that finds nothing leaves it alone. SaveModified puts the
 * save question to a modified document and returns whether it may close. The message recorder
 * gives the answer in the user's place and keeps the question for checking.
 */
#include "MessageRecorder.h"
#include "TestEnv.h"
#include "document/ZorvaneDoc.h"

#include <QSignalSpy>

class TestZorvaneDoc : public QObject {
    Q_OBJECT
private slots:
    void modifiedFlagRules() {
        CZorvaneDoc doc;
        QVERIFY(!doc.IsModified());
        QVERIFY(doc.AddDrawPos(8, 16, 'a'));
        QVERIFY(doc.IsModified());

        // The flag must be cleared first, or it would still be set from the add and the erase
        // would prove nothing.
        doc.SetModifiedFlag(false); // as after a save
        QVERIFY(!doc.RemoveDrawPos(0, 0));
        QVERIFY2(!doc.IsModified(), "erasing nothing changes nothing");
        QVERIFY(doc.RemoveDrawPos(8, 16));
        QVERIFY2(doc.IsModified(), "an erase-only change must not be lost at close");
    }

    // Only an erase-only change: closing asks the save question.
    void eraseOnlyChangeAsksBeforeClosing() {
        CZorvaneDoc doc;
        doc.SetTitle(QStringLiteral("Zorvane1"));
        CDrawing drawing(400, 208);
        drawing.AddDrawPos(8, 16, 'a');
        // Handing over a finished drawing leaves the flag clear, so the erase below is the
        // document's only change.
        doc.SetDrawing(std::move(drawing));
        QVERIFY(!doc.IsModified());
        doc.RemoveDrawPos(8, 16);
        // The answer is No, so the document may close without a save, and no file name is needed.
        CMessageRecorder messages(IDNO);
        QVERIFY(doc.SaveModified());
        QCOMPARE(messages.Texts(), QStringList{QStringLiteral("Save changes to Zorvane1?")});
        QCOMPARE(messages.Requests().first().buttons, EMbButtons::YesNoCancel);
        QCOMPARE(messages.Requests().first().icon, EMbIcon::Exclamation);
        QCOMPARE(messages.Requests().first().caption, QStringLiteral("Zorvane"));
    }

    void saveQuestionAnswers_data() {
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("mayClose");
        // The casts give the values the exact type of the "answer" column, which QtTest demands of
        // row data.
        QTest::newRow("No closes without saving") << int(IDNO) << true;
        QTest::newRow("Cancel keeps it open") << int(IDCANCEL) << false;
    }
    void saveQuestionAnswers() {
        QFETCH(int, answer);
        QFETCH(bool, mayClose);
        CZorvaneDoc doc;
        doc.AddDrawPos(0, 0, 'x');
        CMessageRecorder messages(answer);
        QCOMPARE(doc.SaveModified(), mayClose);
        // No title has been set here, so the question uses the name "Untitled".
        QCOMPARE(messages.Texts(), QStringList{QStringLiteral("Save changes to Untitled?")});
    }

    void unmodifiedClosesWithoutAsking() {
        CZorvaneDoc doc;
        CMessageRecorder messages;
        // Closing is seen through this signal, since the test has no windows to watch; it must
        // come exactly once.
        QSignalSpy closing(&doc, &CZorvaneDoc::closeAllFrames);
        doc.OnFileClose();
        QCOMPARE(closing.count(), 1);
        QVERIFY(messages.Texts().isEmpty());
    }

    // The order of the records is the drawing's (see the core's tests); the document adds the
    // modified flag to every change, erasing included, and finds nothing at a negative index.
    void changesMarkTheDocumentModified() {
        CZorvaneDoc doc;
        QVERIFY(doc.AddDrawPos(8, 16, 'a'));
        QVERIFY(doc.IsModified());
        // Cleared between the steps so that each check sees only the effect of the call just
        // before it.
        doc.SetModifiedFlag(false);
        QVERIFY(!doc.RemoveDrawPos(0, 0)); // nothing there: nothing changed
        QVERIFY(!doc.IsModified());
        QVERIFY(doc.RemoveDrawPos(8, 16));
        QVERIFY(doc.IsModified());
    }
};

ZORVANE_TEST_MAIN(TestZorvaneDoc)
#include "tst_zorvanedoc.moc"

/*
 * Runs the export command on a view over a small drawing, with the file chooser answered in
 * advance, then reads the written file back and checks that no message appeared.
 */
#include "MessageRecorder.h"
#include "TestEnv.h"

#include "document/ZorvaneDoc.h"
#include "framework/CommandIds.h"
#include "view/ZorvaneView.h"

#include <QFile>
#include <QTemporaryDir>

// Export as text from the view reaches its document, which asks for a file and writes it.
class TestViewExport : public QObject {
    Q_OBJECT
private slots:
    void init() { ZorvaneTest::ClearSettings(); }

    void exportGoesToTheDocument() {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("view.txt"));
        const ZorvaneTest::CFileAnswer chooser([&](const SFileDialogRequest&) { return path; });
        CZorvaneDoc doc;
        doc.SetDrawing(CDrawing(400, 208));
        doc.AddDrawPos(0, 0, 'v');
        CZorvaneView view(&doc);
        CMessageRecorder messages;
        view.RunCommand(ID_EXPORT_TEXT);
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.read(3), QByteArray("v  "));
        // Cells of 8 by 16 divide 400 by 208 pixels into 13 rows of 50, and each row takes two
        // bytes more.
        QCOMPARE(file.size(), qint64(13 * 52));
        QVERIFY(messages.Texts().isEmpty());
    }
};

ZORVANE_TEST_MAIN(TestViewExport)
#include "tst_viewexport.moc"

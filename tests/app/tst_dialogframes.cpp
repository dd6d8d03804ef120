/*
 * Builds five dialogs, each through a factory held in a data row, and checks the window flags it
 * has after construction, without showing it. The data function and the test meet only in the
 * column "make", so another dialog needs just another row.
 */
#include "TestEnv.h"
#include "app/AboutDlg.h"
#include "document/CanvasSizeDlg.h"
#include "document/PictureDlg.h"
#include "settings/CharacterDlg.h"
#include "settings/GridDlg.h"

#include <functional>
#include <memory>

// QTest stores row values by meta type, so addColumn and QFETCH need this type declared.
Q_DECLARE_METATYPE(std::function<QDialog*()>)

// The dialogs of fixed size ask the window manager for a title and a close button only: no
// minimise, maximise or help button.
class TestDialogFrames : public QObject {
    Q_OBJECT
private slots:
    void onlyACloseButton_data() {
        QTest::addColumn<std::function<QDialog*()>>("make");
        // The explicit std::function matters: a bare lambda has its own type, which would not
        // match the column's.
        QTest::newRow("About") << std::function<QDialog*()>([] { return new CAboutDlg; });
        QTest::newRow("Canvas size") << std::function<QDialog*()>([] { return new CCanvasSizeDlg; });
        QTest::newRow("Choose Character") << std::function<QDialog*()>([] { return new CCharacterDlg; });
        QTest::newRow("Grid") << std::function<QDialog*()>([] { return new CGridDlg; });
        QTest::newRow("From a Picture") << std::function<QDialog*()>([] {
            QImage picture(16, 16, QImage::Format_RGB32);
            picture.fill(Qt::white);
            return new CPictureDlg(picture, 8, 16);
        });
    }
    void onlyACloseButton() {
        QFETCH(std::function<QDialog*()>, make);
        // The dialog has no parent, so this pointer frees it, also when a failed QVERIFY returns
        // early.
        const std::unique_ptr<QDialog> dialog(make());
        const Qt::WindowFlags flags = dialog->windowFlags();
        QVERIFY(flags.testFlag(Qt::CustomizeWindowHint)); // without it the window manager adds its own
        QVERIFY(flags.testFlag(Qt::WindowTitleHint));
        QVERIFY(flags.testFlag(Qt::WindowCloseButtonHint));
        QVERIFY(!flags.testFlag(Qt::WindowMinimizeButtonHint));
        QVERIFY(!flags.testFlag(Qt::WindowMaximizeButtonHint));
        QVERIFY(!flags.testFlag(Qt::WindowContextHelpButtonHint));
        // windowType() masks off the hints and compares the kind of window alone.
        QCOMPARE(dialog->windowType(), Qt::Dialog);
    }
};

ZORVANE_TEST_MAIN(TestDialogFrames)
#include "tst_dialogframes.moc"

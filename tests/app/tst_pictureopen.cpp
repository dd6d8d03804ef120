// Opening a picture in the editor: File Open, a drop and the queue of the desktop's requests all
// take the one open path, where a file that is not a drawing but a picture is turned into a new
// drawing through the picture dialog; the picture itself is never written.

#include "AppFixture.h"
#include "MessageRecorder.h"
#include "PictureBytes.h"

#include "core/ZvnFile.h"
#include "framework/CommandIds.h"
#include "framework/FileDialog.h"
#include "settings/RecentFileList.h"
#include "settings/Settings.h"

#include <QAccessible>
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QImageWriter>
#include <QLabel>
#include <QMessageBox>
#include <QPainter>
#include <QProgressBar>
#include <QProgressDialog>
#include <QPushButton>
#include <QScopeGuard>
#include <QSpinBox>
#include <QTimer>

#include <future>
#include <sys/resource.h>
#include <sys/stat.h>
#include <thread>
#include <vector>

namespace {

using namespace ZorvaneTest::PictureBytes;

void WriteFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        qFatal("cannot write %s", qPrintable(path));
}

QByteArray ReadFile(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

QByteArray Encoded(const QImage& image, const char* format) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, format))
        qFatal("cannot write %s", format);
    return bytes;
}

// A picture with shapes in it: a black disc and a bar on white.
QByteArray Shapes(int w, int h) {
    QImage image = Filled(w, h, qRgb(255, 255, 255));
    QPainter painter(&image);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::black);
    painter.drawEllipse(QRect(w / 10, h / 10, w / 2, h * 7 / 10));
    painter.drawRect(QRect(w * 7 / 10, 0, w / 8, h));
    painter.end();
    return Png(image);
}

QImage PreviewOf(QDialog& dialog) {
    return ZorvaneTest::Find<QLabel>(dialog, QStringLiteral("Preview"))->pixmap().toImage();
}

// Waits for the conversion thread (inside a dialog's answer, where QTRY cannot return).
constexpr int kWaitMs = 20000;

// The picture dialog, once its first conversion is shown.
bool WaitForPreview(QDialog& dialog) {
    return QTest::qWaitFor([&dialog] { return !PreviewOf(dialog).isNull(); }, kWaitMs);
}

// OK pressed: the dialog's result once the conversion it waits for has ended.
int WaitForResult(QDialog& dialog) {
    return QTest::qWaitFor([&dialog] { return dialog.result() == QDialog::Accepted; }, kWaitMs)
               ? dialog.result()
               : int(QDialog::Rejected);
}

// The address space this process has taken, from /proc/self/status; 0 where it cannot be told.
rlim_t AddressSpaceInUse() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmSize:"))
            return static_cast<rlim_t>(line.mid(7).trimmed().split(' ').value(0).toULongLong()) * 1024;
    return 0;
}

// A progressive JPEG of 8000 x 6000 pixels with 250 scans empty of data added: within the bounds,
// and seconds to decode.
QByteArray SlowJpeg() {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    writer.setProgressiveScanWrite(true);
    if (!writer.write(Filled(8000, 6000, qRgb(128, 128, 128)).convertToFormat(QImage::Format_Grayscale8)))
        qFatal("cannot write a JPEG");
    const QByteArray emptyScan("\xFF\xDA\x00\x08\x01\x01\x00\x01\x3F\x00", 10);
    return bytes.left(bytes.size() - 2) + emptyScan.repeated(250) + QByteArray("\xFF\xD9", 2);
}

} // namespace

class TestPictureOpen : public QObject {
    Q_OBJECT
    std::unique_ptr<ZorvaneTest::CAppFixture> m_fixture;

    CZorvaneApp& App() const { return m_fixture->App(); }
    CMainFrame* Frame() const { return m_fixture->Frame(); }
    QList<CZorvaneDoc*> Documents() const { return App().GetDocuments(); }

private slots:
    void init() { m_fixture = std::make_unique<ZorvaneTest::CAppFixture>(); }
    void cleanup() { m_fixture.reset(); }

    // The whole way, as a user goes it: open the picture, fewer columns (the preview follows), OK,
    // then Save proposes NAME.zvn beside the picture and writes a drawing that reads back; the
    // picture's bytes stay as they were and it never joins the recent files.
    void pictureBecomesADrawingSavedBesideIt() {
        QTemporaryDir dir;
        const QString picture = dir.filePath(QStringLiteral("my photo.v2.png"));
        const QByteArray bytes = Shapes(160, 96);
        WriteFile(picture, bytes);

        CMessageRecorder messages;
        QString sizeShown;
        QString sizeSpoken;
        QString previewDescription;
        QString accessibleDialogName;
        int defaultColumns = 0;
        bool previewChanged = false;
        const ZorvaneTest::CModalAnswer answer([&](QDialog& dialog) {
            accessibleDialogName = dialog.accessibleName();
            dialog.show();
            QApplication::setActiveWindow(&dialog);
            if (!WaitForPreview(dialog))
                return int(QDialog::Rejected);
            auto* columns = ZorvaneTest::Find<QSpinBox>(dialog, QStringLiteral("Columns"));
            defaultColumns = columns->value();
            const QImage before = PreviewOf(dialog);
            // Typed over the proposal.
            columns->setFocus();
            QTest::keyClick(columns, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClicks(columns, QStringLiteral("10"));
            previewChanged = QTest::qWaitFor([&] { return PreviewOf(dialog).size() != before.size(); }, kWaitMs);
            auto* size = dialog.findChild<QLabel*>(QStringLiteral("Size"));
            sizeShown = size->text();
            // A screen reader reads the size line's text as its name, and the preview's description.
            sizeSpoken = QAccessible::queryAccessibleInterface(size)->text(QAccessible::Name);
            previewDescription =
                QAccessible::queryAccessibleInterface(ZorvaneTest::Find<QLabel>(dialog, QStringLiteral("Preview")))
                    ->text(QAccessible::Description);
            QTest::keyClick(&dialog, Qt::Key_Return); // OK is the default button
            return WaitForResult(dialog);
        });
        QList<SFileDialogRequest> openRequests;
        const ZorvaneTest::CFileAnswer chooseThePicture([&](const SFileDialogRequest& request) {
            openRequests.append(request);
            return picture;
        });
        Frame()->UpdateCommandStates();
        Frame()->GetAction(ID_FILE_OPEN)->trigger();

        QCOMPARE(openRequests.size(), 1);
        const QStringList filters = openRequests.at(0).filters;
        QCOMPARE(filters.mid(0, 2),
                 (QStringList{QStringLiteral("Zorvane Files (*.zvn)"), QStringLiteral("All Files (*.*)")}));
        QCOMPARE(filters.size(), 3);
        QVERIFY2(filters.at(2).startsWith(QStringLiteral("Pictures (")) && filters.at(2).contains(" *.png"),
                 qPrintable(filters.at(2)));
        QCOMPARE(accessibleDialogName, QStringLiteral("From a Picture"));
        QCOMPARE(defaultColumns, 20); // 160 / 8
        QVERIFY(previewChanged);
        QCOMPARE(sizeShown, QStringLiteral("10 x 3 characters, 80 x 48 pixels"));
        QCOMPARE(sizeSpoken, sizeShown);
        QVERIFY2(previewDescription.contains(QStringLiteral("10 x 3 characters")), qPrintable(previewDescription));
        QCOMPARE(messages.Texts(), QStringList());

        QCOMPARE(Documents().size(), 1);
        CZorvaneDoc* doc = Documents().at(0);
        QCOMPARE(doc->GetTitle(), QStringLiteral("my photo.v2"));
        QVERIFY(doc->IsModified());
        QVERIFY(doc->GetPathName().isEmpty());
        QCOMPARE(QSize(doc->GetWidth(), doc->GetHeight()), QSize(80, 48));
        QVERIFY(doc->GetDrawPosCount() > 0);
        QCOMPARE(App().GetRecentFileList().GetCount(), 0);

        QList<SFileDialogRequest> saveRequests;
        const QString proposed = QDir(dir.path()).filePath(QStringLiteral("my photo.v2.zvn"));
        const ZorvaneTest::CFileAnswer saveAs([&](const SFileDialogRequest& request) {
            saveRequests.append(request);
            return request.proposedName;
        });
        Frame()->UpdateCommandStates();
        Frame()->GetAction(ID_FILE_SAVE)->trigger();
        QCOMPARE(saveRequests.size(), 1);
        QVERIFY(saveRequests.at(0).save);
        QCOMPARE(saveRequests.at(0).proposedName, proposed);
        const SZvnFileRead saved = ReadZvnFile(QFile::encodeName(proposed).toStdString());
        QVERIFY(saved);
        QCOMPARE(saved.drawing.GetWidth(), 80);
        QCOMPARE(saved.drawing.GetHeight(), 48);
        QCOMPARE(static_cast<int>(saved.drawing.GetDrawPosCount()), doc->GetDrawPosCount());
        QVERIFY(!doc->IsModified());
        QCOMPARE(ReadFile(picture), bytes);
        QCOMPARE(App().GetRecentFileList().GetCount(), 1);
        QCOMPARE(App().GetRecentFileList().GetPath(0), proposed);
        QCOMPARE(messages.Texts(), QStringList());
    }

    // Style and inversion reach the drawing: a white picture is empty paper in both styles, and
    // full of characters inverted.
    void styleAndInversionReachTheDrawing_data() {
        QTest::addColumn<bool>("tones");
        QTest::addColumn<bool>("invert");
        QTest::addColumn<bool>("ink");
        QTest::newRow("shapes") << false << false << false;
        QTest::newRow("tones") << true << false << false;
        QTest::newRow("shapes, inverted") << false << true << true;
        QTest::newRow("tones, inverted") << true << true << true;
    }
    void styleAndInversionReachTheDrawing() {
        QFETCH(bool, tones);
        QFETCH(bool, invert);
        QFETCH(bool, ink);
        QTemporaryDir dir;
        const QString picture = dir.filePath(QStringLiteral("white.png"));
        WriteFile(picture, Png(Filled(64, 64, qRgb(255, 255, 255))));
        CMessageRecorder messages;
        const ZorvaneTest::CModalAnswer answer([&](QDialog& dialog) {
            dialog.show();
            QApplication::setActiveWindow(&dialog);
            if (tones)
                ZorvaneTest::Find<QComboBox>(dialog, QStringLiteral("Style"))->setCurrentIndex(1);
            if (invert) {
                auto* box = ZorvaneTest::Find<QCheckBox>(dialog, QStringLiteral("Invert"));
                box->setFocus();
                QTest::keyClick(box, Qt::Key_Space);
            }
            // OK at once: it waits for the conversion of what is shown.
            ZorvaneTest::Find<QPushButton>(dialog, QStringLiteral("OK"))->click();
            return WaitForResult(dialog);
        });
        CZorvaneDoc* doc = App().OpenDocumentFile(picture);
        QVERIFY(doc);
        QCOMPARE(doc->GetDrawPosCount() > 0, ink);
        if (ink)
            QCOMPARE(doc->GetDrawPosCount(), 8 * 4); // every cell of 8 columns and 4 rows
        QCOMPARE(messages.Texts(), QStringList());
    }

    // The Style box's Lines draws a line drawing's strokes: an upright line down the middle of the
    // fifth column becomes a '|' in each of its cells, and nothing else is drawn.
    void linesStyleDrawsTheStrokes() {
        QTemporaryDir dir;
        const QString picture = dir.filePath(QStringLiteral("line.png"));
        QImage image = Filled(64, 64, qRgb(255, 255, 255));
        QPainter painter(&image);
        painter.fillRect(QRect(35, 0, 2, 64), Qt::black);
        painter.end();
        WriteFile(picture, Png(image));
        CMessageRecorder messages;
        const ZorvaneTest::CModalAnswer answer([&](QDialog& dialog) {
            dialog.show();
            QApplication::setActiveWindow(&dialog);
            auto* style = ZorvaneTest::Find<QComboBox>(dialog, QStringLiteral("Style"));
            style->setFocus();
            QTest::keyClick(style, Qt::Key_End); // the last style
            ZorvaneTest::Find<QPushButton>(dialog, QStringLiteral("OK"))->click();
            return WaitForResult(dialog);
        });
        CZorvaneDoc* doc = App().OpenDocumentFile(picture);
        QVERIFY(doc);
        QString drawn;
        for (const CDrawPos& pos : doc->GetDrawing().Records())
            drawn += QStringLiteral("%1 at %2,%3; ").arg(pos.GetChar()).arg(pos.GetX()).arg(pos.GetY());
        QCOMPARE(drawn, QStringLiteral("| at 32,0; | at 32,16; | at 32,32; | at 32,48; "));
        QCOMPARE(messages.Texts(), QStringList());
    }

    // Columns, Style and Invert taken with OK are proposed again for the next picture, by the keys
    // in the settings store; choices cancelled are not kept.
    void choicesAreProposedAgain() {
        QTemporaryDir dir;
        const QString picture = dir.filePath(QStringLiteral("white.png"));
        WriteFile(picture, Png(Filled(64, 64, qRgb(255, 255, 255))));
        struct SShown {
            int columns = 0;
            QString style;
            bool invert = false;
        };
        QList<SShown> shown;
        int opening = 0;
        const ZorvaneTest::CModalAnswer answer([&](QDialog& dialog) {
            dialog.show();
            QApplication::setActiveWindow(&dialog);
            auto* columns = ZorvaneTest::Find<QSpinBox>(dialog, QStringLiteral("Columns"));
            auto* style = ZorvaneTest::Find<QComboBox>(dialog, QStringLiteral("Style"));
            auto* invert = ZorvaneTest::Find<QCheckBox>(dialog, QStringLiteral("Invert"));
            shown.append({columns->value(), style->currentText(), invert->isChecked()});
            if (++opening > 2)
                return int(QDialog::Rejected);
            // The first time Lines, 5 columns and inverted are taken; the second, 3 columns are cancelled.
            columns->setFocus();
            QTest::keyClick(columns, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClicks(columns, opening == 1 ? QStringLiteral("5") : QStringLiteral("3"));
            if (opening == 2) {
                QTest::keyClick(&dialog, Qt::Key_Escape);
                return dialog.result();
            }
            style->setFocus();
            QTest::keyClick(style, Qt::Key_End);
            invert->setFocus();
            QTest::keyClick(invert, Qt::Key_Space);
            ZorvaneTest::Find<QPushButton>(dialog, QStringLiteral("OK"))->click();
            return WaitForResult(dialog);
        });
        QVERIFY(App().OpenDocumentFile(picture));
        QVERIFY(!App().OpenDocumentFile(picture));
        QVERIFY(!App().OpenDocumentFile(picture));
        QCOMPARE(shown.size(), 3);
        QCOMPARE(shown[0].columns, 8); // the picture's own at first
        QCOMPARE(shown[0].style, QStringLiteral("Shapes"));
        QVERIFY(!shown[0].invert);
        for (const int i : {1, 2}) {
            QCOMPARE(shown[i].columns, 5);
            QCOMPARE(shown[i].style, QStringLiteral("Lines"));
            QVERIFY(shown[i].invert);
        }
        const Settings::SPictureChoices stored = Settings::PictureChoices();
        QCOMPARE(stored.columns, 5);
        QCOMPARE(stored.style, QStringLiteral("Lines"));
        QVERIFY(stored.invert);
    }

    // The dialog can be resized, and the preview grows with it.
    void previewGrowsWithTheDialog() {
        QTemporaryDir dir;
        const QString picture = dir.filePath(QStringLiteral("shapes.png"));
        WriteFile(picture, Shapes(1600, 1200));
        QSize before;
        QSize after;
        bool grown = false;
        const ZorvaneTest::CModalAnswer answer([&](QDialog& dialog) {
            dialog.show();
            QApplication::setActiveWindow(&dialog);
            if (!WaitForPreview(dialog))
                return int(QDialog::Rejected);
            before = PreviewOf(dialog).size();
            dialog.resize(dialog.width() + 400, dialog.height() + 300);
            grown = QTest::qWaitFor([&] { return PreviewOf(dialog).width() > before.width(); }, kWaitMs);
            after = PreviewOf(dialog).size();
            return int(QDialog::Rejected);
        });
        QVERIFY(!App().OpenDocumentFile(picture));
        QVERIFY(grown);
        QVERIFY2(after.width() >= before.width() + 300 && after.height() >= before.height() + 200,
                 qPrintable(QStringLiteral("%1 x %2 became %3 x %4")
                                .arg(before.width())
                                .arg(before.height())
                                .arg(after.width())
                                .arg(after.height())));
    }

    // Cancel, even while a conversion runs, makes nothing; a dropped picture goes the same way.
    void cancelMakesNothing() {
        QTemporaryDir dir;
        const QString picture = dir.filePath(QStringLiteral("big.png"));
        WriteFile(picture, Shapes(1600, 1200));
        CMessageRecorder messages;
        int shown = 0;
        const ZorvaneTest::CModalAnswer answer([&](QDialog& dialog) {
            ++shown;
            dialog.show();
            auto* columns = ZorvaneTest::Find<QSpinBox>(dialog, QStringLiteral("Columns"));
            columns->setValue(columns->maximum());
            if (shown == 1) {
                ZorvaneTest::Find<QPushButton>(dialog, QStringLiteral("Cancel"))->click();
            } else {
                QApplication::setActiveWindow(&dialog);
                QTest::keyClick(columns, Qt::Key_Escape);
            }
            return dialog.result();
        });
        QVERIFY(!App().OpenDocumentFile(picture));
        m_fixture->DropFiles({picture});
        QTRY_COMPARE(shown, 2);
        QVERIFY(Documents().isEmpty());
        QCOMPARE(messages.Texts(), QStringList());
    }

    // A long conversion shows how far it has come while the window goes on working, and Cancel
    // stops it: the dialog closes without waiting for the end.
    void longConversionShowsProgressAndCancelStopsIt() {
        QTemporaryDir dir;
        const QString picture = dir.filePath(QStringLiteral("large.png"));
        QImage large(4000, 3000, QImage::Format_RGB32);
        for (int y = 0; y < large.height(); ++y)
            for (int x = 0; x < large.width(); ++x)
                large.setPixel(x, y, qRgb(x % 256, y % 256, (x ^ y) % 256));
        WriteFile(picture, Png(large));
        CMessageRecorder messages;
        bool progressShown = false;
        bool movedOn = false;
        const ZorvaneTest::CModalAnswer answer([&](QDialog& dialog) {
            dialog.show();
            auto* columns = ZorvaneTest::Find<QSpinBox>(dialog, QStringLiteral("Columns"));
            auto* progress = ZorvaneTest::Find<QProgressBar>(dialog, QStringLiteral("Progress"));
            columns->setValue(columns->maximum()); // 8000 x 6000 pixels of canvas
            progressShown = QTest::qWaitFor([progress] { return progress->isVisible(); }, kWaitMs);
            const int first = progress->value();
            movedOn = QTest::qWaitFor([progress, first] { return progress->value() > first; }, kWaitMs) &&
                      PreviewOf(dialog).isNull();
            ZorvaneTest::Find<QPushButton>(dialog, QStringLiteral("Cancel"))->click();
            return dialog.result();
        });
        QVERIFY(!App().OpenDocumentFile(picture));
        QVERIFY(progressShown);
        QVERIFY(movedOn);
        QVERIFY(Documents().isEmpty());
        QCOMPARE(messages.Texts(), QStringList());
    }

    // A picture that takes a while to decode is read while the window goes on answering: after a
    // moment a dialog shows how far the reading has come, and its Cancel gives up at once, making
    // nothing and saying nothing.
    void longReadingShowsProgressAndCancelStopsIt() {
        QTemporaryDir dir;
        const QString picture = dir.filePath(QStringLiteral("slow <i>scan.jpg"));
        WriteFile(picture, SlowJpeg());
        CMessageRecorder messages;
        int dialogs = 0;
        const ZorvaneTest::CModalAnswer answer([&dialogs](QDialog&) {
            ++dialogs;
            return int(QDialog::Rejected);
        });
        QString label;
        int ticks = 0;
        QTimer poll;
        connect(&poll, &QTimer::timeout, this, [&] {
            ++ticks; // the event loop runs while the picture is read
            for (QWidget* window : QApplication::topLevelWidgets())
                if (auto* progress = qobject_cast<QProgressDialog*>(window); progress && progress->isVisible()) {
                    label = progress->findChild<QLabel*>()->text();
                    QTest::keyClick(progress, Qt::Key_Escape);
                }
        });
        poll.start(20);
        QVERIFY(!App().OpenDocumentFile(picture));
        poll.stop();
        QCOMPARE(label, QStringLiteral("Reading slow <i>scan.jpg..."));
        QVERIFY(ticks > 0);
        QCOMPARE(dialogs, 0);
        QCOMPARE(messages.Texts(), QStringList());
        QVERIFY(Documents().isEmpty());
    }

    // Pictures of every kind the decoder meets open in the dialog with their canvas.
    void oddPicturesOpen_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QSize>("canvas");
        QImage grey16 = Filled(16, 32, qRgb(0, 0, 0)).convertToFormat(QImage::Format_Grayscale16);
        QImage palette(16, 32, QImage::Format_Indexed8);
        palette.setColorTable({qRgb(0, 0, 0), qRgb(255, 255, 255)});
        palette.fill(0);
        QTest::newRow("16-bit PNG") << Png(grey16) << QSize(16, 32);
        QTest::newRow("palette PNG") << Png(palette) << QSize(16, 32);
        QTest::newRow("CMYK JPEG") << ReadFile(ZorvaneTest::DataPath("pictures/cmyk-black.jpg")) << QSize(16, 32);
        QTest::newRow("animated GIF") << ReadFile(ZorvaneTest::DataPath("pictures/animated.gif")) << QSize(16, 32);
        // Formats whose signature a drawing could begin with: they are pictures as they are no drawings.
        QTest::newRow("BMP") << Encoded(Filled(16, 32, qRgb(0, 0, 0)), "BMP") << QSize(16, 32);
        QTest::newRow("PGM") << Encoded(Filled(16, 32, qRgb(0, 0, 0)), "PGM") << QSize(16, 32);
        QTest::newRow("1 x 1") << Png(Filled(1, 1, qRgb(0, 0, 0))) << QSize(8, 16);
        QTest::newRow("smaller than a cell") << Png(Filled(5, 3, qRgb(0, 0, 0))) << QSize(8, 16);
    }
    void oddPicturesOpen() {
        QFETCH(QByteArray, bytes);
        QFETCH(QSize, canvas);
        QTemporaryDir dir;
        const QString picture = dir.filePath(QStringLiteral("odd"));
        WriteFile(picture, bytes);
        CMessageRecorder messages;
        const ZorvaneTest::CModalAnswer answer([&](QDialog& dialog) {
            dialog.show();
            if (!WaitForPreview(dialog))
                return int(QDialog::Rejected);
            return ZorvaneTest::PressOk(dialog);
        });
        CZorvaneDoc* doc = App().OpenDocumentFile(picture);
        QVERIFY(doc);
        QCOMPARE(QSize(doc->GetWidth(), doc->GetHeight()), canvas);
        QCOMPARE(doc->GetTitle(), QStringLiteral("odd"));
        QCOMPARE(messages.Texts(), QStringList());
        QCOMPARE(ReadFile(picture), bytes);
    }

    // Bad input through the editor's open path: one clear message (a file that is neither a
    // drawing nor a picture gets the message it always got), no dialog, no window, and the open
    // document untouched.
    void badInput_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("kind");    // file, fifo, device
        QTest::addColumn<QString>("message"); // %1: the path
        const QByteArray noise = Noise(64, 64);
        QTest::newRow("truncated PNG") << noise.left(noise.size() / 2) << "file"
                                       << "%1: the picture is damaged and cannot be decoded";
        QTest::newRow("corrupt PNG") << QByteArray("\x89PNG\r\n\x1A\n", 8) + QByteArray(300, 'x') << "file"
                                     << "%1: the picture is damaged and cannot be decoded";
        QTest::newRow("60000 x 60000 PNG") << Bomb() << "file"
                                           << "%1: too large to decode (60000 x 60000 pixels";
        QTest::newRow("text") << QByteArray("hello\nworld\n") << "file"
                              << "Unexpected file format.";
        QTest::newRow("damaged drawing") << ReadFile(ZorvaneTest::DataPath("bad_schema_2.zvn")) << "file"
                                         << "Unexpected file format.";
        QTest::newRow("FIFO") << QByteArray() << "fifo"
                              << "%1 is not a regular file.";
        QTest::newRow("device") << QByteArray() << "device"
                                << "%1 is not a regular file.";
    }
    void badInput() {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, kind);
        QFETCH(QString, message);
        QTemporaryDir dir;
        QString input = dir.filePath(QStringLiteral("in.png"));
        if (kind == QLatin1String("file"))
            WriteFile(input, bytes);
        else if (kind == QLatin1String("fifo"))
            QCOMPARE(::mkfifo(QFile::encodeName(input).constData(), 0600), 0);
        else
            input = QStringLiteral("/dev/zero");
        CZorvaneDoc* open = m_fixture->NewDrawing();
        QVERIFY(open);
        open->AddDrawPos(8, 16, 'x');
        int dialogs = 0;
        const ZorvaneTest::CModalAnswer answer([&](QDialog&) {
            ++dialogs;
            return int(QDialog::Rejected);
        });
        CMessageRecorder messages;
        QVERIFY(!App().OpenDocumentFile(input));
        QCOMPARE(dialogs, 0);
        QCOMPARE(messages.Texts().size(), 1);
        const QString expected = message.contains(QLatin1String("%1")) ? message.arg(input) : message;
        QVERIFY2(messages.Texts().at(0).startsWith(expected), qPrintable(messages.Texts().at(0)));
        QCOMPARE(Documents(), QList<CZorvaneDoc*>{open});
        QCOMPARE(open->GetDrawPosCount(), 1);
        QVERIFY(open->IsModified());
        if (kind == QLatin1String("file"))
            QCOMPARE(ReadFile(input), bytes);
    }

    // Where the conversion's thread cannot start (here: no room left for its stack), the dialog
    // says so instead of waiting for it, and OK takes nothing.
    void aConversionThatCannotStartIsReported() {
#ifdef ZORVANE_SANITIZED
        QSKIP("the sanitizers reserve address space of their own");
#endif
        QTemporaryDir dir;
        const QString picture = dir.filePath(QStringLiteral("small.png"));
        WriteFile(picture, Shapes(32, 16));
        CMessageRecorder messages;
        rlimit saved{};
        QCOMPARE(::getrlimit(RLIMIT_AS, &saved), 0);
        const auto restore = [&saved] { ::setrlimit(RLIMIT_AS, &saved); };
        bool okEnabled = true;
        const ZorvaneTest::CModalAnswer answer([&](QDialog& dialog) {
            restore();
            const bool told = QTest::qWaitFor([&messages] { return !messages.Texts().isEmpty(); }, kWaitMs);
            okEnabled = !told || ZorvaneTest::Find<QPushButton>(dialog, QStringLiteral("OK"))->isEnabled();
            return ZorvaneTest::PressOk(dialog);
        });
        // Threads that take every stack the C library keeps for reuse, so a new thread needs new room.
        std::promise<void> release;
        const std::shared_future<void> released = release.get_future().share();
        std::vector<std::jthread> holders;
        for (int i = 0; i < 16; ++i)
            holders.emplace_back([released] { released.wait(); });
        const auto letGo = qScopeGuard([&release] { release.set_value(); });
        const rlim_t inUse = AddressSpaceInUse();
        QVERIFY(inUse > 0);
        // Room for the picture and the dialog, none for a thread's stack of several megabytes.
        const rlimit tight{inUse + (rlim_t{2} << 20), saved.rlim_max};
        QCOMPARE(::setrlimit(RLIMIT_AS, &tight), 0);
        CZorvaneDoc* doc = App().OpenDocumentFile(picture);
        restore();
        QVERIFY(!doc);
        QCOMPARE(messages.Texts().size(), 1);
        QVERIFY2(messages.Texts().at(0).startsWith(QStringLiteral("The picture cannot be converted now")),
                 qPrintable(messages.Texts().at(0)));
        QVERIFY(!okEnabled);
        QVERIFY(Documents().isEmpty());
    }

    // A name that looks like markup is shown as it is in Qt's own message box: the damaged picture's
    // message reads with its brackets, as assistive technology reads it.
    void aNameLikeMarkupIsShownAsItIs() {
        QTemporaryDir dir;
        const QString picture = dir.filePath(QStringLiteral("<b>x.png"));
        WriteFile(picture, QByteArray("\x89PNG\r\n\x1A\n", 8) + QByteArray(300, 'x'));
        const CServices real;
        const CServiceOverride<&CServices::messageBox> shown(real.messageBox);
        QString read;
        QTimer poll;
        connect(&poll, &QTimer::timeout, this, [&read] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box)
                return;
            if (auto* label = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_label")))
                if (QAccessibleInterface* text = QAccessible::queryAccessibleInterface(label))
                    read = text->text(QAccessible::Name);
            box->accept();
        });
        poll.start(10);
        QVERIFY(!App().OpenDocumentFile(picture));
        QVERIFY2(read.startsWith(picture + QStringLiteral(": the picture is damaged")), qPrintable(read));
    }

    // A drawing is always opened as a drawing, whatever its name says.
    void aDrawingNamedLikeAPictureOpensAsADrawing() {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("art.png"));
        QVERIFY(QFile::copy(ZorvaneTest::DataPath("worked_example.zvn"), path));
        int dialogs = 0;
        const ZorvaneTest::CModalAnswer answer([&](QDialog&) {
            ++dialogs;
            return int(QDialog::Rejected);
        });
        CMessageRecorder messages;
        CZorvaneDoc* doc = App().OpenDocumentFile(path);
        QVERIFY(doc);
        QCOMPARE(dialogs, 0);
        QCOMPARE(doc->GetPathName(), path);
        QCOMPARE(doc->GetDrawPosCount(), 2);
        QVERIFY(!doc->IsModified());
    }
};

ZORVANE_TEST_MAIN(TestPictureOpen)
#include "tst_pictureopen.moc"

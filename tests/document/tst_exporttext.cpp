/*
 * Tests the export of a drawing as plain text, from the grid size in the settings through the save
 * dialog to the bytes on disk. A function stands in for the dialog during the whole run: it
 * records the request and returns the path in m_strAnswer, so a test sets that member before it
 * calls ExportText. A message recorder shows what the user would have been told. Several tests
 * also look for stray files beside the target and for damage to a file that was there before. The
 * last test leaves the export aside and looks at the name filters of a real Qt dialog.
 */
#include "FileFaults.h"
#include "MessageRecorder.h"
#include "ScratchMount.h"
#include "TestEnv.h"

#include "document/ZorvaneDoc.h"
#include "framework/Modal.h"
#include "framework/NameFilters.h"
#include "framework/Services.h"
#include "settings/Settings.h"
#include "settings/SettingsStore.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QProcess>
#include <QTemporaryDir>

#include <climits>
#include <csignal>
#include <memory>
#include <sys/resource.h>
#include <unistd.h>

namespace {

// The marker keeps a file that is missing or cannot be opened apart from an empty one, which reads
// as no bytes at all. An export of no rows leaves just such an empty file.
QByteArray ReadAll(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray("<missing>");
    return file.readAll();
}

// QVERIFY and QCOMPARE return only from the function they stand in, so a failure here is recorded
// but the calling test runs on. The file is flushed and closed as the QFile goes out of scope,
// before the caller exports over it.
void WriteAll(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(bytes), bytes.size());
}

// A row takes cols + 2 bytes, the last row included: 50 columns and 13 rows give 52 * 13 = 676
// bytes. With no columns the line ends remain; with no rows the result is empty.
QByteArray BlankText(int cols, int rows) { return (QByteArray(cols, ' ') + "\r\n").repeated(rows); }

// The example drawing: "a" and "b" side by side on the second row of a 400 x 208 canvas.
QByteArray ExampleText() {
    // In cells of 8 x 16 the canvas has 400 / 8 = 50 columns and 208 / 16 = 13 rows.
    QByteArray text = BlankText(50, 13);
    // Row 1 starts at byte 52, after the 50 blanks and the two-byte line end of row 0. The record
    // at (8, 16) lies in column 1 of row 1, so it lands on byte 53, and the one at (16, 16) on
    // byte 54.
    text[52 + 1] = 'a';
    text[52 + 2] = 'b';
    return text;
}

bool RunAsRoot() { return geteuid() == 0; }

// A limit on the size of the files this program writes, for its life: a write past it fails with
// EFBIG, as on a full disk.
class CFileSizeLimit {
public:
    // The limit holds for the whole process, a test log written to a file included, so keep the
    // object's scope down to the call under test.
    explicit CFileSizeLimit(rlim_t bytes) {
        ::getrlimit(RLIMIT_FSIZE, &m_old);
        // By default SIGXFSZ ends the process. It has to be ignored before the limit drops, so
        // that a write too far returns an error instead.
        m_oldHandler = ::signal(SIGXFSZ, SIG_IGN);
        // Only the soft limit is lowered. An ordinary process cannot raise its hard limit again,
        // and the destructor must be able to put the old values back.
        const rlimit limit{bytes, m_old.rlim_max};
        ::setrlimit(RLIMIT_FSIZE, &limit);
    }
    // The limit is lifted while the signal is still ignored; in the other order a write between
    // the two calls could end the process.
    ~CFileSizeLimit() {
        ::setrlimit(RLIMIT_FSIZE, &m_old);
        ::signal(SIGXFSZ, m_oldHandler);
    }
    // A copy would restore the old limit a second time, perhaps while the other object still
    // counts on the low one.
    CFileSizeLimit(const CFileSizeLimit&) = delete;
    CFileSizeLimit& operator=(const CFileSizeLimit&) = delete;

private:
    rlimit m_old{};
    void (*m_oldHandler)(int) = nullptr;
};

} // namespace

class TestExportText : public QObject {
    Q_OBJECT
private:
    // QTemporaryDir deletes its folder when it is destroyed, so replacing it in init() also clears
    // away the files of the test before.
    std::unique_ptr<QTemporaryDir> m_pDir;
    std::unique_ptr<CZorvaneDoc> m_pDoc;
    QList<SFileDialogRequest> m_requests;
    QString m_strAnswer;
    // Runs after the request is recorded and before the answer is returned, which is the time a
    // real dialog would be open.
    std::function<void()> m_onChoose;
    // A QWidget needs an application object, so this test object can be built only once there is
    // one. It is declared before m_owner, which is given its address, and so outlives it.
    QWidget m_mainWindow;
    // This and the chooser are optional so that they begin in initTestCase and end in
    // cleanupTestCase, not with the life of the test object.
    std::optional<CServiceOverride<&CServices::mainWindow>> m_owner;
    std::optional<ZorvaneTest::CFileAnswer> m_chooser;

    QString PathIn(const QString& name) const { return m_pDir->filePath(name); }

    // Files in the folder besides the given ones: leftovers of a failed export.
    QStringList OtherFiles(const QString& dir, const QStringList& expected) const {
        // Hidden files are listed too, since a temporary file may have a name that starts with a
        // dot. Subfolders are not searched, and an expected file that is absent goes unreported,
        // so tests read the target separately.
        QStringList files = QDir(dir).entryList(QDir::Files | QDir::Hidden | QDir::System);
        for (const QString& name : expected)
            files.removeAll(name);
        return files;
    }

    // Adding records sets the modified flag. It is cleared at the end so that a flag found set
    // later must come from the export.
    void MakeExampleDrawing() {
        m_pDoc->AddDrawPos(8, 16, 'a');
        m_pDoc->AddDrawPos(16, 16, 'b');
        m_pDoc->SetModifiedFlag(false);
    }

private slots:
    void initTestCase() {
        m_owner.emplace(&m_mainWindow);
        m_chooser.emplace([this](const SFileDialogRequest& request) {
            m_requests.append(request);
            if (m_onChoose)
                m_onChoose();
            return m_strAnswer;
        });
    }
    void cleanupTestCase() {
        m_chooser.reset();
        m_owner.reset();
    }
    // QtTest calls this before each test function and each data row, so a grid size written to the
    // settings by one row does not reach the next.
    void init() {
        ZorvaneTest::ClearSettings();
        m_pDir = std::make_unique<QTemporaryDir>();
        m_pDoc = std::make_unique<CZorvaneDoc>();
        m_pDoc->SetDrawing(CDrawing(400, 208)); // a new 400 x 208 drawing
        m_requests.clear();
        m_strAnswer.clear();
        m_onChoose = nullptr;
    }

    void writesTheTextAndLeavesTheDocumentAlone() {
        MakeExampleDrawing();
        m_strAnswer = PathIn(QStringLiteral("out.txt"));
        CMessageRecorder messages;
        m_pDoc->ExportText();

        QCOMPARE(ReadAll(m_strAnswer), ExampleText());
        QVERIFY(messages.Texts().isEmpty());
        QVERIFY(!m_pDoc->IsModified());
        QCOMPARE(m_pDoc->GetDrawPosCount(), 2);

        // One export asks for a file once, and the dialog belongs to the main window.
        QCOMPARE(m_requests.size(), 1);
        const SFileDialogRequest& request = m_requests.first();
        QVERIFY(request.save);
        QCOMPARE(request.filters, QStringList({"TEXT FILE(*.txt)", "ALL FILE(*.*)"}));
        QCOMPARE(request.defaultSuffix, QStringLiteral("txt"));
        QVERIFY(request.title.isEmpty());
        QVERIFY(request.proposedName.isEmpty());
        QCOMPARE(request.owner, &m_mainWindow);
    }

    void cellSizeFromTheSettings_data() {
        QTest::addColumn<int>("gridWidth");
        QTest::addColumn<int>("gridHeight");
        QTest::addColumn<int>("cols");
        QTest::addColumn<int>("rows");
        // 400 / 16 = 25 columns, with the height left at 13 rows.
        QTest::newRow("wider cells") << 16 << 16 << 25 << 13;
        QTest::newRow("zero width reads as 8") << 0 << 16 << 50 << 13;
        QTest::newRow("negative height reads as 16") << 8 << -3 << 50 << 13;
        // 400 / 401 gives no columns, but the 13 rows remain: the file holds 13 line ends, 26
        // bytes.
        QTest::newRow("cell wider than the canvas") << 401 << 16 << 0 << 13;
        // 208 / 209 gives no rows. An empty file must still be written; without one, ReadAll would
        // return its marker and the comparison would fail.
        QTest::newRow("cell higher than the canvas") << 8 << 209 << 50 << 0;
    }
    void cellSizeFromTheSettings() {
        QFETCH(int, gridWidth);
        QFETCH(int, gridHeight);
        QFETCH(int, cols);
        QFETCH(int, rows);
        SettingsStore::WriteProfileInt(Settings::kSection, Settings::kKeyGridWidth, gridWidth);
        SettingsStore::WriteProfileInt(Settings::kSection, Settings::kKeyGridHeight, gridHeight);
        m_strAnswer = PathIn(QStringLiteral("out.txt"));
        CMessageRecorder messages;
        m_pDoc->ExportText();
        QCOMPARE(ReadAll(m_strAnswer), BlankText(cols, rows));
        QVERIFY(messages.Texts().isEmpty());
    }

    // What the dialog sees happen while it is open does not reach the file.
    void textIsCompleteBeforeTheDialog() {
        MakeExampleDrawing();
        m_strAnswer = PathIn(QStringLiteral("out.txt"));
        // Either change would show in the file: a cell width of 16 would cut the rows to 25
        // columns, and 'z' would be its first byte.
        m_onChoose = [this] {
            SettingsStore::WriteProfileInt(Settings::kSection, Settings::kKeyGridWidth, 16);
            m_pDoc->AddDrawPos(0, 0, 'z');
        };
        CMessageRecorder messages;
        m_pDoc->ExportText();
        QCOMPARE(ReadAll(m_strAnswer), ExampleText());
    }

    void cancelWritesNothing() {
        MakeExampleDrawing();
        const QString existing = PathIn(QStringLiteral("old.txt"));
        WriteAll(existing, "keep me");
        CMessageRecorder messages;
        // No answer is set here, so the dialog counts as cancelled. The request count shows that
        // the export did get as far as asking.
        m_pDoc->ExportText();
        QCOMPARE(m_requests.size(), 1);
        QVERIFY(messages.Texts().isEmpty());
        QCOMPARE(ReadAll(existing), QByteArray("keep me"));
        QCOMPARE(OtherFiles(m_pDir->path(), {QStringLiteral("old.txt")}), QStringList());
    }

    void replacesAnExistingFileWhole() {
        MakeExampleDrawing();
        m_strAnswer = PathIn(QStringLiteral("old.txt"));
        // At 5000 bytes the old file is longer than the 676 of the new text, so writing over it
        // without cutting it short would leave a tail of 'q'.
        WriteAll(m_strAnswer, QByteArray(5000, 'q'));
        CMessageRecorder messages;
        m_pDoc->ExportText();
        QCOMPARE(ReadAll(m_strAnswer), ExampleText());
        QVERIFY(messages.Texts().isEmpty());
        QCOMPARE(OtherFiles(m_pDir->path(), {QStringLiteral("old.txt")}), QStringList());
    }

    // A text over the limit is refused before it is built, however little memory it would take to try.
    void tooLargeIsRefusedBeforeTheDialog() {
        m_pDoc->SetCanvasSize(INT_MAX, INT_MAX);
        SettingsStore::WriteProfileInt(Settings::kSection, Settings::kKeyGridWidth, 1);
        SettingsStore::WriteProfileInt(Settings::kSection, Settings::kKeyGridHeight, 1);
        m_strAnswer = PathIn(QStringLiteral("out.txt"));
        CMessageRecorder messages;
        m_pDoc->ExportText();
        // With cells of 1 x 1 there are 2^31 - 1 columns and as many rows, so the size is (2^31 +
        // 1) * (2^31 - 1) = 2^62 - 1 bytes. That is far past 32 bits but still fits into a signed
        // 64-bit number.
        QCOMPARE(messages.Texts(),
                 QStringList{QStringLiteral("The text would take 4611686018427387903 bytes (4.0 EiB), "
                                            "more than the limit of 1073741824 bytes (1.0 GiB).")});
        QCOMPARE(messages.Requests().first().icon, EMbIcon::Exclamation);
        QVERIFY(m_requests.isEmpty());
        QVERIFY(!QFile::exists(m_strAnswer));
    }

    void fileThatCannotBeCreated_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("message");
        QTest::newRow("a folder") << "folder"
                                  << "%1 is a folder.";
        QTest::newRow("in a missing folder") << "missing"
                                             << "%1 contains an invalid path.";
        QTest::newRow("in a read-only folder") << "readonly"
                                               << "Access to %1 was denied.";
        QTest::newRow("read-only file") << "readonlyfile"
                                        << "Access to %1 was denied.";
    }
    void fileThatCannotBeCreated() {
        QFETCH(QString, kind);
        QFETCH(QString, message);
        MakeExampleDrawing();
        const QString folder = PathIn(QStringLiteral("sub"));
        QVERIFY(QDir().mkdir(folder));
        CFileFaults faults;
        // The marker ReadAll gives for an absent file, so one comparison at the end covers both
        // "still no file" and "old contents kept".
        QByteArray before = "<missing>";
        if (kind == QLatin1String("folder")) {
            m_strAnswer = folder;
        } else if (kind == QLatin1String("missing")) {
            m_strAnswer = PathIn(QStringLiteral("nowhere/out.txt"));
        } else if (kind == QLatin1String("readonly")) {
            faults.DenyCreate(folder);
            m_strAnswer = folder + QStringLiteral("/out.txt");
        } else {
            m_strAnswer = folder + QStringLiteral("/out.txt");
            before = "old";
            // The old file has to be written before writing to it is denied.
            WriteAll(m_strAnswer, before);
            faults.DenyWrite(m_strAnswer);
        }

        CMessageRecorder messages;
        m_pDoc->ExportText();
        QCOMPARE(messages.Texts(), QStringList{message.arg(m_strAnswer)});
        QCOMPARE(messages.Requests().first().icon, EMbIcon::Stop);
        if (kind != QLatin1String("folder"))
            QCOMPARE(ReadAll(m_strAnswer), before);
        QCOMPARE(OtherFiles(folder, {QStringLiteral("out.txt")}), QStringList());
    }

    // A full disk during the export: one message, and the file that was there stays whole.
    // A text larger than the room left is refused before a byte is written, naming its size.
    void fullDiskLeavesTheOldFile_data() {
        QTest::addColumn<int>("width");
        QTest::addColumn<QString>("size");
        QTest::newRow("small text") << 400 << "676 bytes";
        // 80000 / 8 = 10000 columns, so the text takes 10002 * 13 = 130026 bytes.
        QTest::newRow("large text") << 80000 << "130026 bytes (127.0 KiB)";
    }
    void fullDiskLeavesTheOldFile() {
        QFETCH(int, width);
        QFETCH(QString, size);
        if (!RunAsRoot())
            QSKIP("mounting a small file system needs the superuser");
        const QString folder = PathIn(QStringLiteral("small"));
        QVERIFY(QDir().mkdir(folder));
        CScratchMount mount(folder, QStringLiteral("size=16k"));
        if (!mount.IsMounted())
            QSKIP("cannot mount a small file system here");

        m_pDoc->SetCanvasSize(width, m_pDoc->GetHeight());
        MakeExampleDrawing();
        m_strAnswer = folder + QStringLiteral("/old.txt");
        WriteAll(m_strAnswer, "the old text");
        // The old file is written first, while there is still room for it; the filler comes after
        // it.
        FillUp(folder + QStringLiteral("/filler"));

        CMessageRecorder messages;
        m_pDoc->ExportText();
        QCOMPARE(messages.Texts().size(), 1);
        const QString text = messages.Texts().first();
        // The amount of free space depends on the file system, so only the words around that
        // number are compared.
        QVERIFY2(text.startsWith(QStringLiteral("The text would take %1, more than the ").arg(size)) &&
                     text.endsWith(QStringLiteral(" free where it would be written.")),
                 qPrintable(text));
        QCOMPARE(ReadAll(m_strAnswer), QByteArray("the old text"));
        QCOMPARE(OtherFiles(folder, {QStringLiteral("old.txt"), QStringLiteral("filler")}), QStringList());
    }

    // A write refused on the way (a file size limit, as a disk filled meanwhile by another program
    // would) leaves the old file; a refusal held back by the buffer comes at the flush.
    void failedWriteLeavesTheOldFile_data() {
        QTest::addColumn<int>("width");
        QTest::addColumn<QString>("message");
        QTest::newRow("small text, refused at the flush") << 400 << "Disk full while accessing %1.";
        QTest::newRow("large text, refused at the write") << 80000 << "An unknown error occurred while accessing %1.";
    }
    void failedWriteLeavesTheOldFile() {
        QFETCH(int, width);
        QFETCH(QString, message);
        m_pDoc->SetCanvasSize(width, m_pDoc->GetHeight());
        MakeExampleDrawing();
        m_strAnswer = PathIn(QStringLiteral("old.txt"));
        WriteAll(m_strAnswer, "the old text");

        CMessageRecorder messages;
        {
            // 100 bytes is below both texts, 676 and 130026 bytes. The old file is written before
            // the limit starts, and the block ends it before the results are checked.
            const CFileSizeLimit limit(100);
            m_pDoc->ExportText();
        }
        QCOMPARE(messages.Texts(), QStringList{message.arg(m_strAnswer)});
        QCOMPARE(messages.Requests().first().icon, EMbIcon::Stop);
        QCOMPARE(ReadAll(m_strAnswer), QByteArray("the old text"));
        QCOMPARE(OtherFiles(m_pDir->path(), {QStringLiteral("old.txt")}), QStringList());
    }

    // Under "ALL FILE(*.*)" the dialog lists names without a dot too, and both filters read as written.
    void allFilesFilterListsEveryFile() {
        QFileDialog dialog;
        // The child widgets looked up below exist only in Qt's own dialog, not in one drawn by the
        // platform.
        dialog.setOption(QFileDialog::DontUseNativeDialog);
        SetNameFilters(dialog, {QStringLiteral("TEXT FILE(*.txt)"), QStringLiteral("ALL FILE(*.*)")});
        auto* combo = dialog.findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
        QVERIFY(combo);
        QCOMPARE(combo->count(), 2);
        QCOMPARE(combo->itemText(0), QStringLiteral("TEXT FILE(*.txt)"));
        QCOMPARE(combo->itemText(1), QStringLiteral("ALL FILE(*.*)"));
        auto* model = dialog.findChild<QFileSystemModel*>();
        QVERIFY(model);
        QCOMPARE(model->nameFilters(), QStringList{QStringLiteral("*.txt")});
        combo->setCurrentIndex(1);
        // setCurrentIndex does not emit activated, which a combo box sends only for a choice by
        // the user. The dialog changes its filter on that signal, so it is sent by hand.
        emit combo->activated(1);
        QCOMPARE(model->nameFilters(), QStringList{QStringLiteral("*")});
    }
};

ZORVANE_TEST_MAIN(TestExportText)
#include "tst_exporttext.moc"

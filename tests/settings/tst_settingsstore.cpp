/*
 * Checks that settings survive a trip through an INI file and that the recent file list keeps its
 * order, its limit and its stored copy in step. The tests work at three levels: the raw key
 * functions, the typed getters and setters of Settings, and CRecentFileList on top. Several write
 * at one level and read back at another, so a matching mistake in a writer and its reader cannot
 * hide. The store is a file shared by the whole process, so a clean start before each test is what
 * makes the expected values hold.
 */
#include "TestEnv.h"
#include "settings/RecentFileList.h"
#include "settings/Settings.h"
#include "settings/SettingsStore.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>

using namespace SettingsStore;

// Qt Test runs the private slots as tests. A slot named like another plus _data fills the table
// for it, and the test then runs once per row, picking up the columns by name with QFETCH.
class TestSettingsStore : public QObject {
    Q_OBJECT
private slots:
    // Qt Test calls this before every test function and again before each data row, so no row sees
    // what the previous one stored.
    void init() { ZorvaneTest::ClearSettings(); }

    void storeLivesInPrivateConfigFolder() {
        // Tests never touch the real user's settings.
        QVERIFY(FilePath().startsWith(qEnvironmentVariable("XDG_CONFIG_HOME")));
        QVERIFY(FilePath().endsWith(QStringLiteral("Zorvane/Zorvane.ini")));
    }

    void defaultsOnFirstRun() {
        QCOMPARE(Settings::CanvasSize().width, 400);
        QCOMPARE(Settings::CanvasSize().height, 208);
        QCOMPARE(Settings::Grid().width, 8);
        QCOMPARE(Settings::Grid().height, 16);
        QCOMPARE(Settings::Grid().shown, true);
        QCOMPARE(Settings::Character(), QString());
        QCOMPARE(Settings::OnlineAddress(), QString());
        // The argument is an upper limit: an empty store gives an empty list, not three empty
        // paths.
        QCOMPARE(Settings::RecentFiles(3), QStringList());
        // A read leaves nothing behind: defaults are the reader's, not stored.
        QVERIFY(!QFileInfo::exists(FilePath()) || QSettings(FilePath(), QSettings::IniFormat).allKeys().isEmpty());
    }

    void roundTrips_data() {
        QTest::addColumn<QString>("key");
        QTest::addColumn<int>("value");
        QTest::newRow("negative cell width") << "GridWidth" << -5;
        QTest::newRow("zero cell height") << "GridHeight" << 0;
        QTest::newRow("int max") << "width" << 2147483647;
        // The literal needs LL because 2147483648 is one more than an int holds; the cast then
        // brings the type back to int, which the column demands.
        QTest::newRow("int min") << "height" << int(-2147483648LL);
    }
    void roundTrips() {
        QFETCH(QString, key);
        QFETCH(int, value);
        QVERIFY(WriteProfileInt(Settings::kSection, key, value));
        // The fallback 12345 matches no row, so a value that was lost or refused on writing cannot
        // pass as a round trip.
        QCOMPARE(GetProfileInt(Settings::kSection, key, 12345), value);
    }

    void textsRoundTripAsTyped_data() {
        QTest::addColumn<QString>("text");
        QTest::newRow("hash") << "#";
        // In an INI file a bare comma separates list items and a semicolon starts a comment, so
        // this text returns whole only if it is quoted and escaped on writing.
        QTest::newRow("comma and quotes") << "a,b \"c\" ;d";
        QTest::newRow("empty") << "";
        QTest::newRow("long") << QString(500, QLatin1Char('x'));
    }
    void textsRoundTripAsTyped() {
        QFETCH(QString, text);
        QVERIFY(Settings::SetCharacter(text));
        QCOMPARE(Settings::Character(), text);
    }

    void cellSizeBelowOneReadsAsDefault() {
        // The fields go in as shown, width, height. Storing 0 and -3 succeeds: the lower limit is
        // applied by CellWidth() and CellHeight() on use, not when writing.
        QVERIFY(Settings::SetGrid({false, 0, -3}));
        const Settings::SGrid grid = Settings::Grid();
        QCOMPARE(grid.shown, false);
        QCOMPARE(grid.width, 0); // stored values come back unchanged
        QCOMPARE(grid.height, -3);
        QCOMPARE(grid.CellWidth(), 8);
        QCOMPARE(grid.CellHeight(), 16);
    }

    // A hand-edited or damaged file: values that are not numbers read as the caller's default.
    void damagedFileReadsDefaults() {
        // QFile creates a missing file but not a missing folder, so the path has to exist before
        // the open.
        QDir().mkpath(QFileInfo(FilePath()).path());
        QFile file(FilePath());
        QVERIFY(file.open(QIODevice::WriteOnly));
        // Each value fails in its own way: abc is no number, 99999999999 exceeds the int maximum
        // of 2147483647, and IsGrid is empty, so these give 8, 16 and true. The spaces around 640
        // are dropped and it still counts, and the broken last line does not spoil the keys before
        // it.
        file.write("[setting]\nGridWidth=abc\nGridHeight=99999999999\nIsGrid=\nwidth= 640 \n\x01\x02garbage[[[\n");
        // Closing flushes the buffered bytes, which must be on disk before the getters below read
        // the file.
        file.close();
        QCOMPARE(Settings::Grid().width, 8);
        QCOMPARE(Settings::Grid().height, 16);
        QCOMPARE(Settings::Grid().shown, true);
        QCOMPARE(Settings::CanvasSize().width, 640);
    }

    // The setters write under the names the file has always had: a store written by an earlier
    // version reads back, and one written now reads in it.
    void settersWriteTheStoredNames() {
        QVERIFY(Settings::SetGrid({false, 12, 24}));
        QVERIFY(Settings::SetCanvasSize({640, 480}));
        QVERIFY(Settings::SetCharacter(QStringLiteral("@")));
        QVERIFY(Settings::SetRecentFiles({QStringLiteral("/a.zvn"), QStringLiteral("/b.zvn")}));
        // Reads the file by its literal names, past Settings, so renaming a key constant fails
        // here even though the setters and getters would still agree.
        const QSettings file(FilePath(), QSettings::IniFormat);
        const auto text = [&file](const char* key) { return file.value(QLatin1String(key)).toString(); };
        // The flag is stored as a number, 0 for false, not as the word.
        QCOMPARE(text("setting/IsGrid"), QStringLiteral("0"));
        QCOMPARE(text("setting/GridWidth"), QStringLiteral("12"));
        QCOMPARE(text("setting/GridHeight"), QStringLiteral("24"));
        QCOMPARE(text("setting/width"), QStringLiteral("640"));
        QCOMPARE(text("setting/height"), QStringLiteral("480"));
        QCOMPARE(text("setting/character"), QStringLiteral("@"));
        // Stored entries count from 1 while GetPath() counts from 0.
        QCOMPARE(text("Recent File List/File1"), QStringLiteral("/a.zvn"));
        QCOMPARE(text("Recent File List/File2"), QStringLiteral("/b.zvn"));
        QVERIFY(!file.contains(QStringLiteral("Recent File List/File3")));
    }

    void recentFilesNewestFirst() {
        CRecentFileList list(3);
        list.Add(QStringLiteral("/d/one.zvn"));
        list.Add(QStringLiteral("/d/two.zvn"));
        list.Add(QStringLiteral("/d/three.zvn"));
        list.Add(QStringLiteral("/d/two.zvn")); // listed already: moves up, not listed twice
        QCOMPARE(list.GetCount(), 3);
        QCOMPARE(list.GetPath(0), QStringLiteral("/d/two.zvn"));
        QCOMPARE(list.GetPath(1), QStringLiteral("/d/three.zvn"));
        QCOMPARE(list.GetPath(2), QStringLiteral("/d/one.zvn"));
        // The list goes from two, three, one to four, two, three; removing index 0 then leaves
        // two, three.
        list.Add(QStringLiteral("/d/four.zvn")); // a fourth pushes the oldest out
        QCOMPARE(list.GetPath(2), QStringLiteral("/d/three.zvn"));
        list.Remove(0);
        QCOMPARE(list.GetCount(), 2);
        list.WriteList();

        CRecentFileList reread(3);
        reread.ReadList();
        QCOMPARE(reread.GetCount(), 2);
        QCOMPARE(reread.GetPath(0), QStringLiteral("/d/two.zvn"));
        QCOMPARE(reread.GetPath(1), QStringLiteral("/d/three.zvn"));
        // File3 was in use while the list held three entries. Writing the shorter list must delete
        // it, or the dropped path would come back on the next read.
        QCOMPARE(GetProfileString(QStringLiteral("Recent File List"), QStringLiteral("File3"), QStringLiteral("none")),
                 QStringLiteral("none"));
    }

    // A crash keeps every entry made before it: each change is in the store at once.
    void recentFilesStoredAtEveryChange() {
        // Reads through a new list each time, so the answer comes from the store and not from the
        // memory of the list under test.
        const auto stored = [] {
            CRecentFileList reread(3);
            reread.ReadList();
            QStringList paths;
            for (int i = 0; i < reread.GetCount(); ++i)
                paths.append(reread.GetPath(i));
            return paths;
        };
        CRecentFileList list(3);
        list.Add(QStringLiteral("/d/one.zvn"));
        QCOMPARE(stored(), QStringList{QStringLiteral("/d/one.zvn")});
        list.Add(QStringLiteral("/d/two.zvn"));
        // The extra parentheses keep the macro from splitting its arguments at the comma inside
        // the braces.
        QCOMPARE(stored(), (QStringList{QStringLiteral("/d/two.zvn"), QStringLiteral("/d/one.zvn")}));
        list.Remove(0);
        QCOMPARE(stored(), QStringList{QStringLiteral("/d/one.zvn")});
    }

    // A batch holds the writes: the store takes the list once, when the outer hold ends.
    void recentFilesHeldForABatch() {
        const auto stored = [] {
            CRecentFileList reread(3);
            reread.ReadList();
            return reread.GetPath(0);
        };
        CRecentFileList list(3);
        list.Add(QStringLiteral("/d/one.zvn"));
        list.HoldWrites();
        // Holds nest: two holds need two releases, and the first release below still writes
        // nothing.
        list.HoldWrites();
        list.Add(QStringLiteral("/d/two.zvn"));
        // The list is two, one at this point, so index 1 drops the only path the store knows, and
        // the store must still show it.
        list.Remove(1);
        QCOMPARE(stored(), QStringLiteral("/d/one.zvn"));
        list.ReleaseWrites();
        QCOMPARE(stored(), QStringLiteral("/d/one.zvn"));
        list.ReleaseWrites();
        QCOMPARE(stored(), QStringLiteral("/d/two.zvn"));
        list.ReleaseWrites(); // one too many changes nothing
        // Must be stored at once, which shows that the surplus release did not upset the hold
        // count.
        list.Add(QStringLiteral("/d/three.zvn"));
        QCOMPARE(stored(), QStringLiteral("/d/three.zvn"));
    }

    // Paths are told apart as the file system tells files apart: by case on Linux, and a link is the
    // file it points to.
    void recentFilesAreFilesNotSpellings_data() {
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("second");
        QTest::addColumn<bool>("sameFile");
        QTest::newRow("names differing by case") << "Cat.zvn"
                                                 << "cat.zvn" << false;
        // The folder gone is never created, so there is no file to resolve and the paths
        // themselves must differ by case.
        QTest::newRow("missing files differing by case") << "gone/Cat.zvn"
                                                         << "gone/cat.zvn" << false;
        QTest::newRow("one name twice") << "cat.zvn"
                                        << "cat.zvn" << true;
        QTest::newRow("a link and its file") << "link.zvn"
                                             << "cat.zvn" << true;
    }
    void recentFilesAreFilesNotSpellings() {
        QFETCH(QString, first);
        QFETCH(QString, second);
        QFETCH(bool, sameFile);
        QTemporaryDir dir;
        for (const char* name : {"Cat.zvn", "cat.zvn"}) {
            QFile file(dir.filePath(QLatin1String(name)));
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(name); // two files, not one file reached by two spellings
        }
        // The link must exist before the paths are added, as it can only be followed to cat.zvn
        // once it is there.
        QVERIFY(QFile::link(dir.filePath(QStringLiteral("cat.zvn")), dir.filePath(QStringLiteral("link.zvn"))));
        CRecentFileList list(3);
        list.Add(dir.filePath(first));
        list.Add(dir.filePath(second));
        QCOMPARE(list.GetCount(), sameFile ? 1 : 2);
        // The path added last stands first, also when both name one file: the link row ends with
        // cat.zvn as its single entry, not link.zvn.
        QCOMPARE(list.GetPath(0), dir.filePath(second));
    }

    void recentFileMenuText_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("currentDir");
        QTest::addColumn<QString>("text");
        QTest::newRow("in current folder") << "/home/u/art/cat.zvn"
                                           << "/home/u/art"
                                           << "&1 cat.zvn";
        QTest::newRow("short path") << "/home/u/cat.zvn"
                                    << "/tmp"
                                    << "&1 /home/u/cat.zvn";
        // The first folder, the last folder and the name stay and the middle becomes dots, turning
        // 44 characters into 26.
        QTest::newRow("shortened") << "/home/someone/drawings/2026/december/cat.zvn"
                                   << "/tmp"
                                   << "&1 /home/.../december/cat.zvn";
        // A single ampersand in a menu text marks the shortcut letter, as in &1, so one belonging
        // to the name is doubled. The folder is left out because it is the current one.
        QTest::newRow("ampersand doubled") << "/tmp/a&b.zvn"
                                           << "/tmp"
                                           << "&1 a&&b.zvn";
        // The name is never cut, although its 35 characters are more than the shortened path above
        // takes.
        QTest::newRow("name alone when nothing else fits") << "/home/someone/a-very-long-drawing-name-indeed.zvn"
                                                           << "/tmp"
                                                           << "&1 a-very-long-drawing-name-indeed.zvn";
    }
    void recentFileMenuText() {
        QFETCH(QString, path);
        QFETCH(QString, currentDir);
        QFETCH(QString, text);
        CRecentFileList list(3);
        list.Add(path);
        QCOMPARE(list.GetMenuText(0, currentDir), text);
    }
};

// The moc include has to follow the class, because a Q_OBJECT class declared in a source file gets
// its meta-object code compiled in here.
ZORVANE_TEST_MAIN(TestSettingsStore)
#include "tst_settingsstore.moc"

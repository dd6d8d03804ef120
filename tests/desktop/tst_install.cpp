// The installed program on the desktop: an install into a temporary DESTDIR, checked file by file
// with the desktop's own validators, the file type recognised by content, the manual page and the
// shell completion against the program's --help. Nothing here reads or writes the user's own data
// folders: the file-type database is built in the temporary tree.
#include "TestEnv.h"
#include "zorvane/Version.h"

#include <QMimeDatabase>
#include <QProcess>
#include <QRegularExpression>
#include <QSettings>
#include <QStandardPaths>

namespace {

// A code of -1 means the program never started, crashed or ran out of time; err then says why.
struct SRun {
    int code = -1;
    QByteArray out;
    QByteArray err;
};

// Runs a program to its end and collects both outputs. An empty env lets it inherit the
// environment of this test.
SRun Run(const QString& program, const QStringList& arguments, const QProcessEnvironment& env = {}) {
    QProcess process;
    if (!env.isEmpty())
        process.setProcessEnvironment(env);
    // No shell is involved, so arguments with spaces need no quotes.
    process.start(program, arguments);
    SRun run;
    // The wait also fails when the program cannot be started. The limit is two minutes; a program
    // still running then is killed when process goes out of scope.
    if (!process.waitForFinished(120000) || process.exitStatus() != QProcess::NormalExit) {
        run.err = "did not finish: " + process.errorString().toLocal8Bit();
        return run;
    }
    run.code = process.exitCode();
    run.out = process.readAllStandardOutput();
    run.err = process.readAllStandardError();
    return run;
}

// Installs the build into destdir under prefix, as a packager does.
bool Install(const QString& destdir, const QString& prefix, QByteArray& log) {
    // Starts from the full environment, since cmake and what it calls need PATH and the rest.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // cmake puts DESTDIR in front of the absolute paths it installs to: /usr/bin becomes
    // destdir/usr/bin, while the files still believe they live in /usr.
    env.insert(QStringLiteral("DESTDIR"), destdir);
    const SRun run =
        Run(QStringLiteral("cmake"),
            {QStringLiteral("--install"), QStringLiteral(ZORVANE_BINARY_DIR), QStringLiteral("--prefix"), prefix}, env);
    // Filled on success and on failure, so that a test can show it as its message.
    log = run.out + run.err;
    return run.code == 0;
}

// QSettings names a value by its group and key, joined with a slash.
QString ServiceExec(const QString& serviceFile) {
    QSettings service(serviceFile, QSettings::IniFormat);
    return service.value(QStringLiteral("D-BUS Service/Exec")).toString();
}

// The words a manual page or completion must know: commands and options of zorvane-cli --help.
QStringList HelpWords(const QString& cli) {
    // The words are taken from the layout of the help text, so a change of that layout can shorten
    // the list; manualAndCompletionKnowEveryOption guards against an empty one.
    const SRun help = Run(cli, {QStringLiteral("--help")});
    QStringList words;
    const QString text = QString::fromUtf8(help.out);
    // The part in front refuses a hyphen that follows a letter or another hyphen. So zorvane-cli
    // yields no "-cli", and "--cell" is found once as a whole, not again as "-cell".
    static const QRegularExpression option(QStringLiteral("(?<![\\w-])(--?[a-z][a-z-]*)"));
    for (const auto& match : option.globalMatch(text))
        words.append(match.captured(1));
    // A command stands after exactly two spaces and is followed by one space and a capital letter.
    // The option lets ^ match at the start of each line, not just of the text.
    static const QRegularExpression command(QStringLiteral("^  ([a-z]+) [A-Z]"), QRegularExpression::MultilineOption);
    for (const auto& match : command.globalMatch(text))
        words.append(match.captured(1));
    // An option may be named in several places of the help.
    words.removeDuplicates();
    return words;
}

} // namespace

// One install, made before the first test, serves most slots; serviceStartsTheInstalledProgram
// makes its own because it varies the prefix. fileTypeByContent adds the file-type database to the
// shared tree, and all of it goes away with m_root.
class TestInstall : public QObject {
    Q_OBJECT
    QTemporaryDir m_root;
    QString m_usr; // the installed tree, as /usr would be

    // Takes a path relative to the prefix, without a leading slash.
    QString Installed(const QString& path) const { return m_usr + QLatin1Char('/') + path; }

private slots:
    // QtTest calls this first and runs none of the tests if it fails, so the others can rely on
    // m_usr.
    void initTestCase() {
        QVERIFY(m_root.isValid());
        QByteArray log;
        QVERIFY2(Install(m_root.filePath(QStringLiteral("pkg")), QStringLiteral("/usr"), log), log.constData());
        m_usr = m_root.filePath(QStringLiteral("pkg/usr"));
    }

    // The installed file is given to the tool as its last argument, after those in the row.
    void installedFilesPassTheirValidators_data() {
        QTest::addColumn<QString>("tool");
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("file");
        QTest::newRow("desktop file") << "desktop-file-validate" << QStringList{}
                                      << "share/applications/org.zorvane.Zorvane.desktop";
        // --no-net keeps the check from trying the addresses in the file, so the test also passes
        // offline.
        QTest::newRow("metainfo") << "appstreamcli" << QStringList{"validate", "--no-net"}
                                  << "share/metainfo/org.zorvane.Zorvane.metainfo.xml";
        QTest::newRow("metainfo is XML") << "xmllint" << QStringList{"--noout"}
                                         << "share/metainfo/org.zorvane.Zorvane.metainfo.xml";
        QTest::newRow("file type is XML")
            << "xmllint" << QStringList{"--noout"} << "share/mime/packages/zorvane-mime.xml";
        QTest::newRow("scalable icon is XML")
            << "xmllint" << QStringList{"--noout"} << "share/icons/hicolor/scalable/apps/org.zorvane.Zorvane.svg";
        // With sh -c the first argument after the script becomes $0, so the file added last
        // arrives there. groff reads the unpacked page with all warnings on (-ww) and prints no
        // page (-z), so any output is a complaint.
        QTest::newRow("zorvane(1)") << "sh" << QStringList{"-c", "gzip -dc \"$0\" | groff -man -ww -z -Tutf8"}
                                    << "share/man/man1/zorvane.1.gz";
        QTest::newRow("zorvane-cli(1)") << "sh" << QStringList{"-c", "gzip -dc \"$0\" | groff -man -ww -z -Tutf8"}
                                        << "share/man/man1/zorvane-cli.1.gz";
        // -n parses the script without running it.
        QTest::newRow("completion is bash")
            << "bash" << QStringList{"-n"} << "share/bash-completion/completions/zorvane-cli";
    }
    void installedFilesPassTheirValidators() {
        QFETCH(QString, tool);
        QFETCH(QStringList, arguments);
        QFETCH(QString, file);
        // Checked first, so a file that was not installed is not blamed on the validator.
        QVERIFY2(QFileInfo::exists(Installed(file)), qPrintable(file));
        // A missing tool fails the test instead of skipping it, otherwise an incomplete machine
        // would look like a pass.
        QVERIFY2(!QStandardPaths::findExecutable(tool).isEmpty(),
                 qPrintable(tool + " is missing: run scripts/install-deps.sh"));
        const SRun run = Run(tool, arguments << Installed(file));
        // No errors, and no warnings either: a clean run prints nothing but its verdict.
        QVERIFY2(run.code == 0, (run.out + run.err).constData());
        QVERIFY2(run.err.isEmpty(), run.err.constData());
        // Some findings go to standard output and leave the exit code at 0, so the marks for
        // warnings and errors are searched for as well.
        QVERIFY2(!run.out.contains("W:") && !run.out.contains("E:"), run.out.constData());
    }

    // One app ID names the launcher, its window class, the bus name, the metadata and the icon.
    void oneAppIdEverywhere() {
        const QString id = QStringLiteral("org.zorvane.Zorvane");
        // The ID is part of the file names too. QSettings does not complain about a missing file
        // but returns empty values, and the first comparison then fails.
        QSettings desktop(Installed(QStringLiteral("share/applications/") + id + QStringLiteral(".desktop")),
                          QSettings::IniFormat);
        desktop.beginGroup(QStringLiteral("Desktop Entry"));
        QCOMPARE(desktop.value(QStringLiteral("StartupWMClass")).toString(), id);
        QCOMPARE(desktop.value(QStringLiteral("Icon")).toString(), id);
        QCOMPARE(desktop.value(QStringLiteral("DBusActivatable")).toString(), QStringLiteral("true"));
        // Launchers that only run Exec hand the files over too, as paths: a desktop that can mount a
        // remote file gives its local path.
        QCOMPARE(desktop.value(QStringLiteral("Exec")).toString(), QStringLiteral("zorvane-open %F"));
        QSettings service(Installed(QStringLiteral("share/dbus-1/services/") + id + QStringLiteral(".service")),
                          QSettings::IniFormat);
        QCOMPARE(service.value(QStringLiteral("D-BUS Service/Name")).toString(), id);
        QFile metainfo(Installed(QStringLiteral("share/metainfo/") + id + QStringLiteral(".metainfo.xml")));
        QVERIFY(metainfo.open(QIODevice::ReadOnly));
        const QByteArray xml = metainfo.readAll();
        // The XML is searched as plain text, so spacing and attribute order must match exactly.
        QVERIFY(xml.contains("<id>" + id.toLatin1() + "</id>"));
        QVERIFY(xml.contains("<launchable type=\"desktop-id\">" + id.toLatin1() + ".desktop</launchable>"));
        // The current version needs a release entry in the metadata, so raising the version
        // without adding one fails here.
        QVERIFY(xml.contains("<release version=\"" ZORVANE_VERSION "\""));
        // The file type's icon is named after its MIME type, with a hyphen in place of the slash.
        for (const QString& icon : {QStringLiteral("apps/") + id, QStringLiteral("mimetypes/application-x-zorvane")}) {
            QVERIFY(QFileInfo::exists(Installed(QStringLiteral("share/icons/hicolor/scalable/") + icon + ".svg")));
            for (const int size : {16, 22, 24, 32, 48, 64, 128, 256}) {
                // arg() fills in both places marked %1, giving 16x16 and so on.
                const QString png = Installed(QStringLiteral("share/icons/hicolor/%1x%1/").arg(size) + icon + ".png");
                // A missing or unreadable picture loads as an image of 0 x 0, so this also checks
                // that the file exists.
                QCOMPARE(QImage(png).size(), QSize(size, size));
            }
        }
    }

    // The service names the program where it was installed, for any prefix, not where the build
    // was configured to go.
    void serviceStartsTheInstalledProgram_data() {
        QTest::addColumn<QString>("prefix");
        QTest::newRow("/usr") << "/usr";
        QTest::newRow("/opt/zorvane") << "/opt/zorvane";
    }
    void serviceStartsTheInstalledProgram() {
        QFETCH(QString, prefix);
        // A fresh tree for each prefix, so nothing left by another row can satisfy the checks.
        QTemporaryDir destdir;
        QByteArray log;
        QVERIFY2(Install(destdir.path(), prefix, log), log.constData());
        const QString exec =
            ServiceExec(destdir.path() + prefix + "/share/dbus-1/services/org.zorvane.Zorvane.service");
        // The path has to be the final one, without DESTDIR, because it is used after the package
        // has been unpacked.
        QCOMPARE(exec, prefix + QStringLiteral("/bin/zorvane"));
        // Joined with DESTDIR again, the same path must lead to a program that can be run.
        QVERIFY(QFileInfo(destdir.path() + exec).isExecutable());
        // A staged install leaves the desktop's caches to the system that unpacks it.
        QVERIFY(!QFileInfo::exists(destdir.path() + prefix + "/share/mime/mime.cache"));
    }

    // A drawing is known by its content, also without its .zvn name, for both count encodings;
    // a text file is not taken for one.
    void fileTypeByContent_data() {
        // An empty source stands for a text file written by the test itself.
        QTest::addColumn<QString>("source");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("type");
        QTest::newRow("renamed drawing") << "worked_example.zvn"
                                         << "drawing"
                                         << "application/x-zorvane";
        // The longer count moves everything behind it by four bytes, so recognising the content
        // has to allow for both places.
        QTest::newRow("32-bit count, renamed") << "count_65535.zvn"
                                               << "big.dat"
                                               << "application/x-zorvane";
        // Without records the file has no class name, just 10 bytes of numbers, so this one keeps
        // its .zvn name.
        QTest::newRow("empty drawing by its name") << "empty_400x208.zvn"
                                                   << "empty.zvn"
                                                   << "application/x-zorvane";
        QTest::newRow("text, renamed") << ""
                                       << "notes"
                                       << "text/plain";
    }
    void fileTypeByContent() {
        QFETCH(QString, source);
        QFETCH(QString, name);
        QFETCH(QString, type);
        const QString mimeDir = Installed(QStringLiteral("share/mime"));
        // The staged install brings no cache. The first row builds it and the later ones find it
        // there.
        if (!QFileInfo::exists(mimeDir + QStringLiteral("/mime.cache"))) {
            const SRun update = Run(QStringLiteral("update-mime-database"), {mimeDir});
            QVERIFY2(update.code == 0, update.err.constData());
        }
        QTemporaryDir dir;
        if (source.isEmpty()) {
            QFile text(dir.filePath(name));
            QVERIFY(text.open(QIODevice::WriteOnly));
            // CDrawPos starts at byte 16 here, just where the class name begins in a drawing with
            // a short count. The name alone must therefore not be enough to recognise a drawing.
            text.write("A line of text, CDrawPos and all.\n");
        } else {
            QVERIFY(QFile::copy(ZorvaneTest::DataPath(source), dir.filePath(name)));
        }
        // A helper process reads the installed database alone: only the temporary tree is on its paths.
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // Points to a folder that does not exist, so file types the user has added cannot change
        // the answer.
        env.insert(QStringLiteral("XDG_DATA_HOME"), dir.filePath(QStringLiteral("home")));
        // The installed tree is searched first; /usr/share behind it supplies general types such
        // as text/plain.
        env.insert(QStringLiteral("XDG_DATA_DIRS"), Installed(QStringLiteral("share")) + QStringLiteral(":/usr/share"));
        // A separate process, because these paths must count for the probe alone and not for the
        // test program.
        const SRun probe =
            Run(QStringLiteral(ZORVANE_BINARY_DIR "/tests/desktop_mimeprobe"), {dir.filePath(name)}, env);
        QVERIFY2(probe.code == 0, probe.err.constData());
        QCOMPARE(QString::fromUtf8(probe.out).trimmed(), type);
    }

    // File managers run the installed thumbnailer's command: a grey picture of the canvas within the
    // size asked for, its aspect kept, never enlarged. At full size it is the canvas as render draws it;
    // at half size each pixel is the share of white in its 2 x 2 canvas pixels.
    void thumbnailer_data() {
        // The size limits the longer side: 128 / 400 * 208 is 66.56, rounded to 67. 1024 is more
        // than the canvas has, so the picture stays at 400 x 208.
        QTest::addColumn<int>("size");
        QTest::addColumn<QSize>("picture");
        QTest::newRow("thumbnail") << 128 << QSize(128, 67);
        QTest::newRow("half") << 200 << QSize(200, 104);
        QTest::newRow("full size") << 400 << QSize(400, 208);
        QTest::newRow("never enlarged") << 1024 << QSize(400, 208);
    }
    void thumbnailer() {
        QFETCH(int, size);
        QFETCH(QSize, picture);
        QSettings entry(Installed(QStringLiteral("share/thumbnailers/zorvane.thumbnailer")), QSettings::IniFormat);
        entry.beginGroup(QStringLiteral("Thumbnailer Entry"));
        QVERIFY(entry.value(QStringLiteral("MimeType")).toString().startsWith(QStringLiteral("application/x-zorvane")));
        // Split before the placeholders are filled in, so a path with spaces stays one argument.
        QStringList command = entry.value(QStringLiteral("Exec")).toString().split(QLatin1Char(' '));
        QTemporaryDir dir;
        const QString drawing = ZorvaneTest::DataPath(QStringLiteral("worked_example.zvn"));
        for (QString& word : command)
            word.replace(QStringLiteral("%s"), QString::number(size))
                .replace(QStringLiteral("%o"), dir.filePath(QStringLiteral("thumb.png")))
                .replace(QStringLiteral("%i"), drawing);
        // The entry names the program without a path. It is taken off the list and the installed
        // copy is run instead of whatever PATH might offer.
        QCOMPARE(command.takeFirst(), QStringLiteral("zorvane-cli"));
        const QString cli = Installed(QStringLiteral("bin/zorvane-cli"));
        const SRun thumb = Run(cli, command);
        QVERIFY2(thumb.code == 0, thumb.err.constData());
        // Both pictures are brought to 8-bit grey, so the comparison does not depend on how the
        // PNG stores its pixels.
        const QImage image =
            QImage(dir.filePath(QStringLiteral("thumb.png"))).convertToFormat(QImage::Format_Grayscale8);
        QCOMPARE(image.size(), picture);

        // The full picture from render is what the thumbnail is measured against.
        const SRun full = Run(
            cli, {QStringLiteral("render"), drawing, QStringLiteral("-o"), dir.filePath(QStringLiteral("full.png"))});
        QVERIFY2(full.code == 0, full.err.constData());
        const QImage canvas =
            QImage(dir.filePath(QStringLiteral("full.png"))).convertToFormat(QImage::Format_Grayscale8);
        // Canvas pixels per thumbnail pixel in each direction: 2 for the half size, 1 for the full
        // size.
        const int step = canvas.width() / picture.width();
        // 400 % 128 is 16, so the 128-pixel row ends here: its pixels do not cover whole blocks of
        // the canvas.
        if (canvas.width() % picture.width() != 0 || canvas.height() != picture.height() * step)
            return; // an uneven shrink: its size is what counts
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) {
                // Adds up the grey values of the step x step block that this pixel stands for.
                int sum = 0;
                for (int dy = 0; dy < step; ++dy)
                    for (int dx = 0; dx < step; ++dx)
                        sum += qGray(canvas.pixel(x * step + dx, y * step + dy));
                // Adding half the divisor rounds to the nearest value: two white pixels of four
                // give (510 + 2) / 4 = 128.
                const int expected = (sum + step * step / 2) / (step * step);
                // A difference of 1 is allowed, for a program that rounds in another way.
                QVERIFY2(qAbs(qGray(image.pixel(x, y)) - expected) <= 1,
                         qPrintable(QStringLiteral("at %1,%2").arg(x).arg(y)));
            }
    }

    // The manual page and the completion know every command and option --help names.
    void manualAndCompletionKnowEveryOption() {
        const QString cli = Installed(QStringLiteral("bin/zorvane-cli"));
        const QStringList words = HelpWords(cli);
        // Guards the loop below: had the help failed or changed its layout, there would be no
        // words to check and the test would pass without looking at anything.
        QVERIFY(words.contains(QStringLiteral("render")) && words.contains(QStringLiteral("--cell")));
        // -P hands -cbou to groff's terminal driver, which then leaves out colours, bold and
        // underlining. Their control characters would otherwise stand between the letters and hide
        // the words.
        const SRun man = Run(QStringLiteral("sh"),
                             {QStringLiteral("-c"), QStringLiteral("gzip -dc \"$0\" | groff -man -Tutf8 -P -cbou"),
                              Installed(QStringLiteral("share/man/man1/zorvane-cli.1.gz"))});
        QCOMPARE(man.code, 0);
        QFile completion(Installed(QStringLiteral("share/bash-completion/completions/zorvane-cli")));
        QVERIFY(completion.open(QIODevice::ReadOnly));
        const QString completions = QString::fromUtf8(completion.readAll());
        // groff may print a hyphen as U+2010, which would keep "--cell" from being found.
        const QString page = QString::fromUtf8(man.out).replace(QChar(0x2010), QLatin1Char('-'));
        for (const QString& word : words) {
            QVERIFY2(page.contains(word), qPrintable(word + " is not in zorvane-cli(1)"));
            // The completion offers --help and need not know its short form.
            if (word != QLatin1String("-h"))
                QVERIFY2(completions.contains(word), qPrintable(word + " is not completed"));
        }
    }

    // What bash offers after each word typed.
    void completion_data() {
        // A line ending in a space asks for the next word, one without it for the rest of its last
        // word. The offers are compared in sorted order, joined by spaces.
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("offered");
        QTest::newRow("commands") << "zorvane-cli "
                                  << "--help --version export import info picture render";
        QTest::newRow("a command by its start") << "zorvane-cli re"
                                                << "render";
        // A hyphen already typed brings the options of that command instead of file names.
        QTest::newRow("options of info") << "zorvane-cli info x.zvn -"
                                         << "--help --json";
        // Files are offered by the ending the command reads, and folders too, so that one can go
        // on into them.
        QTest::newRow("drawings for render") << "zorvane-cli render "
                                             << "a.zvn sub";
        QTest::newRow("text for import") << "zorvane-cli import "
                                         << "b.txt sub";
        QTest::newRow("a picture after -o of render") << "zorvane-cli render a.zvn -o "
                                                      << "c.png sub";
        QTest::newRow("pictures for picture") << "zorvane-cli picture "
                                              << "c.png sub";
        // The reverse of render: picture reads a picture and its -o takes a drawing.
        QTest::newRow("a drawing after -o of picture") << "zorvane-cli picture c.png -o "
                                                       << "a.zvn sub";
    }
    void completion() {
        QFETCH(QString, line);
        QFETCH(QString, offered);
        QTemporaryDir dir;
        // Empty files will do, since the completion goes by their names.
        for (const char* name : {"a.zvn", "b.txt", "c.png"}) {
            QFile file(dir.filePath(QLatin1String(name)));
            QVERIFY(file.open(QIODevice::WriteOnly));
        }
        QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("sub")));
        // bash-completion runs completions with extglob on, as here.
        const QString script =
            QStringLiteral("shopt -s extglob && cd \"$1\" && source \"$0\" && read -ra COMP_WORDS <<< \"$2\" && "
                           "if [[ $2 == *' ' ]]; then COMP_WORDS+=(''); fi && COMP_CWORD=$((${#COMP_WORDS[@]} - 1)) && "
                           "_zorvane_cli && printf '%s\\n' \"${COMPREPLY[@]}\" | sort | tr '\\n' ' '");
        // bash -c gets the completion file as $0, the folder as $1 and the typed line as $2.
        // Splitting the line loses a space at its end, so the script adds an empty word for it.
        // COMP_CWORD then points at the last word: it is 1 for "zorvane-cli re" and for
        // "zorvane-cli " alike.
        const SRun run =
            Run(QStringLiteral("bash"),
                {QStringLiteral("-c"), script,
                 Installed(QStringLiteral("share/bash-completion/completions/zorvane-cli")), dir.path(), line});
        QVERIFY2(run.code == 0, run.err.constData());
        // Joining the lines leaves a space after the last offer, which is trimmed.
        QCOMPARE(QString::fromUtf8(run.out).trimmed(), offered);
    }
};

ZORVANE_TEST_MAIN(TestInstall)
#include "tst_install.moc"

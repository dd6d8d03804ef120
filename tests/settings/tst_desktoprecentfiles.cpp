// The desktop's list of recently used files: this program adds its drawings to it beside the entries
// of every other program, and never harms a list it cannot read.
#include "settings/DesktopRecentFiles.h"

#include "FifoWatch.h"
#include "TestEnv.h"

#include <QFile>
#include <QProcess>
#include <QUrl>
#include <QXmlStreamReader>

#include <sys/stat.h>
#include <unistd.h>

namespace {

const DesktopRecentFiles::SApplication kApp{QStringLiteral("Zorvane"), QStringLiteral("zorvane-open %u")};
const QString kMime = QStringLiteral("application/x-zorvane");

// A list as other programs left it (tests/data/recently-used-foreign.xbel): a bookmark of another
// program, one it shares with this program's file, and things this program does not know (a
// comment, groups, metadata of another owner).
QByteArray Foreign() {
    QFile file(ZorvaneTest::DataPath(QStringLiteral("recently-used-foreign.xbel")));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}
QByteArray ReadList() {
    QFile file(DesktopRecentFiles::FilePath());
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void WriteList(const QByteArray& content) {
    QFile file(DesktopRecentFiles::FilePath());
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(file.write(content), content.size());
}

// The list as a desktop reads it, one line per element (namespace, name, attributes, text), the
// times this program sets left out where asked: what two lists share compares equal.
QStringList Elements(const QByteArray& xml, bool withTimes = true) {
    QStringList lines;
    QXmlStreamReader reader(xml);
    while (!reader.atEnd()) {
        switch (reader.readNext()) {
        case QXmlStreamReader::StartElement: {
            QStringList attributes;
            for (const QXmlStreamAttribute& a : reader.attributes())
                if (withTimes || (a.name() != QLatin1String("modified") && a.name() != QLatin1String("visited")))
                    attributes.append(a.name().toString() + u'=' + a.value().toString());
            attributes.sort();
            lines.append(reader.namespaceUri().toString() + u' ' + reader.name().toString() + u' ' +
                         attributes.join(u' '));
            break;
        }
        case QXmlStreamReader::Characters:
            if (!reader.isWhitespace())
                lines.append(QStringLiteral("text ") + reader.text().toString());
            break;
        case QXmlStreamReader::Comment: lines.append(QStringLiteral("comment ") + reader.text().toString()); break;
        default: break;
        }
    }
    return reader.hasError() ? QStringList{QStringLiteral("error ") + reader.errorString()} : lines;
}

// The applications of a bookmark: "name exec count" each.
QStringList Applications(const QByteArray& xml, const QString& href) {
    QStringList apps;
    QXmlStreamReader reader(xml);
    QString current;
    while (!reader.atEnd()) {
        if (reader.readNext() != QXmlStreamReader::StartElement)
            continue;
        if (reader.name() == QLatin1String("bookmark"))
            current = reader.attributes().value(QLatin1String("href")).toString();
        if (current == href && reader.name() == QLatin1String("application"))
            apps.append(QStringList{reader.attributes().value(QLatin1String("name")).toString(),
                                    reader.attributes().value(QLatin1String("exec")).toString(),
                                    reader.attributes().value(QLatin1String("count")).toString()}
                            .join(u' '));
    }
    return apps;
}

QString MimeTypeOf(const QByteArray& xml, const QString& href) {
    QXmlStreamReader reader(xml);
    QString current;
    while (!reader.atEnd()) {
        if (reader.readNext() != QXmlStreamReader::StartElement)
            continue;
        if (reader.name() == QLatin1String("bookmark"))
            current = reader.attributes().value(QLatin1String("href")).toString();
        if (current == href && reader.name() == QLatin1String("mime-type"))
            return reader.attributes().value(QLatin1String("type")).toString();
    }
    return {};
}

// xmllint's verdict on the list: empty when it is well-formed.
QString Lint() {
    QProcess lint;
    lint.start(QStringLiteral("xmllint"), {QStringLiteral("--noout"), DesktopRecentFiles::FilePath()});
    if (!lint.waitForFinished(30000))
        return QStringLiteral("xmllint did not run");
    return lint.exitCode() == 0 ? QString() : QString::fromLocal8Bit(lint.readAllStandardError());
}

} // namespace

class TestDesktopRecentFiles : public QObject {
    Q_OBJECT
private slots:
    void init() { QFile::remove(DesktopRecentFiles::FilePath()); }
    void cleanup() { QFile::remove(DesktopRecentFiles::FilePath()); }

    void listInTheDataFolder() {
        QCOMPARE(DesktopRecentFiles::FilePath(), qEnvironmentVariable("XDG_DATA_HOME") + "/recently-used.xbel");
    }

    // With no list yet, one is made that holds the drawing, its type and this program.
    void firstEntryMakesTheList() {
        QVERIFY(DesktopRecentFiles::Add({QStringLiteral("/tmp/a drawing.zvn")}, kMime, kApp));
        const QByteArray xml = ReadList();
        QCOMPARE(Lint(), QString());
        const QString href = QStringLiteral("file:///tmp/a%20drawing.zvn");
        QCOMPARE(Applications(xml, href), QStringList{"Zorvane 'zorvane-open %u' 1"});
        QCOMPARE(MimeTypeOf(xml, href), kMime);
        QVERIFY(xml.contains("xmlns:bookmark=\"http://www.freedesktop.org/standards/desktop-bookmarks\""));
    }

    // Another program's entries stay as they were; this program's file gets its bookmark, and a
    // bookmark this program shares with another keeps the other and counts this program's use.
    void foreignEntriesAreKept() {
        const QByteArray foreign = Foreign();
        QVERIFY(!foreign.isEmpty());
        WriteList(foreign);
        QVERIFY(DesktopRecentFiles::Add({QStringLiteral("/tmp/new.zvn")}, kMime, kApp));
        QVERIFY(DesktopRecentFiles::Add({QStringLiteral("/tmp/shared.zvn")}, kMime, kApp));
        QVERIFY(DesktopRecentFiles::Add({QStringLiteral("/tmp/new.zvn")}, kMime, kApp));
        const QByteArray xml = ReadList();
        QCOMPARE(Lint(), QString());

        // Everything of the foreign list is there, in its order, up to this program's times and
        // count on the shared file, and the new bookmark at the end.
        QStringList before = Elements(foreign, false);
        QStringList after = Elements(xml, false);
        const qsizetype added =
            after.indexOf(QRegularExpression(QStringLiteral("^ bookmark added=.* href=file:///tmp/new.zvn$")));
        QVERIFY2(added > 0, qPrintable(after.join(u'\n')));
        after = after.mid(0, added);
        const auto countOf = [](QStringList& lines) {
            for (QString& line : lines)
                if (line.contains(QLatin1String("name=Zorvane")))
                    line.replace(QRegularExpression(QStringLiteral("count=\\d+")), QStringLiteral("count=N"));
        };
        countOf(before);
        countOf(after);
        QCOMPARE(after, before);

        QCOMPARE(Applications(xml, QStringLiteral("file:///home/ann/letter.odt")), QStringList{"Writer 'writer %u' 3"});
        QCOMPARE(Applications(xml, QStringLiteral("file:///tmp/shared.zvn")),
                 (QStringList{"Viewer 'viewer %u' 1", "Zorvane 'zorvane-open %u' 5"}));
        QCOMPARE(Applications(xml, QStringLiteral("file:///tmp/new.zvn")), QStringList{"Zorvane 'zorvane-open %u' 2"});
        QCOMPARE(MimeTypeOf(xml, QStringLiteral("file:///tmp/new.zvn")), kMime);
        QCOMPARE(xml.count("href=\"file:///tmp/new.zvn\""), 1);
        // The other program's times are its own; the shared bookmark shows this visit.
        QVERIFY(xml.contains("modified=\"2026-01-02T03:04:05.000000Z\""));
        QVERIFY(!xml.contains("visited=\"2026-01-01T00:00:00Z\""));
        QVERIFY(xml.contains("added=\"2026-01-01T00:00:00Z\""));
    }

    // Files opened together are added in one write, each as if added alone: the bookmarks already
    // there count this use, new ones come once each, and the other programs' entries stay.
    void batchAddsEveryFile() {
        WriteList(Foreign());
        QVERIFY(DesktopRecentFiles::Add({QStringLiteral("/tmp/one.zvn")}, kMime, kApp));
        QVERIFY(DesktopRecentFiles::Add(QStringList{QStringLiteral("/tmp/one.zvn"), QStringLiteral("/tmp/shared.zvn"),
                                                    QStringLiteral("/tmp/two.zvn"), QStringLiteral("/tmp/one.zvn")},
                                        kMime, kApp));
        const QByteArray xml = ReadList();
        QCOMPARE(Lint(), QString());
        QCOMPARE(Applications(xml, QStringLiteral("file:///tmp/one.zvn")), QStringList{"Zorvane 'zorvane-open %u' 2"});
        QCOMPARE(Applications(xml, QStringLiteral("file:///tmp/shared.zvn")),
                 (QStringList{"Viewer 'viewer %u' 1", "Zorvane 'zorvane-open %u' 5"}));
        QCOMPARE(Applications(xml, QStringLiteral("file:///tmp/two.zvn")), QStringList{"Zorvane 'zorvane-open %u' 1"});
        QCOMPARE(MimeTypeOf(xml, QStringLiteral("file:///tmp/two.zvn")), kMime);
        QCOMPARE(xml.count("href=\"file:///tmp/one.zvn\""), 1);
        QCOMPARE(xml.count("href=\"file:///tmp/two.zvn\""), 1);
        QCOMPARE(Applications(xml, QStringLiteral("file:///home/ann/letter.odt")), QStringList{"Writer 'writer %u' 3"});
    }

    // A list that is not well-formed, or not a bookmark list, is left as it was.
    void damagedListIsLeftAlone_data() {
        QTest::addColumn<QByteArray>("content");
        QTest::newRow("cut short") << Foreign().left(Foreign().size() / 2);
        QTest::newRow("undeclared prefix") << QByteArray("<xbel version=\"1.0\"><x:y/></xbel>");
        QTest::newRow("not a bookmark list") << QByteArray("<html><body/></html>");
        QTest::newRow("two roots") << QByteArray("<xbel/><xbel/>");
    }
    void damagedListIsLeftAlone() {
        QFETCH(QByteArray, content);
        WriteList(content);
        QVERIFY(!DesktopRecentFiles::Add({QStringLiteral("/tmp/x.zvn")}, kMime, kApp));
        QCOMPARE(ReadList(), content);
    }

    // A list that is not a regular file of a sensible size is neither read nor replaced: a FIFO
    // would hold the program until a writer came, a device or a huge file would feed it for long.
    void oddListIsLeftAlone_data() {
        QTest::addColumn<QString>("kind");
        QTest::newRow("FIFO") << "fifo";
        QTest::newRow("link to /dev/zero") << "device";
        QTest::newRow("17 MiB") << "huge";
    }
    void oddListIsLeftAlone() {
        QFETCH(QString, kind);
        const QString path = DesktopRecentFiles::FilePath();
        const QByteArray native = QFile::encodeName(path);
        if (kind == QLatin1String("fifo"))
            QVERIFY(ZorvaneTest::MakeFifo(path));
        else if (kind == QLatin1String("device"))
            QCOMPARE(::symlink("/dev/zero", native.constData()), 0);
        else // a well-formed list, but of a size no desktop makes
            WriteList("<xbel version=\"1.0\"><!--" + QByteArray(17 << 20, ' ') + "--></xbel>");
        struct stat before {};
        QCOMPARE(::lstat(native.constData(), &before), 0);
        ZorvaneTest::CFifoWatch watch(path, std::chrono::seconds(5));
        QVERIFY(!DesktopRecentFiles::Add({QStringLiteral("/tmp/x.zvn")}, kMime, kApp));
        QVERIFY2(!watch.Stop(), "waited for a writer");
        struct stat after {};
        QCOMPARE(::lstat(native.constData(), &after), 0);
        QCOMPARE(after.st_ino, before.st_ino);
        QCOMPARE(after.st_size, before.st_size);
        QCOMPARE(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);
    }
};

ZORVANE_TEST_MAIN(TestDesktopRecentFiles)
#include "tst_desktoprecentfiles.moc"

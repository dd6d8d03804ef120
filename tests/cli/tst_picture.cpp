// zorvane-cli picture: pictures of every kind the decoder meets become drawings, or are refused
// with a message naming the file and why, leaving no output behind.

#include "CliRun.h"
#include "DataPath.h"
#include "PictureBytes.h"
#include "core/Drawing.h"
#include "core/Glyphs.h"
#include "core/ZvnCodec.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QImageWriter>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>

#include <grp.h>
#include <random>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

namespace {

using ZorvaneTest::DataPath;
using ZorvaneTest::ReadAll;
using ZorvaneTest::Run;
using ZorvaneTest::SRun;
using ZorvaneTest::WriteAll;
using namespace ZorvaneTest::PictureBytes;

// Runs zorvane-cli in folder where it may start no thread: a process limit of one for its user (a
// user of its own when this one is the superuser, whom the limit does not bind).
SRun RunWithoutThreads(const QStringList& args, const QString& folder) {
    // Returns the same record as Run, but sets up its own process, because the limit has to be put
    // on the child between its start and the loading of the program.
    QProcess process;
    process.setWorkingDirectory(folder);
    process.setChildProcessModifier([] {
        // The groups are dropped before the user, since a process that has given up the
        // superuser's identity can no longer change its groups. Any failure ends the child with
        // status 125, which the caller takes as a reason to skip.
        if (::geteuid() == 0 && (::setgroups(0, nullptr) != 0 || ::setresgid(65534, 65534, 65534) != 0 ||
                                 ::setresuid(65534, 65534, 65534) != 0))
            ::_exit(125);
        // The program's own first thread counts towards the limit of one, so a further thread is
        // refused. Soft and hard limits are equal, so the program can't raise it again.
        const rlimit one{1, 1};
        if (::setrlimit(RLIMIT_NPROC, &one) != 0)
            ::_exit(125);
    });
    process.start(ZorvaneTest::kCli, args);
    if (!process.waitForStarted())
        qFatal("zorvane-cli did not start");
    // Closes the child's standard input, so a read from it would meet the end at once and not
    // wait.
    process.closeWriteChannel();
    process.waitForFinished(120000);
    SRun run;
    // A crash gives -1, which no normal exit returns, so the callers' checks on the exit code
    // catch it as well.
    run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    run.out = process.readAllStandardOutput();
    run.err = process.readAllStandardError();
    return run;
}

// A progressive JPEG with scans empty of data added before its end, as many as asked.
QByteArray ScanBomb(int scans) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    writer.setProgressiveScanWrite(true);
    // The picture is grey with a single component, 64 x 64 pixels, so the file stays small and a
    // decoder's work comes from the number of scans and not from the size.
    if (!writer.write(Filled(64, 64, qRgb(128, 128, 128)).convertToFormat(QImage::Format_Grayscale8)))
        qFatal("cannot write a JPEG");
    // The length is given because the bytes contain zeros, at which a plain C string would end.
    const QByteArray emptyScan("\xFF\xDA\x00\x08\x01\x01\x00\x01\x3F\x00", 10);
    // Cuts off the two-byte end marker, adds the scans and puts the marker back, so the file still
    // ends properly. A scan adds 10 bytes: 1000 of them take just 10000.
    return bytes.left(bytes.size() - 2) + emptyScan.repeated(scans) + QByteArray("\xFF\xD9", 2);
}

// Reads a drawing back through the program's own JSON output, which the tests use to check canvas
// and records. A failure ends the whole test program, as there would be nothing to compare.
QJsonObject Info(const QString& zvn) {
    const SRun run = Run({"info", "--json", zvn});
    if (run.exitCode != 0)
        qFatal("info failed: %s", run.err.constData());
    return QJsonDocument::fromJson(run.out).object();
}

} // namespace

// Most tests make a picture in memory, write it to a temporary folder, convert it with zorvane-cli
// and read the drawing back through Info. Refusals are judged by exit status, message and what
// happened to the output.
class TestPicture : public QObject {
    Q_OBJECT
private slots:
    // Zorvane's own rendering of a drawing, converted at the same grid, gives back exactly that
    // drawing's characters and canvas.
    void roundTripThroughRender_data() {
        QTest::addColumn<QString>("cell");
        QTest::newRow("8x16") << "8x16";
        QTest::newRow("10x20") << "10x20";
    }
    void roundTripThroughRender() {
        QFETCH(QString, cell);
        const int cw = cell.section('x', 0, 0).toInt();
        const int ch = cell.section('x', 1, 1).toInt();
        QTemporaryDir dir;
        // 20 columns by 6 rows give 120 cells, and the canvas is an exact multiple of the cell, so
        // no edge is left over that could shift the grid.
        CDrawing drawing(20 * cw, 6 * ch);
        // The fixed seed gives the same drawing in each run, so a failure can be repeated.
        std::mt19937 random(11);
        for (int r = 0, i = 0; r < 6; ++r)
            for (int c = 0; c < 20; ++c, ++i) {
                // The first cells take the glyphs in table order, one after another. The cells
                // after that draw at random from the table and ten further values, which leave the
                // cell empty and so mix gaps into the drawing.
                const int pick = i < Glyphs::kCount ? i : static_cast<int>(random() % (Glyphs::kCount + 10));
                if (pick < Glyphs::kCount)
                    drawing.AddDrawPos(c * cw, r * ch, Glyphs::Table()[static_cast<std::size_t>(pick)].ch);
            }
        std::vector<unsigned char> saved;
        QVERIFY(WriteZvn(drawing, saved) == EZvnError::None);
        const QString zvn = dir.filePath("art.zvn");
        WriteAll(zvn, QByteArray(reinterpret_cast<const char*>(saved.data()), static_cast<qsizetype>(saved.size())));
        // The same cell size goes to both commands, because the characters can be recovered only
        // if the conversion cuts the picture where the rendering placed them.
        QCOMPARE(Run({"render", zvn, "--no-grid", "--cell", cell, "-o", dir.filePath("art.png")}).exitCode, 0);
        const SRun run = Run({"picture", dir.filePath("art.png"), "--cell", cell, "-o", dir.filePath("back.zvn")});
        QVERIFY2(run.exitCode == 0, run.err.constData());
        QCOMPARE(run.err, QByteArray());
        const QJsonObject back = Info(dir.filePath("back.zvn"));
        QCOMPARE(back.value("width").toInt(), drawing.GetWidth());
        QCOMPARE(back.value("height").toInt(), drawing.GetHeight());
        const QJsonArray records = back.value("records").toArray();
        // The counts are compared first, so the loop below can index the JSON list without running
        // past its end. The order of the records has to match as well as their contents.
        QCOMPARE(records.size(), static_cast<qsizetype>(drawing.Records().size()));
        qsizetype i = 0;
        for (const CDrawPos& pos : drawing.Records()) {
            const QJsonObject r = records[i++].toObject();
            QCOMPARE(r.value("x").toInt(), pos.GetX());
            QCOMPARE(r.value("y").toInt(), pos.GetY());
            QCOMPARE(r.value("ch").toInt(), int(pos.GetByte()));
        }
    }

    // White paper gives empty cells, black fills them all, --invert swaps the two; transparency
    // is on white. In lines neither has a stroke to draw. --text gives the cells as LF lines.
    void blankBlackAndInverted_data() {
        QTest::addColumn<QByteArray>("picture");
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<int>("records");
        // 80 x 64 pixels in cells of 8 x 16 are 10 columns by 4 rows, so 40 records mean a full
        // canvas and 0 an empty one.
        QTest::newRow("white") << Png(Filled(80, 64, qRgb(255, 255, 255))) << QStringList{} << 0;
        QTest::newRow("black") << Png(Filled(80, 64, qRgb(0, 0, 0))) << QStringList{} << 40;
        QTest::newRow("white inverted") << Png(Filled(80, 64, qRgb(255, 255, 255))) << QStringList{"--invert"} << 40;
        QTest::newRow("black inverted") << Png(Filled(80, 64, qRgb(0, 0, 0))) << QStringList{"--invert"} << 0;
        QTest::newRow("black in tones") << Png(Filled(80, 64, qRgb(0, 0, 0))) << QStringList{"--style", "tones"} << 40;
        QTest::newRow("black in lines") << Png(Filled(80, 64, qRgb(0, 0, 0))) << QStringList{"--style", "lines"} << 0;
        QTest::newRow("white in lines") << Png(Filled(80, 64, qRgb(255, 255, 255))) << QStringList{"--style", "lines"}
                                        << 0;
        QTest::newRow("transparent black")
            << Png(Filled(80, 64, qRgba(0, 0, 0, 0), QImage::Format_ARGB32)) << QStringList{} << 0;
    }
    void blankBlackAndInverted() {
        QFETCH(QByteArray, picture);
        QFETCH(QStringList, options);
        QFETCH(int, records);
        QTemporaryDir dir;
        WriteAll(dir.filePath("p.png"), picture);
        const SRun run = Run(QStringList{"picture", dir.filePath("p.png")} + options);
        QVERIFY2(run.exitCode == 0, run.err.constData());
        // No -o was given, so the drawing takes the picture's name with another ending and lands
        // in the same folder.
        const QJsonObject info = Info(dir.filePath("p.zvn")); // beside the picture by default
        QCOMPARE(info.value("width").toInt(), 80);
        QCOMPARE(info.value("height").toInt(), 64);
        QCOMPARE(info.value("records").toArray().size(), records);
        const SRun text = Run(QStringList{"picture", dir.filePath("p.png"), "--text"} + options);
        QCOMPARE(text.exitCode, 0);
        QCOMPARE(text.out.count('\n'), 4);
        // Four lines of 10 characters and a line feed make 44 bytes. Empty cells come out as
        // spaces, so their number is 40 less the records, and lines keep their trailing spaces.
        QCOMPARE(text.out.size(), 44);
        QCOMPARE(text.out.count(' '), 40 - records);
    }

    // Columns: the picture's width / cell width up to 160, or as given; rows keep the aspect.
    void sizes_data() {
        QTest::addColumn<int>("w");
        QTest::addColumn<int>("h");
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<QSize>("canvas");
        // 800 / 8 gives 100 columns, and 600 / 16 = 37.5 rows become 38, so the canvas is 608
        // high.
        QTest::newRow("800x600") << 800 << 600 << QStringList{} << QSize(800, 608);
        // 2000 / 8 would be 250 columns, so the cap of 160 applies and the canvas is 1280 wide.
        // The height shrinks in step, 100 * 1280 / 2000 = 64, which is 4 rows.
        QTest::newRow("wide, capped") << 2000 << 100 << QStringList{} << QSize(1280, 64);
        QTest::newRow("columns given") << 800 << 600 << QStringList{"--columns", "10"} << QSize(80, 64);
        QTest::newRow("cell 10x20") << 800 << 600 << QStringList{"--cell", "10x20"} << QSize(800, 600);
        // A picture narrower than a cell still gets one column, and one lower than a cell still
        // gets one row.
        QTest::newRow("1x1") << 1 << 1 << QStringList{} << QSize(8, 16);
        QTest::newRow("smaller than a cell") << 5 << 7 << QStringList{} << QSize(8, 16);
        // One column is 8 pixels, four times the picture's width, so the height grows fourfold to
        // 1200, which is 75 rows.
        QTest::newRow("tall and thin") << 2 << 300 << QStringList{} << QSize(8, 1200);
    }
    void sizes() {
        QFETCH(int, w);
        QFETCH(int, h);
        QFETCH(QStringList, options);
        QFETCH(QSize, canvas);
        QTemporaryDir dir;
        // Only the canvas size is checked, so an even grey will do and the characters chosen for
        // it don't matter.
        WriteAll(dir.filePath("p.png"), Png(Filled(w, h, qRgb(90, 90, 90))));
        const SRun run = Run(QStringList{"picture", dir.filePath("p.png"), "-o", dir.filePath("out.zvn")} + options);
        QVERIFY2(run.exitCode == 0, run.err.constData());
        const QJsonObject info = Info(dir.filePath("out.zvn"));
        QCOMPARE(QSize(info.value("width").toInt(), info.value("height").toInt()), canvas);
    }

    // Pictures the decoder must cope with: each gives a drawing of the expected canvas, with ink.
    void oddPictures_data() {
        QTest::addColumn<QByteArray>("picture");
        QTest::addColumn<QSize>("canvas");
        QTest::addColumn<int>("records");
        // 16 x 32 pixels hold 2 x 2 cells of the default size, so a wholly black picture must give
        // 4 records.
        QImage grey16 = Filled(16, 32, qRgb(0, 0, 0)).convertToFormat(QImage::Format_Grayscale16);
        QImage palette(16, 32, QImage::Format_Indexed8);
        // The colour table is set before filling, and index 0 is black in it. The decoder must
        // look colours up, since it would be wrong to take the stored index for a brightness.
        palette.setColorTable({qRgb(0, 0, 0), qRgb(255, 255, 255)});
        palette.fill(0);
        QTest::newRow("16-bit PNG") << Png(grey16) << QSize(16, 32) << 4;
        QTest::newRow("palette PNG") << Png(palette) << QSize(16, 32) << 4;
        QTest::newRow("CMYK JPEG, black") << ReadAll(DataPath("pictures/cmyk-black.jpg")) << QSize(16, 32) << 4;
        // The first frame is white, the second black.
        QTest::newRow("animated GIF") << ReadAll(DataPath("pictures/animated.gif")) << QSize(16, 32) << 0;
        // Stored 32 x 16, black on the left, turned a quarter clockwise by its EXIF orientation:
        // upright it is 16 x 32, black on top.
        QTest::newRow("EXIF orientation") << ReadAll(DataPath("pictures/exif-rotated.jpg")) << QSize(16, 32) << 2;
    }
    void oddPictures() {
        QFETCH(QByteArray, picture);
        QFETCH(QSize, canvas);
        QFETCH(int, records);
        QTemporaryDir dir;
        // The file name has no ending, so the format has to be recognised from the contents.
        WriteAll(dir.filePath("odd"), picture);
        const SRun run = Run({"picture", dir.filePath("odd"), "-o", dir.filePath("out.zvn")});
        QVERIFY2(run.exitCode == 0, run.err.constData());
        const QJsonObject info = Info(dir.filePath("out.zvn"));
        QCOMPARE(QSize(info.value("width").toInt(), info.value("height").toInt()), canvas);
        const QJsonArray list = info.value("records").toArray();
        QCOMPARE(list.size(), records);
        // The count of two does not tell top from bottom: a picture turned the wrong way would
        // have its black cells at y = 16. Requiring y = 0 settles the direction.
        if (QTest::currentDataTag() == QByteArray("EXIF orientation"))
            for (const auto r : list)
                QCOMPARE(r.toObject().value("y").toInt(), 0);
    }

    // Bad input: a clear message naming the file, status 1, and the output never made (an
    // existing one left as it was).
    void badInput_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("kind"); // file, fifo, device, folder, missing
        QTest::addColumn<QByteArray>("message");
        const QByteArray noise = Noise(64, 64);
        // The first half still begins like a proper PNG, so the file is recognised, and the fault
        // shows only when the pixel data ends too early.
        QTest::newRow("truncated PNG") << noise.left(noise.size() / 2) << "file" << QByteArray("damaged");
        // The signature is right and what follows is not, so the answer must be "damaged" and not
        // "not a picture".
        QTest::newRow("corrupt PNG") << QByteArray("\x89PNG\r\n\x1A\n", 8) + QByteArray(300, 'x') << "file"
                                     << QByteArray("damaged");
        // 60000 x 60000 is 3600 million pixels. The message gives the size, which the program must
        // learn and refuse without holding the pixels.
        QTest::newRow("60000 x 60000 PNG") << Bomb() << "file" << QByteArray("too large to decode (60000 x 60000");
        // 36 Mi pixels are allowed, but at 8 bytes each the decoder's 256 MiB are not enough.
        QTest::newRow("6000 x 6000 16-bit PNG")
            << Bomb(6000, 6000, {"\x10\x06", 2}) << "file"
            << QByteArray("too large to decode (6000 x 6000 pixels of 64 bits; at most 268435456 bytes)");
        // A thousand scans lie well over the limit of 300 that the message names, though the
        // picture has only 64 x 64 pixels. aFewScansAreDecoded covers the side that is allowed.
        QTest::newRow("1000-scan JPEG") << ScanBomb(1000) << "file"
                                        << QByteArray("too much work to decode (more than 300 scans");
        QTest::newRow("empty") << QByteArray() << "file" << QByteArray("not a picture");
        QTest::newRow("text") << QByteArray("hello\nworld\n") << "file" << QByteArray("not a picture");
        QTest::newRow("a drawing") << ReadAll(DataPath("worked_example.zvn")) << "file" << QByteArray("not a picture");
        // The explicit length of 16 keeps the zeros within the header, which would otherwise end
        // the string early. The format is named in the message although it can't be decoded.
        QTest::newRow("WebP here undecodable") << QByteArray("RIFF\x20\0\0\0WEBPVP8 ", 16) + QByteArray(20, '\0')
                                               << "file" << QByteArray("unsupported picture format (WebP)");
        QTest::newRow("FIFO") << QByteArray() << "fifo" << QByteArray("not a regular file");
        QTest::newRow("device") << QByteArray() << "device" << QByteArray("not a regular file");
        QTest::newRow("folder") << QByteArray() << "folder" << QByteArray("is a folder");
        QTest::newRow("missing") << QByteArray() << "missing" << QByteArray("was not found");
    }
    void badInput() {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, kind);
        QFETCH(QByteArray, message);
        QTemporaryDir dir;
        // For the "missing" kind this name is left as it is and nothing is made there. The device
        // kind replaces it with a path outside the folder.
        QString input = dir.filePath("in.png");
        if (kind == "file")
            WriteAll(input, bytes);
        else if (kind == "fifo")
            QCOMPARE(::mkfifo(QFile::encodeName(input).constData(), 0600), 0);
        else if (kind == "device")
            input = "/dev/zero";
        else if (kind == "folder")
            QVERIFY(QDir(dir.path()).mkdir("in.png"));
        // Runs each input twice, without an output and with one already there, since a refusal
        // must neither make a file nor touch an old one.
        for (const bool existing : {false, true}) {
            const QString out = dir.filePath("out.zvn");
            QFile::remove(out);
            if (existing)
                WriteAll(out, "old");
            const SRun run = Run({"picture", input, "-o", out});
            QCOMPARE(run.exitCode, 1);
            // The message must begin with the program and the input's path. In the next check the
            // reason may stand anywhere after that.
            QVERIFY2(run.err.startsWith("zorvane-cli: " + QFile::encodeName(input)), run.err.constData());
            QVERIFY2(run.err.contains(message), run.err.constData());
            QCOMPARE(run.err.count('\n'), 1); // Qt's own warnings stay out
            // ReadAll gives "<missing>" for a file that isn't there, so this compares both passes:
            // still no output, or still the old bytes.
            QCOMPARE(ReadAll(out), existing ? QByteArray("old") : QByteArray("<missing>"));
        }
    }

    // The command line is checked before anything is read.
    void usage_data() {
        // The files named here are never made. Status 2 with a message about the option, and not
        // about a missing file, shows that the arguments are checked first.
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QByteArray>("message");
        QTest::newRow("style") << QStringList{"picture", "x.png", "--style", "dots"} << QByteArray("--style 'dots'");
        QTest::newRow("columns 0") << QStringList{"picture", "x.png", "--columns", "0"} << QByteArray("--columns '0'");
        QTest::newRow("cell too large") << QStringList{"picture", "x.png", "--cell", "40x16"}
                                        << QByteArray("the cell 40x16");
        // Standard input has no file name from which an output name could be derived, so -o is
        // required.
        QTest::newRow("stdin without -o") << QStringList{"picture", "-"} << QByteArray("needs -o OUT");
        QTest::newRow("option of another command")
            << QStringList{"picture", "x.png", "--fit", "3"} << QByteArray("'--fit' is not an option of picture");
        QTest::newRow("picture option elsewhere")
            << QStringList{"export", "x.zvn", "--invert"} << QByteArray("'--invert' is not an option of export");
    }
    void usage() {
        QFETCH(QStringList, args);
        QFETCH(QByteArray, message);
        const SRun run = Run(args);
        QCOMPARE(run.exitCode, 2);
        QVERIFY2(run.err.contains(message), run.err.constData());
    }

    // A progressive JPEG of as many scans as real ones have is decoded.
    void aFewScansAreDecoded() {
        QTemporaryDir dir;
        // 20 added scans stay far below the limit of 300, so the same kind of file that badInput
        // expects to be refused must pass here.
        WriteAll(dir.filePath("p.jpg"), ScanBomb(20));
        const SRun run = Run({"picture", dir.filePath("p.jpg"), "-o", dir.filePath("p.zvn")});
        QVERIFY2(run.exitCode == 0, run.err.constData());
    }

    // Standard input is a picture too; --text -o writes LF text to a file.
    void standardInputAndText() {
        QTemporaryDir dir;
        // 24 pixels in 3 columns make one line of three characters, and its line feed brings the
        // output to 4 bytes. Black leaves no cell empty, so no space may appear.
        const SRun run = Run({"picture", "-", "--text", "--columns", "3"}, Png(Filled(24, 16, qRgb(0, 0, 0))));
        QCOMPARE(run.exitCode, 0);
        QCOMPARE(run.out.size(), 4);
        QCOMPARE(run.out.right(1), QByteArray("\n"));
        QVERIFY(!run.out.contains(' '));
        const QString out = dir.filePath("art.txt");
        // Without --columns the width gives 24 / 8 = 3 columns again, so the file must hold the
        // same bytes that went to standard output before.
        QCOMPARE(Run({"picture", "-", "--text", "-o", out}, Png(Filled(24, 16, qRgb(0, 0, 0)))).exitCode, 0);
        QCOMPARE(ReadAll(out), run.out);
    }

    // An output named after its input never replaces a file that is there: after "picture cat.png"
    // made cat.zvn, "render cat.zvn" leaves the photograph alone, saying so. --force replaces a file
    // of the derived name, and -o names the file to replace.
    void derivedOutputsLeaveFilesAlone_data() {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("target"); // the file that is there
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<bool>("replaced");
        QTest::newRow("render") << QStringList{"render", "cat.zvn"} << "cat.png" << 1 << false;
        QTest::newRow("render --force") << QStringList{"render", "cat.zvn", "--force"} << "cat.png" << 0 << true;
        QTest::newRow("render -o") << QStringList{"render", "cat.zvn", "-o", "cat.png"} << "cat.png" << 0 << true;
        // Two columns differ from the 48 / 8 = 6 of the first conversion, so a replaced drawing
        // has other bytes than the one before and the change can be seen.
        QTest::newRow("picture again") << QStringList{"picture", "cat.png", "--columns", "2"} << "cat.zvn" << 1
                                       << false;
        QTest::newRow("picture --force") << QStringList{"picture", "cat.png", "--columns", "2", "--force"} << "cat.zvn"
                                         << 0 << true;
        QTest::newRow("import") << QStringList{"import", "cat.txt"} << "cat.zvn" << 1 << false;
        QTest::newRow("import --force") << QStringList{"import", "cat.txt", "--force"} << "cat.zvn" << 0 << true;
    }
    void derivedOutputsLeaveFilesAlone() {
        QFETCH(QStringList, args);
        QFETCH(QString, target);
        QFETCH(int, exitCode);
        QFETCH(bool, replaced);
        QTemporaryDir dir;
        const QByteArray photo = Png(Filled(48, 32, qRgb(120, 60, 30)));
        WriteAll(dir.filePath("cat.png"), photo);
        WriteAll(dir.filePath("cat.txt"), "x\n");
        // This first run makes cat.zvn, which the render rows read and the other rows find in
        // their way. The names are relative, so the runs need the folder as their working
        // directory.
        QCOMPARE(Run({"picture", "cat.png"}, {}, dir.path()).exitCode, 0);
        const QByteArray before = ReadAll(dir.filePath(target));
        // For cat.png this shows that the first conversion left its own input alone. For cat.zvn
        // it merely reads the same file again.
        QCOMPARE(before, target == QLatin1String("cat.png") ? photo : ReadAll(dir.filePath("cat.zvn")));

        const SRun run = Run(args, {}, dir.path());
        QCOMPARE(run.exitCode, exitCode);
        // Replacement is judged by the bytes, so a row marked as replaced must give contents
        // different from those found before.
        QCOMPARE(ReadAll(dir.filePath(target)) != before, replaced);
        if (!replaced)
            QCOMPARE(run.err, "zorvane-cli: " + args.at(0).toLocal8Bit() + ": " + target.toLocal8Bit() +
                                  " already exists and is left as it is; name the output with -o, or replace "
                                  "it with --force\n");
        // cat.png, cat.txt and cat.zvn are there at the start, and no row may add a fourth file,
        // hidden ones included: neither a temporary one nor an output under some other name.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 3);
    }

    // Where no thread can be started (a process limit), a conversion large enough to share out
    // among threads runs on one and gives the same drawing.
    void convertsWhereNoThreadStarts() {
#ifdef ZORVANE_SANITIZED
        QSKIP("the leak checker needs a thread of its own at the end, which the process limit refuses");
#endif
        // With a single processor both runs would use one thread, and comparing them would show
        // nothing.
        if (QThread::idealThreadCount() < 2)
            QSKIP("one processor: no conversion starts a thread");
        QTemporaryDir dir;
        // A temporary folder is open to its owner alone. When the superuser runs the test,
        // RunWithoutThreads switches to another user, who must be able to read the picture and
        // write the drawing here.
        QVERIFY(QFile::setPermissions(dir.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                      QFileDevice::ExeOwner | QFileDevice::ReadOther |
                                                      QFileDevice::WriteOther | QFileDevice::ExeOther));
        // 160 columns of 8 pixels make a canvas of 1280 x 960, which is 60 rows and 9600 cells to
        // convert. The picture is written before either run, so both convert the same noise.
        WriteAll(dir.filePath("p.png"), Noise(640, 480));
        const QStringList args{"picture", "p.png", "--columns", "160", "-o"};
        // args ends with -o, so the two runs differ only in the output name added here and in the
        // limit on threads.
        QCOMPARE(Run(args + QStringList{"threads.zvn"}, {}, dir.path()).exitCode, 0);
        const SRun run = RunWithoutThreads(args + QStringList{"one.zvn"}, dir.path());
        // 125 comes from the child's set-up in RunWithoutThreads, before the program was loaded,
        // so it says nothing about the conversion.
        if (run.exitCode == 125)
            QSKIP("cannot run as another user here");
        QVERIFY2(run.exitCode == 0, run.err.constData());
        // The drawings must match byte for byte, so the order in which threads finish may not
        // influence the records.
        QCOMPARE(ReadAll(dir.filePath("one.zvn")), ReadAll(dir.filePath("threads.zvn")));
    }
};

// Creates a core application without a graphical one, so the tests need no display; QImage works
// without it.
QTEST_GUILESS_MAIN(TestPicture)
#include "tst_picture.moc"

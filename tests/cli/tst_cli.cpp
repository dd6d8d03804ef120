/*
 * Runs the command-line program as a separate process and checks its exit code, its two output
 * streams and the files it leaves. Drawings are built in memory and saved through the codec, or
 * taken from data files; expected texts and pictures are worked out by small helpers here, so that
 * the program's own export and paint code is not its own judge. Functions ending in _data fill a
 * table of rows, and Qt Test then runs the function of the same name once per row. The test class
 * has no fields, and temporary folders are made inside the test functions, so the tests can run in
 * any order.
 */
#include "CliRun.h"
#include "DataPath.h"
#include "FifoWatch.h"
#include "ScratchMount.h"
#include "core/Glyphs.h"
#include "core/ZvnCodec.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <unistd.h>
#include <vector>

namespace {

using ZorvaneTest::DataPath;

using ZorvaneTest::ReadAll;
using ZorvaneTest::Run;
using ZorvaneTest::SRun;
using ZorvaneTest::WriteAll;

// A record in pixels, as the tests write it down. The order of records in a list matters, since
// where two overlap the later one is expected to win.
struct SRecord {
    int x;
    int y;
    // An int, so that bytes above 0x7F and sums such as 0x21 + i can stand in a braced list, where
    // narrowing to char would not compile. MakeDrawing casts it to char.
    int ch;
};
using Records = std::vector<SRecord>;

// Adds the records in list order and hands their coordinates on unchecked, so tests can place
// records at negative positions or past the canvas edge.
CDrawing MakeDrawing(int width, int height, const Records& records) {
    CDrawing drawing(width, height);
    for (const auto& r : records)
        drawing.AddDrawPos(r.x, r.y, static_cast<char>(r.ch));
    return drawing;
}

// The bytes the program saves for a drawing.
QByteArray Saved(const CDrawing& drawing) {
    std::vector<unsigned char> out;
    // Ends the whole run instead of failing one test: QVERIFY returns without a value and so
    // cannot be used in a function that returns one, and the data functions call this before a
    // test starts.
    if (WriteZvn(drawing, out) != EZvnError::None)
        qFatal("drawing not writable");
    // The length is passed because the saved bytes contain zeros, at which a plain C string would
    // end.
    return QByteArray(reinterpret_cast<const char*>(out.data()), static_cast<qsizetype>(out.size()));
}

// Returns the full path, ready for a command line. It is valid only as long as dir lives, because
// QTemporaryDir removes the folder with its files when destroyed.
QString SaveDrawing(const QTemporaryDir& dir, const QString& name, const CDrawing& drawing) {
    const QString path = dir.filePath(name);
    WriteAll(path, Saved(drawing));
    return path;
}

// The text export written out by hand: rows lines of cols spaces, CR LF, then the cells set.
struct SCell {
    // Column and row count cells from 0, not pixels: with cells of 8x16 the record at (8, 16) is
    // column 1, row 1.
    int col;
    int row;
    char ch;
};
using Cells = std::vector<SCell>;

// The caller keeps col below cols and row below rows; a column of cols or cols + 1 would overwrite
// the line's CR LF.
QByteArray ExpectedText(int cols, int rows, const Cells& cells) {
    QByteArray line(cols, ' ');
    line.append("\r\n");
    // Lines are cols + 2 bytes apart. For 50 columns and 13 rows that makes 52 x 13 = 676 bytes,
    // and the cell at column 1, row 1 is byte 1 x 52 + 1 = 53. Later entries for the same cell
    // overwrite earlier ones.
    QByteArray text = line.repeated(rows);
    for (const auto& c : cells)
        text[c.row * (cols + 2) + c.col] = c.ch;
    return text;
}

// The canvas as the view paints it, pixel by pixel from the rules: white, horizontal lines at
// y = k x ch for k < H / ch, vertical lines at x = k x cw for k < W / cw, then each record's
// glyph in order, opaque, clipped to the canvas.
QImage ExpectedCanvas(const CDrawing& drawing, bool grid, int cw, int ch) {
    // Deliberately plain, one pixel at a time, so that the rules can be read off the code. The
    // steps must stay in this order: background, grid, glyphs.
    const int w = drawing.GetWidth();
    const int h = drawing.GetHeight();
    const QRgb white = qRgb(255, 255, 255);
    const QRgb black = qRgb(0, 0, 0);
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(white);
    if (grid) {
        // The whole-number division drops the line that would open a partial last cell. A width of
        // 100 with cells of 8 gives 12 lines, at x = 0 to 88 and none at 96; a canvas of 6 x 10
        // with cells of 8x16 gets no line at all.
        for (int k = 0; k < h / ch; ++k)
            for (int x = 0; x < w; ++x)
                image.setPixel(x, k * ch, black);
        for (int k = 0; k < w / cw; ++k)
            for (int y = 0; y < h; ++y)
                image.setPixel(k * cw, y, black);
    }
    // Glyphs come after the grid because they also paint their white pixels, wiping out the lines
    // and the earlier glyphs beneath them.
    for (const CDrawPos& pos : drawing.Records()) {
        const Glyphs::Rows& rows = Glyphs::RowsOf(pos.GetByte());
        for (int gy = 0; gy < Glyphs::kHeight; ++gy)
            for (int gx = 0; gx < Glyphs::kWidth; ++gx) {
                const int x = pos.GetX() + gx;
                const int y = pos.GetY() + gy;
                // Clipping is done per pixel, so a glyph partly outside still shows the rest: at x
                // = -3 its columns 3 to 7 land on x = 0 to 4. Without the test setPixel would be
                // given coordinates outside the image.
                if (x < 0 || y < 0 || x >= w || y >= h)
                    continue;
                // The highest of a row's eight bits is the leftmost pixel, hence 7 - gx.
                const bool set = (rows[static_cast<std::size_t>(gy)] >> (7 - gx)) & 1;
                image.setPixel(x, y, set ? black : white);
            }
    }
    return image;
}

// A .zvn file of count records (count at least 1) written directly: the first with its class, the
// rest with the class index, all 'a' at (0, 0).
QByteArray ManyRecords(int width, int height, quint32 count) {
    // Builds the file without the codec, so a large count costs no drawing in memory here. The
    // result is 37 bytes up to and including the first record, then 11 for each further one:
    // 3,000,000 records make 33,000,026 bytes.
    QByteArray bytes;
    // Appends the lowest byte first whatever the machine's own byte order: 400, which is 0x190,
    // becomes 90 01 00 00.
    const auto put32 = [&bytes](quint32 v) {
        for (int i = 0; i < 4; ++i)
            bytes.append(static_cast<char>(v >> (8 * i)));
    };
    put32(static_cast<quint32>(width));
    put32(static_cast<quint32>(height));
    bytes.append("\xff\xff", 2);
    put32(count);
    // The literal is in two pieces because a hex escape takes in as many hex digits as follow:
    // joined, \x00 would swallow the C and D of the name. The length 14 is 6 bytes plus the 8
    // letters, given explicitly because of the zero byte inside.
    bytes.append("\xff\xff\x01\x00\x08\x00"
                 "CDrawPos",
                 14);
    // Two 32-bit zeros for the position and the character make 9 bytes; without the length the
    // array would end at the first zero and be empty.
    const QByteArray record("\0\0\0\0\0\0\0\0a", 9);
    bytes.append(record);
    // A count of 1 repeats this zero times and adds nothing. A count of 0 would still leave the
    // first record in place, contradicting the header, which is why the count must be at least 1.
    bytes.append(QByteArray("\x01\x80", 2).append(record).repeated(static_cast<qsizetype>(count) - 1));
    return bytes;
}

// Returns an empty string when the pictures match, otherwise a text for the failure message.
// Stopping at the first differing pixel keeps that message short.
QString FirstDifference(const QImage& actual, const QImage& expected) {
    // Sizes are compared first, since the loop below reads both pictures at the expected picture's
    // coordinates.
    if (actual.size() != expected.size())
        return QStringLiteral("size %1x%2, expected %3x%4")
            .arg(actual.width())
            .arg(actual.height())
            .arg(expected.width())
            .arg(expected.height());
    // Comparing grey values rather than raw pixels lets the loaded PNG have another pixel format
    // than the expected RGB32 picture. Both are meant to hold black and white only, which grey
    // values tell apart.
    for (int y = 0; y < expected.height(); ++y)
        for (int x = 0; x < expected.width(); ++x)
            if (qGray(actual.pixel(x, y)) != qGray(expected.pixel(x, y)))
                return QStringLiteral("pixel (%1, %2) is %3").arg(x).arg(y).arg(qGray(actual.pixel(x, y)));
    return {};
}

} // namespace

// The macro specialises a Qt template, which has to be done at global scope, so it stands after
// the unnamed namespace is closed. It lets a list of records be a column of test data.
Q_DECLARE_METATYPE(Records)
Q_DECLARE_METATYPE(Cells)

class TestCli : public QObject {
    Q_OBJECT
private slots:
    // Rows pair a text and its options with the exact bytes of the drawing. Where no --cell is
    // given, cells are 8 pixels wide and 16 high.
    void importWritesTheSavedBytes_data() {
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QByteArray>("expected");

        // The expected bytes come from a stored file, not from the codec, so these rows would also
        // notice a change in what the codec writes.
        const QByteArray worked = ReadAll(DataPath(QStringLiteral("worked_example.zvn")));
        // The letters stand in columns 1 and 2 of the second line, giving records at (8, 16) and
        // (16, 16). The size must be given: the text alone measures 3 columns by 2 lines, a canvas
        // of 24x32.
        QTest::newRow("worked example, LF") << QStringList{"--size", "400x208"} << QByteArray("\n ab\n") << worked;
        QTest::newRow("worked example, CR LF, no final break")
            << QStringList{"--size=400x208"} << QByteArray("\r\n ab") << worked;
        // The longest line has 3 columns, 3 x 8 = 24. The three line breaks end three lines, the
        // last one empty, so the height is 3 x 16 = 48; a final break does not begin a fourth
        // line.
        QTest::newRow("canvas from the longest line and the line count")
            << QStringList{} << QByteArray("x y\nz\n\n")
            << Saved(MakeDrawing(24, 48, {{0, 0, 'x'}, {16, 0, 'y'}, {0, 16, 'z'}}));
        QTest::newRow("cell size places and measures")
            << QStringList{"--cell", "16x8"} << QByteArray("~!\r\n \\")
            << Saved(MakeDrawing(32, 16, {{0, 0, '~'}, {16, 0, '!'}, {16, 8, '\\'}}));
        QTest::newRow("every printable character, reading order")
            << QStringList{"--cell", "1x1"} << QByteArray("!~\n}\"")
            << Saved(MakeDrawing(2, 2, {{0, 0, '!'}, {1, 0, '~'}, {0, 1, '}'}, {1, 1, '"'}}));
        // No line at all gives a canvas of 0x0, which import accepts here although --size 0x0 is a
        // usage error.
        QTest::newRow("empty text") << QStringList{} << QByteArray() << Saved(MakeDrawing(0, 0, {}));
        // With a canvas size the last corner may lie on the largest coordinate, 2^31 - 1.
        QTest::newRow("last corner on 2^31 - 1")
            << QStringList{"--cell", "2147483647x2147483647", "--size", "2147483647x2147483647"} << QByteArray("ab\ncd")
            << Saved(MakeDrawing(
                   0x7FFFFFFF, 0x7FFFFFFF,
                   {{0, 0, 'a'}, {0x7FFFFFFF, 0, 'b'}, {0, 0x7FFFFFFF, 'c'}, {0x7FFFFFFF, 0x7FFFFFFF, 'd'}}));
        // Spaces leave no records but still count in the measure: 2 columns x 8 = 16 and 2 lines x
        // 16 = 32.
        QTest::newRow("lines of spaces only")
            << QStringList{} << QByteArray("  \n \n") << Saved(MakeDrawing(16, 32, {}));
    }
    // Imports the same text three ways, with a named output, with the default output and through
    // the standard streams, and expects identical bytes from them.
    void importWritesTheSavedBytes() {
        QFETCH(QStringList, options);
        QFETCH(QByteArray, text);
        QFETCH(QByteArray, expected);
        QTemporaryDir dir;
        const QString input = dir.filePath(QStringLiteral("art.txt"));
        WriteAll(input, text);

        const SRun named = Run(QStringList{"import", input, "-o", dir.filePath("out.zvn")} + options);
        QCOMPARE(named.exitCode, 0);
        QCOMPARE(named.err, QByteArray());
        QCOMPARE(ReadAll(dir.filePath("out.zvn")), expected);

        // Without -o the drawing goes beside the text, under its name; from standard input with -o -.
        QCOMPARE(Run(QStringList{"import", input} + options).exitCode, 0);
        QCOMPARE(ReadAll(dir.filePath("art.zvn")), expected);
        const SRun piped = Run(QStringList{"import", "-", "-o", "-"} + options, text);
        QCOMPARE(piped.exitCode, 0);
        QCOMPARE(piped.out, expected);
        // The three are art.txt, out.zvn and art.zvn; the piped run must add none. Hidden files
        // are listed as well, so a leftover whose name starts with a dot would be counted.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(),
                 3); // no temporary left behind
    }

    void importRefusesOtherBytes_data() {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QByteArray>("where");

        QTest::newRow("tab") << QByteArray("ab\nc\td\n") << QByteArray("line 2, column 2: byte 0x09");
        QTest::newRow("control byte") << QByteArray("\x01") << QByteArray("line 1, column 1: byte 0x01");
        QTest::newRow("DEL") << QByteArray("abc\x7f") << QByteArray("line 1, column 4: byte 0x7F");
        // These are the two bytes of one UTF-8 letter. The first of them is reported, in column 3
        // after two spaces.
        QTest::newRow("high byte") << QByteArray("\n\n  \xc3\xa9") << QByteArray("line 3, column 3: byte 0xC3");
        // CR is accepted only directly before LF; alone it is refused like other control bytes, at
        // its own column.
        QTest::newRow("CR without LF") << QByteArray("ab\rcd\n") << QByteArray("line 1, column 3: byte 0x0D");
        // The length 7 counts the NUL itself, which a C string would leave out, and then there
        // would be nothing to refuse.
        QTest::newRow("NUL after CR LF lines")
            << QByteArray("a\r\nb\r\n\0", 7) << QByteArray("line 3, column 1: byte 0x00");
    }
    // A refusal must have no effect on files, so the named output already holds something that has
    // to survive. The second run, without -o, must not create the default output either.
    void importRefusesOtherBytes() {
        QFETCH(QByteArray, text);
        QFETCH(QByteArray, where);
        QTemporaryDir dir;
        const QString input = dir.filePath(QStringLiteral("art.txt"));
        const QString output = dir.filePath(QStringLiteral("kept.zvn"));
        WriteAll(input, text);
        WriteAll(output, "the old drawing");

        const SRun run = Run({"import", input, "-o", output});
        QCOMPARE(run.exitCode, 1);
        QVERIFY2(run.err.contains(where), run.err.constData());
        QCOMPARE(ReadAll(output), QByteArray("the old drawing"));
        QCOMPARE(Run({"import", input}).exitCode, 1);
        QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("art.zvn"))));
        // Only the text and the old drawing may remain, which shows that no temporary file
        // outlived the refusals.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 2);
    }

    void infoRefusesWhatTheReaderRefuses_data() {
        QTest::addColumn<QString>("file");
        for (const char* name :
             {"bad_class_lowercase.zvn", "bad_class_name_64.zvn", "bad_class_name_past_end.zvn", "bad_index_0x8000.zvn",
              "bad_index_not_a_class.zvn", "bad_schema_2.zvn", "null_reference.zvn", "object_reference.zvn",
              "long_tag_reference.zvn", "cut_in_header.zvn", "cut_in_payload.zvn", "count_larger_than_records.zvn",
              "huge_count_30_bytes.zvn"})
            QTest::newRow(name) << QString::fromLatin1(name);
    }
    // Different kinds of damage must give one and the same message. Standard output has to stay
    // empty even when the damage comes late in the file, so no half-printed description may
    // precede the error.
    void infoRefusesWhatTheReaderRefuses() {
        QFETCH(QString, file);
        for (const QStringList& extra : {QStringList{}, QStringList{"--json"}}) {
            const SRun run = Run(QStringList{"info", DataPath(file)} + extra);
            QCOMPARE(run.exitCode, 1);
            QCOMPARE(run.out, QByteArray());
            QCOMPARE(run.err, "zorvane-cli: " + DataPath(file).toLocal8Bit() + ": Unexpected file format.\n");
        }
        // A file that cannot be found exits with 1 as well, but with its own text, so a user can
        // tell it from a damaged one.
        const QString missing = DataPath(QStringLiteral("no_such_file.zvn"));
        const SRun run = Run({"info", missing});
        QCOMPARE(run.exitCode, 1);
        QCOMPARE(run.err, "zorvane-cli: " + missing.toLocal8Bit() + " was not found.\n");
    }

    void infoDescribesTheDrawing_data() {
        QTest::addColumn<QString>("file");
        for (const char* name :
             {"worked_example.zvn", "empty_400x208.zvn", "zero_length.zvn", "negative_and_high_bytes.zvn",
              "two_class_descriptions.zvn", "trailing_bytes.zvn", "count_65535.zvn"})
            QTest::newRow(name) << QString::fromLatin1(name);
    }
    // Takes the codec's reading of the same bytes as the reference and checks both forms of output
    // against it, first the JSON, then the text for people.
    void infoDescribesTheDrawing() {
        QFETCH(QString, file);
        const QByteArray bytes = ReadAll(DataPath(file));
        const SZvnRead read = ReadZvn(
            {reinterpret_cast<const unsigned char*>(bytes.constData()), static_cast<std::size_t>(bytes.size())});
        QVERIFY(read);

        const SRun json = Run({"info", DataPath(file), "--json"});
        QCOMPARE(json.exitCode, 0);
        QCOMPARE(json.err, QByteArray());
        QJsonParseError error{};
        const QJsonDocument doc = QJsonDocument::fromJson(json.out, &error);
        QCOMPARE(error.error, QJsonParseError::NoError);
        const QJsonObject object = doc.object();
        // QJsonObject returns its keys sorted, so the expected list is alphabetical whatever order
        // the program prints them in. Comparing the whole list also catches a key too many.
        QCOMPARE(object.keys(), (QStringList{"height", "records", "width"}));
        // The -1 is what a missing or non-integer value reads as, so a lost field shows up as a
        // mismatch wherever the expected number is not itself -1.
        QCOMPARE(object["width"].toInteger(-1), read.drawing.GetWidth());
        QCOMPARE(object["height"].toInteger(-1), read.drawing.GetHeight());
        const QJsonArray records = object["records"].toArray();
        // The count is checked before the loop, which uses the JSON array's length to index the
        // reference list and could otherwise run past its end.
        QCOMPARE(static_cast<std::size_t>(records.size()), read.drawing.GetDrawPosCount());
        const std::vector<CDrawPos> list(read.drawing.Records().begin(), read.drawing.Records().end());
        for (qsizetype i = 0; i < records.size(); ++i) {
            const CDrawPos& pos = list[static_cast<std::size_t>(i)];
            const QJsonObject record = records[i].toObject();
            QCOMPARE(record.size(), 3);
            QCOMPARE(record["x"].toInteger(-1), pos.GetX());
            QCOMPARE(record["y"].toInteger(-1), pos.GetY());
            QCOMPARE(record["ch"].toInteger(-1), pos.GetByte());
        }

        const SRun human = Run({"info", DataPath(file)});
        QCOMPARE(human.exitCode, 0);
        QCOMPARE(human.out, QStringLiteral("Canvas:  %1 x %2 pixels\nRecords: %3\n")
                                .arg(read.drawing.GetWidth())
                                .arg(read.drawing.GetHeight())
                                .arg(read.drawing.GetDrawPosCount())
                                .toLatin1());
    }

    // Compares the raw text, because parsing hides spacing, key order and the final line break. It
    // also puts the option before the file, where the test above puts it after.
    void infoJsonOfTheWorkedExample() {
        const SRun run = Run({"info", "--json", DataPath(QStringLiteral("worked_example.zvn"))});
        QCOMPARE(run.out,
                 QByteArray("{\"width\": 400, \"height\": 208, \"records\": [{\"x\": 8, \"y\": 16, \"ch\": 97}, "
                            "{\"x\": 16, \"y\": 16, \"ch\": 98}]}\n"));
    }

    // Expected texts have width / cell width columns and height / cell height rows, both rounded
    // down. A record belongs to the cell its position falls in.
    void exportWritesTheExportText_data() {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("height");
        QTest::addColumn<Records>("records");
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<QByteArray>("expected");

        QTest::newRow("worked example: 13 lines of 50")
            << 400 << 208 << Records{{8, 16, 'a'}, {16, 16, 'b'}} << QStringList{}
            << ExpectedText(50, 13, {{1, 1, 'a'}, {2, 1, 'b'}});
        QTest::newRow("later record in a cell wins")
            << 400 << 208 << Records{{8, 16, 'a'}, {8, 16, 'b'}} << QStringList{"--cell", "8x16"}
            << ExpectedText(50, 13, {{1, 1, 'b'}});
        // 403 / 8 gives 50 columns, covering x up to 399, and 210 / 16 gives 13 rows, covering y
        // up to 207. So x = 400 and y = 208 fall outside, while (392, 192) is the last cell,
        // column 49, row 12.
        QTest::newRow("strips past the last whole cell are left out")
            << 403 << 210 << Records{{400, 0, 'x'}, {0, 208, 'y'}, {392, 192, 'z'}} << QStringList{}
            << ExpectedText(50, 13, {{49, 12, 'z'}});
        // With 16 pixels to a cell, x = 16 and x = 24 both divide to column 1, so the two records
        // compete for one cell.
        QTest::newRow("wider cells: later of two in one cell")
            << 400 << 208 << Records{{16, 16, 'a'}, {24, 16, 'b'}} << QStringList{"--cell", "16x16"}
            << ExpectedText(25, 13, {{1, 1, 'b'}});
        QTest::newRow("raw bytes, no translation")
            << 16 << 16 << Records{{0, 0, 0x80}, {8, 0, 0xFF}} << QStringList{} << QByteArray("\x80\xff\r\n");
        // 7 / 8 is 0 columns but 48 / 16 is 3 rows, so three lines are written with nothing in
        // them.
        QTest::newRow("narrower than a cell: bare line ends")
            << 7 << 48 << Records{{0, 0, 'a'}} << QStringList{} << QByteArray("\r\n\r\n\r\n");
        QTest::newRow("lower than a cell: empty") << 400 << 15 << Records{{0, 0, 'a'}} << QStringList{} << QByteArray();
    }
    void exportWritesTheExportText() {
        QFETCH(int, width);
        QFETCH(int, height);
        QFETCH(Records, records);
        QFETCH(QStringList, options);
        QFETCH(QByteArray, expected);
        QTemporaryDir dir;
        const QString file = SaveDrawing(dir, QStringLiteral("d.zvn"), MakeDrawing(width, height, records));

        const SRun toStdout = Run(QStringList{"export", file} + options);
        QCOMPARE(toStdout.exitCode, 0);
        QCOMPARE(toStdout.err, QByteArray());
        QCOMPARE(toStdout.out, expected);
        const QString out = dir.filePath(QStringLiteral("d.txt"));
        // Some rows expect only 6, 4 or 0 bytes, fewer than this old text has; writing over it
        // without cutting it off would leave its tail behind.
        WriteAll(out, "an older, longer text that must go entirely");
        const SRun toFile = Run(QStringList{"export", file, "-o", out} + options);
        QCOMPARE(toFile.exitCode, 0);
        QCOMPARE(toFile.out, QByteArray());
        QCOMPARE(ReadAll(out), expected);
    }

    // The text grows with the canvas, not the file: one over the limit is refused before a byte is
    // written, naming its size; --max-size moves the limit.
    void exportRefusesATextOverTheLimit_data() {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("height");
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<QByteArray>("message"); // empty: written
        // The size is (columns + 2) x rows: 268435455 + 2 times 134217727 is 36028796884746239.
        // This needs 64-bit arithmetic; a product in 32 bits would overflow and could slip under
        // the limit.
        QTest::newRow("a 2^31 - 1 square canvas")
            << 0x7FFFFFFF << 0x7FFFFFFF << QStringList{}
            << QByteArray("the text would take 36028796884746239 bytes (32.0 PiB), more than the limit of "
                          "1073741824 bytes (1.0 GiB); --max-size allows more");
        // Here the size is (2^31 + 1) x (2^31 - 1) = 2^62 - 1, which still fits a signed 64-bit
        // number. The limit 1024T is 2^50 bytes, so the suffix counts in steps of 1024.
        QTest::newRow("one cell a pixel, 2^31 - 1 square, a larger limit")
            << 0x7FFFFFFF << 0x7FFFFFFF << QStringList{"--cell", "1x1", "--max-size", "1024T"}
            << QByteArray("the text would take 4611686018427387903 bytes (4.0 EiB), more than the limit of "
                          "1125899906842624 bytes (1.0 PiB); --max-size allows more");
        // 52 bytes x 13 lines is 676. Together with the next row this pins the boundary: a text
        // exactly as large as the limit is written, one byte more is refused.
        QTest::newRow("one byte over --max-size")
            << 400 << 208 << QStringList{"--max-size", "675"}
            << QByteArray("the text would take 676 bytes, more than the limit of 675 bytes; --max-size allows more");
        QTest::newRow("just within --max-size") << 400 << 208 << QStringList{"--max-size", "676"} << QByteArray();
        QTest::newRow("within --max-size 1k") << 400 << 208 << QStringList{"--max-size", "1k"} << QByteArray();
    }
    void exportRefusesATextOverTheLimit() {
        QFETCH(int, width);
        QFETCH(int, height);
        QFETCH(QStringList, options);
        QFETCH(QByteArray, message);
        QTemporaryDir dir;
        const QString file = SaveDrawing(dir, QStringLiteral("d.zvn"), MakeDrawing(width, height, {{8, 16, 'a'}}));
        const QString output = dir.filePath(QStringLiteral("d.txt"));
        WriteAll(output, "the old text");
        const SRun toFile = Run(QStringList{"export", file, "-o", output} + options);
        const SRun toOutput = Run(QStringList{"export", file} + options);
        // The expected text is fixed at 50 by 13, so a new row with an empty message must use a
        // 400x208 canvas as well.
        if (message.isEmpty()) {
            QCOMPARE(toFile.exitCode, 0);
            QCOMPARE(ReadAll(output), ExpectedText(50, 13, {{1, 1, 'a'}}));
            QCOMPARE(toOutput.out, ExpectedText(50, 13, {{1, 1, 'a'}}));
            return;
        }
        // The message names the drawing, not the output, and so is the same for a file and for
        // standard output.
        for (const SRun& run : {toFile, toOutput}) {
            QCOMPARE(run.exitCode, 1);
            QCOMPARE(run.out, QByteArray());
            QCOMPARE(run.err, "zorvane-cli: " + file.toLocal8Bit() + ": " + message + "\n");
        }
        QCOMPARE(ReadAll(output), QByteArray("the old text"));
    }

    // A text larger than the free space where it goes is refused the same way.
    void exportRefusesATextLargerThanTheFreeSpace() {
        if (::geteuid() != 0)
            QSKIP("mounting a small file system needs the superuser");
        QTemporaryDir dir;
        const QString folder = dir.filePath(QStringLiteral("small"));
        QVERIFY(QDir().mkdir(folder));
        // Declared after dir, so it is destroyed before dir, and the mount object is gone by the
        // time the folder around it is removed.
        CScratchMount mount(folder, QStringLiteral("size=64k"));
        if (!mount.IsMounted())
            QSKIP("cannot mount a small file system here");
        // The drawing stays outside the small file system, leaving only the text to need room
        // there: 64000 / 8 + 2 = 8002 bytes x 10 lines = 80020, more than 64 KiB but far below the
        // default limit of 1 GiB.
        const QString file = SaveDrawing(dir, QStringLiteral("d.zvn"), MakeDrawing(64000, 160, {{8, 16, 'a'}}));
        const QString output = folder + QStringLiteral("/d.txt");
        const SRun run = Run({"export", file, "-o", output});
        QCOMPARE(run.exitCode, 1);
        // Only the beginning and the end of the message are compared, since the free space named
        // between them depends on the file system.
        QVERIFY2(run.err.startsWith("zorvane-cli: " + output.toLocal8Bit() +
                                    ": the text would take 80020 bytes (78.1 KiB), more than the "),
                 run.err.constData());
        QVERIFY2(run.err.endsWith(" free where it would be written\n"), run.err.constData());
        QVERIFY(QDir(folder).entryList(QDir::Files | QDir::Hidden).isEmpty());
    }

    void importThenExportGivesTheTextBack_data() {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QString>("cell");
        QTest::addColumn<QString>("size");
        QTest::newRow("one line") << QByteArray("Hello, World!\n") << QString("8x16") << QString();
        QTest::newRow("a block with spaces")
            << QByteArray(" /\\_/\\ \n( o.o )\n > ^ < \n") << QString("8x16") << QString();
        QTest::newRow("CR LF lines, small cells") << QByteArray("ab\r\ncd\r\n") << QString("1x1") << QString();
        QTest::newRow("odd cells") << QByteArray("~`{}|\n#$%^&\n") << QString("3x7") << QString();
        QTest::newRow("a larger canvas adds blank cells") << QByteArray("xy\n") << QString("8x16") << QString("24x32");
    }
    // A drawing holds pixel positions and no cell size, so the export must be given the same
    // --cell as the import to find the characters in their old columns and lines.
    void importThenExportGivesTheTextBack() {
        QFETCH(QByteArray, text);
        QFETCH(QString, cell);
        QFETCH(QString, size);
        QTemporaryDir dir;
        WriteAll(dir.filePath(QStringLiteral("in.txt")), text);
        QStringList importArgs{"import", dir.filePath("in.txt"), "-o", dir.filePath("d.zvn"), "--cell", cell};
        if (!size.isEmpty())
            importArgs << "--size" << size;
        QCOMPARE(Run(importArgs).exitCode, 0);
        const SRun run = Run({"export", dir.filePath("d.zvn"), "--cell", cell});
        QCOMPARE(run.exitCode, 0);

        QByteArray expected = text;
        // Export ends lines with CR LF whatever the input used. Reducing to LF first keeps the
        // later replacement from turning an existing CR LF into CR CR LF.
        expected.replace("\r\n", "\n");
        // This text fits only the one row that gives a size: 24x32 with cells of 8x16 is 3 columns
        // and 2 lines. Another such row would need its own expected text.
        if (!size.isEmpty()) // the third column and the second line are blank
            expected = "xy \n   \n";
        expected.replace("\n", "\r\n");
        QCOMPARE(run.out, expected);
    }

    void renderPaintsTheCanvas_data() {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("height");
        QTest::addColumn<Records>("records");
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<bool>("grid");
        QTest::addColumn<int>("cw");
        QTest::addColumn<int>("ch");

        // Lays the glyphs out 20 to a line: number 25, the colon, goes to (40, 16). The canvas of
        // 160 x 80 has 100 cells, so more than 100 glyphs would run off its lower edge.
        Records all;
        for (int i = 0; i < Glyphs::kCount; ++i)
            all.push_back({8 * (i % 20), 16 * (i / 20), 0x21 + i});
        QTest::newRow("every glyph on the default grid") << 160 << 80 << all << QStringList{} << true << 8 << 16;
        QTest::newRow("every glyph, no grid") << 160 << 80 << all << QStringList{"--no-grid"} << false << 8 << 16;
        QTest::newRow("lines only at whole cells: 12 columns in 100 pixels")
            << 100 << 40 << Records{} << QStringList{} << true << 8 << 16;
        // A glyph is 8 pixels wide, so in a cell of 16 it covers the left half only, and the grid
        // line along the cell's top must still show in the right half.
        QTest::newRow("larger cells keep lines beside the glyph")
            << 64 << 48 << Records{{16, 16, '_'}, {32, 0, 'M'}} << QStringList{"--cell", "16x16"} << true << 16 << 16;
        // Glyphs keep their size of 8x16 when cells are smaller, so these three overlap one
        // another and cover several grid lines.
        QTest::newRow("smaller cells: the later glyph covers the earlier")
            << 40 << 40 << Records{{0, 0, '#'}, {4, 4, 'o'}, {2, 10, '@'}} << QStringList{"--cell", "4x4"} << true << 4
            << 4;
        QTest::newRow("same position: the later record shows")
            << 24 << 16 << Records{{8, 0, 'a'}, {8, 0, 'W'}} << QStringList{} << true << 8 << 16;
        // At x = 33 four columns are left, at x = -3 five, at y = -9 the lower seven rows and at y
        // = 20 the upper nine. The glyph at (-7, -15) can reach only the corner pixel (0, 0).
        QTest::newRow("clipped at every edge, corners off the canvas too")
            << 37 << 29 << Records{{33, 0, 'H'}, {-3, 5, 'X'}, {10, -9, 'g'}, {20, 20, 'q'}, {-7, -15, '8'}}
            << QStringList{"--cell", "5x7"} << true << 5 << 7;
        QTest::newRow("bytes without a glyph show the placeholder")
            << 48 << 16 << Records{{0, 0, 0x80}, {8, 0, ' '}, {16, 0, 0x00}, {24, 0, 0x7F}, {32, 0, 0xFF}}
            << QStringList{} << true << 8 << 16;
        QTest::newRow("canvas narrower and lower than a cell")
            << 6 << 10 << Records{{0, 0, 'k'}} << QStringList{} << true << 8 << 16;
    }
    // Without -o the picture goes beside the drawing as d.png. That file is compared with the
    // hand-painted canvas, then standard output with the file, byte for byte.
    void renderPaintsTheCanvas() {
        QFETCH(int, width);
        QFETCH(int, height);
        QFETCH(Records, records);
        QFETCH(QStringList, options);
        QFETCH(bool, grid);
        QFETCH(int, cw);
        QFETCH(int, ch);
        QTemporaryDir dir;
        const CDrawing drawing = MakeDrawing(width, height, records);
        const QString file = SaveDrawing(dir, QStringLiteral("d.zvn"), drawing);

        const SRun run = Run(QStringList{"render", file} + options);
        QCOMPARE(run.exitCode, 0);
        QCOMPARE(run.err, QByteArray());
        const QImage image(dir.filePath(QStringLiteral("d.png")), "PNG");
        QVERIFY(!image.isNull());
        const QString difference = FirstDifference(image, ExpectedCanvas(drawing, grid, cw, ch));
        QVERIFY2(difference.isEmpty(), qPrintable(difference));

        const SRun piped = Run(QStringList{"render", file, "-o", "-"} + options);
        QCOMPARE(piped.exitCode, 0);
        QCOMPARE(piped.out, ReadAll(dir.filePath(QStringLiteral("d.png"))));
    }

    // --scale N is the 1x picture with each pixel an N x N square, for a canvas whose width is no
    // whole number of bytes too; standard output gets the same bytes.
    void renderScaleEnlargesPixelForPixel_data() {
        QTest::addColumn<int>("scale");
        QTest::addColumn<QStringList>("options");
        QTest::newRow("2") << 2 << QStringList{};
        QTest::newRow("3, no grid") << 3 << QStringList{"--no-grid"};
        QTest::newRow("8, small cells") << 8 << QStringList{"--cell", "5x7"};
        QTest::newRow("1") << 1 << QStringList{};
    }
    // The reference is the program's own picture without --scale; that such pictures are right is
    // the business of renderPaintsTheCanvas. This test shows only that enlarging adds or loses
    // nothing.
    void renderScaleEnlargesPixelForPixel() {
        QFETCH(int, scale);
        QFETCH(QStringList, options);
        QTemporaryDir dir;
        const QString file =
            SaveDrawing(dir, QStringLiteral("d.zvn"),
                        MakeDrawing(37, 29, Records{{0, 0, '#'}, {30, 3, 'W'}, {-3, 20, 'X'}, {12, 13, '@'}}));
        QCOMPARE(Run(QStringList{"render", file, "-o", dir.filePath(QStringLiteral("one.png"))} + options).exitCode, 0);
        const QString enlarged = dir.filePath(QStringLiteral("enlarged.png"));
        const SRun run = Run(QStringList{"render", file, "-o", enlarged, "--scale", QString::number(scale)} + options);
        QCOMPARE(run.exitCode, 0);
        QCOMPARE(run.err, QByteArray());
        // Both are brought to one format first, because QImage's comparison takes the pixel format
        // into account and not just the colours.
        const QImage one = QImage(dir.filePath(QStringLiteral("one.png")), "PNG").convertToFormat(QImage::Format_RGB32);
        const QImage image = QImage(enlarged, "PNG").convertToFormat(QImage::Format_RGB32);
        QCOMPARE(image.size(), QSize(37, 29) * scale);
        // The fast transformation repeats pixels without smoothing, so each becomes an exact
        // square; a smooth one would add greys along the edges.
        QCOMPARE(image, one.scaled(one.size() * scale, Qt::IgnoreAspectRatio, Qt::FastTransformation));
        const SRun piped = Run(QStringList{"render", file, "-o", "-", "--scale", QString::number(scale)} + options);
        QCOMPARE(piped.out, ReadAll(enlarged));
    }

    // The bound on a canvas's bitmap holds for the enlarged picture: a canvas that renders at 1x
    // may be refused at a larger scale, leaving the old picture as it was.
    void renderScaleKeepsTheBound() {
        // At 1x the bitmap takes 8200 / 8 = 1025 bytes x 8192 rows, about a quarter of the bound.
        // At scale 2 it takes 2050 x 16384 = 33587200 bytes, just over 33554432.
        QTemporaryDir dir;
        const QString file = SaveDrawing(dir, QStringLiteral("d.zvn"), MakeDrawing(8200, 8192, {{0, 0, 'a'}}));
        WriteAll(dir.filePath(QStringLiteral("d.png")), "the old picture");
        const SRun run = Run(QStringList{"render", file, "--scale", "2", "--force"});
        QCOMPARE(run.exitCode, 1);
        QVERIFY2(run.err.contains("the canvas is 8200 x 8192 pixels, 16400 x 16384 at scale 2, too large to render "
                                  "(its bitmap would take 33587200 bytes, at most 33554432)"),
                 run.err.constData());
        QCOMPARE(ReadAll(dir.filePath(QStringLiteral("d.png"))), QByteArray("the old picture"));
    }

    void renderRefusesCanvasesItCannotPaint_data() {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("height");
        QTest::addColumn<QByteArray>("message");
        QTest::newRow("too large") << 1 << 0x7FFFFFFF << QByteArray("too large to render");
        // A row of 16385 pixels needs a whole extra byte for its last pixel: 2049 x 16384 =
        // 33570816 bytes, against the 33554432 that a width of 16384 would take.
        QTest::newRow("just over 2^28 pixels") << 16385 << 16384 << QByteArray("too large to render");
        // Fewer pixels than the bound, but a byte per row: the bitmap's bytes are what is bounded.
        QTest::newRow("1 x 2^28") << 1 << (1 << 28)
                                  << QByteArray("too large to render (its bitmap would take 268435456 bytes, "
                                                "at most 33554432)");
        // Exactly 2^28 pixels, yet refused: two pixels still fill a byte per row, so the bitmap
        // would take 2^27 bytes, four times the bound.
        QTest::newRow("2 x 2^27") << 2 << (1 << 27) << QByteArray("too large to render");
        // A canvas without area gets another message than one that is too large.
        QTest::newRow("negative width") << -1 << 208 << QByteArray("nothing to render");
        QTest::newRow("zero height") << 400 << 0 << QByteArray("nothing to render");
    }
    // Refused the same as a picture and as a thumbnail, within 100 MB of memory.
    void renderRefusesCanvasesItCannotPaint() {
        QFETCH(int, width);
        QFETCH(int, height);
        QFETCH(QByteArray, message);
        QTemporaryDir dir;
        const QString file = SaveDrawing(dir, QStringLiteral("d.zvn"), MakeDrawing(width, height, {{0, 0, 'a'}}));
        WriteAll(dir.filePath(QStringLiteral("d.png")), "the old picture");
#ifndef ZORVANE_SANITIZED
        // The limit proves that the size is checked before memory is asked for. The 1 x 2^28
        // bitmap alone would take 256 MiB, so trying it first would fail with a different message.
        constexpr qint64 kMemory = qint64{100} << 20;
#else
        constexpr qint64 kMemory = 0; // the sanitizers' shadow memory alone is far larger
#endif
        for (const QStringList& fit : {QStringList{}, QStringList{"--fit", "256"}}) {
            // --force: the old picture may go, but only for a complete new one.
            const SRun run = Run(QStringList{"render", file, "--force"} + fit, {}, {}, 0, kMemory);
            QCOMPARE(run.exitCode, 1);
            QVERIFY2(run.err.contains(message), run.err.constData());
            QCOMPARE(ReadAll(dir.filePath(QStringLiteral("d.png"))), QByteArray("the old picture"));
        }
    }

    // The address space the program needs to start and print its version, to 4 MiB.
    static qint64 StartingAddressSpace() {
        // Starts the program again and again with 4 MiB more each time until it succeeds. If it
        // needs 90 MiB, the runs from 4 to 88 fail and 92 is returned. It is measured, not fixed,
        // because the size of the libraries differs between systems.
        for (qint64 size = qint64{4} << 20; size < (qint64{2} << 30); size += qint64{4} << 20)
            if (Run({"--version"}, {}, {}, 0, size).exitCode == 0)
                return size;
        qFatal("zorvane-cli does not start within 2 GiB");
    }

    // Where memory runs out, the message says so: a drawing read whole for --json, a canvas's bitmap.
    void runningOutOfMemoryIsSaid_data() {
        // Rows pair a command that must run out of memory with a lighter one that must manage on
        // the same file.
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QStringList>("args");   // the file follows
        QTest::addColumn<QStringList>("within"); // the same file within the memory
        // The file is about 31 MiB, more than the 20 MiB to spare, so plain info passes only if it
        // does not hold the whole file in memory.
        QTest::newRow("info --json of 3,000,000 records")
            << ManyRecords(400, 208, 3000000) << QStringList{"info", "--json"} << QStringList{"info"};
        // 16384 / 8 x 16384 is exactly 33554432 bytes, the largest bitmap allowed. The size check
        // therefore lets it through, and it is the allocation that fails.
        QTest::newRow("render --fit of a 32 MiB bitmap")
            << ManyRecords(16384, 16384, 1) << QStringList{"render", "-o", "-", "--fit", "256"}
            << QStringList{"info", "--json"};
    }
    void runningOutOfMemoryIsSaid() {
#ifdef ZORVANE_SANITIZED
        QSKIP("the sanitizers' shadow memory alone is far larger than the limit");
#endif
        QFETCH(QByteArray, file);
        QFETCH(QStringList, args);
        QFETCH(QStringList, within);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("d.zvn"));
        WriteAll(path, file);
        // 20 MiB more than the program takes to start with its libraries (Qt's among them).
        static const qint64 kMemory = StartingAddressSpace() + (qint64{20} << 20);
        // The lighter command goes first: its success shows that the limit leaves room to start
        // and to read this file, so the failure that follows comes from what the heavier command
        // needs. The limit is static, so the slow search for it is made once and not for each row.
        QCOMPARE(Run(within + QStringList{path}, {}, {}, 0, kMemory).exitCode, 0);
        const SRun run = Run(args + QStringList{path}, {}, {}, 0, kMemory);
        QCOMPARE(run.exitCode, 1);
        QCOMPARE(run.out, QByteArray());
        QCOMPARE(run.err, "zorvane-cli: " + path.toLocal8Bit() + ": Not enough memory to open the document.\n");
    }

    // A FIFO named on the command line, or a link to one, is refused before anything waits for a
    // writer (a file manager's thumbnailer runs on whatever it shows); a device is read as asked.
    void namedFifosAreRefusedAtOnce_data() {
        // The %1 is replaced by the path in the test, since the folder does not exist yet when the
        // rows are made.
        QTest::addColumn<QStringList>("args"); // %1: the file
        QTest::newRow("info") << QStringList{"info", "%1"};
        QTest::newRow("info --json") << QStringList{"info", "--json", "%1"};
        QTest::newRow("render --fit") << QStringList{"render", "--fit", "256", "%1", "-o", "-"};
        QTest::newRow("export") << QStringList{"export", "%1"};
        QTest::newRow("import") << QStringList{"import", "%1", "-o", "-"};
    }
    void namedFifosAreRefusedAtOnce() {
        QFETCH(QStringList, args);
        QTemporaryDir dir;
        const QString fifo = dir.filePath(QStringLiteral("pipe.zvn"));
        const QString link = dir.filePath(QStringLiteral("link.zvn"));
        QVERIFY(ZorvaneTest::MakeFifo(fifo));
        QVERIFY(QFile::link(fifo, link));
        for (const QString& path : {fifo, link}) {
            // Works on a copy, because args must keep its %1 for the next path and for the device
            // after the loop.
            QStringList withPath = args;
            withPath.replaceInStrings(QStringLiteral("%1"), path);
            // Opening a FIFO to read blocks until something opens it to write, so the watch is set
            // up before the command starts and asked as soon as it ends. It watches the FIFO
            // itself in both rounds, also when the command is given the link.
            ZorvaneTest::CFifoWatch watch(fifo);
            const SRun run = Run(withPath);
            QVERIFY2(!watch.Stop(), "the command waited for a writer");
            QCOMPARE(run.exitCode, 1);
            QCOMPARE(run.out, QByteArray());
            // The message names the path as given, so for the link it is the link's name and not
            // the FIFO's.
            QCOMPARE(run.err, "zorvane-cli: " + path.toLocal8Bit() + " is not a regular file.\n");
        }
        // A device is no regular file either, but it must not be refused. Only the two info rows
        // are run on it; reading /dev/null ends at once and gives no bytes.
        args.replaceInStrings(QStringLiteral("%1"), QStringLiteral("/dev/null"));
        if (args.first() == QStringLiteral("info")) // an empty file is an empty drawing
            QCOMPARE(Run(args).exitCode, 0);
    }

    // The file named is a good one, so a failure can come only from the command line. Messages are
    // given in part, enough to tell which check answered.
    void wrongCommandLinesExitWithUsage_data() {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QByteArray>("message");
        const QString file = DataPath(QStringLiteral("worked_example.zvn"));
        QTest::newRow("nothing") << QStringList{} << QByteArray("no command");
        QTest::newRow("unknown command") << QStringList{"show", file} << QByteArray("unknown command 'show'");
        QTest::newRow("no file") << QStringList{"info"} << QByteArray("needs a file");
        QTest::newRow("two files") << QStringList{"export", file, file} << QByteArray("unexpected");
        QTest::newRow("unknown option") << QStringList{"info", file, "--fast"} << QByteArray("--fast");
        QTest::newRow("option of another command") << QStringList{"export", file, "--json"} << QByteArray("--json");
        QTest::newRow("--size outside import") << QStringList{"render", file, "--size", "8x8"} << QByteArray("--size");
        QTest::newRow("-o without its value") << QStringList{"export", file, "-o"} << QByteArray("needs a value");
        QTest::newRow("cell width 0") << QStringList{"export", file, "--cell", "0x16"} << QByteArray("at least 1");
        QTest::newRow("cell height 0") << QStringList{"render", file, "--cell=8x0"} << QByteArray("at least 1");
        // The value begins with a dash, yet it must be taken as the value of --cell and refused
        // for its form, not reported as an unknown option.
        QTest::newRow("negative cell") << QStringList{"export", file, "--cell", "-8x16"} << QByteArray("WxH");
        QTest::newRow("size 0x0") << QStringList{"import", file, "--size", "0x0"} << QByteArray("at least 1");
        QTest::newRow("not a size") << QStringList{"export", file, "--cell", "8by16"} << QByteArray("WxH");
        QTest::newRow("scale 0") << QStringList{"render", file, "--scale", "0"} << QByteArray("from 1 to 8");
        QTest::newRow("scale 9") << QStringList{"render", file, "--scale=9"} << QByteArray("from 1 to 8");
        QTest::newRow("scale 1.5") << QStringList{"render", file, "--scale", "1.5"} << QByteArray("whole number");
        QTest::newRow("scale outside render") << QStringList{"export", file, "--scale", "2"} << QByteArray("--scale");
        QTest::newRow("scale and fit") << QStringList{"render", file, "--scale", "2", "--fit", "64"}
                                       << QByteArray("cannot be used together");
        // 2147483648 is 2^31, one more than the largest cell size that the import rows use
        // successfully.
        QTest::newRow("size past 32 bits")
            << QStringList{"export", file, "--cell", "2147483648x1"} << QByteArray("too large");
    }
    // Exit code 2 is kept for wrong command lines and 1 for work that failed, so scripts can tell
    // them apart. The usage text belongs on the error stream, leaving standard output empty.
    void wrongCommandLinesExitWithUsage() {
        QFETCH(QStringList, args);
        QFETCH(QByteArray, message);
        const SRun run = Run(args);
        QCOMPARE(run.exitCode, 2);
        QCOMPARE(run.out, QByteArray());
        QVERIFY2(run.err.startsWith("zorvane-cli: ") && run.err.contains(message), run.err.constData());
        QVERIFY(run.err.contains("Usage: zorvane-cli info FILE [--json]\n"));
    }

    void helpAndVersion() {
        const SRun help = Run({"--help"});
        QCOMPARE(help.exitCode, 0);
        for (const char* text : {"info FILE", "export FILE", "import TEXT", "render FILE", "--cell WxH", "--no-grid"})
            QVERIFY2(help.out.contains(text), text);
        // Help after a command gives the same text, and without a file being named, so it must be
        // answered before the arguments are checked.
        QCOMPARE(Run({"render", "--help"}).out, help.out);
        const SRun version = Run({"--version"});
        QCOMPARE(version.exitCode, 0);
        QCOMPARE(version.out, QByteArray("zorvane-cli 3.0\n"));
    }

    void outputsReplaceOrStayWhole() {
        QTemporaryDir dir;
        const QString worked = DataPath(QStringLiteral("worked_example.zvn"));
        // A drawing named like its own output is not overwritten by default.
        const QString drawing = dir.filePath(QStringLiteral("d.zvn"));
        WriteAll(drawing, ReadAll(worked));
        // The default output is the input's name with the ending .zvn, which here is the input
        // itself. This counts as a wrong command line, asking for -o, and the file must stay as it
        // is.
        const SRun self = Run({"import", drawing});
        QCOMPARE(self.exitCode, 2);
        QVERIFY(self.err.contains("-o") && self.err.contains("Usage:"));
        // Standard input has no name from which an output name could be made, so -o is required
        // here too.
        QCOMPARE(Run({"import", "-"}, "ab\n", dir.path()).exitCode, 2);
        QCOMPARE(ReadAll(drawing), ReadAll(worked));

        // A refused file leaves the old output alone, and no temporary file behind.
        const QString png = dir.filePath(QStringLiteral("d.png"));
        WriteAll(png, "the old picture");
        QCOMPARE(Run({"render", DataPath(QStringLiteral("cut_in_payload.zvn")), "-o", png}).exitCode, 1);
        QCOMPARE(ReadAll(png), QByteArray("the old picture"));
        // Only d.zvn and d.png may be present, so neither the refused imports nor the failed
        // render left a file behind.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 2);

        // A folder that does not exist: the file error's text, nothing made.
        const QString nowhere = dir.filePath(QStringLiteral("no/such/folder/out.txt"));
        const SRun run = Run({"export", worked, "-o", nowhere});
        QCOMPARE(run.exitCode, 1);
        QCOMPARE(run.err, "zorvane-cli: " + nowhere.toLocal8Bit() + " was not found.\n");

        // A symbolic link keeps pointing at its file, which gets the new content.
        const QString target = dir.filePath(QStringLiteral("target.txt"));
        WriteAll(target, "old");
        QVERIFY(QFile::link(target, dir.filePath(QStringLiteral("link.txt"))));
        // Replacing the output by renaming a new file over it would turn the link into a plain
        // file and leave the target old, so both the link and the target's content are checked
        // afterwards.
        QCOMPARE(Run({"export", worked, "-o", dir.filePath("link.txt")}).exitCode, 0);
        QVERIFY(QFileInfo(dir.filePath(QStringLiteral("link.txt"))).isSymLink());
        QCOMPARE(ReadAll(target), ExpectedText(50, 13, {{1, 1, 'a'}, {2, 1, 'b'}}));
    }
};

// This macro makes a main without an application object. A test added here that needs one, for
// widgets for example, would need another of Qt Test's main macros.
QTEST_APPLESS_MAIN(TestCli)
#include "tst_cli.moc"

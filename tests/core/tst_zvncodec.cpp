/*
 * Pins the .zvn format to fixture files in both directions. Golden loads a fixture and Expected
 * builds the drawing it stands for; reading the one must give the other, and for the files the
 * program itself writes, Written must give back the same bytes. Further slots check that damaged
 * or cut files are refused with the right error and no records, that each error leads to its
 * message, and that reading and writing by path report failures and replace whole files.
 */
#include "DataPath.h"
#include "core/DefaultCanvas.h"
#include "core/DocumentError.h"
#include "core/ZvnCodec.h"
#include "core/ZvnFile.h"

#include <QtTest>

#include <cerrno>
#include <climits>
#include <sys/stat.h>
#include <vector>

// Needed to carry the two enums in QTest data columns.
Q_DECLARE_METATYPE(EZvnError)
Q_DECLARE_METATYPE(EFileError)

namespace {

using ZorvaneTest::DataPath;

// A missing fixture ends the whole program, so callers use the bytes without checking for a failed
// load.
QByteArray Golden(const QString& name) {
    QFile file(DataPath(name));
    if (!file.open(QIODevice::ReadOnly))
        qFatal("missing fixture %s", qPrintable(name));
    return file.readAll();
}

// The span only looks into the array, which must outlive it. Passing Span(Golden(file)) straight
// to ReadZvn works because the temporary lives until the call has returned.
std::span<const unsigned char> Span(const QByteArray& bytes) {
    return {reinterpret_cast<const unsigned char*>(bytes.constData()), static_cast<std::size_t>(bytes.size())};
}

// A failed write gives an empty array, which matches no fixture it is compared with: even a
// drawing without records takes 10 bytes.
QByteArray Written(const CDrawing& drawing) {
    std::vector<unsigned char> out;
    if (WriteZvn(drawing, out) != EZvnError::None)
        return {};
    return QByteArray(reinterpret_cast<const char*>(out.data()), static_cast<qsizetype>(out.size()));
}

// Copies the records in their stored order, so comparing two results checks order and duplicates
// too.
std::vector<CDrawPos> Records(const CDrawing& d) { return {d.Records().begin(), d.Records().end()}; }

// The drawings the good fixtures hold, made the way the program makes them.
CDrawing Grid(int n) {
    // Lays records out 50 to a row, with characters running from '!' to '~' and starting over:
    // number 50 is at (0, 16) with 0x21 + 50 = 'S', number 94 is '!' again. From number 650 on
    // they lie below the 208-pixel canvas, which the format has to keep all the same.
    CDrawing d(400, 208);
    for (int i = 0; i < n; ++i)
        d.AddDrawPos(8 * (i % 50), 16 * (i / 50), static_cast<char>(0x21 + i % 94));
    return d;
}

// A name without a branch here falls through to the empty 400 x 208 drawing, so a new fixture with
// other contents needs its own branch.
CDrawing Expected(const QString& name) {
    // These three files differ in their encoding only and hold the same drawing.
    if (name == u"worked_example.zvn" || name == u"trailing_bytes.zvn" || name == u"long_tag_class.zvn") {
        CDrawing d(400, 208);
        d.AddDrawPos(8, 16, 'a');
        d.AddDrawPos(16, 16, 'b');
        return d;
    }
    if (name == u"two_class_descriptions.zvn") {
        CDrawing d = Expected(QStringLiteral("worked_example.zvn"));
        d.AddDrawPos(24, 16, 'c');
        return d;
    }
    // The two grids stand on either side of the switch from the 16-bit to the 32-bit record count.
    if (name == u"count_65534.zvn")
        return Grid(65534);
    if (name == u"count_65535.zvn")
        return Grid(65535);
    if (name == u"negative_and_high_bytes.zvn") {
        // Width, height and positions are kept as plain signed numbers, so even a negative canvas
        // and the ends of the int range must survive. The casts are there because 0x80 and above
        // do not fit a signed char.
        CDrawing d(-1, INT_MAX);
        d.AddDrawPos(-8, -16, static_cast<char>(0x80));
        d.AddDrawPos(INT_MIN, INT_MAX, static_cast<char>(0xFF));
        d.AddDrawPos(0, -1, '\0');
        d.AddDrawPos(12, 34, static_cast<char>(0xA9));
        return d;
    }
    // A file of no bytes is a valid, empty document rather than a damaged one, and so has no size
    // of its own.
    if (name == u"zero_length.zvn")
        return CDrawing(kDefaultCanvasWidth, kDefaultCanvasHeight);
    return CDrawing(400, 208); // empty_400x208.zvn
}

// A failed check returns from this helper only: the test is marked as failed, but its caller runs
// on. Size and count come first because QCOMPARE prints the two values, which tells more than the
// plain yes or no for the records.
void CompareDrawings(const CDrawing& actual, const CDrawing& expected) {
    QCOMPARE(actual.GetWidth(), expected.GetWidth());
    QCOMPARE(actual.GetHeight(), expected.GetHeight());
    QCOMPARE(actual.GetDrawPosCount(), expected.GetDrawPosCount());
    QVERIFY(Records(actual) == Records(expected));
}

} // namespace

class TestZvnCodec : public QObject {
    Q_OBJECT
private slots:
    void workedExampleByteForByte() {
        const QByteArray bytes = Golden(QStringLiteral("worked_example.zvn"));
        // Width, height and count take 10 bytes, and the description of the class ends at byte 24,
        // which leaves 20 bytes for the two records.
        QCOMPARE(bytes.size(), 44);
        // Writing is compared with the file, not just with what the reader makes of it: a mistake
        // shared by reader and writer would survive a round trip unseen.
        QCOMPARE(Written(Expected(QStringLiteral("worked_example.zvn"))), bytes);
        const SZvnRead read = ReadZvn(Span(bytes));
        QVERIFY(read);
        QCOMPARE(read.drawing.GetWidth(), 400);
        QCOMPARE(read.drawing.GetHeight(), 208);
        QCOMPARE(read.drawing.GetDrawPosCount(), std::size_t{2});
        QVERIFY(std::vector<CDrawPos>(read.drawing.Records().begin(), read.drawing.Records().end()) ==
                (std::vector<CDrawPos>{{8, 16, 'a'}, {16, 16, 'b'}}));
        // The indexes of a drawing just read answer like those of one drawn by hand.
        QVERIFY(read.drawing.IsCharAt(16, 16, 'b'));
        // The position holds a record, but of another character.
        QVERIFY(!read.drawing.IsCharAt(16, 16, 'a'));
        int inTile = 0;
        // The corner at (8, 16) lies in this area; the one at (16, 16) is past its right edge at
        // 12.
        read.drawing.ForEachCornerIn(0, 0, 12, 20, [&](const CDrawPos&) { ++inTile; });
        QCOMPARE(inTile, 1);
        // A second read, so that the removal works on a drawing straight from a file and must keep
        // its position lookup and its count in step.
        SZvnRead edited = ReadZvn(Span(bytes));
        QVERIFY(edited.drawing.RemoveDrawPos(8, 16));
        QVERIFY(!edited.drawing.IsDrawPosAt(8, 16));
        QCOMPARE(edited.drawing.GetDrawPosCount(), std::size_t{1});
    }

    // Files the program writes: written exactly so, and read back to the same drawing.
    void writtenFilesBothWays_data() {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QByteArray>("start"); // the bytes the file must begin with
        // Numbers are stored with the low byte first: 400 is 0x190, so 90 01 00 00, then 208 as d0
        // 00 00 00 and a 16-bit count of 0.
        QTest::newRow("empty") << "empty_400x208.zvn" << QByteArray::fromHex("90010000d00000000000");
        // fe ff is the count 65534, the largest that fits the short form; the ff ff after it
        // already belongs to the first record.
        QTest::newRow("65534 records, short count")
            << "count_65534.zvn" << QByteArray::fromHex("90010000d0000000feffffff");
        // 0xFFFF in the short count announces a 32-bit count, so 65535 itself needs the long form:
        // ff ff, then ff ff 00 00. The last ff ff opens the first record.
        QTest::newRow("65535 records, long count")
            << "count_65535.zvn" << QByteArray::fromHex("90010000d0000000ffffffff0000ffff");
        // A width of -1 is ff ff ff ff and INT_MAX is ff ff ff 7f; 04 00 counts the four records.
        QTest::newRow("negative and high bytes")
            << "negative_and_high_bytes.zvn" << QByteArray::fromHex("ffffffffffffff7f0400ffff");
    }
    void writtenFilesBothWays() {
        QFETCH(QString, file);
        QFETCH(QByteArray, start);
        const QByteArray golden = Golden(file);
        // Checks the fixture itself, so a file made anew with the wrong count form is noticed even
        // if the writer agrees with it.
        QVERIFY(golden.startsWith(start));
        const CDrawing expected = Expected(file);
        QCOMPARE(Written(expected), golden);
        const SZvnRead read = ReadZvn(Span(golden));
        QVERIFY(read);
        CompareDrawings(read.drawing, expected);
    }

    // Files of the format the program itself does not write, which still read.
    void otherReadableFiles_data() {
        QTest::addColumn<QString>("file");
        // Reading ends with the last counted record, whatever follows it.
        QTest::newRow("trailing bytes ignored") << "trailing_bytes.zvn";
        QTest::newRow("zero length: empty, default canvas") << "zero_length.zvn";
        QTest::newRow("long tag with bit 31 names class 1") << "long_tag_class.zvn";
        // Classes and objects take their indexes from one sequence, so a second description shifts
        // the indexes of everything after it.
        QTest::newRow("second class description takes an index") << "two_class_descriptions.zvn";
    }
    void otherReadableFiles() {
        QFETCH(QString, file);
        const SZvnRead read = ReadZvn(Span(Golden(file)));
        // Only reading is checked: the writer would encode these drawings differently.
        QCOMPARE(read.error, EZvnError::None);
        CompareDrawings(read.drawing, Expected(file));
    }

    void refusals_data() {
        QTest::addColumn<QString>("file");
        QTest::addColumn<EZvnError>("error");
        // The class name is compared with its case.
        QTest::newRow("class name in lower case") << "bad_class_lowercase.zvn" << EZvnError::BadClass;
        QTest::newRow("schema 2") << "bad_schema_2.zvn" << EZvnError::BadSchema;
        QTest::newRow("class name of 64 bytes") << "bad_class_name_64.zvn" << EZvnError::BadClass;
        QTest::newRow("class name past the end") << "bad_class_name_past_end.zvn" << EZvnError::BadClass;
        // The tag 0x8000 has the class bit set but index 0, which belongs to no class.
        QTest::newRow("class index 0") << "bad_index_0x8000.zvn" << EZvnError::BadIndex;
        // An index already given out is still refused when it belongs to an object instead of a
        // class.
        QTest::newRow("class index of an object") << "bad_index_not_a_class.zvn" << EZvnError::BadIndex;
        QTest::newRow("null reference") << "null_reference.zvn" << EZvnError::NullReference;
        QTest::newRow("reference to an earlier object") << "object_reference.zvn" << EZvnError::ObjectReference;
        QTest::newRow("long reference to an earlier object") << "long_tag_reference.zvn" << EZvnError::ObjectReference;
        QTest::newRow("cut in the header") << "cut_in_header.zvn" << EZvnError::EndOfFile;
        QTest::newRow("cut in a payload") << "cut_in_payload.zvn" << EZvnError::EndOfFile;
        QTest::newRow("count larger than the records") << "count_larger_than_records.zvn" << EZvnError::EndOfFile;
        // Must fail on the bytes, not on an attempt to make room for a billion records.
        QTest::newRow("a billion records in 30 bytes") << "huge_count_30_bytes.zvn" << EZvnError::EndOfFile;
    }
    void refusals() {
        QFETCH(QString, file);
        QFETCH(EZvnError, error);
        const SZvnRead read = ReadZvn(Span(Golden(file)));
        QCOMPARE(read.error, error);
        // Records read before the damage are dropped, so a caller never gets half a drawing.
        QCOMPARE(read.drawing.GetDrawPosCount(), std::size_t{0});
        // The different causes in this table share one message, without the path; only the error
        // code tells them apart.
        QCOMPARE(DocErrorMessage(SDocError::FromRead(read.error), "/any/path.zvn"),
                 std::string("Unexpected file format."));
    }

    void everyTruncationOfAFileIsRefused() {
        const QByteArray whole = Golden(QStringLiteral("negative_and_high_bytes.zvn"));
        // Before the name come the 10 bytes of width, height and count and 6 bytes that open the
        // class description.
        constexpr qsizetype nameStart = 16;
        // A cut at n keeps the bytes 0 to n - 1. From 16 to 23 the name is incomplete; at 24 it is
        // whole and the record's own data is missing.
        constexpr qsizetype nameEnd = nameStart + 8;
        // Starts at 1 because a file of no bytes is valid.
        for (qsizetype n = 1; n < whole.size(); ++n) {
            // A class name cut short is a bad class; any other cut is an end of file.
            const EZvnError expected = n >= nameStart && n < nameEnd ? EZvnError::BadClass : EZvnError::EndOfFile;
            QCOMPARE(ReadZvn(Span(whole.left(n))).error, expected);
        }
    }

    void writingInSmallPiecesGivesTheSameBytes() {
        const CDrawing drawing = Grid(1000);
        const QByteArray whole = Written(drawing);
        CZvnWriter writer(drawing);
        // The full length is known before the first piece is made.
        QCOMPARE(writer.Size(), static_cast<std::uint64_t>(whole.size()));
        QByteArray pieces;
        // A size just above kMinChunk keeps the pieces short and does not line them up with round
        // sizes. Only as many bytes as Fill returns are appended, since the rest of the buffer may
        // hold leftovers of an earlier piece.
        unsigned char buffer[CZvnWriter::kMinChunk + 5];
        while (!writer.Done())
            pieces.append(reinterpret_cast<const char*>(buffer),
                          static_cast<qsizetype>(writer.Fill(buffer, sizeof buffer)));
        QCOMPARE(pieces, whole);
    }

    // The texts are compared to the letter, with the path put in as given. The seek message is the
    // one that ends without a full stop.
    void messages_data() {
        QTest::addColumn<EFileError>("kind");
        QTest::addColumn<QString>("text");
        QTest::newRow("generic") << EFileError::Generic << "An unknown error occurred while accessing /d/a.zvn.";
        QTest::newRow("not found") << EFileError::FileNotFound << "/d/a.zvn was not found.";
        QTest::newRow("bad path") << EFileError::BadPath << "/d/a.zvn contains an invalid path.";
        QTest::newRow("too many") << EFileError::TooManyOpenFiles
                                  << "/d/a.zvn could not be opened because there are too many open files.";
        QTest::newRow("denied") << EFileError::AccessDenied << "Access to /d/a.zvn was denied.";
        QTest::newRow("handle") << EFileError::InvalidFile << "An invalid file handle was associated with /d/a.zvn.";
        QTest::newRow("dir full") << EFileError::DirectoryFull
                                  << "/d/a.zvn could not be created because the directory is full.";
        QTest::newRow("seek") << EFileError::BadSeek << "Seek failed on /d/a.zvn";
        QTest::newRow("io") << EFileError::HardIO << "A hardware I/O error was reported while accessing /d/a.zvn.";
        QTest::newRow("sharing") << EFileError::SharingViolation
                                 << "A sharing violation occurred while accessing /d/a.zvn.";
        QTest::newRow("locking") << EFileError::LockViolation
                                 << "A locking violation occurred while accessing /d/a.zvn.";
        QTest::newRow("disk full") << EFileError::DiskFull << "Disk full while accessing /d/a.zvn.";
        QTest::newRow("past end") << EFileError::EndOfFile << "An attempt was made to access /d/a.zvn past its end.";
        QTest::newRow("folder") << EFileError::IsFolder << "/d/a.zvn is a folder.";
        QTest::newRow("not regular") << EFileError::NotRegular << "/d/a.zvn is not a regular file.";
        QTest::newRow("no memory") << EFileError::NoMemory << "Not enough memory to work with /d/a.zvn.";
    }
    void messages() {
        QFETCH(EFileError, kind);
        QFETCH(QString, text);
        QCOMPARE(QString::fromStdString(DocErrorMessage(SDocError::FromFile(kind), "/d/a.zvn")), text);
    }

    void otherFailureMessages() {
        // Running out of memory says nothing about the file, so it must not be reported as an
        // unexpected format.
        QCOMPARE(DocErrorMessage(SDocError::FromRead(EZvnError::NoMemory), "p"),
                 std::string("Not enough memory to open the document."));
        QCOMPARE(DocErrorMessage(SDocError::FromWrite(EZvnError::NoMemory), "p"),
                 std::string("Failed to save document."));
        // System error numbers end in the same texts as the file errors above: ENOSPC reads like
        // DiskFull.
        QCOMPARE(DocErrorMessage(SDocError::FromErrno(ENOSPC), "p"), std::string("Disk full while accessing p."));
        QCOMPARE(DocErrorMessage(SDocError::FromErrno(EACCES), "p"), std::string("Access to p was denied."));
        QCOMPARE(DocErrorMessage(SDocError::FromErrno(EMFILE), "p"),
                 std::string("p could not be opened because there are too many open files."));
        // What is true of the file, not a denial: a folder, a socket, and memory that ran out.
        QCOMPARE(DocErrorMessage(SDocError::FromErrno(EISDIR), "p"), std::string("p is a folder."));
        // On Linux, opening a socket by its path fails with ENXIO.
        QCOMPARE(DocErrorMessage(SDocError::FromErrno(ENXIO), "p"), std::string("p is not a regular file."));
        QCOMPARE(DocErrorMessage(SDocError::FromErrno(ENOMEM), "p"), std::string("Not enough memory to work with p."));
    }

    void readingFilesByPath() {
        const SZvnFileRead good = ReadZvnFile(DataPath(QStringLiteral("worked_example.zvn")).toStdString());
        QVERIFY(good);
        CompareDrawings(good.drawing, Expected(QStringLiteral("worked_example.zvn")));

        QTemporaryDir dir;
        // The folder has just been created, so this name cannot exist in it.
        const std::string missing = (dir.path() + QStringLiteral("/missing.zvn")).toStdString();
        QCOMPARE(DocErrorMessage(ReadZvnFile(missing).error, missing), missing + " was not found.");
        const std::string folder = dir.path().toStdString();
        QCOMPARE(DocErrorMessage(ReadZvnFile(folder).error, folder), folder + " is a folder.");
        // Errors in the contents come back through the same result as errors with the path.
        const std::string bad = DataPath(QStringLiteral("bad_schema_2.zvn")).toStdString();
        QCOMPARE(DocErrorMessage(ReadZvnFile(bad).error, bad), std::string("Unexpected file format."));
    }

    void writingFilesByPathReplacesWholeFiles() {
        QTemporaryDir dir;
        const QString path = dir.path() + QStringLiteral("/drawing.zvn");
        {
            // The inner block closes the file, so its bytes are on disk before it is replaced.
            QFile old(path);
            QVERIFY(old.open(QIODevice::WriteOnly));
            // 54 bytes against the 44 of the new drawing: writing over them without cutting the
            // file would leave 10 old bytes at the end.
            old.write("an older, longer file that must be replaced as a whole");
        }
        // Readable by the group but not by others, so a replacement made with the common default
        // of 0644 would show.
        QVERIFY(::chmod(QFile::encodeName(path).constData(), 0640) == 0);
        // The returned error converts to true on failure, hence the negation.
        QVERIFY(!WriteZvnFile(path.toStdString(), Expected(QStringLiteral("worked_example.zvn"))));
        QFile written(path);
        QVERIFY(written.open(QIODevice::ReadOnly));
        QCOMPARE(written.readAll(), Golden(QStringLiteral("worked_example.zvn")));
        // Of these three bits 0640 has the group's read bit alone, so the old permissions must
        // have carried over to the new file.
        QCOMPARE(written.permissions() & (QFile::ReadGroup | QFile::WriteGroup | QFile::ReadOther), QFile::ReadGroup);
        // Hidden files are listed as well, to catch a temporary file left beside the drawing.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("drawing.zvn")});

        // Missing folders are not created, and the message names the file asked for, not the
        // folder.
        const std::string nowhere = (dir.path() + QStringLiteral("/no/such/folder.zvn")).toStdString();
        QCOMPARE(DocErrorMessage(WriteZvnFile(nowhere, CDrawing(1, 1)), nowhere), nowhere + " was not found.");
    }
};

QTEST_APPLESS_MAIN(TestZvnCodec)
#include "tst_zvncodec.moc"

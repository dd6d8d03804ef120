/*
 * Checks the text export of a drawing byte for byte. Most cases go through bytes(): MakeDrawing
 * turns a row's records into a drawing, Export runs the export on it, and Expected builds the
 * wanted text on its own from a grid size and the cells to be filled. The remaining slots pin one
 * file written out by hand, the refused requests with their error codes, the exact byte limit and
 * the size computed for the largest canvas.
 */
#include "core/TextExport.h"

#include <QtTest>

#include <string>
#include <tuple>
#include <vector>

namespace {

struct SRecord {
    int x;
    int y;
    char ch;
};

CDrawing MakeDrawing(int width, int height, const std::vector<SRecord>& records) {
    CDrawing drawing(width, height);
    for (const auto& r : records)
        drawing.AddDrawPos(r.x, r.y, r.ch);
    return drawing;
}

// The expected file: rows lines of cols spaces with CR LF, then the given cells set.
QByteArray Expected(int cols, int rows, const std::vector<std::tuple<int, int, char>>& cells) {
    // A row takes cols + 2 bytes, so with 50 columns the cell (2, 1) sits at 1 * 52 + 2 = 54. A
    // column of cols or more would overwrite the line end, so the cells given must lie inside the
    // grid.
    QByteArray line(cols, ' ');
    line.append("\r\n");
    QByteArray text = line.repeated(rows);
    for (const auto& [col, row, ch] : cells)
        text[row * (cols + 2) + col] = ch;
    return text;
}

QByteArray Export(const CDrawing& drawing, int cellWidth, int cellHeight) {
    const auto result = TextExport::Build(drawing, cellWidth, cellHeight);
    // A refusal needs a marker of its own: an empty array is a valid export, expected by the rows
    // with no lines.
    if (!result)
        return QByteArray("<refused>");
    // The size is passed along because the text may hold any byte, a zero included.
    return QByteArray(result.text.data(), static_cast<qsizetype>(result.text.size()));
}

} // namespace

using Cells = std::vector<std::tuple<int, int, char>>;
using Records = std::vector<SRecord>;
// Both types are declared through an alias, since the commas inside the tuple type would split the
// macro's arguments.
Q_DECLARE_METATYPE(Records)
Q_DECLARE_METATYPE(Cells)

class TestTextExport : public QObject {
    Q_OBJECT
private slots:
    void bytes_data() {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("height");
        QTest::addColumn<int>("cellWidth");
        QTest::addColumn<int>("cellHeight");
        QTest::addColumn<Records>("records");
        QTest::addColumn<int>("cols");
        QTest::addColumn<int>("rows");
        QTest::addColumn<Cells>("cells");

        // A pixel position divided by the cell size gives the cell: (16, 16) with cells of 8 x 16
        // is column 2, row 1.
        QTest::newRow("two characters on the second line")
            << 400 << 208 << 8 << 16 << Records{{8, 16, 'a'}, {16, 16, 'b'}} << 50 << 13
            << Cells{{1, 1, 'a'}, {2, 1, 'b'}};
        QTest::newRow("empty drawing") << 400 << 208 << 8 << 16 << Records{} << 50 << 13 << Cells{};
        QTest::newRow("later record at one position wins")
            << 400 << 208 << 8 << 16 << Records{{8, 16, 'a'}, {8, 16, 'b'}} << 50 << 13 << Cells{{1, 1, 'b'}};
        // 403 / 8 leaves 50 whole columns and 210 / 16 leaves 13 rows. So x = 400 (column 50) and
        // y = 208 (row 13) fall outside, while (392, 192) is the last cell, (49, 12).
        QTest::newRow("strips past the last whole cell are left out")
            << 403 << 210 << 8 << 16 << Records{{400, 0, 'x'}, {0, 208, 'y'}, {392, 192, 'z'}, {0, 0, 'w'}} << 50 << 13
            << Cells{{49, 12, 'z'}, {0, 0, 'w'}};
        // 16 / 16 and 24 / 16 are both column 1. In row 2 the winner is 'd', added last although
        // it lies further left: the order of adding decides, not the position.
        QTest::newRow("wider cells: the later of two records in one cell wins")
            << 400 << 208 << 16 << 16 << Records{{16, 16, 'a'}, {24, 16, 'b'}, {24, 32, 'c'}, {16, 32, 'd'}} << 25 << 13
            << Cells{{1, 1, 'b'}, {1, 2, 'd'}};
        // No columns still means 13 lines of CR LF, 26 bytes.
        QTest::newRow("canvas narrower than a cell: bare line ends")
            << 7 << 208 << 8 << 16 << Records{{0, 0, 'a'}} << 0 << 13 << Cells{};
        QTest::newRow("canvas lower than a cell: nothing")
            << 400 << 15 << 8 << 16 << Records{{0, 0, 'a'}} << 50 << 0 << Cells{};
        QTest::newRow("negative canvas size: nothing") << -400 << -208 << 8 << 16 << Records{} << 0 << 0 << Cells{};
        // -8 / 8 is -1, a whole cell outside. The smallest int is written as a difference because
        // its digits alone do not fit an int literal.
        QTest::newRow("cells left of or above the canvas are left out")
            << 400 << 208 << 8 << 16 << Records{{-8, 0, 'a'}, {0, -16, 'b'}, {-2147483647 - 1, 16, 'c'}} << 50 << 13
            << Cells{};
        // Integer division rounds toward zero, so -7 / 8 and -15 / 16 are 0 and these records stay
        // in, unlike -8 and -16 above.
        QTest::newRow("a corner within a cell of the edge truncates into the first cell")
            << 400 << 208 << 8 << 16 << Records{{-7, 16, 'a'}, {8, -15, 'b'}} << 50 << 13
            << Cells{{0, 1, 'a'}, {1, 0, 'b'}};
        QTest::newRow("records far outside are left out")
            << 400 << 208 << 8 << 16 << Records{{2147483647, 0, 'a'}, {0, 2147483647, 'b'}} << 50 << 13 << Cells{};
        QTest::newRow("raw bytes, line feeds and high bytes included")
            << 16 << 16 << 8 << 16 << Records{{0, 0, '\n'}, {8, 0, '\xe9'}} << 2 << 1
            << Cells{{0, 0, '\n'}, {1, 0, '\xe9'}};
        QTest::newRow("one-pixel cells") << 3 << 2 << 1 << 1 << Records{{2, 1, 'q'}} << 3 << 2 << Cells{{2, 1, 'q'}};
    }
    void bytes() {
        QFETCH(int, width);
        QFETCH(int, height);
        QFETCH(int, cellWidth);
        QFETCH(int, cellHeight);
        QFETCH(Records, records);
        QFETCH(int, cols);
        QFETCH(int, rows);
        QFETCH(Cells, cells);
        QCOMPARE(Export(MakeDrawing(width, height, records), cellWidth, cellHeight), Expected(cols, rows, cells));
    }

    // The example file, spelled out byte by byte.
    void exampleFile() {
        const QByteArray text = Export(MakeDrawing(400, 208, {{8, 16, 'a'}, {16, 16, 'b'}}), 8, 16);
        // 13 lines of 50 + 2 bytes.
        QCOMPARE(text.size(), 676);
        const QByteArray blank = QByteArray(50, ' ') + "\r\n";
        QCOMPARE(text.left(52), blank);
        QCOMPARE(text.mid(52, 52), QByteArray(" ab") + QByteArray(47, ' ') + "\r\n");
        QCOMPARE(text.mid(104), blank.repeated(11));
    }

    void refusals_data() {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("height");
        QTest::addColumn<int>("cellWidth");
        QTest::addColumn<int>("cellHeight");
        QTest::addColumn<quint64>("limit");
        QTest::addColumn<int>("error");
        const quint64 none = TextExport::kNoLimit;
        const int oom = int(TextExport::EError::OutOfMemory);
#ifndef ZORVANE_SANITIZED // the sanitizer ends the program on a request it cannot meet, never throws
        QTest::newRow("largest canvas in one-pixel cells") << 2147483647 << 2147483647 << 1 << 1 << none << oom;
#endif
        // This canvas needs 676 bytes, one more than allowed.
        QTest::newRow("just above the limit") << 400 << 208 << 8 << 16 << quint64(675) << oom;
        QTest::newRow("zero cell width") << 400 << 208 << 0 << 16 << none << int(TextExport::EError::BadCellSize);
        QTest::newRow("negative cell height") << 400 << 208 << 8 << -1 << none << int(TextExport::EError::BadCellSize);
    }
    void refusals() {
        QFETCH(int, width);
        QFETCH(int, height);
        QFETCH(int, cellWidth);
        QFETCH(int, cellHeight);
        QFETCH(quint64, limit);
        QFETCH(int, error);
        const auto result = TextExport::Build(CDrawing(width, height), cellWidth, cellHeight, limit);
        QCOMPARE(int(result.error), error);
        // A refused export hands back no partial text.
        QVERIFY(result.text.empty());
    }

    // The limit is inclusive: 676 passes, 675 is refused above.
    void exactlyAtTheLimit() {
        const auto result = TextExport::Build(CDrawing(400, 208), 8, 16, 676);
        QVERIFY(bool(result));
        QCOMPARE(result.text.size(), std::size_t(676));
    }

    // Measure only computes, so no memory is needed. The product is 2^62 - 1, far beyond 32 bits,
    // hence the quint64 operands.
    void largestLayoutDoesNotOverflow() {
        const auto layout = TextExport::Measure(2147483647, 2147483647, 1, 1);
        QVERIFY(layout.has_value());
        QCOMPARE(layout->bytes, quint64(2147483647) * quint64(2147483649));
    }
};

QTEST_APPLESS_MAIN(TestTextExport)
#include "tst_textexport.moc"

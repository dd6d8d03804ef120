/*
 * Checks how records placed at pixel positions in a CDrawing are read back as a block of character
 * cells. One table gives small drawings with the exact text expected, covering empty cells,
 * stacked records and corners off the cell grid. The other test builds large random drawings and
 * requires each cell read to equal the same cell of the text export, so that both follow one rule.
 */
#include "core/CellText.h"
#include "core/TextExport.h"

#include <QtTest>

#include <random>
#include <string>
#include <vector>

namespace {

struct SRecord {
    int x;
    int y;
    char ch;
};

} // namespace

using Records = std::vector<SRecord>;
Q_DECLARE_METATYPE(Records)

class TestCellText : public QObject {
    Q_OBJECT
private slots:
    // Blocks of a drawing in cells of 8 x 16 pixels, read as rows without line ends.
    void read_data() {
        QTest::addColumn<Records>("records");
        QTest::addColumn<int>("column");
        QTest::addColumn<int>("row");
        QTest::addColumn<int>("columns");
        QTest::addColumn<int>("rows");
        QTest::addColumn<QByteArray>("text");
        // In 8 x 16 cells these fall in (1, 1), (2, 1) and (2, 2). The 2 x 2 block from (1, 1) is
        // thus "ab" followed by " c".
        const Records abc{{8, 16, 'a'}, {16, 16, 'b'}, {16, 32, 'c'}};
        QTest::newRow("empty drawing: spaces") << Records{} << 0 << 0 << 3 << 2 << QByteArray("      ");
        QTest::newRow("the block's own cells") << abc << 1 << 1 << 2 << 2 << QByteArray("ab c");
        QTest::newRow("cells beside the block are left out") << abc << 2 << 1 << 1 << 1 << QByteArray("b");
        QTest::newRow("a block below the records") << abc << 0 << 3 << 3 << 1 << QByteArray("   ");
        // (15, 31) is the last pixel of cell (1, 1), so all four records share that cell and only
        // their order counts.
        QTest::newRow("the last record in a cell wins, off the corner too")
            << Records{{8, 16, 'a'}, {15, 31, 'b'}, {8, 16, 'c'}, {9, 17, 'd'}} << 1 << 1 << 1 << 1 << QByteArray("d");
        QTest::newRow("a later record at the corner wins over one inside")
            << Records{{9, 17, 'd'}, {8, 16, 'c'}} << 1 << 1 << 1 << 1 << QByteArray("c");
        // Integer division truncates toward zero: -7 / 8 is 0, so `a` lands in column 0, and -15 /
        // 16 puts `b` in row 0.
        QTest::newRow("a corner within a cell of the edge truncates into the first cell")
            << Records{{-7, 16, 'a'}, {8, -15, 'b'}} << 0 << 0 << 2 << 2 << QByteArray(" ba ");
        // -8 / 8 is -1, a column outside the block, so nothing is read.
        QTest::newRow("a corner a whole cell before the edge is in no cell")
            << Records{{-8, 0, 'a'}, {0, -16, 'b'}} << 0 << 0 << 2 << 2 << QByteArray("    ");
        QTest::newRow("raw bytes") << Records{{0, 0, '\n'}, {8, 0, '\xe9'}} << 0 << 0 << 2 << 1 << QByteArray("\n\xe9");
    }
    void read() {
        QFETCH(Records, records);
        QFETCH(int, column);
        QFETCH(int, row);
        QFETCH(int, columns);
        QFETCH(int, rows);
        QFETCH(QByteArray, text);
        CDrawing drawing(400, 208);
        for (const SRecord& r : records)
            drawing.AddDrawPos(r.x, r.y, r.ch);
        const std::string block = CellText::Read(drawing, 8, 16, column, row, columns, rows);
        QCOMPARE(QByteArray::fromStdString(block), text);
        // Reading a single cell must give the same answer as reading the block around it.
        for (int r = 0; r < rows; ++r)
            for (int c = 0; c < columns; ++c)
                QCOMPARE(CellText::At(drawing, 8, 16, column + c, row + r), text[r * columns + c]);
    }

    // Every block of a random, stacked drawing reads as the same cells of the export: one rule.
    void blocksAgreeWithTheExport_data() {
        QTest::addColumn<int>("cellWidth");
        QTest::addColumn<int>("cellHeight");
        QTest::addColumn<int>("records");
        QTest::newRow("default cells, sparse") << 8 << 16 << 300;
        QTest::newRow("default cells, stacked") << 8 << 16 << 20000;
        QTest::newRow("wide cells off the corners") << 16 << 16 << 5000;
    }
    void blocksAgreeWithTheExport() {
        QFETCH(int, cellWidth);
        QFETCH(int, cellHeight);
        QFETCH(int, records);
        CDrawing drawing(400, 208);
        // A fixed seed repeats the same drawing on each run, so a failure can be reproduced.
        std::mt19937 random(11);
        // Both ranges overshoot the 400 x 208 drawing on either side, which brings in truncated
        // corners as well as records outside all cells.
        std::uniform_int_distribution<int> x(-20, 420);
        std::uniform_int_distribution<int> y(-20, 230);
        std::uniform_int_distribution<int> ch('!', '~');
        for (int i = 0; i < records; ++i) {
            drawing.AddDrawPos(x(random), y(random), static_cast<char>(ch(random)));
            if (i % 7 == 0)
                drawing.RemoveDrawPos(x(random), y(random));
        }
        const auto result = TextExport::Build(drawing, cellWidth, cellHeight);
        QVERIFY(result);
        const int columns = 400 / cellWidth;
        const int rows = 208 / cellHeight;
        const std::string whole = CellText::Read(drawing, cellWidth, cellHeight, 0, 0, columns, rows);
        // A block of 5 columns by 4 rows that starts away from the origin, to catch offsets that a
        // full read would hide.
        const std::string nearCorner = CellText::Read(drawing, cellWidth, cellHeight, 3, 2, 5, 4);
        for (int r = 0; r < rows; ++r)
            for (int c = 0; c < columns; ++c) {
                // Export rows are columns + 2 bytes apart, while Read leaves nothing between rows.
                // With 50 columns, cell (3, 2) is at 107 here and at 103 in whole.
                const char exported = result.text[static_cast<std::size_t>(r * (columns + 2) + c)];
                QCOMPARE(whole[static_cast<std::size_t>(r * columns + c)], exported);
                if (c >= 3 && c < 8 && r >= 2 && r < 6)
                    QCOMPARE(nearCorner[static_cast<std::size_t>((r - 2) * 5 + c - 3)], exported);
            }
    }
};

QTEST_APPLESS_MAIN(TestCellText)
#include "tst_celltext.moc"

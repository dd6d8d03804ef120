/*
 * Checks the geometry behind drawing lines, boxes and fills on a character grid, mostly by
 * comparing it with small text pictures. Qt Test pairs slots by name: one ending in _data fills a
 * table, and the slot without that suffix runs once per row, fetching the columns by their names.
 * For lines and boxes the strokes are rendered onto a blank grid and compared with the picture.
 * For fills the picture is the source instead: its marked cells give both the text to search and
 * the region expected back. No state is kept between cases.
 */
#include "core/CellShapes.h"

#include <QtTest>

#include <string>
#include <vector>

using CellShapes::EBoxStyle;
using CellShapes::SCell;
using CellShapes::SStroke;

// Lets the type travel in a QVariant, which is how the test tables store a column and QFETCH reads
// it back. The macro specialises a Qt template, so it has to stand outside the unnamed namespace.
Q_DECLARE_METATYPE(SCell)
Q_DECLARE_METATYPE(EBoxStyle)

namespace {

// The strokes drawn on a blank grid of the picture's size, one string per row. A cell drawn twice
// or off the grid shows as `!`.
QStringList Render(const std::vector<SStroke>& strokes, const QStringList& like) {
    // Each row takes its own width from the matching row of the picture, so equal results also
    // mean equal sizes.
    QStringList rows;
    for (const QString& row : like)
        rows << QString(row.size(), QLatin1Char(' '));
    for (const SStroke& stroke : strokes) {
        const SCell cell = stroke.cell;
        // The row is checked before it is used to index the grid; the short-circuit order keeps a
        // bad row from reaching rows[cell.row].
        if (cell.row < 0 || cell.row >= rows.size() || cell.column < 0 || cell.column >= rows[cell.row].size())
            return {QStringLiteral("! off the grid")};
        QChar& place = rows[cell.row][cell.column];
        // A blank place means "not drawn yet", so this detects a second stroke only where the
        // first one drew something other than a space.
        place = place == QLatin1Char(' ') ? QLatin1Char(stroke.ch) : QLatin1Char('!');
    }
    return rows;
}

// The cells of a picture's text that are marked `x`, row by row.
std::vector<SCell> Marked(const QStringList& picture) {
    // Cells are gathered top to bottom and left to right. The fill test compares whole vectors, so
    // this order is required of FillRegion too.
    std::vector<SCell> cells;
    for (int row = 0; row < picture.size(); ++row)
        for (int column = 0; column < picture[row].size(); ++column)
            if (picture[row][column] == QLatin1Char('x'))
                cells.push_back({column, row});
    return cells;
}

} // namespace

class TestCellShapes : public QObject {
    Q_OBJECT
private slots:
    void line_data() {
        QTest::addColumn<SCell>("from");
        QTest::addColumn<SCell>("to");
        QTest::addColumn<QStringList>("picture");
        QTest::newRow("along a row") << SCell{1, 1} << SCell{5, 1} << QStringList{"       ", " ----- ", "       "};
        QTest::newRow("along a column") << SCell{1, 0} << SCell{1, 3} << QStringList{" | ", " | ", " | ", " | "};
        QTest::newRow("down to the right")
            << SCell{0, 0} << SCell{3, 3} << QStringList{"\\   ", " \\  ", "  \\ ", "   \\"};
        QTest::newRow("up to the right") << SCell{0, 3} << SCell{3, 0} << QStringList{"   /", "  / ", " /  ", "/   "};
        // The longer side sets the length: 8 columns across give 9 cells, one per column. The
        // joining character is the last cell of a run, just before the row changes, here at
        // columns 1 and 5.
        QTest::newRow("shallow: runs of - joined by \\")
            << SCell{0, 0} << SCell{8, 2} << QStringList{"-\\       ", "  ---\\   ", "      ---"};
        QTest::newRow("shallow rising: runs of - joined by /")
            << SCell{0, 2} << SCell{8, 0} << QStringList{"      ---", "  ---/   ", "-/       "};
        // Here rows are the longer side, so there is one cell in each of the 6 rows, and the
        // joining character ends a run before the column changes.
        QTest::newRow("steep: runs of | joined by \\")
            << SCell{0, 0} << SCell{2, 5} << QStringList{"|  ", "\\  ", " | ", " \\ ", "  |", "  |"};
        // With no direction to go by, the single cell is drawn as part of a row.
        QTest::newRow("one cell") << SCell{1, 0} << SCell{1, 0} << QStringList{" - "};
    }
    void line() {
        QFETCH(SCell, from);
        QFETCH(SCell, to);
        QFETCH(QStringList, picture);
        // The picture serves twice, as the size of the grid and as the expected result, so a cell
        // drawn twice fails through its `!`.
        QCOMPARE(Render(CellShapes::Line(from, to), picture), picture);
        // The line does not depend on the end the drag began at.
        QCOMPARE(Render(CellShapes::Line(to, from), picture), picture);
    }

    // A long line at any angle: no gaps, one cell per step of its longer side, its own ends.
    void longLineIsUnbroken_data() {
        QTest::addColumn<SCell>("from");
        QTest::addColumn<SCell>("to");
        // 1000 columns against 293 rows, so 1001 cells are expected.
        QTest::newRow("shallow") << SCell{-3, 7} << SCell{997, 300};
        QTest::newRow("steep, leftwards") << SCell{500, -20} << SCell{13, 4000};
        // Starts at the largest 32-bit column, where arithmetic that steps one past the end or
        // adds to the column would overflow.
        QTest::newRow("at the ends of the cell range") << SCell{2147483647, 0} << SCell{2147482647, 10};
    }
    void longLineIsUnbroken() {
        QFETCH(SCell, from);
        QFETCH(SCell, to);
        const std::vector<SStroke> line = CellShapes::Line(from, to, '*');
        // One operand is widened before subtracting, so the distance is computed in 64 bits and
        // cannot overflow even for cells at opposite ends of the range.
        const qint64 dx = std::abs(qint64{to.column} - from.column);
        const qint64 dy = std::abs(qint64{to.row} - from.row);
        QCOMPARE(qint64(line.size()), std::max(dx, dy) + 1);
        // Either end may come first, so a caller cannot take the order of the strokes as the
        // direction of the drag.
        QVERIFY(line.front().cell == from || line.front().cell == to);
        QVERIFY(line.back().cell == from || line.back().cell == to);
        for (std::size_t i = 1; i < line.size(); ++i) {
            QVERIFY(std::abs(qint64{line[i].cell.column} - line[i - 1].cell.column) <= 1);
            QVERIFY(std::abs(qint64{line[i].cell.row} - line[i - 1].cell.row) <= 1);
            QCOMPARE(line[i].ch, '*');
        }
    }

    void constrain_data() {
        QTest::addColumn<SCell>("to");
        QTest::addColumn<SCell>("constrained");
        // From (10, 10).
        QTest::newRow("nearly along the row") << SCell{20, 13} << SCell{20, 10};
        QTest::newRow("nearly along the row, leftwards") << SCell{0, 6} << SCell{0, 10};
        QTest::newRow("nearly upright") << SCell{12, 0} << SCell{10, 0};
        // On a diagonal the expected length is the mean of the two distances: 6 across and 4 down
        // give 5, hence (15, 15).
        QTest::newRow("nearly diagonal, down right") << SCell{16, 14} << SCell{15, 15};
        QTest::newRow("nearly diagonal, up left") << SCell{5, 3} << SCell{4, 4};
        QTest::newRow("nearly diagonal, down left") << SCell{4, 16} << SCell{4, 16};
        // The slope is 5/10 = 0.5, above tan 22.5° (about 0.414). The mean distance of 7.5 is
        // expected as 8, hence (18, 18).
        QTest::newRow("just past 22.5 degrees is diagonal") << SCell{20, 15} << SCell{18, 18};
        // One row less gives 4/10 = 0.4, just below the limit, so these two rows hold the
        // threshold from both sides.
        QTest::newRow("just short of 22.5 degrees is the row") << SCell{20, 14} << SCell{20, 10};
        QTest::newRow("the start itself") << SCell{10, 10} << SCell{10, 10};
    }
    void constrain() {
        QFETCH(SCell, to);
        QFETCH(SCell, constrained);
        QCOMPARE(CellShapes::Constrain({10, 10}, to), constrained);
    }

    void box_data() {
        QTest::addColumn<SCell>("a");
        QTest::addColumn<SCell>("b");
        QTest::addColumn<EBoxStyle>("style");
        QTest::addColumn<bool>("filled");
        QTest::addColumn<QStringList>("picture");
        // The blank margin gives strokes just outside the box a place to show up, and proves that
        // the box starts at its corner rather than at the origin.
        const QStringList plain{"       ", " +---+ ", " |   | ", " +---+ "};
        QTest::newRow("plain") << SCell{1, 1} << SCell{5, 3} << EBoxStyle::Plain << false << plain;
        QTest::newRow("corners given the other way round")
            << SCell{5, 1} << SCell{1, 3} << EBoxStyle::Plain << false << plain;
        QTest::newRow("rounded") << SCell{0, 0} << SCell{4, 2} << EBoxStyle::Rounded << false
                                 << QStringList{".---.", "|   |", "'---'"};
        QTest::newRow("double") << SCell{0, 0} << SCell{3, 2} << EBoxStyle::Double << false
                                << QStringList{"####", "#  #", "####"};
        QTest::newRow("equals") << SCell{0, 0} << SCell{3, 2} << EBoxStyle::Equals << false
                                << QStringList{"+==+", "|  |", "+==+"};
        // The `@` comes from box(), which passes it in every case. It forms the border in this
        // style and the interior when filled is set; the other unfilled pictures show that it is
        // otherwise ignored.
        QTest::newRow("the character") << SCell{0, 0} << SCell{3, 2} << EBoxStyle::Character << false
                                       << QStringList{"@@@@", "@  @", "@@@@"};
        QTest::newRow("filled") << SCell{0, 0} << SCell{4, 3} << EBoxStyle::Plain << true
                                << QStringList{"+---+", "|@@@|", "|@@@|", "+---+"};
        QTest::newRow("filled, rounded") << SCell{0, 0} << SCell{2, 2} << EBoxStyle::Rounded << true
                                         << QStringList{".-.", "|@|", "'-'"};
        QTest::newRow("two rows: nothing inside to fill")
            << SCell{0, 0} << SCell{2, 1} << EBoxStyle::Plain << true << QStringList{"+-+", "+-+"};
        // Top and bottom edge coincide here, and the top one decides: both ends are `.`, not the
        // `'` of a bottom corner.
        QTest::newRow("one row: its top edge")
            << SCell{0, 0} << SCell{3, 0} << EBoxStyle::Rounded << false << QStringList{".--."};
        QTest::newRow("one column: corners and side")
            << SCell{0, 0} << SCell{0, 3} << EBoxStyle::Rounded << false << QStringList{".", "|", "|", "'"};
        // All four corners fall on one cell, which must still yield a single stroke.
        QTest::newRow("one cell") << SCell{1, 0} << SCell{1, 0} << EBoxStyle::Plain << false << QStringList{" + "};
    }
    void box() {
        QFETCH(SCell, a);
        QFETCH(SCell, b);
        QFETCH(EBoxStyle, style);
        QFETCH(bool, filled);
        QFETCH(QStringList, picture);
        const std::vector<SStroke> box = CellShapes::Box(a, b, style, '@', filled);
        QCOMPARE(Render(box, picture), picture);
        // Row by row, left to right: the order the records go into the drawing.
        for (std::size_t i = 1; i < box.size(); ++i)
            QVERIFY(std::pair(box[i - 1].cell.row, box[i - 1].cell.column) <
                    std::pair(box[i].cell.row, box[i].cell.column));
    }

    void join_data() {
        QTest::addColumn<char>("existing");
        QTest::addColumn<char>("stroke");
        QTest::addColumn<char>("result");
        QTest::newRow("- over -") << '-' << '-' << '-';
        // Names read "stroke over existing", while the columns hold the existing character first.
        // Among `-`, `|` and `+`, equal characters stay and different ones merge into `+`.
        QTest::newRow("- over |") << '|' << '-' << '+';
        QTest::newRow("- over +") << '+' << '-' << '+';
        QTest::newRow("| over -") << '-' << '|' << '+';
        QTest::newRow("| over |") << '|' << '|' << '|';
        QTest::newRow("| over +") << '+' << '|' << '+';
        QTest::newRow("+ over -") << '-' << '+' << '+';
        QTest::newRow("+ over |") << '|' << '+' << '+';
        QTest::newRow("+ over +") << '+' << '+' << '+';
        // As soon as one side is not `-`, `|` or `+`, the stroke simply replaces what was there.
        QTest::newRow("- over empty") << ' ' << '-' << '-';
        QTest::newRow("| over a letter") << 'a' << '|' << '|';
        QTest::newRow("+ over =") << '=' << '+' << '+';
        QTest::newRow("\\ over -") << '-' << '\\' << '\\';
        // `=` does not count as a horizontal line, so crossing `|` with it makes no `+`.
        QTest::newRow("= over |") << '|' << '=' << '=';
        QTest::newRow("a letter over +") << '+' << 'a' << 'a';
    }
    void join() {
        QFETCH(char, existing);
        QFETCH(char, stroke);
        QFETCH(char, result);
        QCOMPARE(CellShapes::Join(existing, stroke), result);
    }

    // Regions of a small canvas's text; `x` marks the cells expected in the region (they hold the
    // same character as the start in the text, which has the x replaced).
    void fillRegion_data() {
        QTest::addColumn<QStringList>("picture");
        QTest::addColumn<char>("fillOf"); // what the x cells hold in the text
        QTest::addColumn<SCell>("start");
        QTest::newRow("inside a box stays inside")
            << QStringList{"       ", " +---+ ", " |xxx| ", " |xxx| ", " +---+ "} << ' ' << SCell{2, 2};
        // The blanks inside the box hold the same character as the region but are not marked,
        // since the border cuts them off.
        QTest::newRow("outside a box goes round it")
            << QStringList{"xxxxxxx", "x+---+x", "x|   |x", "x+---+x", "xxxxxxx"} << ' ' << SCell{0, 0};
        QTest::newRow("a gap in the box lets the fill out")
            << QStringList{"xxxxxxx", "x+-x-+x", "x|xxx|x", "x+---+x", "xxxxxxx"} << ' ' << SCell{6, 4};
        QTest::newRow("a diagonal gap does not")
            << QStringList{"   -xxx", "   |xxx", "---+xxx", "xxxxxxx"} << ' ' << SCell{6, 0};
        // The `a` at (0, 0) touches the region's (1, 1) only by a corner, so it must stay out:
        // cells join through their sides alone.
        QTest::newRow("a region of one character, corners do not join")
            << QStringList{"abbb", "bxxb", "bbxb", "babb"} << 'a' << SCell{2, 2};
        QTest::newRow("one cell") << QStringList{"bbb", "bxb", "bbb"} << 'a' << SCell{1, 1};
        // The cell at (0, 2) lies two rows below the start, yet it is reached only by going right,
        // down, left along the bottom and up again.
        QTest::newRow("a spiral, walked both ways in every row")
            << QStringList{"xxxxxxx", "######x", "xxxxx#x", "x###x#x", "x#xxx#x", "x#####x", "xxxxxxx"} << ' '
            << SCell{0, 0};
        // The start is at the top of one tooth. The other teeth are reached only by going down to
        // the shared bottom row and back up.
        QTest::newRow("a comb: runs that meet from below")
            << QStringList{"x#x#x#x", "x#x#x#x", "xxxxxxx"} << 'a' << SCell{2, 0};
        QTest::newRow("the empty canvas is one region") << QStringList{"xxxx", "xxxx", "xxxx"} << ' ' << SCell{3, 2};
    }
    void fillRegion() {
        QFETCH(QStringList, picture);
        QFETCH(char, fillOf);
        QFETCH(SCell, start);
        // Rows are joined without separators, so cell (c, r) sits at r * columns + c. This needs
        // every row of a picture to be as wide as the first.
        std::string text;
        for (const QString& row : picture)
            text += row.toStdString();
        // After this the marked cells look like any others holding that character, so the function
        // has to find the region by connection alone.
        std::replace(text.begin(), text.end(), 'x', fillOf);
        const auto columns = static_cast<std::int32_t>(picture[0].size());
        const auto rows = static_cast<std::int32_t>(picture.size());
        QCOMPARE(CellShapes::FillRegion(text, columns, rows, start), Marked(picture));
    }

    void fillRegionOffTheText_data() {
        QTest::addColumn<SCell>("start");
        QTest::newRow("left") << SCell{-1, 0};
        QTest::newRow("below") << SCell{0, 3};
        // Column 4 of row 0 would be index 4, a valid position that belongs to cell (0, 1). A
        // check of the index alone would miss it, so the column must be checked itself.
        QTest::newRow("right") << SCell{4, 0};
    }
    void fillRegionOffTheText() {
        QFETCH(SCell, start);
        QVERIFY(CellShapes::FillRegion(std::string(12, ' '), 4, 3, start).empty());
    }

    // A million cells, and a serpentine that is one cell wide, far deeper than any call stack.
    void fillRegionLarge() {
        QCOMPARE(CellShapes::FillRegion(std::string(1000 * 1000, ' '), 1000, 1000, {500, 500}).size(),
                 std::size_t{1000 * 1000});
        // An odd side makes the last row, 998, an open corridor: 500 corridors of 999 cells plus
        // 499 gaps give 499999 open cells.
        const int side = 999;
        std::string maze(static_cast<std::size_t>(side * side), '#');
        std::size_t open = 0;
        for (int row = 0; row < side; row += 2) {
            for (int column = 0; column < side; ++column)
                maze[static_cast<std::size_t>(row * side + column)] = ' ';
            open += side;
            if (row + 1 < side) {
                // Gaps alternate between the right and left ends, so each corridor has to be
                // walked in full before the next can be entered.
                const int gap = (row / 2) % 2 == 0 ? side - 1 : 0;
                maze[static_cast<std::size_t>((row + 1) * side + gap)] = ' ';
                ++open;
            }
        }
        const std::vector<SCell> region = CellShapes::FillRegion(maze, side, side, {0, 0});
        QCOMPARE(region.size(), open);
        // The result is in row order, so the bottom right cell comes last although it is also the
        // far end of the maze. The extra parentheses keep the comma in the braces from splitting
        // the macro's arguments.
        QCOMPARE(region.back(), (SCell{side - 1, side - 1}));
    }
};

QTEST_APPLESS_MAIN(TestCellShapes)
#include "tst_cellshapes.moc"

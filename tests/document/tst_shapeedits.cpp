/*
 * Tests drawing strokes, filling regions and putting single cells into a document, with drawings
 * written as rows of text. A picture is turned into records, the edit is made, and the document is
 * read back as a picture to compare. Edits that change something are then undone, and those
 * compared as pictures are redone as well. Record counts are checked beside the pictures, because
 * characters stacked in one cell do not show in a picture. Cells are given as column and row,
 * while records hold canvas positions, so the cell size of 8 x 16 links the two throughout.
 */
#include "TestEnv.h"
#include "core/CellShapes.h"
#include "core/CellText.h"
#include "document/ZorvaneDoc.h"

#include <vector>

using CellShapes::EBoxStyle;
using CellShapes::SCell;
using CellShapes::SStroke;
using Strokes = std::vector<SStroke>;

// Test data travels in QVariants, so the types used as columns for addColumn and QFETCH must be
// known to Qt's meta-type system.
Q_DECLARE_METATYPE(SCell)
Q_DECLARE_METATYPE(Strokes)

namespace {

constexpr int kCellWidth = 8;
constexpr int kCellHeight = 16;

// A drawing of the picture's cells, read as a file would give it: no history, unmodified.
void Open(CZorvaneDoc& doc, const QStringList& picture) {
    // The first row sets the width, so a picture needs at least one row, and its rows should be
    // equally long. Ten characters and six rows make a canvas of 80 x 96.
    CDrawing drawing(static_cast<std::int32_t>(picture[0].size()) * kCellWidth,
                     static_cast<std::int32_t>(picture.size()) * kCellHeight);
    for (int row = 0; row < picture.size(); ++row)
        for (int column = 0; column < picture[row].size(); ++column)
            if (picture[row][column] != QLatin1Char(' '))
                drawing.AddDrawPos(column * kCellWidth, row * kCellHeight, picture[row][column].toLatin1());
    // Blanks give no record, so the record count is the number of visible characters. The finished
    // drawing is handed over whole, so building it leaves no steps in the history.
    doc.SetDrawing(std::move(drawing));
}

// Reads one row of cells at a time over the full width; cells without a record come back as
// blanks, which lets the result be compared with the picture given to Open. A strip narrower or
// lower than a cell at the edge is dropped by the division.
QStringList Shown(const CZorvaneDoc& doc) {
    const int columns = doc.GetWidth() / kCellWidth;
    QStringList rows;
    for (int row = 0; row < doc.GetHeight() / kCellHeight; ++row)
        rows << QString::fromStdString(CellText::Read(doc.GetDrawing(), kCellWidth, kCellHeight, 0, row, columns, 1));
    return rows;
}

// The change is one step: undone whole, back to the records as they were, and redone.
void CheckOneStep(CZorvaneDoc& doc, const QStringList& before, const QStringList& after, int recordsBefore) {
    // Call this after the edit object has gone out of scope, on a document whose history was empty
    // before the edit. A failed check returns from this function only, and the calling test runs
    // on.
    QCOMPARE(Shown(doc), after);
    const int recordsAfter = doc.GetDrawPosCount();
    QCOMPARE(doc.GetHistory().count(), 1);
    doc.Undo();
    // The picture alone would not reveal a record left over under another in the same cell, so the
    // count must match too. The modified flag must also fall back, as the document is again as it
    // was opened.
    QCOMPARE(Shown(doc), before);
    QCOMPARE(doc.GetDrawPosCount(), recordsBefore);
    QVERIFY(!doc.IsModified());
    doc.Redo();
    QCOMPARE(Shown(doc), after);
    QCOMPARE(doc.GetDrawPosCount(), recordsAfter);
}

} // namespace

class TestShapeEdits : public QObject {
    Q_OBJECT
private slots:
    void drawStrokes_data() {
        QTest::addColumn<QStringList>("before");
        QTest::addColumn<Strokes>("strokes");
        QTest::addColumn<bool>("join");
        QTest::addColumn<QStringList>("after");
        const QStringList empty{"          ", "          ", "          ", "          ", "          ", "          "};
        const QStringList box{"          ", " +------+ ", " |      | ", " |      | ", " +------+ ", "          "};
        // Both corners belong to the box: columns 1 to 8 and rows 1 to 4, with six dashes between
        // the corners.
        QTest::newRow("a box from (1,1) to (8,4)")
            << empty << CellShapes::Box({1, 1}, {8, 4}, EBoxStyle::Plain, '*', false) << true << box;
        // On row 2 the line meets the upright edges in columns 1 and 8. A dash over a '|' becomes
        // '+' there, and the other cells become dashes.
        QTest::newRow("a line across a box joins it at both crossings")
            << box << CellShapes::Line({0, 2}, {9, 2}) << true
            << QStringList{"          ", " +------+ ", "-+------+-", " |      | ", " +------+ ", "          "};
        QTest::newRow("an upright line across both edges")
            << box << CellShapes::Line({4, 0}, {4, 5}) << true
            << QStringList{"    |     ", " +--+---+ ", " |  |   | ", " |  |   | ", " +--+---+ ", "    |     "};
        // Row 1 already holds the top edge. Its corners in columns 1 and 8 stay '+' and the dashes
        // stay dashes, so only columns 0 and 9 look different.
        QTest::newRow("a line along an edge keeps its corners")
            << box << CellShapes::Line({0, 1}, {9, 1}) << true
            << QStringList{"          ", "-+------+-", " |      | ", " |      | ", " +------+ ", "          "};
        // The new left edge crosses the old top edge at (5,1), and the new bottom edge crosses the
        // old right edge at (8,2); both become '+'. The old corner at (8,1) lies inside the new
        // box and is not touched.
        QTest::newRow("a box over a box joins where the edges cross")
            << box << CellShapes::Box({5, 0}, {9, 2}, EBoxStyle::Plain, '*', false) << true
            << QStringList{"     +---+", " +---+--+|", " |   +--++", " |      | ", " +------+ ", "          "};
        QTest::newRow("without joining, each cell takes the stroke's character")
            << box << CellShapes::Line({0, 2}, {9, 2}) << false
            << QStringList{"          ", " +------+ ", "----------", " |      | ", " +------+ ", "          "};
        // The stroke's character is '=', so even the '|' in column 2 is replaced and no '+'
        // appears.
        QTest::newRow("other characters are drawn over, never joined")
            << QStringList{"ab|", "   "} << CellShapes::Line({0, 0}, {2, 0}, '=') << true << QStringList{"===", "   "};
        // The line runs from column -3 to 6, but the canvas has only columns 0 to 3, so four cells
        // are drawn.
        QTest::newRow("cells off the canvas are left out")
            << QStringList{"    ", "    "} << CellShapes::Line({-3, 1}, {6, 1}) << true << QStringList{"    ", "----"};
    }
    void drawStrokes() {
        QFETCH(QStringList, before);
        QFETCH(Strokes, strokes);
        QFETCH(bool, join);
        QFETCH(QStringList, after);
        CZorvaneDoc doc;
        Open(doc, before);
        const int records = doc.GetDrawPosCount();
        // The preview must be taken before the edit: it works out the joined characters from what
        // the drawing holds at that moment.
        const std::vector<CDrawPos> preview = doc.StrokeCells(kCellWidth, kCellHeight, strokes, join);
        {
            // The block ends the edit before CheckOneStep counts the history.
            const CZorvaneDoc::CEdit edit(doc, QStringLiteral("Line"));
            doc.DrawStrokes(kCellWidth, kCellHeight, strokes, join);
        }
        CheckOneStep(doc, before, after, records);
        // The preview shows what the drawing then holds, cell for cell.
        QVERIFY(!preview.empty());
        // IsCharAt takes canvas positions, as the preview's records do, so no conversion from
        // cells is needed.
        for (const CDrawPos& cell : preview)
            QVERIFY(doc.IsCharAt(cell.GetX(), cell.GetY(), cell.GetChar()));
    }

    void fill_data() {
        QTest::addColumn<QStringList>("before");
        QTest::addColumn<SCell>("start");
        QTest::addColumn<QStringList>("after");
        const QStringList box{"        ", " +----+ ", " |    | ", " +----+ ", "        "};
        // The start is a blank cell, so the region is the blanks joined to it: columns 2 to 5 of
        // row 2. The blanks outside are cut off by the box.
        QTest::newRow("inside a box stays inside")
            << box << SCell{3, 2} << QStringList{"        ", " +----+ ", " |####| ", " +----+ ", "        "};
        QTest::newRow("outside a box goes round it")
            << box << SCell{0, 4} << QStringList{"########", "#+----+#", "#|    |#", "#+----+#", "########"};
        // The start at (2,1) is a dash, so the four dashes of the top edge are filled. The corners
        // stop the fill, and the dashes of the bottom edge are not connected to it.
        QTest::newRow("a region of a character")
            << box << SCell{2, 1} << QStringList{"        ", " +####+ ", " |    | ", " +----+ ", "        "};
        QTest::newRow("the empty canvas fills all")
            << QStringList{"     ", "     ", "     "} << SCell{4, 2} << QStringList{"#####", "#####", "#####"};
    }
    void fill() {
        QFETCH(QStringList, before);
        QFETCH(SCell, start);
        QFETCH(QStringList, after);
        CZorvaneDoc doc;
        Open(doc, before);
        const int records = doc.GetDrawPosCount();
        {
            const CZorvaneDoc::CEdit edit(doc, QStringLiteral("Fill"));
            doc.FillCells(kCellWidth, kCellHeight, start, '#');
        }
        CheckOneStep(doc, before, after, records);
    }

    // Nothing to change: no step, the drawing unmodified.
    void fillThatChangesNothing_data() {
        QTest::addColumn<SCell>("start");
        QTest::newRow("the region shows the character already") << SCell{0, 0};
        QTest::newRow("left of the canvas") << SCell{-1, 0};
        // The canvas has rows 0 and 1, so row 2 is the first one outside it.
        QTest::newRow("below the canvas") << SCell{0, 2};
    }
    void fillThatChangesNothing() {
        QFETCH(SCell, start);
        CZorvaneDoc doc;
        Open(doc, {"##  ", "#   "});
        doc.FillCells(kCellWidth, kCellHeight, start, '#');
        // The parentheses round the list are needed: the preprocessor would otherwise split the
        // macro's arguments at the comma inside the braces.
        QCOMPARE(Shown(doc), (QStringList{"##  ", "#   "}));
        QCOMPARE(doc.GetHistory().count(), 0);
        QVERIFY(!doc.IsModified());
    }

    // A drawn cell holds only its new character, whatever was stacked there.
    void drawnCellHoldsOnlyTheNewCharacter() {
        CZorvaneDoc doc;
        CDrawing drawing(3 * kCellWidth, kCellHeight);
        // Two records share the cell at (8, 0), and a third lies in the cell beside it to show
        // that neighbours are kept.
        drawing.AddDrawPos(kCellWidth, 0, 'a');
        drawing.AddDrawPos(kCellWidth, 0, 'b');
        drawing.AddDrawPos(2 * kCellWidth, 0, 'c');
        doc.SetDrawing(std::move(drawing));
        const std::vector<CDrawPos> cells{{kCellWidth, 0, 'x'}};
        doc.PutCells(cells);
        // 'x' takes the place of both 'a' and 'b', and 'c' stays: 3 - 2 + 1 = 2 records.
        QCOMPARE(doc.GetDrawPosCount(), 2);
        QVERIFY(doc.IsCharAt(kCellWidth, 0, 'x'));
        QVERIFY(!doc.IsCharAt(kCellWidth, 0, 'a'));
        QVERIFY(!doc.IsCharAt(kCellWidth, 0, 'b'));
        doc.Undo();
        // IsCharAt finds a character anywhere in the stack, so both must be found again after the
        // undo.
        QVERIFY(doc.IsCharAt(kCellWidth, 0, 'a'));
        QVERIFY(doc.IsCharAt(kCellWidth, 0, 'b'));
        QCOMPARE(doc.GetDrawPosCount(), 3);
    }
};

ZORVANE_TEST_MAIN(TestShapeEdits)
#include "tst_shapeedits.moc"

#include "core/CellBlock.h"
#include "core/CellText.h"

#include <QtTest>

#include <string>

Q_DECLARE_METATYPE(std::string)

namespace {

CCellBlock Sample() {
    CDrawing drawing(80, 64);
    drawing.AddDrawPos(8, 16, 'a');
    drawing.AddDrawPos(8, 16, 'b');  // stacked on a
    drawing.AddDrawPos(19, 21, 'c'); // inside cell (2, 1), off its corner
    drawing.AddDrawPos(0, 0, 'x');   // outside the block
    return CCellBlock::Lift(drawing, 8, 16, 1, 1, 3, 2);
}

// The block's text as a copy gives it: its records placed in a drawing of 8 x 16 cells, read by the
// one rule for a cell's text.
std::string TextOf(const CCellBlock& block) {
    CDrawing drawing(static_cast<std::int32_t>(block.Columns() * 8), static_cast<std::int32_t>(block.Rows() * 16));
    for (const CCellBlock::SRecord& r : block.Records())
        drawing.AddDrawPos(r.column * 8 + r.dx, r.row * 16 + r.dy, r.ch);
    return CellText::Lines(drawing, 8, 16, 0, 0, block.Columns(), block.Rows(), 1000).value_or("(refused)");
}

} // namespace

class TestCellBlock : public QObject {
    Q_OBJECT
private slots:
    // A lifted block keeps every record of its cells in the drawing's order, with its place in the
    // cell; the private form gives it back exactly.
    void liftsAndCarriesEveryRecord() {
        const CCellBlock block = Sample();
        const std::vector<CCellBlock::SRecord> expected{{0, 0, 0, 0, 'a'}, {0, 0, 0, 0, 'b'}, {1, 0, 3, 5, 'c'}};
        QVERIFY(block.Records() == expected);
        QCOMPARE(TextOf(block), std::string("bc \n   \n"));
        const std::optional<CCellBlock> back = CCellBlock::Decode(block.Encode());
        QVERIFY(back);
        QCOMPARE(back->Columns(), 3);
        QCOMPARE(back->Rows(), 2);
        QVERIFY(back->Records() == expected);
    }

    // Bytes from the clipboard are another program's: anything but a whole, consistent block is refused.
    void refusesDamagedBlocks_data() {
        QTest::addColumn<std::string>("bytes");
        const std::string good = Sample().Encode();
        QTest::newRow("empty") << std::string();
        QTest::newRow("another form") << std::string("ZVNBLOCK2\n") + good.substr(10);
        QTest::newRow("cut in a record") << good.substr(0, good.size() - 1);
        QTest::newRow("a byte too many") << good + "x";
        std::string count = good;
        count[10 + 8] = '\x7f'; // claims 127 records
        QTest::newRow("count past the bytes") << count;
        std::string column = good;
        column[10 + 12] = '\x03'; // the first record in column 3 of 3
        QTest::newRow("record outside the block") << column;
        std::string negative = good;
        negative[10 + 12 + 8 + 3] = '\x80'; // dx below 0
        QTest::newRow("negative offset") << negative;
        std::string huge = good;
        huge[10 + 3] = '\x80'; // 2^31 columns
        QTest::newRow("side past a drawing's") << huge;
    }
    void refusesDamagedBlocks() {
        QFETCH(std::string, bytes);
        QVERIFY(!CCellBlock::Decode(bytes));
    }

    // A copy's text larger than the limit is refused before it is made.
    void copiedTextHasALimit() {
        const CDrawing drawing(800000, 1600000);
        QVERIFY(!CellText::Lines(drawing, 8, 16, 0, 0, 100000, 100000, std::size_t{64} << 20));
        QCOMPARE(CellText::Lines(drawing, 8, 16, 0, 0, 3, 1, 4).value_or("(refused)"), std::string("   \n"));
        QVERIFY(!CellText::Lines(drawing, 8, 16, 0, 0, 4, 1, 4));
    }

    // Text from other programs: invalid UTF-8 and control characters become '?', counted.
    void textFromOtherPrograms_data() {
        QTest::addColumn<std::string>("text");
        QTest::addColumn<std::string>("plain");
        QTest::addColumn<int>("unknown");
        QTest::newRow("empty") << std::string() << std::string() << 0;
        QTest::newRow("final break starts no line") << std::string("a\n") << std::string("a\n") << 0;
        QTest::newRow("blank lines kept") << std::string("\n\nb") << std::string(" \n \nb\n") << 0;
        QTest::newRow("invalid UTF-8") << std::string("a\xff\xc3") << std::string("a??\n") << 2;
        QTest::newRow("overlong form") << std::string("\xc0\xaf") << std::string("??\n") << 2;
        QTest::newRow("control character") << std::string("a\x01") << std::string("a?\n") << 1;
        QTest::newRow("tab after eight") << std::string("12345678\tx") << std::string("12345678        x\n") << 0;
    }
    void textFromOtherPrograms() {
        QFETCH(std::string, text);
        QFETCH(std::string, plain);
        QFETCH(int, unknown);
        std::size_t counted = 0;
        const CCellBlock block = CCellBlock::FromText(text, counted);
        QCOMPARE(TextOf(block), plain);
        QCOMPARE(counted, std::size_t(unknown));
    }
};

QTEST_MAIN(TestCellBlock)
#include "tst_cellblock.moc"

/*
 * Checks the glyph table, the two character orders and the lookups by byte against fixed
 * expectations. The printable set 0x21 to 0x7E is built independently and compared with all three
 * orders. Lookups are then run from a data table, and two glyphs are compared row by row with
 * bitmaps written out here.
 */
#include "core/CharacterOrders.h"
#include "core/Glyphs.h"

#include <QtTest>

#include <set>

class TestGlyphs : public QObject {
    Q_OBJECT
private slots:
    // Each of the three orders holds every printable character exactly once.
    void ordersHoldEachPrintableOnce() {
        std::set<char> table, palette(CharacterOrders::kPalette.begin(), CharacterOrders::kPalette.end()),
            dialog(CharacterOrders::kDialog.begin(), CharacterOrders::kDialog.end());
        for (const auto& g : Glyphs::Table())
            table.insert(g.ch);
        std::set<char> printable;
        // Leaves out space (0x20) and DEL (0x7F), which gives 94 characters; this agrees with the
        // comma's index 93 below, counting from 0.
        for (int c = 0x21; c <= 0x7E; ++c)
            printable.insert(static_cast<char>(c));
        QVERIFY(table == printable);
        QVERIFY(palette == printable);
        QVERIFY(dialog == printable);
        QCOMPARE(CharacterOrders::kPalette.front(), 'a');
        QCOMPARE(CharacterOrders::kPalette.back(), ',');
    }

    void lookupIsByByte_data() {
        QTest::addColumn<int>("byte");
        QTest::addColumn<int>("index");
        QTest::newRow("0") << int('0') << 0;
        QTest::newRow("a") << int('a') << 10;
        QTest::newRow("A") << int('A') << 36;
        QTest::newRow("~") << int('~') << 62;
        QTest::newRow("comma") << int(',') << 93;
        QTest::newRow("space") << 0x20 << -1;
        QTest::newRow("DEL") << 0x7F << -1;
        QTest::newRow("high byte") << 0xE9 << -1;
        QTest::newRow("NUL") << 0 << -1;
    }
    void lookupIsByByte() {
        QFETCH(int, byte);
        QFETCH(int, index);
        // The cast keeps 0xE9 at 233; as a signed char it would be negative.
        QCOMPARE(Glyphs::IndexOf(static_cast<unsigned char>(byte)), index);
        // Split before indexing, since -1 cast to size_t would be a huge index. Bytes without a
        // glyph must give the placeholder's rows instead.
        if (index < 0)
            QVERIFY(Glyphs::RowsOf(static_cast<unsigned char>(byte)) == Glyphs::PlaceholderRows());
        else
            QCOMPARE(Glyphs::Table()[static_cast<std::size_t>(index)].ch, char(byte));
    }

    void knownRows() {
        const Glyphs::Rows underscore{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0xFF};
        QVERIFY(Glyphs::RowsOf('_') == underscore);
        // One byte per pixel row, top first: 0x60 is 01100000, the stem alone, and 0x7C is
        // 01111100, the stem joined to the bowl.
        const Glyphs::Rows b{0, 0, 0, 0x60, 0x60, 0x7C, 0x66, 0x66, 0x66, 0x66, 0x66, 0x7C, 0, 0, 0, 0};
        QVERIFY(Glyphs::RowsOf('b') == b);
        // Row 0 is white in every glyph, and every glyph draws something.
        for (const auto& g : Glyphs::Table()) {
            QCOMPARE(g.rows[0], std::uint8_t(0));
            QVERIFY(std::any_of(g.rows.begin(), g.rows.end(), [](std::uint8_t r) { return r != 0; }));
        }
    }
};

QTEST_APPLESS_MAIN(TestGlyphs)
#include "tst_glyphs.moc"

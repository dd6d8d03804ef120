#include "core/Drawing.h"

#include <QtTest>

#include <random>
#include <vector>

namespace {

std::vector<CDrawPos> Records(const CDrawing& d) {
    std::vector<CDrawPos> out;
    for (const CDrawPos& r : d.Records())
        out.push_back(r);
    return out;
}

// The plain reading of the drawing's rules: an ordered list scanned from the start.
struct SReference {
    std::vector<CDrawPos> list;
    bool Remove(int x, int y) {
        const auto before = list.size();
        std::erase_if(list, [&](const CDrawPos& r) { return r.GetX() == x && r.GetY() == y; });
        return list.size() != before;
    }
    bool At(int x, int y) const {
        return std::any_of(list.begin(), list.end(), [&](const CDrawPos& r) { return r.GetX() == x && r.GetY() == y; });
    }
    bool CharAt(int x, int y, char c) const {
        return std::any_of(list.begin(), list.end(),
                           [&](const CDrawPos& r) { return r.GetX() == x && r.GetY() == y && r.GetChar() == c; });
    }
};

} // namespace

class TestDrawing : public QObject {
    Q_OBJECT
private slots:
    void stackedRecordsKeepOrderAndEraseTogether() {
        CDrawing d(400, 208);
        d.AddDrawPos(0, 0, 'x');
        d.AddDrawPos(8, 16, 'a');
        d.AddDrawPos(16, 16, 'z');
        d.AddDrawPos(8, 16, 'b');
        d.AddDrawPos(8, 16, 'c');
        d.AddDrawPos(24, 16, 'y');
        QVERIFY(d.IsCharAt(8, 16, 'b'));
        QVERIFY(!d.IsCharAt(8, 16, 'd'));
        QVERIFY(d.RemoveDrawPos(8, 16));
        QVERIFY(!d.IsDrawPosAt(8, 16));
        const std::vector<CDrawPos> expected{{0, 0, 'x'}, {16, 16, 'z'}, {24, 16, 'y'}};
        QVERIFY(Records(d) == expected);
        QCOMPARE(d.GetDrawPosCount(), std::size_t(3));
        QVERIFY(!d.RemoveDrawPos(8, 16));
    }

    void positionsCompareExactly_data() {
        QTest::addColumn<int>("x");
        QTest::addColumn<int>("y");
        QTest::addColumn<bool>("found");
        QTest::newRow("same corner") << 9 << 16 << true;
        QTest::newRow("cell corner is not the record") << 8 << 16 << false;
        QTest::newRow("one below") << 9 << 17 << false;
        QTest::newRow("negative twin") << -9 << 16 << false;
    }
    void positionsCompareExactly() {
        QFETCH(int, x);
        QFETCH(int, y);
        QFETCH(bool, found);
        CDrawing d;
        d.AddDrawPos(9, 16, 'q');
        QCOMPARE(d.IsDrawPosAt(x, y), found);
        QCOMPARE(d.IsCharAt(x, y, 'q'), found);
        QCOMPARE(d.RemoveDrawPos(x, y), found);
    }

    void extremeCoordinatesAndBytes() {
        CDrawing d;
        const int lo = std::numeric_limits<int>::min();
        const int hi = std::numeric_limits<int>::max();
        d.AddDrawPos(lo, hi, '\xff');
        d.AddDrawPos(hi, lo, '\0');
        d.AddDrawPos(-5, -7, ' ');
        QVERIFY(d.IsCharAt(lo, hi, '\xff'));
        QVERIFY(d.IsCharAt(hi, lo, '\0'));
        std::vector<CDrawPos> seen;
        d.ForEachCornerIn(std::int64_t(lo), std::int64_t(lo), std::int64_t(hi) + 1, std::int64_t(hi) + 1,
                          [&](const CDrawPos& r) { seen.push_back(r); });
        QVERIFY(seen == Records(d));
    }

    // Random operations against the plain list: order, queries, removal and compaction agree.
    // Few cells and rare removals stack hundreds of records in a cell.
    void agreesWithPlainList_data() {
        QTest::addColumn<int>("cells");
        QTest::addColumn<int>("addPercent");
        QTest::addColumn<int>("removePercent");
        QTest::newRow("spread") << 16 << 60 << 20;
        QTest::newRow("deep stacks") << 2 << 95 << 1;
    }
    void agreesWithPlainList() {
        QFETCH(int, cells);
        QFETCH(int, addPercent);
        QFETCH(int, removePercent);
        std::mt19937 rng(12345);
        CDrawing d;
        SReference ref;
        std::uniform_int_distribution<int> cell(0, cells - 1), op(0, 99), ch('a', 'd');
        for (int step = 0; step < 40000; ++step) {
            const int x = cell(rng) * 8, y = cell(rng) * 16;
            const int what = op(rng);
            if (what < addPercent) {
                const char c = static_cast<char>(ch(rng));
                d.AddDrawPos(x, y, c);
                ref.list.emplace_back(x, y, c);
            } else if (what < addPercent + removePercent) {
                QCOMPARE(d.RemoveDrawPos(x, y), ref.Remove(x, y));
            } else {
                const char c = static_cast<char>(ch(rng) + 1); // 'e' is never placed
                QCOMPARE(d.IsDrawPosAt(x, y), ref.At(x, y));
                QCOMPARE(d.IsCharAt(x, y, c), ref.CharAt(x, y, c));
            }
            if (step % 997 == 0) {
                QVERIFY(Records(d) == ref.list);
                QVERIFY(std::vector<CDrawPos>(d.Records().begin(), d.Records().end()) == ref.list);
                // A window query gives the records with corners inside it, in list order.
                std::vector<CDrawPos> inWindow, expected;
                d.ForEachCornerIn(8, 16, 16, 160, [&](const CDrawPos& r) { inWindow.push_back(r); });
                for (const auto& r : ref.list)
                    if (r.GetX() >= 8 && r.GetX() < 16 && r.GetY() >= 16 && r.GetY() < 160)
                        expected.push_back(r);
                QVERIFY(inWindow == expected);
            }
        }
        QCOMPARE(d.GetDrawPosCount(), ref.list.size());
        QVERIFY(Records(d) == ref.list);
    }

    // A cell holding depth records among neighbours placed before, between and after them, added
    // one by one or taken over as from a file: every query sees the stack, one erase takes it
    // all and nothing else, in any depth.
    void stackedCell_data() {
        QTest::addColumn<int>("depth");
        QTest::addColumn<bool>("assigned");
        for (const int depth : {1, 2, 94, 10000})
            for (const bool assigned : {false, true})
                QTest::addRow("%d deep, %s", depth, assigned ? "read" : "added") << depth << assigned;
    }
    void stackedCell() {
        QFETCH(int, depth);
        QFETCH(bool, assigned);
        std::vector<CDrawPos> list{{0, 0, '#'}};
        for (int i = 0; i < depth; ++i) {
            list.emplace_back(8, 16, static_cast<char>('!' + i % 94));
            if (i % 3 == 0) // a neighbour in the same tile, and one at the same x in the next tile
                list.emplace_back(16 + 8 * (i % 12), 16, 'n');
            if (i % 5 == 0)
                list.emplace_back(8, 16 + 128, 'm');
        }
        list.emplace_back(0, 16, '$');
        CDrawing d;
        if (assigned) {
            d.AssignRecords(std::vector<CDrawPos>(list));
        } else {
            for (const CDrawPos& r : list)
                d.AddDrawPos(r.GetX(), r.GetY(), r.GetChar());
        }
        QVERIFY(d.IsDrawPosAt(8, 16));
        QVERIFY(d.IsCharAt(8, 16, '!'));
        QVERIFY(d.IsCharAt(8, 16, static_cast<char>('!' + (depth - 1) % 94)));
        QCOMPARE(d.IsCharAt(8, 16, '"'), depth > 1);
        QVERIFY(!d.IsCharAt(8, 16, '\x7f'));
        std::vector<CDrawPos> inCell;
        d.ForEachCornerIn(8, 16, 9, 17, [&](const CDrawPos& r) { inCell.push_back(r); });
        QCOMPARE(inCell.size(), std::size_t(depth));
        QCOMPARE(inCell.back().GetChar(), static_cast<char>('!' + (depth - 1) % 94));

        QVERIFY(d.RemoveDrawPos(8, 16));
        std::erase_if(list, [](const CDrawPos& r) { return r.GetX() == 8 && r.GetY() == 16; });
        QVERIFY(Records(d) == list);
        QVERIFY(!d.IsDrawPosAt(8, 16));
        QVERIFY(!d.IsCharAt(8, 16, '!'));
        QVERIFY(d.IsCharAt(8, 16 + 128, 'm'));
        QVERIFY(d.IsCharAt(16, 16, 'n'));
        QVERIFY(!d.RemoveDrawPos(8, 16));
        d.AddDrawPos(8, 16, 'z');
        QVERIFY(d.IsCharAt(8, 16, 'z'));
        QVERIFY(!d.IsCharAt(8, 16, '!'));
        list.emplace_back(8, 16, 'z');
        QVERIFY(Records(d) == list);
    }

    // Positions of one tile crowd its table, so they share probe runs: erasing one in the middle
    // of a run must leave every other one findable.
    void eraseInTheMiddleOfARun() {
        CDrawing d;
        std::vector<CDrawPos> list;
        for (int y = 0; y < 128; ++y)
            for (int x = 0; x < 128; x += 3) {
                d.AddDrawPos(x, y, 'a');
                list.emplace_back(x, y, 'a');
            }
        for (int y = 1; y < 128; y += 7)
            for (int x = 3; x < 128; x += 9) {
                QVERIFY(d.RemoveDrawPos(x, y));
                std::erase(list, CDrawPos(x, y, 'a'));
            }
        for (const CDrawPos& r : list)
            QVERIFY(d.IsCharAt(r.GetX(), r.GetY(), 'a'));
        QVERIFY(Records(d) == list);
    }

    // Erasing deep stacks makes the dead outnumber the living, which compacts the list: order,
    // queries and the stacks still there come through it.
    void compactionWithStacks() {
        CDrawing d;
        std::vector<CDrawPos> list;
        for (int i = 0; i < 9000; ++i) {
            const CDrawPos r(i % 3 == 0 ? 8 * (i % 40) : 0, i % 3 == 1 ? 16 : 32, static_cast<char>('a' + i % 26));
            d.AddDrawPos(r.GetX(), r.GetY(), r.GetChar());
            list.push_back(r);
        }
        QVERIFY(d.RemoveDrawPos(0, 16)); // 3000 dead: not yet worth compacting
        QVERIFY(d.RemoveDrawPos(0, 32)); // 6000 dead beside 3000 living
        std::erase_if(list, [](const CDrawPos& r) { return r.GetX() == 0 && r.GetY() != 0; });
        QCOMPARE(d.GetDrawPosCount(), list.size());
        QVERIFY(Records(d) == list);
        QVERIFY(d.IsCharAt(8, 32, 'd'));
        QVERIFY(d.RemoveDrawPos(8, 32));
        QVERIFY(!d.IsDrawPosAt(8, 32));
        d.AddDrawPos(0, 16, 'q');
        QVERIFY(d.IsCharAt(0, 16, 'q'));
    }

    // Records taken over from a file, then appended to before any query: the indexes built late
    // know every record.
    void assignedRecordsThenAppendsAreAllFound() {
        CDrawing d(400, 208);
        d.AssignRecords({{8, 16, 'a'}, {16, 16, 'b'}, {8, 16, 'c'}});
        d.AddDrawPos(24, 16, 'd');
        d.AddDrawPos(8, 16, 'e');
        QVERIFY(d.IsCharAt(8, 16, 'c'));
        QVERIFY(d.IsCharAt(8, 16, 'e'));
        QVERIFY(d.IsCharAt(24, 16, 'd'));
        std::string seen;
        d.ForEachCornerIn(0, 0, 400, 208, [&](const CDrawPos& r) { seen += r.GetChar(); });
        QCOMPARE(QString::fromStdString(seen), QStringLiteral("abcde"));
        QVERIFY(d.RemoveDrawPos(8, 16));
        const std::vector<CDrawPos> expected{{16, 16, 'b'}, {24, 16, 'd'}};
        QVERIFY(Records(d) == expected);
        d.AddDrawPos(8, 16, 'f');
        QVERIFY(d.IsCharAt(8, 16, 'f'));
    }

    void windowQueryAcrossTilesKeepsOrder() {
        CDrawing d;
        // Later records sit in earlier tiles, so tile order and list order differ.
        d.AddDrawPos(300, 300, 'c');
        d.AddDrawPos(0, 0, 'a');
        d.AddDrawPos(130, 5, 'b');
        d.AddDrawPos(-200, -10, 'n');
        std::string seen;
        d.ForEachCornerIn(-256, -256, 512, 512, [&](const CDrawPos& r) { seen += r.GetChar(); });
        QCOMPARE(QString::fromStdString(seen), QStringLiteral("cabn"));
        seen.clear();
        d.ForEachCornerIn(0, 0, 129, 129, [&](const CDrawPos& r) { seen += r.GetChar(); });
        QCOMPARE(QString::fromStdString(seen), QStringLiteral("a"));
    }
};

QTEST_APPLESS_MAIN(TestDrawing)
#include "tst_drawing.moc"

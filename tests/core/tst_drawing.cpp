#include "core/Drawing.h"

#include <QtTest>

#include <random>
#include <vector>

namespace {

std::vector<CDrawPos> Records(const CDrawing& d) {
    std::vector<CDrawPos> out;
    d.ForEach([&](const CDrawPos& r) { out.push_back(r); });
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
        QCOMPARE(*d.GetDrawPos(1), CDrawPos(16, 16, 'z'));
        QVERIFY(d.GetDrawPos(3) == nullptr);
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
    void agreesWithPlainList() {
        std::mt19937 rng(12345);
        CDrawing d;
        SReference ref;
        std::uniform_int_distribution<int> cell(0, 15), op(0, 9), ch('a', 'd');
        for (int step = 0; step < 40000; ++step) {
            const int x = cell(rng) * 8, y = cell(rng) * 16;
            const int what = op(rng);
            if (what < 6) {
                const char c = static_cast<char>(ch(rng));
                d.AddDrawPos(x, y, c);
                ref.list.emplace_back(x, y, c);
            } else if (what < 8) {
                QCOMPARE(d.RemoveDrawPos(x, y), ref.Remove(x, y));
            } else {
                const char c = static_cast<char>(ch(rng));
                QCOMPARE(d.IsDrawPosAt(x, y), ref.At(x, y));
                QCOMPARE(d.IsCharAt(x, y, c), ref.CharAt(x, y, c));
            }
            if (step % 997 == 0) {
                QVERIFY(Records(d) == ref.list);
                // A window query gives the records with corners inside it, in list order.
                std::vector<CDrawPos> inWindow, expected;
                d.ForEachCornerIn(16, 32, 72, 160, [&](const CDrawPos& r) { inWindow.push_back(r); });
                for (const auto& r : ref.list)
                    if (r.GetX() >= 16 && r.GetX() < 72 && r.GetY() >= 32 && r.GetY() < 160)
                        expected.push_back(r);
                QVERIFY(inWindow == expected);
            }
        }
        QCOMPARE(d.GetDrawPosCount(), ref.list.size());
        for (std::size_t i = 0; i < ref.list.size(); ++i)
            QCOMPARE(*d.GetDrawPos(i), ref.list[i]);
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

#include "core/EditLog.h"
#include "core/ZvnCodec.h"

#include <QtTest>

#include <random>
#include <vector>

namespace {

std::vector<unsigned char> Bytes(const CDrawing& drawing) {
    std::vector<unsigned char> out;
    if (WriteZvn(drawing, out) != EZvnError::None)
        out.clear();
    return out;
}

// Whether the index answers as the list says: every record's cell holds its character, and the
// latest record at a position is what a stamp of the same character would find.
bool IndexAgrees(const CDrawing& drawing) {
    for (const CDrawPos& r : drawing.Records())
        if (!drawing.IsCharAt(r.GetX(), r.GetY(), r.GetChar()))
            return false;
    return true;
}

// A drawing of stacked records on a small area, so that removals often take several at once.
CDrawing StartingDrawing(std::mt19937& random, int records) {
    CDrawing drawing(64, 64);
    std::uniform_int_distribution<int> cell(0, 5);
    std::uniform_int_distribution<int> ch('a', 'e');
    for (int i = 0; i < records; ++i)
        drawing.AddDrawPos(cell(random) * 8, cell(random) * 16, static_cast<char>(ch(random)));
    return drawing;
}

// One step: a run of appends and removals on the same small area, some removing what the step
// itself appended.
CEditLog RandomStep(std::mt19937& random, CDrawing& drawing) {
    CEditLog log;
    std::uniform_int_distribution<int> cell(0, 5);
    std::uniform_int_distribution<int> length(1, 12);
    std::uniform_int_distribution<int> ch('a', 'e');
    std::bernoulli_distribution remove(0.4);
    for (int n = length(random); n > 0; --n) {
        const int x = cell(random) * 8;
        const int y = cell(random) * 16;
        if (remove(random))
            log.Remove(drawing, x, y);
        else
            log.Add(drawing, x, y, static_cast<char>(ch(random)));
    }
    return log;
}

} // namespace

class TestEditLog : public QObject {
    Q_OBJECT
private slots:
    // Any number of steps undone gives the bytes of the drawing before them, and redone the bytes
    // after them. A compaction between steps drops the dead records of the steps given up (the
    // first ten) and keeps those the others name, which are renumbered: that changes neither.
    void undoAndRedoAreExact_data() {
        QTest::addColumn<unsigned>("seed");
        QTest::addColumn<int>("records");
        QTest::addColumn<bool>("compactHalfway");
        QTest::newRow("empty drawing") << 1U << 0 << false;
        QTest::newRow("stacked drawing") << 2U << 60 << false;
        QTest::newRow("stacked drawing, compacted halfway") << 3U << 60 << true;
        QTest::newRow("another seed, compacted halfway") << 4U << 200 << true;
    }
    void undoAndRedoAreExact() {
        QFETCH(unsigned, seed);
        QFETCH(int, records);
        QFETCH(bool, compactHalfway);
        constexpr std::size_t kGivenUp = 10;
        std::mt19937 random(seed);
        CDrawing drawing = StartingDrawing(random, records);
        drawing.HoldCompaction(true);
        std::vector<std::vector<unsigned char>> saved{Bytes(drawing)};
        std::vector<CEditLog> steps;
        for (int i = 0; i < 40; ++i) {
            steps.push_back(RandomStep(random, drawing));
            saved.push_back(Bytes(drawing));
            if (compactHalfway && i == 20) {
                std::vector<std::uint32_t> keep;
                for (std::size_t k = kGivenUp; k < steps.size(); ++k)
                    keep.insert(keep.end(), steps[k].RemovedIds().begin(), steps[k].RemovedIds().end());
                std::sort(keep.begin(), keep.end());
                const std::size_t dead = drawing.GetDeadCount();
                const std::vector<std::uint32_t> newIds = drawing.CompactKeeping(keep);
                QVERIFY(drawing.GetDeadCount() < dead);
                for (std::size_t k = kGivenUp; k < steps.size(); ++k)
                    steps[k].RemapIds(newIds);
                QCOMPARE(Bytes(drawing), saved.back());
            }
        }
        const std::size_t first = compactHalfway ? kGivenUp : 0;
        for (std::size_t i = steps.size(); i > first; --i) {
            steps[i - 1].Undo(drawing);
            QCOMPARE(Bytes(drawing), saved[i - 1]);
            QVERIFY(IndexAgrees(drawing));
        }
        for (std::size_t i = first; i < steps.size(); ++i) {
            steps[i].Redo(drawing);
            QCOMPARE(Bytes(drawing), saved[i + 1]);
            QVERIFY(IndexAgrees(drawing));
        }
    }

    // Undone, a removal brings the cell's stack back in its order, ahead of later records.
    void undoneRemovalKeepsStackOrder() {
        CDrawing drawing(64, 32);
        drawing.HoldCompaction(true);
        drawing.AddDrawPos(8, 0, 'a');
        drawing.AddDrawPos(0, 0, 'x');
        drawing.AddDrawPos(8, 0, 'b');
        const std::vector<unsigned char> before = Bytes(drawing);
        CEditLog log;
        QVERIFY(log.Remove(drawing, 8, 0));
        QVERIFY(!log.Remove(drawing, 8, 0));
        log.Add(drawing, 8, 0, 'c');
        QCOMPARE(drawing.GetDrawPosCount(), std::size_t{2});
        log.Undo(drawing);
        QCOMPARE(Bytes(drawing), before);
        QVERIFY(drawing.IsCharAt(8, 0, 'a'));
        QVERIFY(!drawing.IsCharAt(8, 0, 'c'));
        // The cell's latest record is 'b' again: a stamp of 'b' finds it, one of 'a' stacks.
        QCOMPARE(log.Box().left, 8);
        QCOMPARE(log.Box().right, 8);
    }

    // Held, a drawing keeps its dead records however many there are, so that an undo finds them.
    void heldDrawingNeverCompacts() {
        CDrawing drawing(65536, 16);
        drawing.HoldCompaction(true);
        for (int x = 0; x < 65536; x += 8)
            drawing.AddDrawPos(x, 0, 'q');
        const std::vector<unsigned char> before = Bytes(drawing);
        CEditLog log;
        for (int x = 0; x < 65536; x += 8)
            log.Remove(drawing, x, 0);
        QCOMPARE(drawing.GetDeadCount(), std::size_t{8192});
        log.Undo(drawing);
        QCOMPARE(drawing.GetDeadCount(), std::size_t{0});
        QCOMPARE(Bytes(drawing), before);
    }
};

QTEST_APPLESS_MAIN(TestEditLog)
#include "tst_editlog.moc"

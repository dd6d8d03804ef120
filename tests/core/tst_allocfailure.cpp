// Running out of memory at any allocation harms nothing: for every N, the Nth allocation of an
// operation fails, and afterwards the drawing is as it was (or as the operation left it when it
// could finish) and answers every query right. Meant to run under AddressSanitizer as well
// (`make test-asan`), which also sees any leak or stray access on the way out of a failure.
#include "core/TextExport.h"
#include "core/ZvnCodec.h"
#include "core/ZvnFile.h"

#include <QTemporaryDir>
#include <QtTest>

#include <cstdlib>
#include <functional>
#include <new>
#include <vector>

namespace {

// The allocation to fail, counted from 1 once armed; 0 while disarmed.
long g_nFailAt = 0;
long g_nCount = 0;
bool g_bFailed = false;

void* Allocate(std::size_t size) {
    if (g_nFailAt != 0 && ++g_nCount == g_nFailAt) {
        g_bFailed = true;
        return nullptr;
    }
    return std::malloc(size == 0 ? 1 : size);
}

} // namespace

void* operator new(std::size_t size) {
    if (void* p = Allocate(size))
        return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size) { return operator new(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return Allocate(size); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return Allocate(size); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }

namespace {

// Runs op with the Nth allocation failing, for N = 1, 2, ... until op runs without reaching it.
// Before each run, setUp makes the fixture; after it, check says whether all is well.
template <class Fixture>
void Sweep(const std::function<Fixture()>& setUp, const std::function<void(Fixture&)>& op,
           const std::function<void(Fixture&, bool failed)>& check) {
    for (long n = 1;; ++n) {
        Fixture fixture = setUp();
        g_nCount = 0;
        g_bFailed = false;
        g_nFailAt = n;
        try {
            op(fixture);
        } catch (const std::bad_alloc&) {
        }
        g_nFailAt = 0;
        const bool failed = g_bFailed;
        check(fixture, failed);
        if (QTest::currentTestFailed()) {
            qWarning("with allocation %ld failing", n);
            return;
        }
        if (!failed)
            return;
    }
}

// Every query the tools and painting make, against the plain list.
void CheckDrawing(const CDrawing& d, const std::vector<CDrawPos>& list) {
    QCOMPARE(d.GetDrawPosCount(), list.size());
    QVERIFY(std::vector<CDrawPos>(d.Records().begin(), d.Records().end()) == list);
    for (const CDrawPos& r : list) {
        QVERIFY(d.IsDrawPosAt(r.GetX(), r.GetY()));
        QVERIFY(d.IsCharAt(r.GetX(), r.GetY(), r.GetChar()));
    }
    QVERIFY(!d.IsDrawPosAt(-8, -16));
    std::vector<CDrawPos> seen, expected;
    d.ForEachCornerIn(0, 0, 64, 64, [&](const CDrawPos& r) { seen.push_back(r); });
    for (const CDrawPos& r : list)
        if (r.GetX() >= 0 && r.GetX() < 64 && r.GetY() >= 0 && r.GetY() < 64)
            expected.push_back(r);
    QVERIFY(seen == expected);
}

// Distinct cells, a stack, and cells of several tiles.
std::vector<CDrawPos> SampleList(int n) {
    std::vector<CDrawPos> list;
    for (int i = 0; i < n; ++i)
        list.emplace_back(i % 5 == 0 ? 8 : 8 * (i % 37), i % 5 == 0 ? 16 : 16 * (i % 11),
                          static_cast<char>('!' + i % 94));
    return list;
}

CDrawing Indexed(const std::vector<CDrawPos>& list) {
    CDrawing d(400, 208);
    for (const CDrawPos& r : list)
        d.AddDrawPos(r.GetX(), r.GetY(), r.GetChar());
    return d;
}

struct SDrawingCase {
    CDrawing drawing;
    std::vector<CDrawPos> list; // what the drawing holds as far as the operation got
    bool done = false;
};

} // namespace

class TestAllocFailure : public QObject {
    Q_OBJECT
private slots:
    // Appends that grow the list and the tables of new tiles and stacks: each one that fails
    // leaves the drawing as it was; the ones before it stay.
    void add_data() {
        QTest::addColumn<bool>("indexed");
        QTest::newRow("indexed") << true;
        QTest::newRow("read, not indexed yet") << false;
    }
    void add() {
        QFETCH(bool, indexed);
        const std::vector<CDrawPos> more = SampleList(300);
        Sweep<SDrawingCase>(
            [&] {
                SDrawingCase c{CDrawing(400, 208), SampleList(40)};
                if (indexed)
                    c.drawing = Indexed(c.list);
                else
                    c.drawing.AssignRecords(std::vector<CDrawPos>(c.list));
                c.list.reserve(c.list.size() + more.size()); // the operation allocates nothing of its own
                return c;
            },
            [&](SDrawingCase& c) {
                for (const CDrawPos& r : more) {
                    c.drawing.AddDrawPos(r.GetX() + 3, r.GetY(), r.GetChar());
                    c.list.emplace_back(r.GetX() + 3, r.GetY(), r.GetChar());
                }
            },
            [](SDrawingCase& c, bool) { CheckDrawing(c.drawing, c.list); });
    }

    // Erasing a deep stack makes the dead outnumber the living, so the erase compacts the list;
    // the erase itself needs no memory once the index is built.
    void eraseWithCompaction_data() {
        QTest::addColumn<bool>("indexed");
        QTest::newRow("indexed") << true;
        QTest::newRow("read, not indexed yet") << false;
    }
    void eraseWithCompaction() {
        QFETCH(bool, indexed);
        std::vector<CDrawPos> list = SampleList(200);
        list.insert(list.begin() + 50, 5000, CDrawPos(0, 0, 'x'));
        std::vector<CDrawPos> after = list;
        std::erase_if(after, [](const CDrawPos& r) { return r.GetX() == 0 && r.GetY() == 0; });
        Sweep<SDrawingCase>(
            [&] {
                SDrawingCase c{CDrawing(400, 208), list};
                c.drawing.AssignRecords(std::vector<CDrawPos>(list));
                if (indexed)
                    c.drawing.BuildIndexes();
                return c;
            },
            [&](SDrawingCase& c) {
                c.drawing.RemoveDrawPos(0, 0);
                c.done = true;
            },
            [&](SDrawingCase& c, bool failed) {
                if (indexed || !failed)
                    QVERIFY(c.done); // with the index there, the erase always happens
                CheckDrawing(c.drawing, c.done ? after : list);
            });
    }

    // Passes over the records allocate nothing, even with dead records among them.
    void records() {
        Sweep<SDrawingCase>(
            [] {
                SDrawingCase c{Indexed(SampleList(300)), SampleList(300)};
                c.drawing.RemoveDrawPos(8, 16);
                std::erase_if(c.list, [](const CDrawPos& r) { return r.GetX() == 8 && r.GetY() == 16; });
                return c;
            },
            [](SDrawingCase& c) {
                std::size_t n = 0;
                for (const CDrawPos& r : c.drawing.Records())
                    n += r.GetByte();
                c.drawing.Records().ForEachRun([&n](std::span<const CDrawPos> run) {
                    for (const CDrawPos& r : run)
                        n -= r.GetByte();
                });
                if (n != 0)
                    c.list.clear(); // the check then fails
            },
            [](SDrawingCase& c, bool failed) {
                QVERIFY(!failed);
                CheckDrawing(c.drawing, c.list);
            });
    }

    // Opening a file (read, then indexed as the program does): NoMemory and no drawing, or the
    // whole drawing.
    void open() {
        QTemporaryDir dir;
        const std::string path = dir.filePath(QStringLiteral("a.zvn")).toStdString();
        const std::vector<CDrawPos> list = SampleList(5000);
        QVERIFY(!WriteZvnFile(path, Indexed(list)));
        struct SOpen {
            SZvnFileRead read;
            bool indexed = false;
        };
        Sweep<SOpen>([] { return SOpen(); },
                     [&](SOpen& o) {
                         o.read = ReadZvnFile(path);
                         if (o.read)
                             o.read.drawing.BuildIndexes();
                         o.indexed = true;
                     },
                     [&](SOpen& o, bool) {
                         if (!o.read) {
                             QCOMPARE(o.read.error.format, EZvnError::NoMemory);
                             QCOMPARE(o.read.drawing.GetDrawPosCount(), std::size_t(0));
                         } else {
                             CheckDrawing(o.read.drawing, list);
                         }
                     });
    }

    // Saving: an error and the old file as it was, or the new file; the drawing is untouched.
    void save() {
        QTemporaryDir dir;
        const std::string path = dir.filePath(QStringLiteral("a.zvn")).toStdString();
        const std::vector<CDrawPos> old = SampleList(10);
        QVERIFY(!WriteZvnFile(path, Indexed(old)));
        SDrawingCase source{Indexed(SampleList(3000)), SampleList(3000)};
        source.drawing.RemoveDrawPos(8, 16);
        std::erase_if(source.list, [](const CDrawPos& r) { return r.GetX() == 8 && r.GetY() == 16; });
        struct SSave {
            SDocError error;
            bool done = false;
        };
        Sweep<SSave>([] { return SSave(); },
                     [&](SSave& s) {
                         s.error = WriteZvnFile(path, source.drawing);
                         s.done = true;
                     },
                     [&](SSave& s, bool) {
                         CheckDrawing(source.drawing, source.list);
                         const SZvnFileRead back = ReadZvnFile(path);
                         QVERIFY(back);
                         const bool replaced = s.done && !s.error;
                         const std::vector<CDrawPos>& expected = replaced ? source.list : old;
                         QVERIFY(std::vector<CDrawPos>(back.drawing.Records().begin(), back.drawing.Records().end()) ==
                                 expected);
                         QVERIFY(QDir(dir.path()).entryList(QDir::Files).size() == 1);
                     });
    }

    // Exporting: OutOfMemory, or the same text as with memory to spare; the drawing is untouched.
    void exportText() {
        SDrawingCase source{Indexed(SampleList(3000)), SampleList(3000)};
        source.drawing.RemoveDrawPos(8, 16);
        std::erase_if(source.list, [](const CDrawPos& r) { return r.GetX() == 8 && r.GetY() == 16; });
        const TextExport::SResult expected = TextExport::Build(source.drawing, 8, 16);
        QVERIFY(expected);
        Sweep<TextExport::SResult>([] { return TextExport::SResult(); },
                                   [&](TextExport::SResult& r) { r = TextExport::Build(source.drawing, 8, 16); },
                                   [&](TextExport::SResult& r, bool failed) {
                                       if (failed)
                                           QVERIFY(!r || r.text == expected.text);
                                       else
                                           QVERIFY(r.text == expected.text);
                                       CheckDrawing(source.drawing, source.list);
                                   });
    }
};

QTEST_APPLESS_MAIN(TestAllocFailure)
#include "tst_allocfailure.moc"

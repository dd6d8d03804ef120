// Appending a record when memory runs out: the message, and a document left as it was.
#include "MessageRecorder.h"
#include "TestEnv.h"
#include "document/ZorvaneDoc.h"

#include <QTemporaryDir>

#include <atomic>
#include <cstdlib>
#include <new>

namespace {
std::atomic<bool> g_failNextAllocation{false};
std::atomic<std::size_t> g_failAbove{0}; // bytes: any larger allocation fails (0: none)
} // namespace

// Fails the next allocation once when armed, or every one above a size; otherwise the ordinary
// allocator.
void* operator new(std::size_t size) {
    if (g_failNextAllocation.exchange(false))
        throw std::bad_alloc();
    if (const std::size_t above = g_failAbove; above != 0 && size > above)
        throw std::bad_alloc();
    if (void* p = std::malloc(size ? size : 1))
        return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

class TestOutOfMemory : public QObject {
    Q_OBJECT
private slots:
    void appendFailsCleanly_data() {
        QTest::addColumn<int>("existing");
        QTest::newRow("first record") << 0;
        QTest::newRow("list full, must grow") << 16;
    }
    void appendFailsCleanly() {
        QFETCH(int, existing);
        CZorvaneDoc doc;
        for (int i = 0; i < existing; ++i)
            QVERIFY(doc.AddDrawPos(i * 8, 0, 'a'));
        doc.SetModifiedFlag(false);
        CMessageRecorder messages;
        g_failNextAllocation = true;
        QVERIFY(doc.AddDrawPos(0, 16, 'z') == nullptr);
        g_failNextAllocation = false;
        QCOMPARE(messages.Texts(), QStringList{QStringLiteral("out of memory")});
        QCOMPARE(messages.Requests().first().icon, EMbIcon::Stop);
        QCOMPARE(doc.GetDrawPosCount(), existing);
        QVERIFY(!doc.IsModified());
        QVERIFY(!doc.IsDrawPosAt(0, 16));
        // The document still works afterwards.
        QVERIFY(doc.AddDrawPos(0, 16, 'z'));
        QCOMPARE(doc.GetDrawPosCount(), existing + 1);
    }

    // A drawing whose records do not fit into memory: the message says so, and no document opens.
    void openSaysMemoryRanOut() {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("big.zvn"));
        {
            CZorvaneDoc big;
            for (int i = 0; i < 100000; ++i)
                QVERIFY(big.AddDrawPos(i % 400 * 8, i / 400 * 16, 'a'));
            QVERIFY(big.DoSave(path));
        }
        CMessageRecorder messages;
        CZorvaneDoc doc;
        g_failAbove = 256 * 1024;
        const bool opened = doc.OnOpenDocument(path);
        g_failAbove = 0;
        QVERIFY(!opened);
        QCOMPARE(messages.Texts(), QStringList{QStringLiteral("Not enough memory to open the document.")});
        QCOMPARE(doc.GetDrawPosCount(), 0);
    }
};

ZORVANE_TEST_MAIN(TestOutOfMemory)
#include "tst_outofmemory.moc"

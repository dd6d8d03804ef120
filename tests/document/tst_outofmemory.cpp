// Appending a record when memory runs out: the message, and a document left as it was.
#include "MessageRecorder.h"
#include "TestEnv.h"
#include "document/ZorvaneDoc.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace {
std::atomic<bool> g_failNextAllocation{false};
}

// Fails the next allocation once when armed; otherwise the ordinary allocator.
void* operator new(std::size_t size) {
    if (g_failNextAllocation.exchange(false))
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
};

ZORVANE_TEST_MAIN(TestOutOfMemory)
#include "tst_outofmemory.moc"

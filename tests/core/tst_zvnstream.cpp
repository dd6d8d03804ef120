// Reading through a source gives exactly what reading from memory gives, wherever the pieces
// the source hands over happen to end.
#include "DataPath.h"
#include "core/ZvnCodec.h"

#include <QDir>
#include <QFile>
#include <QtTest>

#include <random>

namespace {

// Hands the bytes over in pieces of random length, as a pipe or a slow disk might.
class CPiecewiseSource : public IZvnByteSource {
public:
    // maxPiece must be at least 1, the lower end of the random range. Without knownSize the source
    // acts like a pipe, whose length nobody knows in advance.
    CPiecewiseSource(const QByteArray& bytes, std::size_t maxPiece, bool knownSize)
        : m_bytes(bytes), m_nMaxPiece(maxPiece), m_bKnownSize(knownSize) {}
    // Returns the number of bytes handed over, and 0 once nothing is left.
    std::ptrdiff_t Read(unsigned char* out, std::size_t capacity) override {
        const std::size_t left = static_cast<std::size_t>(m_bytes.size()) - m_nAt;
        std::uniform_int_distribution<std::size_t> piece(1, m_nMaxPiece);
        // May give less than was asked for although more is to come, so a reader must not take a
        // short piece for the end.
        const std::size_t n = std::min({left, capacity, piece(m_rng)});
        std::memcpy(out, m_bytes.constData() + m_nAt, n);
        m_nAt += n;
        return static_cast<std::ptrdiff_t>(n);
    }
    // 0 stands for an unknown size, and is also what an empty file gives.
    std::uint64_t SizeHint() const override { return m_bKnownSize ? static_cast<std::uint64_t>(m_bytes.size()) : 0; }

private:
    QByteArray m_bytes;
    std::size_t m_nAt = 0;
    std::size_t m_nMaxPiece;
    bool m_bKnownSize;
    // A fixed seed, so each source cuts its pieces in the same way on every run.
    std::mt19937 m_rng{7};
};

// Fails after a number of bytes, as a disk with a bad sector does.
class CFailingSource : public IZvnByteSource {
public:
    explicit CFailingSource(QByteArray bytes) : m_bytes(std::move(bytes)) {}
    std::ptrdiff_t Read(unsigned char* out, std::size_t capacity) override {
        // The first call succeeds and the next one reports failure with -1.
        if (m_bGiven)
            return -1;
        m_bGiven = true;
        // Never more than half the data, so the failure always comes in the middle, however large
        // the reader's buffer is.
        const auto n = std::min<std::size_t>(capacity, static_cast<std::size_t>(m_bytes.size()) / 2);
        std::memcpy(out, m_bytes.constData(), n);
        return static_cast<std::ptrdiff_t>(n);
    }

private:
    QByteArray m_bytes;
    bool m_bGiven = false;
};

std::span<const unsigned char> Span(const QByteArray& b) {
    return {reinterpret_cast<const unsigned char*>(b.constData()), static_cast<std::size_t>(b.size())};
}

std::vector<CDrawPos> RecordsOf(const CDrawing& d) { return {d.Records().begin(), d.Records().end()}; }

// The read from memory is the yardstick, for errors as well as for drawings. That lets damaged and
// cut files go through here without a list of the errors they should give.
void CompareWays(const QByteArray& bytes, std::size_t maxPiece, bool knownSize) {
    const SZvnRead fromMemory = ReadZvn(Span(bytes));
    CPiecewiseSource source(bytes, maxPiece, knownSize);
    const SZvnRead streamed = ReadZvn(source);
    QCOMPARE(streamed.error, fromMemory.error);
    QCOMPARE(streamed.drawing.GetWidth(), fromMemory.drawing.GetWidth());
    QCOMPARE(streamed.drawing.GetHeight(), fromMemory.drawing.GetHeight());
    QVERIFY(RecordsOf(streamed.drawing) == RecordsOf(fromMemory.drawing));
}

} // namespace

class TestZvnStream : public QObject {
    Q_OBJECT
private slots:
    void everyGoldenFileEitherWay_data() {
        QTest::addColumn<QString>("file");
        QTest::addColumn<int>("maxPiece");
        // Takes every fixture in the folder, so a new one is covered without being named here.
        for (const QString& name : QDir(QStringLiteral(ZORVANE_TEST_DATA)).entryList({QStringLiteral("*.zvn")})) {
            // A longest piece of 1 delivers single bytes, so each number and name in the file is
            // split at every possible place.
            QTest::newRow(qPrintable(name + QStringLiteral(" in bytes"))) << name << 1;
            // Pieces of 1 to 13 bytes end now inside a record, now across two.
            QTest::newRow(qPrintable(name + QStringLiteral(" in pieces"))) << name << 13;
        }
    }
    void everyGoldenFileEitherWay() {
        QFETCH(QString, file);
        QFETCH(int, maxPiece);
        QFile f(ZorvaneTest::DataPath(file));
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray bytes = f.readAll();
        // The whole file goes with a known size. The cuts below take turns: even lengths announce
        // their size, odd ones do not. They stop at 120 bytes to keep the large fixtures quick,
        // and begin with the empty file.
        CompareWays(bytes, static_cast<std::size_t>(maxPiece), true);
        // Every cut of the file, too: the window must never read past what arrived.
        for (qsizetype n = 0; n < std::min<qsizetype>(bytes.size(), 120); ++n)
            CompareWays(bytes.left(n), static_cast<std::size_t>(maxPiece), n % 2 == 0);
    }

    // A drawing much larger than the reading window, records crossing every window edge.
    void largerThanTheWindow() {
        // 300000 records also need the 32-bit count. With 375 to a row x stays below 3000, while y
        // reaches 799 * 16 = 12784, far below the canvas.
        CDrawing d(3000, 3000);
        for (int i = 0; i < 300000; ++i)
            d.AddDrawPos(i % 375 * 8, i / 375 * 16, static_cast<char>(0x21 + i % 94));
        std::vector<unsigned char> bytes;
        QCOMPARE(WriteZvn(d, bytes), EZvnError::None);
        const QByteArray file(reinterpret_cast<const char*>(bytes.data()), static_cast<qsizetype>(bytes.size()));
        // Once in large pieces with the size announced, once in small ones without it, so both
        // ways of making room are used.
        CompareWays(file, 100000, true);
        CompareWays(file, 4096, false);
    }

    void sourceFailureEndsTheRead() {
        CDrawing d(400, 208);
        for (int i = 0; i < 1000; ++i)
            d.AddDrawPos(i, 0, 'x');
        std::vector<unsigned char> bytes;
        QCOMPARE(WriteZvn(d, bytes), EZvnError::None);
        // At most half of the 1000 records arrive before the source fails.
        CFailingSource source(
            QByteArray(reinterpret_cast<const char*>(bytes.data()), static_cast<qsizetype>(bytes.size())));
        const SZvnRead read = ReadZvn(source);
        // A failing source is reported like a file that ends too early.
        QCOMPARE(read.error, EZvnError::EndOfFile);
        // The records that did arrive are dropped, as with a damaged file.
        QCOMPARE(read.drawing.GetDrawPosCount(), std::size_t(0));
    }
};

QTEST_APPLESS_MAIN(TestZvnStream)
#include "tst_zvnstream.moc"

// render --fit's scaler against a brute-force model: every picture pixel the share of white in the
// canvas pixels it covers, canvas column x in picture column x * fitWidth / width and row y in
// picture row y * fitHeight / height, each side on its own ratio.
#include "cli/FitScaler.h"

#include <QtTest>

#include <random>
#include <vector>

namespace {

using Bits = std::vector<std::vector<bool>>; // [y][x], true for white

// Goes through the whole canvas once for each picture pixel and keeps the canvas pixels that map
// to it. For width 3 to 2, columns 0, 1 and 2 give 0, 2/3 = 0 and 4/3 = 1, so the first pixel
// covers two columns and the second one. The canvas needs at least one row, and the fit sizes must
// not exceed the canvas sizes, or a picture pixel would cover nothing and area would be zero in
// the division.
std::vector<std::uint8_t> Model(const Bits& canvas, std::int64_t fitWidth, std::int64_t fitHeight) {
    const auto height = static_cast<std::int64_t>(canvas.size());
    const auto width = static_cast<std::int64_t>(canvas[0].size());
    std::vector<std::uint8_t> picture;
    for (std::int64_t py = 0; py < fitHeight; ++py)
        for (std::int64_t px = 0; px < fitWidth; ++px) {
            std::uint64_t white = 0;
            std::uint64_t area = 0;
            for (std::int64_t y = 0; y < height; ++y)
                for (std::int64_t x = 0; x < width; ++x)
                    if (x * fitWidth / width == px && y * fitHeight / height == py) {
                        ++area;
                        white += canvas[static_cast<std::size_t>(y)][static_cast<std::size_t>(x)] ? 1 : 0;
                    }
            // Adding half the area rounds to the nearest grey: one white pixel out of four gives
            // (255 + 2) / 4 = 64, where the exact share is 63.75.
            picture.push_back(static_cast<std::uint8_t>((white * 255 + area / 2) / area));
        }
    return picture;
}

// The picture the scaler sends out for the canvas given in bands of band rows, filter bytes dropped.
std::vector<std::uint8_t> Scaled(const Bits& canvas, std::int64_t fitWidth, std::int64_t fitHeight, std::int64_t band) {
    const auto height = static_cast<std::int64_t>(canvas.size());
    const auto width = static_cast<std::int64_t>(canvas[0].size());
    // A width of 17 needs three bytes of bits, and with the gap the stride is 6, so rows are found
    // only by the stride and not by the width.
    const std::size_t stride = static_cast<std::size_t>((width + 7) / 8) + 3; // room between rows
    std::vector<std::uint8_t> packed(stride * canvas.size(), 0);
    // The leftmost pixel goes into the highest bit of its byte: x = 9 sets 0x40 in the row's
    // second byte.
    for (std::size_t y = 0; y < canvas.size(); ++y)
        for (std::size_t x = 0; x < canvas[y].size(); ++x)
            if (canvas[y][x])
                packed[y * stride + x / 8] |= static_cast<std::uint8_t>(0x80 >> (x % 8));
    std::vector<std::uint8_t> picture;
    int rows = 0;
    // The callback writes to picture and rows by reference, so both are declared before the scaler
    // and outlive it.
    CFitScaler scaler(width, height, fitWidth, fitHeight, [&](const std::uint8_t* row, std::size_t bytes) {
        // A row is accepted only with a filter byte of 0 and one byte per picture pixel after it.
        if (row[0] != 0 || bytes != static_cast<std::size_t>(fitWidth) + 1)
            return false;
        picture.insert(picture.end(), row + 1, row + bytes);
        ++rows;
        return true;
    });
    // The last band may be shorter: height 3 in bands of 2 is handed over as 2 rows and then 1.
    for (std::int64_t y = 0; y < height; y += band)
        if (!scaler.AddRows(packed.data() + static_cast<std::size_t>(y) * stride, stride, std::min(band, height - y)))
            return {};
    // A wrong number of rows gives an empty picture, which can't equal the model's, as that has at
    // least one pixel.
    if (rows != fitHeight)
        return {};
    return picture;
}

} // namespace

class TestFitScaler : public QObject {
    Q_OBJECT
private slots:
    void agreesWithTheModel_data() {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("height");
        QTest::addColumn<int>("fitWidth");
        QTest::addColumn<int>("fitHeight");
        QTest::newRow("3 x 3 to 2 x 2") << 3 << 3 << 2 << 2;
        QTest::newRow("3 x 6 to 2 x 4") << 3 << 6 << 2 << 4;
        // Rows 0 to 4 map to 0, 0, 0, 1, 1 and columns to 0, 0, 1, so the top left pixel averages
        // six canvas pixels and the bottom right one two.
        QTest::newRow("3 x 5 to 2 x 2: each side its own ratio") << 3 << 5 << 2 << 2;
        QTest::newRow("5 x 3 to 2 x 2") << 5 << 3 << 2 << 2;
        QTest::newRow("3 x 9 to 2 x 4") << 3 << 9 << 2 << 4;
        QTest::newRow("17 x 10 to 3 x 2") << 17 << 10 << 3 << 2;
        QTest::newRow("unchanged 9 x 4") << 9 << 4 << 9 << 4;
        QTest::newRow("one pixel") << 1 << 1 << 1 << 1;
        // 40 columns don't divide by 7, so picture columns cover six or five canvas columns, and
        // the three canvas rows fall into one picture row.
        QTest::newRow("40 x 3 to 7 x 1") << 40 << 3 << 7 << 1;
    }
    void agreesWithTheModel() {
        QFETCH(int, width);
        QFETCH(int, height);
        QFETCH(int, fitWidth);
        QFETCH(int, fitHeight);
        // The seed depends on the size alone, so a failing row fails again with the same bits,
        // while the rounds go on through one sequence and differ from each other.
        std::mt19937 random(static_cast<unsigned>(width * 131 + height));
        for (int round = 0; round < 20; ++round) {
            Bits canvas(static_cast<std::size_t>(height), std::vector<bool>(static_cast<std::size_t>(width)));
            for (auto& row : canvas)
                for (std::size_t x = 0; x < row.size(); ++x)
                    row[x] = (random() & 1) != 0;
            const std::vector<std::uint8_t> expected = Model(canvas, fitWidth, fitHeight);
            // The picture must not depend on how the canvas is cut: row by row, in pairs that may
            // straddle a picture row, or in one piece.
            for (const std::int64_t band : {std::int64_t{1}, std::int64_t{2}, std::int64_t{height}})
                QCOMPARE(Scaled(canvas, fitWidth, fitHeight, band), expected);
        }
    }
};

QTEST_APPLESS_MAIN(TestFitScaler)
#include "tst_fitscaler.moc"

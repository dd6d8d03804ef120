#include "core/Glyphs.h"
#include "core/PictureConvert.h"
#include "core/PictureScale.h"

#include <QtTest>

#include <cmath>
#include <cstdint>
#include <new>
#include <random>
#include <vector>

#include <sys/resource.h>

Q_DECLARE_METATYPE(PictureConvert::EStyle)

namespace {

using PictureConvert::SGrid;

// The canvas as the window shows records on it without the grid: white, each glyph's 8 x 16
// pixels from its cell's corner, cut at the cell's edge.
std::vector<std::uint8_t> Paint(const SGrid& grid, const std::vector<CDrawPos>& records) {
    const auto width = static_cast<std::size_t>(grid.Width());
    std::vector<std::uint8_t> grey(width * static_cast<std::size_t>(grid.Height()), 255);
    for (const CDrawPos& pos : records) {
        const Glyphs::Rows& rows = Glyphs::RowsOf(pos.GetByte());
        for (int y = 0; y < std::min(16, grid.cellHeight); ++y)
            for (int x = 0; x < std::min(8, grid.cellWidth); ++x)
                if (rows[static_cast<std::size_t>(y)] & (0x80 >> x))
                    grey[static_cast<std::size_t>(pos.GetY() + y) * width + static_cast<std::size_t>(pos.GetX() + x)] =
                        0;
    }
    return grey;
}

std::vector<CDrawPos> Convert(const std::vector<std::uint8_t>& grey, const SGrid& grid,
                              PictureConvert::EStyle style = PictureConvert::EStyle::Shapes, bool invert = false) {
    const auto records = PictureConvert::Convert(grey.data(), grid, {style, invert});
    if (!records)
        qFatal("stopped without being asked to");
    return *records;
}

SGrid Grid(int columns, int rows, int cw = 8, int ch = 16) { return SGrid{columns, rows, cw, ch}; }

// The whole picture one grey.
std::vector<std::uint8_t> Flat(const SGrid& grid, int grey) {
    return std::vector<std::uint8_t>(static_cast<std::size_t>(grid.Width() * grid.Height()),
                                     static_cast<std::uint8_t>(grey));
}

// White paper with a black line 2 x radius pixels wide from (x0, y0) to (x1, y1).
std::vector<std::uint8_t> Line(const SGrid& grid, double x0, double y0, double x1, double y1, double radius = 1.0) {
    const auto width = static_cast<std::size_t>(grid.Width());
    std::vector<std::uint8_t> grey(width * static_cast<std::size_t>(grid.Height()), 255);
    const double dx = x1 - x0, dy = y1 - y0, length2 = dx * dx + dy * dy;
    for (std::size_t y = 0; y < static_cast<std::size_t>(grid.Height()); ++y)
        for (std::size_t x = 0; x < width; ++x) {
            const double px = static_cast<double>(x) + 0.5, py = static_cast<double>(y) + 0.5;
            const double t = std::clamp(((px - x0) * dx + (py - y0) * dy) / length2, 0.0, 1.0);
            if (std::hypot(px - x0 - t * dx, py - y0 - t * dy) <= radius)
                grey[y * width + x] = 0;
        }
    return grey;
}

double MeanOf(const std::vector<std::uint8_t>& grey) {
    double sum = 0;
    for (const auto v : grey)
        sum += v;
    return sum / static_cast<double>(grey.size());
}

} // namespace

class TestPictureConvert : public QObject {
    Q_OBJECT
private slots:
    // A picture that is the canvas of a drawing gives back that drawing's characters, in every
    // cell, the empty ones included: at the glyph's own size and in cells larger than it.
    void roundTrip_data() {
        QTest::addColumn<int>("cw");
        QTest::addColumn<int>("ch");
        QTest::addColumn<unsigned>("seed");
        QTest::newRow("8x16") << 8 << 16 << 1U;
        QTest::newRow("8x16 other") << 8 << 16 << 7U;
        QTest::newRow("10x20") << 10 << 20 << 2U;
        QTest::newRow("12x16") << 12 << 16 << 3U;
        QTest::newRow("8x32") << 8 << 32 << 4U;
    }
    void roundTrip() {
        QFETCH(int, cw);
        QFETCH(int, ch);
        QFETCH(unsigned, seed);
        const SGrid grid = Grid(23, 11, cw, ch);
        std::mt19937 random(seed);
        std::vector<CDrawPos> drawing;
        // Every character at least once, then random ones and empty cells.
        for (int r = 0, i = 0; r < grid.rows; ++r)
            for (int c = 0; c < grid.columns; ++c, ++i) {
                const int pick = i < Glyphs::kCount ? i : static_cast<int>(random() % (Glyphs::kCount + 20));
                if (pick < Glyphs::kCount)
                    drawing.emplace_back(c * cw, r * ch, Glyphs::Table()[static_cast<std::size_t>(pick)].ch);
            }
        const auto back = Convert(Paint(grid, drawing), grid);
        QCOMPARE(back.size(), drawing.size());
        for (std::size_t i = 0; i < back.size(); ++i)
            QVERIFY2(back[i] == drawing[i], qPrintable(QString("record %1: '%2' at %3,%4 became '%5' at %6,%7")
                                                           .arg(i)
                                                           .arg(drawing[i].GetChar())
                                                           .arg(drawing[i].GetX())
                                                           .arg(drawing[i].GetY())
                                                           .arg(back[i].GetChar())
                                                           .arg(back[i].GetX())
                                                           .arg(back[i].GetY())));
    }

    // White paper stays empty; black fills every cell with one and the same, darkest-looking
    // character; inverted, the two change places. In both styles.
    void blankAndBlack_data() {
        QTest::addColumn<PictureConvert::EStyle>("style");
        QTest::newRow("shapes") << PictureConvert::EStyle::Shapes;
        QTest::newRow("tones") << PictureConvert::EStyle::Tones;
    }
    void blankAndBlack() {
        QFETCH(PictureConvert::EStyle, style);
        const SGrid grid = Grid(9, 5);
        const std::vector<std::uint8_t> white(static_cast<std::size_t>(grid.Width() * grid.Height()), 255);
        const std::vector<std::uint8_t> black(white.size(), 0);
        QVERIFY(Convert(white, grid, style).empty());
        QVERIFY(Convert(black, grid, style, true).empty());
        for (const bool invert : {false, true}) {
            const auto filled = Convert(invert ? white : black, grid, style, invert);
            QCOMPARE(filled.size(), std::size_t{45});
            // The darkest glyph: the most ink.
            char darkest = 0;
            int most = -1;
            for (const auto& g : Glyphs::Table()) {
                int ink = 0;
                for (const auto row : g.rows)
                    ink += std::popcount(row);
                if (ink > most) {
                    most = ink;
                    darkest = g.ch;
                }
            }
            for (const auto& pos : filled)
                QCOMPARE(pos.GetChar(), darkest);
        }
    }

    // Inverting is converting the negative.
    void invertIsTheNegative() {
        const SGrid grid = Grid(12, 6);
        std::mt19937 random(5);
        std::vector<std::uint8_t> picture(static_cast<std::size_t>(grid.Width() * grid.Height()));
        for (std::size_t i = 0; i < picture.size(); ++i)
            picture[i] = static_cast<std::uint8_t>((i % 97) * 2 + random() % 40);
        std::vector<std::uint8_t> negative(picture.size());
        for (std::size_t i = 0; i < picture.size(); ++i)
            negative[i] = static_cast<std::uint8_t>(255 - picture[i]);
        for (const auto style : {PictureConvert::EStyle::Shapes, PictureConvert::EStyle::Tones}) {
            const auto inverted = Convert(picture, grid, style, true);
            QVERIFY(inverted == Convert(negative, grid, style));
            QVERIFY(inverted != Convert(picture, grid, style));
        }
    }

    // Lines: a stroke across the picture comes out as the character that follows it, in each cell
    // it runs through, and nothing else is drawn. The strokes run through the cells' middles.
    // Inverted, a light stroke on black is drawn as a dark one on white.
    void linesFollowStrokes_data() {
        QTest::addColumn<QLineF>("stroke");
        QTest::addColumn<bool>("invert");
        QTest::addColumn<QStringList>("drawing"); // its lines
        const QString paper(12, ' ');
        QTest::newRow("upright, light on black") << QLineF(44, 0, 44, 96) << true << QStringList(6, "     |      ");
        QTest::newRow("upright") << QLineF(44, 0, 44, 96) << false << QStringList(6, "     |      ");
        QTest::newRow("across") << QLineF(0, 40, 96, 40) << false
                                << QStringList{paper, paper, "------------", paper, paper, paper};
        QTest::newRow("along the bottom of a row")
            << QLineF(0, 47, 96, 47) << false << QStringList{paper, paper, "____________", paper, paper, paper};
        QTest::newRow("rising") << QLineF(16, 96, 64, 0) << false
                                << QStringList{"       /    ", "      /     ", "     /      ",
                                               "    /       ", "   /        ", "  /         "};
        QTest::newRow("falling") << QLineF(16, 0, 64, 96) << false
                                 << QStringList{"  \\         ", "   \\        ", "    \\       ",
                                                "     \\      ", "      \\     ", "       \\    "};
    }
    void linesFollowStrokes() {
        QFETCH(QLineF, stroke);
        QFETCH(bool, invert);
        QFETCH(QStringList, drawing);
        const SGrid grid = Grid(12, 6);
        std::vector<std::uint8_t> picture = Line(grid, stroke.x1(), stroke.y1(), stroke.x2(), stroke.y2());
        if (invert)
            for (auto& v : picture)
                v = static_cast<std::uint8_t>(255 - v);
        const auto records = Convert(picture, grid, PictureConvert::EStyle::Lines, invert);
        QCOMPARE(QString::fromStdString(PictureConvert::Text(records, grid)), drawing.join('\n') + '\n');
    }

    // Lines leave paper blank where there is no stroke: on white, on black (no edge in it), on a
    // flat grey, and on the inverted black.
    void linesLeaveBlankPaper_data() {
        QTest::addColumn<int>("grey");
        QTest::addColumn<bool>("invert");
        QTest::newRow("white") << 255 << false;
        QTest::newRow("black") << 0 << false;
        QTest::newRow("grey") << 128 << false;
        QTest::newRow("black inverted") << 0 << true;
        QTest::newRow("white inverted") << 255 << true;
    }
    void linesLeaveBlankPaper() {
        QFETCH(int, grey);
        QFETCH(bool, invert);
        const SGrid grid = Grid(9, 5);
        const std::vector<std::uint8_t> flat = Flat(grid, grey);
        QVERIFY(Convert(flat, grid, PictureConvert::EStyle::Lines, invert).empty());
    }

    // In a line drawing the characters land on the picture's ink: a solid dark square, whose
    // thinned line is a dot, gets ink inside it, and a stroke six pixels thick gets more ink inside
    // it than characters following its thinned line alone put there (a fifth of its pixels); the
    // paper around stays nearly blank.
    void linesInkTheDarkAreas_data() {
        QTest::addColumn<QRectF>("square"); // a filled square, or else
        QTest::addColumn<QLineF>("stroke"); // a stroke six pixels thick
        QTest::addColumn<double>("inside"); // at least this share of the dark pixels gets ink
        QTest::newRow("solid square") << QRectF(32, 32, 32, 32) << QLineF() << 0.05;
        QTest::newRow("thick stroke") << QRectF() << QLineF(10, 90, 86, 6) << 0.25;
    }
    void linesInkTheDarkAreas() {
        QFETCH(QRectF, square);
        QFETCH(QLineF, stroke);
        QFETCH(double, inside);
        const SGrid grid = Grid(12, 6);
        std::vector<std::uint8_t> picture;
        if (stroke.isNull()) {
            picture.assign(static_cast<std::size_t>(grid.Width() * grid.Height()), 255);
            for (int y = static_cast<int>(square.top()); y < static_cast<int>(square.bottom()); ++y)
                for (int x = static_cast<int>(square.left()); x < static_cast<int>(square.right()); ++x)
                    picture[static_cast<std::size_t>(y * grid.Width() + x)] = 0;
        } else {
            picture = Line(grid, stroke.x1(), stroke.y1(), stroke.x2(), stroke.y2(), 3.0);
        }
        const std::vector<std::uint8_t> art = Paint(grid, Convert(picture, grid, PictureConvert::EStyle::Lines));
        double dark = 0, inked = 0, paper = 0, stray = 0;
        for (std::size_t i = 0; i < art.size(); ++i) {
            (picture[i] == 0 ? dark : paper) += 1;
            (picture[i] == 0 ? inked : stray) += art[i] == 0 ? 1 : 0;
        }
        QVERIFY2(inked / dark >= inside, qPrintable(QString::number(inked / dark)));
        QVERIFY2(stray / paper < 0.01, qPrintable(QString::number(stray / paper)));
    }

    // Shapes keep a grey cell's grey near the picture's: a flat grey that the pixels alone would
    // leave blank comes out in a character much nearer its grey than paper is.
    void shapesKeepTheGrey_data() {
        QTest::addColumn<int>("grey");
        QTest::newRow("130") << 130;
        QTest::newRow("140") << 140;
        QTest::newRow("150") << 150;
        QTest::newRow("160") << 160;
    }
    void shapesKeepTheGrey() {
        QFETCH(int, grey);
        const SGrid grid = Grid(4, 4);
        const std::vector<std::uint8_t> flat = Flat(grid, grey);
        const double art = MeanOf(Paint(grid, Convert(flat, grid, PictureConvert::EStyle::Shapes)));
        QVERIFY2(std::abs(art - grey) <= 0.7 * (255 - grey), qPrintable(QString::number(art)));
    }

    // Tones keep a flat grey's brightness over the whole canvas, as far as the glyphs reach:
    // what one cell cannot show, its neighbours make up. (The cells' own shapes pull a little
    // towards paper; without the spreading, 200 and 240 come out 3 levels lighter.)
    void tonesKeepTheMeanGrey_data() {
        QTest::addColumn<int>("grey");
        QTest::newRow("200") << 200;
        QTest::newRow("220") << 220;
        QTest::newRow("240") << 240;
        QTest::newRow("250") << 250;
    }
    void tonesKeepTheMeanGrey() {
        QFETCH(int, grey);
        const SGrid grid = Grid(40, 20);
        const std::vector<std::uint8_t> flat = Flat(grid, grey);
        const auto records = Convert(flat, grid, PictureConvert::EStyle::Tones);
        QVERIFY2(std::abs(MeanOf(Paint(grid, records)) - grey) < 2.5,
                 qPrintable(QString::number(MeanOf(Paint(grid, records)))));
    }

    // The records lie on cell corners in reading order; the text has a byte per cell.
    void textAndOrder() {
        const SGrid grid = Grid(4, 3, 10, 20);
        const std::vector<CDrawPos> records{{0, 0, 'a'}, {30, 0, 'b'}, {10, 40, '#'}};
        QCOMPARE(QByteArray::fromStdString(PictureConvert::Text(records, grid)), QByteArray("a  b\n    \n #  \n"));
        const auto back = Convert(Paint(grid, records), grid);
        QVERIFY(back == records);
    }

    // The default grid: the picture's width / cell width columns up to 160, rows keeping the
    // aspect ratio (rounded, at least 1); columns given are kept.
    void gridRules_data() {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("height");
        QTest::addColumn<int>("columns"); // 0: the default
        QTest::addColumn<int>("cw");
        QTest::addColumn<int>("ch");
        QTest::addColumn<int>("wantColumns");
        QTest::addColumn<int>("wantRows");
        QTest::newRow("800x600") << 800 << 600 << 0 << 8 << 16 << 100 << 38; // 37.5 rounds up
        QTest::newRow("capped") << 2000 << 1000 << 0 << 8 << 16 << 160 << 40;
        QTest::newRow("1x1") << 1 << 1 << 0 << 8 << 16 << 1 << 1;
        QTest::newRow("narrow") << 3 << 1000 << 0 << 8 << 16 << 1 << 167;
        QTest::newRow("flat") << 1000 << 1 << 0 << 8 << 16 << 125 << 1;
        QTest::newRow("given") << 800 << 600 << 10 << 8 << 16 << 10 << 4;
        QTest::newRow("cell 10x20") << 800 << 600 << 0 << 10 << 20 << 80 << 30;
        QTest::newRow("smaller than a cell") << 5 << 7 << 0 << 8 << 16 << 1 << 1;
    }
    void gridRules() {
        QFETCH(int, width);
        QFETCH(int, height);
        QFETCH(int, columns);
        QFETCH(int, cw);
        QFETCH(int, ch);
        QFETCH(int, wantColumns);
        QFETCH(int, wantRows);
        const SGrid grid = PictureConvert::GridFor(
            width, height, columns ? std::optional<std::int32_t>(columns) : std::nullopt, cw, ch);
        QCOMPARE(grid.columns, wantColumns);
        QCOMPARE(grid.rows, wantRows);
        QCOMPARE(grid.cellWidth, cw);
        QCOMPARE(grid.cellHeight, ch);
    }

    void gridLimits_data() {
        QTest::addColumn<int>("columns");
        QTest::addColumn<int>("rows");
        QTest::addColumn<int>("cw");
        QTest::addColumn<int>("ch");
        QTest::addColumn<bool>("ok");
        QTest::newRow("ordinary") << 100 << 40 << 8 << 16 << true;
        QTest::newRow("largest cell") << 3 << 3 << 32 << 32 << true;
        QTest::newRow("cell too wide") << 3 << 3 << 33 << 16 << false;
        QTest::newRow("cell of 0") << 3 << 3 << 0 << 16 << false;
        QTest::newRow("no columns") << 0 << 3 << 8 << 16 << false;
        QTest::newRow("at the pixel limit") << 1024 << 512 << 8 << 16 << true;
        QTest::newRow("past the pixel limit") << 1024 << 513 << 8 << 16 << false;
        QTest::newRow("huge both ways") << 2000000000 << 2000000000 << 32 << 32 << false;
    }
    void gridLimits() {
        QFETCH(int, columns);
        QFETCH(int, rows);
        QFETCH(int, cw);
        QFETCH(int, ch);
        QFETCH(bool, ok);
        QCOMPARE(PictureConvert::CheckGrid(Grid(columns, rows, cw, ch)).empty(), ok);
    }

    // The progress hears of every row and may stop the conversion.
    void progressAndStop() {
        const SGrid grid = Grid(70, 90);
        const std::vector<std::uint8_t> grey(static_cast<std::size_t>(grid.Width() * grid.Height()), 128);
        std::int32_t last = 0;
        QVERIFY(PictureConvert::Convert(grey.data(), grid, {}, [&last](std::int32_t rows) {
            last = rows;
            return true;
        }));
        QCOMPARE(last, grid.rows);
        QVERIFY(!PictureConvert::Convert(grey.data(), grid, {}, [](std::int32_t) { return false; }));
    }

    // Area averaging in linear light: a fine black and white pattern becomes the grey of half the
    // light (sRGB 188, not 128); enlarging repeats; a pixel split between two keeps its share.
    void scaling_data() {
        QTest::addColumn<int>("sw");
        QTest::addColumn<int>("sh");
        QTest::addColumn<QVector<float>>("light");
        QTest::addColumn<int>("tw");
        QTest::addColumn<int>("th");
        QTest::addColumn<QByteArray>("expected");
        QTest::newRow("checker to one") << 2 << 2 << QVector<float>{0, 1, 1, 0} << 1 << 1 << QByteArray("\xBC", 1);
        QTest::newRow("one to many") << 1 << 1 << QVector<float>{0.5F} << 3 << 2 << QByteArray(6, '\xBC');
        QTest::newRow("three to two") << 3 << 1 << QVector<float>{1, 0, 1} << 2 << 1 << QByteArray("\xD5\xD5", 2);
        QTest::newRow("two to three") << 2 << 1 << QVector<float>{0, 1} << 3 << 1 << QByteArray("\x00\xBC\xFF", 3);
        QTest::newRow("rows") << 1 << 3 << QVector<float>{0, 0, 1} << 1 << 2 << QByteArray("\x00\xD5", 2);
        // A target row meets three source rows; the white half ends inside the middle one.
        QTest::newRow("twelve rows to five") << 1 << 12 << QVector<float>{1, 1, 1, 1, 1, 1, 0, 0, 0, 0, 0, 0} << 1 << 5
                                             << QByteArray("\xFF\xFF\xBC\x00\x00", 5);
        QTest::newRow("two rows to three") << 1 << 2 << QVector<float>{0, 1} << 1 << 3 << QByteArray("\x00\xBC\xFF", 3);
        QTest::newRow("two rows to seven")
            << 1 << 2 << QVector<float>{0, 1} << 1 << 7 << QByteArray("\x00\x00\x00\xBC\xFF\xFF\xFF", 7);
    }
    void scaling() {
        QFETCH(int, sw);
        QFETCH(int, sh);
        QFETCH(QVector<float>, light);
        QFETCH(int, tw);
        QFETCH(int, th);
        QFETCH(QByteArray, expected);
        PictureScale::CAreaScaler scaler(sw, sh, tw, th);
        for (int y = 0; y < sh; ++y)
            scaler.AddRow(light.constData() + y * sw);
        const auto out = scaler.Finish();
        QCOMPARE(QByteArray(reinterpret_cast<const char*>(out.data()), static_cast<qsizetype>(out.size())), expected);
    }

    // Enlarging holds one byte per target pixel: a 3 x 2 picture brought to 8192 x 8192 pixels
    // (64 MiB of result) fits in 100 MiB more address space than the test has.
    void enlargingHoldsAByteAPixel() {
#ifdef ZORVANE_SANITIZED
        QSKIP("the sanitizers reserve address space of their own");
#endif
        std::uint64_t inUse = 0;
        {
            QFile status(QStringLiteral("/proc/self/status"));
            QVERIFY(status.open(QIODevice::ReadOnly));
            for (const QByteArray& line : status.readAll().split('\n'))
                if (line.startsWith("VmSize:"))
                    inUse = line.mid(7).trimmed().split(' ').value(0).toULongLong() * 1024;
        }
        QVERIFY(inUse > 0);
        rlimit saved{};
        QCOMPARE(::getrlimit(RLIMIT_AS, &saved), 0);
        const rlimit tight{static_cast<rlim_t>(inUse + (std::uint64_t{100} << 20)), saved.rlim_max};
        QCOMPARE(::setrlimit(RLIMIT_AS, &tight), 0);
        std::vector<std::uint8_t> out;
        bool fitted = true;
        try {
            PictureScale::CAreaScaler scaler(3, 2, 8192, 8192);
            const float rows[2][3] = {{0, 1, 0}, {1, 1, 1}};
            scaler.AddRow(rows[0]);
            scaler.AddRow(rows[1]);
            out = scaler.Finish();
        } catch (const std::bad_alloc&) {
            fitted = false;
        }
        ::setrlimit(RLIMIT_AS, &saved);
        QVERIFY(fitted);
        QCOMPARE(out.size(), std::size_t{8192} * 8192);
        QCOMPARE(out.front(), std::uint8_t{0});  // black, top left
        QCOMPARE(out[4096], std::uint8_t{255});  // white, top middle
        QCOMPARE(out.back(), std::uint8_t{255}); // white, bottom right
    }
};

QTEST_GUILESS_MAIN(TestPictureConvert)
#include "tst_pictureconvert.moc"

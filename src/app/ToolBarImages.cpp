/*
 * Holds the toolbar pictures as rows of letters and paints them at whatever size an icon is asked
 * for. Icon() looks up the picture for a command ID and hands it to a new icon engine, or gives a
 * null icon when there is none. Each time Qt wants the icon, the engine scales the 16 x 15 grid to
 * the target and turns each letter into a colour through ColourOf, greying it for a disabled
 * button. Nothing is cached here, and the picture tables are constants that the engines share.
 */
#include "ToolBarImages.h"

#include "framework/CommandIds.h"

#include <QIconEngine>
#include <QPainter>
#include <QPixmap>

#include <algorithm>
#include <array>
#include <cmath>

namespace {

using Picture = std::array<const char*, ToolBarImages::kHeight>;

// One character per pixel: '.' clear, k black, w white, g grey, d dark grey, y yellow, b blue,
// r red, p pink.
constexpr Picture kNew{
    "................", "..kkkkkkkk......", "..kwwwwwwkk.....", "..kwwwwwwkwk....", "..kwwwwwwkkkk...",
    "..kwwwwwwwwwk...", "..kwwwwwwwwwk...", "..kwwwwwwwwwk...", "..kwwwwwwwwwk...", "..kwwwwwwwwwk...",
    "..kwwwwwwwwwk...", "..kwwwwwwwwwk...", "..kwwwwwwwwwk...", "..kkkkkkkkkkk...", "................",
};
constexpr Picture kOpen{
    "................", "................", "..........kkk...", ".........k...k.k", "..............kk",
    ".kkk.........kkk", "kyyykkkkkkk.....", "kyyyyyyyyyk.....", "kyyyykkkkkkkkk..", "kyyykdddddddddk.",
    "kyykdddddddddk..", "kykdddddddddk...", "kkdddddddddk....", "kkkkkkkkkkk.....", "................",
};
constexpr Picture kSave{
    "................", ".kkkkkkkkkkkkkk.", ".kbkwwwwwwwwkbk.", ".kbkwwwwwwwwkbk.", ".kbkwwwwwwwwkbk.",
    ".kbkwwwwwwwwkbk.", ".kbbkkkkkkkkbbk.", ".kbbbbbbbbbbbbk.", ".kbbkkkkkkkkbbk.", ".kbbkggkwwwkbbk.",
    ".kbbkggkwwwkbbk.", ".kbbkggkwwwkbbk.", ".kkkkkkkkkkkkkk.", "................", "................",
};
constexpr Picture kExport{
    "................", "kkkkkkkkk.......", "kwwwwwwwkk......", "kwkwkwkwkwk.....", "kwwwwwwwkkkk....",
    "kwkwkwkwkwwk....", "kwwwwwwwwwwk....", "kwkwkwkwkwwk.r..", "kwwwwwwwwwwk.rr.", "kwkwkwkwkrrrrrrr",
    "kwwwwwwwwrrrrrrr", "kwkwkwkwkwwk.rr.", "kwwwwwwwwwwk.r..", "kkkkkkkkkkkk....", "................",
};
constexpr Picture kHelp{
    "................", ".....kkkkkk.....", "...kkbbbbbbkk...", "..kbbbwwwwbbbk..", "..kbbwwbbwwbbk..",
    ".kbbbbbbbwwbbbk.", ".kbbbbbbwwbbbbk.", ".kbbbbbwwbbbbbk.", ".kbbbbbwwbbbbbk.", "..kbbbbbbbbbbk..",
    "..kbbbbwwbbbbk..", "...kkbbwwbbkk...", ".....kkkkkk.....", "................", "................",
};
constexpr Picture kPen{
    "................", "............kk..", "...........kppk.", "..........kwppk.", ".........kykwk..",
    "........kyyyk...", ".......kyyyk....", "......kyyyk.....", ".....kyyyk......", "....kyyyk.......",
    "...kwyyk........", "...kwwk.........", "..kkwk..........", "..kkk...........", "................",
};
constexpr Picture kEraser{
    "................", "................", ".......kkkkkkkk.", "......kppppppkk.", ".....kppppppkpk.",
    "....kppppppkppk.", "...kwwwwwwkppk..", "..kwwwwwwkppk...", ".kwwwwwwkppk....", ".kwwwwwwkpk.....",
    ".kwwwwwwkk......", ".kkkkkkkk.......", "................", "................", "................",
};
constexpr Picture kSelect{
    "................", ".kk.kk.kk.kk.k..", ".k...........k..", "................", ".k...........k..",
    ".k...........k..", "................", ".k...........k..", ".k...........k..", "................",
    ".k...........k..", ".kk.kk.kk.kk.k..", "................", "................", "................",
};

constexpr Picture kLine{
    "................", ".............kk.", "............kk..", "...........kk...", "..........kk....",
    ".........kk.....", "........kk......", ".......kk.......", "......kk........", ".....kk.........",
    "....kk..........", "...kk...........", "..kk............", ".kk.............", "................",
};
// The inside is w rather than '.', so it is painted white; the inside of kSelect is clear and lets
// the button's background through.
constexpr Picture kRectangle{
    "................", "................", ".kkkkkkkkkkkkkk.", ".kwwwwwwwwwwwwk.", ".kwwwwwwwwwwwwk.",
    ".kwwwwwwwwwwwwk.", ".kwwwwwwwwwwwwk.", ".kwwwwwwwwwwwwk.", ".kwwwwwwwwwwwwk.", ".kwwwwwwwwwwwwk.",
    ".kwwwwwwwwwwwwk.", ".kwwwwwwwwwwwwk.", ".kkkkkkkkkkkkkk.", "................", "................",
};
constexpr Picture kFill{
    "................", "......kkkk......", ".....k....k.....", ".....k....k.....", "...kkkkkkkkkk...",
    "...kbbbbbbbbkb..", "...kwwwwwwwwkbb.", "...kwwwwwwwwk.b.", "....kwwwwwwk..b.", "....kwwwwwwk..b.",
    "....kwwwwwwk.bbb", ".....kkkkkk.bbbb", "................", "................", "................",
};

QColor ColourOf(char c) {
    switch (c) {
    case 'k': return QColor(0, 0, 0);
    case 'w': return QColor(255, 255, 255);
    case 'g': return QColor(160, 160, 160);
    case 'd': return QColor(96, 96, 96);
    case 'y': return QColor(240, 200, 40);
    case 'b': return QColor(40, 80, 200);
    case 'r': return QColor(200, 30, 30);
    case 'p': return QColor(240, 150, 170);
    // Covers '.' and also any letter not listed, so a mistyped letter in a picture shows as a
    // hole, not as an error.
    default: return QColor(Qt::transparent);
    }
}

// Paints the picture as large as fits, centred, each picture pixel a block of whole device pixels:
// at a fractional scale (1.25, 1.5) some blocks are a pixel wider than others, so the picture keeps
// its full size and its sharp edges.
class CPixelIconEngine : public QIconEngine {
public:
    explicit CPixelIconEngine(const Picture& picture) : m_picture(picture) {}

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State) override {
        // The tighter side decides, which keeps the proportions: a 24 x 24 target gives min(1.5,
        // 1.6) = 1.5, so the picture becomes 24 x 23 (22.5 rounded up).
        const double fit =
            std::min(rect.width() / double(ToolBarImages::kWidth), rect.height() / double(ToolBarImages::kHeight));
        // Never below the picture's own size, so every block is at least one pixel wide and no row
        // or column drops out. In a smaller target the picture overhangs instead: a width of 8
        // gives left = -4, and the middle is what shows.
        const int width = std::max(ToolBarImages::kWidth, static_cast<int>(std::lround(ToolBarImages::kWidth * fit)));
        const int height =
            std::max(ToolBarImages::kHeight, static_cast<int>(std::lround(ToolBarImages::kHeight * fit)));
        const int left = rect.left() + (rect.width() - width) / 2;
        const int top = rect.top() + (rect.height() - height) / 2;
        // Multiplying before dividing spreads the remainder over the picture. At width 20 the
        // edges run 0, 1, 2, 3, 5, so every fourth column is two pixels wide.
        const auto edgeX = [&](int x) { return left + x * width / ToolBarImages::kWidth; };
        const auto edgeY = [&](int y) { return top + y * height / ToolBarImages::kHeight; };
        for (int y = 0; y < ToolBarImages::kHeight; ++y)
            for (int x = 0; x < ToolBarImages::kWidth; ++x) {
                // Reads 16 characters from each row without a length check, and the compiler does
                // not check it either, so every row must be a full 16 characters long.
                QColor colour = ColourOf(m_picture[static_cast<std::size_t>(y)][x]);
                if (colour.alpha() == 0)
                    continue;
                if (mode == QIcon::Disabled) {
                    // Maps brightness to the upper half of the range, 128 to 255: black becomes
                    // 128, the red 172, and white stays 255. Clear pixels have been skipped
                    // already, so the background is not greyed.
                    const int grey = 128 + qGray(colour.rgb()) / 2;
                    colour = QColor(grey, grey, grey);
                }
                // A QRect built from two points includes both, hence the -1: each block ends just
                // before the next one's edge, with no gap or overlap.
                painter->fillRect(QRect(QPoint(edgeX(x), edgeY(y)), QPoint(edgeX(x + 1) - 1, edgeY(y + 1) - 1)),
                                  colour);
            }
    }

    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
        QPixmap pixmap(size);
        // A new pixmap's contents are undefined, and paint() leaves clear pixels untouched, so
        // they must be made transparent first.
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        paint(&painter, QRect(QPoint(0, 0), size), mode, state);
        return pixmap;
    }

    // Any size is accepted as it is; where the proportions differ, paint() centres the picture and
    // leaves the rest clear.
    QSize actualSize(const QSize& size, QIcon::Mode, QIcon::State) override { return size; }

    QIconEngine* clone() const override { return new CPixelIconEngine(m_picture); }

private:
    // Only a reference, shared by clones as well, so the picture must outlive every icon; the
    // constants above last as long as the program.
    const Picture& m_picture;
};

// A new toolbar picture needs a case here as well as its table; without one, its command gets a
// null icon.
const Picture* PictureOf(int commandId) {
    switch (commandId) {
    case ID_FILE_NEW: return &kNew;
    case ID_FILE_OPEN: return &kOpen;
    case ID_FILE_SAVE: return &kSave;
    case ID_EXPORT_TEXT: return &kExport;
    case ID_HELP_BUTTON: return &kHelp;
    case ID_PEN: return &kPen;
    case ID_ERASER: return &kEraser;
    case ID_SELECT: return &kSelect;
    case ID_LINE: return &kLine;
    case ID_RECTANGLE: return &kRectangle;
    case ID_FILL: return &kFill;
    default: return nullptr;
    }
}

} // namespace

namespace ToolBarImages {

QIcon Icon(int commandId) {
    const Picture* picture = PictureOf(commandId);
    // The QIcon takes ownership of the engine and deletes it.
    return picture ? QIcon(new CPixelIconEngine(*picture)) : QIcon();
}

} // namespace ToolBarImages

#include "PictureLines.h"

#include "Glyphs.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <string_view>

namespace PictureLines {

namespace {

using PictureConvert::SGrid;

// Orientations are told apart in bins this wide; a mark follows a stroke whose orientation is
// within kTolerance of its own, and as near as kNear says.
constexpr int kBins = 6;
constexpr double kBinWidth = std::numbers::pi / kBins;
constexpr double kTolerance = std::numbers::pi / 6;
// How much a stroke pixel at a chamfer distance (3 a step, 4 a diagonal) from a mark counts as
// followed, in sixteenths: fully on it, less and less up to 4 pixels away, nothing beyond.
constexpr int kFar = 13;
constexpr std::array<std::int16_t, kFar> kNear{16, 16, 15, 14, 13, 12, 10, 9, 8, 6, 5, 4, 3};
// The characters hand-made line art follows strokes with: the straight strokes first, which the
// others must beat by a sixteenth (a curve's ends reach a little further than a bar's thinned ends,
// which is no reason to draw a straight line with curves). No cross: once ink earns, its upright
// bar on a thick level line outweighs its cost, and a level line turned into a row of crosses.
constexpr std::string_view kCharacters = "|-_/\\()<>'.,`^~=:;!v";
constexpr std::size_t kStraight = 5;
// A picture is a line drawing when at least this share of it is light paper.
constexpr double kPaperShare = 0.75;
// A mark costs kPrecision times how far it is from following a stroke (16 when it follows none)
// and kInk besides; each stroke pixel it covers earns 16.
constexpr std::int16_t kPrecision = 4;
constexpr std::int32_t kInk = 2;
// In a line drawing the ink is the line itself, so a character also earns for each of its pixels
// by the picture's darkness there (0 paper to 16 black, blurred by a pixel), less kDarkFloor,
// kDarkWeight times: of the characters that follow a stroke, the one on the picture's ink wins, and
// a thick line or a dark area gets ink, not a thin mark beside it. (Edges lie between tones, where
// the ink of either side is no better a guide, so the edges of other pictures go without.)
constexpr std::int32_t kDarkWeight = 8;
constexpr std::int16_t kDarkFloor = 2;

// A picture of floats, w x h, row after row.
struct SPlane {
    int w = 0;
    int h = 0;
    std::vector<float> v;
    SPlane(int width, int height) : w(width), h(height), v(static_cast<std::size_t>(width) * height, 0.0F) {}
    float& At(int x, int y) { return v[static_cast<std::size_t>(y) * w + x]; }
    float At(int x, int y) const { return v[static_cast<std::size_t>(y) * w + x]; }
    // The pixel nearest (x, y) inside the picture: its edge goes on beyond it.
    float Clamped(int x, int y) const { return At(std::clamp(x, 0, w - 1), std::clamp(y, 0, h - 1)); }
};

std::vector<float> Kernel(double sigma) {
    const int radius = std::max(1, static_cast<int>(std::ceil(3 * sigma)));
    std::vector<float> k(static_cast<std::size_t>(2 * radius + 1));
    double sum = 0;
    for (int i = -radius; i <= radius; ++i) {
        const double v = std::exp(-0.5 * i * i / (sigma * sigma));
        k[static_cast<std::size_t>(i + radius)] = static_cast<float>(v);
        sum += v;
    }
    for (float& v : k)
        v = static_cast<float>(v / sum);
    return k;
}

// A Gaussian blur, the picture's edge going on beyond it; scratch holds the picture blurred down
// between the passes. Each pass runs over whole rows, plain enough for the compiler to use vector
// instructions.
void Blur(SPlane& p, double sigma, std::vector<float>& scratch) {
    const std::vector<float> k = Kernel(sigma);
    const int radius = static_cast<int>(k.size() / 2);
    const std::size_t w = static_cast<std::size_t>(p.w);
    scratch.resize(p.v.size());
    // Down: each row the sum of the rows around it.
    for (int y = 0; y < p.h; ++y) {
        float* out = scratch.data() + static_cast<std::size_t>(y) * w;
        std::fill(out, out + w, 0.0F);
        for (int i = -radius; i <= radius; ++i) {
            const float* in = p.v.data() + static_cast<std::size_t>(std::clamp(y + i, 0, p.h - 1)) * w;
            const float f = k[static_cast<std::size_t>(i + radius)];
            for (std::size_t x = 0; x < w; ++x)
                out[x] += f * in[x];
        }
    }
    // Across: each row with its edge pixels repeated radius times on either side.
    std::vector<float> row(w + 2 * static_cast<std::size_t>(radius));
    for (int y = 0; y < p.h; ++y) {
        const float* line = scratch.data() + static_cast<std::size_t>(y) * w;
        std::fill(row.begin(), row.begin() + radius, line[0]);
        std::copy(line, line + w, row.begin() + radius);
        std::fill(row.end() - radius, row.end(), line[w - 1]);
        float* out = p.v.data() + static_cast<std::size_t>(y) * w;
        for (std::size_t x = 0; x < w; ++x) {
            float s = 0;
            for (std::size_t i = 0; i < k.size(); ++i)
                s += k[i] * row[x + i];
            out[x] = s;
        }
    }
}

// Sobel's derivatives across (gx) and down (gy).
void Sobel(const SPlane& p, SPlane& gx, SPlane& gy) {
    for (int y = 0; y < p.h; ++y)
        for (int x = 0; x < p.w; ++x) {
            const float a = p.Clamped(x - 1, y - 1), b = p.Clamped(x, y - 1), c = p.Clamped(x + 1, y - 1);
            const float d = p.Clamped(x - 1, y), f = p.Clamped(x + 1, y);
            const float g = p.Clamped(x - 1, y + 1), h = p.Clamped(x, y + 1), i = p.Clamped(x + 1, y + 1);
            gx.At(x, y) = (c + 2 * f + i) - (a + 2 * d + g);
            gy.At(x, y) = (g + 2 * h + i) - (a + 2 * b + c);
        }
}

// Zhang and Suen's thinning of a mask (1 ink, 0 paper) to lines one pixel wide.
void Thin(std::vector<std::uint8_t>& m, int w, int h) {
    auto at = [&](int x, int y) -> int {
        return x < 0 || y < 0 || x >= w || y >= h ? 0 : m[static_cast<std::size_t>(y) * w + x];
    };
    // Only ink can go, so each pass visits the ink left, not the whole picture.
    std::vector<std::size_t> ink;
    for (std::size_t i = 0; i < m.size(); ++i)
        if (m[i])
            ink.push_back(i);
    std::vector<std::size_t> gone;
    for (bool changed = true; changed;) {
        changed = false;
        for (int pass = 0; pass < 2; ++pass) {
            gone.clear();
            for (const std::size_t i : ink) {
                const int x = static_cast<int>(i % static_cast<std::size_t>(w)), y = static_cast<int>(i / w);
                const int p2 = at(x, y - 1), p3 = at(x + 1, y - 1), p4 = at(x + 1, y), p5 = at(x + 1, y + 1);
                const int p6 = at(x, y + 1), p7 = at(x - 1, y + 1), p8 = at(x - 1, y), p9 = at(x - 1, y - 1);
                const int b = p2 + p3 + p4 + p5 + p6 + p7 + p8 + p9;
                if (b < 2 || b > 6)
                    continue;
                const int a = (!p2 && p3) + (!p3 && p4) + (!p4 && p5) + (!p5 && p6) + (!p6 && p7) + (!p7 && p8) +
                              (!p8 && p9) + (!p9 && p2);
                if (a != 1)
                    continue;
                if (pass == 0 ? (p2 && p4 && p6) || (p4 && p6 && p8) : (p2 && p4 && p8) || (p2 && p6 && p8))
                    continue;
                gone.push_back(i);
            }
            for (const std::size_t i : gone)
                m[i] = 0;
            changed = changed || !gone.empty();
            std::erase_if(ink, [&m](std::size_t i) { return !m[i]; });
        }
    }
}

// Canny's edges of a grey picture (0 to 1) smoothed with sigma: the gradient's ridges, those above
// low kept where they join one above high.
std::vector<std::uint8_t> Edges(SPlane p, double sigma, float low, float high) {
    std::vector<float> scratch;
    Blur(p, sigma, scratch);
    scratch = {};
    SPlane gx(p.w, p.h), gy(p.w, p.h);
    Sobel(p, gx, gy);
    const int w = p.w, h = p.h;
    SPlane& mag = p; // the smoothed picture is needed no more
    for (std::size_t i = 0; i < mag.v.size(); ++i)
        mag.v[i] = std::sqrt(gx.v[i] * gx.v[i] + gy.v[i] * gy.v[i]);
    std::vector<std::uint8_t> edge(static_cast<std::size_t>(w) * h, 0); // 1 weak, 2 strong
    std::vector<std::size_t> stack;
    for (int y = 1; y + 1 < h; ++y)
        for (int x = 1; x + 1 < w; ++x) {
            const float m = mag.At(x, y);
            if (m < low)
                continue;
            const float ax = std::abs(gx.At(x, y)), ay = std::abs(gy.At(x, y));
            int dx = 0, dy = 0;
            if (ay * 2.4142F < ax) {
                dx = 1;
            } else if (ax * 2.4142F < ay) {
                dy = 1;
            } else {
                dx = 1;
                dy = (gx.At(x, y) > 0) == (gy.At(x, y) > 0) ? 1 : -1;
            }
            if (m < mag.At(x + dx, y + dy) || m < mag.At(x - dx, y - dy))
                continue;
            const std::size_t i = static_cast<std::size_t>(y) * w + x;
            edge[i] = m >= high ? 2 : 1;
            if (edge[i] == 2)
                stack.push_back(i);
        }
    std::vector<std::uint8_t> out(edge.size(), 0);
    for (const std::size_t i : stack)
        out[i] = 1;
    while (!stack.empty()) {
        const std::size_t i = stack.back();
        stack.pop_back();
        const int x = static_cast<int>(i % static_cast<std::size_t>(w)), y = static_cast<int>(i / w);
        for (int ny = std::max(0, y - 1); ny <= std::min(h - 1, y + 1); ++ny)
            for (int nx = std::max(0, x - 1); nx <= std::min(w - 1, x + 1); ++nx) {
                const std::size_t j = static_cast<std::size_t>(ny) * w + nx;
                if (edge[j] && !out[j]) {
                    out[j] = 1;
                    stack.push_back(j);
                }
            }
    }
    return out;
}

// The orientation of the structure tensor (Sobel of the mask blurred with 1.5, its entries blurred
// with 3), in [0, pi), at every pixel of the mask. With shrink 2 the tensor is taken
// on the mask halved each way (a pixel of it set where any of its four is), with the blurs halved:
// a quarter of the work, for orientations that differ by a few degrees. Each is handed to
// visit(index, angle), so that no plane the picture's size holds them.
template <typename Visit> void Orientations(const std::vector<std::uint8_t>& m, int w, int h, int shrink, Visit visit) {
    const int sw = (w + shrink - 1) / shrink, sh = (h + shrink - 1) / shrink;
    SPlane soft(sw, sh);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if (m[static_cast<std::size_t>(y) * w + x])
                soft.At(x / shrink, y / shrink) = 1;
    std::vector<float> scratch;
    Blur(soft, 1.5 / shrink, scratch);
    SPlane gx(sw, sh), gy(sw, sh);
    Sobel(soft, gx, gy);
    SPlane& xy = soft; // the blurred mask is needed no more
    for (std::size_t i = 0; i < xy.v.size(); ++i) {
        xy.v[i] = gx.v[i] * gy.v[i];
        gx.v[i] *= gx.v[i];
        gy.v[i] *= gy.v[i];
    }
    SPlane &xx = gx, &yy = gy;
    Blur(xx, 3.0 / shrink, scratch);
    Blur(yy, 3.0 / shrink, scratch);
    Blur(xy, 3.0 / shrink, scratch);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const std::size_t i = static_cast<std::size_t>(y) * w + x;
            if (!m[i])
                continue;
            const int sx = x / shrink, sy = y / shrink;
            double a = 0.5 * std::atan2(2.0 * xy.At(sx, sy), static_cast<double>(xx.At(sx, sy)) - yy.At(sx, sy));
            if (a < 0)
                a += std::numbers::pi;
            visit(i, a);
        }
}

// The bins within the tolerance of an orientation, as bits.
unsigned BinsNear(double angle) {
    unsigned bits = 0;
    for (int b = 0; b < kBins; ++b) {
        double d = std::abs(angle - b * kBinWidth);
        d = std::min(d, std::numbers::pi - d);
        if (d <= kTolerance)
            bits |= 1U << b;
    }
    return bits;
}

int NearestBin(double angle) { return static_cast<int>(std::lround(angle / kBinWidth)) % kBins; }

// For each bin, how near each pixel is to a pixel whose bit for the bin is set: kNear's sixteenths
// of the chamfer distance (3 a step, 4 a diagonal). Each set pixel stamps its neighbourhood, the
// nearest stamp winning: the strokes are a small share of the picture.
std::vector<std::vector<std::uint8_t>> Nearness(const std::vector<std::uint8_t>& bins, int w, int h) {
    constexpr int kRadius = (kFar - 1) / 3;
    struct SStamp {
        int dx, dy;
        std::uint8_t v;
    };
    std::vector<SStamp> stamp;
    for (int dy = -kRadius; dy <= kRadius; ++dy)
        for (int dx = -kRadius; dx <= kRadius; ++dx) {
            const int ax = std::abs(dx), ay = std::abs(dy);
            const int d = 4 * std::min(ax, ay) + 3 * (std::max(ax, ay) - std::min(ax, ay));
            if (d < kFar)
                stamp.push_back({dx, dy, static_cast<std::uint8_t>(kNear[static_cast<std::size_t>(d)])});
        }
    std::vector<std::vector<std::uint8_t>> near;
    near.reserve(kBins);
    for (int b = 0; b < kBins; ++b)
        near.emplace_back(bins.size(), std::uint8_t{0});
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const unsigned bits = bins[static_cast<std::size_t>(y) * w + x];
            if (!bits)
                continue;
            const bool inside = x >= kRadius && y >= kRadius && x + kRadius < w && y + kRadius < h;
            for (int b = 0; b < kBins; ++b) {
                if (!(bits & (1U << b)))
                    continue;
                std::uint8_t* plane = near[static_cast<std::size_t>(b)].data();
                for (const SStamp& s : stamp) {
                    if (!inside && (x + s.dx < 0 || x + s.dx >= w || y + s.dy < 0 || y + s.dy >= h))
                        continue;
                    std::uint8_t& v = plane[static_cast<std::size_t>(y + s.dy) * w + x + s.dx];
                    v = std::max(v, s.v);
                }
            }
        }
    return near;
}

// Every stroke pixel's bins: its own (nearest its orientation) as a bit in own, and those within
// the tolerance of its orientation as bits in near; 0 off the strokes.
struct SBins {
    std::vector<std::uint8_t> own;
    std::vector<std::uint8_t> near;
};

SBins StrokeBins(const std::vector<std::uint8_t>& m, int w, int h) {
    SBins bins{std::vector<std::uint8_t>(m.size(), 0), std::vector<std::uint8_t>(m.size(), 0)};
    Orientations(m, w, h, 2, [&bins](std::size_t i, double angle) {
        bins.own[i] = static_cast<std::uint8_t>(1U << NearestBin(angle));
        bins.near[i] = static_cast<std::uint8_t>(BinsNear(angle));
    });
    return bins;
}

// A character seen as the cell's strokes see it: its marks (its glyph thinned) in the bin of
// their orientation, and how near each pixel around it is to a mark of each orientation.
struct SCandidate {
    char ch = 0;
    bool straight = false;
    std::int32_t marks = 0;
    std::vector<std::int16_t> view;  // kBins x area: how near each pixel of the cell is to a mark
    std::vector<std::int16_t> reach; // kBins x the cell with kReach pixels around it: nearness
    struct SMark {
        std::uint8_t bin, x, y;
    };
    std::vector<SMark> markList;      // the marks, each in the bin of its orientation
    std::vector<std::uint16_t> inkAt; // the glyph's ink pixels, as y x cell width + x
};

// The cell with the pixels around it that a mark in it reaches.
constexpr int kReach = 4;

std::vector<SCandidate> MakeCandidates(const SGrid& grid) {
    const int w = grid.cellWidth, h = grid.cellHeight;
    const std::size_t area = static_cast<std::size_t>(w) * h;
    const int rw = w + 2 * kReach, rh = h + 2 * kReach;
    // The glyph is thinned and its orientations taken with paper around it, as the canvas shows it.
    constexpr int kPad = 6;
    const int pw = w + 2 * kPad, ph = h + 2 * kPad;
    std::vector<SCandidate> candidates;
    for (std::size_t n = 0; n < kCharacters.size(); ++n) {
        const char ch = kCharacters[n];
        const Glyphs::Rows& rows = Glyphs::RowsOf(static_cast<unsigned char>(ch));
        std::vector<std::uint8_t> m(static_cast<std::size_t>(pw) * ph, 0);
        for (int y = 0; y < std::min(h, Glyphs::kHeight); ++y)
            for (int x = 0; x < std::min(w, Glyphs::kWidth); ++x)
                if (rows[static_cast<std::size_t>(y)] & (0x80 >> x))
                    m[static_cast<std::size_t>(y + kPad) * pw + x + kPad] = 1;
        Thin(m, pw, ph);
        SPlane angle(pw, ph);
        Orientations(m, pw, ph, 1, [&angle](std::size_t i, double a) { angle.v[i] = static_cast<float>(a); });
        std::vector<std::uint8_t> bins(m.size(), 0);
        SCandidate c;
        c.ch = ch;
        c.straight = n < kStraight;
        c.view.assign(kBins * area, 0);
        for (int y = 0; y < std::min(h, Glyphs::kHeight); ++y)
            for (int x = 0; x < std::min(w, Glyphs::kWidth); ++x)
                if (rows[static_cast<std::size_t>(y)] & (0x80 >> x))
                    c.inkAt.push_back(static_cast<std::uint16_t>(y * w + x));
        c.reach.assign(static_cast<std::size_t>(kBins) * rw * rh, 0);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const std::size_t i = static_cast<std::size_t>(y + kPad) * pw + x + kPad;
                if (!m[i])
                    continue;
                const int bin = NearestBin(angle.v[i]);
                bins[i] = static_cast<std::uint8_t>(BinsNear(angle.v[i]));
                c.markList.push_back(
                    {static_cast<std::uint8_t>(bin), static_cast<std::uint8_t>(x), static_cast<std::uint8_t>(y)});
                ++c.marks;
            }
        if (c.marks == 0)
            continue;
        const std::vector<std::vector<std::uint8_t>> near = Nearness(bins, pw, ph);
        for (int b = 0; b < kBins; ++b) {
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x)
                    c.view[static_cast<std::size_t>(b) * area + static_cast<std::size_t>(y) * w + x] =
                        near[static_cast<std::size_t>(b)][static_cast<std::size_t>(y + kPad) * pw + x + kPad];
            for (int y = 0; y < rh; ++y)
                for (int x = 0; x < rw; ++x)
                    c.reach[(static_cast<std::size_t>(b) * rh + y) * rw + x] =
                        near[static_cast<std::size_t>(b)]
                            [static_cast<std::size_t>(y + kPad - kReach) * pw + x + kPad - kReach];
        }
        candidates.push_back(std::move(c));
    }
    return candidates;
}

// The picture's darkness, 0 paper to 16 black (flip 255 inverts the grey), blurred by the binomial
// kernel 1 4 6 4 1 each way (a Gaussian of sigma 1 pixel), the picture's edge going on beyond it.
// Five rows blurred across are kept at a time: no plane of the picture's size but the result.
std::vector<std::uint8_t> Darkness(const std::uint8_t* grey, int w, int h, std::uint8_t flip) {
    constexpr std::array<int, 5> kKernel{1, 4, 6, 4, 1};
    const std::size_t width = static_cast<std::size_t>(w);
    std::vector<std::int32_t> across(5 * width);
    auto blurRow = [&](int y, std::int32_t* out) {
        const std::uint8_t* row = grey + static_cast<std::size_t>(y) * width;
        for (int x = 0; x < w; ++x) {
            std::int32_t sum = 0;
            for (int i = -2; i <= 2; ++i)
                sum += kKernel[static_cast<std::size_t>(i + 2)] * (255 - (row[std::clamp(x + i, 0, w - 1)] ^ flip));
            out[x] = sum;
        }
    };
    std::vector<std::uint8_t> dark(width * static_cast<std::size_t>(h));
    // Row y (clamped to the picture) is kept in slot y mod 5 while it is needed.
    auto slot = [&](int y) { return across.data() + static_cast<std::size_t>((y + 5) % 5) * width; };
    for (int y = -2; y < 2; ++y)
        blurRow(std::clamp(y, 0, h - 1), slot(y));
    for (int y = 0; y < h; ++y) {
        blurRow(std::min(y + 2, h - 1), slot(y + 2));
        std::uint8_t* out = dark.data() + static_cast<std::size_t>(y) * width;
        for (std::size_t x = 0; x < width; ++x) {
            std::int32_t sum = 0;
            for (int i = -2; i <= 2; ++i)
                sum += kKernel[static_cast<std::size_t>(i + 2)] * slot(y + i)[x];
            out[x] = static_cast<std::uint8_t>((sum * 16 + 255 * 128) / (255 * 256));
        }
    }
    return dark;
}

class CDrawer {
public:
    // dark: the picture's darkness for every pixel, 0 paper to 16 black; empty where the ink
    // earns nothing.
    CDrawer(const SGrid& grid, SBins bins, std::vector<std::uint8_t> dark)
        : m_grid(grid), m_nWidth(static_cast<int>(grid.Width())), m_nHeight(static_cast<int>(grid.Height())),
          m_area(static_cast<std::size_t>(grid.cellWidth) * grid.cellHeight), m_bins(std::move(bins)),
          m_candidates(MakeCandidates(grid)), m_chosen(static_cast<std::size_t>(grid.columns) * grid.rows, -1),
          m_covered(static_cast<std::size_t>(kBins) * m_area), m_nearBins(m_chosen.size(), 0), m_dark(std::move(dark)),
          m_cellDark(m_area, 0) {
        m_near = Nearness(m_bins.near, m_nWidth, m_nHeight);
    }

    // Each cell on its own, then each again knowing what its neighbours cover.
    bool Run(const PictureConvert::Progress& progress) {
        for (int pass = 0; pass < 2; ++pass)
            for (std::int32_t r = 0; r < m_grid.rows; ++r) {
                for (std::int32_t c = 0; c < m_grid.columns; ++c)
                    Choose(c, r, pass > 0);
                const std::int32_t done = (pass * m_grid.rows + r + 1) / 2;
                if (progress && (r % 8 == 7 || r + 1 == m_grid.rows) && !progress(done))
                    return false;
            }
        return true;
    }

    std::vector<char> Characters() const {
        std::vector<char> out(m_chosen.size(), '\0');
        for (std::size_t i = 0; i < out.size(); ++i)
            if (m_chosen[i] >= 0)
                out[i] = m_candidates[static_cast<std::size_t>(m_chosen[i])].ch;
        return out;
    }

private:
    std::size_t Index(std::int32_t c, std::int32_t r) const {
        return static_cast<std::size_t>(r) * static_cast<std::size_t>(m_grid.columns) + static_cast<std::size_t>(c);
    }

    // What the neighbours' marks cover of this cell's pixels, the most of any, in sixteenths.
    // Only the bins set in bins are worked out.
    void Covered(std::int32_t c, std::int32_t r, unsigned bins) {
        std::fill(m_covered.begin(), m_covered.end(), std::int16_t{0});
        const int w = m_grid.cellWidth, h = m_grid.cellHeight;
        const int rw = w + 2 * kReach, rh = h + 2 * kReach;
        for (int dr = -1; dr <= 1; ++dr)
            for (int dc = -1; dc <= 1; ++dc) {
                const std::int32_t nc = c + dc, nr = r + dr;
                if ((dc == 0 && dr == 0) || nc < 0 || nr < 0 || nc >= m_grid.columns || nr >= m_grid.rows)
                    continue;
                const int k = m_chosen[Index(nc, nr)];
                if (k < 0)
                    continue;
                const SCandidate& n = m_candidates[static_cast<std::size_t>(k)];
                // This cell's pixel (x, y) is the neighbour's (x - dc w, y - dr h), kReach further in its
                // reach, which covers only the strip of this cell next to the neighbour.
                const int y0 = std::max(0, dr * h - kReach), y1 = std::min(h, dr * h - kReach + rh);
                const int x0 = std::max(0, dc * w - kReach), x1 = std::min(w, dc * w - kReach + rw);
                for (int b = 0; b < kBins; ++b) {
                    if (!((bins >> b) & 1U))
                        continue;
                    for (int y = y0; y < y1; ++y) {
                        const int ry = y - dr * h + kReach;
                        for (int x = x0; x < x1; ++x) {
                            const int rx = x - dc * w + kReach;
                            std::int16_t& v =
                                m_covered[static_cast<std::size_t>(b) * m_area + static_cast<std::size_t>(y) * w + x];
                            v = std::max(v, n.reach[(static_cast<std::size_t>(b) * rh + ry) * rw + rx]);
                        }
                    }
                }
            }
    }

    void Choose(std::int32_t c, std::int32_t r, bool neighbours) {
        const int w = m_grid.cellWidth, h = m_grid.cellHeight;
        const std::size_t width = static_cast<std::size_t>(m_nWidth);
        const std::size_t corner = static_cast<std::size_t>(r * h) * width + static_cast<std::size_t>(c * w);
        // The bins with a stroke near the cell; the second pass looks only at those the first found.
        std::uint8_t& nearBins = m_nearBins[Index(c, r)];
        const unsigned wanted = neighbours ? nearBins : (1U << kBins) - 1;
        nearBins = 0;
        for (int b = 0; b < kBins; ++b) {
            if (!((wanted >> b) & 1U))
                continue;
            unsigned near = 0;
            for (int y = 0; y < h; ++y) {
                const std::uint8_t* row =
                    m_near[static_cast<std::size_t>(b)].data() + corner + static_cast<std::size_t>(y) * width;
                for (int x = 0; x < w; ++x)
                    near |= row[x];
            }
            if (near)
                nearBins = static_cast<std::uint8_t>(nearBins | (1U << b));
        }
        std::int32_t& chosen = m_chosen[Index(c, r)];
        chosen = -1;
        if (!nearBins)
            return;
        // The cell's stroke pixels, each as its place in the candidates' nearness and what covering
        // it earns: 16, less what the neighbours already cover of it in the second pass.
        m_strokes.clear();
        unsigned ownBins = 0;
        for (int y = 0; y < h; ++y) {
            const std::uint8_t* row = m_bins.own.data() + corner + static_cast<std::size_t>(y) * width;
            for (int x = 0; x < w; ++x)
                if (row[x]) {
                    ownBins |= row[x];
                    const auto b = static_cast<std::size_t>(std::countr_zero(static_cast<unsigned>(row[x])));
                    m_strokes.push_back({b * m_area + static_cast<std::size_t>(y) * w + x, 16});
                }
        }
        if (neighbours && !m_strokes.empty()) {
            Covered(c, r, ownBins);
            for (SStroke& stroke : m_strokes)
                stroke.weight = 16 - m_covered[stroke.at];
        }
        if (!m_dark.empty())
            for (int y = 0; y < h; ++y) {
                const std::uint8_t* row = m_dark.data() + corner + static_cast<std::size_t>(y) * width;
                for (int x = 0; x < w; ++x)
                    m_cellDark[static_cast<std::size_t>(y) * w + x] =
                        static_cast<std::int16_t>(kDarkWeight * (row[x] - kDarkFloor));
            }
        // A mark earns nothing for being near a stroke and loses for being far; the ink costs a
        // little; each stroke pixel a mark covers earns as much as the mark is near it. Marks and
        // stroke pixels are few, so each is looked up rather than every pixel of the cell compared.
        std::int64_t best = 0;
        for (std::size_t k = 0; k < m_candidates.size(); ++k) {
            const SCandidate& candidate = m_candidates[k];
            std::int32_t sum = -candidate.marks * (16 * kPrecision + kInk);
            for (const SCandidate::SMark& mark : candidate.markList)
                sum += kPrecision * m_near[mark.bin][corner + mark.y * width + mark.x];
            for (const SStroke& stroke : m_strokes)
                sum += stroke.weight * candidate.view[stroke.at];
            if (!m_dark.empty())
                for (const std::uint16_t at : candidate.inkAt)
                    sum += m_cellDark[at];
            const std::int64_t score = std::int64_t{sum} * (candidate.straight ? 16 : 15);
            if (score > best) {
                best = score;
                chosen = static_cast<std::int32_t>(k);
            }
        }
    }

    SGrid m_grid;
    int m_nWidth;
    int m_nHeight;
    std::size_t m_area;
    SBins m_bins;
    std::vector<std::vector<std::uint8_t>> m_near;
    std::vector<SCandidate> m_candidates;
    std::vector<std::int32_t> m_chosen;
    struct SStroke {
        std::size_t at;      // bin x cell area + y x cell width + x
        std::int32_t weight; // what covering it earns for each sixteenth of nearness
    };
    std::vector<SStroke> m_strokes;       // this cell's stroke pixels
    std::vector<std::int16_t> m_covered;  // what the neighbours cover of this cell's stroke pixels
    std::vector<std::uint8_t> m_nearBins; // each cell's bins near a stroke, as bits
    std::vector<std::uint8_t> m_dark;     // the picture's darkness, 0 paper to 16 black
    std::vector<std::int16_t> m_cellDark; // what ink earns on each of this cell's pixels
};

} // namespace

std::optional<std::vector<char>> Draw(const std::uint8_t* grey, const SGrid& grid, bool invert,
                                      const PictureConvert::Progress& progress) {
    const int w = static_cast<int>(grid.Width()), h = static_cast<int>(grid.Height());
    const std::size_t pixels = static_cast<std::size_t>(w) * h;
    // The picture as ink on paper.
    const std::uint8_t flip = invert ? 255 : 0;
    std::size_t paper = 0;
    for (std::size_t i = 0; i < pixels; ++i)
        paper += (grey[i] ^ flip) >= 192 ? 1 : 0;
    std::vector<std::uint8_t> strokes;
    std::vector<std::uint8_t> dark;
    if (static_cast<double>(paper) >= kPaperShare * static_cast<double>(pixels)) {
        strokes.resize(pixels);
        for (std::size_t i = 0; i < pixels; ++i)
            strokes[i] = (grey[i] ^ flip) < 128 ? 1 : 0;
        Thin(strokes, w, h);
        dark = Darkness(grey, w, h, flip);
    } else {
        SPlane picture(w, h);
        for (std::size_t i = 0; i < pixels; ++i)
            picture.v[i] = static_cast<float>(grey[i] ^ flip) / 255.0F;
        strokes = Edges(std::move(picture), 3.0 * grid.cellWidth / Glyphs::kWidth, 0.1F, 0.2F);
    }
    CDrawer drawer(grid, StrokeBins(strokes, w, h), std::move(dark));
    if (!drawer.Run(progress))
        return std::nullopt;
    return drawer.Characters();
}

} // namespace PictureLines

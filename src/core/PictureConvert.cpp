#include "PictureConvert.h"

#include "Glyphs.h"
#include "PictureLines.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <system_error>
#include <thread>

namespace PictureConvert {

namespace {

// The candidates: the glyphs in table order, then blank paper.
constexpr int kCandidates = Glyphs::kCount + 1;
constexpr int kBlank = Glyphs::kCount;

// How the cell's pixels and its mean grey count: the pixels as squared differences, the tone as the
// squared difference of the means over the cell's area, in sixteenths, on top of the share of the
// tone the squared differences already hold. Chosen by measurement (bench/picture_quality.py): the
// pixels alone leave a grey cell blank or black, whichever is nearer, so shapes take half as much
// again on the tone, which keeps the cells' grey close to the picture's (a tenth nearer on
// pictures, a seventh on photographs) for a little of the strokes' match on photographs; more
// weight, or a blurred view of the cell, makes the shapes less alike. Spreading the tone error is
// what the tones style needs.
struct SWeights {
    std::int32_t tone;
    bool diffuse; // spread each cell's tone error to its neighbours
};

constexpr SWeights kShapes{8, false};
constexpr SWeights kTones{32, true};

// A cell seen as numbers: its pixels as 16-bit values, so that the comparison is one run of
// multiply-adds.
class CViews {
public:
    CViews(std::int32_t cellWidth, std::int32_t cellHeight)
        : m_nWidth(cellWidth), m_nHeight(cellHeight), m_nArea(cellWidth * cellHeight) {}

    std::int32_t Area() const { return m_nArea; }
    std::size_t Length() const { return static_cast<std::size_t>(m_nArea); }

    // cell: the cell's pixels (0 black, 255 white), row after row, stride bytes apart; out holds
    // Length() values. Returns the sum of the cell's pixels.
    std::int64_t Make(const std::uint8_t* cell, std::size_t stride, bool invert, std::int16_t* out) const {
        std::int64_t sum = 0;
        for (std::int32_t y = 0; y < m_nHeight; ++y) {
            const std::uint8_t* row = cell + static_cast<std::size_t>(y) * stride;
            std::int16_t* to = out + y * m_nWidth;
            for (std::int32_t x = 0; x < m_nWidth; ++x) {
                const auto v = static_cast<std::int16_t>(invert ? 255 - row[x] : row[x]);
                to[x] = v;
                sum += v;
            }
        }
        return sum;
    }

private:
    std::int32_t m_nWidth;
    std::int32_t m_nHeight;
    std::int32_t m_nArea;
};

// Every candidate as the canvas shows it in one cell: the glyph's 8 x 16 pixels from the cell's
// top-left corner, cut at the cell's edge, the rest of the cell white.
struct STemplates {
    std::size_t length = 0;
    std::vector<std::int16_t> views;  // kCandidates x length
    std::vector<std::int64_t> square; // each one's sum of squared values
    std::vector<std::int64_t> sum;    // each one's sum of pixels
    std::int64_t darkest = 0;         // the smallest sum
};

STemplates MakeTemplates(const SGrid& grid) {
    const CViews views(grid.cellWidth, grid.cellHeight);
    STemplates t;
    t.length = views.Length();
    t.views.resize(t.length * kCandidates);
    t.square.resize(kCandidates);
    t.sum.resize(kCandidates);
    const std::size_t stride = static_cast<std::size_t>(grid.cellWidth);
    std::vector<std::uint8_t> cell(static_cast<std::size_t>(views.Area()));
    for (int k = 0; k < kCandidates; ++k) {
        std::fill(cell.begin(), cell.end(), std::uint8_t{255});
        if (k != kBlank) {
            const Glyphs::Rows& rows = Glyphs::Table()[static_cast<std::size_t>(k)].rows;
            for (std::int32_t y = 0; y < std::min(grid.cellHeight, Glyphs::kHeight); ++y)
                for (std::int32_t x = 0; x < std::min(grid.cellWidth, Glyphs::kWidth); ++x)
                    if (rows[static_cast<std::size_t>(y)] & (0x80 >> x))
                        cell[static_cast<std::size_t>(y) * stride + static_cast<std::size_t>(x)] = 0;
        }
        std::int16_t* out = t.views.data() + static_cast<std::size_t>(k) * t.length;
        t.sum[static_cast<std::size_t>(k)] = views.Make(cell.data(), stride, false, out);
        std::int64_t square = 0;
        for (std::size_t i = 0; i < t.length; ++i)
            square += std::int64_t{out[i]} * out[i];
        t.square[static_cast<std::size_t>(k)] = square;
    }
    t.darkest = *std::min_element(t.sum.begin(), t.sum.end());
    return t;
}

// The multiply-add run the comparison spends its time in; plain enough for the compiler to use
// vector instructions. The sums stay within 32 bits for cells of kMaxCell x kMaxCell.
std::int32_t Dot(const std::int16_t* a, const std::int16_t* b, std::size_t n) {
    std::int32_t sum = 0;
    for (std::size_t i = 0; i < n; ++i)
        sum += static_cast<std::int32_t>(a[i]) * b[i];
    return sum;
}

// The squared difference of the cell's views from each candidate's, except the cell's own sum of
// squares (the same for every candidate), into cost.
void StructureCosts(const STemplates& t, const std::int16_t* cell, std::int64_t* cost) {
    for (int k = 0; k < kCandidates; ++k)
        cost[k] = t.square[static_cast<std::size_t>(k)] -
                  2 * std::int64_t{Dot(cell, t.views.data() + static_cast<std::size_t>(k) * t.length, t.length)};
}

// The tone term: weight/16 x area x (difference of the means)^2, from sums over the area.
std::int64_t ToneCost(double targetSum, std::int64_t candidateSum, std::int32_t area, std::int32_t weight) {
    const double d = targetSum - static_cast<double>(candidateSum);
    return static_cast<std::int64_t>(d * d * weight / (16.0 * area));
}

int Best(const std::int64_t* cost) {
    // Ties go to blank paper, then to the glyph first in the table.
    int best = kBlank;
    for (int k = 0; k < kCandidates; ++k)
        if (cost[k] < cost[best] || (cost[k] == cost[best] && best != kBlank && k < best))
            best = k;
    return best;
}

class CConverter {
public:
    CConverter(const std::uint8_t* grey, const SGrid& grid, const SOptions& options)
        : m_grey(grey), m_grid(grid), m_options(options), m_weights(options.style == EStyle::Tones ? kTones : kShapes),
          m_templates(MakeTemplates(grid)),
          m_chosen(static_cast<std::size_t>(grid.columns) * static_cast<std::size_t>(grid.rows), kBlank) {}

    bool Run(const Progress& progress) { return m_weights.diffuse ? RunDiffusing(progress) : RunIndependent(progress); }

    std::vector<CDrawPos> Records() const {
        std::vector<CDrawPos> records;
        std::size_t count = 0;
        for (const std::uint8_t k : m_chosen)
            count += k != kBlank ? 1 : 0;
        records.reserve(count);
        for (std::int32_t r = 0; r < m_grid.rows; ++r)
            for (std::int32_t c = 0; c < m_grid.columns; ++c) {
                const std::uint8_t k = m_chosen[Index(c, r)];
                if (k != kBlank)
                    records.emplace_back(c * m_grid.cellWidth, r * m_grid.cellHeight, Glyphs::Table()[k].ch);
            }
        return records;
    }

private:
    std::size_t Index(std::int32_t c, std::int32_t r) const {
        return static_cast<std::size_t>(r) * static_cast<std::size_t>(m_grid.columns) + static_cast<std::size_t>(c);
    }

    const std::uint8_t* Cell(std::int32_t c, std::int32_t r) const {
        const std::size_t stride = static_cast<std::size_t>(m_grid.Width());
        return m_grey + static_cast<std::size_t>(r) * static_cast<std::size_t>(m_grid.cellHeight) * stride +
               static_cast<std::size_t>(c) * static_cast<std::size_t>(m_grid.cellWidth);
    }

    // Each cell on its own: rows of cells share out among the processors, a batch at a time.
    bool RunIndependent(const Progress& progress) {
        const std::int64_t cells = std::int64_t{m_grid.columns} * m_grid.rows;
        const unsigned hardware = std::max(1U, std::thread::hardware_concurrency());
        unsigned threads = cells < 4096 ? 1U : std::min(hardware, 8U);
        const std::int32_t batch = std::max<std::int32_t>(1, static_cast<std::int32_t>(threads) * 4);
        for (std::int32_t r0 = 0; r0 < m_grid.rows; r0 += batch) {
            const std::int32_t r1 = std::min(m_grid.rows, r0 + batch);
            if (threads == 1) {
                ConvertRows(r0, r1, 1);
            } else {
                const auto step = static_cast<std::int32_t>(threads);
                std::vector<std::jthread> workers;
                workers.reserve(threads - 1);
                unsigned started = 1;
                try {
                    for (; started < threads; ++started)
                        workers.emplace_back([this, r0, r1, t = started, step] {
                            ConvertRows(r0 + static_cast<std::int32_t>(t), r1, step);
                        });
                } catch (const std::system_error&) {
                    threads = 1; // no thread to be had (a process limit, no room for a stack): this one goes on alone
                }
                ConvertRows(r0, r1, step);
                for (unsigned t = started; t < static_cast<unsigned>(step); ++t)
                    ConvertRows(r0 + static_cast<std::int32_t>(t), r1, step);
            }
            if (progress && !progress(r1))
                return false;
        }
        return true;
    }

    void ConvertRows(std::int32_t first, std::int32_t end, std::int32_t step) {
        const CViews views(m_grid.cellWidth, m_grid.cellHeight);
        std::vector<std::int16_t> cell(views.Length());
        std::int64_t cost[kCandidates];
        const std::size_t stride = static_cast<std::size_t>(m_grid.Width());
        for (std::int32_t r = first; r < end; r += step)
            for (std::int32_t c = 0; c < m_grid.columns; ++c) {
                const std::int64_t sum = views.Make(Cell(c, r), stride, m_options.invert, cell.data());
                StructureCosts(m_templates, cell.data(), cost);
                for (int k = 0; k < kCandidates; ++k)
                    cost[k] += ToneCost(static_cast<double>(sum), m_templates.sum[static_cast<std::size_t>(k)],
                                        views.Area(), m_weights.tone);
                m_chosen[Index(c, r)] = static_cast<std::uint8_t>(Best(cost));
            }
    }

    // The tone each cell should show is its own plus what its neighbours above and to the left
    // could not show (Floyd and Steinberg's shares), within the tones the glyphs can show.
    bool RunDiffusing(const Progress& progress) {
        const CViews views(m_grid.cellWidth, m_grid.cellHeight);
        std::vector<std::int16_t> cell(views.Length());
        std::int64_t cost[kCandidates];
        const std::size_t stride = static_cast<std::size_t>(m_grid.Width());
        const std::size_t columns = static_cast<std::size_t>(m_grid.columns);
        std::vector<double> here(columns + 2, 0.0);
        std::vector<double> below(columns + 2, 0.0);
        const double lightest = 255.0 * views.Area();
        const double darkest = static_cast<double>(m_templates.darkest);
        for (std::int32_t r = 0; r < m_grid.rows; ++r) {
            for (std::int32_t c = 0; c < m_grid.columns; ++c) {
                const std::int64_t sum = views.Make(Cell(c, r), stride, m_options.invert, cell.data());
                const std::size_t i = static_cast<std::size_t>(c) + 1;
                const double target = std::clamp(static_cast<double>(sum) + here[i], darkest, lightest);
                StructureCosts(m_templates, cell.data(), cost);
                for (int k = 0; k < kCandidates; ++k)
                    cost[k] +=
                        ToneCost(target, m_templates.sum[static_cast<std::size_t>(k)], views.Area(), m_weights.tone);
                const int best = Best(cost);
                m_chosen[Index(c, r)] = static_cast<std::uint8_t>(best);
                const double error = target - static_cast<double>(m_templates.sum[static_cast<std::size_t>(best)]);
                here[i + 1] += error * 7 / 16;
                below[i - 1] += error * 3 / 16;
                below[i] += error * 5 / 16;
                below[i + 1] += error * 1 / 16;
            }
            here.swap(below);
            std::fill(below.begin(), below.end(), 0.0);
            if (progress && (r % 8 == 7 || r + 1 == m_grid.rows) && !progress(r + 1))
                return false;
        }
        return true;
    }

    const std::uint8_t* m_grey;
    SGrid m_grid;
    SOptions m_options;
    SWeights m_weights;
    STemplates m_templates;
    std::vector<std::uint8_t> m_chosen;
};

} // namespace

std::string CheckGrid(const SGrid& grid) {
    const std::string cell = std::to_string(grid.cellWidth) + "x" + std::to_string(grid.cellHeight);
    if (grid.cellWidth < 1 || grid.cellHeight < 1 || grid.cellWidth > kMaxCell || grid.cellHeight > kMaxCell)
        return "the cell " + cell + " cannot take a picture: cells from 1x1 to " + std::to_string(kMaxCell) + "x" +
               std::to_string(kMaxCell) + " can";
    if (grid.columns < 1 || grid.rows < 1)
        return "the grid has no cells";
    if (grid.Width() > kMaxPixels || grid.Height() > kMaxPixels || grid.Width() * grid.Height() > kMaxPixels)
        return "the canvas " + std::to_string(grid.Width()) + " x " + std::to_string(grid.Height()) +
               " pixels is too large for a picture (at most " + std::to_string(kMaxPixels) + " pixels)";
    return {};
}

SGrid GridFor(std::int64_t width, std::int64_t height, std::optional<std::int32_t> columns, std::int32_t cellWidth,
              std::int32_t cellHeight) {
    SGrid grid;
    grid.cellWidth = cellWidth;
    grid.cellHeight = cellHeight;
    width = std::max<std::int64_t>(width, 1);
    height = std::max<std::int64_t>(height, 1);
    cellWidth = std::max(cellWidth, 1);
    cellHeight = std::max(cellHeight, 1);
    grid.columns = columns
                       ? *columns
                       : static_cast<std::int32_t>(std::clamp<std::int64_t>(width / cellWidth, 1, kDefaultMaxColumns));
    const double rows = std::round(static_cast<double>(grid.columns) * cellWidth * static_cast<double>(height) /
                                   (static_cast<double>(width) * cellHeight));
    grid.rows =
        static_cast<std::int32_t>(std::clamp(rows, 1.0, static_cast<double>(std::numeric_limits<std::int32_t>::max())));
    return grid;
}

std::optional<std::vector<CDrawPos>> Convert(const std::uint8_t* grey, const SGrid& grid, const SOptions& options,
                                             const Progress& progress) {
    if (options.style == EStyle::Lines) {
        const std::optional<std::vector<char>> chosen = PictureLines::Draw(grey, grid, options.invert, progress);
        if (!chosen)
            return std::nullopt;
        std::vector<CDrawPos> records;
        for (std::int32_t r = 0; r < grid.rows; ++r)
            for (std::int32_t c = 0; c < grid.columns; ++c)
                if (const char ch = (*chosen)[static_cast<std::size_t>(r) * static_cast<std::size_t>(grid.columns) +
                                              static_cast<std::size_t>(c)])
                    records.emplace_back(c * grid.cellWidth, r * grid.cellHeight, ch);
        return records;
    }
    CConverter converter(grey, grid, options);
    if (!converter.Run(progress))
        return std::nullopt;
    return converter.Records();
}

std::string Text(const std::vector<CDrawPos>& records, const SGrid& grid) {
    const std::size_t line = static_cast<std::size_t>(grid.columns) + 1;
    std::string text(line * static_cast<std::size_t>(grid.rows), ' ');
    for (std::size_t r = 0; r < static_cast<std::size_t>(grid.rows); ++r)
        text[r * line + line - 1] = '\n';
    for (const CDrawPos& pos : records)
        text[static_cast<std::size_t>(pos.GetY() / grid.cellHeight) * line +
             static_cast<std::size_t>(pos.GetX() / grid.cellWidth)] = pos.GetChar();
    return text;
}

} // namespace PictureConvert

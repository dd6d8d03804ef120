#include "PictureScale.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace PictureScale {

namespace {

constexpr int kCodedSteps = 65536;

const std::array<float, 256>& DecodeTable() {
    static const std::array<float, 256> table = [] {
        std::array<float, 256> t{};
        for (int i = 0; i < 256; ++i) {
            const double c = i / 255.0;
            t[static_cast<std::size_t>(i)] =
                static_cast<float>(c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4));
        }
        return t;
    }();
    return table;
}

const std::vector<std::uint8_t>& EncodeTable() {
    static const std::vector<std::uint8_t> table = [] {
        std::vector<std::uint8_t> t(kCodedSteps);
        for (int i = 0; i < kCodedSteps; ++i) {
            const double l = (i + 0.5) / kCodedSteps;
            const double c = l <= 0.0031308 ? l * 12.92 : 1.055 * std::pow(l, 1 / 2.4) - 0.055;
            t[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(std::clamp(std::lround(c * 255), 0L, 255L));
        }
        return t;
    }();
    return table;
}

} // namespace

float LinearOf(std::uint8_t coded) { return DecodeTable()[coded]; }

std::uint8_t CodedOf(float linear) {
    const float steps = std::clamp(linear, 0.0F, 1.0F) * kCodedSteps;
    return EncodeTable()[static_cast<std::size_t>(std::min(static_cast<int>(steps), kCodedSteps - 1))];
}

CAreaScaler::CAreaScaler(std::int64_t sourceWidth, std::int64_t sourceHeight, std::int64_t targetWidth,
                         std::int64_t targetHeight)
    : m_nSourceWidth(sourceWidth), m_nSourceHeight(sourceHeight), m_nTargetWidth(targetWidth),
      m_nTargetHeight(targetHeight) {
    // Source column x covers [x, x + 1) x targetWidth / sourceWidth of the target; each target
    // column it overlaps gets the overlap as its weight, so a target pixel's weights add up to 1.
    const double across = static_cast<double>(targetWidth) / static_cast<double>(sourceWidth);
    m_spanStart.resize(static_cast<std::size_t>(sourceWidth) + 1);
    for (std::int64_t x = 0; x < sourceWidth; ++x) {
        m_spanStart[static_cast<std::size_t>(x)] = static_cast<std::int64_t>(m_spans.size());
        const double a = static_cast<double>(x) * across;
        const double b = static_cast<double>(x + 1) * across;
        for (auto i = static_cast<std::int64_t>(a); i < targetWidth && static_cast<double>(i) < b; ++i) {
            const double w = std::min(b, static_cast<double>(i + 1)) - std::max(a, static_cast<double>(i));
            if (w > 0)
                m_spans.push_back({i, static_cast<float>(w)});
        }
    }
    m_spanStart[static_cast<std::size_t>(sourceWidth)] = static_cast<std::int64_t>(m_spans.size());
    m_across.resize(static_cast<std::size_t>(targetWidth));
    m_open.assign(static_cast<std::size_t>(targetWidth), 0.0F);
    m_out.resize(static_cast<std::size_t>(targetWidth * targetHeight));
}

void CAreaScaler::Emit(std::int64_t row, const float* light) {
    std::uint8_t* out = m_out.data() + row * m_nTargetWidth;
    for (std::int64_t i = 0; i < m_nTargetWidth; ++i)
        out[i] = CodedOf(light[i]);
}

void CAreaScaler::AddRow(const float* row) {
    if (m_nRow >= m_nSourceHeight)
        return;
    std::fill(m_across.begin(), m_across.end(), 0.0F);
    for (std::int64_t x = 0; x < m_nSourceWidth; ++x) {
        const float v = row[x];
        for (std::int64_t s = m_spanStart[static_cast<std::size_t>(x)];
             s < m_spanStart[static_cast<std::size_t>(x) + 1]; ++s)
            m_across[static_cast<std::size_t>(m_spans[static_cast<std::size_t>(s)].target)] +=
                m_spans[static_cast<std::size_t>(s)].weight * v;
    }
    // Source row covers [a, b) of the target's rows. A target row it covers whole has its light
    // alone and is written at once; a row it covers in part is the one row still open (the rows
    // before and after it belong to the source rows before and after this one), written once the
    // source rows reach its end. So nothing but the result grows with the target.
    const double down = static_cast<double>(m_nTargetHeight) / static_cast<double>(m_nSourceHeight);
    const double a = static_cast<double>(m_nRow) * down;
    const double b = static_cast<double>(m_nRow + 1) * down;
    for (auto j = static_cast<std::int64_t>(a); j < m_nTargetHeight && static_cast<double>(j) < b; ++j) {
        const double top = std::max(a, static_cast<double>(j));
        const double bottom = std::min(b, static_cast<double>(j + 1));
        if (bottom <= top)
            continue;
        if (top == static_cast<double>(j) && bottom == static_cast<double>(j + 1) && m_nOpenRow != j) {
            Emit(j, m_across.data());
            continue;
        }
        const auto w = static_cast<float>(bottom - top);
        for (std::int64_t i = 0; i < m_nTargetWidth; ++i)
            m_open[static_cast<std::size_t>(i)] += w * m_across[static_cast<std::size_t>(i)];
        m_nOpenRow = j;
        if (bottom == static_cast<double>(j + 1))
            CloseOpenRow();
    }
    ++m_nRow;
}

void CAreaScaler::CloseOpenRow() {
    if (m_nOpenRow < 0)
        return;
    Emit(m_nOpenRow, m_open.data());
    std::fill(m_open.begin(), m_open.end(), 0.0F);
    m_nOpenRow = -1;
}

std::vector<std::uint8_t> CAreaScaler::Finish() {
    CloseOpenRow(); // the last row, where rounding left its end a little short
    return std::move(m_out);
}

} // namespace PictureScale

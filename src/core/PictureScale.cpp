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
    // A source row touches at most this many target rows.
    m_nWindowRows = targetHeight / sourceHeight + 2;
    m_window.assign(static_cast<std::size_t>(m_nWindowRows * targetWidth), 0.0F);
    m_out.resize(static_cast<std::size_t>(targetWidth * targetHeight));
}

void CAreaScaler::Flush(std::int64_t untilRow) {
    for (; m_nFlushed < std::min(untilRow, m_nTargetHeight); ++m_nFlushed) {
        float* acc = m_window.data() + (m_nFlushed % m_nWindowRows) * m_nTargetWidth;
        std::uint8_t* out = m_out.data() + m_nFlushed * m_nTargetWidth;
        for (std::int64_t i = 0; i < m_nTargetWidth; ++i)
            out[i] = CodedOf(acc[i]);
        std::fill(acc, acc + m_nTargetWidth, 0.0F);
    }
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
    const double down = static_cast<double>(m_nTargetHeight) / static_cast<double>(m_nSourceHeight);
    const double a = static_cast<double>(m_nRow) * down;
    const double b = static_cast<double>(m_nRow + 1) * down;
    Flush(static_cast<std::int64_t>(a));
    for (auto j = static_cast<std::int64_t>(a); j < m_nTargetHeight && static_cast<double>(j) < b; ++j) {
        const auto w =
            static_cast<float>(std::min(b, static_cast<double>(j + 1)) - std::max(a, static_cast<double>(j)));
        if (w <= 0)
            continue;
        float* acc = m_window.data() + (j % m_nWindowRows) * m_nTargetWidth;
        for (std::int64_t i = 0; i < m_nTargetWidth; ++i)
            acc[i] += w * m_across[static_cast<std::size_t>(i)];
    }
    ++m_nRow;
}

std::vector<std::uint8_t> CAreaScaler::Finish() {
    Flush(m_nTargetHeight);
    return std::move(m_out);
}

} // namespace PictureScale

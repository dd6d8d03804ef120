#pragma once

#include <cstdint>
#include <vector>

// A picture brought to the size of a canvas in grey: every canvas pixel the mean of the picture's
// light over the area it covers, computed in linear light (so a fine black and white pattern
// becomes the grey it looks like from afar), then coded as sRGB grey bytes.
namespace PictureScale {

// The light of an sRGB-coded byte, 0 to 1.
float LinearOf(std::uint8_t coded);
// The sRGB-coded byte of a light from 0 to 1, rounded.
std::uint8_t CodedOf(float linear);

// Takes the picture's rows of light top to bottom, one at a time, and gives the scaled grey
// picture; works for enlarging and shrinking alike, in either direction. Holds one row of the
// target besides the result, so it takes one byte per target pixel however much it enlarges.
class CAreaScaler {
public:
    // Sizes at least 1. Throws std::bad_alloc.
    CAreaScaler(std::int64_t sourceWidth, std::int64_t sourceHeight, std::int64_t targetWidth,
                std::int64_t targetHeight);

    // The next row: sourceWidth lights from 0 (black) to 1 (white).
    void AddRow(const float* row);
    // Once every row has been added: targetWidth x targetHeight bytes, row after row.
    std::vector<std::uint8_t> Finish();

private:
    void Emit(std::int64_t row, const float* light);
    void CloseOpenRow();

    struct SSpan {
        std::int64_t target;
        float weight;
    };
    std::int64_t m_nSourceWidth;
    std::int64_t m_nSourceHeight;
    std::int64_t m_nTargetWidth;
    std::int64_t m_nTargetHeight;
    std::vector<std::int64_t> m_spanStart; // per source column, its first entry in m_spans
    std::vector<SSpan> m_spans;            // where each source column's light goes across
    std::vector<float> m_across;           // one source row scaled across
    std::vector<float> m_open;             // the one target row that source rows still add to
    std::int64_t m_nOpenRow = -1;          // its number, or -1
    std::int64_t m_nRow = 0;               // source rows taken
    std::vector<std::uint8_t> m_out;
};

} // namespace PictureScale

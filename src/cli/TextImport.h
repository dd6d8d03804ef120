#pragma once

#include "core/DrawPos.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

// A drawing from plain text: every printable character (0x21 to 0x7E) of line r, column c
// becomes a record at (c x cell width, r x cell height), in reading order; spaces are empty
// cells. Lines end in LF or CR LF, and a final line break does not start another line.
namespace TextImport {

// Takes the text piece by piece and checks every byte as it comes: the first refused byte, a line
// too long or too many lines for the canvas limits, or more characters than a file holds, stop
// the import there, with the line and column in the error. The records are gathered as they are,
// in blocks that never move, for a writer to put out once the count is known; no drawing and no
// index is built.
class CImporter {
public:
    // canvas: the canvas size; without it, the longest line x cell width by the lines x cell height.
    CImporter(std::int32_t cellWidth, std::int32_t cellHeight,
              std::optional<std::pair<std::int32_t, std::int32_t>> canvas);

    // Takes the next piece; false once the text is refused (nothing more may be given then).
    bool Take(std::span<const unsigned char> bytes);
    // Ends the text; false when it is refused.
    bool Finish();

    const std::string& Error() const { return m_strError; }
    std::int32_t Width() const { return m_nWidth; }
    std::int32_t Height() const { return m_nHeight; }
    // The records in reading order, block after block.
    std::vector<std::span<const CDrawPos>> Blocks() const;

private:
    bool Refuse(unsigned char c, std::int64_t col);
    bool TooLarge(std::int64_t col);
    bool NewBlock(std::int64_t col);

    std::int32_t m_nCellWidth;
    std::int32_t m_nCellHeight;
    std::optional<std::pair<std::int32_t, std::int32_t>> m_canvas;
    std::int64_t m_nMaxCols; // a line may hold this many cells
    std::int64_t m_nMaxRows; // and the text this many lines
    std::int64_t m_nCol = 0;
    std::int64_t m_nRow = 0;
    std::int64_t m_nCols = 0; // the longest line so far
    bool m_bCarriageReturn = false;
    bool m_bFailed = false;
    std::string m_strError;
    std::int32_t m_nWidth = 0;
    std::int32_t m_nHeight = 0;

    // Blocks of raw storage: a record is made in place as its character is read, so a block is
    // never filled twice (first with empty records, then with the real ones).
    struct SFreeBlock {
        void operator()(CDrawPos* block) const { ::operator delete(block); }
    };
    std::vector<std::unique_ptr<CDrawPos, SFreeBlock>> m_blocks;
    std::vector<std::size_t> m_blockSizes;
    CDrawPos* m_pNext = nullptr;
    CDrawPos* m_pEnd = nullptr;
    std::uint64_t m_nRecords = 0;
};

} // namespace TextImport

#pragma once

#include "PictureConvert.h"

#include <optional>
#include <vector>

// The lines style of the picture conversion: the picture's strokes drawn with characters that
// follow them, as a text artist draws line art, and paper left blank where there is no stroke.
//
// The strokes are the thinned dark lines of a line drawing (a picture that is mostly light paper),
// or the edges of any other picture at a scale that suits the cell. Each stroke pixel gets its
// orientation from the structure tensor. A character is chosen for each cell for the strokes it
// follows, near enough and in nearly the same direction (those it covers), against its own marks
// that follow none, and in a line drawing for its ink landing on the picture's; then each cell is
// chosen again knowing its neighbours, so that a stroke near a cell's edge is drawn once and lines
// run on from cell to cell.
namespace PictureLines {

// The character of each cell, row after row, '\0' for paper; nullopt when progress stopped.
// grey and grid as PictureConvert::Convert takes them.
std::optional<std::vector<char>> Draw(const std::uint8_t* grey, const PictureConvert::SGrid& grid, bool invert,
                                      const PictureConvert::Progress& progress);

} // namespace PictureLines

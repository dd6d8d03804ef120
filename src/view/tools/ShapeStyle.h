#pragma once

#include "core/CellShapes.h"

#include <array>
#include <vector>

// The styles of the line and rectangle tools and of the keyboard forms on a selection, in the
// order of the style list on the character toolbar. The place chosen is kept in the settings
// (Settings::ToolStyle), so every window draws with it and the next run starts with it.
namespace ShapeStyles {

struct SStyle {
    const char* name; // as the style list shows it
    CellShapes::EBoxStyle box;
    bool filled;        // the rectangle's inside takes the palette's character
    bool characterLine; // a line of the palette's character instead of - | \ /
};

inline constexpr std::array kStyles{
    SStyle{"+-|", CellShapes::EBoxStyle::Plain, false, false},
    SStyle{".-' rounded", CellShapes::EBoxStyle::Rounded, false, false},
    SStyle{"# double", CellShapes::EBoxStyle::Double, false, false},
    SStyle{"= with |", CellShapes::EBoxStyle::Equals, false, false},
    SStyle{"Palette character", CellShapes::EBoxStyle::Character, false, true},
    SStyle{"+-| filled", CellShapes::EBoxStyle::Plain, true, false},
};

// The style in force, read from the settings at each use.
const SStyle& Current();

// A line and a rectangle in a style; ch is the palette's character.
std::vector<CellShapes::SStroke> Line(const SStyle& style, CellShapes::SCell from, CellShapes::SCell to, char ch);
std::vector<CellShapes::SStroke> Box(const SStyle& style, CellShapes::SCell a, CellShapes::SCell b, char ch);

} // namespace ShapeStyles

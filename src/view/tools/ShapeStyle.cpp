/*
 * Looks up the style in force and turns its fields into the matching CellShapes calls for lines
 * and boxes.
 */
#include "ShapeStyle.h"

#include "settings/Settings.h"

namespace ShapeStyles {

// The result indexes the table unchecked, so it has to lie within 0 to kStyles.size() - 1.
const SStyle& Current() { return kStyles[static_cast<std::size_t>(Settings::ToolStyle(int(kStyles.size())))]; }

std::vector<CellShapes::SStroke> Line(const SStyle& style, CellShapes::SCell from, CellShapes::SCell to, char ch) {
    return style.characterLine ? CellShapes::Line(from, to, ch) : CellShapes::Line(from, to);
}

std::vector<CellShapes::SStroke> Box(const SStyle& style, CellShapes::SCell a, CellShapes::SCell b, char ch) {
    return CellShapes::Box(a, b, style.box, ch, style.filled);
}

} // namespace ShapeStyles

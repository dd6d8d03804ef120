#pragma once

#include <QCursor>

// The tools' cursors, drawn by the program: 32 x 32 monochrome pictures on a transparent ground.
namespace ToolCursors {

// A pencil lying diagonally with its black point at the top-left corner; hot spot (0, 0).
const QCursor& Pen();
// A diagonal eraser with its working end at the top-left corner; hot spot (1, 1).
const QCursor& Eraser();

} // namespace ToolCursors

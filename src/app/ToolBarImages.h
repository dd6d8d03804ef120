#pragma once

#include <QIcon>

// The toolbar buttons' pictures, 16 x 15 pixels each, drawn by the program. They fill the size asked
// for at any screen scale (1.5 included) in blocks of whole pixels, so they stay sharp; a disabled
// button shows them greyed.
namespace ToolBarImages {

inline constexpr int kWidth = 16;
inline constexpr int kHeight = 15;

// The picture of a toolbar command; a null icon for a command without one.
QIcon Icon(int commandId);

} // namespace ToolBarImages

#pragma once

#include <QIcon>

// The toolbar buttons' pictures, 16 x 15 pixels each, drawn by the program. They scale by whole
// pixels, so they stay sharp at any screen scale; a disabled button shows them greyed.
namespace ToolBarImages {

inline constexpr int kWidth = 16;
inline constexpr int kHeight = 15;

// The picture of a toolbar command; a null icon for a command without one.
QIcon Icon(int commandId);

} // namespace ToolBarImages

#pragma once

#include "core/DefaultCanvas.h"

#include <QString>
#include <QStringList>

// The program's settings: every section, key, type and default, in this one place. A getter reads
// the store afresh at every call (nothing is cached), so a value written is seen at its next use;
// a setter writes at once and gives false when the store could not be written.
namespace Settings {

// The store's names, for the accessors below and for tests that check or damage the file itself.
inline const QString kSection = QStringLiteral("setting");
inline const QString kKeyCanvasWidth = QStringLiteral("width");
inline const QString kKeyCanvasHeight = QStringLiteral("height");
inline const QString kKeyGridShown = QStringLiteral("IsGrid");
inline const QString kKeyGridWidth = QStringLiteral("GridWidth");
inline const QString kKeyGridHeight = QStringLiteral("GridHeight");
inline const QString kKeyCharacter = QStringLiteral("character");
inline const QString kKeyOnlineAddress = QStringLiteral("OnlineAddress");
inline const QString kKeyPictureColumns = QStringLiteral("PictureColumns");
inline const QString kKeyPictureStyle = QStringLiteral("PictureStyle");
inline const QString kKeyPictureInvert = QStringLiteral("PictureInvert");
inline const QString kKeyPasteSpacesOver = QStringLiteral("PasteSpacesOver");
inline const QString kKeyToolStyle = QStringLiteral("ToolStyle");
inline const QString kRecentFileSection = QStringLiteral("Recent File List");
QString RecentFileKey(int place); // "File1", "File2", ...

inline constexpr int kDefaultGridWidth = 8;
inline constexpr int kDefaultGridHeight = 16;

// The grid: lines shown or not ("IsGrid", 1; any number but 0 is on) and the cell size in pixels
// as stored ("GridWidth" 8, "GridHeight" 16; a value below 1 is kept as it is).
struct SGrid {
    bool shown = true;
    int width = kDefaultGridWidth;
    int height = kDefaultGridHeight;

    // The cell size that painting, the tools and the export divide by: a stored value below 1 reads
    // as the default, since a cell is at least one pixel.
    int CellWidth() const { return width >= 1 ? width : kDefaultGridWidth; }
    int CellHeight() const { return height >= 1 ? height : kDefaultGridHeight; }
};
// All three values from one reading of the store.
SGrid Grid();
bool SetGrid(const SGrid& grid);

// The canvas size File New proposes: that of the last new drawing ("width", "height"), at first
// the default canvas.
struct SCanvasSize {
    int width = kDefaultCanvasWidth;
    int height = kDefaultCanvasHeight;
};
SCanvasSize CanvasSize();
bool SetCanvasSize(const SCanvasSize& size);

// The text last chosen in the character dialog ("character"), empty at first.
QString Character();
bool SetCharacter(const QString& text);

// The web address of Online as stored ("OnlineAddress"), empty when none; the help layer checks it.
QString OnlineAddress();

// The choices last made in the picture dialog: its columns ("PictureColumns", 0 at first: the
// picture's own), its style's name ("PictureStyle", empty at first; the dialog reads a name it does
// not know as its first style) and inversion ("PictureInvert", 0; any number but 0 is on).
struct SPictureChoices {
    int columns = 0;
    QString style;
    bool invert = false;
};
SPictureChoices PictureChoices();
bool SetPictureChoices(const SPictureChoices& choices);

// Whether a paste's spaces clear the cells under them ("PasteSpacesOver", 0: they let what lies
// under them show; any number but 0 is on).
bool PasteSpacesOver();
bool SetPasteSpacesOver(bool over);

// The line and rectangle tools' style: its place in the style list ("ToolStyle", 0 the first; a
// place the list does not have reads as 0).
int ToolStyle(int styles);
bool SetToolStyle(int style);

// The recent files ("Recent File List", File1 ... File<places>), newest first, missing places skipped.
QStringList RecentFiles(int places);
// Replaces the whole list.
bool SetRecentFiles(const QStringList& paths);

} // namespace Settings

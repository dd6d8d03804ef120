#pragma once

#include <QString>

// The per-user store: INI file "Zorvane/Zorvane.ini" under the user's config folder
// ($XDG_CONFIG_HOME, usually ~/.config). Sections and keys as the program names them; every
// reader passes its own default and reads afresh at every use, so a write is seen at once.
namespace SettingsStore {

inline const QString kSection = QStringLiteral("setting");

// The stored number, or def when the key is missing or does not hold a 32-bit integer.
int GetProfileInt(const QString& section, const QString& key, int def);
QString GetProfileString(const QString& section, const QString& key, const QString& def = QString());
bool WriteProfileInt(const QString& section, const QString& key, int value);
bool WriteProfileString(const QString& section, const QString& key, const QString& value);
// Deletes a key, or with an empty key the whole section.
bool DeleteProfileEntry(const QString& section, const QString& key = QString());

// Where the store lives, for the README and for tests.
QString FilePath();

} // namespace SettingsStore

// The program's settings and their defaults, in one place.
namespace Settings {
int CanvasWidth();   // "width", 400
int CanvasHeight();  // "height", 208
int GridWidth();     // "GridWidth", 8, as stored (may be below 1)
int GridHeight();    // "GridHeight", 16, as stored (may be below 1)
int IsGrid();        // "IsGrid", 1
QString Character(); // "character", empty

// The cell size that painting, the tools and the export divide by: a stored value below 1 reads as
// the default, since a cell must be at least one pixel.
int CellWidth();
int CellHeight();
} // namespace Settings

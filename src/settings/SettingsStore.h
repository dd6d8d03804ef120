#pragma once

#include <QSettings>
#include <QString>

// The per-user store: INI file "Zorvane/Zorvane.ini" under the user's config folder
// ($XDG_CONFIG_HOME, usually ~/.config). It knows sections, keys and values, nothing of their
// meaning: the program's settings, their keys and defaults are in Settings.h. Every read goes to
// the file afresh, so a write is seen at once.
namespace SettingsStore {

// One look at the store: values read through the same object come from one reading of the file.
QSettings Open();
// How many looks at the store this process has taken, for the benchmark and tests that hold the
// tools to one look per step.
unsigned long long OpenCount();

// The stored number, or def when the key is missing or does not hold a 32-bit integer.
int GetProfileInt(const QSettings& store, const QString& section, const QString& key, int def);
int GetProfileInt(const QString& section, const QString& key, int def);
QString GetProfileString(const QSettings& store, const QString& section, const QString& key,
                         const QString& def = QString());
QString GetProfileString(const QString& section, const QString& key, const QString& def = QString());
bool WriteProfileInt(const QString& section, const QString& key, int value);
bool WriteProfileString(const QString& section, const QString& key, const QString& value);
// Deletes a key, or with an empty key the whole section.
bool DeleteProfileEntry(const QString& section, const QString& key = QString());
// Writes what was set through store; false when the file could not be written.
bool Commit(QSettings& store);

// Where the store lives, for the README and for tests.
QString FilePath();

} // namespace SettingsStore

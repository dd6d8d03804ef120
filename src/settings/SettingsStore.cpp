#include "SettingsStore.h"

#include <QSettings>

namespace {

QSettings Store() {
    return QSettings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("Zorvane"), QStringLiteral("Zorvane"));
}

QString Path(const QString& section, const QString& key) { return section + QLatin1Char('/') + key; }

bool Written(QSettings& store) {
    store.sync();
    return store.status() == QSettings::NoError;
}

} // namespace

namespace SettingsStore {

int GetProfileInt(const QString& section, const QString& key, int def) {
    const QVariant value = Store().value(Path(section, key));
    if (!value.isValid())
        return def;
    bool ok = false;
    const int number = value.toString().trimmed().toInt(&ok);
    return ok ? number : def;
}

QString GetProfileString(const QString& section, const QString& key, const QString& def) {
    const QVariant value = Store().value(Path(section, key));
    if (!value.isValid())
        return def;
    // A list (a value with unquoted commas, written by hand) is not a text the program wrote.
    if (value.userType() == QMetaType::QStringList)
        return value.toStringList().join(QLatin1Char(','));
    return value.toString();
}

bool WriteProfileInt(const QString& section, const QString& key, int value) {
    QSettings store = Store();
    store.setValue(Path(section, key), value);
    return Written(store);
}

bool WriteProfileString(const QString& section, const QString& key, const QString& value) {
    QSettings store = Store();
    store.setValue(Path(section, key), value);
    return Written(store);
}

bool DeleteProfileEntry(const QString& section, const QString& key) {
    QSettings store = Store();
    store.remove(key.isEmpty() ? section : Path(section, key));
    return Written(store);
}

QString FilePath() { return Store().fileName(); }

} // namespace SettingsStore

namespace Settings {

using SettingsStore::GetProfileInt;
using SettingsStore::kSection;

int CanvasWidth() { return GetProfileInt(kSection, QStringLiteral("width"), 400); }
int CanvasHeight() { return GetProfileInt(kSection, QStringLiteral("height"), 208); }
int GridWidth() { return GetProfileInt(kSection, QStringLiteral("GridWidth"), 8); }
int GridHeight() { return GetProfileInt(kSection, QStringLiteral("GridHeight"), 16); }
int IsGrid() { return GetProfileInt(kSection, QStringLiteral("IsGrid"), 1); }
QString Character() { return SettingsStore::GetProfileString(kSection, QStringLiteral("character")); }

int CellWidth() {
    const int w = GridWidth();
    return w >= 1 ? w : 8;
}

int CellHeight() {
    const int h = GridHeight();
    return h >= 1 ? h : 16;
}

} // namespace Settings

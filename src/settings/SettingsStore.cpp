#include "SettingsStore.h"

#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <atomic>
#include <cstdio>
#include <mutex>

namespace {
QString Path(const QString& section, const QString& key) { return section + QLatin1Char('/') + key; }

// Where QSettings keeps the user's INI store for this organisation and application.
QString StorePath() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/Zorvane/Zorvane.ini");
}
} // namespace

namespace SettingsStore {

// A store that is not a regular file (a FIFO, a device, a folder) could block the program or feed
// it anything, and one far larger than the program ever writes would hold every look at it for
// seconds: either is treated as damaged. The program runs on the defaults, says so once on
// standard error, and neither reads nor writes it.
namespace {
std::atomic<unsigned long long> g_opens{0};

constexpr qint64 kMaxStoreBytes = qint64{1} << 20;

// The store that reads nothing and refuses every write: a path below a file that is no folder.
QSettings Unusable() { return QSettings(QStringLiteral("/dev/null/Zorvane.ini"), QSettings::IniFormat); }
} // namespace

unsigned long long OpenCount() { return g_opens.load(std::memory_order_relaxed); }

QSettings Open() {
    g_opens.fetch_add(1, std::memory_order_relaxed);
    const QString path = StorePath();
    const QFileInfo info(path);
    if (info.exists() && !info.isFile()) {
        static std::once_flag told;
        std::call_once(told, [&path] {
            std::fprintf(stderr, "zorvane: the settings file %s is not a regular file; using the default settings\n",
                         QFile::encodeName(path).constData());
        });
        return Unusable();
    }
    if (info.size() > kMaxStoreBytes) {
        static std::once_flag told;
        std::call_once(told, [&path] {
            std::fprintf(stderr, "zorvane: the settings file %s is larger than 1 MiB; using the default settings\n",
                         QFile::encodeName(path).constData());
        });
        return Unusable();
    }
    // The user's file alone: no system-wide fallback files, which would cost a look each at every read.
    return QSettings(path, QSettings::IniFormat);
}

int GetProfileInt(const QSettings& store, const QString& section, const QString& key, int def) {
    const QVariant value = store.value(Path(section, key));
    if (!value.isValid())
        return def;
    bool ok = false;
    const int number = value.toString().trimmed().toInt(&ok);
    return ok ? number : def;
}

int GetProfileInt(const QString& section, const QString& key, int def) {
    return GetProfileInt(Open(), section, key, def);
}

QString GetProfileString(const QSettings& store, const QString& section, const QString& key, const QString& def) {
    const QVariant value = store.value(Path(section, key));
    if (!value.isValid())
        return def;
    // A list (a value with unquoted commas, written by hand) is not a text the program wrote.
    if (value.userType() == QMetaType::QStringList)
        return value.toStringList().join(QLatin1Char(','));
    return value.toString();
}

QString GetProfileString(const QString& section, const QString& key, const QString& def) {
    return GetProfileString(Open(), section, key, def);
}

bool WriteProfileInt(const QString& section, const QString& key, int value) {
    QSettings store = Open();
    store.setValue(Path(section, key), value);
    return Commit(store);
}

bool WriteProfileString(const QString& section, const QString& key, const QString& value) {
    QSettings store = Open();
    store.setValue(Path(section, key), value);
    return Commit(store);
}

bool DeleteProfileEntry(const QString& section, const QString& key) {
    QSettings store = Open();
    store.remove(key.isEmpty() ? section : Path(section, key));
    return Commit(store);
}

bool Commit(QSettings& store) {
    store.sync();
    return store.status() == QSettings::NoError;
}

QString FilePath() { return StorePath(); }

} // namespace SettingsStore

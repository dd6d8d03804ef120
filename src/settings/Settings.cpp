/*
 * Reads and writes the program's settings as typed values on top of the INI store. A getter with
 * several values opens the store once and passes that object to its reads, so the values come from
 * one state of the file. A setter with several values puts them all into one open store and then
 * commits, and its result is whether that commit succeeded. Flags go in as 1 or 0 and come back as
 * true for any number but 0.
 */
#include "Settings.h"

#include "SettingsStore.h"

namespace Settings {

using SettingsStore::GetProfileInt;
using SettingsStore::GetProfileString;

QString RecentFileKey(int place) { return QStringLiteral("File%1").arg(place); }

SGrid Grid() {
    const QSettings store = SettingsStore::Open();
    return SGrid{GetProfileInt(store, kSection, kKeyGridShown, 1) != 0,
                 GetProfileInt(store, kSection, kKeyGridWidth, kDefaultGridWidth),
                 GetProfileInt(store, kSection, kKeyGridHeight, kDefaultGridHeight)};
}

bool SetGrid(const SGrid& grid) {
    QSettings store = SettingsStore::Open();
    store.beginGroup(kSection);
    store.setValue(kKeyGridShown, grid.shown ? 1 : 0);
    store.setValue(kKeyGridWidth, grid.width);
    store.setValue(kKeyGridHeight, grid.height);
    store.endGroup();
    return SettingsStore::Commit(store);
}

SCanvasSize CanvasSize() {
    const QSettings store = SettingsStore::Open();
    return SCanvasSize{GetProfileInt(store, kSection, kKeyCanvasWidth, kDefaultCanvasWidth),
                       GetProfileInt(store, kSection, kKeyCanvasHeight, kDefaultCanvasHeight)};
}

bool SetCanvasSize(const SCanvasSize& size) {
    QSettings store = SettingsStore::Open();
    store.beginGroup(kSection);
    store.setValue(kKeyCanvasWidth, size.width);
    store.setValue(kKeyCanvasHeight, size.height);
    store.endGroup();
    return SettingsStore::Commit(store);
}

QString Character() { return GetProfileString(kSection, kKeyCharacter); }

bool SetCharacter(const QString& text) { return SettingsStore::WriteProfileString(kSection, kKeyCharacter, text); }

QString OnlineAddress() { return GetProfileString(kSection, kKeyOnlineAddress); }

bool PasteSpacesOver() { return GetProfileInt(kSection, kKeyPasteSpacesOver, 0) != 0; }

bool SetPasteSpacesOver(bool over) {
    return SettingsStore::WriteProfileInt(kSection, kKeyPasteSpacesOver, over ? 1 : 0);
}

int ToolStyle(int styles) {
    const int style = GetProfileInt(kSection, kKeyToolStyle, 0);
    // With 3 styles, 0 to 2 pass, while -1 or 3 gives 0, so a hand-edited or outdated number
    // cannot index past the caller's list.
    return style >= 0 && style < styles ? style : 0;
}

bool SetToolStyle(int style) { return SettingsStore::WriteProfileInt(kSection, kKeyToolStyle, style); }

SPictureChoices PictureChoices() {
    const QSettings store = SettingsStore::Open();
    return SPictureChoices{GetProfileInt(store, kSection, kKeyPictureColumns, 0),
                           GetProfileString(store, kSection, kKeyPictureStyle),
                           GetProfileInt(store, kSection, kKeyPictureInvert, 0) != 0};
}

bool SetPictureChoices(const SPictureChoices& choices) {
    QSettings store = SettingsStore::Open();
    store.beginGroup(kSection);
    store.setValue(kKeyPictureColumns, choices.columns);
    store.setValue(kKeyPictureStyle, choices.style);
    store.setValue(kKeyPictureInvert, choices.invert ? 1 : 0);
    store.endGroup();
    return SettingsStore::Commit(store);
}

QStringList RecentFiles(int places) {
    const QSettings store = SettingsStore::Open();
    QStringList paths;
    for (int place = 1; place <= places; ++place) {
        const QString path = GetProfileString(store, kRecentFileSection, RecentFileKey(place));
        // The list closes up over a gap: with File1 and File3 stored and File2 missing, the result
        // has two paths and File3's comes second.
        if (!path.isEmpty())
            paths.append(path);
    }
    return paths;
}

bool SetRecentFiles(const QStringList& paths) {
    QSettings store = SettingsStore::Open();
    // The old section goes first, since a list that shrank from three to two would leave File3
    // behind to be read back. It must happen before beginGroup, inside which the name would be
    // taken relative to the group.
    store.remove(kRecentFileSection);
    store.beginGroup(kRecentFileSection);
    for (int i = 0; i < paths.size(); ++i)
        store.setValue(RecentFileKey(i + 1), paths.at(i));
    store.endGroup();
    return SettingsStore::Commit(store);
}

} // namespace Settings

#pragma once

#include "DesktopRecentFiles.h"

#include <QString>
#include <QStringList>

// The recently used document files, newest first, kept in section "Recent File List" (File1,
// File2, ...) of the store. Every change is written at once, so a crash loses no entry, except
// while writes are held: then the list is written once, when the last hold ends.
// Once told the program's file type, every file added goes to the desktop's Recent list too
// (DesktopRecentFiles), at the same moments: a batch of opens writes that list once.
class CRecentFileList {
public:
    explicit CRecentFileList(int size = 3) : m_nSize(size) {}

    // Adds the files from now on to the desktop's Recent list too, as of type mimeType used by application.
    void ShareWithDesktop(const QString& mimeType, const DesktopRecentFiles::SApplication& application);

    void ReadList();        // fills the places from the store
    void WriteList() const; // replaces the section with the filled places

    // Puts path (made absolute) at the top; an entry naming the same file, as the file system tells
    // files apart (case counts on Linux), moves up instead of appearing twice.
    void Add(const QString& path);
    void Remove(int index);

    // Holds the writes for a batch of opens, whose every file would otherwise write the store (and
    // wait for the disk) in turn; the holds nest.
    void HoldWrites() { ++m_nHolds; }
    void ReleaseWrites();
    // Writes what the holds kept back, now, the holds staying in force: for a program about to end.
    void WriteHeldNow();

    int GetSize() const { return m_nSize; }
    int GetCount() const { return static_cast<int>(m_arrNames.size()); }
    QString GetPath(int index) const { return m_arrNames.value(index); }

    // The menu text of an entry: "&1 " and the display name, with any "&" of the name doubled.
    QString GetMenuText(int index, const QString& currentDir) const;
    // The file's name when it lies in currentDir, else its path shortened to maxLength characters.
    static QString GetDisplayName(const QString& path, const QString& currentDir, int maxLength = 30);

private:
    // Writes the lists now, or once the holds end.
    void Changed();
    void WriteChanges();

    int m_nSize;
    QStringList m_arrNames;
    int m_nHolds = 0;
    bool m_bChangedWhileHeld = false;
    QString m_desktopMimeType; // empty: the desktop's list is left alone
    DesktopRecentFiles::SApplication m_desktopApplication;
    QStringList m_desktopPending; // added to the desktop's list at the next write
};

#pragma once

#include <QString>
#include <QStringList>

// The recently used document files, newest first, kept in section "Recent File List" (File1,
// File2, ...) of the store. Every change is written at once, so a crash loses no entry, except
// while writes are held: then the list is written once, when the last hold ends.
class CRecentFileList {
public:
    explicit CRecentFileList(int size = 3) : m_nSize(size) {}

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

    int GetSize() const { return m_nSize; }
    int GetCount() const { return static_cast<int>(m_arrNames.size()); }
    QString GetPath(int index) const { return m_arrNames.value(index); }

    // The menu text of an entry: "&1 " and the display name, with any "&" of the name doubled.
    QString GetMenuText(int index, const QString& currentDir) const;
    // The file's name when it lies in currentDir, else its path shortened to maxLength characters.
    static QString GetDisplayName(const QString& path, const QString& currentDir, int maxLength = 30);

private:
    // Writes the list now, or once the holds end.
    void Changed();

    int m_nSize;
    QStringList m_arrNames;
    int m_nHolds = 0;
    bool m_bChangedWhileHeld = false;
};

#include "RecentFileList.h"

#include "Settings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>

#include <utility>

namespace {
// Two paths name the same file when they are equal, or when both exist and the file system finds the
// same file under them (a folder that ignores case, a link). Cat.zvn and cat.zvn on an ordinary Linux
// file system are two files.
bool SameFile(const QString& a, const QString& b) {
    if (a == b)
        return true;
    struct stat first {};
    struct stat second {};
    return ::stat(QFile::encodeName(a).constData(), &first) == 0 &&
           ::stat(QFile::encodeName(b).constData(), &second) == 0 && first.st_dev == second.st_dev &&
           first.st_ino == second.st_ino;
}
} // namespace

void CRecentFileList::ReadList() { m_arrNames = Settings::RecentFiles(m_nSize); }

void CRecentFileList::WriteList() const { Settings::SetRecentFiles(m_arrNames); }

void CRecentFileList::Add(const QString& path) {
    const QString absolute = QFileInfo(path).absoluteFilePath();
    for (int i = 0; i < m_arrNames.size(); ++i)
        if (SameFile(m_arrNames.at(i), absolute)) {
            m_arrNames.removeAt(i);
            break;
        }
    m_arrNames.prepend(absolute);
    while (m_arrNames.size() > m_nSize)
        m_arrNames.removeLast();
    if (!m_desktopMimeType.isEmpty())
        m_desktopPending.append(absolute);
    Changed();
}

void CRecentFileList::ShareWithDesktop(const QString& mimeType, const DesktopRecentFiles::SApplication& application) {
    m_desktopMimeType = mimeType;
    m_desktopApplication = application;
}

void CRecentFileList::Remove(int index) {
    if (index < 0 || index >= m_arrNames.size())
        return;
    m_arrNames.removeAt(index);
    Changed();
}

void CRecentFileList::Changed() {
    if (m_nHolds > 0)
        m_bChangedWhileHeld = true;
    else
        WriteChanges();
}

void CRecentFileList::ReleaseWrites() {
    if (m_nHolds == 0 || --m_nHolds > 0 || !m_bChangedWhileHeld)
        return;
    WriteChanges();
}

void CRecentFileList::WriteHeldNow() {
    if (m_bChangedWhileHeld)
        WriteChanges();
}

void CRecentFileList::WriteChanges() {
    m_bChangedWhileHeld = false;
    WriteList();
    // A desktop list that cannot be written is the desktop's concern, not the user's.
    if (!m_desktopPending.isEmpty())
        DesktopRecentFiles::Add(std::exchange(m_desktopPending, {}), m_desktopMimeType, m_desktopApplication);
}

QString CRecentFileList::GetMenuText(int index, const QString& currentDir) const {
    QString name = GetDisplayName(GetPath(index), currentDir);
    name.replace(QLatin1Char('&'), QStringLiteral("&&"));
    return QStringLiteral("&%1 ").arg(index + 1) + name;
}

QString CRecentFileList::GetDisplayName(const QString& path, const QString& currentDir, int maxLength) {
    const QFileInfo info(path);
    const QString title = info.fileName();
    if (QDir::cleanPath(info.absolutePath()) == QDir::cleanPath(QDir(currentDir).absolutePath()))
        return title;
    if (path.size() <= maxLength)
        return path;
    // Keep the first folder, then "/...", then as many of the last folders with the name as fit.
    const QStringList parts = path.split(QLatin1Char('/'));
    const bool rooted = path.startsWith(QLatin1Char('/'));
    const int firstIndex = rooted ? 1 : 0;
    if (parts.size() <= firstIndex + 2)
        return title;
    const QString head = (rooted ? QStringLiteral("/") : QString()) + parts.at(firstIndex) + QStringLiteral("/...");
    QString tail;
    for (int i = static_cast<int>(parts.size()) - 1; i > firstIndex; --i) {
        const QString candidate = QLatin1Char('/') + parts.at(i) + tail;
        if (head.size() + candidate.size() > maxLength)
            break;
        tail = candidate;
    }
    if (tail.isEmpty())
        return title;
    return head + tail;
}

#include "RecentFileList.h"

#include "SettingsStore.h"

#include <QDir>
#include <QFileInfo>

namespace {
const QString kSection = QStringLiteral("Recent File List");
QString KeyOf(int place) { return QStringLiteral("File%1").arg(place); }
} // namespace

void CRecentFileList::ReadList() {
    m_arrNames.clear();
    for (int place = 1; place <= m_nSize; ++place) {
        const QString path = SettingsStore::GetProfileString(kSection, KeyOf(place));
        if (!path.isEmpty())
            m_arrNames.append(path);
    }
}

void CRecentFileList::WriteList() const {
    SettingsStore::DeleteProfileEntry(kSection);
    for (int i = 0; i < m_arrNames.size(); ++i)
        SettingsStore::WriteProfileString(kSection, KeyOf(i + 1), m_arrNames.at(i));
}

void CRecentFileList::Add(const QString& path) {
    const QString absolute = QFileInfo(path).absoluteFilePath();
    for (int i = 0; i < m_arrNames.size(); ++i)
        if (m_arrNames.at(i).compare(absolute, Qt::CaseInsensitive) == 0) {
            m_arrNames.removeAt(i);
            break;
        }
    m_arrNames.prepend(absolute);
    while (m_arrNames.size() > m_nSize)
        m_arrNames.removeLast();
}

void CRecentFileList::Remove(int index) {
    if (index >= 0 && index < m_arrNames.size())
        m_arrNames.removeAt(index);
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

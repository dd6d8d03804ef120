#include "DesktopRecentFiles.h"

#include "core/AtomicFile.h"

#include <QBuffer>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QStandardPaths>
#include <QUrl>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <fcntl.h>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Far beyond any list the desktop keeps (it trims its own to a few hundred entries).
constexpr qint64 kMaxListBytes = qint64{16} << 20;

const QString kBookmarkNs = QStringLiteral("http://www.freedesktop.org/standards/desktop-bookmarks");
const QString kMimeNs = QStringLiteral("http://www.freedesktop.org/standards/shared-mime-info");
const QString kFreedesktopOwner = QStringLiteral("http://freedesktop.org");

// What tells one version of the file from another: a writer that replaces it makes a new inode.
struct SFileStamp {
    bool exists = false;
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    timespec modified{};
    bool operator==(const SFileStamp& o) const {
        return exists == o.exists && device == o.device && inode == o.inode && size == o.size &&
               modified.tv_sec == o.modified.tv_sec && modified.tv_nsec == o.modified.tv_nsec;
    }
};

SFileStamp StampOf(const QString& path) {
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return {};
    return {true, st.st_dev, st.st_ino, st.st_size, st.st_mtim};
}

// The list's bytes, when it is a regular file of at most kMaxListBytes; nothing otherwise. Opened
// without waiting and looked at through its descriptor: a FIFO would hold the program until some
// writer came, a link to a device could feed it without end.
std::optional<QByteArray> ReadList(const QString& path) {
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0)
        return std::nullopt;
    std::optional<QByteArray> bytes;
    struct stat st {};
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size <= kMaxListBytes) {
        QFile in;
        if (in.open(fd, QIODevice::ReadOnly)) {
            QByteArray read = in.read(kMaxListBytes + 1);
            if (read.size() <= kMaxListBytes && in.error() == QFileDevice::NoError)
                bytes = std::move(read);
        }
    }
    ::close(fd);
    return bytes;
}

// One update of the list for a batch of files: the file's bytes in, the new bytes out. It reads
// and writes the list once, whatever the number of files.
class CUpdate {
public:
    CUpdate(const QStringList& hrefs, const QString& mimeType, const DesktopRecentFiles::SApplication& application)
        : m_mimeType(mimeType), m_app(application), m_now(QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs)) {
        for (const QString& href : hrefs)
            if (!m_pending.contains(href)) {
                m_pending.insert(href);
                m_order.append(href);
            }
        m_writer.setDevice(&m_out);
    }

    // False when the input is not well-formed XBEL.
    bool Run(const QByteArray& input) {
        m_out.open(QIODevice::WriteOnly);
        if (input.trimmed().isEmpty())
            return WriteNewFile();
        QXmlStreamReader reader(input);
        bool sawRoot = false;
        while (!reader.atEnd()) {
            const QXmlStreamReader::TokenType token = reader.readNext();
            if (token == QXmlStreamReader::Invalid)
                break;
            if (token == QXmlStreamReader::StartElement) {
                ++m_depth;
                if (m_depth == 1) {
                    if (reader.name() != QLatin1String("xbel") || !reader.namespaceUri().isEmpty())
                        return false;
                    sawRoot = true;
                }
                if (StartElement(reader))
                    continue;
            } else if (token == QXmlStreamReader::EndElement) {
                EndElement(reader);
                --m_depth;
            }
            m_writer.writeCurrentToken(reader);
        }
        return !reader.hasError() && sawRoot;
    }
    QByteArray Output() const { return m_out.data(); }

private:
    // Gives true when it wrote the element itself (and skipped the reader past it).
    bool StartElement(QXmlStreamReader& reader) {
        if (m_depth == 2 && reader.name() == QLatin1String("bookmark") && reader.namespaceUri().isEmpty() &&
            m_pending.remove(reader.attributes().value(QLatin1String("href")).toString())) {
            m_nBookmarkDepth = m_depth;
            m_bAppWritten = false;
            m_writer.writeStartElement(QStringLiteral("bookmark"));
            for (const QXmlStreamAttribute& a : reader.attributes())
                if (a.qualifiedName() != QLatin1String("modified") && a.qualifiedName() != QLatin1String("visited"))
                    m_writer.writeAttribute(a);
            if (!reader.attributes().hasAttribute(QLatin1String("added")))
                m_writer.writeAttribute(QStringLiteral("added"), m_now);
            m_writer.writeAttribute(QStringLiteral("modified"), m_now);
            m_writer.writeAttribute(QStringLiteral("visited"), m_now);
            for (const QXmlStreamNamespaceDeclaration& ns : reader.namespaceDeclarations())
                m_writer.writeNamespace(ns.namespaceUri().toString(), ns.prefix().toString());
            return true;
        }
        if (m_nBookmarkDepth > 0 && reader.namespaceUri() == kBookmarkNs &&
            reader.name() == QLatin1String("application") &&
            reader.attributes().value(QLatin1String("name")) == m_app.name && !m_bAppWritten) {
            const qint64 count = reader.attributes().value(QLatin1String("count")).toLongLong();
            WriteApplication(count + 1);
            reader.skipCurrentElement();
            --m_depth;
            return true;
        }
        return false;
    }

    void EndElement(const QXmlStreamReader& reader) {
        if (m_nBookmarkDepth > 0 && !m_bAppWritten && reader.namespaceUri() == kBookmarkNs &&
            reader.name() == QLatin1String("applications"))
            WriteApplication(1);
        if (m_depth == m_nBookmarkDepth) {
            if (!m_bAppWritten)
                WriteInfo();
            m_nBookmarkDepth = 0;
        }
        if (m_depth == 1 && !m_pending.isEmpty()) {
            for (const QString& href : std::as_const(m_order))
                if (m_pending.contains(href))
                    WriteBookmark(href);
            m_writer.writeCharacters(QStringLiteral("\n"));
        }
    }

    bool WriteNewFile() {
        m_writer.writeStartDocument();
        m_writer.writeCharacters(QStringLiteral("\n"));
        m_writer.writeStartElement(QStringLiteral("xbel"));
        m_writer.writeAttribute(QStringLiteral("version"), QStringLiteral("1.0"));
        m_writer.writeNamespace(kBookmarkNs, QStringLiteral("bookmark"));
        m_writer.writeNamespace(kMimeNs, QStringLiteral("mime"));
        for (const QString& href : std::as_const(m_order))
            WriteBookmark(href);
        m_writer.writeCharacters(QStringLiteral("\n"));
        m_writer.writeEndElement();
        m_writer.writeEndDocument();
        return true;
    }

    void WriteBookmark(const QString& href) {
        m_writer.writeCharacters(QStringLiteral("\n  "));
        m_writer.writeStartElement(QStringLiteral("bookmark"));
        m_writer.writeAttribute(QStringLiteral("href"), href);
        m_writer.writeAttribute(QStringLiteral("added"), m_now);
        m_writer.writeAttribute(QStringLiteral("modified"), m_now);
        m_writer.writeAttribute(QStringLiteral("visited"), m_now);
        WriteInfo();
        m_writer.writeEndElement();
    }

    void WriteInfo() {
        m_writer.writeStartElement(QStringLiteral("info"));
        m_writer.writeStartElement(QStringLiteral("metadata"));
        m_writer.writeAttribute(QStringLiteral("owner"), kFreedesktopOwner);
        m_writer.writeEmptyElement(kMimeNs, QStringLiteral("mime-type"));
        m_writer.writeAttribute(QStringLiteral("type"), m_mimeType);
        m_writer.writeStartElement(kBookmarkNs, QStringLiteral("applications"));
        WriteApplication(1);
        m_writer.writeEndElement();
        m_writer.writeEndElement();
        m_writer.writeEndElement();
    }

    void WriteApplication(qint64 count) {
        m_writer.writeEmptyElement(kBookmarkNs, QStringLiteral("application"));
        m_writer.writeAttribute(QStringLiteral("name"), m_app.name);
        m_writer.writeAttribute(QStringLiteral("exec"), u'\'' + m_app.exec + u'\'');
        m_writer.writeAttribute(QStringLiteral("modified"), m_now);
        m_writer.writeAttribute(QStringLiteral("count"), QString::number(count));
        m_bAppWritten = true;
    }

    QSet<QString> m_pending; // the files whose bookmark is not written yet
    QStringList m_order;     // the files, in the order given
    QString m_mimeType;
    DesktopRecentFiles::SApplication m_app;
    QString m_now;
    QBuffer m_out;
    QXmlStreamWriter m_writer;
    int m_depth = 0;
    int m_nBookmarkDepth = 0;   // the depth of one of the files' bookmarks while inside it
    bool m_bAppWritten = false; // inside that bookmark
};

} // namespace

namespace DesktopRecentFiles {

QString FilePath() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
           QStringLiteral("/recently-used.xbel");
}

bool Add(const QStringList& paths, const QString& mimeType, const SApplication& application) {
    if (paths.isEmpty())
        return true;
    const QString file = FilePath();
    QStringList hrefs;
    for (const QString& path : paths)
        hrefs.append(QString::fromUtf8(QUrl::fromLocalFile(path).toEncoded()));
    QDir().mkpath(QFileInfo(file).absolutePath());
    // Another program may replace the file between this one's reading and its writing: then the
    // update starts again from what that program wrote.
    for (int attempt = 0; attempt < 3; ++attempt) {
        const SFileStamp before = StampOf(file);
        QByteArray input;
        if (before.exists) {
            std::optional<QByteArray> read = ReadList(file);
            if (!read)
                return false; // not a list this program may read: left alone
            input = std::move(*read);
        }
        CUpdate update(hrefs, mimeType, application);
        if (!update.Run(input))
            return false; // not ours to repair
        const QByteArray output = update.Output();
        CAtomicFile out;
        if (out.Open(QFile::encodeName(file).toStdString()) != 0 || out.Write(output.constData(), output.size()) != 0)
            return false;
        if (!(StampOf(file) == before))
            continue; // the file changed under us: read it again
        return out.Commit() == 0;
    }
    return false;
}

} // namespace DesktopRecentFiles

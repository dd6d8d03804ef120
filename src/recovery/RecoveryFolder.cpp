#include "RecoveryFolder.h"

#include "core/AtomicFile.h"
#include "core/ZvnFile.h"
#include "document/DocumentFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRandomGenerator>
#include <QSet>

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const QString kDrawingSuffix = QStringLiteral(".zvn");
const QString kInfoSuffix = QStringLiteral(".info");
const QString kLockSuffix = QStringLiteral(".lock");

std::string Native(const QString& path) { return QFile::encodeName(path).toStdString(); }

// Creates folder with mode 0700, or gives an existing one that mode; 0 or the errno.
int MakePrivateFolder(const QString& folder) {
    const std::string native = Native(folder);
    if (::mkdir(native.c_str(), 0700) == 0)
        return 0;
    if (errno != EEXIST)
        return errno;
    struct stat st {};
    if (::stat(native.c_str(), &st) != 0)
        return errno;
    if (!S_ISDIR(st.st_mode))
        return ENOTDIR;
    if ((st.st_mode & 07777) != 0700 && ::chmod(native.c_str(), 0700) != 0)
        return errno;
    return 0;
}

// The snapshot a file of the folder belongs to: "<run>-<n>" of "<run>-<n>.zvn", "<run>-<n>.info" and
// of the temporary files ".<run>-<n>.zvn.xxxx" left by a write that never finished.
QString SnapshotOf(const QString& fileName) {
    QString name = fileName.startsWith(u'.') ? fileName.mid(1) : fileName;
    return name.left(name.indexOf(u'.'));
}

} // namespace

QByteArray SSnapshotInfo::ToBytes() const {
    QJsonObject object;
    object.insert(QStringLiteral("path"), path);
    object.insert(QStringLiteral("title"), title);
    object.insert(QStringLiteral("width"), width);
    object.insert(QStringLiteral("height"), height);
    object.insert(QStringLiteral("time"), time.toUTC().toString(Qt::ISODateWithMs));
    object.insert(QStringLiteral("pid"), pid);
    return QJsonDocument(object).toJson();
}

bool SSnapshotInfo::FromBytes(const QByteArray& bytes, SSnapshotInfo& info) {
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return false;
    const QJsonObject object = document.object();
    info.path = object.value(QStringLiteral("path")).toString();
    info.title = object.value(QStringLiteral("title")).toString();
    info.width = object.value(QStringLiteral("width")).toInt();
    info.height = object.value(QStringLiteral("height")).toInt();
    info.time = QDateTime::fromString(object.value(QStringLiteral("time")).toString(), Qt::ISODateWithMs);
    info.pid = object.value(QStringLiteral("pid")).toInteger();
    return info.time.isValid() && (!info.path.isEmpty() || !info.title.isEmpty());
}

QString CRecoveryFolder::DefaultPath() {
    QString state = qEnvironmentVariable("XDG_STATE_HOME");
    // The base directory rules ignore a relative path.
    if (state.isEmpty() || QDir::isRelativePath(state))
        state = QDir::homePath() + QStringLiteral("/.local/state");
    return state + QStringLiteral("/Zorvane/recovery");
}

CRecoveryFolder::CRecoveryFolder(QString path) : m_strPath(std::move(path)) {}

CRecoveryFolder::~CRecoveryFolder() {
    ReleaseOrphans();
    Close();
}

int CRecoveryFolder::Open() {
    if (IsOpen())
        return 0;
    if (!QDir().mkpath(QFileInfo(m_strPath).absolutePath()))
        return errno != 0 ? errno : EACCES;
    if (const int error = MakePrivateFolder(m_strPath); error != 0)
        return error;
    for (int attempt = 0; attempt < 16; ++attempt) {
        const QString run = QStringLiteral("%1-%2")
                                .arg(::getpid())
                                .arg(QRandomGenerator::global()->generate(), 8, 16, QLatin1Char('0'));
        const int fd = ::open(Native(LockFile(run)).c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd < 0) {
            if (errno == EEXIST)
                continue;
            return errno;
        }
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            const int error = errno;
            ::unlink(Native(LockFile(run)).c_str());
            ::close(fd);
            return error;
        }
        m_nLockFd = fd;
        m_strRun = run;
        m_nNext = 0;
        return 0;
    }
    return EEXIST;
}

void CRecoveryFolder::Close() {
    if (m_nLockFd < 0)
        return;
    ::unlink(Native(LockFile(m_strRun)).c_str());
    ::close(m_nLockFd);
    m_nLockFd = -1;
}

QString CRecoveryFolder::NewSnapshotName() { return QStringLiteral("%1-%2").arg(m_strRun).arg(++m_nNext); }

SDocError CRecoveryFolder::Write(const QString& name, const SSnapshotInfo& info,
                                 std::span<const CDrawPos> records) const {
    // The companion first: a drawing on disk always has its description, and a description
    // without a drawing is a first write that never finished.
    const QByteArray bytes = info.ToBytes();
    CAtomicFile file;
    int error = file.Open(Native(InfoFile(name)));
    if (error == 0)
        error = file.Write(bytes.constData(), static_cast<std::size_t>(bytes.size()));
    if (error == 0)
        error = file.Commit();
    if (error != 0)
        return SDocError::FromErrno(error);
    return WriteZvnFile(Native(DrawingFile(name)), info.width, info.height, records);
}

bool CRecoveryFolder::IsWhole(const QString& name, std::size_t records) const {
    class CCounter : public IZvnRecordSink {
    public:
        void OnHeader(std::int32_t, std::int32_t, std::uint32_t, std::size_t) override {}
        void OnRecords(std::span<const CDrawPos> records) override { m_nCount += records.size(); }
        std::size_t m_nCount = 0;
    } counter;
    return !ReadZvnFileInto(Native(DrawingFile(name)), counter) && counter.m_nCount == records;
}

void CRecoveryFolder::Remove(const QString& name) const {
    ::unlink(Native(DrawingFile(name)).c_str());
    ::unlink(Native(InfoFile(name)).c_str());
}

void CRecoveryFolder::RemoveOwnSnapshots() const {
    if (m_strRun.isEmpty())
        return;
    const QDir dir(m_strPath);
    for (const QString& file : dir.entryList({m_strRun + QStringLiteral("-*")}, QDir::Files))
        QFile::remove(dir.filePath(file));
}

QString CRecoveryFolder::RunOf(const QString& name) { return name.section(u'-', 0, 1); }

bool CRecoveryFolder::IsOwnerAlive(const QString& name) const {
    const QString run = RunOf(name);
    if (m_claims.contains(run))
        return false;
    if (run == m_strRun && IsOpen())
        return true;
    const int fd = ::open(Native(LockFile(run)).c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false; // a run takes its lock before it writes its first snapshot
    const bool alive = ::flock(fd, LOCK_EX | LOCK_NB) != 0;
    ::close(fd);
    return alive;
}

bool CRecoveryFolder::Claim(const QString& run) {
    if (m_claims.contains(run))
        return true;
    if (run == m_strRun && IsOpen())
        return false;
    const int fd = ::open(Native(LockFile(run)).c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return false;
    }
    m_claims.insert(run, fd);
    return true;
}

void CRecoveryFolder::ReleaseOrphans() {
    for (const int fd : std::as_const(m_claims))
        ::close(fd);
    m_claims.clear();
}

QStringList CRecoveryFolder::OrphanNames() const {
    QSet<QString> names;
    const QDir dir(m_strPath);
    for (const QString& file : dir.entryList({u'*' + kDrawingSuffix, u'*' + kInfoSuffix}, QDir::Files))
        names.insert(SnapshotOf(file));
    QStringList orphans;
    for (const QString& name : std::as_const(names))
        if (!IsOwnerAlive(name))
            orphans.append(name);
    orphans.sort();
    return orphans;
}

void CRecoveryFolder::RemoveExpired(int maxAgeDays) {
    const QDateTime limit = QDateTime::currentDateTimeUtc().addDays(-maxAgeDays);
    const QDir dir(m_strPath);
    for (const QFileInfo& file : dir.entryInfoList(QDir::Files | QDir::Hidden)) {
        const QString name = file.fileName();
        const bool temporary = name.startsWith(u'.');
        if (name.endsWith(kLockSuffix) || IsOwnerAlive(SnapshotOf(name)))
            continue;
        // A temporary file of an ended run is what a write that never finished left behind.
        if (temporary || file.lastModified().toUTC() < limit)
            QFile::remove(file.absoluteFilePath());
    }
}

void CRecoveryFolder::RemoveBareLocks() {
    const QDir dir(m_strPath);
    QSet<QString> runsWithSnapshots;
    for (const QString& file : dir.entryList(QDir::Files | QDir::Hidden))
        if (!file.endsWith(kLockSuffix))
            runsWithSnapshots.insert(RunOf(SnapshotOf(file)));
    for (const QString& file : dir.entryList({u'*' + kLockSuffix}, QDir::Files)) {
        const QString run = file.chopped(kLockSuffix.size());
        if (!runsWithSnapshots.contains(run) && Claim(run))
            QFile::remove(dir.filePath(file));
    }
}

void CRecoveryFolder::SetAside(const QString& name) {
    const QString damaged = m_strPath + QStringLiteral("/damaged");
    MakePrivateFolder(damaged);
    for (const QString& file : {DrawingFile(name), InfoFile(name)}) {
        if (!QFileInfo::exists(file))
            continue;
        const QString target = damaged + u'/' + QFileInfo(file).fileName();
        QFile::remove(target);
        if (!QFile::rename(file, target))
            QFile::remove(file); // a snapshot that cannot be kept aside must still not come back
    }
}

QList<SFoundSnapshot> CRecoveryFolder::CollectOrphans(QList<SDamagedSnapshot>& damaged, int maxAgeDays) {
    damaged.clear();
    QList<SFoundSnapshot> found;
    if (!QFileInfo(m_strPath).isDir())
        return found;
    RemoveExpired(maxAgeDays);
    for (const QString& name : OrphanNames()) {
        if (!Claim(RunOf(name)))
            continue; // another run has just started and taken it
        if (!QFileInfo::exists(DrawingFile(name))) {
            Remove(name); // a first write that never finished: nothing to offer
            continue;
        }
        SFoundSnapshot snapshot;
        snapshot.name = name;
        QString message;
        QFile info(InfoFile(name));
        if (!info.open(QIODevice::ReadOnly) || !SSnapshotInfo::FromBytes(info.read(64 * 1024), snapshot.info))
            message = QStringLiteral("The description of the drawing is missing or damaged.");
        else if (const SDocError error = ReadDrawingFile(DrawingFile(name), snapshot.drawing))
            message = DocErrorText(error, DrawingFile(name));
        if (message.isEmpty()) {
            found.append(std::move(snapshot));
        } else {
            damaged.append({name, message});
            SetAside(name);
        }
    }
    std::stable_sort(found.begin(), found.end(),
                     [](const SFoundSnapshot& a, const SFoundSnapshot& b) { return a.info.time < b.info.time; });
    RemoveBareLocks();
    return found;
}

void CRecoveryFolder::Discard(const QList<SFoundSnapshot>& snapshots) {
    for (const SFoundSnapshot& snapshot : snapshots)
        if (m_claims.contains(RunOf(snapshot.name)))
            Remove(snapshot.name);
    RemoveBareLocks();
    ReleaseOrphans();
}

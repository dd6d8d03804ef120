#include "RecoveryFolder.h"

#include "core/AtomicFile.h"
#include "core/ZvnCodec.h"
#include "core/ZvnFile.h"
#include "document/DocumentFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSet>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const QString kDrawingSuffix = QStringLiteral(".zvn");
const QString kInfoSuffix = QStringLiteral(".info");
const QString kLockSuffix = QStringLiteral(".lock");
const QString kDamaged = QStringLiteral("damaged");
const QString kClaims = QStringLiteral("claims.lock");

std::string Native(const QString& path) { return QFile::encodeName(path).toStdString(); }

// What a file of the folder is, by its name alone; only names of these forms are ever touched.
struct SFileName {
    enum class EKind { Other, Drawing, Info, Temporary, Lock };
    EKind kind = EKind::Other;
    QString run;
    QString snapshot; // for a drawing and a companion
};

SFileName ParseName(const QString& file) {
    static const QRegularExpression snapshot(QStringLiteral("^((\\d{1,10}-[0-9a-f]{8})-\\d{1,9})\\.(zvn|info)$"));
    static const QRegularExpression lock(QStringLiteral("^(\\d{1,10}-[0-9a-f]{8})\\.lock$"));
    static const QRegularExpression temporary(QStringLiteral("^\\.(\\d{1,10}-[0-9a-f]{8})\\.[a-z0-9]{6}$"));
    using EKind = SFileName::EKind;
    if (const QRegularExpressionMatch m = snapshot.match(file); m.hasMatch())
        return {m.captured(3) == QLatin1String("zvn") ? EKind::Drawing : EKind::Info, m.captured(2), m.captured(1)};
    if (const QRegularExpressionMatch m = lock.match(file); m.hasMatch())
        return {EKind::Lock, m.captured(1), {}};
    if (const QRegularExpressionMatch m = temporary.match(file); m.hasMatch())
        return {EKind::Temporary, m.captured(1), {}};
    return {};
}

// The file's own status in the folder, links not followed.
bool StatAt(int folder, const QString& file, struct stat& st) {
    return ::fstatat(folder, Native(file).c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0;
}

bool IsOlderThan(const struct stat& st, int maxAgeDays) {
    return QDateTime::fromSecsSinceEpoch(st.st_mtim.tv_sec, Qt::UTC) <
           QDateTime::currentDateTimeUtc().addDays(-maxAgeDays);
}

// True while the descriptor's file is still the one called file in the folder: a lock taken on a
// file that another run removed meanwhile is no lock.
bool StillNamed(int fd, int folder, const QString& file) {
    struct stat own {};
    struct stat named {};
    return ::fstat(fd, &own) == 0 && StatAt(folder, file, named) && own.st_dev == named.st_dev &&
           own.st_ino == named.st_ino;
}

// Opens a file of the folder for reading: a plain file only, never through a link, never waiting
// on a FIFO. The descriptor, or -1 with errno set.
int OpenPlainFile(int folder, const QString& file) {
    const int fd = ::openat(folder, Native(file).c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0)
        return -1;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        errno = EINVAL;
        return -1;
    }
    return fd;
}

// The first bytes of a plain file of the folder, at most limit; false when it cannot be read.
bool ReadSmallFile(int folder, const QString& file, qint64 limit, QByteArray& bytes) {
    const int fd = OpenPlainFile(folder, file);
    if (fd < 0)
        return false;
    QFile reader;
    const bool ok = reader.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle);
    if (ok)
        bytes = reader.read(limit);
    else
        ::close(fd);
    return ok;
}

bool IsShortage(int error) { return error == EMFILE || error == ENFILE || error == ENOMEM; }

// The user's state folder ($XDG_STATE_HOME, usually ~/.local/state).
QString StateHome() {
    QString state = qEnvironmentVariable("XDG_STATE_HOME");
    // The base directory rules ignore a relative path.
    if (state.isEmpty() || QDir::isRelativePath(state))
        state = QDir::homePath() + QStringLiteral("/.local/state");
    return QDir::cleanPath(state);
}

// Opens the folder that holds path, making what is missing (0700) when asked. The way starts at the
// state folder's parent when path lies under it (links above it are the system's and the user's own
// set-up), else at /, and follows no link from there. The descriptor, or -1 with errno set.
int OpenParent(const QString& path, bool create) {
    const QString parent = QFileInfo(path).absolutePath();
    QString base = QFileInfo(StateHome()).absolutePath();
    if (parent != base && !parent.startsWith(base + u'/'))
        base = QStringLiteral("/");
    int fd = ::open(Native(base).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    for (const QString& part : parent.mid(base.size()).split(u'/', Qt::SkipEmptyParts)) {
        if (fd < 0)
            return -1;
        const std::string name = Native(part);
        int next = ::openat(fd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (next < 0 && errno == ENOENT && create && (::mkdirat(fd, name.c_str(), 0700) == 0 || errno == EEXIST))
            next = ::openat(fd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        const int error = errno;
        ::close(fd);
        fd = next;
        errno = error;
    }
    return fd;
}

std::string FdPath(int fd, const QString& file) { return "/proc/self/fd/" + std::to_string(fd) + "/" + Native(file); }

} // namespace

QByteArray SSnapshotInfo::ToBytes() const {
    QJsonObject object;
    object.insert(QStringLiteral("path"), path);
    object.insert(QStringLiteral("title"), title);
    if (!proposed.isEmpty()) // absent from the files of drawings that have none, as it was before
        object.insert(QStringLiteral("proposed"), proposed);
    if (!replaces.isEmpty())
        object.insert(QStringLiteral("replaces"), replaces);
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
    info.proposed = object.value(QStringLiteral("proposed")).toString();
    info.replaces = object.value(QStringLiteral("replaces")).toString();
    info.width = object.value(QStringLiteral("width")).toInt();
    info.height = object.value(QStringLiteral("height")).toInt();
    info.time = QDateTime::fromString(object.value(QStringLiteral("time")).toString(), Qt::ISODateWithMs);
    info.pid = object.value(QStringLiteral("pid")).toInteger();
    return info.time.isValid() && (!info.path.isEmpty() || !info.title.isEmpty());
}

QString CRecoveryFolder::DefaultPath() { return StateHome() + QStringLiteral("/Zorvane/recovery"); }

CRecoveryFolder::CRecoveryFolder(QString path) : m_strPath(std::move(path)) {}

CRecoveryFolder::~CRecoveryFolder() {
    ReleaseOrphans();
    Close();
    if (m_nFolderFd >= 0)
        ::close(m_nFolderFd);
}

int CRecoveryFolder::OpenFolder(bool create) {
    if (m_nFolderFd >= 0)
        return 0;
    const int parent = OpenParent(m_strPath, create);
    if (parent < 0)
        return errno;
    const std::string native = Native(QFileInfo(m_strPath).fileName());
    if (create && ::mkdirat(parent, native.c_str(), 0700) != 0 && errno != EEXIST) {
        const int error = errno;
        ::close(parent);
        return error;
    }
    // A link in the folder's place is refused, not followed: what it points to is not ours to change.
    const int fd = ::openat(parent, native.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    const int openError = errno;
    ::close(parent);
    if (fd < 0)
        return openError;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || st.st_uid != ::geteuid()) {
        const int error = errno != 0 && st.st_uid == ::geteuid() ? errno : EPERM;
        ::close(fd);
        return error;
    }
    // Only narrowed: a mode the user chose that lets nobody else in is theirs to keep.
    if ((st.st_mode & 077) != 0 && ::fchmod(fd, st.st_mode & 07700) != 0) {
        const int error = errno;
        ::close(fd);
        return error;
    }
    m_nFolderFd = fd;
    return 0;
}

int CRecoveryFolder::Open() {
    if (IsOpen())
        return 0;
    if (const int error = OpenFolder(true); error != 0)
        return error;
    for (int attempt = 0; attempt < 16; ++attempt) {
        const QString run = QStringLiteral("%1-%2")
                                .arg(::getpid())
                                .arg(QRandomGenerator::global()->generate(), 8, 16, QLatin1Char('0'));
        const QString lock = run + kLockSuffix;
        const int fd =
            ::openat(m_nFolderFd, Native(lock).c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd < 0) {
            if (errno == EEXIST)
                continue;
            return errno;
        }
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0 || !StillNamed(fd, m_nFolderFd, lock)) {
            ::close(fd); // taken or removed by another run in the meantime: a new name
            continue;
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
    ::unlinkat(m_nFolderFd, Native(m_strRun + kLockSuffix).c_str(), 0);
    ::close(m_nLockFd);
    m_nLockFd = -1;
}

QString CRecoveryFolder::NewSnapshotName() { return QStringLiteral("%1-%2").arg(m_strRun).arg(++m_nNext); }

std::string CRecoveryFolder::At(const QString& fileName) const { return FdPath(m_nFolderFd, fileName); }

int CRecoveryFolder::OpenFile(CAtomicFile& file, const QString& fileName) const {
    if (m_nFolderFd < 0 || !IsOpen())
        return EBADF;
    // Whatever else has taken one of this run's names (a link, say) goes, rather than be written through.
    struct stat st {};
    if (StatAt(m_nFolderFd, fileName, st) && !S_ISREG(st.st_mode))
        ::unlinkat(m_nFolderFd, Native(fileName).c_str(), 0);
    file.SetTemporaryPrefix(Native(u'.' + m_strRun + u'.'));
    return file.Open(At(fileName));
}

SDocError CRecoveryFolder::Write(const QString& name, const SSnapshotInfo& info,
                                 std::span<const CDrawPos> records) const {
    // The companion first: a description without a drawing is a first write that never finished.
    // Whether a snapshot is whole is told by its drawing file alone (IsWhole).
    const QByteArray bytes = info.ToBytes();
    {
        CAtomicFile file;
        int error = OpenFile(file, name + kInfoSuffix);
        if (error == 0)
            error = file.Write(bytes.constData(), static_cast<std::size_t>(bytes.size()));
        if (error == 0)
            error = file.Commit();
        if (error != 0)
            return SDocError::FromErrno(error);
    }
    CAtomicFile file;
    if (const int error = OpenFile(file, name + kDrawingSuffix); error != 0)
        return SDocError::FromErrno(error);
    CZvnWriter writer(info.width, info.height, {records});
    if (const SDocError error = WriteZvnTo(writer, file))
        return error;
    if (const int error = file.Commit(); error != 0)
        return SDocError::FromErrno(error);
    return {};
}

bool CRecoveryFolder::IsWhole(const QString& name, std::size_t records) const {
    class CCounter : public IZvnRecordSink {
    public:
        void OnHeader(std::int32_t, std::int32_t, std::uint32_t, std::size_t) override {}
        void OnRecords(std::span<const CDrawPos> records) override { m_nCount += records.size(); }
        std::size_t m_nCount = 0;
    } counter;
    return m_nFolderFd >= 0 && !ReadZvnFileInto(At(name + kDrawingSuffix), counter) && counter.m_nCount == records;
}

void CRecoveryFolder::Remove(const QString& name) const {
    if (m_nFolderFd < 0)
        return;
    ::unlinkat(m_nFolderFd, Native(name + kDrawingSuffix).c_str(), 0);
    ::unlinkat(m_nFolderFd, Native(name + kInfoSuffix).c_str(), 0);
}

QStringList CRecoveryFolder::Entries(int* error) const {
    QStringList names;
    const int fd = ::openat(m_nFolderFd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        if (error)
            *error = errno;
        return names;
    }
    DIR* dir = ::fdopendir(fd);
    if (!dir) {
        if (error)
            *error = errno;
        ::close(fd);
        return names;
    }
    while (const dirent* entry = ::readdir(dir))
        if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0)
            names.append(QFile::decodeName(entry->d_name));
    ::closedir(dir);
    names.sort();
    return names;
}

void CRecoveryFolder::RemoveOwnSnapshots() const {
    if (m_strRun.isEmpty() || m_nFolderFd < 0)
        return;
    for (const QString& file : Entries()) {
        const SFileName parsed = ParseName(file);
        if (parsed.run == m_strRun && parsed.kind != SFileName::EKind::Lock)
            ::unlinkat(m_nFolderFd, Native(file).c_str(), 0);
    }
}

bool CRecoveryFolder::Claim(const QString& run) {
    if (IsClaimed(run))
        return true;
    if (run == m_strRun && IsOpen())
        return false;
    // The file opened and locked, or -1; a lack of descriptors or memory is noted.
    const auto lock = [this](const QString& file) {
        const int fd = ::openat(m_nFolderFd, Native(file).c_str(),
                                O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY, 0600);
        if (fd < 0) {
            NoteShortage(errno);
            return -1;
        }
        struct stat st {};
        if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || ::flock(fd, LOCK_EX | LOCK_NB) != 0 ||
            !StillNamed(fd, m_nFolderFd, file)) {
            ::close(fd);
            return -1;
        }
        return fd;
    };
    // One descriptor for all the ended runs: while this run holds the claim lock, no other run takes
    // one, and a run's own lock needs holding only long enough to tell that its owner has ended.
    if (m_nClaimFd < 0 && (m_nClaimFd = lock(kClaims)) < 0)
        return false;
    const int fd = lock(run + kLockSuffix);
    if (fd < 0)
        return false;
    ::close(fd);
    m_claims.insert(run);
    return true;
}

bool CRecoveryFolder::NoteShortage(int error) {
    if (!IsShortage(error))
        return false;
    if (m_nShortOf == 0)
        m_nShortOf = error;
    return true;
}

void CRecoveryFolder::ReleaseOrphans() {
    m_claims.clear();
    if (m_nClaimFd < 0)
        return;
    // Removed while held, as a run's lock file is: a run that opened it meanwhile finds it no longer
    // named so (StillNamed) and tries again later, so the folder is left as it was found.
    ::unlinkat(m_nFolderFd, Native(kClaims).c_str(), 0);
    ::close(m_nClaimFd);
    m_nClaimFd = -1;
}

void CRecoveryFolder::RemoveExpired(int maxAgeDays) {
    for (const QString& file : Entries()) {
        const SFileName parsed = ParseName(file);
        if (parsed.kind == SFileName::EKind::Other || parsed.kind == SFileName::EKind::Lock || !IsClaimed(parsed.run))
            continue;
        struct stat st {};
        // A temporary file of an ended run is what a write that never finished left behind.
        if (parsed.kind == SFileName::EKind::Temporary ||
            (StatAt(m_nFolderFd, file, st) && IsOlderThan(st, maxAgeDays)))
            ::unlinkat(m_nFolderFd, Native(file).c_str(), 0);
    }
}

void CRecoveryFolder::RemoveBareLocks(int maxAgeDays) {
    const QStringList files = Entries();
    QSet<QString> runsWithFiles;
    for (const QString& file : files)
        if (const SFileName parsed = ParseName(file);
            parsed.kind != SFileName::EKind::Other && parsed.kind != SFileName::EKind::Lock)
            runsWithFiles.insert(parsed.run);
    for (const QString& file : files) {
        const SFileName parsed = ParseName(file);
        if (parsed.kind != SFileName::EKind::Lock || runsWithFiles.contains(parsed.run))
            continue;
        // A bare lock file that is young may be one a run has just made and not yet locked.
        struct stat st {};
        const bool ended = IsClaimed(parsed.run) ||
                           (StatAt(m_nFolderFd, file, st) && IsOlderThan(st, maxAgeDays) && Claim(parsed.run));
        if (ended)
            ::unlinkat(m_nFolderFd, Native(file).c_str(), 0); // while its lock is held
    }
}

bool CRecoveryFolder::SetAside(const QString& name) {
    if (m_nFolderFd < 0 || !IsClaimed(ParseName(name + kDrawingSuffix).run))
        return false;
    bool moved = true;
    ::mkdirat(m_nFolderFd, Native(kDamaged).c_str(), 0700);
    const int damaged =
        ::openat(m_nFolderFd, Native(kDamaged).c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    for (const QString& file : {name + kDrawingSuffix, name + kInfoSuffix}) {
        struct stat st {};
        if (!StatAt(m_nFolderFd, file, st))
            continue;
        const std::string native = Native(file);
        if (damaged < 0 || ::renameat(m_nFolderFd, native.c_str(), damaged, native.c_str()) != 0) {
            ::unlinkat(m_nFolderFd, native.c_str(), 0); // a snapshot that cannot be kept aside must still not come back
            moved = false;
        }
    }
    if (damaged >= 0)
        ::close(damaged);
    return moved;
}

void CRecoveryFolder::RemoveOrphan(const QString& name) {
    if (IsClaimed(ParseName(name + kDrawingSuffix).run))
        Remove(name);
}

QList<SFoundSnapshot> CRecoveryFolder::CollectOrphans(QList<SDamagedSnapshot>& damaged, int maxAgeDays) {
    damaged.clear();
    m_nMaxAgeDays = maxAgeDays;
    m_nShortOf = 0;
    QList<SFoundSnapshot> found;
    if (const int error = OpenFolder(false); error != 0) {
        NoteShortage(error);
        return found;
    }
    int listError = 0;
    const QStringList entries = Entries(&listError);
    if (NoteShortage(listError))
        return found;
    for (const QString& file : entries)
        if (const SFileName parsed = ParseName(file);
            parsed.kind != SFileName::EKind::Other && parsed.kind != SFileName::EKind::Lock && parsed.run != m_strRun)
            Claim(parsed.run); // fails while the run lives
    RemoveExpired(maxAgeDays);
    QSet<QString> names;
    QSet<QString> drawings;
    const QStringList claimed = Entries(&listError);
    if (NoteShortage(listError)) {
        ReleaseOrphans();
        return found;
    }
    for (const QString& file : claimed) {
        const SFileName parsed = ParseName(file);
        if ((parsed.kind != SFileName::EKind::Drawing && parsed.kind != SFileName::EKind::Info) ||
            !IsClaimed(parsed.run))
            continue;
        names.insert(parsed.snapshot);
        if (parsed.kind == SFileName::EKind::Drawing)
            drawings.insert(parsed.snapshot);
    }
    QStringList sorted(names.begin(), names.end());
    sorted.sort();
    for (const QString& name : std::as_const(sorted)) {
        if (!drawings.contains(name)) {
            Remove(name); // a first write that never finished: nothing to offer
            continue;
        }
        SFoundSnapshot snapshot;
        snapshot.name = name;
        QByteArray bytes;
        struct stat st {};
        QString message;
        const bool read = ReadSmallFile(m_nFolderFd, name + kInfoSuffix, 64 * 1024, bytes);
        if (!read && NoteShortage(errno))
            continue; // not damaged: kept for when there is room
        if (!read || !SSnapshotInfo::FromBytes(bytes, snapshot.info))
            message = QStringLiteral("The description of the drawing is missing or damaged.");
        else if (!StatAt(m_nFolderFd, name + kDrawingSuffix, st) || !S_ISREG(st.st_mode))
            message = QStringLiteral("The drawing is not a file of its own.");
        if (message.isEmpty()) {
            found.append(std::move(snapshot));
        } else {
            const bool moved = SetAside(name);
            damaged.append({name, message, !moved});
        }
    }
    // A kill between a recovered drawing's new snapshot and the removal of the one it recovers left
    // both: the new one is whole (its drawing is only ever renamed into place), so the old one goes.
    QSet<QString> replaced;
    for (const SFoundSnapshot& snapshot : std::as_const(found))
        if (!snapshot.info.replaces.isEmpty() && snapshot.info.replaces != snapshot.name)
            replaced.insert(snapshot.info.replaces);
    found.removeIf([this, &replaced](const SFoundSnapshot& snapshot) {
        if (!replaced.contains(snapshot.name))
            return false;
        RemoveOrphan(snapshot.name);
        return true;
    });
    std::stable_sort(found.begin(), found.end(),
                     [](const SFoundSnapshot& a, const SFoundSnapshot& b) { return a.info.time < b.info.time; });
    RemoveBareLocks(maxAgeDays);
    return found;
}

SDocError CRecoveryFolder::ReadDrawing(const QString& name, CDrawing& drawing) const {
    if (m_nFolderFd < 0)
        return SDocError::FromErrno(EBADF);
    const int fd = OpenPlainFile(m_nFolderFd, name + kDrawingSuffix);
    if (fd < 0)
        return SDocError::FromErrno(errno);
    SZvnFileRead read = ReadZvnFile("/proc/self/fd/" + std::to_string(fd));
    ::close(fd);
    if (read)
        drawing = std::move(read.drawing);
    return read.error;
}

void CRecoveryFolder::Discard(const QList<SFoundSnapshot>& snapshots) {
    for (const SFoundSnapshot& snapshot : snapshots)
        RemoveOrphan(snapshot.name);
    if (m_nFolderFd >= 0)
        RemoveBareLocks(m_nMaxAgeDays);
    ReleaseOrphans();
}

/*
 * Gathers the calls that differ by operating system: the login name, owner-only folders, an atomic
 * replace, flushing to disk, free space and the run's lock. InstanceLock wraps a QLockFile.
 * acquire() takes the lock without waiting, then appends an account line and, in a setgid folder,
 * opens the file to the group. The other queries read QLockFile's error and lock info, so they
 * report something only after an acquire() refused with LockFailedError.
 */
#include "platform.h"

#ifdef Q_OS_WIN
#include <io.h>
#include <windows.h>
#else
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStorageInfo>
#include <QSysInfo>

namespace velto::platform {

QString instanceLockPath(const QString &dataFolder)
{
    // The same data folder gives the same lock path on every computer that mounts it.
    return QDir(dataFolder).filePath(QStringLiteral(".velto.lock"));
}

namespace {

// A folder shared by a group keeps new files in that group (setgid bit).
bool isGroupSharedFolder(const QString &folder)
{
#ifdef Q_OS_UNIX
    // True only for an existing directory with the setgid bit set. On other systems it is always
    // false, so lock files keep QLockFile's own rights there.
    struct stat st;
    return ::stat(QFile::encodeName(folder).constData(), &st) == 0 && S_ISDIR(st.st_mode)
           && (st.st_mode & S_ISGID) != 0;
#else
    Q_UNUSED(folder);
    return false;
#endif
}

// The line the lock file gets after what QLockFile writes, which it never
// reads back.
const QByteArray AccountLine = QByteArrayLiteral("account=");

} // namespace

QString loginName()
{
#ifdef Q_OS_UNIX
    // When the effective uid has no passwd entry, the number itself is returned.
    if (const passwd *pw = ::getpwuid(::geteuid()); pw && pw->pw_name)
        return QFile::decodeName(pw->pw_name);
    return QString::number(::geteuid());
#else
    // Empty when USERNAME is not set.
    return qEnvironmentVariable("USERNAME");
#endif
}

bool makeOwnerOnlyFolder(const QString &path)
{
    const QFileInfo info(path);
    // An existing folder is accepted whatever its mode.
    if (info.isDir())
        return true;
    // exists() is false for a dangling symlink, so that case is checked apart; a file or any link
    // in the way fails.
    if (info.exists() || info.isSymLink())
        return false;
    const QString parent = info.absolutePath();
    // Parents are made first, from the top down. The recursion stops at the root, whose
    // absolutePath is itself.
    if (parent == info.absoluteFilePath() || !makeOwnerOnlyFolder(parent))
        return false;
#ifdef Q_OS_UNIX
    // EEXIST counts as success, since the folder may appear between the check above and mkdir.
    return ::mkdir(QFile::encodeName(info.absoluteFilePath()).constData(), 0700) == 0 || errno == EEXIST;
#else
    return QDir().mkdir(info.absoluteFilePath());
#endif
}

InstanceLock::InstanceLock(const QString &path)
    : m_lock(std::make_unique<QLockFile>(path))
    , m_path(path)
{
    // Only a dead owner on this computer makes a lock stale, however old it
    // is: the age of a lock says nothing about a run on another computer.
    m_lock->setStaleLockTime(0);
}

bool InstanceLock::acquire()
{
    // A zero timeout returns at once when the lock is held.
    if (!m_lock->tryLock(0))
        return false;
    // Who holds it, for the message a second start shows.
    QFile record(m_path);
    // The account line follows QLockFile's own lines. If the append fails, acquire still succeeds
    // and holderAccount later reads empty.
    if (record.open(QIODevice::WriteOnly | QIODevice::Append))
        record.write(AccountLine + loginName().toUtf8() + '\n');
    // Another account of the group must be able to read the lock, and
    // break it once its owner has died.
    const QString folder = QFileInfo(m_path).absolutePath();
    if (isGroupSharedFolder(folder))
        QFile::setPermissions(m_path, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::WriteGroup);
    return true;
}

QString InstanceLock::path() const
{
    return m_path;
}

bool InstanceLock::couldNotCreate() const
{
    // LockFailedError means another holder; these two errors mean the file itself could not be
    // made.
    return m_lock->error() == QLockFile::PermissionError || m_lock->error() == QLockFile::UnknownError;
}

QString InstanceLock::otherComputer() const
{
    qint64 pid = 0;
    QString host;
    // getLockInfo reads the host name QLockFile stored. The pid is read but not used.
    if (m_lock->error() != QLockFile::LockFailedError || !m_lock->getLockInfo(&pid, &host, nullptr))
        return QString();
    return host.isEmpty() || host == QSysInfo::machineHostName() ? QString() : host;
}

QString InstanceLock::holderAccount() const
{
    if (m_lock->error() != QLockFile::LockFailedError)
        return QString();
    QFile f(m_path);
    if (!f.open(QIODevice::ReadOnly))
        return QString();
    // Reads at most 4096 bytes. The first line starting with "account=" wins, and trimmed() also
    // drops a CR.
    const QList<QByteArray> lines = f.read(4096).split('\n');
    for (const QByteArray &line : lines) {
        if (line.startsWith(AccountLine))
            return QString::fromUtf8(line.mid(AccountLine.size())).trimmed();
    }
    return QString();
}

QString InstanceLock::holderComputer() const
{
    qint64 pid = 0;
    QString host;
    if (m_lock->error() != QLockFile::LockFailedError || !m_lock->getLockInfo(&pid, &host, nullptr))
        return QString();
    return host;
}

bool replaceFile(const QString &from, const QString &to)
{
#ifdef Q_OS_WIN
    // MOVEFILE_WRITE_THROUGH makes the call return only once the move has reached the disk. On
    // POSIX, rename replaces the target in one step within one file system.
    return MoveFileExW(reinterpret_cast<LPCWSTR>(QDir::toNativeSeparators(from).utf16()),
                       reinterpret_cast<LPCWSTR>(QDir::toNativeSeparators(to).utf16()),
                       MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)
           != 0;
#else
    return ::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0;
#endif
}

bool syncToDisk(QFileDevice &file)
{
#ifdef Q_OS_WIN
    // handle() is a C runtime descriptor; _get_osfhandle turns it into the Win32 HANDLE that
    // FlushFileBuffers needs.
    return FlushFileBuffers(reinterpret_cast<HANDLE>(_get_osfhandle(file.handle()))) != 0;
#else
    return ::fsync(file.handle()) == 0;
#endif
}

bool canSyncFileSystem()
{
#ifdef Q_OS_LINUX
    return true;
#else
    return false;
#endif
}

bool syncFileSystem(const QString &folder)
{
#ifdef Q_OS_LINUX
    // The folder is opened only to get a descriptor: syncfs flushes the whole file system that
    // holds it.
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool ok = ::syncfs(fd) == 0;
    ::close(fd);
    return ok;
#else
    Q_UNUSED(folder);
    return false;
#endif
}

qint64 freeBytes(const QString &path)
{
    QStorageInfo info(path);
    // -1 when no valid volume holds the path.
    return info.isValid() ? info.bytesAvailable() : -1;
}

QString volumeName(const QString &path)
{
    QStorageInfo info(path);
    const QString root = info.rootPath();
    // "C:/" gives "C"; a mount point such as "/media/ward" is returned as it is.
    if (root.size() >= 2 && root.at(1) == QLatin1Char(':'))
        return root.left(1); // drive letter
    return root;
}

} // namespace velto::platform

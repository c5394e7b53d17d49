/*
 * Small helpers for staged writes in textfile. They cover error text, the Unix modes for new files
 * and folders, flushing a folder, comparing a file's bytes with what was meant, and classifying a
 * path without following links. stepAllowed asks an optional hook whether a named step may run,
 * which lets a step be stopped on purpose.
 */
#include "stagedfile.h"

#include <functional>
#ifdef Q_OS_UNIX
#include <cerrno>
#include <fcntl.h>
#endif

#include "textfile.h"

namespace velto::textfile {

namespace {
// Empty by default, so every step is allowed until setStepHook installs one.
std::function<bool(const QString &)> g_stepHook;
} // namespace

QString nativePath(const QString &path)
{
    return QDir::toNativeSeparators(path);
}

void setError(QString *error, const QString &text)
{
    if (error)
        *error = text;
}

#ifdef Q_OS_UNIX
mode_t processUmask()
{
    // Read without changing it: umask() itself would race other threads.
    QFile status(QStringLiteral("/proc/self/status"));
    if (status.open(QIODevice::ReadOnly)) {
        for (const QByteArray &line : status.readAll().split('\n')) {
            // The value is octal: "Umask:\t0022" gives 022.
            if (line.startsWith("Umask:"))
                return mode_t(line.mid(6).trimmed().toUInt(nullptr, 8));
        }
    }
    // Without /proc, the mask is read once by setting and restoring it, then cached for the rest
    // of the process.
    static const mode_t fallback = [] {
        const mode_t m = ::umask(022);
        ::umask(m);
        return m;
    }();
    return fallback;
}

bool groupShared(const QString &folder)
{
    struct stat st;
    return ::stat(QFile::encodeName(folder).constData(), &st) == 0 && (st.st_mode & S_ISGID);
}

mode_t newFileMode(const QString &folder, mode_t existing, bool exists)
{
    const bool shared = groupShared(folder);
    // An existing file keeps its mode bits, special bits included (07777). In a setgid folder the
    // group's read and write bits are added.
    if (exists)
        return shared ? (existing & 07777) | 0660 : existing & 07777;
    // A new file gets 0660 in a setgid folder, else 0666 less the umask; with umask 022 that is
    // 0644.
    return shared ? 0660 : (0666 & ~processUmask());
}

mode_t privateFileMode(bool shared)
{
    return shared ? 0660 : 0600;
}
mode_t privateFolderMode(bool shared)
{
    // 02770 keeps the setgid bit on a new shared folder, so files made in it stay in the group.
    return shared ? 02770 : 0700;
}
#endif

bool stepAllowed(const QString &step)
{
    return !g_stepHook || g_stepHook(step);
}

void setStepHook(std::function<bool(const QString &)> hook)
{
    g_stepHook = std::move(hook);
}

#ifdef Q_OS_UNIX
void syncFolder(const QString &folder)
{
    // fsync on the folder's own descriptor makes new or renamed entries in it durable. Failures
    // are ignored, and on Windows this does nothing.
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}
#else
void syncFolder(const QString &) { }
#endif

bool sameBytes(const QString &path, const QByteArray &expected)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    const QByteArray data = f.readAll();
    // A read error counts as a mismatch, just as different bytes do.
    return f.error() == QFileDevice::NoError && data == expected;
}

EntryKind entryKind(const QString &path)
{
#ifdef Q_OS_UNIX
    struct stat st;
    // lstat never follows a link, so a symlink is Other. ENOENT or ENOTDIR mean Missing; any other
    // error is Other.
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0)
        return errno == ENOENT || errno == ENOTDIR ? EntryKind::Missing : EntryKind::Other;
    if (S_ISREG(st.st_mode))
        return EntryKind::File;
    return S_ISDIR(st.st_mode) ? EntryKind::Folder : EntryKind::Other;
#else
    const QFileInfo fi(path);
    // The link test comes first, so a link to a file or folder is never taken for one.
    if (fi.isSymLink())
        return EntryKind::Other;
    if (!fi.exists())
        return EntryKind::Missing;
    return fi.isFile() ? EntryKind::File : fi.isDir() ? EntryKind::Folder : EntryKind::Other;
#endif
}

} // namespace velto::textfile

#include "textfile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <memory>
#include <vector>
#ifdef Q_OS_UNIX
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include "platform.h"
#include "stagedfile.h"

namespace velto::textfile {

namespace {

const QString kCrLf = QStringLiteral("\r\n");

// The bytes of a file split at CR LF, LF or a lone CR. Those bytes never
// occur inside a code page 932 character, so the split is safe before
// decoding. A last line without an end is kept; nothing follows the last end.
QList<QByteArray> splitLines(const QByteArray &bytes)
{
    QList<QByteArray> lines;
    qsizetype start = 0;
    const qsizetype n = bytes.size();
    for (qsizetype i = 0; i < n; ++i) {
        const char c = bytes.at(i);
        if (c != '\r' && c != '\n')
            continue;
        lines.append(bytes.mid(start, i - start));
        if (c == '\r' && i + 1 < n && bytes.at(i + 1) == '\n')
            ++i;
        start = i + 1;
    }
    if (start < n)
        lines.append(bytes.mid(start));
    return lines;
}

} // namespace

bool readFile(const QString &path, QByteArray *bytes, QString *error)
{
    QFile file(path);
    if (!file.exists()) {
        setError(error, QStringLiteral("ファイルが見つかりません。") + QLatin1Char('\r') + nativePath(path));
        return false;
    }
    // A FIFO or device would block or never end: only regular files are data.
    if (!QFileInfo(path).isFile() || !file.open(QIODevice::ReadOnly)) {
        setError(error, QStringLiteral("ファイルを読み込めませんでした。") + QLatin1Char('\r') + nativePath(path));
        return false;
    }
    *bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        setError(error, QStringLiteral("ファイルを読み込めませんでした。") + QLatin1Char('\r') + nativePath(path));
        return false;
    }
    return true;
}

QString undecodableLineText(const QString &path, int line)
{
    return QStringLiteral("ファイルを読み込めませんでした。") + QLatin1Char('\r') + nativePath(path) + QLatin1Char('\r')
           + QStringLiteral("%1行目に読み取れない文字が含まれています（文字コードが正しくありません）。").arg(line);
}

void decodeLinesEach(const QByteArray &bytes, QStringList *lines, QList<int> *badLines)
{
    QStringList result;
    QList<int> bad;
    const QList<QByteArray> raw = splitLines(bytes);
    // One decoder for the whole file: opening one costs more than decoding a
    // line. The lines hold no CR or LF byte, and LF is never part of a
    // two-byte character, so the joined lines decode exactly when each line
    // does, and split back at LF into the same lines.
    QString whole;
    if (decodeQuietly(raw.join('\n'), &whole)) {
        result = whole.split(QLatin1Char('\n'));
        if (result.size() == raw.size()) {
            if (lines)
                *lines = result;
            if (badLines)
                badLines->clear();
            return;
        }
        result.clear();
    }
    // A damaged line: each line alone, to know which.
    result.reserve(raw.size());
    for (int i = 0; i < raw.size(); ++i) {
        QString text;
        if (decodeQuietly(raw.at(i), &text)) {
            result.append(text);
        } else {
            result.append(QString());
            bad.append(i + 1);
        }
    }
    if (lines)
        *lines = result;
    if (badLines)
        *badLines = bad;
}

bool readLinesEach(const QString &path, QStringList *lines, QList<int> *badLines, QString *error)
{
    QByteArray bytes;
    if (!readFile(path, &bytes, error))
        return false;
    decodeLinesEach(bytes, lines, badLines);
    return true;
}

bool readLines(const QString &path, QStringList *lines, QString *error)
{
    QStringList result;
    QList<int> bad;
    if (!readLinesEach(path, &result, &bad, error))
        return false;
    if (!bad.isEmpty()) {
        setError(error, undecodableLineText(path, bad.constFirst()));
        return false;
    }
    if (lines)
        *lines = result;
    return true;
}

QString notWrittenText(const QString &path)
{
    return QStringLiteral("ファイルを書き込めませんでした。") + QLatin1Char('\r') + nativePath(path);
}

bool makeDataFolder(const QString &path)
{
    const QString absolute = QDir(path).absolutePath();
    // The folders that do not exist yet, outermost first.
    QStringList created;
    for (QString p = absolute; !QFileInfo::exists(p); p = QFileInfo(p).absolutePath()) {
        created.prepend(p);
        if (QFileInfo(p).absolutePath() == p)
            break;
    }
    if (!QDir().mkpath(absolute))
        return false;
#ifdef Q_OS_UNIX
    for (const QString &p : std::as_const(created)) {
        if (groupShared(QFileInfo(p).absolutePath()))
            ::chmod(QFile::encodeName(p).constData(), 02770);
    }
#endif
    return QFileInfo(absolute).isDir();
}

bool encodeLines(const QString &path, const QStringList &lines, QByteArray *out, QString *error)
{
    QString text;
    for (const QString &line : lines) {
        // A line break inside a line would shift every later line on reading.
        if (line.contains(QLatin1Char('\r')) || line.contains(QLatin1Char('\n'))) {
            setError(error, QStringLiteral("改行を含む値は保存できません。") + QLatin1Char('\r') + nativePath(path));
            return false;
        }
        text += line;
        text += kCrLf;
    }
    QString why;
    if (!encode(text, out, &why)) {
        setError(error, why + QLatin1Char('\r') + nativePath(path));
        return false;
    }
    return true;
}

bool writeLines(const QString &path, const QStringList &lines, QString *error)
{
    QByteArray bytes;
    if (!encodeLines(path, lines, &bytes, error))
        return false;
    return writeAtomic(path, bytes, error);
}

bool writeAtomic(const QString &path, const QByteArray &data, QString *error)
{
    StagedFile file(path);
    return file.write(data, error) && file.commit(error);
}

bool writePrivateAtomic(const QString &path, const QByteArray &data, QString *error)
{
    StagedFile file(path, QString(), true);
    return file.write(data, error) && file.commit(error);
}

#ifdef Q_OS_UNIX
namespace {

// Every entry below the open folder dirFd, by the bytes of its names (a
// snapshot's code page 932 names included); links are never followed.
bool makeEntriesPrivate(int dirFd, bool shared)
{
    DIR *d = ::fdopendir(::dup(dirFd));
    if (!d)
        return false;
    bool ok = true;
    while (const dirent *e = ::readdir(d)) {
        const char *name = e->d_name;
        if (::strcmp(name, ".") == 0 || ::strcmp(name, "..") == 0)
            continue;
        struct stat st { };
        if (::fstatat(dirFd, name, &st, AT_SYMLINK_NOFOLLOW) != 0) {
            ok = false;
            continue;
        }
        if (S_ISREG(st.st_mode)) {
            ok = ::fchmodat(dirFd, name, privateFileMode(shared), 0) == 0 && ok;
        } else if (S_ISDIR(st.st_mode)) {
            const int sub = ::openat(dirFd, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
            if (sub < 0) {
                ok = false;
                continue;
            }
            ok = ::fchmod(sub, privateFolderMode(shared)) == 0 && ok;
            ok = makeEntriesPrivate(sub, shared) && ok;
            ::close(sub);
        }
    }
    ::closedir(d);
    return ok;
}

} // namespace
#endif

bool makeTreePrivate(const QString &root)
{
#ifdef Q_OS_UNIX
    const QString absolute = QDir(root).absolutePath();
    const int fd = ::open(QFile::encodeName(absolute).constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return false;
    // A folder made in a shared one is shared, and so is one the ward's
    // group was given on purpose.
    const bool shared = groupShared(QFileInfo(absolute).absolutePath()) || groupShared(absolute);
    const bool ok = ::fchmod(fd, privateFolderMode(shared)) == 0 && makeEntriesPrivate(fd, shared);
    ::close(fd);
    return ok;
#else
    Q_UNUSED(root);
    return true;
#endif
}

QVector<bool> writeEachAtomic(const QList<QPair<QString, QByteArray>> &files, QStringList *errors)
{
    QVector<bool> done(files.size(), false);
    if (files.isEmpty())
        return done;
    // Where the whole file system can be flushed at once, one flush before
    // the renames replaces one per file.
    const bool batched = platform::canSyncFileSystem();
    std::vector<std::unique_ptr<StagedFile>> staged(files.size());
    for (int i = 0; i < files.size(); ++i) {
        auto file = std::make_unique<StagedFile>(files.at(i).first);
        QString error;
        if (!stepAllowed(QStringLiteral("stage ") + QFileInfo(files.at(i).first).fileName())) {
            if (errors)
                *errors << QStringLiteral("ファイルを書き込めませんでした。");
            continue;
        }
        if (file->write(files.at(i).second, &error, !batched))
            staged[i] = std::move(file);
        else if (errors)
            *errors << error;
    }
    if (batched && !platform::syncFileSystem(QFileInfo(files.first().first).absolutePath())) {
        if (errors)
            *errors << QStringLiteral("ファイルを書き込めませんでした。");
        return done; // nothing replaced; the staged files remove themselves
    }
    for (int i = 0; i < files.size(); ++i) {
        QString error;
        if (staged[i] && staged[i]->commit(&error))
            done[i] = true;
        else if (staged[i] && errors)
            *errors << error;
    }
    return done;
}

qsizetype wholeLinesLength(const QByteArray &bytes)
{
    const qsizetype n = bytes.size();
    if (n == 0 || bytes.at(n - 1) == '\n')
        return n;
    qsizetype lastEnd = n - 1;
    while (lastEnd >= 0 && bytes.at(lastEnd) != '\r' && bytes.at(lastEnd) != '\n')
        --lastEnd;
    if (lastEnd < n - 1)
        return lastEnd + 1; // a last line without any line end
    // A CR ends the bytes: a line end of its own, unless the line before
    // ended in CR LF, when it is the first half of one.
    qsizetype before = n - 2;
    while (before >= 0 && bytes.at(before) != '\r' && bytes.at(before) != '\n')
        --before;
    if (before > 0 && bytes.at(before) == '\n' && bytes.at(before - 1) == '\r')
        return before + 1;
    return n;
}

bool isStagingFile(const QString &fileName)
{
    return fileName.startsWith(StagePrefix);
}

void removeStaleStagingFiles(const QString &folder)
{
    // A change's intent makes its staged files data: they stay until the
    // change is completed (the folder store does it at start).
    QDir dir(folder);
    if (entryKind(dir.filePath(IntentName)) != EntryKind::Missing)
        return;
    const QStringList stale
        = dir.entryList({StagePrefix + QLatin1Char('*')}, QDir::Files | QDir::Hidden | QDir::System | QDir::NoSymLinks);
    for (const QString &name : stale)
        dir.remove(name);
}

} // namespace velto::textfile

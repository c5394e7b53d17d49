#include "folderchange.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <memory>
#include <vector>
#ifdef Q_OS_UNIX
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include "core/filenames.h"
#include "core/platform.h"
#include "core/stagedfile.h"
#include "core/textfile.h"

namespace velto::folderchange {

using namespace textfile;

namespace {

QString notRemovedText(const QString &path)
{
    return QStringLiteral("ファイルを削除できませんでした。") + QLatin1Char('\r') + nativePath(path);
}

// Where a line of a journal's end starts: after a line end or at the start
// of what was read.
bool holdsLineStart(const QByteArray &wholeTail, const QByteArray &start)
{
    const QByteArray text = '\n' + wholeTail;
    return text.contains('\n' + start) || text.contains('\r' + start);
}

// Cuts a last line without any line end (a write a crash cut short) off an
// open journal, reading only its end; *tail: the whole lines of that end.
// An end that holds no line end at all is a long line, left as it is.
bool cutTornLine(QFile &file, QByteArray *tail)
{
    const qint64 size = file.size();
    const qint64 tailFrom = std::max<qint64>(0, size - 65536);
    if (!file.seek(tailFrom))
        return false;
    const QByteArray end = file.read(size - tailFrom);
    if (end.size() != size - tailFrom)
        return false;
    qint64 whole = tailFrom + wholeLinesLength(end);
    if (tailFrom > 0 && whole == tailFrom)
        whole = size;
    if (whole != size && !file.resize(whole))
        return false;
    if (tail)
        *tail = end.left(whole - tailFrom);
    return true;
}

#ifdef Q_OS_UNIX
// Opens the journal for reading and writing without following a symbolic
// link in its place; only a regular file is a journal. One made here gets
// a data file's mode.
bool openJournal(QFile &file, const QString &path, bool create)
{
    const QByteArray name = QFile::encodeName(path);
    const int flags = O_RDWR | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK;
    int fd = ::open(name.constData(), flags);
    if (fd < 0 && errno == ENOENT && create) {
        fd = ::open(name.constData(), flags | O_CREAT | O_EXCL, 0600);
        if (fd >= 0 && ::fchmod(fd, newFileMode(QFileInfo(path).absolutePath(), 0, false)) != 0) {
            ::close(fd);
            return false;
        }
    }
    if (fd < 0)
        return false;
    struct stat st;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)
        || !file.open(fd, QIODevice::ReadWrite, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return false;
    }
    return true;
}
#else
bool openJournal(QFile &file, const QString &path, bool create)
{
    file.setFileName(path);
    return (create || file.exists()) && file.open(QIODevice::ReadWrite);
}
#endif

// Appends the staged line to target, once: a torn last line (a write cut
// short) is cut off first, and a line already ending the file under the
// same id (a replay after a crash) is not written again. Only ever appends.
bool appendLine(const QString &staged, const QString &target, const QString &id)
{
    QFile in(staged);
    if (!in.open(QIODevice::ReadOnly))
        return false;
    const QByteArray line = in.readAll();
    if (in.error() != QFileDevice::NoError || !line.endsWith("\r\n"))
        return false;
    if (!makeDataFolder(QFileInfo(target).absolutePath()))
        return false;
    QFile out;
    if (!openJournal(out, target, true))
        return false;
    QByteArray wholeTail;
    if (!cutTornLine(out, &wholeTail))
        return false;
    const qint64 whole = out.size();
    if (!holdsLineStart(wholeTail, id.toUtf8() + '\t')) {
        if (!out.seek(whole) || out.write(line) != line.size() || !out.flush() || !platform::syncToDisk(out))
            return false;
    }
    out.close();
    return true;
}

// Whether a change can append to the journal at path, checked before it
// stages anything: a journal that cannot be written would otherwise stop
// the change half done, after its renames. A missing journal is made
// (empty) here, so that its making cannot fail later.
bool journalAppendable(const QString &path)
{
    if (!makeDataFolder(QFileInfo(path).absolutePath()))
        return false;
    QFile out;
    return openJournal(out, path, true);
}

// paths from DB: the history beside it, and its snapshots (a deleted one is
// put aside under the name the folder store gives it).
const QString kWardChangeFolder = QStringLiteral("DB");
const QString kJournalFromDb = QStringLiteral("../log/history.WBD");
const QString kSnapshotsFromDb = QStringLiteral("../BackUp/");
// The ward's own files beside "DB" (each bed's facts).
const QString kWardFilesFromDb = QStringLiteral("../Ward/");

// A file directly in the ward's folder beside "DB".
bool isWardFilePath(const QString &relative)
{
    return relative.startsWith(kWardFilesFromDb) && isPlainFileName(relative.mid(kWardFilesFromDb.size()));
}
const QString kSnapshotAsidePrefix = QStringLiteral(".removing-");

bool isStagedName(const QString &name)
{
    return name.startsWith(StagePrefix) && name != IntentName && isPlainFileName(name.mid(1));
}

// True when every step of an intent in db is one a change of the ward's DB
// could have written, every path leading where it says without a symbolic
// link on the way; checked whole before any step runs.
bool intentStaysInWard(const QString &db, const QStringList &steps)
{
    if (QFileInfo(db).fileName() != kWardChangeFolder || entryKind(db) != EntryKind::Folder)
        return false;
    const QDir dir(db);
    const auto folderOrMissing = [](const QString &path) {
        const EntryKind k = entryKind(path);
        return k == EntryKind::Folder || k == EntryKind::Missing;
    };
    const auto fileOrMissing = [](const QString &path) {
        const EntryKind k = entryKind(path);
        return k == EntryKind::File || k == EntryKind::Missing;
    };
    const auto staged = [&](const QString &name) { return isStagedName(name) && fileOrMissing(dir.filePath(name)); };
    // A file directly in DB, DB/Out or Ward beside DB; renamed over or
    // removed, never followed, so only a folder in its place is refused.
    const auto wardFile = [&](const QString &relative) {
        QString name = relative;
        if (relative.startsWith(QLatin1String("Out/"))) {
            name = relative.mid(4);
            if (!folderOrMissing(dir.filePath(QStringLiteral("Out"))))
                return false;
        } else if (relative.startsWith(kWardFilesFromDb)) {
            if (!isWardFilePath(relative) || entryKind(dir.filePath(QStringLiteral("../Ward"))) != EntryKind::Folder)
                return false;
            name = relative.mid(kWardFilesFromDb.size());
        }
        return isPlainFileName(name) && entryKind(dir.filePath(relative)) != EntryKind::Folder;
    };
    const QString root = QFileInfo(db).path();
    for (const QString &step : steps) {
        if (step.isEmpty())
            continue;
        const QStringList parts = step.split(QLatin1Char('\t'));
        const QString kind = parts.constFirst();
        if (kind == QLatin1String("R") && parts.size() == 3) {
            if (!staged(parts.at(1)) || !wardFile(parts.at(2)))
                return false;
        } else if (kind == QLatin1String("D") && parts.size() == 2) {
            if (!wardFile(parts.at(1)))
                return false;
        } else if (kind == QLatin1String("A") && parts.size() == 4) {
            if (!staged(parts.at(1)) || parts.at(2) != kJournalFromDb || parts.at(3).isEmpty()
                || !folderOrMissing(root + QStringLiteral("/log"))
                || entryKind(root + QLatin1Char('/') + kJournalFromDb.mid(3)) == EntryKind::Other)
                return false;
            // One line that starts with its id, as the change staged it.
            QFile line(dir.filePath(parts.at(1)));
            if (line.exists()) {
                if (!line.open(QIODevice::ReadOnly))
                    return false;
                const QByteArray bytes = line.read(1 << 20);
                const qsizetype firstEnd = bytes.indexOf('\n');
                if (!bytes.startsWith(parts.at(3).toUtf8() + '\t') || firstEnd != bytes.size() - 1
                    || bytes.indexOf('\r') != bytes.size() - 2)
                    return false;
            }
        } else if (kind == QLatin1String("M") && parts.size() == 3) {
            if (!parts.at(1).startsWith(kSnapshotsFromDb))
                return false;
            const QString day = parts.at(1).mid(kSnapshotsFromDb.size());
            if (!isPlainFileName(day) || parts.at(2) != kSnapshotsFromDb + kSnapshotAsidePrefix + day
                || !folderOrMissing(root + QStringLiteral("/BackUp"))
                || !folderOrMissing(root + QStringLiteral("/BackUp/") + day)
                || !folderOrMissing(root + QStringLiteral("/BackUp/") + kSnapshotAsidePrefix + day))
                return false;
        } else {
            return false;
        }
    }
    return true;
}

// Carries out an intent's steps in order, each one safe to repeat: a rename
// whose staged file is gone was done before; a removal of a missing file too.
// Stops at the first step that fails, so no removal runs before the renames
// ahead of it are done.
bool applyIntent(const QDir &folder, const QStringList &steps, QString *error)
{
    for (const QString &step : steps) {
        const QStringList parts = step.split(QLatin1Char('\t'));
        if (parts.value(0) == QLatin1String("R") && parts.size() == 3) {
            const QString staged = folder.filePath(parts.at(1));
            const QString target = folder.filePath(parts.at(2));
            if (!stepAllowed(QStringLiteral("rename ") + parts.at(2))
                || (QFileInfo::exists(staged) && !platform::replaceFile(staged, target))) {
                setError(error, notWrittenText(target));
                return false;
            }
        } else if (parts.value(0) == QLatin1String("D") && parts.size() == 2) {
            const QString target = folder.filePath(parts.at(1));
            if (!stepAllowed(QStringLiteral("remove ") + parts.at(1))
                || (QFileInfo::exists(target) && !QFile::remove(target))) {
                setError(error, notRemovedText(target));
                return false;
            }
        } else if (parts.value(0) == QLatin1String("A") && parts.size() == 4) {
            const QString staged = folder.filePath(parts.at(1));
            const QString target = QDir::cleanPath(folder.filePath(parts.at(2)));
            if (!QFileInfo::exists(staged))
                continue; // appended before
            if (!stepAllowed(QStringLiteral("append ") + parts.at(2)) || !appendLine(staged, target, parts.at(3))) {
                setError(error, notWrittenText(target));
                return false;
            }
            // Appended: a crash before the staged line goes is caught by its id.
            if (!stepAllowed(QStringLiteral("appended ") + parts.at(2)) || !QFile::remove(staged)) {
                setError(error, notWrittenText(target));
                return false;
            }
        } else if (parts.value(0) == QLatin1String("M") && parts.size() == 3) {
            // Done before when the folder is already out of its place.
            const QString from = QDir::cleanPath(folder.filePath(parts.at(1)));
            const QString aside = QDir::cleanPath(folder.filePath(parts.at(2)));
            if (!stepAllowed(QStringLiteral("move ") + parts.at(1))
                || (QFileInfo(from).isDir() && !QDir().rename(from, aside))) {
                setError(error, notRemovedText(from));
                return false;
            }
            syncFolder(QFileInfo(from).absolutePath());
        } else if (!step.isEmpty()) {
            setError(error, QStringLiteral("ファイルを読み込めませんでした。") + QLatin1Char('\r')
                                + nativePath(folder.filePath(IntentName)));
            return false;
        }
    }
    return true;
}

} // namespace

Change::Change(QString folder)
    : m_folder(std::move(folder))
{ }

void Change::write(const QString &path, const QByteArray &data)
{
    m_writes.append({path, data});
}

void Change::moveAside(const QString &path, const QString &aside)
{
    m_moves.append({path, aside});
}

void Change::remove(const QString &path)
{
    m_removals.append(path);
}

void Change::append(const QString &path, const QByteArray &line, const QString &id)
{
    m_appends.append({path, line, id});
}

bool Change::commit(QString *error)
{
    // Every refusal before the intent names the file that cannot be written.
    const auto notWritten = [error](const QString &path) {
        setError(error, notWrittenText(path));
        return false;
    };
    const QDir folder(m_folder);
    // A change left unfinished by a crash or a failure comes first: its
    // intent must not be overwritten by this one's.
    if (!completeInterruptedChange(m_folder, error))
        return false;

    QStringList steps;
    std::vector<std::unique_ptr<StagedFile>> staged;
    for (const auto &w : std::as_const(m_writes)) {
        const QString relative = folder.relativeFilePath(w.first);
        // A folder in the file's place is named here, as the file that
        // cannot be written, before anything is staged.
        if ((relative.startsWith(QLatin1String("../")) && !isWardFilePath(relative)) || QDir::isAbsolutePath(relative)
            || entryKind(w.first) == EntryKind::Folder
            || (isWardFilePath(relative) && entryKind(folder.filePath(QStringLiteral("../Ward"))) != EntryKind::Folder))
            return notWritten(w.first);
        // Staged in the change's own folder: a clean-up of the target's
        // folder can then never take a file the intent still needs.
        auto file = std::make_unique<StagedFile>(w.first, m_folder);
        if (!stepAllowed(QStringLiteral("stage ") + relative))
            return notWritten(w.first);
        if (!file->write(w.second, error))
            return false; // the staged ones remove themselves
        // What goes in its place must be what was meant, byte for byte.
        if (!sameBytes(file->stagedPath(), w.second))
            return notWritten(w.first);
        steps << QStringLiteral("R\t%1\t%2").arg(QFileInfo(file->stagedPath()).fileName(), relative);
        staged.push_back(std::move(file));
    }
    for (const Append &a : std::as_const(m_appends)) {
        // A journal beside the change's folder (its own folder, or one next to
        // it) is appended to; its line is staged here like a file.
        const QString relative = folder.relativeFilePath(a.path);
        if (QDir::isAbsolutePath(relative) || relative.startsWith(QLatin1String("../../")) || a.id.isEmpty()
            || a.id.contains(QLatin1Char('\t')) || !a.line.endsWith("\r\n"))
            return notWritten(a.path);
        auto file = std::make_unique<StagedFile>(a.path, m_folder);
        if (!stepAllowed(QStringLiteral("stage ") + relative) || !journalAppendable(a.path)
            || !file->write(a.line, error))
            return notWritten(a.path);
        steps << QStringLiteral("A\t%1\t%2\t%3").arg(QFileInfo(file->stagedPath()).fileName(), relative, a.id);
        staged.push_back(std::move(file));
    }
    for (const auto &m : std::as_const(m_moves)) {
        const QString from = folder.relativeFilePath(m.first);
        const QString aside = folder.relativeFilePath(m.second);
        const auto near = [](const QString &r) {
            return !QDir::isAbsolutePath(r) && !r.startsWith(QLatin1String("../../")) && r != QLatin1String("..")
                   && r != QLatin1String(".") && !r.contains(QLatin1Char('\t'));
        };
        if (!near(from) || !near(aside) || QFileInfo::exists(m.second) || !QFileInfo(m.first).isDir()) {
            setError(error, notRemovedText(m.first));
            return false;
        }
        steps << QStringLiteral("M\t%1\t%2").arg(from, aside);
    }
    for (const QString &path : std::as_const(m_removals)) {
        const QString relative = folder.relativeFilePath(path);
        if (relative.startsWith(QLatin1String("../")) || QDir::isAbsolutePath(relative)) {
            setError(error, notRemovedText(path));
            return false;
        }
        steps << QStringLiteral("D\t") + relative;
    }

    // The intent, written last and whole, is the moment the change happens:
    // from here on a crash is completed at the next start.
    const QString intent = folder.filePath(IntentName);
    // Never one that the next start would refuse to complete.
    const QString cleanFolder = QDir::cleanPath(folder.absolutePath());
    if (QFileInfo(cleanFolder).fileName() == kWardChangeFolder && !intentStaysInWard(cleanFolder, steps))
        return notWritten(intent);
    QByteArray intentBytes;
    if (!encodeLines(intent, steps, &intentBytes, error))
        return false;
    if (!stepAllowed(QStringLiteral("intent")))
        return notWritten(intent);
    if (!writeAtomic(intent, intentBytes, error))
        return false;
    for (auto &file : staged)
        file->keep();
    syncFolder(m_folder);

    if (!applyIntent(folder, steps, error))
        return false; // the intent stays: the next change or start finishes it
    stepAllowed(QStringLiteral("done"));
    for (const auto &w : std::as_const(m_writes))
        syncFolder(QFileInfo(w.first).absolutePath());
    QFile::remove(intent);
    return true;
}

QString changeIntentRefusedText(const QString &intentPath)
{
    return QStringLiteral("変更の記録ファイルが不正なため、起動できません。") + QLatin1Char('\r')
           + nativePath(intentPath) + QLatin1Char('\r')
           + QStringLiteral("管理者にこのファイルの確認と削除を依頼してください。");
}

bool completeInterruptedChange(const QString &folder, QString *error, bool *refused)
{
    if (refused)
        *refused = false;
    const QDir dir(QDir::cleanPath(QDir(folder).absolutePath()));
    const QString intent = dir.filePath(IntentName);
    if (entryKind(intent) == EntryKind::Missing)
        return true;
    QStringList steps;
    if (!readLines(intent, &steps, error))
        return false;
    // Anyone who may write the ward's folder may write this file: a step
    // that leads anywhere else is never taken, nor any other of its steps.
    if (!intentStaysInWard(dir.path(), steps)) {
        if (refused)
            *refused = true;
        setError(error, changeIntentRefusedText(intent));
        return false;
    }
    if (!applyIntent(dir, steps, error))
        return false;
    syncFolder(folder);
    return QFile::remove(intent) || !QFileInfo::exists(intent);
}

bool writeTogether(const QList<QPair<QString, QByteArray>> &files, QString *error)
{
    if (files.isEmpty())
        return true;
    Change change(QFileInfo(files.constFirst().first).absolutePath());
    for (const auto &f : files)
        change.write(f.first, f.second);
    return change.commit(error);
}

bool cutTornLine(const QString &path)
{
    if (entryKind(path) == EntryKind::Missing)
        return true;
    // Reached through a folder in the ward, never through a link elsewhere.
    if (entryKind(QFileInfo(path).absolutePath()) != EntryKind::Folder)
        return false;
    QFile file;
    return openJournal(file, path, false) && cutTornLine(file, nullptr);
}

void removeStaleStagingFiles(const QString &folder)
{
    // An interrupted change is finished first: its staged files are data.
    // If it cannot be finished now, nothing here is touched.
    QString error;
    if (completeInterruptedChange(folder, &error))
        textfile::removeStaleStagingFiles(folder);
}

} // namespace velto::folderchange

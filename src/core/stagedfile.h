#pragma once
// The text-file module's own parts, shared with the folder store's
// multi-file change: a file's new version staged beside it and put in its
// place in one rename, the modes new files get, the tests' step hook, and
// what a path is without following a link.
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QTemporaryFile>
#ifdef Q_OS_UNIX
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>
#endif

#include "platform.h"
#include "textfile.h"

namespace velto::textfile {

// Name of a file being written; hidden, and never taken for data. Record
// keys never begin with ".", so no key can produce it.
inline const QString StagePrefix = QStringLiteral(".~velto-");
// The list of a change's renames and removals (see folderchange::Change).
inline const QString IntentName = QStringLiteral(".~velto-change");

QString nativePath(const QString &path);
void setError(QString *error, const QString &text);

// False when a test makes this step fail as a full disk would.
bool stepAllowed(const QString &step);
// A rename is only as durable as its folder's entry.
void syncFolder(const QString &folder);
bool sameBytes(const QString &path, const QByteArray &expected);

// What a path is, without following a symbolic link in its place.
enum class EntryKind { Missing, File, Folder, Other };
EntryKind entryKind(const QString &path);

#ifdef Q_OS_UNIX
// A folder shared through its group carries the setgid bit.
bool groupShared(const QString &folder);
// Mode of a new data file in folder: as any editor's, or group-writable
// in a group-shared folder whatever the umask, so every member can write.
mode_t newFileMode(const QString &folder, mode_t existing, bool exists);
// Modes of what leaves the ward (see writePrivateAtomic).
mode_t privateFileMode(bool shared);
mode_t privateFolderMode(bool shared);
#endif

// A new version of a file, written beside it and then put in its place in
// one rename. Removed again unless committed.
class StagedFile {
public:
    // stageFolder: where the new version is written before its rename, the
    // target's own folder unless a change keeps all its files in one place.
    explicit StagedFile(QString target, QString stageFolder = QString(), bool ownerOnly = false)
        : m_target(std::move(target))
        , m_stageFolder(std::move(stageFolder))
        , m_ownerOnly(ownerOnly)
    { }
    ~StagedFile()
    {
        if (!m_committed && !m_tmp.fileName().isEmpty())
            QFile::remove(m_tmp.fileName());
    }

    // sync = false leaves the flush to disk to the caller (one for many).
    bool write(const QByteArray &data, QString *error, bool sync = true)
    {
        const QFileInfo target(m_target);
        const QDir stage(m_stageFolder.isEmpty() ? target.absolutePath() : m_stageFolder);
        m_tmp.setFileTemplate(stage.filePath(StagePrefix + QStringLiteral("XXXXXX")));
        m_tmp.setAutoRemove(false);
        // The full size, the flush and the sync are all checked: a short
        // write on a full disk must never become the file.
        if (!m_tmp.open() || m_tmp.write(data) != data.size() || !m_tmp.flush()
            || (sync && !platform::syncToDisk(m_tmp))) {
            setError(error, failed());
            return false;
        }
#ifdef Q_OS_UNIX
        struct stat st;
        const bool exists = ::stat(QFile::encodeName(m_target).constData(), &st) == 0;
        const mode_t mode = m_ownerOnly ? privateFileMode(groupShared(target.absolutePath()))
                                        : newFileMode(target.absolutePath(), exists ? st.st_mode : 0, exists);
        if (::fchmod(m_tmp.handle(), mode) != 0) {
            setError(error, failed());
            return false;
        }
#else
        if (target.exists())
            m_tmp.setPermissions(QFile::permissions(m_target));
#endif
        m_tmp.close();
        return true;
    }

    QString stagedPath() const
    {
        return m_tmp.fileName();
    }
    QString target() const
    {
        return m_target;
    }
    // The change's intent now owns the staged file: it must outlive a crash.
    void keep()
    {
        m_committed = true;
    }

    bool commit(QString *error)
    {
        if (!platform::replaceFile(m_tmp.fileName(), m_target)) {
            setError(error, failed());
            return false;
        }
        m_committed = true;
        return true;
    }

private:
    QString failed() const
    {
        return notWrittenText(m_target);
    }

    QString m_target;
    QString m_stageFolder;
    bool m_ownerOnly = false;
    QTemporaryFile m_tmp;
    bool m_committed = false;
};

} // namespace velto::textfile

#pragma once
// The folder store's change of several files as one step, with its intent
// file, the history journal's appends, and its completion after a crash.
#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

namespace velto::folderchange {

// Replaces several files as one change (see Change; the intent is kept in
// the first file's folder): when any of them cannot be written in full, none
// is replaced, and a crash midway is completed at the next start.
bool writeTogether(const QList<QPair<QString, QByteArray>> &files, QString *error);

// A change of several files in one folder and below it, as one step: the new
// files are staged in full, then an intent listing the renames and removals
// is written, then they are carried out in order (the writes in the order
// given, then the removals). Until the intent exists nothing has changed; once
// it does, completeInterruptedChange finishes the change after a crash.
// New files follow the umask (0660 in a group-shared folder); replaced ones
// keep their mode.
class Change {
public:
    explicit Change(QString folder);
    void write(const QString &path, const QByteArray &data);
    void remove(const QString &path);
    // Appends line (ending in CR LF) to the journal at path, after the
    // writes and before the removals, exactly once: id starts the line, so a
    // change completed again after a crash finds it and does not repeat it;
    // a torn last line left by a crash is cut off first. path is in the
    // change's folder or in a folder beside it ("../log/..."). A journal
    // that cannot be appended to fails the change before anything changes.
    void append(const QString &path, const QByteArray &line, const QString &id);
    // Renames the folder at path to aside, after the appends and before the
    // removals: a folder deleted with the change goes out of sight at once
    // and is removed whole afterwards. Both are in the change's folder or
    // one beside it ("../BackUp/..."); aside must not exist.
    void moveAside(const QString &path, const QString &aside);
    // False with *error when the change did not happen; when it failed after
    // its intent was written, the rest is done at the next change or start.
    bool commit(QString *error);

private:
    QString m_folder;
    struct Append {
        QString path;
        QByteArray line;
        QString id;
    };
    QList<QPair<QString, QByteArray>> m_writes;
    QList<Append> m_appends;
    QList<QPair<QString, QString>> m_moves;
    QStringList m_removals;
};

// Cuts a last line without its line end off the journal at path (what a
// crash left of an append), reading only the file's end; never more than
// that line. A journal reached through a symbolic link is not touched.
// True when there was nothing to cut or it is cut.
bool cutTornLine(const QString &path);

// Finishes a change that a crash or failure interrupted in folder. True when
// there was none or it is now complete. Only steps a change of a ward's DB
// folder can have written are carried out (files directly in DB or DB/Out,
// the history log/history.WBD, a snapshot folder in BackUp put aside); an
// intent holding any other step, or found in any other folder, is refused
// whole with nothing touched: *refused is then set and *error says so.
bool completeInterruptedChange(const QString &folder, QString *error, bool *refused = nullptr);
// The refusal of an intent file that names steps no change writes.
QString changeIntentRefusedText(const QString &intentPath);

// Completes an interrupted change of folder first, then removes the staged
// files nothing needs; leaves everything when the change cannot complete.
void removeStaleStagingFiles(const QString &folder);

} // namespace velto::folderchange

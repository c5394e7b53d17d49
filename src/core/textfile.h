#pragma once
// Line files in code page 932 (Windows-31J), every line ended by CR LF,
// and the atomic writes every data file of the program goes through.
#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QVector>
#include <functional>

#include "codepage.h"

namespace velto::textfile {

// Reads a regular file whole; a FIFO or device is refused, never waited on.
bool readFile(const QString &path, QByteArray *bytes, QString *error);
// Splits bytes into lines as readLinesEach does.
void decodeLinesEach(const QByteArray &bytes, QStringList *lines, QList<int> *badLines);
// Reads a whole line file. CR LF, LF and a lone CR all end a line (files
// edited elsewhere); a last line without an end is accepted; an empty file
// gives no lines. Fails (with *error naming the file and the first bad line)
// when the file is no regular file, cannot be read or a line does not decode.
bool readLines(const QString &path, QStringList *lines, QString *error);

// The same, line by line: a line that does not decode is given as empty and
// its number (from 1) listed in *badLines, every other line as it stands.
// Fails only when the file cannot be read at all.
bool readLinesEach(const QString &path, QStringList *lines, QList<int> *badLines, QString *error);

// The reason given when line (from 1) of path does not decode.
QString undecodableLineText(const QString &path, int line);

// "ファイルを書き込めませんでした。", a carriage return and the file: how every
// writer here tells of a file it could not write.
QString notWrittenText(const QString &path);

// Creates a data folder and its parents. In a folder shared through its
// group (setgid), new folders get 2770 so every member can write in them.
bool makeDataFolder(const QString &path);

// Patients' data written out of the ward (an export, a history CSV) is for
// the account that wrote it: files 0600 and folders 0700 whatever the umask
// (a replaced file included); in a folder shared through its group (setgid)
// the ward's 0660 and 2770.
bool writePrivateAtomic(const QString &path, const QByteArray &data, QString *error);
// Gives root and everything under it those modes; links are left alone.
bool makeTreePrivate(const QString &root);

// Writes every line + CR LF, replacing the file atomically: afterwards either
// the old or the new file is whole. Nothing is written when a line cannot be
// encoded or the disk refuses part of it.
bool writeLines(const QString &path, const QStringList &lines, QString *error);

// The bytes writeLines would write: every line + CR LF in code page 932.
// Fails for a line holding a line break or a character the code page lacks.
bool encodeLines(const QString &path, const QStringList &lines, QByteArray *out, QString *error);

// The length of bytes up to the end of their last whole line: a line ends in
// CR LF, LF or a lone CR, except that a CR ending lines that end in CR LF is
// half of one (a write a crash cut short).
qsizetype wholeLinesLength(const QByteArray &bytes);

// Tests only: called with the name of each step of a change before it is
// taken ("stage ROOM.WBD", "intent", "rename ROOM.WBD", "remove x", "done"),
// and with each file writeEachAtomic stages;
// returning false makes that step fail as a full disk would, and a test can
// also end the process there.
void setStepHook(std::function<bool(const QString &step)> hook);

// Atomic replace of a file's whole content (shared by the writers above).
bool writeAtomic(const QString &path, const QByteArray &data, QString *error);

// Replaces each file atomically, flushing them to disk together: faster than
// one by one for many files. Returns which were replaced; the messages of
// those that were not go to *errors.
QVector<bool> writeEachAtomic(const QList<QPair<QString, QByteArray>> &files, QStringList *errors);

// Files being written are staged under a hidden name beside their target;
// a crash can leave one behind. Such files are never data.
bool isStagingFile(const QString &fileName);
// Removes the staged files a crash left in folder; a folder holding a
// change's intent is left as it is (the folder store completes it).
void removeStaleStagingFiles(const QString &folder);

} // namespace velto::textfile

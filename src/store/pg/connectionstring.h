#pragma once
// The settings key [Ward] database: a libpq connection string, in either of
// libpq's forms ("host=... dbname=..." or "postgresql://...").
#include <QList>
#include <QMap>
#include <QPair>
#include <QString>

namespace velto {
class SettingsStore;

namespace connectionstring {

// The key's value; empty means the ward stays in the folder store.
QString wardDatabase(const SettingsStore &settings);

// The keywords and values of a connection string as libpq reads them: later
// keywords win, quotes and backslashes undone, a URI's parts percent-decoded.
// False, with *error naming the fault, for a string libpq would refuse.
bool parse(const QString &text, QMap<QString, QString> *values, QString *error);

// The server a user is told about when it cannot be reached: the host (or
// hostaddr) as written, else "localhost". Never a password.
QString serverName(const QString &text);

// The database a connection reaches: dbname as written, else what libpq
// takes in its place (PGDATABASE, the user name, the login account).
QString databaseName(const QString &text);

// The text as it may be shown or logged: the value of every password
// keyword, quoted or not, and a URI's password replaced by "****", even in a
// string libpq would refuse.
QString masked(const QString &text);

// A keyword string with the given keywords set where the ward's own text
// does not set them: they go in front (later keywords win); a URI is
// written out as the keywords it stands for.
QString withDefaults(const QString &text, const QList<QPair<QString, QString>> &defaults);

// Why a connection could not be made.
enum class Fault { Unreachable, Authentication, NoDatabase, Unparsable };
// From libpq's message (English or Japanese, or its SQLSTATE when given);
// a string our own reading refuses is Unparsable whatever libpq said.
Fault classify(const QString &text, const QString &libpqMessage);
// What the user is told: the fault, a carriage return, the server and the
// database. Never a password, never libpq's own words (they may quote it).
QString failureMessage(Fault fault, const QString &text);
// Both in one step, for a connection that was refused.
QString connectFailure(const QString &text, const QString &libpqMessage);

namespace text {
// At start, when the server does not answer; %1: serverName().
inline const QString Unreachable = QStringLiteral("サーバーに接続できません。\r%1");
inline const QString NotReached = QStringLiteral("サーバーに接続できません。");
inline const QString LoginFailed = QStringLiteral("データベースへのログインに失敗しました。");
inline const QString NoSuchDatabase = QStringLiteral("データベースが見つかりません。");
inline const QString NotReadable = QStringLiteral("接続文字列を読み取れません。");
// %1: serverName(), %2: databaseName().
inline const QString Where = QStringLiteral("サーバー: %1、データベース: %2");
} // namespace text

} // namespace connectionstring
} // namespace velto

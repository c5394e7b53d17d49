/*
 * Keeps the ward's accounts and options in the staff_account and ward_option tables, shown to the
 * settings store as its Pass and Option sections. load reads both tables into the stored map.
 * commit compares the edited values with that map and hashes changed passwords outside any
 * transaction. commitTransaction then locks the tables, reads them again, and writes only if no
 * other terminal changed the same accounts or options. Database work goes through onConnection,
 * which passes the job to the runner when one is given.
 */
#include "wardsettings.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

#include "core/accountline.h"
#include "core/passwordhash.h"
#include "core/settingskeys.h"
#include "store/wardstore.h"

namespace velto {

namespace {

const QString Pass = settingskey::pass::Section;
const QString Option = settingskey::option::Section;

// Runs the already prepared query; on failure copies the driver's error into *error when one is
// asked for.
bool run(QSqlQuery &q, QString *error)
{
    if (q.exec())
        return true;
    if (error)
        *error = q.lastError().text();
    return false;
}

// Gives an empty string rather than a null one for the not-null text columns.
QString text(const QString &s)
{
    return s.isNull() ? QStringLiteral("") : s;
}

} // namespace

// Reads the accounts numbered 1 up to the count key; a missing or non-numeric count reads as zero
// accounts. It stops at the first line splitAccountLine rejects, names that key in *badKey, and
// keeps the rows appended before it in *rows.
bool staffRows(const QMap<QString, QString> &values, QList<StaffAccount> *rows, QString *badKey)
{
    const int count = values.value(Pass + QStringLiteral("/cnt")).toInt();
    for (int i = 1; i <= count; ++i) {
        const QString key = Pass + QStringLiteral("/user%1").arg(i);
        StaffAccount row;
        if (!splitAccountLine(values.value(key), &row)) {
            if (badKey)
                *badKey = key;
            return false;
        }
        rows->append(row);
    }
    return true;
}

namespace {

// Replaces the whole table: every row is deleted, then the rows are inserted with positions 1 to n
// in list order, which readWard's order by position gives back. In commitTransaction this runs
// inside the transaction, so a failed insert leaves the old rows.
bool writeAccounts(QSqlDatabase &db, const QList<StaffAccount> &rows, QString *error)
{
    QSqlQuery clear(db);
    clear.prepare(QStringLiteral("delete from staff_account"));
    bool ok = run(clear, error);
    for (int i = 0; ok && i < rows.size(); ++i) {
        QSqlQuery q(db);
        q.prepare(QStringLiteral("insert into staff_account (position, login_id, authority, staff_name, password_hash)"
                                 " values (?, ?, ?, ?, ?)"));
        q.addBindValue(i + 1);
        q.addBindValue(text(rows.at(i).loginId));
        q.addBindValue(storedAuthority(rows.at(i).authority));
        q.addBindValue(text(rows.at(i).staffName));
        // The password goes in as given; commit has already hashed it.
        q.addBindValue(rows.at(i).password);
        ok = run(q, error);
    }
    return ok;
}

// Upserts one option; an existing key takes the new value and its version goes up by one.
bool writeOption(QSqlDatabase &db, const QString &key, const QString &value, QString *error)
{
    QSqlQuery q(db);
    q.prepare(QStringLiteral("insert into ward_option (key, value) values (?, ?) on conflict (key)"
                             " do update set value = excluded.value, version = ward_option.version + 1"));
    q.addBindValue(key);
    q.addBindValue(text(value));
    return run(q, error);
}

const QString OptionPrefix = Option + QLatin1Char('/');
const QString PassPrefix = Pass + QLatin1Char('/');

// QMap keeps its keys sorted, so every key with the prefix follows lowerBound(prefix) in one run.
// For example, with prefix P/, the keys P/a and P/b are taken, and the first key without the
// prefix ends the walk.
QMap<QString, QString> section(const QMap<QString, QString> &map, const QString &prefix)
{
    QMap<QString, QString> part;
    for (auto it = map.lowerBound(prefix); it != map.constEnd() && it.key().startsWith(prefix); ++it)
        part.insert(it.key(), it.value());
    return part;
}

// The accounts and options as the settings file's sections hold them.
bool readWard(QSqlDatabase &db, QMap<QString, QString> *map, QString *error)
{
    QSqlQuery accounts(db);
    accounts.prepare(QStringLiteral("select login_id, authority, staff_name, password_hash from staff_account"
                                    " order by position"));
    QSqlQuery options(db);
    options.prepare(QStringLiteral("select key, value from ward_option"));
    if (!run(accounts, error) || !run(options, error))
        return false;
    // Accounts are numbered from 1 in position order, so gaps in position never reach the map.
    int n = 0;
    while (accounts.next()) {
        const StaffAccount row {accounts.value(0).toString(), static_cast<Authority>(accounts.value(1).toInt()),
                                accounts.value(2).toString(), accounts.value(3).toString()};
        map->insert(PassPrefix + settingskey::pass::account(++n), joinAccountLine(row));
    }
    // With no accounts the count key is left out rather than written as 0.
    if (n > 0)
        map->insert(PassPrefix + settingskey::pass::Count, QString::number(n));
    while (options.next())
        map->insert(OptionPrefix + options.value(0).toString(), options.value(1).toString());
    return true;
}

} // namespace

// Writes the accounts, then every Option entry of values with its section prefix removed, and
// stops at the first failure. Options that values does not hold stay in the table.
bool writeAccountsAndOptions(QSqlDatabase &db, const QList<StaffAccount> &rows, const QMap<QString, QString> &values,
                             QString *error)
{
    bool ok = writeAccounts(db, rows, error);
    for (auto it = values.lowerBound(OptionPrefix); ok && it != values.constEnd() && it.key().startsWith(OptionPrefix);
         ++it)
        ok = writeOption(db, it.key().mid(OptionPrefix.size()), it.value(), error);
    return ok;
}

WardDatabaseSettings::WardDatabaseSettings(QString connectionName, int iterations, Runner runner)
    : m_connection(std::move(connectionName))
    , m_iterations(iterations)
    , m_runner(std::move(runner))
{ }

// With no runner the job runs right here, on the caller's thread.
void WardDatabaseSettings::onConnection(const std::function<void()> &job) const
{
    if (m_runner)
        m_runner(job);
    else
        job();
}

bool WardDatabaseSettings::load(QString *error)
{
    Map map;
    bool read = false;
    onConnection([&] {
        QSqlDatabase db = QSqlDatabase::database(m_connection, false);
        read = readWard(db, &map, error);
    });
    if (!read)
        return false;
    // Only a full read replaces the stored map; a failed one leaves the previous values.
    setStored(map);
    return true;
}

bool WardDatabaseSettings::commit(QString *error)
{
    // Cleared first, so the flag only ever reports this commit.
    setConflicted(false);
    const Map &before = stored();
    // Accounts are compared as a whole section, so any change to any account rewrites the table.
    // Options are compared key by key, and only added or changed ones are written; an option
    // removed from the values is never deleted.
    const bool accountsChanged = section(values(), PassPrefix) != section(before, PassPrefix);
    QStringList optionsChanged;
    {
        Map now = section(values(), OptionPrefix);
        const Map was = section(before, OptionPrefix);
        for (auto it = now.constBegin(); it != now.constEnd(); ++it)
            if (!was.contains(it.key()) || was.value(it.key()) != it.value())
                optionsChanged << it.key();
    }
    if (!accountsChanged && optionsChanged.isEmpty())
        return true;

    // Hashing is slow: done before the transaction, against the hashes
    // this terminal read; the transaction then checks that they still hold.
    Map map = values();
    QList<StaffAccount> rows;
    if (accountsChanged) {
        QHash<QString, QString> storedHash;
        QList<StaffAccount> storedRows;
        staffRows(before, &storedRows, nullptr);
        for (const StaffAccount &row : std::as_const(storedRows))
            storedHash.insert(row.loginId, row.password);
        if (!staffRows(map, &rows, error))
            return false;
        for (int i = 0; i < rows.size(); ++i) {
            StaffAccount &row = rows[i];
            // A password is hashed again unless it equals the stored hash for the same login and
            // already looks like a hash. For example, an unchanged account keeps its hash, while a
            // new login or newly typed text is hashed with m_iterations.
            if (storedHash.value(row.loginId) != row.password || !passwordhash::isPasswordHash(row.password))
                row.password = passwordhash::hashPassword(row.password, m_iterations);
            // The map takes the hashed line too, so after the commit the stored map holds hashes,
            // never the typed text.
            map.insert(PassPrefix + settingskey::pass::account(i + 1), joinAccountLine(row));
        }
    }

    bool committed = false;
    onConnection([&] { committed = commitTransaction(map, rows, accountsChanged, optionsChanged, error); });
    return committed;
}

bool WardDatabaseSettings::commitTransaction(const Map &map, const QList<StaffAccount> &rows, bool accountsChanged,
                                             const QStringList &optionsChanged, QString *error)
{
    QSqlDatabase db = QSqlDatabase::database(m_connection, false);
    // The map commit compared against; the database must still match it for every key being
    // written.
    const Map &before = stored();
    if (!db.transaction()) {
        if (error)
            *error = db.lastError().text();
        return false;
    }
    // Keeps a more specific error that is already set, otherwise takes the connection's, and rolls
    // back either way.
    auto fail = [&] {
        if (error && error->isEmpty())
            *error = db.lastError().text();
        db.rollback();
        return false;
    };
    // One administrator at a time, so the check below cannot go stale
    // before the write; terminals that only read are not held.
    // (LOCK cannot be a prepared statement.)
    QSqlQuery lock(db);
    Map current;
    // The mode conflicts with itself, so a second administrator waits here until the first commits
    // or rolls back.
    if (!lock.exec(QStringLiteral("lock table staff_account, ward_option in share row exclusive mode"))) {
        if (error)
            *error = lock.lastError().text();
        return fail();
    }
    if (!readWard(db, &current, error))
        return fail();
    // A conflict is any change to the account section since the last load, or any option this
    // commit writes that was added, removed or changed elsewhere. Other options never conflict.
    bool conflict = accountsChanged && section(current, PassPrefix) != section(before, PassPrefix);
    for (const QString &key : std::as_const(optionsChanged))
        conflict = conflict || current.contains(key) != before.contains(key) || current.value(key) != before.value(key);
    if (conflict) {
        // Another terminal changed the same accounts or options first:
        // nothing of this commit is written, nothing is merged.
        db.rollback();
        setConflicted(true);
        if (error)
            *error = storetext::ChangedElsewhere;
        return false;
    }
    bool ok = !accountsChanged || writeAccounts(db, rows, error);
    for (int i = 0; ok && i < optionsChanged.size(); ++i)
        ok = writeOption(db, optionsChanged.at(i).mid(OptionPrefix.size()), map.value(optionsChanged.at(i)), error);
    if (!ok || !db.commit())
        return fail();
    // What the database now holds: the others' unrelated changes and ours.
    Map after = current;
    // Our account section replaces theirs entirely, so keys that current had and map lacks are
    // dropped.
    if (accountsChanged) {
        for (const QString &key : section(current, PassPrefix).keys())
            after.remove(key);
        after.insert(section(map, PassPrefix));
    }
    for (const QString &key : std::as_const(optionsChanged))
        after.insert(key, map.value(key));
    setStored(after);
    return true;
}

// When the read fails, revert() runs instead and no error is reported.
void WardDatabaseSettings::reload()
{
    if (!load(nullptr))
        revert();
}

// Reads only when nothing is edited; with unsaved edits it returns false without reading, so a
// pending change is never overwritten.
bool WardDatabaseSettings::refresh()
{
    // Unreachable: the last values stay.
    return values() == stored() && load(nullptr);
}

} // namespace velto

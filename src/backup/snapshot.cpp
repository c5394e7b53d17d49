/*
 * Takes day snapshots of the ward store and builds the backup window's list of dates.
 * copyNamedSnapshot is the shared path of copySnapshot and copyDayEndSnapshot. It holds the busy
 * guard while the store copies, then reports failures through the error log and the prompter. The
 * disk-space helpers only warn and never stop a backup. buildDateList and the label helpers turn
 * snapshot folder names into a sorted list with weekdays, today first.
 */
#include "snapshot.h"

#include <algorithm>
#include <vector>

#include <QEventLoop>
#include <QTimer>

#include "core/appcontext.h"
#include "core/eradate.h"
#include "core/platform.h"
#include "store/errorlog.h"
#include "store/errorsource.h"
#include "store/wardstore.h"

namespace velto {

QString lowDiskMessage(const QString &volume)
{
    return volume + QStringLiteral("ドライブ配下のディスク容量が、500MByteをきりました。") + QLatin1Char('\r')
           + QStringLiteral("空き容量を増やすか、メニューからバックアップデータを削除してください。")
           + QLatin1Char('\r')
           + QStringLiteral("ディスク容量が少ない場合は、データが保存できないことがありますので、ご注意ください！");
}

bool warnLowDisk(AppContext &ctx, qint64 freeBytes, const QString &volume)
{
    // A negative count is taken as unknown and raises no warning. For example, 499,999,999 free
    // bytes warns, while 500,000,000 does not.
    if (freeBytes < 0 || freeBytes >= kLowDiskBytes)
        return false;
    ctx.prompter->warnMsg(lowDiskMessage(volume));
    return true;
}

void checkDiskSpace(AppContext &ctx)
{
    warnLowDisk(ctx, platform::freeBytes(ctx.appDir), platform::volumeName(ctx.appDir));
}

QString notCopiedMessage(const QStringList &failed)
{
    return backuptext::notCopied + QLatin1Char('\r') + failed.join(QLatin1Char('\r'));
}

QString snapshotDayName(AppContext &ctx)
{
    // The clock's date is formatted as yyyyMMdd, for example 20261211, and then converted to the
    // era name that the snapshot folder carries.
    return eraDateFromCompact(ctx.clock->now().date().toString(QStringLiteral("yyyyMMdd")));
}

namespace {

SnapshotResult copyNamedSnapshot(AppContext &ctx, const QString &dayName, bool dayEnd, const QString &damagedLayoutFile)
{
    SnapshotResult r;
    BusyGuard busy(ctx.busy);
    r.dayName = dayName;
    bool folders = false;
    // An empty or odd day name would put the copies beside the snapshots.
    if (r.dayName.size() == SnapshotNameLength) {
        // A layout part the board could not read whole may be damaged: the
        // day's earlier copy of it is worth more than this one.
        const SnapshotCopy copy = dayEnd ? ctx.store->takeDayEndSnapshot(r.dayName, damagedLayoutFile)
                                         : ctx.store->takeSnapshot(r.dayName, damagedLayoutFile);
        // started tells whether the day's folder was had. Without it the result fails even when
        // failed lists no file.
        folders = copy.started;
        r.copied = copy.copied;
        r.failed = copy.failed;
        r.kept = copy.kept;
        r.takenElsewhere = copy.takenElsewhere;
    }
    // Busy is released before the error log and the message, so neither is made while busy is
    // still set.
    busy.release();
    // A day-end snapshot already taken by another terminal is not a failure of this one. There is
    // no log and no message, and ok stays false.
    if (r.takenElsewhere)
        return r;
    // One report for a folder that could not be had or any file not copied;
    // the copies made stay and "DB" is only ever read.
    if (!folders || !r.failed.isEmpty()) {
        writeErrorLog(ctx, ErrorSource::Backup);
        if (!r.failed.isEmpty())
            ctx.prompter->errorMsg(notCopiedMessage(r.failed));
        return r;
    }
    r.ok = true;
    return r;
}

} // namespace

SnapshotResult copySnapshot(AppContext &ctx, const QString &damagedLayoutFile)
{
    return copyNamedSnapshot(ctx, snapshotDayName(ctx), false, damagedLayoutFile);
}

SnapshotResult copyDayEndSnapshot(AppContext &ctx, const QDate &endedDay, const QString &damagedLayoutFile)
{
    // The name comes from the day that ended, not from the clock's day, which is already the next
    // one.
    return copyNamedSnapshot(ctx, eraDateOf(endedDay), true, damagedLayoutFile);
}

bool withinDayEndWindow(const QDateTime &now)
{
    // True from 00:00:00.000 up to, but not including, 00:01. For example, 00:00:59 is within the
    // window and 00:01:00 is not.
    return now.time() < QTime(0, 1);
}

bool autoBackupDue(const AppContext &ctx)
{
    // Only an option value of exactly 1 turns it on, and only for an account with full authority.
    return ctx.optionValues.backupOnOff == 1 && hasFullAuthority(ctx.currentAccount.authority);
}

bool askManualBackup(AppContext &ctx)
{
    // Without full authority no question is shown and the answer is No.
    if (!hasFullAuthority(ctx.currentAccount.authority))
        return false;
    return ctx.prompter->confirmYesNo(QStringLiteral("全てのデータをバックアップします") + QLatin1Char('\r')
                                      + QStringLiteral("よろしいですか？"));
}

bool makeSnapshot(AppContext &ctx, const QString &damagedLayoutFile)
{
    checkDiskSpace(ctx); // a warning only: the backup goes on
    return copySnapshot(ctx, damagedLayoutFile).ok;
}

void waitForPaint(int milliseconds)
{
    QEventLoop loop;
    // The timer quits the local loop, so events, paint events among them, are handled for the
    // given time before this returns.
    QTimer::singleShot(milliseconds, &loop, &QEventLoop::quit);
    loop.exec();
}

QStringList buildDateList(const QString &todayEraDate, const QStringList &backupSubfolders, const QString &leaveOut)
{
    struct Entry {
        QString name;
        QDate day;
    };
    std::vector<Entry> entries;
    entries.reserve(size_t(backupSubfolders.size()));
    for (const QString &name : backupSubfolders) {
        // A shorter name would take part of the parent path as its date.
        if (name.size() < SnapshotNameLength)
            continue;
        // A name of the date's length is kept as it is, shared, not copied.
        const QString entry = name.size() == SnapshotNameLength ? name : name.right(SnapshotNameLength);
        if (entry == leaveOut)
            continue;
        QDate day;
        // A name that does not parse gets an invalid date, which the sort places last.
        if (!parseEraBirthDate(entry, &day))
            day = QDate();
        entries.push_back({entry, day});
    }
    // By the day, not the name: 令和 sorts before 平成 as text.
    std::sort(entries.begin(), entries.end(), [](const Entry &a, const Entry &b) {
        // Valid dates come before invalid ones, and among valid dates later days come first. Equal
        // days, or two invalid ones, fall back to the name in descending order, which keeps the
        // ordering strict as std::sort needs.
        if (a.day.isValid() != b.day.isValid())
            return a.day.isValid();
        if (a.day != b.day)
            return a.day > b.day;
        return a.name > b.name;
    });
    QStringList list;
    list.reserve(qsizetype(entries.size()) + 1);
    // Today always leads, so the list has at least one entry even when no snapshot exists.
    list << todayEraDate;
    for (const Entry &e : entries)
        list << e.name;
    return list;
}

QStringList buildDateList(AppContext &ctx)
{
    // Without a clock, the system time is used.
    const QDateTime now = ctx.clock ? ctx.clock->now() : QDateTime::currentDateTime();
    const QString today = eraDateFromCompact(now.date().toString(QStringLiteral("yyyyMMdd")));
    // The first entry comes from ctx.todayEraDate, while the snapshot left out is named from the
    // clock's current date.
    return buildDateList(ctx.todayEraDate, ctx.store->snapshots(), today);
}

QString dateWithWeekday(const QString &name)
{
    static const QString days[]
        = {QStringLiteral("月"), QStringLiteral("火"), QStringLiteral("水"), QStringLiteral("木"),
           QStringLiteral("金"), QStringLiteral("土"), QStringLiteral("日")};
    QDate day;
    if (!parseEraBirthDate(name, &day) || !day.isValid())
        return name;
    // dayOfWeek gives 1 for Monday through 7 for Sunday, so index 0 is 月. For example, a Friday
    // gives days[4], which is 金.
    return name + QStringLiteral("（") + days[day.dayOfWeek() - 1] + QStringLiteral("）");
}

QString incompleteDateLabel(const QString &name)
{
    return name + QStringLiteral("（不完全）");
}

QStringList dateListLabels(const QStringList &dates, const QStringList &incomplete)
{
    QStringList labels;
    labels.reserve(dates.size());
    for (qsizetype i = 0; i < dates.size(); ++i) {
        const QString shown = dateWithWeekday(dates.at(i));
        // Index 0 is today's entry and is never marked, even when its name appears in incomplete.
        labels << (i > 0 && incomplete.contains(dates.at(i)) ? incompleteDateLabel(shown) : shown);
    }
    return labels;
}

} // namespace velto

/*
 * Tests copySnapshot and its helpers, which copy the files in a data folder's DB directory into a
 * BackUp folder named for the clock's day as an era date. Each test builds a TestContext, fills
 * its folders with put or the raw-byte helpers, runs the backup, and compares listings, bytes and
 * inode numbers. Step hooks set through textfile::setStepHook observe or fail the copy at named
 * steps, and a forked child is used where the backup must die part way. The store's
 * incompleteSnapshots and the date-list labels then show which days stayed marked, and the fake
 * prompter records every dialog so the exact messages and answers can be checked.
 */
#include <QDir>
#include <QFile>
#include <QtTest>
#include <sys/stat.h>

#include "backup/snapshot.h"
#include "core/eradate.h"
#include "core/textfile.h"
#include "store/errorlog.h"
#include "store/folder/codepagenames.h"
#include "support/files.h"
#include "support/fixtures.h"
#include "support/patients.h"
#include "support/testcontext.h"
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace velto;
using velto::test::TestContext;

namespace {

using velto::test::cp932;
using velto::test::putRaw;

// Creates the parent folders first and truncates, so a shorter rewrite leaves no old tail; a
// failed open or a short write records a test failure.
void put(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(f.write(bytes), bytes.size());
}

using test::readBytes;

// Sorted by name, and includes hidden and system entries but not . and .., so hidden records and
// staging files show up in comparisons.
QStringList entries(const QString &dir)
{
    return QDir(dir).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System, QDir::Name);
}

using test::Sato;

// Opens the exact byte name through POSIX open, bypassing QString decoding, so a name that is not
// valid UTF-8 can still be read; "<missing>" differs from every content the tests expect.
QByteArray rawBytes(const QString &dir, const QByteArray &name)
{
    QFile f;
    const int fd = ::open((QFile::encodeName(dir) + '/' + name).constData(), O_RDONLY);
    if (fd < 0 || !f.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle))
        return "<missing>";
    return f.readAll();
}

// Lists raw byte names through readdir without . and ..; sorting keeps comparisons independent of
// directory order, and a folder that cannot be opened gives an empty list.
QList<QByteArray> rawEntries(const QString &dir)
{
    QList<QByteArray> names;
    if (DIR *d = ::opendir(QFile::encodeName(dir).constData())) {
        while (const dirent *e = ::readdir(d))
            if (qstrcmp(e->d_name, ".") != 0 && qstrcmp(e->d_name, "..") != 0)
                names << QByteArray(e->d_name);
        ::closedir(d);
    }
    std::sort(names.begin(), names.end());
    return names;
}

} // namespace

class TstSnapshot : public QObject {
    Q_OBJECT

private slots:
    void copiesDbIntoTheClockDay()
    {
        // The backup merges into an existing day folder: gone.txt, which DB lacks, stays; ROOM.WBD
        // is replaced; and the Out subfolder is not copied.
        TestContext t;
        t.makeFolders();
        // Started on the 10th, backing up after midnight: the 11th is meant.
        t.ctx.todayEraDate = QStringLiteral("令和08年12月10日");
        // 00:05 on 11 December 2026 while todayEraDate still names the 10th; the day folder must
        // follow the clock.
        t.clock.set(QDateTime(QDate(2026, 12, 11), QTime(0, 5)));
        const QString day = QStringLiteral("令和08年12月11日");
        put(t.path("DB/ROOM.WBD"), "new layout\r\n");
        put(t.path("DB/佐藤_一郎_昭和10年5月3日"), "record\r\n");
        put(t.path("DB/Out/田中_花子_昭和20年1月1日"), "discharged\r\n");
        put(t.path("BackUp/" + day + "/ROOM.WBD"), "old layout\r\n");
        put(t.path("BackUp/" + day + "/gone.txt"), "kept\r\n");

        const SnapshotResult r = copySnapshot(t.ctx);
        QVERIFY(r.ok);
        QCOMPARE(r.dayName, day);
        const QString snap = t.path("BackUp/" + day);
        QCOMPARE(entries(snap), (QStringList {"ROOM.WBD", "gone.txt", "佐藤_一郎_昭和10年5月3日"}));
        QCOMPARE(readBytes(snap + "/ROOM.WBD"), QByteArray("new layout\r\n"));
        QCOMPARE(readBytes(snap + "/gone.txt"), QByteArray("kept\r\n"));
        QVERIFY(!QFileInfo::exists(t.path("BackUp/令和08年12月10日")));
        // The data folder itself is only read.
        QCOMPARE(entries(t.path("DB")), (QStringList {"Out", "ROOM.WBD", "佐藤_一郎_昭和10年5月3日"}));
        QCOMPARE(readBytes(t.path("DB/Out/田中_花子_昭和20年1月1日")), QByteArray("discharged\r\n"));
        // A backup that succeeds opens no dialog.
        QVERIFY(t.prompter.asked.isEmpty());
    }

    // The layout file the board could not read whole: copied as it is when
    // the day has no copy yet, never over the day's earlier copy.
    void unreadLayoutFileNeverReplacesTheDaysCopy_data()
    {
        QTest::addColumn<bool>("dayHasCopy");
        QTest::addColumn<QByteArray>("snapshotAfter");
        QTest::newRow("day's copy kept") << true << QByteArray("good layout\r\n");
        QTest::newRow("no copy yet: copied as it is") << false << QByteArray("damaged\r\n");
    }
    void unreadLayoutFileNeverReplacesTheDaysCopy()
    {
        QFETCH(bool, dayHasCopy);
        QFETCH(QByteArray, snapshotAfter);
        TestContext t;
        t.makeFolders();
        const QString snap = t.path("BackUp/" + snapshotDayName(t.ctx));
        put(t.path("DB/ROOM.WBD"), "damaged\r\n");
        put(t.path("DB/ROOM_NO.WBD"), "numbers\r\n");
        if (dayHasCopy)
            put(snap + "/ROOM.WBD", "good layout\r\n");
        // The second argument names the layout file that was not read whole.
        const SnapshotResult r = copySnapshot(t.ctx, QStringLiteral("ROOM.WBD"));
        QVERIFY(r.ok);
        QCOMPARE(readBytes(snap + "/ROOM.WBD"), snapshotAfter);
        QCOMPARE(readBytes(snap + "/ROOM_NO.WBD"), QByteArray("numbers\r\n"));
    }

    void createsMissingFolders()
    {
        TestContext t; // no DB, no BackUp yet
        QVERIFY(copySnapshot(t.ctx).ok);
        QVERIFY(QFileInfo(t.path("BackUp/" + snapshotDayName(t.ctx))).isDir());
        QVERIFY(QFileInfo(t.path("DB")).isDir());
    }

    // A second backup the same day rewrites only what changed since the
    // first: an unchanged copy keeps its file, a changed one is replaced
    // whole, and a copy that differs only in length or in one byte counts
    // as changed.
    void repeatedBackupRewritesOnlyChangedCopies()
    {
        TestContext t;
        t.makeFolders();
        const QString snap = t.path("BackUp/" + snapshotDayName(t.ctx));
        put(t.path("DB/A.WBD"), "same");
        put(t.path("DB/B.WBD"), "b1");
        put(t.path("DB/C.WBD"), "c1");
        QVERIFY(copySnapshot(t.ctx).ok);
        // Returns the copy's inode, or 0 when stat fails; the same inode means the copy was left
        // in place, a different one that another file took its place.
        const auto inode = [&](const QString &name) {
            struct stat st { };
            return ::stat(QFile::encodeName(snap + "/" + name).constData(), &st) == 0 ? quint64(st.st_ino) : 0;
        };
        const quint64 a = inode("A.WBD"), b = inode("B.WBD"), c = inode("C.WBD");
        put(t.path("DB/B.WBD"), "b2");  // same length, one byte
        put(t.path("DB/C.WBD"), "c1x"); // longer

        const SnapshotResult r = copySnapshot(t.ctx);
        QVERIFY(r.ok);
        // copied lists all three, including A, whose copy was already current and kept.
        QCOMPARE(r.copied.size(), 3);
        QCOMPARE(inode("A.WBD"), a);
        QVERIFY(inode("B.WBD") != b);
        QVERIFY(inode("C.WBD") != c);
        QCOMPARE(readBytes(snap + "/A.WBD"), QByteArray("same"));
        QCOMPARE(readBytes(snap + "/B.WBD"), QByteArray("b2"));
        QCOMPARE(readBytes(snap + "/C.WBD"), QByteArray("c1x"));
    }

    void failedCopyIsReportedOthersGoOn()
    {
        TestContext t;
        t.makeFolders();
        const QString snap = t.path("BackUp/" + snapshotDayName(t.ctx));
        put(t.path("DB/A.WBD"), "a2");
        put(t.path("DB/B.WBD"), "b2");
        put(t.path("DB/C.WBD"), "c2");
        put(snap + "/A.WBD", "a1");
        QVERIFY(QDir().mkpath(snap + "/B.WBD/inner")); // the copy of B cannot be placed

        const SnapshotResult r = copySnapshot(t.ctx);
        QVERIFY(!r.ok);
        // B fails because a folder with content holds its place; A and C are still copied, and B's
        // failure entry starts with its name.
        QCOMPARE(r.copied, (QStringList {"A.WBD", "C.WBD"}));
        QCOMPARE(r.failed.size(), 1);
        QVERIFY(r.failed.first().startsWith("B.WBD"));
        // Two dialogs in order: the general unexpected-error text, then the message naming the
        // files not copied; the error log names the form function.
        QCOMPARE(t.prompter.texts(), (QStringList {unexpectedErrorText(), notCopiedMessage({"B.WBD"})}));
        QVERIFY(readBytes(t.path("log/error.log")).contains("[FUNC] frmBackUp.Form_Activate()"));
        QCOMPARE(readBytes(snap + "/A.WBD"), QByteArray("a2"));
        QCOMPARE(readBytes(snap + "/C.WBD"), QByteArray("c2"));
        // The folder in B's place is left as it was.
        QVERIFY(QFileInfo(snap + "/B.WBD/inner").isDir());
        // "DB" is only read.
        QCOMPARE(entries(t.path("DB")), (QStringList {"A.WBD", "B.WBD", "C.WBD", "Out"}));
        QCOMPARE(readBytes(t.path("DB/A.WBD")), QByteArray("a2"));
        QCOMPARE(readBytes(t.path("DB/B.WBD")), QByteArray("b2"));
    }

    // Every record in "DB" reaches the snapshot under its own name's bytes:
    // hidden names and code page 932 names too; staging files never.
    void copiesEveryRecordName_data()
    {
        QTest::addColumn<QByteArray>("name");
        QTest::addColumn<QString>("shown");
        QTest::newRow("UTF-8") << QFile::encodeName(Sato) << Sato;
        QTest::newRow("hidden") << QByteArray(".tanaka_hanako_showa20") << ".tanaka_hanako_showa20";
        // The file is stored under the code page 932 bytes, but the copied list must show the
        // decoded name.
        QTest::newRow("code page 932 bytes") << cp932(Sato) << Sato;
    }
    void copiesEveryRecordName()
    {
        QFETCH(QByteArray, name);
        QFETCH(QString, shown);
        TestContext t;
        t.makeFolders();
        putRaw(t.path("DB"), name, "record\r\n");
        // A name beginning ".~velto-" is a staging file; it must neither be copied nor appear in
        // the copied list.
        putRaw(t.path("DB"), ".~velto-Ab12Cd", "half");

        const SnapshotResult r = copySnapshot(t.ctx);
        QVERIFY(r.ok);
        QCOMPARE(r.copied, QStringList {shown});
        const QString snap = t.path("BackUp/" + r.dayName);
        QCOMPARE(rawBytes(snap, name), QByteArray("record\r\n"));
        QCOMPARE(rawEntries(snap), QList<QByteArray> {name});
        QVERIFY(t.prompter.asked.isEmpty());
    }

    // A backup that misses a record says which, for every name kind.
    void namesEveryFileNotCopied()
    {
        TestContext t;
        t.makeFolders();
        const QString snap = t.path("BackUp/" + snapshotDayName(t.ctx));
        const QByteArray byteName = cp932(Sato);
        putRaw(t.path("DB"), "A.WBD", "a");
        putRaw(t.path("DB"), byteName, "r1");
        putRaw(t.path("DB"), ".tanaka", "r2");
        // Folders in the copies' places: neither copy can be put there.
        QVERIFY(QDir().mkpath(snap));
        // mkdir takes the raw bytes, because a QString path would be encoded and name other bytes.
        QCOMPARE(::mkdir((QFile::encodeName(snap) + '/' + byteName).constData(), 0700), 0);
        QVERIFY(QDir().mkpath(snap + "/.tanaka/x"));

        const SnapshotResult r = copySnapshot(t.ctx);
        QVERIFY(!r.ok);
        QCOMPARE(r.copied, QStringList {"A.WBD"});
        QCOMPARE(r.failed.size(), 2);
        // Only two dialogs, however many files failed: the unexpected-error text first, and last
        // the message naming every failed file.
        QCOMPARE(t.prompter.texts().size(), 2);
        const QString message = t.prompter.texts().last();
        QVERIFY(message.startsWith(
            QStringLiteral("次のファイルをバックアップできませんでした。\rバックアップは完了していません。\r")));
        QVERIFY2(message.contains(".tanaka") && message.contains(Sato), qPrintable(message));
    }

    // A backup killed half way leaves a staging file in the day's folder;
    // the next backup of that day and the next start-up clear it. Start-up
    // looks only into the folder the unfinished backup marked: an older
    // snapshot is not opened, however many there are.
    void staleStagingFilesInSnapshotCleared_data()
    {
        QTest::addColumn<bool>("atStartUp");
        QTest::newRow("next backup of the day") << false;
        QTest::newRow("start-up") << true;
    }
    void staleStagingFilesInSnapshotCleared()
    {
        QFETCH(bool, atStartUp);
        TestContext t;
        t.makeFolders();
        putRaw(t.path("DB"), "ROOM.WBD", "layout");
        const QString day = snapshotDayName(t.ctx);
        const QString snap = t.path("BackUp/" + day);
        const QString older = t.path("BackUp/令和08年12月01日");
        putRaw(snap, ".~velto-Ab12Cd", "half");
        // ".copying-" followed by the day name, inside BackUp, marks that day's backup as
        // unfinished.
        putRaw(t.path("BackUp"), QFile::encodeName(".copying-" + day), "");
        putRaw(older, ".~velto-Zz99Yy", "half");
        putRaw(older, "ROOM.WBD", "old layout");
        if (atStartUp) {
            QString message;
            // prepare, run as at start-up, clears the staging file from the marked day and leaves
            // its folder empty.
            QVERIFY2(t.ctx.store->prepare(&message), qPrintable(message));
            QCOMPARE(rawEntries(snap), QList<QByteArray> {});
        } else {
            // The mark is there while the copies are staged.
            bool marked = false;
            // The hook only records whether the mark exists when ROOM.WBD is staged; returning
            // true lets every step go on.
            textfile::setStepHook([&](const QString &step) {
                if (step == "stage ROOM.WBD")
                    marked = QFileInfo::exists(t.path("BackUp/.copying-" + day));
                return true;
            });
            const bool ok = copySnapshot(t.ctx).ok;
            // The hook is reset before any check, so later tests run without it.
            textfile::setStepHook({});
            QVERIFY(ok);
            QVERIFY(marked);
            QCOMPARE(rawEntries(snap), QList<QByteArray> {"ROOM.WBD"});
        }
        // In both rows the older day's folder keeps its staging file and layout.
        QCOMPARE(rawEntries(older), (QList<QByteArray> {".~velto-Zz99Yy", "ROOM.WBD"}));
        // The mark goes once a backup of the day completes; a start-up
        // clears the half-written copies but keeps the day marked.
        QStringList left = QDir(t.path("BackUp")).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
        QStringList expected {"令和08年12月01日", day};
        if (atStartUp)
            expected << ".copying-" + day;
        std::sort(left.begin(), left.end());
        std::sort(expected.begin(), expected.end());
        QCOMPARE(left, expected);
        QVERIFY(t.prompter.asked.isEmpty());
    }

    // A backup killed part way (before its first copy, or between two)
    // leaves its day marked: after the next start the date list shows it
    // as incomplete until a backup of that day completes it. A snapshot of
    // an older version, without any mark, is complete.
    void killedBackupIsShownIncomplete_data()
    {
        QTest::addColumn<int>("killAtCopy");
        QTest::newRow("before the first copy") << 1;
        QTest::newRow("between two copies") << 2;
    }
    void killedBackupIsShownIncomplete()
    {
        QFETCH(int, killAtCopy);
        TestContext t;
        t.makeFolders();
        put(t.path("DB/ROOM.WBD"), "layout\r\n");
        put(t.path("DB/" + Sato), "record\r\n");
        put(t.path("BackUp/令和08年12月01日/ROOM.WBD"), "old layout\r\n");
        const QString day = snapshotDayName(t.ctx);

        // The child runs the backup and ends with _exit at the chosen staging step, skipping all
        // test and Qt cleanup; status 9 proves it died there, and 1 would mean the backup ran to
        // its end.
        const pid_t pid = fork();
        QVERIFY(pid >= 0);
        if (pid == 0) {
            int copies = 0;
            textfile::setStepHook([&](const QString &step) {
                // With killAtCopy 1 the child dies at the first staging step, before any copy;
                // with 2 it dies after one copy.
                if (step.startsWith("stage ") && ++copies == killAtCopy)
                    _exit(9); // killed here
                return true;
            });
            copySnapshot(t.ctx);
            _exit(1); // never killed
        }
        int status = 0;
        QCOMPARE(waitpid(pid, &status, 0), pid);
        QVERIFY(WIFEXITED(status));
        QCOMPARE(WEXITSTATUS(status), 9);

        // The next start, on the next day: the killed day is marked.
        const auto shownDates = [&] {
            FolderStore store(t.ctx.appDir);
            QString message;
            if (!store.prepare(&message))
                return QStringList {"prepare: " + message};
            t.ctx.store = &store;
            t.clock.set(QDateTime(QDate(2026, 12, 11), QTime(8, 0)));
            t.ctx.todayEraDate = snapshotDayName(t.ctx);
            const QStringList labels = dateListLabels(buildDateList(t.ctx), store.incompleteSnapshots());
            t.ctx.store = t.store.get();
            t.clock.set(QDateTime(QDate(2026, 12, 10), QTime(9, 30)));
            return labels;
        };
        // Today, the 11th, comes first; the killed 10th carries the incomplete suffix after its
        // weekday; the 1st, which never had a mark, is shown complete.
        QCOMPARE(shownDates(), (QStringList {"令和08年12月11日（金）", "令和08年12月10日（木）（不完全）",
                                             "令和08年12月01日（火）"}));

        // A backup of that day that completes clears the mark.
        QVERIFY(copySnapshot(t.ctx).ok);
        QCOMPARE(readBytes(t.path("BackUp/" + day + "/" + Sato)), QByteArray("record\r\n"));
        QCOMPARE(shownDates(),
                 (QStringList {"令和08年12月11日（金）", "令和08年12月10日（木）", "令和08年12月01日（火）"}));
    }

    void dateListShowsWeekdays_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("shown");
        // Each weekday label comes from the era date itself, across an era's last day; 29 February
        // 2026 and month 13 are not dates, so they are shown with no weekday.
        QTest::newRow("friday") << "令和08年12月11日"
                                << "令和08年12月11日（金）";
        QTest::newRow("sunday") << "令和08年11月01日"
                                << "令和08年11月01日（日）";
        QTest::newRow("last day of an era") << "平成31年04月30日"
                                            << "平成31年04月30日（火）";
        QTest::newRow("no 29 February in 2026") << "令和08年02月29日"
                                                << "令和08年02月29日";
        QTest::newRow("not a date") << "令和08年13月01日"
                                    << "令和08年13月01日";
    }
    void dateListShowsWeekdays()
    {
        QFETCH(QString, name);
        QFETCH(QString, shown);
        QCOMPARE(dateWithWeekday(name), shown);
        // Today, the first entry, is never marked incomplete; others are,
        // after their weekday.
        QCOMPARE(dateListLabels({name, name}, {name}), (QStringList {shown, incompleteDateLabel(shown)}));
    }

    // One that could not copy every file stays marked too.
    void backupWithAFileNotCopiedStaysIncomplete()
    {
        TestContext t;
        t.makeFolders();
        put(t.path("DB/ROOM.WBD"), "layout\r\n");
        const QString day = snapshotDayName(t.ctx);
        // Every staging step is refused and every other step goes on, so each copy fails.
        textfile::setStepHook([](const QString &step) { return !step.startsWith("stage "); });
        const SnapshotResult failed = copySnapshot(t.ctx);
        textfile::setStepHook({});
        QVERIFY(!failed.ok);
        // The failed day is listed as incomplete until a backup of that day succeeds.
        QCOMPARE(t.store->incompleteSnapshots(), QStringList {day});
        QVERIFY(copySnapshot(t.ctx).ok);
        QCOMPARE(t.store->incompleteSnapshots(), QStringList {});
    }

    void dayFolderLinkedOutsideIsRefused()
    {
        TestContext t;
        t.makeFolders();
        put(t.path("DB/ROOM.WBD"), "x");
        const QString outside = t.dir.filePath("outside");
        QVERIFY(QDir().mkpath(outside));
        // The day folder is a symbolic link to a folder outside BackUp; the backup must fail and
        // write nothing through it.
        QVERIFY(QFile::link(outside, t.path("BackUp/" + snapshotDayName(t.ctx))));

        QVERIFY(!copySnapshot(t.ctx).ok);
        QVERIFY(entries(outside).isEmpty());
        QCOMPARE(t.prompter.texts(), QStringList {unexpectedErrorText()});
        QVERIFY(readBytes(t.path("log/error.log")).contains("[FUNC] frmBackUp.Form_Activate()"));
    }

    void lowDiskWarning_data()
    {
        QTest::addColumn<qint64>("freeBytes");
        QTest::addColumn<QString>("volume");
        QTest::addColumn<bool>("warned");
        // The threshold is 500,000,000 free bytes: below it warns and exactly it does not; -1
        // means unknown and never warns, while 0 on a mount point warns.
        QTest::newRow("499 million, drive letter") << qint64(499000000) << "C" << true;
        QTest::newRow("one byte short") << qint64(499999999) << "D" << true;
        QTest::newRow("exactly 500 million") << qint64(500000000) << "C" << false;
        QTest::newRow("plenty") << qint64(80000000000) << "C" << false;
        QTest::newRow("mount point") << qint64(0) << "/srv/velto" << true;
        QTest::newRow("unknown") << qint64(-1) << "/" << false;
    }

    void lowDiskWarning()
    {
        QFETCH(qint64, freeBytes);
        QFETCH(QString, volume);
        QFETCH(bool, warned);
        TestContext t;
        QCOMPARE(warnLowDisk(t.ctx, freeBytes, volume), warned);
        if (!warned) {
            QVERIFY(t.prompter.asked.isEmpty());
            return;
        }
        QCOMPARE(t.prompter.asked.size(), 1);
        QCOMPARE(t.prompter.asked.first().kind, DialogKind::Warn);
        // The volume is put at the start of the message as given, a drive letter or a whole path.
        QCOMPARE(t.prompter.asked.first().text,
                 volume
                     + QStringLiteral(
                         "ドライブ配下のディスク容量が、500MByteをきりました。\r"
                         "空き容量を増やすか、メニューからバックアップデータを削除してください。\r"
                         "ディスク容量が少ない場合は、データが保存できないことがありますので、ご注意ください！"));
    }

    void manualBackupAsksFullAuthorityOnly_data()
    {
        QTest::addColumn<int>("authority");
        QTest::addColumn<bool>("answer");
        QTest::addColumn<bool>("asked");
        // Authority 2 is asked; authority 1 is not asked and the call returns false even though
        // the answer would be yes.
        QTest::newRow("full, yes") << 2 << true << true;
        QTest::newRow("full, no") << 2 << false << true;
        QTest::newRow("restricted") << 1 << true << false;
    }

    void manualBackupAsksFullAuthorityOnly()
    {
        QFETCH(int, authority);
        QFETCH(bool, answer);
        QFETCH(bool, asked);
        TestContext t;
        t.ctx.currentAccount.authority = static_cast<Authority>(authority);
        // The fake prompter's answers are taken in order, one per question.
        t.prompter.answers = {answer};
        // The result is true only when the question was asked and answered yes.
        QCOMPARE(askManualBackup(t.ctx), asked && answer);
        if (!asked) {
            QVERIFY(t.prompter.asked.isEmpty());
            return;
        }
        QCOMPARE(t.prompter.asked.size(), 1);
        QCOMPARE(t.prompter.asked.first().kind, DialogKind::ConfirmYesNo);
        QCOMPARE(t.prompter.asked.first().text, QStringLiteral("全てのデータをバックアップします\rよろしいですか？"));
    }
};

// No QApplication is needed: these tests open no widgets and use the fake prompter.
QTEST_GUILESS_MAIN(TstSnapshot)
#include "tst_snapshot.moc"
